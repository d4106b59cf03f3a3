/*
 * Edit box that paints its own text (or tip, or password mask) and, while focused, lays a native
 * Edit window over the padded text area, vertically centred on the font height. The native window
 * lives only while it has the focus: losing it detaches the owner at once and posts WM_CLOSE, and
 * OnFinalMessage frees the brush and deletes the object. While open, every EN_CHANGE copies the
 * native text back into m_sText and sends a "textchanged" notification, and Enter sends "return".
 * The setters forward limit, read-only and password character to an open window; password mode and
 * the extra styles are applied only when a window is opened.
 */
#include "edit_ui.h"
#include "native_overlay.h"
#include "paint_manager.h"
#include "render_kit.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

// The native window.

CEditWnd::CEditWnd() {}

CEditWnd::~CEditWnd() {}

const wchar_t* CEditWnd::GetWindowClassName() const { return L"EditWnd"; }
const wchar_t* CEditWnd::GetBaseWindowClass() const { return L"Edit"; }
UINT CEditWnd::GetClassStyle() const { return 0; }

RECT CEditWnd::CalcEditRect() const {
    // Needs a non-null owner. Example: position 0,0,100,30 with padding 4,3,4,3 gives 4,3,96,27
    // (height 24); a 16-pixel font moves the top to 3 + 4 = 7 and the bottom to 23.
    RECT rc = m_pOwner->GetPos();
    UiRect pad = m_pOwner->GetTextPadding();
    rc.left += pad.left;
    rc.top += pad.top;
    rc.right -= pad.right;
    rc.bottom -= pad.bottom;
    CWindowManagerUI* pm = m_pOwner->GetManager();
    // Without a manager the height is 0 and the padded rect is used uncentred.
    int fontHeight = pm ? pm->FontRecord(m_pOwner->GetFont())->tm.tmHeight : 0;
    int height = rc.bottom - rc.top;
    if (fontHeight > 0 && fontHeight < height) {
        rc.top += (height - fontHeight) / 2;
        rc.bottom = rc.top + fontHeight;
    }
    return rc;
}

void CEditWnd::Open(CEditUI* owner) {
    m_pOwner = owner;
    CWindowManagerUI* pm = owner->GetManager();
    RECT rc = CalcEditRect();
    DWORD style;
    // With layered painting the edit is a visible popup in screen coordinates, so the rect is
    // offset by the host window's top-left; otherwise it is a hidden child in client coordinates,
    // shown below.
    if (pm->IsLayeredPainting()) {
        style = WS_POPUP | WS_VISIBLE | ES_AUTOHSCROLL;
        RECT wr;
        GetWindowRect(pm->GetWindowHandle(), &wr);
        OffsetRect(&rc, wr.left, wr.top);
    } else {
        style = WS_CHILD | ES_AUTOHSCROLL;
    }
    if (owner->IsPasswordMode()) style |= ES_PASSWORD;
    // On failure the handle stays null and OpenNativeWindow deletes the object.
    if (!Create(pm->GetWindowHandle(), nullptr, style, 0, rc)) return;
    HFONT font = pm->FontAt(owner->GetFont());
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessage(EM_LIMITTEXT, owner->GetMaxChar());
    if (owner->IsPasswordMode()) SendMessage(EM_SETPASSWORDCHAR, owner->GetPasswordChar());
    SetWindowTextW(m_hWnd, owner->m_sText);
    // The text loaded just before does not count as a user modification.
    SendMessage(EM_SETMODIFY, FALSE);
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    EnableWindow(m_hWnd, owner->IsEnabled());
    SendMessage(EM_SETREADONLY, owner->IsReadOnly());
    LONG windowStyle = GetWindowLongW(m_hWnd, GWL_STYLE);
    // Extra styles such as ES_NUMBER are OR'd into the style after creation.
    SetWindowLongW(m_hWnd, GWL_STYLE, windowStyle | LONG(owner->m_uExtraStyle));
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::SetFocus(m_hWnd);
    // Set last, so EN_CHANGE raised while loading the initial text is ignored and does not echo
    // back into m_sText.
    m_bInit = true;
}

