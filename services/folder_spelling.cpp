#include "folder_spelling.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Upper case for every letter, as the file system compares names.
std::wstring Folded(const wchar_t* text, size_t length) {
    std::wstring folded(text, length);
    if (!folded.empty())
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text, int(length), &folded[0], int(length));
    return folded;
}

}  // namespace

bool NormaliseFolder(const wchar_t* text, PathBuffer& out) {
    if (!text) return false;
    while (IsBlank(*text)) ++text;
    std::wstring folder(text);
    while (!folder.empty() && IsBlank(folder.back())) folder.pop_back();
    for (wchar_t& c : folder)
        if (c == L'/') c = L'\\';
    // The system's long-path prefix names the same folder.
    if (_wcsnicmp(folder.c_str(), L"\\\\?\\UNC\\", 8) == 0) {
        folder.erase(2, 6);
    } else if (folder.compare(0, 4, L"\\\\?\\") == 0) {
        folder.erase(0, 4);
    }
    std::wstring single;
    for (size_t i = 0; i < folder.size(); ++i) {
        // "\\server": the one place two separators mean something.
        bool networkStart = i == 1 && folder[0] == L'\\';
        if (folder[i] == L'\\' && !single.empty() && single.back() == L'\\' && !networkStart) continue;
        single += folder[i];
    }
    bool driveRoot = single.size() == 3 && single[1] == L':';
    while (single.size() > 1 && single.back() == L'\\' && !driveRoot) single.pop_back();
    if (single.empty() || single == L"\\") return false;
    return out.assign(single.c_str(), single.size());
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
