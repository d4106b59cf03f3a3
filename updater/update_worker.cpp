#include "update_worker.h"

#include "debug_log.h"
#include "installer_hand_off.h"
#include "language_table.h"
#include "process_services.h"
#include "progress_pipe_server.h"
#include "updater_offer.h"
#include "updater_state.h"

namespace {

// Starts the installer and waits for it to end.
void RunInstaller() {
    std::wstring arguments, line;
    if (!BuildInstallerHandOffArguments(g_updater.InstallFolder.c_str(), Column(kColShortCode),
                                        HandOffMode::kShowUpdate, arguments) ||
        !BuildProcessCommandLine(g_updater.installerPath.c_str(), arguments.c_str(), line)) {
        DebugLog(L"[Tirvo_updater]: the installer's command line does not fit\n");
        return;
    }
    if (!StartCommandLine(nullptr, line, true)) DebugLog(L"[Tirvo_updater]: the installer did not start\n");
}

}  // namespace

DWORD WINAPI UpdateWorker(void*) {
    UpdateOutcome downloaded = DownloadOffer();
    if (downloaded != UpdateOutcome::kDownloaded) {
        DebugLog(L"[Tirvo_updater]: the offered installer was not downloaded: %d\n", int(downloaded));
        ExitProcess(0);
    }
    // The window closed after the last chunk was in: it is gone, and so is
    // the installer nobody will run.
    if (g_updater.cancelDownload ||
        InterlockedCompareExchange(&g_updater.phase, kPhaseInstalling, kPhaseDownloading) != kPhaseDownloading) {
        RemoveRunInstaller();
        ExitProcess(0);
    }
    // Ready before the installer's first report.
    if (!StartProgressPipe()) DebugLog(L"[Tirvo_updater]: no progress pipe: the bar stays at the download's end\n");
    RunInstaller();
    // The installer is the size of the whole browser: it does not stay once
    // the update has ended, whether or not it ran.
    RemoveRunInstaller();
    ExitProcess(0);
}
