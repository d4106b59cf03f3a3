#include "debug_log.h"
#include <windows.h>

// The release programs keep their progress texts out of every output.
void DebugLog(const wchar_t* format, ...) {}

void LogLastError() {
    DWORD code = GetLastError();
    wchar_t* message = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&message), 0,
        nullptr);
    if (length && message) {
        OutputDebugStringW(message);
        OutputDebugStringW(L"\n");
    }
    if (message) LocalFree(message);
    // Callers may still read the error after logging it.
    SetLastError(code);
}
