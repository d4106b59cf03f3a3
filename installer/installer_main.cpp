// The installer program: reads its switches, settles the install folder and
// the mode, unpacks its skin and the browser archive into the temporary
// folder, then installs: at once (update and silent installs) or when its
// window asks for it. The windows report back through one small interface
// (installer_window_events.h); they call nothing here.
#include <windows.h>

#include "command_line_switches.h"
#include "debug_log.h"
#include "default_install_folder.h"
#include "file_services.h"
#include "frame_window.h"
#include "install_folder.h"
#include "install_sequence.h"
#include "install_statistics.h"
#include "install_warn_window.h"
#include "installer_state.h"
#include "language_table.h"
#include "os_version.h"
#include "own_temp_files.h"
#include "owner_trust.h"
#include "paint_manager.h"
#include "process_services.h"
#include "resource_file.h"
#include "skin_package.h"
#include "system_library.h"
#include "tls_preload.h"
#include "window_session.h"

namespace {

// Resource ids of type "zip": the skin archive and the browser archive.
const int kSkinResourceId = 103;
const int kBrowserArchiveResourceId = 107;

// Exit codes: 0 installed (or nothing was asked for), 1 not installed.
const int kExitInstalled = 0;
const int kExitNotInstalled = 1;

LONG g_quitDone = 0;

// Writes the browser archive resource to this process's copy in the
// temporary folder and holds it. False when the copy cannot be made or held:
// an archive that others could change must not be installed from. A missing
// resource writes nothing (the extraction then fails).
bool init7z() {
    if (!FindResourceW(nullptr, MAKEINTRESOURCEW(kBrowserArchiveResourceId), L"zip")) {
        DebugLog(L"[Tirvo_setup]: no browser archive among the resources\n");
        return true;
    }
    HeldTempFile& copy = BrowserArchiveCopy();
    if (!copy.Prepare()) {
        DebugLog(L"[Tirvo_setup]: no place for the browser archive's copy\n");
        return false;
    }
    if (!WriteResourceToFile(nullptr, L"zip", kBrowserArchiveResourceId, copy.WriteHandle())) {
        DebugLog(L"[Tirvo_setup]: writing the browser archive's copy failed\n");
        return false;
    }
    if (!copy.Hold()) {
        DebugLog(L"[Tirvo_setup]: the browser archive's copy is not held\n");
        return false;
    }
    return true;
}

// Frees the skin archive and asks the statistics worker to stop (once), then
// posts the quit message for the calling thread (every call). Any thread.
void QuitInstaller() {
    if (InterlockedExchange(&g_quitDone, 1) == 0) {
        ProgramSkin().Release();
        RequestStatisticsStop();
    }
    PostQuitMessage(0);
}

// The statistics post of a completed install gets a short grace to go out
// before the process ends with it.
void GiveStatisticsPostItsGrace() {
    if (!WaitForStatisticsWorker()) DebugLog(L"[Tirvo_setup]: the statistics post did not finish in time\n");
}

// Runs the install on this thread and ends the run.
int InstallOnThisThread() {
    bool installed = RunInstallSequence();
    if (installed) GiveStatisticsPostItsGrace();
    QuitInstaller();
    return installed ? kExitInstalled : kExitNotInstalled;
}

// The install worker of the window modes. After an install it hides the
// window that started it (the warning window when the user chose to install
// over an earlier one, else the main window), quits and ends the process with
// exit code 0; after a failed install it ends the process with exit code 1
// and leaves the window as it was.
DWORD WINAPI InstallThreadProc(void*) {
    bool installed = RunInstallSequence();
    if (installed) {
        HWND window = g_installer.CoverChosen ? g_installer.warningWindow : g_installer.mainWindow;
        if (window) ShowWindow(window, SW_HIDE);
        GiveStatisticsPostItsGrace();
        QuitInstaller();
    }
    ExitProcess(installed ? kExitInstalled : kExitNotInstalled);
}

HANDLE StartInstallWorker() { return CreateThread(nullptr, 0, InstallThreadProc, nullptr, 0, nullptr); }

}  // namespace

