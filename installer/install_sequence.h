#pragma once
// The install itself, once the folder and the mode are settled: earlier
// installs removed, the browser unpacked, its configuration, shortcuts,
// taskbar pin and registry entries written, its setup program and the browser
// started.
#include <cstdint>

#include "fixed_string.h"
#include "language_table.h"

// "Publisher" and "URLInfoAbout" of the uninstall entry.
constexpr wchar_t kPublisherName[] = L"Tirvo Software Co., Ltd.";
constexpr wchar_t kPublisherUrl[] = L"https://www.tirvo-browser.com/";

// Runs the whole sequence on the calling thread. True when every step that
// can fail it succeeded. The browser is unpacked once, into a staging folder
// beside the install folder, before any earlier install is removed: an
// archive that does not unpack whole, lacks the programs the sequence starts
// and registers, or an install folder that cannot be created or written,
// stops it with the earlier install as it was and no staging folder left.
bool RunInstallSequence();

// The browser archive's copy in the temporary folder: "browser.7z".
bool BrowserArchivePath(PathBuffer& out);
// Removes that copy when it is there: it is the whole payload and is left
// behind on no road, installed, failed or cancelled.
void RemoveBrowserArchive();

// The browser program: install folder + "\Tirvo_Browser.exe".
bool BuildBrowserExePath(PathBuffer& out);

// "UILanguage" of the product key = the record's column 3.
void SaveUILanguage(const LanguageRecord& language);

// The browser's uninstall entry with its six values.
void generateUninstallInfo(const wchar_t* uninstallCommand, const wchar_t* browserExePath);

// The extraction's progress: to the updater's pipe in update mode, to the
// main window in main-window mode, nowhere otherwise.
void OnExtractProgress(uint32_t done, uint32_t total);
