/*
 * Reads zip skin archives through the bundled unzip reader, feeding it a disk file handle or a
 * memory block via the stream callbacks below. ZipArchive keeps the reader's position as an item
 * index, so GoTo can step forward or rewind, and it caches the last item it described. It also
 * tracks the one item left open by a piece-by-piece memory extraction; describing or finding
 * another item closes that item. The exported functions check the HZIP wrapper, convert between
 * the narrow and wide item descriptions, and record every result in g_lastResult.
 */
#include "zip_access.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "../../services/fixed_string.h"
#include "unzip.h"

namespace SkinUI {

namespace {

// Shared by every archive; Store overwrites it on each exported call, so LastZipResult reports
// only the most recent call.
ZRESULT g_lastResult = ZR_OK;

// Size of the heap buffer that ExtractToFile reads each piece of an item into before writing it
// out.
const unsigned int kChunkSize = 16384;
const int kMaxItemNameChars = 255;
// Room for 255 characters in any ANSI code page (double-byte ones need two
// bytes a character; UTF-8 as ANSI page up to three) and the terminator.
const int kAnsiNameBytes = kMaxItemNameChars * 3 + 1;
// Host value in the high byte of an entry's version field; Describe compares it with this.
const unsigned int kHostUnix = 3;

// One open archive's input: a disk file handle or a memory block.
struct ZipStream {
    bool handleBased = false;
    // Set nowhere else in this file; StreamTell and StreamSeek check it only for handle streams.
    bool seekable = true;
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool error = false;
    // File position at open time, so an archive can start partway into a file: StreamSeek adds it
    // for SEEK_SET and StreamTell subtracts it.
    DWORD startOffset = 0;
    const unsigned char* data = nullptr;
    unsigned int dataLength = 0;
    // Read offset into data for memory streams; StreamSeek clamps it to 0..dataLength.
    unsigned int position = 0;
};

// Narrow description used inside the layer.
struct ZipItemInfo {
    int index;
    char name[MAX_PATH];
    DWORD attr;
    FILETIME atime, ctime, mtime;
    unsigned long comp_size, unc_size;
};

// unzOpen2 passes its file name argument here, and the returned value becomes the opaque pointer
// the other callbacks receive. That is why Open passes the ZipStream cast to a char pointer.
voidpf ZCALLBACK StreamOpen(voidpf, const char* filename, int) {
    // The "file name" the reader is given is the stream itself.
    return reinterpret_cast<voidpf>(const_cast<char*>(filename));
}

uLong ZCALLBACK StreamRead(voidpf, voidpf opaque, void* buffer, uLong size) {
    ZipStream* s = static_cast<ZipStream*>(opaque);
    if (s->handleBased) {
        DWORD read = 0;
        if (!ReadFile(s->handle, buffer, size, &read, nullptr)) {
            s->error = true;
            return 0;
        }
        return read;
    }
    // A position at or past the end leaves 0 bytes. Example: position 90, dataLength 100, size 16
    // gives left 10 and count 10, and position moves to 100.
    unsigned int left = s->position < s->dataLength ? s->dataLength - s->position : 0;
    unsigned int count = size < left ? static_cast<unsigned int>(size) : left;
    if (count) memcpy(buffer, s->data + s->position, count);
    s->position += count;
    return count;
}

// Archives are only read, so writes report 0 bytes.
uLong ZCALLBACK StreamWrite(voidpf, voidpf, const void*, uLong) { return 0; }

long ZCALLBACK StreamTell(voidpf, voidpf opaque) {
    ZipStream* s = static_cast<ZipStream*>(opaque);
    if (!s->handleBased) return static_cast<long>(s->position);
    if (!s->seekable) return 0;
    // Reports the offset relative to startOffset, matching the offsets StreamSeek takes for
    // SEEK_SET.
    return static_cast<long>(SetFilePointer(s->handle, 0, nullptr, FILE_CURRENT) - s->startOffset);
}

long ZCALLBACK StreamSeek(voidpf, voidpf opaque, uLong offset, int origin) {
    ZipStream* s = static_cast<ZipStream*>(opaque);
    if (!s->handleBased) {
        long long target;
        switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: target = static_cast<long long>(offset); break;
        // The offset is reinterpreted as signed so a relative seek can move backwards.
        case ZLIB_FILEFUNC_SEEK_CUR: target = static_cast<long long>(s->position) + static_cast<long>(offset); break;
        case ZLIB_FILEFUNC_SEEK_END: target = static_cast<long long>(s->dataLength) + static_cast<long>(offset); break;
        default: return 19;
        }
        // Positions stay inside the block: a later read then finds no data.
        if (target < 0) target = 0;
        if (target > s->dataLength) target = s->dataLength;
        s->position = static_cast<unsigned int>(target);
        return 0;
    }
    if (!s->seekable) return 29;
    DWORD method;
    LONG distance = static_cast<LONG>(offset);
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: method = FILE_BEGIN; distance = static_cast<LONG>(offset + s->startOffset); break;
    case ZLIB_FILEFUNC_SEEK_CUR: method = FILE_CURRENT; break;
    case ZLIB_FILEFUNC_SEEK_END: method = FILE_END; break;
    default: return 19;
    }
    // A position of 0xFFFFFFFF is a valid result, so the last error is cleared first and checked
    // after the call to tell a real failure apart.
    SetLastError(NO_ERROR);
    DWORD result = SetFilePointer(s->handle, distance, nullptr, method);
    if (result == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
    return 0;
}

int ZCALLBACK StreamClose(voidpf, voidpf) { return 0; }

int ZCALLBACK StreamError(voidpf, voidpf opaque) {
    ZipStream* s = static_cast<ZipStream*>(opaque);
    return s->handleBased && s->error ? 1 : 0;
}

// FILETIME counts 100-ns ticks from 1601 and Unix time counts seconds from 1970. The seconds are
// shifted by the span between the two epochs, then scaled by 10,000,000.
void FileTimeFromUnix(DWORD seconds, FILETIME* out) {
    unsigned long long ticks = (static_cast<unsigned long long>(seconds) + 11644473600ULL) * 10000000ULL;
    out->dwLowDateTime = static_cast<DWORD>(ticks);
    out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

// Little-endian read; bytes 01 02 03 04 give 0x04030201. The top byte is widened first so the
// shift by 24 happens in an unsigned type.
DWORD ReadLe32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// Walks the extra field's blocks (id, 16-bit size, data); every read stays
// inside both the field and the block it belongs to.
void ApplyExtendedTimestamps(const unsigned char* extra, unsigned int size, ZipItemInfo* info) {
    unsigned int pos = 0;
    while (pos + 4 <= size) {
        unsigned int id = extra[pos] | (extra[pos + 1] << 8);
        unsigned int blockSize = extra[pos + 2] | (extra[pos + 3] << 8);
        const unsigned char* block = extra + pos + 4;
        unsigned int available = size - pos - 4;
        if (blockSize > available) blockSize = available;  // a block claiming more than is there
        // The block starts with a flag byte. Bits 0, 1 and 2 select modification, access and
        // creation times, which follow in that order as 32-bit values; times with a clear bit take
        // no room.
        if (id == 0x5455 && blockSize >= 1) {
            unsigned int flags = block[0];
            unsigned int field = 1;
            FILETIME* targets[3] = {&info->mtime, &info->atime, &info->ctime};
            for (int bit = 0; bit < 3; ++bit) {
                if (!(flags & (1u << bit))) continue;
                if (field + 4 > blockSize) break;
                FileTimeFromUnix(ReadLe32(block + field), targets[bit]);
                field += 4;
            }
            // Only the first matching block is used.
            return;
        }
        pos += 4 + blockSize;
    }
}

// Folds only A-Z, so other characters must match exactly.
bool AsciiEqualNoCase(const wchar_t* a, const wchar_t* b) {
    for (;; ++a, ++b) {
        wchar_t x = *a, y = *b;
        if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x + 32);
        if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y + 32);
        if (x != y) return false;
        if (!x) return true;
    }
}

