#pragma once
// File and folder operations of the install and removal sequences. Paths
// are joined in 260-character buffers; a join that would not fit fails.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "fixed_string.h"

// folder, "\" (unless folder already ends in one) and name. False when the
// path would not fit.
bool JoinPath(const wchar_t* folder, const wchar_t* name, PathBuffer& out);

// "." and "..", which a folder listing gives besides its items.
bool IsDotEntry(const wchar_t* name);

// Appends the names of the items at the top of folder (no "." or "..").
// False when the folder cannot be listed whole.
bool ListFolderItems(const wchar_t* folder, std::vector<std::wstring>& names);

// The same with each item's attributes as the listing gives them.
struct ListedItem {
    std::wstring name;
    unsigned long attributes;
};
bool ListFolderItems(const wchar_t* folder, std::vector<ListedItem>& items);

// Sets or clears the delete disposition of a file opened with DELETE access:
// set, the file goes when its last handle closes, however the process ends;
// cleared again before that, it stays. False when the system refuses (a
// running program's image, say). Through ntdll, which has it on every Windows
// (SetFileInformationByHandle came with Vista).
bool SetDeleteOnClose(HANDLE file, bool on);

// Renames the item that handle holds (opened with DELETE access) to the full
// path to, never replacing anything there: the item renamed is the one held,
// whatever was put in place of its name meanwhile, and its own holder is no
// sharing conflict. Through ntdll, which has it on every Windows. False, with
// the system's error as the thread's last error, when it was not renamed.
bool RenameHeldItem(HANDLE item, const wchar_t* to);

// What is at path: anything, a folder, a file (not a folder).
bool PathExists(const wchar_t* path);
bool IsFolder(const wchar_t* path);
bool IsFile(const wchar_t* path);

// A virus scanner, the search indexer or Explorer reading an icon holds a
// file open for a moment: an attempt refused for a sharing or lock conflict
// or as access denied (its last error) is tried again, for up to 5 s in all.
// False when it did not succeed, with the last try's error as the thread's
// last error.
bool WaitingOutBriefHold(const std::function<bool()>& attempt);

// Renames from to to on the same volume; nothing at to is replaced; a brief
// hold is waited out (WaitingOutBriefHold).
bool RenameWaitingOutBriefHold(const wchar_t* from, const wchar_t* to);

// Clears the file's attributes and deletes it; the system's error text goes
// to the debugger output on failure. True when the file was deleted.
bool DeleteFileForce(const wchar_t* path);

// Removes the folder and everything in it, going on past entries that
// cannot be removed; read-only folders too. A junction or symbolic link
// inside is removed as a link: what it points to is never entered, even when
// it took a folder's place during the walk (see tree_walk.h). 1 when the
// folder was walked, 0 when the path is null, empty, missing, too long, a
// file, or cannot be listed.
int DeleteDirectoryTree(const wchar_t* path);

class HeldItem;

// Deletes everything inside the folder that folder holds (tree_walk.h), as
// DeleteDirectoryTree does (a link inside goes as a link, never entered),
// and then the folder itself through its hold, known by its identity
// (HeldItem::Delete): held meanwhile, it cannot be renamed aside for another
// folder to take its name. lastName, when given, is an item at its top that
// goes only once everything else has (a mark that tells the folder as ours).
// True when the folder is gone; otherwise it stays held while it is still
// the folder held.
bool DeleteHeldTree(HeldItem& folder, const wchar_t* lastName = nullptr);

// A link in a name the product gives its own file or folder (its desktop
// shortcut, its Start-menu folder) was put there by someone else: neither it
// nor what it leads to is the product's. Under Wine a host link to a file
// reads as a plain file, and only the path its handle stands for gives it
// away (HeldItem::OpenItem): each item is held through its own folder.
// True when something is at path and, held so, it is a link (or cannot be
// held at all).
bool IsLinkItself(const wchar_t* path);
// Deletes the file at path only when it is a plain file, through its hold.
// True when nothing is left at path.
bool DeleteNamedFile(const wchar_t* path);
// Deletes the folder tree at path only when it is a real folder, through its
// hold (DeleteHeldTree). True when nothing is left at path.
bool DeleteNamedFolderTree(const wchar_t* path);

// The temporary folder as the system gives it (ending in "\\"). False when
// it is unknown or longer than a path buffer.
bool GetTempFolder(PathBuffer& out);

// The temporary folder joined with name. False when the temporary folder is
// unknown or the join does not fit.
bool GetTempFilePath(const wchar_t* name, PathBuffer& out);

// Writes folder\conf.json: {, CRLF, "key":"value" (value in the ANSI code
// page), CRLF, }. False when the content would pass 260 bytes or the file
// cannot be written.
bool WriteConfJson(const wchar_t* folder, const wchar_t* value, const char* key);

// The file name of a path without its folder and extension: the stem starts
// after the last backslash (else the last slash) and ends at the last "."
// after that start. False when it does not fit.
bool GetFileStem(const wchar_t* path, PathBuffer& out);

// The program's own file stem. False when the module path cannot be read
// whole.
bool GetOwnModuleStem(PathBuffer& out);
// The program's own full path. False when it does not fit.
bool GetOwnModulePath(PathBuffer& out);

// The folder part of a full path: everything before its last backslash.
// False when the path holds no backslash or the folder does not fit.
bool FolderOfPath(const wchar_t* path, PathBuffer& folder);
