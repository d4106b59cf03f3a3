#pragma once
// What an install leaves beside and inside its folder when it cannot finish
// tidying up: the earlier install it kept aside ("<folder>.earlier", see the
// installer's earlier_install.h), the staging folder it unpacks into and the
// holding folders (holding_folder.h).
// A file that something still holds keeps them for a while; the next updater
// or installer that starts clears them once an install of ours is in place,
// and a removal takes them with the install folder. An install under way
// holds the install lock: nothing of its folder is cleared meanwhile, as its
// kept install is its way back.
// These names may as well be a user's own folders, and beside a machine-wide
// install every user may make them: a kept install or a staging folder is the
// product's only when the programs can show they made it, by the token in the
// mark made first inside it and the same token in a registry value only the
// installing account writes (MakeLeftoverFolder). Any other folder of such a
// name, marked or not, is left alone: never cleared, put back or run from;
// the install takes the next name.
#include <windows.h>

#include <string>

#include "fixed_string.h"
#include "install_lock.h"

class HeldItem;

// The kept install of folder: "<folder>.earlier", or when that name is taken
// (a leftover that cannot go yet, a folder of someone else's),
// "<folder>.earlier.2" to "<folder>.earlier.9". Only these names, beside a
// folder whose last part is the browser's folder name, are kept installs.
constexpr int kKeptInstallNames = 9;
// The name of the given number (1 to kKeptInstallNames). False when folder is
// not a browser folder or the name does not fit.
bool KeptInstallName(const wchar_t* folder, int number, PathBuffer& out);
// The first of those names that is free. False when none is.
bool FreeKeptInstallName(const wchar_t* folder, PathBuffer& out);

// The staging folder of an install folder: the folder's path followed by
// ".staging" (number 1) or ".staging.2" to ".staging.9", or for a drive's
// root a "~tirvo.staging" folder (with the same numbers) inside it. False
// when it does not fit or number is out of range.
constexpr int kStagingFolderNames = 9;
bool StagingFolderName(const wchar_t* folder, int number, PathBuffer& out);
// The first of them.
bool StagingFolderFor(const wchar_t* folder, PathBuffer& out);

// Creates the folder at path and, first inside it, the mark that makes it the
// product's, with the proof of its making: for every user (a machine-wide
// install: the installer's IsAdmin) the folder has the install folder's
// protected security (folder_security.h) and the proof is kept under
// HKEY_LOCAL_MACHINE, else the folder inherits and the proof is the running
// account's. False when path is taken or the mark or its proof cannot be made
// (nothing is left then).
// With hold, the folder is held from its making (not shared for deleting),
// once checked to be the folder made, until its holder lets it go: nobody
// can rename it aside and put another in its place meanwhile.
bool MakeLeftoverFolder(const wchar_t* path, bool everyUser, HeldItem* hold = nullptr);
// The proof key is flushed once its value is written (g_flushRegistryKey,
// registry_services.h): the proof is on disk before anything relies on it.
// Test seam: the name of the mutex every program's proof writes and deletions
// take ("TirvoLeftoverProofs"), so that a test can squat one of its own
// without delaying the other programs of the machine.
extern const wchar_t* g_proofMutexName;
// True for a real folder (not a link) at path that holds the mark and whose
// proof matches it: under HKEY_LOCAL_MACHINE, or for a run that is not an
// administrator's, under the running account's HKEY_CURRENT_USER. An
// administrator's run (owner_trust.h IsMachineWideRun) never trusts its
// HKEY_CURRENT_USER: the same account's programs that run without elevation
// write there too; and it takes no folder whose owner it does not trust.
bool IsLeftoverOfOurs(const wchar_t* path);
// The same proof for an item made inside a folder rather than beside it (a
// record of a move, move_record.h): a fresh token's value named after path,
// under HKEY_LOCAL_MACHINE for every user, else HKEY_CURRENT_USER, flushed.
// False when the token or its value could not be made (none is left then).
bool WriteProofOfMaking(const wchar_t* path, bool everyUser, std::string& token);
// True when the proof named after path holds token, read as IsLeftoverOfOurs
// reads a leftover's.
bool HasProofOfMaking(const wchar_t* path, const std::string& token);
// The proof named after path goes (and the key once it holds none).
void ForgetProofOfMaking(const wchar_t* path);
// Removes an empty folder at path that is not ours: one that a run ended
// between making it and marking it left, or anyone's empty folder of that
// name (nothing is lost with it); so too one that holds nothing but a mark
// shorter than a token, as a run ended while writing it leaves.
void RemoveEmptyFolder(const wchar_t* path);
// The mark's name, which nothing an install places may carry.
constexpr wchar_t kLeftoverMarkName[] = L"tirvo.leftover";

