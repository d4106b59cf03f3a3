#include "horizontal_layout_ui.h"
#include "paint_manager.h"
#include "render_kit.h"
#include "scroll_bar_ui.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

CHorizontalLayoutUI::CHorizontalLayoutUI() {}

const wchar_t* CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayoutUI"; }

void* CHorizontalLayoutUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"HorizontalLayout") == 0) return this;
    return CContainerUI::GetInterface(name);
}

UINT CHorizontalLayoutUI::GetControlFlags() const {
    return (IsEnabled() && m_iSepWidth != 0) ? ControlFlagSetCursor : 0;
}

void CHorizontalLayoutUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    rc = m_rcItem;
    const bool vbar = m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible();
    bool hbar = m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible();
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
            if (sz.cx == 0) {
                ++adjustable;
            } else {
                if (sz.cx < c->GetMinWidth()) sz.cx = c->GetMinWidth();
                if (sz.cx > c->GetMaxWidth()) sz.cx = c->GetMaxWidth();
                fixedTotal += sz.cx;
            }
            fixedTotal += pad.left + pad.right;
            ++counted;
        }
        if (counted > 0) fixedTotal += m_iChildPadding * (counted - 1);
        int expand = 0;
        if (adjustable > 0) {
            expand = (available.cx - fixedTotal) / adjustable;
            if (expand < 0) expand = 0;
        }
        int x = inner.left;
        if (hbar) x -= m_pHorizontalScrollBar->GetScrollPos();
        int remaining = available.cx;
        int needed = 0;
        for (int i = 0; i < m_items.GetSize(); ++i) {
            CControlUI* c = static_cast<CControlUI*>(m_items[i]);
            if (!c->IsVisible()) continue;
            if (c->IsFloat()) {
                SetFloatPos(i);
                continue;
            }
            UiRect pad = c->GetPadding();
            remaining -= pad.left;
            SIZE sz = c->EstimateSize({remaining, available.cy});
            int width = sz.cx == 0 ? expand : sz.cx;
            if (width < c->GetMinWidth()) width = c->GetMinWidth();
            if (width > c->GetMaxWidth()) width = c->GetMaxWidth();
            int height = c->GetFixedHeight();
            if (height == 0) height = (inner.bottom - inner.top) - pad.top - pad.bottom;
            if (height < 0) height = 0;
            if (height < c->GetMinHeight()) height = c->GetMinHeight();
            if (height > c->GetMaxHeight()) height = c->GetMaxHeight();
            RECT pos = {x + pad.left, inner.top + pad.top, x + pad.left + width, inner.top + pad.top + height};
            c->SetPos(pos);
            x += pad.left + width + pad.right + m_iChildPadding;
            remaining -= width + m_iChildPadding + pad.right;
            needed += pad.left + width + pad.right;
        }
        required = needed + (counted > 0 ? m_iChildPadding * (counted - 1) : 0);
    }
    if (m_pHorizontalScrollBar) {
        const int innerWidth = inner.right - inner.left;
        if (innerWidth < required) {
            if (hbar) {
                m_pHorizontalScrollBar->SetScrollRange(required - innerWidth);
            } else {
                m_pHorizontalScrollBar->SetVisible(true);
                m_pHorizontalScrollBar->SetScrollRange(required - innerWidth);
                m_pHorizontalScrollBar->SetScrollPos(0);
                inner.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
            }
        } else if (hbar) {
            m_pHorizontalScrollBar->SetVisible(false);
            m_pHorizontalScrollBar->SetScrollRange(0);
            m_pHorizontalScrollBar->SetScrollPos(0);
            inner.bottom += m_pHorizontalScrollBar->GetFixedHeight();
        }
    }
    ProcessScrollBar(inner, required, 0);
}

void CHorizontalLayoutUI::SetSepImmMode(bool immediate) {
    if (m_bImmMode == immediate) return;
    if ((m_uButtonState & StateCaptured) && immediate && m_pManager) m_pManager->RemovePostPaint(this);
    m_bImmMode = immediate;
}

void CHorizontalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"sepwidth") == 0) SetSepWidth(int(wcstol(value, nullptr, 10)));
    else if (wcscmp(name, L"sepimm") == 0) SetSepImmMode(ParseBoolValue(value));
    else CContainerUI::SetAttribute(name, value);
}

UiRect CHorizontalLayoutUI::GetThumbRect(bool useNew) const {
    const UiRect& r = useNew ? m_rcNewPos : m_rcItem;
    if (m_iSepWidth > 0) return UiRect(r.right - m_iSepWidth, r.top, r.right, r.bottom);
    if (m_iSepWidth < 0) return UiRect(r.left, r.top, r.left - m_iSepWidth, r.bottom);
    return UiRect();
}

void CHorizontalLayoutUI::DoEvent(UIEvent& event) {
    if (m_iSepWidth != 0) {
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
            int d = event.point.x - m_ptLastMouse.x;
            m_ptLastMouse = event.point;
            UiRect r = m_rcNewPos;
            if (m_iSepWidth >= 0) {
                if (d > 0 && event.point.x < r.right - m_iSepWidth) return;
                if (d < 0 && event.point.x > r.right) return;
                int before = r.GetWidth();
                r.right += d;
                if (r.right - r.left <= GetMinWidth()) {
                    if (before <= GetMinWidth()) return;
                    r.right = r.left + GetMinWidth();
                }
                if (r.right - r.left >= GetMaxWidth()) {
                    if (before >= GetMaxWidth()) return;
                    r.right = r.left + GetMaxWidth();
                }
            } else {
                if (d > 0 && event.point.x < r.left) return;
                if (d < 0 && event.point.x > r.left - m_iSepWidth) return;
                int before = r.GetWidth();
                r.left += d;
                if (r.right - r.left <= GetMinWidth()) {
                    if (before <= GetMinWidth()) return;
                    r.left = r.right - GetMinWidth();
                }
                if (r.right - r.left >= GetMaxWidth()) {
                    if (before >= GetMaxWidth()) return;
                    r.left = r.right - GetMaxWidth();
                }
            }
            UiRect oldBand = GetThumbRect(true);
            m_rcNewPos = r;
            m_cxFixed = m_rcNewPos.GetWidth();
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
                ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                return;
            }
        }
    }
    CContainerUI::DoEvent(event);
}

void CHorizontalLayoutUI::DoPostPaint(HDC hdc, const RECT&) {
    if ((m_uButtonState & StateCaptured) && !m_bImmMode) CRenderKit::FillColor(hdc, GetThumbRect(true), 0xAA000000);
}

}  // namespace SkinUI