// Creates the folders of a relative path below the base folder, parents
// first; folders that exist already are fine.
void CreateFolderChain(const wchar_t* base, const wchar_t* path, size_t length) {
    if (length == 0) return;
    // parent moves back to just past the last separator. Example: for "a\b\c" (length 5), parent
    // becomes 4 and the call recurses on "a\b", then on "a", and creates base+"a", then
    // base+"a\b", then base+"a\b\c".
    size_t parent = length;
    while (parent > 0 && path[parent - 1] != L'\\' && path[parent - 1] != L'/') --parent;
    if (parent > 1) CreateFolderChain(base, path, parent - 1);
    PathBuffer full;
    // A path that does not fit the buffer is skipped silently.
    if (!full.assign(base) || !full.append(path, length)) return;
    CreateDirectoryW(full.c_str(), nullptr);
}

}  // namespace

bool ZipWideToAnsi(const wchar_t* text, char* buffer, int bufferBytes) {
    if (!buffer || bufferBytes <= 0) return false;
    // The whole buffer is zeroed first, so every exit, including a failure, leaves a terminated
    // string.
    memset(buffer, 0, static_cast<size_t>(bufferBytes));
    if (!text) return false;
    if (!*text) return true;
    int written = WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, bufferBytes, nullptr, nullptr);
    // Forces the last byte to the terminator whatever the conversion wrote.
    buffer[bufferBytes - 1] = '\0';
    if (written <= 0) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

