/*
 * Hosts a windowless text engine inside a container control. DoInit creates the host from the
 * style bits that SetAttribute collected, turns on change events and registers the control as a
 * message filter with the manager. After that, raw window messages reach the engine through
 * FilterMessage and TxSendMessage, while DoEvent drops mouse and key events and passes only focus,
 * timer and cursor to the engine. Engine notifications come back through OnTxNotify, which turns
 * changes into "textchanged" and relays other codes as WM_NOTIFY. A tip text is swapped into the
 * empty, unfocused engine; m_bTipShown and m_bSwappingText keep that swap out of GetText and the
 * change notification.
 */
#include "rich_edit_ui.h"
#include "txt_win_host.h"
#include "paint_manager.h"
#include "scroll_bar_ui.h"
#include "render_kit.h"
#include "stack_plan.h"
#include <imm.h>
#include <windowsx.h>
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

namespace {

// Bounds are the Win32 message range constants, so the wheel messages count as mouse messages.
bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST; }
bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

}  // namespace

CRichEditUI::CRichEditUI() {}

CRichEditUI::~CRichEditUI() {
    // The host is dropped with Release, not delete.
    if (m_pTwh) {
        m_pTwh->Release();
        m_pTwh = nullptr;
    }
    // Removed only if DoInit's registration succeeded.
    if (m_bFilterAdded && m_pManager) m_pManager->RemoveMessageFilter(this);
}

const wchar_t* CRichEditUI::GetClass() const { return L"RichEditUI"; }

void* CRichEditUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"RichEdit") == 0) return this;
    return CContainerUI::GetInterface(name);
}

// When disabled, the control is neither a tab stop nor a cursor setter.
UINT CRichEditUI::GetControlFlags() const { return IsEnabled() ? (ControlFlagTabStop | ControlFlagSetCursor) : 0; }

void CRichEditUI::SetRich(bool on) {
    // Stored even before the host exists; once it exists, each setter also pushes the value to the
    // live host.
    m_bRich = on;
    if (m_pTwh) m_pTwh->SetRichTextFlag(on);
}

void CRichEditUI::SetTextColor(DWORD color) {
    m_dwTextColor = color;
    if (m_pTwh) m_pTwh->SetColor(color);
}

void CRichEditUI::SetFont(int index) {
    m_iFont = index;
    if (m_pTwh && m_pManager) m_pTwh->SetFont(m_pManager->FontAt(index));
}

void CRichEditUI::SetMaxChar(int count) {
    m_iLimitText = count;
    if (m_pTwh) m_pTwh->SetMaxLength(count);
}

UiString CRichEditUI::GetText() const {
    // While the tip shows, the engine holds the tip text, so the control reports empty.
    if (!m_pTwh || m_bTipShown) return UiString();
    // Code page 1200 asks for UTF-16 counts and text.
    GETTEXTLENGTHEX lengthQuery = {GTL_DEFAULT, 1200};
    LRESULT length = 0;
    const_cast<CRichEditUI*>(this)->TxSendMessage(EM_GETTEXTLENGTHEX, WPARAM(&lengthQuery), 0, &length);
    if (length <= 0) return UiString();
    // length+1 zeroed wide chars, matching the byte size given in GETTEXTEX, so the terminator has
    // room.
    wchar_t* buffer = new wchar_t[length + 1]();
    GETTEXTEX textQuery = {DWORD((length + 1) * sizeof(wchar_t)), GT_DEFAULT, 1200, nullptr, nullptr};
    LRESULT copied = 0;
    const_cast<CRichEditUI*>(this)->TxSendMessage(EM_GETTEXTEX, WPARAM(&textQuery), LPARAM(buffer), &copied);
    buffer[length] = 0;
    UiString text(buffer);
    delete[] buffer;
    return text;
}

void CRichEditUI::ReplaceEngineText(const wchar_t* text) {
    LRESULT result = 0;
    // {0,-1} selects all text, so the replace swaps the whole content as one edit.
    CHARRANGE all = {0, -1};
    TxSendMessage(EM_EXSETSEL, 0, LPARAM(&all), &result);
    TxSendMessage(EM_REPLACESEL, FALSE, LPARAM(text ? text : L""), &result);
}

