#pragma once
// An install that never leaves half a browser behind: the payload is unpacked
// into a staging folder beside the install folder (on the same volume, so
// placing each item is a rename), and the install folder changes only once
// every file is written and checked. A failure at any point leaves the
// earlier install as it was.
#include "fixed_string.h"
#include "install_leftovers.h"  // StagingFolderName, the mark
#include "tree_walk.h"          // ItemIdentity


// Creates the staging folder of folder (StagingFolderName) with its mark
// (MakeLeftoverFolder) and the empty folder the payload goes into, files,
// inside it: that one is placed, so it is made with the install folder's
// security (folder_security.h; everyUser: a machine-wide install), so the mark never reaches the install, and
// the staging folder stays marked as ours on every road. A leftover of ours
// of an interrupted run is removed first when an install of ours is beside
// it; a name taken by anything else, or by a leftover that may not be
// cleared yet, is passed over for the next. False when no name can be made.
// With holdStaging and holdFiles, each folder is held from its making (not
// shared for deleting) until its holder lets it go (files by its renaming,
// HeldItem::RenameTo): nobody can rename it aside and put another in its place, whatever
// rights they have on the folder it is in.
bool MakeStagingFolder(const wchar_t* folder, bool everyUser, PathBuffer& staging, PathBuffer& files,
                       HeldItem* holdStaging = nullptr, HeldItem* holdFiles = nullptr);

// Moves every item at the top of staging into folder, each by one rename; a
// folder that is not there yet is staging itself, renamed. An item of folder with the same name is first moved
// into a holding folder ("old*.tmp") inside folder and deleted once every
// item is placed; what cannot be deleted yet, the image of a running program
// such as the updater that started this install, stays there until that
// program ends (see holding_folder.h). On failure every move is undone, in
// reverse order: folder holds what it held before, staging what it held. An
// item that something holds open for a moment is waited for (see
// RenameWaitingOutBriefHold in file_services.h) before the placing gives up.
// Before anything is placed, earlier marks to delete folder or anything in it
// at the next restart are taken back and on disk (see restart_deletion.h): a
// placing ended at any moment, by a power cut too, leaves none for a restart
// to carry out on what it placed; marks that stay leave nothing placed.
// Placed item by item, the placing and its undo run under a record of the
// move (move_record.h): cut between an item's two steps, it is finished by
// the next start. True when every item is placed.
// A folder made here is an install folder: everyUser gives it the
// machine-wide install's security (folder_security.h). One that was not there
// and appears meanwhile (made by someone else) is not placed into: false. An
// existing folder is placed into only when it is the folder its caller
// secured (SecureInstallFolder), known by secured, its identity then: one
// made in its place since (after the earlier uninstaller removed it, say) is
// someone else's, and without secured no existing folder is. It is held while
// the items go in, so that it stays that folder.
// stagingHeld: staging as its maker holds it (MakeStagingFolder's holdFiles);
// a first install then renames that very folder, through the hold, which is
// let go once it stands for the install folder.
// judged: the caller's verdict on folder (our_install.h); where it still
// holds folder as an install of ours, the holding folders the placing leaves
// go without the folder being walked again.
// placedAs: the identity of the folder that now stands in folder's name,
// for the caller to hold it again by: the staging folder renamed, the folder
// secured, or the one made here where the rename failed.
// undoRecord: where a placing into a folder that was there is undone whole, its
// record is not ended but handed to the caller, under way still, for the
// put-back that follows to take over (MoveRecord::HandOver) or to end.
class JudgedInstall;
class MoveRecord;
bool PlaceStagedFolder(const wchar_t* staging, const wchar_t* folder, bool everyUser = false,
                       const ItemIdentity* secured = nullptr, HeldItem* stagingHeld = nullptr,
                       const JudgedInstall* judged = nullptr, MoveRecord* undoRecord = nullptr,
                       ItemIdentity* placedAs = nullptr);

// Test seam: called once every item is placed in folder, before the placing
// tidies up (a cut at that moment).
extern void (*g_stagedFolderPlaced)(const wchar_t* folder);
// Test seam: called once the placing has made folder, where the staging
// folder could not be renamed into its name, before anything goes in.
extern void (*g_placedFolderMade)(const wchar_t* folder);
