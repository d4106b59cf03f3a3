#pragma once
// The uninstaller's second window: repair, upgrade or remove the browser,
// and whether to delete the user's data with it. The main button opens the
// third window, which runs the choice.
#include "skinned_window.h"

class CSecondWindowWnd : public CSkinnedWindowBase {
public:
    void Notify(SkinUI::NotifyRecord& msg) override;

protected:
    const wchar_t* LayoutName() const override;
    void OnDestroyWindow() override;

private:
    // A click on one of the three choices: the data controls and the main
    // button's text follow it.
    void OnChoice(const wchar_t* option, int buttonTextColumn, bool removal);
    void OnUninstallClicked();
};

// Creates the second window, centred and shown. False when it cannot be made.
bool CreateSecondWindow();
