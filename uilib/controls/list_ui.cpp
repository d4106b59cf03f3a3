/*
 * Builds a list as a vertical layout of two children: a header holding the column header items and
 * a body (CListBodyUI) holding the rows. CListUI routes each added, removed or queried control to
 * its own children, to the header or to the body, according to its kind. It keeps every row's
 * owner and index in step, and copies the header items' positions into m_ListInfo as column rects
 * for the rows. The body lays rows out at least as wide as the header and asks the list to shift
 * the columns when it scrolls horizontally. The selection and expansion are plain indexes
 * (m_iCurSel, m_iExpandedItem) that insertions and removals must adjust. Scrolling and container
 * settings forward to the body.
 */
#include "list_ui.h"
#include "list_header_ui.h"
#include "paint_manager.h"
#include "scroll_bar_ui.h"
#include "stack_plan.h"
#include <cwchar>

namespace SkinUI {

namespace {

IListItemUI* AsListItem(CControlUI* control) {
    // Null, and controls without the ListItem interface, give null.
    return control ? static_cast<IListItemUI*>(control->GetInterface(L"ListItem")) : nullptr;
}

}  // namespace

// The body.

void CListBodyUI::SetPos(RECT rc) {
    // Only the body's own rect is set here. The rows are placed by the loop below.
    CControlUI::SetPos(rc);
    const bool vbar = m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible();
    const bool hbar = m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible();
    UiRect inner = InnerRect();

    SIZE available = {inner.right - inner.left, inner.bottom - inner.top};
    // With a horizontal bar, the width includes the scroll range, so rows are sized as if the full
    // content showed. An inner width of 300 and a range of 200 gives 500.
    if (hbar) available.cx += m_pHorizontalScrollBar->GetScrollRange();
    // Of the plan, only expand (the height for rows that estimate 0) and counted (the rows that
    // take a gap) are used below.
    const StackPlan plan = PlanStack(m_items, available, m_iChildPadding, true);

    // The rows are as wide as the header's columns, else as the widest row.
    int needed = 0;
    CListHeaderUI* header = m_pOwner ? m_pOwner->GetHeader() : nullptr;
    if (header && header->GetCount() > 0) {
        // The header's estimate from a zero size is its total column width, clamped to no less
        // than 0.
        needed = header->EstimateSize({0, 0}).cx;
        if (needed < 0) needed = 0;
    } else {
        for (int i = 0; i < m_items.GetSize(); ++i) {
            CControlUI* c = static_cast<CControlUI*>(m_items[i]);
            if (!c->IsVisible() || c->IsFloat()) continue;
            SIZE sz = c->EstimateSize(available);
            if (sz.cx > needed) needed = sz.cx;
        }
    }

    // Rows start above the top by the vertical scroll position and left of the inset by the
    // horizontal one, so scrolling is a shift of every row.
    int y = inner.top - (vbar ? m_pVerticalScrollBar->GetScrollPos() : 0);
    const int x = inner.left - (hbar ? m_pHorizontalScrollBar->GetScrollPos() : 0);
    int requiredHeight = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* c = static_cast<CControlUI*>(m_items[i]);
        if (!c->IsVisible()) continue;
        if (c->IsFloat()) {
            SetFloatPos(i);
            continue;
        }
        UiRect pad = c->GetPadding();
        SIZE sz = c->EstimateSize(available);
        // A row that estimates a height of 0 takes the plan's expand height. ClampToChild then
        // bounds the height and the width.
        const int height = ClampToChild(c, sz.cy == 0 ? plan.expand : sz.cy, true);
        int width = available.cx - pad.left - pad.right;
        // For example, an available width of 500, no padding and needed of 640 give a row 640
        // wide, so rows line up with the header.
        if (width < needed) width = needed;
        width = ClampToChild(c, width, false);
        RECT pos = {x + pad.left, y + pad.top, x + pad.left + width, y + pad.top + height + pad.bottom};
        c->SetPos(pos);
        y += pad.top + height + pad.bottom + m_iChildPadding;
        requiredHeight += pad.top + height + pad.bottom;
    }
    // Gaps fall only between counted rows: 3 rows with a padding of 2 add 4.
    if (plan.counted > 1) requiredHeight += m_iChildPadding * (plan.counted - 1);

