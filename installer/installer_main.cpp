// The installer program: reads its switches, settles the install folder and
// the mode, unpacks its skin and the browser archive into the temporary
// folder, then installs.
#include <windows.h>
#include <shlwapi.h>

#include "installer_app.h"

#include "command_line_switches.h"
#include "debug_log.h"
#include "file_services.h"
#include "install_folder.h"
#include "install_sequence.h"
#include "install_statistics.h"
#include "installer_state.h"
#include "language_table.h"
#include "os_version.h"
#include "process_services.h"
#ifdef TIRVO_HAVE_UILIB
#include "frame_window.h"
#include "install_warn_window.h"
#include "paint_manager.h"
#include "skin_package.h"
#endif

namespace {

// Resource ids of type "zip": the skin archive and the browser archive.
const int kSkinResourceId = 103;
const int kBrowserArchiveResourceId = 107;

// How long a silent or update install waits, once done, for its statistics
// post to finish before the process ends.
const DWORD kStatisticsGraceMs = 30000;

// Exit codes: 0 installed (or nothing was asked for), 1 not installed.
const int kExitInstalled = 0;
const int kExitNotInstalled = 1;

#ifdef TIRVO_HAVE_UILIB
SkinPackage g_skin;
#endif
LONG g_quitDone = 0;

}  // namespace

void LoadSkinZipResource() {
#ifdef TIRVO_HAVE_UILIB
    g_skin.Load(nullptr, kSkinResourceId);
#endif
}

// Writes the browser archive resource to tempFolder\browser.7z. A missing
// resource writes nothing (the extraction then fails).
void init7z(const wchar_t* tempFolder) {
    PathBuffer path;
    if (!path.assign(tempFolder) || !path.appendPath(L"browser.7z")) return;
    DeleteFileForce(path.c_str());
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(kBrowserArchiveResourceId), L"zip");
    HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    DWORD size = resource ? SizeofResource(nullptr, resource) : 0;
    if (!bytes) {
        DebugLog(L"[Tirvo_setup]: no browser archive among the resources\n");
        return;
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        LogLastError();
        return;
    }
    DWORD written = 0;
    if (!WriteFile(file, bytes, size, &written, nullptr) || written != size)
        DebugLog(L"[Tirvo_setup]: writing browser.7z failed\n");
    CloseHandle(file);
}

// The inner skin archive "Resource.zip" into the temporary folder. False when
// it is there but cannot be extracted.
static bool ExtractSkinResourceZip(const wchar_t* tempFolder) {
#ifdef TIRVO_HAVE_UILIB
    return g_skin.ExtractResourceZip(tempFolder);
#else
    (void)tempFolder;
    return true;
#endif
}

bool SkinArchiveOpen() {
#ifdef TIRVO_HAVE_UILIB
    return g_skin.IsOpen();
#else
    return false;
#endif
}

void QuitInstaller() {
    if (InterlockedExchange(&g_quitDone, 1) == 0) {
#ifdef TIRVO_HAVE_UILIB
        g_skin.Release();
#endif
        RequestStatisticsStop();
    }
    PostQuitMessage(0);
}

// Runs the install on this thread and ends the run: the statistics post of a
// completed install gets its chance to go out first.
static int InstallOnThisThread() {
    bool installed = RunInstallSequence();
    if (installed && !WaitForStatisticsWorker(kStatisticsGraceMs))
        DebugLog(L"[Tirvo_setup]: the statistics post did not finish in time\n");
    QuitInstaller();
    return installed ? kExitInstalled : kExitNotInstalled;
}

DWORD WINAPI InstallThreadProc(void*) {
    bool installed = RunInstallSequence();
    if (installed) {
        HWND window = g_installer.CoverChosen ? g_installer.warningWindow : g_installer.mainWindow;
        if (window) ShowWindow(window, SW_HIDE);
        WaitForStatisticsWorker(kStatisticsGraceMs);
        QuitInstaller();
    }
    ExitProcess(installed ? kExitInstalled : kExitNotInstalled);
}

