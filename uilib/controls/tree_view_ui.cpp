/*
 * Keeps a list's rows in step with a tree of CTreeNodeUI objects: each node of a tree added here
 * takes one row, and its subtree follows directly after it in display order. The plain container
 * overrides send any tree node to the tree overloads Add, AddAt and Remove. Those bind the view's
 * three handlers to the node, apply the view's settings, and recurse through the node's children.
 * Folder and check box notifications return through those handlers, which walk the sender's
 * children to show or hide rows or to copy the check state down, and then let the parent recompute
 * its own check. The folder and check visibility flags and the minimum width are stored, so nodes
 * added later pick them up; the setters also push them onto the rows already present.
 */
#include "tree_view_ui.h"
#include "list_header_ui.h"
#include "notify_record.h"
#include <cwchar>
#include <cstdlib>

namespace SkinUI {

// The header is hidden at construction; the check covers a list that has none.
CTreeViewUI::CTreeViewUI() {
    if (GetHeader()) GetHeader()->SetVisible(false);
}

CTreeViewUI::~CTreeViewUI() {}

const wchar_t* CTreeViewUI::GetClass() const { return L"TreeViewUI"; }

void* CTreeViewUI::GetInterface(const wchar_t* name) {
    // Only the exact, case-sensitive name answers with this class; every other name goes to the
    // list, so the list's own interfaces stay reachable.
    if (wcscmp(name, L"TreeView") == 0) return static_cast<CTreeViewUI*>(this);
    return CListUI::GetInterface(name);
}

void CTreeViewUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // Names are compared case-sensitively and unknown ones go to the list. A min width that is not
    // a number parses as 0, and that 0 is still stored and applied to every row.
    if (wcscmp(name, L"visiblefolderbtn") == 0) SetVisibleFolderBtn(ParseBoolValue(value));
    else if (wcscmp(name, L"visiblecheckbtn") == 0) SetVisibleCheckBtn(ParseBoolValue(value));
    else if (wcscmp(name, L"itemminwidth") == 0) SetItemMinWidth(UINT(wcstoul(value, nullptr, 10)));
    else if (wcscmp(name, L"itemtextcolor") == 0) SetItemTextColor(ParseColorValue(value));
    else if (wcscmp(name, L"itemhottextcolor") == 0) SetItemHotTextColor(ParseColorValue(value));
    else if (wcscmp(name, L"selitemtextcolor") == 0) SetSelItemTextColor(ParseColorValue(value));
    else if (wcscmp(name, L"selitemhottextcolor") == 0) SetSelItemHotTextColor(ParseColorValue(value));
    else CListUI::SetAttribute(name, value);
}

// The container side.

bool CTreeViewUI::Add(CControlUI* control) {
    // The variable is a CTreeNodeUI*, so overload resolution picks Add(CTreeNodeUI*), which brings
    // the subtree along, instead of calling this method again.
    if (CTreeNodeUI* node = CTreeNodeUI::AsTreeNode(control)) return Add(node);
    return CListUI::Add(control);
}

bool CTreeViewUI::AddAt(CControlUI* control, int index) {
    // The node overload returns the row index after the inserted subtree, or -1, so any value of 0
    // or more means success.
    if (CTreeNodeUI* node = CTreeNodeUI::AsTreeNode(control)) return AddAt(node, index) >= 0;
    return CListUI::AddAt(control, index);
}

bool CTreeViewUI::Remove(CControlUI* control) {
    if (CTreeNodeUI* node = CTreeNodeUI::AsTreeNode(control)) return Remove(node);
    return CListUI::Remove(control);
}

bool CTreeViewUI::RemoveAt(int index) {
    // The row is fetched first to learn whether it is a node; when no control comes back, nothing
    // is removed and the result is false.
    CControlUI* control = GetItemAt(index);
    if (!control) return false;
    // A node row is removed by identity, through the tree overload, so its whole subtree leaves
    // with it rather than just this one row.
    if (CTreeNodeUI* node = CTreeNodeUI::AsTreeNode(control)) return Remove(node);
    return CListUI::RemoveAt(index);
}

void CTreeViewUI::RemoveAll() { CListUI::RemoveAll(); }

// The tree side.

void CTreeViewUI::BindNode(CTreeNodeUI* node) {
    // Three delegates are bound: the node itself carries the double click, and the folder button
    // and check box report their own changes. Each handler filters by notification type and
    // sender.
    node->OnNotify += MakeDelegate(this, &CTreeViewUI::OnDblClickItem);
    node->GetFolderButton()->OnNotify += MakeDelegate(this, &CTreeViewUI::OnFolderChanged);
    node->GetCheckBox()->OnNotify += MakeDelegate(this, &CTreeViewUI::OnCheckBoxChanged);
    // The check box follows the view's flag here, but the folder button is left to the callers,
    // because whether it shows depends on the node having children.
    node->SetVisibleCheckBtn(m_bVisibleCheckBtn);
    // A width of 0 means unset and leaves the node's own min width alone.
    if (m_uItemMinWidth > 0) node->SetMinWidth(int(m_uItemMinWidth));
}

