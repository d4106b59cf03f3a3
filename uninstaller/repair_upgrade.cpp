#include "repair_upgrade.h"

#include <cwchar>

#include "installer_hand_off.h"
#include "language_table.h"
#include "own_temp_files.h"
#include "process_services.h"
#include "update_check.h"
#include "update_download.h"
#include "uninstaller_state.h"

namespace {

// Set before the worker starts, only read by it.
RepairSink g_sink;

void ShowDownloadProgress(int percent, void*) {
    if (g_sink.progress) g_sink.progress(percent);
}

// Check, download and start; how it ended.
RepairEnd RepairOrUpgrade(bool upgrade) {
    UpdateCheckAnswer answer;
    DownloadAddress address;
    UpdateOutcome checked =
        CheckForUpdate(Column(kColLocaleCode),
                       upgrade ? VersionRule::kNewerOnly : VersionRule::kAnyVersion, answer, address);
    if (checked != UpdateOutcome::kOffered) return RepairEndFor(checked, upgrade);
    // The installer goes into a folder made fresh for it, which it runs from
    // and outlives this program in; a later start of any of the programs
    // clears it once the installer has ended.
    PathBuffer direct, installer;
    if (!GetDownloadTargetPath(address, direct) ||
        !MakeOwnDownloadPath(address.fileName.c_str(), g_uninstaller.IsAdmin, installer))
        return RepairEnd::kFailed;
    DownloadControl control;
    control.progress = ShowDownloadProgress;
    UpdateOutcome downloaded = DownloadUpdate(address, answer.md5.c_str(), installer.c_str(), control);
    if (downloaded != UpdateOutcome::kDownloaded) {
        RemoveOwnTempFolder(installer.c_str());
        return RepairEndFor(downloaded, upgrade);
    }
    std::wstring arguments;
    if (!BuildInstallerHandOffArguments(g_uninstaller.InstallFolder.c_str(),
                                        Column(kColShortCode), HandOffMode::kSilent,
                                        arguments) ||
        !StartProcess(installer.c_str(), arguments.c_str(), false)) {
        DeleteFileW(installer.c_str());
        RemoveOwnTempFolder(installer.c_str());
        return RepairEnd::kFailed;
    }
    return RepairEnd::kInstallerStarted;
}

}  // namespace

RepairEnd RepairEndFor(UpdateOutcome outcome, bool upgrade) {
    if (upgrade && (outcome == UpdateOutcome::kNotNewer || outcome == UpdateOutcome::kNoOffer))
        return RepairEnd::kAlreadyNewest;
    return RepairEnd::kFailed;
}

int RepairEndTextColumn(RepairEnd end) {
    switch (end) {
    case RepairEnd::kInstallerStarted: return 0;
    case RepairEnd::kAlreadyNewest: return kColAlreadyNewest;
    case RepairEnd::kFailed: return kColNetworkFailed;
    }
    return kColNetworkFailed;
}

DWORD WINAPI RepairOrUpgradeThread(void*) {
    RepairEnd end = RepairOrUpgrade(g_uninstaller.UninstallMode == kModeUpgrade);
    if (g_sink.end) g_sink.end(end);
    // The installer takes over; on a failure the window stays with its text
    // until the user closes it.
    if (end == RepairEnd::kInstallerStarted) ExitProcess(0);
    return 0;
}

bool StartRepairThread(const RepairSink& sink) {
    g_sink = sink;
    HANDLE thread = CreateThread(nullptr, 0, RepairOrUpgradeThread, nullptr, 0, nullptr);
    if (!thread) return false;
    CloseHandle(thread);
    return true;
}