    // The bars are fitted to the widest content (needed) and to the summed row heights.
    FitHorizontalScrollBar(inner, needed);
    ProcessScrollBar(inner, needed, requiredHeight);
}

void CListBodyUI::DoEvent(UIEvent& event) {
    // Keys and wheel over the body reach the list, which handles selection and scrolling.
    if (m_pOwner) m_pOwner->DoEvent(event);
    else CControlUI::DoEvent(event);
}

// The bars clamp the request, so dx and dy are the distances actually moved, not the ones asked
// for.
void CListBodyUI::SetScrollPos(SIZE pos) {
    int dx = 0, dy = 0;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        const int old = m_pVerticalScrollBar->GetScrollPos();
        m_pVerticalScrollBar->SetScrollPos(pos.cy);
        dy = m_pVerticalScrollBar->GetScrollPos() - old;
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        const int old = m_pHorizontalScrollBar->GetScrollPos();
        m_pHorizontalScrollBar->SetScrollPos(pos.cx);
        dx = m_pHorizontalScrollBar->GetScrollPos() - old;
    }
    // The header columns shift by the same horizontal distance, keeping m_ListInfo's columns
    // aligned with the rows.
    if (dx != 0 && m_pOwner) m_pOwner->RefreshColumns(dx);
    // If nothing moved, nothing is repositioned or repainted.
    if (dx == 0 && dy == 0) return;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* c = static_cast<CControlUI*>(m_items[i]);
        if (!c->IsVisible() || c->IsFloat()) continue;
        UiRect r = c->GetPos();
        r.Offset(-dx, -dy);
        c->SetPos(r);
    }
    Invalidate();
}

// The list.

CListUI::CListUI() {
    // The header is added first so it sits above the body. The base Add is called directly because
    // CListUI::Add would route these controls elsewhere.
    m_pList = new CListBodyUI(this);
    m_pHeader = new CListHeaderUI;
    CVerticalLayoutUI::Add(m_pHeader);
    CVerticalLayoutUI::Add(m_pList);
}

CListUI::~CListUI() {
    // The children go after this object: the body must not reach it then.
    if (m_pList) m_pList->DetachOwner();
}

const wchar_t* CListUI::GetClass() const { return L"ListUI"; }

void* CListUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"List") == 0) return static_cast<CListUI*>(this);
    if (wcscmp(name, L"IList") == 0) return static_cast<IListUI*>(this);
    if (wcscmp(name, L"IListOwner") == 0) return static_cast<IListOwnerUI*>(this);
    return CVerticalLayoutUI::GetInterface(name);
}

// A header is any control that answers the ListHeader interface.
bool CListUI::IsHeader(CControlUI* control) const { return control->GetInterface(L"ListHeader") != nullptr; }

// Matching is by substring of the class name, so any class whose name contains it counts as a
// header item.
bool CListUI::IsHeaderItem(CControlUI* control) { return wcsstr(control->GetClass(), L"ListHeaderItemUI") != nullptr; }

// shift moves each header item left by that many pixels. The count is capped, so 40 header items
// record 32 columns. Items that are hidden or floating keep their previous column rect.
void CListUI::RefreshColumns(int shift) {
    if (!m_pHeader) {
        m_ListInfo.columnCount = 0;
        return;
    }
    const int count = m_pHeader->GetCount();
    m_ListInfo.columnCount = count < kMaxListColumns ? count : kMaxListColumns;
    const bool hidden = !m_pHeader->IsVisible();
    // A hidden header's items are made visible internally for the duration, so their positions
    // still count as columns. They are hidden again at the end.
    if (hidden)
        for (int i = 0; i < count; ++i) m_pHeader->GetItemAt(i)->SetInternVisible(true);
    for (int i = 0; i < m_ListInfo.columnCount; ++i) {
        CControlUI* item = m_pHeader->GetItemAt(i);
        if (!item->IsVisible() || item->IsFloat()) continue;
        UiRect r = item->GetPos();
        if (shift != 0) {
            r.Offset(-shift, 0);
            item->SetPos(r);
        }
        m_ListInfo.columns[i] = item->GetPos();
    }
    if (hidden)
        for (int i = 0; i < count; ++i) m_pHeader->GetItemAt(i)->SetInternVisible(false);
}

