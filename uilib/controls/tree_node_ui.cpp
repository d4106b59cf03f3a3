#include "tree_node_ui.h"
#include "tree_view_ui.h"
#include "paint_manager.h"
#include <cwchar>

namespace SkinUI {

CTreeNodeUI::CTreeNodeUI(CTreeNodeUI* parentNode) {
    SetFixedHeight(kNodeHeight);
    m_pHoriz = new CHorizontalLayoutUI;
    m_pFolderButton = new CCheckBoxUI;
    m_pDottedLine = new CLabelUI;
    m_pCheckBox = new CCheckBoxUI;
    m_pItemButton = new COptionUI;

    m_pFolderButton->SetFixedWidth(GetFixedHeight());
    m_pDottedLine->SetFixedWidth(2);
    m_pCheckBox->SetFixedWidth(kNodeHeight);
    m_pItemButton->SetAttribute(L"align", L"left");
    m_pItemButton->SetMouseEnabled(false);
    m_pDottedLine->SetVisible(false);
    m_pCheckBox->SetVisible(false);

    if (AsTreeNode(parentNode)) {
        m_pDottedLine->SetVisible(parentNode->m_pDottedLine->IsVisible());
        m_pDottedLine->SetFixedWidth(parentNode->m_pDottedLine->GetFixedWidth() + kIndentStep);
        m_pParentNode = parentNode;
    }

    m_pHoriz->Add(m_pDottedLine);
    m_pHoriz->Add(m_pFolderButton);
    m_pHoriz->Add(m_pCheckBox);
    m_pHoriz->Add(m_pItemButton);
    Add(m_pHoriz);
}

CTreeNodeUI::~CTreeNodeUI() {
    // Parent and children may go in either order (a list deletes its rows
    // last first, deferred deletions come later): each side forgets the
    // other. Children that never became rows of a view belong to this node.
    if (m_pParentNode) {
        // From the end: a list deletes its rows last first, so a parent of
        // thousands finds each child at once.
        UiPtrArray& siblings = m_pParentNode->m_aChildNodes;
        for (int at = siblings.GetSize() - 1; at >= 0; --at) {
            if (siblings[at] != this) continue;
            siblings.Remove(at);
            break;
        }
    }
    for (int i = 0; i < m_aChildNodes.GetSize(); ++i) {
        CTreeNodeUI* child = static_cast<CTreeNodeUI*>(m_aChildNodes[i]);
        child->m_pParentNode = nullptr;
        if (!child->m_pTreeView) delete child;
    }
    m_aChildNodes.Empty();
}

CTreeNodeUI* CTreeNodeUI::AsTreeNode(CControlUI* control) {
    if (!control || _wcsicmp(control->GetClass(), L"TreeNodeUI") != 0) return nullptr;
    return static_cast<CTreeNodeUI*>(control->GetInterface(L"TreeNode"));
}

const wchar_t* CTreeNodeUI::GetClass() const { return L"TreeNodeUI"; }

void* CTreeNodeUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"TreeNode") == 0) return static_cast<CTreeNodeUI*>(this);
    return CListContainerElementUI::GetInterface(name);
}

int CTreeNodeUI::GetTreeIndex() const {
    if (!m_pTreeView) return -1;
    return m_pTreeView->GetItemIndex(const_cast<CTreeNodeUI*>(this));
}

CTreeNodeUI* CTreeNodeUI::GetLastNode() {
    CTreeNodeUI* node = this;
    while (node->IsHasChild()) node = node->GetChildNode(node->GetCountChild() - 1);
    return node;
}

bool CTreeNodeUI::IsExpandedInTree() const {
    for (const CTreeNodeUI* node = this; node; node = node->m_pParentNode)
        if (!node->m_pFolderButton->IsSelected()) return false;
    return true;
}

// Colours of the text.

void CTreeNodeUI::SetItemTextColor(DWORD color) {
    m_dwItemTextColor = color;
    m_pItemButton->SetTextColor(color);
}

void CTreeNodeUI::SetItemHotTextColor(DWORD color) {
    m_dwItemHotTextColor = color;
    Invalidate();
}

void CTreeNodeUI::SetSelItemTextColor(DWORD color) {
    m_dwSelItemTextColor = color;
    Invalidate();
}

void CTreeNodeUI::SetSelItemHotTextColor(DWORD color) {
    m_dwSelItemHotTextColor = color;
    Invalidate();
}

bool CTreeNodeUI::Select(bool select) {
    const bool done = CListContainerElementUI::Select(select);
    m_pItemButton->SetTextColor(IsSelected() ? m_dwSelItemTextColor : m_dwItemTextColor);
    return done;
}

