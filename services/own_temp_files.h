#pragma once
// The programs' own files in the temporary folder: the installer's copy of
// the browser archive, each windowed program's skin archive ("Resource"), and
// the folder a copy of the uninstaller runs from, and the folder a downloaded
// installer is saved in and runs from. Several of the programs run
// at once (two installers, the updater beside the installer it started, the
// uninstaller copy the desktop helper started beside either), so each process
// names its files by its own id, "<stem>.<process id><extension>": no process
// writes over or deletes another's, and a later start knows what a process
// left behind by that exact form. A name that is taken (a folder, or a file
// that cannot go, and in the system's temporary folder any user may make
// one) stops nothing: the process takes the next of a few fresh names,
// "<stem>.<process id>.<n><extension>".
#include <windows.h>

#include "fixed_string.h"

// kUninstallerCopy: a copy that ran from the temporary folder itself, as
// earlier versions left them; cleared, never made.
enum class TempFileKind { kBrowserArchive, kSkinArchive, kUninstallerCopy, kCopyFolder, kDownloadFolder };

// The names a process tries for one item of a kind it makes: its first, then
// the fresh names 1 to kOwnTempNames - 1.
constexpr unsigned kOwnTempNames = 16;

// The temporary folder's item of kind for the process: "browser.<id>.7z",
// "Resource.<id>.zip", "uninstall.<id>.exe", the folder "uninstall.<id>" or
// the folder "update.<id>";
// with a fresh name's number n (1 to kOwnTempNames - 1) "browser.<id>.<n>.7z",
// and so on. The uninstaller copy of earlier versions has no fresh names.
// False when the temporary folder is unknown, the path does not fit or the
// kind has no such name.
bool OwnTempFilePath(TempFileKind kind, DWORD processId, PathBuffer& out, unsigned fresh = 0);

// True when name is exactly one of those forms (the id and the number in
// decimal, as written, without leading zeros); gives its kind and process id.
// A listing's pattern also finds other names, and short 8.3 names of longer
// ones: only the long name, in this form, is one of ours.
bool ParseOwnTempFileName(const wchar_t* name, TempFileKind& kind, DWORD& processId);

// A file of this process that lives as long as the process needs it. It is
// made new, written through WriteHandle() and then held: others may read it
// (opening it with FILE_SHARE_DELETE, as the skin and archive readers do),
// but nobody may write, rename or delete it, and the system deletes it as its
// last handle closes: at Release, or at the process's end on any road, also
// when the process is ended from outside.
class HeldTempFile {
public:
    explicit HeldTempFile(TempFileKind kind) : kind_(kind) {}
    ~HeldTempFile() { Release(); }
    HeldTempFile(const HeldTempFile&) = delete;
    HeldTempFile& operator=(const HeldTempFile&) = delete;

    // Makes this process's file of the kind, new, and opens it for writing.
    // A name that exists is never opened, written into or deleted: in the
    // system's temporary folder any user may make a file under it, over an
    // id they can foresee. The next fresh name is taken instead. Until held,
    // the file goes with its writing handle. False when no name is free.
    bool Prepare();
    // Empty before Prepare.
    const wchar_t* Path() const { return path_.c_str(); }
    // Where the file is written, between Prepare and Hold.
    HANDLE WriteHandle() const { return writer_; }
    // Ends the writing and holds the written file, dated as made now,
    // whatever time the writer gave it. False when the file at Path() is not
    // the one made (nothing there is then deleted) or cannot be held so.
    bool Hold();
    // Deletes the file made (through the handle that holds or writes it).
    void Release();

private:
    TempFileKind kind_;
    PathBuffer path_;
    HANDLE writer_ = INVALID_HANDLE_VALUE;
    HANDLE hold_ = INVALID_HANDLE_VALUE;
};

// A program that must not run from its own folder (an uninstaller removes
// it) runs from a copy. The copy gets a folder of its own, "uninstall.<id>"
// in the temporary folder, holding it alone as "uninstall.exe": a program
// loads the DLLs its file imports that are not among the system's known ones
// from its own folder first, and in the system's temporary folder (that of an
// installer run by the system) every user may create files. The folder is
// made fresh by this call, for every user (everyUser: an administrator's or
// the system's run) with the install folder's security, so that only
// administrators and the system can add to it, and dated as made now (not
// as one Windows passes on from a folder removed under that name moments
// before). A folder of that name that exists already is never used: it may
// be anyone's; the copy takes the next fresh name instead, and so does a
// second copy of the same process. False, leaving nothing of its own, when
// no folder can be made fresh or the copy cannot be made; the diagnostics
// say which.
bool CopyToOwnTempFolder(const wchar_t* source, bool everyUser, PathBuffer& copy);

// The folder of kind (kCopyFolder or kDownloadFolder) for this process, made
// fresh as CopyToOwnTempFolder makes a copy's: never one that exists already,
// with the install folder's security. False, leaving nothing, when no name
// is free or it cannot be made.
bool MakeOwnTempFolder(TempFileKind kind, bool everyUser, PathBuffer& folder);

// Where a downloaded installer goes: fileName (a plain file name) in a
// download folder made fresh for it as above. An installer runs from its own
// folder, and in the system's temporary folder any user may make a file under
// the name it comes with, or a DLL beside it. False when no folder is made.
bool MakeOwnDownloadPath(const wchar_t* fileName, bool everyUser, PathBuffer& target);

// Test seam: when set, called with the copy's source and place in place of
// the copying itself; false stands for a copy the system refused.
extern bool (*g_ownTempCopying)(const wchar_t* source, const wchar_t* copy);

// Removes a copy CopyToOwnTempFolder made for this process, or a download
// MakeOwnDownloadPath placed, and its folder, once the copy has ended; a
// folder that holds anything else stays whole, and a path that is no such
// folder of this process is left alone. True when none is left.
bool RemoveOwnTempFolder(const wchar_t* copy);

// Deletes a file of a name the programs once used in the temporary folder
// (where any user may make one), through a hold, only when it is a plain
// file no standard user owns (a link, a folder or a user's file stays).
// False when one of ours is there and stays.
bool DeleteOwnTempFile(const wchar_t* path);

// Called at every program's start: deletes the files of those forms that are
// no longer in use. One counts as in use only while the process that may have
// made it still runs: the process of its id runs and started no later than
// the file's creation time (a process started after the file was made took
// the id over; ids are given again, and under Wine every session's first
// process has the same one). A maker may be between writing and holding its
// file, or still start it. One whose process cannot be opened for another
// reason than its absence counts as in use too. A file that is held or runs
// as a program stays because the system refuses its deletion, and anything
// of a file's name that is not a plain file (a folder, a link) stays. A
// copy's or a download's folder goes the same way, through what it holds:
// only a real folder (never a link, nor through one) that holds nothing but
// the copy or the download, a plain file no standard user owns, or nothing
// at all; one whose copy runs stays with it.
void ClearLeftTempFiles();
// Test seam: called with a left item's path (a file, a copy or a copy's
// folder) once it is judged ours, before it is deleted.
extern void (*g_ownTempJudged)(const wchar_t* path);
