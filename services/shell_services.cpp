#include "shell_services.h"
#include "com_apartment.h"
#include "debug_log.h"
#include <windows.h>
#include <shellapi.h>

bool OpenUrl(const wchar_t* address) {
    if (!address || !*address) return false;
    // The handler may be a shell extension; a thread already in another
    // apartment keeps it and the call goes ahead there.
    ComApartment com;
    HINSTANCE rc = ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, SW_SHOWMAXIMIZED);
    if (reinterpret_cast<INT_PTR>(rc) > 32) return true;
    LogLastError();
    rc = ShellExecuteW(nullptr, L"open", L"iexplore.exe", address, nullptr, SW_SHOWMAXIMIZED);
    if (reinterpret_cast<INT_PTR>(rc) > 32) return true;
    LogLastError();
    return false;
}