bool ZipAnsiToWide(const char* text, wchar_t* buffer, int bufferChars) {
    if (!buffer || bufferChars <= 0) return false;
    wmemset(buffer, 0, static_cast<size_t>(bufferChars));
    if (!text) return false;
    if (!*text) return true;
    int written = MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, bufferChars);
    buffer[bufferChars - 1] = L'\0';
    if (written <= 0) {
        buffer[0] = L'\0';
        return false;
    }
    return true;
}

class ZipArchive {
public:
    // cachedInfo_ is zeroed here because it has no member initializer; cachedIndex_ -1 keeps it
    // unused until Describe fills it.
    ZipArchive() { memset(&cachedInfo_, 0, sizeof(cachedInfo_)); }
    ~ZipArchive() { Close(); }

    ZRESULT Open(const void* source, unsigned int length, int kind);
    ZRESULT Describe(int index, ZipItemInfo* info);
    ZRESULT Find(const wchar_t* name, bool ignoreCase, int* index, ZipItemInfo* info);
    ZRESULT ExtractToFile(int index, void* target, int kind);
    ZRESULT ExtractToMemory(int index, void* buffer, unsigned int length);
    ZRESULT Close();

private:
    int ItemCount() const { return static_cast<int>(global_.number_entry); }
    void CloseOpenItem();
    bool GoTo(int index);

    unzFile reader_ = nullptr;
    ZipStream* stream_ = nullptr;
    unz_global_info global_ = {};
    int openItem_ = -1;
    // Index the reader is positioned on, or -1 when the position is unknown. GoTo uses it to avoid
    // rewinding.
    int currentIndex_ = -1;
    // Current folder at open time, ending in a backslash; folder chains for extracted items are
    // built below it.
    wchar_t baseFolder_[MAX_PATH] = {};
    int cachedIndex_ = -1;
    ZipItemInfo cachedInfo_;
};

