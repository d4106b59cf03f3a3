#pragma once
// Repair and upgrade: the uninstaller asks the product web host for the
// current installer, downloads it into the temporary folder, checks its
// digest and starts it silently over the install folder.
#include <windows.h>

#include <string>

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

// The arguments the downloaded installer is started with: the install
// folder as "updateDIR", the language's short code (at most 19 characters)
// as "lang", and "silentInstall". False when they do not fit.
bool BuildInstallerHandOffArguments(const wchar_t* installFolder, const wchar_t* shortCode, std::wstring& arguments);

// The worker the third window starts in the modes upgrade and repair: the
// progress and the end go to the third window; once the installer runs, the
// process ends. On any failure the window stays with its text.
DWORD WINAPI RepairOrUpgradeThread(void*);
bool StartRepairThread();