void CListUI::SetPos(RECT rc) {
    CVerticalLayoutUI::SetPos(rc);
    if (!m_pHeader) return;
    // A hidden header is laid out at zero height along the top so its items still get widths for
    // the columns.
    if (!m_pHeader->IsVisible()) {
        // A hidden header still gives the text elements their columns.
        for (int i = 0; i < m_pHeader->GetCount(); ++i) m_pHeader->GetItemAt(i)->SetInternVisible(true);
        m_pHeader->SetPos({m_rcItem.left, m_rcItem.top, m_rcItem.right, m_rcItem.top});
        for (int i = 0; i < m_pHeader->GetCount(); ++i) m_pHeader->GetItemAt(i)->SetInternVisible(false);
    }
    // The columns are offset by the current horizontal scroll, then the body is laid out again so
    // rows use the new widths.
    RefreshColumns(m_pList->GetScrollPos().cx);
    m_pList->SetPos(m_pList->GetPos());
}

void CListUI::DoEvent(UIEvent& event) {
    if (PassOnWhenMouseDisabled(event)) return;
    // Moves to the next selectable row in a direction; nothing selectable
    // there keeps the selection.
    auto step = [&](int from, bool forward) {
        const int next = m_pList->FindSelectable(from, forward);
        if (next >= 0) SelectItem(next, true);
    };
    switch (event.type) {
    case EventSetFocus:
        m_bFocused = true;
        return;
    case EventKillFocus:
        m_bFocused = false;
        return;
    case EventKeyDown:
        switch (event.keyChar) {
        case VK_RETURN:
            // Return activates the selected row, if it exists.
            if (m_iCurSel != -1 && GetItemAt(m_iCurSel)) GetItemAt(m_iCurSel)->Activate();
            return;
        case VK_PRIOR:
            PageUp();
            return;
        case VK_NEXT:
            PageDown();
            return;
        case VK_END:
            // End searches backward from the last row, and Home searches forward from the first.
            step(GetCount() - 1, false);
            return;
        case VK_HOME:
            step(0, true);
            return;
        case VK_UP:
            step(m_iCurSel - 1, false);
            return;
        case VK_DOWN:
            step(m_iCurSel + 1, true);
            return;
        default:
            break;
        }
        break;
    case EventScrollWheel:
        // Here wParam 0 is wheel up and 1 is wheel down. With scrollselect on, the wheel moves the
        // selection instead of the view.
        if (event.wParam == 0) {
            if (m_bScrollSelect) step(m_iCurSel - 1, false);
            else LineUp();
            return;
        }
        if (event.wParam == 1) {
            if (m_bScrollSelect) step(m_iCurSel + 1, true);
            else LineDown();
            return;
        }
        break;
    default:
        break;
    }
    // Unhandled keys and all other events go to the layout.
    CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetItemTextPadding(RECT rc) {
    m_ListInfo.textPadding = rc;
    NeedUpdate();
}

void CListUI::SetItemShowHtml(bool on) {
    if (m_ListInfo.showHtml == on) return;
    m_ListInfo.showHtml = on;
    NeedUpdate();
}

void CListUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"header") == 0) {
        // Only the value "hidden" hides the header. Any other value shows it.
        if (m_pHeader) m_pHeader->SetVisible(wcscmp(value, L"hidden") != 0);
    } else if (wcscmp(name, L"headerbkimage") == 0) {
        if (m_pHeader) m_pHeader->SetBkImage(value);
    } else if (wcscmp(name, L"scrollselect") == 0) {
        SetScrollSelect(ParseBoolValue(value));
    } else if (wcscmp(name, L"multiexpanding") == 0) {
        SetMultiExpanding(ParseBoolValue(value));
    } else if (wcsncmp(name, L"item", 4) == 0) {
        const ListInfoChange change = ApplyListInfoAttribute(m_ListInfo, name, value);
        if (change == ListInfoChange::Look) Invalidate();
        else if (change == ListInfoChange::Layout) NeedUpdate();
        else if (wcscmp(name, L"itemshowhtml") != 0 && wcscmp(name, L"itemfont") != 0)
            CVerticalLayoutUI::SetAttribute(name, value);
    } else {
        CVerticalLayoutUI::SetAttribute(name, value);
    }
}

