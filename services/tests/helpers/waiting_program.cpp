// A program that stays until an event is set (at most a minute, so a failed
// test leaves nothing behind): the event named by its first argument, or,
// when that names none, by TIRVO_WAIT_EVENT (so it can stand in for a
// program started with other arguments). Exit code 7 when it ends by itself.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    HANDLE release = argc > 1 ? OpenEventW(SYNCHRONIZE, FALSE, argv[1]) : nullptr;
    if (!release) {
        wchar_t name[256];
        DWORD length = GetEnvironmentVariableW(L"TIRVO_WAIT_EVENT", name, 256);
        if (length && length < 256) release = OpenEventW(SYNCHRONIZE, FALSE, name);
    }
    if (release) {
        WaitForSingleObject(release, 60000);
        CloseHandle(release);
    }
    return 7;
}
