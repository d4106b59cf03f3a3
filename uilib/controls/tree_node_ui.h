#pragma once
// One node of a tree view: a list row holding an indenting dotted line, a
// folder button (selected = expanded), a check box and the node's text. The
// tree is flat in its view: every node of every level is a row of the list,
// in display order, its descendants right after it; the node also keeps its
// direct children in order.
#include "list_container_element_ui.h"
#include "horizontal_layout_ui.h"
#include "check_box_ui.h"
#include "label_ui.h"
#include "option_ui.h"

namespace SkinUI {

class CTreeViewUI;

class CTreeNodeUI : public CListContainerElementUI {
public:
    // Row height and the indentation each nesting level adds.
    enum { kNodeHeight = 18, kIndentStep = 16 };

    explicit CTreeNodeUI(CTreeNodeUI* parentNode = nullptr);
    ~CTreeNodeUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void DoEvent(UIEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    bool Select(bool select = true) override;

    // A tree node goes among the child nodes; Add makes any other control
    // an ordinary child of the node's container, AddAt takes nodes only.
    // The node's own row never leaves: its buttons live in it.
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;

    UiString GetItemText() const { return m_pItemButton->GetText(); }
    bool IsHasChild() const { return !m_aChildNodes.IsEmpty(); }
    int GetCountChild() const { return m_aChildNodes.GetSize(); }
    CTreeNodeUI* GetChildNode(int index) const { return static_cast<CTreeNodeUI*>(m_aChildNodes.GetAt(index)); }
    void SetParentNode(CTreeNodeUI* parent) { m_pParentNode = parent; }
    CTreeNodeUI* GetParentNode() const { return m_pParentNode; }
    void SetTreeView(CTreeViewUI* view) { m_pTreeView = view; }
    CTreeViewUI* GetTreeView() const { return m_pTreeView; }
    // The getters answer whether the button shows, so false also while the
    // row itself is hidden.
    void SetVisibleFolderBtn(bool visible) { m_pFolderButton->SetVisible(visible); }
    bool GetVisibleFolderBtn() const { return m_pFolderButton->IsVisible(); }
    void SetVisibleCheckBtn(bool visible) { m_pCheckBox->SetVisible(visible); }
    bool GetVisibleCheckBtn() const { return m_pCheckBox->IsVisible(); }
    // The node's row index in its view; -1 without a view or when not a row.
    int GetTreeIndex() const;
    // The last descendant in display order, the node itself without children.
    CTreeNodeUI* GetLastNode();
    // True when the node's children are shown: it and every ancestor expanded.
    bool IsExpandedInTree() const;

    void SetItemTextColor(DWORD color);
    DWORD GetItemTextColor() const { return m_dwItemTextColor; }
    void SetItemHotTextColor(DWORD color);
    DWORD GetItemHotTextColor() const { return m_dwItemHotTextColor; }
    void SetSelItemTextColor(DWORD color);
    DWORD GetSelItemTextColor() const { return m_dwSelItemTextColor; }
    void SetSelItemHotTextColor(DWORD color);
    DWORD GetSelItemHotTextColor() const { return m_dwSelItemHotTextColor; }

    bool AddChildNode(CTreeNodeUI* child);
    bool AddChildNodeAt(CTreeNodeUI* child, int index);
    bool RemoveNode(CTreeNodeUI* child);
    // Checked when every child is, unchecked when none is; a mixed set
    // leaves the node as it is.
    void UpdateCheckFromChildren();

    CHorizontalLayoutUI* GetRow() const { return m_pHoriz; }
    CCheckBoxUI* GetFolderButton() const { return m_pFolderButton; }
    CLabelUI* GetDottedLine() const { return m_pDottedLine; }
    CCheckBoxUI* GetCheckBox() const { return m_pCheckBox; }
    COptionUI* GetItemButton() const { return m_pItemButton; }

    // Only controls of this class name (any case) are tree nodes.
    static CTreeNodeUI* AsTreeNode(CControlUI* control);

private:
    // A node can join only once, never under itself or its own subtree, and
    // not while it is already a row somewhere (it would be a row twice).
    bool CanAdopt(CTreeNodeUI* child);
    void AttachChild(CTreeNodeUI* child);
    void DetachChild(CTreeNodeUI* child);
    void ShowChild(CTreeNodeUI* child);
    // Takes the child in at index of the child nodes and, in a view, at
    // that row index of the list.
    bool Adopt(CTreeNodeUI* child, int index, int row);
    friend class CTreeViewUI;

    DWORD m_dwItemTextColor = 0;
    DWORD m_dwItemHotTextColor = 0;
    DWORD m_dwSelItemTextColor = 0;
    DWORD m_dwSelItemHotTextColor = 0;
    CTreeViewUI* m_pTreeView = nullptr;
    CHorizontalLayoutUI* m_pHoriz = nullptr;
    CCheckBoxUI* m_pFolderButton = nullptr;
    CLabelUI* m_pDottedLine = nullptr;
    CCheckBoxUI* m_pCheckBox = nullptr;
    COptionUI* m_pItemButton = nullptr;
    CTreeNodeUI* m_pParentNode = nullptr;
    UiPtrArray m_aChildNodes;
};

}  // namespace SkinUI
