#include "restart_deletion.h"

#include <windows.h>

#include <cwchar>
#include <utility>

#include "browser_places.h"
#include "debug_log.h"
#include "file_services.h"
#include "fixed_string.h"
#include "folder_spelling.h"
#include "install_leftovers.h"
#include "registry_services.h"
#include "tree_walk.h"

namespace {

const wchar_t kSessionManager[] = L"System\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kPendingOperations[] = L"PendingFileRenameOperations";

// The paths of the pending deletions, without their "\??\".
using MarkedPaths = std::vector<std::wstring>;

// A path is marked once: every update would otherwise add the same marks
// again for what its predecessor could not delete.
bool MarkForDeletionAtRestart(const wchar_t* path, const MarkedPaths& marked) {
    for (const std::wstring& done : marked)
        if (SameFolder(done.c_str(), path)) return true;
    if (MoveFileExW(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
    LogLastError();
    return false;
}

// Every item and folder of a tree, a link as a link. A folder is marked
// after what it holds: the system deletes in the order marked, and a folder
// only once it is empty.
class TreeMarking : public TreeVisitor {
public:
    explicit TreeMarking(MarkedPaths marked) : marked_(std::move(marked)) {}
    bool allMarked = true;
    void Item(const TreeItem& item) override { Mark(item.path); }
    bool Enter(const TreeItem&) override { return true; }
    void Leave(const TreeItem& folder) override { Mark(folder.path); }

private:
    void Mark(const wchar_t* path) {
        if (!MarkForDeletionAtRestart(path, marked_)) allMarked = false;
    }
    const MarkedPaths marked_;
};

// The path of a pending operation without the "\??\" the system writes
// before it.
const wchar_t* PlainPath(const std::wstring& path) {
    return path.compare(0, 4, L"\\??\\") == 0 ? path.c_str() + 4 : path.c_str();
}

// The value's strings; an empty one stands for "delete", so the value's size
// tells where it ends, not its first empty string.
bool ReadOperations(HKEY key, std::vector<std::wstring>& operations) {
    DWORD type = 0, bytes = 0;
    std::vector<wchar_t> text;
    // Another program may add a mark between the size and the read: read
    // again at the new size.
    for (LONG result = ERROR_MORE_DATA, tries = 0; result != ERROR_SUCCESS; ++tries) {
        if (result != ERROR_MORE_DATA || tries == 3) return false;
        bytes = 0;
        result = RegQueryValueExW(key, kPendingOperations, nullptr, &type, nullptr, &bytes);
        if (result == ERROR_FILE_NOT_FOUND) return true;
        if (result != ERROR_SUCCESS || type != REG_MULTI_SZ) return false;
        text.assign(bytes / sizeof(wchar_t) + 2, L'\0');
        result = RegQueryValueExW(key, kPendingOperations, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes);
    }
    if (type != REG_MULTI_SZ) return false;
    size_t count = bytes / sizeof(wchar_t);
    // The list's own end: the terminator of its last string and the empty
    // string after it.
    while (count > 0 && text[count - 1] == L'\0') --count;
    for (size_t at = 0; at < count;) {
        operations.emplace_back(&text[at]);
        at += operations.back().size() + 1;
    }
    // A deletion at the end lost its empty new name with the list's end.
    if (operations.size() % 2) operations.emplace_back();
    return true;
}

// The deletions already pending, in the one spelling (the folder the system
// opens for each, as the paths they are compared with); none when the value
// cannot be read.
MarkedPaths PendingDeletions() {
    MarkedPaths marked;
    HKEY key = nullptr;
    std::vector<std::wstring> operations;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return marked;
    bool read = ReadOperations(key, operations);
    RegCloseKey(key);
    for (size_t i = 0; read && i + 1 < operations.size(); i += 2) {
        PathBuffer path;
        if (operations[i + 1].empty() && NormaliseFolder(PlainPath(operations[i]), path))
            marked.emplace_back(path.c_str());
    }
    return marked;
}

bool WriteOperations(HKEY key, const std::vector<std::wstring>& operations) {
    if (operations.empty()) return RegDeleteValueW(key, kPendingOperations) == ERROR_SUCCESS;
    std::wstring text;
    for (const std::wstring& operation : operations) {
        text += operation;
        text += L'\0';
    }
    text += L'\0';
    return RegSetValueExW(key, kPendingOperations, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(text.data()),
                          DWORD(text.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Puts back the marks taken from judged (leaving kept) into the value as it
// is now: another program may have added marks since the write.
bool PutBack(HKEY key, const std::vector<std::wstring>& judged, const std::vector<std::wstring>& kept) {
    std::vector<std::wstring> now;
    if (!ReadOperations(key, now)) return false;
    if (now == kept) return WriteOperations(key, judged);
    // kept is judged without the taken marks, in the same order.
    size_t at = 0;
    for (size_t i = 0; i + 1 < judged.size(); i += 2) {
        if (at + 1 < kept.size() && judged[i] == kept[at] && judged[i + 1] == kept[at + 1]) {
            at += 2;
            continue;
        }
        now.push_back(judged[i]);
        now.push_back(judged[i + 1]);
    }
    return WriteOperations(key, now);
}

}  // namespace

void (*g_restartMarksRead)() = [] {};

bool MarkTreeForDeletionAtRestart(const wchar_t* path) {
    PathBuffer root;
    if (!path || !NormaliseFolder(path, root) || GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    TreeMarking marking(PendingDeletions());
    // A folder that cannot be listed whole counts as not marked: the system
    // would not delete it while something unmarked stays in it.
    return WalkTree(root.c_str(), marking) == TreeWalk::kWhole && marking.allMarked;
}

std::vector<std::wstring> WithoutRestartDeletionsIn(const std::vector<std::wstring>& operations,
                                                    const wchar_t* folder) {
    // Both sides as the system opens them: a mark written in another
    // spelling (letter case of any script, steps, short names) is the folder's.
    PathBuffer spelled;
    if (!NormaliseFolder(folder, spelled)) spelled.clear();
    // "C:\x" at least: a drive's root would take every mark of the drive.
    bool absolute = spelled.size() > 3 && spelled.c_str()[1] == L':';
    std::vector<std::wstring> kept;
    for (size_t i = 0; i + 1 < operations.size(); i += 2) {
        PathBuffer marked;
        if (absolute && operations[i + 1].empty() && NormaliseFolder(PlainPath(operations[i]), marked) &&
            IsFolderOrInside(marked.c_str(), spelled.c_str()))
            continue;
        kept.push_back(operations[i]);
        kept.push_back(operations[i + 1]);
    }
    return kept;
}

bool ForgetRestartDeletionsIn(const wchar_t* folder) {
    PathBuffer spelled;
    if (!LastPartIs(folder, BrowserFolderName()) && !IsLeftoverName(folder) &&
        !(NormaliseFolder(folder, spelled) && IsNamedAsDesktopHelperFolder(spelled.c_str())))
        return true;
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &key);
    std::vector<std::wstring> judged;
    bool read = result == ERROR_SUCCESS && ReadOperations(key, judged);
    if (key) RegCloseKey(key);
    if (!read) return false;
    g_restartMarksRead();
    std::vector<std::wstring> kept = WithoutRestartDeletionsIn(judged, folder);
    if (kept.size() == judged.size()) return true;
    // Opened for writing only now: without marks to take back, a user who may
    // not write there has nothing to fail at.
    key = nullptr;
    result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
    // The value is rewritten whole by whoever marks (the system's own
    // MoveFileEx too), and nothing makes a read and a write one step: it is
    // read again just before it is written, and written only when unchanged
    // since the marks to keep were judged from it, so that another program's
    // marks added meanwhile are never dropped. A change is judged again, a few
    // times; a value that keeps changing is left as it is.
    bool written = false;
    for (int tries = 0; result == ERROR_SUCCESS && tries < 8; ++tries) {
        std::vector<std::wstring> now;
        if (!ReadOperations(key, now)) break;
        g_restartMarksRead();
        if (now != judged) {
            judged = std::move(now);
            kept = WithoutRestartDeletionsIn(judged, folder);
            if (kept.size() == judged.size()) {
                RegCloseKey(key);
                return true;
            }
            continue;
        }
        written = WriteOperations(key, kept);
        break;
    }
    // On disk before anything takes the marked names: after a power cut the
    // marks saved earlier would come back and delete it at the restart. What
    // cannot be flushed is put back, and counts as not taken back.
    if (written && g_flushRegistryKey(key) != ERROR_SUCCESS) {
        written = false;
        if (!PutBack(key, judged, kept)) DebugLog(L"[Tirvo]: the restart deletions could not be restored\n");
    }
    if (key) RegCloseKey(key);
    if (!written) DebugLog(L"[Tirvo]: the restart deletions in %s could not be taken back\n", folder);
    return written;
}
