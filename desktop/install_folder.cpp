#include "install_folder.h"

#include <cwchar>

#include "file_services.h"

bool FolderOfPath(const wchar_t* path, PathBuffer& folder) {
    if (!path) return false;
    const wchar_t* last = wcsrchr(path, L'\\');
    if (!last) return false;
    return folder.assign(path, static_cast<size_t>(last - path));
}

bool GetInstallFolder(PathBuffer& folder) {
    // The program's own path rather than argv[0]: the helper may be started
    // by a relative or another file name, and the system's path is complete.
    PathBuffer program;
    return GetOwnModulePath(program) && FolderOfPath(program.c_str(), folder);
}
