#include "vertical_layout_ui.h"
#include "paint_manager.h"
#include "render_kit.h"
#include "scroll_bar_ui.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

CVerticalLayoutUI::CVerticalLayoutUI() {}

const wchar_t* CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }

void* CVerticalLayoutUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"VerticalLayout") == 0) return this;
    return CContainerUI::GetInterface(name);
}

UINT CVerticalLayoutUI::GetControlFlags() const {
    return (IsEnabled() && m_iSepHeight != 0) ? ControlFlagSetCursor : 0;
}

void CVerticalLayoutUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    rc = m_rcItem;
    const bool vbar = m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible();
    const bool hbar = m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible();
    RECT inner = {rc.left + m_rcInset.left, rc.top + m_rcInset.top, rc.right - m_rcInset.right,
                  rc.bottom - m_rcInset.bottom};
    if (vbar) inner.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (hbar) inner.bottom -= m_pHorizontalScrollBar->GetFixedHeight();

    int required = 0;
    if (!m_items.IsEmpty()) {
        SIZE available = {inner.right - inner.left, inner.bottom - inner.top};
        if (hbar) available.cx += m_pHorizontalScrollBar->GetScrollRange();
        int adjustable = 0, fixedTotal = 0, counted = 0;
        for (int i = 0; i < m_items.GetSize(); ++i) {
            CControlUI* c = static_cast<CControlUI*>(m_items[i]);
            if (!c->IsVisible() || c->IsFloat()) continue;
            SIZE sz = c->EstimateSize(available);
            UiRect pad = c->GetPadding();
            if (sz.cy == 0) {
                ++adjustable;
            } else {
                if (sz.cy < c->GetMinHeight()) sz.cy = c->GetMinHeight();
                if (sz.cy > c->GetMaxHeight()) sz.cy = c->GetMaxHeight();
                fixedTotal += sz.cy;
            }
            fixedTotal += pad.top + pad.bottom;
            ++counted;
        }
        if (counted > 0) fixedTotal += m_iChildPadding * (counted - 1);
        int expand = 0;
        if (adjustable > 0) {
            expand = (available.cy - fixedTotal) / adjustable;
            if (expand < 0) expand = 0;
        }
        int y = rc.top + m_rcInset.top;
        if (vbar) y -= m_pVerticalScrollBar->GetScrollPos();
        int x = inner.left;
        if (hbar) x -= m_pHorizontalScrollBar->GetScrollPos();
        int remaining = available.cy;
        int needed = 0;
        for (int i = 0; i < m_items.GetSize(); ++i) {
            CControlUI* c = static_cast<CControlUI*>(m_items[i]);
            if (!c->IsVisible()) continue;
            if (c->IsFloat()) {
                SetFloatPos(i);
                continue;
            }
            UiRect pad = c->GetPadding();
            remaining -= pad.top;
            SIZE sz = c->EstimateSize({available.cx, remaining});
            int height = sz.cy == 0 ? expand : sz.cy;
            if (height < c->GetMinHeight()) height = c->GetMinHeight();
            if (height > c->GetMaxHeight()) height = c->GetMaxHeight();
            int width = c->GetFixedWidth();
            if (width == 0) width = available.cx - pad.left - pad.right;
            if (width < 0) width = 0;
            if (width < c->GetMinWidth()) width = c->GetMinWidth();
            if (width > c->GetMaxWidth()) width = c->GetMaxWidth();
            RECT pos = {x + pad.left, y + pad.top, x + pad.left + width, y + pad.top + height};
            c->SetPos(pos);
            y += pad.top + height + pad.bottom + m_iChildPadding;
            remaining -= height + m_iChildPadding + pad.bottom;
            needed += pad.top + height + pad.bottom;
        }
        required = needed + (counted > 0 ? m_iChildPadding * (counted - 1) : 0);
    }
    RECT area = inner;
    area.top = rc.top + m_rcInset.top;
    ProcessScrollBar(area, 0, required);
}

void CVerticalLayoutUI::SetSepImmMode(bool immediate) {
    if (m_bImmMode == immediate) return;
    if ((m_uButtonState & StateCaptured) && immediate && m_pManager) m_pManager->RemovePostPaint(this);
    m_bImmMode = immediate;
}

void CVerticalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"sepheight") == 0) SetSepHeight(int(wcstol(value, nullptr, 10)));
    else if (wcscmp(name, L"sepimm") == 0) SetSepImmMode(ParseBoolValue(value));
    else CContainerUI::SetAttribute(name, value);
}

UiRect CVerticalLayoutUI::GetThumbRect(bool useNew) const {
    const UiRect& r = useNew ? m_rcNewPos : m_rcItem;
    if (m_iSepHeight > 0) {
        int top = r.bottom - m_iSepHeight;
        if (top < r.top) top = r.top;
        return UiRect(r.left, top, r.right, r.bottom);
    }
    if (m_iSepHeight < 0) {
        int bottom = r.top - m_iSepHeight;
        if (bottom > r.bottom) bottom = r.bottom;
        return UiRect(r.left, r.top, r.right, bottom);
    }
    return UiRect();
}

void CVerticalLayoutUI::DoEvent(UIEvent& event) {
    if (m_iSepHeight != 0) {
        if (event.type == EventButtonDown && IsEnabled()) {
            UiRect band = GetThumbRect(false);
            if (PtInRect(&band, event.point)) {
                m_uButtonState |= StateCaptured;
                m_ptLastMouse = event.point;
                m_rcNewPos = m_rcItem;
                if (!m_bImmMode && m_pManager) m_pManager->AddPostPaint(this);
                return;
            }
        }
        if (event.type == EventButtonUp && (m_uButtonState & StateCaptured)) {
            m_uButtonState &= ~StateCaptured;
            m_rcItem = m_rcNewPos;
            if (!m_bImmMode && m_pManager) m_pManager->RemovePostPaint(this);
            NeedParentUpdate();
            return;
        }
        if (event.type == EventMouseMove && (m_uButtonState & StateCaptured)) {
            int d = event.point.y - m_ptLastMouse.y;
            m_ptLastMouse = event.point;
            UiRect r = m_rcNewPos;
            if (m_iSepHeight >= 0) {
                if (d > 0 && event.point.y < r.bottom - m_iSepHeight) return;
                if (d < 0 && event.point.y > r.bottom) return;
                int before = r.GetHeight();
                r.bottom += d;
                if (r.bottom - r.top <= GetMinHeight()) {
                    if (before <= GetMinHeight()) return;
                    r.bottom = r.top + GetMinHeight();
                }
                if (r.bottom - r.top >= GetMaxHeight()) {
                    if (before >= GetMaxHeight()) return;
                    r.bottom = r.top + GetMaxHeight();
                }
            } else {
                if (d > 0 && event.point.y < r.top) return;
                if (d < 0 && event.point.y > r.top - m_iSepHeight) return;
                int before = r.GetHeight();
                r.top += d;
                if (r.bottom - r.top <= GetMinHeight()) {
                    if (before <= GetMinHeight()) return;
                    r.top = r.bottom - GetMinHeight();
                }
                if (r.bottom - r.top >= GetMaxHeight()) {
                    if (before >= GetMaxHeight()) return;
                    r.top = r.bottom - GetMaxHeight();
                }
            }
            UiRect oldBand = GetThumbRect(true);
            m_rcNewPos = r;
            m_cyFixed = m_rcNewPos.GetHeight();
            if (m_bImmMode) {
                m_rcItem = m_rcNewPos;
                NeedParentUpdate();
            } else {
                UiRect invalid = GetThumbRect(true);
                invalid.Union(oldBand);
                invalid.Union(GetThumbRect(false));
                if (m_pManager) m_pManager->InvalidateArea(invalid);
            }
            return;
        }
        if (event.type == EventSetCursor && IsEnabled()) {
            UiRect band = GetThumbRect(false);
            if (PtInRect(&band, event.point)) {
                ::SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
                return;
            }
        }
    }
    CContainerUI::DoEvent(event);
}

void CVerticalLayoutUI::DoPostPaint(HDC hdc, const RECT&) {
    if ((m_uButtonState & StateCaptured) && !m_bImmMode) CRenderKit::FillColor(hdc, GetThumbRect(true), 0xAA000000);
}

}  // namespace SkinUI
