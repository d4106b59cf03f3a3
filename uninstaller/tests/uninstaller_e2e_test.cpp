// The uninstaller end to end: the real uninstall.exe (run from a copy outside
// the install folder, as the installer and the desktop helper run it) over an
// install made by the real installer or laid out by hand, and the removal and
// statistics post of the windows' road run in this process. The browser's
// setup program is the recording program, which logs outside the folder that
// the removal takes away.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <psapi.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <cwctype>
#include <string>
#include <vector>

#include "e2e.h"
#include "e2e_windows.h"
#include "first_window.h"
#include "install_lock.h"
#include "json_wire_writer.h"
#include "language_lookup.h"
#include "removal_sequence.h"
#include "skin_package.h"
#include "uninstall_statistics.h"
#include "uninstaller_app.h"
#include "uninstaller_state.h"

namespace {

using e2e::kFolderName;
using e2e::kProductKey;
using e2e::kBrowserEntry;
const wchar_t kBrowserKey[] = L"SOFTWARE\\Tirvo_Browser";
const wchar_t* const kEntryValues[] = {L"UninstallString", L"DisplayIcon", L"DisplayName",
                                       L"DisplayVersion",  L"Publisher",   L"URLInfoAbout"};
const char kServiceKey[] = "test-public-key";
const DWORD kRunTimeoutMs = 120000;

using e2e::LoggedLines;
using e2e::ShellFolder;
using e2e::Utf8Of;

std::wstring DefaultFolder() { return ShellFolder(CSIDL_COMMON_APPDATA) + L"\\" + kFolderName; }
std::wstring CommonDesktop() { return ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY); }
std::wstring UserDesktop() { return ShellFolder(CSIDL_DESKTOPDIRECTORY); }
std::wstring StartMenu() { return ShellFolder(CSIDL_STARTMENU); }
std::wstring UserData() { return ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\Tirvo"; }
std::wstring StandIn(const wchar_t* name) { return e2e::BuildDir() + L"\\payload\\stand_ins\\" + name; }

// Makes the folder and those above it; true when it is there afterwards.
bool MakeFolders(const std::wstring& path) {
    int result = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS;
}

// Opens the file without sharing it, as a program the removal cannot end
// would; null when it cannot be opened.
HANDLE HoldFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, file) << Utf8Of(path);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

using e2e::RestartDeletions;
void ClearRestartDeletions() { e2e::SetRestartOperations({}); }

// After a removal that could not finish, the programs that tell an install
// of ours (two of them the ones the kept uninstall entry runs) are still
// there, and stay after the restart that clears the rest: the user can try
// again from Windows.
void ExpectRetryPossible(const std::wstring& folder, const std::vector<std::wstring>& marked) {
    for (const wchar_t* program :
         {L"\\Tirvo_Browser.exe", L"\\setup.exe", L"\\Tirvo_Desktop.exe", L"\\uninstall.exe"}) {
        EXPECT_TRUE(e2e::FileExists(folder + program)) << Utf8Of(program);
        EXPECT_EQ(marked.end(), std::find(marked.begin(), marked.end(), folder + program)) << Utf8Of(program);
    }
}

// No test leaves a process behind: what does not end in time is ended.
void AwaitProgramsBelow(const std::wstring& folder) {
    EXPECT_TRUE(e2e::AwaitProgramsBelow(folder)) << "a started program did not end: " << Utf8Of(folder);
}

class UninstallerE2E : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(IsUserAnAdmin()) << "the Wine user is an administrator: the common desktop is used";
        ASSERT_TRUE(e2e::ResetService());
        // Heap checks for the programs run here too: damage they report fails the run.
        for (const wchar_t* program : {L"uninstall.exe", L"卸载 (2).exe", L"Tirvo_win.exe"})
            ASSERT_TRUE(e2e::WriteRegDword(HKEY_LOCAL_MACHINE,
                                           (std::wstring(L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File "
                                                         L"Execution Options\\") + program).c_str(),
                                           L"GlobalFlag", 0x70));
        CleanMachine();
        e2e::RemoveTree(setupLog_);
        e2e::RemoveTree(runFolder_);
        CreateDirectoryW(runFolder_.c_str(), nullptr);
        startTime_ = static_cast<long long>(std::time(nullptr));
    }
    void TearDown() override {
        if (keepRunning_) {
            SetEvent(keepRunning_);
            for (HANDLE process : running_) e2e::WaitAndClose(process, 10000);
            CloseHandle(keepRunning_);
        }
        for (const std::wstring& folder : extraFolders_) e2e::RemoveTree(folder);
        e2e::RemoveTree(DefaultFolder() + L".earlier");
        CleanMachine();
        e2e::RemoveTree(setupLog_);
        e2e::RemoveTree(runFolder_);
    }

    void CleanMachine() {
        AwaitProgramsBelow(DefaultFolder());
        e2e::RemoveTree(DefaultFolder());
        // The shortcuts of every language a test may lay out.
        for (int id = 0; id < kLanguageCount; ++id) {
            const LanguageRecord& row = *GetLanguageRecord(id);
            for (const std::wstring& desktop : {CommonDesktop(), UserDesktop()})
                e2e::RemoveTree(desktop + L"\\" + row.Column(kColBrowserShortcut));
            e2e::RemoveTree(StartMenu() + L"\\" + row.Column(kColDisplayName));
        }
        e2e::RemoveTree(UserData());
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            e2e::DeleteRegTree(root, kBrowserEntry);
            e2e::DeleteRegTree(root, kBrowserKey);
        }
        e2e::DeleteRegTree(HKEY_CURRENT_USER, kProductKey);
    }

    std::wstring Extra(const std::wstring& folder) {
        extraFolders_.push_back(folder);
        return folder;
    }

    // The browser's setup program records into setupLog_.
    void UseRecordingSetup(const std::wstring& folder) {
        ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"args_recorder.exe").c_str(), (folder + L"\\setup.exe").c_str(),
                              FALSE));
    }

    // An install as the installer leaves it, by hand, for the language row.
    void LayOutInstall(const std::wstring& folder, const LanguageRecord& language) {
        ASSERT_TRUE(MakeFolders((folder + L"\\locales")));
        for (const wchar_t* program : {L"Tirvo_Browser.exe", L"Tirvo_Desktop.exe"})
            ASSERT_TRUE(CopyFileW(StandIn(program).c_str(), (folder + L"\\" + program).c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"updater.exe").c_str(), (folder + L"\\updater.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"uninstall.exe").c_str(), (folder + L"\\uninstall.exe").c_str(),
                              FALSE));
        UseRecordingSetup(folder);
        ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\locales\\zh-CN.pak", "pack"));
        ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\conf.json", "{}"));
        ASSERT_TRUE(e2e::WriteFileBytes(CommonDesktop() + L"\\" + language.Column(kColBrowserShortcut), "link"));
        std::wstring menu = StartMenu() + L"\\" + language.Column(kColDisplayName);
        ASSERT_TRUE(MakeFolders(menu));
        ASSERT_TRUE(e2e::WriteFileBytes(menu + L"\\" + language.Column(kColBrowserShortcut), "link"));
        for (const wchar_t* name : kEntryValues)
            ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kBrowserEntry, name, L"value"));
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString",
                                        folder + L"\\Tirvo_Desktop.exe --uninstall"));
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProductKey, L"UILanguage",
                                        language.Column(kColChineseName)));
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProductKey, L"InstallSource", L"Tirvo_win"));
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            for (const wchar_t* sub : {L"\\_NumAccounts", L"\\_NumSignedIn"})
                ASSERT_TRUE(e2e::WriteRegDword(root, (std::wstring(kBrowserKey) + sub).c_str(), L"n", 1));
    }

    // Runs a copy of uninstall.exe from the run folder (a running program
    // cannot remove its own folder).
    e2e::RunResult RunUninstaller(const std::wstring& arguments, const wchar_t* fileName = L"uninstall.exe",
                                  const wchar_t* currentDirectory = nullptr) {
        std::wstring copy = runFolder_ + L"\\" + fileName;
        CopyFileW(e2e::ProgramPath(L"uninstall.exe").c_str(), copy.c_str(), FALSE);
        e2e::EnvironmentGuard log(L"TIRVO_RECORD_LOG", setupLog_);
        return e2e::RunProgram(L"\"" + copy + L"\"" + (arguments.empty() ? L"" : L" " + arguments), kRunTimeoutMs,
                               currentDirectory);
    }

    // Stand-ins that run from the folder as its updater and desktop helper
    // until something ends them (a minute at most).
    void StartRunningPrograms(const std::wstring& folder) {
        std::wstring eventName = L"TirvoKeepRunning" + std::to_wstring(GetCurrentProcessId());
        if (!keepRunning_) keepRunning_ = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
        ASSERT_NE(nullptr, keepRunning_);
        std::wstring waiting = e2e::ProgramPath(L"waiting_program.exe");
        for (const wchar_t* name : {L"updater.exe", L"Tirvo_Desktop.exe"}) {
            std::wstring program = folder + L"\\" + name;
            ASSERT_TRUE(CopyFileW(waiting.c_str(), program.c_str(), FALSE));
            HANDLE process = e2e::StartProgram(L"\"" + program + L"\" " + eventName);
            ASSERT_NE(nullptr, process);
            running_.push_back(process);
        }
    }
    // The stand-ins were ended (exit code 0), not left to end by themselves.
    void ExpectRunningProgramsEnded() {
        for (HANDLE process : running_) {
            e2e::RunResult run = e2e::WaitAndClose(process, 10000);
            EXPECT_TRUE(run.finished) << "a program of the folder still runs";
            EXPECT_EQ(0u, run.exitCode);
        }
        running_.clear();
    }

    // The install as it was laid out: folder, entry, product key, shortcuts.
    void ExpectInstallKept(const std::wstring& folder, const LanguageRecord& language) {
        EXPECT_TRUE(e2e::FileExists(folder + L"\\Tirvo_Browser.exe"));
        EXPECT_TRUE(e2e::FileExists(CommonDesktop() + L"\\" + language.Column(kColBrowserShortcut)));
        EXPECT_TRUE(e2e::FolderExists(StartMenu() + L"\\" + language.Column(kColDisplayName)));
        ExpectEntryKept();
    }
    void ExpectEntryKept() {
        std::wstring value;
        EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString", value));
        EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kProductKey, L"UILanguage", value));
    }

    void ExpectUninstalled(const LanguageRecord& language) {
        EXPECT_FALSE(e2e::FileExists(CommonDesktop() + L"\\" + language.Column(kColBrowserShortcut)));
        EXPECT_FALSE(e2e::FolderExists(StartMenu() + L"\\" + language.Column(kColDisplayName)));
        EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
        EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kProductKey));
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) EXPECT_FALSE(e2e::RegKeyExists(root, kBrowserKey));
    }

    // The setup program's runs, as "<program>|<command line>".
    std::vector<std::string> SetupRuns(size_t count) { return LoggedLines(setupLog_, count); }
    std::string ExpectedSetupRun(const std::wstring& folder) {
        std::string setup = Utf8Of(folder) + "\\setup.exe";
        return setup + "|\"" + setup + "\" --uninstall --force-uninstall";
    }

    std::wstring setupLog_ = e2e::TempFolder() + L"\\tirvo_uninstaller_setup.log";
    std::wstring runFolder_ = e2e::TempFolder() + L"\\tirvo_uninstaller_run";
    std::vector<std::wstring> extraFolders_;
    long long startTime_ = 0;
    HANDLE keepRunning_ = nullptr;
    std::vector<HANDLE> running_;
};

