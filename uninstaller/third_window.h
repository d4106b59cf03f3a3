#pragma once
// The uninstaller's third window: shows what the chosen worker does (the
// removal, or the repair or upgrade by download) with a progress bar. The
// workers never touch it: they send it window messages and wait until each
// is shown.
#include <windows.h>

#include "skinned_window.h"
#include "removal_sequence.h"
#include "repair_upgrade.h"

class CThirdWindowWnd : public CSkinnedWindowBase {
public:
    void Notify(SkinUI::NotifyRecord& msg) override;
    // "TextUI_Static" says what the chosen mode does.
    void SetModeText();

protected:
    const wchar_t* LayoutName() const override;
    void OnLayoutReady() override { SetModeText(); }
    void OnDestroyWindow() override;
    bool HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowProgress(int percent);
    // The removal left the install folder: no success is shown, and the
    // window can be closed.
    void ShowRemovalLeftFiles();
    bool removalEnded_ = false;
    void ShowRepairEnd(RepairEnd end);
};

// Creates the third window, centred and shown, then starts the worker of the
// chosen mode. False when the window cannot be made or no worker started.
bool CreateThirdWindow();

// For the workers: each returns once the window's thread has shown it (at
// once when the window is gone).
void SendProgressToThirdWindow(int percent);
void SendRemovalEndToThirdWindow(RemovalEnd end);
void SendRepairEndToThirdWindow(RepairEnd end);
