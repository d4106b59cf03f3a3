#pragma once
// A list whose rows are tree nodes. Collapsing a node hides its descendants'
// rows and expanding shows them again, each subtree keeping its own expanded
// state; checking a node checks its subtree, and a parent follows its
// children when all or none of them are checked.
#include "list_ui.h"
#include "tree_node_ui.h"
#include "window_wnd.h"

namespace SkinUI {

class CTreeViewUI : public CListUI, public INotifyUI {
public:
    CTreeViewUI();
    ~CTreeViewUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void Notify(NotifyRecord&) override {}

    // Tree nodes given through the plain container side take the tree's
    // roads too, so a node never enters or leaves the list without its
    // subtree.
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;

    // Appends the node and, after it, its whole subtree.
    virtual bool Add(CTreeNodeUI* node);
    // Inserts before an existing row; false when either is missing.
    virtual bool AddAt(CTreeNodeUI* node, CTreeNodeUI* anchor);
    // Inserts the node and its subtree at a row index (clamped to the rows);
    // the row index after the last inserted row, -1 on failure.
    virtual int AddAt(CTreeNodeUI* node, int index);
    // Removes the node with its whole subtree; false when it is not a row.
    virtual bool Remove(CTreeNodeUI* node);
    virtual bool OnCheckBoxChanged(void* param);
    virtual bool OnFolderChanged(void* param);
    virtual bool OnDblClickItem(void* param);
    virtual bool SetItemCheckBox(bool checked, CTreeNodeUI* node = nullptr);
    virtual void SetItemExpand(bool expand, CTreeNodeUI* node = nullptr);
    virtual void SetVisibleFolderBtn(bool visible);
    virtual bool GetVisibleFolderBtn() const { return m_bVisibleFolderBtn; }
    virtual void SetVisibleCheckBtn(bool visible);
    virtual bool GetVisibleCheckBtn() const { return m_bVisibleCheckBtn; }
    virtual void SetItemMinWidth(UINT width);
    virtual UINT GetItemMinWidth() const { return m_uItemMinWidth; }
    virtual void SetItemTextColor(DWORD color);
    virtual void SetItemHotTextColor(DWORD color);
    virtual void SetSelItemTextColor(DWORD color);
    virtual void SetSelItemHotTextColor(DWORD color);

private:
    void BindNode(CTreeNodeUI* node);
    int InsertSubtree(CTreeNodeUI* node, int index);

    UINT m_uItemMinWidth = 0;
    bool m_bVisibleFolderBtn = true;
    bool m_bVisibleCheckBtn = false;
};

}  // namespace SkinUI
