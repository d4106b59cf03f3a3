#pragma once
// String values under the registry: a key made with its place's security,
// and one REG_SZ value written or read at a time. Failures leave the
// registry's error code as the thread's last error.
#include "fixed_string.h"
#include <windows.h>

// Creates (or opens) root\path with the security it inherits from its
// parent. Never one that lets every user write it: a standard user could
// then change an administrator's uninstall entry, and its removal would run
// their program as that administrator. True when the key exists afterwards.
bool CreateRegistryKey(HKEY root, const wchar_t* path);

// Every key the programs make (or make again) goes through this
// (RegCreateKeyExW). A test seam: Wine keeps no access list given to a key,
// so a test build sees the security each key is made with here.
extern LONG(WINAPI* g_createRegistryKey)(HKEY root, LPCWSTR path, DWORD reserved, LPWSTR keyClass, DWORD options,
                                         REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY key,
                                         LPDWORD disposition);

// Every flush of a key whose values must outlive a power cut goes through
// this (RegFlushKey): the system writes the registry out only now and then.
// A test seam: a test build sees what reached the disk.
extern LONG(WINAPI* g_flushRegistryKey)(HKEY key);

// The existing key root\path flushed through g_flushRegistryKey: true when
// its values are on disk. The key is not created.
bool FlushRegistryKey(HKEY root, const wchar_t* path);

// Writes name = text (REG_SZ, stored without a terminating zero) into the
// existing key root\path. The key is not created.
bool Set_StringRegistryValue(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* text);

// Reads the string value root\path\name into buffer, which holds
// bufferChars characters including the terminating zero: a value of up to
// bufferChars - 1 characters (stored with or without a terminating zero)
// is read whole; a longer one, a missing one or one that is not a string
// gives false. The buffer always ends in a zero after the call.
bool Get_StringRegistryValue(HKEY root, const wchar_t* path, const wchar_t* name, wchar_t* buffer,
                             size_t bufferChars);

template <size_t N>
bool Get_StringRegistryValue(HKEY root, const wchar_t* path, const wchar_t* name, FixedWString<N>& out) {
    if (!Get_StringRegistryValue(root, path, name, out.data(), N)) {
        out.clear();
        return false;
    }
    out.syncLength();
    return true;
}
