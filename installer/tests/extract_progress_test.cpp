// The extraction's progress as its two receivers see it, while the blocks of
// a multi-block archive decode side by side: the main window's messages and
// the updater's pipe values never go down and end at 100.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e.h"
#include "extract_archive.h"
#include "install_sequence.h"
#include "installer_state.h"
#include "pipe_recorder.h"

namespace {

std::wstring Archive(const wchar_t* name) { return e2e::BuildDir() + L"\\installer\\test_archives\\" + name; }

// The entries of an archive as "7zz x" unpacked them: files and folders.
size_t CountEntries(const std::wstring& root) {
    size_t count = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((root + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        ++count;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) count += CountEntries(root + L"\\" + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
}

class ExtractProgressTest : public testing::Test {
protected:
    void SetUp() override { saved_ = g_installer; }
    void TearDown() override { g_installer = saved_; }

    // Unpacks multi.7z with the installer's own progress callback.
    int Unpack() {
        std::wstring to = scratch_ / L"to";
        CreateDirectoryW(to.c_str(), nullptr);
        return ExtractArchive(Archive(L"multi.7z").c_str(), to.c_str(), OnExtractProgress);
    }

    e2e::ScratchFolder scratch_{L"tirvo_progress_test"};
    InstallerState saved_;
};

TEST_F(ExtractProgressTest, MainWindowSeesEveryPercentRiseToTheEnd) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    g_installer.MainWindowMode = true;
    g_installer.mainWindow = window;
    ASSERT_EQ(0, Unpack());

    std::vector<int> percents;
    MSG msg;
    while (PeekMessageW(&msg, window, kInstallProgressMessage, kInstallProgressMessage, PM_REMOVE))
        percents.push_back(int(msg.wParam));
    DestroyWindow(window);
    size_t n = CountEntries(e2e::BuildDir() + L"\\installer\\test_archives\\expected\\multi");
    ASSERT_EQ(n, percents.size());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(100, percents.back());
}

TEST_F(ExtractProgressTest, UpdaterPipeSeesTheSecondHalfRiseToTheEnd) {
    g_installer.UpdateMode = true;
    e2e::PipeRecorder pipe;
    ASSERT_EQ(0, Unpack());
    std::vector<int> values = pipe.Stop();
    ASSERT_FALSE(values.empty());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GE(values.front(), 50);
    EXPECT_EQ(100, values.back());
}

}  // namespace
