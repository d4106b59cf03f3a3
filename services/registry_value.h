#pragma once
// Removing one value from the registry.
#include <windows.h>

// Deletes root\path\name. True when the key opened and the value was deleted;
// otherwise false, with the failing call's error code as the thread's last
// error (ERROR_FILE_NOT_FOUND for a missing key or value).
bool DeleteRegistryValue(HKEY root, const wchar_t* path, const wchar_t* name);
