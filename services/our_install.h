#pragma once
// Whether a folder is an install of ours: the one rule every road goes
// through before it runs, replaces or deletes anything in an install folder,
// and what the rule costs. On a machine-wide run it reads the owner of every
// item of the tree, each through its own hold, and of every folder above it:
// for an install of thousands of files that is a second or more under Wine.
// So a road judges a folder once and keeps the verdict together with a hold
// of the folder (JudgedInstall): while it is held, nobody can rename or
// delete it, nor any folder above it, and the verdict stands. A folder let
// go of is judged again before anything is done to it.
#include "fixed_string.h"
#include "tree_walk.h"

// The cheap part of the rule, no owner read: folder, in the one spelling
// (given back in spelled), is an existing folder (not a link), not a drive's
// root, whose last part is the browser's folder name, and which holds every
// one of kInstallPrograms (browser_places.h) as a plain file (not a folder,
// not a link). A relative or drive-relative text names none.
bool HoldsInstallPrograms(const wchar_t* folder, PathBuffer& spelled);

// The whole rule, walked on each call: HoldsInstallPrograms, and on a
// machine-wide run everything of the tree, the folder included, has a trusted
// owner (IsTreeOwnedByTrusted) and so has every folder above it
// (AreFoldersAboveOwnedByTrusted, owner_trust.h). A folder with only some of
// the programs is the user's, whatever else it holds. Callers act on the
// folder in the one spelling (NormaliseFolder). Only in such a folder is
// anything ended, run, deleted or unmarked.
bool IsOurInstallFolder(const wchar_t* folder);

// The rule for the folder an earlier desktop helper's uninstall entry names,
// whose uninstaller an install runs: an existing folder (not a link) named as
// the helper installs itself ("Tirvo\desktop", kDesktopHelperFolder), holding
// kUninstallProgram as a plain file, and on a machine-wide run with its whole
// tree and every folder above it trusted (IsTreeAndAboveOwnedByTrusted).
// Walked on each call.
bool IsDesktopHelperFolder(const wchar_t* folder);

// One folder's verdict, kept with the hold that keeps it true.
class JudgedInstall {
public:
    JudgedInstall() = default;
    JudgedInstall(const JudgedInstall&) = delete;
    JudgedInstall& operator=(const JudgedInstall&) = delete;

    // Holds folder, then judges it by the whole rule (one walk). True when it
    // is an install of ours: it stays held then. Otherwise nothing stays held.
    bool Judge(const wchar_t* folder);
    // The same by the desktop helper's rule (IsDesktopHelperFolder).
    bool JudgeDesktopHelper(const wchar_t* folder);
    // The folder hold() holds was made by this run with the install's
    // security and filled by it alone, and has been held since: it is ours
    // without a walk. False, and no verdict, when hold() holds nothing or the
    // cheap part of the rule fails.
    bool TakeAsMade();
    // Judges the folder hold() holds as it is now, by the whole rule (one
    // walk): after its security was set through that hold, say.
    bool JudgeHeld();
    // The verdict for the folder still held; false once it is let go of.
    bool IsOurs() const { return ours_ && held_.handle() != INVALID_HANDLE_VALUE; }
    // The folder's hold, for a road that opens it itself (to secure it,
    // say) or lets it go through it (a rename, a deletion): once it is let
    // go of, the verdict is gone; after an open of its own the road judges
    // again (JudgeHeld, TakeAsMade) before it relies on one.
    HeldItem& hold() { return held_; }
    const HeldItem& held() const { return held_; }
    const wchar_t* path() const { return held_.path(); }
    void Release() {
        ours_ = false;
        held_.Close();
    }

private:
    bool JudgeBy(const wchar_t* folder, bool (*rule)(const wchar_t*));
    HeldItem held_;
    bool ours_ = false;
};
