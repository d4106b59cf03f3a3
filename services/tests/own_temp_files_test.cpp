// The programs' own temporary files: named per process, held while in use,
// and cleared at a later start only once no process that may have made them
// runs and nothing holds or runs them.
#include "own_temp_files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "file_services.h"
#include "helpers/test_support.h"

namespace {

using testsupport::EnvironmentGuard;
using testsupport::Exists;
using testsupport::ReadBytes;
using testsupport::ScratchFolder;

// Dates the file's making an hour back, so that a process started after it
// was made is later by more than the clock's step. Wine keeps the creation
// time the host file system gave and ignores this (while answering true):
// there, a file made before a process starts is older anyway.
bool DateBackAnHour(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time = {{now.dwLowDateTime, now.dwHighDateTime}};
    time.QuadPart -= 3600ull * 10000000;
    const FILETIME made = {time.LowPart, time.HighPart};
    const bool dated = SetFileTime(file, &made, nullptr, nullptr) != FALSE;
    CloseHandle(file);
    return dated;
}

TEST(OwnTempFiles, OnlyTheExactFormsAreOurs) {
    struct Case { const wchar_t* name; bool ours; TempFileKind kind; DWORD id; } cases[] = {
        {L"browser.1234.7z", true, TempFileKind::kBrowserArchive, 1234},
        {L"Resource.8.zip", true, TempFileKind::kSkinArchive, 8},
        {L"uninstall.4294967295.exe", true, TempFileKind::kUninstallerCopy, 4294967295u},
        {L"UNINSTALL.77.EXE", true, TempFileKind::kUninstallerCopy, 77},  // names fold case
        {L"browser.7z", false, {}, 0},                 // no id: an earlier version's, maybe in use
        {L"Resource.zip", false, {}, 0},
        {L"uninstall.exe", false, {}, 0},
        {L"browser..7z", false, {}, 0},
        {L"browser.0123.7z", false, {}, 0},            // never written so
        {L"browser.4294967296.7z", false, {}, 0},      // no process id
        {L"browser.12a.7z", false, {}, 0},
        {L"browser.-12.7z", false, {}, 0},
        {L"browser.１２.7z", false, {}, 0},            // full-width digits
        {L"browser.12.7z.bak", false, {}, 0},
        {L"mybrowser.12.7z", false, {}, 0},
        {L"browser.12.zip", false, {}, 0},             // another kind's extension
        {L"uninstall.12.exe.log", false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(e2e::Utf8Of(c.name));
        TempFileKind kind = TempFileKind::kBrowserArchive;
        DWORD id = 0;
        EXPECT_EQ(c.ours, ParseOwnTempFileName(c.name, kind, id));
        if (!c.ours) continue;
        EXPECT_EQ(int(c.kind), int(kind));
        EXPECT_EQ(c.id, id);
    }
}

// The temporary folder of these tests: a scratch folder of their own, so that
// the run's other programs' files are out of reach.
class OwnTempFilesIn : public testing::Test {
protected:
    OwnTempFilesIn() : scratch_(L"own temp") {}
    void SetUp() override {
        temp_.reset(new EnvironmentGuard(L"TMP", scratch_.path()));
        temp2_.reset(new EnvironmentGuard(L"TEMP", scratch_.path()));
    }
    std::wstring Named(TempFileKind kind, DWORD id) {
        PathBuffer path;
        EXPECT_TRUE(OwnTempFilePath(kind, id, path));
        return path.c_str();
    }
    // The id of a process that has ended; its handle stays open so that the
    // id is not given to another process meanwhile.
    DWORD EndedProcessId() {
        DWORD id = 0;
        ended_ = e2e::StartProgram(L"\"" + testsupport::RecorderPath() + L"\"", &id);
        EXPECT_TRUE(ended_);
        if (ended_) {
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ended_, e2e::kDefaultTimeoutMs));
        }
        return id;
    }
    void TearDown() override {
        if (ended_) CloseHandle(ended_);
    }

    ScratchFolder scratch_;
    std::unique_ptr<EnvironmentGuard> temp_, temp2_;
    HANDLE ended_ = nullptr;
};

