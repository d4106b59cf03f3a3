#pragma once
// Stacks children from top to bottom; its bottom (or top) edge may be a
// separator the user drags to resize the layout ("sepheight").
#include "container_ui.h"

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

    int GetSepHeight() const { return m_iSepHeight; }
    void SetSepHeight(int height) { m_iSepHeight = height; }
    bool IsSepImmMode() const { return m_bImmMode; }
    void SetSepImmMode(bool immediate);
    UiRect GetThumbRect(bool useNew = false) const;
    bool IsDragging() const { return (m_uButtonState & StateCaptured) != 0; }

private:
    int m_iSepHeight = 0;
    UINT m_uButtonState = 0;
    UiPoint m_ptLastMouse;
    UiRect m_rcNewPos;
    bool m_bImmMode = false;
};

}  // namespace SkinUI
