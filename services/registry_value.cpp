/*
 * Opens root\path for writing, deletes one value and closes the key, passing either call's
 * registry error code on as the thread's last error.
 */
#include "registry_value.h"

bool DeleteRegistryValue(HKEY root, const wchar_t* path, const wchar_t* name) {
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(root, path, 0, KEY_WRITE, &key);
    if (result != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(result));
        return false;
    }
    result = RegDeleteValueW(key, name);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(result));
        return false;
    }
    return true;
}
