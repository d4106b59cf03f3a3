#pragma once
// The install folder is the folder of the helper's own program file.
#include "fixed_string.h"

// The folder part of a full path: everything before its last backslash. False
// when the path holds no backslash or the folder does not fit.
bool FolderOfPath(const wchar_t* path, PathBuffer& folder);

// The folder of the running program file (GetModuleFileNameW), without a
// trailing backslash. False when the path cannot be read whole.
bool GetInstallFolder(PathBuffer& folder);
