#include "third_window.h"

#include <atomic>

#include "paint_manager.h"
#include "progress_ui.h"
#include "removal_sequence.h"
#include "uninstaller_end.h"
#include "uninstaller_state.h"

namespace {

// Sent by the workers; wParam: the percent, or the RepairEnd.
const UINT kProgressMessage = WM_APP + 0x201;
const UINT kRepairEndMessage = WM_APP + 0x202;
const UINT kRemovalEndMessage = WM_APP + 0x203;

// The window the workers report to; null once it is gone.
std::atomic<HWND> g_thirdWindow{nullptr};

// The completion text of the mode; 0 for a mode without one.
int CompletionColumn(int mode) {
    switch (mode) {
    case kModeUninstall: return kColUninstalledOk;
    case kModeUpgrade: return kColUpgradeComplete;
    case kModeRepair: return kColRepairComplete;
    default: return 0;
    }
}

}  // namespace

const wchar_t* CThirdWindowWnd::LayoutName() const { return Column(kColUninstallThirdLayout); }

void CThirdWindowWnd::SetModeText() {
    int column = 0;
    switch (g_uninstaller.UninstallMode) {
    case kModeUninstall: column = kColUninstalling; break;
    case kModeUpgrade: column = kColUpgrading; break;
    case kModeRepair: column = kColRepairing; break;
    default: return;
    }
    SetControlText(L"TextUI_Static", Column(column));
    // A removal stopped half-way would leave the browser broken with its
    // uninstall entry still there: it cannot be closed while it runs.
    if (g_uninstaller.UninstallMode == kModeUninstall) SetControlVisible(L"ButtonUI_Close", false);
}

// Gone while a repair or upgrade runs (closed from outside): the hidden
// windows' loops would run on without anything on screen.
void CThirdWindowWnd::OnDestroyWindow() {
    g_thirdWindow = nullptr;
    EndUninstaller();
}

bool CThirdWindowWnd::HandleOwnMessage(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_CLOSE:
        return g_uninstaller.UninstallMode == kModeUninstall && !removalEnded_;
    case kRemovalEndMessage:
        ShowRemovalLeftFiles();
        return true;
    case kProgressMessage:
        NotifyReport(L"Uninstall_progress", wParam, 0);
        return true;
    case kRepairEndMessage:
        ShowRepairEnd(static_cast<RepairEnd>(wParam));
        return true;
    default:
        return false;
    }
}

void CThirdWindowWnd::ShowProgress(int percent) {
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    SkinUI::CControlUI* bar = Find(L"ProgressUI_Process");
    if (auto* progress = bar ? static_cast<SkinUI::CProgressUI*>(bar->GetInterface(L"Progress")) : nullptr)
        progress->SetValue(percent);
    // A download that reached its end is not yet a repair or an upgrade: that
    // text waits until the checked installer runs.
    if (percent == 100 && g_uninstaller.UninstallMode == kModeUninstall)
        SetControlText(L"TextUI_Static", Column(CompletionColumn(kModeUninstall)));
}

void CThirdWindowWnd::ShowRemovalLeftFiles() {
    // The table has no words for it: the state text stays as it was, the bar
    // goes, and the window can be closed.
    removalEnded_ = true;
    SetControlVisible(L"ProgressUI_Process", false);
    SetControlVisible(L"ButtonUI_Close", true);
}

void CThirdWindowWnd::ShowRepairEnd(RepairEnd end) {
    if (end == RepairEnd::kInstallerStarted) {
        ShowProgress(100);
        if (int column = CompletionColumn(g_uninstaller.UninstallMode)) SetControlText(L"TextUI_Static", Column(column));
        return;
    }
    SetControlText(L"TextUI_Static", Column(RepairEndTextColumn(end)));
    SetControlVisible(L"ProgressUI_Process", false);
}

void CThirdWindowWnd::Notify(SkinUI::NotifyRecord& msg) {
    if (msg.type == L"Uninstall_progress") {
        ShowProgress(int(msg.wParam));
    } else if (msg.type == L"click" && msg.sender && msg.sender->GetName() == L"ButtonUI_Close") {
        if (g_uninstaller.UninstallMode != kModeUninstall || removalEnded_) EndUninstaller();
    }
}

bool CreateThirdWindow() {
    CThirdWindowWnd* window = new CThirdWindowWnd();
    if (!CreateSkinnedWindow(window, Column(kColUninstallerTitle))) return false;
    g_thirdWindow = window->GetWindowHandle();
    switch (g_uninstaller.UninstallMode) {
    case kModeUninstall:
        SetRemovalProgressSink(SendProgressToThirdWindow);
        SetRemovalEndSink(SendRemovalEndToThirdWindow);
        return StartRemovalThread();
    case kModeUpgrade:
    case kModeRepair: {
        RepairSink sink;
        sink.progress = SendProgressToThirdWindow;
        sink.end = SendRepairEndToThirdWindow;
        return StartRepairThread(sink);
    }
    default:
        return true;
    }
}

void SendProgressToThirdWindow(int percent) {
    if (HWND window = g_thirdWindow) SendMessageW(window, kProgressMessage, WPARAM(percent), 0);
}

void SendRemovalEndToThirdWindow(RemovalEnd end) {
    if (HWND window = g_thirdWindow) SendMessageW(window, kRemovalEndMessage, WPARAM(end), 0);
}

void SendRepairEndToThirdWindow(RepairEnd end) {
    if (HWND window = g_thirdWindow) SendMessageW(window, kRepairEndMessage, WPARAM(end), 0);
}
