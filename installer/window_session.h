#pragma once
// The installer's windowed road as the entry runs it: what the windows ask
// for becomes the install worker or the quit routine, and what was asked for
// decides the exit code once the message loop has ended.
#include <windows.h>

#include "installer_window_events.h"

class InstallerWindowSession : public IInstallerWindowEvents {
public:
    // startWorker starts the install worker and returns its handle, or null
    // when it cannot start; quit is the program's quit routine.
    InstallerWindowSession(HANDLE (*startWorker)(), void (*quit)(), bool skinOpen)
        : m_startWorker(startWorker), m_quit(quit), m_skinOpen(skinOpen) {}

    bool SkinOpen() const override { return m_skinOpen; }
    bool StartInstall() override;
    void Quit() override { m_quit(); }

    // A finished install ends the process from its worker, so a loop that
    // ends after the user asked for an install (the install button, or "yes"
    // over the earlier install) ends without one: 1. Leaving without asking
    // is not a failure: 0.
    int ExitCodeAfterLoop() const;

private:
    HANDLE (*m_startWorker)();
    void (*m_quit)();
    bool m_skinOpen;
    bool m_installAsked = false;
};
