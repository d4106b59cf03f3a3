#include "folder_security.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = DWORD(sid.size());
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) sid.clear();
    return sid;
}

// What lets a user make, change or remove anything in the folder or below.
const DWORD kChanging = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                        FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                        GENERIC_ALL;
const DWORD kReadAndRun = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
const BYTE kToEverything = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

struct Grant {
    DWORD allowed = 0;
    BYTE inheritance = 0xFF;  // flags every allowing entry has in common
};

// What the access list allows the sid, and how it is handed down.
Grant GrantOf(PACL dacl, const std::vector<BYTE>& sid) {
    Grant grant;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) continue;
        EXPECT_TRUE(header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        if (!EqualSid(&ace->SidStart, const_cast<BYTE*>(sid.data()))) continue;
        grant.allowed |= ace->Mask;
        grant.inheritance &= header->AceFlags;
    }
    return grant;
}

}  // namespace

TEST(InstallFolderSecurity, OnlyAdministratorsAndTheSystemChangeAMachineWideInstall) {
    InstallFolderSecurity security(true);
    ASSERT_TRUE(security.ok());
    ASSERT_NE(security.attributes(), nullptr);
    PSECURITY_DESCRIPTOR descriptor = security.attributes()->lpSecurityDescriptor;
    ASSERT_NE(descriptor, nullptr);
    EXPECT_FALSE(security.attributes()->bInheritHandle);

    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "ProgramData's rights for every user would be inherited";
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(present);
    ASSERT_NE(dacl, nullptr) << "a null access list lets everyone do everything";

    struct Who {
        const char* name;
        WELL_KNOWN_SID_TYPE sid;
        bool changes;
    } everyone[] = {
        {"SYSTEM", WinLocalSystemSid, true},
        {"Administrators", WinBuiltinAdministratorsSid, true},
        {"Users", WinBuiltinUsersSid, false},
        {"Authenticated Users", WinAuthenticatedUserSid, false},
        {"Everyone", WinWorldSid, false},
        {"Creator Owner", WinCreatorOwnerSid, false},
        {"Interactive", WinInteractiveSid, false},
    };
    for (const Who& who : everyone) {
        SCOPED_TRACE(who.name);
        std::vector<BYTE> sid = WellKnownSid(who.sid);
        ASSERT_FALSE(sid.empty());
        Grant grant = GrantOf(dacl, sid);
        if (who.changes) {
            EXPECT_EQ(grant.allowed & FILE_ALL_ACCESS, DWORD(FILE_ALL_ACCESS));
            EXPECT_EQ(grant.inheritance & kToEverything, kToEverything) << "files and folders inside inherit it";
            EXPECT_FALSE(grant.inheritance & INHERIT_ONLY_ACE);
        } else {
            EXPECT_EQ(grant.allowed & kChanging, 0u) << std::hex << grant.allowed;
        }
    }
    // Ordinary users still run the browser.
    Grant users = GrantOf(dacl, WellKnownSid(WinBuiltinUsersSid));
    EXPECT_EQ(users.allowed & kReadAndRun, kReadAndRun);
    EXPECT_EQ(users.inheritance & kToEverything, kToEverything);
}

TEST(InstallFolderSecurity, APerUserInstallKeepsTheUsersOwnRights) {
    InstallFolderSecurity security(false);
    EXPECT_TRUE(security.ok());
    EXPECT_EQ(security.attributes(), nullptr);
}

