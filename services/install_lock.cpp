#include "install_lock.h"

#include <string>

#include "fixed_string.h"
#include "folder_spelling.h"

namespace {

// The lock's name: the folder in one spelling and letter case, with "/" for
// "\\" (which would name a namespace).
bool InstallLockName(const wchar_t* folder, std::wstring& name) {
    PathBuffer spelled;
    if (!NormaliseFolder(folder, spelled)) return false;
    name = L"Tirvo_Browser_install:";
    name += spelled.c_str();
    CharLowerBuffW(&name[0], DWORD(name.size()));
    for (wchar_t& c : name)
        if (c == L'\\') c = L'/';
    return true;
}

}  // namespace

InstallLock::InstallLock(const wchar_t* folder) {
    std::wstring name;
    if (InstallLockName(folder, name)) mutex_ = CreateMutexW(nullptr, FALSE, name.c_str());
}

InstallLock::~InstallLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
}

bool InstallLock::Take(DWORD waitMs) {
    if (!mutex_) return false;
    DWORD result = WaitForSingleObject(mutex_, waitMs);
    // An install that ended without letting go left nothing to wait for.
    bool taken = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    if (taken && held_) ReleaseMutex(mutex_);  // one hold per object
    held_ = held_ || taken;
    return taken;
}