static int InstallerMain(HINSTANCE instance, HINSTANCE, const wchar_t* commandLine, int) {
    InstallerState& state = g_installer;
    // Decided once, before this thread impersonates the console user.
    state.IsAdmin = IsMachineWideRun();

    CommandLineSwitches switches(commandLine);
    state.SilentMode = switches.HasSwitch(L"silentInstall");
    state.NetSilent = switches.HasSwitch(L"netSilent");

    state.osCode = GetWindowsVersionCode();
    if (state.osCode >= kWinServer2003) ImpersonateConsoleUser();
    GetOwnModuleStem(state.ownStem);
    SetProgramLanguage(GetLanguageRecord(g_langId_zh_CN));
    if (!ProgramLanguage()) return kExitNotInstalled;
    const wchar_t* folderName = Column(kColFolderName);

    if (!GetTempFolder(state.tempFolder)) return kExitNotInstalled;
    const wchar_t* temp = state.tempFolder.c_str();
    SetCurrentDirectoryW(temp);
    ClearLeftTempFiles();

    ProgramSkin().Load(nullptr, kSkinResourceId);
    // Whatever road leaves here, the payload copy does not stay behind.
    struct ArchiveCopyRemoval {
        ~ArchiveCopyRemoval() { RemoveBrowserArchive(); }
    } archiveCopy;
    if (!init7z()) return kExitNotInstalled;
    // The inner "Resource.zip" goes to the temporary folder, where the windows
    // read their layouts and images from.
    if (!ProgramSkin().ExtractResourceZip()) return kExitNotInstalled;
    ProgramSkin().UseExtractedResources(instance);

    if (switches.HasSwitch(L"update") && FindEarlierInstallFolder(folderName, state.InstallFolder)) {
        state.UpdateMode = true;
        // An update goes over the install its entry names. Where that install
        // is gone (its folder, too, or the folder now holds only the user's
        // things), it installs anew, into the default folder.
        InstallFolderState found = ReadInstallFolderState(state.InstallFolder.c_str());
        if (found != InstallFolderState::kOurs && found != InstallFolderState::kEmpty) {
            if (found == InstallFolderState::kTaken)
                DebugLog(L"[Tirvo_setup]: %s is no install of ours: not updated\n", state.InstallFolder.c_str());
            state.InstallFolder.clear();
        }
    }
    if (switches.HasSwitch(L"netInstallDIR")) {
        state.NetInstallMode = true;
        std::wstring value = switches.GetSwitchValue(L"netInstallDIR");
        switch (NetInstallFolder(value.c_str(), state.InstallFolder)) {
        case NetInstallValue::kFolder:
            break;
        case NetInstallValue::kNoSuchFolder:
            DebugLog(L"[Tirvo_setup]: -netInstallDIR names no existing folder (%s): installing as without it\n",
                     value.c_str());
            break;
        case NetInstallValue::kUnusable:
            DebugLog(L"[Tirvo_setup]: -netInstallDIR names no folder that can be used: \"%s\"\n", value.c_str());
            return kExitNotInstalled;
        }
    }
    // The default folder is checked as any other, where the install starts:
    // the window then asks for another folder, a silent install ends.
    if (state.InstallFolder.empty() && !DefaultInstallFolder(state.IsAdmin, folderName, state.InstallFolder))
        return kExitNotInstalled;

    // Before the statistics worker's requests run beside the install's process starts.
    if (!PreloadTlsLibraries()) DebugLog(L"[Tirvo_setup]: the TLS libraries did not load\n");
    InstallerWindowSession session(StartInstallWorker, QuitInstaller, ProgramSkin().IsOpen());
    if (state.UpdateMode) {
        CreateMainWindow(false, session);
        return InstallOnThisThread();
    }
    HKEY earlier = nullptr;
    bool haveEarlier = RegOpenKeyExW(HKEY_CURRENT_USER, kBrowserUninstallKey, 0, KEY_READ, &earlier) == ERROR_SUCCESS;
    if (haveEarlier) RegCloseKey(earlier);
    if (haveEarlier) {
        state.WarningWindowMode = true;
        CreateWarningWindow(!state.SilentMode, session);
    } else {
        state.MainWindowMode = true;
        CreateMainWindow(!state.SilentMode, session);
    }
    if (state.SilentMode) return InstallOnThisThread();
    // A window that could not be made leaves nothing to wait for, and nothing
    // was installed.
    if (!state.mainWindow && !state.warningWindow) {
        QuitInstaller();
        return kExitNotInstalled;
    }
    SkinUI::CWindowManagerUI::RunMessageLoop();
    QuitInstaller();
    return session.ExitCodeAfterLoop();
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR, int show) {
    LoadLibrariesFromTheSystemFolderOnly();
    // The wide command line keeps folder names of any script on every code page.
    return InstallerMain(instance, previous, SkipProgramName(GetCommandLineW()), show);
}