// The installer's own install, removed as the next installer asks for it.
TEST_F(UninstallerE2E, RemovesWhatTheInstallerInstalled) {
    e2e::RunResult install = e2e::RunProgram(L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall",
                                             kRunTimeoutMs);
    ASSERT_TRUE(install.finished);
    ASSERT_EQ(0u, install.exitCode);
    std::wstring folder = DefaultFolder();
    AwaitProgramsBelow(folder);
    ASSERT_TRUE(e2e::FileExists(folder + L"\\uninstall.exe"));
    ASSERT_TRUE(e2e::FileExists(CommonDesktop() + L"\\Tirvo浏览器.lnk"));
    ASSERT_TRUE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
    // The real uninstaller went into the payload.
    std::string shipped, built;
    ASSERT_TRUE(e2e::ReadFileBytes(folder + L"\\uninstall.exe", shipped));
    ASSERT_TRUE(e2e::ReadFileBytes(e2e::ProgramPath(L"uninstall.exe"), built));
    EXPECT_TRUE(shipped == built);
    UseRecordingSetup(folder);
    ASSERT_TRUE(e2e::ResetService());

    e2e::RunResult run = RunUninstaller(L"-uninstallDIR=\"" + folder + L"\" -silent -cover");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(0u, run.exitCode);

    EXPECT_EQ(std::vector<std::string>{ExpectedSetupRun(folder)}, SetupRuns(1));
    EXPECT_FALSE(e2e::FolderExists(folder));
    ExpectUninstalled(*FindLanguageEntryFor(L"zh_CN", 0x0804));
    // The silent road reports nothing and opens nothing.
    EXPECT_TRUE(e2e::ReadRequestLog().empty());
}

// Each switch of the silent road; the language the installer recorded names
// the shortcuts; a trailing backslash does not double in the setup path.
TEST_F(UninstallerE2E, SilentSwitchesRemoveALaidOutInstall) {
    struct Case { const wchar_t* switches; const wchar_t* language; bool trailingBackslash; } cases[] = {
        {L"-silent", L"中文简体", false},
        {L"-update", L"英语", true},
        {L"-cover", L"日语", false},
        {L"-silentInstall", L"德语", false},  // a longer name holding a switch selects it too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8Of(c.switches));
        CleanMachine();
        e2e::RemoveTree(setupLog_);
        ASSERT_TRUE(e2e::ResetService());
        const LanguageRecord& language = *FindLanguageEntryFor(c.language, 0x0804);
        std::wstring folder = DefaultFolder();
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, language));

        e2e::RunResult run = RunUninstaller(L"-uninstallDIR=\"" + folder + (c.trailingBackslash ? L"\\" : L"") +
                                            L"\" " + c.switches);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_EQ(std::vector<std::string>{ExpectedSetupRun(folder)}, SetupRuns(1));
        EXPECT_FALSE(e2e::FolderExists(folder));
        ExpectUninstalled(language);
        EXPECT_TRUE(e2e::ReadRequestLog().empty());
    }
}

// Only an install of ours is removed: a folder without the marker, one
// without our programs or with only the user's own uninstall.exe among their
// documents, a path that steps out of the marked folder, a relative path or
// none at all removes nothing, so the install that the entry names stays
// whole and can still be removed from it. The chosen removal of such a folder
// ends unfinished, which its window shows.
TEST_F(UninstallerE2E, FoldersThatAreNotOurInstallStay) {
    std::wstring base = Extra(e2e::TempFolder() + L"\\tirvo_not_ours");
    e2e::RemoveTree(base);
    const LanguageRecord& chinese = *FindLanguageEntryFor(L"zh_CN", 0x0804);

    std::wstring unmarked = base + L"\\browser";
    std::wstring empty = base + L"\\empty\\" + kFolderName;
    std::wstring outer = base + L"\\outer";
    std::wstring stepOut = outer + L"\\" + kFolderName + L"\\..";
    std::wstring usersOwn = base + L"\\users\\" + kFolderName;
    std::wstring ownedLookAlike = base + L"\\owned\\" + kFolderName;
    std::wstring deep = base + L"\\deep\\" + kFolderName;
    const std::wstring deepFile = deep + L"\\locales\\x\\y\\evil.dll";
    std::wstring usersParent = base + L"\\users parent\\" + kFolderName;
    struct Case { const char* name; std::wstring given; std::wstring kept; } cases[] = {
        // An administrator's removal of what a standard user laid out in
        // every detail of an install of ours deletes the user's files.
        {"a whole install's look-alike a standard user owns", ownedLookAlike, ownedLookAlike},
        // Its setup program would run, and the removal delete the user's file.
        {"an install of ours with a standard user's file deep inside", deep, deep},
        // Whoever owns the folder above can put their own install in its
        // place, whose setup program the removal would run.
        {"an install of ours below a folder a standard user owns", usersParent, usersParent},
        {"no marker", unmarked, unmarked},
        {"no programs", empty, empty},
        {"the user's own uninstall.exe beside a document", usersOwn, usersOwn},
        {"step out", stepOut, outer},
        {"relative", kFolderName, base},
        {"absent", L"", base},  // no folder given: no setup program from the current drive's root either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CleanMachine();
        e2e::RemoveTree(setupLog_);
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(ownedLookAlike, chinese));
        ASSERT_TRUE(e2e::WriteFileBytes(ownedLookAlike + L"\\thesis.docx", "my thesis"));
        ASSERT_TRUE(e2e::OwnAsStandardUser(ownedLookAlike));
        const std::map<std::wstring, std::string> ownedBefore = e2e::TreeSnapshot(ownedLookAlike);
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(unmarked, chinese));
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(outer + L"\\" + kFolderName, chinese));
        ASSERT_TRUE(e2e::WriteFileBytes(outer + L"\\precious.txt", "keep"));
        ASSERT_TRUE(MakeFolders(empty));
        ASSERT_TRUE(e2e::WriteFileBytes(empty + L"\\notes.txt", "keep"));
        ASSERT_TRUE(MakeFolders(usersOwn));
        ASSERT_TRUE(e2e::WriteFileBytes(usersOwn + L"\\uninstall.exe", "MZ the user's own"));
        ASSERT_TRUE(e2e::WriteFileBytes(usersOwn + L"\\thesis.docx", "my thesis"));
        const std::map<std::wstring, std::string> usersBefore = e2e::TreeSnapshot(usersOwn);
        // Laid out last: the entry names it.
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(deep, chinese));
        ASSERT_TRUE(MakeFolders(deep + L"\\locales\\x\\y"));
        ASSERT_TRUE(e2e::WriteFileBytes(deepFile, "MZ the user's"));
        ASSERT_TRUE(e2e::OwnAsStandardUser(deepFile));
        const std::map<std::wstring, std::string> deepBefore = e2e::TreeSnapshot(deep);
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(usersParent, chinese));
        ASSERT_TRUE(e2e::OwnItemAsStandardUser(base + L"\\users parent"));
        const std::map<std::wstring, std::string> parentBefore = e2e::TreeSnapshot(usersParent);

        e2e::RunResult run =
            RunUninstaller(c.given.empty() ? L"-silent" : L"-uninstallDIR=\"" + c.given + L"\" -silent");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        // The chosen road, for a full path (a relative one would be this
        // test's current folder's).
        if (c.given.find(L':') != std::wstring::npos) {
            g_uninstaller = UninstallerState();
            g_uninstaller.IsAdmin = true;
            g_uninstaller.InstallFolder.assign(c.given.c_str());
            SetProgramLanguage(&chinese);
            g_uninstaller.UninstallMode = kModeUninstall;
            e2e::EnvironmentGuard log(L"TIRVO_RECORD_LOG", setupLog_);
            EXPECT_EQ(RemovalEnd::kNotOurInstall, RunRemovalSequence(nullptr));
            g_uninstaller = UninstallerState();
        }
        EXPECT_TRUE(e2e::FolderExists(c.kept));
        EXPECT_TRUE(e2e::FileExists(unmarked + L"\\Tirvo_Browser.exe"));
        EXPECT_TRUE(e2e::FileExists(outer + L"\\precious.txt"));
        EXPECT_TRUE(e2e::FileExists(outer + L"\\" + kFolderName + L"\\uninstall.exe"));
        EXPECT_TRUE(e2e::FileExists(empty + L"\\notes.txt"));
        EXPECT_TRUE(usersBefore == e2e::TreeSnapshot(usersOwn)) << "the user's folder changed";
        EXPECT_TRUE(ownedBefore == e2e::TreeSnapshot(ownedLookAlike)) << "the standard user's folder changed";
        EXPECT_TRUE(deepBefore == e2e::TreeSnapshot(deep)) << "the install with the user's file changed";
        EXPECT_TRUE(parentBefore == e2e::TreeSnapshot(usersParent)) << "the install below the user's folder changed";
        EXPECT_FALSE(e2e::FileExists(setupLog_));  // no setup program of a foreign folder runs
        ExpectInstallKept(unmarked, chinese);
        e2e::RemoveTree(base);
    }
}

