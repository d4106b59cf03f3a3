/*
 * The installer's main skinned window, which turns clicks on its named controls into install
 * choices kept in g_installer, checks the chosen folder and then starts the install through the
 * events interface. Progress comes back as kInstallProgressMessage posted to the handle in
 * g_installer.mainWindow. HandleOwnMessage turns it into an "Install_progress" notification, which
 * Notify hands to ShowProgress. m_customPanelUsed decides whether the install checks the default
 * folder or the edit's text, and m_installRunning holds off WM_CLOSE while the worker runs. The
 * handle is published only after creation succeeds and is cleared again when the window is
 * destroyed.
 */
#include "frame_window.h"

#include <shlobj.h>
#include <shellapi.h>

#include <string>

#include "button_ui.h"
#include "com_apartment.h"
#include "debug_log.h"
#include "fixed_string.h"
#include "http_request.h"
#include "install_folder.h"
#include "installer_state.h"
#include "option_ui.h"
#include "progress_ui.h"
#include "shell_services.h"

namespace {

// Client-area sizes: the width stays fixed, while the height is 380 with the folder panel folded
// and 442 with it open or while the install shows its progress.
const int kClientWidth = 580;
const int kFoldedHeight = 380;
const int kOpenHeight = 442;

}  // namespace

const wchar_t* CFrameWindowWnd::LayoutName() const { return Column(kColInstallerLayout); }

void CFrameWindowWnd::ShowVersionText() {
    std::wstring text = Column(kColFolderName);
    text += kProductVersion;
    SetControlText(L"TextUI_TirvoBrowser", text.c_str());
}

void CFrameWindowWnd::OnDestroyWindow() {
    // The install worker posts its progress here: not to a handle that is gone.
    g_installer.mainWindow = nullptr;
    m_events.Quit();
}

bool CFrameWindowWnd::HandleOwnMessage(UINT message, WPARAM wParam, LPARAM) {
    // Closed from outside while installing, the program would end under its
    // worker with a half-written install.
    if (message == WM_CLOSE) return m_installRunning;
    // The percent travels in wParam and is passed on as the notification's lParam, which Notify
    // casts back to int.
    if (message != kInstallProgressMessage) return false;
    NotifyReport(L"Install_progress", 0, LPARAM(wParam));
    return true;
}

void CFrameWindowWnd::ShowProgress(int percent) {
    // Clamped to 0..100: for example 130 shows a full bar and "100%". The label is written even
    // when no bar with a Progress interface is found.
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    SkinUI::CControlUI* bar = Find(L"ProgressUI_Install");
    if (bar) {
        if (auto* progress = static_cast<SkinUI::CProgressUI*>(bar->GetInterface(L"Progress")))
            progress->SetValue(percent);
    }
    std::wstring text = L"正在安装" + std::to_wstring(percent) + L"%";
    SetControlText(L"LabelUI_InstallProcess", text.c_str());
}

void CFrameWindowWnd::SetPanelHeight(bool open) { ResizeClient(kClientWidth, open ? kOpenHeight : kFoldedHeight); }

void CFrameWindowWnd::SetArrow(bool selected) {
    if (SkinUI::COptionUI* arrow = FindOption(L"OptionUI_arrow")) arrow->SetSelected(selected);
}

void CFrameWindowWnd::OpenFolderPanel() {
    // What is typed into the edit from now on is the folder asked for.
    m_customPanelUsed = true;
    m_panelOpen = true;
    SetPanelHeight(true);
    SetArrow(true);
}

void CFrameWindowWnd::OnInstallClicked() {
    if (!m_events.SkinOpen()) return;
    // Disabled before the folder check, so a second click cannot start a second install; it is
    // enabled again only when the folder is refused.
    SetControlEnabled(L"ButtonUI_install", false);
    SkinUI::COptionUI* makeDefault = FindOption(L"OptionUI_default");
    // With no such option in the layout, the browser is made the default.
    g_installer.MakeDefaultBrowser = makeDefault ? makeDefault->IsSelected() : true;

    bool usable = false;
    // Without the panel, the default folder is shown and checked as it stands. With the panel, the
    // typed text may create a folder, and the browser's folder inside it replaces InstallFolder
    // only once it is accepted.
    if (!m_customPanelUsed) {
        SetControlText(L"EditUI_install_path", g_installer.InstallFolder.c_str());
        usable = MayInstallInto(g_installer.InstallFolder.c_str());
    } else {
        PathBuffer folder;
        SkinUI::CControlUI* edit = Find(L"EditUI_install_path");
        SkinUI::UiString typed = edit ? edit->GetText() : SkinUI::UiString();
        usable = AcceptCustomInstallFolder(typed.GetData(), folder);
        if (usable) g_installer.InstallFolder = folder;
    }
    if (!usable) {
        MessageBoxW(nullptr, Column(kColCustomFolderError), L"", MB_OK);
        // The folder panel shows the folder refused, for the user to choose another.
        OpenFolderPanel();
        SetControlEnabled(L"ButtonUI_install", true);
        return;
    }
    // From here the window shows only the progress view, and neither close nor customize can be
    // reached.
    SetControlVisible(L"ButtonUI_close", false);
    SetControlVisible(L"ButtonUI_customize", false);
    SetControlEnabled(L"ButtonUI_customize", false);
    SetPanelHeight(true);
    SetControlVisible(L"VerticalLayoutUI_Install", false);
    SetControlVisible(L"VerticalLayoutUI_Path", false);
    SetControlVisible(L"VerticalLayoutUI_Process", true);
    ShowProgress(0);
    // The close button is hidden by now: an install that cannot start ends
    // the program (the entry's part), else it is the worker that ends it.
    m_installRunning = m_events.StartInstall();
}

