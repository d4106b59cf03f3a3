#pragma once
// The security of an install folder for every user (a machine-wide install,
// below C:\ProgramData): as in the program files folder, only administrators
// and the system may change anything in it; other users read and run. The
// folder's access list is protected: without that it would inherit
// ProgramData's right of every user to create files and folders in it, and
// anyone could plant there what an administrator's install or removal then
// acts on. A per-user install keeps the user's own rights: its folder is made
// with none (null), and inherits them.
#include <windows.h>

class InstallFolderSecurity {
public:
    // everyUser: the install is for every user (the installer's IsAdmin).
    explicit InstallFolderSecurity(bool everyUser);
    ~InstallFolderSecurity();
    InstallFolderSecurity(const InstallFolderSecurity&) = delete;
    InstallFolderSecurity& operator=(const InstallFolderSecurity&) = delete;

    // False when the install is for every user and its descriptor could not
    // be built: no folder is made then.
    bool ok() const { return !everyUser_ || descriptor_; }
    // What an install folder is made with: null for a per-user install (or
    // when not ok).
    SECURITY_ATTRIBUTES* attributes() { return descriptor_ ? &attributes_ : nullptr; }

private:
    bool everyUser_;
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_ = {sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// CreateDirectoryW(path) with the install folder's security (see above).
// False when it was not made (the thread's last error says why).
bool CreateInstallFolder(const wchar_t* path, bool everyUser);

// Test seam: called with each install folder about to be made and the security it is made with.
extern void (*g_installFolderMaking)(const wchar_t* path, const SECURITY_ATTRIBUTES* security);
