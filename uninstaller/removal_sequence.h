#pragma once
// Removing the browser: the silent removal the installer asks for, and the
// removal that the windows start after the user chose to uninstall. Both work
// on the process-wide state of uninstaller_state.h.
#include <windows.h>

#include <string>

#include "browser_places.h"
#include "fixed_string.h"
#include "language_table.h"

// How long the browser's own setup program may take to remove itself.
constexpr DWORD kSetupWaitMs = 5000;

// The browser's own setup program in folder, started with " --uninstall
// --force-uninstall" and given kSetupWaitMs to end; one still running then is
// terminated. Runs only in an install folder judged ours and held
// (our_install.h). True when it ran.
class JudgedInstall;
bool RunBrowserSetupUninstall(const JudgedInstall& install);

// The uninstall entry's six values, then the key, under root. Results ignored.
void RemoveUninstallEntry(HKEY root);
// The product key under root, then the browser's own keys under
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. Results ignored.
void RemoveProductKeys(HKEY root);

// The survey page: the product web host's uninstall page for the record's
// locale code.
std::wstring BuildSurveyAddress(const LanguageRecord& language);

// How a removal ended. The uninstall entry and the product key go only with
// the install folder: while the folder stays, Windows still lists the browser
// and the user can remove it again.
enum class RemovalEnd {
    kRemoved,        // the install folder is gone, and the registry entries with it
    kNotOurInstall,  // the folder given is not an install of ours: nothing was removed
    kFilesLeft,      // something the removal could not end holds a file: the folder stays
    kStopped,        // the silent road found no desktop or Start menu: nothing after it was done
    kInstallRuns,    // an install of the folder held its lock all kRemovalLockWaitMs: nothing was removed
};

// How long a removal waits for an install under way in its folder (which
// holds the folder's install lock) to end. An install waits as long for one.
constexpr DWORD kRemovalLockWaitMs = 60000;

// Both removals hold the folder's install lock from start to end (or run
// under the lock of the install that started them, see install_lock.h).
//
// The silent removal: programs running from the install folder ended, setup
// program, desktop shortcut, Start-menu folder, taskbar pin, install folder,
// then the registry when the folder went. No progress, statistics or page.
// What is left is not marked for deletion at restart: the installer that asks
// for this removal installs anew, maybe into the same folder.
void doUninstall();

// Receives the removal's progress (0 to 100) on the removal's thread; the
// windows hand it to their own thread and wait until it is shown.
using RemovalProgressSink = void (*)(int percent);

// The removal that the user chose: as the silent one, then the browser's
// user data when deleteUserData is set, the progress values 0 to 100 to sink
// (when not null) and the survey page. When the folder stays, what is left of
// it is marked for deletion at the next restart, and the user data, the
// progress and the page are left out.
RemovalEnd RunRemovalSequence(RemovalProgressSink sink);

// The worker the third window starts: RunRemovalSequence with the sink set by
// SetRemovalProgressSink and a bounded wait for the removal report. After a
// removal the process ends with exit code 0; after one that left the folder,
// the end goes to the sink set by SetRemovalEndSink and the window decides.
void SetRemovalProgressSink(RemovalProgressSink sink);
using RemovalEndSink = void (*)(RemovalEnd end);
void SetRemovalEndSink(RemovalEndSink sink);
DWORD WINAPI RemovalThread(void*);
bool StartRemovalThread();

// Test seam: called with the install folder, once judged ours, at the steps
// of its removal: "judged" (right after the check), "emptying" (its programs
// ended and its setup program run, its contents about to go) and "emptied"
// (only the folder itself left to go); and by the second window with
// "judged to end the browser", before it ends the browser of the install.
extern void (*g_removalStep)(const wchar_t* folder, const wchar_t* step);
