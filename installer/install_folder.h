#pragma once
// Where the browser goes: the folder of an earlier install (from its stored
// uninstall command), a network installer's folder, or the default one.
#include "file_services.h"
#include "fixed_string.h"

// The stored uninstall command is "<folder>\Tirvo_Desktop.exe --uninstall".
constexpr wchar_t kUninstallSwitchText[] = L" --uninstall";
// Suffixes of the program path in the two kinds of uninstall entries.
constexpr wchar_t kDesktopEntrySuffix[] = L"\\Tirvo\\desktop\\Tirvo_Desktop.exe";
constexpr wchar_t kBrowserEntrySuffix[] = L"\\Tirvo浏览器\\Tirvo_Desktop.exe";

// The argument part of a full command line (as GetCommandLineW gives it): the
// program name, quoted or not, and the blanks after it are skipped.
const wchar_t* SkipProgramName(const wchar_t* commandLine);

// The program path of a stored uninstall command: the text between its
// opening double quote and the next one when it starts with a quote; else the
// text before its last " --uninstall" (ignoring case, so folders with "-" in
// their names survive), and without that switch the text before the first
// "-". Blanks around it are dropped. False when nothing is left, a quote is
// not closed or it does not fit.
bool ProgramPathFromUninstallString(const wchar_t* value, PathBuffer& out);

// The install folder of an earlier install from a stored uninstall command:
// the program path must end in suffix (ignoring case); what is before the
// suffix is the base folder, and the result is that base, "\" and folderName.
// False when the command does not have that form.
bool InstallFolderFromUninstallString(const wchar_t* value, const wchar_t* suffix, const wchar_t* folderName,
                                      PathBuffer& out);

// Update mode's folder: the first uninstall entry (desktop helper under
// HKEY_LOCAL_MACHINE, then HKEY_CURRENT_USER; the browser's under
// HKEY_CURRENT_USER, then HKEY_LOCAL_MACHINE) whose command gives a folder;
// an entry that gives none passes the search on to the next place.
bool FindEarlierInstallFolder(const wchar_t* folderName, PathBuffer& out);

// A network installer's folder: value followed directly by folderName (the
// value is expected to end in "\").
bool NetInstallFolder(const wchar_t* value, const wchar_t* folderName, PathBuffer& out);

// The folder that the warning window's "install over it" uses: the folder of
// the stored uninstall command's program path (read as
// ProgramPathFromUninstallString reads it, so quoted and unquoted commands
// alike), with its final "\". False when that program is not
// "Tirvo_Desktop.exe" (ignoring case) or no folder is before it.
bool CoverFolderFromUninstallString(const wchar_t* value, PathBuffer& out);

// A folder the user typed: accepted when it names an existing folder or one
// that can be created here. False for an empty text, a text longer than a
// path buffer, an existing file, or a folder that cannot be made.
bool AcceptCustomInstallFolder(const wchar_t* typed, PathBuffer& out);