int InstallerMain(HINSTANCE instance, HINSTANCE, const wchar_t* commandLine, int) {
    InstallerState& state = g_installer;
    state.IsAdmin = CheckUserIsAdmin();
    state.baseFolderId = state.IsAdmin ? 0x23 : 0x1A;

    CommandLineSwitches switches(commandLine);
    state.SilentMode = switches.HasSwitch(L"silentInstall");
    state.NetSilent = switches.HasSwitch(L"netSilent");

    state.osCode = GetWindowsVersionCode();
    if (state.osCode >= 2) ImpersonateConsoleUser();
    GetOwnModuleStem(state.ownStem);
    state.language = GetLanguageRecord(g_langId_zh_CN);
    if (!state.language) return kExitNotInstalled;
    const wchar_t* folderName = state.language->Column(kColFolderName);

    wchar_t temp[261];
    DWORD tempLen = GetTempPathW(260, temp);
    if (tempLen == 0 || tempLen > 260) return kExitNotInstalled;
    state.tempFolder.assign(temp);
    SetCurrentDirectoryW(temp);

    LoadSkinZipResource();
    init7z(temp);
    // Whatever road leaves here, the payload copy does not stay behind.
    struct BrowserArchiveCopy {
        ~BrowserArchiveCopy() { RemoveBrowserArchive(); }
    } archiveCopy;
    if (!ExtractSkinResourceZip(temp)) return kExitNotInstalled;
#ifdef TIRVO_HAVE_UILIB
    SkinPackage::UseResourceFolder(instance, temp);
#else
    (void)instance;
#endif

    if (switches.HasSwitch(L"update") && FindEarlierInstallFolder(folderName, state.InstallFolder))
        state.UpdateMode = true;
    // An empty or relative value would name a folder below the temporary
    // folder (the current folder): such a value counts as not given.
    std::wstring netBase = switches.GetSwitchValue(L"netInstallDIR");
    if (switches.HasSwitch(L"netInstallDIR") && !netBase.empty() && !PathIsRelativeW(netBase.c_str())) {
        if (!NetInstallFolder(netBase.c_str(), folderName, state.InstallFolder)) state.InstallFolder.clear();
        state.NetInstallMode = true;
    }
    if (state.InstallFolder.empty() || !PathIsDirectoryW(state.InstallFolder.c_str())) {
        if (!DefaultInstallFolder(state.baseFolderId, folderName, state.InstallFolder)) return kExitNotInstalled;
    }

    if (state.UpdateMode) {
#ifdef TIRVO_HAVE_UILIB
        CreateMainWindow(false);
#endif
        return InstallOnThisThread();
    }
    HKEY earlier = nullptr;
    bool haveEarlier = RegOpenKeyExW(HKEY_CURRENT_USER, kBrowserUninstallKey, 0, KEY_READ, &earlier) == ERROR_SUCCESS;
    if (haveEarlier) RegCloseKey(earlier);
#ifdef TIRVO_HAVE_UILIB
    if (haveEarlier) {
        state.WarningWindowMode = true;
        CreateWarningWindow(!state.SilentMode);
    } else {
        state.MainWindowMode = true;
        CreateMainWindow(!state.SilentMode);
    }
#else
    state.WarningWindowMode = haveEarlier;
    state.MainWindowMode = !haveEarlier;
#endif
    if (state.SilentMode) return InstallOnThisThread();
#ifdef TIRVO_HAVE_UILIB
    // A window that could not be made leaves nothing to wait for, and nothing
    // was installed.
    if (!state.mainWindow && !state.warningWindow) {
        QuitInstaller();
        return kExitNotInstalled;
    }
    SkinUI::CWindowManagerUI::RunMessageLoop();
    QuitInstaller();
    // A finished install ends the process from its worker: the loop ending
    // after "yes" on the warning means the install over the earlier one never
    // started.
    return state.CoverChosen ? kExitNotInstalled : kExitInstalled;
#else
    QuitInstaller();
    return kExitInstalled;
#endif
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR, int show) {
    // The wide command line keeps folder names of any script on every code page.
    return InstallerMain(instance, previous, SkipProgramName(GetCommandLineW()), show);
}
