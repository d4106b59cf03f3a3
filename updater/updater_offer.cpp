#include "updater_offer.h"

#include "debug_log.h"
#include "file_services.h"
#include "own_temp_files.h"
#include "owner_trust.h"
#include "update_check.h"
#include "update_download.h"
#include "updater_state.h"

namespace {

// The download fills the first half of the bar; the installer the second.
void PostDownloadPercent(int percent, void*) { PostProgressToWindow(unsigned(percent) / 2); }

}  // namespace

UpdateOutcome CheckForOffer(const LanguageRecord& language) {
    UpdaterState& state = g_updater;
    UpdateOutcome outcome = CheckForUpdate(language.Column(kColLocaleCode), VersionRule::kNewerOnly, state.offer,
                                           state.address);
    if (outcome != UpdateOutcome::kOffered) return outcome;
    // The name must do for a file of the temporary folder; the download
    // itself goes into a folder of its own there.
    PathBuffer direct;
    if (!GetDownloadTargetPath(state.address, direct)) return UpdateOutcome::kBadAnswer;
    return outcome;
}

UpdateOutcome DownloadOffer() {
    DownloadControl control;
    control.progress = PostDownloadPercent;
    control.cancel = &g_updater.cancelDownload;
    if (!MakeOwnDownloadPath(g_updater.address.fileName.c_str(), IsMachineWideRun(), g_updater.installerPath)) {
        DebugLog(L"[Tirvo_updater]: no folder of its own for the download\n");
        return UpdateOutcome::kFileFailed;
    }
    UpdateOutcome outcome =
        DownloadUpdate(g_updater.address, g_updater.offer.md5.c_str(), g_updater.installerPath.c_str(), control);
    // The download's file went with its failure; its folder goes too.
    if (outcome != UpdateOutcome::kDownloaded) RemoveOwnTempFolder(g_updater.installerPath.c_str());
    return outcome;
}

bool RemoveLeftoverInstaller() {
    PathBuffer leftover;
    return !GetTempFilePath(kOfferedInstallerName, leftover) || DeleteOwnTempFile(leftover.c_str());
}

bool RemoveRunInstaller() {
    const wchar_t* path = g_updater.installerPath.c_str();
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    // Windows may hold an ended program's image a little longer (a scanner
    // reading it); the next updater's start removes what still stays.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (DeleteFileW(path) || GetLastError() == ERROR_FILE_NOT_FOUND) return RemoveOwnTempFolder(path);
        Sleep(100);
    }
    DebugLog(L"[Tirvo_updater]: the installer stays in the temporary folder: %lu\n", GetLastError());
    return false;
}