void CRichEditUI::SetText(const wchar_t* text) {
    m_sText = text;
    if (!m_pTwh) return;
    // Real text replaces any tip, so the flag and the text colour are reset. It is not wrapped in
    // m_bSwappingText, so a change the engine reports here does raise "textchanged".
    m_bTipShown = false;
    m_pTwh->SetColor(m_dwTextColor);
    ReplaceEngineText(text);
}

void CRichEditUI::ShowTip() {
    // Only with a host, a tip value, no tip already shown and empty real text.
    if (!m_pTwh || m_sTipValue.IsEmpty() || m_bTipShown || !GetText().IsEmpty()) return;
    m_bSwappingText = true;
    ReplaceEngineText(m_sTipValue);
    m_bSwappingText = false;
    m_bTipShown = true;
    m_pTwh->SetColor(m_dwTipValueColor);
}

void CRichEditUI::HideTip() {
    if (!m_pTwh || !m_bTipShown) return;
    m_bSwappingText = true;
    ReplaceEngineText(L"");
    m_bSwappingText = false;
    m_bTipShown = false;
    m_pTwh->SetColor(m_dwTextColor);
}

void CRichEditUI::SetEnabled(bool enabled) {
    if (m_bEnabled == enabled) return;
    // The colour is switched before the base class updates state: the manager's disabled colour,
    // or 0 without a manager.
    if (m_pTwh) m_pTwh->SetColor(enabled ? m_dwTextColor : (m_pManager ? m_pManager->DisabledTextColor() : 0));
    CContainerUI::SetEnabled(enabled);
}

HRESULT CRichEditUI::TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // S_FALSE when there is no engine to ask.
    if (!m_pTwh || !m_pTwh->GetTextServices()) return S_FALSE;
    // Return is intercepted before the engine when returns are unwanted, or when Ctrl is held and
    // Ctrl+Return is unwanted. It becomes a "return" notification with S_OK, and the engine never
    // sees it. Example: wantreturn true, wantctrlreturn false, Ctrl+Return gives the notification.
    if (message == WM_KEYDOWN && LOWORD(wParam) == VK_RETURN) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        if (!m_bWantReturn || (ctrl && !m_bWantCtrlReturn)) {
            if (m_pManager) m_pManager->SendNotification(this, L"return");
            return S_OK;
        }
    }
    // Lets callers pass null for result.
    LRESULT ignored = 0;
    return m_pTwh->GetTextServices()->TxSendMessage(message, wParam, lParam, result ? result : &ignored);
}

bool CRichEditUI::OnTxViewChanged() { return true; }

void CRichEditUI::OnTxNotify(DWORD code, void* data) {
    switch (code) {
    case EN_CHANGE:
        // Suppressed during tip swaps, so the tip going in or out is not reported as an edit.
        if (!m_bSwappingText && m_pManager) m_pManager->SendNotification(this, L"textchanged");
        break;
    case EN_MSGFILTER:
    case EN_SELCHANGE:
    case EN_DROPFILES:
    case EN_PROTECTED:
    case EN_STOPNOUNDO:
    case EN_SAVECLIPBOARD:
    case EN_OLEOPFAILED:
    case EN_OBJECTPOSITIONS:
    case EN_LINK:
    case EN_DRAGDROPDONE: {
        // Relayed only with a payload and a manager window.
        if (!data || !m_pManager || !m_pManager->GetWindowHandle()) break;
        HWND window = m_pManager->GetWindowHandle();
        NMHDR* header = static_cast<NMHDR*>(data);
        // The caller's header is rewritten to carry the manager window and its id, then sent to
        // that window as WM_NOTIFY.
        header->hwndFrom = window;
        header->idFrom = UINT_PTR(GetWindowLongW(window, GWL_ID));
        header->code = code;
        ::SendMessageW(window, WM_NOTIFY, header->idFrom, LPARAM(data));
        break;
    }
    default:
        break;
    }
}

