/*
 * Records that an install was asked for and starts the worker, calling the quit routine if it
 * cannot start. Turns the recorded requests into the exit code.
 */
#include "window_session.h"

#include "debug_log.h"
#include "installer_state.h"

bool InstallerWindowSession::StartInstall() {
    m_installAsked = true;
    HANDLE worker = m_startWorker();
    if (!worker) {
        LogLastError();
        m_quit();
        return false;
    }
    CloseHandle(worker);
    return true;
}

int InstallerWindowSession::ExitCodeAfterLoop() const {
    return m_installAsked || g_installer.CoverChosen ? 1 : 0;
}
