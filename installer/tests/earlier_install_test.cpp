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
#include "installer_state.h"
#include "language_table.h"
#include "program_language.h"

namespace {

struct Securing {
    std::vector<std::wstring> paths;
    std::map<std::wstring, std::string> heldThen;
    std::vector<std::wstring> made;  // install folders made, with the install's security
} g_securing;

void RecordMaking(const wchar_t* path, const SECURITY_ATTRIBUTES* security) {
    if (e2e::MadeProtected(security)) g_securing.made.push_back(path);
}

DWORD RecordSecuring(const wchar_t* path, SECURITY_INFORMATION, PSID, PACL) {
    g_securing.paths.push_back(path);
    g_securing.heldThen = e2e::TreeSnapshot(path);
    return ERROR_SUCCESS;
}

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

TEST(EarlierInstallPutBack, TheFolderItGoesBackIntoIsSecuredFirst) {
    SetProgramLanguage(GetLanguageRecord(g_langId_zh_CN));
    const bool wasAdmin = g_installer.IsAdmin;
    g_installer.IsAdmin = true;
    e2e::ScratchFolder scratch{L"tirvo_earlier_install_test"};
    const std::wstring folder = scratch / L"Tirvo浏览器";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    for (const wchar_t* program : {L"Tirvo_Browser.exe", L"setup.exe", L"uninstall.exe", L"Tirvo_Desktop.exe"})
        ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\" + program, "earlier"));
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\locales").c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\locales\\zh-CN.pak", "earlier"));
    const auto earlierTree = e2e::TreeSnapshot(folder);

    enum Taken { kNotTaken, kTakenEmpty, kTakenWithAFile };  // someone made the folder again meanwhile
    const struct {
        const char* what;
        bool folderRemoved;
        Taken taken;
    } cases[] = {{"the uninstaller left the folder", false, kNotTaken},
                 {"the uninstaller removed the folder", true, kNotTaken},
                 {"someone made the folder again, empty, meanwhile", true, kTakenEmpty},
                 {"someone made the folder again, with a file of theirs, meanwhile", true, kTakenWithAFile}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EarlierInstall earlier;
        ASSERT_TRUE(earlier.Keep(folder.c_str()));
        // The earlier uninstaller deletes names.
        if (c.folderRemoved)
            e2e::RemoveTree(folder);
        else
            ASSERT_TRUE(DeleteFileW((folder + L"\\Tirvo_Browser.exe").c_str()));
        if (c.taken != kNotTaken) {
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        }
        if (c.taken == kTakenWithAFile) {
            ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\planted.dll", "theirs"));
        }
        const auto before = e2e::TreeSnapshot(folder);
        g_securing = Securing();
        g_installFolderSecuring = RecordSecuring;
        g_installFolderMaking = RecordMaking;
        earlier.PutBack();
        g_installFolderSecuring = nullptr;
        g_installFolderMaking = nullptr;
        ASSERT_EQ(1u, g_securing.paths.size());
        EXPECT_EQ(e2e::Utf8Of(folder), e2e::Utf8Of(g_securing.paths[0]));
        EXPECT_EQ(0u, g_securing.heldThen.count(L"Tirvo_Browser.exe")) << "secured once something was back in it";
        if (c.taken == kTakenWithAFile) {
            // Nothing goes in beside what someone else could have planted; the
            // kept install stays whole for the next start.
            EXPECT_EQ(before, e2e::TreeSnapshot(folder));
            EXPECT_EQ(1u, LeftoversBeside(folder).size());
            e2e::RemoveTree(folder);
            for (const std::wstring& kept : LeftoversBeside(folder)) DeleteLeftover(kept.c_str(), false);
            continue;
        }
        EXPECT_EQ(earlierTree, e2e::TreeSnapshot(folder));
        // A folder gone, or an empty one someone made (which goes), is made
        // again by the put-back, with the install's security: nobody else
        // could have opened it before it was secured.
        EXPECT_EQ(c.folderRemoved ? 1u : 0u, g_securing.made.size());
    }
    g_installer.IsAdmin = wasAdmin;
}

}  // namespace
