/*
 * Wraps the Windows process, token and time calls the programs use: a WOW64 check, an
 * administrator test on the process's own token, impersonation of the console session's user, a
 * scope that sets that impersonation aside, and starting programs. System functions that may be
 * absent are looked up at run time through LookUpFunction, so a missing one gives false instead of
 * a failed load. Starting runs from StartProcess through BuildProcessCommandLine to the
 * StartCommandLine overloads, the boolean one turning wait into a ProcessStart.
 * ProcessAccountScope reads and restores the token of the thread it is built on, so it must end on
 * that same thread.
 */
#include "process_services.h"
#include "debug_log.h"
#include "system_library.h"
#include <ctime>
#include <cwchar>
#include <vector>

bool IsWow64() {
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, PBOOL);
    // GetModuleHandleW takes no reference, so nothing is freed here.
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    IsWow64ProcessFn isWow64Process = LookUpFunction<IsWow64ProcessFn>(kernel, "IsWow64Process");
    // A missing function and a failed query both answer false.
    if (!isWow64Process) return false;
    BOOL wow64 = FALSE;
    if (!isWow64Process(GetCurrentProcess(), &wow64)) return false;
    return wow64 != FALSE;
}

bool CheckUserIsAdmin() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    HANDLE process = nullptr, identification = nullptr;
    BOOL member = TRUE;
    // CheckTokenMembership takes an impersonation token only: the process's
    // own, duplicated (present since Windows 2000).
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &administrators) ||
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &process) ||
        !DuplicateToken(process, SecurityIdentification, &identification) ||
        !CheckTokenMembership(identification, administrators, &member)) {
        LogLastError();
        // The first failing step in the || chain stops the rest and the answer becomes true, as it
        // is for an unreadable token.
        member = TRUE;
    }
    // Each handle is closed only when its step got that far; a null one was never opened.
    if (identification) CloseHandle(identification);
    if (process) CloseHandle(process);
    if (administrators) FreeSid(administrators);
    return member != FALSE;
}

bool ImpersonateConsoleUser() {
    typedef DWORD(WINAPI * ActiveConsoleSessionFn)();
    typedef BOOL(WINAPI * QueryUserTokenFn)(ULONG, PHANDLE);
    // Both libraries hold a reference until the end, so the looked-up pointers stay valid while
    // they are called.
    HMODULE kernel = LoadSystemLibrary(L"kernel32.dll");
    HMODULE wts = LoadSystemLibrary(L"wtsapi32.dll");
    ActiveConsoleSessionFn activeSession =
        LookUpFunction<ActiveConsoleSessionFn>(kernel, "WTSGetActiveConsoleSessionId");
    QueryUserTokenFn queryUserToken = LookUpFunction<QueryUserTokenFn>(wts, "WTSQueryUserToken");
    bool ok = false;
    if (activeSession && queryUserToken) {
        HANDLE token = nullptr;
        // When the token cannot be had for the console session, nothing is impersonated and ok
        // stays false.
        if (queryUserToken(activeSession(), &token)) {
            ok = ImpersonateLoggedOnUser(token) != FALSE;
            // The impersonation holds its own reference to the token.
            CloseHandle(token);
        }
    }
    if (wts) FreeLibrary(wts);
    if (kernel) FreeLibrary(kernel);
    return ok;
}

ProcessAccountScope::ProcessAccountScope() {
    // The thread's token, opened as the process (its own access check would
    // be the user's): none when the thread impersonates nobody.
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_IMPERSONATE | TOKEN_QUERY, TRUE, &impersonation_)) {
        impersonation_ = nullptr;
        // ERROR_NO_TOKEN means there is no impersonation to set aside, so the scope is ok with
        // nothing to restore; any other error leaves ok_ false.
        ok_ = GetLastError() == ERROR_NO_TOKEN;
        if (!ok_) DebugLog(L"[Tirvo]: the thread's token cannot be read: error %lu\n", GetLastError());
        return;
    }
    // When RevertToSelf fails, ok_ is false but the handle is kept, and the destructor closes it
    // without calling SetThreadToken.
    ok_ = RevertToSelf() != FALSE;
    if (!ok_) DebugLog(L"[Tirvo]: the impersonation cannot be set aside: error %lu\n", GetLastError());
}

ProcessAccountScope::~ProcessAccountScope() {
    if (!impersonation_) return;
    // The impersonation is taken up again only when it was set aside; either way the handle is
    // closed exactly once.
    if (ok_ && !SetThreadToken(nullptr, impersonation_))
        DebugLog(L"[Tirvo]: the impersonation cannot be taken up again: error %lu\n", GetLastError());
    CloseHandle(impersonation_);
}

int GetUnixTime() {
    return static_cast<int>(time(nullptr));
}

bool BuildProcessCommandLine(const wchar_t* program, const wchar_t* arguments, std::wstring& out) {
    // A double quote in the path could not be quoted around it; a null or empty path is refused
    // too, and out is left unchanged.
    if (!program || !*program || wcschr(program, L'"')) return false;
    std::wstring line = L"\"";
    line += program;
    line += L"\"";
    if (arguments && *arguments) {
        // Example: program C:\a b\x.exe with arguments /s gives "C:\a b\x.exe" /s, and arguments "
        // /s" give the same line.
        if (arguments[0] != L' ') line += L' ';
        line += arguments;
    }
    // out is replaced only on success, by swapping the built line in.
    out.swap(line);
    return true;
}

bool StartProcess(const wchar_t* program, const wchar_t* arguments, bool wait, DWORD* exitCode) {
    std::wstring line;
    return BuildProcessCommandLine(program, arguments, line) && StartCommandLine(program, line, wait, exitCode);
}

bool StartCommandLine(const wchar_t* program, const std::wstring& commandLine, bool wait, DWORD* exitCode) {
    ProcessStart how;
    // With wait false, waitMs is 0: the process is left running and no exit code is written.
    how.waitMs = wait ? INFINITE : 0;
    return StartCommandLine(program, commandLine, how, exitCode);
}

bool StartCommandLine(const wchar_t* program, const std::wstring& commandLine, const ProcessStart& how,
                      DWORD* exitCode) {
    // CreateProcessW may write into the command line.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    // CreateProcessW needs a writable, zero-ended buffer; the copy gives it one without touching
    // the caller's string.
    writable.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // No handles are inherited, and the child gets this process's environment and current folder.
    if (!CreateProcessW(program, writable.data(), nullptr, nullptr, FALSE, how.creationFlags, nullptr, nullptr,
                        &startup, &process)) {
        LogLastError();
        return false;
    }
    // The thread handle is never used, so it is closed at once; the process handle is kept for the
    // wait.
    CloseHandle(process.hThread);
    if (how.waitMs != 0) {
        DWORD waited = WaitForSingleObject(process.hProcess, how.waitMs);
        if (waited == WAIT_TIMEOUT) {
            DebugLog(L"[Tirvo]: a started program did not end in time: ended\n");
            TerminateProcess(process.hProcess, ERROR_TIMEOUT);
            // The second wait gives the terminated process as long again to end before its exit
            // code is read.
            WaitForSingleObject(process.hProcess, how.waitMs);
        } else if (waited == WAIT_FAILED) {
            LogLastError();
        }
        // The exit code is written only after a wait; if the process has not ended it reads
        // STILL_ACTIVE, and a failed query leaves 0.
        if (exitCode) {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            *exitCode = code;
        }
    }
    CloseHandle(process.hProcess);
    // True means started, even after a timeout or a failed wait.
    return true;
}
