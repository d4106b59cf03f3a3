#include "own_folder_move.h"

#include "debug_log.h"
#include "file_services.h"
#include "folder_spelling.h"
#include "install_lock.h"
#include "move_record.h"

bool FinishMoveInOwnFolder(PathBuffer& folder, bool& finished) {
    finished = true;
    PathBuffer own, spelled;
    if (!GetOwnModulePath(own) || !NormaliseFolder(own.c_str(), spelled) || !FolderOfPath(spelled.c_str(), folder))
        return false;
    InstallLock lock(folder.c_str());
    PathBuffer putBackFrom;
    finished = !lock.Take(0) || FinishInterruptedMove(folder.c_str(), &putBackFrom);
    if (!finished) DebugLog(L"[Tirvo]: the move cut in %s is left to the installer\n", folder.c_str());
    return true;
}
