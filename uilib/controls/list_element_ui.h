#pragma once
// Rows of a list or combo: the element base (index, selection, owner), the
// one-text label element and the per-column text element with links.
#include "control_ui.h"
#include "list_info.h"
#include "ui_ptr_array.h"

namespace SkinUI {

class CListElementUI : public CControlUI, public IListItemUI {
public:
    CListElementUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;
    bool Activate() override;
    void SetVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(UIEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

    int GetIndex() const override { return m_item.index; }
    void SetIndex(int index) override { m_item.index = index; }
    IListOwnerUI* GetOwner() override { return m_item.owner; }
    void SetOwner(CControlUI* owner) override;
    bool IsSelected() const override { return m_item.selected; }
    bool Select(bool select = true) override;
    bool IsExpanded() const override { return false; }
    bool Expand(bool) override { return false; }
    void DrawItemText(HDC, const RECT&) override {}

    UINT GetButtonState() const { return m_item.buttonState; }

protected:
    // With mouse input off, mouse events go to the owner (or the element
    // base); true when the event was passed on.
    bool PassOnWhenMouseDisabled(UIEvent& event);

    ListItemCore m_item;
};

class CListLabelElementUI : public CListElementUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void DoEvent(UIEvent& event) override;
    SIZE EstimateSize(SIZE available) override;
    void DoPaint(HDC hdc, const RECT& paint) override;
    void DrawItemText(HDC hdc, const RECT& rcItem) override;
    virtual void DrawItemBk(HDC hdc, const RECT& rcItem);
};

// One text per column of the owner list's header, with links when the list
// shows HTML ("link" with the link's index).
class CListTextElementUI : public CListLabelElementUI {
public:
    // Links beyond this count in one element get no slot.
    enum { kMaxLinks = 8 };

    CListTextElementUI();
    ~CListTextElementUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;
    void SetOwner(CControlUI* owner) override;
    void DoEvent(UIEvent& event) override;
    SIZE EstimateSize(SIZE available) override;
    void DrawItemText(HDC hdc, const RECT& rcItem) override;

    // The text of one column; null or empty when it has none.
    const wchar_t* GetText(int column) const;
    void SetText(int column, const wchar_t* text);
    using CListLabelElementUI::GetText;
    using CListLabelElementUI::SetText;
    int GetLinkCount() const { return m_nLinks; }
    const UiRect& GetLinkRect(int index) const { return m_rcLinks[index]; }
    int GetHotLink() const { return m_nHoverLink; }

private:
    int m_nLinks = 0;
    UiRect m_rcLinks[kMaxLinks];
    UiString m_sLinks[kMaxLinks];
    int m_nHoverLink = -1;
    IListUI* m_pListOwner = nullptr;
    UiPtrArray m_aTexts;
};

}  // namespace SkinUI
