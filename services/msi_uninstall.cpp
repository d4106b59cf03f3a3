/*
 * Finds and runs MsiExec removals for earlier Windows Installer packages.
 * BuildMsiUninstallArguments turns an UninstallString into "/passive /x" arguments, and both the
 * single-command builder and the bulk remover use it. UninstallMsiProducts first collects the
 * arguments of every matching entry under one open HKEY_LOCAL_MACHINE key, closes the key, and
 * only then starts the removals one after another.
 */
#include "msi_uninstall.h"
#include "debug_log.h"
#include "file_services.h"
#include "process_services.h"
#include "registry_services.h"
#include "system_library.h"
#include <cwchar>
#include <vector>

bool GetMsiExecPath(PathBuffer& out) { return GetSystemFilePath(L"MsiExec.exe", out); }

// Everything from the first "{" to the end of the string is kept, including any text after the
// closing brace.
static bool BuildMsiUninstallArguments(const wchar_t* uninstallString, std::wstring& out) {
    const wchar_t* product = uninstallString ? wcschr(uninstallString, L'{') : nullptr;
    if (!product) return false;
    out = L"/passive /x";
    out += product;
    return true;
}

bool BuildMsiUninstallCommand(const wchar_t* msiExecPath, const wchar_t* uninstallString, std::wstring& out) {
    std::wstring arguments;
    return BuildMsiUninstallArguments(uninstallString, arguments) &&
           BuildProcessCommandLine(msiExecPath, arguments.c_str(), out);
}

int UninstallMsiProducts(const wchar_t* keyPath, const wchar_t* prefix, REGSAM extraAccess,
                         const wchar_t* msiExecPath) {
    if (!keyPath || !prefix) return 0;
    PathBuffer program;
    // A given path is only copied. Failing to get a program path returns -1 before the registry is
    // read.
    if (msiExecPath ? !program.assign(msiExecPath) : !GetMsiExecPath(program)) return -1;

    HKEY key = nullptr;
    // A missing or unreadable key is not an error and gives 0.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ | extraAccess, &key) != ERROR_SUCCESS) return 0;
    DWORD subKeys = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
        // If the key cannot be queried, it is treated as empty, so nothing is removed and 0 comes
        // back.
        subKeys = 0;
    }

    // The entries are read relative to the open key, so through the same
    // registry view as the list. Each removal deletes its own entry and so
    // shifts the index of every later one: the whole list is taken before
    // anything runs.
    std::vector<std::wstring> removals;
    size_t prefixLength = wcslen(prefix);
    for (DWORD index = 0; index < subKeys; ++index) {
        // A subkey name that does not fit the 256-character buffer makes the enumeration fail, and
        // that entry is skipped.
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            continue;
        PathBuffer displayName;
        if (!Get_StringRegistryValue(key, name, L"DisplayName", displayName)) continue;
        // An empty prefix has length 0, so it matches every entry that has a DisplayName.
        if (wcsncmp(displayName.c_str(), prefix, prefixLength) != 0) continue;
        PathBuffer uninstallString;
        if (!Get_StringRegistryValue(key, name, L"UninstallString", uninstallString)) continue;
        std::wstring arguments;
        if (!BuildMsiUninstallArguments(uninstallString.c_str(), arguments)) continue;
        removals.push_back(arguments);
    }
    RegCloseKey(key);

    int run = 0;
    for (const std::wstring& arguments : removals) {
        DebugLog(L"UninstallMsiProducts: %s %s\n", program.c_str(), arguments.c_str());
        // A start failure returns -1 at once. The count of removals already run is lost, and later
        // entries are not tried.
        if (!StartProcess(program.c_str(), arguments.c_str(), true)) return -1;
        ++run;
    }
    return run;
}