bool CTreeViewUI::Add(CTreeNodeUI* node) {
    node = CTreeNodeUI::AsTreeNode(node);
    // A node that is a row in any view (GetTreeIndex is 0 or more) or already a row here is
    // refused. The class check runs again, so a subclass that reports another class name is
    // refused too.
    if (!node || node->GetTreeIndex() >= 0 || GetItemIndex(node) >= 0) return false;
    BindNode(node);
    // The folder button stays hidden until the node turns out to have children, so a leaf appended
    // here never shows one.
    node->SetVisibleFolderBtn(false);
    if (!CListUI::Add(node)) return false;
    // The view pointer is set only after the list has taken the row, so a failed add leaves
    // GetTreeIndex at -1.
    node->SetTreeView(this);
    if (node->IsHasChild()) {
        node->SetVisibleFolderBtn(m_bVisibleFolderBtn);
        // Each recursive Add appends at the end, so a child's whole subtree lands before the next
        // sibling. Children A→{B→{C}, D} give the rows A, B, C, D. A child whose Add fails is
        // skipped.
        for (int i = 0; i < node->GetCountChild(); ++i) Add(node->GetChildNode(i));
    }
    return true;
}

int CTreeViewUI::InsertSubtree(CTreeNodeUI* node, int index) {
    // The index is clamped: -3 becomes 0, and any index past the end becomes GetCount(), which
    // appends.
    if (index < 0) index = 0;
    if (index > GetCount()) index = GetCount();
    BindNode(node);
    node->SetVisibleFolderBtn(m_bVisibleFolderBtn);
    if (!CListUI::AddAt(node, index)) return -1;
    node->SetTreeView(this);
    // Each child with its subtree follows the rows inserted before it; a
    // child that cannot be inserted leaves the rest in order.
    int next = index + 1;
    for (int i = 0; i < node->GetCountChild(); ++i) {
        const int after = InsertSubtree(node->GetChildNode(i), next);
        // Trace: A (children B with child C, then D) inserted at 2. A goes to 2, B to 3, C to 4,
        // which returns 5; D goes to 5 and returns 6, so 6 is the result.
        if (after >= 0) next = after;
    }
    return next;
}

int CTreeViewUI::AddAt(CTreeNodeUI* node, int index) {
    node = CTreeNodeUI::AsTreeNode(node);
    // The same guards as Add(CTreeNodeUI*), reported as -1 instead of false.
    if (!node || node->GetTreeIndex() >= 0 || GetItemIndex(node) >= 0) return -1;
    return InsertSubtree(node, index);
}

bool CTreeViewUI::AddAt(CTreeNodeUI* node, CTreeNodeUI* anchor) {
    if (!node || !anchor) return false;
    // The node takes the anchor's current row, which pushes the anchor and every row after it
    // down. An anchor that is not a row gives false.
    const int index = GetItemIndex(anchor);
    if (index < 0) return false;
    return AddAt(node, index) >= 0;
}

bool CTreeViewUI::Remove(CTreeNodeUI* node) {
    node = CTreeNodeUI::AsTreeNode(node);
    if (!node || GetItemIndex(node) < 0) return false;
    // Each removal takes a child out of the node's list: the first child is
    // always the next one, so none is skipped and no index runs past the end.
    while (node->IsHasChild()) {
        // Without the break, a child that RemoveNode refuses would stay first and the loop would
        // never end.
        if (!node->RemoveNode(node->GetChildNode(0))) break;
    }
    // The parent drops the node from its child list, so IsHasChild and the child counts of the
    // parent no longer include it.
    if (CTreeNodeUI* parent = node->GetParentNode()) parent->DetachChild(node);
    node->SetTreeView(nullptr);
    return CListUI::RemoveAt(GetItemIndex(node));
}

// Handlers bound to every node.

namespace {

// Calls f for every row that is a tree node.
template <class F>
void ForEachRowNode(CTreeViewUI* view, F f) {
    // Rows that are not tree nodes are skipped.
    for (int i = 0; i < view->GetCount(); ++i)
        if (CTreeNodeUI* item = CTreeNodeUI::AsTreeNode(view->GetItemAt(i))) f(item);
}

// Calls f for every child of the node, or for every row without one.
template <class F>
void ForEachTarget(CTreeViewUI* view, CTreeNodeUI* node, F f) {
    // Without a node, every row node is a target at any depth, not only the top-level nodes.
    if (!node) {
        ForEachRowNode(view, f);
        return;
    }
    // Only direct children are visited; the callers recurse into deeper levels themselves.
    for (int i = 0; i < node->GetCountChild(); ++i) f(node->GetChildNode(i));
}

// The node whose row holds the control (row, then node).
CTreeNodeUI* NodeOfRowControl(CControlUI* control) {
    // A node's buttons sit in its row layout, which sits in the node, so the node is two parents
    // up. The callers then compare the sender with the node's own button.
    CControlUI* row = control ? control->GetParent() : nullptr;
    return CTreeNodeUI::AsTreeNode(row ? row->GetParent() : nullptr);
}

}  // namespace