// A folder whose name only begins with the browser's, holding a program of
// the user's named like ours, is not an install: nothing in it is ended or
// deleted, and the install the entry names keeps its entry and product key.
// A copy of ours elsewhere goes, but the entry and the key stay with the
// install they name; its removal then takes them. The earlier install an
// install kept aside beside it stays on this road: an installer asked for
// the removal, and that is its way back.
TEST_F(UninstallerE2E, FolderNamedLikeTheInstallOrACopyOfItLeavesTheInstallAndItsEntry) {
    const std::wstring folder = DefaultFolder();
    const LanguageRecord& chinese = *FindLanguageEntryFor(L"zh_CN", 0x0804);
    ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, chinese));
    ASSERT_TRUE(MakeFolders(folder + L".earlier\\files"));
    ASSERT_TRUE(e2e::WriteFileBytes(folder + L".earlier\\files\\uninstall.exe", "kept aside"));
    ASSERT_TRUE(e2e::WriteFileBytes(folder + L".earlier\\tirvo.leftover", ""));

    const std::wstring notes = Extra(L"C:\\users\\Public\\Tirvo浏览器 notes");
    ASSERT_TRUE(MakeFolders(notes));
    ASSERT_TRUE(e2e::WriteFileBytes(notes + L"\\thesis.doc", "years of work"));
    std::wstring waiting = e2e::ProgramPath(L"waiting_program.exe");
    ASSERT_TRUE(CopyFileW(waiting.c_str(), (notes + L"\\uninstall.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(waiting.c_str(), (notes + L"\\notes.exe").c_str(), FALSE));
    std::wstring eventName = L"TirvoNotes" + std::to_wstring(GetCurrentProcessId());
    HANDLE keepRunning = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    HANDLE notesProgram = e2e::StartProgram(L"\"" + notes + L"\\notes.exe\" " + eventName);
    ASSERT_NE(nullptr, notesProgram);

    e2e::RunResult run = RunUninstaller(L"-uninstallDIR=\"" + notes + L"\" -silent");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(notesProgram, 0)) << "notes.exe was ended";
    EXPECT_TRUE(e2e::FileExists(notes + L"\\thesis.doc"));
    EXPECT_TRUE(e2e::FileExists(notes + L"\\uninstall.exe"));
    ExpectInstallKept(folder, chinese);
    SetEvent(keepRunning);
    CloseHandle(keepRunning);
    e2e::WaitAndClose(notesProgram, 10000);

    const std::wstring copy = Extra(e2e::TempFolder() + L"\\tirvo_copy\\" + kFolderName);
    ASSERT_TRUE(MakeFolders(copy));
    for (const wchar_t* program : {L"Tirvo_Browser.exe", L"setup.exe", L"uninstall.exe", L"Tirvo_Desktop.exe"})
        ASSERT_TRUE(CopyFileW(StandIn(program).c_str(), (copy + L"\\" + program).c_str(), FALSE));
    run = RunUninstaller(L"-uninstallDIR=\"" + copy + L"\" -silent");
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(e2e::FolderExists(copy));
    EXPECT_TRUE(e2e::FileExists(folder + L"\\Tirvo_Browser.exe"));
    ExpectEntryKept();

    run = RunUninstaller(L"-uninstallDIR=\"" + folder + L"\" -silent");
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(e2e::FolderExists(folder));
    EXPECT_TRUE(e2e::FileExists(folder + L".earlier\\files\\uninstall.exe"));
    ExpectUninstalled(chinese);
}

// A setup program that does not end in its time is ended: the one started
// for the removal, never another program that happens to share its name.
TEST_F(UninstallerE2E, SetupProgramThatOverstaysIsEndedAlone) {
    std::wstring folder = DefaultFolder();
    ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, *FindLanguageEntryFor(L"zh_CN", 0x0804)));
    std::wstring waiting = e2e::ProgramPath(L"waiting_program.exe");
    ASSERT_TRUE(CopyFileW(waiting.c_str(), (folder + L"\\setup.exe").c_str(), FALSE));
    std::wstring bystanderFolder = Extra(e2e::TempFolder() + L"\\tirvo_bystander");
    ASSERT_TRUE(MakeFolders(bystanderFolder));
    std::wstring bystander = bystanderFolder + L"\\setup.exe";
    ASSERT_TRUE(CopyFileW(waiting.c_str(), bystander.c_str(), FALSE));

    std::wstring eventName = L"TirvoSetupWait" + std::to_wstring(GetCurrentProcessId());
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_NE(nullptr, release);
    e2e::EnvironmentGuard waitFor(L"TIRVO_WAIT_EVENT", eventName);
    HANDLE other = e2e::StartProgram(L"\"" + bystander + L"\"");
    ASSERT_NE(nullptr, other);

    e2e::RunResult run = RunUninstaller(L"-uninstallDIR=\"" + folder + L"\" -cover");
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_FALSE(e2e::FolderExists(folder));  // the ended setup program no longer held it
    ExpectUninstalled(*FindLanguageEntryFor(L"zh_CN", 0x0804));
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(other, 0));  // still running

    SetEvent(release);
    e2e::RunResult bystanderRun = e2e::WaitAndClose(other, 70000);
    EXPECT_TRUE(bystanderRun.finished);
    EXPECT_EQ(7u, bystanderRun.exitCode);  // it ended by itself
    CloseHandle(release);
}

// The install folder as the switch may spell it: with forward slashes,
// blanks around it, trailing backslashes, steps, a trailing dot or in other
// letter case it is the install and all of it goes, its entry too however
// the entry spells it. A relative or drive-relative value is not, even where
// it would name the install from the current folder: nothing goes, and the
// install stays whole with its entry, product key and shortcuts.
TEST_F(UninstallerE2E, FolderSwitchSpellingsRemoveTheWholeInstallOrNothing) {
    const std::wstring folder = DefaultFolder();
    std::wstring slashes = folder, lower = folder;
    std::replace(slashes.begin(), slashes.end(), L'\\', L'/');
    std::transform(lower.begin(), lower.begin() + lower.rfind(L'\\'), lower.begin(), ::towlower);
    ASSERT_NE(folder, lower);
    const std::wstring parent = folder.substr(0, folder.rfind(L'\\'));
    // The folder as Windows opens it, whichever spelling the switch or the
    // entry (an earlier installer wrote it as it was given) has.
    const std::wstring stepped = parent + L"\\x\\..\\" + kFolderName;
    struct Case { const char* name; std::wstring given; std::wstring entry; bool removed; } cases[] = {
        {"forward slashes", slashes, folder, true},
        {"a leading blank", L" " + folder, folder, true},
        {"blanks on both sides", L"  " + folder + L" ", folder, true},
        {"a trailing backslash", folder + L"\\", folder, true},
        {"two trailing backslashes", folder + L"\\\\", folder, true},
        {"other letter case", lower, folder, true},
        {"a step into the folder and out", folder + L"\\locales\\..", folder, true},
        {"a trailing dot", folder + L".", folder, true},
        {"an entry with a step, removed as Windows opens it", folder, stepped, true},
        {"an entry with a step, removed in its spelling", stepped, stepped, true},
        {"an entry with a trailing dot", lower, folder + L".", true},
        {"relative, from the folder above it", kFolderName, folder, false},
        {"drive-relative, from the folder above it", std::wstring(L"C:") + kFolderName, folder, false},
    };
    const LanguageRecord& chinese = *FindLanguageEntryFor(L"zh_CN", 0x0804);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CleanMachine();
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, chinese));
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString",
                                        c.entry + L"\\Tirvo_Desktop.exe --uninstall"));

        e2e::RunResult run =
            RunUninstaller(L"-uninstallDIR=\"" + c.given + L"\" -silent", L"uninstall.exe", parent.c_str());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        if (c.removed) {
            EXPECT_FALSE(e2e::FolderExists(folder));
            ExpectUninstalled(chinese);
        } else {
            ExpectInstallKept(folder, chinese);
        }
    }
}

// Programs running from the install folder (the updater, the desktop helper)
// are ended so that all of it goes; the uninstaller never ends itself. A file
// that something the removal cannot end holds keeps the folder, and with it
// the uninstall entry and the product key: Windows still lists the browser.
// The silent road marks nothing for deletion at restart: the installer that
// asked for it installs anew, maybe into the same folder.
TEST_F(UninstallerE2E, SilentRemovalEndsRunningProgramsAndKeepsTheEntryWhileAFileIsHeld) {
    const std::wstring folder = DefaultFolder();
    const LanguageRecord& chinese = *FindLanguageEntryFor(L"zh_CN", 0x0804);
    enum Holder { kNothing, kThisTest, kTheUninstaller, kItsCurrentFolder };
    struct Case { const char* name; Holder holder; const wchar_t* held; } cases[] = {
        {"programs running from the folder are ended: all of it goes", kNothing, nullptr},
        {"a file held by this test keeps the folder and the entry", kThisTest, L"\\locales\\zh-CN.pak"},
        // With only some of them left the folder would be no install of ours.
        {"one of the programs that tell the install, held: all four stay", kThisTest, L"\\uninstall.exe"},
        {"the uninstaller itself runs from the folder and goes on", kTheUninstaller, nullptr},
        // As the Start-menu shortcut starts it: the folder must not stay for
        // being the uninstaller's current folder.
        {"the install folder as its current folder: all of it goes", kItsCurrentFolder, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CleanMachine();
        ClearRestartDeletions();
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, chinese));
        ASSERT_NO_FATAL_FAILURE(StartRunningPrograms(folder));
        HANDLE held = c.holder == kThisTest ? HoldFile(folder + c.held) : nullptr;

        std::wstring arguments = L"-uninstallDIR=\"" + folder + L"\" -silent";
        e2e::RunResult run = c.holder == kTheUninstaller
                                 ? e2e::RunProgram(L"\"" + folder + L"\\uninstall.exe\" " + arguments, kRunTimeoutMs)
                                 : RunUninstaller(arguments, L"uninstall.exe",
                                                  c.holder == kItsCurrentFolder ? folder.c_str() : nullptr);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        ExpectRunningProgramsEnded();
        if (c.holder == kNothing || c.holder == kItsCurrentFolder) {
            EXPECT_FALSE(e2e::FolderExists(folder));
            ExpectUninstalled(chinese);
        } else {
            EXPECT_TRUE(e2e::FolderExists(folder));
            ExpectEntryKept();
            ExpectRetryPossible(folder, RestartDeletions());
            // The removal went on past the walk that spared the uninstaller.
            EXPECT_FALSE(e2e::FileExists(CommonDesktop() + L"\\" + chinese.Column(kColBrowserShortcut)));
            EXPECT_TRUE(RestartDeletions().empty());
        }
        if (held) CloseHandle(held);
        if (c.holder == kThisTest) {
            // Tried again once nothing holds the file: all of it goes.
            e2e::RemoveTree(setupLog_);
            run = RunUninstaller(arguments);
            ASSERT_TRUE(run.finished);
            EXPECT_FALSE(e2e::FolderExists(folder));
            ExpectUninstalled(chinese);
        }
    }
}

// Started without arguments (the Start-menu shortcut), it hands the job to the
// desktop helper beside it, whatever its own file is called, and touches
// nothing itself.
TEST_F(UninstallerE2E, EmptyCommandLineHandsOverToTheDesktopHelper) {
    std::wstring helper = runFolder_ + L"\\Tirvo_Desktop.exe";
    ASSERT_TRUE(CopyFileW(StandIn(L"Tirvo_Desktop.exe").c_str(), helper.c_str(), FALSE));
    ASSERT_NO_FATAL_FAILURE(LayOutInstall(DefaultFolder(), *FindLanguageEntryFor(L"zh_CN", 0x0804)));
    for (const wchar_t* name : {L"uninstall.exe", L"卸载 (2).exe"}) {
        SCOPED_TRACE(Utf8Of(name));
        e2e::RemoveTree(helper + L".log");
        e2e::RunResult run = RunUninstaller(L"", name);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_EQ(std::vector<std::string>{"\"" + Utf8Of(helper) + "\" --uninstall"}, LoggedLines(helper + L".log", 1));
        AwaitProgramsBelow(runFolder_);
    }
    EXPECT_TRUE(e2e::FolderExists(DefaultFolder()));
    EXPECT_TRUE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
    EXPECT_TRUE(e2e::FileExists(CommonDesktop() + L"\\Tirvo浏览器.lnk"));
    EXPECT_FALSE(e2e::FileExists(setupLog_));
}

// ---- the road the windows take, run in this process ----

std::vector<int> g_progress;
void RecordProgress(int percent) { g_progress.push_back(percent); }

// The page the shell opens goes to Wine's browser launcher, pointed at a
// recording script for the test.
class BrowserHook {
public:
    BrowserHook() {
        script_ = e2e::BuildDir() + L"\\uninstaller\\tests\\record_browser.sh";
        log_ = e2e::BuildDir() + L"\\uninstaller\\tests\\opened_pages.log";
        e2e::RemoveTree(log_);
        had_ = e2e::ReadRegString(HKEY_CURRENT_USER, kKey, L"Browsers", old_);
        std::string unixScript = Utf8Of(script_.substr(2));  // Z:\a\b -> /a/b
        std::replace(unixScript.begin(), unixScript.end(), '\\', '/');
        e2e::WriteRegString(HKEY_CURRENT_USER, kKey, L"Browsers", e2e::Utf16Of(unixScript));
    }
    ~BrowserHook() {
        if (had_) {
            e2e::WriteRegString(HKEY_CURRENT_USER, kKey, L"Browsers", old_);
        } else {
            e2e::DeleteRegValue(HKEY_CURRENT_USER, kKey, L"Browsers");
        }
    }
    std::vector<std::string> Opened(size_t count) const { return LoggedLines(log_, count); }

private:
    static constexpr const wchar_t* kKey = L"Software\\Wine\\WineBrowser";
    std::wstring script_, log_, old_;
    bool had_ = false;
};

