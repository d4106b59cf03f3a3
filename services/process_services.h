#pragma once
// Process and system queries, and starting other programs.
#include <windows.h>
#include <string>

// A function of a loaded module by name, typed; null when it is absent.
template <typename Function>
Function LookUpFunction(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// True when this 32-bit process runs on 64-bit Windows (WOW64).
bool IsWow64();

// Whether the process's own token holds the Administrators group in force
// (not a filtered administrator's token). The thread's token is never asked:
// a run as the system that impersonates the console user still acts as the
// system. True when the token cannot be read.
bool CheckUserIsAdmin();

// Makes the calling thread impersonate the user of the active console
// session. True when the impersonation is in force.
bool ImpersonateConsoleUser();

// While it lives, the calling thread acts as the process's own account: a
// thread impersonating the console user (a run as the system) stops doing so
// and takes the impersonation up again when the scope ends. What a program
// makes in it to run (a copy in the temporary folder, say) runs under the
// process's account, so it is that account's, not the user's to change
// before it runs. A thread that impersonates nobody is left as it is.
class ProcessAccountScope {
public:
    ProcessAccountScope();
    ~ProcessAccountScope();
    ProcessAccountScope(const ProcessAccountScope&) = delete;
    ProcessAccountScope& operator=(const ProcessAccountScope&) = delete;
    // False when the impersonation could not be set aside: the thread then
    // still acts as the user, and nothing should be made to run as the
    // process in it.
    bool ok() const { return ok_; }

private:
    HANDLE impersonation_ = nullptr;
    bool ok_ = true;
};

// Seconds since 1970-01-01 UTC.
int GetUnixTime();

// The command line that starts program with arguments: the program path in
// double quotes (so a blank in a folder never makes the system try a
// program in a parent folder), one blank, then the arguments. Arguments
// that already begin with a blank (as CommandLineSwitches builds them) get
// no second one. False for an empty path or one holding a double quote.
bool BuildProcessCommandLine(const wchar_t* program, const wchar_t* arguments, std::wstring& out);

// Starts program (a full path; never searched for) with the arguments.
// When wait is set, waits until it ends and gives its exit code through
// exitCode (when not null). False when it could not be started; the
// system's error text then goes to the debugger output.
bool StartProcess(const wchar_t* program, const wchar_t* arguments, bool wait,
                  DWORD* exitCode = nullptr);
// The same for a command line already made (BuildProcessCommandLine); program
// may be null, the command line's first part then names it.
bool StartCommandLine(const wchar_t* program, const std::wstring& commandLine, bool wait,
                      DWORD* exitCode = nullptr);

// How a program is started: its creation flags (CREATE_NO_WINDOW...) and how
// long it is waited for. A bounded wait that runs out ends the process
// started here (never another of the same file name) with the exit code
// ERROR_TIMEOUT, so that no caller takes it for a success, waits as long
// again for it to go, and still counts as started.
struct ProcessStart {
    DWORD creationFlags = 0;
    DWORD waitMs = 0;  // 0: not waited for; INFINITE: until it ends
};
bool StartCommandLine(const wchar_t* program, const std::wstring& commandLine, const ProcessStart& how,
                      DWORD* exitCode = nullptr);
