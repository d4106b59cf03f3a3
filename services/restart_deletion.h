#pragma once
// Deletions the system carries out when it next starts (the Session
// Manager's "PendingFileRenameOperations"). What a running program or an
// open file keeps from going now is marked there; an install that puts its
// files where marked ones were takes those marks back first, or that start
// would delete the new install.
#include <string>
#include <vector>

// Marks the folder and everything left in it (or a single file) for deletion
// at the next restart. Files come before the folders that hold them, as the
// system deletes in the order marked; a link is marked as a link. Marking
// needs the right to write HKEY_LOCAL_MACHINE. True when every item was
// marked.
bool MarkTreeForDeletionAtRestart(const wchar_t* path);

// operations: the value's strings in pairs, a path ("\??\" before it) and
// its new name, empty for a deletion. The same pairs, in the same order,
// without the deletions of folder itself and of anything inside it.
// Renames are someone else's and stay. A drive's root or a relative folder
// takes nothing away.
std::vector<std::wstring> WithoutRestartDeletionsIn(const std::vector<std::wstring>& operations,
                                                    const wchar_t* folder);

// Takes back the marks of folder and of what is inside it, only for a folder
// the product names (its last part is the browser's folder name, it is
// one of the product's leftover names, install_leftovers.h, or it is named
// as the desktop helper's folder, browser_places.h): another
// program's marks elsewhere are never touched. The value is flushed
// (g_flushRegistryKey, registry_services.h) before this returns. Marks
// another program adds meanwhile stay: the value is read again just before it
// is written and written only when unchanged since it was judged. True when
// none were there (or folder is not the browser's) or they are gone, on disk;
// false when the value could not be read, written or flushed (only an
// administrator may write it), or kept changing: the marks are then as they
// were.
bool ForgetRestartDeletionsIn(const wchar_t* folder);

// Called after each read of the marks by ForgetRestartDeletionsIn, before
// anything is written (a testing seam: another program writes meanwhile).
extern void (*g_restartMarksRead)();