void CRichEditUI::DoInit() {
    // Runs once; a later DoInit is a no-op.
    if (m_bInited) return;
    m_bInited = true;
    CREATESTRUCTW create = {};
    create.style = LONG(m_lTwhStyle);
    // Text set before init becomes the engine's starting content.
    create.lpszName = m_sText.GetData();
    m_pTwh = CreateHost(this, &create);
    // If no host can be made, no filter is added and every later Tx call returns S_FALSE.
    if (!m_pTwh) return;
    m_pTwh->SetTransparent(true);
    LRESULT result = 0;
    TxSendMessage(EM_SETLANGOPTIONS, 0, 0, &result);
    // The engine reports no change at all unless asked to.
    TxSendMessage(EM_SETEVENTMASK, 0, ENM_CHANGE, &result);
    m_pTwh->SetActive();
    if (m_pManager) m_bFilterAdded = m_pManager->AddMessageFilter(this);
    // The tip shows only when enabled; a disabled control gets the disabled text colour instead.
    if (IsEnabled()) ShowTip();
    else m_pTwh->SetColor(m_pManager ? m_pManager->DisabledTextColor() : 0);
}

void CRichEditUI::DoEvent(UIEvent& event) {
    // With mouse input off, mouse events go to the parent, so clicks pass through this control.
    if (!IsMouseEnabled() && IsMouseEventType(event.type)) {
        if (m_pParent) m_pParent->DoEvent(event);
        else CControlUI::DoEvent(event);
        return;
    }
    switch (event.type) {
    case EventSetCursor:
        if (IsEnabled() && m_pTwh && m_pTwh->DoSetCursor(nullptr, event.point)) return;
        break;
    case EventMouseMove:
    case EventButtonDown:
    case EventButtonUp:
    case EventDoubleClick:
        // FilterMessage gives the mouse window messages straight to the engine, so these events
        // are dropped here.
        return;
    case EventMouseLeave:
    case EventMouseEnter:
        FollowHover(m_uButtonState, event);
        return;
    case EventScrollWheel:
        // Ctrl+wheel is the only wheel FilterMessage gives the engine, so it stops here; the plain
        // wheel goes on to the container's scrolling.
        if (event.keyState & KeyStateControl) return;
        break;
    case EventKillFocus: {
        if (m_pTwh) {
            m_pTwh->SetActive();
            // Focus out brings the tip back when the text is empty. On focus in, HideTip runs
            // before WM_SETFOCUS, so the engine gains focus with the tip already gone.
            ShowTip();
            LRESULT result = 0;
            TxSendMessage(WM_KILLFOCUS, 0, 0, &result);
        }
        m_bFocused = false;
        Invalidate();
        return;
    }
    case EventSetFocus: {
        if (m_pTwh) {
            m_pTwh->SetActive();
            HideTip();
            LRESULT result = 0;
            TxSendMessage(WM_SETFOCUS, 0, 0, &result);
        }
        m_bFocused = true;
        Invalidate();
        return;
    }
    case EventTimer:
        if (m_pTwh) {
            LRESULT result = 0;
            // After the engine, the timer also goes on to the container.
            TxSendMessage(WM_TIMER, event.wParam, event.lParam, &result);
        }
        break;
    default:
        // Key input reaches the engine through FilterMessage, so key events are dropped on this
        // path.
        if (event.type >= EventKeyDown && event.type <= EventSysKey) return;
        break;
    }
    CContainerUI::DoEvent(event);
}

void CRichEditUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"vscrollbar") == 0) {
        // Style bits only accumulate: a "false" value does not clear a bit set earlier. Here
        // m_lTwhStyle is read only in DoInit, so changes after init do not reach the created host.
        if (wcscmp(value, L"true") == 0) m_lTwhStyle |= ES_DISABLENOSCROLL | WS_VSCROLL;
    } else if (wcscmp(name, L"autovscroll") == 0) {
        if (wcscmp(value, L"true") == 0) m_lTwhStyle |= ES_AUTOVSCROLL;
    } else if (wcscmp(name, L"hscrollbar") == 0) {
        if (wcscmp(value, L"true") == 0) m_lTwhStyle |= ES_DISABLENOSCROLL | WS_HSCROLL;
    } else if (wcscmp(name, L"autohscroll") == 0) {
        if (wcscmp(value, L"true") == 0) m_lTwhStyle |= ES_AUTOHSCROLL;
    } else if (wcscmp(name, L"wanttab") == 0) {
        m_bWantTab = wcscmp(value, L"true") == 0;
    } else if (wcscmp(name, L"wantreturn") == 0) {
        m_bWantReturn = wcscmp(value, L"true") == 0;
    } else if (wcscmp(name, L"wantctrlreturn") == 0) {
        m_bWantCtrlReturn = wcscmp(value, L"true") == 0;
    } else if (wcscmp(name, L"rich") == 0) {
        SetRich(wcscmp(value, L"true") == 0);
    } else if (wcscmp(name, L"multiline") == 0) {
        // Reversed sense: only "false" changes anything, by clearing the bit.
        if (wcscmp(value, L"false") == 0) m_lTwhStyle &= ~DWORD(ES_MULTILINE);
    } else if (wcscmp(name, L"readonly") == 0) {
        if (wcscmp(value, L"true") == 0) {
            m_lTwhStyle |= ES_READONLY;
            m_bReadOnly = true;
        }
    } else if (wcscmp(name, L"password") == 0) {
        if (wcscmp(value, L"true") == 0) m_lTwhStyle |= ES_PASSWORD;
    } else if (wcscmp(name, L"align") == 0) {
        // Each word found is applied in the order left, center, right, so "left right" ends
        // right-aligned.
        if (wcsstr(value, L"left")) m_lTwhStyle &= ~DWORD(ES_CENTER | ES_RIGHT);
        if (wcsstr(value, L"center")) {
            m_lTwhStyle &= ~DWORD(ES_RIGHT);
            m_lTwhStyle |= ES_CENTER;
        }
        if (wcsstr(value, L"right")) {
            m_lTwhStyle &= ~DWORD(ES_CENTER);
            m_lTwhStyle |= ES_RIGHT;
        }
    } else if (wcscmp(name, L"font") == 0) {
        SetFont(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"textcolor") == 0) {
        while (*value && *value <= L' ') ++value;
        if (*value == L'#') ++value;
        SetTextColor(DWORD(wcstoul(value, nullptr, 16)));
    } else if (wcscmp(name, L"maxchar") == 0) {
        SetMaxChar(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"normalimage") == 0) {
        m_sNormalImage = value;
        Invalidate();
    } else if (wcscmp(name, L"hotimage") == 0) {
        m_sHotImage = value;
        Invalidate();
    } else if (wcscmp(name, L"focusedimage") == 0) {
        m_sFocusedImage = value;
        Invalidate();
    } else if (wcscmp(name, L"disabledimage") == 0) {
        m_sDisabledImage = value;
        Invalidate();
    } else if (wcscmp(name, L"textpadding") == 0) {
        m_rcTextPadding = ParseRectValue(value);
        Invalidate();
    } else if (wcscmp(name, L"tipvalue") == 0) {
        m_sTipValue = value;
    } else if (wcscmp(name, L"tipvaluecolor") == 0) {
        // Unlike textcolor, no whitespace is skipped before the '#'.
        if (*value == L'#') ++value;
        m_dwTipValueColor = DWORD(wcstoul(value, nullptr, 16));
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

// Uses the plain control's size, not the container's.
SIZE CRichEditUI::EstimateSize(SIZE available) { return CControlUI::EstimateSize(available); }

LONG CRichEditUI::NaturalHeight(int width) {
    if (!m_pTwh || !m_pTwh->GetTextServices()) return 0;
    // The engine fits to content at the given width and writes the height into h; the result is 0
    // without an engine.
    SIZEL extent = {-1, -1};
    LONG w = width, h = 0;
    m_pTwh->GetTextServices()->TxGetNaturalSize(DVASPECT_CONTENT, m_pManager ? m_pManager->PaintDc() : nullptr,
                                                nullptr, nullptr, TXTNS_FITTOCONTENT, &extent, &w, &h);
    return h;
}

void CRichEditUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    rc = m_rcItem;
    rc.left += m_rcInset.left;
    rc.top += m_rcInset.top;
    rc.right -= m_rcInset.right;
    rc.bottom -= m_rcInset.bottom;
    const bool vbar = m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible();
    const bool hbar = m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible();
    // Space for visible bars is taken off the right and bottom before the text rect is set.
    if (vbar) rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (hbar) rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();

    if (m_pTwh) {
        RECT text = rc;
        text.left += m_rcTextPadding.left;
        text.right -= m_rcTextPadding.right;
        text.top += m_rcTextPadding.top;
        text.bottom -= m_rcTextPadding.bottom;
        m_pTwh->SetClientRect(text);
        // Automatic vertical bar: checked while the bar is hidden or after this code showed it.
        // m_bVScrollBarFixing marks a bar shown here, so only that bar is hidden again; a bar made
        // visible elsewhere is left alone. Example: a text box 100 high with content 150 shows the
        // bar, and content that later needs 80 hides it.
        if (m_pVerticalScrollBar && (!m_pVerticalScrollBar->IsVisible() || m_bVScrollBarFixing)) {
            LONG height = NaturalHeight(text.right - text.left + m_pVerticalScrollBar->GetFixedWidth());
            if (text.bottom - text.top < height) {
                if (!m_pVerticalScrollBar->IsVisible()) {
                    // A newly shown bar starts at the top.
                    m_pVerticalScrollBar->SetScrollPos(0);
                    m_pVerticalScrollBar->SetVisible(true);
                }
                m_bVScrollBarFixing = true;
            } else if (m_bVScrollBarFixing) {
                m_pVerticalScrollBar->SetVisible(false);
                m_bVScrollBarFixing = false;
            }
        }
    }

    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        // The bar sits just right of the text area, in the strip taken off above.
        RECT bar = {rc.right, rc.top, rc.right + m_pVerticalScrollBar->GetFixedWidth(), rc.bottom};
        m_pVerticalScrollBar->SetPos(bar);
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        RECT bar = {rc.left, rc.bottom, rc.right, rc.bottom + m_pHorizontalScrollBar->GetFixedHeight()};
        m_pHorizontalScrollBar->SetPos(bar);
    }

    if (m_items.IsEmpty()) return;
    SIZE available = {rc.right - rc.left, rc.bottom - rc.top};
    // With a horizontal bar, children get the whole scrollable width and are offset by the bar's
    // position.
    if (hbar) available.cx += m_pHorizontalScrollBar->GetScrollRange();
    const int needed =
        PlaceRow(this, m_items, rc, available, m_iChildPadding, hbar ? m_pHorizontalScrollBar->GetScrollPos() : 0);
    FitHorizontalScrollBar(rc, needed);
}

