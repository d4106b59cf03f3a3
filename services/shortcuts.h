#pragma once
// Shell links (.lnk files) and the Start menu's pinned list.

// Creates (or replaces) the shell link file linkPath pointing at target,
// with its working folder, description and icon (index 0). COM is
// initialised on the calling thread for the call. A failed save is tried
// once more after deleting whatever it left. True when the link was set up
// and saved.
bool createShortcut(const wchar_t* target, const wchar_t* workingFolder, const wchar_t* description,
                    const wchar_t* iconFile, const wchar_t* linkPath);

// Removes the shortcut file at path from the Start menu's pinned list.
// True when the shell removed it; false where the system has no such list.
bool unpinShortcut(const wchar_t* path);
