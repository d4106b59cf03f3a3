#pragma once
// The install itself, once the folder and the mode are settled: earlier
// installs removed, the browser unpacked, its configuration, shortcuts,
// taskbar pin and registry entries written, its setup program and the browser
// started.
#include <cstdint>

#include "fixed_string.h"
#include "language_table.h"
#include "own_temp_files.h"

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

// True for the install folder this run placed the browser in (by its
// identity), while it still holds the programs of an install: judged by the
// run, it is not walked again (our_install.h).
bool IsPlacedInstall(const wchar_t* folder);

// The browser archive's copy in the temporary folder, this process's own
// ("browser.<process id>.7z"): two installers at once never share one. It is
// written at its Path() and held (see HeldTempFile).
HeldTempFile& BrowserArchiveCopy();
// Its path; false before it is prepared.
bool BrowserArchivePath(PathBuffer& out);
// Removes that copy: it is the whole payload and is left behind on no road,
// installed, failed, cancelled or ended from outside.
void RemoveBrowserArchive();

// The browser program: install folder + "\Tirvo_Browser.exe".
bool BuildBrowserExePath(PathBuffer& out);

// "UILanguage" of the product key = the record's column 3. False when the
// key could not be made or the value written.
bool SaveUILanguage(const LanguageRecord& language);

// The browser's uninstall entry with its six values. False when the key could
// not be made or a value written (the others are written all the same).
bool generateUninstallInfo(const wchar_t* uninstallCommand, const wchar_t* browserExePath);

// The extraction's progress: to the updater's pipe in update mode, to the
// main window in main-window mode, nowhere otherwise.
void OnExtractProgress(uint32_t done, uint32_t total);

// Test seam: called with the earlier install's folder, another than the
// install folder, the moment it is judged an install of ours, and with the
// earlier desktop helper's folder the moment it is judged the helper's.
extern void (*g_earlierInstallJudged)(const wchar_t* folder);
