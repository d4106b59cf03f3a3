/*
 * Shows a date as text and, while the control has the focus, lays a native date picker child
 * window over the control's position to edit it. Closing is coordinated through the control's
 * m_nUpdateMode: Init resets it to UpdateNone, Backspace/Delete set UpdateClear, Escape sets
 * UpdateCancel, and CloseTakingTheDate copies the picked date only while it is still UpdateNone.
 * Every close path posts WM_CLOSE, and OnFinalMessage clears the owner's m_pWindow and deletes the
 * heap-allocated window object.
 */
#include "date_time_ui.h"
#include "native_overlay.h"
#include "paint_manager.h"
#include <commctrl.h>
#include <cstdio>
#include <cwchar>

namespace SkinUI {

// The picker window.

const wchar_t* CDateTimeWnd::GetWindowClassName() const { return L"DateTimeWnd"; }
const wchar_t* CDateTimeWnd::GetBaseWindowClass() const { return DATETIMEPICK_CLASSW; }

void CDateTimeWnd::Init(CDateTimeUI* owner) {
    m_pOwner = owner;
    // Forgets a Clear or Cancel from an earlier session so that this session's close can take the
    // date again.
    owner->m_nUpdateMode = CDateTimeUI::UpdateNone;
    CWindowManagerUI* pm = owner->GetManager();
    if (!m_hWnd) {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_DATE_CLASSES};
        InitCommonControlsEx(&icc);
        // On failure m_hWnd stays null and m_bInit false; OpenPicker sees the missing handle and
        // deletes the object.
        if (!Create(pm->GetWindowHandle(), nullptr, WS_CHILD, 0, owner->GetPos())) return;
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pm->FontAt(owner->GetFont())), TRUE);
    }
    // Empty text means no date is shown, so the picker starts at the current local time, which
    // also overwrites the stored time.
    if (owner->GetText().IsEmpty()) GetLocalTime(&owner->m_sysTime);
    SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&owner->m_sysTime));
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::SetFocus(m_hWnd);
    m_bInit = true;
}

HWND CDateTimeWnd::MonthCalendar() const {
    // DTM_GETMONTHCAL yields null whenever the calendar is not dropped down.
    return m_hWnd ? reinterpret_cast<HWND>(::SendMessageW(m_hWnd, DTM_GETMONTHCAL, 0, 0)) : nullptr;
}

void CDateTimeWnd::CloseTakingTheDate() {
    // Any mode other than UpdateNone means Escape or Backspace/Delete already decided the outcome,
    // so a later focus loss does not take the date.
    if (m_pOwner && m_pOwner->m_nUpdateMode == CDateTimeUI::UpdateNone) {
        SYSTEMTIME picked = {};
        // Only a GDT_VALID result replaces m_sysTime and the text; otherwise the window just
        // closes.
        if (SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&picked)) == GDT_VALID) {
            m_pOwner->m_sysTime = picked;
            m_pOwner->m_nUpdateMode = CDateTimeUI::UpdateTake;
            m_pOwner->UpdateText();
        }
    }
    // Posted rather than destroyed here, so the window is not torn down in the middle of its own
    // message handling.
    PostMessage(WM_CLOSE);
}

