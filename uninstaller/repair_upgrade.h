#pragma once
// Repair and upgrade: the uninstaller asks the product web host for the
// current installer, downloads it into the temporary folder, checks its
// digest and starts it silently over the install folder.
#include <windows.h>

// How a repair or upgrade ended, as the third window shows it.
enum class RepairEnd {
    kInstallerStarted,  // the checked installer runs: the uninstaller ends
    kAlreadyNewest,     // upgrade only: nothing newer than this version is offered
    kNoOffer,           // the service offers no installer
    kNetworkFailed,     // no answer, or the download did not complete
    kBadAnswer,         // an answer that is not a usable offer
    kDigestMismatch,    // the downloaded file is not the offered one
    kNotStarted,        // the checked installer could not be started
};

// The language column of the text the third window shows for end in mode;
// 0 for kInstallerStarted, which shows the mode's completion text.
int RepairEndTextColumn(RepairEnd end);

// The worker the third window starts in the modes upgrade and repair: the
// progress and the end go to the third window; once the installer runs, the
// process ends.
DWORD WINAPI RepairOrUpgradeThread(void*);
bool StartRepairThread();
