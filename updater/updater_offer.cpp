#include "updater_offer.h"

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
