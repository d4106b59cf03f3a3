// Unpacking of the browser archive over the LZMA SDK's 7z reader.
//
// The archive is solid: one block holds every file. Its LZMA2 decoding runs on
// a worker (FolderDecoder) while this thread filters, checks and writes the
// files whose bytes are ready; a block of another shape goes through
// SzArEx_Extract, which decodes it whole and keeps it (blockIndex/outBuffer)
// for the next entries of the same block. Either cache lives for one
// ExtractArchive call.
#include "extract_archive.h"

#include <windows.h>
#include <psapi.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "debug_log.h"
#include "fixed_string.h"
#include "folder_decoder.h"

extern "C" {
#include "7z.h"
#include "7zAlloc.h"
#include "7zCrc.h"
#include "7zFile.h"
}

namespace {

const size_t kLookBufferSize = size_t(1) << 18;

void EnsureCrcTable() {
    // SzArEx_Open checks CRCs against this table; building it twice is harmless
    // but the static keeps concurrent first calls apart.
    static const bool ready = (CrcGenerateTable(), true);
    (void)ready;
}

// One opened archive: file, look-ahead stream and the decoded directory.
class OpenedArchive {
public:
    OpenedArchive() {
        File_Construct(&file_.file);
        SzArEx_Init(&db_);
        look_.buf = nullptr;
    }
    ~OpenedArchive() {
        if (dbOpen_) SzArEx_Free(&db_, &kLzmaAllocator);
        std::free(look_.buf);
        if (fileOpen_) File_Close(&file_.file);
    }
    OpenedArchive(const OpenedArchive&) = delete;
    OpenedArchive& operator=(const OpenedArchive&) = delete;

    // 0, an operating-system error code, or a decoder code.
    int open(const wchar_t* path) {
        // By its wide path: the temporary folder may hold characters outside
        // the ANSI code page (a user name in another script).
        WRes wres = InFile_OpenW(&file_.file, path);
        if (wres != 0) return static_cast<int>(wres);
        fileOpen_ = true;
        FileInStream_CreateVTable(&file_);
        file_.wres = 0;
        LookToRead2_CreateVTable(&look_, False);
        look_.buf = static_cast<Byte*>(std::malloc(kLookBufferSize));
        if (!look_.buf) return SZ_ERROR_MEM;
        look_.bufSize = kLookBufferSize;
        look_.realStream = &file_.vt;
        LookToRead2_INIT(&look_);
        EnsureCrcTable();
        SRes res = SzArEx_Open(&db_, &look_.vt, &kLzmaAllocator, &kLzmaAllocator);
        if (res != SZ_OK) return res;
        dbOpen_ = true;
        // 7-Zip writes no names for data it read from standard input: entries
        // without names cannot be placed anywhere.
        if (db_.NumFiles > 0 && !db_.FileNameOffsets) return SZ_ERROR_ARCHIVE;
        return 0;
    }

    CSzArEx& db() { return db_; }
    ILookInStreamPtr stream() { return &look_.vt; }

private:
    CFileInStream file_;
    CLookToRead2 look_;
    CSzArEx db_;
    bool fileOpen_ = false;
    bool dbOpen_ = false;
};

// Reads entry i's UTF-16 name into a buffer that grows to the longest name.
class NameBuffer {
public:
    ~NameBuffer() { std::free(buf_); }
    const wchar_t* fetch(const CSzArEx& db, UInt32 i) {
        size_t len = SzArEx_GetFileNameUtf16(&db, i, nullptr);
        if (len > cap_) {
            void* grown = std::realloc(buf_, len * sizeof(UInt16));
            if (!grown) return nullptr;
            buf_ = static_cast<UInt16*>(grown);
            cap_ = len;
        }
        SzArEx_GetFileNameUtf16(&db, i, buf_);
        return reinterpret_cast<const wchar_t*>(buf_);
    }

private:
    UInt16* buf_ = nullptr;
    size_t cap_ = 0;
};

// Folder joined with an entry name by PathAppendW's rule (one "\" between).
bool JoinEntryPath(const wchar_t* folder, const wchar_t* name, PathBuffer& out) {
    return out.assign(folder) && out.appendPath(name);
}

bool HasExeExtension(const wchar_t* name) {
    size_t len = wcslen(name);
    return len >= 4 && _wcsicmp(name + len - 4, L".exe") == 0;
}

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// What one extraction created, so that a failure can take it back.
class CreatedItems {
public:
    void addFile(const wchar_t* path) { files_.emplace_back(path); }
    void addFolder(const wchar_t* path) { folders_.emplace_back(path); }
    void removeAll() {
        for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
            SetFileAttributesW(it->c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(it->c_str());
        }
        // Deepest first: folders were recorded parent before child.
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) RemoveDirectoryW(it->c_str());
        files_.clear();
        folders_.clear();
    }

private:
    std::vector<std::wstring> files_;
    std::vector<std::wstring> folders_;
};

enum class WriteOutcome { kWritten, kNotOpened, kNotWritten };

