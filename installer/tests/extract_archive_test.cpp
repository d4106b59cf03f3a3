// ExtractArchive over archives that the build makes with 7zz
// (tests/make_test_archives.py): contents, progress, failures and their
// clean-up, unsafe or missing entry names, and the programs
// KillRunningArchiveExes ends before their files are replaced.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "7zTypes.h"
#include "e2e.h"
#include "extract_archive.h"
#include "process_kill.h"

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

std::vector<std::pair<uint32_t, uint32_t>> g_calls;
void RecordProgress(uint32_t done, uint32_t total) { g_calls.emplace_back(done, total); }

// Every file and folder below root, as relative paths with "\" ("D:" before
// folders), sorted.
std::vector<std::wstring> Tree(const std::wstring& root) {
    std::vector<std::wstring> items;
    for (const auto& item : e2e::TreeSnapshot(root))
        items.push_back(item.second == "<folder>" ? L"D:" + item.first : item.first);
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

// The threads of this process, from a snapshot; -1 when none can be taken.
int ThreadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    THREADENTRY32 entry;
    entry.dwSize = sizeof(entry);
    for (BOOL ok = Thread32First(snapshot, &entry); ok; ok = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

// Every file as "7zz x" unpacks it (or as it was packed, where both are
// the same), every folder and empty file; progress counts every entry once,
// in order, and reaches (n, n) only when all is written.
TEST_F(ExtractArchiveTest, EveryBlockShapeUnpacksByteForByte) {
    struct Case { const wchar_t* archive; const wchar_t* expected; } cases[] = {
        {L"multi.7z", L"expected\\multi"},  // the packer's blocks, decoded side by side
        {L"multi_lzma.7z", L"expected\\multi"},  // LZMA in place of LZMA2
        {L"big.7z", L"expected\\big"},      // one solid block across many windows
        {L"tree.7z", L"source\\tree"},      // folders, an empty file and folder, a non-ASCII name
        {L"tree_copy.7z", L"source\\tree"},  // stored
        // a 64 KiB window over a 6 MB block, and every literal context width
        {L"coders_small_window.7z", L"source\\big"},
        {L"coders_lzma_no_contexts.7z", L"source\\big"},
        {L"coders_lzma_wide_contexts.7z", L"source\\big"},
        {L"coders_lzma2_mixed_contexts.7z", L"source\\big"},
        {L"blocks.7z", L"blocks"},          // one block per file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.archive, c.archive + wcslen(c.archive)));
        g_calls.clear();
        std::wstring to = scratch_ / c.archive;
        CreateDirectoryW(to.c_str(), nullptr);
        ASSERT_EQ(0, ExtractArchive(Archive(c.archive).c_str(), to.c_str(), RecordProgress));

        std::wstring source = TestArchives() + c.expected;
        std::vector<std::wstring> expected = Tree(source);
        ASSERT_EQ(expected, Tree(to));
        for (const std::wstring& item : expected) {
            if (item.compare(0, 2, L"D:") == 0) continue;
            bool ok = false;
            std::string got = ReadFileBytes(to + L"\\" + item, &ok);
            ASSERT_TRUE(ok) << "missing " << std::string(item.begin(), item.end());
            EXPECT_TRUE(ReadFileBytes(source + L"\\" + item) == got) << std::string(item.begin(), item.end());
        }

        uint32_t n = static_cast<uint32_t>(expected.size());
        ASSERT_EQ(n, g_calls.size());
        for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(std::make_pair(i + 1, n), g_calls[i]);
    }
    EXPECT_TRUE(ReadFileBytes(scratch_ / L"tree.7z\\sub\\empty.dat").empty());
    EXPECT_TRUE(FolderExists(scratch_ / L"tree.7z\\empty_folder"));
    EXPECT_TRUE(FolderExists(scratch_ / L"multi.7z\\empty_folder"));
}

// Two entries of one path in blocks decoded side by side: the later one is
// what stays, whichever worker ends last.
TEST_F(ExtractArchiveTest, LaterEntryOfOnePathWins) {
    std::wstring to = dest();
    ASSERT_EQ(0, ExtractArchive(Archive(L"duplicate.7z").c_str(), to.c_str(), RecordProgress));
    EXPECT_EQ(std::vector<std::wstring>{L"dup1.txt"}, Tree(to));
    std::string second;
    for (int i = 0; i < 1000; ++i) second += "second\n";
    EXPECT_TRUE(ReadFileBytes(to + L"\\dup1.txt") == second);
    EXPECT_EQ(2u, g_calls.size());
}

// Limited to one processor, the extraction decodes on the calling thread:
// the same files, the same progress, the same clean failure.
TEST_F(ExtractArchiveTest, OneProcessorGivesTheSameResults) {
    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    DWORD_PTR one = process & (~process + 1);  // the lowest processor allowed
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), one));
    std::wstring to = scratch_ / L"one";
    CreateDirectoryW(to.c_str(), nullptr);
    int good = ExtractArchive(Archive(L"multi.7z").c_str(), to.c_str(), RecordProgress);
    std::vector<std::pair<uint32_t, uint32_t>> calls = g_calls;
    g_calls.clear();
    std::wstring bad = dest();
    int threads = ThreadCount();
    int damaged = ExtractArchive(Archive(L"multi_bad.7z").c_str(), bad.c_str(), RecordProgress);
    int threadsAfter = ThreadCount();
    SetProcessAffinityMask(GetCurrentProcess(), process);

    ASSERT_EQ(0, good);
    std::wstring expected = TestArchives() + L"expected\\multi";
    ASSERT_EQ(Tree(expected), Tree(to));
    for (const std::wstring& item : Tree(expected)) {
        if (item.compare(0, 2, L"D:") == 0) continue;
        EXPECT_TRUE(ReadFileBytes(expected + L"\\" + item) == ReadFileBytes(to + L"\\" + item));
    }
    uint32_t n = uint32_t(Tree(expected).size());
    ASSERT_EQ(n, calls.size());
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(std::make_pair(i + 1, n), calls[i]);

    EXPECT_TRUE(damaged == SZ_ERROR_DATA || damaged == SZ_ERROR_CRC) << damaged;
    EXPECT_EQ(threads, threadsAfter);
    EXPECT_TRUE(Tree(bad).empty());
    for (size_t i = 0; i < g_calls.size(); ++i) EXPECT_EQ(uint32_t(i + 1), g_calls[i].first);
}

