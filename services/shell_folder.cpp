#include "shell_folder.h"

#include <windows.h>
#include <shlobj.h>

bool GetShellFolderPath(int csidl, PathBuffer& out) {
    // SHGetFolderPathW writes at most MAX_PATH characters with the zero.
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, out.data()))) {
        out.clear();
        return false;
    }
    out.syncLength();
    return !out.empty();
}
