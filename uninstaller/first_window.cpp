#include "first_window.h"

#include "paint_manager.h"
#include "second_window.h"
#include "uninstaller_end.h"
#include "uninstaller_state.h"

const wchar_t* CFrameWindowWnd::LayoutName() const {
    return Column(kColUninstallLayout);
}

void CFrameWindowWnd::OnDestroyWindow() { PostQuitMessage(0); }

void CFrameWindowWnd::Notify(SkinUI::NotifyRecord& msg) {
    if (!(msg.type == L"click") || !msg.sender) return;
    SkinUI::UiString name = msg.sender->GetName();
    if (name == L"ButtonUI_Cancel" || name == L"ButtonUI_Close") {
        PostQuitMessage(0);
    } else if (name == L"ButtonUI_Confirm") {
        ShowWindow(false, false);
        // A second window that cannot be made leaves nothing on screen:
        // the program must not stay behind invisibly.
        if (!CreateSecondWindow()) EndUninstaller();
        SkinUI::CWindowManagerUI::RunMessageLoop();
    }
}

bool CreateFirstWindow() {
    return CreateSkinnedWindow(new CFrameWindowWnd(), Column(kColUninstallerTitle));
}