LRESULT CEditWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KILLFOCUS) {
        LRESULT r = CWindowWnd::HandleMessage(message, wParam, lParam);
        // Closing now, by a posted message: the edit is let go at once, so
        // that focus coming back before that message opens a new window
        // instead of keeping this one.
        if (m_pOwner) {
            // Only cleared if the owner still points at this window.
            if (m_pOwner->m_pWindow == this) m_pOwner->m_pWindow = nullptr;
            m_pOwner->Invalidate();
            m_pOwner = nullptr;
        }
        PostMessage(WM_CLOSE);
        return r;
    }
    if (message == WM_CLOSE) {
        // The native window lives only while it has the focus.
        DestroyWindow(m_hWnd);
        return 0;
    }
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        // Enter is consumed here and never reaches the native edit.
        if (m_pOwner && m_pOwner->GetManager()) m_pOwner->GetManager()->SendNotification(m_pOwner, L"return");
        return 0;
    }
    if (message == WM_COMMAND + kReflectOffset) {
        if (HIWORD(wParam) == EN_CHANGE) {
            if (m_bInit && m_pOwner) {
                int length = GetWindowTextLengthW(m_hWnd);
                // One extra character for the terminating null.
                wchar_t* text = new wchar_t[length + 1];
                GetWindowTextW(m_hWnd, text, length + 1);
                m_pOwner->m_sText = text;
                delete[] text;
                if (m_pOwner->GetManager()) m_pOwner->GetManager()->SendNotification(m_pOwner, L"textchanged");
            }
        } else if (HIWORD(wParam) == EN_UPDATE) {
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        return 0;
    }
    if (message == WM_CTLCOLOREDIT + kReflectOffset || message == WM_CTLCOLORSTATIC + kReflectOffset) {
        // A native background color of 0xFFFFFFFF means no colors are set here, and 0 is returned.
        if (!m_pOwner || m_pOwner->GetNativeEditBkColor() == 0xFFFFFFFF) return 0;
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetBkMode(dc, TRANSPARENT);
        DWORD color = m_pOwner->GetNativeEditTextColor();
        // A native text color of 0 falls back to the label's text color.
        if (color == 0) color = m_pOwner->GetTextColor();
        ::SetTextColor(dc, ArgbToColorRef(color));
        // Created once from the color current at that moment and reused for this window; a later
        // color change reaches only the next window.
        if (!m_hBkBrush) m_hBkBrush = CreateSolidBrush(ArgbToColorRef(m_pOwner->GetNativeEditBkColor()));
        return reinterpret_cast<LRESULT>(m_hBkBrush);
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void CEditWnd::OnFinalMessage(HWND) {
    // Usually already null, because losing the focus detached the owner.
    if (m_pOwner) {
        m_pOwner->Invalidate();
        if (m_pOwner->m_pWindow == this) m_pOwner->m_pWindow = nullptr;
    }
    if (m_hBkBrush) DeleteObject(m_hBkBrush);
    delete this;
}

// The control.

CEditUI::CEditUI() {
    // Default padding of 4 horizontally and 3 vertically.
    m_rcTextPadding = UiRect(4, 3, 4, 3);
    m_dwBackColor = 0xFFFFFFFF;
}

CEditUI::~CEditUI() {
    // Destroyed while editing: the native window goes with it.
    CloseOwnedWindow(m_pWindow);
}

const wchar_t* CEditUI::GetClass() const { return L"EditUI"; }

void* CEditUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"Edit") == 0) return this;
    return CLabelUI::GetInterface(name);
}

// Disabled edits are neither tab stops nor set the cursor.
UINT CEditUI::GetControlFlags() const { return IsEnabled() ? (ControlFlagTabStop | ControlFlagSetCursor) : 0; }

// Leaves m_pWindow null when the native window could not be created.
void CEditUI::OpenNativeWindow() {
    m_pWindow = new CEditWnd;
    m_pWindow->Open(this);
    if (!m_pWindow->GetWindowHandle()) {
        delete m_pWindow;
        m_pWindow = nullptr;
    }
}

