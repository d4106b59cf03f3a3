#include "install_lock.h"

#include <sddl.h>

#include <algorithm>
#include <cwchar>
#include <utility>

#include "folder_spelling.h"
#include "md5.h"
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
    if (holderMark_) CloseHandle(holderMark_);
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
}

bool InstallLock::Take(DWORD waitMs) {
    if (!mutex_) return false;
    DWORD result = WaitForSingleObject(mutex_, waitMs);
    // An install that ended without letting go left nothing to wait for.
    bool taken = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    if (taken && held_) ReleaseMutex(mutex_);  // one hold per object
    if (taken && !held_) {
        SharedObjectSecurity security;
        holderMark_ = CreateEventW(security.get(), TRUE, TRUE, HolderMarkName(name_, GetCurrentProcessId()).c_str());
    }
    held_ = held_ || taken;
    return taken;
}

bool InstallLock::HeldByStarter() const {
    DWORD starter = StarterProcessId();
    if (name_.empty() || starter == 0) return false;
    HANDLE mark = OpenEventW(SYNCHRONIZE, FALSE, HolderMarkName(name_, starter).c_str());
    if (!mark) return false;
    CloseHandle(mark);
    return true;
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
