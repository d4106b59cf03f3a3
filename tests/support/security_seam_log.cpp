/*
 * Records what security the installer's folders and registry keys are given, by pointing two seam
 * function pointers at recorders. RecordMaking only writes a line. RecordKeyMaking writes a line,
 * then refuses the key or forwards the call to RegCreateKeyExW. WriteLine appends one UTF-8 line
 * per call to the file named by the environment and does nothing when that variable is unset.
 * SetSharedSeams installs both recorders and can switch the calling thread to a restricted token.
 */
#include "security_seam_log.h"

#include <sddl.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "folder_security.h"
#include "registry_services.h"
#include "text_convert.h"

namespace security_seam {

namespace {

void RecordMaking(const wchar_t* path, const SECURITY_ATTRIBUTES* security) {
    WriteLine(L"made", path, security ? security->lpSecurityDescriptor : nullptr);
}

LONG WINAPI RecordKeyMaking(HKEY root, LPCWSTR path, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                            LPSECURITY_ATTRIBUTES security, PHKEY key, LPDWORD disposition) {
    // Only HKLM and HKCU are spelled out; any other root shows as "?\" and a null path as empty.
    // HKCU with "Software\X" gives "HKEY_CURRENT_USER\Software\X".
    const std::wstring named = std::wstring(root == HKEY_LOCAL_MACHINE  ? L"HKEY_LOCAL_MACHINE\\"
                                            : root == HKEY_CURRENT_USER ? L"HKEY_CURRENT_USER\\"
                                                                        : L"?\\") +
                               (path ? path : L"");
    // Logged before the refusal check, so refused keys appear in the log too.
    WriteLine(L"key", named.c_str(), security ? security->lpSecurityDescriptor : nullptr);
    // As the system refuses a key (a full registry, a policy).
    wchar_t refused[MAX_PATH + 1] = {};
    // Compared, ignoring case, with the path below the root; an unset or empty variable refuses
    // nothing, and a refused key is never created.
    if (path && GetEnvironmentVariableW(L"TIRVO_SECURITY_SEAM_REFUSE_KEY", refused, MAX_PATH) && *refused &&
        _wcsicmp(refused, path) == 0)
        return ERROR_ACCESS_DENIED;
    return RegCreateKeyExW(root, path, reserved, keyClass, options, access, security, key, disposition);
}

// A restricted copy of the process's token: the same user, the
// Administrators group for denying only.
void ImpersonateAStandardUser() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    HANDLE process = nullptr, standard = nullptr;
    SID_AND_ATTRIBUTES denied = {nullptr, 0};
    // Each step runs only when the one before it succeeded. Listing the Administrators SID to
    // disable makes it deny-only in the new token.
    const bool impersonating =
        AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                 &administrators) &&
        OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &process) && (denied.Sid = administrators) &&
        CreateRestrictedToken(process, 0, 1, &denied, 0, nullptr, 0, nullptr, &standard) &&
        ImpersonateLoggedOnUser(standard);
    // A run that is not what the test asked for must not pass for one.
    if (!impersonating) TerminateProcess(GetCurrentProcess(), 8);
    // Reached only after impersonation succeeded, since a failure ends the process above.
    if (standard) CloseHandle(standard);
    if (process) CloseHandle(process);
    if (administrators) FreeSid(administrators);
}

}  // namespace

void WriteLine(const wchar_t* kind, const wchar_t* path, PSECURITY_DESCRIPTOR descriptor) {
    wchar_t log[MAX_PATH + 1] = {};
    if (!GetEnvironmentVariableW(L"TIRVO_SECURITY_SEAM_LOG", log, MAX_PATH)) return;
    wchar_t* text = nullptr;
    std::wstring line = std::wstring(kind) + L"\t" + path + L"\t";
    // Only the owner and the DACL go into the text; no descriptor, or a failed conversion, writes
    // "-".
    if (descriptor &&
        ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr))
        line += text;
    else
        line += L"-";
    if (text) LocalFree(text);
    line += L"\r\n";
    char* utf8 = WideToUtf8(line.c_str());
    // FILE_APPEND_DATA puts every write at the end, OPEN_ALWAYS creates a missing file, and the
    // share flags let other processes append at the same time.
    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && utf8) {
        DWORD written = 0;
        WriteFile(file, utf8, DWORD(strlen(utf8)), &written, nullptr);
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    // A failed UTF-8 conversion skips the write, but the file is still closed.
    free(utf8);
}

void SetSharedSeams() {
    g_installFolderMaking = RecordMaking;
    g_createRegistryKey = RecordKeyMaking;
    // Only whether the variable is set matters, not its value.
    if (GetEnvironmentVariableW(L"TIRVO_SECURITY_SEAM_STANDARD_THREAD", nullptr, 0)) ImpersonateAStandardUser();
}

}  // namespace security_seam