TEST_F(OwnTempFilesIn, AHeldFileIsReadableButGoesOnlyWithItsHold) {
    HeldTempFile file(TempFileKind::kSkinArchive);
    std::wstring path = Named(TempFileKind::kSkinArchive, GetCurrentProcessId());
    ASSERT_TRUE(e2e::WriteFileBytes(path, "left by a process that had this id"));
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(file.Prepare());
    EXPECT_EQ(e2e::Utf8Of(path), e2e::Utf8Of(file.Path()));
    EXPECT_FALSE(Exists(path)) << "the earlier file makes way";
    ASSERT_TRUE(e2e::WriteFileBytes(path, "skin"));
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(file.Hold());

    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, reader) << "a reader that shares deletion opens it";
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    EXPECT_EQ("skin", ReadBytes(path));
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_FALSE(MoveFileW(path.c_str(), (scratch_ / L"moved.zip").c_str()));
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, writer);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    ClearLeftTempFiles();
    EXPECT_TRUE(Exists(path));

    file.Release();
    EXPECT_FALSE(Exists(path));
    EXPECT_STREQ(L"", file.Path());
}

TEST_F(OwnTempFilesIn, ACopyReplacesAnOlderOneAndGoesWhenRemoved) {
    ASSERT_TRUE(e2e::WriteFileBytes(scratch_ / L"source.exe", "new bytes"));
    std::wstring own = Named(TempFileKind::kUninstallerCopy, GetCurrentProcessId());
    ASSERT_TRUE(e2e::WriteFileBytes(own, "old"));
    SetFileAttributesW(own.c_str(), FILE_ATTRIBUTE_READONLY);
    PathBuffer copy;
    ASSERT_TRUE(CopyToOwnTempFile((scratch_ / L"source.exe").c_str(), TempFileKind::kUninstallerCopy, copy));
    EXPECT_EQ(e2e::Utf8Of(own), e2e::Utf8Of(copy.c_str()));
    EXPECT_EQ("new bytes", ReadBytes(own));
    EXPECT_FALSE(CopyToOwnTempFile((scratch_ / L"missing.exe").c_str(), TempFileKind::kUninstallerCopy, copy));
    EXPECT_TRUE(RemoveOwnTempFile(TempFileKind::kUninstallerCopy));
    EXPECT_FALSE(Exists(own));
    EXPECT_TRUE(RemoveOwnTempFile(TempFileKind::kUninstallerCopy)) << "none is left";
}

// A file counts as in use only while the process that may have made it runs:
// ids are given again (under Wine every session's first process has the same
// one), and a running process that started after the file was made is another
// program that took the id over.
TEST_F(OwnTempFilesIn, AFileGoesOnceNoProcessThatMayHaveMadeItRuns) {
    enum class Holder { kEnded, kStartedAfterTheFile, kStartedBeforeTheFile };
    struct Case { const char* fault; TempFileKind kind; Holder holder; bool stays; } cases[] = {
        {"a copy whose id another program took over stayed for ever", TempFileKind::kUninstallerCopy,
         Holder::kStartedAfterTheFile, false},
        {"a skin left under an id taken over stayed", TempFileKind::kSkinArchive, Holder::kStartedAfterTheFile, false},
        {"a copy its maker had yet to start went", TempFileKind::kUninstallerCopy, Holder::kStartedBeforeTheFile, true},
        {"a skin its maker had yet to hold went", TempFileKind::kSkinArchive, Holder::kStartedBeforeTheFile, true},
        {"a copy of an ended process stayed", TempFileKind::kUninstallerCopy, Holder::kEnded, false},
    };
    const std::wstring eventName = L"TirvoOwnTempMaker" + std::to_wstring(GetCurrentProcessId());
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_TRUE(release);
    const std::wstring waiting = L"\"" + e2e::ProgramPath(L"waiting_program.exe") + L"\" " + eventName;
    const DWORD ended = EndedProcessId();
    std::vector<HANDLE> running;
    std::vector<std::wstring> paths;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        DWORD id = ended;
        if (c.holder == Holder::kStartedAfterTheFile) {
            // Made under another name: a rename keeps its creation time.
            const std::wstring made = scratch_ / (L"made" + std::to_wstring(paths.size()));
            ASSERT_TRUE(e2e::WriteFileBytes(made, "left"));
            ASSERT_TRUE(DateBackAnHour(made));
            running.push_back(e2e::StartProgram(waiting, &id));
            ASSERT_TRUE(running.back());
            paths.push_back(Named(c.kind, id));
            ASSERT_TRUE(MoveFileW(made.c_str(), paths.back().c_str()));
        } else {
            if (c.holder == Holder::kStartedBeforeTheFile) {
                running.push_back(e2e::StartProgram(waiting, &id));
                ASSERT_TRUE(running.back());
            }
            paths.push_back(Named(c.kind, id));
            ASSERT_TRUE(e2e::WriteFileBytes(paths.back(), "in use"));
        }
    }

    ClearLeftTempFiles();

    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(cases[i].stays, Exists(paths[i])) << cases[i].fault;
    SetEvent(release);
    for (HANDLE process : running) EXPECT_TRUE(e2e::WaitAndClose(process).finished);
    CloseHandle(release);
    for (const std::wstring& path : paths) DeleteFileW(path.c_str());
}