TEST_F(UninstallerE2E, ChosenRemovalShowsProgressAndOpensTheSurveyPage) {
    for (bool deleteData : {false, true}) {
        SCOPED_TRACE(deleteData ? "user data deleted" : "user data kept");
        CleanMachine();
        e2e::RemoveTree(setupLog_);
        const LanguageRecord& english = *FindLanguageEntryFor(L"en_US", 0x0804);
        std::wstring folder = DefaultFolder();
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, english));
        ASSERT_TRUE(MakeFolders((UserData() + L"\\User Data")));
        ASSERT_TRUE(e2e::WriteFileBytes(UserData() + L"\\User Data\\Bookmarks", "{}"));

        g_uninstaller = UninstallerState();
        g_uninstaller.IsAdmin = true;
        g_uninstaller.InstallFolder.assign(folder.c_str());
        SetProgramLanguage(&english);
        g_uninstaller.UninstallMode = kModeUninstall;
        g_uninstaller.deleteUserData = deleteData;
        g_progress.clear();
        BrowserHook hook;
        {
            e2e::EnvironmentGuard log(L"TIRVO_RECORD_LOG", setupLog_);
            EXPECT_EQ(RemovalEnd::kRemoved, RunRemovalSequence(RecordProgress));
        }

        EXPECT_EQ(std::vector<std::string>{ExpectedSetupRun(folder)}, SetupRuns(1));
        EXPECT_FALSE(e2e::FolderExists(folder));
        ExpectUninstalled(english);
        EXPECT_EQ(!deleteData, e2e::FileExists(UserData() + L"\\User Data\\Bookmarks"));
        std::vector<int> expected;
        for (int i = 0; i <= 100; ++i) expected.push_back(i);
        EXPECT_EQ(expected, g_progress);
        EXPECT_EQ(std::vector<std::string>{"http://localhost/index.php?m=Home&c=Index&a=uninstall&language=en_US"},
                  hook.Opened(1));
    }
    g_uninstaller = UninstallerState();
}

// A removal that cannot hold the folder's install lock removes nothing, on
// the silent road and on the chosen one (which then ends as "not finished").
// Here another object has the lock's name, so there is no lock to wait for: an
// install that holds it all the wait ends the removal the same way.
TEST_F(UninstallerE2E, RemovalWithoutTheInstallLockRemovesNothing) {
    const LanguageRecord& chinese = *FindLanguageEntryFor(L"zh_CN", 0x0804);
    const std::wstring folder = DefaultFolder();
    ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, chinese));
    const std::map<std::wstring, std::string> files = e2e::TreeSnapshot(folder);
    HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, InstallLockName(folder.c_str()).c_str());
    ASSERT_TRUE(squatter != nullptr);

    e2e::RunResult run = RunUninstaller(L"-uninstallDIR=\"" + folder + L"\" -silent");
    EXPECT_TRUE(run.finished);
    g_uninstaller = UninstallerState();
    g_uninstaller.IsAdmin = true;
    g_uninstaller.InstallFolder.assign(folder.c_str());
    SetProgramLanguage(&chinese);
    g_uninstaller.UninstallMode = kModeUninstall;
    EXPECT_EQ(RemovalEnd::kInstallRuns, RunRemovalSequence(nullptr));
    g_uninstaller = UninstallerState();
    CloseHandle(squatter);

    EXPECT_FALSE(e2e::FileExists(setupLog_)) << "the setup program ran";
    EXPECT_TRUE(files == e2e::TreeSnapshot(folder));
    EXPECT_TRUE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
    EXPECT_TRUE(e2e::RegKeyExists(HKEY_CURRENT_USER, kProductKey));
    EXPECT_TRUE(e2e::FileExists(CommonDesktop() + L"\\" + chinese.Column(kColBrowserShortcut)));
}

// Whoever could rename in the folder above would, at a step of the removal
// after the folder was judged ours, rename it aside and put a folder of
// their own with the four programs in its name. The folder is held from its
// check to its deletion: the rename is refused, and the install goes whole.
// Had it happened, nothing of their folder would be run or deleted.
std::wstring g_swapStep;
std::wstring g_swapAside;
bool g_swapped = false;

void SwapFolderAt(const wchar_t* folder, const wchar_t* step) {
    if (g_swapped || g_swapStep != step) return;
    const std::wstring aside = std::wstring(folder) + L".aside";
    if (!MoveFileW(folder, aside.c_str())) return;
    g_swapped = true;
    g_swapAside = aside;
    CreateDirectoryW(folder, nullptr);
    for (const wchar_t* program : {L"Tirvo_Browser.exe", L"setup.exe", L"uninstall.exe", L"Tirvo_Desktop.exe"})
        CopyFileW(StandIn(program).c_str(), (std::wstring(folder) + L"\\" + program).c_str(), FALSE);
    e2e::WriteFileBytes(std::wstring(folder) + L"\\theirs.txt", "a user's");
}

TEST_F(UninstallerE2E, RemovalHoldsTheFolderFromItsCheckToItsDeletion) {
    const LanguageRecord& chinese = *FindLanguageEntryFor(L"zh_CN", 0x0804);
    const std::wstring folder = DefaultFolder();
    struct Case { const char* what; const wchar_t* step; } cases[] = {
        {"right after the check", L"judged"},
        {"once the browser's programs are ended and its setup program ran", L"emptying"},
        {"once its contents are gone, before the folder itself goes", L"emptied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        e2e::RemoveTree(setupLog_);
        e2e::RemoveTree(folder + L".aside");
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, chinese));
        g_uninstaller = UninstallerState();
        g_uninstaller.IsAdmin = true;
        g_uninstaller.InstallFolder.assign(folder.c_str());
        SetProgramLanguage(&chinese);
        g_uninstaller.UninstallMode = kModeUninstall;
        g_swapStep = c.step;
        g_swapped = false;
        g_removalStep = SwapFolderAt;
        RemovalEnd end;
        {
            BrowserHook hook;
            e2e::EnvironmentGuard log(L"TIRVO_RECORD_LOG", setupLog_);
            end = RunRemovalSequence(nullptr);
        }
        g_removalStep = nullptr;
        g_uninstaller = UninstallerState();

        if (!g_swapped) {
            // Refused: the install went whole, as without the try.
            EXPECT_EQ(RemovalEnd::kRemoved, end);
            EXPECT_FALSE(e2e::FolderExists(folder));
            EXPECT_EQ(std::vector<std::string>{ExpectedSetupRun(folder)}, SetupRuns(1));
            ExpectUninstalled(chinese);
        } else {
            EXPECT_TRUE(e2e::FileExists(folder + L"\\theirs.txt")) << "their folder was deleted";
            for (const wchar_t* program : {L"Tirvo_Browser.exe", L"setup.exe", L"uninstall.exe", L"Tirvo_Desktop.exe"})
                EXPECT_TRUE(e2e::FileExists(folder + L"\\" + program)) << "their program went: " << Utf8Of(program);
            for (const std::wstring& ran : e2e::FindInFolder(folder, L"*.log"))
                ADD_FAILURE() << "ran: " << Utf8Of(ran);
            EXPECT_NE(RemovalEnd::kRemoved, end);
        }
        AwaitProgramsBelow(folder);
        e2e::RemoveTree(folder + L".aside");
    }
}

TEST_F(UninstallerE2E, RemovalReportCarriesTypeThreeAndTheRecordedSource) {
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProductKey, L"InstallSource", L"Tirvo_win_渠道"));
    g_uninstaller = UninstallerState();
    EXPECT_EQ(0, PostUninstallStatisticsNow());
    long long endTime = static_cast<long long>(std::time(nullptr));

    std::vector<e2e::ServiceRequest> keys = e2e::RequestsTo("POST", "/getpublickey");
    std::vector<e2e::ServiceRequest> posts = e2e::RequestsTo("POST", "/postdata");
    ASSERT_EQ(1u, keys.size());
    ASSERT_EQ(1u, posts.size());
    EXPECT_LT(keys[0].seq, posts[0].seq);
    Json::Value keyRequest, record;
    ASSERT_TRUE(keys[0].BodyJson(keyRequest));
    EXPECT_EQ("Tirvo_win_渠道", keyRequest["filename"].asString());
    ASSERT_TRUE(posts[0].BodyJson(record));
    EXPECT_EQ(WriteJsonBody(record), posts[0].body);
    EXPECT_EQ("Tirvo_win_渠道", record["filename"].asString());
    EXPECT_EQ(kServiceKey, record["key"].asString());
    EXPECT_EQ("Tirvo", record["product"].asString());
    EXPECT_EQ(3, record["type"].asInt());
    EXPECT_TRUE(record["type"].isInt());
    EXPECT_EQ("1.5.1.1", record["version"].asString());
    EXPECT_EQ(e2e::ExpectedRequestToken("Tirvo_win_渠道", kServiceKey), record["token"].asString());
    long long postTime = record["timestamp"].asInt64();
    EXPECT_TRUE(postTime >= startTime_ && postTime <= endTime) << postTime;
    EXPECT_FALSE(record.isMember("pid"));
    EXPECT_FALSE(record.isMember("silence"));
    EXPECT_FALSE(record.isMember("upgrade"));
    for (const char* key : {"bios", "cpu", "disk", "geo", "netcard", "powerOnTime", "sysLangID", "timezone",
                            "win_ver"})
        EXPECT_TRUE(record["params"].isMember(key)) << key;

    // An answer that is not accepted changes nothing.
    ASSERT_TRUE(e2e::ResetService());
    ASSERT_TRUE(e2e::SetScenario(std::string(R"({"routes": {"POST /postdata": {"body": "not json"}}})")));
    EXPECT_EQ(0, PostUninstallStatisticsNow());
    EXPECT_EQ(1u, e2e::RequestsTo("POST", "/postdata").size());
}

TEST_F(UninstallerE2E, RemovalReportNeedsTheSourceAndAKey) {
    EXPECT_EQ(-1, PostUninstallStatisticsNow());  // no "InstallSource": nothing at all
    EXPECT_TRUE(e2e::ReadRequestLog().empty());

    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProductKey, L"InstallSource", L"Tirvo_win"));
    ASSERT_TRUE(e2e::SetScenario(std::string(R"({"routes": {"POST /getpublickey": {"json": {"code": "500"}}}})")));
    EXPECT_EQ(-1, PostUninstallStatisticsNow());
    EXPECT_EQ(1u, e2e::RequestsTo("POST", "/getpublickey").size());
    EXPECT_TRUE(e2e::RequestsTo("POST", "/postdata").empty());
}

