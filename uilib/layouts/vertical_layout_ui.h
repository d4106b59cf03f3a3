#pragma once
// Stacks children from top to bottom; its bottom (or top) edge may be a
// separator the user drags to resize the layout ("sepheight").
#include "container_ui.h"
#include "layout_separator.h"

namespace SkinUI {

class CVerticalLayoutUI : public CContainerUI {
public:
    CVerticalLayoutUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;
    void SetPos(RECT rc) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void DoEvent(UIEvent& event) override;
    void DoPostPaint(HDC hdc, const RECT& paint) override;

    int GetSepHeight() const { return m_separator.GetSize(); }
    void SetSepHeight(int height) { m_separator.SetSize(height); }
    bool IsSepImmMode() const { return m_separator.IsImmediate(); }
    void SetSepImmMode(bool immediate) { m_separator.SetImmediate(this, immediate); }
    UiRect GetThumbRect(bool useNew = false) const {
        return m_separator.Band(useNew ? m_separator.NewPosition() : m_rcItem);
    }
    bool IsDragging() const { return m_separator.IsDragging(); }

private:
    CLayoutSeparator m_separator{true};
};

}  // namespace SkinUI
