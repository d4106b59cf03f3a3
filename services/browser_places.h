#pragma once
// The browser's places on a machine: the programs in its install folder, the
// folder's own name, its desktop link, its Start-menu folder and its
// uninstall entry. The installer makes them and keeps them aside while it
// replaces an earlier install, the uninstaller removes them: written once, so
// that a removal takes exactly what an install made, and nothing else.
#include <windows.h>

#include "fixed_string.h"
#include "language_table.h"
#include "product_identity.h"

// The programs an install puts at the top of its folder.
constexpr wchar_t kBrowserProgram[] = L"Tirvo_Browser.exe";
constexpr wchar_t kSetupProgram[] = L"setup.exe";
constexpr wchar_t kUninstallProgram[] = L"uninstall.exe";
constexpr wchar_t kDesktopHelperProgram[] = L"Tirvo_Desktop.exe";
constexpr wchar_t kPinHelperProgram[] = L"Tirvopin.exe";
// The programs that together tell an install of ours (our_install.h).
constexpr const wchar_t* kInstallPrograms[] = {kBrowserProgram, kSetupProgram, kUninstallProgram,
                                               kDesktopHelperProgram};

// The last two parts of the desktop helper's own install folder.
constexpr const wchar_t* kDesktopHelperFolder[] = {L"Tirvo", L"desktop"};
// Whether folder (in the one spelling, folder_spelling.h) is named as the
// desktop helper's install folder: its last two parts are kDesktopHelperFolder.
bool IsNamedAsDesktopHelperFolder(const wchar_t* folder);

// The uninstall entry's values, in the order they are written.
constexpr const wchar_t* kUninstallEntryValues[] = {L"UninstallString", L"DisplayIcon", L"DisplayName",
                                                    L"DisplayVersion",  L"Publisher",   L"URLInfoAbout"};
// What the entry's "UninstallString" runs: the desktop helper of the folder.
constexpr wchar_t kUninstallSwitchText[] = L" --uninstall";

// The last part of every install folder: the folder name of the installer's
// language (it always installs in Simplified Chinese), whatever language the
// uninstaller or the updater later speak.
const wchar_t* BrowserFolderName();

// The folder an install goes into when the user or a caller chose `chosen`:
// chosen itself (in the one spelling, folder_spelling.h) when its last part
// is already the browser's folder name, else that name inside it. False when
// chosen names no folder or the result does not fit.
bool BrowserFolderIn(const wchar_t* chosen, PathBuffer& out);

// The shell folder of the desktop that holds the link: every user's for an
// install for every user.
int DesktopFolderId(bool forAllUsers);
// The desktop link (on the desktop of every user when forAllUsers) and the
// Start-menu folder, named by the language's columns. False when the shell
// folder is unknown, the name is not one plain item name (it would reach
// outside the shell folder) or the path does not fit.
bool DesktopLinkPath(bool forAllUsers, const LanguageRecord& language, PathBuffer& out);
bool StartMenuFolderPath(const LanguageRecord& language, PathBuffer& out);

// folder\Tirvo_Desktop.exe --uninstall, the command the entry stores, with
// the folder in the one spelling. False when folder names none.
bool UninstallCommandFor(const wchar_t* folder, PathBuffer& out);

// The program path of a stored uninstall command: the text between its
// opening double quote and the next one when it starts with a quote; else the
// text before its last " --uninstall" (ignoring case, so folders with "-" in
// their names survive), and without that switch the text before the first
// "-". Blanks around it are dropped. False when nothing is left, a quote is
// not closed or it does not fit.
bool ProgramPathFromUninstallString(const wchar_t* value, PathBuffer& out);

// The install folder that an uninstall entry names (by default the
// browser's, under HKEY_CURRENT_USER): the folder of the program its command
// starts, in the one spelling.
enum class EntryFolder {
    kNoEntry,     // there is no entry
    kNamed,       // folder holds the folder it names
    kUnreadable,  // an entry whose command names no folder
};
EntryFolder FolderOfUninstallEntry(PathBuffer& folder, HKEY root = HKEY_CURRENT_USER,
                                   const wchar_t* key = kBrowserUninstallKey);
