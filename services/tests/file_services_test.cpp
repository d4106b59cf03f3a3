#include "file_services.h"
#include "helpers/test_support.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <string>

using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::ScratchFolder;
using testsupport::WriteBytes;

namespace {
// folder\a.txt, folder\sub\b.txt (read-only), folder\sub\deeper\c.txt
void MakeTree(const std::wstring& folder) {
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\sub").c_str(), nullptr);
    CreateDirectoryW((folder + L"\\sub\\deeper").c_str(), nullptr);
    WriteBytes(folder + L"\\a.txt", "a");
    WriteBytes(folder + L"\\sub\\b.txt", "b");
    SetFileAttributesW((folder + L"\\sub\\b.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    WriteBytes(folder + L"\\sub\\deeper\\c.txt", "c");
}
}  // namespace

TEST(DeleteDirectoryTree, RemovesTheTreeWithOrWithoutTrailingBackslash) {
    ScratchFolder scratch(L"tree");
    for (const wchar_t* tail : {L"", L"\\"}) {
        std::wstring folder = scratch / L"浏览器 folder";
        MakeTree(folder);
        EXPECT_EQ(DeleteDirectoryTree((folder + tail).c_str()), 1) << tail;
        EXPECT_FALSE(Exists(folder)) << tail;
        EXPECT_TRUE(Exists(scratch.path()));
    }
}

TEST(DeleteDirectoryTree, MissingOrEmptyPathGivesZeroAndTouchesNothing) {
    ScratchFolder scratch(L"tree_missing");
    WriteBytes(scratch / L"keep.txt", "k");
    EXPECT_EQ(DeleteDirectoryTree((scratch / L"nothing").c_str()), 0);
    EXPECT_EQ(DeleteDirectoryTree(L""), 0);
    EXPECT_EQ(DeleteDirectoryTree(nullptr), 0);
    std::wstring tooLong(300, L'x');
    EXPECT_EQ(DeleteDirectoryTree((scratch.path() + L"\\" + tooLong).c_str()), 0);
    EXPECT_TRUE(Exists(scratch / L"keep.txt"));
}

TEST(DeleteDirectoryTree, GoesOnPastAnEntryItCannotRemove) {
    ScratchFolder scratch(L"tree_locked");
    std::wstring folder = scratch / L"t";
    MakeTree(folder);
    HANDLE locked = CreateFileW((folder + L"\\sub\\deeper\\c.txt").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_EQ(DeleteDirectoryTree(folder.c_str()), 1);
    EXPECT_TRUE(Exists(folder + L"\\sub\\deeper\\c.txt"));
    EXPECT_FALSE(Exists(folder + L"\\a.txt"));
    EXPECT_FALSE(Exists(folder + L"\\sub\\b.txt"));
    CloseHandle(locked);
}

namespace {
typedef char*(CDECL* UnixFileNameFn)(const wchar_t*);

// A symbolic link to a folder. Wine's CreateSymbolicLinkW is a stub that
// makes nothing, so under Wine the link is made on the host (Wine reports a
// host link to a folder as a directory reparse point); on Windows the
// system call makes it.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto unixName = reinterpret_cast<UnixFileNameFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    if (!unixName) {
        return CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) &&
               (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    }
    char* unixLink = unixName(link.c_str());
    char* unixTarget = unixName(target.c_str());
    if (!unixLink || !unixTarget) return false;
    std::string line = std::string("/bin/ln -s \"") + unixTarget + "\" \"" + unixLink + "\"";
    HeapFree(GetProcessHeap(), 0, unixLink);
    HeapFree(GetProcessHeap(), 0, unixTarget);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string writable = line;
    if (!CreateProcessA("Z:\\bin\\ln", &writable[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    // A host program started this way gives no process handle to wait on:
    // wait for its effect instead.
    for (int i = 0; i < 2000 && !(GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES); ++i) Sleep(10);
    DWORD attributes = GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Removes a link the Windows side of Wine cannot remove.
void RemoveHostLink(const std::wstring& link) {
    if (!Exists(link)) return;
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto unixName = reinterpret_cast<UnixFileNameFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    if (!unixName) {
        RemoveDirectoryW(link.c_str());
        return;
    }
    char* unixLink = unixName(link.c_str());
    if (!unixLink) return;
    std::string line = std::string("/bin/rm -f \"") + unixLink + "\"";
    HeapFree(GetProcessHeap(), 0, unixLink);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA("Z:\\bin\\rm", &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        for (int i = 0; i < 2000 && Exists(link); ++i) Sleep(10);
    }
}
}  // namespace

TEST(DeleteDirectoryTree, NeverFollowsALinkOutOfTheFolder) {
    ScratchFolder scratch(L"tree_link");
    std::wstring outside = scratch / L"outside";
    CreateDirectoryW(outside.c_str(), nullptr);
    CreateDirectoryW((outside + L"\\inner").c_str(), nullptr);
    WriteBytes(outside + L"\\precious.txt", "keep me");
    WriteBytes(outside + L"\\inner\\also.txt", "keep me too");

    std::wstring folder = scratch / L"tree";
    MakeTree(folder);
    std::wstring link = folder + L"\\sub\\link";
    if (!MakeFolderLink(link, outside)) GTEST_SKIP() << "no folder link can be made here";

    EXPECT_EQ(DeleteDirectoryTree(folder.c_str()), 1);
    EXPECT_TRUE(Exists(outside + L"\\precious.txt"));
    EXPECT_TRUE(Exists(outside + L"\\inner\\also.txt"));
    EXPECT_EQ(ReadBytes(outside + L"\\precious.txt"), "keep me");
    // Everything else in the tree went. (Windows removes the link itself
    // too; Wine cannot remove a host link from the Windows side, so under
    // Wine it and the folders above it stay.)
    EXPECT_FALSE(Exists(folder + L"\\a.txt"));
    EXPECT_FALSE(Exists(folder + L"\\sub\\b.txt"));
    EXPECT_FALSE(Exists(folder + L"\\sub\\deeper"));

    // Given the link itself, only the link is taken.
    if (Exists(link)) {
        EXPECT_EQ(DeleteDirectoryTree(link.c_str()), 1);
        EXPECT_EQ(DeleteDirectoryTree((link + L"\\").c_str()), 1);
        EXPECT_TRUE(Exists(outside + L"\\precious.txt"));
        EXPECT_TRUE(Exists(outside + L"\\inner\\also.txt"));
    }
    RemoveHostLink(link);
}

TEST(DeleteFileForce, DeletesReadOnlyFilesAndReportsFailure) {
    ScratchFolder scratch(L"force");
    std::wstring file = scratch / L"ro.txt";
    WriteBytes(file, "x");
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_TRUE(DeleteFileForce(file.c_str()));
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(DeleteFileForce(file.c_str()));
}

TEST(CopyFileToTemp, CopiesOverAnOlderReadOnlyCopy) {
    ScratchFolder scratch(L"copy");
    const std::wstring name = L"svc_copy_uninstall.exe";
    WriteBytes(scratch / name, "new bytes");
    PathBuffer target;
    ASSERT_TRUE(GetTempFilePath(name.c_str(), target));
    EXPECT_EQ(std::wstring(target.c_str()), testsupport::TempFolder() + L"\\" + name);
    WriteBytes(target.c_str(), "old");
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(CopyFileToTemp(scratch.path().c_str(), name.c_str()));
    EXPECT_EQ(ReadBytes(target.c_str()), "new bytes");
    DeleteFileForce(target.c_str());

    EXPECT_FALSE(CopyFileToTemp(scratch.path().c_str(), L"missing.exe"));
    std::wstring longName(300, L'n');
    EXPECT_FALSE(CopyFileToTemp(scratch.path().c_str(), longName.c_str()));
    EXPECT_FALSE(GetTempFilePath(longName.c_str(), target));
}

TEST(WriteConfJson, WritesTheExactBytes) {
    ScratchFolder scratch(L"conf");
    ASSERT_TRUE(WriteConfJson(scratch.path().c_str(), L"zh-CN", "lang"));
    const std::string want = "{\r\n\"lang\":\"zh-CN\"\r\n}";
    EXPECT_EQ(want.size(), 20u);
    EXPECT_EQ(ReadBytes(scratch / L"conf.json"), want);

    // The folder may end in a backslash; the value goes in the ANSI code
    // page (936 here); an existing file is replaced.
    ASSERT_TRUE(WriteConfJson((scratch.path() + L"\\").c_str(), L"中文", "name"));
    EXPECT_EQ(ReadBytes(scratch / L"conf.json"), "{\r\n\"name\":\"\xd6\xd0\xce\xc4\"\r\n}");
}

TEST(WriteConfJson, RefusesContentPastItsBufferAndMissingFolders) {
    ScratchFolder scratch(L"conf_long");
    // 11 bytes of frame: key and value may take 249 bytes together.
    std::wstring value(249 - 4, L'v');
    EXPECT_TRUE(WriteConfJson(scratch.path().c_str(), value.c_str(), "lang"));
    EXPECT_EQ(ReadBytes(scratch / L"conf.json").size(), 260u);
    value += L'v';
    EXPECT_FALSE(WriteConfJson(scratch.path().c_str(), value.c_str(), "lang"));
    EXPECT_EQ(ReadBytes(scratch / L"conf.json").size(), 260u);  // left as it was
    EXPECT_FALSE(WriteConfJson((scratch / L"no such folder").c_str(), L"zh-CN", "lang"));
}

TEST(GetFileStem, TakesTheNameWithoutFolderAndExtension) {
    struct Case { const wchar_t* path; const wchar_t* want; };
    const Case cases[] = {
        {L"C:\\a.b\\setup", L"setup"},
        {L"C:\\t\\Tirvo_win.exe", L"Tirvo_win"},
        {L"C:\\t\\Tirvo_win.1.5.exe", L"Tirvo_win.1.5"},
        {L"C:/t/setup.exe", L"setup"},
        {L"setup.exe", L"setup"},
        {L"C:\\t\\.exe", L""},
        {L"C:\\t\\", L""},
    };
    for (const Case& c : cases) {
        PathBuffer stem;
        ASSERT_TRUE(GetFileStem(c.path, stem)) << c.path;
        EXPECT_STREQ(stem.c_str(), c.want) << c.path;
    }
}

TEST(GetOwnModuleStem, GivesTheTestProgramsStem) {
    PathBuffer stem;
    ASSERT_TRUE(GetOwnModuleStem(stem));
    EXPECT_STREQ(stem.c_str(), L"services_tests");
    PathBuffer path;
    ASSERT_TRUE(GetOwnModulePath(path));
    EXPECT_EQ(std::wstring(path.c_str()), testsupport::OwnFolder() + L"\\services_tests.exe");
}
