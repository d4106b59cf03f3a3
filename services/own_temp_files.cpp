#include "own_temp_files.h"

#include <cwchar>
#include <string>
#include <vector>

#include "debug_log.h"
#include "file_services.h"
#include "folder_security.h"
#include "owner_trust.h"
#include "process_services.h"
#include "tree_walk.h"

void (*g_ownTempJudged)(const wchar_t* path) = nullptr;

namespace {

struct KindForm {
    TempFileKind kind;
    const wchar_t* stem;       // with its dot
    const wchar_t* extension;  // with its dot
    bool fresh;                // made by the programs, so also under fresh names
};

const KindForm kForms[] = {
    {TempFileKind::kBrowserArchive, L"browser.", L".7z", true},
    {TempFileKind::kSkinArchive, L"Resource.", L".zip", true},
    {TempFileKind::kUninstallerCopy, L"uninstall.", L".exe", false},
    {TempFileKind::kCopyFolder, L"uninstall.", L"", true},
    {TempFileKind::kDownloadFolder, L"update.", L"", true},
};

// The one item a copy's folder holds.
const wchar_t kCopyName[] = L"uninstall.exe";

bool IsFolderKind(TempFileKind kind) { return kind == TempFileKind::kCopyFolder || kind == TempFileKind::kDownloadFolder; }

// The name of the one item a folder of kind may hold; null for any plain file.
const wchar_t* OnlyItemOf(TempFileKind kind) { return kind == TempFileKind::kCopyFolder ? kCopyName : nullptr; }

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

// The decimal number of text[0, length): no sign, no leading zero, no overflow.
bool ReadDecimal(const wchar_t* text, size_t length, DWORD& id) {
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

// The process id of text[0, length), followed by a fresh name's number where
// the form has them.
bool ReadIdAndNumber(const KindForm& form, const wchar_t* text, size_t length, DWORD& id) {
    const wchar_t* dot = form.fresh ? wmemchr(text, L'.', length) : nullptr;
    if (!dot) return ReadDecimal(text, length, id);
    const size_t idLength = size_t(dot - text);
    DWORD number = 0;
    return ReadDecimal(dot + 1, length - idLength - 1, number) && number < kOwnTempNames &&
           ReadDecimal(text, idLength, id);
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

bool DateFolderAsMadeNow(const wchar_t* path) {
    HANDLE folder = CreateFileW(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    const bool dated = DateAsMadeNow(folder);
    CloseHandle(folder);
    return dated;
}

// The held plain file, through its hold; a read-only one too (held, its name
// stands for it).
bool DeleteHeldFile(HeldItem& file) {
    if (g_ownTempJudged) g_ownTempJudged(file.path());
    if (file.attributes() & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(file.path(), file.attributes() & ~FILE_ATTRIBUTE_READONLY);
    return file.Delete();
}

// In the system's temporary folder any user may make a file of our forms:
// on a machine-wide run only one no standard user owns is ours to delete,
// and it goes through the hold its owner was read through. Held through the
// temporary folder, so that a link (which Wine opens as its target) is told.
bool DeleteTrustedFile(const HeldItem& temp, const wchar_t* name) {
    HeldItem file;
    TreeItemKind kind = TreeItemKind::kLink;
    return file.OpenItem(temp, name, kind) && kind == TreeItemKind::kFile && IsHeldItemOwnerTrusted(file.handle()) &&
           DeleteHeldFile(file);
}

bool SameName(const wchar_t* a, const wchar_t* b) {
    const size_t length = wcslen(a);
    return length == wcslen(b) && SameAsciiText(a, b, length);
}

// The copy, then its folder: only a real folder that holds nothing but the
// copy (a plain file, named onlyItem unless that is null) or nothing at all.
// The folder is held meanwhile, so that it cannot be swapped for a link; a
// link is never entered. A copy that runs stays: the system refuses its
// deletion. True when the folder is gone.
bool RemoveCopyFolder(const wchar_t* path, const wchar_t* onlyItem) {
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    HeldItem folder;
    TreeItemKind kind = TreeItemKind::kLink;
    if (!folder.Open(path, kind) || kind != TreeItemKind::kFolder || !IsHeldItemOwnerTrusted(folder.handle()))
        return false;
    std::vector<ListedItem> items;
    if (!ListFolderItems(folder.path(), items) || items.size() > 1) return false;
    if (!items.empty()) {
        if ((onlyItem && !SameName(items[0].name.c_str(), onlyItem)) ||
            (items[0].attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            return false;
        HeldItem copy;
        if (!copy.OpenItem(folder, items[0].name.c_str(), kind) || kind != TreeItemKind::kFile ||
            !IsHeldItemOwnerTrusted(copy.handle()) || !DeleteHeldFile(copy))
            return false;
    }
    // Through its hold too: only an empty folder goes, and only this one.
    if (g_ownTempJudged) g_ownTempJudged(path);
    return folder.Delete();
}

void ClearLeftFilesOfForm(const PathBuffer& temp, const HeldItem& tempHeld, const KindForm& form) {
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
        const bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || folder != IsFolderKind(kind))
            continue;
        if (MakerMayRun(id, entry.ftCreationTime)) continue;
        PathBuffer path;
        if (!JoinPath(temp.c_str(), entry.cFileName, path)) continue;
        // One that is held or runs stays: the system refuses its deletion.
        if (folder)
            RemoveCopyFolder(path.c_str(), OnlyItemOf(kind));
        else
            DeleteTrustedFile(tempHeld, entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

}  // namespace

bool OwnTempFilePath(TempFileKind kind, DWORD processId, PathBuffer& out, unsigned fresh) {
    const KindForm& form = FormOf(kind);
    if (fresh >= kOwnTempNames || (fresh && !form.fresh)) return false;
    std::wstring id = std::to_wstring(processId);
    if (fresh) id += L"." + std::to_wstring(fresh);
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
        if (!ReadIdAndNumber(form, name + stem, length - stem - extension, processId)) return false;
        kind = form.kind;
        return true;
    }
    return false;
}

bool HeldTempFile::Prepare() {
    Release();
    // Made as the process, whose programs read it: not the user's to change
    // where a system run impersonates one.
    ProcessAccountScope asProcess;
    if (!asProcess.ok()) return false;
    for (unsigned fresh = 0; fresh < kOwnTempNames; ++fresh) {
        if (!OwnTempFilePath(kind_, GetCurrentProcessId(), path_, fresh)) break;
        // Reading its attributes: its identity, for the hold.
        writer_ = CreateFileW(path_.c_str(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (writer_ != INVALID_HANDLE_VALUE) {
            // Until held, the file goes with its handle: no road out leaves
            // a part of it behind.
            SetDeleteOnClose(writer_, true);
            // Undated, it could pass for the file of a process gone before
            // under the same id while it is written.
            DateAsMadeNow(writer_);
            return true;
        }
        DebugLog(L"[Tirvo]: %s is taken (%lu): a fresh name is tried\n", path_.c_str(), GetLastError());
    }
    path_.clear();
    return false;
}

bool HeldTempFile::Hold() {
    if (writer_ == INVALID_HANDLE_VALUE || hold_ != INVALID_HANDLE_VALUE) return false;
    // The holding handle shares no writing, so the writing one goes first;
    // the file it leaves is known again by its identity.
    BY_HANDLE_FILE_INFORMATION made = {};
    const bool known = GetFileInformationByHandle(writer_, &made) != FALSE;
    const bool kept = known && SetDeleteOnClose(writer_, false);
    CloseHandle(writer_);
    writer_ = INVALID_HANDLE_VALUE;
    if (!kept) return false;
    HANDLE hold = CreateFileW(path_.c_str(), GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hold == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION held = {};
    if (!GetFileInformationByHandle(hold, &held) || held.dwVolumeSerialNumber != made.dwVolumeSerialNumber ||
        held.nFileIndexHigh != made.nFileIndexHigh || held.nFileIndexLow != made.nFileIndexLow ||
        (held.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !SetDeleteOnClose(hold, true)) {
        DebugLog(L"[Tirvo]: %s is not the file made: left alone\n", path_.c_str());
        CloseHandle(hold);
        return false;
    }
    hold_ = hold;
    // Held, it is safe from the clearing even undated.
    DateAsMadeNow(hold_);
    return true;
}

void HeldTempFile::Release() {
    if (hold_ != INVALID_HANDLE_VALUE) CloseHandle(hold_);
    if (writer_ != INVALID_HANDLE_VALUE) {
        SetDeleteOnClose(writer_, true);
        CloseHandle(writer_);
    }
    hold_ = writer_ = INVALID_HANDLE_VALUE;
    path_.clear();
}

bool (*g_ownTempCopying)(const wchar_t* source, const wchar_t* copy) = nullptr;

bool MakeOwnTempFolder(TempFileKind kind, bool everyUser, PathBuffer& folder) {
    if (!IsFolderKind(kind)) return false;
    // Made as the process: what runs from it runs as the process.
    ProcessAccountScope asProcess;
    if (!asProcess.ok()) return false;
    for (unsigned fresh = 0; fresh < kOwnTempNames; ++fresh) {
        if (!OwnTempFilePath(kind, GetCurrentProcessId(), folder, fresh)) break;
        if (CreateInstallFolder(folder.c_str(), everyUser)) {
            // Undated, it could pass for a folder its id's earlier process left.
            if (DateFolderAsMadeNow(folder.c_str())) return true;
            DebugLog(L"[Tirvo]: %s could not be dated\n", folder.c_str());
            RemoveDirectoryW(folder.c_str());
            break;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            DebugLog(L"[Tirvo]: %s could not be made\n", folder.c_str());
            break;
        }
        DebugLog(L"[Tirvo]: %s exists already: a fresh name is tried\n", folder.c_str());
    }
    folder.clear();
    return false;
}

bool CopyToOwnTempFolder(const wchar_t* source, bool everyUser, PathBuffer& copy) {
    if (!source || !*source) {
        DebugLog(L"[Tirvo]: no source for the copy\n");
        return false;
    }
    PathBuffer folder;
    // The copy runs as the process, and so is made as it: made as the user
    // a system run impersonates, it would be that user's to change.
    ProcessAccountScope asProcess;
    if (!asProcess.ok() || !MakeOwnTempFolder(TempFileKind::kCopyFolder, everyUser, folder)) {
        DebugLog(L"[Tirvo]: no folder for the copy of %s: the copy does not run\n", source);
        return false;
    }
    if (JoinPath(folder.c_str(), kCopyName, copy) &&
        (g_ownTempCopying ? g_ownTempCopying(source, copy.c_str()) : CopyFileW(source, copy.c_str(), TRUE) != FALSE))
        return true;
    DebugLog(L"[Tirvo]: %s could not be copied into %s\n", source, folder.c_str());
    LogLastError();
    RemoveCopyFolder(folder.c_str(), kCopyName);
    return false;
}

bool MakeOwnDownloadPath(const wchar_t* fileName, bool everyUser, PathBuffer& target) {
    PathBuffer folder;
    if (!fileName || !*fileName || wcschr(fileName, L'\\') || wcschr(fileName, L'/')) return false;
    if (!MakeOwnTempFolder(TempFileKind::kDownloadFolder, everyUser, folder)) return false;
    if (JoinPath(folder.c_str(), fileName, target)) return true;
    RemoveDirectoryW(folder.c_str());
    return false;
}

bool RemoveOwnTempFolder(const wchar_t* copy) {
    PathBuffer folder, own;
    if (copy && FolderOfPath(copy, folder))
        for (TempFileKind kind : {TempFileKind::kCopyFolder, TempFileKind::kDownloadFolder}) {
            const wchar_t* only = OnlyItemOf(kind);
            if (only && !SameName(copy + folder.size() + 1, only)) continue;
            for (unsigned fresh = 0; fresh < kOwnTempNames; ++fresh)
                if (OwnTempFilePath(kind, GetCurrentProcessId(), own, fresh) && SameName(own.c_str(), folder.c_str()))
                    return RemoveCopyFolder(folder.c_str(), only);
        }
    DebugLog(L"[Tirvo]: %s is no copy of this process: left alone\n", copy ? copy : L"");
    return false;
}

bool DeleteOwnTempFile(const wchar_t* path) {
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    HeldItem file;
    TreeItemKind kind = TreeItemKind::kLink;
    if (!file.Open(path, kind)) return false;
    if (kind != TreeItemKind::kFile || !IsHeldItemOwnerTrusted(file.handle())) {
        DebugLog(L"[Tirvo]: %s is not ours: left alone\n", path);
        return true;
    }
    return file.Delete();
}

void ClearLeftTempFiles() {
    PathBuffer temp;
    if (!GetTempFolder(temp)) return;
    HeldItem tempHeld;
    TreeItemKind kind = TreeItemKind::kLink;
    if (!tempHeld.Open(temp.c_str(), kind) || kind != TreeItemKind::kFolder) return;
    for (const KindForm& form : kForms) ClearLeftFilesOfForm(temp, tempHeld, form);
}
