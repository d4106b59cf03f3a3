/*
 * Implements a clickable label that keeps its pressed, hot, focused and disabled state as bits in
 * m_uButtonState and paints a state image and a text colour from them. A mouse press and release
 * inside the rect in DoEvent, or Space or Enter when keyboard input is enabled, reaches Activate.
 * Activate sends "click" and then may select a page of a named tab layout through BindTab. Layout
 * attributes fill the image strings and colours. RefreshState recomputes the focused and disabled
 * bits at the start of each paint step, so images and text follow the control's current flags.
 */
#include "button_ui.h"
#include "paint_manager.h"
#include "notify_record.h"
#include "render_kit.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

CButtonUI::CButtonUI() { m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE; }

const wchar_t* CButtonUI::GetClass() const { return L"ButtonUI"; }

void* CButtonUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"Button") == 0) return this;
    return CLabelUI::GetInterface(name);
}

UINT CButtonUI::GetControlFlags() const {
    // Only a keyboard-enabled button is a tab stop, and only an enabled one asks for the cursor,
    // which DoEvent answers with the hand.
    return (IsKeyboardEnabled() ? ControlFlagTabStop : 0) | (IsEnabled() ? ControlFlagSetCursor : 0);
}

bool CButtonUI::NotifyAndCheckAlive(const wchar_t* type) {
    // Without a manager there is no one to notify, so the button counts as still alive.
    if (!m_pManager) return true;
    NotifyRecord record;
    record.sender = this;
    record.type = type;
    m_pManager->SendNotifyRecord(record);
    // A listener that deletes the sender makes the manager clear it in the
    // record being delivered.
    return record.sender != nullptr;
}

bool CButtonUI::Click() {
    // Without a manager nothing is sent and no tab is bound.
    if (!m_pManager) return true;
    if (!NotifyAndCheckAlive(L"click")) return false;
    // -1 makes BindTab use the index from the bindtabindex attribute.
    BindTab(-1);
    return true;
}

bool CButtonUI::Activate() {
    // When the base class refuses activation, no click is sent.
    if (!CControlUI::Activate()) return false;
    Click();
    return true;
}

void CButtonUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    // Dropping every state bit keeps a disabled button from painting as hot or pushed.
    if (!IsEnabled()) m_uButtonState = 0;
}

