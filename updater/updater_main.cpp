// The updater program: started by the browser with its language and install
// folder, it offers a newer browser once a day at most and, when the user
// agrees, updates it.
#include <windows.h>

#include "system_library.h"
#include "updater_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    LoadLibrariesFromTheSystemFolderOnly();
    // The wide text keeps install folders of any script on every code page.
    return UpdaterMain(instance, previous, commandLine, show);
}
