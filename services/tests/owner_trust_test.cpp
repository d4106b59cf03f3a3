// Whose items a machine-wide run takes as the product's: owned by the
// Administrators group, the system, TrustedInstaller or an administrator's
// account; anything a standard user owns, or whose owner cannot be read, is
// a user's. A per-user run trusts what it finds.
#include "owner_trust.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <string>

#include "helpers/test_support.h"

namespace {

using testsupport::MakeFolderLink;
using testsupport::RemoveHostLink;
using testsupport::ScratchFolder;

// The account this test runs as, in text.
std::wstring RunningAccountText() {
    HANDLE token = nullptr;
    BYTE user[256];
    DWORD size = sizeof user;
    wchar_t* text = nullptr;
    std::wstring sid;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
        GetTokenInformation(token, TokenUser, user, size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &text))
        sid = text;
    if (text) LocalFree(text);
    if (token) CloseHandle(token);
    return sid;
}

struct MachineWide {
    explicit MachineWide(bool machineWide) { SetMachineWideRun(machineWide); }
    ~MachineWide() { SetMachineWideRun(true); }
};

TEST(OwnerTrust, OnlyAdministratorsAndTheSystemAreTrustedOwners) {
    struct Case { const char* what; std::wstring sid; bool trusted; } cases[] = {
        {"the Administrators group", L"S-1-5-32-544", true},
        {"the system", L"S-1-5-18", true},
        {"TrustedInstaller", L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", true},
        {"the running administrator's account", RunningAccountText(), true},
        // Fault: a standard user's folder under C:\ProgramData taken as ours.
        {"a standard user (as Wine shows another host user)", L"S-1-5-7", false},
        {"the Users group", L"S-1-5-32-545", false},
        {"everyone", L"S-1-1-0", false},
        {"another account of the machine", L"S-1-5-21-1-2-3-1001", false},
    };
    for (const Case& c : cases) {
        PSID sid = nullptr;
        ASSERT_TRUE(ConvertStringSidToSidW(c.sid.c_str(), &sid)) << c.what;
        EXPECT_EQ(c.trusted, IsTrustedOwner(sid)) << c.what;
        LocalFree(sid);
    }
    EXPECT_FALSE(IsTrustedOwner(nullptr));
}

TEST(OwnerTrust, AHeldItemIsTrustedByItsOwnerOnAMachineWideRunOnly) {
    ScratchFolder scratch(L"owner_held");
    ASSERT_TRUE(e2e::WriteFileBytes(scratch / L"mine.txt", "mine"));
    ASSERT_TRUE(e2e::WriteFileBytes(scratch / L"users.txt", "theirs"));
    ASSERT_TRUE(e2e::OwnAsStandardUser(scratch / L"users.txt"));
    struct Case {
        const char* what;
        const wchar_t* name;
        DWORD access;
        bool machineWide, trusted;
    } cases[] = {
        {"made by this run's account", L"mine.txt", READ_CONTROL, true, true},
        {"a standard user's", L"users.txt", READ_CONTROL, true, false},
        // Fault: an owner that cannot be read taken as a trusted one.
        {"opened without the right to read its owner", L"mine.txt", FILE_READ_ATTRIBUTES, true, false},
        {"a standard user's, on a per-user run", L"users.txt", READ_CONTROL, false, true},
        {"unread, on a per-user run", L"mine.txt", FILE_READ_ATTRIBUTES, false, true},
    };
    for (const Case& c : cases) {
        MachineWide run(c.machineWide);
        HANDLE file = CreateFileW((scratch / c.name).c_str(), c.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file) << c.what;
        EXPECT_EQ(c.trusted, IsHeldItemOwnerTrusted(file)) << c.what;
        CloseHandle(file);
    }
    EXPECT_FALSE(IsHeldItemOwnerTrusted(INVALID_HANDLE_VALUE));
}

// Every item of a tree, and a folder with the items named in it, by their
// owners; a link is never followed to an owner.
TEST(OwnerTrust, ATreeIsTrustedOnlyWhenNothingInItIsAUsers) {
    ScratchFolder scratch(L"owner_tree");
    ScratchFolder outside(L"owner_tree_outside");
    const wchar_t* const programs[] = {L"a.exe", L"b.exe"};
    struct Case {
        const char* what;
        const wchar_t* given;  // below the tree, given to a standard user; null: none
        bool link;             // a link to a folder of this run's inside
        bool machineWide;
        bool treeTrusted, programsTrusted;
    } cases[] = {
        {"all of this run's account", nullptr, false, true, true, true},
        // Fault: a look-alike install a user made taken as ours.
        {"the folder itself a user's", L"", false, true, false, false},
        {"one of the programs a user's", L"b.exe", false, true, false, false},
        // Fault: a user's file deep inside left beside the browser.
        {"a file deep inside a user's", L"sub\\deep\\plugin.dll", false, true, false, true},
        {"a folder inside a user's", L"sub\\deep", false, true, false, true},
        {"a link inside, whose own owner Wine does not show", nullptr, true, true, false, true},
        {"a user's folder on a per-user run", L"", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring tree = scratch / L"tree";
        ASSERT_TRUE(SHCreateDirectoryExW(nullptr, (tree + L"\\sub\\deep").c_str(), nullptr) == ERROR_SUCCESS);
        for (const wchar_t* program : programs) ASSERT_TRUE(e2e::WriteFileBytes(tree + L"\\" + program, "x"));
        ASSERT_TRUE(e2e::WriteFileBytes(tree + L"\\sub\\deep\\plugin.dll", "x"));
        if (c.given) {
            ASSERT_TRUE(e2e::OwnAsStandardUser(*c.given ? tree + L"\\" + c.given : tree));
        }
        if (c.link) {
            ASSERT_TRUE(MakeFolderLink(tree + L"\\sub\\link", outside.path()));
        }
        MachineWide run(c.machineWide);
        EXPECT_EQ(c.treeTrusted, IsTreeOwnedByTrusted(tree.c_str()));
        EXPECT_EQ(c.programsTrusted, AreOwnersTrusted(tree.c_str(), programs, 2));
        if (c.link) RemoveHostLink(tree + L"\\sub\\link");
        e2e::RemoveTree(tree);
    }
    MachineWide run(true);
    EXPECT_FALSE(AreOwnersTrusted((scratch / L"missing").c_str(), programs, 2));
    EXPECT_FALSE(IsTreeOwnedByTrusted((scratch / L"missing").c_str()));
}

// The folders above an install, each by its own owner, never through a link;
// the install folder itself is the tree rule's.
TEST(OwnerTrust, FoldersAboveAreTrustedOnlyWhenNoneIsAUsersOrALink) {
    ScratchFolder scratch(L"owner_above");
    ScratchFolder outside(L"owner_above_outside");
    const std::wstring top = scratch / L"top", install = top + L"\\mid\\Tirvo浏览器";
    struct Case {
        const char* what;
        std::wstring given;  // given to a standard user; empty: none
        bool link;           // mid a link to a folder of this run's
        bool machineWide, trusted;
    } cases[] = {
        {"all of this run's account", L"", false, true, true},
        // Fault: the user renames the install aside and puts their own there.
        {"the parent a user's", top + L"\\mid", false, true, false},
        {"a folder further up a user's", top, false, true, false},
        {"the install folder itself a user's: the tree rule's to judge", install, false, true, true},
        {"the parent a link", L"", true, true, false},
        {"a user's parent on a per-user run", top + L"\\mid", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.link) {
            ASSERT_TRUE(CreateDirectoryW(top.c_str(), nullptr));
            ASSERT_TRUE(MakeFolderLink(top + L"\\mid", outside.path()));
        } else {
            ASSERT_TRUE(SHCreateDirectoryExW(nullptr, install.c_str(), nullptr) == ERROR_SUCCESS);
        }
        if (!c.given.empty()) {
            ASSERT_TRUE(e2e::OwnAsStandardUser(c.given));
        }
        MachineWide run(c.machineWide);
        EXPECT_EQ(c.trusted, AreFoldersAboveOwnedByTrusted(install.c_str()));
        if (c.link) RemoveHostLink(top + L"\\mid");
        e2e::RemoveTree(top);
    }
    MachineWide run(true);
    EXPECT_FALSE(AreFoldersAboveOwnedByTrusted(L"relative\\Tirvo浏览器"));
}

}  // namespace
