#include "folder_spelling.h"

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Characters no name on the file system holds; several are wildcards to a
// directory search, and a colon past the drive names a stream.
bool IsNameCharacter(wchar_t c) { return c >= 32 && !wcschr(L"<>:\"|?*", c); }

// Upper case for every letter, as the file system compares names.
std::wstring Folded(const wchar_t* text, size_t length) {
    std::wstring folded(text, length);
    if (!folded.empty())
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text, int(length), &folded[0], int(length));
    return folded;
}

// The text without blanks around it, with "\" for "/", and without the
// system's long-path prefix (which names the same folder).
std::wstring PlainText(const wchar_t* text) {
    while (IsBlank(*text)) ++text;
    std::wstring folder(text);
    while (!folder.empty() && IsBlank(folder.back())) folder.pop_back();
    for (wchar_t& c : folder)
        if (c == L'/') c = L'\\';
    if (_wcsnicmp(folder.c_str(), L"\\\\?\\UNC\\", 8) == 0) {
        folder.erase(2, 6);
    } else if (folder.compare(0, 4, L"\\\\?\\") == 0) {
        folder.erase(0, 4);
    }
    return folder;
}

// The root of a full path ("C:\" or "\\server\share") and where its parts
// begin; false for a relative, drive-relative or device path.
bool SplitRoot(const std::wstring& folder, std::wstring& root, size_t& rest) {
    wchar_t drive = folder.size() >= 3 ? folder[0] : L'\0';
    if (((drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z')) && folder[1] == L':' &&
        folder[2] == L'\\') {
        root = std::wstring(1, wchar_t(drive & ~0x20)) + L":\\";
        rest = 3;
        return true;
    }
    if (folder.compare(0, 2, L"\\\\") != 0) return false;
    size_t server = folder.find_first_not_of(L'\\', 2);
    if (server != 2) return false;
    size_t serverEnd = folder.find(L'\\', server);
    if (serverEnd == std::wstring::npos) return false;
    size_t share = folder.find_first_not_of(L'\\', serverEnd);
    if (share == std::wstring::npos) return false;
    size_t shareEnd = folder.find(L'\\', share);
    if (shareEnd == std::wstring::npos) shareEnd = folder.size();
    std::wstring serverName = folder.substr(server, serverEnd - server);
    std::wstring shareName = folder.substr(share, shareEnd - share);
    // "\\.\" and "\\?\" name devices, not folders.
    if (serverName == L"." || serverName == L"?") return false;
    for (const std::wstring* name : {&serverName, &shareName})
        for (wchar_t c : *name)
            if (!IsNameCharacter(c)) return false;
    root = L"\\\\" + serverName + L"\\" + shareName;
    rest = shareEnd;
    return true;
}

// The parts below the root with "." and ".." steps taken (never above the
// root) and each part's trailing dots and blanks dropped, as Win32 drops
// them. False for a part the file system cannot hold.
bool ResolvedParts(const std::wstring& folder, size_t at, std::vector<std::wstring>& parts) {
    while (at < folder.size()) {
        size_t end = folder.find(L'\\', at);
        if (end == std::wstring::npos) end = folder.size();
        std::wstring part = folder.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == L".") continue;
        if (part == L"..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        while (!part.empty() && (part.back() == L'.' || part.back() == L' ')) part.pop_back();
        if (part.empty()) return false;
        for (wchar_t c : part)
            if (!IsNameCharacter(c)) return false;
        parts.push_back(part);
    }
    return true;
}

// Each part that exists as the directory lists it: a short 8.3 name becomes
// the long one, and letters take the case they have on the disk. The parts
// below the first one that does not exist stay as given.
std::wstring AsOnDisk(const std::wstring& root, const std::vector<std::wstring>& parts) {
    std::wstring path = root;
    bool found = true;
    for (const std::wstring& part : parts) {
        if (path.back() != L'\\') path += L'\\';
        size_t partAt = path.size();
        path += part;
        if (!found) continue;
        WIN32_FIND_DATAW entry;
        // The part holds no wildcard: the search finds the one item it names.
        HANDLE search = FindFirstFileW(path.c_str(), &entry);
        found = search != INVALID_HANDLE_VALUE;
        if (!found) continue;
        FindClose(search);
        path.replace(partAt, std::wstring::npos, entry.cFileName);
    }
    return path;
}

}  // namespace

bool NormaliseFolder(const wchar_t* text, PathBuffer& out) {
    if (!text) return false;
    std::wstring folder = PlainText(text), root;
    size_t rest = 0;
    std::vector<std::wstring> parts;
    if (!SplitRoot(folder, root, rest) || !ResolvedParts(folder, rest, parts)) return false;
    std::wstring resolved = AsOnDisk(root, parts);
    return out.assign(resolved.c_str(), resolved.size());
}

bool LastPartIs(const wchar_t* folder, const wchar_t* name) {
    PathBuffer spelled;
    if (!name || !*name || !NormaliseFolder(folder, spelled)) return false;
    const wchar_t* last = wcsrchr(spelled.c_str(), L'\\');
    last = last ? last + 1 : spelled.c_str();
    return SameFolder(last, name);
}

bool SameFolder(const wchar_t* a, const wchar_t* b) {
    if (!a || !b) return false;
    return Folded(a, wcslen(a)) == Folded(b, wcslen(b));
}

bool IsFolderOrInside(const wchar_t* path, const wchar_t* folder) {
    if (!path || !folder) return false;
    size_t length = wcslen(folder);
    if (wcslen(path) < length || Folded(path, length) != Folded(folder, length)) return false;
    return path[length] == L'\0' || path[length] == L'\\' || (length > 0 && folder[length - 1] == L'\\');
}

std::wstring FolderKey(const wchar_t* folder) {
    PathBuffer spelled;
    if (!NormaliseFolder(folder, spelled)) return std::wstring();
    return Folded(spelled.c_str(), spelled.size());
}
