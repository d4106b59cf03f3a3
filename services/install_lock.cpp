#include "install_lock.h"

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "debug_log.h"
#include "folder_spelling.h"
#include "md5.h"
#include "owner_trust.h"
#include "process_kill.h"

namespace {

// The name of the event that says "process holds the lock of that name".
std::wstring HolderMarkName(const std::wstring& lockName, DWORD process) {
    wchar_t id[16];
    swprintf(id, 16, L"_%08lx", static_cast<unsigned long>(process));
    return lockName + id;
}

// Everyone may wait on and let go of the lock and look for its holder's mark
// (an install in another user's session included); only the system and
// administrators may do more. Without it, an object made by an administrator
// could not even be waited on by a user's removal.
struct SharedObjectSecurity {
    SharedObjectSecurity() {
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100001;;;WD)",
                                                                 SDDL_REVISION_1, &descriptor, nullptr)) {
            attributes.nLength = sizeof(attributes);
            attributes.lpSecurityDescriptor = descriptor;
        }
    }
    ~SharedObjectSecurity() {
        if (descriptor) LocalFree(descriptor);
    }
    // Null (the caller's default security) when the descriptor cannot be made.
    SECURITY_ATTRIBUTES* get() { return descriptor ? &attributes : nullptr; }

    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes = {};
};

// The marks this process made, by name, with the holds that share each: a
// hold taken again in the same process (through another object too) finds
// its own mark there, never one another program made.
struct OwnMarks {
    std::mutex guard;
    std::map<std::wstring, std::pair<HANDLE, unsigned>> held;
};
OwnMarks& Marks() {
    static OwnMarks marks;
    return marks;
}

// The owner this process gives what it makes (its token's default owner).
std::vector<BYTE> OwnDefaultOwner() {
    std::vector<BYTE> owner;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return owner;
    DWORD size = 0;
    GetTokenInformation(token, TokenOwner, nullptr, 0, &size);
    std::vector<BYTE> info(size ? size : 1);
    if (size && GetTokenInformation(token, TokenOwner, info.data(), size, &size)) {
        PSID sid = reinterpret_cast<TOKEN_OWNER*>(info.data())->Owner;
        if (IsValidSid(sid)) owner.assign(static_cast<BYTE*>(sid), static_cast<BYTE*>(sid) + GetLengthSid(sid));
    }
    CloseHandle(token);
    return owner;
}

// Whether the mark open as mark (READ_CONTROL) was made by an account that
// could have held the lock for this process: one the owner rule trusts, or
// the owner this process itself gives what it makes. Any other user may make
// an object of the mark's name first, on a per-user run too.
bool IsMarkOwnerTrusted(HANDLE mark) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(mark, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    bool trusted = owner && IsValidSid(owner) && IsTrustedOwner(owner);
    if (!trusted && owner && IsValidSid(owner)) {
        std::vector<BYTE> own = OwnDefaultOwner();
        trusted = !own.empty() && EqualSid(owner, own.data());
    }
    LocalFree(descriptor);
    return trusted;
}

}  // namespace

std::wstring InstallLockName(const wchar_t* folder) {
    const std::wstring key = FolderKey(folder);
    if (key.empty()) return std::wstring();
    MD5_CTX md5;
    md5.Update(reinterpret_cast<const unsigned char*>(key.data()), unsigned(key.size() * sizeof(wchar_t)));
    unsigned char digest[MD5_CTX::kDigestSize];
    md5.Final(digest);
    char hex[MD5_CTX::kHexSize];
    Md5DigestToHex(digest, hex);
    // "Global\" reaches every session from Windows 2000 on; on a system
    // without sessions it names the one namespace there is.
    return L"Global\\Tirvo_Browser_install_" + std::wstring(hex, hex + MD5_CTX::kHexSize - 1);
}

