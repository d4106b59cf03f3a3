/*
 * Gathers the file-system helpers the programs share: path tests and joins, forced and held
 * deletions, renames that wait out a brief hold, folder listing, temporary paths, a small
 * conf.json writer and the running program's own path. Tree deletion goes through WalkTree with a
 * visitor that removes links as links, files, and each folder once it has been left. The named
 * variants first hold the item through its parent folder and refuse anything that is not the
 * expected plain file or real folder. Two helpers call ntdll's NtSetInformationFile directly,
 * looked up once and kept in statics.
 */
#include "file_services.h"
#include "debug_log.h"
#include "folder_spelling.h"
#include "process_services.h"
#include "text_convert.h"
#include "tree_walk.h"
#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

bool JoinPath(const wchar_t* folder, const wchar_t* name, PathBuffer& out) {
    // False when the folder alone or the joined path does not fit.
    return out.assign(folder) && out.appendPath(name);
}

bool PathExists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SetDeleteOnClose(HANDLE file, bool on) {
    struct IoStatus {
        LONG_PTR status;
        ULONG_PTR information;
    };
    typedef LONG(WINAPI * SetInformationFile)(HANDLE, IoStatus*, void*, ULONG, int);
    const int kFileDispositionInformation = 13;
    // Looked up on the first call and kept; when it cannot be found the function returns false.
    static const SetInformationFile set =
        LookUpFunction<SetInformationFile>(GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile");
    if (!set) return false;
    IoStatus status = {};
    BOOLEAN deleteFile = on ? TRUE : FALSE;
    // deleteFile travels as a one-byte BOOLEAN and a non-negative status counts as success; with
    // on false the same call clears the mark again.
    return set(file, &status, &deleteFile, sizeof(deleteFile), kFileDispositionInformation) >= 0;
}

bool RenameHeldItem(HANDLE item, const wchar_t* to) {
    struct IoStatus {
        LONG_PTR status;
        ULONG_PTR information;
    };
    typedef LONG(WINAPI * SetInformationFile)(HANDLE, IoStatus*, void*, ULONG, int);
    typedef ULONG(WINAPI * StatusToError)(LONG);
    const int kFileRenameInformation = 10;
    static const SetInformationFile set =
        LookUpFunction<SetInformationFile>(GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile");
    static const StatusToError toError =
        LookUpFunction<StatusToError>(GetModuleHandleW(L"ntdll.dll"), "RtlNtStatusToDosError");
    // The new name in the system's own form: a full path below "\??\".
    wchar_t full[MAX_PATH + 1] = {};
    // Relative names are made full here, and a name longer than MAX_PATH is refused with
    // ERROR_INVALID_NAME rather than cut.
    DWORD length = GetFullPathNameW(to, MAX_PATH + 1, full, nullptr);
    if (!set || !toError || length == 0 || length > MAX_PATH) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const std::wstring name = std::wstring(L"\\??\\") + full;
    // FILE_RENAME_INFORMATION: never replacing what is at the new name.
    struct RenameInformation {
        BOOLEAN replaceIfExists;
        HANDLE rootDirectory;
        ULONG nameLength;
        WCHAR name[1];
    };
    // The buffer holds the header plus the whole name; the name[1] slot leaves room for one more
    // character, which stays zero.
    std::vector<BYTE> bytes(sizeof(RenameInformation) + name.size() * sizeof(wchar_t));
    RenameInformation* information = reinterpret_cast<RenameInformation*>(bytes.data());
    information->replaceIfExists = FALSE;
    information->rootDirectory = nullptr;
    information->nameLength = ULONG(name.size() * sizeof(wchar_t));
    memcpy(information->name, name.c_str(), name.size() * sizeof(wchar_t));
    IoStatus status = {};
    LONG result = set(item, &status, information, ULONG(bytes.size()), kFileRenameInformation);
    if (result >= 0) return true;
    // The status is turned into a Win32 error, so callers read GetLastError as after any other
    // failed call.
    SetLastError(toError(result));
    return false;
}

bool DeleteFileForce(const wchar_t* path) {
    if (!path || !*path) return false;
    // A link's attributes are left alone: a change could reach its target.
    DWORD attributes = GetFileAttributesW(path);
    // Clearing read-only and similar attributes first lets DeleteFileW remove a file it would
    // otherwise refuse.
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileW(path)) return true;
    LogLastError();
    return false;
}

// attempt must leave its error in the last error: sharing, access and lock errors are retried
// every 100 ms for up to 5 s, any other error ends at once, and the last error is restored before
// returning.
bool WaitingOutBriefHold(const std::function<bool()>& attempt) {
    const DWORD kWaitMs = 5000, kPauseMs = 100;
    const DWORD start = GetTickCount();
    for (;;) {
        if (attempt()) return true;
        DWORD error = GetLastError();
        bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
        // The tick difference is unsigned, so the time limit still holds when the counter wraps.
        if (!held || GetTickCount() - start >= kWaitMs) {
            SetLastError(error);
            return false;
        }
        Sleep(kPauseMs);
    }
}

bool RenameWaitingOutBriefHold(const wchar_t* from, const wchar_t* to) {
    return WaitingOutBriefHold([&] { return MoveFileExW(from, to, 0) != FALSE; });
}

bool IsDotEntry(const wchar_t* name) {
    return _wcsicmp(name, L".") == 0 || _wcsicmp(name, L"..") == 0;
}

bool ListFolderItems(const wchar_t* folder, std::vector<ListedItem>& items) {
    PathBuffer pattern;
    if (!JoinPath(folder, L"*", pattern)) return false;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    // A folder with no matching entry is success with nothing listed; any other failure to open
    // reports false.
    if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (!IsDotEntry(data.cFileName)) items.push_back({data.cFileName, data.dwFileAttributes});
    } while (FindNextFileW(find, &data));
    DWORD error = GetLastError();
    FindClose(find);
    // Items already pushed stay in items even when the listing stops early; only
    // ERROR_NO_MORE_FILES means the whole folder was read.
    return error == ERROR_NO_MORE_FILES;
}

