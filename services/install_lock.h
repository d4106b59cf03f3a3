#pragma once
// The install lock: one per install folder, held by an install for its whole
// run and by a removal for its own, so that nothing of that folder is
// installed over, cleared or removed by another program meanwhile.
//
// The lock is a named mutex in the global namespace, so that installs and
// removals in every session of the machine meet at it. Its name is derived
// from the folder's one identity (FolderKey) as a digest: every spelling of a
// folder names the same lock, and the name has one length however long the
// path is (an object name is limited to MAX_PATH characters).
//
// An install holds two folders: its own and the earlier install's. It takes
// their locks together (InstallLocks), always in the order of their keys, so
// two installs over the same two folders never each hold one while waiting
// for the other.
//
// A removal that an install starts (the earlier uninstaller) runs while its
// starter holds the lock the removal would wait for. So while a process holds
// a lock, it also keeps a named event whose name is the lock's followed by
// its process id; the removal looks for the event named after its parent
// (the process that started it, checked by creation time so that a later
// process that took over the id is not taken for it). Only the holder makes
// the event, after taking the lock and closing it before letting go, and the
// event goes with the holder's last handle: it never outlives the hold, also
// when the holder is ended from outside. Its name can be computed, so anyone
// may make it first: a holder that finds it made already does not hold the
// lock, and a removal takes an event only of an owner that could have held
// the lock for it (owner_trust.h, or its own account) as the hand-over.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

// The lock's object name for folder: "Global\Tirvo_Browser_install_" and the
// MD5 hex digest of the folder's key. Empty when the folder has no key.
std::wstring InstallLockName(const wchar_t* folder);

// One folder's lock, owned by the thread that takes it; the same thread may
// take it again (through another object too).
class InstallLock {
public:
    explicit InstallLock(const wchar_t* folder);
    ~InstallLock();
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;
    // Takes the lock, waiting at most waitMs. False when another process
    // holds it all that time, or there is no lock to take (no folder, an
    // object of that name this process may not wait on, or a holder's mark of
    // this process's that another program made): never "free".
    bool Take(DWORD waitMs);
    // True when the process that started the caller holds this lock now.
    bool HeldByStarter() const;

private:
    // The holder's mark, made once per process and shared by its holds.
    bool HoldMark();
    void LetGoOfMark();

    std::wstring name_;
    HANDLE mutex_ = nullptr;
    bool marked_ = false;
    bool held_ = false;
};

// The locks of several folders, taken as one: in the order of the folders'
// keys, the same folder once, all or none.
class InstallLocks {
public:
    // Takes the locks of folders (in any order and spelling) within waitMs in
    // all. False, holding none, when one cannot be taken in that time or a
    // folder has no lock.
    bool Take(const std::vector<std::wstring>& folders, DWORD waitMs);
    // Lets go of them all (also done when the object goes).
    void Release();

private:
    std::vector<std::unique_ptr<InstallLock>> locks_;
};
