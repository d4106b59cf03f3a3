/*
 * Implements a list row that is a horizontal layout of arbitrary child controls. Index, owner,
 * selection and button state are handled by its ListItemCore member, and unhandled events go on to
 * the owner. SetPos first lays the children out horizontally. Then, under a ListUI with a visible
 * header, it overwrites each child's left and right with the matching header column's edges and
 * keeps the child's top and bottom. Painting draws the row background from the owner's ListInfo
 * before the children, so the children paint over it.
 */
#include "list_container_element_ui.h"
#include "list_header_ui.h"
#include "paint_manager.h"
#include <cwchar>

namespace SkinUI {

const wchar_t* CListContainerElementUI::GetClass() const { return L"ListContainerElementUI"; }

void* CListContainerElementUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"ListItem") == 0) return static_cast<IListItemUI*>(this);
    if (wcscmp(name, L"ListContainerElement") == 0) return static_cast<CListContainerElementUI*>(this);
    return CHorizontalLayoutUI::GetInterface(name);
}

UINT CListContainerElementUI::GetControlFlags() const { return 0x04; }

void CListContainerElementUI::SetOwner(CControlUI* owner) { m_item.SetOwner(owner); }

bool CListContainerElementUI::Select(bool select) { return m_item.Select(this, select); }

bool CListContainerElementUI::Activate() {
    // The notification goes out only when the container base accepts the activation; a refused
    // activation returns false without notifying.
    if (!CContainerUI::Activate()) return false;
    if (m_pManager) m_pManager->SendNotification(this, L"itemactivate");
    return true;
}

void CListContainerElementUI::SetVisible(bool visible) {
    CContainerUI::SetVisible(visible);
    m_item.AfterVisibilityChange(this);
}

void CListContainerElementUI::SetEnabled(bool enabled) {
    // This calls the CControlUI version directly, not the container or layout version, before the
    // item core reacts.
    CControlUI::SetEnabled(enabled);
    m_item.AfterEnabledChange(this);
}


void CListContainerElementUI::SetPos(RECT rc) {
    // Children get their ordinary horizontal layout first; the column pass below only changes the
    // horizontal edges of that result.
    CHorizontalLayoutUI::SetPos(rc);
    if (!m_item.owner) return;
    // Only a list (not a combo) has columns to follow: the row's parent is
    // the list's body, whose parent is the list.
    CControlUI* owner = m_pParent ? m_pParent->GetParent() : nullptr;
    // The match is on the exact class name, so an owner reporting any other GetClass string gets
    // no column alignment.
    if (!owner || wcscmp(owner->GetClass(), L"ListUI") != 0) return;
    IListUI* list = static_cast<IListUI*>(owner->GetInterface(L"IList"));
    CListHeaderUI* header = list ? list->GetHeader() : nullptr;
    if (!header || !header->IsVisible()) return;
    // Child i follows header column i, and the loop stops at the first missing column. For
    // example, 3 children under a 2-column header leave the third child where the layout put it.
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* column = header->GetItemAt(i);
        if (!column) break;
        const UiRect& edges = column->GetPos();
        // A column whose left and right are both zero is skipped, and its child keeps its layout
        // position.
        if (edges.left == 0 && edges.right == 0) continue;
        CControlUI* child = GetItemAt(i);
        UiRect pos = child->GetPos();
        pos.left = edges.left;
        pos.right = edges.right;
        child->SetPos(pos);
    }
}

void CListContainerElementUI::DoEvent(UIEvent& event) {
    // With mouse input off, mouse events skip all row handling and go to the owner, or to the
    // horizontal layout's handler when there is no owner.
    if (!IsMouseEnabled() && IsMouseEventType(event.type)) {
        if (m_item.owner) m_item.owner->DoEvent(event);
        else CHorizontalLayoutUI::DoEvent(event);
        return;
    }
    // The shared row handling in the item core sees the event first; when it consumes the event,
    // nothing below runs.
    if (m_item.HandleRowEvent(this, event)) return;
    switch (event.type) {
    case EventContextMenu:
        // Without context-menu use the event breaks out and reaches the owner like any other.
        if (IsContextMenuUsed()) {
            if (m_pManager) m_pManager->SendNotification(this, L"menu", event.wParam, event.lParam);
            return;
        }
        break;
    case EventTimer:
        if (m_pManager) m_pManager->SendNotification(this, L"timer", event.wParam, event.lParam);
        return;
    default:
        break;
    }
    // Every event not consumed goes to the owner list. Without an owner the plain control handler
    // runs, not the layout's.
    if (m_item.owner) m_item.owner->DoEvent(event);
    else CControlUI::DoEvent(event);
}

void CListContainerElementUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // Only the attribute's presence matters: any value selects the row.
    if (wcscmp(name, L"selected") == 0) Select(true);
    else CHorizontalLayoutUI::SetAttribute(name, value);
}

void CListContainerElementUI::DoPaint(HDC hdc, const RECT& paint) {
    // Nothing is drawn when the row misses the dirty rectangle; the intersection is left in
    // m_rcPaint.
    if (!IntersectRect(&m_rcPaint, &paint, &m_rcItem)) return;
    DrawItemBk(hdc, m_rcItem);
    CContainerUI::DoPaint(hdc, paint);
}

void CListContainerElementUI::DrawItemBk(HDC hdc, const RECT&) {
    if (!m_item.owner) return;
    // The background comes from the owner's shared ListInfo, chosen by row index and the core's
    // paint state; the rect parameter is unused.
    DrawListItemBk(this, hdc, m_item.owner->GetListInfo(), m_item.index, m_item.PaintState(this), m_sBkImage);
}

}  // namespace SkinUI