LRESULT CDateTimeWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KILLFOCUS: {
        LRESULT result = CWindowWnd::HandleMessage(message, wParam, lParam);
        // Focus going to the picker's own drop-down calendar (paging months,
        // choosing a day) keeps it open; any other focus loss closes it.
        HWND next = reinterpret_cast<HWND>(wParam);
        HWND calendar = MonthCalendar();
        // Focus moving into the calendar or one of its child windows keeps the picker open.
        if (calendar && next && (next == calendar || IsChild(calendar, next))) return result;
        CloseTakingTheDate();
        return result;
    }
    case WM_NOTIFY + kReflectOffset: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->code == DTN_CLOSEUP) {
            // The calendar closed: the focus comes back to the picker unless
            // it went elsewhere meanwhile, which closes the picker too.
            HWND focus = GetFocus();
            // Null focus, or focus already on the picker, is treated as staying in the picker.
            if (!focus || focus == m_hWnd) ::SetFocus(m_hWnd);
            else CloseTakingTheDate();
        }
        return 0;
    }
    case WM_KEYUP:
        if (wParam == VK_BACK || wParam == VK_DELETE) {
            LRESULT result = CWindowWnd::HandleMessage(message, wParam, lParam);
            if (m_pOwner) {
                // UpdateClear makes UpdateText empty the label, and it also stops the following
                // close from taking the date.
                m_pOwner->m_nUpdateMode = CDateTimeUI::UpdateClear;
                m_pOwner->UpdateText();
            }
            PostMessage(WM_CLOSE);
            return result;
        }
        if (wParam == VK_ESCAPE) {
            LRESULT result = CWindowWnd::HandleMessage(message, wParam, lParam);
            // The text and m_sysTime stay as they were before the picker opened.
            if (m_pOwner) m_pOwner->m_nUpdateMode = CDateTimeUI::UpdateCancel;
            PostMessage(WM_CLOSE);
            return result;
        }
        break;
    case WM_CLOSE:
        // A child window is not destroyed by the default close handling.
        DestroyWindow(m_hWnd);
        return 0;
    default:
        break;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void CDateTimeWnd::OnFinalMessage(HWND) {
    if (m_hBkBrush) DeleteObject(m_hBkBrush);
    if (m_pOwner) {
        // The owner's pointer is cleared only if it still points at this window, not at a newer
        // picker.
        if (m_pOwner->m_pWindow == this) m_pOwner->m_pWindow = nullptr;
        m_pOwner->Invalidate();
    }
    delete this;
}

// The control.

CDateTimeUI::CDateTimeUI() {
    GetLocalTime(&m_sysTime);
    // Temporarily UpdateTake so UpdateText formats the current date into the text, then back to
    // UpdateNone.
    m_nUpdateMode = UpdateTake;
    UpdateText();
    m_nUpdateMode = UpdateNone;
}

CDateTimeUI::~CDateTimeUI() {
    // The picker never outlives its control.
    CloseOwnedWindow(m_pWindow);
}

const wchar_t* CDateTimeUI::GetClass() const { return L"DateTimeUI"; }

void* CDateTimeUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"DateTime") == 0) return static_cast<CDateTimeUI*>(this);
    return CLabelUI::GetInterface(name);
}

void CDateTimeUI::UpdateText() {
    if (m_nUpdateMode == UpdateTake) {
        wchar_t text[32];
        // Year padded to at least four characters, month and day to two digits with leading zeros;
        // UpdateNone and UpdateCancel leave the text unchanged.
        swprintf(text, 32, L"%4d-%02d-%02d", m_sysTime.wYear, m_sysTime.wMonth, m_sysTime.wDay);
        SetText(text);
    } else if (m_nUpdateMode == UpdateClear) {
        SetText(L"");
    }
}

void CDateTimeUI::OpenPicker() {
    // Without a host window there is nothing to parent the picker to.
    if (!m_pManager || !m_pManager->GetWindowHandle()) return;
    // An existing picker object is reused; Init then re-sends the date and takes the focus again.
    if (!m_pWindow) m_pWindow = new CDateTimeWnd;
    CDateTimeWnd* window = m_pWindow;
    window->Init(this);
    if (!window->GetWindowHandle()) {
        if (m_pWindow == window) m_pWindow = nullptr;
        delete window;
        return;
    }
    window->ShowWindow(true, true);
}

void CDateTimeUI::DoEvent(UIEvent& event) {
    if (PassOnWhenMouseDisabled(event)) return;
    if (HandleOverlayHostEvent(*this, m_pWindow != nullptr, event)) return;
    switch (event.type) {
    case EventSetFocus:
        if (IsEnabled() && !m_pWindow) OpenPicker();
        break;
    case EventMouseMove:
    case EventMouseLeave:
    case EventMouseEnter:
    case EventButtonUp:
    case EventContextMenu:
        return;
    case EventButtonDown:
    case EventRightButtonDown:
    case EventDoubleClick:
        if (IsEnabled()) {
            ReleasePressToOverlay(*this);
            // A press on an unfocused control with no open picker opens nothing here.
            if (IsFocused() || m_pWindow) OpenPicker();
        }
        return;
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

}  // namespace SkinUI