// Creates (or replaces) the file and writes every byte.
WriteOutcome WriteWholeFile(const wchar_t* path, const void* bytes, size_t count) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        LogLastError();
        SetLastError(error);
        return WriteOutcome::kNotOpened;
    }
    const char* at = static_cast<const char*>(bytes);
    size_t left = count;
    bool ok = true;
    while (left > 0 && ok) {
        DWORD chunk = left > 0x10000000 ? 0x10000000 : DWORD(left);
        DWORD written = 0;
        ok = WriteFile(file, at, chunk, &written, nullptr) && written == chunk;
        at += written;
        left -= written;
    }
    CloseHandle(file);
    return ok ? WriteOutcome::kWritten : WriteOutcome::kNotWritten;
}

// Creates one folder; an existing folder is no error. Records it when new.
bool MakeFolder(const wchar_t* path, CreatedItems& created) {
    if (CreateDirectoryW(path, nullptr)) {
        created.addFolder(path);
        return true;
    }
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates every folder of the entry part of path (the text after prefixLen),
// turning each "/" into "\" as it goes.
bool MakeEntryFolders(PathBuffer& path, size_t prefixLen, CreatedItems& created) {
    wchar_t* text = path.data();
    for (size_t i = prefixLen; i < path.size(); ++i) {
        if (!IsSeparator(text[i])) continue;
        text[i] = L'\0';
        bool ok = MakeFolder(text, created);
        text[i] = L'\\';
        if (!ok) return false;
    }
    return true;
}

// The bytes of file entry i: from the pipelined decoder for the block shapes
// it handles, else from the 7z reader's whole-block cache. Checks the CRC.
class EntryBytes {
public:
    explicit EntryBytes(OpenedArchive& archive) : archive_(archive) {}
    ~EntryBytes() { std::free(cache_); }

    SRes get(UInt32 i, const Byte** data, size_t* size) {
        CSzArEx& db = archive_.db();
        *data = nullptr;
        *size = 0;
        UInt32 folder = db.FileToFolder[i];
        if (folder == UInt32(-1)) return SZ_OK;  // an empty file
        if (FolderDecoder::Supports(db, folder)) {
            if (!decoder_.Active() || decoder_.FolderIndex() != folder) {
                DropCache();
                if (decoder_.Start(db, archive_.stream(), folder) != SZ_OK) decoder_.Stop();
            }
            if (decoder_.Active()) {
                size_t offset = size_t(db.UnpackPositions[i] - db.UnpackPositions[db.FolderToFile[folder]]);
                *size = size_t(SzArEx_GetFileSize(&db, i));
                SRes res = decoder_.Bytes(offset, *size, data);
                if (res != SZ_OK) return res;
                if (SzBitWithVals_Check(&db.CRCs, i) && CrcCalc(*data, *size) != db.CRCs.Vals[i]) return SZ_ERROR_CRC;
                return SZ_OK;
            }
        }
        decoder_.Stop();  // the reader below uses the same stream
        size_t offset = 0;
        SRes res = SzArEx_Extract(&db, archive_.stream(), i, &blockIndex_, &cache_, &cacheSize_, &offset, size,
                                  &kLzmaAllocator, &kLzmaAllocator);
        if (res == SZ_OK) *data = cache_ ? cache_ + offset : nullptr;
        return res;
    }

private:
    void DropCache() {
        std::free(cache_);
        cache_ = nullptr;
        cacheSize_ = 0;
        blockIndex_ = 0xFFFFFFFF;
    }

    OpenedArchive& archive_;
    FolderDecoder decoder_;
    UInt32 blockIndex_ = 0xFFFFFFFF;
    Byte* cache_ = nullptr;
    size_t cacheSize_ = 0;
};

// Unpacks every entry below folder, checking each name and each file's
// checksums on the way.
int ExtractEntries(OpenedArchive& archive, const wchar_t* folder, ExtractProgressCallback callback,
                   CreatedItems& created) {
    CSzArEx& db = archive.db();
    NameBuffer names;
    EntryBytes bytes(archive);
    int result = 0;
    size_t folderLen = wcslen(folder);

    for (UInt32 i = 0; i < db.NumFiles && result == 0; ++i) {
        if (callback) callback(i + 1, db.NumFiles);
        const wchar_t* name = names.fetch(db, i);
        if (!name) { result = kExtractWriteFailed; break; }
        if (!IsSafeEntryName(name)) {
            DebugLog(L"[Tirvo_setup]: refusing archive entry %s\n", name);
            result = kExtractUnsafeName;
            break;
        }
        PathBuffer path;
        if (!JoinEntryPath(folder, name, path)) { result = kExtractWriteFailed; break; }
        size_t prefixLen = folderLen;
        bool isDir = SzArEx_IsDir(&db, i);

        const Byte* data = nullptr;
        size_t size = 0;
        if (!isDir) {
            SRes res = bytes.get(i, &data, &size);
            if (res != SZ_OK) { result = res; break; }
        }
        if (!MakeEntryFolders(path, prefixLen, created)) { result = kExtractWriteFailed; break; }
        if (isDir) {
            if (!MakeFolder(path.c_str(), created)) result = kExtractWriteFailed;
            continue;
        }
        // Recorded before writing: a half-written file is removed too.
        created.addFile(path.c_str());
        if (WriteWholeFile(path.c_str(), data, size) != WriteOutcome::kWritten) result = kExtractWriteFailed;
    }
    return result;
}

// Parent of the calling process, from a process snapshot; 0 when unknown.
DWORD ParentProcessId(HANDLE snapshot) {
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    DWORD self = GetCurrentProcessId();
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self) return entry.th32ParentProcessID;
    }
    return 0;
}

