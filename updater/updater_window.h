#pragma once
// The updater's only window: the offer of a newer browser, then the progress
// of its download (0-50) and of the installer's update (50-100).
#include <string>

#include "language_table.h"
#include "skinned_window.h"

// The text under the bar: the row's update text, a blank and the value with
// "%"; the Arabic row reads the value and "%" first.
std::wstring UpdateProgressText(const LanguageRecord& language, unsigned value);

class CFrameWindowWnd : public CSkinnedWindowBase {
public:
    void Notify(SkinUI::NotifyRecord& msg) override;
    // "LabelUI_version": the offered version.
    void SetVersionLabel();
    // Asks a running download to stop and waits for the worker, at most
    // kWorkerStopWaitMs: the worker ends the process itself, and one stuck
    // on the network must not freeze the window for good.
    void WaitForWorker();

protected:
    const wchar_t* LayoutName() const override;
    void OnLayoutReady() override { SetVersionLabel(); }
    void OnDestroyWindow() override;
    bool HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnUpdateClicked();
    void ShowProgress(unsigned value);

    HANDLE m_worker = nullptr;
    DWORD m_workerId = 0;
};

constexpr DWORD kWorkerStopWaitMs = 10000;

// Creates the window (title: the browser's display name), centred and shown.
// Null when it cannot be created.
CFrameWindowWnd* CreateUpdaterWindow();
