/*
 * Builds full paths in the system folder and loads libraries by those paths. It also asks the
 * loader to search only the system folder, where that switch exists. LoadSystemLibrary relies on
 * GetSystemFilePath, which leaves out unchanged on any failure because it builds the path in a
 * local buffer first.
 */
#include "system_library.h"

bool GetSystemFilePath(const wchar_t* name, PathBuffer& out) {
    wchar_t system[MAX_PATH];
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // GetSystemDirectoryW returns zero on failure. When the buffer is too small, it returns the
    // size it needs, which is at least MAX_PATH.
    if (length == 0 || length >= MAX_PATH) return false;
    PathBuffer path;
    if (!path.assign(system, length) || !path.appendPath(name)) return false;
    return out.assign(path.c_str());
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
    PathBuffer path;
    return GetSystemFilePath(name, path) ? LoadLibraryW(path.c_str()) : nullptr;
}

bool LoadLibrariesFromTheSystemFolderOnly() {
    typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
    // Looked up: a program that imported it would not start on XP.
    SetDefaultDllDirectoriesFn setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    // setDefault is null where kernel32 has no such export, and then nothing is set.
    return setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}
