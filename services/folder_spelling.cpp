#include "folder_spelling.h"

#include <cwchar>
#include <string>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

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
    return _wcsicmp(last, name) == 0;
}