ZRESULT ZipArchive::Open(const void* source, unsigned int length, int kind) {
    if (reader_) return ZR_ALREADY_OPEN;
    PathBuffer base;
    // When the folder does not fit, the call returns the size it needs, which is above capacity();
    // that case fails the open.
    DWORD got = GetCurrentDirectoryW(static_cast<DWORD>(base.capacity()) + 1, base.data());
    if (got == 0 || got > base.capacity()) return ZR_NOFILE;
    base.syncLength();
    if (base.back() != L'\\' && !base.append(L'\\')) return ZR_NOFILE;
    wcscpy(baseFolder_, base.c_str());

    ZipStream* s = new ZipStream;
    if (kind == ZIP_HANDLE) {
        HANDLE given = static_cast<HANDLE>(const_cast<void*>(source));
        if (GetFileType(given) != FILE_TYPE_DISK) {
            delete s;
            return ZR_NOT_DISK_FILE;
        }
        // Works on a duplicate, so Close closes only its own handle and the caller's handle stays
        // open.
        if (!DuplicateHandle(GetCurrentProcess(), given, GetCurrentProcess(), &s->handle, 0, FALSE,
                             DUPLICATE_SAME_ACCESS)) {
            delete s;
            return ZR_NODUPH;
        }
        s->handleBased = true;
        s->startOffset = SetFilePointer(s->handle, 0, nullptr, FILE_CURRENT);
    } else if (kind == ZIP_FILENAME) {
        // A program's skin archive is held to go at its closing: a reader
        // must share deletion to open it.
        s->handle = CreateFileW(static_cast<const wchar_t*>(source), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (s->handle == INVALID_HANDLE_VALUE) {
            delete s;
            return ZR_NOFILE;
        }
        s->handleBased = true;
        s->startOffset = SetFilePointer(s->handle, 0, nullptr, FILE_CURRENT);
    } else if (kind == ZIP_MEMORY && source) {
        s->data = static_cast<const unsigned char*>(source);
        s->dataLength = length;
    } else {
        delete s;
        return ZR_ARGS;
    }
    stream_ = s;

    zlib_filefunc_def functions = {};
    functions.zopen_file = StreamOpen;
    functions.zread_file = StreamRead;
    functions.zwrite_file = StreamWrite;
    functions.ztell_file = StreamTell;
    functions.zseek_file = StreamSeek;
    functions.zclose_file = StreamClose;
    functions.zerror_file = StreamError;
    // The stream object itself travels as the file name; see StreamOpen.
    reader_ = unzOpen2(reinterpret_cast<const char*>(s), &functions);
    if (!reader_ || unzGetGlobalInfo(reader_, &global_) != UNZ_OK) {
        Close();
        return static_cast<ZRESULT>(UNZ_BADZIPFILE);
    }
    // The reader starts on the first item after opening, so the index cache starts at 0.
    currentIndex_ = ItemCount() > 0 ? 0 : -1;
    return ZR_OK;
}

void ZipArchive::CloseOpenItem() {
    // Called before any repositioning: the item opened for memory extraction must be closed before
    // the reader moves to another item.
    if (openItem_ != -1 && reader_) unzCloseCurrentFile(reader_);
    openItem_ = -1;
}

ZRESULT ZipArchive::Close() {
    CloseOpenItem();
    if (reader_) unzClose(reader_);
    reader_ = nullptr;
    if (stream_) {
        if (stream_->handleBased && stream_->handle != INVALID_HANDLE_VALUE) CloseHandle(stream_->handle);
        delete stream_;
        stream_ = nullptr;
    }
    return ZR_OK;
}

bool ZipArchive::GoTo(int index) {
    if (index < 0 || index >= ItemCount()) return false;
    // Moving backwards, or from an unknown position, rewinds to the first item. Example: from item
    // 5 to item 3 means rewind, then two steps forward. From item 3 to item 5 means two steps with
    // no rewind.
    if (currentIndex_ < 0 || index < currentIndex_) {
        if (unzGoToFirstFile(reader_) != UNZ_OK) return false;
        currentIndex_ = 0;
    }
    while (currentIndex_ < index) {
        if (unzGoToNextFile(reader_) != UNZ_OK) {
            // After a failed step the real position is unknown, so the next GoTo rewinds.
            currentIndex_ = -1;
            return false;
        }
        ++currentIndex_;
    }
    return true;
}

ZRESULT ZipArchive::Describe(int index, ZipItemInfo* info) {
    // -1 is the summary request; anything below it or past the last item is rejected.
    if (index < -1 || index >= ItemCount()) return ZR_ARGS;
    CloseOpenItem();
    // The cache holds only real items, because the summary is cheap to rebuild.
    if (index == cachedIndex_ && index != -1) {
        *info = cachedInfo_;
        return ZR_OK;
    }
    memset(info, 0, sizeof(*info));
    if (index == -1) {
        info->index = ItemCount();
        return ZR_OK;
    }
    if (!GoTo(index)) return ZR_CORRUPT;
    unz_file_info entry = {};
    if (unzGetCurrentFileInfo(reader_, &entry, info->name, sizeof(info->name), nullptr, 0, nullptr, 0) != UNZ_OK)
        return ZR_CORRUPT;
    // A longer stored name is cut to the buffer, never left unterminated.
    info->name[sizeof(info->name) - 1] = '\0';
    // When the stored name fits, it is cut at its exact length.
    if (entry.size_filename < sizeof(info->name)) info->name[entry.size_filename] = '\0';
    info->index = index;

    // The local extra field carries the extended timestamps.
    if (unzOpenCurrentFile(reader_) != UNZ_OK) return ZR_CORRUPT;
    // A null buffer asks only for the size of the local extra field; the second call below copies
    // it.
    int extraSize = unzGetLocalExtrafield(reader_, nullptr, 0);
    unsigned char* extra = nullptr;
    if (extraSize > 0) {
        extra = static_cast<unsigned char*>(malloc(static_cast<size_t>(extraSize)));
        if (!extra || unzGetLocalExtrafield(reader_, extra, static_cast<unsigned>(extraSize)) != extraSize) {
            free(extra);
            unzCloseCurrentFile(reader_);
            return ZR_READ;
        }
    } else if (extraSize < 0) {
        unzCloseCurrentFile(reader_);
        return ZR_READ;
    }
    unzCloseCurrentFile(reader_);

    DWORD external = entry.external_fa;
    unsigned int host = (entry.version >> 8) & 0xFF;
    DWORD attr = FILE_ATTRIBUTE_NORMAL;
    // Attributes start as FILE_ATTRIBUTE_NORMAL. The listed bits of the external attributes add
    // directory, archive, hidden, system and read-only flags.
    if ((external & 0x10) || (external & 0x40000000)) attr = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL;
    if (external & 0x20) attr |= FILE_ATTRIBUTE_ARCHIVE;
    if (external & 0x02) attr |= FILE_ATTRIBUTE_HIDDEN;
    if (external & 0x04) attr |= FILE_ATTRIBUTE_SYSTEM;
    // The Unix owner-write bit means something only for items made on a
    // Unix host; other hosts leave the high word 0.
    if ((external & 0x01) || (host == kHostUnix && !(external & 0x00800000)))
        attr |= FILE_ATTRIBUTE_READONLY;
    info->attr = attr;

    FILETIME dosTime = {};
    DosDateTimeToFileTime(HIWORD(entry.dosDate), LOWORD(entry.dosDate), &dosTime);
    // All three times start as the DOS date and time (date in the high word). The extended
    // timestamps then replace those they carry.
    info->atime = info->ctime = info->mtime = dosTime;
    if (extra) ApplyExtendedTimestamps(extra, static_cast<unsigned int>(extraSize), info);
    free(extra);

    info->comp_size = entry.compressed_size;
    info->unc_size = entry.uncompressed_size;
    cachedIndex_ = index;
    cachedInfo_ = *info;
    return ZR_OK;
}

ZRESULT ZipArchive::Find(const wchar_t* name, bool ignoreCase, int* index, ZipItemInfo* info) {
    // A null name, a name over 255 characters or one the code page cannot convert matches nothing
    // and returns ZR_NOTFOUND.
    size_t nameLength = name ? wcslen(name) : 0;
    char wanted[kAnsiNameBytes];
    bool converted = name && nameLength <= static_cast<size_t>(kMaxItemNameChars) &&
                     ZipWideToAnsi(name, wanted, sizeof(wanted));
    int found = -1;
    if (converted) {
        // Backslashes become forward slashes, so a lookup for "a\b.xml" compares against
        // "a/b.xml".
        for (char* p = wanted; *p; ++p)
            if (*p == '\\') *p = '/';
        wchar_t wantedWide[kMaxItemNameChars + 1];
        // The wanted name goes back to wide form through the same code page as each stored name,
        // so a case-insensitive match compares like with like.
        ZipAnsiToWide(wanted, wantedWide, kMaxItemNameChars + 1);
        CloseOpenItem();
        if (ItemCount() > 0 && unzGoToFirstFile(reader_) == UNZ_OK) {
            // The scan keeps currentIndex_ in step with the reader, so a later GoTo from the found
            // item needs no rewind.
            currentIndex_ = 0;
            for (int i = 0;; ++i) {
                char stored[MAX_PATH];
                if (unzGetCurrentFileInfo(reader_, nullptr, stored, sizeof(stored), nullptr, 0, nullptr, 0) != UNZ_OK)
                    break;
                stored[sizeof(stored) - 1] = '\0';
                bool same;
                if (ignoreCase) {
                    wchar_t storedWide[MAX_PATH];
                    same = ZipAnsiToWide(stored, storedWide, MAX_PATH) && AsciiEqualNoCase(storedWide, wantedWide);
                } else {
                    same = strcmp(stored, wanted) == 0;
                }
                if (same) {
                    found = i;
                    break;
                }
                // The scan ends when the reader has no further item.
                if (unzGoToNextFile(reader_) != UNZ_OK) break;
                currentIndex_ = i + 1;
            }
        }
    }
    if (found < 0) {
        if (index) *index = -1;
        if (info) {
            memset(info, 0, sizeof(*info));
            info->index = -1;
        }
        return ZR_NOTFOUND;
    }
    CloseOpenItem();
    if (index) *index = found;
    // The found item is described through Describe, which also fills the cache.
    if (info) return Describe(found, info);
    return ZR_OK;
}

ZRESULT ZipArchive::ExtractToFile(int index, void* target, int kind) {
    CloseOpenItem();
    if (index < 0 || index >= ItemCount()) return ZR_ARGS;
    ZipItemInfo info;
    // Describe checks the index and supplies the attributes and times used below. It leaves the
    // reader on this item, so the GoTo further down does not move it.
    ZRESULT described = Describe(index, &info);
    if (described != ZR_OK) return described;

    bool isFolder = (info.attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isFolder) {
        // Folder items only create folders, and only when the target is a name; with a handle
        // target nothing is written.
        if (kind == ZIP_FILENAME) {
            const wchar_t* path = static_cast<const wchar_t*>(target);
            CreateFolderChain(baseFolder_, path, wcslen(path));
        }
        return ZR_OK;
    }

    HANDLE out;
    if (kind == ZIP_FILENAME) {
        const wchar_t* path = static_cast<const wchar_t*>(target);
        size_t folderLength = wcslen(path);
        while (folderLength > 0 && path[folderLength - 1] != L'\\' && path[folderLength - 1] != L'/') --folderLength;
        if (folderLength > 0) {
            bool rooted = path[0] == L'\\' || path[0] == L'/' || (path[0] && path[1] == L':');
            bool climbs = wcsstr(path, L"../") || wcsstr(path, L"..\\");
            // Folders are created below the base folder only for relative paths without "../" or
            // "..\"; any other path is opened as given.
            if (!rooted && !climbs) CreateFolderChain(baseFolder_, path, folderLength - 1);
        }
        // The item's attributes become the new file's attributes, and an existing file is
        // replaced.
        out = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, info.attr, nullptr);
        if (out == INVALID_HANDLE_VALUE) return ZR_NOFILE;
    } else {
        out = static_cast<HANDLE>(target);
    }

    bool failed = true;
    if (GoTo(index) && unzOpenCurrentFile(reader_) == UNZ_OK) {
        failed = false;
        unsigned char* chunk = static_cast<unsigned char*>(malloc(kChunkSize));
        if (!chunk) failed = true;
        while (!failed) {
            int read = unzReadCurrentFile(reader_, chunk, kChunkSize);
            // A read of 0 means the item's data is exhausted; a negative read marks a failure.
            if (read == 0) break;
            DWORD written = 0;
            if (read < 0 || !WriteFile(out, chunk, static_cast<DWORD>(read), &written, nullptr) ||
                written != static_cast<DWORD>(read))
                failed = true;
        }
        free(chunk);
        // The reader checks the CRC when the whole item was read.
        if (unzCloseCurrentFile(reader_) != UNZ_OK) failed = true;
    }
    // Times are set only after a full, error-free write, and only on disk files.
    if (!failed && GetFileType(out) == FILE_TYPE_DISK) SetFileTime(out, &info.ctime, &info.atime, &info.mtime);
    // Handle targets stay open for the caller.
    if (kind == ZIP_FILENAME) CloseHandle(out);
    return failed ? ZR_WRITE : ZR_OK;
}