// Block shapes beyond copy, LZMA, LZMA2 and the x86 filter are refused
// whole, before anything is written.
TEST_F(ExtractArchiveTest, OtherBlockShapesAreRefusedUntouched) {
    std::wstring to = dest();
    EXPECT_EQ(SZ_ERROR_UNSUPPORTED, ExtractArchive(Archive(L"big_bcj2.7z").c_str(), to.c_str(), RecordProgress));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(Tree(to).empty());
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
    struct Case { const wchar_t* archive; const char* fault; } cases[] = {
        {L"multi_bad.7z", "a block in the middle while the others decode beside it"},
        {L"blocks_bad.7z", "the last of three one-file blocks"},
        {L"big_bad.7z", "the middle of one solid block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        g_calls.clear();
        std::wstring to = dest();
        ASSERT_TRUE(WriteFileBytes(to + L"\\before.txt", "was here before"));
        int threads = ThreadCount();
        int result = ExtractArchive(Archive(c.archive).c_str(), to.c_str(), RecordProgress);
        EXPECT_TRUE(result == SZ_ERROR_DATA || result == SZ_ERROR_CRC) << result;
        // Every worker has ended, and what any of them wrote is gone.
        EXPECT_EQ(threads, ThreadCount());
        EXPECT_EQ(std::vector<std::wstring>{L"before.txt"}, Tree(to));
        EXPECT_EQ("was here before", ReadFileBytes(to + L"\\before.txt"));
        // Progress went up one entry at a time and never reached the end.
        for (size_t i = 0; i < g_calls.size(); ++i) EXPECT_EQ(uint32_t(i + 1), g_calls[i].first);
        if (!g_calls.empty()) {
            EXPECT_LT(g_calls.back().first, g_calls.back().second);
        }
    }
}

// The result is the damaged block's own error on every run, never the
// "stopped" of a worker that saw the stop before that error was recorded.
TEST_F(ExtractArchiveTest, DamagedBlockGivesTheSameErrorEveryRun) {
    std::wstring to = dest();
    int first = ExtractArchive(Archive(L"multi_bad.7z").c_str(), to.c_str(), nullptr);
    ASSERT_TRUE(first == SZ_ERROR_DATA || first == SZ_ERROR_CRC) << first;
    for (int run = 1; run < 200; ++run)
        ASSERT_EQ(first, ExtractArchive(Archive(L"multi_bad.7z").c_str(), to.c_str(), nullptr)) << "run " << run;
}

// Damage anywhere in the packed data, through every coder setting: the
// decoder stays inside its buffers whatever it is fed, and the files'
// checksums catch what the decoder cannot, so every extraction fails and
// leaves nothing behind.
TEST_F(ExtractArchiveTest, DamagedPackedDataNeverGoesUnnoticed) {
    const wchar_t* archives[] = {L"coders_small_window.7z", L"coders_lzma_no_contexts.7z",
                                 L"coders_lzma_wide_contexts.7z", L"coders_lzma2_mixed_contexts.7z"};
    uint32_t seed = 2026;
    for (const wchar_t* name : archives) {
        std::string bytes = ReadFileBytes(Archive(name));
        ASSERT_GT(bytes.size(), 32u);
        uint64_t packedEnd = 32;  // the packed streams lie between the start header and the next
        for (int i = 0; i < 8; ++i) packedEnd += uint64_t(uint8_t(bytes[12 + i])) << (8 * i);
        ASSERT_LT(packedEnd, bytes.size());
        for (int round = 0; round < 12; ++round) {
            std::string damaged = bytes;
            seed = seed * 1103515245u + 12345u;
            size_t at = 32 + size_t(seed >> 8) % size_t(packedEnd - 32 - 16);
            for (size_t k = 0; k < 16; ++k) damaged[at + k] = char(damaged[at + k] ^ (0x5A + k));
            SCOPED_TRACE(e2e::Utf8Of(name) + " damaged at " + std::to_string(at));
            std::wstring archive = scratch_ / L"damaged.7z";
            ASSERT_TRUE(WriteFileBytes(archive, damaged));
            std::wstring to = scratch_ / L"damaged_out";
            e2e::RemoveTree(to);
            CreateDirectoryW(to.c_str(), nullptr);
            int result = ExtractArchive(archive.c_str(), to.c_str(), nullptr);
            EXPECT_NE(0, result);
            EXPECT_TRUE(Tree(to).empty());
        }
    }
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
        {L"sub/COM\u00B9.txt", false}, {L"nul .txt", false}, {L"a/lpt\u00B3 /x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.safe, IsSafeEntryName(c.name)) << std::string(c.name, c.name + wcslen(c.name));
    }
    EXPECT_FALSE(IsSafeEntryName(nullptr));
}

// Running programs: those started from the folder whose files the archive
// replaces are ended; others, the caller and its parent are left alone.
class RunningProgramsTest : public ExtractArchiveTest {
protected:
    ~RunningProgramsTest() override {
        for (HANDLE process : started_) e2e::EndAndClose(process);
    }
    HANDLE Start(const std::wstring& exe, const std::wstring& args) {
        HANDLE process = e2e::StartProgram(L"\"" + exe + L"\" " + args);
        if (process) started_.push_back(process);
        return process;
    }
    std::wstring Helper() { return e2e::ProgramPath(L"installer_test_helper.exe"); }
    std::vector<HANDLE> started_;
};

TEST_F(RunningProgramsTest, ProgramsInTheDestinationAreEndedOthersStay) {
    std::wstring to = dest();
    std::wstring other = scratch_ / L"other";
    CreateDirectoryW(other.c_str(), nullptr);
    for (const wchar_t* name : {L"\\Tirvo_Browser.exe", L"\\setup.exe"})
        ASSERT_TRUE(CopyFileW(Helper().c_str(), (to + name).c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(Helper().c_str(), (other + L"\\Tirvo_Browser.exe").c_str(), FALSE));
    HANDLE browser = Start(to + L"\\Tirvo_Browser.exe", L"sleep");
    HANDLE setup = Start(to + L"\\setup.exe", L"sleep");
    HANDLE outside = Start(other + L"\\Tirvo_Browser.exe", L"sleep");
    ASSERT_TRUE(browser && setup && outside);
    // Each has started once its main module can be read.
    for (HANDLE process : {browser, setup, outside}) {
        wchar_t module[MAX_PATH];
        for (int i = 0; i < 1000 && !GetModuleFileNameExW(process, nullptr, module, MAX_PATH); ++i) Sleep(10);
    }

    KillRunningArchiveExes(Archive(L"running.7z").c_str(), to.c_str());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(browser, 10000));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(setup, 10000));
    EXPECT_EQ(0, ExtractArchive(Archive(L"running.7z").c_str(), to.c_str(), nullptr));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(outside, 0));
    EXPECT_EQ("MZ new program\n", ReadFileBytes(to + L"\\Tirvo_Browser.exe"));
    EXPECT_EQ("MZ new setup\n", ReadFileBytes(to + L"\\setup.exe"));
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
