#pragma once
// Where the browser goes: the folder of an earlier install (from its stored
// uninstall command), a network installer's folder, or the default one.
#include "browser_places.h"
#include "file_services.h"
#include "fixed_string.h"
#include "tree_walk.h"

// Suffixes of the program path in the two kinds of uninstall entries.
constexpr wchar_t kDesktopEntrySuffix[] = L"\\Tirvo\\desktop\\Tirvo_Desktop.exe";
constexpr wchar_t kBrowserEntrySuffix[] = L"\\Tirvo浏览器\\Tirvo_Desktop.exe";

// The argument part of a full command line (as GetCommandLineW gives it): the
// program name, quoted or not, and the blanks after it are skipped.
const wchar_t* SkipProgramName(const wchar_t* commandLine);

// The install folder of an earlier install from a stored uninstall command:
// the program path must end in suffix (ignoring case); what is before the
// suffix is the base folder, and the result is that base (in the one
// spelling, folder_spelling.h), "\" and folderName.
// False when the command does not have that form.
bool InstallFolderFromUninstallString(const wchar_t* value, const wchar_t* suffix, const wchar_t* folderName,
                                      PathBuffer& out);

// Update mode's folder: the first uninstall entry (desktop helper under
// HKEY_LOCAL_MACHINE, then HKEY_CURRENT_USER; the browser's under
// HKEY_CURRENT_USER, then HKEY_LOCAL_MACHINE) whose command gives a folder;
// an entry that gives none passes the search on to the next place.
bool FindEarlierInstallFolder(const wchar_t* folderName, PathBuffer& out);

// What an install finds in the folder it is to go into. It puts its files
// over whatever is there, and its removal deletes the whole folder: only a
// folder with nothing in it, or an install of ours, may take it.
enum class InstallFolderState {
    kAbsent,  // not there yet: the install makes it
    kEmpty,   // an existing folder with nothing in it
    kOurs,    // an install of ours (IsOurInstallFolder: all four of its
              // programs), whatever else it holds
    kTaken,   // anything else: the user's folder (even one holding some of
              // our programs' names), a file or a link of that name, a
              // folder that cannot be read, or on a machine-wide run a folder
              // owned by a user or holding anything a user owns, or one below
              // a folder a user owns (owner_trust.h)
};
InstallFolderState ReadInstallFolderState(const wchar_t* folder);

// The one rule every road to an install folder goes through (typed, picked,
// a network installer's, the default, an update's, the earlier install's):
// true unless the folder is taken.
bool MayInstallInto(const wchar_t* folder);

// The same rule without the walk of the tree, for an install that holds the
// folder from here and judges it whole once it has secured it (our_install.h),
// before anything in it is kept, run, replaced or deleted: the folders above,
// the folder itself (a real folder, no link), the owners of the folder and of
// the items at its top, and in it the programs of an install or nothing at
// all. held: the folder, held from here when it is there; nothing otherwise.
bool MayInstallIntoHeld(const wchar_t* folder, HeldItem& held);

// A network installer's value (-netInstallDIR).
enum class NetInstallValue {
    kFolder,        // out: the browser's folder (BrowserFolderIn) in the existing folder named
    kNoSuchFolder,  // a full path of a folder that does not exist: the install keeps its default
    kUnusable,      // empty, relative or drive-relative, too long for the browser's folder in it,
                    // a file, or not readable
};
// out is written only for kFolder.
NetInstallValue NetInstallFolder(const wchar_t* value, PathBuffer& out);

// The folder that the warning window's "install over it" uses: the folder of
// the stored uninstall command's program path (read as
// ProgramPathFromUninstallString reads it, so quoted and unquoted commands
// alike), as BrowserFolderIn gives it. False when that program is not
// "Tirvo_Desktop.exe" (ignoring case) or no folder is before it.
bool CoverFolderFromUninstallString(const wchar_t* value, PathBuffer& out);

// A folder the user typed: accepted when it is a full path and names an
// existing folder or one that can be created here; the browser then goes into
// its folder there, as BrowserFolderIn gives it (as for a picked folder).
// False for an empty, relative or drive-relative text, a text longer than a
// path buffer, an existing file, a folder that cannot be made, or a browser's
// folder there that may not be installed into (MayInstallInto).
bool AcceptCustomInstallFolder(const wchar_t* typed, PathBuffer& out);
