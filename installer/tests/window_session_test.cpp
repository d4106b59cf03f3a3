// What the windowed road makes of the windows' requests, and the exit code it
// leaves once the message loop has ended.
#include <gtest/gtest.h>

#include "installer_state.h"
#include "window_session.h"

namespace {

int g_quits = 0;
void CountQuit() { ++g_quits; }
HANDLE NoWorker() {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}
DWORD WINAPI Idle(void*) { return 0; }
HANDLE IdleWorker() { return CreateThread(nullptr, 0, Idle, nullptr, 0, nullptr); }

struct SessionCase {
    const char* road;
    HANDLE (*worker)();
    bool askInstall;   // the install button (or "yes") asked for the install
    bool coverChosen;  // "yes" on the warning window
    bool started;      // what StartInstall reports
    int quits;         // quit routine calls by the session itself
    int exitCode;      // once the loop has ended
};

class WindowSessionTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(WindowSessionTest, ExitCodeSaysWhetherAnAskedInstallHappened) {
    const SessionCase& c = GetParam();
    g_quits = 0;
    g_installer.CoverChosen = c.coverChosen;
    InstallerWindowSession session(c.worker, CountQuit, true);
    if (c.askInstall) {
        EXPECT_EQ(c.started, session.StartInstall()) << c.road;
    }
    EXPECT_EQ(c.quits, g_quits) << c.road;
    EXPECT_EQ(c.exitCode, session.ExitCodeAfterLoop()) << c.road;
    g_installer.CoverChosen = false;
}

INSTANTIATE_TEST_SUITE_P(
    Roads, WindowSessionTest,
    ::testing::Values(
        // Closed without asking: nothing was asked for, nothing failed.
        SessionCase{"closed", IdleWorker, false, false, false, 0, 0},
        // The worker could not start: the program ends, and says it did not install.
        SessionCase{"worker did not start", NoWorker, true, false, false, 1, 1},
        // The loop ends while a started worker has not ended the process: not installed.
        SessionCase{"worker started", IdleWorker, true, false, true, 0, 1},
        // "yes" over an earlier install whose folder could not be read.
        SessionCase{"yes without a folder", IdleWorker, false, true, false, 0, 1}));

}  // namespace
