#pragma once
// What the earlier browser's uninstaller is about to remove, kept aside so
// that an install failing after it ran leaves the earlier browser as it was:
// the files of its folder, its desktop shortcut and Start-menu folder, and
// the registry keys it deletes (the uninstall entry, the product key and the
// browser's own keys). The files are kept as hard links (a copy where a link
// is refused) in a folder beside the install folder (install_leftovers.h
// names it): the uninstaller deletes names, and the linked data stays behind
// them.
#include <windows.h>

#include "fixed_string.h"
#include "tree_walk.h"

class MoveRecord;

class EarlierInstall {
public:
    EarlierInstall() = default;
    EarlierInstall(const EarlierInstall&) = delete;
    EarlierInstall& operator=(const EarlierInstall&) = delete;
    // The kept files go on every road.
    ~EarlierInstall();

    // Keeps what the uninstaller of the install in folder removes, its
    // registry keys written into the kept install last. False when something
    // could not be kept: that uninstaller must not run then.
    bool Keep(const wchar_t* folder);

    // Puts the earlier install back as it was kept: its files (and none the
    // failed install added), shortcuts, keys and values; takes back the
    // restart marks on its folder and registers it again with its setup
    // program, whose removal its uninstaller ran. The files go back only in
    // place of the folder secured, the install folder held since it was
    // secured (when it is still held), or where no folder is: into a folder
    // found in that name nothing goes, and the kept install then stays
    // whole, keys and all, for the next start of the installer to put back.
    // undo: the record of a placing into the secured folder undone whole;
    // the put-back's record takes its place (MoveRecord::HandOver), so that
    // no moment between the two leaves that folder short with no record.
    void PutBack(HeldItem& secured, MoveRecord* undo = nullptr);

    // Once the new install is in place, the kept install has served: let
    // go of and deleted (what cannot go yet is marked for the next restart).
    void Discard();

private:
    PathBuffer folder_, desktopLink_, menuFolder_, kept_;
    HeldItem held_;  // the kept install, from its making: nobody swaps it
};

// An install ended from outside leaves its kept install beside the folder,
// with its keys: while those are there, it is the only way back to the
// earlier browser (whose uninstaller may have run on). Puts back the newest
// such kept install of folder, as PutBack would have, but only where no
// folder is (an empty one goes first) or where the folder is the very one
// the install was kept from (its identity, recorded with the kept install)
// and no install of ours any more, as a cut of the earlier uninstaller
// leaves it: that one moves aside into the kept install and goes with it.
// Any other folder found in that name is no folder this run made or holds,
// and gets nothing. A put-back ended from outside is finished
// so: its files are back whole, or whole in the kept install still. Its keys
// then go, so that it counts as cleared (install_leftovers.h). Only a kept
// install the programs can show they made (IsLeftoverOfOurs) is put back:
// any other is left as it is, and nothing in it runs. True when one was put
// back. finishedFrom: the kept files a put-back into folder came from, which
// the start has just finished (FinishInterruptedMove, move_record.h): that
// kept install's files are in folder already, and the rest of it goes back.
bool PutBackInterruptedInstall(const wchar_t* folder, const wchar_t* finishedFrom = nullptr);

// Test seam: called once a put-back's files are in folder, before its setup
// program is started there.
extern void (*g_putBackFilesInPlace)(const wchar_t* folder);