// What a later start clears: only files of the exact forms whose process has
// ended, and only what the system lets go.
TEST_F(OwnTempFilesIn, ALaterStartClearsOnlyWhatIsNoLongerInUse) {
    const DWORD ended = EndedProcessId();
    ASSERT_NE(0u, ended);
    std::wstring stale[] = {Named(TempFileKind::kBrowserArchive, ended), Named(TempFileKind::kSkinArchive, ended),
                            Named(TempFileKind::kUninstallerCopy, ended)};
    for (const std::wstring& path : stale) ASSERT_TRUE(e2e::WriteFileBytes(path, "left"));
    SetFileAttributesW(stale[1].c_str(), FILE_ATTRIBUTE_READONLY);

    // This process's own file, written and not yet held: its process runs.
    std::wstring own = Named(TempFileKind::kBrowserArchive, GetCurrentProcessId());
    ASSERT_TRUE(e2e::WriteFileBytes(own, "being written"));
    // Someone else's names, and a folder of our form.
    std::wstring others[] = {scratch_ / L"browser.7z", scratch_ / L"Resource.zip", scratch_ / L"uninstall.exe",
                             stale[0] + L".bak", scratch_ / (L"browser.0" + std::to_wstring(ended) + L".7z")};
    for (const std::wstring& path : others) ASSERT_TRUE(e2e::WriteFileBytes(path, "not ours"));
    std::wstring folder = Named(TempFileKind::kSkinArchive, ended + 1);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\inside.txt", "kept"));
    // A file of an ended process that something still holds open.
    std::wstring held = Named(TempFileKind::kSkinArchive, ended + 2);
    ASSERT_TRUE(e2e::WriteFileBytes(held, "held"));
    HANDLE hold = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hold);
    // An uninstaller copy that runs after the process that copied it ended.
    std::wstring running = Named(TempFileKind::kUninstallerCopy, ended + 3);
    ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"waiting_program.exe").c_str(), running.c_str(), FALSE));
    const std::wstring eventName = L"TirvoOwnTempRunning" + std::to_wstring(GetCurrentProcessId());
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    HANDLE copy = e2e::StartProgram(L"\"" + running + L"\" " + eventName);
    ASSERT_TRUE(copy);

    ClearLeftTempFiles();

    for (const std::wstring& path : stale) EXPECT_FALSE(Exists(path)) << e2e::Utf8Of(path);
    EXPECT_EQ("being written", ReadBytes(own));
    for (const std::wstring& path : others) EXPECT_EQ("not ours", ReadBytes(path)) << e2e::Utf8Of(path);
    EXPECT_EQ("kept", ReadBytes(folder + L"\\inside.txt"));
    EXPECT_TRUE(Exists(held));
    EXPECT_TRUE(Exists(running));

    // Once no longer held or running, they go at the next start.
    CloseHandle(hold);
    SetEvent(release);
    EXPECT_TRUE(e2e::WaitAndClose(copy).finished);
    CloseHandle(release);
    ClearLeftTempFiles();
    EXPECT_FALSE(Exists(held));
    EXPECT_FALSE(Exists(running));
    EXPECT_TRUE(Exists(own));
    DeleteFileW(own.c_str());
}

}  // namespace
