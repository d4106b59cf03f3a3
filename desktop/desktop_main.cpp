// Tirvo_Desktop: started by the browser and by the Windows uninstall entry
// with one switch; does that one job and ends. No window, no message loop.
#include <windows.h>

#include "desktop_helper.h"
#include "own_temp_files.h"
#include "system_library.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR switchText, int) {
    LoadLibrariesFromTheSystemFolderOnly();
    ClearLeftTempFiles();
    return DesktopHelperMain(GetCommandLineW(), switchText);
}
