#pragma once
// Repair and upgrade: the uninstaller asks the product web host for the
// current installer, downloads it into the temporary folder, checks its
// digest and starts it silently over the install folder.
#include <windows.h>

#include "update_outcome.h"

// How a repair or upgrade ended, as the third window shows it.
enum class RepairEnd {
    kInstallerStarted,  // the checked installer runs: the mode's completion text, then the uninstaller ends
    kAlreadyNewest,     // upgrade: nothing newer than the installed version is offered
    kFailed,            // no usable offer, a failed or foreign download, or an installer that did not start
};

// What the window shows for how the check or the download ended (anything
// but kOffered and kDownloaded, which go on): for an upgrade, an answer
// without an offer or with an older version means the browser is the newest.
RepairEnd RepairEndFor(UpdateOutcome outcome, bool upgrade);

// The language column of the text shown for end; 0 for kInstallerStarted,
// which shows the mode's completion text.
int RepairEndTextColumn(RepairEnd end);

// Where the worker reports, on its own thread: the download's progress (0 to
// 100) and how it ended. A window hands each to its own thread.
struct RepairSink {
    void (*progress)(int percent) = nullptr;
    void (*end)(RepairEnd end) = nullptr;
};

// The worker of the modes upgrade and repair (its parameter is not used):
// reports through the sink given to StartRepairThread; once the installer
// runs, the process ends. On any failure it returns, and the window stays
// with its text.
DWORD WINAPI RepairOrUpgradeThread(void*);
bool StartRepairThread(const RepairSink& sink);