void CRichEditUI::DoPaint(HDC hdc, const RECT& paint) {
    RECT rcPaint;
    if (!IntersectRect(&rcPaint, &paint, &m_rcItem)) return;
    ClipScope clip;
    ClipScope::ClipToRect(hdc, rcPaint, clip);
    CControlUI::DoPaint(hdc, paint);
    if (m_pTwh && m_pTwh->GetTextServices()) {
        RECT client;
        m_pTwh->GetControlRect(&client);
        RECTL bounds = {client.left, client.top, client.right, client.bottom};
        RECT update = paint;
        {
            // The engine draws whole lines: a line the scroll position cuts
            // would reach over the padding and the border.
            RECT textPaint;
            if (!IntersectRect(&textPaint, &rcPaint, &client)) SetRectEmpty(&textPaint);
            ClipScope textClip;
            ClipScope::ClipToRect(hdc, textPaint, textClip);
            // update is the caller's whole paint rect; the clip set above limits what reaches the
            // DC.
            m_pTwh->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, hdc, nullptr, &bounds, nullptr,
                                              &update, nullptr, 0, TXTVIEW_ACTIVE);
        }
        if (m_bVScrollBarFixing && m_pVerticalScrollBar) {
            LONG height = NaturalHeight(client.right - client.left + m_pVerticalScrollBar->GetFixedWidth());
            // A bar this code showed whose content now fits asks for an update, so a later SetPos
            // can hide it.
            if (height <= client.bottom - client.top) NeedUpdate();
        }
    }
    PaintItems(hdc, paint, rcPaint);
}

