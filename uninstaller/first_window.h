#pragma once
// The uninstaller's first window: asks whether the user really wants to
// leave the browser. Confirming opens the second window.
#include "skinned_window.h"

class CFrameWindowWnd : public CSkinnedWindowBase {
public:
    void Notify(SkinUI::NotifyRecord& msg) override;

protected:
    const wchar_t* LayoutName() const override;
    void OnDestroyWindow() override;
};

// Creates the first window, centred and shown. False when it cannot be made.
bool CreateFirstWindow();
