#include "desktop_helper.h"

#include <cstdlib>

#include "command_line_switches.h"
#include "crash_report.h"
#include "install_folder.h"
#include "open_close_statistics.h"
#include "os_version.h"
#include "own_folder_move.h"
#include "owner_trust.h"
#include "process_services.h"
#include "text_convert.h"
#include "uninstall_launcher.h"

namespace {

enum class Job { kNone, kUninstall, kOpened, kClosed, kCrashReport };

// First match wins; "-handshake" never matches inside "-offhandshake".
Job ChooseJob(const CommandLineSwitches& switches) {
    if (switches.HasSwitch(L"uninstall")) return Job::kUninstall;
    if (switches.HasSwitch(L"handshake")) return Job::kOpened;
    if (switches.HasSwitch(L"offhandshake")) return Job::kClosed;
    if (switches.HasSwitch(L"crashreport")) return Job::kCrashReport;
    return Job::kNone;
}

// False when the removal asked for did not start: the entry's caller learns
// it from the exit code. The posts' outcomes are the service's business.
bool RunJob(Job job, const char* pid) {
    switch (job) {
        case Job::kUninstall: {
            PathBuffer installFolder;
            return GetInstallFolder(installFolder) && LaunchUninstaller(installFolder.c_str());
        }
        case Job::kOpened: PostOpenCloseStatistics(true, pid); break;
        case Job::kClosed: PostOpenCloseStatistics(false, pid); break;
        case Job::kCrashReport: PostCrashReport(pid); break;
        case Job::kNone: break;
    }
    return true;
}

}  // namespace

int DesktopHelperMain(const wchar_t* commandLine, const wchar_t* switchText, CommandLineSplitter split) {
    int argc = 0;
    LPWSTR* argv = split ? split(commandLine ? commandLine : L"", &argc) : nullptr;
    if (!argv) return -1;

    // The switches are read from the wide text: the browser passes process
    // ids and paths that need not survive the ANSI code page.
    CommandLineSwitches switches(switchText);
    int exitCode = 0;
    Job job = argc > 1 && argv[1][0] != L'\0' ? ChooseJob(switches) : Job::kNone;
    if (job != Job::kNone) {
        // Decided before the impersonation: the jobs act as the console user,
        // but what they make for a run as the system stays the system's.
        IsMachineWideRun();
        // The browser opened: after a cut this is often the first of ours to
        // run, and the updater the browser starts may be the very name a
        // move cut between its two steps left out. Finished as this run's
        // own account, as the updater's start finishes it.
        if (job == Job::kOpened) {
            PathBuffer folder;
            FinishMoveInOwnFolder(folder);
        }
        // The version code comes from a WMI query, which loads COM and the WMI
        // provider: worth it only when a job will act as the console user.
        if (GetWindowsVersionCode() >= kWinServer2003) ImpersonateConsoleUser();
        char* pid = WideToUtf8(argc > 2 ? argv[2] : L"");
        if (pid && !RunJob(job, pid)) exitCode = 1;
        std::free(pid);
    }
    LocalFree(argv);
    return exitCode;
}