// A part whose name before its first dot (trailing blanks dropped) is a
// device: "con", "nul.txt", "COM1" open the device wherever the folder is.
bool IsDeviceName(const wchar_t* part, const wchar_t* end) {
    static const wchar_t* const kDevices[] = {
        L"CON",  L"PRN",  L"AUX",  L"NUL",  L"CONIN$", L"CONOUT$", L"COM1", L"COM2", L"COM3", L"COM4", L"COM5",
        L"COM6", L"COM7", L"COM8", L"COM9", L"LPT1",   L"LPT2",    L"LPT3", L"LPT4", L"LPT5", L"LPT6", L"LPT7",
        L"LPT8", L"LPT9",
    };
    const wchar_t* stem = part;
    while (stem < end && *stem != L'.') ++stem;
    while (stem > part && stem[-1] == L' ') --stem;
    size_t len = size_t(stem - part);
    for (const wchar_t* device : kDevices) {
        if (wcslen(device) == len && _wcsnicmp(part, device, len) == 0) return true;
    }
    return false;
}

}  // namespace

bool IsSafeEntryName(const wchar_t* name) {
    if (!name || !name[0] || IsSeparator(name[0])) return false;
    const wchar_t* part = name;
    for (const wchar_t* p = name;; ++p) {
        if (*p == L':') return false;
        if (*p == L'\0' || IsSeparator(*p)) {
            size_t len = size_t(p - part);
            if (len == 0) return false;
            // The system drops trailing dots and blanks of a part: "...", ".. "
            // and the like would name the folder itself or its parent.
            const wchar_t* c = part;
            while (c < p && (*c == L'.' || *c == L' ')) ++c;
            if (c == p || IsDeviceName(part, p)) return false;
            if (*p == L'\0') return true;
            part = p + 1;
        }
    }
}

int WriteBufferToFile(const wchar_t* path, const void* bytes, size_t count) {
    return WriteWholeFile(path, bytes, count) == WriteOutcome::kWritten ? 0 : 1;
}

int TerminateProcessByPath(const wchar_t* path) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 1;
    DWORD self = GetCurrentProcessId();
    DWORD parent = ParentProcessId(snapshot);
    int result = 1;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self || entry.th32ProcessID == parent || entry.th32ProcessID == 0) continue;
        // SYNCHRONIZE: an ended program's file is free only once the wait below sees it gone.
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE | SYNCHRONIZE,
                                     FALSE, entry.th32ProcessID);
        if (!process) continue;
        PathBuffer modulePath;
        DWORD len = GetModuleFileNameExW(process, nullptr, modulePath.data(), DWORD(PathBuffer::capacity() + 1));
        bool matches = false;
        if (len > 0) {
            modulePath.syncLength();
            matches = _wcsicmp(modulePath.c_str(), path) == 0;
        }
        bool ended = !matches || TerminateProcess(process, 0);
        if (matches && ended) WaitForSingleObject(process, 5000);  // its file is released once it is gone
        CloseHandle(process);
        if (!ended) {
            result = 0;
            break;
        }
    }
    CloseHandle(snapshot);
    return result;
}

void KillRunningArchiveExes(const wchar_t* archivePath, const wchar_t* folder) {
    OpenedArchive archive;
    if (archive.open(archivePath) != 0) return;
    CSzArEx& db = archive.db();
    NameBuffer names;
    for (UInt32 i = 0; i < db.NumFiles; ++i) {
        if (SzArEx_GetFileNameUtf16(&db, i, nullptr) >= 260) continue;
        const wchar_t* name = names.fetch(db, i);
        if (!name || !HasExeExtension(name) || !IsSafeEntryName(name)) continue;
        PathBuffer path;
        if (!JoinEntryPath(folder, name, path)) continue;
        TerminateProcessByPath(path.c_str());
    }
}

int ExtractArchive(const wchar_t* archivePath, const wchar_t* folder, ExtractProgressCallback callback) {
    if (!archivePath || !folder) return ERROR_INVALID_PARAMETER;
    OpenedArchive archive;
    int result = archive.open(archivePath);
    if (result != 0) return result;
    CreatedItems created;
    result = ExtractEntries(archive, folder, callback, created);
    if (result != 0) {
        DebugLog(L"[Tirvo_setup]: extraction failed with %d, removing what it wrote\n", result);
        created.removeAll();
    }
    return result;
}
