#pragma once
// Removing the browser: the silent removal the installer asks for, and the
// removal that the windows start after the user chose to uninstall. Both work
// on the process-wide state of uninstaller_state.h.
#include <windows.h>

#include <string>

#include "fixed_string.h"
#include "language_table.h"

// How long the browser's own setup program may take to remove itself.
constexpr DWORD kSetupWaitMs = 5000;

// True when folder may be removed whole: a full path (as the system resolves
// it: no relative part, no "." or ".." step) of an existing folder whose text
// holds the install-folder marker and which holds at least one of the
// programs an install puts there. Anything else is left in place.
bool IsOurInstallFolder(const wchar_t* folder);

// The browser's own setup program in folder, started with " --uninstall
// --force-uninstall" and given kSetupWaitMs to end; one still running then is
// terminated. Runs only for an install folder of ours. True when it ran.
bool RunBrowserSetupUninstall(const wchar_t* folder);

// The uninstall entry's six values, then the key, under root. Results ignored.
void RemoveUninstallEntry(HKEY root);
// The product key under root, then the browser's own keys under
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. Results ignored.
void RemoveProductKeys(HKEY root);

// The survey page: the product web host's uninstall page for the record's
// locale code.
std::wstring BuildSurveyAddress(const LanguageRecord& language);

// The silent removal: setup program, desktop shortcut, Start-menu folder,
// taskbar pin, install folder, registry. No progress, statistics or page.
void doUninstall();

// Receives the removal's progress (0 to 100) on the removal's thread; the
// windows hand it to their own thread and wait until it is shown.
using RemovalProgressSink = void (*)(int percent);

// The removal that the user chose: as the silent one, plus the browser's user
// data when deleteUserData is set, then the progress values 0 to 100 to sink
// (when not null), then the survey page. Returns when done.
void RunRemovalSequence(RemovalProgressSink sink);

// The worker the third window starts: RunRemovalSequence with the sink set by
// SetRemovalProgressSink, a bounded wait for the removal report, then the
// process ends with exit code 0.
void SetRemovalProgressSink(RemovalProgressSink sink);
DWORD WINAPI RemovalThread(void*);
bool StartRemovalThread();
