#pragma once
// The updater's use of the shared update check and download: what counts as
// an offer here, and where the offered installer goes.
#include "language_table.h"
#include "update_outcome.h"

// The file name the product's service gives its installer, under which
// earlier versions of the updater downloaded it into the temporary folder
// itself; this one downloads into a folder of its own.
constexpr wchar_t kOfferedInstallerName[] = L"Tirvo_win.exe";

// Asks the product web host for the installer of this product in the
// language's locale. kOffered when the answer offers a newer version with a
// usable address; the offer is then kept in g_updater.
UpdateOutcome CheckForOffer(const LanguageRecord& language);

// Downloads the offer, under the address's file name in a folder made fresh
// for it (MakeOwnDownloadPath; the installer path), with progress 0-50
// posted to the window, stopping when the window asks. kDownloaded only when
// the whole file arrived and its MD5 digest is the offered one; on any other
// outcome nothing of it stays.
UpdateOutcome DownloadOffer();

// Deletes an installer an earlier version's update left in the temporary
// folder itself (one that was still held when that update ended), only when
// no standard user owns it: any user may make a file of that name there. An
// installer still running from there cannot be deleted and stays. False when
// one of ours is there and stays. Leftover download folders go with the
// programs' other temporary files (ClearLeftTempFiles).
bool RemoveLeftoverInstaller();

// Deletes the downloaded installer and its folder once it has ended, giving
// the system a moment to let go of its image. False when it is still there.
bool RemoveRunInstaller();