void CRichEditUI::PaintStatusImage(HDC hdc) {
    // The focus and disabled bits are refreshed from live state on each paint; the hot bit comes
    // from FollowHover.
    if (IsFocused()) m_uButtonState |= StateFocused;
    else m_uButtonState &= ~StateFocused;
    if (!IsEnabled()) m_uButtonState |= StateDisabled;
    else m_uButtonState &= ~StateDisabled;
    UiString* image = nullptr;
    // Priority: disabled, then focused, then hot, then the normal image.
    if (m_uButtonState & StateDisabled) image = &m_sDisabledImage;
    else if (m_uButtonState & StateFocused) image = &m_sFocusedImage;
    else if (m_uButtonState & StateHot) image = &m_sHotImage;
    if (image && !image->IsEmpty()) {
        if (DrawImage(hdc, *image)) return;
        // A state image that fails to draw is emptied so later paints skip it, and the normal
        // image is drawn instead; the normal image gets the same treatment.
        image->Empty();
    }
    if (!m_sNormalImage.IsEmpty() && !DrawImage(hdc, m_sNormalImage)) m_sNormalImage.Empty();
}

// DoPaint has the engine draw the text, so this draws nothing.
void CRichEditUI::PaintText(HDC) {}

void CRichEditUI::SetScrollPos(SIZE pos) {
    LRESULT result = 0;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        const int before = m_pVerticalScrollBar->GetScrollPos();
        m_pVerticalScrollBar->SetScrollPos(pos.cy);
        const int after = m_pVerticalScrollBar->GetScrollPos();
        if (after != before) {
            // The engine is told the thumb position only when the bar actually moved.
            TxSendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, after), 0, &result);
            // A plain-text engine may refuse to move down; the bar then
            // goes back to where the text really is.
            if (!m_bRich && after > before && m_pVerticalScrollBar->GetScrollPos() <= before)
                m_pVerticalScrollBar->SetScrollPos(before);
        }
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        const int before = m_pHorizontalScrollBar->GetScrollPos();
        m_pHorizontalScrollBar->SetScrollPos(pos.cx);
        const int after = m_pHorizontalScrollBar->GetScrollPos();
        if (after != before) TxSendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, after), 0, &result);
    }
}

void CRichEditUI::ScrollBy(UINT message, WPARAM code) {
    LRESULT result = 0;
    TxSendMessage(message, code, 0, &result);
}

void CRichEditUI::LineUp() { ScrollBy(WM_VSCROLL, SB_LINEUP); }
void CRichEditUI::LineDown() {
    const int before = m_pVerticalScrollBar ? m_pVerticalScrollBar->GetScrollPos() : 0;
    ScrollBy(WM_VSCROLL, SB_LINEDOWN);
    // Same test as in SetScrollPos for a plain-text engine, but here the bar is pushed to the end
    // of its range instead of held back.
    if (!m_bRich && m_pVerticalScrollBar && m_pVerticalScrollBar->GetScrollPos() <= before)
        m_pVerticalScrollBar->SetScrollPos(m_pVerticalScrollBar->GetScrollRange());
}
void CRichEditUI::PageUp() { ScrollBy(WM_VSCROLL, SB_PAGEUP); }
void CRichEditUI::PageDown() { ScrollBy(WM_VSCROLL, SB_PAGEDOWN); }
void CRichEditUI::HomeUp() { ScrollBy(WM_VSCROLL, SB_TOP); }
void CRichEditUI::EndDown() { ScrollBy(WM_VSCROLL, SB_BOTTOM); }
void CRichEditUI::LineLeft() { ScrollBy(WM_HSCROLL, SB_LINELEFT); }
void CRichEditUI::LineRight() { ScrollBy(WM_HSCROLL, SB_LINERIGHT); }
void CRichEditUI::PageLeft() { ScrollBy(WM_HSCROLL, SB_PAGELEFT); }
void CRichEditUI::PageRight() { ScrollBy(WM_HSCROLL, SB_PAGERIGHT); }
void CRichEditUI::HomeLeft() { ScrollBy(WM_HSCROLL, SB_LEFT); }
void CRichEditUI::EndRight() { ScrollBy(WM_HSCROLL, SB_RIGHT); }

