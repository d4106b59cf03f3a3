/*
 * Decides whether items on disk have owners that a machine-wide run accepts, reading each owner
 * through an open handle. IsTrustedOwner compares an owner SID first with a fixed list
 * (Administrators, the system, TrustedInstaller, the running account), built once. Only on a miss
 * does it consult the local Administrators group's members, which are enumerated once and then
 * kept. Every public check returns true at once unless IsMachineWideRun, whose answer is cached in
 * g_machineWide. AreOwnersTrusted, AreFoldersAboveOwnedByTrusted and the OwnerCheck tree visitor
 * each open items inside an already held parent and stop at the first untrusted one.
 */
#include "owner_trust.h"

#include <aclapi.h>
#include <lm.h>
#include <sddl.h>

#include <memory>
#include <vector>

#include "debug_log.h"
#include "file_services.h"
#include "fixed_string.h"
#include "folder_spelling.h"
#include "process_services.h"
#include "system_library.h"
#include "tree_walk.h"

namespace {

// -1 until read or set (SetMachineWideRun).
int g_machineWide = -1;

// The lists below hold their own copies of the SIDs, so they outlive the buffers the system
// returned them in.
typedef std::vector<BYTE> SidBytes;

// A null or invalid SID gives an empty copy, and IsOneOf skips empty entries, so a SID that could
// not be made never matches.
SidBytes CopySid(PSID sid) {
    if (!sid || !IsValidSid(sid)) return SidBytes();
    const BYTE* bytes = static_cast<const BYTE*>(sid);
    return SidBytes(bytes, bytes + GetLengthSid(sid));
}

SidBytes SidOfText(const wchar_t* text) {
    PSID sid = nullptr;
    // The converted SID is allocated by the system, so it is copied and then freed with LocalFree.
    if (!ConvertStringSidToSidW(text, &sid)) return SidBytes();
    SidBytes bytes = CopySid(sid);
    LocalFree(sid);
    return bytes;
}

// The account this process runs as.
SidBytes RunningAccount() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return SidBytes();
    DWORD size = 0;
    // This sizing call fails but sets size to the length needed; a size of 0 leaves the result
    // empty.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size ? size : 1);
    SidBytes sid;
    if (size && GetTokenInformation(token, TokenUser, user.data(), size, &size))
        sid = CopySid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
    CloseHandle(token);
    return sid;
}

// The owners trusted without asking who administers the machine.
const std::vector<SidBytes>& FixedOwners() {
    // A function-local static is built on the first call; any entry that failed to convert stays
    // empty.
    static const std::vector<SidBytes> owners = {
        SidOfText(L"S-1-5-32-544"),  // Administrators
        SidOfText(L"S-1-5-18"),      // the system
        SidOfText(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"),  // TrustedInstaller
        RunningAccount(),
    };
    return owners;
}

typedef NET_API_STATUS(WINAPI* GroupMembersFn)(LPCWSTR, LPCWSTR, DWORD, LPBYTE*, DWORD, LPDWORD, LPDWORD,
                                               PDWORD_PTR);
typedef NET_API_STATUS(WINAPI* BufferFreeFn)(LPVOID);

// The members of the local Administrators group. netapi32 is loaded from
// the system folder by its full path (a copy beside the program must not
// stand in for it) and only when an owner is none of the fixed ones. The
// group's name is the system's own for its SID: it differs by language.
const std::vector<SidBytes>& AdministratorAccounts() {
    // Built once per process: if the group name lookup or the member query fails, the empty list
    // is kept for every later check.
    static const std::vector<SidBytes> accounts = [] {
        std::vector<SidBytes> found;
        SidBytes group = SidOfText(L"S-1-5-32-544");
        wchar_t name[256] = {}, domain[256] = {};
        DWORD nameLength = 256, domainLength = 256;
        SID_NAME_USE use;
        // NetLocalGroupGetMembers takes the group by name, so the name is looked up from the SID.
        if (group.empty() || !LookupAccountSidW(nullptr, group.data(), name, &nameLength, domain, &domainLength, &use))
            return found;
        HMODULE netapi = LoadSystemLibrary(L"netapi32.dll");
        GroupMembersFn members = LookUpFunction<GroupMembersFn>(netapi, "NetLocalGroupGetMembers");
        BufferFreeFn release = LookUpFunction<BufferFreeFn>(netapi, "NetApiBufferFree");
        LPBYTE buffer = nullptr;
        DWORD read = 0, total = 0;
        DWORD_PTR resume = 0;
        if (members && release &&
            members(nullptr, name, 0, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume) == NERR_Success) {
            const LOCALGROUP_MEMBERS_INFO_0* info = reinterpret_cast<const LOCALGROUP_MEMBERS_INFO_0*>(buffer);
            for (DWORD i = 0; i < read; ++i) found.push_back(CopySid(info[i].lgrmi0_sid));
        }
        // Frees the buffer whenever one was returned, including when the status was not success.
        if (buffer && release) release(buffer);
        return found;
    }();
    return accounts;
}

bool IsOneOf(PSID owner, const std::vector<SidBytes>& sids) {
    for (const SidBytes& sid : sids)
        if (!sid.empty() && EqualSid(owner, const_cast<BYTE*>(sid.data()))) return true;
    return false;
}

bool IsOwnerTrusted(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE || !handle) return false;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // owner points into descriptor, so it is judged at 112 before the LocalFree at 113.
    if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    bool trusted = IsTrustedOwner(owner);
    LocalFree(descriptor);
    return trusted;
}

