#pragma once
// Where the browser is installed when nothing names a folder: below the
// machine-wide application data for an administrator (an install for every
// user of the machine), below the user's own application data otherwise.
// The installer installs there and the updater looks there, so the rule is
// written once.
#include "fixed_string.h"

// The shell folder's path, "\" and folderName, in the one spelling
// (folder_spelling.h). False when the shell folder is unknown or the path
// would not fit (out untouched).
bool DefaultInstallFolder(bool forAllUsers, const wchar_t* folderName, PathBuffer& out);