void CButtonUI::DoEvent(UIEvent& event) {
    if (PassOnWhenMouseDisabled(event)) return;
    switch (event.type) {
    case EventSetFocus:
    case EventKillFocus:
        Invalidate();
        break;
    case EventKeyDown:
        // Space or Enter acts as a full click; other keys go on to the label.
        if (IsKeyboardEnabled() && (event.keyChar == VK_SPACE || event.keyChar == VK_RETURN)) {
            Activate();
            return;
        }
        break;
    case EventButtonDown:
    case EventDoubleClick:
        // Capture starts only for a press inside the rect on an enabled button, and the event
        // never reaches the label either way.
        if (PtInRect(&m_rcItem, event.point) && IsEnabled()) {
            m_uButtonState |= StateCaptured | StatePushed;
            Invalidate();
        }
        return;
    case EventMouseMove:
        if (m_uButtonState & StateCaptured) {
            // While captured, dragging out of the rect shows the button raised and dragging back
            // shows it pushed, so a release outside cancels the click.
            if (PtInRect(&m_rcItem, event.point)) m_uButtonState |= StatePushed;
            else m_uButtonState &= ~StatePushed;
            Invalidate();
        }
        return;
    case EventButtonUp:
        if (m_uButtonState & StateCaptured) {
            // Released first: the click may delete the button.
            const bool inside = PtInRect(&m_rcItem, event.point) != FALSE;
            m_uButtonState &= ~(StateCaptured | StatePushed);
            Invalidate();
            if (inside) Activate();
        }
        return;
    case EventContextMenu:
        if (IsContextMenuUsed() && m_pManager)
            m_pManager->SendNotification(this, L"menu", event.wParam, event.lParam);
        return;
    case EventMouseEnter:
    case EventMouseLeave:
        // Hover bits are updated here, and the event still goes on to the label below, as focus
        // changes do.
        FollowHover(m_uButtonState, event);
        break;
    case EventSetCursor:
        ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return;
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

void CButtonUI::BindTab(int index) {
    // Nothing happens without a layout name or a manager, or when both the argument and the bound
    // index are negative. Example: with m_iBindTabIndex 2, index -1 selects item 2, while index 5
    // selects item 5.
    if (m_sBindTabLayoutName.IsEmpty() || (m_iBindTabIndex < 0 && index < 0) || !m_pManager) return;
    CControlUI* tab = m_pManager->FindControl(m_sBindTabLayoutName);
    if (!tab) return;
    // The control found under that name must answer "ITabSelect"; any other control is left alone.
    ITabSelectUI* selector = static_cast<ITabSelectUI*>(tab->GetInterface(L"ITabSelect"));
    if (selector) selector->SelectItem(index >= 0 ? index : m_iBindTabIndex);
}

void CButtonUI::SetNormalImage(const wchar_t* image) {
    m_sNormalImage = image;
    Invalidate();
}
void CButtonUI::SetHotImage(const wchar_t* image) {
    m_sHotImage = image;
    Invalidate();
}
void CButtonUI::SetHotForeImage(const wchar_t* image) {
    m_sHotForeImage = image;
    Invalidate();
}
void CButtonUI::SetPushedImage(const wchar_t* image) {
    m_sPushedImage = image;
    Invalidate();
}
void CButtonUI::SetFocusedImage(const wchar_t* image) {
    m_sFocusedImage = image;
    Invalidate();
}
void CButtonUI::SetDisabledImage(const wchar_t* image) {
    m_sDisabledImage = image;
    Invalidate();
}
void CButtonUI::SetForeImage(const wchar_t* image) {
    m_sForeImage = image;
    Invalidate();
}

void CButtonUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"normalimage") == 0) SetNormalImage(value);
    else if (wcscmp(name, L"hotimage") == 0) SetHotImage(value);
    else if (wcscmp(name, L"pushedimage") == 0) SetPushedImage(value);
    else if (wcscmp(name, L"focusedimage") == 0) SetFocusedImage(value);
    else if (wcscmp(name, L"disabledimage") == 0) SetDisabledImage(value);
    else if (wcscmp(name, L"hotforeimage") == 0) SetHotForeImage(value);
    else if (wcscmp(name, L"foreimage") == 0) SetForeImage(value);
    else if (wcscmp(name, L"bindtabindex") == 0) {
        // Negative values are ignored, so the binding stays as it was; text that is not a number
        // parses as 0.
        int index = int(wcstol(value, nullptr, 10));
        if (index >= 0) m_iBindTabIndex = index;
    } else if (wcscmp(name, L"bindtablayoutname") == 0) {
        m_sBindTabLayoutName = value;
    } else if (wcscmp(name, L"hotbkcolor") == 0) {
        SetHotBkColor(ParseColorValue(value));
    } else if (wcscmp(name, L"hottextcolor") == 0) {
        SetHotTextColor(ParseColorValue(value));
    } else if (wcscmp(name, L"pushedtextcolor") == 0) {
        SetPushedTextColor(ParseColorValue(value));
    } else if (wcscmp(name, L"focusedtextcolor") == 0) {
        SetFocusedTextColor(ParseColorValue(value));
    } else if (wcscmp(name, L"multiline") == 0) {
        // True swaps single-line layout for word wrapping; false restores single-line.
        if (ParseBoolValue(value)) {
            m_uTextStyle &= ~DT_SINGLELINE;
            m_uTextStyle |= DT_WORDBREAK;
        } else {
            m_uTextStyle &= ~DT_WORDBREAK;
            m_uTextStyle |= DT_SINGLELINE;
        }
    } else {
        // Names the button does not know go to the label.
        CLabelUI::SetAttribute(name, value);
    }
}

