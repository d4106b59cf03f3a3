/*
 * Creates registry keys and reads and writes REG_SZ values, each call opening root\path, doing one
 * operation and closing the key again. Every failure goes through Fail, which stores the
 * registry's LONG code as the thread's last error and returns false, so a caller reads
 * GetLastError after any false. Key creation and flushing go through the function pointers
 * g_createRegistryKey and g_flushRegistryKey, which start as RegCreateKeyExW and RegFlushKey and
 * can be replaced.
 */
#include "registry_services.h"
#include <cwchar>

static bool Fail(LONG code) {
    SetLastError(static_cast<DWORD>(code));
    return false;
}

LONG(WINAPI* g_flushRegistryKey)(HKEY key) = RegFlushKey;

LONG(WINAPI* g_createRegistryKey)(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY,
                                  LPDWORD) = RegCreateKeyExW;

bool CreateRegistryKey(HKEY root, const wchar_t* path) {
    if (!path) return Fail(ERROR_INVALID_PARAMETER);
    HKEY key = nullptr;
    // No security attributes are given, so the key takes what it inherits from its parent; the
    // handle is closed at once, as only its existence matters.
    LONG rc = g_createRegistryKey(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return Fail(rc);
    RegCloseKey(key);
    return true;
}

bool Set_StringRegistryValue(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* text) {
    if (!path || !text) return Fail(ERROR_INVALID_PARAMETER);
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(root, path, 0, KEY_WRITE, &key);
    if (rc != ERROR_SUCCESS) return Fail(rc);
    // The byte count leaves out the terminating zero, so the value is stored without one; the
    // reader accepts both forms.
    rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>(wcslen(text) * sizeof(wchar_t)));
    RegCloseKey(key);
    // True on success; otherwise Fail sets the last error and returns false.
    return rc == ERROR_SUCCESS || Fail(rc);
}

bool FlushRegistryKey(HKEY root, const wchar_t* path) {
    if (!path) return Fail(ERROR_INVALID_PARAMETER);
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, &key);
    if (rc != ERROR_SUCCESS) return Fail(rc);
    rc = g_flushRegistryKey(key);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS || Fail(rc);
}

bool Get_StringRegistryValue(HKEY root, const wchar_t* path, const wchar_t* name, wchar_t* buffer,
                             size_t bufferChars) {
    if (!buffer || bufferChars == 0) return Fail(ERROR_INVALID_PARAMETER);
    // Emptied before anything can fail, so that every later failure leaves the buffer ending in a
    // zero.
    buffer[0] = L'\0';
    if (!path) return Fail(ERROR_INVALID_PARAMETER);
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS) return Fail(rc);
    // The whole buffer may take data: a value stored with its zero fills it
    // exactly at bufferChars - 1 characters.
    DWORD type = 0;
    DWORD bytes = static_cast<DWORD>(bufferChars * sizeof(wchar_t));
    rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) {
        buffer[0] = L'\0';
        return Fail(rc);
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        buffer[0] = L'\0';
        return Fail(ERROR_INVALID_DATATYPE);
    }
    // Example: "ab" stored with its zero is 6 bytes, 3 characters, trimmed to 2; with bufferChars
    // 3 it fits and buffer[2] gets the zero.
    size_t chars = bytes / sizeof(wchar_t);
    while (chars > 0 && buffer[chars - 1] == L'\0') --chars;
    if (chars > bufferChars - 1) {
        // Stored without a zero and filling every character: no room for one.
        buffer[0] = L'\0';
        return Fail(ERROR_MORE_DATA);
    }
    buffer[chars] = L'\0';
    return true;
}
