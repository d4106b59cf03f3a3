#include "skinned_window.h"

#include <windowsx.h>

#include <cstdlib>

#include "layout_builder.h"

namespace {

// Where the pointer was when the mouse message came in, on the screen. Not
// where it is now: a busy window handles a press or a move after the pointer
// went on, and would take the distance for a drag. The message's client
// point is relative to where the window is when the message is handled.
POINT ScreenPointOf(HWND window, LPARAM lParam) {
    POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window, &at);
    return at;
}

}  // namespace

LRESULT CSkinnedWindowBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        // No caption and no border: the skin draws the whole window.
        SetWindowLongW(m_hWnd, GWL_STYLE, 0);
        m_pm.Init(m_hWnd);
        SkinUI::CLayoutBuilder builder;
        SkinUI::CControlUI* root = builder.CreateFromXml(LayoutName(), nullptr, nullptr, &m_pm, nullptr);
        // Without its layout the window would be a blank, borderless square
        // with nothing to close it by: fail the creation instead.
        if (!root) return -1;
        m_pm.AttachRoot(root);
        m_pm.AddNotifier(this);
        OnLayoutReady();
        return 0;
    }
    case WM_DESTROY:
        // A creation that failed part-way is not the end of the program.
        if (m_ownedByWindow) OnDestroyWindow();
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        SetCapture(m_hWnd);
        m_dragPoint = ScreenPointOf(m_hWnd, lParam);
        m_pressPoint = m_dragPoint;
        m_pressDragged = false;
        break;
    case WM_MOUSEMOVE:
        if (wParam == MK_LBUTTON && GetCapture() == m_hWnd) {
            POINT now = ScreenPointOf(m_hWnd, lParam);
            RECT window, client;
            GetWindowRect(m_hWnd, &window);
            GetClientRect(m_hWnd, &client);
            MoveWindow(m_hWnd, window.left + now.x - m_dragPoint.x, window.top + now.y - m_dragPoint.y,
                       client.right - client.left, client.bottom - client.top, TRUE);
            m_dragPoint = now;
            if (abs(now.x - m_pressPoint.x) > GetSystemMetrics(SM_CXDRAG) ||
                abs(now.y - m_pressPoint.y) > GetSystemMetrics(SM_CYDRAG))
                m_pressDragged = true;
        }
        break;
    case WM_LBUTTONUP:
        if (GetCapture() == m_hWnd) ReleaseCapture();
        if (m_pressDragged) {
            // The window moved along under the pointer, so the release lands
            // on the control that was pressed: a press that dragged the
            // window is released away from every control, and clicks nothing.
            m_pressDragged = false;
            LRESULT ignored = 0;
            m_pm.HandleWindowMessage(message, wParam, MAKELPARAM(-1, -1), ignored);
            return 0;
        }
        break;
    default:
        if (HandleOwnMessage(message, wParam, lParam)) return 0;
        break;
    }
    LRESULT result = 0;
    if (m_pm.HandleWindowMessage(message, wParam, lParam, result)) return result;
    return SkinUI::CWindowWnd::HandleMessage(message, wParam, lParam);
}

void CSkinnedWindowBase::OnFinalMessage(HWND) {
    if (m_ownedByWindow) delete this;
}

SkinUI::COptionUI* CSkinnedWindowBase::FindOption(const wchar_t* name) const {
    SkinUI::CControlUI* control = Find(name);
    return control ? static_cast<SkinUI::COptionUI*>(control->GetInterface(L"Option")) : nullptr;
}

void CSkinnedWindowBase::SetControlText(const wchar_t* name, const wchar_t* text) {
    if (SkinUI::CControlUI* control = Find(name)) control->SetText(text);
}

void CSkinnedWindowBase::SetControlVisible(const wchar_t* name, bool visible) {
    if (SkinUI::CControlUI* control = Find(name)) control->SetVisible(visible);
}

void CSkinnedWindowBase::SetControlEnabled(const wchar_t* name, bool enabled) {
    if (SkinUI::CControlUI* control = Find(name)) control->SetEnabled(enabled);
}

void CSkinnedWindowBase::NotifyReport(const wchar_t* type, WPARAM wParam, LPARAM lParam) {
    SkinUI::NotifyRecord record;
    record.type = type;
    record.sender = nullptr;
    record.wParam = wParam;
    record.lParam = lParam;
    m_pm.SendNotifyRecord(record);
}

bool CreateSkinnedWindow(CSkinnedWindowBase* window, const wchar_t* title, bool show, SIZE client) {
    // Made hidden and shown once, in its place: a window shown and hidden
    // again (or shown before it is placed) is mapped unpainted, and Wine
    // then stalls the thread for seconds waiting for a window manager to
    // unmap it, the window black on screen and clicks lost meanwhile.
    if (!window->Create(nullptr, title, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, 0)) {
        delete window;
        return false;
    }
    window->HandOverToWindow();
    window->CenterWindow();
    if (client.cx > 0 && client.cy > 0) window->ResizeClient(client.cx, client.cy);
    if (show) window->ShowWindow(true, true);
    return true;
}