void CFrameWindowWnd::Notify(SkinUI::NotifyRecord& msg) {
    if (msg.type == L"Install_progress") {
        ShowProgress(int(msg.lParam));
        return;
    }
    if (!(msg.type == L"click") || !msg.sender) return;
    SkinUI::UiString name = msg.sender->GetName();
    if (name == L"ButtonUI_install") {
        OnInstallClicked();
    } else if (name == L"ButtonUI_default") {
        if (SkinUI::COptionUI* option = FindOption(L"OptionUI_default")) option->SetSelected(true);
    } else if (name == L"ButtonUI_license") {
        std::wstring address = L"http://";
        address += kProductWebHost;
        address += L"/index.php?m=Home&c=index&a=statement&lang=";
        address += Column(kColLocaleCode);
        if (!OpenUrl(address.c_str())) DebugLog(L"[Tirvo_setup]: the licence page did not open\n");
    } else if (name == L"ButtonUI_raa") {
        if (SkinUI::COptionUI* option = FindOption(L"OptionUI_raa")) option->SetSelected(true);
        SetControlEnabled(L"ButtonUI_install", true);
    } else if (name == L"ButtonUI_customize") {
        // The panel toggles, while the edit is made read-only and refilled with the current
        // folder. Its text is still what the install checks.
        m_panelOpen = !m_panelOpen;
        SetControlEnabled(L"EditUI_install_path", false);
        SetControlText(L"EditUI_install_path", g_installer.InstallFolder.c_str());
        m_customPanelUsed = true;
        SetPanelHeight(m_panelOpen);
        SetArrow(m_panelOpen);
    } else if (name == L"OptionUI_arrow") {
        // The option toggles itself after this notification: set the opposite
        // of what it should show.
        m_panelOpen = !m_panelOpen;
        SetControlText(L"EditUI_install_path", g_installer.InstallFolder.c_str());
        // What is typed into the edit from now on is the folder asked for.
        m_customPanelUsed = true;
        SetPanelHeight(m_panelOpen);
        SetArrow(!m_panelOpen);
    } else if (name == L"ButtonUI_min") {
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == L"ButtonUI_close") {
        m_events.Quit();
    } else if (name == L"ButtonUI_install_path_choose") {
        // The apartment lives to the end of this branch, covering the dialog and the path lookup.
        ComApartment com;  // the new-style dialog is a COM object
        BROWSEINFOW info = {};
        info.ulFlags = BIF_NEWDIALOGSTYLE;
        info.lpszTitle = L"";
        PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
        if (!chosen) return;
        wchar_t path[MAX_PATH] = {};
        PathBuffer folder;
        // A picked folder is kept only when the browser's folder in it fits a path buffer.
        // Otherwise InstallFolder and the edit stay unchanged.
        if (SHGetPathFromIDListW(chosen, path) && BrowserFolderIn(path, folder)) {
            g_installer.InstallFolder = folder;
            SetControlText(L"EditUI_install_path", folder.c_str());
        }
        // Reached for every non-null result, whether or not the path was taken.
        CoTaskMemFree(chosen);
    }
}

CFrameWindowWnd* CreateMainWindow(bool show, IInstallerWindowEvents& events) {
    // The window is allocated here; on a failed creation it returns null and no handle is
    // published.
    CFrameWindowWnd* window = new CFrameWindowWnd(events);
    if (!CreateSkinnedWindow(window, Column(kColInstallerTitle), show, SIZE{kClientWidth, kFoldedHeight}))
        return nullptr;
    // Set only now, so progress posted by the worker goes to a window that exists.
    g_installer.mainWindow = window->GetWindowHandle();
    return window;
}
