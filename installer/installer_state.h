#pragma once
// The installer's process-wide state: written by the entry before any worker
// starts (the window fields by the windows), read by the install sequence,
// the extraction progress and the statistics worker.
#include "product_identity.h"
#include <windows.h>

#include "fixed_string.h"
#include "program_language.h"
#include "os_version.h"

struct InstallerState {
    bool IsAdmin = false;
    bool SilentMode = false;
    bool NetSilent = false;
    int osCode = kWinOther;  // GetWindowsVersionCode
    PathBuffer ownStem;
    PathBuffer tempFolder;
    bool UpdateMode = false;
    bool NetInstallMode = false;
    PathBuffer InstallFolder;
    bool WarningWindowMode = false;
    bool MainWindowMode = false;
    bool CoverChosen = false;
    bool MakeDefaultBrowser = true;
    HWND mainWindow = nullptr;  // receives the extraction progress in main-window mode
    HWND warningWindow = nullptr;
};

extern InstallerState g_installer;


// The private message that carries the extraction percent (wParam) to the main
// window.
constexpr UINT kInstallProgressMessage = WM_APP + 0x101;

