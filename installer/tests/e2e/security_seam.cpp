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
// set, it ends itself the moment every item of the browser is placed.
// With TIRVO_FLUSH_SEAM_LOG set, each registry flush first appends the whole
// key as it then is to that file, one line each (what a power cut keeps):
//   <key's full name><TAB>none                          the key is gone
//   <key's full name><TAB>values[<TAB><name>:<type>:<data>]...
// the name and data in hexadecimal (the name as UTF-16 LE), the key's full
// name in UTF-8 as the system gives it ("\REGISTRY\MACHINE\SOFTWARE\...").
#include <windows.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "folder_security.h"
#include "registry_services.h"
#include "staged_install.h"
#include "text_convert.h"

namespace {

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

void WriteLine(const wchar_t* kind, const wchar_t* path, PSECURITY_DESCRIPTOR descriptor) {
    if (!GetEnvironmentVariableW(L"TIRVO_SECURITY_SEAM_LOG", nullptr, 0)) return;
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
    AppendLine(L"TIRVO_SECURITY_SEAM_LOG", line);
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

// A flush the log misses would look lost to the test: it fails instead.
LONG WINAPI RecordFlush(HKEY key) {
    if (GetEnvironmentVariableW(L"TIRVO_FLUSH_SEAM_LOG", nullptr, 0) &&
        !AppendLine(L"TIRVO_FLUSH_SEAM_LOG", KeyRecord(key) + L"\n"))
        return ERROR_WRITE_FAULT;
    return RegFlushKey(key);
}

struct SeamSet {
    SeamSet() {
        g_installFolderMaking = RecordMaking;
        g_installFolderSecuring = RecordSecuring;
        g_stagedFolderPlaced = CutWhenPlaced;
        g_installFolderProbing = RecordProbing;
        g_flushRegistryKey = RecordFlush;
    }
} g_seamSet;

}  // namespace
