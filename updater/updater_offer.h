#pragma once
// The updater's use of the shared update check and download: what counts as
// an offer here, and where the offered installer goes.
#include "language_table.h"
#include "update_outcome.h"

// Asks the product web host for the installer of this product in the
// language's locale. kOffered when the answer offers a newer version with a
// usable address; the offer is then kept in g_updater (the installer path
// included, and any old file there removed).
UpdateOutcome CheckForOffer(const LanguageRecord& language);

// Downloads the offer to the installer path with progress 0-50 posted to the
// window, stopping when the window asks. kDownloaded only when the whole
// file arrived and its MD5 digest is the offered one.
UpdateOutcome DownloadOffer();
