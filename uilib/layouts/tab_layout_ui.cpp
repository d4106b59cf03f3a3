/*
 * Keeps m_iCurSel as the index of the one shown page, or -1, and hides every other child. Add and
 * AddAt select a new child only when no page is shown and the child is visible; otherwise they
 * hide it. Remove and RemoveAll move or clear the selection. SelectItem switches visibility, moves
 * focus and sends "tabselect" with the new and old index. SetPos lays out only the selected page
 * and any floating children.
 */
#include "tab_layout_ui.h"
#include "paint_manager.h"
#include "stack_plan.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

const wchar_t* CTabLayoutUI::GetClass() const { return L"TabLayoutUI"; }

void* CTabLayoutUI::GetInterface(const wchar_t* name) {
    // Each name returns this cast to the matching base, so the pointer fits the interface asked
    // for.
    if (wcscmp(name, L"TabLayout") == 0) return static_cast<CTabLayoutUI*>(this);
    if (wcscmp(name, L"ITabSelect") == 0) return static_cast<ITabSelectUI*>(this);
    return CContainerUI::GetInterface(name);
}

// The layout builder adds a page before it applies the page's attributes:
// a page that then hid itself leaves the selection to the next page added
// that shows.
bool CTabLayoutUI::ShowsNoPage() const {
    if (m_iCurSel == -1) return true;
    CControlUI* selected = GetItemAt(m_iCurSel);
    return !selected || !selected->IsVisible();
}

bool CTabLayoutUI::Add(CControlUI* control) {
    const bool noPage = ShowsNoPage();
    if (!CContainerUI::Add(control)) return false;
    // The index is looked up after the insertion, so it is the child's final place.
    if (noPage && control->IsVisible()) m_iCurSel = GetItemIndex(control);
    else control->SetVisible(false);
    return true;
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    // Asked before the insertion moves the selected page along.
    const bool noPage = ShowsNoPage();
    if (!CContainerUI::AddAt(control, index)) return false;
    if (noPage && control->IsVisible()) {
        m_iCurSel = GetItemIndex(control);
    } else {
        control->SetVisible(false);
        // Example: with page 2 selected, inserting at index 1 shifts the selection to 3; inserting
        // at index 3 leaves it at 2.
        if (m_iCurSel >= GetItemIndex(control)) ++m_iCurSel;
    }
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* control) {
    const int index = GetItemIndex(control);
    // Not a child: nothing changes.
    if (index < 0) return false;
    if (!CContainerUI::Remove(control)) return false;
    if (index == m_iCurSel) {
        if (GetCount() > 0) {
            // After the shown page is removed, the first remaining page is shown; no "tabselect"
            // is sent for it.
            m_iCurSel = 0;
            GetItemAt(0)->SetVisible(true);
        } else {
            m_iCurSel = -1;
        }
        NeedParentUpdate();
    } else if (index < m_iCurSel) {
        // A page removed before the selection shifts the selection down by one.
        --m_iCurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAll() {
    // The selection is cleared before the base removes the children, so no stale index remains
    // while they go.
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
    NeedParentUpdate();
}

bool CTabLayoutUI::SelectItem(CControlUI* control) {
    const int index = GetItemIndex(control);
    return index >= 0 && SelectItem(index);
}

bool CTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= GetCount()) return false;
    // Reselecting the current page succeeds without a notification or a focus change.
    if (index == m_iCurSel) return true;
    const int old = m_iCurSel;
    m_iCurSel = index;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (i == index) {
            child->SetVisible(true);
            child->SetFocus();
            // Lays out again as soon as the new page is shown; children after it are hidden
            // afterwards, but SetPos skips every non-selected page anyway.
            SetPos(m_rcItem);
        } else {
            child->SetVisible(false);
        }
    }
    NeedParentUpdate();
    if (m_pManager) {
        m_pManager->MoveFocusByTab(true);
        // WPARAM carries the new index and LPARAM the old one, which is -1 when nothing was
        // selected.
        m_pManager->SendNotification(this, L"tabselect", WPARAM(m_iCurSel), LPARAM(old));
    }
    return true;
}

void CTabLayoutUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    RECT inner = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top, m_rcItem.right - m_rcInset.right,
                  m_rcItem.bottom - m_rcInset.bottom};
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            SetFloatPos(i);
            continue;
        }
        if (i != m_iCurSel) continue;
        UiRect pad = child->GetPadding();
        RECT area = {inner.left + pad.left, inner.top + pad.top, inner.right - pad.right, inner.bottom - pad.bottom};
        SIZE available = {area.right - area.left, area.bottom - area.top};
        SIZE sz = child->EstimateSize(available);
        // A zero estimate fills the page area, with a negative area treated as 0.
        if (sz.cx == 0) sz.cx = available.cx > 0 ? available.cx : 0;
        if (sz.cy == 0) sz.cy = available.cy > 0 ? available.cy : 0;
        sz.cx = ClampToChild(child, sz.cx, false);
        sz.cy = ClampToChild(child, sz.cy, true);
        RECT pos = {area.left, area.top, area.left + sz.cx, area.top + sz.cy};
        child->SetPos(pos);
    }
}

void CTabLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // A non-numeric value parses as 0; an index out of range is refused by SelectItem.
    if (wcscmp(name, L"selectedid") == 0) SelectItem(int(wcstol(value, nullptr, 10)));
    else CContainerUI::SetAttribute(name, value);
}

}  // namespace SkinUI
