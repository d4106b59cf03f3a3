#pragma once
// Zip access for the skin archives: open an archive from a file handle, a
// file name or a memory block, find items by name, and extract one item to a
// file, a handle or memory (in pieces). Every call reports a result code (0
// for success, one bit flag per failure) and also leaves it in a last-result
// value. Not thread-safe: one archive is used by one thread at a time.
#include <windows.h>

namespace SkinUI {

typedef DWORD ZRESULT;

const ZRESULT ZR_OK = 0x00000000;
const ZRESULT ZR_NODUPH = 0x00000100;    // DuplicateHandle failed
const ZRESULT ZR_NOFILE = 0x00000200;    // CreateFileW failed (archive or target)
const ZRESULT ZR_WRITE = 0x00000400;     // reading the item or writing the target failed
const ZRESULT ZR_NOTFOUND = 0x00000500;  // no such item
const ZRESULT ZR_MORE = 0x00000600;      // memory target filled, call again for the rest
const ZRESULT ZR_CORRUPT = 0x00000700;   // local header could not be checked
const ZRESULT ZR_READ = 0x00000800;      // extra field could not be read
const ZRESULT ZR_ARGS = 0x00010000;      // null handle, unknown kind, bad index
const ZRESULT ZR_ZMODE = 0x00080000;     // handle of the wrong kind
const ZRESULT ZR_ALREADY_OPEN = 0x01000000;
const ZRESULT ZR_NOT_DISK_FILE = 0x02000000;
const ZRESULT ZR_FLATE = 0x05000000;     // extraction to memory failed

// Source kinds of OpenZip and target kinds of UnzipItem.
enum ZipStreamKind {
    ZIP_HANDLE = 1,    // an open file handle
    ZIP_FILENAME = 2,  // a wide file name
    ZIP_MEMORY = 3     // a memory block and its length
};

// Description of one item. For index -1 the archive summary: index holds the
// number of items and every other field is 0.
struct ZipItemInfoW {
    int index;
    wchar_t name[MAX_PATH];
    DWORD attr;
    FILETIME atime, ctime, mtime;
    unsigned long comp_size, unc_size;
};

struct ZipHandle;
typedef ZipHandle* HZIP;

// Null on failure; LastZipResult() then tells why.
HZIP OpenZip(const void* source, unsigned int length, int kind);
// Names may use "\" or "/"; at most 255 characters. info may be null.
ZRESULT FindZipItem(HZIP zip, const wchar_t* name, bool ignoreCase, int* index, ZipItemInfoW* info);
// Describes the item at index (-1: the summary).
ZRESULT GetZipItem(HZIP zip, int index, ZipItemInfoW* info);
// Extracts to a handle (kind 1, left open), a file name (kind 2) or memory
// (kind 3: ZR_MORE while data keeps coming, 0 at the end).
ZRESULT UnzipItem(HZIP zip, int index, void* target, unsigned int length, int kind);
ZRESULT CloseZip(HZIP zip);
ZRESULT LastZipResult();

// Conversions with the system ANSI code page into zero-filled buffers; both
// always terminate the output and return false when the text does not fit
// or cannot be converted.
bool ZipWideToAnsi(const wchar_t* text, char* buffer, int bufferBytes);
bool ZipAnsiToWide(const char* text, wchar_t* buffer, int bufferChars);

}  // namespace SkinUI