bool ListFolderItems(const wchar_t* folder, std::vector<std::wstring>& names) {
    std::vector<ListedItem> items;
    bool whole = ListFolderItems(folder, items);
    // Names are moved out in listing order, and the result still tells whether the listing was
    // whole.
    for (ListedItem& item : items) names.push_back(std::move(item.name));
    return whole;
}

namespace {

// Everything the walk meets goes: files, links as links, and each folder
// once emptied.
class TreeDeletion : public TreeVisitor {
public:
    bool rootIsFile = false;
    void Item(const TreeItem& item) override {
        if (item.kind == TreeItemKind::kLink) {
            RemoveLink(item.path, item.attributes);
        } else if (item.depth == 0) {
            // A depth-zero item that is no link means path named a file, which makes
            // DeleteDirectoryTree report 0.
            rootIsFile = true;  // not a tree: left alone
        } else {
            DebugLog(L"deleting %s\n", item.path);
            DeleteFileForce(item.path);
        }
    }
    bool Enter(const TreeItem&) override { return true; }
    void Leave(const TreeItem& folder) override {
        // Windows refuses to remove a read-only folder; cleared while the
        // name still surely stands for it.
        if (folder.attributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesW(folder.path, folder.attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
    }
    // Runs after Leave, so a read-only folder is already cleared; a folder that still holds items
    // simply stays.
    void Left(const TreeItem& folder) override { RemoveDirectoryW(folder.path); }
};

}  // namespace

int DeleteDirectoryTree(const wchar_t* path) {
    TreeDeletion deletion;
    TreeWalk walk = WalkTree(path, deletion);
    // 1 only when the walk ran whole or in part over a real folder; a file, a failed walk or any
    // other outcome gives 0.
    return (walk == TreeWalk::kWhole || walk == TreeWalk::kPartly) && !deletion.rootIsFile ? 1 : 0;
}

bool DeleteHeldTree(HeldItem& folder, const wchar_t* lastName) {
    if (folder.handle() == INVALID_HANDLE_VALUE) return false;
    const wchar_t* path = folder.path();
    std::vector<ListedItem> items;
    bool emptied = ListFolderItems(path, items);
    for (const ListedItem& item : items) {
        PathBuffer inside;
        // lastName is skipped here and removed only after everything else is gone, so it is the
        // final item deleted inside.
        if (lastName && SameFolder(item.name.c_str(), lastName)) continue;
        if (!JoinPath(path, item.name.c_str(), inside)) {
            emptied = false;
            continue;
        }
        if (item.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            RemoveLink(inside.c_str(), item.attributes);
        else if (item.attributes & FILE_ATTRIBUTE_DIRECTORY)
            DeleteDirectoryTree(inside.c_str());
        else
            DeleteFileForce(inside.c_str());
        // Success is judged by whether the name is gone, not by what the delete calls returned.
        if (PathExists(inside.c_str())) emptied = false;
    }
    PathBuffer last;
    if (emptied && lastName &&
        (!JoinPath(path, lastName, last) || (PathExists(last.c_str()) && !DeleteFileForce(last.c_str()))))
        emptied = false;
    // The held folder itself is deleted only when every item inside it is gone.
    return emptied && folder.Delete();
}

namespace {

// The item at path, held through its own folder: kLink for a link, or for
// what is not at the place its folder and name say.
bool HoldNamedItem(const wchar_t* path, HeldItem& item, TreeItemKind& kind) {
    PathBuffer folder;
    HeldItem parent;
    TreeItemKind parentKind = TreeItemKind::kLink;
    // The parent is opened first and must be a real folder; the item is then opened by its name
    // relative to that held parent, the text after the path's last backslash.
    return FolderOfPath(path, folder) && parent.Open(folder.c_str(), parentKind) &&
           parentKind == TreeItemKind::kFolder && item.OpenItem(parent, path + folder.size() + 1, kind);
}

}  // namespace

bool IsLinkItself(const wchar_t* path) {
    HeldItem item;
    TreeItemKind kind = TreeItemKind::kLink;
    // An existing path that cannot be held counts as a link, so callers leave it alone.
    return PathExists(path) && (!HoldNamedItem(path, item, kind) || kind == TreeItemKind::kLink);
}

bool DeleteNamedFile(const wchar_t* path) {
    // Nothing at path already counts as deleted.
    if (!PathExists(path)) return true;
    HeldItem file;
    TreeItemKind kind = TreeItemKind::kLink;
    if (!HoldNamedItem(path, file, kind) || kind != TreeItemKind::kFile) {
        DebugLog(L"%s is no plain file: left alone\n", path);
        return false;
    }
    // A read-only file refuses to go; held, the name stands for it.
    if (file.attributes() & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path, file.attributes() & ~FILE_ATTRIBUTE_READONLY);
    return file.Delete();
}

bool DeleteNamedFolderTree(const wchar_t* path) {
    if (!PathExists(path)) return true;
    HeldItem folder;
    TreeItemKind kind = TreeItemKind::kLink;
    if (!HoldNamedItem(path, folder, kind) || kind != TreeItemKind::kFolder) {
        DebugLog(L"%s is no real folder: left alone\n", path);
        return false;
    }
    return DeleteHeldTree(folder);
}

bool GetTempFolder(PathBuffer& out) {
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // GetTempPathW returns more than the buffer size when the path would not fit; that case fails
    // rather than cutting it.
    if (length == 0 || length > MAX_PATH) return false;
    return out.assign(temp, length);
}

bool GetTempFilePath(const wchar_t* name, PathBuffer& out) {
    PathBuffer path;
    if (!GetTempFolder(path) || !path.appendPath(name)) return false;
    return out.assign(path.c_str());
}

// Writes the file whole, replacing any earlier one; the value converted to the ANSI code page must
// fit with the key and the frame in 260 bytes.
bool WriteConfJson(const wchar_t* folder, const wchar_t* value, const char* key) {
    if (!folder || !value || !key) return false;
    PathBuffer path;
    if (!path.assign(folder) || !path.appendPath(L"conf.json")) return false;

    char* ansiValue = WideToAnsiAlloc(value);
    if (!ansiValue) return false;
    char content[260];
    size_t keyLength = strlen(key);
    size_t valueLength = strlen(ansiValue);
    // {CRLF "key":"value" CRLF}
    const size_t frame = 3 + 1 + 3 + 1 + 3;
    // Eleven framing bytes: for key "k" and value "v" the file reads {CRLF"k":"v"CRLF}, 13 bytes
    // in all.
    bool fits = keyLength + valueLength + frame <= sizeof content;
    size_t length = 0;
    if (fits) {
        auto put = [&](const char* bytes, size_t count) {
            memcpy(content + length, bytes, count);
            length += count;
        };
        put("{\r\n\"", 4);
        put(key, keyLength);
        put("\":\"", 3);
        put(ansiValue, valueLength);
        put("\"\r\n}", 4);
    }
    free(ansiValue);
    if (!fits) return false;

    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, content, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
    return ok && written == length;
}

bool GetFileStem(const wchar_t* path, PathBuffer& out) {
    if (!path) return false;
    const wchar_t* start = wcsrchr(path, L'\\');
    // A forward slash is tried only when the path holds no backslash at all.
    if (!start) start = wcsrchr(path, L'/');
    start = start ? start + 1 : path;
    const wchar_t* end = wcsrchr(path, L'.');
    // A dot inside a folder name is ignored: for "C:\a.b\setup" the stem is "setup", and for
    // "setup.exe" it is "setup" too.
    if (!end || end < start) end = path + wcslen(path);
    return out.assign(start, static_cast<size_t>(end - start));
}

bool GetOwnModulePath(PathBuffer& out) {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A full buffer means the name was cut.
    if (length == 0 || length >= MAX_PATH) return false;
    return out.assign(path, length);
}

bool FolderOfPath(const wchar_t* path, PathBuffer& folder) {
    if (!path) return false;
    const wchar_t* last = wcsrchr(path, L'\\');
    // A path with no backslash has no folder; for "C:\x\a.exe" the folder is "C:\x", and for
    // "C:\a.exe" it is "C:" with no backslash.
    if (!last) return false;
    return folder.assign(path, static_cast<size_t>(last - path));
}

bool GetOwnModuleStem(PathBuffer& out) {
    PathBuffer path;
    return GetOwnModulePath(path) && GetFileStem(path.c_str(), out);
}