bool CTreeViewUI::OnCheckBoxChanged(void* param) {
    NotifyRecord* record = static_cast<NotifyRecord*>(param);
    // Any other notification type passes without action; returning true lets the remaining
    // listeners run.
    if (record->type != L"selectchanged") return true;
    CTreeNodeUI* node = NodeOfRowControl(record->sender);
    // A check box whose grandparent is a node but which is not that node's own check box is
    // ignored.
    if (!node || node->GetCheckBox() != record->sender) return true;
    SetItemCheckBox(node->GetCheckBox()->IsSelected(), node);
    // Only the direct parent recomputes here. If that changes the parent's box and the box
    // notifies, this handler runs for the parent, and the update climbs one more level.
    if (CTreeNodeUI* parent = node->GetParentNode()) parent->UpdateCheckFromChildren();
    return true;
}

bool CTreeViewUI::OnFolderChanged(void* param) {
    NotifyRecord* record = static_cast<NotifyRecord*>(param);
    if (record->type != L"selectchanged") return true;
    CTreeNodeUI* node = NodeOfRowControl(record->sender);
    if (!node || node->GetFolderButton() != record->sender) return true;
    // A selected folder button means expanded, so its state decides whether the descendants are
    // shown or hidden.
    SetItemExpand(node->GetFolderButton()->IsSelected(), node);
    return true;
}

bool CTreeViewUI::OnDblClickItem(void* param) {
    NotifyRecord* record = static_cast<NotifyRecord*>(param);
    // Other notifications go on to the node's further listeners.
    if (record->type != L"itemdbclick") return true;
    // The delegate sits on the node itself, so the sender of a row double click is the node.
    CTreeNodeUI* node = CTreeNodeUI::AsTreeNode(record->sender);
    if (!node) return true;
    COptionUI* folder = node->GetFolderButton();
    // Toggling the folder button, rather than calling SetItemExpand, keeps the button's state and
    // the shown rows in agreement.
    folder->SetSelected(!folder->IsSelected());
    return true;
}

bool CTreeViewUI::SetItemCheckBox(bool checked, CTreeNodeUI* node) {
    auto apply = [&](CTreeNodeUI* item) {
        // Only a change notifies: an unchanged box must not start another
        // round of propagation.
        if (item->GetCheckBox()->IsSelected() != checked) item->GetCheckBox()->SetSelected(checked);
        // The recursion runs down the whole subtree, so checking a node checks every descendant,
        // whatever each one's expanded state.
        if (item->IsHasChild()) SetItemCheckBox(checked, item);
    };
    ForEachTarget(this, node, apply);
    return true;
}

void CTreeViewUI::SetItemExpand(bool expand, CTreeNodeUI* node) {
    auto apply = [&](CTreeNodeUI* item) {
        item->SetVisible(expand);
        // Only expanded children pass the call on, so a collapsed child's descendants stay hidden
        // when its ancestor opens; when the ancestor closes, they are already hidden.
        if (item->IsHasChild() && item->GetFolderButton()->IsSelected()) SetItemExpand(expand, item);
    };
    // Under a collapsed ancestor the rows stay hidden until it opens.
    CTreeNodeUI* parent = node ? node->GetParentNode() : nullptr;
    // Example: when B is expanded but its parent A is collapsed, B's rows stay hidden until A
    // opens, and opening A then shows them because B is still expanded.
    if (expand && parent && !parent->IsExpandedInTree()) return;
    ForEachTarget(this, node, apply);
}

// Settings every row follows.

void CTreeViewUI::SetVisibleFolderBtn(bool visible) {
    // Later additions read the stored flag, and the rows already present change now; a true value
    // shows the folder button on leaf rows too.
    m_bVisibleFolderBtn = visible;
    ForEachRowNode(this, [&](CTreeNodeUI* item) { item->SetVisibleFolderBtn(visible); });
}

void CTreeViewUI::SetVisibleCheckBtn(bool visible) {
    m_bVisibleCheckBtn = visible;
    ForEachRowNode(this, [&](CTreeNodeUI* item) { item->SetVisibleCheckBtn(visible); });
}

void CTreeViewUI::SetItemMinWidth(UINT width) {
    m_uItemMinWidth = width;
    // Every row gets the width, node or not, and a width of 0 included; the redraw lays the rows
    // out again.
    for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetMinWidth(int(width));
    Invalidate();
}

void CTreeViewUI::SetItemTextColor(DWORD color) {
    // Text colors are not stored, so rows added later keep their own colors.
    ForEachRowNode(this, [&](CTreeNodeUI* item) { item->SetItemTextColor(color); });
}

void CTreeViewUI::SetItemHotTextColor(DWORD color) {
    ForEachRowNode(this, [&](CTreeNodeUI* item) { item->SetItemHotTextColor(color); });
}

void CTreeViewUI::SetSelItemTextColor(DWORD color) {
    ForEachRowNode(this, [&](CTreeNodeUI* item) { item->SetSelItemTextColor(color); });
}

void CTreeViewUI::SetSelItemHotTextColor(DWORD color) {
    ForEachRowNode(this, [&](CTreeNodeUI* item) { item->SetSelItemHotTextColor(color); });
}

}  // namespace SkinUI
