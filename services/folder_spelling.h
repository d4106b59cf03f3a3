#pragma once
// One spelling of a folder: the full path of the folder Windows opens for
// the text. A folder reaches the programs typed by a user, picked in a
// dialog, on a command line and from the uninstall entry; the pieces that
// compare it with restart marks, running programs' paths, the entry, kept
// installs and lock names see the same folder only when it is written one way:
//   - blanks around it dropped;
//   - "/" read as "\";
//   - a "\\?\" prefix removed ("\\?\UNC\server\share" read as "\\server\share");
//   - repeated separators collapsed (a network path keeps its leading "\\");
//   - "." and ".." steps taken (never above the drive's root or the share);
//   - each part's trailing dots and blanks dropped, as Win32 drops them when
//     it opens the path;
//   - the drive letter in upper case; the parts that exist, down to the first
//     that does not, as the folder lists them: short 8.3 names as the long
//     ones, letters in the case they have on the disk;
//   - no trailing "\", but on a drive's root ("C:\").
// It works on files too (a program's path, a marked file).
#include <string>

#include "fixed_string.h"

// The text in that spelling. False (out untouched) for a text that names no
// full path: empty, relative ("x", "\x"), drive-relative ("C:", "C:x"), a
// server without a share, a device ("\\.\"), a part only of dots and blanks,
// a character no name can hold (wildcards, "<>|\"", a stream's ":", control
// characters), or a result too long for a path buffer.
bool NormaliseFolder(const wchar_t* text, PathBuffer& out);

// True when the last part of folder (in any spelling) is name, ignoring
// case as the file system does.
bool LastPartIs(const wchar_t* folder, const wchar_t* name);

// One comparison of folders and paths (and of names in one folder), for every
// place that asks whether two are the same: letters compare as the file
// system folds them (all of them, not only ASCII). Both sides are expected
// in the one spelling.
bool SameFolder(const wchar_t* a, const wchar_t* b);

// True when path is folder itself or lies inside it (compared as SameFolder).
bool IsFolderOrInside(const wchar_t* path, const wchar_t* folder);

// The folder in the one spelling and with every letter folded: one text per
// folder, however it was written (for names derived from a folder, such as
// its lock). Empty when the folder has no such spelling.
std::wstring FolderKey(const wchar_t* folder);

