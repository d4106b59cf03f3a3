#pragma once
// Where a folder cannot be replaced by one rename (a running updater holds
// its file in it, Windows refuses to rename a folder with open files), its
// items are replaced one by one, each in two steps: the item there moves
// aside into a holding folder, then the new one takes its name. A cut
// between the two leaves the folder short of that name, and a folder short of
// one of the programs is no install of ours: every later start would refuse
// it. So before the first step, a record of the move is written inside the
// folder, proven as a leftover is (install_leftovers.h) and flushed with its
// proof: the next start knows the folder as one of ours in the middle of a
// move, and finishes the move before it looks at the folder.
#include <string>

#include "fixed_string.h"

// The record's name inside the folder; nothing an install places carries it.
constexpr wchar_t kMoveRecordName[] = L"tirvo.move";

enum class MoveKind {
    kPlace,    // the top items of a staging folder's files replace the folder's
    kPutBack,  // the folder is made the kept install's files again (PutBackTree)
};

// The record of one move, from Begin until End; a move cut before End leaves
// it for FinishInterruptedMove.
class MoveRecord {
public:
    MoveRecord() = default;
    MoveRecord(const MoveRecord&) = delete;
    MoveRecord& operator=(const MoveRecord&) = delete;

    // Writes the record into folder, with its proof (everyUser: under
    // HKEY_LOCAL_MACHINE), both on disk before it returns. source: the
    // "files" folder inside a staging folder or a kept install of folder.
    // False when either could not be written, or a record is in folder
    // already (one move at a time: that one, and its proof, stay as they
    // are for the next start): nothing may be moved then.
    bool Begin(const wchar_t* folder, const wchar_t* source, MoveKind kind, bool everyUser);
    // The move is whole: the record and its proof go. False when the record
    // could not be deleted (it stays for the next start, which finds the move
    // whole and drops it).
    bool End();
    // The record, under way in folder, becomes that of the move that takes
    // over from this one (the put-back after an undo) by one rename over it,
    // its proof kept: at no moment is the folder without a record of the
    // move to finish. False, the record as it was, when it is not under way
    // in folder or could not be written.
    bool HandOver(const wchar_t* folder, const wchar_t* source, MoveKind kind);
    // The move is left unfinished: its record and proof stay for the next
    // start (FinishInterruptedMove), and End no longer touches them.
    void Leave();

private:
    PathBuffer path_;
    std::string token_;
};

// Test seam: asked before every step of a move in two steps, its undo, and
// the finishing of a cut one; false refuses the step as the system would.
extern bool (*g_moveStepSeam)(const wchar_t* from, const wchar_t* to);
// The seam's answer (true without a seam).
bool MoveStepAllowed(const wchar_t* from, const wchar_t* to);
// One step: from renamed to to (nothing there is replaced), a brief hold on
// it waited out (RenameWaitingOutBriefHold). False when it did not move.
bool MoveStep(const wchar_t* from, const wchar_t* to);

// Finishes a move cut in folder (called under the folder's install lock):
// only a record with its proof, in a folder whose whole tree passes the owner
// rule (owner_trust.h), whose source is the files of a leftover of ours
// beside folder, counts. A kPlace move moves every item still in the source
// into folder, a same-name item first aside into a holding folder (under the
// same record: a cut of the finishing is finished again); a kPutBack move
// puts the kept files back again. Then the record goes. A proof without its
// record (a power cut lost its deletion) goes too. putBackFrom: the kept
// install's files a finished put-back came from (empty for none), for the
// caller to put the rest of that install back (the updater leaves that to
// the installer); null leaves a put-back unfinished. False when a record of
// ours is there still (the move was not finished).
bool FinishInterruptedMove(const wchar_t* folder, PathBuffer* putBackFrom);
