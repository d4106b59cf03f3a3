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
// holding folder goes; outside an install of ours nothing goes.
TEST(HoldingFolder, OnlyTheProductsOwnGoInsideAnInstall) {
    ScratchFolder scratch(L"holding");
    const wchar_t* users[] = {L"old photos.tmp", L"oldies.tmpx", L"old_backup.TMP"};
    for (bool install : {false, true}) {
        SCOPED_TRACE(install ? "inside an install" : "in a user's folder");
        std::wstring folder = scratch / (install ? L"Tirvo浏览器" : L"Downloads");
        CreateDirectoryW(folder.c_str(), nullptr);
        ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\updater.exe", "x"));
        for (const wchar_t* name : users) {
            CreateDirectoryW((folder + L"\\" + name).c_str(), nullptr);
            ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\" + name + L"\\a.txt", "keep"));
        }
        ASSERT_TRUE(CreateDirectoryW((folder + L"\\old3F.tmp").c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\old3F.tmp\\updater.exe", "held aside"));
        if (install) {
            ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "x"));
        }

        RemoveHoldingFolders(folder.c_str(), false);

        for (const wchar_t* name : users) EXPECT_TRUE(Exists(folder + L"\\" + name + L"\\a.txt")) << e2e::Utf8Of(name);
        EXPECT_EQ(!install, Exists(folder + L"\\old3F.tmp"));
        EXPECT_TRUE(Exists(folder + L"\\updater.exe"));
    }
}

}  // namespace
