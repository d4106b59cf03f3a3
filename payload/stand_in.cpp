// Stand-in for a program of the browser payload (the browser, its setup
// program, the taskbar-pin helper, and the system's own programs until they are
// built): it appends the command line it was started with, as UTF-8 and one
// line feed, to "<its file name>.log" beside itself and ends. Run as a
// program's copy or download, from a folder "uninstall.<process id>" or
// "update.<process id>" (or under a fresh name "uninstall.<process id>.<n>",
// ...) that goes once it has ended, it logs beside that folder instead, as
// "<that folder's name>.<its file name>.log".
// Built with STAND_IN_GATE_EVENT it then waits (bounded) until a test sets
// that named event, so the program that started it waits in between; with no
// such event (a test that died) it ends at once.
#include <windows.h>

#include <cwchar>

static bool AppendLine(const wchar_t* logPath, const char* bytes, DWORD count) {
    // Several stand-ins may start at once (the browser twice): retry while
    // another one holds the file.
    for (int attempt = 0; attempt < 200; ++attempt) {
        HANDLE file = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_SHARING_VIOLATION) return false;
            Sleep(10);
            continue;
        }
        DWORD written = 0;
        bool ok = WriteFile(file, bytes, count, &written, nullptr) && written == count;
        CloseHandle(file);
        return ok;
    }
    return false;
}

// Whether the folder part that ends at name (a backslash) is a copy's or a
// download's folder.
static bool InCopyFolder(const wchar_t* path, const wchar_t* name) {
    const wchar_t* folder = name;
    while (folder > path && folder[-1] != L'\\') --folder;
    static const wchar_t* const forms[] = {L"uninstall.", L"update."};
    for (const wchar_t* form : forms) {
        const size_t stem = wcslen(form);
        if (size_t(name - folder) <= stem || _wcsnicmp(folder, form, stem) != 0) continue;
        const wchar_t* digit = folder + stem;
        while (digit < name && ((*digit >= L'0' && *digit <= L'9') || *digit == L'.')) ++digit;
        if (digit == name) return true;
    }
    return false;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t logPath[MAX_PATH + 8];
    DWORD len = GetModuleFileNameW(nullptr, logPath, MAX_PATH);
    if (len == 0 || len >= MAX_PATH) return 2;
    wcscpy(logPath + len, L".log");
    wchar_t* name = wcsrchr(logPath, L'\\');
    if (name && InCopyFolder(logPath, name)) *name = L'.';

    const wchar_t* line = GetCommandLineW();
    int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return 3;
    char* bytes = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size_t(size) + 1));
    if (!bytes) return 4;
    WideCharToMultiByte(CP_UTF8, 0, line, -1, bytes, size, nullptr, nullptr);
    bytes[size - 1] = '\n';
    bool ok = AppendLine(logPath, bytes, DWORD(size));
    HeapFree(GetProcessHeap(), 0, bytes);
#ifdef STAND_IN_GATE_EVENT
    HANDLE gate = OpenEventW(SYNCHRONIZE, FALSE, STAND_IN_GATE_EVENT);
    if (gate) {
        WaitForSingleObject(gate, 120000);
        CloseHandle(gate);
    }
#endif
    return ok ? 0 : 1;
}