SIZE CButtonUI::EstimateSize(SIZE available) {
    // A fixed height uses the base rule; otherwise the width is the fixed width, possibly 0, and
    // the height is the font height plus 8. Example: a 16-pixel font gives 24.
    if (m_cyFixed != 0) return CControlUI::EstimateSize(available);
    SIZE s = {m_cxFixed, m_pManager ? m_pManager->FontRecord(m_iFont)->tm.tmHeight + 8 : 8};
    return s;
}

void CButtonUI::RefreshState() {
    if (IsFocused()) m_uButtonState |= StateFocused;
    else m_uButtonState &= ~StateFocused;
    if (!IsEnabled()) m_uButtonState |= StateDisabled;
    else m_uButtonState &= ~StateDisabled;
}

void CButtonUI::PaintButtonImages(HDC hdc) {
    // Draws the state's own foreground image, or the general foreground image when that one is
    // empty.
    auto drawFore = [&](const UiString& preferred) {
        if (!preferred.IsEmpty()) DrawImage(hdc, preferred);
        else if (!m_sForeImage.IsEmpty()) DrawImage(hdc, m_sForeImage);
    };
    // States are tried in the order disabled, pushed, hot, focused; a state without its image
    // falls through to the next, ending at the normal image.
    if ((m_uButtonState & StateDisabled) && !m_sDisabledImage.IsEmpty()) {
        DrawImage(hdc, m_sDisabledImage);
        drawFore(UiString());
        return;
    }
    if ((m_uButtonState & StatePushed) && !m_sPushedImage.IsEmpty()) {
        DrawImage(hdc, m_sPushedImage);
        drawFore(m_sPushedForeImage);
        return;
    }
    if (m_uButtonState & StateHot) {
        if (!m_sHotImage.IsEmpty()) {
            DrawImage(hdc, m_sHotImage);
            drawFore(m_sHotForeImage);
            return;
        }
        // A hot button with no hot image but a hot background colour fills the paint rect with
        // that colour and draws neither the normal nor a foreground image.
        if (m_dwHotBkColor != 0) {
            CRenderKit::FillColor(hdc, m_rcPaint, AdjustColor(m_dwHotBkColor));
            return;
        }
    }
    if ((m_uButtonState & StateFocused) && !m_sFocusedImage.IsEmpty()) {
        DrawImage(hdc, m_sFocusedImage);
        drawFore(UiString());
        return;
    }
    if (!m_sNormalImage.IsEmpty()) DrawImage(hdc, m_sNormalImage);
    drawFore(UiString());
}

void CButtonUI::PaintStatusImage(HDC hdc) {
    // The state bits are refreshed here and in PaintText, so either paint step sees the current
    // focus and enable flags.
    RefreshState();
    PaintButtonImages(hdc);
}

void CButtonUI::PaintText(HDC hdc) {
    RefreshState();
    FillTextColors();
    if (m_sText.IsEmpty()) return;
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.right -= m_rcTextPadding.right;
    rc.top += m_rcTextPadding.top;
    rc.bottom -= m_rcTextPadding.bottom;
    // A zero state colour counts as unset; pushed beats hot, and hot beats focused, over the
    // normal or disabled colour.
    DWORD color = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    if ((m_uButtonState & StatePushed) && m_dwPushedTextColor) color = m_dwPushedTextColor;
    else if ((m_uButtonState & StateHot) && m_dwHotTextColor) color = m_dwHotTextColor;
    else if ((m_uButtonState & StateFocused) && m_dwFocusedTextColor) color = m_dwFocusedTextColor;
    // With the markup flag the text is drawn as markup, otherwise as plain text in the button's
    // font; both use the same colour and style.
    if (m_bShowHtml) {
        int links = 0;
        DrawMarkupText(hdc, m_pManager, rc, m_sText, color, nullptr, nullptr, links, m_uTextStyle);
    } else {
        CRenderKit::DrawPlainText(hdc, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle);
    }
}

}  // namespace SkinUI
