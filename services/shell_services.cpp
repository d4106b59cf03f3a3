#include "shell_services.h"
#include "debug_log.h"
#include <windows.h>
#include <shellapi.h>

bool OpenUrl(const wchar_t* address) {
    if (!address || !*address) return false;
    HINSTANCE rc = ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWMAXIMIZED);
    if (reinterpret_cast<INT_PTR>(rc) > 32) return true;
    LogLastError();
    rc = ShellExecuteW(nullptr, L"open", L"iexplore.exe", address, nullptr, SW_SHOWMAXIMIZED);
    if (reinterpret_cast<INT_PTR>(rc) > 32) return true;
    LogLastError();
    return false;
}
