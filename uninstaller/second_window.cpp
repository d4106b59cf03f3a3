#include "second_window.h"

#include "browser_places.h"
#include "our_install.h"
#include "debug_log.h"
#include "file_services.h"
#include "option_ui.h"
#include "paint_manager.h"
#include "process_kill.h"
#include "removal_sequence.h"
#include "third_window.h"
#include "uninstall_statistics.h"
#include "uninstaller_end.h"
#include "uninstaller_state.h"

namespace {

const wchar_t* const kDataControls[] = {L"LabelUI_Warning", L"ButtonUI_DeleteData", L"OptionUI_DeleteData"};

}  // namespace

const wchar_t* CSecondWindowWnd::LayoutName() const {
    return Column(kColUninstallSecondLayout);
}

// Closed from outside (Alt+F4), the first window's loop would run on with
// every window hidden.
void CSecondWindowWnd::OnDestroyWindow() { EndUninstaller(); }

void CSecondWindowWnd::OnChoice(const wchar_t* option, int buttonTextColumn, bool removal) {
    SkinUI::COptionUI* clicked = FindOption(option);
    // The option changes its own selection after this notification.
    if (!clicked || clicked->IsSelected()) return;
    if (removal) {
        for (const wchar_t* other : {L"OptionUI_Run", L"OptionUI_Update"})
            if (SkinUI::COptionUI* choice = FindOption(other)) choice->SetSelected(false);
    }
    for (const wchar_t* control : kDataControls) SetControlVisible(control, removal);
    SetControlText(L"ButtonUI_Uninstall", Column(buttonTextColumn));
}

void CSecondWindowWnd::OnUninstallClicked() {
    SkinUI::COptionUI* uninstall = FindOption(L"OptionUI_Uninstall");
    SkinUI::COptionUI* update = FindOption(L"OptionUI_Update");
    // Checked before the window hides: a layout without its choices keeps the
    // window up instead of leaving a hidden program behind.
    if (!uninstall || !update) return;
    ShowWindow(false, false);
    // The browser of this install holds its own files open: it goes first,
    // whatever the choice; a program of that name elsewhere is not ours to
    // end, nor one in a folder put in the install's name after its check: the
    // install is held until its browser is ended. A failed process walk is no
    // reason to stop: the removal skips what the running browser still holds.
    PathBuffer browser;
    JudgedInstall install;
    if (install.Judge(g_uninstaller.InstallFolder.c_str()) && JoinPath(install.path(), kBrowserProgram, browser)) {
        if (g_removalStep) g_removalStep(install.path(), L"judged to end the browser");
        TerminateProcessesByPaths({browser.c_str()}, SparedStarters::kEvery);
    }
    install.Release();
    SkinUI::COptionUI* deleteData = FindOption(L"OptionUI_DeleteData");
    g_uninstaller.deleteUserData = deleteData && deleteData->IsSelected();
    if (uninstall->IsSelected()) {
        g_uninstaller.UninstallMode = kModeUninstall;
        // The report needs the install's source, which the removal deletes
        // with the product key: read here, before either starts.
        if (!StartUninstallStatistics()) DebugLog(L"[Tirvo_uninstall]: no statistics post\n");
    } else {
        g_uninstaller.UninstallMode = update->IsSelected() ? kModeUpgrade : kModeRepair;
    }
    if (!CreateThirdWindow()) EndUninstaller();
    SkinUI::CWindowManagerUI::RunMessageLoop();
}

void CSecondWindowWnd::Notify(SkinUI::NotifyRecord& msg) {
    if (!(msg.type == L"click") || !msg.sender) return;
    SkinUI::UiString name = msg.sender->GetName();
    if (name == L"ButtonUI_Cancel") {
        EndUninstaller();
    } else if (name == L"ButtonUI_DeleteData") {
        if (SkinUI::COptionUI* option = FindOption(L"OptionUI_DeleteData")) option->SetSelected(true);
    } else if (name == L"OptionUI_Run") {
        OnChoice(L"OptionUI_Run", kColOneClickRepair, false);
    } else if (name == L"OptionUI_Update") {
        OnChoice(L"OptionUI_Update", kColOneClickUpgrade, false);
    } else if (name == L"OptionUI_Uninstall") {
        OnChoice(L"OptionUI_Uninstall", kColOneClickUninstall, true);
    } else if (name == L"ButtonUI_Uninstall") {
        OnUninstallClicked();
    }
}

bool CreateSecondWindow() {
    return CreateSkinnedWindow(new CSecondWindowWnd(), Column(kColUninstallerTitle));
}