ZRESULT ZipArchive::ExtractToMemory(int index, void* buffer, unsigned int length) {
    // -1 is also the "no open item" mark: it must not pass for the open item.
    if (index < 0) return ZR_ARGS;
    // Calls repeating the open item's index continue where the last call stopped. Any other index
    // closes that item and starts the new one from its beginning.
    if (index != openItem_) {
        CloseOpenItem();
        if (index >= ItemCount()) return ZR_ARGS;
        if (!GoTo(index) || unzOpenCurrentFile(reader_) != UNZ_OK) return ZR_FLATE;
        openItem_ = index;
    }
    int read = 0;
    if (length > 0) read = unzReadCurrentFile(reader_, buffer, length);
    // A full or partial piece returns ZR_MORE; the call that reads nothing closes the item and
    // reports the final result.
    if (read > 0) return ZR_MORE;
    // End of the item (or a failure): the reader also reports a CRC mismatch.
    int closed = unzCloseCurrentFile(reader_);
    openItem_ = -1;
    return read == 0 && closed == UNZ_OK ? ZR_OK : ZR_FLATE;
}

struct ZipHandle {
    DWORD kind;
    ZipArchive* archive;
};

namespace {

ZRESULT Store(ZRESULT result) {
    g_lastResult = result;
    return result;
}

ZRESULT CheckHandle(HZIP zip) {
    if (!zip) return ZR_ARGS;
    // OpenZip always stores kind 1, so any other value is rejected.
    if (zip->kind != 1 || !zip->archive) return ZR_ZMODE;
    return ZR_OK;
}

void WidenInfo(const ZipItemInfo& narrow, ZipItemInfoW* wide) {
    wide->index = narrow.index;
    // A name that cannot be converted leaves an empty string.
    ZipAnsiToWide(narrow.name, wide->name, MAX_PATH);
    wide->attr = narrow.attr;
    wide->atime = narrow.atime;
    wide->ctime = narrow.ctime;
    wide->mtime = narrow.mtime;
    wide->comp_size = narrow.comp_size;
    wide->unc_size = narrow.unc_size;
}

}  // namespace

