/*
 * Tests the security that a machine-wide install folder gets. InstallFolderSecurity builds the
 * security attributes, and ExpectMachineWideSecurity checks their owner, their protection and what
 * each well-known account may do. SecureInstallFolder is exercised through the
 * g_installFolderSecuring seam. RecordSecuring stands in for the system call there: it records
 * each path, checks the owner and access list passed, and returns g_secured.refusal as the
 * system's answer. The fixture resets that record before each test and clears the seam afterwards,
 * so no test sees another's calls.
 */
#include "folder_security.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "helpers/test_support.h"
#include "tree_walk.h"

namespace {

std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = DWORD(sid.size());
    // On failure the vector comes back empty, which the loop below asserts against. The buffer
    // keeps SECURITY_MAX_SID_SIZE bytes, and EqualSid reads only the sid's own length.
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) sid.clear();
    return sid;
}

// What lets a user make, change or remove anything in the folder or below.
const DWORD kChanging = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                        FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                        GENERIC_ALL;
// Users must hold all of these bits.
const DWORD kReadAndRun = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
// Handed down to both the files and the folders inside.
const BYTE kToEverything = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

struct Grant {
    DWORD allowed = 0;
    // Starting from all bits set, the AND below keeps only the flags every matching entry shares;
    // entries flagged 0x03 and 0x0B leave 0x03. A sid with no allowing entry keeps 0xFF, so its
    // allowed mask of 0 is what fails it.
    BYTE inheritance = 0xFF;  // flags every allowing entry has in common
};

// What the access list allows the sid, and how it is handed down.
Grant GrantOf(PACL dacl, const std::vector<BYTE>& sid) {
    Grant grant;
    // A null list yields an empty grant without any lookup.
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) continue;
        // Any other entry type, such as an object or callback entry, fails the test, since it is
        // not counted below.
        EXPECT_TRUE(header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        if (!EqualSid(&ace->SidStart, const_cast<BYTE*>(sid.data()))) continue;
        grant.allowed |= ace->Mask;
        grant.inheritance &= header->AceFlags;
    }
    return grant;
}

// What a machine-wide install folder must be given: owned by Administrators
// (an owner may always give itself any right), a protected access list in
// which only SYSTEM and Administrators change anything, handed down to all
// inside, and Users read and run.
void ExpectMachineWideSecurity(PSID owner, PACL dacl, bool protectedList) {
    // An ASSERT here returns only from this helper, and the caller's later checks still run.
    ASSERT_NE(owner, nullptr) << "the folder would keep whoever made it as its owner";
    std::vector<BYTE> administrators = WellKnownSid(WinBuiltinAdministratorsSid);
    EXPECT_TRUE(EqualSid(owner, administrators.data()));
    EXPECT_TRUE(protectedList) << "ProgramData's rights for every user would be inherited";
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
            // Every FILE_ALL_ACCESS bit must be present, possibly spread over several entries for
            // the same sid.
            EXPECT_EQ(grant.allowed & FILE_ALL_ACCESS, DWORD(FILE_ALL_ACCESS));
            EXPECT_EQ(grant.inheritance & kToEverything, kToEverything) << "files and folders inside inherit it";
            // If all of its entries were inherit-only, the grant would not apply to the folder
            // itself.
            EXPECT_FALSE(grant.inheritance & INHERIT_ONLY_ACE);
        } else {
            // The generic bits are in kChanging too, because a generic write or all bit in an
            // entry grants changing once it is mapped.
            EXPECT_EQ(grant.allowed & kChanging, 0u) << std::hex << grant.allowed;
        }
    }
    // Ordinary users still run the browser.
    Grant users = GrantOf(dacl, WellKnownSid(WinBuiltinUsersSid));
    EXPECT_EQ(users.allowed & kReadAndRun, kReadAndRun);
    EXPECT_EQ(users.inheritance & kToEverything, kToEverything);
}

// What SecureInstallFolder passed to the system, through the seam.
struct Secured {
    std::vector<std::wstring> paths;
    DWORD refusal = ERROR_SUCCESS;
} g_secured;

// Both the owner and the access list must be requested. Protection is read from the
// PROTECTED_DACL_SECURITY_INFORMATION bit.
DWORD RecordSecuring(const wchar_t* path, SECURITY_INFORMATION what, PSID owner, PACL dacl) {
    g_secured.paths.push_back(path);
    EXPECT_EQ(DWORD(OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION),
              what & (OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION));
    ExpectMachineWideSecurity(owner, dacl, (what & PROTECTED_DACL_SECURITY_INFORMATION) != 0);
    return g_secured.refusal;
}