// The switches reach the record as the installer's do (the silent road never
// posts, so only the builder shows them).
// The registry removal goes only as far as the keys let it: a browser key that
// holds other sub-keys stays with them, and the rest goes.
TEST_F(UninstallerE2E, RegistryRemovalLeavesKeysWithOtherSubKeys) {
    ASSERT_NO_FATAL_FAILURE(LayOutInstall(Extra(e2e::TempFolder() + L"\\tirvo_registry_only"),
                                          *FindLanguageEntryFor(L"zh_CN", 0x0804)));
    std::wstring profiles = std::wstring(kBrowserKey) + L"\\Profiles";
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, profiles.c_str(), L"Default", L"kept"));
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, (std::wstring(kBrowserEntry) + L"\\Extra").c_str(), L"x", L"y"));

    RemoveUninstallEntry(HKEY_CURRENT_USER);
    RemoveProductKeys(HKEY_CURRENT_USER);

    // The entry keeps its sub-key but loses its six values.
    EXPECT_TRUE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
    for (const wchar_t* name : kEntryValues) {
        std::wstring text;
        EXPECT_FALSE(e2e::ReadRegString(HKEY_CURRENT_USER, kBrowserEntry, name, text)) << Utf8Of(name);
    }
    EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kProductKey));
    std::wstring kept;
    EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, profiles.c_str(), L"Default", kept));
    EXPECT_EQ(L"kept", kept);
    for (const wchar_t* sub : {L"\\_NumAccounts", L"\\_NumSignedIn"}) {
        EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, (std::wstring(kBrowserKey) + sub).c_str()));
        EXPECT_FALSE(e2e::RegKeyExists(HKEY_LOCAL_MACHINE, (std::wstring(kBrowserKey) + sub).c_str()));
    }
    EXPECT_FALSE(e2e::RegKeyExists(HKEY_LOCAL_MACHINE, kBrowserKey));
}

// The shortcut and Start-menu names come from the language row: one that is
// empty, ends in a dot or blank, or steps out of its folder names no item in
// it, and nothing around the desktop or the Start menu goes.
TEST_F(UninstallerE2E, ShortcutNamesThatAreNotOneItemRemoveNothingAround) {
    std::wstring menuSentinel = StartMenu() + L"\\tirvo_menu_sentinel.txt";
    std::wstring desktopSentinel = CommonDesktop() + L"\\tirvo_desktop_sentinel.txt";
    std::wstring menuParent = StartMenu().substr(0, StartMenu().rfind(L'\\'));
    std::wstring desktopParent = CommonDesktop().substr(0, CommonDesktop().rfind(L'\\'));
    std::wstring besideMenu = Extra(menuParent + L"\\tirvo_beside_menu");
    std::wstring besideDesktop = desktopParent + L"\\tirvo_beside_desktop.lnk";
    struct Case { const wchar_t* folderName; const wchar_t* shortcutName; } cases[] = {
        {L"", L""},
        {L".", L"."},
        {L"...", L"..."},
        {L" ", L" "},
        {L"..\\tirvo_beside_menu", L"..\\tirvo_beside_desktop.lnk"},
        {L"../tirvo_beside_menu", L"../tirvo_beside_desktop.lnk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8Of(std::wstring(L"[") + c.folderName + L"]"));
        ASSERT_TRUE(MakeFolders(StartMenu()));
        ASSERT_TRUE(e2e::WriteFileBytes(menuSentinel, "keep"));
        ASSERT_TRUE(e2e::WriteFileBytes(desktopSentinel, "keep"));
        ASSERT_TRUE(MakeFolders(besideMenu));
        ASSERT_TRUE(e2e::WriteFileBytes(besideMenu + L"\\notes.txt", "keep"));
        ASSERT_TRUE(e2e::WriteFileBytes(besideDesktop, "keep"));
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProductKey, L"UILanguage", L"zh_CN"));

        LanguageRecord row = *FindLanguageEntryFor(L"zh_CN", 0x0804);
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(DefaultFolder(), row));
        row.columns[kColDisplayName - 1] = c.folderName;  // the Start-menu folder's name
        row.columns[kColBrowserShortcut - 1] = c.shortcutName;
        g_uninstaller = UninstallerState();
        g_uninstaller.IsAdmin = true;
        g_uninstaller.InstallFolder.assign(DefaultFolder().c_str());
        SetProgramLanguage(&row);
        doUninstall();
        g_uninstaller = UninstallerState();

        EXPECT_TRUE(e2e::FileExists(menuSentinel));
        EXPECT_TRUE(e2e::FileExists(desktopSentinel));
        EXPECT_TRUE(e2e::FileExists(besideMenu + L"\\notes.txt"));
        EXPECT_TRUE(e2e::FileExists(besideDesktop));
        EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kProductKey));  // the removal ran to its end
    }
    e2e::RemoveTree(menuSentinel);
    e2e::RemoveTree(desktopSentinel);
    e2e::RemoveTree(besideDesktop);
}

TEST(UninstallRecord, SilenceAndUpgradeOnlyWhenGiven) {
    struct Case { bool silent, update; } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        Json::Value record;
        ASSERT_TRUE(BuildUninstallRecord(L"Tirvo_win", "k", c.silent, c.update, record));
        EXPECT_EQ(c.silent, record.isMember("silence"));
        EXPECT_EQ(c.update, record.isMember("upgrade"));
        if (c.silent) {
            EXPECT_EQ(1, record["silence"].asInt());
        }
        if (c.update) {
            EXPECT_EQ(1, record["upgrade"].asInt());
        }
        EXPECT_EQ(3, record["type"].asInt());
    }
}

TEST(SurveyAddress, NamesTheLocaleCode) {
    EXPECT_EQ(L"http://localhost/index.php?m=Home&c=Index&a=uninstall&language=zh_CN",
              BuildSurveyAddress(*FindLanguageEntryFor(L"zh_CN", 0x0804)));
    EXPECT_EQ(L"http://localhost/index.php?m=Home&c=Index&a=uninstall&language=pt_PT",
              BuildSurveyAddress(*FindLanguageEntryFor(L"pt-BR", 0x0804)));
}

TEST(DesktopHandOff, HelperBesideTheProgramQuoted) {
    std::wstring line;
    ASSERT_TRUE(BuildDesktopHandOff(L"C:\\Users\\A B\\Temp\\uninstall.exe", line));
    EXPECT_EQ(L"\"C:\\Users\\A B\\Temp\\Tirvo_Desktop.exe\" --uninstall", line);
    ASSERT_TRUE(BuildDesktopHandOff(L"C:\\t\\u.exe", line));
    EXPECT_EQ(L"\"C:\\t\\Tirvo_Desktop.exe\" --uninstall", line);
    EXPECT_FALSE(BuildDesktopHandOff(L"uninstall.exe", line));
    EXPECT_FALSE(BuildDesktopHandOff(nullptr, line));
}


// ---- the windows: the real program driven by synthetic input ----

// Where the layouts put what the tests click and read, in client coordinates
// (skins/uninstaller/*.xml.in).
const wchar_t kTitle[] = L"卸载Tirvo浏览器";
const SIZE kFirstSize = {600, 600};
const SIZE kSecondSize = {500, 280};
const SIZE kThirdSize = {700, 440};
const POINT kFirstConfirm = {421, 579};
const POINT kFirstCancel = {520, 579};
const POINT kFirstClose = {566, 18};
const POINT kRunOption = {169, 107};
const POINT kUpdateOption = {169, 140};
const POINT kUninstallOption = {169, 174};
const POINT kDeleteDataOption = {17, 252};
const POINT kDeleteDataButton = {108, 251};
const POINT kMainButton = {338, 251};
const POINT kSecondCancel = {440, 251};
const POINT kThirdClose = {677, 20};
const RECT kMainButtonArea = {292, 239, 385, 264};
const RECT kWarningArea = {20, 196, 480, 220};
const RECT kStateTextArea = {41, 292, 660, 317};
const POINT kBarStart = {4, 329};
const POINT kBarEnd = {695, 329};

bool Dark(COLORREF c) { return GetRValue(c) < 120 && GetGValue(c) < 120; }
bool Orange(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 160 && GetBValue(c) < 100; }
bool Unpainted(COLORREF c) { return GetRValue(c) > 240 && GetGValue(c) > 244 && GetBValue(c) > 248; }

// A hash of what a client rectangle shows: tells two texts of a button apart.
unsigned long long AreaPicture(HWND window, RECT area) {
    unsigned long long hash = 1469598103934665603ull;
    e2e::InkIn(window, area, [&](COLORREF c) {
        hash = (hash ^ c) * 1099511628211ull;
        return false;
    });
    return hash;
}

class UninstallerWindowE2E : public UninstallerE2E {
protected:
    void TearDown() override {
        if (!program_.EndIfRunning()) ADD_FAILURE() << "the uninstaller was still running";
        UninstallerE2E::TearDown();
    }

    // Starts a copy of the uninstaller from the run folder without waiting.
    void Start(const std::wstring& arguments) {
        std::wstring copy = runFolder_ + L"\\uninstall.exe";
        ASSERT_TRUE(CopyFileW(e2e::ProgramPath(build_.c_str()).c_str(), copy.c_str(), FALSE));
        e2e::EnvironmentGuard log(L"TIRVO_RECORD_LOG", setupLog_);
        ASSERT_TRUE(program_.Start(L"\"" + copy + L"\" " + arguments));
    }
    void StartOver(const std::wstring& folder) { Start(L"-uninstallDIR=\"" + folder + L"\""); }

    // Waits for the uninstaller to end; true when it did.
    bool Ended() {
        e2e::RunResult run = program_.Finish(kRunTimeoutMs);
        EXPECT_EQ(0u, run.exitCode);
        return run.finished;
    }
    bool StillRunning() const { return program_.Running(); }

    // The uninstaller's window of this size once its skin is on screen
    // (bluePoint lies on its banner).
    HWND AwaitWindow(SIZE size, POINT bluePoint) {
        HWND found = nullptr;
        bool shown = e2e::WaitUntil([&] {
            found = e2e::FindProcessWindow(program_.pid, L"UIMainFrame", kTitle, true);
            if (!found) return false;
            SIZE now = e2e::ClientSize(found);
            return now.cx == size.cx && now.cy == size.cy && e2e::Bluish(e2e::ScreenPixel(found, bluePoint));
        });
        EXPECT_TRUE(shown) << "no window of " << size.cx << " x " << size.cy;
        return shown ? found : nullptr;
    }
    HWND AwaitFirst() { return AwaitWindow(kFirstSize, POINT{20, 100}); }
    HWND AwaitSecond() { return AwaitWindow(kSecondSize, POINT{480, 50}); }
    HWND AwaitThird() { return AwaitWindow(kThirdSize, POINT{20, 100}); }

    // Through the first window to the second.
    HWND OpenSecond(const std::wstring& folder) {
        StartOver(folder);
        HWND first = AwaitFirst();
        if (!first) return nullptr;
        e2e::Click(first, kFirstConfirm);
        HWND second = AwaitSecond();
        EXPECT_FALSE(IsWindowVisible(first)) << "the first window stays up";
        return second;
    }

    e2e::StartedProgram program_;
    std::wstring build_ = L"uninstall.exe";  // the build started as the copy
};

