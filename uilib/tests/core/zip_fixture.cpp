/*
 * Builds zip archives for the tests by writing them through minizip to a temporary file and
 * reading the bytes back into memory. The file also provides helpers around those archives: a
 * builder for extended-timestamp extra blocks, per-run scratch folders, whole-file reads and
 * writes, FILETIME arithmetic and repeatable pseudo-random data. Only Build uses the zip writer.
 * The other helpers use only Win32 calls and plain arithmetic.
 */
#include "zip_fixture.h"

#include <cstdio>

#include "zip.h"

namespace zipfix {

// Items are written in the order given. A failure to open the archive, start an item or write data
// returns an empty string, which callers test for. Empty data skips the write and leaves a
// zero-length item.
std::string Build(const std::vector<Entry>& entries) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    char path[MAX_PATH];
    GetTempFileNameA(folder, "zfx", 0, path);
    zipFile zf = zipOpen(path, APPEND_STATUS_CREATE);
    if (!zf) return std::string();
    for (const Entry& e : entries) {
        zip_fileinfo info = {};
        info.dosDate = e.dosDate;
        info.external_fa = e.externalAttr;
        // The localExtra bytes go only into the local header, and the central record gets no extra
        // field. The method is 0 (stored) or deflate at level 6 with raw window bits. In
        // version-made-by, the host sits in the high byte and 20 in the low byte.
        int rc = zipOpenNewFileInZip4(zf, e.name.c_str(), &info, e.localExtra.empty() ? nullptr : e.localExtra.data(),
                                      static_cast<uInt>(e.localExtra.size()), nullptr, 0, nullptr,
                                      e.deflate ? Z_DEFLATED : 0, e.deflate ? 6 : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                      Z_DEFAULT_STRATEGY, nullptr, 0, (e.madeByHost << 8) | 20, 0);
        if (rc != ZIP_OK) return std::string();
        if (!e.data.empty() && zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())) != ZIP_OK)
            return std::string();
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    std::string bytes;
    FILE* f = fopen(path, "rb");
    if (f) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.append(buffer, n);
        fclose(f);
    }
    // The temporary file is removed once read, so only the in-memory bytes remain.
    DeleteFileA(path);
    return bytes;
}

// Output is "UT", a 16-bit little-endian size, the flags byte and each time as 4 little-endian
// bytes. A negative claimedSize stores the true size: flags 7 with three times gives 13 data bytes
// and size 13. A claim of 13 with one time (5 bytes) overstates the block.
std::string UtBlock(unsigned char flags, const std::vector<unsigned int>& times, int claimedSize) {
    std::string data(1, static_cast<char>(flags));
    for (unsigned int t : times)
        for (int i = 0; i < 4; ++i) data += static_cast<char>((t >> (8 * i)) & 0xFF);
    unsigned int size = claimedSize >= 0 ? static_cast<unsigned int>(claimedSize) : static_cast<unsigned int>(data.size());
    std::string block = "UT";
    block += static_cast<char>(size & 0xFF);
    block += static_cast<char>(size >> 8);
    return block + data;
}

std::wstring ScratchDir(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring dir = std::wstring(temp) + name;
    // Remove what an earlier run left (one level of files and folders).
    WIN32_FIND_DATAW fd;
    // Clears files and folders two levels down. Skipping names that begin with '.' also skips "."
    // and "..". Attributes are reset first, since a read-only file cannot be deleted. An inner
    // entry that will not delete as a file is tried as an empty folder.
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring child = dir + L"\\" + fd.cFileName;
            if (fd.cFileName[0] == L'.') continue;
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                WIN32_FIND_DATAW inner;
                HANDLE hi = FindFirstFileW((child + L"\\*").c_str(), &inner);
                if (hi != INVALID_HANDLE_VALUE) {
                    do {
                        if (inner.cFileName[0] == L'.') continue;
                        std::wstring leaf = child + L"\\" + inner.cFileName;
                        SetFileAttributesW(leaf.c_str(), FILE_ATTRIBUTE_NORMAL);
                        if (!DeleteFileW(leaf.c_str())) RemoveDirectoryW(leaf.c_str());
                    } while (FindNextFileW(hi, &inner));
                    FindClose(hi);
                }
                RemoveDirectoryW(child.c_str());
            } else {
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    // The result is ignored, so a folder that already exists is kept.
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Empty data skips WriteFile. The written count stays 0, matching the size, so the call still
    // reports success.
    BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == bytes.size();
}

bool ReadBytes(const std::wstring& path, std::string* bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // GetFileSize returns only the low 32 bits of the size, so files are assumed to stay under 4
    // GB.
    DWORD size = GetFileSize(h, nullptr);
    bytes->assign(size, '\0');
    DWORD read = 0;
    BOOL ok = size == 0 || ReadFile(h, &(*bytes)[0], size, &read, nullptr);
    CloseHandle(h);
    return ok && read == size;
}

unsigned long long UnixToFileTime(unsigned int seconds) {
    // Adds the offset in seconds between the Unix and FILETIME epochs, then scales to
    // 100-nanosecond ticks (10^7 per second).
    return (static_cast<unsigned long long>(seconds) + 11644473600ULL) * 10000000ULL;
}

unsigned long long FileTimeValue(const FILETIME& ft) {
    return (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::string Pattern(size_t size, unsigned int seed) {
    std::string s(size, '\0');
    unsigned int x = seed;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Each byte comes from a linear congruential step picking one of nine characters. Every
        // 97th byte, starting at index 0, is also XORed with the state's top bits. The data
        // compresses but is not uniform, and the same seed always gives the same string.
        s[i] = static_cast<char>("abcdefgh\n"[(x >> 16) % 9] ^ ((i % 97) == 0 ? (x >> 24) : 0));
    }
    return s;
}

}  // namespace zipfix
