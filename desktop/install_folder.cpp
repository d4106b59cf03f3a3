#include "install_folder.h"

bool GetInstallFolder(PathBuffer& folder) {
    // The program's own path rather than argv[0]: the helper may be started
    // by a relative or another file name, and the system's path is complete.
    PathBuffer program;
    return GetOwnModulePath(program) && FolderOfPath(program.c_str(), folder);
}