void CTreeNodeUI::DoEvent(UIEvent& event) {
    if (!IsMouseEnabled() && IsMouseEventType(event.type)) {
        if (GetOwner()) GetOwner()->DoEvent(event);
        else CContainerUI::DoEvent(event);
        return;
    }
    CListContainerElementUI::DoEvent(event);
    switch (event.type) {
    case EventDoubleClick:
        if (IsEnabled()) {
            if (m_pManager) m_pManager->SendNotification(this, L"itemdbclick");
            Invalidate();
        }
        break;
    case EventMouseEnter:
        if (!IsEnabled()) {
            m_pItemButton->SetTextColor(m_pItemButton->GetDisabledTextColor());
        } else if (IsSelected()) {
            m_pItemButton->SetTextColor(m_dwSelItemHotTextColor ? m_dwSelItemHotTextColor : m_dwItemHotTextColor);
        } else {
            m_pItemButton->SetTextColor(m_dwItemHotTextColor);
        }
        break;
    case EventMouseLeave:
        if (!IsEnabled()) {
            m_pItemButton->SetTextColor(m_pItemButton->GetDisabledTextColor());
        } else if (!IsSelected()) {
            m_pItemButton->SetTextColor(m_dwItemTextColor);
        } else if (m_dwSelItemTextColor != 0) {
            m_pItemButton->SetTextColor(m_dwSelItemTextColor);
        }
        break;
    default:
        break;
    }
}

void CTreeNodeUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"text") == 0) m_pItemButton->SetText(value);
    else if (wcscmp(name, L"horizattr") == 0) m_pHoriz->ApplyAttributeList(value);
    else if (wcscmp(name, L"dotlineattr") == 0) m_pDottedLine->ApplyAttributeList(value);
    else if (wcscmp(name, L"folderattr") == 0) m_pFolderButton->ApplyAttributeList(value);
    else if (wcscmp(name, L"checkboxattr") == 0) m_pCheckBox->ApplyAttributeList(value);
    else if (wcscmp(name, L"itemattr") == 0) m_pItemButton->ApplyAttributeList(value);
    else if (wcscmp(name, L"itemtextcolor") == 0) SetItemTextColor(ParseColorValue(value));
    else if (wcscmp(name, L"itemhottextcolor") == 0) SetItemHotTextColor(ParseColorValue(value));
    else if (wcscmp(name, L"selitemtextcolor") == 0) SetSelItemTextColor(ParseColorValue(value));
    else if (wcscmp(name, L"selitemhottextcolor") == 0) SetSelItemHotTextColor(ParseColorValue(value));
    else if (wcscmp(name, L"defaultexpand") == 0) m_pFolderButton->SetSelected(ParseBoolValue(value));
    else CListContainerElementUI::SetAttribute(name, value);
}

// Children.

bool CTreeNodeUI::Add(CControlUI* control) {
    if (CTreeNodeUI* child = AsTreeNode(control)) return AddChildNode(child);
    return CListContainerElementUI::Add(control);
}

bool CTreeNodeUI::AddAt(CControlUI* control, int index) {
    CTreeNodeUI* child = AsTreeNode(control);
    return child && AddChildNodeAt(child, index);
}

bool CTreeNodeUI::Remove(CControlUI* control) {
    if (CTreeNodeUI* child = AsTreeNode(control)) return RemoveNode(child);
    if (!control || control == m_pHoriz) return false;
    // Controls added as ordinary children leave the same way.
    return CListContainerElementUI::Remove(control);
}

bool CTreeNodeUI::RemoveAt(int index) { return Remove(GetItemAt(index)); }

void CTreeNodeUI::RemoveAll() {
    while (IsHasChild()) {
        if (!RemoveNode(GetChildNode(0))) break;
    }
    for (int i = GetCount() - 1; i >= 0; --i)
        if (GetItemAt(i) != m_pHoriz) CListContainerElementUI::Remove(GetItemAt(i));
}

namespace {

// Each nesting level indents by one more step than its parent.
void IndentSubtree(CTreeNodeUI* node) {
    for (int i = 0; i < node->GetCountChild(); ++i) {
        CTreeNodeUI* child = node->GetChildNode(i);
        child->GetDottedLine()->SetFixedWidth(node->GetDottedLine()->GetFixedWidth() + CTreeNodeUI::kIndentStep);
        IndentSubtree(child);
    }
}

// A node's rows are shown only while every ancestor is expanded.
void ShowSubtree(CTreeNodeUI* node) {
    const bool shown = node->IsExpandedInTree();
    for (int i = 0; i < node->GetCountChild(); ++i) {
        CTreeNodeUI* child = node->GetChildNode(i);
        child->SetVisible(shown);
        ShowSubtree(child);
    }
}

bool IsInSubtree(CTreeNodeUI* node, const CTreeNodeUI* root) {
    for (; node; node = node->GetParentNode())
        if (node == root) return true;
    return false;
}

}  // namespace

