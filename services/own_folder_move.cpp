/*
 * Finishes a move left cut in the running program's folder, under that folder's install lock, and
 * reports the outcome as an OwnFolderMove.
 */
#include "own_folder_move.h"

#include "debug_log.h"
#include "file_services.h"
#include "folder_spelling.h"
#include "install_lock.h"
#include "move_record.h"

OwnFolderMove FinishMoveInOwnFolder(PathBuffer& folder) {
    PathBuffer own, spelled;
    if (!GetOwnModulePath(own) || !NormaliseFolder(own.c_str(), spelled) || !FolderOfPath(spelled.c_str(), folder))
        return OwnFolderMove::kNotTried;
    InstallLock lock(folder.c_str());
    // Take(0) does not wait: an install holding the lock finishes or undoes its own move.
    if (!lock.Take(0)) return OwnFolderMove::kNotTried;
    PathBuffer putBackFrom;
    if (FinishInterruptedMove(folder.c_str(), &putBackFrom)) return OwnFolderMove::kFinished;
    DebugLog(L"[Tirvo]: the move cut in %s is left to the installer\n", folder.c_str());
    return OwnFolderMove::kUnfinished;
}