// Children: the header among the list's own, header items in the header,
// rows in the body.

CControlUI* CListUI::GetItemAt(int index) const { return m_pList->GetItemAt(index); }
// Row counts and lookups cover only the body's rows, never the header.
int CListUI::GetCount() const { return m_pList->GetCount(); }

// A header is indexed among the list's own children, and a header item within the header.
int CListUI::GetItemIndex(CControlUI* control) const {
    if (!control) return -1;
    if (IsHeader(control)) return CVerticalLayoutUI::GetItemIndex(control);
    if (IsHeaderItem(control)) return m_pHeader ? m_pHeader->GetItemIndex(control) : -1;
    // A row the list took in knows its owner and index, kept current by
    // every insertion and removal: no search of thousands of rows. A list
    // item of another owner (or none) is not one of these rows.
    if (IListItemUI* item = AsListItem(control)) {
        if (item->GetOwner() != static_cast<const IListOwnerUI*>(this)) return -1;
        const int at = item->GetIndex();
        if (GetItemAt(at) == control) return at;
    }
    return m_pList->GetItemIndex(control);
}

void CListUI::RenumberFrom(int first, int last) {
    // An out-of-range last means "to the end", and a negative first starts at 0. Rows without the
    // ListItem interface are skipped.
    if (last < 0 || last >= GetCount()) last = GetCount() - 1;
    for (int i = first < 0 ? 0 : first; i <= last; ++i) {
        IListItemUI* item = AsListItem(GetItemAt(i));
        if (item) item->SetIndex(i);
    }
}

bool CListUI::SetItemIndex(CControlUI* control, int index) {
    if (!control) return false;
    if (IsHeader(control)) return CVerticalLayoutUI::SetItemIndex(control, index);
    if (IsHeaderItem(control)) return m_pHeader && m_pHeader->SetItemIndex(control, index);
    const int old = m_pList->GetItemIndex(control);
    if (old < 0) return false;
    // The selected control is remembered before the move, so its new index can be read back
    // afterwards.
    CControlUI* selected = m_iCurSel >= 0 ? GetItemAt(m_iCurSel) : nullptr;
    if (!m_pList->SetItemIndex(control, index)) return false;
    const int now = m_pList->GetItemIndex(control);
    // Only the span between the old and new positions changes: moving row 2 to 5 renumbers 2
    // through 5. A selected control that is not a list item leaves m_iCurSel unchanged.
    RenumberFrom(old < now ? old : now, old < now ? now : old);
    IListItemUI* item = AsListItem(selected);
    if (item) m_iCurSel = item->GetIndex();
    return true;
}

bool CListUI::Add(CControlUI* control) {
    if (!control) return false;
    if (IsHeader(control)) {
        CListHeaderUI* header = static_cast<CListHeaderUI*>(control->GetInterface(L"ListHeader"));
        // Re-adding the current header is a no-op. An empty current header is removed and the new
        // one is inserted at position 0, above the body.
        if (header == m_pHeader) return true;
        // The current header with columns stays: a second one is refused.
        if (m_pHeader && m_pHeader->GetCount() > 0) return false;
        if (m_pHeader) {
            CListHeaderUI* old = m_pHeader;
            // m_pHeader is cleared before the removal, under the same rule as in Remove.
            m_pHeader = nullptr;
            CVerticalLayoutUI::Remove(old);
        }
        if (!CVerticalLayoutUI::AddAt(header, 0)) return false;
        m_pHeader = header;
        RefreshColumns(0);
        return true;
    }
    if (IsHeaderItem(control)) {
        if (!m_pHeader || !m_pHeader->Add(control)) return false;
        RefreshColumns(0);
        return true;
    }
    IListItemUI* item = AsListItem(control);
    if (item) {
        item->SetOwner(this);
        // The row's index is the count before insertion, which is its position at the end.
        item->SetIndex(GetCount());
    }
    return m_pList->Add(control);
}

