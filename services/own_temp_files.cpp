#include "own_temp_files.h"

#include <cwchar>
#include <string>

#include "file_services.h"

namespace {

struct KindForm {
    TempFileKind kind;
    const wchar_t* stem;       // with its dot
    const wchar_t* extension;  // with its dot
};

const KindForm kForms[] = {
    {TempFileKind::kBrowserArchive, L"browser.", L".7z"},
    {TempFileKind::kSkinArchive, L"Resource.", L".zip"},
    {TempFileKind::kUninstallerCopy, L"uninstall.", L".exe"},
};

const KindForm& FormOf(TempFileKind kind) {
    for (const KindForm& form : kForms)
        if (form.kind == kind) return form;
    return kForms[0];
}

bool SameAsciiText(const wchar_t* a, const wchar_t* b, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z') x = wchar_t(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z') y = wchar_t(y - L'A' + L'a');
        if (x != y) return false;
    }
    return true;
}

// The decimal id of text[0, length): no sign, no leading zero, no overflow.
bool ReadProcessId(const wchar_t* text, size_t length, DWORD& id) {
    if (length == 0 || length > 10 || text[0] == L'0') return false;
    unsigned long long value = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
        value = value * 10 + unsigned(text[i] - L'0');
    }
    if (value > 0xFFFFFFFFull) return false;
    id = DWORD(value);
    return true;
}

// Whether the process that may have made a file created at made still runs:
// the process of that id runs and started no later than the file was made.
// Ids are given again once a process has ended, and one started after the
// file was made is another program. One that cannot be opened for another
// reason than its absence (it belongs to someone else) counts as the maker.
bool MakerMayRun(DWORD id, const FILETIME& made) {
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    // XP knows only the full query right.
    if (!process && GetLastError() == ERROR_ACCESS_DENIED)
        process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id);
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    FILETIME created, exited, kernel, user;
    bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    if (runs && GetProcessTimes(process, &created, &exited, &kernel, &user))
        runs = CompareFileTime(&created, &made) <= 0;
    CloseHandle(process);
    return runs;
}

// Dates the file's creation now. The clearing below reads it as when the file
// was made, but a copy may carry its source's, an unpacked file its archive
// item's, and Windows gives a file made under a name deleted moments before
// that file's creation time.
bool DateAsMadeNow(HANDLE file) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return SetFileTime(file, &now, nullptr, nullptr) != FALSE;
}

// Deletes a plain file; a read-only one too.
bool DeletePlainFile(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    return DeleteFileW(path) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

void ClearLeftFilesOfForm(const PathBuffer& temp, const KindForm& form) {
    PathBuffer pattern;
    if (!pattern.assign(temp.c_str()) || !pattern.appendPath(form.stem) || !pattern.append(L"*") ||
        !pattern.append(form.extension))
        return;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        TempFileKind kind;
        DWORD id = 0;
        if (!ParseOwnTempFileName(entry.cFileName, kind, id) || kind != form.kind) continue;
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (MakerMayRun(id, entry.ftCreationTime)) continue;
        PathBuffer path;
        // One that is held or runs stays: the system refuses its deletion.
        if (JoinPath(temp.c_str(), entry.cFileName, path)) DeletePlainFile(path.c_str());
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

}  // namespace

bool OwnTempFilePath(TempFileKind kind, DWORD processId, PathBuffer& out) {
    const KindForm& form = FormOf(kind);
    const std::wstring id = std::to_wstring(processId);
    PathBuffer path;
    if (!GetTempFolder(path) || !path.appendPath(form.stem) || !path.append(id.c_str()) ||
        !path.append(form.extension))
        return false;
    return out.assign(path.c_str());
}

bool ParseOwnTempFileName(const wchar_t* name, TempFileKind& kind, DWORD& processId) {
    if (!name) return false;
    const size_t length = wcslen(name);
    for (const KindForm& form : kForms) {
        const size_t stem = wcslen(form.stem), extension = wcslen(form.extension);
        if (length <= stem + extension) continue;
        if (!SameAsciiText(name, form.stem, stem) ||
            !SameAsciiText(name + length - extension, form.extension, extension))
            continue;
        if (!ReadProcessId(name + stem, length - stem - extension, processId)) return false;
        kind = form.kind;
        return true;
    }
    return false;
}

bool HeldTempFile::Prepare() {
    Release();
    if (!OwnTempFilePath(kind_, GetCurrentProcessId(), path_)) {
        path_.clear();
        return false;
    }
    return DeletePlainFile(path_.c_str());
}

bool HeldTempFile::Hold() {
    if (path_.empty() || hold_ != INVALID_HANDLE_VALUE) return false;
    // A read-only file cannot be opened to go at its closing.
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    hold_ = CreateFileW(path_.c_str(), GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (hold_ == INVALID_HANDLE_VALUE) return false;
    // Held, it is safe from the clearing even undated.
    DateAsMadeNow(hold_);
    return true;
}

void HeldTempFile::Release() {
    if (hold_ != INVALID_HANDLE_VALUE) {
        CloseHandle(hold_);
        hold_ = INVALID_HANDLE_VALUE;
    } else if (!path_.empty()) {
        DeletePlainFile(path_.c_str());
    }
    path_.clear();
}

bool CopyToOwnTempFile(const wchar_t* source, TempFileKind kind, PathBuffer& copy) {
    if (!source || !*source || !OwnTempFilePath(kind, GetCurrentProcessId(), copy)) return false;
    if (!DeletePlainFile(copy.c_str()) || !CopyFileW(source, copy.c_str(), FALSE)) return false;
    HANDLE file = CreateFileW(copy.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const bool dated = file != INVALID_HANDLE_VALUE && DateAsMadeNow(file);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    // Undated, it could pass for a file its id's earlier process left.
    if (!dated) DeletePlainFile(copy.c_str());
    return dated;
}

bool RemoveOwnTempFile(TempFileKind kind) {
    PathBuffer path;
    return !OwnTempFilePath(kind, GetCurrentProcessId(), path) || DeletePlainFile(path.c_str());
}

void ClearLeftTempFiles() {
    PathBuffer temp;
    if (!GetTempFolder(temp)) return;
    for (const KindForm& form : kForms) ClearLeftFilesOfForm(temp, form);
}
