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
// full disk or a scanner refuses it. The moment the earlier install the
// entry names in another folder is judged ours (or the earlier desktop
// helper's folder the helper's), that folder is renamed
// aside ("<folder>.aside") and the folder TIRVO_SECURITY_SEAM_SWAP_EARLIER
// names moved into its name, as whoever could rename in the folder above
// would (swapped<TAB>folder<TAB>- when that rename went). The moment a
// put-back's files are in the install folder, it ends itself with
// TIRVO_SECURITY_SEAM_CUT_PUT_BACK set, or swaps the folder
// TIRVO_SECURITY_SEAM_SWAP_PUT_BACK names into that name, as above.
// Each step of a move in two steps (move_record.h) is logged
// (step<TAB>from>to<TAB>-), and so is each registry flush
// (flushed<TAB>key name<TAB>-). Patterns (PathMatchSpec wildcards, several
// joined by "|") matched against "from>to" steer the steps:
// TIRVO_SECURITY_SEAM_REFUSE_STEP refuses the steps it matches (once a step
// TIRVO_SECURITY_SEAM_REFUSE_AFTER matches has gone, when that is set), and
// TIRVO_SECURITY_SEAM_CUT_STEP ends the process before the first it matches.
// TIRVO_SECURITY_SEAM_REFUSE_FLUSH refuses the flush of every key whose name
// holds its text.
// With TIRVO_FLUSH_SEAM_LOG set, each registry flush first appends the whole
// key as it then is to that file, one line each (what a power cut keeps):
//   <key's full name><TAB>none                          the key is gone
//   <key's full name><TAB>values[<TAB><name>:<type>:<data>]...
// the name and data in hexadecimal (the name as UTF-16 LE), the key's full
// name in UTF-8 as the system gives it ("\REGISTRY\MACHINE\SOFTWARE\...").
#include <windows.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "browser_places.h"
#include "earlier_install.h"
#include "folder_security.h"
#include "folder_spelling.h"
#include "install_sequence.h"
#include "move_record.h"
#include "own_temp_files.h"
#include "registry_services.h"
#include "security_seam_log.h"
#include "staged_install.h"
#include "text_convert.h"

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

void SwapIn(const wchar_t* folder, const wchar_t* variable) {
    const std::wstring other = Environment(variable);
    if (other.empty()) return;
    const std::wstring aside = std::wstring(folder) + L".aside";
    if (!MoveFileW(folder, aside.c_str())) return;
    WriteLine(L"swapped", folder, nullptr);
    MoveFileW(other.c_str(), folder);
}

void SwapEarlier(const wchar_t* folder) { SwapIn(folder, L"TIRVO_SECURITY_SEAM_SWAP_EARLIER"); }

void CutOrSwapPutBack(const wchar_t* folder) {
    if (!Environment(L"TIRVO_SECURITY_SEAM_CUT_PUT_BACK").empty()) TerminateProcess(GetCurrentProcess(), 9);
    SwapIn(folder, L"TIRVO_SECURITY_SEAM_SWAP_PUT_BACK");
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

// Appends line as UTF-8 to the file the environment variable names, in one
// write: a process ended meanwhile leaves whole lines or none. False when the
// variable is set and the line was not written whole.
bool AppendLine(const wchar_t* logVariable, const std::wstring& line) {
    wchar_t log[MAX_PATH + 1] = {};
    DWORD length = GetEnvironmentVariableW(logVariable, log, MAX_PATH);
    if (!length) return true;
    if (length >= MAX_PATH) return false;
    char* utf8 = WideToUtf8(line.c_str());
    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    bool whole = file != INVALID_HANDLE_VALUE && utf8 && WriteFile(file, utf8, DWORD(strlen(utf8)), &written, nullptr) &&
                 written == strlen(utf8);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    free(utf8);
    return whole;
}

std::wstring Hex(const void* data, size_t size) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring text;
    for (size_t i = 0; i < size; ++i) {
        BYTE byte = static_cast<const BYTE*>(data)[i];
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The key's full name, from the system: the same handle may have been opened
// through any root or relative path.
bool KeyFullName(HKEY key, std::wstring& name) {
    typedef LONG(NTAPI * QueryKey)(HANDLE, int, void*, ULONG, ULONG*);
    const int kKeyNameInformation = 3;
    QueryKey query = reinterpret_cast<QueryKey>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
    std::vector<BYTE> buffer(4096);
    ULONG size = 0;
    if (!query || query(key, kKeyNameInformation, buffer.data(), ULONG(buffer.size()), &size) != 0) return false;
    ULONG length = *reinterpret_cast<ULONG*>(buffer.data());
    name.assign(reinterpret_cast<const wchar_t*>(buffer.data() + sizeof(ULONG)), length / sizeof(wchar_t));
    return true;
}

// The whole key as a flush now would write it; "?" where it cannot be read
// (the harness refuses such a record: a flush it cannot model must not pass).
std::wstring KeyRecord(HKEY key) {
    std::wstring name;
    if (!KeyFullName(key, name)) return L"?\t?";
    // The caller's handle may carry no right to read.
    HKEY readable = nullptr;
    LONG opened = RegOpenKeyExW(key, L"", 0, KEY_QUERY_VALUE, &readable);
    if (opened == ERROR_KEY_DELETED) return name + L"\tnone";
    if (opened != ERROR_SUCCESS) return name + L"\t?";
    std::wstring record = name + L"\tvalues";
    DWORD count = 0, longestName = 0, longestData = 0;
    LONG read = RegQueryInfoKeyW(readable, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                                 &longestData, nullptr, nullptr);
    std::vector<wchar_t> valueName(longestName + 1);
    std::vector<BYTE> data(longestData + 1);
    for (DWORD index = 0; read == ERROR_SUCCESS && index < count; ++index) {
        DWORD nameChars = DWORD(valueName.size()), dataSize = DWORD(data.size()), type = 0;
        read = RegEnumValueW(readable, index, valueName.data(), &nameChars, nullptr, &type, data.data(), &dataSize);
        record += L"\t" + Hex(valueName.data(), nameChars * sizeof(wchar_t)) + L":" + std::to_wstring(type) + L":" +
                  Hex(data.data(), dataSize);
    }
    RegCloseKey(readable);
    if (read == ERROR_KEY_DELETED) return name + L"\tnone";
    return read == ERROR_SUCCESS ? record : name + L"\t?";
}

// What a test refuses is refused; a flush the power-cut log misses would
// look lost to that test: it fails instead.
LONG WINAPI RecordFlush(HKEY key) {
    std::wstring name;
    if (!KeyFullName(key, name)) name = L"?";
    WriteLine(L"flushed", name.c_str(), nullptr);
    const std::wstring refused = Environment(L"TIRVO_SECURITY_SEAM_REFUSE_FLUSH");
    if (!refused.empty() && name.find(refused) != std::wstring::npos) return ERROR_ACCESS_DENIED;
    if (GetEnvironmentVariableW(L"TIRVO_FLUSH_SEAM_LOG", nullptr, 0) &&
        !AppendLine(L"TIRVO_FLUSH_SEAM_LOG", KeyRecord(key) + L"\n"))
        return ERROR_WRITE_FAULT;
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
        g_earlierInstallJudged = SwapEarlier;
        g_putBackFilesInPlace = CutOrSwapPutBack;
    }
} g_seamSet;

}  // namespace
