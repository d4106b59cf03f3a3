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
#include "folder_security.h"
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
        {L"uninstall.12", true, TempFileKind::kCopyFolder, 12},  // a copy's folder
        {L"uninstall.", false, {}, 0},
        {L"uninstall.012", false, {}, 0},
        {L"uninstall.12.old", false, {}, 0},
        {L"uninstall.12 ", false, {}, 0},
        // Fresh names, taken when the first is someone else's.
        {L"uninstall.12.3", true, TempFileKind::kCopyFolder, 12},
        {L"browser.1234.15.7z", true, TempFileKind::kBrowserArchive, 1234},
        {L"resource.8.1.ZIP", true, TempFileKind::kSkinArchive, 8},
        {L"uninstall.12.16", false, {}, 0},            // beyond the names ever tried
        {L"uninstall.12.0", false, {}, 0},
        {L"uninstall.12.03", false, {}, 0},
        {L"uninstall.12.", false, {}, 0},
        {L"uninstall..3", false, {}, 0},
        {L"uninstall.12.3.4", false, {}, 0},
        {L"uninstall.12.3.exe", false, {}, 0},         // an old copy never had a second name
        {L"browser.12.3a.7z", false, {}, 0},
        {L"update.12", true, TempFileKind::kDownloadFolder, 12},  // a download's folder
        {L"update.12.15", true, TempFileKind::kDownloadFolder, 12},
        {L"update.12.exe", false, {}, 0},
        {L"updater.12", false, {}, 0},
        {L"update.", false, {}, 0},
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
    std::wstring Named(TempFileKind kind, DWORD id, unsigned fresh = 0) {
        PathBuffer path;
        EXPECT_TRUE(OwnTempFilePath(kind, id, path, fresh));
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
    std::wstring taken = Named(TempFileKind::kSkinArchive, GetCurrentProcessId());
    std::wstring path = Named(TempFileKind::kSkinArchive, GetCurrentProcessId(), 1);
    ASSERT_TRUE(e2e::WriteFileBytes(taken, "left by a process that had this id"));
    ASSERT_TRUE(file.Prepare());
    EXPECT_EQ(e2e::Utf8Of(path), e2e::Utf8Of(file.Path())) << "a name that exists is never opened";
    EXPECT_EQ("left by a process that had this id", ReadBytes(taken));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.WriteHandle(), "skin", 4, &written, nullptr));
    EXPECT_FALSE(DeleteFileW(path.c_str())) << "deleted while written";
    ASSERT_TRUE(file.Hold());
    EXPECT_EQ(INVALID_HANDLE_VALUE, file.WriteHandle());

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

    // One released before it was held goes with its writing.
    ASSERT_TRUE(file.Prepare());
    EXPECT_EQ(e2e::Utf8Of(path), e2e::Utf8Of(file.Path()));
    file.Release();
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ("left by a process that had this id", ReadBytes(taken));
    ASSERT_TRUE(DeleteFileW(taken.c_str()));
}

// What a copy's folder was made with (folder_security.h's seam).
struct MadeFolder {
    std::wstring path;
    bool withSecurity = false, protectedList = false;
};
std::vector<MadeFolder> g_madeFolders;

void RecordMadeFolder(const wchar_t* path, const SECURITY_ATTRIBUTES* security) {
    g_madeFolders.push_back({path, security && security->lpSecurityDescriptor, e2e::MadeProtected(security)});
}

