#include "install_folder.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>

#include "installer_state.h"
#include "registry_services.h"

const wchar_t* SkipProgramName(const wchar_t* commandLine) {
    if (!commandLine) return L"";
    const wchar_t* p = commandLine;
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

namespace {

// The last occurrence of needle in text, ignoring case, or null.
const wchar_t* FindLastNoCase(const wchar_t* text, const wchar_t* needle) {
    size_t needleLen = wcslen(needle);
    const wchar_t* found = nullptr;
    for (const wchar_t* p = text; *p; ++p) {
        if (_wcsnicmp(p, needle, needleLen) == 0) found = p;
    }
    return found;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

bool ProgramPathFromUninstallString(const wchar_t* value, PathBuffer& out) {
    if (!value) return false;
    while (IsBlank(*value)) ++value;
    const wchar_t* start = value;
    const wchar_t* end = nullptr;
    if (*value == L'"') {
        // Most programs store their command with the program path in quotes.
        start = value + 1;
        end = wcschr(start, L'"');
        if (!end) return false;
    } else {
        end = FindLastNoCase(value, kUninstallSwitchText);
        if (!end) end = wcschr(value, L'-');
        if (!end) end = value + wcslen(value);
    }
    while (end > start && IsBlank(end[-1])) --end;
    if (end == start) return false;
    return out.assign(start, size_t(end - start));
}

namespace {

// The program path of a stored uninstall command up to the given ending
// (compared ignoring case): the base folder before it. False when the command
// has no program path, the path does not end so, or nothing is before it.
bool BaseBeforeProgramSuffix(const wchar_t* value, const wchar_t* suffix, PathBuffer& base) {
    PathBuffer program;
    if (!ProgramPathFromUninstallString(value, program)) return false;
    size_t suffixLen = wcslen(suffix);
    if (program.size() <= suffixLen) return false;
    size_t baseLen = program.size() - suffixLen;
    if (_wcsicmp(program.c_str() + baseLen, suffix) != 0) return false;
    return base.assign(program.c_str(), baseLen);
}

}  // namespace

bool InstallFolderFromUninstallString(const wchar_t* value, const wchar_t* suffix, const wchar_t* folderName,
                                      PathBuffer& out) {
    PathBuffer folder;
    if (!BaseBeforeProgramSuffix(value, suffix, folder) || !folder.appendPath(folderName)) return false;
    return out.assign(folder.c_str());
}

bool FindEarlierInstallFolder(const wchar_t* folderName, PathBuffer& out) {
    struct Place { HKEY root; const wchar_t* key; const wchar_t* suffix; } places[] = {
        {HKEY_LOCAL_MACHINE, kDesktopUninstallKey, kDesktopEntrySuffix},
        {HKEY_CURRENT_USER, kDesktopUninstallKey, kDesktopEntrySuffix},
        {HKEY_CURRENT_USER, kBrowserUninstallKey, kBrowserEntrySuffix},
        {HKEY_LOCAL_MACHINE, kBrowserUninstallKey, kBrowserEntrySuffix},
    };
    for (const Place& place : places) {
        wchar_t value[261] = {};
        if (!Get_StringRegistryValue(place.root, place.key, L"UninstallString", value, 260)) continue;
        // An entry of another form (or a stale one) does not end the search.
        if (InstallFolderFromUninstallString(value, place.suffix, folderName, out)) return true;
    }
    return false;
}

bool NetInstallFolder(const wchar_t* value, const wchar_t* folderName, PathBuffer& out) {
    PathBuffer folder;
    if (!folder.assign(value) || !folder.append(folderName)) return false;
    return out.assign(folder.c_str());
}

bool CoverFolderFromUninstallString(const wchar_t* value, PathBuffer& out) {
    PathBuffer folder;
    if (!BaseBeforeProgramSuffix(value, L"\\Tirvo_Desktop.exe", folder) || !folder.append(L'\\')) return false;
    return out.assign(folder.c_str());
}

bool AcceptCustomInstallFolder(const wchar_t* typed, PathBuffer& out) {
    PathBuffer folder;
    if (!typed || !*typed || !folder.assign(typed)) return false;
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    } else if (!CreateDirectoryW(folder.c_str(), nullptr)) {
        return false;
    }
    return out.assign(folder.c_str());
}
