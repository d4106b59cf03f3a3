// The uninstaller program: hands an argument-less start to the desktop
// helper, removes the browser silently when the installer asks, and shows its
// windows otherwise.
#include <windows.h>

#include "system_library.h"
#include "uninstaller_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    LoadLibrariesFromTheSystemFolderOnly();
    // The wide text keeps install folders of any script on every code page.
    return UninstallerMain(instance, previous, commandLine, show);
}