// Returns 0 and leaves handled alone for anything the control does not take; otherwise it returns
// the engine's result, with handled set at the end.
LRESULT CRichEditUI::FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (!IsVisible() || !IsEnabled() || !m_pTwh || !m_pManager) return 0;
    if (!IsMouseEnabled() && IsMouseMessage(message)) return 0;
    HWND window = m_pManager->GetWindowHandle();
    // Only Ctrl+wheel goes to the engine; the plain wheel is left to the event path.
    if (message == WM_MOUSEWHEEL && !(LOWORD(wParam) & MK_CONTROL)) return 0;
    // IME composition is not passed on: the composition window is moved to the caret and the
    // message is left for other handlers.
    if (message == WM_IME_COMPOSITION) {
        HIMC context = ImmGetContext(window);
        if (context) {
            POINT caret = {0, 0};
            GetCaretPos(&caret);
            COMPOSITIONFORM form = {};
            form.dwStyle = CFS_POINT;
            form.ptCurrentPos = caret;
            ImmSetCompositionWindow(context, &form);
            ImmReleaseContext(window, context);
        }
        return 0;
    }
    bool give = true;
    if (IsMouseMessage(message) || message == WM_SETCURSOR) {
        const bool captured = m_pTwh->IsCaptured();
        // Uncaptured button messages go to the engine only when this control is the one at the
        // point.
        if (!captured && message >= WM_LBUTTONDOWN && message <= WM_RBUTTONUP) {
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (m_pManager->ControlAtPoint(pt) != this) return 0;
        }
        if (!captured) {
            POINT pt;
            if (message == WM_SETCURSOR) {
                GetCursorPos(&pt);
                ScreenToClient(window, &pt);
            } else {
                pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                // Wheel coordinates are screen-based, so they are converted like the cursor
                // position.
                if (message == WM_MOUSEWHEEL) ScreenToClient(window, &pt);
            }
            RECT client;
            m_pTwh->GetControlRect(&client);
            // Uncaptured mouse messages must fall inside the engine's rect, and none pass while
            // the manager's window holds the capture.
            if (!PtInRect(&client, pt) || ::GetCapture() == window) return 0;
        }
        if (message == WM_SETCURSOR) {
            // WM_SETCURSOR still goes to the engine, but handled is set to false.
            give = false;
        } else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN) {
            // Presses move focus here before the engine sees them.
            SetFocus();
        }
    } else if (IsKeyMessage(message)) {
        // Keys reach the engine only while this control has focus.
        if (!IsFocused()) return 0;
    } else if (message == WM_CONTEXTMENU) {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(window, &pt);
        if (m_pManager->ControlAtPoint(pt) != this) return 0;
    } else if (message == WM_HELP) {
        give = false;
    } else {
        return 0;
    }
    LRESULT result = 0;
    HRESULT hr = TxSendMessage(message, wParam, lParam, &result);
    // Handled follows give: it is set on S_OK, for keys, or for mouse messages during an engine
    // capture. So WM_SETCURSOR and WM_HELP are reported unhandled even when the engine took them.
    // Example: a Return turned into a "return" notification comes back S_OK and is handled.
    if (hr == S_OK || IsKeyMessage(message) || message == WM_IME_CHAR ||
        (IsMouseMessage(message) && m_pTwh && m_pTwh->IsCaptured()))
        handled = give;
    return result;
}

}  // namespace SkinUI
