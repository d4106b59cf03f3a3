#include "uninstall_launcher.h"

#include "browser_places.h"
#include "command_line_switches.h"
#include "debug_log.h"
#include "file_services.h"
#include "fixed_string.h"
#include "process_services.h"

bool BuildUninstallerArguments(const wchar_t* installFolder, std::wstring& arguments) {
    if (!installFolder) return false;
    CommandLineSwitches line(L"");
    if (!line.AddSwitchValue(L"uninstallDIR", installFolder)) return false;
    arguments.assign(line.GetText(), line.GetLength());
    return true;
}

bool LaunchUninstaller(const wchar_t* installFolder) {
    // An empty folder would make the copy's source a relative name, taken
    // from whatever the current folder holds.
    if (!installFolder || !*installFolder) return false;

    PathBuffer target;
    if (!GetTempFilePath(kUninstallProgram, target)) {
        DebugLog(L"[Tirvo_desktop]: GetTempPath failed\n");
        return false;
    }
    if (!CopyFileToTemp(installFolder, kUninstallProgram)) {
        DebugLog(L"[Tirvo_desktop]: CopyFile failed\n");
        return false;
    }
    std::wstring arguments;
    if (!BuildUninstallerArguments(installFolder, arguments) ||
        !StartProcess(target.c_str(), arguments.c_str(), false)) {
        DebugLog(L"[Tirvo_desktop]: CreateProcess failed\n");
        return false;
    }
    return true;
}
