// ExtractArchive over archives that the build makes with 7zz
// (tests/make_test_archives.py): contents, progress, failures and their
// clean-up, unsafe or missing entry names, and the programs
// KillRunningArchiveExes ends before their files are replaced.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "7zTypes.h"
#include "e2e.h"
#include "extract_archive.h"

namespace {

using e2e::FileExists;
using e2e::FolderExists;
using e2e::ScratchFolder;
using e2e::WriteFileBytes;

std::wstring TestArchives() { return e2e::BuildDir() + L"\\installer\\test_archives\\"; }
std::wstring Archive(const wchar_t* name) { return TestArchives() + name; }

// A file's bytes; empty when it cannot be read (ok tells).
std::string ReadFileBytes(const std::wstring& path, bool* ok = nullptr) {
    std::string bytes;
    bool read = e2e::ReadFileBytes(path, bytes);
    if (ok) *ok = read;
    return bytes;
}

// Every file and folder below root, as relative paths with "\" ("D:" before
// folders).
void ListTree(const std::wstring& root, const std::wstring& relative, std::vector<std::wstring>& out) {
    WIN32_FIND_DATAW data;
    std::wstring base = relative.empty() ? root : root + L"\\" + relative;
    HANDLE find = FindFirstFileW((base + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring rel = relative.empty() ? name : relative + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(L"D:" + rel);
            ListTree(root, rel, out);
        } else {
            out.push_back(rel);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

std::vector<std::pair<uint32_t, uint32_t>> g_calls;
void RecordProgress(uint32_t done, uint32_t total) { g_calls.emplace_back(done, total); }

std::vector<std::wstring> Tree(const std::wstring& root) {
    std::vector<std::wstring> items;
    ListTree(root, L"", items);
    std::sort(items.begin(), items.end());
    return items;
}

class ExtractArchiveTest : public testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    ScratchFolder scratch_{L"tirvo_extract_test"};
    std::wstring dest() {
        std::wstring d = scratch_ / L"dest";
        CreateDirectoryW(d.c_str(), nullptr);
        return d;
    }
};

TEST_F(ExtractArchiveTest, EveryBlockShapeUnpacksByteForByte) {
    struct Case { const wchar_t* archive; const wchar_t* source; } cases[] = {
        {L"tree.7z", L"tree"},          // solid LZMA2 + BCJ: folders, empty file and folder
        {L"big.7z", L"big"},            // the same over many decoding steps
        {L"big_bcj2.7z", L"big"},       // BCJ2 + LZMA: the reader's own whole-block decoding
        {L"tree_copy.7z", L"tree"},     // stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archive, c.archive + wcslen(c.archive)));
        g_calls.clear();
        std::wstring to = scratch_ / c.archive;
        CreateDirectoryW(to.c_str(), nullptr);
        ASSERT_EQ(0, ExtractArchive(Archive(c.archive).c_str(), to.c_str(), RecordProgress));

        std::wstring source = TestArchives() + L"source\\" + c.source;
        std::vector<std::wstring> expected = Tree(source);
        ASSERT_EQ(expected, Tree(to));
        for (const std::wstring& item : expected) {
            if (item.compare(0, 2, L"D:") == 0) continue;
            bool ok = false;
            std::string got = ReadFileBytes(to + L"\\" + item, &ok);
            ASSERT_TRUE(ok) << "missing " << std::string(item.begin(), item.end());
            EXPECT_TRUE(ReadFileBytes(source + L"\\" + item) == got) << std::string(item.begin(), item.end());
        }

        // One call per entry, before it, counted from 1; the last is (n, n).
        uint32_t n = static_cast<uint32_t>(expected.size());
        ASSERT_EQ(n, g_calls.size());
        for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(std::make_pair(i + 1, n), g_calls[i]);
    }
    EXPECT_TRUE(ReadFileBytes(scratch_ / L"tree.7z\\sub\\empty.dat").empty());
    EXPECT_TRUE(FolderExists(scratch_ / L"tree.7z\\empty_folder"));
}

TEST_F(ExtractArchiveTest, ReplacesExistingFilesAndKeepsOthers) {
    std::wstring to = dest();
    CreateDirectoryW((to + L"\\sub").c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(to + L"\\readme.txt", "old content that is longer than nothing"));
    ASSERT_TRUE(WriteFileBytes(to + L"\\sub\\mine.txt", "user file"));
    ASSERT_EQ(0, ExtractArchive(Archive(L"tree.7z").c_str(), to.c_str(), nullptr));
    EXPECT_EQ(ReadFileBytes(TestArchives() + L"source\\tree\\readme.txt"),
              ReadFileBytes(to + L"\\readme.txt"));
    EXPECT_EQ("user file", ReadFileBytes(to + L"\\sub\\mine.txt"));
}

TEST_F(ExtractArchiveTest, ArchiveWithoutEntriesGivesSuccessAndNoCallback) {
    std::wstring to = dest();
    EXPECT_EQ(0, ExtractArchive(Archive(L"empty.7z").c_str(), to.c_str(), RecordProgress));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(Tree(to).empty());
}

TEST_F(ExtractArchiveTest, MissingArchiveGivesTheSystemErrorAndCreatesNothing) {
    std::wstring to = dest();
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              ExtractArchive((scratch_ / L"no such archive.7z").c_str(), to.c_str(), RecordProgress));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(Tree(to).empty());
}

TEST_F(ExtractArchiveTest, NotAnArchiveGivesTheDecoderCode) {
    std::wstring to = dest();
    std::wstring bogus = scratch_ / L"bogus.7z";
    ASSERT_TRUE(WriteFileBytes(bogus, std::string(4096, 'x')));
    EXPECT_EQ(SZ_ERROR_NO_ARCHIVE, ExtractArchive(bogus.c_str(), to.c_str(), RecordProgress));
    EXPECT_TRUE(Tree(to).empty());
}

TEST_F(ExtractArchiveTest, DamagedBlockFailsAndRemovesWhatWasAlreadyWritten) {
    std::wstring to = dest();
    ASSERT_TRUE(WriteFileBytes(to + L"\\before.txt", "was here before"));
    // a.bin and b.bin decode (their own blocks) before c.bin's block fails.
    int result = ExtractArchive(Archive(L"blocks_bad.7z").c_str(), to.c_str(), RecordProgress);
    EXPECT_TRUE(result == SZ_ERROR_DATA || result == SZ_ERROR_CRC) << result;
    EXPECT_EQ(3u, g_calls.size());
    EXPECT_EQ(std::vector<std::wstring>{L"before.txt"}, Tree(to));
    EXPECT_EQ("was here before", ReadFileBytes(to + L"\\before.txt"));

    // A damaged solid block: nothing of it is left either.
    g_calls.clear();
    result = ExtractArchive(Archive(L"big_bad.7z").c_str(), to.c_str(), RecordProgress);
    EXPECT_TRUE(result == SZ_ERROR_DATA || result == SZ_ERROR_CRC) << result;
    EXPECT_EQ(std::vector<std::wstring>{L"before.txt"}, Tree(to));

    // The same archive undamaged unpacks whole.
    EXPECT_EQ(0, ExtractArchive(Archive(L"blocks.7z").c_str(), to.c_str(), nullptr));
    EXPECT_EQ((std::vector<std::wstring>{L"a.bin", L"b.bin", L"before.txt", L"c.bin"}), Tree(to));
}

TEST_F(ExtractArchiveTest, UnsafeEntryNamesAreRefusedAndNothingIsLeft) {
    const wchar_t* archives[] = {L"unsafe_dotdot.7z", L"unsafe_nested_dotdot.7z", L"unsafe_rooted.7z",
                                 L"unsafe_backslash_rooted.7z", L"unsafe_drive.7z"};
    for (const wchar_t* name : archives) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        std::wstring to = dest();
        EXPECT_EQ(kExtractUnsafeName, ExtractArchive(Archive(name).c_str(), to.c_str(), nullptr));
        EXPECT_TRUE(Tree(to).empty());  // good.txt, written first, is taken back
        EXPECT_FALSE(FileExists(scratch_ / L"evil.txt"));
        EXPECT_FALSE(FileExists(scratch_ / L"e.txt"));
        EXPECT_FALSE(FileExists(L"C:\\evil.txt"));
    }
}

// 7-Zip writes no names for data read from standard input: such an archive
// is refused whole, before anything is written or any program is ended.
TEST_F(ExtractArchiveTest, EntriesWithoutNamesAreRefused) {
    std::wstring to = dest();
    EXPECT_EQ(SZ_ERROR_ARCHIVE, ExtractArchive(Archive(L"unnamed.7z").c_str(), to.c_str(), RecordProgress));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(Tree(to).empty());
    KillRunningArchiveExes(Archive(L"unnamed.7z").c_str(), to.c_str());
}

TEST_F(ExtractArchiveTest, EntryPathLongerThanAPathBufferFails) {
    std::wstring to = dest();
    EXPECT_EQ(kExtractWriteFailed, ExtractArchive(Archive(L"long_name.7z").c_str(), to.c_str(), nullptr));
    EXPECT_TRUE(Tree(to).empty());
}

TEST_F(ExtractArchiveTest, UnwritableFileFailsAndRemovesTheRest) {
    std::wstring to = dest();
    CreateDirectoryW((to + L"\\sub").c_str(), nullptr);
    // Held open without sharing: the extraction cannot replace it.
    HANDLE held = CreateFileW((to + L"\\sub\\random.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(kExtractWriteFailed, ExtractArchive(Archive(L"tree.7z").c_str(), to.c_str(), nullptr));
    CloseHandle(held);
    EXPECT_EQ((std::vector<std::wstring>{L"D:sub", L"sub\\random.bin"}), Tree(to));
}

TEST_F(ExtractArchiveTest, FolderWhereAFileGoesIsLeftAloneAndFails) {
    std::wstring to = dest();
    CreateDirectoryW((to + L"\\readme.txt").c_str(), nullptr);
    ASSERT_TRUE(WriteFileBytes(to + L"\\readme.txt\\mine.txt", "user file"));
    EXPECT_EQ(kExtractWriteFailed, ExtractArchive(Archive(L"tree.7z").c_str(), to.c_str(), nullptr));
    EXPECT_EQ((std::vector<std::wstring>{L"D:readme.txt", L"readme.txt\\mine.txt"}), Tree(to));
}

TEST(EntryNames, OnlyNamesBelowTheFolderAreSafe) {
    struct Case { const wchar_t* name; bool safe; } cases[] = {
        {L"a.txt", true}, {L"sub/dir/file.txt", true}, {L"sub\\file.txt", true}, {L"..a/b..", true},
        {L"浏览器/名字.txt", true}, {L"a...b", true},
        {L"", false}, {L"..", false}, {L".", false}, {L"../x", false}, {L"a/../../x", false}, {L"a/..", false},
        {L"a\\..\\x", false}, {L"./x", false}, {L"/x", false}, {L"\\x", false}, {L"\\\\server\\share\\x", false},
        {L"C:x", false}, {L"C:\\x", false}, {L"a/b:stream", false}, {L"a//b", false}, {L"a/", false},
        // The system drops trailing dots and blanks: these name "." or "..".
        {L".../x", false}, {L"a/.. /x", false}, {L"a/ ../x", false}, {L"a/. /x", false}, {L"..../x", false},
        {L"a/...", false}, {L" ", false}, {L"a. b/x", true}, {L".a/x", true},
        // Devices, whatever the folder.
        {L"con", false}, {L"sub/NUL.txt", false}, {L"Com1", false}, {L"lpt9.log", false}, {L"aux /x", false},
        {L"CONOUT$", false}, {L"console.txt", true}, {L"com10", true}, {L"nul_file", true}, {L"lpt/x", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.safe, IsSafeEntryName(c.name)) << std::string(c.name, c.name + wcslen(c.name));
    }
    EXPECT_FALSE(IsSafeEntryName(nullptr));
}

TEST(WriteBuffer, WritesEveryByteOrReportsOne) {
    ScratchFolder scratch(L"tirvo_write_test");
    std::string bytes(100000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    EXPECT_EQ(0, WriteBufferToFile((scratch / L"f.bin").c_str(), bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, ReadFileBytes(scratch / L"f.bin"));
    EXPECT_EQ(0, WriteBufferToFile((scratch / L"empty.bin").c_str(), nullptr, 0));
    EXPECT_TRUE(FileExists(scratch / L"empty.bin"));
    EXPECT_EQ(1, WriteBufferToFile((scratch / L"missing\\f.bin").c_str(), "x", 1));
}

// Running programs: those started from the folder whose files the archive
// replaces are ended; others, the caller and its parent are left alone.
class RunningProgramsTest : public ExtractArchiveTest {
protected:
    ~RunningProgramsTest() override {
        for (PROCESS_INFORMATION& pi : started_) {
            TerminateProcess(pi.hProcess, 0);
            WaitForSingleObject(pi.hProcess, 10000);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
    }
    HANDLE Start(const std::wstring& exe, const std::wstring& args) {
        std::wstring line = L"\"" + exe + L"\" " + args;
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return nullptr;
        started_.push_back(pi);
        return pi.hProcess;
    }
    std::wstring Helper() { return e2e::ProgramPath(L"installer_test_helper.exe"); }
    std::vector<PROCESS_INFORMATION> started_;
};

TEST_F(RunningProgramsTest, ProgramInTheDestinationIsEndedOthersStay) {
    std::wstring to = dest();
    std::wstring other = scratch_ / L"other";
    CreateDirectoryW(other.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(Helper().c_str(), (to + L"\\Tirvo_Browser.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(Helper().c_str(), (other + L"\\Tirvo_Browser.exe").c_str(), FALSE));
    HANDLE inside = Start(to + L"\\Tirvo_Browser.exe", L"sleep");
    HANDLE outside = Start(other + L"\\Tirvo_Browser.exe", L"sleep");
    ASSERT_TRUE(inside && outside);
    // Both have started once their main module can be read.
    for (HANDLE process : {inside, outside}) {
        wchar_t module[MAX_PATH];
        for (int i = 0; i < 1000 && !GetModuleFileNameExW(process, nullptr, module, MAX_PATH); ++i) Sleep(10);
    }

    KillRunningArchiveExes(Archive(L"running.7z").c_str(), to.c_str());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(inside, 10000));
    EXPECT_EQ(0, ExtractArchive(Archive(L"running.7z").c_str(), to.c_str(), nullptr));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(outside, 0));
    EXPECT_EQ("MZ new program\n", ReadFileBytes(to + L"\\Tirvo_Browser.exe"));
}

TEST_F(RunningProgramsTest, NeverEndsTheCallerOrItsParent) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_EQ(1, TerminateProcessByPath(self));  // the caller itself: skipped

    // A child asked to end every process of this test's path must spare us, its parent.
    HANDLE child = Start(Helper(), L"terminate \"" + std::wstring(self) + L"\"");
    ASSERT_NE(nullptr, child);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child, 30000));
    DWORD code = 0;
    GetExitCodeProcess(child, &code);
    EXPECT_EQ(11u, code);
}

}  // namespace