// A copy runs from a folder this process has just made, for every user with
// the install folder's protected security; never from one that was there:
// a name taken so gives way to a fresh one.
TEST_F(OwnTempFilesIn, ACopyRunsOnlyFromAFolderMadeFreshForIt) {
    enum class Before { kNothing, kFolder, kFile, kEveryName };
    struct Case { const char* fault; bool everyUser; Before before; bool source; bool copied; } cases[] = {
        {"a machine-wide copy's folder was not made protected", true, Before::kNothing, true, true},
        {"a per-user copy's folder did not inherit the user's rights", false, Before::kNothing, true, true},
        {"a folder someone made beforehand was used, or stopped the copy", true, Before::kFolder, true, true},
        {"a file in the folder's place was replaced, or stopped the copy", true, Before::kFile, true, true},
        {"a folder stayed without its copy", true, Before::kNothing, false, false},
        {"a folder someone made under a name tried was used", true, Before::kEveryName, true, false},
    };
    ASSERT_TRUE(e2e::WriteFileBytes(scratch_ / L"source.exe", "program"));
    std::vector<std::wstring> names;
    for (unsigned fresh = 0; fresh < kOwnTempNames; ++fresh)
        names.push_back(Named(TempFileKind::kCopyFolder, GetCurrentProcessId(), fresh));
    PathBuffer beyond;
    EXPECT_FALSE(OwnTempFilePath(TempFileKind::kCopyFolder, GetCurrentProcessId(), beyond, kOwnTempNames));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const size_t taken = c.before == Before::kEveryName ? names.size() : c.before == Before::kNothing ? 0 : 1;
        for (size_t i = 0; i < taken; ++i) {
            if (c.before == Before::kFile) {
                ASSERT_TRUE(e2e::WriteFileBytes(names[i], "a file"));
                continue;
            }
            ASSERT_TRUE(CreateDirectoryW(names[i].c_str(), nullptr));
            ASSERT_TRUE(e2e::WriteFileBytes(names[i] + L"\\gdiplus.dll", "planted"));
        }
        const std::wstring made = taken < names.size() ? names[taken] : std::wstring();
        g_madeFolders.clear();
        g_installFolderMaking = RecordMadeFolder;
        PathBuffer copy;
        const bool copied = CopyToOwnTempFolder((scratch_ / (c.source ? L"source.exe" : L"missing.exe")).c_str(),
                                                c.everyUser, copy);
        g_installFolderMaking = nullptr;
        EXPECT_EQ(c.copied, copied);
        if (c.copied) {
            EXPECT_EQ(e2e::Utf8Of(made + L"\\uninstall.exe"), e2e::Utf8Of(copy.c_str()));
            EXPECT_EQ("program", ReadBytes(copy.c_str()));
            // Each name is tried as the folder is made, never before.
            ASSERT_EQ(taken + 1, g_madeFolders.size());
            EXPECT_EQ(e2e::Utf8Of(made), e2e::Utf8Of(g_madeFolders.back().path));
            EXPECT_EQ(c.everyUser, g_madeFolders.back().withSecurity);
            EXPECT_EQ(c.everyUser, g_madeFolders.back().protectedList);
            // Only a copy of this process's, as made, takes its folder with it.
            EXPECT_FALSE(RemoveOwnTempFolder((made + L".x\\uninstall.exe").c_str()));
            EXPECT_FALSE(RemoveOwnTempFolder((made + L"\\setup.exe").c_str()));
            EXPECT_TRUE(Exists(made));
            EXPECT_TRUE(RemoveOwnTempFolder(copy.c_str()));
            EXPECT_FALSE(Exists(made)) << "the copy and its folder go with it";
        }
        for (size_t i = 0; i < taken; ++i) {
            SCOPED_TRACE(e2e::Utf8Of(names[i]));
            if (c.before == Before::kFile) {
                EXPECT_EQ("a file", ReadBytes(names[i]));
            } else {
                EXPECT_EQ("planted", ReadBytes(names[i] + L"\\gdiplus.dll"));
                EXPECT_FALSE(Exists(names[i] + L"\\uninstall.exe"));
            }
        }
        for (size_t i = taken; i < names.size(); ++i) EXPECT_FALSE(Exists(names[i])) << e2e::Utf8Of(names[i]);
        for (const std::wstring& name : names) {
            DeleteFileW((name + L"\\gdiplus.dll").c_str());
            RemoveDirectoryW(name.c_str());
            DeleteFileW(name.c_str());
        }
    }
}

