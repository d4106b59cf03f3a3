#pragma once
// The install lock: one per install folder, held by an install for its whole
// run, so that nothing of that folder is cleared or removed meanwhile.
#include <windows.h>

// Held by an install for its whole run, on its install folder and on the
// folder of the earlier install it replaces: a named mutex per folder (in any
// spelling), owned by the thread that takes it; the same thread may take it
// again.
class InstallLock {
public:
    explicit InstallLock(const wchar_t* folder);
    ~InstallLock();
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;
    // Takes the lock, waiting at most waitMs. False when another process
    // holds it all that time (or there is no lock to take: no folder).
    bool Take(DWORD waitMs);

private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};