class SecureInstallFolderTest : public testing::Test {
protected:
    void SetUp() override {
        // g_secured is shared across tests and must start empty for each one.
        g_secured = Secured();
        g_installFolderSecuring = RecordSecuring;
    }
    void TearDown() override { g_installFolderSecuring = nullptr; }
    e2e::ScratchFolder scratch_{L"tirvo_folder_security_test"};
};

}  // namespace

TEST(InstallFolderSecurity, OnlyAdministratorsAndTheSystemChangeAMachineWideInstall) {
    // Passing true asks for the machine-wide security.
    InstallFolderSecurity security(true);
    ASSERT_TRUE(security.ok());
    ASSERT_NE(security.attributes(), nullptr);
    // The attributes must not let child processes inherit the handle.
    EXPECT_FALSE(security.attributes()->bInheritHandle);
    PSECURITY_DESCRIPTOR descriptor = security.attributes()->lpSecurityDescriptor;
    ASSERT_NE(descriptor, nullptr);
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(present);
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    // The protection comes from the descriptor's SE_DACL_PROTECTED control bit.
    ExpectMachineWideSecurity(owner, dacl, (control & SE_DACL_PROTECTED) != 0);
}

TEST(InstallFolderSecurity, APerUserInstallKeepsTheUsersOwnRights) {
    InstallFolderSecurity security(false);
    EXPECT_TRUE(security.ok());
    // Null attributes let a per-user folder take its parent's inherited rights.
    EXPECT_EQ(security.attributes(), nullptr);
}


TEST_F(SecureInstallFolderTest, AnExistingMachineWideFolderIsGivenTheInstallsSecurity) {
    // A folder someone else made beforehand, with a file of theirs inside.
    std::wstring folder = scratch_ / L"made by a user";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\inside.txt", "x"));
    EXPECT_TRUE(SecureInstallFolder(folder.c_str(), true));
    // Exactly one call is expected, made with the folder's own path.
    ASSERT_EQ(1u, g_secured.paths.size());
    EXPECT_EQ(e2e::Utf8Of(folder), e2e::Utf8Of(g_secured.paths[0]));

    // A per-user install keeps the user's rights: nothing is set.
    g_secured = Secured();
    EXPECT_TRUE(SecureInstallFolder(folder.c_str(), false));
    EXPECT_TRUE(g_secured.paths.empty());

    // Kept held, for either install, the folder secured cannot be renamed
    // away (and another made in its place) until the caller lets it go.
    const std::wstring moved = folder + L" moved";
    for (bool everyUser : {true, false}) {
        SCOPED_TRACE(everyUser ? "for every user" : "for this user");
        HeldItem held;
        ASSERT_TRUE(SecureInstallFolder(folder.c_str(), everyUser, &held));
        EXPECT_FALSE(held.identity().empty());
        // While it is held, the rename must fail.
        EXPECT_FALSE(MoveFileW(folder.c_str(), moved.c_str()));
        held.Close();
        // Once it is closed, the rename succeeds, and the folder is moved back so the next pass
        // finds it at its path.
        ASSERT_TRUE(MoveFileW(folder.c_str(), moved.c_str()));
        ASSERT_TRUE(MoveFileW(moved.c_str(), folder.c_str()));
    }
}

TEST_F(SecureInstallFolderTest, WhatIsNotARealFolderOrIsRefusedIsNotSecured) {
    std::wstring file = scratch_ / L"a file";
    ASSERT_TRUE(e2e::WriteFileBytes(file, "x"));
    // A link in the folder's place: what it leads to is no install's.
    std::wstring elsewhere = scratch_ / L"elsewhere", link = scratch_ / L"a link";
    ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
    ASSERT_TRUE(testsupport::MakeFolderLink(link, elsewhere));
    struct Case {
        const char* what;
        std::wstring path;
        DWORD refusal;
    } cases[] = {
        {"nothing there", scratch_ / L"absent", ERROR_SUCCESS},
        {"a file in the folder's place", file, ERROR_SUCCESS},
        {"a link in the folder's place", link, ERROR_SUCCESS},
        {"the system refuses the owner or the access list", scratch_.path(), ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_secured = Secured();
        g_secured.refusal = c.refusal;
        HeldItem held;
        // In the first three cases the seam is never reached. In the last case the seam is reached
        // once, and its refusal makes the call fail.
        EXPECT_FALSE(SecureInstallFolder(c.path.c_str(), true, &held));
        // A failure must leave a reason in the last error, not ERROR_SUCCESS.
        EXPECT_NE(DWORD(ERROR_SUCCESS), GetLastError());
        EXPECT_TRUE(held.identity().empty()) << "what was not secured is not held";
        EXPECT_EQ(c.refusal == ERROR_SUCCESS ? 0u : 1u, g_secured.paths.size()) << "only a real folder is secured";
    }
    // Removed through the helper, because under Wine the link was made on the host.
    testsupport::RemoveHostLink(link);
}
