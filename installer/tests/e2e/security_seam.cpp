// Linked into a second build of the installer for the end-to-end tests: Wine
// keeps no file security to read back, so this build writes what it gives
// each install folder it makes or secures to the file that
// TIRVO_SECURITY_SEAM_LOG names, one line each:
//   made<TAB>path<TAB>descriptor    or    secured<TAB>path<TAB>descriptor
// (the descriptor in the system's text form, "-" for none), and each folder
// it tries to write into before it places anything (probed<TAB>path<TAB>-);
// it refuses every
// securing, as the system refuses a change of owner, when
// TIRVO_SECURITY_SEAM_REFUSE is set; with TIRVO_SECURITY_SEAM_CUT_AFTER_PLACING
// set, it ends itself the moment every item of the browser is placed; with
// TIRVO_SECURITY_SEAM_REFUSE_COPY set, every copy of an uninstaller into the
// temporary folder is refused, as a full disk or a scanner refuses it.
#include <windows.h>
#include <sddl.h>

#include <string>

#include "folder_security.h"
#include "own_temp_files.h"
#include "staged_install.h"
#include "text_convert.h"

namespace {

void WriteLine(const wchar_t* kind, const wchar_t* path, PSECURITY_DESCRIPTOR descriptor) {
    wchar_t log[MAX_PATH + 1] = {};
    if (!GetEnvironmentVariableW(L"TIRVO_SECURITY_SEAM_LOG", log, MAX_PATH)) return;
    wchar_t* text = nullptr;
    std::wstring line = std::wstring(kind) + L"\t" + path + L"\t";
    if (descriptor &&
        ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr))
        line += text;
    else
        line += L"-";
    if (text) LocalFree(text);
    line += L"\r\n";
    char* utf8 = WideToUtf8(line.c_str());
    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && utf8) {
        DWORD written = 0;
        WriteFile(file, utf8, DWORD(strlen(utf8)), &written, nullptr);
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    free(utf8);
}

void RecordMaking(const wchar_t* path, const SECURITY_ATTRIBUTES* security) {
    WriteLine(L"made", path, security ? security->lpSecurityDescriptor : nullptr);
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
        g_installFolderMaking = RecordMaking;
        g_installFolderSecuring = RecordSecuring;
        g_stagedFolderPlaced = CutWhenPlaced;
        g_installFolderProbing = RecordProbing;
        g_ownTempCopying = CopyUnlessRefused;
    }
} g_seamSet;

}  // namespace
