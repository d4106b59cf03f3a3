#pragma once
// The updater's process-wide state: written by the entry before the window
// opens (the offer from the update check), read by the window, the update
// worker and the pipe reader. The worker and the reader reach the window only
// by posting kDownloadProgressMessage to it.
#include <windows.h>

#include <atomic>

#include "download_address.h"
#include "fixed_string.h"
#include "program_language.h"
#include "update_check.h"

// What the worker is doing: the window lets the user cancel only a download.
enum UpdatePhase : LONG {
    kPhaseOffer = 0,        // the window shows the offer; no worker yet
    kPhaseDownloading = 1,  // the worker downloads and checks the installer
    kPhaseInstalling = 2,   // the downloaded installer runs; the process ends with it
    kPhaseCancelled = 3,    // the window closed during the download: no installer may start
};

struct UpdaterState {
    PathBuffer InstallFolder;                  // "installDIR", or this build's own folder rule

    // The offer, from the update check's answer.
    UpdateCheckAnswer offer;    // version (shown in the window), address, MD5
    DownloadAddress address;    // where the installer comes from
    // The address's plain file name in the download's own folder (made by
    // the worker as it starts the download; empty before).
    PathBuffer installerPath;

    HWND window = nullptr;                   // set once the window exists
    std::atomic<bool> cancelDownload{false}; // set by the window, read by the download before every read
    // Moved on only by compare-and-swap: the window's close and the worker's
    // start of the installer cannot both win.
    volatile LONG phase = kPhaseOffer;
};

extern UpdaterState g_updater;


// The private message that carries one progress value (wParam) from the
// worker or the pipe reader to the window, which turns it into a
// "download_progress" notification on its own thread.
constexpr UINT kDownloadProgressMessage = WM_APP + 0x102;

// Posts value to the window (not waiting); nothing when there is no window.
void PostProgressToWindow(unsigned value);