// A held file whose name is taken (a folder, or a file that cannot go) takes
// a fresh one, and only while one of those is left.
TEST_F(OwnTempFilesIn, AHeldFileTakesAFreshNameWhereItsNameIsTaken) {
    for (TempFileKind kind : {TempFileKind::kBrowserArchive, TempFileKind::kSkinArchive}) {
        std::vector<std::wstring> names;
        for (unsigned fresh = 0; fresh < kOwnTempNames; ++fresh)
            names.push_back(Named(kind, GetCurrentProcessId(), fresh));
        ASSERT_TRUE(CreateDirectoryW(names[0].c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(names[1], "held by someone"));
        HANDLE held = CreateFileW(names[1].c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        {
            HeldTempFile file(kind);
            ASSERT_TRUE(file.Prepare());
            EXPECT_EQ(e2e::Utf8Of(names[2]), e2e::Utf8Of(file.Path()));
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(file.WriteHandle(), "payload", 7, &written, nullptr));
            EXPECT_TRUE(file.Hold());
        }
        EXPECT_FALSE(Exists(names[2]));
        EXPECT_EQ("held by someone", ReadBytes(names[1]));
        CloseHandle(held);
        ASSERT_TRUE(DeleteFileW(names[1].c_str()));

        for (const std::wstring& name : names) CreateDirectoryW(name.c_str(), nullptr);
        HeldTempFile file(kind);
        EXPECT_FALSE(file.Prepare()) << "a name beyond those tried, or a folder, was taken";
        EXPECT_STREQ(L"", file.Path());
        for (const std::wstring& name : names) {
            EXPECT_TRUE(RemoveDirectoryW(name.c_str())) << e2e::Utf8Of(name);
            DeleteFileW(name.c_str());
        }
    }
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
    // Under Wine a file's creation time comes from the host's file system,
    // whose clock runs in coarser steps than the one that dates processes:
    // a file made the moment after a start may seem made before it. A maker
    // does not write its file in the same moment it starts, so neither do
    // these: the two are kept apart by more than one such step.
    const DWORD kApart = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        DWORD id = ended;
        if (c.holder == Holder::kStartedAfterTheFile) {
            // Made under another name: a rename keeps its creation time.
            const std::wstring made = scratch_ / (L"made" + std::to_wstring(paths.size()));
            ASSERT_TRUE(e2e::WriteFileBytes(made, "left"));
            ASSERT_TRUE(DateBackAnHour(made));
            Sleep(kApart);
            running.push_back(e2e::StartProgram(waiting, &id));
            ASSERT_TRUE(running.back());
            paths.push_back(Named(c.kind, id));
            ASSERT_TRUE(MoveFileW(made.c_str(), paths.back().c_str()));
        } else {
            if (c.holder == Holder::kStartedBeforeTheFile) {
                running.push_back(e2e::StartProgram(waiting, &id));
                ASSERT_TRUE(running.back());
                Sleep(kApart);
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
                            Named(TempFileKind::kUninstallerCopy, ended),
                            Named(TempFileKind::kBrowserArchive, ended, 1),
                            Named(TempFileKind::kSkinArchive, ended, kOwnTempNames - 1)};
    for (const std::wstring& path : stale) ASSERT_TRUE(e2e::WriteFileBytes(path, "left"));
    SetFileAttributesW(stale[1].c_str(), FILE_ATTRIBUTE_READONLY);

    // This process's own file, written and not yet held: its process runs.
    std::wstring own = Named(TempFileKind::kBrowserArchive, GetCurrentProcessId());
    ASSERT_TRUE(e2e::WriteFileBytes(own, "being written"));
    // Someone else's names, and a folder of our form.
    std::wstring others[] = {scratch_ / L"browser.7z", scratch_ / L"Resource.zip", scratch_ / L"uninstall.exe",
                             stale[0] + L".bak", scratch_ / (L"browser.0" + std::to_wstring(ended) + L".7z"),
                             scratch_ / (L"browser." + std::to_wstring(ended) + L"." +
                                         std::to_wstring(kOwnTempNames) + L".7z"),
                             scratch_ / (L"uninstall." + std::to_wstring(ended) + L".1.exe")};
    for (const std::wstring& path : others) ASSERT_TRUE(e2e::WriteFileBytes(path, "not ours"));
    // Any user may make a file of our form in the system's temporary folder.
    std::wstring users = Named(TempFileKind::kBrowserArchive, ended + 4);
    ASSERT_TRUE(e2e::WriteFileBytes(users, "the user's"));
    ASSERT_TRUE(e2e::OwnAsStandardUser(users));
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
    EXPECT_EQ("the user's", ReadBytes(users));
    DeleteFileW(users.c_str());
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

// A copy's folder left behind goes at a later start as a file does: only in
// its exact form, once no process that may have made it runs, and only whole,
// as a real folder holding the copy alone or nothing, the copy no longer
// running.
TEST_F(OwnTempFilesIn, ALeftCopyFolderGoesOnlyInItsFormWholeAndUnused) {
    enum class Left { kCopy, kNothing, kCopyAndMore, kLink, kRunningCopy, kUsersFolder, kUsersCopy };
    struct Case { const char* fault; std::wstring name; Left left; bool goes; };
    const DWORD ended = EndedProcessId();
    ASSERT_NE(0u, ended);
    auto form = [&](DWORD id, const wchar_t* suffix) { return L"uninstall." + std::to_wstring(id) + suffix; };
    const Case cases[] = {
        {"the folder of a copy that has ended stayed", form(ended, L""), Left::kCopy, true},
        {"a folder left before its copy was made stayed", form(ended + 1, L""), Left::kNothing, true},
        {"what else a folder held went with it", form(ended + 2, L""), Left::kCopyAndMore, false},
        {"a link was followed or removed", form(ended + 3, L""), Left::kLink, false},
        {"a running copy's folder went", form(ended + 5, L""), Left::kRunningCopy, false},
        {"the folder of a process that runs went", form(GetCurrentProcessId(), L""), Left::kCopy, false},
        {"a folder of another form went", L"uninstall.0" + std::to_wstring(ended), Left::kCopy, false},
        {"a folder of another form went", form(ended, L".old"), Left::kCopy, false},
        {"a fresh name's folder of a copy that has ended stayed", form(ended, L".1"), Left::kCopy, true},
        {"what else a fresh name's folder held went with it", form(ended + 2, L".15"), Left::kCopyAndMore, false},
        {"a folder of another form went", form(ended, L".16"), Left::kCopy, false},
        {"a folder of another form went", form(ended, L".01"), Left::kCopy, false},
        // Any user may make such a folder in the system's temporary folder.
        {"a standard user's folder of the form went", form(ended + 6, L""), Left::kUsersFolder, false},
        {"a standard user's program went from a folder of the form", form(ended + 7, L".2"), Left::kUsersCopy, false},
        // A download's folder: the same, whatever the name of the one file.
        {"the folder of a download whose updater has ended stayed", L"update." + std::to_wstring(ended + 1),
         Left::kCopy, true},
        {"what else a download's folder held went with it", L"update." + std::to_wstring(ended + 2) + L".1",
         Left::kCopyAndMore, false},
        {"a standard user's file went from a download's folder", L"update." + std::to_wstring(ended + 3),
         Left::kUsersCopy, false},
    };
    const std::wstring target = scratch_ / L"link target";
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteFileBytes(target + L"\\uninstall.exe", "the target's"));
    const std::wstring eventName = L"TirvoOwnTempCopyFolder" + std::to_wstring(GetCurrentProcessId());
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_TRUE(release);
    HANDLE running = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::wstring folder = scratch_ / c.name;
        if (c.left == Left::kLink) {
            ASSERT_TRUE(testsupport::MakeFolderLink(folder, target));
            continue;
        }
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        if (c.left == Left::kNothing) continue;
        const std::wstring copy = folder + L"\\uninstall.exe";
        ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"waiting_program.exe").c_str(), copy.c_str(), FALSE));
        if (c.left == Left::kCopyAndMore) {
            ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\gdiplus.dll", "more"));
        }
        if (c.left == Left::kRunningCopy) {
            running = e2e::StartProgram(L"\"" + copy + L"\" " + eventName);
            ASSERT_TRUE(running);
        }
        if (c.left == Left::kUsersFolder) ASSERT_TRUE(e2e::OwnAsStandardUser(folder));
        if (c.left == Left::kUsersCopy) ASSERT_TRUE(e2e::OwnAsStandardUser(copy));
    }

    ClearLeftTempFiles();

    for (const Case& c : cases) {
        const std::wstring folder = scratch_ / c.name;
        EXPECT_EQ(c.goes, !Exists(folder)) << c.fault;
        if (!c.goes && c.left != Left::kNothing) {
            EXPECT_TRUE(Exists(folder + L"\\uninstall.exe")) << c.fault;
        }
    }
    EXPECT_EQ("more", ReadBytes(scratch_ / (cases[2].name + L"\\gdiplus.dll")));
    EXPECT_EQ("the target's", ReadBytes(target + L"\\uninstall.exe"));
    EXPECT_TRUE(testsupport::IsLink(scratch_ / cases[3].name));

    // Once its copy has ended, a running copy's folder goes at the next start.
    SetEvent(release);
    if (running) {
        EXPECT_TRUE(e2e::WaitAndClose(running).finished);
    }
    CloseHandle(release);
    ClearLeftTempFiles();
    EXPECT_FALSE(Exists(scratch_ / cases[4].name));
    testsupport::RemoveHostLink(scratch_ / cases[3].name);
    for (const Case& c : cases) e2e::RemoveTree(scratch_ / c.name);
}

