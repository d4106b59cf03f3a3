#include "folder_security.h"

#include <aclapi.h>
#include <sddl.h>

#include "file_services.h"
#include "tree_walk.h"

void (*g_installFolderMaking)(const wchar_t* path, const SECURITY_ATTRIBUTES* security) = nullptr;
DWORD (*g_installFolderSecuring)(const wchar_t* path, SECURITY_INFORMATION what, PSID owner, PACL dacl) = nullptr;
void (*g_installFolderProbing)(const wchar_t* path) = nullptr;

namespace {

// Owned by Administrators (O:BA); protected (P); SYSTEM and Administrators
// full control, Users read and execute; each inherited by the files (OI) and
// folders (CI) made inside.
const wchar_t kEveryUserFolder[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)";

}  // namespace

EveryUserSecurity::EveryUserSecurity(bool everyUser, const wchar_t* descriptorText) : everyUser_(everyUser) {
    if (everyUser &&
        ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptorText, SDDL_REVISION_1, &descriptor_, nullptr))
        attributes_.lpSecurityDescriptor = descriptor_;
    else
        descriptor_ = nullptr;
}

EveryUserSecurity::~EveryUserSecurity() {
    if (descriptor_) LocalFree(descriptor_);
}

InstallFolderSecurity::InstallFolderSecurity(bool everyUser) : EveryUserSecurity(everyUser, kEveryUserFolder) {}

bool CreateInstallFolder(const wchar_t* path, bool everyUser) {
    InstallFolderSecurity security(everyUser);
    if (!security.ok()) return false;
    if (g_installFolderMaking) g_installFolderMaking(path, security.attributes());
    return CreateDirectoryW(path, security.attributes()) != 0;
}

bool SecureInstallFolder(const wchar_t* path, bool everyUser, HeldItem* keep) {
    if (!everyUser && !keep) return true;
    InstallFolderSecurity security(everyUser);
    PSECURITY_DESCRIPTOR descriptor = security.attributes() ? security.attributes()->lpSecurityDescriptor : nullptr;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    if (everyUser && (!descriptor || !GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
                      !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !owner || !dacl))
        return false;
    // Held as a tree walk holds a folder (not shared for deleting, checked
    // to be a real folder and no link, Wine's host links included): it cannot
    // be renamed or replaced while its security is set, and a link is never
    // secured in its stead.
    HeldItem own;
    HeldItem& folder = keep ? *keep : own;
    TreeItemKind kind = TreeItemKind::kLink;
    if (!folder.Open(path, kind, everyUser ? READ_CONTROL | WRITE_DAC | WRITE_OWNER : 0)) return false;
    DWORD error = kind == TreeItemKind::kFolder ? ERROR_SUCCESS : DWORD(ERROR_DIRECTORY);
    const SECURITY_INFORMATION what =
        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
    if (everyUser && error == ERROR_SUCCESS && g_installFolderSecuring)
        error = g_installFolderSecuring(path, what, owner, dacl);
    // The system hands the inheritable entries down to what is already inside.
    if (everyUser && error == ERROR_SUCCESS)
        error = SetSecurityInfo(folder.handle(), SE_FILE_OBJECT, what, owner, nullptr, dacl, nullptr);
    if (error != ERROR_SUCCESS) folder.Close();
    SetLastError(error);
    return error == ERROR_SUCCESS;
}

bool HeldFolderTakesFiles(const HeldItem& folder) {
    if (folder.handle() == INVALID_HANDLE_VALUE) return false;
    if (g_installFolderProbing) g_installFolderProbing(folder.path());
    // By its path: held unshared for deleting, the folder cannot be renamed
    // or replaced, nor can a folder above it while it is open, so the path
    // names the folder held.
    wchar_t probe[MAX_PATH + 1] = {};
    return GetTempFileNameW(folder.path(), L"tir", 0, probe) && DeleteFileForce(probe);
}
