#pragma once
// The system's own libraries and programs, by full path. A library loaded by
// its bare name is looked for in the program's own folder first: a program
// that runs from a folder others can write to (a download, a copy in the
// temporary folder) would load whatever DLL of that name was put beside it.
// Kept apart from the rest of the services so that the UI library, which
// does not depend on them, loads its system DLLs the same way.
#include <windows.h>

#include "../fixed_string.h"

// The system folder joined with name. False when the folder is unknown or
// the join does not fit.
bool GetSystemFilePath(const wchar_t* name, PathBuffer& out);

// LoadLibraryW of the system folder's name (a bare file name such as
// "shell32.dll"). Null when the path does not fit or the load fails.
HMODULE LoadSystemLibrary(const wchar_t* name);

// Called first at every program's start: from then on, a library loaded by
// name (a delay-loaded import, a DLL the system itself loads for the
// program) is looked for in the system folder only. Windows has the switch
// from Windows 8 on (and Windows 7 and Vista with the 2011 loader update);
// XP has not: false there, and nothing changes.
bool LoadLibrariesFromTheSystemFolderOnly();
