#include "uninstall_launcher.h"

#include "browser_places.h"
#include "command_line_switches.h"
#include "debug_log.h"
#include "file_services.h"
#include "fixed_string.h"
#include "our_install.h"
#include "own_temp_files.h"
#include "owner_trust.h"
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

    // The copy comes only from an install of ours (on a machine-wide run,
    // where it runs as an administrator, with every owner of its tree and
    // above it trusted), held from its check until it is copied, so that
    // nobody puts a folder or an uninstall.exe of theirs in its place.
    JudgedInstall install;
    if (!install.Judge(installFolder)) {
        DebugLog(L"[Tirvo_desktop]: %s is not an install folder of ours: no uninstaller started\n", installFolder);
        return false;
    }
    // The copy is this process's own: a copy another program runs stays as
    // it is. Once it has ended, the next start of any program clears it.
    PathBuffer source, target;
    if (!JoinPath(install.path(), kUninstallProgram, source) ||
        !CopyToOwnTempFolder(source.c_str(), IsMachineWideRun(), target)) {
        DebugLog(L"[Tirvo_desktop]: the uninstaller could not be copied\n");
        return false;
    }
    install.Release();
    std::wstring arguments;
    if (!BuildUninstallerArguments(installFolder, arguments) ||
        !StartProcess(target.c_str(), arguments.c_str(), false)) {
        DebugLog(L"[Tirvo_desktop]: CreateProcess failed\n");
        RemoveOwnTempFolder(target.c_str());
        return false;
    }
    return true;
}