// A link's own owner, where the system opens the link itself.
bool IsLinkOwnerTrusted(const wchar_t* path) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens the link rather than its target, and
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder link be opened.
    HANDLE link = CreateFileW(path, READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr);
    if (link == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    // If the system followed the link anyway, the opened item has no reparse attribute and the
    // result is false.
    bool trusted = GetFileInformationByHandle(link, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                   IsOwnerTrusted(link);
    CloseHandle(link);
    return trusted;
}

void LogForeign(const wchar_t* path) {
    DebugLog(L"[Tirvo]: %s is not owned by an administrator or the system: a user's, not taken as ours\n", path);
}

class OwnerCheck : public TreeVisitor {
public:
    bool trusted = true;
    void Item(const TreeItem& item) override { Check(item); }
    bool Enter(const TreeItem& folder) override { return Check(folder); }
    bool HoldsFiles() const override { return true; }

private:
    bool Check(const TreeItem& item) {
        // After the first failure, trusted stays false and every later Check returns false, so
        // Enter refuses each further folder.
        if (!trusted) return false;
        // A link is judged by its own reopen by path; every other item is judged through the
        // handle the walk holds.
        trusted = item.kind == TreeItemKind::kLink ? IsLinkOwnerTrusted(item.path) : IsOwnerTrusted(item.handle);
        if (!trusted) LogForeign(item.path);
        return trusted;
    }
};

}  // namespace

bool IsMachineWideRun() {
    // The token is read only on the first call, and only if SetMachineWideRun has not set the
    // value already.
    if (g_machineWide < 0) g_machineWide = CheckUserIsAdmin() ? 1 : 0;
    return g_machineWide != 0;
}

void SetMachineWideRun(bool machineWide) { g_machineWide = machineWide ? 1 : 0; }

bool IsTrustedOwner(PSID owner) {
    if (!owner || !IsValidSid(owner)) return false;
    // The fixed owners are tried first, so netapi32 is loaded only for an owner that is none of
    // them.
    return IsOneOf(owner, FixedOwners()) || IsOneOf(owner, AdministratorAccounts());
}

bool IsHeldItemOwnerTrusted(HANDLE handle) { return !IsMachineWideRun() || IsOwnerTrusted(handle); }