// The swap the check of a left item must outlast: the item renamed aside and
// a user's of the same kind put in its name.
std::wstring g_swapTarget, g_swapAside;
bool g_swapped = false;
void SwapForUsersItem(const wchar_t* path) {
    if (g_swapTarget != path || g_swapped) return;
    const bool folder = (GetFileAttributesW(path) & FILE_ATTRIBUTE_DIRECTORY) != 0;
    g_swapped = MoveFileExW(path, g_swapAside.c_str(), 0) != FALSE;
    if (g_swapped) folder ? (void)CreateDirectoryW(path, nullptr) : (void)e2e::WriteFileBytes(path, "the user's");
}

// Whoever can rename a left item aside and put their own in its name in the
// moment after its check gets nothing of theirs deleted: the item goes
// through the hold its owner was read through.
TEST_F(OwnTempFilesIn, ALeftItemSwappedAfterItsCheckIsNeverDeleted) {
    const DWORD ended = EndedProcessId();
    ASSERT_NE(0u, ended);
    const std::wstring archive = Named(TempFileKind::kBrowserArchive, ended);
    const std::wstring copyFolder = Named(TempFileKind::kCopyFolder, ended + 1);
    const std::wstring emptyFolder = Named(TempFileKind::kCopyFolder, ended + 2);
    struct Case { const char* fault; std::wstring swapped; } cases[] = {
        {"a user's file put in a left archive's name was deleted", archive},
        {"a user's program put in a left copy's name was deleted", copyFolder + L"\\uninstall.exe"},
        {"a user's folder put in a left copy's folder's name was removed", emptyFolder},
    };
    g_swapAside = scratch_ / L"aside";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(e2e::WriteFileBytes(archive, "left"));
        ASSERT_TRUE(CreateDirectoryW(copyFolder.c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(copyFolder + L"\\uninstall.exe", "left"));
        ASSERT_TRUE(CreateDirectoryW(emptyFolder.c_str(), nullptr));
        g_swapTarget = c.swapped;
        g_swapped = false;
        g_ownTempJudged = SwapForUsersItem;
        ClearLeftTempFiles();
        g_ownTempJudged = nullptr;
        if (g_swapped) {
            EXPECT_TRUE(Exists(c.swapped));
        } else {
            EXPECT_FALSE(Exists(c.swapped));
        }
        for (const std::wstring& path : {archive, copyFolder, emptyFolder, g_swapAside}) e2e::RemoveTree(path);
    }
}

}  // namespace
