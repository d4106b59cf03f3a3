#include "updater_offer.h"

#include "debug_log.h"
#include "file_services.h"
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
    if (!GetDownloadTargetPath(state.address, state.installerPath)) return UpdateOutcome::kBadAnswer;
    DeleteFileForce(state.installerPath.c_str());
    return outcome;
}

UpdateOutcome DownloadOffer() {
    DownloadControl control;
    control.progress = PostDownloadPercent;
    control.cancel = &g_updater.cancelDownload;
    return DownloadUpdate(g_updater.address, g_updater.offer.md5.c_str(), g_updater.installerPath.c_str(), control);
}

bool RemoveLeftoverInstaller() {
    PathBuffer leftover;
    if (!GetTempFilePath(kOfferedInstallerName, leftover) || !IsFile(leftover.c_str())) return true;
    return DeleteFileForce(leftover.c_str());
}

bool RemoveRunInstaller() {
    const wchar_t* path = g_updater.installerPath.c_str();
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    // Windows may hold an ended program's image a little longer (a scanner
    // reading it); the next updater's start removes what still stays.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (DeleteFileW(path) || GetLastError() == ERROR_FILE_NOT_FOUND) return true;
        Sleep(100);
    }
    DebugLog(L"[Tirvo_updater]: the installer stays in the temporary folder: %lu\n", GetLastError());
    return false;
}