HZIP OpenZip(const void* source, unsigned int length, int kind) {
    ZipArchive* archive = new ZipArchive;
    ZRESULT result = archive->Open(source, length, kind);
    if (result != ZR_OK) {
        delete archive;
        Store(result);
        return nullptr;
    }
    Store(ZR_OK);
    // The wrapper and the archive both stay allocated until CloseZip deletes them.
    return new ZipHandle{1, archive};
}

ZRESULT FindZipItem(HZIP zip, const wchar_t* name, bool ignoreCase, int* index, ZipItemInfoW* info) {
    ZRESULT check = CheckHandle(zip);
    if (check != ZR_OK) return Store(check);
    ZipItemInfo narrow;
    // A narrow description is requested only when the caller wants one.
    ZRESULT result = zip->archive->Find(name, ignoreCase, index, info ? &narrow : nullptr);
    if (info) {
        memset(info, 0, sizeof(*info));
        // info is always zeroed first. A miss sets index -1, and other failures leave it all zero.
        if (result == ZR_NOTFOUND) info->index = -1;
        else if (result == ZR_OK) WidenInfo(narrow, info);
    }
    return Store(result);
}

ZRESULT GetZipItem(HZIP zip, int index, ZipItemInfoW* info) {
    ZRESULT check = CheckHandle(zip);
    if (check != ZR_OK) return Store(check);
    if (!info) return Store(ZR_ARGS);
    ZipItemInfo narrow;
    ZRESULT result = zip->archive->Describe(index, &narrow);
    memset(info, 0, sizeof(*info));
    if (result == ZR_OK) WidenInfo(narrow, info);
    return Store(result);
}

ZRESULT UnzipItem(HZIP zip, int index, void* target, unsigned int length, int kind) {
    ZRESULT check = CheckHandle(zip);
    if (check != ZR_OK) return Store(check);
    if (!target) return Store(ZR_ARGS);
    // Handle and name targets take no length; only memory extraction uses it.
    if (kind == ZIP_HANDLE || kind == ZIP_FILENAME) return Store(zip->archive->ExtractToFile(index, target, kind));
    if (kind == ZIP_MEMORY) return Store(zip->archive->ExtractToMemory(index, target, length));
    return Store(ZR_ARGS);
}

ZRESULT CloseZip(HZIP zip) {
    ZRESULT check = CheckHandle(zip);
    if (check != ZR_OK) return Store(check);
    ZRESULT result = zip->archive->Close();
    delete zip->archive;
    // The handle is freed here, so it must not be passed to any call afterwards.
    delete zip;
    return Store(result);
}

ZRESULT LastZipResult() { return g_lastResult; }

}  // namespace SkinUI
