// Unpacking of the browser archive over the LZMA SDK's 7z reader.
//
// The payload packer splits the payload into several solid blocks of similar
// size. Each block is decoded by its own FolderDecoder, which streams through
// a fixed window, on one of a few worker threads (as many as the machine has
// cores, within a bound and a memory budget); a worker writes each file of
// its block as its bytes come and checks the file's CRC as it goes. This
// thread creates the folders and empty files first and then only reports
// progress, so the callback runs where it always ran.
#include "extract_archive.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "crc32.h"
#include "debug_log.h"
#include "device_name.h"
#include "file_services.h"
#include "fixed_string.h"
#include "folder_decoder.h"
#include "process_kill.h"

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
        // The installer holds its copy of the archive to go at its closing:
        // a reader must share deletion to open it, which the SDK's own open
        // does not.
        file_.file.handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file_.file.handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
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

// What one extraction created, so that a failure can take it back. Workers
// add to it side by side.
class CreatedItems {
public:
    void addFile(const wchar_t* path) {
        std::lock_guard<std::mutex> guard(lock_);
        files_.emplace_back(path);
    }
    void addFolder(const wchar_t* path) {
        std::lock_guard<std::mutex> guard(lock_);
        folders_.emplace_back(path);
    }
    // Called once every worker has ended.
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
    std::mutex lock_;
    std::vector<std::wstring> files_;
    std::vector<std::wstring> folders_;
};

enum class WriteOutcome { kWritten, kNotOpened, kNotWritten };

// Creates (or replaces) a file for writing; INVALID_HANDLE_VALUE when it
// cannot, with the system's error kept.
HANDLE CreateEntryFile(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        LogLastError();
        SetLastError(error);
    }
    return file;
}

bool WriteAll(HANDLE file, const void* bytes, size_t count) {
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        DWORD chunk = count > 0x10000000 ? 0x10000000 : DWORD(count);
        DWORD written = 0;
        if (!WriteFile(file, at, chunk, &written, nullptr) || written != chunk) return false;
        at += written;
        count -= written;
    }
    return true;
}

// Creates (or replaces) the file and writes every byte.
WriteOutcome WriteWholeFile(const wchar_t* path, const void* bytes, size_t count) {
    HANDLE file = CreateEntryFile(path);
    if (file == INVALID_HANDLE_VALUE) return WriteOutcome::kNotOpened;
    bool ok = WriteAll(file, bytes, count);
    CloseHandle(file);
    return ok ? WriteOutcome::kWritten : WriteOutcome::kNotWritten;
}

// Creates one folder; an existing folder is no error. Records it when new.
bool MakeFolder(const wchar_t* path, CreatedItems& created) {
    if (CreateDirectoryW(path, nullptr)) {
        created.addFolder(path);
        return true;
    }
    return IsFolder(path);
}

// Turns every "/" of the entry part of path (the text after prefixLen) into
// "\"; with created, also creates each folder on the way.
bool MakeEntryFolders(PathBuffer& path, size_t prefixLen, CreatedItems* created) {
    wchar_t* text = path.data();
    for (size_t i = prefixLen; i < path.size(); ++i) {
        if (!IsSeparator(text[i])) continue;
        text[i] = L'\0';
        bool ok = !created || MakeFolder(text, *created);
        text[i] = L'\\';
        if (!ok) return false;
    }
    return true;
}

// The path of entry i below folder, with "\" between its parts: false when
// the name cannot be read or is unsafe (result tells which) or the path does
// not fit.
bool EntryPath(const CSzArEx& db, UInt32 i, const wchar_t* folder, NameBuffer& names, PathBuffer& path,
               int& result) {
    const wchar_t* name = names.fetch(db, i);
    if (!name) {
        result = kExtractWriteFailed;
        return false;
    }
    if (!IsSafeEntryName(name)) {
        DebugLog(L"[Tirvo_setup]: refusing archive entry %s\n", name);
        result = kExtractUnsafeName;
        return false;
    }
    if (!JoinEntryPath(folder, name, path)) {
        result = kExtractWriteFailed;
        return false;
    }
    return true;
}

// A worker's result when it ended because another failed first.
const int kExtractStopped = -1;

// At most this many decoding threads, and the most their windows may take
// together: a 32-bit process must keep room for everything else.
const unsigned kMaxWorkers = 8;
const size_t kDecodeMemoryBudget = size_t(112) << 20;

