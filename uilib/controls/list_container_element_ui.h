/*
 * Declares a list row built from child controls in a horizontal layout that also implements
 * IListItemUI. Index, owner, selection and button state live in the private ListItemCore, which
 * the inline accessors read directly. The row cannot expand and draws no text of its own; its
 * children do the drawing. DrawItemBk is virtual so a subclass can replace the row background.
 */
#pragma once
// A list row made of arbitrary controls laid out horizontally; under a list
// with a visible header each child takes its column's edges.
#include "horizontal_layout_ui.h"
#include "list_info.h"

namespace SkinUI {

class CListContainerElementUI : public CHorizontalLayoutUI, public IListItemUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;
    bool Activate() override;
    void SetVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void SetPos(RECT rc) override;
    void DoEvent(UIEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void DoPaint(HDC hdc, const RECT& paint) override;

    int GetIndex() const override { return m_item.index; }
    void SetIndex(int index) override { m_item.index = index; }
    IListOwnerUI* GetOwner() override { return m_item.owner; }
    void SetOwner(CControlUI* owner) override;
    bool IsSelected() const override { return m_item.selected; }
    bool Select(bool select = true) override;
    // Together with Expand, which always refuses, this makes the row never expandable.
    bool IsExpanded() const override { return false; }
    bool Expand(bool) override { return false; }
    void DrawItemText(HDC, const RECT&) override {}
    virtual void DrawItemBk(HDC hdc, const RECT& rcItem);

    UINT GetButtonState() const { return m_item.buttonState; }

private:
    ListItemCore m_item;
};

}  // namespace SkinUI