InstallLock::InstallLock(const wchar_t* folder) : name_(InstallLockName(folder)) {
    if (name_.empty()) return;
    SharedObjectSecurity security;
    mutex_ = CreateMutexW(security.get(), FALSE, name_.c_str());
    // The lock exists already and its maker's security refuses the full access
    // CreateMutexW asks for: waiting and letting go is all a lock needs. When
    // even that is refused there is no lock for this process: it counts as
    // held by another, never as free.
    if (!mutex_ && GetLastError() == ERROR_ACCESS_DENIED)
        mutex_ = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name_.c_str());
}

InstallLock::~InstallLock() {
    if (marked_) LetGoOfMark();
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
}

bool InstallLock::Take(DWORD waitMs) {
    if (!mutex_) return false;
    DWORD result = WaitForSingleObject(mutex_, waitMs);
    // An install that ended without letting go left nothing to wait for.
    bool taken = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    if (taken && held_) ReleaseMutex(mutex_);  // one hold per object
    if (taken && !held_ && !HoldMark()) {
        // A hold whose removal could take another program's object for its
        // hand-over, or find none, is no hold: as when the lock itself is
        // made unusable, the lock counts as held by another.
        ReleaseMutex(mutex_);
        taken = false;
    }
    held_ = held_ || taken;
    return taken;
}

bool InstallLock::HoldMark() {
    OwnMarks& marks = Marks();
    std::lock_guard<std::mutex> guard(marks.guard);
    auto own = marks.held.find(name_);
    if (own != marks.held.end()) {
        ++own->second.second;
        marked_ = true;
        return true;
    }
    SharedObjectSecurity security;
    HANDLE mark = CreateEventW(security.get(), TRUE, TRUE, HolderMarkName(name_, GetCurrentProcessId()).c_str());
    // Made before this process held the lock: by someone else, whatever its
    // owner, and it may outlive the hold.
    if (mark && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mark);
        mark = nullptr;
    }
    if (!mark) {
        DebugLog(L"[Tirvo]: the holder's mark of the lock %s was made by another program\n", name_.c_str());
        return false;
    }
    marks.held[name_] = std::make_pair(mark, 1u);
    marked_ = true;
    return true;
}

void InstallLock::LetGoOfMark() {
    OwnMarks& marks = Marks();
    std::lock_guard<std::mutex> guard(marks.guard);
    auto own = marks.held.find(name_);
    if (own != marks.held.end() && --own->second.second == 0) {
        CloseHandle(own->second.first);
        marks.held.erase(own);
    }
    marked_ = false;
}

bool InstallLock::HeldByStarter() const {
    DWORD starter = StarterProcessId();
    if (name_.empty() || starter == 0) return false;
    HANDLE mark = OpenEventW(SYNCHRONIZE | READ_CONTROL, FALSE, HolderMarkName(name_, starter).c_str());
    if (!mark) return false;
    const bool trusted = IsMarkOwnerTrusted(mark);
    CloseHandle(mark);
    if (!trusted) DebugLog(L"[Tirvo]: the holder's mark of the lock %s is not its starter's\n", name_.c_str());
    return trusted;
}

bool InstallLocks::Take(const std::vector<std::wstring>& folders, DWORD waitMs) {
    Release();
    std::vector<std::pair<std::wstring, std::wstring>> keyed;  // (key, folder)
    for (const std::wstring& folder : folders) {
        std::wstring key = FolderKey(folder.c_str());
        if (key.empty()) return false;
        keyed.emplace_back(key, folder);
    }
    std::sort(keyed.begin(), keyed.end());
    keyed.erase(std::unique(keyed.begin(), keyed.end(),
                            [](const std::pair<std::wstring, std::wstring>& a,
                               const std::pair<std::wstring, std::wstring>& b) { return a.first == b.first; }),
                keyed.end());
    const DWORD start = GetTickCount();
    for (const auto& entry : keyed) {
        DWORD spent = GetTickCount() - start;
        locks_.emplace_back(new InstallLock(entry.second.c_str()));
        if (!locks_.back()->Take(spent < waitMs ? waitMs - spent : 0)) {
            Release();
            return false;
        }
    }
    return true;
}

void InstallLocks::Release() {
    // The last taken goes first.
    while (!locks_.empty()) locks_.pop_back();
}
