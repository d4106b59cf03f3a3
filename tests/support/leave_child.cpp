// What a test leaves behind when a program it started does not end: starts a
// copy of itself that stays a minute, and ends at once.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc > 1 && wcscmp(argv[1], L"stay") == 0) {
        Sleep(60000);
        return 0;
    }
    wchar_t line[MAX_PATH + 16] = L"\"";
    DWORD length = GetModuleFileNameW(nullptr, line + 1, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    wcscat(line, L"\" stay");
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return 1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
