#pragma once
// The install folder is the folder of the helper's own program file.
#include "file_services.h"
#include "fixed_string.h"

// The folder of the running program file (GetModuleFileNameW), without a
// trailing backslash. False when the path cannot be read whole.
bool GetInstallFolder(PathBuffer& folder);