// The processors this process may run on: a process limited to some of the
// machine's (an affinity set by whoever started it) gets no more threads
// than it can run at once.
unsigned ProcessorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    unsigned count = info.dwNumberOfProcessors ? unsigned(info.dwNumberOfProcessors) : 1u;
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned allowed = 0;
        for (; process; process &= process - 1) ++allowed;
        count = std::min(count, allowed);
    }
    return count;
}

// One block's files with data, in archive order.
struct BlockFiles {
    UInt32 folder;
    std::vector<UInt32> files;
};

// The blocks of one extraction decoded by worker threads; the calling thread
// waits and reports progress. Every worker stops at the first error any of
// them meets.
class BlockUnpacker {
public:
    // replaced: the entries a later entry of the same path replaces; they
    // are decoded and checked but not written.
    BlockUnpacker(const CSzArEx& db, const wchar_t* archivePath, const wchar_t* folder, CreatedItems& created,
                  const std::vector<bool>& replaced)
        : db_(db), archivePath_(archivePath), folder_(folder), created_(created), replaced_(replaced) {}

    // Plans the blocks: 0, or SZ_ERROR_UNSUPPORTED for a block shape the
    // decoder refuses (before anything is written).
    int Plan() {
        blocks_.clear();
        std::vector<int> slot(db_.db.NumFolders, -1);
        for (UInt32 i = 0; i < db_.NumFiles; ++i) {
            UInt32 folder = db_.FileToFolder[i];
            if (folder == UInt32(-1)) continue;
            if (slot[folder] < 0) {
                if (!FolderDecoder::Supports(db_, folder)) {
                    DebugLog(L"[Tirvo_setup]: archive block %u has a shape that is not decoded\n", folder);
                    return SZ_ERROR_UNSUPPORTED;
                }
                slot[folder] = int(blocks_.size());
                blocks_.push_back(BlockFiles{folder, {}});
                windowBytes_ = std::max(windowBytes_, FolderDecoder::WindowNeeded(db_, folder));
            }
            blocks_[size_t(slot[folder])].files.push_back(i);
        }
        // The largest blocks first: the last ones to start are the quickest,
        // so the workers end close together.
        std::stable_sort(blocks_.begin(), blocks_.end(), [&](const BlockFiles& a, const BlockFiles& b) {
            return SzAr_GetFolderUnpackSize(&db_.db, a.folder) > SzAr_GetFolderUnpackSize(&db_.db, b.folder);
        });
        return 0;
    }

    // Decodes and writes every planned block. done counts the entries already
    // finished before (folders, empty files); callback sees every count from
    // there up to total, in order, on this thread, the last only once every
    // file is written and checked. 0 or the first error.
    int Run(uint32_t done, uint32_t total, ExtractProgressCallback callback) {
        done_ = done;
        callback_ = callback;
        total_ = total;
        Report(done);
        if (blocks_.empty()) return 0;
        unsigned workers = std::min<unsigned>({ProcessorCount(), kMaxWorkers, unsigned(blocks_.size())});
        workers = std::min<unsigned>(
            workers, std::max<size_t>(1, kDecodeMemoryBudget / FolderDecoder::MemoryFor(windowBytes_)));
        std::vector<std::thread> threads;
        if (workers > 1) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                running_ = workers;
            }
            for (unsigned w = 0; w < workers; ++w) {
                try {
                    threads.emplace_back(&BlockUnpacker::Work, this);
                } catch (...) {
                    // Fewer threads than wished still finish the work.
                    std::lock_guard<std::mutex> guard(lock_);
                    --running_;
                }
            }
        }
        if (threads.empty()) {
            // One processor: this thread decodes, with nothing to hand over,
            // and reports as it goes.
            inline_ = true;
            running_ = 1;
            Work();
        }
        for (;;) {
            uint32_t now;
            bool end;
            {
                std::unique_lock<std::mutex> guard(lock_);
                changed_.wait(guard, [&] { return done_ > reported_ || running_ == 0 || error_ != 0; });
                now = done_;
                end = running_ == 0 || error_ != 0;
            }
            if (end) break;
            Report(now);
        }
        for (std::thread& t : threads) t.join();
        if (error_ == 0) Report(done_);
        return error_;
    }