bool CListUI::AddAt(CControlUI* control, int index) {
    if (!control) return false;
    // A header always goes to the top, whatever index is asked for.
    if (IsHeader(control)) return Add(control);
    if (IsHeaderItem(control)) {
        if (!m_pHeader || !m_pHeader->AddAt(control, index)) return false;
        RefreshColumns(0);
        return true;
    }
    if (!m_pList->AddAt(control, index)) return false;
    // The body inserts exactly there or refuses.
    const int at = index;
    IListItemUI* item = AsListItem(control);
    if (item) item->SetOwner(this);
    // Rows from the insertion point on shift down by one. A selection at or after it follows: a
    // selection at 4 with an insertion at 2 becomes 5.
    RenumberFrom(at);
    if (m_iCurSel >= at) ++m_iCurSel;
    return true;
}

bool CListUI::Remove(CControlUI* control) {
    if (!control) return false;
    if (IsHeader(control)) {
        if (control != m_pHeader) return CVerticalLayoutUI::Remove(control);
        // No pointer to the header may outlive it.
        m_pHeader = nullptr;
        m_ListInfo.columnCount = 0;
        return CVerticalLayoutUI::Remove(control);
    }
    if (IsHeaderItem(control)) {
        if (!m_pHeader || !m_pHeader->Remove(control)) return false;
        RefreshColumns(0);
        return true;
    }
    // Rows go through RemoveAt so that renumbering and selection are handled in one place.
    const int index = m_pList->GetItemIndex(control);
    return index >= 0 && RemoveAt(index);
}

