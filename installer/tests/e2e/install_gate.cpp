// Stands in for an earlier desktop helper's uninstaller that a window test
// lets finish only when it chooses: it logs its command line beside itself
// like the payload's stand-ins, then waits for the test's gate event, so the
// install waits in between with its window on screen.
#include <windows.h>

#include <cwchar>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t logPath[MAX_PATH + 8];
    DWORD len = GetModuleFileNameW(nullptr, logPath, MAX_PATH);
    if (len == 0 || len >= MAX_PATH) return 2;
    wcscpy(logPath + len, L".log");
    const wchar_t* line = GetCommandLineW();
    int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return 3;
    char* bytes = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size_t(size)));
    if (!bytes) return 4;
    WideCharToMultiByte(CP_UTF8, 0, line, -1, bytes, size, nullptr, nullptr);
    bytes[size - 1] = '\n';
    HANDLE file = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, bytes, DWORD(size), &written, nullptr);
        CloseHandle(file);
    }
    HeapFree(GetProcessHeap(), 0, bytes);
    // A test that dies leaves no event: the gate then stays open.
    HANDLE gate = OpenEventW(SYNCHRONIZE, FALSE, L"TirvoInstallerE2EGate");
    if (gate) {
        WaitForSingleObject(gate, 120000);
        CloseHandle(gate);
    }
    return 0;
}
