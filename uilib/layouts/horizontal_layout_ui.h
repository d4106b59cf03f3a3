#pragma once
// Places children from left to right; its right (or left) edge may be a
// separator the user drags to resize the layout ("sepwidth").
#include "container_ui.h"

namespace SkinUI {

class CHorizontalLayoutUI : public CContainerUI {
public:
    CHorizontalLayoutUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;
    void SetPos(RECT rc) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void DoEvent(UIEvent& event) override;
    void DoPostPaint(HDC hdc, const RECT& paint) override;

    int GetSepWidth() const { return m_iSepWidth; }
    void SetSepWidth(int width) { m_iSepWidth = width; }
    bool IsSepImmMode() const { return m_bImmMode; }
    void SetSepImmMode(bool immediate);
    UiRect GetThumbRect(bool useNew = false) const;
    bool IsDragging() const { return (m_uButtonState & StateCaptured) != 0; }

private:
    int m_iSepWidth = 0;
    UINT m_uButtonState = 0;
    UiPoint m_ptLastMouse;
    UiRect m_rcNewPos;
    bool m_bImmMode = false;
};

}  // namespace SkinUI
