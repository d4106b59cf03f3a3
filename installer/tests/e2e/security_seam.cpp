// Linked into a second build of the installer for the end-to-end tests
// (security_seam_log.h): the "made" and "key" lines, and what it gives each
// install folder it secures (secured<TAB>path<TAB>descriptor) and each folder
// it tries to write into before it places anything (probed<TAB>path<TAB>-);
// it refuses every securing, as the system refuses a change of owner, when
// TIRVO_SECURITY_SEAM_REFUSE is set; with TIRVO_SECURITY_SEAM_CUT_AFTER_PLACING
// set, it ends itself the moment every item of the browser is placed;
// right before it makes a browser folder, it moves the folder that
// TIRVO_SECURITY_SEAM_APPEARING names into its place, as a user who made it
// in that moment would have; and with TIRVO_SECURITY_SEAM_REFUSE_COPY set,
// every copy of an uninstaller into the temporary folder is refused, as a
// full disk or a scanner refuses it.
#include <windows.h>

#include "browser_places.h"
#include "folder_security.h"
#include "folder_spelling.h"
#include "own_temp_files.h"
#include "security_seam_log.h"
#include "staged_install.h"

namespace {

using security_seam::WriteLine;

// The shared seam's record of each folder made ("made"), which this build
// keeps.
void (*g_recordMaking)(const wchar_t* path, const SECURITY_ATTRIBUTES* security) = nullptr;

void RecordMaking(const wchar_t* path, const SECURITY_ATTRIBUTES* security) {
    if (g_recordMaking) g_recordMaking(path, security);
    wchar_t appearing[MAX_PATH + 1] = {};
    if (GetEnvironmentVariableW(L"TIRVO_SECURITY_SEAM_APPEARING", appearing, MAX_PATH) && *appearing &&
        LastPartIs(path, BrowserFolderName()))
        MoveFileW(appearing, path);
}

DWORD RecordSecuring(const wchar_t* path, SECURITY_INFORMATION what, PSID owner, PACL dacl) {
    SECURITY_DESCRIPTOR given;
    InitializeSecurityDescriptor(&given, SECURITY_DESCRIPTOR_REVISION);
    if (what & OWNER_SECURITY_INFORMATION) SetSecurityDescriptorOwner(&given, owner, FALSE);
    if (what & DACL_SECURITY_INFORMATION) SetSecurityDescriptorDacl(&given, TRUE, dacl, FALSE);
    if (what & PROTECTED_DACL_SECURITY_INFORMATION)
        SetSecurityDescriptorControl(&given, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    WriteLine(L"secured", path, &given);
    return GetEnvironmentVariableW(L"TIRVO_SECURITY_SEAM_REFUSE", nullptr, 0) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

// A cut the moment every item is placed, before the placing tidies up.
void CutWhenPlaced(const wchar_t*) {
    if (GetEnvironmentVariableW(L"TIRVO_SECURITY_SEAM_CUT_AFTER_PLACING", nullptr, 0))
        TerminateProcess(GetCurrentProcess(), 9);
}

void RecordProbing(const wchar_t* path) { WriteLine(L"probed", path, nullptr); }

bool CopyUnlessRefused(const wchar_t* source, const wchar_t* copy) {
    if (!GetEnvironmentVariableW(L"TIRVO_SECURITY_SEAM_REFUSE_COPY", nullptr, 0))
        return CopyFileW(source, copy, TRUE) != FALSE;
    SetLastError(ERROR_DISK_FULL);
    return false;
}

struct SeamSet {
    SeamSet() {
        security_seam::SetSharedSeams();
        g_recordMaking = g_installFolderMaking;
        g_installFolderMaking = RecordMaking;
        g_installFolderSecuring = RecordSecuring;
        g_stagedFolderPlaced = CutWhenPlaced;
        g_installFolderProbing = RecordProbing;
        g_ownTempCopying = CopyUnlessRefused;
    }
} g_seamSet;

}  // namespace