bool AreOwnersTrusted(const wchar_t* folder, const wchar_t* const* names, size_t count) {
    if (!IsMachineWideRun()) return true;
    HeldItem held;
    TreeItemKind kind = TreeItemKind::kLink;
    if (!held.Open(folder, kind) || kind != TreeItemKind::kFolder || !IsOwnerTrusted(held.handle())) {
        LogForeign(folder);
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        HeldItem item;
        // Each name is opened inside the held folder, not by a full path. The first one that is
        // missing, a link or untrusted is logged by its joined path (the bare name if joining
        // fails) and ends the check.
        if (!item.OpenItem(held, names[i], kind) || kind == TreeItemKind::kLink || !IsOwnerTrusted(item.handle())) {
            PathBuffer path;
            LogForeign(JoinPath(folder, names[i], path) ? path.c_str() : names[i]);
            return false;
        }
    }
    return true;
}

bool AreFoldersAboveOwnedByTrusted(const wchar_t* path) {
    if (!IsMachineWideRun()) return true;
    PathBuffer spelled;
    if (!NormaliseFolder(path, spelled)) return false;
    // The root: "X:\" or "\\server\share"; the parts below it are walked.
    const wchar_t* text = spelled.c_str();
    size_t rootLength = 0;
    // For example, "\\srv\share\a" finds server at index 5 and share at index 11, so rootLength is
    // 11 and the root is "\\srv\share".
    if (text[0] == L'\\' && text[1] == L'\\') {
        const wchar_t* server = wcschr(text + 2, L'\\');
        const wchar_t* share = server ? wcschr(server + 1, L'\\') : nullptr;
        if (!share) return false;  // a share itself has no folder above it to judge
        rootLength = size_t(share - text);
    } else {
        // For a drive path, the root is the first three characters, as in "C:\".
        rootLength = 3;
    }
    // Folders are checked only up to the last separator, so the final part (path itself) is never
    // judged here.
    const wchar_t* last = wcsrchr(text, L'\\');
    if (!last) return false;
    PathBuffer root;
    if (!root.assign(text, rootLength)) return false;
    std::vector<std::unique_ptr<HeldItem>> chain;
    chain.emplace_back(new HeldItem);
    TreeItemKind kind = TreeItemKind::kLink;
    const wchar_t* shown = root.c_str();
    // The root is checked as well: it must open as a folder with a trusted owner.
    bool trusted = chain.back()->Open(root.c_str(), kind) && kind == TreeItemKind::kFolder &&
                   IsOwnerTrusted(chain.back()->handle());
    // Each part up to the last separator, opened inside the one held above it.
    for (const wchar_t* part = text + rootLength; trusted && part < last;) {
        while (*part == L'\\') ++part;
        // For example, "C:\a\b\c" has last at index 6: the loop opens "a" (ending at 4), then "b"
        // (ending at 6), and stops because part is no longer before last.
        const wchar_t* end = wcschr(part, L'\\');
        PathBuffer name;
        // A part too long for PathBuffer returns false without a log entry.
        if (!end || end > last || !name.assign(part, size_t(end - part))) return false;
        std::unique_ptr<HeldItem> next(new HeldItem);
        trusted = next->OpenItem(*chain.back(), name.c_str(), kind) && kind == TreeItemKind::kFolder &&
                  IsOwnerTrusted(next->handle());
        // shown follows the latest folder opened, so the log names the one that failed.
        shown = next->path();
        // Every opened folder stays in chain until the function returns, so each one above remains
        // held while the next is opened.
        chain.push_back(std::move(next));
        part = end;
    }
    if (!trusted) LogForeign(shown);
    return trusted;
}

bool IsTreeAndAboveOwnedByTrusted(const wchar_t* root) {
    // The folders above are checked first; the walk of the whole tree runs only if they pass.
    return AreFoldersAboveOwnedByTrusted(root) && IsTreeOwnedByTrusted(root);
}

bool IsTreeOwnedByTrusted(const wchar_t* root) {
    if (!IsMachineWideRun()) return true;
    OwnerCheck check;
    TreeWalk walked = WalkTree(root, check);
    // A walk that was not whole fails even when every item it reached was trusted; this message
    // appears only when no untrusted item was already logged.
    if (check.trusted && walked != TreeWalk::kWhole)
        DebugLog(L"[Tirvo]: %s could not be read whole: its owners are unknown\n", root);
    return check.trusted && walked == TreeWalk::kWhole;
}
