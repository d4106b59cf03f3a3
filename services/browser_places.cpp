#include "browser_places.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>

#include "file_services.h"
#include "folder_spelling.h"
#include "product_identity.h"
#include "registry_services.h"
#include "shell_folder.h"

namespace {

// True when name names one item directly inside a folder: not empty, no
// separator, drive or stream colon, and not ending in a dot or blank (the
// system drops those, so ".", ".." or "..." would name the folder itself or
// its parent).
bool IsPlainItemName(const wchar_t* name) {
    if (!name || !*name) return false;
    wchar_t last = name[wcslen(name) - 1];
    if (last == L'.' || last == L' ') return false;
    return wcspbrk(name, L"\\/:") == nullptr;
}

bool ItemInShellFolder(int csidl, const wchar_t* name, PathBuffer& out) {
    PathBuffer folder;
    if (!IsPlainItemName(name) || !GetShellFolderPath(csidl, folder) || !folder.appendPath(name)) return false;
    return out.assign(folder.c_str());
}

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

const wchar_t* BrowserFolderName() {
    const LanguageRecord* installerLanguage = GetLanguageRecord(g_langId_zh_CN);
    return installerLanguage ? installerLanguage->Column(kColFolderName) : L"";
}

bool IsNamedAsDesktopHelperFolder(const wchar_t* folder) {
    PathBuffer parent;
    return folder && LastPartIs(folder, kDesktopHelperFolder[1]) && FolderOfPath(folder, parent) &&
           LastPartIs(parent.c_str(), kDesktopHelperFolder[0]);
}

bool BrowserFolderIn(const wchar_t* chosen, PathBuffer& out) {
    PathBuffer folder;
    if (!NormaliseFolder(chosen, folder)) return false;
    if (!LastPartIs(folder.c_str(), BrowserFolderName()) && !folder.appendPath(BrowserFolderName())) return false;
    // Once more for the part just added: an existing folder of that name
    // keeps its own spelling.
    return NormaliseFolder(folder.c_str(), out);
}

int DesktopFolderId(bool forAllUsers) {
    return forAllUsers ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY;
}

bool DesktopLinkPath(bool forAllUsers, const LanguageRecord& language, PathBuffer& out) {
    return ItemInShellFolder(DesktopFolderId(forAllUsers), language.Column(kColBrowserShortcut), out);
}

bool StartMenuFolderPath(const LanguageRecord& language, PathBuffer& out) {
    return ItemInShellFolder(CSIDL_STARTMENU, language.Column(kColDisplayName), out);
}

bool UninstallCommandFor(const wchar_t* folder, PathBuffer& out) {
    // Written as the folder the system opens, the entry names the folder a
    // removal compares with, however the install was given it.
    PathBuffer spelled, command;
    if (!NormaliseFolder(folder, spelled) || !JoinPath(spelled.c_str(), kDesktopHelperProgram, command) ||
        !command.append(kUninstallSwitchText))
        return false;
    return out.assign(command.c_str());
}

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

EntryFolder FolderOfUninstallEntry(PathBuffer& folder, HKEY root, const wchar_t* entry) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, entry, 0, KEY_READ, &key) != ERROR_SUCCESS) return EntryFolder::kNoEntry;
    RegCloseKey(key);
    PathBuffer value, program, spelled, programFolder;
    if (!Get_StringRegistryValue(root, entry, L"UninstallString", value) ||
        !ProgramPathFromUninstallString(value.c_str(), program) || !NormaliseFolder(program.c_str(), spelled) ||
        !FolderOfPath(spelled.c_str(), programFolder) || !NormaliseFolder(programFolder.c_str(), folder))
        return EntryFolder::kUnreadable;
    return EntryFolder::kNamed;
}
