#include "tls_preload.h"

#include <windows.h>

#include <initializer_list>

#include "file_services.h"

bool PreloadTlsLibraries() {
    // crypt32 brings bcrypt with it; naming it too costs nothing and does not
    // rely on that.
    bool loaded = true;
    for (const wchar_t* name : {L"secur32.dll", L"crypt32.dll", L"bcrypt.dll"}) {
        PathBuffer path;
        // By full path: a DLL of that name beside a downloaded installer must
        // not be the one loaded. Never freed: a later load would set up again.
        loaded = GetSystemFilePath(name, path) && LoadLibraryW(path.c_str()) && loaded;
    }
    return loaded;
}
