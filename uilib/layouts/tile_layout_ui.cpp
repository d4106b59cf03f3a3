/*
 * Lays children out in a grid. SetPos takes the column count from the item width when one is set,
 * and otherwise uses m_nColumns. It splits the inner width, plus any horizontal scroll range, into
 * equal cells. Each row is measured ahead to find its height, then every child is centred in its
 * cell. The grid's total height goes to the scroll bars.
 */
#include "tile_layout_ui.h"
#include "scroll_bar_ui.h"
#include "stack_plan.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

const wchar_t* CTileLayoutUI::GetClass() const { return L"TileLayoutUI"; }

void* CTileLayoutUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"TileLayout") == 0) return static_cast<CTileLayoutUI*>(this);
    return CContainerUI::GetInterface(name);
}

void CTileLayoutUI::SetItemSize(SIZE size) {
    // An unchanged size triggers no relayout.
    if (m_szItem.cx == size.cx && m_szItem.cy == size.cy) return;
    m_szItem = size;
    NeedUpdate();
}

void CTileLayoutUI::SetColumns(int columns) {
    // Non-positive counts are ignored, which keeps the later division by the column count from
    // dividing by zero.
    if (columns <= 0) return;
    m_nColumns = columns;
    NeedUpdate();
}

void CTileLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"itemsize") == 0) SetItemSize(ParseSizeValue(value));
    else if (wcscmp(name, L"columns") == 0) SetColumns(int(wcstol(value, nullptr, 10)));
    else CContainerUI::SetAttribute(name, value);
}

void CTileLayoutUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    const bool vbar = m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible();
    const bool hbar = m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible();
    const UiRect inner = InnerRect();
    if (m_items.IsEmpty()) {
        ProcessScrollBar(inner, 0, 0);
        return;
    }
    const int innerWidth = inner.right - inner.left;
    if (m_szItem.cx > 0) {
        // Example: inner width 350 and item width 100 give 3 columns; an inner width of 80 gives
        // 0, raised to 1.
        m_nColumns = innerWidth / m_szItem.cx;
        if (m_nColumns == 0) m_nColumns = 1;
    }
    const int columns = m_nColumns;
    // Example: inner width 300, no scroll range and 3 columns give cells 100 wide.
    const int cellWidth = (innerWidth + (hbar ? m_pHorizontalScrollBar->GetScrollRange() : 0)) / columns;
    // Between columns each cell gives up half the child padding on that side; the outer edges of
    // the first and last columns give up none.
    const int half = m_iChildPadding / 2;

    int y = inner.top - (vbar ? m_pVerticalScrollBar->GetScrollPos() : 0);
    const int rowStart = inner.left - (hbar ? m_pHorizontalScrollBar->GetScrollPos() : 0);
    int x = rowStart;
    int rowHeight = 0;
    int placed = 0;
    int required = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            SetFloatPos(i);
            continue;
        }
        const int column = placed % columns;
        if (column == 0) {
            // The row is as high as the highest of the children it holds.
            rowHeight = 0;
            int inRow = 0;
            // Looks ahead from the row's first child over up to columns visible, non-floating
            // children to find the tallest.
            for (int j = i; j < m_items.GetSize() && inRow < columns; ++j) {
                CControlUI* c = static_cast<CControlUI*>(m_items[j]);
                if (!c->IsVisible() || c->IsFloat()) continue;
                UiRect pad = c->GetPadding();
                int width = cellWidth - pad.left - pad.right;
                if (inRow != 0 && inRow != columns - 1) width -= m_iChildPadding;
                else width -= half;
                width = ClampToChild(c, width, false);
                // The height bound of 9999 keeps the row height from limiting the estimate.
                SIZE sz = c->EstimateSize({width, 9999});
                sz.cy = ClampToChild(c, sz.cy, true);
                if (pad.top + sz.cy + pad.bottom > rowHeight) rowHeight = pad.top + sz.cy + pad.bottom;
                ++inRow;
            }
        }
        UiRect pad = child->GetPadding();
        // The cell's bottom is the row's bottom, and a child's bottom padding does not shrink it.
        RECT cell = {x + pad.left, y + pad.top, x + cellWidth - pad.right, y + rowHeight};
        if (column != 0) cell.left += half;
        if (column != columns - 1) cell.right -= half;
        SIZE sz = child->EstimateSize({cell.right - cell.left, rowHeight - pad.top});
        if (sz.cx == 0) sz.cx = cell.right - cell.left;
        if (sz.cy == 0) sz.cy = rowHeight - pad.top;
        sz.cx = ClampToChild(child, sz.cx, false);
        sz.cy = ClampToChild(child, sz.cy, true);
        RECT pos;
        // Centring example: a cell from x 10 to 110 and a width of 60 give left 30 and right 90.
        pos.left = (cell.left + cell.right - sz.cx) / 2;
        pos.top = (cell.top + cell.bottom - sz.cy) / 2;
        pos.right = pos.left + sz.cx;
        pos.bottom = pos.top + sz.cy;
        child->SetPos(pos);
        ++placed;
        // The required height is the bottom of the current row, with the scroll position added
        // back so it is independent of scrolling.
        required = y + rowHeight - inner.top + (vbar ? m_pVerticalScrollBar->GetScrollPos() : 0);
        if (column == columns - 1) {
            x = rowStart;
            // After the last column the next row starts one child padding below this one.
            y += rowHeight + m_iChildPadding;
        } else {
            x += cellWidth;
        }
    }
    ProcessScrollBar(inner, 0, required);
}

}  // namespace SkinUI
