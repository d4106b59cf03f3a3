#pragma once
// Copying a resource of a loaded module into a file.
#include <windows.h>

// Writes resource (type, id) of module into the file open for writing at out,
// replacing what it held (the caller makes the file). The
// bytes are read from the module's file on disk where its headers place
// them, so a payload of hundreds of megabytes passes through a small buffer
// instead of bringing every page of the mapped image into the working set;
// a module whose file cannot be read that way is copied from its image.
// False when the resource is missing or the file cannot be fully written.
bool WriteResourceToFile(HMODULE module, const wchar_t* type, WORD id, HANDLE out);
