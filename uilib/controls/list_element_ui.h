#pragma once
// Rows of a list or combo: the element base (index, selection, owner), the
// one-text label element and the per-column text element with links.
#include "control_ui.h"
#include "list_info.h"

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

    int GetIndex() const override { return m_iIndex; }
    void SetIndex(int index) override { m_iIndex = index; }
    IListOwnerUI* GetOwner() override { return m_pOwner; }
    void SetOwner(CControlUI* owner) override;
    bool IsSelected() const override { return m_bSelected; }
    bool Select(bool select = true) override;
    bool IsExpanded() const override { return false; }
    bool Expand(bool) override { return false; }
    void DrawItemText(HDC, const RECT&) override {}

    UINT GetButtonState() const { return m_uButtonState; }

protected:
    // The state bits the item paints with (hot, selected, disabled).
    UINT PaintState() const;
    // With mouse input off, mouse events go to the owner (or the element
    // base); true when the event was passed on.
    bool PassOnWhenMouseDisabled(UIEvent& event);

    int m_iIndex = -1;
    bool m_bSelected = false;
    UINT m_uButtonState = 0;
    IListOwnerUI* m_pOwner = nullptr;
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

}  // namespace SkinUI
