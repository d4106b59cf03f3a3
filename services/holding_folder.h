#pragma once
// Holding folders: an update moves each earlier item it replaces into a
// folder "old<hex>.tmp" inside the install folder, because the file of a
// running program (the updater that started the update) can be moved but not
// deleted. Whatever still runs from there keeps its folder only until it
// ends: the folder is marked to go at the next restart, and the next updater
// or installer that starts removes it at once.
#include "fixed_string.h"

// The prefix GetTempFileNameW gives a holding folder's name; one to four
// hexadecimal digits and ".tmp" follow.
constexpr wchar_t kHoldingFolderPrefix[] = L"old";

// True for a name of exactly that form. A listing's pattern "old*.tmp" also
// finds "old photos.tmp", and short 8.3 names of longer ones
// ("oldies.tmpx"): only the long name, in this form, is one of ours.
bool IsHoldingFolderName(const wchar_t* name);

// A new, empty holding folder of a unique name inside folder. False when
// none could be made.
bool MakeHoldingFolder(const wchar_t* folder, PathBuffer& holding);

// Deletes the folder tree; what cannot go now (a program running from it, a
// file held open) is marked for deletion at the next restart when
// markWhatStays. Once the tree is gone, the restart marks on it and on what
// was in it are taken back (for the product's leftover names only, see
// ForgetRestartDeletionsIn). True when the tree is gone.
bool DeleteTreeNowOrAtRestart(const wchar_t* tree, bool markWhatStays = true);

// DeleteTreeNowOrAtRestart for every holding folder of folder, and only when
// folder is an install of ours (IsOurInstallFolder): elsewhere such a name
// is someone else's. Each goes through its own hold, taken through the held
// install folder before it is judged (DeleteHeldTree): never a link, nor
// anything put in its name after its check. An empty file of such a name, as a holding folder's
// making ended before the folder leaves, goes too. The folder is judged (a
// walk of the whole install) only when it holds such a name.
void RemoveHoldingFolders(const wchar_t* folder, bool markWhatStays = true);
// True when folder holds an item of a holding folder's name.
bool HasHoldingFolderNames(const wchar_t* folder);
// The same in the folder install holds, judged ours (our_install.h): no walk.
class JudgedInstall;
void RemoveHoldingFolders(const JudgedInstall& install, bool markWhatStays = true);
