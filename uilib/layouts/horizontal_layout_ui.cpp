/*
 * Lays out child controls as a row. SetPos lets PlaceRow place the children inside the inner
 * rectangle. While the horizontal scroll bar is visible, the row gets the bar's scroll range as
 * extra width and is shifted by the bar's position. The width PlaceRow returns then sizes and
 * drives the scroll bar. A separator object handles dragging, the cursor flag and a preview drawn
 * after painting.
 */
#include "horizontal_layout_ui.h"
#include "paint_manager.h"
#include "scroll_bar_ui.h"
#include "stack_plan.h"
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
    // The cursor flag is set only while the layout is enabled and a separator width is configured.
    return (IsEnabled() && m_separator.GetSize() != 0) ? ControlFlagSetCursor : 0;
}

void CHorizontalLayoutUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    const bool hbar = m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible();
    UiRect inner = InnerRect();
    int required = 0;
    if (!m_items.IsEmpty()) {
        SIZE available = {inner.GetWidth(), inner.GetHeight()};
        if (hbar) available.cx += m_pHorizontalScrollBar->GetScrollRange();
        required = PlaceRow(this, m_items, inner, available, m_iChildPadding,
                            hbar ? m_pHorizontalScrollBar->GetScrollPos() : 0);
    }
    FitHorizontalScrollBar(inner, required);
    ProcessScrollBar(inner, required, 0);
}

void CHorizontalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // The width is parsed as decimal; text that is not a number gives 0.
    if (wcscmp(name, L"sepwidth") == 0) SetSepWidth(int(wcstol(value, nullptr, 10)));
    else if (wcscmp(name, L"sepimm") == 0) SetSepImmMode(ParseBoolValue(value));
    else CContainerUI::SetAttribute(name, value);
}

void CHorizontalLayoutUI::DoEvent(UIEvent& event) {
    // The separator sees each event first, and an event it handles never reaches the container.
    if (m_separator.HandleEvent(this, event, m_rcItem, m_cxFixed)) return;
    CContainerUI::DoEvent(event);
}

void CHorizontalLayoutUI::DoPostPaint(HDC hdc, const RECT&) { m_separator.PaintPreview(hdc); }

}  // namespace SkinUI