// Removing the browser as Windows does it: the uninstall entry's command runs
// the desktop helper, which starts the uninstaller's copy in the temporary
// folder; the user goes through the three windows and deletes the user data.
TEST_F(UninstallerWindowE2E, WindowsRoadRemovesTheBrowserThroughTheThreeWindows) {
    e2e::RunResult install = e2e::RunProgram(L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall",
                                             kRunTimeoutMs);
    ASSERT_TRUE(install.finished);
    ASSERT_EQ(0u, install.exitCode);
    std::wstring folder = DefaultFolder();
    AwaitProgramsBelow(folder);
    UseRecordingSetup(folder);
    ASSERT_TRUE(MakeFolders(UserData() + L"\\User Data"));
    ASSERT_TRUE(e2e::WriteFileBytes(UserData() + L"\\User Data\\Bookmarks", "{}"));
    std::wstring command, source;
    ASSERT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString", command));
    ASSERT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kProductKey, L"InstallSource", source));
    ASSERT_TRUE(e2e::ResetService());
    BrowserHook hook;

    {
        e2e::EnvironmentGuard log(L"TIRVO_RECORD_LOG", setupLog_);
        e2e::RunResult helper = e2e::RunProgram(command, kRunTimeoutMs);
        ASSERT_TRUE(helper.finished);
    }
    HWND first = nullptr;
    ASSERT_TRUE(e2e::WaitUntil([&] { return (first = e2e::FindProcessWindow(0, L"UIMainFrame", kTitle, true)); }));
    GetWindowThreadProcessId(first, &program_.pid);
    program_.process = e2e::OpenWindowProcess(first);
    ASSERT_TRUE(program_.process);
    first = AwaitFirst();
    ASSERT_TRUE(first);
    // The copy in the temporary folder runs, not the one it removes: the
    // helper's own, in a folder of its own, "uninstall.<its process
    // id>\uninstall.exe".
    wchar_t image[MAX_PATH] = {};
    ASSERT_TRUE(GetModuleFileNameExW(program_.process, nullptr, image, MAX_PATH));
    const std::wstring copy = image;
    const std::wstring copyForm = e2e::TempFolder() + L"\\uninstall.";
    const size_t idEnd = copy.find_first_not_of(L"0123456789", copyForm.size());
    EXPECT_TRUE(copy.compare(0, copyForm.size(), copyForm) == 0 && idEnd > copyForm.size() &&
                idEnd != std::wstring::npos && copy.substr(idEnd) == L"\\uninstall.exe")
        << Utf8Of(copy);
    EXPECT_EQ(0, GetWindowLongW(first, GWL_STYLE) & WS_CAPTION);
    EXPECT_TRUE(e2e::Whitish(e2e::ScreenPixel(first, {20, 400}))) << "body";
    EXPECT_TRUE(e2e::Bluish(e2e::ScreenPixel(first, {395, 579}))) << "confirm button";
    EXPECT_GT(e2e::InkIn(first, {40, 400, 560, 440}, Dark), 100) << "question";

    e2e::Click(first, kFirstConfirm);
    HWND second = AwaitSecond();
    ASSERT_TRUE(second);
    EXPECT_TRUE(e2e::Bluish(e2e::ScreenPixel(second, kUninstallOption))) << "removal chosen at start";
    EXPECT_FALSE(e2e::Bluish(e2e::ScreenPixel(second, kRunOption)));
    e2e::Click(second, kDeleteDataButton);
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::Bluish(e2e::ScreenPixel(second, {14, 249})); })) << "data option";
    e2e::Click(second, kMainButton);

    HWND third = AwaitThird();
    ASSERT_TRUE(third);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(std::vector<std::string>{ExpectedSetupRun(folder)}, SetupRuns(1));
    EXPECT_FALSE(e2e::FolderExists(folder));
    ExpectUninstalled(*FindLanguageEntryFor(L"zh_CN", 0x0804));
    EXPECT_FALSE(e2e::FolderExists(UserData()));
    EXPECT_EQ(std::vector<std::string>{"http://localhost/index.php?m=Home&c=Index&a=uninstall&language=zh_CN"},
              hook.Opened(1));

    // The removal report, type 3, for the source the install recorded.
    std::vector<e2e::ServiceRequest> posts = e2e::RequestsTo("POST", "/postdata");
    ASSERT_EQ(1u, posts.size());
    Json::Value record;
    ASSERT_TRUE(posts[0].BodyJson(record));
    EXPECT_EQ(WriteJsonBody(record), posts[0].body);
    std::vector<std::string> keys;
    for (const auto& key : record.getMemberNames()) keys.push_back(key);
    EXPECT_EQ((std::vector<std::string>{"filename", "key", "params", "product", "timestamp", "token", "type",
                                        "version"}),
              keys);
    EXPECT_EQ(Utf8Of(source), record["filename"].asString());
    EXPECT_EQ(kServiceKey, record["key"].asString());
    EXPECT_EQ("Tirvo", record["product"].asString());
    EXPECT_EQ(3, record["type"].asInt());
    EXPECT_EQ("1.5.1.1", record["version"].asString());
    EXPECT_EQ(e2e::ExpectedRequestToken(Utf8Of(source), kServiceKey), record["token"].asString());
    EXPECT_TRUE(record["params"].isObject());
    EXPECT_TRUE(e2e::ProcessesBelow(copy).empty());
    // The copy could not delete itself; the next start of any of the programs
    // (the desktop helper with nothing to do) clears it, and nothing else of
    // the programs' own is left.
    EXPECT_TRUE(e2e::RunProgram(L"\"" + e2e::ProgramPath(L"Tirvo_Desktop.exe") + L"\"").finished);
    for (const std::wstring& path : e2e::ProgramsTempFiles()) ADD_FAILURE() << "the removal left " << Utf8Of(path);
}

// Started as Windows starts it, the first window shows its picture as soon
// as it is on screen and its close button answers at once: no window of the
// uninstaller is shown and hidden again at start (which stalls it, black,
// for seconds under Wine, and loses the click).
TEST_F(UninstallerWindowE2E, WindowFirstShownIsPaintedAndClosesAtOnce) {
    std::wstring folder = DefaultFolder();
    ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, *FindLanguageEntryFor(L"zh_CN", 0x0804)));
    ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"Tirvo_Desktop.exe").c_str(), (folder + L"\\Tirvo_Desktop.exe").c_str(),
                          FALSE));
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    e2e::RunResult helper = e2e::RunProgram(L"\"" + folder + L"\\Tirvo_Desktop.exe\" --uninstall", kRunTimeoutMs);
    ASSERT_TRUE(helper.finished);
    e2e::FirstWindowMet met = e2e::MeetFirstWindow(0, {kTitle, kFirstSize, {20, 100}, kFirstClose});
    ASSERT_TRUE(met.window) << "no window";
    program_.pid = met.pid;
    program_.process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, met.pid);
    EXPECT_LE(met.pictureMs, 1000u) << "black on screen meanwhile";
    EXPECT_TRUE(met.closed) << "the close button did not close it";
    EXPECT_TRUE(e2e::FolderExists(folder)) << "closing removed the browser";
}

// Kept user data stays; the switch rule: a folder whose name holds "-silent"
// is a value, not the silent switch, so the windows show.
TEST_F(UninstallerWindowE2E, WindowRemovalKeepsUserDataUnlessChosen) {
    std::wstring base = Extra(e2e::TempFolder() + L"\\a-silent");
    std::wstring folder = base + L"\\" + kFolderName;
    ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, *FindLanguageEntryFor(L"zh_CN", 0x0804)));
    ASSERT_TRUE(MakeFolders(UserData() + L"\\User Data"));
    ASSERT_TRUE(e2e::WriteFileBytes(UserData() + L"\\User Data\\Bookmarks", "{}"));
    BrowserHook hook;
    HWND second = OpenSecond(folder);
    ASSERT_TRUE(second) << "the switch rule: a value holding \"-silent\" removed without asking";
    EXPECT_TRUE(e2e::FolderExists(folder));
    e2e::Click(second, kMainButton);
    HWND third = AwaitThird();
    ASSERT_TRUE(third);
    // A removal half done would leave the browser broken with its entry kept:
    // closing is refused while it runs.
    SendMessageTimeoutW(third, WM_CLOSE, 0, 0, SMTO_NORMAL, 2000, nullptr);
    EXPECT_TRUE(Ended());
    EXPECT_FALSE(e2e::FolderExists(folder));
    ExpectUninstalled(*FindLanguageEntryFor(L"zh_CN", 0x0804));
    EXPECT_TRUE(e2e::FileExists(UserData() + L"\\User Data\\Bookmarks"));
    EXPECT_EQ(1u, hook.Opened(1).size());
    EXPECT_EQ(1u, e2e::RequestsTo("POST", "/postdata").size());
}

// The choices of the second window: what each click shows.
TEST_F(UninstallerWindowE2E, WindowChoicesRelabelTheButtonAndShowTheDataControls) {
    std::wstring folder = DefaultFolder();
    ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, *FindLanguageEntryFor(L"zh_CN", 0x0804)));
    HWND second = OpenSecond(folder);
    ASSERT_TRUE(second);
    const unsigned long long uninstallLabel = AreaPicture(second, kMainButtonArea);
    struct Step {
        const char* what;
        POINT click;
        POINT selected;     // the option shown selected afterwards
        bool dataControls;  // warning and data option shown
        int label;          // 0 uninstall, 1 repair, 2 upgrade
    } steps[] = {
        {"removal again: nothing changes", kUninstallOption, kUninstallOption, true, 0},
        {"repair", kRunOption, kRunOption, false, 1},
        {"repair again", kRunOption, kRunOption, false, 1},
        {"upgrade", kUpdateOption, kUpdateOption, false, 2},
        {"back to removal", kUninstallOption, kUninstallOption, true, 0},
    };
    unsigned long long labels[3] = {uninstallLabel, 0, 0};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        e2e::Click(second, step.click);
        EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::Bluish(e2e::ScreenPixel(second, step.selected)); }));
        for (POINT option : {kRunOption, kUpdateOption, kUninstallOption}) {
            if (option.y != step.selected.y) {
                EXPECT_FALSE(e2e::Bluish(e2e::ScreenPixel(second, option)));
            }
        }
        // The rest of the window is painted with the option, or a moment
        // after it on a busy machine: what the step shows is waited for.
        EXPECT_TRUE(e2e::WaitUntil([&] {
            return step.dataControls == (e2e::InkIn(second, kWarningArea, Orange) > 20) &&
                   !step.dataControls == Unpainted(e2e::ScreenPixel(second, {11, 246}));
        })) << "warning and data option";
        // A label seen for the first time is one that differs from the others seen.
        unsigned long long label = 0;
        EXPECT_TRUE(e2e::WaitUntil([&] {
            label = AreaPicture(second, kMainButtonArea);
            if (labels[step.label]) return label == labels[step.label];
            for (unsigned long long other : labels)
                if (other && label == other) return false;
            return true;
        })) << "the main button's label";
        if (!labels[step.label]) labels[step.label] = label;
    }
    EXPECT_NE(labels[0], labels[1]);
    EXPECT_NE(labels[1], labels[2]);
    EXPECT_NE(labels[0], labels[2]);

    // The data option's caption only ever selects it; the option toggles.
    const POINT box = {14, 249};
    e2e::Click(second, kDeleteDataButton);
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::Bluish(e2e::ScreenPixel(second, box)); }));
    e2e::Click(second, kDeleteDataButton);
    Sleep(300);
    EXPECT_TRUE(e2e::Bluish(e2e::ScreenPixel(second, box)));
    e2e::Click(second, kDeleteDataOption);
    EXPECT_TRUE(e2e::WaitUntil([&] { return !e2e::Bluish(e2e::ScreenPixel(second, box)); }));

    e2e::Click(second, kSecondCancel);
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(e2e::FileExists(folder + L"\\Tirvo_Browser.exe"));
    EXPECT_TRUE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
}

