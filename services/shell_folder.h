#pragma once
// The paths of the shell's special folders (desktop, Start menu, application
// data) by their CSIDL number.
#include "fixed_string.h"

// The folder's current path. False when the shell does not know it or it is
// empty.
bool GetShellFolderPath(int csidl, PathBuffer& out);