void CTreeNodeUI::AttachChild(CTreeNodeUI* child) {
    child->m_pDottedLine->SetVisible(true);
    child->m_pDottedLine->SetFixedWidth(m_pDottedLine->GetFixedWidth() + kIndentStep);
    IndentSubtree(child);
    child->m_pParentNode = this;
    child->m_pItemButton->SetGroupName(m_pItemButton->GetGroupName());
    child->m_pTreeView = GetTreeIndex() >= 0 ? m_pTreeView : nullptr;
}

void CTreeNodeUI::DetachChild(CTreeNodeUI* child) {
    const int at = m_aChildNodes.Find(child);
    if (at >= 0) m_aChildNodes.Remove(at);
    if (child->m_pParentNode == this) child->m_pParentNode = nullptr;
}

void CTreeNodeUI::ShowChild(CTreeNodeUI* child) {
    child->SetVisible(IsExpandedInTree());
    ShowSubtree(child);
}

bool CTreeNodeUI::CanAdopt(CTreeNodeUI* child) {
    if (!child || IsInSubtree(this, child)) return false;
    // Only the node a child names as its parent can list it (adopting sets
    // both, detaching clears both): no search through a parent's thousands
    // of children. A node made for a parent is not listed until it is added.
    CTreeNodeUI* current = child->m_pParentNode;
    if (current && current->m_aChildNodes.Find(child) >= 0) return false;
    return child->GetTreeIndex() < 0;
}

bool CTreeNodeUI::AddChildNode(CTreeNodeUI* child) {
    child = AsTreeNode(child);
    if (!CanAdopt(child)) return false;
    // After this node's last descendant, before the child joins the list.
    const int at = (IsHasChild() ? GetChildNode(GetCountChild() - 1)->GetLastNode() : this)->GetTreeIndex() + 1;
    return Adopt(child, GetCountChild(), at);
}

bool CTreeNodeUI::AddChildNodeAt(CTreeNodeUI* child, int index) {
    child = AsTreeNode(child);
    if (!CanAdopt(child)) return false;
    if (index < 0) index = 0;
    // At the end the new child goes after the last child's whole subtree,
    // as an appended one does.
    if (index >= GetCountChild()) return AddChildNode(child);
    return Adopt(child, index, GetChildNode(index)->GetTreeIndex());
}

bool CTreeNodeUI::Adopt(CTreeNodeUI* child, int index, int row) {
    AttachChild(child);
    if (!m_aChildNodes.InsertAt(index, child)) {
        child->m_pParentNode = nullptr;
        child->m_pTreeView = nullptr;
        return false;
    }
    if (CTreeViewUI* view = child->m_pTreeView) {
        if (view->AddAt(child, row) < 0) {
            DetachChild(child);
            child->m_pTreeView = nullptr;
            return false;
        }
        // A row that now has children needs its folder button to open them.
        SetVisibleFolderBtn(view->GetVisibleFolderBtn());
    }
    ShowChild(child);
    return true;
}

bool CTreeNodeUI::RemoveNode(CTreeNodeUI* child) {
    if (!child || m_aChildNodes.Find(child) < 0) return false;
    // The whole subtree goes, deepest first; each removal shortens the
    // child list, so the first child is always the next one.
    while (child->IsHasChild()) {
        if (!child->RemoveNode(child->GetChildNode(0))) break;
    }
    DetachChild(child);
    CTreeViewUI* view = child->m_pTreeView;
    if (!view || !view->Remove(child)) delete child;
    return true;
}

void CTreeNodeUI::UpdateCheckFromChildren() {
    const int count = GetCountChild();
    if (count == 0) return;
    int checked = 0;
    for (int i = 0; i < count; ++i) checked += GetChildNode(i)->m_pCheckBox->IsSelected() ? 1 : 0;
    // Only a change is passed on: the box's notification comes back here
    // through the view, and an unchanged box must end that round.
    if (checked == count && !m_pCheckBox->IsSelected()) m_pCheckBox->SetSelected(true);
    else if (checked == 0 && m_pCheckBox->IsSelected()) m_pCheckBox->SetSelected(false);
}

}  // namespace SkinUI
