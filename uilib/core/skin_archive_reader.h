#pragma once
// Reads one member of the resource archive (the manager's cached archive, or
// the archive file opened for this one read) into a new malloc'ed buffer.
#include <windows.h>

namespace SkinUI {

// False when no archive is set, the archive cannot be opened, or the member
// is missing or cannot be unpacked. The caller frees *bytes.
bool ReadSkinArchiveItem(const wchar_t* name, unsigned char** bytes, DWORD* size);

}  // namespace SkinUI
