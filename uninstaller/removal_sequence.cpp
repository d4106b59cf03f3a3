#include "removal_sequence.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <string>

#include "command_line_switches.h"
#include "debug_log.h"
#include "file_services.h"
#include "http_request.h"
#include "os_version.h"
#include "process_services.h"
#include "product_identity.h"
#include "registry_value.h"
#include "shell_folder.h"
#include "shell_services.h"
#include "shortcuts.h"
#include "uninstall_statistics.h"
#include "uninstaller_state.h"

namespace {

// The programs an install of ours puts into its folder.
const wchar_t* const kInstalledPrograms[] = {L"uninstall.exe", L"Tirvo_Desktop.exe", L"Tirvo_Browser.exe"};

const wchar_t* const kUninstallEntryValues[] = {L"UninstallString", L"DisplayIcon", L"DisplayName",
                                                L"DisplayVersion",  L"Publisher",   L"URLInfoAbout"};

// Sub-keys first, so the parent can go when nothing else is below it.
const wchar_t* const kBrowserKeys[] = {L"SOFTWARE\\Tirvo_Browser\\_NumAccounts",
                                       L"SOFTWARE\\Tirvo_Browser\\_NumSignedIn", L"SOFTWARE\\Tirvo_Browser"};

RemovalProgressSink g_progressSink = nullptr;

const wchar_t* Column(int n) { return g_uninstaller.language->Column(n); }

bool IsFolder(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// True when name names one item directly inside a folder: not empty, no
// separator, drive or stream colon, and not ending in a dot or blank (the
// system drops those, so ".", ".." or "..." would name the folder itself or
// its parent). Joined to the desktop or the Start menu, anything else would
// remove that folder or a place outside it.
bool IsPlainItemName(const wchar_t* name) {
    if (!name || !*name) return false;
    wchar_t last = name[wcslen(name) - 1];
    if (last == L'.' || last == L' ') return false;
    return wcspbrk(name, L"\\/:") == nullptr;
}

// The folder text without a trailing backslash (a drive root keeps its own).
std::wstring WithoutTrailingBackslash(const wchar_t* folder) {
    std::wstring text(folder);
    while (text.size() > 3 && text.back() == L'\\') text.pop_back();
    return text;
}

// The steps both removals share before the registry: setup program, desktop
// shortcut, Start-menu folder, taskbar pin, install folder. stopEarly: the
// silent removal ends (false) at a desktop or Start-menu folder it cannot
// find; the chosen removal skips that step.
bool RemoveProgramsAndShortcuts(bool stopEarly) {
    const wchar_t* folder = g_uninstaller.InstallFolder.c_str();
    // Decided before the setup program runs: it may take the programs away.
    bool removeFolder = IsOurInstallFolder(folder);
    if (removeFolder) RunBrowserSetupUninstall(folder);

    PathBuffer desktop, link;
    if (GetShellFolderPath(g_uninstaller.IsAdmin ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY, desktop)) {
        if (IsPlainItemName(Column(kColBrowserShortcut)) && link.assign(desktop.c_str()) &&
            link.appendPath(Column(kColBrowserShortcut)) && IsFile(link.c_str()))
            DeleteFileForce(link.c_str());
    } else if (stopEarly) {
        return false;
    }

    PathBuffer startMenu, menuFolder;
    if (GetShellFolderPath(CSIDL_STARTMENU, startMenu)) {
        if (IsPlainItemName(Column(kColFolderName)) && menuFolder.assign(startMenu.c_str()) &&
            menuFolder.appendPath(Column(kColFolderName)))
            DeleteDirectoryTree(menuFolder.c_str());
    } else if (stopEarly) {
        return false;
    }

    int osCode = GetWindowsVersionCode();
    PathBuffer pinned;
    if (osCode >= 4 && osCode != 7 && pinned.assign(folder) && pinned.append(L'\\') &&
        pinned.append(Column(kColBrowserShortcut)))
        unpinShortcut(pinned.c_str());

    if (removeFolder) {
        DeleteDirectoryTree(folder);
    } else {
        DebugLog(L"[Tirvo_uninstall]: %s is not an install folder of ours: left in place\n", folder);
    }
    return true;
}

void RemoveRegistry() {
    RemoveUninstallEntry(HKEY_CURRENT_USER);
    RemoveProductKeys(HKEY_CURRENT_USER);
}

}  // namespace

bool IsOurInstallFolder(const wchar_t* folder) {
    if (!folder || !*folder || !wcsstr(folder, kInstallFolderMarker)) return false;
    std::wstring given = WithoutTrailingBackslash(folder);
    wchar_t full[MAX_PATH + 1] = {};
    DWORD length = GetFullPathNameW(given.c_str(), MAX_PATH + 1, full, nullptr);
    if (length == 0 || length > MAX_PATH) return false;
    // A relative path, or one with "." or ".." steps, would name another folder
    // than the text shows.
    if (_wcsicmp(WithoutTrailingBackslash(full).c_str(), given.c_str()) != 0) return false;
    if (given.size() <= 3 || !IsFolder(given.c_str())) return false;  // never a drive root
    for (const wchar_t* program : kInstalledPrograms) {
        PathBuffer path;
        if (path.assign(given.c_str()) && path.appendPath(program) && IsFile(path.c_str())) return true;
    }
    return false;
}

bool RunBrowserSetupUninstall(const wchar_t* folder) {
    if (!IsOurInstallFolder(folder)) return false;
    PathBuffer setup;
    if (!setup.assign(folder) || !setup.appendPath(L"setup.exe")) return false;
    CommandLineSwitches arguments(L"");
    arguments.AddSwitch(L"-uninstall");
    arguments.AddSwitch(L"-force-uninstall");
    std::wstring line;
    if (!BuildProcessCommandLine(setup.c_str(), arguments.GetText(), line)) return false;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(setup.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        LogLastError();
        return false;
    }
    CloseHandle(process.hThread);
    // Only the setup program started here is ended when it overstays, never
    // another program's of the same file name.
    if (WaitForSingleObject(process.hProcess, kSetupWaitMs) == WAIT_TIMEOUT) {
        DebugLog(L"[Tirvo_uninstall]: setup.exe did not end in time\n");
        TerminateProcess(process.hProcess, 0);
        WaitForSingleObject(process.hProcess, kSetupWaitMs);
    }
    CloseHandle(process.hProcess);
    return true;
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
    if (RemoveProgramsAndShortcuts(true)) RemoveRegistry();
}

void RunRemovalSequence(RemovalProgressSink sink) {
    RemoveProgramsAndShortcuts(false);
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
    OpenUrl(BuildSurveyAddress(*g_uninstaller.language).c_str());
}

void SetRemovalProgressSink(RemovalProgressSink sink) { g_progressSink = sink; }

DWORD WINAPI RemovalThread(void*) {
    RunRemovalSequence(g_progressSink);
    // The removal report, started beside the removal, gets a short grace to
    // go out before the process ends with it.
    if (!WaitForUninstallStatistics())
        DebugLog(L"[Tirvo_uninstall]: the statistics post did not finish in time\n");
    ExitProcess(0);
}

bool StartRemovalThread() {
    HANDLE thread = CreateThread(nullptr, 0, RemovalThread, nullptr, 0, nullptr);
    if (!thread) return false;
    CloseHandle(thread);
    return true;
}
