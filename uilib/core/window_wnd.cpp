/*
 * Wraps one Win32 window in an object. Create first makes sure a window class exists, either the
 * library's own or a superclass of a system class whose procedure is kept in m_oldWndProc, then
 * passes the object as the creation parameter. RouteMessage links the object to the window at
 * WM_NCCREATE and then sends each message to the virtual HandleMessage. At WM_NCDESTROY the kept
 * procedure runs first, the link and m_hWnd are cleared, and OnFinalMessage is called last.
 * Nothing touches the object after OnFinalMessage, so that method may delete it.
 */
#include "window_wnd.h"

#include "paint_manager.h"

namespace SkinUI {

namespace {

// Property name shared by KeepObject and KeptObject for superclassed windows; both must use the
// same string or the object is never found again.
const wchar_t kObjectProperty[] = L"WndX";

// Where a window keeps its object: in its user data for the library's own
// classes, in a property for superclassed system classes (their user data is
// left alone). Null forgets it.
void KeepObject(HWND window, CWindowWnd* self, bool inProperty) {
    if (!inProperty) ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    else if (self) ::SetPropW(window, kObjectProperty, self);
    else ::RemovePropW(window, kObjectProperty);
}

// Returns null for a window whose object was never linked or was already forgotten, and
// RouteMessage then falls back to DefWindowProcW.
CWindowWnd* KeptObject(HWND window, bool inProperty) {
    if (inProperty) return static_cast<CWindowWnd*>(::GetPropW(window, kObjectProperty));
    return reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace

// m_oldWndProc starts as DefWindowProcW, so the default HandleMessage has a procedure to forward
// to in windows of the library's own classes.
CWindowWnd::CWindowWnd() : m_hWnd(nullptr), m_oldWndProc(::DefWindowProcW), m_bSubclassed(false) {}

const wchar_t* CWindowWnd::GetBaseWindowClass() const { return nullptr; }

UINT CWindowWnd::GetClassStyle() const { return 0; }

// Forwards to the kept procedure: the base class's procedure for a superclass, DefWindowProcW
// otherwise.
LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::CallWindowProcW(m_oldWndProc, m_hWnd, message, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

bool CWindowWnd::EnsureWindowClass() {
    WNDCLASSW wc = {};
    wc.style = GetClassStyle();
    wc.lpfnWndProc = StaticWindowProc;
    wc.hInstance = CWindowManagerUI::ModuleInstance();
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = GetWindowClassName();
    if (::RegisterClassW(&wc)) return true;
    // Several window objects share one class name: an existing class is fine.
    return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Looks up the base class as a system class first, then as one registered by this module. The base
// procedure is stored in this object even when the class already exists, and Create calls this
// each time, so every object learns it.
bool CWindowWnd::EnsureSuperclass() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    if (!::GetClassInfoExW(nullptr, GetBaseWindowClass(), &wc) &&
        !::GetClassInfoExW(CWindowManagerUI::ModuleInstance(), GetBaseWindowClass(), &wc))
        return false;
    m_oldWndProc = wc.lpfnWndProc;
    wc.lpfnWndProc = StaticSuperclassProc;
    wc.hInstance = CWindowManagerUI::ModuleInstance();
    wc.lpszClassName = GetWindowClassName();
    if (::RegisterClassExW(&wc)) return true;
    return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND parent, const wchar_t* windowName, DWORD style, DWORD exStyle,
                        const RECT& rc, HMENU menu) {
    return Create(parent, windowName, style, exStyle, rc.left, rc.top, rc.right - rc.left,
                  rc.bottom - rc.top, menu);
}

// GetBaseWindowClass picks superclass or own class. Passing this as the creation parameter is what
// lets RouteMessage set m_hWnd during CreateWindowExW, before that call returns.
HWND CWindowWnd::Create(HWND parent, const wchar_t* windowName, DWORD style, DWORD exStyle,
                        int x, int y, int cx, int cy, HMENU menu) {
    if (GetBaseWindowClass() != nullptr) {
        if (!EnsureSuperclass()) return nullptr;
    } else if (!EnsureWindowClass()) {
        return nullptr;
    }
    m_hWnd = ::CreateWindowExW(exStyle, GetWindowClassName(), windowName, style, x, y, cx, cy,
                               parent, menu, CWindowManagerUI::ModuleInstance(), this);
    return m_hWnd;
}

// Does nothing unless m_bSubclassed is set. Afterwards HandleMessage forwards to DefWindowProcW
// instead of the procedure that was put back.
void CWindowWnd::RestoreWindowProc() {
    if (!::IsWindow(m_hWnd) || !m_bSubclassed) return;
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldWndProc));
    m_oldWndProc = ::DefWindowProcW;
    m_bSubclassed = false;
}

bool CWindowWnd::ShowWindow(bool show, bool activate) {
    if (!::IsWindow(m_hWnd)) return false;
    int command = !show ? SW_HIDE : (activate ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
    return ::ShowWindow(m_hWnd, command) != FALSE;
}

// The centre is the owner's window rectangle when there is an owner, otherwise the work area of
// the nearest monitor. Example: no owner, work area 0..1920, window width 800 gives x = 960 - 400
// = 560.
void CWindowWnd::CenterWindow() {
    RECT window = {};
    if (!::GetWindowRect(m_hWnd, &window)) return;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    HWND reference = owner ? owner : m_hWnd;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(reference, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT work = monitor.rcWork;
    RECT centre = work;
    if (owner) ::GetWindowRect(owner, &centre);
    int width = window.right - window.left;
    int height = window.bottom - window.top;
    int x = (centre.left + centre.right) / 2 - width / 2;
    int y = (centre.top + centre.bottom) / 2 - height / 2;
    // Left and top win when the window is larger than the work area.
    if (x < work.left) x = work.left;
    else if (x + width > work.right) x = work.right - width;
    if (y < work.top) y = work.top;
    else if (y + height > work.bottom) y = work.bottom - height;
    ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A value of -1 keeps that client dimension. The client rectangle is grown by the frame for the
// window's styles, counting a menu only for a non-child window that has one.
void CWindowWnd::ResizeClient(int cx, int cy) {
    RECT rc = {};
    if (!::GetClientRect(m_hWnd, &rc)) return;
    if (cx != -1) rc.right = cx;
    if (cy != -1) rc.bottom = cy;
    DWORD style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    BOOL hasMenu = !(style & WS_CHILD) && ::GetMenu(m_hWnd) != nullptr;
    if (!::AdjustWindowRectEx(&rc, style, hasMenu, exStyle)) return;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

// Messages that arrive while no object is linked go straight to DefWindowProcW.
LRESULT CWindowWnd::RouteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool inProperty) {
    CWindowWnd* self = nullptr;
    if (message == WM_NCCREATE) {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        self = static_cast<CWindowWnd*>(create->lpCreateParams);
        if (self) {
            self->m_hWnd = window;
            KeepObject(window, self, inProperty);
        }
    } else {
        self = KeptObject(window, inProperty);
        // Order matters. The kept procedure still sees WM_NCDESTROY, the link is removed so no
        // later message reaches the object, and OnFinalMessage runs last with the handle passed
        // in, since m_hWnd is already null.
        if (message == WM_NCDESTROY && self) {
            LRESULT result = ::CallWindowProcW(self->m_oldWndProc, window, message, wParam, lParam);
            KeepObject(window, nullptr, inProperty);
            if (self->m_bSubclassed) self->RestoreWindowProc();
            self->m_hWnd = nullptr;
            self->OnFinalMessage(window);
            return result;
        }
    }
    if (self) return self->HandleMessage(message, wParam, lParam);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteMessage(window, message, wParam, lParam, false);
}

LRESULT CALLBACK CWindowWnd::StaticSuperclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return RouteMessage(window, message, wParam, lParam, true);
}

}  // namespace SkinUI
