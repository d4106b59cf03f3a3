#pragma once
// One spelling of a folder. A folder reaches the programs typed by a user,
// picked in a dialog, on a command line and from the uninstall entry; the
// pieces that compare it with restart marks, running programs' paths and the
// entry see the same folder only when it is written one way:
//   - blanks around it dropped;
//   - "/" read as "\";
//   - a "\\?\" prefix removed ("\\?\UNC\server\share" read as "\\server\share");
//   - repeated separators collapsed (a network path keeps its leading "\\");
//   - no trailing "\", but on a drive's root ("C:\").
#include <string>

#include "fixed_string.h"

// The folder text in that spelling. False for a text that is empty once
// normalised, or too long for a path buffer (out untouched).
bool NormaliseFolder(const wchar_t* text, PathBuffer& out);

// True when the last part of folder (in any spelling) is name, ignoring
// case as the file system does.
bool LastPartIs(const wchar_t* folder, const wchar_t* name);

// One comparison of folders and paths, for every place that asks whether two
// are the same: letters compare as the file system folds them (all of them,
// not only ASCII). Both sides are expected in the one spelling.
bool SameFolder(const wchar_t* a, const wchar_t* b);

// True when path is folder itself or lies inside it (compared as SameFolder).
bool IsFolderOrInside(const wchar_t* path, const wchar_t* folder);

// The folder in the one spelling and with every letter folded: one text per
// folder, however it was written (for names derived from a folder, such as
// its lock). Empty when the folder has no such spelling.
std::wstring FolderKey(const wchar_t* folder);

