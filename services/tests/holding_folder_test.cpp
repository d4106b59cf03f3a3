// Holding folders: only the product's own, and only inside an install of
// ours, are ever cleared.
#include "holding_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "helpers/test_support.h"

namespace {

using testsupport::Exists;
using testsupport::ScratchFolder;

TEST(HoldingFolder, OnlyTheFormTheUpdateGivesIsOne) {
    struct Case { const wchar_t* name; bool holding; } cases[] = {
        {L"old1.tmp", true},
        {L"old1A2B.tmp", true},
        {L"oldbeef.TMP", true},
        {L"OLD0.tmp", true},
        {L"old photos.tmp", false},
        {L"oldies.tmpx", false},
        {L"old_backup.TMP", false},
        {L"old.tmp", false},
        {L"old12345.tmp", false},
        {L"old1.tmp.txt", false},
        {L"xold1.tmp", false},
        {L"old１.tmp", false},  // a full-width digit
    };
    for (const Case& c : cases) EXPECT_EQ(c.holding, IsHoldingFolderName(c.name)) << e2e::Utf8Of(c.name);
    EXPECT_FALSE(IsHoldingFolderName(nullptr));
}

// A user's folders that a listing by "old*.tmp" also finds stay; the real
// holding folder goes; outside an install of ours nothing goes. On a
// machine-wide run, a holding folder a standard user made in an install is
// theirs: neither deleted nor marked for the next restart.
TEST(HoldingFolder, OnlyTheProductsOwnGoInsideAnInstall) {
    ScratchFolder scratch(L"holding");
    const wchar_t* users[] = {L"old photos.tmp", L"oldies.tmpx", L"old_backup.TMP"};
    struct Case { const char* what; const wchar_t* name; bool install, usersHolding, goes; } cases[] = {
        {"in a user's folder", L"Downloads", false, false, false},
        {"inside an install", L"Tirvo浏览器", true, false, true},
        {"a standard user's holding folder inside an install", L"Tirvo浏览器", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring folder = scratch / c.name;
        e2e::RemoveTree(folder);
        CreateDirectoryW(folder.c_str(), nullptr);
        ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\updater.exe", "x"));
        for (const wchar_t* name : users) {
            CreateDirectoryW((folder + L"\\" + name).c_str(), nullptr);
            ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\" + name + L"\\a.txt", "keep"));
        }
        // A holding folder's making cut between its name's reservation (an
        // empty file) and the folder leaves that file.
        const std::wstring reserved = folder + L"\\old4A.tmp", filled = folder + L"\\old5B.tmp";
        ASSERT_TRUE(e2e::WriteFileBytes(reserved, ""));
        ASSERT_TRUE(e2e::WriteFileBytes(filled, "a file of that name"));
        const std::wstring holding = folder + L"\\old3F.tmp";
        ASSERT_TRUE(CreateDirectoryW(holding.c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(holding + L"\\updater.exe", "held aside"));
        if (c.install) {
            ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "x"));
        }
        if (c.usersHolding) {
            ASSERT_TRUE(e2e::OwnAsStandardUser(holding));
        }

        RemoveHoldingFolders(folder.c_str(), true);

        for (const wchar_t* name : users) EXPECT_TRUE(Exists(folder + L"\\" + name + L"\\a.txt")) << e2e::Utf8Of(name);
        EXPECT_EQ(!c.goes, Exists(holding));
        EXPECT_EQ(!c.goes, Exists(reserved)) << "a holding folder's reserved name";
        EXPECT_TRUE(Exists(filled));
        EXPECT_TRUE(Exists(folder + L"\\updater.exe"));
        for (const std::wstring& marked : e2e::RestartDeletions())
            EXPECT_NE(0u, marked.find(folder)) << "marked: " << e2e::Utf8Of(marked);
    }
}

}  // namespace
