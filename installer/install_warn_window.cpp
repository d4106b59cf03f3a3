/*
 * Shows the earlier-install warning and acts on its buttons. "Yes" hides the window and marks that
 * the earlier install is to be covered. It then takes the folder from the earlier install's
 * uninstall string and, where the install may go there, starts it through the events. "No", close
 * and destruction quit. The creator stores the window handle in g_installer so the install worker
 * can hide it, and destruction clears it.
 */
#include "install_warn_window.h"

#include <cwchar>

#include "control_ui.h"
#include "debug_log.h"
#include "fixed_string.h"
#include "install_folder.h"
#include "installer_state.h"
#include "registry_services.h"

const wchar_t* CInstallWarnWindowWnd::LayoutName() const {
    return Column(kColInstallWarningLayout);
}

void CInstallWarnWindowWnd::OnDestroyWindow() {
    g_installer.warningWindow = nullptr;
    m_events.Quit();
}

void CInstallWarnWindowWnd::OnYesClicked() {
    ShowWindow(false, false);
    // Set before the install starts, so that after a successful install the worker hides this
    // window rather than the main one.
    g_installer.CoverChosen = true;
    PathBuffer command, folder;
    if (!Get_StringRegistryValue(HKEY_CURRENT_USER, kBrowserUninstallKey, L"UninstallString", command) ||
        !CoverFolderFromUninstallString(command.c_str(), folder) || !MayInstallInto(folder.c_str())) {
        // Hidden with nothing to install: the program must not stay behind
        // invisibly.
        DebugLog(L"[Tirvo_setup]: the earlier install's folder cannot be read, or is not ours\n");
        m_events.Quit();
        return;
    }
    g_installer.InstallFolder = folder;
    m_events.StartInstall();
}

void CInstallWarnWindowWnd::Notify(SkinUI::NotifyRecord& msg) {
    if (!(msg.type == L"click") || !msg.sender) return;
    SkinUI::UiString name = msg.sender->GetName();
    if (name == L"ButtonUI_yes") {
        OnYesClicked();
    } else if (name == L"ButtonUI_no" || name == L"ButtonUI_close") {
        m_events.Quit();
    }
}

CInstallWarnWindowWnd* CreateWarningWindow(bool show, IInstallerWindowEvents& events) {
    CInstallWarnWindowWnd* window = new CInstallWarnWindowWnd(events);
    if (!CreateSkinnedWindow(window, Column(kColFolderName), show, SIZE{350, 210}))
        return nullptr;
    g_installer.warningWindow = window->GetWindowHandle();
    return window;
}