// Closing any window removes nothing and leaves no process behind.
TEST_F(UninstallerWindowE2E, WindowCloseOnEachWindowRemovesNothing) {
    std::wstring folder = DefaultFolder();
    struct Case {
        const char* what;
        int window;  // 1 first, 2 second, 3 third (repair, failing check)
        bool button; // the skin's button, else a close from outside (Alt+F4)
        POINT at;
    } cases[] = {
        {"first: cancel", 1, true, kFirstCancel},
        {"first: close button", 1, true, kFirstClose},
        {"first: Alt+F4", 1, false, {}},
        {"second: cancel", 2, true, kSecondCancel},
        {"second: Alt+F4", 2, false, {}},
        {"third: close button", 3, true, kThirdClose},
        {"third: Alt+F4", 3, false, {}},
    };
    ASSERT_TRUE(e2e::SetScenario(std::string(R"({"routes": {"PUT /product_url": {"no_answer": true}}})")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, *FindLanguageEntryFor(L"zh_CN", 0x0804)));
        HWND window = nullptr;
        if (c.window == 1) {
            StartOver(folder);
            window = AwaitFirst();
        } else {
            window = OpenSecond(folder);
            if (window && c.window == 3) {
                e2e::Click(window, kRunOption);
                EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::Bluish(e2e::ScreenPixel(window, kRunOption)); }));
                e2e::Click(window, kMainButton);
                window = AwaitThird();
            }
        }
        ASSERT_TRUE(window);
        if (c.button) {
            e2e::Click(window, c.at);
        } else {
            PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        EXPECT_TRUE(Ended());
        EXPECT_TRUE(e2e::FileExists(folder + L"\\Tirvo_Browser.exe"));
        EXPECT_TRUE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
        EXPECT_TRUE(e2e::RegKeyExists(HKEY_CURRENT_USER, kProductKey));
        EXPECT_FALSE(e2e::FileExists(setupLog_));
        EXPECT_TRUE(e2e::RequestsTo("POST", "/postdata").empty());
    }
}

// A window whose layout cannot be loaded is not made (the program then
// quits instead of running on with a blank window or none).
TEST_F(UninstallerWindowE2E, WindowWithoutItsLayoutIsNotMade) {
    e2e::ScratchFolder empty(L"no_skin");
    SkinPackage::UseResourceFolder(GetModuleHandleW(nullptr), empty.path().c_str());
    g_uninstaller = UninstallerState();
    SetProgramLanguage(FindLanguageEntryFor(L"zh_CN", 0x0804));
    EXPECT_FALSE(CreateFirstWindow());
    EXPECT_FALSE(e2e::FindProcessWindow(GetCurrentProcessId(), L"UIMainFrame", nullptr, false));
    g_uninstaller = UninstallerState();
}

// A drag moves the window only with the left button alone: the first window
// made in this process from the built skin, driven with the key state a
// real drag gives (the key state of synthetic keyboard input does not reach
// another program's mouse messages under Wine). The pointer itself rests
// elsewhere: the window goes by where each message says the pointer was, as
// a busy window must when it handles them after the pointer went on.
TEST_F(UninstallerWindowE2E, WindowDragNeedsTheLeftButtonAlone) {
    std::wstring skin = e2e::BuildDir() + L"\\uninstaller\\uninstaller_skin\\";
    ASSERT_TRUE(e2e::FileExists(skin + L"Resource.zip"));
    SkinPackage::UseResourceFolder(GetModuleHandleW(nullptr), skin.c_str());
    g_uninstaller = UninstallerState();
    SetProgramLanguage(FindLanguageEntryFor(L"zh_CN", 0x0804));
    ASSERT_TRUE(CreateFirstWindow());
    HWND first = e2e::FindProcessWindow(GetCurrentProcessId(), L"UIMainFrame", kTitle, true);
    ASSERT_TRUE(first);
    struct Case { const char* what; UINT down, up; WPARAM keys; bool moves; } cases[] = {
        {"right button", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, false},
        {"left with control", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON | MK_CONTROL, false},
        {"left with shift", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON | MK_SHIFT, false},
        {"left and right", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON | MK_RBUTTON, false},
        {"left alone", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECT before = {};
        GetWindowRect(first, &before);
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
        SendMessageW(first, c.down, c.keys, MAKELPARAM(100, 160));
        SendMessageW(first, WM_MOUSEMOVE, c.keys, MAKELPARAM(140, 190));
        SendMessageW(first, c.up, 0, MAKELPARAM(140, 190));
        RECT after = {};
        GetWindowRect(first, &after);
        EXPECT_EQ(c.moves ? before.left + 40 : before.left, after.left);
        EXPECT_EQ(c.moves ? before.top + 30 : before.top, after.top);
    }
    DestroyWindow(first);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);  // the quit the window posts
    g_uninstaller = UninstallerState();
}

// The extent of the dark text in the state line matches text as drawn.
void ExpectStateText(HWND third, const wchar_t* text, const char* what) {
    int width = e2e::TextWidth(text, 14);
    POINT ink = {-1, -1};
    bool shown = e2e::WaitUntil([&] {
        ink = e2e::InkColumns(third, kStateTextArea, Dark);
        // The first glyph's left bearing leaves a few columns blank.
        return ink.x >= kStateTextArea.left && ink.x <= kStateTextArea.left + 8 &&
               std::abs(ink.y - (kStateTextArea.left + width - 1)) <= 3;
    });
    EXPECT_TRUE(shown) << what << ": ink " << ink.x << "-" << ink.y << ", text " << width << " wide";
}

// The windows' road: programs running from the install folder are ended and
// all of it goes. A file held by something the removal cannot end keeps the
// folder, the uninstall entry and the product key; what is left is marked for
// deletion at the next restart, and the third window shows no success: its
// bar goes, its text stays, and it can be closed.
TEST_F(UninstallerWindowE2E, WindowRemovalEndsRunningProgramsAndShowsWhenAFileIsHeld) {
    const std::wstring folder = DefaultFolder();
    const std::wstring heldFile = folder + L"\\locales\\zh-CN.pak";
    const LanguageRecord& chinese = *FindLanguageEntryFor(L"zh_CN", 0x0804);
    BrowserHook hook;
    // A program of the browser's name outside the install is not the install's
    // browser: it is left running.
    const std::wstring elsewhere = Extra(e2e::TempFolder() + L"\\tirvo_elsewhere");
    ASSERT_TRUE(MakeFolders(elsewhere));
    ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"waiting_program.exe").c_str(),
                          (elsewhere + L"\\Tirvo_Browser.exe").c_str(), FALSE));
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "a file held by this test" : "programs running from the folder");
        CleanMachine();
        ClearRestartDeletions();
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, chinese));
        ASSERT_NO_FATAL_FAILURE(StartRunningPrograms(folder));
        std::wstring eventName = L"TirvoElsewhere" + std::to_wstring(GetCurrentProcessId());
        HANDLE keepOther = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
        HANDLE other = e2e::StartProgram(L"\"" + elsewhere + L"\\Tirvo_Browser.exe\" " + eventName);
        ASSERT_NE(nullptr, other);
        HANDLE holder = held ? HoldFile(heldFile) : nullptr;
        HWND second = OpenSecond(folder);
        ASSERT_TRUE(second);
        e2e::Click(second, kMainButton);
        HWND third = AwaitThird();
        ASSERT_TRUE(third);
        if (held) {
            EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::Whitish(e2e::ScreenPixel(third, kBarStart)); }))
                << "the bar stays";
            ExpectStateText(third, chinese.Column(kColUninstalling), "state text");
            EXPECT_TRUE(StillRunning()) << "the failure ended the program without a word";
            e2e::Click(third, kThirdClose);
        }
        EXPECT_TRUE(Ended());
        ExpectRunningProgramsEnded();
        if (held) {
            EXPECT_TRUE(e2e::FileExists(heldFile));
            ExpectEntryKept();
            std::vector<std::wstring> marked = RestartDeletions();
            EXPECT_NE(marked.end(), std::find(marked.begin(), marked.end(), heldFile));
            ExpectRetryPossible(folder, marked);
            CloseHandle(holder);
            ClearRestartDeletions();
        } else {
            EXPECT_FALSE(e2e::FolderExists(folder));
            ExpectUninstalled(chinese);
        }
        EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(other, 0)) << "the other browser was ended";
        SetEvent(keepOther);
        CloseHandle(keepOther);
        e2e::WaitAndClose(other, 10000);
    }
}

// The second window ends the browser of the install only while the folder
// stays the one it judged ours: held from the check to the end of its
// browser. Whoever owns a folder above an install could otherwise put a
// folder of theirs in its name and have their program there ended as the
// administrator. A folder whose parent a standard user owns is no install of
// ours: its browser is not ended. The seam build renames the folder aside
// the moment after the check, moves a user's folder in and starts the
// user's program there: the rename is refused, and our browser is what ends.
TEST_F(UninstallerWindowE2E, WindowEndsTheBrowserOnlyOfTheFolderJudgedAndHeld) {
    const LanguageRecord& chinese = *FindLanguageEntryFor(L"zh_CN", 0x0804);
    const std::wstring ownedParent = Extra(ShellFolder(CSIDL_COMMON_APPDATA) + L"\\owned_parent");
    const std::wstring planted = Extra(ShellFolder(CSIDL_COMMON_APPDATA) + L"\\planted_by_a_user");
    const std::wstring seamLog = runFolder_ + L"\\swap_seam.log";
    const std::wstring waiting = e2e::ProgramPath(L"waiting_program.exe");
    struct Case {
        const char* fault;
        bool usersParent;  // else swapped after the check
    } cases[] = {
        {"the browser of an install whose parent a user owns ended", true},
        {"a user's program in a folder swapped in after the check ended", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        CleanMachine();
        for (const std::wstring& path : {ownedParent, planted, seamLog}) e2e::RemoveTree(path);
        const std::wstring folder = c.usersParent ? ownedParent + L"\\" + kFolderName : DefaultFolder();
        e2e::RemoveTree(folder + L".aside");
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, chinese));
        const std::wstring unique = std::to_wstring(GetCurrentProcessId());
        HANDLE keepOurs = CreateEventW(nullptr, TRUE, FALSE, (L"TirvoOurBrowser" + unique).c_str());
        HANDLE keepTheirs = CreateEventW(nullptr, TRUE, FALSE, (L"TirvoTheirProgram" + unique).c_str());
        ASSERT_TRUE(CopyFileW(waiting.c_str(), (folder + L"\\Tirvo_Browser.exe").c_str(), FALSE));
        HANDLE ours = e2e::StartProgram(L"\"" + folder + L"\\Tirvo_Browser.exe\" TirvoOurBrowser" + unique);
        ASSERT_NE(nullptr, ours);
        if (c.usersParent) {
            ASSERT_TRUE(e2e::OwnItemAsStandardUser(ownedParent));
        } else {
            ASSERT_TRUE(MakeFolders(planted));
            for (const wchar_t* program : {L"setup.exe", L"uninstall.exe", L"Tirvo_Desktop.exe"})
                ASSERT_TRUE(CopyFileW(StandIn(program).c_str(), (planted + L"\\" + program).c_str(), FALSE));
            ASSERT_TRUE(CopyFileW(waiting.c_str(), (planted + L"\\Tirvo_Browser.exe").c_str(), FALSE));
            ASSERT_TRUE(e2e::OwnAsStandardUser(planted));
            build_ = L"uninstall_swap_seam.exe";
        }
        HWND third = nullptr;
        {
            e2e::EnvironmentGuard in(L"TIRVO_UNINSTALL_SEAM_SWAP_IN", c.usersParent ? L"" : planted);
            e2e::EnvironmentGuard step(L"TIRVO_UNINSTALL_SEAM_SWAP_STEP", L"judged to end the browser");
            e2e::EnvironmentGuard run(L"TIRVO_UNINSTALL_SEAM_SWAP_RUN", L"TirvoTheirProgram" + unique);
            e2e::EnvironmentGuard log(L"TIRVO_UNINSTALL_SEAM_LOG", seamLog);
            HWND second = OpenSecond(folder);
            ASSERT_TRUE(second);
            e2e::Click(second, kMainButton);
            third = AwaitThird();
        }
        build_ = L"uninstall.exe";
        ASSERT_TRUE(third);
        std::string seamLines;
        e2e::ReadFileBytes(seamLog, seamLines);
        const bool swapped = seamLines.find("swapped") != std::string::npos;
        if (c.usersParent) {
            EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(ours, 0)) << "the browser was ended";
        } else if (!swapped) {
            EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(ours, 10000)) << "ours still runs";
        } else {
            EXPECT_NE(std::string::npos, seamLines.find("started")) << seamLines;
            EXPECT_FALSE(e2e::ProcessesBelow(folder).empty()) << "their program was ended";
        }
        if (c.usersParent || swapped) {
            // No install of ours to remove: the window says so and is closed.
            EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::Whitish(e2e::ScreenPixel(third, kBarStart)); }))
                << "the bar stays";
            e2e::Click(third, kThirdClose);
        }
        EXPECT_TRUE(Ended());
        if (!c.usersParent && !swapped) {
            EXPECT_FALSE(e2e::FolderExists(folder));
        }
        SetEvent(keepOurs);
        SetEvent(keepTheirs);
        e2e::WaitAndClose(ours, 10000);
        for (const std::wstring& path : {folder, folder + L".aside"}) {
            AwaitProgramsBelow(path);
            e2e::RemoveTree(path);
        }
        CloseHandle(keepOurs);
        CloseHandle(keepTheirs);
    }
}

