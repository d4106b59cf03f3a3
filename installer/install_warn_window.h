#pragma once
// The window shown instead of the main window when the browser is already
// installed: asks whether to install over the earlier install.
#include "installer_window_events.h"
#include "skinned_window.h"

class CInstallWarnWindowWnd : public CSkinnedWindowBase {
public:
    explicit CInstallWarnWindowWnd(IInstallerWindowEvents& events) : m_events(events) {}
    void Notify(SkinUI::NotifyRecord& msg) override;

protected:
    const wchar_t* LayoutName() const override;
    void OnDestroyWindow() override;

private:
    void OnYesClicked();

    IInstallerWindowEvents& m_events;
};

// Creates the warning window (hidden unless show), centred, client 350 x 210.
// It reports to events. Null when it cannot be created.
CInstallWarnWindowWnd* CreateWarningWindow(bool show, IInstallerWindowEvents& events);

