/*
 * Frees the program skin and ends the process at once.
 */
#include "uninstaller_end.h"

#include <windows.h>

#include "skin_package.h"

void EndUninstaller() {
    ProgramSkin().Release();
    ExitProcess(0);
}
