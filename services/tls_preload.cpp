#include "tls_preload.h"

#include <windows.h>

#include <initializer_list>

#include "system_library.h"

bool PreloadTlsLibraries() {
    // crypt32 brings bcrypt with it; naming it too costs nothing and does not
    // rely on that.
    bool loaded = true;
    // Never freed: a later load would set up again.
    for (const wchar_t* name : {L"secur32.dll", L"crypt32.dll", L"bcrypt.dll"})
        loaded = LoadSystemLibrary(name) && loaded;
    return loaded;
}
