#include "removal_sequence.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <string>
#include <vector>

#include "command_line_switches.h"
#include "debug_log.h"
#include "file_services.h"
#include "folder_spelling.h"
#include "http_request.h"
#include "install_leftovers.h"
#include "install_lock.h"
#include "os_version.h"
#include "our_install.h"
#include "process_kill.h"
#include "process_services.h"
#include "product_identity.h"
#include "registry_value.h"
#include "restart_deletion.h"
#include "shell_folder.h"
#include "shell_services.h"
#include "shortcuts.h"
#include "uninstall_statistics.h"
#include "uninstaller_state.h"

void (*g_removalStep)(const wchar_t* folder, const wchar_t* step) = nullptr;

namespace {

RemovalProgressSink g_progressSink = nullptr;
RemovalEndSink g_endSink = nullptr;

// The programs that tell the folder as an install of ours, two of them the
// ones the kept uninstall entry runs (the desktop helper, which starts a copy
// of the uninstaller): they go last, and only once nothing else is left, so
// that a removal that cannot finish leaves an install of ours that can be
// removed again from Windows, now or after the restart that clears the rest.
bool IsLastToGo(const wchar_t* name) {
    for (const wchar_t* program : kInstallPrograms)
        if (SameFolder(name, program)) return true;
    return false;
}

// Calls visit with the full path of each item at the top of folder but the
// programs that go last, until it returns false. False when folder cannot be
// listed or visit stopped the walk.
template <class Visit>
bool ForEachItemButTheLast(const wchar_t* folder, Visit visit) {
    std::vector<std::wstring> names;
    if (!ListFolderItems(folder, names)) return false;
    for (const std::wstring& name : names) {
        PathBuffer path;
        if (IsLastToGo(name.c_str())) continue;
        if (!JoinPath(folder, name.c_str(), path) || !visit(path.c_str())) return false;
    }
    return true;
}

// The programs that tell an install of ours go together or not at all: with
// some of them gone the folder would be no install of ours, and a removal
// tried again from the entry would remove nothing. Each is held alone first
// (nothing else may open, run or map it meanwhile); only once all are held is
// each set to go as its hold closes, and should the system refuse one, those
// set are cleared again. True when none is left.
bool RemoveInstallPrograms(const wchar_t* folder) {
    const size_t kPrograms = sizeof kInstallPrograms / sizeof *kInstallPrograms;
    HANDLE held[kPrograms];
    bool all = true;
    for (size_t i = 0; i < kPrograms; ++i) {
        held[i] = INVALID_HANDLE_VALUE;
        PathBuffer path;
        if (!JoinPath(folder, kInstallPrograms[i], path)) {
            all = false;
            continue;
        }
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;  // gone already
        // A read-only file refuses to go; a link's attributes could reach its target.
        if ((attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        held[i] = CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (held[i] == INVALID_HANDLE_VALUE) {
            DebugLog(L"[Tirvo_uninstall]: %s is in use: the programs stay\n", path.c_str());
            all = false;
        }
    }
    bool set[kPrograms] = {};
    for (size_t i = 0; all && i < kPrograms; ++i)
        if (held[i] != INVALID_HANDLE_VALUE) all = set[i] = SetDeleteOnClose(held[i], true);
    for (size_t i = 0; i < kPrograms; ++i) {
        // A mark that will not clear takes its program as the hold closes:
        // the removal stops there, its entry kept, and says so.
        if (!all && set[i] && !SetDeleteOnClose(held[i], false))
            DebugLog(L"[Tirvo_uninstall]: the delete mark on %s could not be taken back: error %lu\n",
                     kInstallPrograms[i], GetLastError());
        if (held[i] != INVALID_HANDLE_VALUE) CloseHandle(held[i]);
    }
    return all;
}

// Removes the install folder that install holds, the programs that tell it
// last. Its contents go while the hold stands: nobody can rename it aside
// and put another folder in its name meanwhile. While the rest goes, each
// program is held open without leave to delete it. The folder itself goes
// through the hold, known by its identity (HeldItem::Delete). True once
// nothing is left in the folder (an empty folder that cannot go yet, still
// the one held, is marked for the next restart).
bool RemoveInstallFolder(JudgedInstall& install) {
    const wchar_t* folder = install.path();
    const size_t kPrograms = sizeof kInstallPrograms / sizeof *kInstallPrograms;
    HANDLE held[kPrograms];
    for (size_t i = 0; i < kPrograms; ++i) {
        PathBuffer path;
        held[i] = INVALID_HANDLE_VALUE;
        if (JoinPath(folder, kInstallPrograms[i], path))
            held[i] = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    // The folder itself stays: the hold refuses its deletion by name.
    DeleteDirectoryTree(folder);
    for (HANDLE handle : held)
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    bool onlyTheLastLeft = ForEachItemButTheLast(folder, [](const wchar_t*) { return false; });
    if (!onlyTheLastLeft) return false;
    // An uninstaller started from the folder cannot go while it runs: all
    // four stay.
    PathBuffer uninstaller, own, ownSpelled;
    if (!JoinPath(folder, kUninstallProgram, uninstaller)) return false;
    if (GetOwnModulePath(own) && NormaliseFolder(own.c_str(), ownSpelled) &&
        SameFolder(ownSpelled.c_str(), uninstaller.c_str()))
        return false;
    if (!RemoveInstallPrograms(folder)) return false;
    if (g_removalStep) g_removalStep(folder, L"emptied");
    if (install.hold().Delete()) return true;
    // Held again only when the folder in that name is still the one judged:
    // another put there in the moment between gets nothing, and the removal
    // says it did not finish.
    if (!install.IsOurs()) {
        if (!PathExists(folder)) return true;
        DebugLog(L"[Tirvo_uninstall]: %s is no longer the folder judged: left alone\n", folder);
        return false;
    }
    // Nothing is left in it, and the kept entry could run nothing: the empty
    // folder (some other program's current folder) goes at the next restart.
    MarkTreeForDeletionAtRestart(folder);
    return true;
}

// Marks what a failed removal left for deletion at the next restart, but
// the programs that go last. True when every item was marked.
bool MarkLeftoversForRestart(const wchar_t* folder) {
    bool allMarked = true;
    ForEachItemButTheLast(folder, [&](const wchar_t* path) {
        if (!MarkTreeForDeletionAtRestart(path)) allMarked = false;
        return true;
    });
    return allMarked;
}

// The steps both removals share before the registry: programs running from
// the install folder, setup program, desktop shortcut, Start-menu folder,
// taskbar pin, install folder. stopEarly: the silent removal ends at a
// desktop or Start-menu folder it cannot find; the chosen removal skips that
// step, and marks what it could not remove of the folder for deletion at the
// next restart.
RemovalEnd RemoveProgramsAndShortcuts(bool stopEarly) {
    const wchar_t* folder = g_uninstaller.InstallFolder.c_str();
    // Decided before the setup program runs: it may take the programs away.
    // Without an install of ours nothing goes: the entry still names the
    // install, which can then be removed from it. Judged once, and held
    // while its programs are ended and its setup program runs.
    JudgedInstall install;
    if (!install.Judge(folder)) {
        DebugLog(L"[Tirvo_uninstall]: %s is not an install folder of ours: nothing removed\n", folder);
        return RemovalEnd::kNotOurInstall;
    }
    if (g_removalStep) g_removalStep(install.path(), L"judged");
    // A program running from the folder holds its file, and the folder with it.
    // The processes that started this one wait for it and are spared.
    if (!TerminateProcessesInFolder(folder, SparedStarters::kEvery))
        DebugLog(L"[Tirvo_uninstall]: a program in %s could not be ended\n", folder);
    RunBrowserSetupUninstall(install);

    // The silent road stops where the shell knows no desktop or Start menu;
    // a name that is not one item in them only skips that item.
    const LanguageRecord& language = *ProgramLanguage();
    PathBuffer shellFolder, link, menuFolder;
    if (!GetShellFolderPath(DesktopFolderId(g_uninstaller.IsAdmin), shellFolder) && stopEarly)
        return RemovalEnd::kStopped;
    // A link in either name is someone else's: it stays, and nothing it
    // leads to is touched.
    if (DesktopLinkPath(g_uninstaller.IsAdmin, language, link)) DeleteNamedFile(link.c_str());
    if (!GetShellFolderPath(CSIDL_STARTMENU, shellFolder) && stopEarly) return RemovalEnd::kStopped;
    if (StartMenuFolderPath(language, menuFolder)) DeleteNamedFolderTree(menuFolder.c_str());

    int osCode = GetWindowsVersionCode();
    PathBuffer pinned;
    if (osCode >= kWin7 && osCode != kWin10 && pinned.assign(folder) && pinned.append(L'\\') &&
        pinned.append(Column(kColBrowserShortcut)))
        unpinShortcut(pinned.c_str());

    // Held to its deletion, and while what a removal that cannot finish
    // leaves is marked: only the folder judged is marked.
    if (g_removalStep) g_removalStep(install.path(), L"emptying");
    bool removed = RemoveInstallFolder(install);
    if (!removed && !stopEarly && install.IsOurs() && !MarkLeftoversForRestart(install.path()))
        DebugLog(L"[Tirvo_uninstall]: what is left could not be marked for deletion at restart\n");
    install.Release();
    // What an install kept aside beside the folder goes with it, but on the
    // silent road: an installer asked for that removal, and its kept install
    // and staging folder are its way back, even once it has ended halfway.
    if (!stopEarly) ClearEveryLeftover(folder, true);
    if (removed) return RemovalEnd::kRemoved;
    DebugLog(L"[Tirvo_uninstall]: %s could not be removed whole\n", folder);
    return RemovalEnd::kFilesLeft;
}

// Holds the folder's install lock for the removal, waiting for an install
// under way to end; the earlier uninstaller that an install starts runs under
// its starter's hold instead (that install waits for it). False when neither:
// nothing may then be removed.
bool HoldInstallLock(InstallLock& lock) {
    if (lock.HeldByStarter() || lock.Take(kRemovalLockWaitMs)) return true;
    DebugLog(L"[Tirvo_uninstall]: an install of %s still runs: nothing removed\n",
             g_uninstaller.InstallFolder.c_str());
    return false;
}

// The uninstall entry and the product key belong to the install the entry
// names: the removal of another folder of ours (a copy, an older install
// elsewhere) leaves them to that install, which can still be removed from
// Windows.
bool EntryBelongsTo(const wchar_t* folder) {
    PathBuffer spelled, named;
    if (!NormaliseFolder(folder, spelled)) return false;
    switch (FolderOfUninstallEntry(named)) {
    case EntryFolder::kNoEntry:
        return true;
    case EntryFolder::kNamed:
        return SameFolder(named.c_str(), spelled.c_str());
    default:
        return false;
    }
}

void RemoveRegistry() {
    if (!EntryBelongsTo(g_uninstaller.InstallFolder.c_str())) {
        DebugLog(L"[Tirvo_uninstall]: the uninstall entry names another install: it stays\n");
        return;
    }
    RemoveUninstallEntry(HKEY_CURRENT_USER);
    RemoveProductKeys(HKEY_CURRENT_USER);
}

}  // namespace

bool RunBrowserSetupUninstall(const JudgedInstall& install) {
    if (!install.IsOurs()) return false;
    PathBuffer setup;
    if (!JoinPath(install.path(), kSetupProgram, setup)) return false;
    CommandLineSwitches arguments(L"");
    arguments.AddSwitch(L"-uninstall");
    arguments.AddSwitch(L"-force-uninstall");
    std::wstring line;
    if (!BuildProcessCommandLine(setup.c_str(), arguments.GetText(), line)) return false;
    // A setup program that overstays is ended: the removal goes on.
    ProcessStart how;
    how.waitMs = kSetupWaitMs;
    return StartCommandLine(setup.c_str(), line, how);
}

void RemoveUninstallEntry(HKEY root) {
    for (const wchar_t* name : kUninstallEntryValues) DeleteRegistryValue(root, kBrowserUninstallKey, name);
    RegDeleteKeyW(root, kBrowserUninstallKey);
}

void RemoveProductKeys(HKEY root) {
    RegDeleteKeyW(root, kProductKey);
    const HKEY browserRoots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    for (HKEY browserRoot : browserRoots)
        for (const wchar_t* key : kBrowserKeys) RegDeleteKeyW(browserRoot, key);
}

std::wstring BuildSurveyAddress(const LanguageRecord& language) {
    // With its scheme the shell opens the page whatever the host is called;
    // without one it guesses a web address only for hosts beginning "www.".
    std::wstring address = L"http://";
    address += kProductWebHost;
    address += L"/index.php?m=Home&c=Index&a=uninstall&language=";
    address += language.Column(kColLocaleCode);
    return address;
}

void doUninstall() {
    // Without a folder nothing is removed, and there is no lock to hold.
    InstallLock lock(g_uninstaller.InstallFolder.c_str());
    if (!g_uninstaller.InstallFolder.empty() && !HoldInstallLock(lock)) return;
    if (RemoveProgramsAndShortcuts(true) == RemovalEnd::kRemoved) RemoveRegistry();
}

RemovalEnd RunRemovalSequence(RemovalProgressSink sink) {
    InstallLock lock(g_uninstaller.InstallFolder.c_str());
    if (!g_uninstaller.InstallFolder.empty() && !HoldInstallLock(lock)) return RemovalEnd::kInstallRuns;
    RemovalEnd end = RemoveProgramsAndShortcuts(false);
    if (end != RemovalEnd::kRemoved) return end;
    if (g_uninstaller.deleteUserData) {
        PathBuffer data;
        if (GetShellFolderPath(CSIDL_LOCAL_APPDATA, data) && data.appendPath(L"Tirvo"))
            DeleteDirectoryTree(data.c_str());
    }
    RemoveRegistry();
    // A short animation of the window's bar once the work is done.
    for (int percent = 0; sink && percent <= 100; ++percent) {
        sink(percent);
        Sleep(5);
    }
    OpenUrl(BuildSurveyAddress(*ProgramLanguage()).c_str());
    return end;
}

void SetRemovalProgressSink(RemovalProgressSink sink) { g_progressSink = sink; }
void SetRemovalEndSink(RemovalEndSink sink) { g_endSink = sink; }

DWORD WINAPI RemovalThread(void*) {
    RemovalEnd end = RunRemovalSequence(g_progressSink);
    // A removal that could not finish is shown at once; the window then stays
    // until the user closes it.
    if (end != RemovalEnd::kRemoved && g_endSink) g_endSink(end);
    // The removal report, started beside the removal, gets a short grace to
    // go out before the process ends with it.
    if (!WaitForUninstallStatistics())
        DebugLog(L"[Tirvo_uninstall]: the statistics post did not finish in time\n");
    if (end == RemovalEnd::kRemoved || !g_endSink) ExitProcess(0);
    return 0;
}

bool StartRemovalThread() {
    HANDLE thread = CreateThread(nullptr, 0, RemovalThread, nullptr, 0, nullptr);
    if (!thread) return false;
    CloseHandle(thread);
    return true;
}
