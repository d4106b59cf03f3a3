// The earlier install kept aside and put back when the install that replaced
// it fails: the folder it goes back into gets the machine-wide install's
// security before anything goes in, whether the earlier uninstaller left it
// or removed it.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "e2e.h"
#include "earlier_install.h"
#include "folder_security.h"
#include "install_leftovers.h"
#include "registry_services.h"
#include "installer_state.h"
#include "tree_walk.h"
#include "language_table.h"
#include "program_language.h"

namespace {

struct Securing {
    std::vector<std::wstring> paths;
    std::map<std::wstring, std::string> heldThen;
} g_securing;

DWORD RecordSecuring(const wchar_t* path, SECURITY_INFORMATION, PSID, PACL) {
    g_securing.paths.push_back(path);
    g_securing.heldThen = e2e::TreeSnapshot(path);
    return ERROR_SUCCESS;
}

LONG WINAPI RefuseFlush(HKEY) { return ERROR_ACCESS_DENIED; }

// The kept installs of ours beside folder.
std::vector<std::wstring> LeftoversBeside(const std::wstring& folder) {
    std::vector<std::wstring> kept;
    for (int number = 1; number <= kKeptInstallNames; ++number) {
        PathBuffer name;
        if (KeptInstallName(folder.c_str(), number, name) && IsInterruptedKeptInstall(name.c_str()))
            kept.push_back(name.c_str());
    }
    return kept;
}

TEST(EarlierInstallPutBack, GoesBackWholeByOneRenameAndNeverIntoAFolderFound) {
    SetProgramLanguage(GetLanguageRecord(g_langId_zh_CN));
    const bool wasAdmin = g_installer.IsAdmin;
    g_installer.IsAdmin = true;
    e2e::ScratchFolder scratch{L"tirvo_earlier_install_test"};
    const std::wstring folder = scratch / L"Tirvo浏览器";
    auto makeEarlier = [&] {
        bool made = CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
        for (const wchar_t* program : {L"Tirvo_Browser.exe", L"setup.exe", L"uninstall.exe", L"Tirvo_Desktop.exe"})
            made = made && e2e::WriteFileBytes(folder + L"\\" + program, "earlier");
        return made && CreateDirectoryW((folder + L"\\locales").c_str(), nullptr) &&
               e2e::WriteFileBytes(folder + L"\\locales\\zh-CN.pak", "earlier");
    };
    ASSERT_TRUE(makeEarlier());
    const auto earlierTree = e2e::TreeSnapshot(folder);

    enum There { kHeld, kRemoved, kFoundEmpty, kFoundWithLocales, kFoundLeft };
    const struct {
        const char* what;
        There there;
        bool putBack;
        bool marksStay = false;  // the uninstaller's restart marks cannot be taken back on disk
    } cases[] = {
        {"the folder the install holds since it secured it, partly emptied", kHeld, true},
        {"the uninstaller removed the folder", kRemoved, true},
        {"someone made the folder again, empty, meanwhile", kFoundEmpty, true},
        // Only names the kept install holds: yet the folder is someone else's.
        {"someone renamed a folder holding locales\\ into its name meanwhile", kFoundWithLocales, false},
        {"the uninstaller left the folder, which the install does not hold", kFoundLeft, false},
        // The next restart would delete what went back.
        {"the held folder, whose restart marks cannot be taken back on disk", kHeld, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EarlierInstall earlier;
        ASSERT_TRUE(earlier.Keep(folder.c_str()));
        HeldItem secured;
        if (c.there == kHeld) ASSERT_TRUE(SecureInstallFolder(folder.c_str(), false, &secured));
        // The earlier uninstaller deletes names.
        if (c.there == kHeld || c.there == kFoundLeft)
            ASSERT_TRUE(DeleteFileW((folder + L"\\Tirvo_Browser.exe").c_str()));
        else
            e2e::RemoveTree(folder);
        if (c.there == kFoundEmpty || c.there == kFoundWithLocales)
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        if (c.there == kFoundWithLocales) {
            ASSERT_TRUE(CreateDirectoryW((folder + L"\\locales").c_str(), nullptr));
            ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\locales\\planted.pak", "theirs"));
        }
        const auto before = e2e::TreeSnapshot(folder);
        const std::vector<std::wstring> marks = {L"\\??\\" + folder + L"\\locales", L""};
        if (c.marksStay) {
            ASSERT_TRUE(e2e::SetRestartOperations(marks));
            g_flushRegistryKey = RefuseFlush;
        }
        g_securing = Securing();
        g_installFolderSecuring = RecordSecuring;
        earlier.PutBack(secured);
        g_installFolderSecuring = nullptr;
        g_flushRegistryKey = RegFlushKey;
        secured.Close();
        if (c.marksStay) {
            EXPECT_EQ(marks, e2e::RestartOperations());
            ASSERT_TRUE(e2e::SetRestartOperations({}));
        }
        if (!c.putBack) {
            // Nothing goes in beside what someone else could have planted; the
            // kept install stays whole for the next start.
            EXPECT_EQ(before, e2e::TreeSnapshot(folder));
            EXPECT_EQ(1u, LeftoversBeside(folder).size());
            EXPECT_TRUE(g_securing.paths.empty());
            e2e::RemoveTree(folder);
            for (const std::wstring& kept : LeftoversBeside(folder)) DeleteLeftover(kept.c_str(), false);
            ASSERT_TRUE(makeEarlier());
            continue;
        }
        EXPECT_EQ(earlierTree, e2e::TreeSnapshot(folder));
        EXPECT_TRUE(LeftoversBeside(folder).empty());
        // What becomes the folder is the kept tree itself, secured whole
        // before it takes the name.
        ASSERT_EQ(1u, g_securing.paths.size());
        EXPECT_EQ(earlierTree, g_securing.heldThen);
    }
    g_installer.IsAdmin = wasAdmin;
}

// A cut while the earlier uninstaller deletes leaves the folder short of
// programs and the kept install beside it. The next start puts the kept
// install back in place of that very folder, and never of another one in
// its name, nor of the folder while it is still a whole install.
TEST(EarlierInstallPutBack, AfterACutGoesBackOnlyInPlaceOfTheVeryFolderKeptFrom) {
    SetProgramLanguage(GetLanguageRecord(g_langId_zh_CN));
    const bool wasAdmin = g_installer.IsAdmin;
    g_installer.IsAdmin = true;
    e2e::ScratchFolder scratch{L"tirvo_earlier_install_cut_test"};
    const std::wstring folder = scratch / L"Tirvo浏览器";
    enum Left { kShortOfAProgram, kAnotherFolderShortOfAProgram, kWhole };
    const struct {
        const char* what;
        Left left;
        bool putBack;
    } cases[] = {
        {"the very folder kept from, the browser program deleted", kShortOfAProgram, true},
        {"another folder in its name, with the same names but the browser program", kAnotherFolderShortOfAProgram,
         false},
        {"the very folder kept from, nothing of it deleted yet: still an install of ours", kWhole, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "earlier"));
        const auto earlierTree = e2e::TreeSnapshot(folder);
        {
            EarlierInstall earlier;
            ASSERT_TRUE(earlier.Keep(folder.c_str()));
            if (c.left == kAnotherFolderShortOfAProgram) {
                // Made while the first still stands: it cannot take its number.
                const std::wstring aside = scratch / L"aside";
                ASSERT_TRUE(MoveFileW(folder.c_str(), aside.c_str()));
                ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
                ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "earlier"));
                e2e::RemoveTree(aside);
            }
            if (c.left != kWhole) ASSERT_TRUE(DeleteFileW((folder + L"\\Tirvo_Browser.exe").c_str()));
            // The install's own put-back finds a folder it does not hold and
            // leaves the kept install whole, as a cut would.
            HeldItem notHeld;
            earlier.PutBack(notHeld);
        }
        ASSERT_EQ(1u, LeftoversBeside(folder).size());
        const auto before = e2e::TreeSnapshot(folder);
        EXPECT_EQ(c.putBack, PutBackInterruptedInstall(folder.c_str()));
        if (c.putBack) {
            EXPECT_EQ(earlierTree, e2e::TreeSnapshot(folder));
            EXPECT_TRUE(LeftoversBeside(folder).empty());
        } else {
            EXPECT_EQ(before, e2e::TreeSnapshot(folder));
            EXPECT_EQ(1u, LeftoversBeside(folder).size());
        }
        e2e::RemoveTree(folder);
        for (int number = 1; number <= kKeptInstallNames; ++number) {
            PathBuffer kept;
            if (KeptInstallName(folder.c_str(), number, kept)) DeleteLeftover(kept.c_str(), false);
        }
    }
    g_installer.IsAdmin = wasAdmin;
}

}  // namespace
