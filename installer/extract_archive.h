#pragma once
// Unpacking of the browser archive (a 7z archive of solid blocks) into the
// install folder, over the LZMA SDK's 7z reader: blocks decode side by side,
// each through a fixed window (folder_decoder.h).
#include <cstddef>
#include <cstdint>

// Called once per archive entry as entries are finished: (entries done,
// entry count), the first number going 1, 2, ... count, always on the thread
// that called ExtractArchive. The last call, (count, count), comes once every
// file is written and checked; a failed extraction never makes it.
typedef void (*ExtractProgressCallback)(uint32_t done, uint32_t total);

// Result of ExtractArchive besides 0 (success), an operating-system error code
// (the archive cannot be opened) and the 7z decoder's own codes (1-17;
// SZ_ERROR_UNSUPPORTED for a block that is not copy, LZMA or LZMA2 with or
// without the x86 filter):
enum : int {
    kExtractWriteFailed = 1,    // a buffer cannot be allocated, a path does not fit
                                // or a file cannot be created or fully written
    kExtractUnsafeName = 0x7A01 // an entry name is absolute, holds a drive, a
                                // stream name or a ".." part
};

// Unpacks every entry of the archive below folder, creating sub-folders as
// needed and replacing files of the same names. Returns 0 on success, else
// the first error (an archive whose entries have no names gives
// SZ_ERROR_ARCHIVE); on any error every file and folder this call created is
// removed again, so a failed extraction leaves nothing half-written behind.
// An archive without entries gives 0 and no callback. Nothing is ended here:
// the install unpacks into a folder of its own (see staged_install.h) and ends
// the programs it replaces with KillRunningArchiveExes.
int ExtractArchive(const wchar_t* archivePath, const wchar_t* folder, ExtractProgressCallback callback);

// Ends every running program whose path is folder joined with one of the
// archive's ".exe" entries. The calling process and the process that started
// it (the updater waits for this installer's progress) are never ended
// (process_kill.h).
void KillRunningArchiveExes(const wchar_t* archivePath, const wchar_t* folder);

// True when an entry name stays below the destination folder: not empty, not
// absolute, no drive or stream ":" and no part made of dots and blanks only
// (".", "..", "...", ".. "), as the system drops a part's trailing dots and
// blanks, and no part that names a device ("con", "nul.txt", "COM1"); "/" and
// "\" both separate parts.
bool IsSafeEntryName(const wchar_t* name);
