#include "install_folder.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <string>
#include <vector>

#include "folder_spelling.h"
#include "installer_state.h"
#include "our_install.h"
#include "owner_trust.h"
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

// The program path of a stored uninstall command, as the system opens it, up
// to the given ending (compared as the file system compares names; the ending
// starts with "\"): the base folder before it. False when the command has no
// program path, the path does not end so, or no folder is before it.
bool BaseBeforeProgramSuffix(const wchar_t* value, const wchar_t* suffix, PathBuffer& base) {
    PathBuffer stored, program;
    if (!ProgramPathFromUninstallString(value, stored) || !NormaliseFolder(stored.c_str(), program)) return false;
    size_t suffixLen = wcslen(suffix);
    if (program.size() <= suffixLen) return false;
    size_t baseLen = program.size() - suffixLen;
    if (!SameFolder(program.c_str() + baseLen, suffix)) return false;
    // With the separator: a drive's root is "C:\", and "C:" alone no folder.
    PathBuffer before;
    return before.assign(program.c_str(), baseLen + 1) && NormaliseFolder(before.c_str(), base);
}

// A folder the programs may act on: "X:\..." or a network path. A relative
// one ("sub", "\sub", "C:sub") would be below the installer's current folder
// (the temporary folder), its drive's root or a drive's current folder.
bool IsFullFolderPath(const wchar_t* folder) {
    bool drive = ((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z')) &&
                 folder[1] == L':' && folder[2] == L'\\';
    return drive || (folder[0] == L'\\' && folder[1] == L'\\' && folder[2] && folder[2] != L'\\');
}

// After GetFileAttributesW failed: whether nothing is at the path (rather than
// something that cannot be read).
bool NothingThere() {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

bool InstallFolderFromUninstallString(const wchar_t* value, const wchar_t* suffix, const wchar_t* folderName,
                                      PathBuffer& out) {
    PathBuffer folder;
    if (!BaseBeforeProgramSuffix(value, suffix, folder) || !folder.appendPath(folderName)) return false;
    return NormaliseFolder(folder.c_str(), out);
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

InstallFolderState ReadInstallFolderState(const wchar_t* folder) {
    // Whoever owns a folder above it can move the install aside and put a
    // folder of their own in its place, which a later run would take as ours.
    if (!AreFoldersAboveOwnedByTrusted(folder)) return InstallFolderState::kTaken;
    DWORD attributes = GetFileAttributesW(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return NothingThere() ? InstallFolderState::kAbsent : InstallFolderState::kTaken;
    // A link leads to a folder somewhere else, which nothing here made.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return InstallFolderState::kTaken;
    // An install of ours passes the owner rule whole (one walk of it).
    if (IsOurInstallFolder(folder)) return InstallFolderState::kOurs;
    // On a machine-wide run, a folder or anything in it that a user owns is
    // the user's, whatever it holds: the install would run what they could
    // still change, and its removal would delete what is theirs.
    if (!IsTreeOwnedByTrusted(folder)) return InstallFolderState::kTaken;
    std::vector<std::wstring> items;
    if (!ListFolderItems(folder, items)) return InstallFolderState::kTaken;
    return items.empty() ? InstallFolderState::kEmpty : InstallFolderState::kTaken;
}

bool MayInstallIntoHeld(const wchar_t* folder, HeldItem& held) {
    held.Close();
    if (!AreFoldersAboveOwnedByTrusted(folder)) return false;
    DWORD attributes = GetFileAttributesW(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES) return NothingThere();
    TreeItemKind kind = TreeItemKind::kLink;
    std::vector<std::wstring> items;
    if (!held.Open(folder, kind) || kind != TreeItemKind::kFolder || !ListFolderItems(folder, items)) {
        held.Close();
        return false;
    }
    std::vector<const wchar_t*> names;
    for (const std::wstring& item : items) names.push_back(item.c_str());
    PathBuffer spelled;
    if ((items.empty() || HoldsInstallPrograms(folder, spelled)) &&
        AreOwnersTrusted(folder, names.data(), names.size()))
        return true;
    held.Close();
    return false;
}

bool MayInstallInto(const wchar_t* folder) {
    return ReadInstallFolderState(folder) != InstallFolderState::kTaken;
}

NetInstallValue NetInstallFolder(const wchar_t* value, PathBuffer& out) {
    PathBuffer named, browserFolder;
    if (!value || !NormaliseFolder(value, named) || !IsFullFolderPath(named.c_str()) ||
        !BrowserFolderIn(named.c_str(), browserFolder))
        return NetInstallValue::kUnusable;
    DWORD attributes = GetFileAttributesW(named.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return NothingThere() ? NetInstallValue::kNoSuchFolder : NetInstallValue::kUnusable;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || !out.assign(browserFolder.c_str()))
        return NetInstallValue::kUnusable;
    return NetInstallValue::kFolder;
}

bool CoverFolderFromUninstallString(const wchar_t* value, PathBuffer& out) {
    PathBuffer folder;
    return BaseBeforeProgramSuffix(value, L"\\Tirvo_Desktop.exe", folder) && BrowserFolderIn(folder.c_str(), out);
}

bool AcceptCustomInstallFolder(const wchar_t* typed, PathBuffer& out) {
    PathBuffer folder, browserFolder;
    // A relative folder would be one below the installer's current folder,
    // the temporary folder: NormaliseFolder names none for it.
    if (!typed || !NormaliseFolder(typed, folder) || !IsFullFolderPath(folder.c_str())) return false;
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    } else if (!CreateDirectoryW(folder.c_str(), nullptr)) {
        return false;
    }
    return BrowserFolderIn(folder.c_str(), browserFolder) && MayInstallInto(browserFolder.c_str()) &&
           out.assign(browserFolder.c_str());
}
