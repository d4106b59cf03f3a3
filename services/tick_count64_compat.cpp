// The static threads runtime imports GetTickCount64, which Windows XP's
// kernel32 lacks: a program importing it does not even start there. This file
// supplies the import slot itself, so no program imports the function; the
// slot leads to the system's GetTickCount64 where there is one, and to a
// monotonic millisecond count from the performance counter elsewhere.
// It is compiled into every program (an object file, not a library member:
// the runtime that needs it is linked after our libraries).
#include <windows.h>

namespace {

ULONGLONG WINAPI TickCount64FromPerformanceCounter() {
    LARGE_INTEGER frequency, now;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 || !QueryPerformanceCounter(&now))
        return GetTickCount();
    // Whole seconds and the remainder apart, so the product cannot overflow.
    ULONGLONG seconds = static_cast<ULONGLONG>(now.QuadPart / frequency.QuadPart);
    ULONGLONG rest = static_cast<ULONGLONG>(now.QuadPart % frequency.QuadPart);
    return seconds * 1000 + rest * 1000 / static_cast<ULONGLONG>(frequency.QuadPart);
}

typedef ULONGLONG(WINAPI* TickCount64Function)();

ULONGLONG WINAPI TickCount64Compat() {
    static volatile TickCount64Function chosen = nullptr;
    TickCount64Function function = chosen;
    if (!function) {
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        function = kernel ? reinterpret_cast<TickCount64Function>(
                                reinterpret_cast<void*>(GetProcAddress(kernel, "GetTickCount64")))
                          : nullptr;
        if (!function) function = TickCount64FromPerformanceCounter;
        chosen = function;  // every thread computes the same choice
    }
    return function();
}

}  // namespace

extern "C" {
TickCount64Function tirvo_imp_GetTickCount64 __asm__("__imp__GetTickCount64@0") = TickCount64Compat;
}
