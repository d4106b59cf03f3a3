/*
 * Stacks children vertically. SetPos plans heights with PlanStack, places each visible child below
 * the previous one and stretches children with no fixed width across the available width. It then
 * reports the total height to ProcessScrollBar. Events go first to the CLayoutSeparator, which
 * resizes the layout through m_rcItem and m_cyFixed, and DoPostPaint draws its drag preview.
 */
#include "vertical_layout_ui.h"
#include "paint_manager.h"
#include "scroll_bar_ui.h"
#include "stack_plan.h"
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
    // The set-cursor flag is raised only when the layout is enabled and has a separator.
    return (IsEnabled() && m_separator.GetSize() != 0) ? ControlFlagSetCursor : 0;
}

void CVerticalLayoutUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    const bool vbar = m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible();
    const bool hbar = m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible();
    const UiRect inner = InnerRect();
    int required = 0;
    if (!m_items.IsEmpty()) {
        SIZE available = {inner.GetWidth(), inner.GetHeight()};
        // While the horizontal bar shows, children are planned across the whole scrollable width,
        // not just the visible one.
        if (hbar) available.cx += m_pHorizontalScrollBar->GetScrollRange();
        const StackPlan plan = PlanStack(m_items, available, m_iChildPadding, true);
        int y = inner.top;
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
            // Each child is estimated against the height still left after the children above it.
            SIZE sz = c->EstimateSize({available.cx, remaining});
            // A zero estimate takes the planned equal share, clamped to the child's own limits.
            int height = ClampToChild(c, sz.cy == 0 ? plan.expand : sz.cy, true);
            int width = c->GetFixedWidth();
            if (width == 0) width = available.cx - pad.left - pad.right;
            if (width < 0) width = 0;
            width = ClampToChild(c, width, false);
            RECT pos = {x + pad.left, y + pad.top, x + pad.left + width, y + pad.top + height};
            c->SetPos(pos);
            y += pad.top + height + pad.bottom + m_iChildPadding;
            remaining -= height + m_iChildPadding + pad.bottom;
            needed += pad.top + height + pad.bottom;
        }
        // Floating children are not counted in the required height.
        required = needed + (plan.counted > 0 ? m_iChildPadding * (plan.counted - 1) : 0);
    }
    ProcessScrollBar(inner, 0, required);
}

void CVerticalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"sepheight") == 0) SetSepHeight(int(wcstol(value, nullptr, 10)));
    else if (wcscmp(name, L"sepimm") == 0) SetSepImmMode(ParseBoolValue(value));
    else CContainerUI::SetAttribute(name, value);
}

void CVerticalLayoutUI::DoEvent(UIEvent& event) {
    // The layout's own rect and fixed height are passed by reference, so the drag changes them
    // directly; a taken event never reaches the container.
    if (m_separator.HandleEvent(this, event, m_rcItem, m_cyFixed)) return;
    CContainerUI::DoEvent(event);
}

void CVerticalLayoutUI::DoPostPaint(HDC hdc, const RECT&) { m_separator.PaintPreview(hdc); }

}  // namespace SkinUI
