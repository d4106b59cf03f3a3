#pragma once
// The security of an install folder for every user (a machine-wide install,
// below C:\ProgramData): as in the program files folder, only administrators
// and the system may change anything in it; other users read and run. The
// folder is owned by the Administrators group and its access list is
// protected: without that it would inherit ProgramData's right of every user
// to create files and folders in it, and whoever made or owns the folder
// could always give themselves the right to change it; anyone could then plant
// what an administrator's install, its browser or its removal acts on. A
// per-user install keeps the user's own rights: its folder is made with none
// (null), and inherits them.
#include <windows.h>

class HeldItem;

// The security of what a machine-wide install makes, from a descriptor in
// the system's text form; none (null: inherited) for a per-user install.
class EveryUserSecurity {
public:
    // everyUser: the install is for every user (the installer's IsAdmin).
    EveryUserSecurity(bool everyUser, const wchar_t* descriptorText);
    ~EveryUserSecurity();
    EveryUserSecurity(const EveryUserSecurity&) = delete;
    EveryUserSecurity& operator=(const EveryUserSecurity&) = delete;

    // False when the install is for every user and its descriptor could not
    // be built: nothing is made then.
    bool ok() const { return !everyUser_ || descriptor_; }
    // What it is made with: null for a per-user install (or when not ok).
    SECURITY_ATTRIBUTES* attributes() { return descriptor_ ? &attributes_ : nullptr; }

private:
    bool everyUser_;
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_ = {sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// The install folder's (see above).
class InstallFolderSecurity : public EveryUserSecurity {
public:
    explicit InstallFolderSecurity(bool everyUser);
};

// CreateDirectoryW(path) with the install folder's security (see above).
// False when it was not made (the thread's last error says why).
bool CreateInstallFolder(const wchar_t* path, bool everyUser);

// Gives an existing install folder that security, whoever made it: its owner
// and its protected access list, handed down to everything already inside.
// Set through a handle of the folder itself, held (not shared for deleting)
// while it is set: a link, or a folder put in its place, is never secured in
// its stead. Nothing to do for a per-user install. False when the folder
// cannot be opened as a real folder or the system refuses the owner or the
// access list (the thread's last error says why): nothing may be placed in
// it then.
// With keep, the folder stays held there, for a per-user install too (only
// held then): until the caller lets it go, it is the very folder secured, and
// its identity tells it from one made in its place later.
bool SecureInstallFolder(const wchar_t* path, bool everyUser, HeldItem* keep = nullptr);

// Whether the folder held (as SecureInstallFolder keeps it) takes a new
// file: one is made in it and deleted again. False when either fails.
bool HeldFolderTakesFiles(const HeldItem& folder);

// Test seams: called with each install folder about to be made and the
// security it is made with; and with each existing install folder about to
// be secured and what it is given. Wine keeps no file security to read back.
// The securing seam gets what is passed to SetSecurityInfo; when it returns
// an error code, that stands for the system's refusal: nothing is set, and
// SecureInstallFolder fails with that error.
extern void (*g_installFolderMaking)(const wchar_t* path, const SECURITY_ATTRIBUTES* security);
extern DWORD (*g_installFolderSecuring)(const wchar_t* path, SECURITY_INFORMATION what, PSID owner, PACL dacl);
// Called with each folder HeldFolderTakesFiles tries, before it makes its file.
extern void (*g_installFolderProbing)(const wchar_t* path);
