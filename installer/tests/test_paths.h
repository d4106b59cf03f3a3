/*
 * Helpers for tests that run on Windows under Wine. They turn the CTest build folder into a Z:
 * path, give each test an empty scratch folder in the temporary folder that is deleted when the
 * object goes, check whether paths exist, read or write whole files, and list a folder tree
 * recursively.
 */
#pragma once
// Paths of the build tree as the Windows side sees them (Wine maps "/" to Z:),
// and scratch folders in the prefix's temporary folder.
#include <windows.h>

#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>


// TIRVO_BUILD_DIR (a Unix path, set by CTest) + relative, as a Z: path.
inline std::wstring BuildTreePath(const wchar_t* relative) {
    // With TIRVO_BUILD_DIR unset, the loop runs over an empty string and the result is "Z:\" +
    // relative. For "/home/b", the result is "Z:\home\b\" + relative.
    const char* unixDir = std::getenv("TIRVO_BUILD_DIR");
    std::wstring path = L"Z:";
    for (const char* p = unixDir ? unixDir : ""; *p; ++p) path += (*p == '/') ? L'\\' : wchar_t(*p);
    // A backslash is added only when the build folder did not already end in "/".
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path + relative;
}

// Removes a folder and everything below it.
inline void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            // Skips the "." and ".." entries, which would otherwise make the recursion walk the
            // folder itself and its parent.
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                // Clears a read-only attribute first so that DeleteFileW can remove the file.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    // This runs even when the search failed, so a folder that does not exist is simply ignored.
    // The folder is removed only once it is empty.
    RemoveDirectoryW(folder.c_str());
}

// A fresh, empty folder in the temporary folder; removed again by its owner.
class ScratchFolder {
public:
    explicit ScratchFolder(const wchar_t* name) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + name;
        // Clears what an earlier run left under the same name, so the folder starts empty.
        RemoveTree(path_);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchFolder() { RemoveTree(path_); }
    const std::wstring& path() const { return path_; }
    // For example, folder / L"a.txt" gives path_ + "\a.txt". The file is not created.
    std::wstring operator/(const wchar_t* part) const { return path_ + L"\\" + part; }

private:
    std::wstring path_;
};

inline bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool FolderExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

inline std::string ReadFileBytes(const std::wstring& path, bool* ok = nullptr) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // ok reports only whether the file could be opened, not whether every read succeeded.
    if (ok) *ok = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(file, buf, sizeof(buf), &got, nullptr) && got > 0) bytes.append(buf, got);
    CloseHandle(file);
    return bytes;
}

inline bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS empties an existing file, and the share mode of 0 keeps other openers out
    // until the handle is closed.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Success means that every byte was written.
    bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

// Every file and folder below root, as relative paths with "\" ("D:" prefix
// for folders), sorted.
inline void ListTree(const std::wstring& root, const std::wstring& relative, std::vector<std::wstring>& out) {
    WIN32_FIND_DATAW data;
    // The first call passes an empty relative path, so base is root itself.
    std::wstring base = relative.empty() ? root : root + L"\\" + relative;
    HANDLE find = FindFirstFileW((base + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring rel = relative.empty() ? name : relative + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A folder is recorded before its contents. The "D:" prefix tells it apart from files,
            // so a folder "a\b" is listed as "D:a\b".
            out.push_back(L"D:" + rel);
            ListTree(root, rel, out);
        } else {
            out.push_back(rel);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}