private:
    // One worker: one window, the largest any block needs, for every block
    // it takes, so its memory does not change with the payload.
    void Work() {
        FolderDecoder decoder;
        NameBuffer names;
        if (!decoder.Reserve(windowBytes_)) Fail(SZ_ERROR_MEM);
        for (;;) {
            size_t next = next_.fetch_add(1);
            if (next >= blocks_.size() || stop_.load()) break;
            int result = UnpackBlock(blocks_[next], decoder, names);
            decoder.End();
            if (result != 0) {
                Fail(result);
                break;
            }
        }
        std::lock_guard<std::mutex> guard(lock_);
        if (running_ > 0) --running_;
        changed_.notify_all();
    }

    // The error is recorded before the stop is raised: a worker that sees the
    // stop and ends with kExtractStopped then always finds an error in place.
    void Fail(int result) {
        std::lock_guard<std::mutex> guard(lock_);
        if (error_ == 0) error_ = result;
        stop_.store(true);
        changed_.notify_all();
    }

    void Finished(uint32_t entries) {
        uint32_t now;
        {
            std::lock_guard<std::mutex> guard(lock_);
            done_ += entries;
            now = done_;
            changed_.notify_all();
        }
        if (inline_) Report(now);
    }

    // The calling thread only. Counts advance without a callback too: the
    // wait in Run sleeps only once everything finished is reported.
    void Report(uint32_t upTo) {
        while (reported_ < upTo) {
            ++reported_;
            if (callback_) callback_(reported_, total_);
        }
    }

    // The block's files in order, each written as its bytes come; a chunk
    // may end one file and begin the next.
    int UnpackBlock(const BlockFiles& block, FolderDecoder& decoder, NameBuffer& names) {
        SRes res = decoder.Start(db_, archivePath_, block.folder);
        if (res != SZ_OK) return res;
        const Byte* data = nullptr;
        size_t have = 0;
        size_t folderLen = wcslen(folder_);
        for (size_t k = 0; k < block.files.size(); ++k) {
            UInt32 i = block.files[k];
            int result = 0;
            HANDLE file = INVALID_HANDLE_VALUE;
            if (!replaced_[i]) {
                PathBuffer path;
                if (!EntryPath(db_, i, folder_, names, path, result)) return result;
                MakeEntryFolders(path, folderLen, nullptr);
                // Recorded before writing: a half-written file is removed too.
                created_.addFile(path.c_str());
                file = CreateEntryFile(path.c_str());
                if (file == INVALID_HANDLE_VALUE) return kExtractWriteFailed;
            }
            UInt64 left = SzArEx_GetFileSize(&db_, i);
            UInt32 crc = CRC_INIT_VAL;
            result = 0;
            while (left > 0 && result == 0) {
                if (stop_.load()) {
                    result = kExtractStopped;
                    break;
                }
                if (have == 0) {
                    res = decoder.Next(&data, &have);
                    if (res != SZ_OK) { result = res; break; }
                    if (have == 0) { result = SZ_ERROR_DATA; break; }  // the block ended inside a file
                }
                size_t take = left < have ? size_t(left) : have;
                crc = Crc32Update(crc, data, take);
                if (file != INVALID_HANDLE_VALUE && !WriteAll(file, data, take)) result = kExtractWriteFailed;
                data += take;
                have -= take;
                left -= take;
            }
            if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
            if (result != 0) return result;
            if (SzBitWithVals_Check(&db_.CRCs, i) && CRC_GET_DIGEST(crc) != db_.CRCs.Vals[i]) return SZ_ERROR_CRC;
            // The block's last file counts once the block is checked whole.
            if (k + 1 < block.files.size()) Finished(1);
        }
        if (have == 0) {
            res = decoder.Next(&data, &have);
            if (res != SZ_OK) return res;
        }
        if (have != 0) return SZ_ERROR_DATA;  // bytes beyond the block's last file
        res = decoder.Finish();
        if (res != SZ_OK) return res;
        Finished(1);
        return 0;
    }

    const CSzArEx& db_;
    const wchar_t* archivePath_;
    const wchar_t* folder_;
    CreatedItems& created_;
    const std::vector<bool>& replaced_;
    std::vector<BlockFiles> blocks_;
    size_t windowBytes_ = 0;

    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::condition_variable changed_;
    ExtractProgressCallback callback_ = nullptr;
    uint32_t total_ = 0;
    uint32_t reported_ = 0;  // the calling thread's
    bool inline_ = false;    // Work runs on the calling thread
    uint32_t done_ = 0;     // entries finished, under lock_
    int error_ = 0;         // the first error, under lock_
    unsigned running_ = 0;  // workers still running, under lock_
};

