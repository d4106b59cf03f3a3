#include "update_worker.h"

#include <algorithm>
#include <cwchar>

#include "command_line_switches.h"
#include "debug_log.h"
#include "process_services.h"
#include "progress_pipe_server.h"
#include "updater_offer.h"
#include "updater_state.h"

namespace {

// Starts the installer and waits for it to end.
void RunInstaller() {
    std::wstring line;
    if (!BuildInstallerCommand(g_updater.installerPath.c_str(), g_updater.InstallFolder.c_str(),
                               *g_updater.language, line)) {
        DebugLog(L"[Tirvo_updater]: the installer's command line does not fit\n");
        return;
    }
    StartCommandLine(nullptr, line, true);
}

}  // namespace

bool BuildInstallerCommand(const wchar_t* installerPath, const wchar_t* installFolder,
                           const LanguageRecord& language, std::wstring& out) {
    FixedWString<20> shortCode;
    const wchar_t* code = language.Column(kColShortCode);
    shortCode.assign(code, std::min<size_t>(wcslen(code), shortCode.capacity()));
    CommandLineSwitches arguments(L"");
    if (!arguments.AddSwitchValue(L"updateDIR", installFolder) ||
        !arguments.AddSwitchValue(L"lang", shortCode.c_str()))
        return false;
    return BuildProcessCommandLine(installerPath, arguments.GetText(), out);
}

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
        DeleteFileW(g_updater.installerPath.c_str());
        ExitProcess(0);
    }
    // Ready before the installer's first report.
    if (!StartProgressPipe()) DebugLog(L"[Tirvo_updater]: no progress pipe: the bar stays at the download's end\n");
    RunInstaller();
    ExitProcess(0);
}