// The file a whole kept install holds its registry keys in, written last
// (the installer's kept_keys.h). While it is there, the install that made it
// has not ended by its own road: the kept install is the way back, for the
// next start of the installer to put back, and no start clears it.
constexpr wchar_t kKeptKeysFileName[] = L"registry.keys";
// True for a kept install of ours that holds that file.
bool IsInterruptedKeptInstall(const wchar_t* path);

// Deletes a leftover of ours, its mark last: what cannot go yet (a file held
// open) stays marked as ours, for the next start to clear, and is marked for
// deletion at the next restart when markWhatStays. Once it is gone, its
// restart marks are taken back and its proof goes. True when it is gone; a
// folder there that is not ours is left as it is (false).
// A leftover found (rather than made by this run) is deleted only when its
// whole tree passes the owner rule (IsTreeAndAboveOwnedByTrusted, one walk):
// a user's file inside it stays, and the leftover with it.
enum class LeftoverOrigin {
    kFound,
    // Made by this run (MakeLeftoverFolder, with the install's security, so
    // no standard user can add to it), filled by it alone and held by it
    // since its making: judged by its making, not walked again.
    kMadeByThisRun,
};
// The leftover is held from before it is judged until it is gone: emptied
// while held, and the folder itself deleted through the hold, by its
// identity, so that a folder put in its name after the check is never what
// is deleted.
bool DeleteLeftover(const wchar_t* path, bool markWhatStays, LeftoverOrigin origin = LeftoverOrigin::kFound);
// The same for a leftover this run made and has held since its making
// (MakeLeftoverFolder's hold), deleted through that very hold. False, nothing
// deleted, when nothing is held.
bool DeleteLeftover(HeldItem& made, bool markWhatStays);
// Test seam: called with a leftover's path once it is judged ours, before
// anything of it is deleted.
extern void (*g_leftoverJudged)(const wchar_t* path);

// True when path, in any spelling, is one of the names above (a kept
// install's or a staging folder's, beside a browser folder) or a holding
// folder's inside a browser folder: the product's own leftover names.
bool IsLeftoverName(const wchar_t* path);

// Clears the kept installs (but interrupted ones) and staging folders of ours
// beside folder and its holding folders, only once folder is an install of
// ours (a kept install beside a folder without one is the way back to the
// earlier browser); what
// cannot go now is marked for deletion at the next restart when
// markWhatStays. Does nothing while another process installs there, nor
// while a move's record is in folder (move_record.h). True when nothing of
// it is left.
// The folder is judged (a walk of the whole install) only when anything of
// a leftover's name is beside or in it: with none, nothing is to clear (true).
bool ClearInstallLeftovers(const wchar_t* folder, bool markWhatStays);
// Anything of a leftover's name beside folder, or a holding folder's in it.
bool HasLeftoverNames(const wchar_t* folder);

// The same, interrupted kept installs included, beside the folder of an
// install of ours that a removal the user asked for has just removed
// (checked by that removal before it began), or that an install has just put
// in place and registered: an older way back is of no use then.
bool ClearEveryLeftover(const wchar_t* folder, bool markWhatStays);
// The same beside the folder install judged ours and holds (our_install.h):
// no walk of it.
class JudgedInstall;
bool ClearEveryLeftover(const JudgedInstall& install, bool markWhatStays);
