#pragma once
// The updater's use of the shared update check and download: what counts as
// an offer here, and where the offered installer goes.
#include "language_table.h"
#include "update_outcome.h"

// The file name the product's service gives its installer, and so the one the
// updater downloads it to in the temporary folder.
constexpr wchar_t kOfferedInstallerName[] = L"Tirvo_win.exe";

// Asks the product web host for the installer of this product in the
// language's locale. kOffered when the answer offers a newer version with a
// usable address; the offer is then kept in g_updater (the installer path
// included, and any old file there removed).
UpdateOutcome CheckForOffer(const LanguageRecord& language);

// Downloads the offer to the installer path with progress 0-50 posted to the
// window, stopping when the window asks. kDownloaded only when the whole
// file arrived and its MD5 digest is the offered one.
UpdateOutcome DownloadOffer();

// Deletes an installer an earlier update left in the temporary folder (one
// that was still held when that update ended). An installer still running
// from there cannot be deleted and stays. False when one is there and stays.
bool RemoveLeftoverInstaller();

// Deletes the downloaded installer once it has ended, giving the system a
// moment to let go of its image. False when it is still there.
bool RemoveRunInstaller();