void CEditUI::DoEvent(UIEvent& event) {
    if (PassOnWhenMouseDisabled(event)) return;
    if (HandleOverlayHostEvent(*this, m_pWindow != nullptr, event)) return;
    switch (event.type) {
    case EventSetFocus:
        if (IsEnabled()) {
            if (m_pWindow) return;
            OpenNativeWindow();
            Invalidate();
        }
        break;
    case EventMouseMove:
    case EventButtonUp:
    case EventContextMenu:
        return;
    case EventMouseEnter:
    case EventMouseLeave:
        FollowHover(m_uButtonState, event);
        return;
    case EventButtonDown:
    case EventRightButtonDown:
    case EventDoubleClick:
        if (!IsEnabled()) return;
        ReleasePressToOverlay(*this);
        // A press on a focused control with no native window reopens it and, when the point lies
        // inside the control, selects the whole text; empty text gives an end of 1.
        if (IsFocused() && !m_pWindow) {
            OpenNativeWindow();
            if (m_pWindow && PtInRect(&m_rcItem, event.point)) {
                int length = m_sText.GetLength();
                m_pWindow->SendMessage(EM_SETSEL, 0, length ? length : 1);
            }
        } else if (m_pWindow) {
            int length = m_sText.GetLength();
            m_pWindow->SendMessage(EM_SETSEL, 0, length ? length : 1);
        }
        return;
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

void CEditUI::SetText(const wchar_t* text) {
    m_sText = text;
    // Keeps an open native window showing the same text.
    if (m_pWindow && m_pWindow->GetWindowHandle()) SetWindowTextW(m_pWindow->GetWindowHandle(), m_sText);
    Invalidate();
}

void CEditUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    if (m_pWindow && m_pWindow->GetWindowHandle()) {
        // Keeps the overlay aligned with the control's new position.
        RECT r = m_pWindow->CalcEditRect();
        SetWindowPos(m_pWindow->GetWindowHandle(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CEditUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    // Hiding the control while editing clears the manager's focus control.
    if (!IsVisible() && m_pWindow && m_pManager) m_pManager->SetFocusControl(nullptr);
}

void CEditUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    if (!IsVisible() && m_pWindow && m_pManager) m_pManager->SetFocusControl(nullptr);
}

void CEditUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    // Clears the hover state bits while disabled.
    if (!IsEnabled()) m_uButtonState = 0;
}

void CEditUI::SetMaxChar(int count) {
    m_iMaxChar = count;
    if (m_pWindow) m_pWindow->SendMessage(EM_LIMITTEXT, m_iMaxChar);
}

void CEditUI::SetReadOnly(bool on) {
    if (m_bReadOnly == on) return;
    m_bReadOnly = on;
    if (m_pWindow) m_pWindow->SendMessage(EM_SETREADONLY, on);
    Invalidate();
}

void CEditUI::SetPasswordMode(bool on) {
    if (m_bPasswordMode == on) return;
    // Not forwarded to an open window; ES_PASSWORD is chosen only in Open, so the change affects
    // painting and the next window.
    m_bPasswordMode = on;
    Invalidate();
}

void CEditUI::SetPasswordChar(wchar_t ch) {
    if (m_cPasswordChar == ch) return;
    m_cPasswordChar = ch;
    if (m_pWindow) m_pWindow->SendMessage(EM_SETPASSWORDCHAR, ch);
    Invalidate();
}

void CEditUI::SetNumberOnly(bool on) {
    // Only windows opened afterwards get the style.
    if (on) m_uExtraStyle |= ES_NUMBER;
    else m_uExtraStyle &= ~ES_NUMBER;
}

void CEditUI::SetNormalImage(const wchar_t* image) {
    m_sNormalImage = image;
    Invalidate();
}
void CEditUI::SetHotImage(const wchar_t* image) {
    m_sHotImage = image;
    Invalidate();
}
void CEditUI::SetFocusedImage(const wchar_t* image) {
    m_sFocusedImage = image;
    Invalidate();
}
void CEditUI::SetDisabledImage(const wchar_t* image) {
    m_sDisabledImage = image;
    Invalidate();
}

void CEditUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"readonly") == 0) SetReadOnly(ParseBoolValue(value));
    else if (wcscmp(name, L"numberonly") == 0) SetNumberOnly(ParseBoolValue(value));
    else if (wcscmp(name, L"password") == 0) SetPasswordMode(ParseBoolValue(value));
    else if (wcscmp(name, L"passwordchar") == 0) SetPasswordChar(value[0]);
    else if (wcscmp(name, L"maxchar") == 0) SetMaxChar(int(wcstol(value, nullptr, 10)));
    else if (wcscmp(name, L"normalimage") == 0) SetNormalImage(value);
    else if (wcscmp(name, L"hotimage") == 0) SetHotImage(value);
    else if (wcscmp(name, L"focusedimage") == 0) SetFocusedImage(value);
    else if (wcscmp(name, L"disabledimage") == 0) SetDisabledImage(value);
    else if (wcscmp(name, L"tipvalue") == 0) SetTipValue(value);
    else if (wcscmp(name, L"tipvaluecolor") == 0) SetTipValueColor(ParseColorValue(value));
    else if (wcscmp(name, L"nativetextcolor") == 0) SetNativeEditTextColor(ParseColorValue(value));
    else if (wcscmp(name, L"nativebkcolor") == 0) SetNativeEditBkColor(ParseColorValue(value));
    else CLabelUI::SetAttribute(name, value);
}

