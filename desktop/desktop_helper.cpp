#include "desktop_helper.h"

#include <cstdlib>

#include "command_line_switches.h"
#include "crash_report.h"
#include "install_folder.h"
#include "open_close_statistics.h"
#include "os_version.h"
#include "process_services.h"
#include "text_convert.h"
#include "uninstall_launcher.h"

namespace {

void RunJob(const CommandLineSwitches& switches, const char* pid) {
    if (switches.HasSwitch(L"uninstall")) {
        PathBuffer installFolder;
        if (GetInstallFolder(installFolder)) LaunchUninstaller(installFolder.c_str());
    } else if (switches.HasSwitch(L"handshake")) {
        PostOpenCloseStatistics(true, pid);
    } else if (switches.HasSwitch(L"offhandshake")) {
        PostOpenCloseStatistics(false, pid);
    } else if (switches.HasSwitch(L"crashreport")) {
        PostCrashReport(pid);
    }
}

}  // namespace

int DesktopHelperMain(const wchar_t* commandLine, const wchar_t* switchText, CommandLineSplitter split) {
    int argc = 0;
    LPWSTR* argv = split ? split(commandLine ? commandLine : L"", &argc) : nullptr;
    if (!argv) return -1;

    if (GetWindowsVersionCode() >= 2) ImpersonateConsoleUser();

    // The switches are read from the wide text: the browser passes process
    // ids and paths that need not survive the ANSI code page.
    CommandLineSwitches switches(switchText);
    if (argc > 1 && argv[1][0] != L'\0') {
        char* pid = WideToUtf8(argc > 2 ? argv[2] : L"");
        if (pid) RunJob(switches, pid);
        std::free(pid);
    }
    LocalFree(argv);
    return 0;
}
