#pragma once
// The programs the browser starts from the install folder (the updater, the
// desktop helper) are often the next to run after a cut: a move of the
// folder's items cut between an item's two steps (move_record.h) leaves the
// folder short of a name, the updater's own among them, until a start
// finishes it. Each of them finishes it first.
#include "fixed_string.h"

// What a start found of a move cut in its own folder.
enum class OwnFolderMove {
    kFinished,    // none was cut there, or it is finished now
    kUnfinished,  // a record of a move is there still, unfinished
    kNotTried,    // the folder could not be told, or its lock is held (an
                  // install under way there finishes or undoes its own move)
};

// Finishes a move cut in the folder of the running program, under that
// folder's install lock (not waited for). A put-back's files are put back;
// the rest of that kept install (shortcuts, keys) is the installer's, kept
// whole for it. folder: the running program's folder, in the one spelling.
// Only kFinished lets the caller clear anything in it.
OwnFolderMove FinishMoveInOwnFolder(PathBuffer& folder);