bool CListUI::RemoveAt(int index) {
    CControlUI* control = m_pList->GetItemAt(index);
    if (!control || !m_pList->Remove(control)) return false;
    // Rows after the removed one move up one index.
    RenumberFrom(index);
    if (index == m_iCurSel && m_iCurSel >= 0) {
        m_iCurSel = -1;
        // After the selected row goes, the search starts at its old index, which now holds the
        // next row, and looks backward for a selectable row.
        const int next = m_pList->FindSelectable(index, false);
        if (next >= 0) SelectItem(next);
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

void CListUI::RemoveAll() {
    // Both indexes are reset before the body empties, so none can point at a removed row.
    m_iCurSel = -1;
    m_iExpandedItem = -1;
    m_pList->RemoveAll();
}

// Selection and expansion.

bool CListUI::SelectItem(int index, bool takeFocus) {
    // Re-selecting the current index returns true and sends no notification.
    if (index == m_iCurSel) return true;
    const int old = m_iCurSel;
    if (m_iCurSel >= 0) {
        IListItemUI* current = AsListItem(GetItemAt(m_iCurSel));
        if (current) current->Select(false);
        m_iCurSel = -1;
    }
    // The old row is already deselected, so a negative index leaves the list without a selection.
    if (index < 0) return false;
    CControlUI* control = GetItemAt(index);
    IListItemUI* item = AsListItem(control);
    if (!item) return false;
    // m_iCurSel is set before item->Select, so the row's call back into SelectItem returns at the
    // first check. A refusal (a disabled row) restores -1, and the previous selection stays lost.
    m_iCurSel = index;
    if (!item->Select(true)) {
        m_iCurSel = -1;
        return false;
    }
    EnsureVisible(m_iCurSel);
    if (takeFocus) control->SetFocus();
    // "itemselect" carries the new index in wParam and the previous one in lParam.
    if (m_pManager) m_pManager->SendNotification(this, L"itemselect", WPARAM(m_iCurSel), LPARAM(old));
    return true;
}

bool CListUI::ExpandItem(int index, bool expand) {
    // Without multi-expanding, the expanded row collapses first, even when expand is false.
    if (m_iExpandedItem >= 0 && !m_ListInfo.multiExpanding) {
        IListItemUI* current = AsListItem(GetItemAt(m_iExpandedItem));
        if (current) current->Expand(false);
        m_iExpandedItem = -1;
    }
    if (expand) {
        CControlUI* control = GetItemAt(index);
        IListItemUI* item = AsListItem(control);
        // A missing, hidden or non-list row cannot expand.
        if (!control || !control->IsVisible() || !item) return false;
        m_iExpandedItem = index;
        if (!item->Expand(true)) {
            m_iExpandedItem = -1;
            return false;
        }
    }
    // Expansion changes row heights, so the list is re-laid out.
    NeedUpdate();
    return true;
}

void CListUI::EnsureVisible(int index) {
    // Nothing scrolls when there is no selection, whatever index is given.
    if (m_iCurSel < 0) return;
    CControlUI* row = GetItemAt(index);
    if (!row) return;
    const UiRect item = row->GetPos();
    const UiRect body = m_pList->GetPos();
    const UiRect inset = m_pList->GetInset();
    // The band is the body's area inside its top and bottom inset, less the horizontal bar's
    // height when that bar shows.
    RECT band = {body.left, body.top + inset.top, body.right, body.bottom - inset.bottom};
    CScrollBarUI* hbar = m_pList->GetHorizontalScrollBar();
    if (hbar && hbar->IsVisible()) band.bottom -= hbar->GetFixedHeight();
    if (item.top >= band.top && item.bottom < band.bottom) return;
    int dy = 0;
    // The scroll is by the overhang: a row bottom of 520 against a band bottom of 480 scrolls down
    // by 40.
    if (item.bottom > band.bottom) dy = item.bottom - band.bottom;
    else if (item.top < band.top) dy = item.top - band.top;
    if (dy == 0) return;
    UiSize pos = m_pList->GetScrollPos();
    m_pList->SetScrollPos(UiSize(pos.cx, pos.cy + dy));
}

// Scrolling and the rest of the container belong to the body.

int CListUI::GetChildPadding() const { return m_pList->GetChildPadding(); }
// These settings belong to the body, which holds the rows.
void CListUI::SetChildPadding(int padding) { m_pList->SetChildPadding(padding); }
bool CListUI::IsDelayedDestroy() const { return m_pList->IsDelayedDestroy(); }
void CListUI::SetDelayedDestroy(bool on) { m_pList->SetDelayedDestroy(on); }
UiSize CListUI::GetScrollPos() const { return m_pList->GetScrollPos(); }
UiSize CListUI::GetScrollRange() const { return m_pList->GetScrollRange(); }
void CListUI::SetScrollPos(SIZE pos) { m_pList->SetScrollPos(pos); }
void CListUI::LineUp() { m_pList->LineUp(); }
void CListUI::LineDown() { m_pList->LineDown(); }
void CListUI::PageUp() { m_pList->PageUp(); }
void CListUI::PageDown() { m_pList->PageDown(); }
void CListUI::HomeUp() { m_pList->HomeUp(); }
void CListUI::EndDown() { m_pList->EndDown(); }
void CListUI::LineLeft() { m_pList->LineLeft(); }
void CListUI::LineRight() { m_pList->LineRight(); }
void CListUI::PageLeft() { m_pList->PageLeft(); }
void CListUI::PageRight() { m_pList->PageRight(); }
void CListUI::HomeLeft() { m_pList->HomeLeft(); }
void CListUI::EndRight() { m_pList->EndRight(); }
void CListUI::EnableScrollBar(bool vertical, bool horizontal) { m_pList->EnableScrollBar(vertical, horizontal); }
CScrollBarUI* CListUI::GetVerticalScrollBar() const { return m_pList->GetVerticalScrollBar(); }
CScrollBarUI* CListUI::GetHorizontalScrollBar() const { return m_pList->GetHorizontalScrollBar(); }

}  // namespace SkinUI
