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
// Each step of a move in two steps (move_record.h) is logged
// (step<TAB>from>to<TAB>-), and so is each registry flush
// (flushed<TAB>key name<TAB>-). Patterns (PathMatchSpec wildcards, several
// joined by "|") matched against "from>to" steer the steps:
// TIRVO_SECURITY_SEAM_REFUSE_STEP refuses the steps it matches (once a step
// TIRVO_SECURITY_SEAM_REFUSE_AFTER matches has gone, when that is set), and
// TIRVO_SECURITY_SEAM_CUT_STEP ends the process before the first it matches.
// TIRVO_SECURITY_SEAM_REFUSE_FLUSH refuses the flush of every key whose name
// holds its text.
#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "browser_places.h"
#include "folder_security.h"
#include "folder_spelling.h"
#include "move_record.h"
#include "own_temp_files.h"
#include "registry_services.h"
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

std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024] = {};
    DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? value : L"";
}

// Any of the "|"-joined patterns matches text.
bool Matches(const std::wstring& patterns, const std::wstring& text) {
    for (size_t at = 0; !patterns.empty() && at <= patterns.size();) {
        size_t end = patterns.find(L'|', at);
        if (end == std::wstring::npos) end = patterns.size();
        std::wstring pattern = patterns.substr(at, end - at);
        if (!pattern.empty() && PathMatchSpecW(text.c_str(), pattern.c_str())) return true;
        at = end + 1;
    }
    return false;
}

bool g_refusalArmed = false;

bool SteerStep(const wchar_t* from, const wchar_t* to) {
    const std::wstring step = std::wstring(from) + L">" + to;
    WriteLine(L"step", step.c_str(), nullptr);
    if (Matches(Environment(L"TIRVO_SECURITY_SEAM_CUT_STEP"), step)) TerminateProcess(GetCurrentProcess(), 9);
    const std::wstring after = Environment(L"TIRVO_SECURITY_SEAM_REFUSE_AFTER");
    const bool refused = (after.empty() || g_refusalArmed) && Matches(Environment(L"TIRVO_SECURITY_SEAM_REFUSE_STEP"), step);
    if (!after.empty() && Matches(after, step)) g_refusalArmed = true;
    return !refused;
}

// The key's full name, as the system knows it.
std::wstring KeyName(HKEY key) {
    typedef LONG(WINAPI * QueryKey)(HANDLE, int, PVOID, ULONG, PULONG);
    QueryKey query = reinterpret_cast<QueryKey>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey"));
    ULONG buffer[1024] = {};
    ULONG size = 0;
    const int kKeyNameInformation = 3;
    if (!query || query(key, kKeyNameInformation, buffer, sizeof(buffer) - sizeof(wchar_t), &size) != 0) return L"?";
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer + 1), buffer[0] / sizeof(wchar_t));
}

LONG WINAPI RecordFlush(HKEY key) {
    const std::wstring name = KeyName(key);
    WriteLine(L"flushed", name.c_str(), nullptr);
    const std::wstring refused = Environment(L"TIRVO_SECURITY_SEAM_REFUSE_FLUSH");
    if (!refused.empty() && name.find(refused) != std::wstring::npos) return ERROR_ACCESS_DENIED;
    return RegFlushKey(key);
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
        g_moveStepSeam = SteerStep;
        g_flushRegistryKey = RecordFlush;
    }
} g_seamSet;

}  // namespace
