#pragma once
// The updater's use of the shared update check and download: what it asks
// the product web host, what counts as an offer, and where the offered
// installer goes.
#include "language_table.h"

// Asks the product web host (verified HTTPS) for the installer of this
// product in the language's locale. True when the answer offers a newer
// version with a usable address; the offer is then kept in g_updater (the
// installer path included, and any old file there removed).
bool CheckForOffer(const LanguageRecord& language);

// Downloads the offer into the temporary folder with progress 0-50 posted to
// the window, stopping after the chunk in hand when the window asks. True
// only when the whole file arrived and its MD5 digest is the expected one.
bool DownloadOffer();
