#pragma once
// What an install leaves beside and inside its folder when it cannot finish
// tidying up: the earlier install it kept aside ("<folder>.earlier", see the
// installer's earlier_install.h), the staging folder it unpacks into and the
// holding folders (holding_folder.h).
// A file that something still holds keeps them for a while; the next updater
// or installer that starts clears them, and a removal takes them with the
// install folder. An install under way holds the install lock: nothing of
// its folder is cleared meanwhile, as its kept install is its way back.
#include <windows.h>

#include "fixed_string.h"
#include "install_lock.h"

// The kept install of folder: "<folder>.earlier", or when a leftover of that
// name cannot go yet, "<folder>.earlier.2" to "<folder>.earlier.9". Only
// these names, beside a folder whose last part is the browser's folder name,
// are kept installs.
constexpr int kKeptInstallNames = 9;
// The name of the given number (1 to kKeptInstallNames). False when folder is
// not a browser folder or the name does not fit.
bool KeptInstallName(const wchar_t* folder, int number, PathBuffer& out);
// The first of those names that is free. False when none is.
bool FreeKeptInstallName(const wchar_t* folder, PathBuffer& out);

// The staging folder of an install folder: the folder's path followed by
// ".staging", or for a drive's root a "~tirvo.staging" folder inside it.
// False when it does not fit.
bool StagingFolderFor(const wchar_t* folder, PathBuffer& out);

// Clears the kept installs and the staging folder beside folder (only beside
// a folder whose last part is the browser's folder name) and, when folder is
// an install of ours, its holding folders; what cannot go now is marked for deletion at
// the next restart when markWhatStays. Does nothing while another process
// installs there. True when nothing of it is left.
bool ClearInstallLeftovers(const wchar_t* folder, bool markWhatStays);
