#pragma once
// The updater's process-wide state: written by the entry before the window
// opens (the offer from the update check), read by the window, the update
// worker and the pipe reader. The worker and the reader reach the window only
// by posting kDownloadProgressMessage to it.
#include <windows.h>

#include <string>

#include "fixed_string.h"
#include "language_table.h"

// This build is the "_cn" edition: its registry names are those of
// product_identity.h.
constexpr bool IsInternationalEdition() { return false; }

// What the worker is doing: the window lets the user cancel only a download.
enum UpdatePhase : LONG {
    kPhaseOffer = 0,        // the window shows the offer; no worker yet
    kPhaseDownloading = 1,  // the worker downloads and checks the installer
    kPhaseInstalling = 2,   // the downloaded installer runs; the process ends with it
};

struct UpdaterState {
    PathBuffer InstallFolder;                  // "installDIR", or this build's own folder rule
    const LanguageRecord* language = nullptr;  // never null once the entry chose it
    PathBuffer tempFolder;                     // ends in "\"

    // The offer, from the update check's answer.
    std::string offeredVersion;  // shown in the window
    std::string expectedMd5;     // lower-case hex
    std::string host;
    int port = -1;               // 0 or less: the scheme's default
    std::string path;            // from the host on, query included
    std::string fileName;        // a plain file name: no folder part
    PathBuffer installerPath;    // tempFolder followed by fileName

    HWND window = nullptr;              // set once the window exists
    volatile LONG cancelDownload = 0;   // set by the window, read by the worker between chunks
    volatile LONG phase = kPhaseOffer;  // written by the worker and the window
};

extern UpdaterState g_updater;

// The private message that carries one progress value (wParam) from the
// worker or the pipe reader to the window, which turns it into a
// "download_progress" notification on its own thread.
constexpr UINT kDownloadProgressMessage = WM_APP + 0x102;

// Posts value to the window (not waiting); nothing when there is no window.
void PostProgressToWindow(unsigned value);
