#include "list_element_ui.h"
#include "paint_manager.h"
#include "render_kit.h"
#include <cwchar>

namespace SkinUI {

// The element base.

CListElementUI::CListElementUI() {}

const wchar_t* CListElementUI::GetClass() const { return L"ListElementUI"; }

void* CListElementUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"ListItem") == 0) return static_cast<IListItemUI*>(this);
    if (wcscmp(name, L"ListElement") == 0) return static_cast<CListElementUI*>(this);
    return CControlUI::GetInterface(name);
}

UINT CListElementUI::GetControlFlags() const { return 0x04; }

void CListElementUI::SetOwner(CControlUI* owner) {
    m_pOwner = owner ? static_cast<IListOwnerUI*>(owner->GetInterface(L"IListOwner")) : nullptr;
}

bool CListElementUI::Select(bool select) {
    if (!IsEnabled()) return false;
    if (select == m_bSelected) return true;
    m_bSelected = select;
    if (select && m_pOwner) m_pOwner->SelectItem(m_iIndex);
    InvalidateListItem(this);
    return true;
}

bool CListElementUI::Activate() {
    if (!CControlUI::Activate()) return false;
    if (m_pManager) m_pManager->SendNotification(this, L"itemactivate");
    return true;
}

void CListElementUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    if (!IsVisible() && m_bSelected) {
        m_bSelected = false;
        if (m_pOwner) m_pOwner->SelectItem(-1);
    }
}

void CListElementUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    if (!IsEnabled()) m_uButtonState = 0;
}

UINT CListElementUI::PaintState() const {
    UINT state = m_uButtonState & StateHot;
    if (m_bSelected) state |= StateSelected;
    if (!IsEnabled()) state |= StateDisabled;
    return state;
}

bool CListElementUI::PassOnWhenMouseDisabled(UIEvent& event) {
    if (IsMouseEnabled() || !IsMouseEventType(event.type)) return false;
    if (m_pOwner) m_pOwner->DoEvent(event);
    else CListElementUI::DoEvent(event);
    return true;
}

void CListElementUI::DoEvent(UIEvent& event) {
    if (PassOnWhenMouseDisabled(event)) return;
    if (event.type == EventDoubleClick || (event.type == EventKeyDown && event.keyChar == VK_RETURN)) {
        if (IsEnabled()) {
            Activate();
            InvalidateListItem(this);
        }
        return;
    }
    if (m_pOwner) m_pOwner->DoEvent(event);
    else CControlUI::DoEvent(event);
}

void CListElementUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // Any value selects: the attribute's presence is what counts.
    if (wcscmp(name, L"selected") == 0) Select(true);
    else CControlUI::SetAttribute(name, value);
}

// The label element.

const wchar_t* CListLabelElementUI::GetClass() const { return L"ListLabelElementUI"; }

void* CListLabelElementUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"ListLabelElement") == 0) return static_cast<CListLabelElementUI*>(this);
    return CListElementUI::GetInterface(name);
}

void CListLabelElementUI::DoEvent(UIEvent& event) {
    if (PassOnWhenMouseDisabled(event)) return;
    switch (event.type) {
    case EventMouseMove:
        return;
    case EventMouseLeave:
        if (m_uButtonState & StateHot) {
            m_uButtonState &= ~StateHot;
            InvalidateListItem(this);
        }
        return;
    case EventMouseEnter:
        if (IsEnabled()) {
            m_uButtonState |= StateHot;
            InvalidateListItem(this);
        }
        return;
    case EventButtonDown:
    case EventRightButtonDown:
        if (IsEnabled()) {
            Select(true);
            InvalidateListItem(this);
        }
        return;
    case EventButtonUp:
        if (IsEnabled() && m_pManager) m_pManager->SendNotification(this, L"itemclick");
        return;
    default:
        break;
    }
    CListElementUI::DoEvent(event);
}

SIZE CListLabelElementUI::EstimateSize(SIZE available) {
    SIZE none = {0, 0};
    if (!m_pOwner) return none;
    ListInfo* info = m_pOwner->GetListInfo();
    SIZE s = {m_cxFixed, m_cyFixed};
    const int textHeight = m_pManager ? m_pManager->FontRecord(info->font)->tm.tmHeight : 0;
    if (s.cy == 0) s.cy = textHeight + info->textPadding.top + info->textPadding.bottom + 8;
    if (s.cx == 0 && m_pManager) {
        RECT rc = {0, 0, 9999, s.cy};
        const UINT style = DT_SINGLELINE | DT_CALCRECT | (info->textStyle & ~(DT_CENTER | DT_RIGHT));
        // Measuring needs a DC even before the window exists.
        HDC dc = m_pManager->PaintDc();
        HDC own = dc ? nullptr : CreateCompatibleDC(nullptr);
        if (info->showHtml) {
            int links = 0;
            DrawMarkupText(dc ? dc : own, m_pManager, rc, m_sText, 0, nullptr, nullptr, links, style);
        } else {
            CRenderKit::DrawPlainText(dc ? dc : own, m_pManager, rc, m_sText, 0, info->font, style);
        }
        if (own) DeleteDC(own);
        s.cx = rc.right - rc.left + info->textPadding.left + info->textPadding.right;
    }
    (void)available;
    return s;
}

void CListLabelElementUI::DoPaint(HDC hdc, const RECT& paint) {
    if (!IntersectRect(&m_rcPaint, &paint, &m_rcItem)) return;
    DrawItemBk(hdc, m_rcItem);
    DrawItemText(hdc, m_rcItem);
}

void CListLabelElementUI::DrawItemBk(HDC hdc, const RECT&) {
    if (!m_pOwner) return;
    DrawListItemBk(this, hdc, m_pOwner->GetListInfo(), m_iIndex, PaintState(), m_sBkImage);
}

void CListLabelElementUI::DrawItemText(HDC hdc, const RECT& rcItem) {
    if (m_sText.IsEmpty() || !m_pOwner) return;
    ListInfo* info = m_pOwner->GetListInfo();
    const DWORD color = ListItemTextColor(info, PaintState());
    RECT rc = rcItem;
    rc.left += info->textPadding.left;
    rc.right -= info->textPadding.right;
    rc.top += info->textPadding.top;
    rc.bottom -= info->textPadding.bottom;
    const UINT style = DT_SINGLELINE | info->textStyle;
    if (info->showHtml) {
        int links = 0;
        DrawMarkupText(hdc, m_pManager, rc, m_sText, color, nullptr, nullptr, links, style);
    } else {
        CRenderKit::DrawPlainText(hdc, m_pManager, rc, m_sText, color, info->font, style);
    }
}

}  // namespace SkinUI
