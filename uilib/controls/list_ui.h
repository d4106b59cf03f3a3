/*
 * Declares the list control and the container that holds its rows. CListUI overrides the
 * container's item, padding, delayed-destroy and scroll methods and also implements IListUI, so
 * callers reach rows through the list rather than through its two children. The body keeps a raw
 * back pointer to its list, and CListUI names CListBodyUI a friend, giving the body access to the
 * list's private helpers and state. Selection, expansion and column settings live on the list as
 * plain indices and a ListInfo record.
 */
#pragma once
// A vertical list of rows under an optional column header. The list's own
// two children are the header and the body; rows live in the body, header
// items in the header, and the list routes each added control to its place.
#include "vertical_layout_ui.h"
#include "list_info.h"

namespace SkinUI {

class CListUI;
class CListHeaderUI;

class CListBodyUI : public CVerticalLayoutUI {
public:
    // The owner is stored as given; the body does not own its list.
    explicit CListBodyUI(CListUI* owner) : m_pOwner(owner) {}

    void SetPos(RECT rc) override;
    void DoEvent(UIEvent& event) override;
    void SetScrollPos(SIZE pos) override;

    // The list is going away before its children.
    void DetachOwner() { m_pOwner = nullptr; }

private:
    // Null once DetachOwner has run, so body code that reaches the list has to check it first.
    CListUI* m_pOwner;
};

class CListUI : public CVerticalLayoutUI, public IListUI {
public:
    CListUI();
    ~CListUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetPos(RECT rc) override;
    void DoEvent(UIEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

    CControlUI* GetItemAt(int index) const override;
    int GetItemIndex(CControlUI* control) const override;
    bool SetItemIndex(CControlUI* control, int index) override;
    int GetCount() const override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;

    int GetChildPadding() const override;
    void SetChildPadding(int padding) override;
    bool IsDelayedDestroy() const override;
    void SetDelayedDestroy(bool on) override;
    UiSize GetScrollPos() const override;
    UiSize GetScrollRange() const override;
    void SetScrollPos(SIZE pos) override;
    void LineUp() override;
    void LineDown() override;
    void PageUp() override;
    void PageDown() override;
    void HomeUp() override;
    void EndDown() override;
    void LineLeft() override;
    void LineRight() override;
    void PageLeft() override;
    void PageRight() override;
    void HomeLeft() override;
    void EndRight() override;
    void EnableScrollBar(bool vertical = true, bool horizontal = false) override;
    CScrollBarUI* GetVerticalScrollBar() const override;
    CScrollBarUI* GetHorizontalScrollBar() const override;

    // Hands out the address of the member, so callers change the list's live settings, valid only
    // as long as the list.
    ListInfo* GetListInfo() override { return &m_ListInfo; }
    int GetCurSel() const override { return m_iCurSel; }
    bool SelectItem(int index, bool takeFocus = false) override;
    CListHeaderUI* GetHeader() const override { return m_pHeader; }
    CContainerUI* GetList() const override { return m_pList; }
    IListTextSourceUI* GetTextSource() const override { return m_pTextSource; }
    // Only stores the pointer; nothing here takes a reference to the source or releases it.
    void SetTextSource(IListTextSourceUI* source) override { m_pTextSource = source; }
    bool ExpandItem(int index, bool expand = true) override;
    int GetExpandedItem() const override { return m_iExpandedItem; }

    bool IsScrollSelect() const { return m_bScrollSelect; }
    void SetScrollSelect(bool on) { m_bScrollSelect = on; }
    // Writes straight into the shared ListInfo, with no repaint from here.
    void SetMultiExpanding(bool on) { m_ListInfo.multiExpanding = on; }
    void SetItemTextPadding(RECT rc);
    void SetItemShowHtml(bool on);
    void EnsureVisible(int index);
    // Column count and rects from the header's items (at most 32).
    void RefreshColumns(int shift);

private:
    bool IsHeader(CControlUI* control) const;
    // Static, so the answer depends on the control alone and not on this list's state.
    static bool IsHeaderItem(CControlUI* control);
    void RenumberFrom(int first, int last = -1);
    friend class CListBodyUI;

    bool m_bScrollSelect = false;
    // Starts at -1, before any SelectItem.
    int m_iCurSel = -1;
    // Starts at -1, before any ExpandItem.
    int m_iExpandedItem = -1;
    IListTextSourceUI* m_pTextSource = nullptr;
    // Handed out as-is by GetList; null until set.
    CListBodyUI* m_pList = nullptr;
    // Handed out as-is by GetHeader; null until set.
    CListHeaderUI* m_pHeader = nullptr;
    ListInfo m_ListInfo;
};

}  // namespace SkinUI
