/*
 * Runs the offer window, from the offer to the update's progress bar. A click on the update button
 * disables it, swaps the offer for the progress view, sets the phase to downloading and starts
 * UpdateWorker. The worker's progress then arrives as kDownloadProgressMessage, which
 * HandleOwnMessage turns into a "download_progress" notification that Notify hands to
 * ShowProgress. Closing the window races the worker for the phase through compare-and-swap.
 * Destroying the window clears g_updater.window and waits for the worker before the message loop
 * quits.
 */
#include "updater_window.h"

#include <algorithm>
#include <string>

#include "cancel_time.h"
#include "debug_log.h"
#include "progress_ui.h"
#include "update_worker.h"
#include "updater_state.h"

// With update text U and value 42, the Arabic row gives "42%U" and every other row gives "U 42%".
std::wstring UpdateProgressText(const LanguageRecord& language, unsigned value) {
    std::wstring number = std::to_wstring(value) + L"%";
    const wchar_t* update = language.Column(kColUpdateComplete);
    if (wcscmp(language.Column(kColShortCode), L"ar") == 0) return number + update;
    return std::wstring(update) + L" " + number;
}

const wchar_t* CFrameWindowWnd::LayoutName() const { return Column(kColUpdaterLayout); }

void CFrameWindowWnd::SetVersionLabel() {
    SkinUI::CControlUI* label = Find(L"LabelUI_version");
    if (!label) return;
    const std::string& version = g_updater.offer.version;
    // The check lets only digits and dots through as a version.
    std::wstring text(version.begin(), version.begin() + std::min<size_t>(version.size(), 259));
    label->SetText(text.c_str());
}

// The bar and the label are each skipped when the layout lacks them, so a partial layout still
// shows what it can.
void CFrameWindowWnd::ShowProgress(unsigned value) {
    if (SkinUI::CControlUI* bar = Find(L"ProgressUI_Process")) {
        if (auto* progress = static_cast<SkinUI::CProgressUI*>(bar->GetInterface(L"Progress")))
            progress->SetValue(int(value));
    }
    SkinUI::CControlUI* label = Find(L"LabelUI_UpdateProcess");
    if (!label) return;
    label->SetText(UpdateProgressText(*ProgramLanguage(), value).c_str());
}

void CFrameWindowWnd::OnUpdateClicked() {
    // A second click while a worker exists starts nothing.
    if (m_worker) return;
    if (SkinUI::CControlUI* button = Find(L"ButtonUI_updater")) button->SetEnabled(false);
    SetControlVisible(L"ButtonUI_close", false);
    SetControlVisible(L"VerticalLayoutUI_Show", false);
    SetControlVisible(L"VerticalLayoutUI_Process", true);
    // The flag is cleared and the phase set before the thread exists, so the worker's
    // compare-and-swap from downloading can succeed.
    g_updater.cancelDownload = false;
    InterlockedExchange(&g_updater.phase, kPhaseDownloading);
    m_worker = CreateThread(nullptr, 0, UpdateWorker, nullptr, 0, &m_workerId);
    if (!m_worker) {
        // The close button is hidden by now: without a worker nothing would
        // ever end the program.
        LogLastError();
        PostQuitMessage(0);
    }
}

void CFrameWindowWnd::WaitForWorker() {
    if (!m_worker) return;
    g_updater.cancelDownload = true;
    // On a timeout the handle stays open and m_worker stays set; OnDestroyWindow still posts the
    // quit.
    if (WaitForSingleObject(m_worker, kWorkerStopWaitMs) != WAIT_OBJECT_0) {
        DebugLog(L"[Tirvo_updater]: the worker did not stop in time\n");
        return;
    }
    CloseHandle(m_worker);
    m_worker = nullptr;
}

void CFrameWindowWnd::OnDestroyWindow() {
    // Progress posted from now on has nowhere to go.
    g_updater.window = nullptr;
    WaitForWorker();
    PostQuitMessage(0);
}

bool CFrameWindowWnd::HandleOwnMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_CLOSE) {
        // A download may be stopped. Once the installer updates the browser
        // only its end ends the updater: nothing can be cancelled then, and a
        // window gone would leave the installer's reports unseen.
        InterlockedCompareExchange(&g_updater.phase, kPhaseCancelled, kPhaseDownloading);
        // Only the installing phase gives true here; the offer, downloading and cancelled phases
        // give false.
        return g_updater.phase == kPhaseInstalling;
    }
    if (message != kDownloadProgressMessage) return false;
    NotifyReport(L"download_progress", wParam, 0);
    return true;
}

void CFrameWindowWnd::Notify(SkinUI::NotifyRecord& msg) {
    if (msg.type == L"download_progress") {
        ShowProgress(unsigned(msg.wParam));
        return;
    }
    if (!(msg.type == L"click") || !msg.sender) return;
    SkinUI::UiString name = msg.sender->GetName();
    if (name == L"ButtonUI_min") {
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == L"ButtonUI_close") {
        // This quit leaves no worker behind: the button is hidden once the update starts.
        if (!WriteCancelTime()) DebugLog(L"[Tirvo_updater]: CancelTime not written\n");
        PostQuitMessage(0);
    } else if (name == L"ButtonUI_updater") {
        OnUpdateClicked();
    }
}

CFrameWindowWnd* CreateUpdaterWindow() {
    CFrameWindowWnd* window = new CFrameWindowWnd();
    if (!CreateSkinnedWindow(window, Column(kColDisplayName))) return nullptr;
    // Kept so that the worker can post progress to this window.
    g_updater.window = window->GetWindowHandle();
    return window;
}
