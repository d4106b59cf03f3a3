// Started by the install lock tests with a folder: exit code 0 when the
// process that started it holds that folder's install lock, 1 when the lock
// is free to take, 2 when another process holds it. With "-through-child" it
// asks a child of its own instead (a process whose starter does not hold it)
// and passes on its answer.
#include <windows.h>

#include <cwchar>
#include <string>

#include "install_lock.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 3;
    if (argc > 2 && wcscmp(argv[2], L"-through-child") == 0) {
        wchar_t own[MAX_PATH];
        if (!GetModuleFileNameW(nullptr, own, MAX_PATH)) return 4;
        std::wstring line = L"\"" + std::wstring(own) + L"\" \"" + argv[1] + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return 5;
        WaitForSingleObject(process.hProcess, 30000);
        DWORD code = 6;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return int(code);
    }
    InstallLock lock(argv[1]);
    if (lock.HeldByStarter()) return 0;
    return lock.Take(0) ? 1 : 2;
}