SIZE CEditUI::EstimateSize(SIZE available) {
    if (m_cyFixed != 0) return CControlUI::EstimateSize(available);
    // Without a fixed height: the fixed width and the font height plus 6, or just 6 without a
    // manager.
    SIZE s = {m_cxFixed, m_pManager ? m_pManager->FontRecord(m_iFont)->tm.tmHeight + 6 : 6};
    return s;
}

void CEditUI::PaintStatusImage(HDC hdc) {
    // The focus and disabled bits are recomputed on every paint.
    if (IsFocused()) m_uButtonState |= StateFocused;
    else m_uButtonState &= ~StateFocused;
    if (!IsEnabled()) m_uButtonState |= StateDisabled;
    else m_uButtonState &= ~StateDisabled;
    const UiString* image = nullptr;
    // Priority is disabled, then focused, then hot; an empty image for the chosen state falls back
    // to the normal image.
    if (m_uButtonState & StateDisabled) image = &m_sDisabledImage;
    else if (m_uButtonState & StateFocused) image = &m_sFocusedImage;
    else if (m_uButtonState & StateHot) image = &m_sHotImage;
    if (image && !image->IsEmpty()) {
        DrawImage(hdc, *image);
        return;
    }
    if (!m_sNormalImage.IsEmpty()) DrawImage(hdc, m_sNormalImage);
}

void CEditUI::PaintText(HDC hdc) {
    FillTextColors();
    UiString text;
    DWORD color = m_dwTextColor;
    // The tip, in its own color, is shown when the text is empty or equal to the tip itself.
    if (m_sText.IsEmpty() || m_sText == m_sTipValue) {
        text = m_sTipValue;
        color = m_dwTipValueColor;
    } else if (m_bPasswordMode) {
        int n = m_sText.GetLength();
        // One mask character for each character of the text.
        for (int i = 0; i < n; ++i) text += m_cPasswordChar;
    } else {
        text = m_sText;
    }
    if (text.IsEmpty()) return;
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.right -= m_rcTextPadding.right;
    rc.top += m_rcTextPadding.top;
    rc.bottom -= m_rcTextPadding.bottom;
    // A disabled control uses the disabled color, even for the tip.
    if (!IsEnabled()) color = m_dwDisabledTextColor;
    CRenderKit::DrawPlainText(hdc, m_pManager, rc, text, color, m_iFont, m_uTextStyle | DT_SINGLELINE);
}

}  // namespace SkinUI
