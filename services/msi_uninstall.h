#pragma once
// Removal of earlier Windows Installer packages of the product.
#include "fixed_string.h"
#include <windows.h>
#include <string>

// MsiExec.exe in the system folder. False when that path is unknown or too
// long.
bool GetMsiExecPath(PathBuffer& out);

// The removal command for one uninstall entry: the quoted program path,
// " /passive /x" and the entry's UninstallString from its first "{" on
// ("MsiExec.exe /I{GUID}" gives ... /x{GUID}). False when the string holds
// no "{" or the program path is unusable.
bool BuildMsiUninstallCommand(const wchar_t* msiExecPath, const wchar_t* uninstallString, std::wstring& out);

// Removes every package listed under HKEY_LOCAL_MACHINE\keyPath (opened
// with KEY_READ | extraAccess, e.g. KEY_WOW64_64KEY) whose "DisplayName"
// starts with prefix (case-sensitive) and whose "UninstallString" holds a
// "{": the matching entries are collected first, then each removal runs
// and is waited for in turn. msiExecPath names the removal program; null
// means MsiExec.exe in the system folder. The count of removals run; 0
// when the key is missing or nothing matched; -1 when a removal could not
// be started (the rest are then not run).
int UninstallMsiProducts(const wchar_t* keyPath, const wchar_t* prefix, REGSAM extraAccess,
                         const wchar_t* msiExecPath = nullptr);
