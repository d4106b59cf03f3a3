#pragma once
// The installer's main window: one-click install with the licence and
// default-browser choices, a fold-out panel for the install folder, then the
// install progress.
#include "installer_window_events.h"
#include "skinned_window.h"

class CFrameWindowWnd : public CSkinnedWindowBase {
public:
    explicit CFrameWindowWnd(IInstallerWindowEvents& events) : m_events(events) {}
    void Notify(SkinUI::NotifyRecord& msg) override;
    // "TextUI_TirvoBrowser": the browser's name directly followed by its version.
    void ShowVersionText();

protected:
    const wchar_t* LayoutName() const override;
    void OnLayoutReady() override { ShowVersionText(); }
    void OnDestroyWindow() override;
    bool HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnInstallClicked();
    void OpenFolderPanel();
    void ShowProgress(int percent);
    void SetPanelHeight(bool open);
    void SetArrow(bool selected);

    IInstallerWindowEvents& m_events;
    bool m_panelOpen = false;
    // Once the folder panel has been open, its edit names the folder (typed
    // or picked), checked when the install is asked for.
    bool m_customPanelUsed = false;
    // The install worker runs: it alone ends the program.
    bool m_installRunning = false;
};

// Creates the main window (hidden unless show), centred, with its client area
// at the folded size; it reports to events. Null when it cannot be created.
CFrameWindowWnd* CreateMainWindow(bool show, IInstallerWindowEvents& events);
