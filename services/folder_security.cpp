#include "folder_security.h"

#include <sddl.h>

void (*g_installFolderMaking)(const wchar_t* path, const SECURITY_ATTRIBUTES* security) = nullptr;

namespace {

// Protected (P); SYSTEM and Administrators full control, Users read and
// execute; each inherited by the files (OI) and folders (CI) made inside.
const wchar_t kEveryUserFolder[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)";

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
