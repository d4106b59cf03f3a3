#pragma once
// The programs' own files in the temporary folder: the installer's copy of
// the browser archive, each windowed program's skin archive ("Resource"), and
// the copy of an uninstaller that runs from there. Several of the programs run
// at once (two installers, the updater beside the installer it started, the
// uninstaller copy the desktop helper started beside either), so each process
// names its files by its own id, "<stem>.<process id><extension>": no process
// writes over or deletes another's, and a later start knows what a process
// left behind by that exact form.
#include <windows.h>

#include "fixed_string.h"

enum class TempFileKind { kBrowserArchive, kSkinArchive, kUninstallerCopy };

// The temporary folder's file of kind for the process: "browser.<id>.7z",
// "Resource.<id>.zip" or "uninstall.<id>.exe". False when the temporary
// folder is unknown or the path does not fit.
bool OwnTempFilePath(TempFileKind kind, DWORD processId, PathBuffer& out);

// True when name is exactly one of those forms (the id in decimal, as written,
// without leading zeros); gives its kind and process id. A listing's pattern
// also finds other names, and short 8.3 names of longer ones: only the long
// name, in this form, is one of ours.
bool ParseOwnTempFileName(const wchar_t* name, TempFileKind& kind, DWORD& processId);

// A file of this process that lives as long as the process needs it. It is
// written at Path() and then held: others may read it (opening it with
// FILE_SHARE_DELETE, as the skin and archive readers do), but nobody may
// write, rename or delete it, and the system deletes it as its last handle
// closes: at Release, or at the process's end on any road, also when the
// process is ended from outside.
class HeldTempFile {
public:
    explicit HeldTempFile(TempFileKind kind) : kind_(kind) {}
    ~HeldTempFile() { Release(); }
    HeldTempFile(const HeldTempFile&) = delete;
    HeldTempFile& operator=(const HeldTempFile&) = delete;

    // Makes way for the write: sets Path() to this process's file of the kind
    // and deletes a file already there (left by a process gone before that
    // had the same id). False when the path is unknown or a file stays there.
    bool Prepare();
    // Empty before Prepare.
    const wchar_t* Path() const { return path_.c_str(); }
    // Holds the written file and dates its creation now, whatever time the
    // writer gave it. False when it cannot be opened so; Release then still
    // deletes it.
    bool Hold();
    // Deletes the file (through the hold's closing when held).
    void Release();

private:
    TempFileKind kind_;
    PathBuffer path_;
    HANDLE hold_ = INVALID_HANDLE_VALUE;
};

// Copies source to this process's file of kind, replacing an older one there,
// and dates the copy's creation now (not the source's, nor one Windows passes
// on from a file deleted under that name moments before). False, leaving no
// copy, when it cannot be dated. A running program's file cannot be deleted,
// so a copy that runs stays until it has ended; what is left then goes at the
// next start of any program.
bool CopyToOwnTempFile(const wchar_t* source, TempFileKind kind, PathBuffer& copy);

// Deletes this process's file of kind. True when none is left.
bool RemoveOwnTempFile(TempFileKind kind);

// Called at every program's start: deletes the files of those forms that are
// no longer in use. One counts as in use only while the process that may have
// made it still runs: the process of its id runs and started no later than
// the file's creation time (a process started after the file was made took
// the id over; ids are given again, and under Wine every session's first
// process has the same one). A maker may be between writing and holding its
// file, or still start it. One whose process cannot be opened for another
// reason than its absence counts as in use too. A file that is held or runs
// as a program stays because the system refuses its deletion, and anything
// that is not a plain file (a folder, a link) stays.
void ClearLeftTempFiles();
