#include "folder_security.h"

#include <aclapi.h>
#include <sddl.h>

void (*g_installFolderMaking)(const wchar_t* path, const SECURITY_ATTRIBUTES* security) = nullptr;
DWORD (*g_installFolderSecuring)(const wchar_t* path, SECURITY_INFORMATION what, PSID owner, PACL dacl) = nullptr;

namespace {

// Owned by Administrators (O:BA); protected (P); SYSTEM and Administrators
// full control, Users read and execute; each inherited by the files (OI) and
// folders (CI) made inside.
const wchar_t kEveryUserFolder[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)";

}  // namespace

InstallFolderSecurity::InstallFolderSecurity(bool everyUser) : everyUser_(everyUser) {
    if (everyUser &&
        ConvertStringSecurityDescriptorToSecurityDescriptorW(kEveryUserFolder, SDDL_REVISION_1, &descriptor_, nullptr))
        attributes_.lpSecurityDescriptor = descriptor_;
    else
        descriptor_ = nullptr;
}

InstallFolderSecurity::~InstallFolderSecurity() {
    if (descriptor_) LocalFree(descriptor_);
}

bool CreateInstallFolder(const wchar_t* path, bool everyUser) {
    InstallFolderSecurity security(everyUser);
    if (!security.ok()) return false;
    if (g_installFolderMaking) g_installFolderMaking(path, security.attributes());
    return CreateDirectoryW(path, security.attributes()) != 0;
}

bool SecureInstallFolder(const wchar_t* path, bool everyUser) {
    if (!everyUser) return true;
    InstallFolderSecurity security(everyUser);
    PSECURITY_DESCRIPTOR descriptor = security.attributes() ? security.attributes()->lpSecurityDescriptor : nullptr;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    if (!descriptor || !GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !owner || !dacl)
        return false;
    // Not shared for deleting: the folder cannot be renamed or replaced while
    // its security is set. A link is opened as itself, and refused.
    HANDLE folder = CreateFileW(path, READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_LIST_DIRECTORY |
                                          FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    DWORD error = ERROR_SUCCESS;
    if (!GetFileInformationByHandle(folder, &info))
        error = GetLastError();
    else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        error = ERROR_DIRECTORY;
    const SECURITY_INFORMATION what =
        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
    if (error == ERROR_SUCCESS && g_installFolderSecuring) error = g_installFolderSecuring(path, what, owner, dacl);
    // The system hands the inheritable entries down to what is already inside.
    if (error == ERROR_SUCCESS) error = SetSecurityInfo(folder, SE_FILE_OBJECT, what, owner, nullptr, dacl, nullptr);
    CloseHandle(folder);
    SetLastError(error);
    return error == ERROR_SUCCESS;
}