// ---- repair and upgrade: what the third window shows for each answer ----

enum RepairShows { kStarted, kFailed, kNewest };
struct RepairCase {
    const char* what;
    bool upgrade;
    Json::Value answer;  // the PUT "/product_url" answer; null: the service's "no update"
    RepairShows shows;
    bool noContentLength;
};

// The offered installer: the recording stand-in, served as Tirvo_setup.exe.
struct OfferedInstaller {
    std::string bytes, md5, plainUrl, secureUrl;
    OfferedInstaller() {
        e2e::ReadFileBytes(StandIn(L"Tirvo_Browser.exe"), bytes);
        md5 = e2e::SystemMd5Hex(bytes);
        e2e::PutDownloadFile("Tirvo_setup.exe", bytes);
        plainUrl = Utf8Of(e2e::DownloadUrl("/Tirvo_setup.exe"));
        secureUrl = Utf8Of(e2e::SecureDownloadUrl("/Tirvo_setup.exe"));
    }
};

class UninstallerRepairE2E : public UninstallerWindowE2E {
protected:
    void RunCases(const std::vector<RepairCase>& cases);
};

TEST_F(UninstallerRepairE2E, RepairStartsTheOfferedInstaller) {
    OfferedInstaller offered;
    ASSERT_FALSE(offered.bytes.empty());
    std::string upper = offered.md5;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    auto offer = [](const std::string& version, const std::string& url, const std::string& digest) {
        return e2e::UpdateOfferAnswer(version, url, digest);
    };
    RunCases({
        {"upgrade offered", true, offer("1.6.0.0", offered.plainUrl, offered.md5), kStarted, false},
        {"repair offered over https", false, offer("1.5.1.1", offered.secureUrl, offered.md5), kStarted, false},
        {"older version: repair", false, offer("1.0", offered.plainUrl, offered.md5), kStarted, false},
        {"1.10.0.0 is newer than 1.5.1.1", true, offer("1.10.0.0", offered.plainUrl, offered.md5), kStarted,
         false},
        {"upper-case MD5", true, offer("1.6.0.0", offered.plainUrl, upper), kStarted, false},
        {"no Content-Length", true, offer("1.6.0.0", offered.plainUrl, offered.md5), kStarted, true},
    });
}

TEST_F(UninstallerRepairE2E, RepairRefusesAnswersWithoutAUsableOffer) {
    Json::Value notFound;
    notFound["status"] = 404;
    notFound["body"] = "<html>not found</html>";
    Json::Value notJson;
    notJson["body"] = "<html>";
    Json::Value wrongTypes;
    wrongTypes["json"]["code"] = 200;
    wrongTypes["json"]["data"]["download_url"] = 5;
    wrongTypes["json"]["data"]["version"] = 1.6;
    wrongTypes["json"]["data"]["md5"] = std::string(32, 'a');
    RunCases({
        {"not JSON", true, notJson, kFailed, false},
        {"no offer: upgrade", true, Json::Value(), kNewest, false},
        {"no offer: repair", false, Json::Value(), kFailed, false},
        {"HTTP 404", false, notFound, kFailed, false},
        {"wrong JSON types", true, wrongTypes, kFailed, false},
    });
}

TEST_F(UninstallerRepairE2E, RepairRefusesDownloadsThatAreNotTheOffer) {
    OfferedInstaller offered;
    ASSERT_FALSE(offered.bytes.empty());
    auto offer = [](const std::string& version, const std::string& url, const std::string& digest) {
        return e2e::UpdateOfferAnswer(version, url, digest);
    };
    std::string folderUrl = offered.plainUrl.substr(0, offered.plainUrl.rfind('/'));
    RunCases({
        {"same version: upgrade", true, offer("1.5.1.1", offered.plainUrl, offered.md5), kNewest, false},
        {"MD5 mismatch", false, offer("1.6.0.0", offered.plainUrl, std::string(32, 'a')), kFailed, false},
        {"hostile file name", false, offer("1.6.0.0", folderUrl + "/x/..\\evil.exe", offered.md5), kFailed, false},
    });
}

// The folders the offered installers were downloaded into, and what the
// recording stand-in logged beside them ("update.<id>.Tirvo_setup.exe.log").
std::vector<std::wstring> DownloadFolders() { return e2e::FindInFolder(e2e::TempFolder(), L"update.*"); }
std::vector<std::wstring> DownloadedInstallerLogs() {
    return e2e::FindInFolder(e2e::TempFolder(), L"update.*.Tirvo_setup.exe.log");
}

void UninstallerRepairE2E::RunCases(const std::vector<RepairCase>& cases) {
    const LanguageRecord& chinese = *FindLanguageEntryFor(L"zh_CN", 0x0804);
    const std::wstring folder = DefaultFolder();
    const std::wstring suffix = L".Tirvo_setup.exe.log";
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        for (const std::wstring& path : DownloadFolders()) e2e::RemoveTree(path);
        e2e::RemoveTree(e2e::TempFolder() + L"\\evil.exe");
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, chinese));
        Json::Value scenario;
        if (!c.answer.isNull()) scenario["routes"]["PUT /product_url"] = c.answer;
        if (c.noContentLength) scenario["downloads"]["/Tirvo_setup.exe"]["no_content_length"] = true;
        ASSERT_TRUE(e2e::ClearRequestLog());
        ASSERT_TRUE(e2e::SetScenario(scenario.isNull() ? Json::Value(Json::objectValue) : scenario));

        HWND second = OpenSecond(folder);
        ASSERT_TRUE(second);
        POINT option = c.upgrade ? kUpdateOption : kRunOption;
        e2e::Click(second, option);
        ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::Bluish(e2e::ScreenPixel(second, option)); }));
        e2e::Click(second, kMainButton);
        HWND third = nullptr;
        if (c.shows == kStarted) {
            // The installer takes over and the uninstaller ends.
            EXPECT_TRUE(Ended());
            // Run from a folder made fresh for it, where no one else could
            // put a file of that name or a DLL beside it.
            std::vector<std::wstring> logs;
            EXPECT_TRUE(e2e::WaitUntil([&] { return !(logs = DownloadedInstallerLogs()).empty(); }));
            ASSERT_EQ(1u, logs.size());
            const std::wstring downloaded =
                logs[0].substr(0, logs[0].size() - suffix.size()) + L"\\Tirvo_setup.exe";
            std::string expected = "\"" + Utf8Of(downloaded) + "\" -updateDIR=\"" + Utf8Of(folder) +
                                   "\" -lang=\"zh-CN\" -silentInstall";
            EXPECT_EQ(std::vector<std::string>{expected}, LoggedLines(logs[0], 1));
        } else {
            third = AwaitThird();
            ASSERT_TRUE(third);
            ExpectStateText(third, chinese.Column(c.shows == kNewest ? kColAlreadyNewest : kColNetworkFailed),
                            "end text");
            EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::Whitish(e2e::ScreenPixel(third, kBarStart)); }))
                << "the bar stays";
            EXPECT_TRUE(StillRunning()) << "a failure ends the program without a word";
            e2e::Click(third, kThirdClose);
            EXPECT_TRUE(Ended());
            EXPECT_TRUE(DownloadedInstallerLogs().empty()) << "an installer ran";
            EXPECT_TRUE(DownloadFolders().empty()) << "a download was left behind";
        }
        EXPECT_FALSE(e2e::FileExists(e2e::TempFolder() + L"\\evil.exe"));
        // The check, as the service saw it.
        std::vector<e2e::ServiceRequest> checks = e2e::RequestsTo("PUT", "/product_url");
        ASSERT_EQ(1u, checks.size());
        EXPECT_EQ("{\"lang\":\"zh_CN\",\"product\":\"Tirvo\",\"sys\":\"win\",\"sys_type\":\"32\",\"version\":\"1.5.1.1\"}\n",
                  checks[0].body);
        // Repair and upgrade leave the install and report no removal.
        EXPECT_TRUE(e2e::FileExists(folder + L"\\Tirvo_Browser.exe"));
        EXPECT_TRUE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
        EXPECT_TRUE(e2e::RequestsTo("POST", "/postdata").empty());
        for (const std::wstring& path : DownloadFolders()) e2e::RemoveTree(path);
    }
}

// While the check runs, the state line says what the mode does.
TEST_F(UninstallerRepairE2E, RepairAndUpgradeNameTheirModeWhileTheyRun) {
    const LanguageRecord& chinese = *FindLanguageEntryFor(L"zh_CN", 0x0804);
    std::wstring folder = DefaultFolder();
    for (bool upgrade : {true, false}) {
        SCOPED_TRACE(upgrade ? "upgrade" : "repair");
        CleanMachine();
        ASSERT_NO_FATAL_FAILURE(LayOutInstall(folder, chinese));
        ASSERT_TRUE(e2e::ResetService());
        ASSERT_TRUE(e2e::SetScenario(std::string(R"({"routes": {"PUT /product_url": {"delay": 4, "no_answer": true}}})")));
        HWND second = OpenSecond(folder);
        ASSERT_TRUE(second);
        POINT option = upgrade ? kUpdateOption : kRunOption;
        e2e::Click(second, option);
        ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::Bluish(e2e::ScreenPixel(second, option)); }));
        e2e::Click(second, kMainButton);
        HWND third = AwaitThird();
        ASSERT_TRUE(third);
        ExpectStateText(third, chinese.Column(upgrade ? kColUpgrading : kColRepairing), "mode text");
        EXPECT_FALSE(e2e::Whitish(e2e::ScreenPixel(third, kBarStart))) << "bar";
        ExpectStateText(third, chinese.Column(kColNetworkFailed), "end text");
        e2e::Click(third, kThirdClose);
        EXPECT_TRUE(Ended());
    }
}

}  // namespace
