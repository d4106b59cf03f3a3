#include "browser_places.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>

#include "file_services.h"
#include "folder_spelling.h"
#include "owner_trust.h"
#include "product_identity.h"
#include "registry_services.h"
#include "shell_folder.h"

namespace {

// A plain item: there, not a folder, not a link whose target lies elsewhere.
bool IsPlainFile(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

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

bool BrowserFolderIn(const wchar_t* chosen, PathBuffer& out) {
    PathBuffer folder;
    if (!NormaliseFolder(chosen, folder)) return false;
    if (!LastPartIs(folder.c_str(), BrowserFolderName()) && !folder.appendPath(BrowserFolderName())) return false;
    // Once more for the part just added: an existing folder of that name
    // keeps its own spelling.
    return NormaliseFolder(folder.c_str(), out);
}

bool IsOurInstallFolder(const wchar_t* folder) {
    // The folder the system opens for the text: the name is checked on what
    // a removal would act on, not on how the text ends.
    PathBuffer given;
    if (!NormaliseFolder(folder, given) || !LastPartIs(given.c_str(), BrowserFolderName())) return false;
    // A link leads to a folder somewhere else, which no install made.
    DWORD attributes = GetFileAttributesW(given.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    // One of these names is easily the user's own (an uninstall.exe of some
    // other program): only the whole set tells an install of ours.
    for (const wchar_t* program : kInstallPrograms) {
        PathBuffer path;
        if (!JoinPath(given.c_str(), program, path) || !IsPlainFile(path.c_str())) return false;
    }
    // Anyone may make a folder of this name and these files where a
    // machine-wide install goes, or put a file of theirs anywhere in an
    // install not secured: it is ours only where no user owns anything in it.
    // What acts on an install (its removal, the setup program it runs, a new
    // install's placing) would otherwise run or delete what is theirs.
    return IsTreeOwnedByTrusted(given.c_str());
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