// Unpacks every entry below folder, checking each name and each file's
// checksums. Names and paths are checked before anything is created; then
// this thread makes the folders and empty files and the workers the rest.
int ExtractEntries(OpenedArchive& archive, const wchar_t* archivePath, const wchar_t* folder,
                   ExtractProgressCallback callback, CreatedItems& created) {
    CSzArEx& db = archive.db();
    NameBuffer names;
    int result = 0;
    // Where two file entries name one path, the later one is written, as when
    // entries were written one after the other: decided here, not by which
    // worker comes last.
    std::vector<bool> replaced(db.NumFiles, false);
    std::unordered_map<std::wstring, UInt32> lastOfPath;
    for (UInt32 i = 0; i < db.NumFiles; ++i) {
        PathBuffer path;
        if (!EntryPath(db, i, folder, names, path, result)) return result;
        if (SzArEx_IsDir(&db, i)) continue;
        MakeEntryFolders(path, 0, nullptr);
        std::wstring key(path.c_str());
        CharUpperBuffW(&key[0], DWORD(key.size()));
        auto found = lastOfPath.emplace(key, i);
        if (!found.second) {
            replaced[found.first->second] = true;
            found.first->second = i;
        }
    }
    BlockUnpacker unpacker(db, archivePath, folder, created, replaced);
    result = unpacker.Plan();
    if (result != 0) return result;

    size_t folderLen = wcslen(folder);
    uint32_t done = 0;
    for (UInt32 i = 0; i < db.NumFiles; ++i) {
        PathBuffer path;
        if (!EntryPath(db, i, folder, names, path, result)) return result;
        if (!MakeEntryFolders(path, folderLen, &created)) return kExtractWriteFailed;
        if (SzArEx_IsDir(&db, i)) {
            if (!MakeFolder(path.c_str(), created)) return kExtractWriteFailed;
            ++done;
        } else if (db.FileToFolder[i] == UInt32(-1)) {
            ++done;
            if (replaced[i]) continue;
            created.addFile(path.c_str());
            if (WriteWholeFile(path.c_str(), nullptr, 0) != WriteOutcome::kWritten) return kExtractWriteFailed;
        }
    }
    return unpacker.Run(done, db.NumFiles, callback);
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
            if (c == p || IsDeviceName(part, size_t(p - part))) return false;
            if (*p == L'\0') return true;
            part = p + 1;
        }
    }
}


void KillRunningArchiveExes(const wchar_t* archivePath, const wchar_t* folder) {
    // Nothing runs from a folder that is not there: a first install skips
    // the scan of every process.
    if (!folder || GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) return;
    OpenedArchive archive;
    if (archive.open(archivePath) != 0) return;
    CSzArEx& db = archive.db();
    NameBuffer names;
    std::vector<std::wstring> programs;
    for (UInt32 i = 0; i < db.NumFiles; ++i) {
        if (SzArEx_GetFileNameUtf16(&db, i, nullptr) >= 260) continue;
        const wchar_t* name = names.fetch(db, i);
        if (!name || !HasExeExtension(name) || !IsSafeEntryName(name)) continue;
        PathBuffer path;
        if (JoinEntryPath(folder, name, path)) programs.emplace_back(path.c_str());
    }
    TerminateProcessesByPaths(programs, SparedStarters::kParent);
}

int ExtractArchive(const wchar_t* archivePath, const wchar_t* folder, ExtractProgressCallback callback) {
    if (!archivePath || !folder) return ERROR_INVALID_PARAMETER;
    OpenedArchive archive;
    int result = archive.open(archivePath);
    if (result != 0) return result;
    CreatedItems created;
    result = ExtractEntries(archive, archivePath, folder, callback, created);
    if (result != 0) {
        DebugLog(L"[Tirvo_setup]: extraction failed with %d, removing what it wrote\n", result);
        created.removeAll();
    }
    return result;
}
