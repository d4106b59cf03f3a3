/*
 * Joins folder with the setup program's name and starts it with an install switch, without waiting
 * for it.
 */
#include "browser_setup.h"

#include "browser_places.h"
#include "command_line_switches.h"
#include "debug_log.h"
#include "file_services.h"
#include "process_services.h"

bool StartBrowserSetup(const wchar_t* folder) {
    PathBuffer setup;
    CommandLineSwitches arguments(L"");
    arguments.AddSwitch(L"install");
    // A path too long to join and a failed start both fall through to the same log and false.
    if (JoinPath(folder, kSetupProgram, setup) && StartProcess(setup.c_str(), arguments.GetText(), false))
        return true;
    DebugLog(L"[Tirvo_setup]: %s\\setup.exe did not start\n", folder);
    return false;
}
