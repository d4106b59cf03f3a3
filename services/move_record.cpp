#include "move_record.h"

#include <windows.h>

#include <vector>

#include "debug_log.h"
#include "file_services.h"
#include "folder_spelling.h"
#include "holding_folder.h"
#include "install_leftovers.h"
#include "kept_tree.h"
#include "owner_trust.h"
#include "tree_walk.h"

bool (*g_moveStepSeam)(const wchar_t* from, const wchar_t* to) = nullptr;

namespace {

const wchar_t kPlaceKind[] = L"place";
const wchar_t kPutBackKind[] = L"put back";
// A record is a token, a kind and a path: anything longer is none of ours.
const DWORD kLargestRecord = 4096;

bool RecordPath(const wchar_t* folder, PathBuffer& path) { return JoinPath(folder, kMoveRecordName, path); }

// A record's next text is written whole under this name beside it, then
// renamed over it: a cut leaves the one or the other, never half of either.
const wchar_t kNextRecordName[] = L"tirvo.move.next";

bool NextRecordPath(const wchar_t* folder, PathBuffer& path) { return JoinPath(folder, kNextRecordName, path); }

std::wstring RecordText(const std::string& token, MoveKind kind, const wchar_t* source) {
    std::wstring text(token.begin(), token.end());
    text += L'\n';
    text += kind == MoveKind::kPlace ? kPlaceKind : kPutBackKind;
    text += L'\n';
    text += source;
    return text;
}

// A next record a cut left before its rename: deleted only as the plain
// file it is, through its hold (a link in its name stays, and nothing it
// leads to goes).
void DropNextRecord(const wchar_t* folder) {
    PathBuffer next;
    if (NextRecordPath(folder, next)) DeleteNamedFile(next.c_str());
}

// Made only where no record is (one folder, one move under way), held
// unshared until it is written and flushed: another run's record is never
// touched, and this one is never read half made.
HANDLE MakeRecordFile(const wchar_t* path) {
    return CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteRecord(HANDLE file, const std::wstring& text) {
    const DWORD bytes = DWORD(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    return WriteFile(file, text.data(), bytes, &written, nullptr) && written == bytes && FlushFileBuffers(file);
}

struct Record {
    std::string token;
    std::wstring kind;
    PathBuffer source;
};

// The record at path, read through no link. False when it is not one in the
// record's form.
bool ReadRecord(const wchar_t* path, Record& record) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    std::wstring text;
    bool read = GetFileInformationByHandle(file, &info) &&
                !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                info.nFileSizeHigh == 0 && info.nFileSizeLow <= kLargestRecord && info.nFileSizeLow % 2 == 0;
    if (read) {
        text.resize(info.nFileSizeLow / sizeof(wchar_t));
        DWORD got = 0;
        read = text.empty() || (ReadFile(file, &text[0], info.nFileSizeLow, &got, nullptr) && got == info.nFileSizeLow);
    }
    CloseHandle(file);
    const size_t first = text.find(L'\n'), second = first == std::wstring::npos ? first : text.find(L'\n', first + 1);
    if (!read || second == std::wstring::npos) return false;
    for (size_t i = 0; i < first; ++i) record.token += char(text[i] < 0x80 ? text[i] : L'?');
    record.kind = text.substr(first + 1, second - first - 1);
    return record.source.assign(text.c_str() + second + 1);
}

// source is the "files" folder of a staging folder or a kept install beside
// folder that the programs can show they made. Both it and the folder it is
// in are held before they are judged (not shared for deleting) until the
// caller lets them go: nobody can rename either aside and put another in its
// name between the check and the last item moved out of it.
bool HoldSourceOfOurs(const wchar_t* folder, const wchar_t* source, HeldItem& heldParent, HeldItem& heldSource) {
    PathBuffer parent, files;
    if (!FolderOfPath(source, parent) || !JoinPath(parent.c_str(), L"files", files) ||
        !SameFolder(files.c_str(), source))
        return false;
    for (int number = 1; number <= kStagingFolderNames || number <= kKeptInstallNames; ++number) {
        PathBuffer staging, kept;
        if ((StagingFolderName(folder, number, staging) && SameFolder(staging.c_str(), parent.c_str())) ||
            (KeptInstallName(folder, number, kept) && SameFolder(kept.c_str(), parent.c_str()))) {
            TreeItemKind parentKind = TreeItemKind::kLink, sourceKind = TreeItemKind::kLink;
            // Moved from only when nothing in it is a user's: what moves
            // into the install would run as the administrator's.
            return heldParent.Open(parent.c_str(), parentKind) && parentKind == TreeItemKind::kFolder &&
                   heldSource.OpenItem(heldParent, L"files", sourceKind) && sourceKind == TreeItemKind::kFolder &&
                   IsLeftoverOfOurs(parent.c_str()) && IsTreeAndAboveOwnedByTrusted(parent.c_str());
        }
    }
    return false;
}

// Every item still in source moves into folder, a same-name item of folder
// first aside: each step only once the one before it is done.
bool PlaceRemaining(const wchar_t* source, const wchar_t* folder) {
    std::vector<std::wstring> names;
    if (!ListFolderItems(source, names)) return false;
    PathBuffer holding;
    for (const std::wstring& name : names) {
        PathBuffer from, to, aside;
        if (!JoinPath(source, name.c_str(), from) || !JoinPath(folder, name.c_str(), to)) return false;
        if (PathExists(to.c_str()) &&
            ((holding.empty() && !MakeHoldingFolder(folder, holding)) ||
             !JoinPath(holding.c_str(), name.c_str(), aside) || !MoveStep(to.c_str(), aside.c_str())))
            return false;
        if (!MoveStep(from.c_str(), to.c_str())) return false;
    }
    return true;
}

}  // namespace

bool MoveStepAllowed(const wchar_t* from, const wchar_t* to) { return !g_moveStepSeam || g_moveStepSeam(from, to); }

bool MoveStep(const wchar_t* from, const wchar_t* to) {
    if (!MoveStepAllowed(from, to)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return RenameWaitingOutBriefHold(from, to);
}

bool MoveRecord::Begin(const wchar_t* folder, const wchar_t* source, MoveKind kind, bool everyUser) {
    PathBuffer path;
    if (!RecordPath(folder, path)) return false;
    // The file first, then its proof, then its text: a record already there
    // keeps its proof, and a cut before the text is on disk leaves a record
    // without its token, which the next start drops (nothing moved yet).
    HANDLE file = MakeRecordFile(path.c_str());
    if (file == INVALID_HANDLE_VALUE) {
        DebugLog(L"[Tirvo]: a record of a move is in %s already, or none can be made: error %lu\n", folder,
                 GetLastError());
        return false;
    }
    std::string token;
    bool written = WriteProofOfMaking(path.c_str(), everyUser, token) && WriteRecord(file, RecordText(token, kind, source));
    CloseHandle(file);
    if (!written) {
        DebugLog(L"[Tirvo]: the record of the move into %s cannot be written: error %lu\n", folder, GetLastError());
        // Made by this run just now: its own record and proof, nobody else's.
        DeleteFileW(path.c_str());
        ForgetProofOfMaking(path.c_str());
        return false;
    }
    token_ = token;
    return path_.assign(path.c_str());
}

bool MoveRecord::HandOver(const wchar_t* folder, const wchar_t* source, MoveKind kind) {
    PathBuffer path, next;
    if (path_.empty() || !RecordPath(folder, path) || !SameFolder(path.c_str(), path_.c_str()) ||
        !NextRecordPath(folder, next))
        return false;
    DropNextRecord(folder);
    HANDLE file = MakeRecordFile(next.c_str());
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool written = WriteRecord(file, RecordText(token_, kind, source));
    CloseHandle(file);
    if (written && MoveFileExW(next.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DebugLog(L"[Tirvo]: the record of the move in %s cannot be handed over: error %lu\n", folder, GetLastError());
    DeleteNamedFile(next.c_str());
    return false;
}

void MoveRecord::Leave() {
    path_.clear();
    token_.clear();
}

bool MoveRecord::End() {
    if (path_.empty()) return true;
    // The record first: a proof without its record means nothing, and goes
    // with the next start.
    if (!DeleteFileW(path_.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    ForgetProofOfMaking(path_.c_str());
    Leave();
    return true;
}

bool FinishInterruptedMove(const wchar_t* folder, PathBuffer* putBackFrom) {
    if (putBackFrom) putBackFrom->clear();
    PathBuffer path;
    if (!RecordPath(folder, path)) return true;
    if (!PathExists(path.c_str())) {
        ForgetProofOfMaking(path.c_str());
        return true;
    }
    // Held meanwhile, and only a real folder: nothing is moved through a link.
    HeldItem held;
    TreeItemKind kind = TreeItemKind::kLink;
    if (!held.Open(folder, kind) || kind != TreeItemKind::kFolder) return true;
    if (!IsTreeAndAboveOwnedByTrusted(folder)) {
        DebugLog(L"[Tirvo]: %s is in a folder a user owns part of: left as it is\n", path.c_str());
        return true;
    }
    // The record it would have become is not it: the record there stands.
    DropNextRecord(folder);
    // In a folder nobody but administrators own, a record without its proof
    // is one cut while it was written, before anything moved: it goes, or
    // the next move could write none.
    Record record;
    if (!ReadRecord(path.c_str(), record) || !HasProofOfMaking(path.c_str(), record.token)) {
        DebugLog(L"[Tirvo]: %s was cut while written: nothing moved under it\n", path.c_str());
        return DeleteFileW(path.c_str()) != FALSE;
    }
    const bool place = record.kind == kPlaceKind, putBack = record.kind == kPutBackKind;
    if (putBack && !putBackFrom) return false;
    bool finished = true;
    HeldItem sourceParent, source;
    if ((place || putBack) && HoldSourceOfOurs(folder, record.source.c_str(), sourceParent, source)) {
        DebugLog(L"[Tirvo]: finishing the move from %s into %s\n", record.source.c_str(), folder);
        finished = place ? PlaceRemaining(record.source.c_str(), folder)
                         : PutBackTree(record.source.c_str(), folder, true, nullptr);
        if (finished && putBack) putBackFrom->assign(record.source.c_str());
    } else {
        // Its source went with a move that ended whole; the record alone was left.
        DebugLog(L"[Tirvo]: the move recorded in %s has no source of ours left\n", folder);
    }
    if (!finished) {
        DebugLog(L"[Tirvo]: the move into %s could not be finished\n", folder);
        return false;
    }
    if (!DeleteFileW(path.c_str())) return false;
    ForgetProofOfMaking(path.c_str());
    return true;
}
