#pragma once
// The column header of a list: a row of header items whose separators the
// user drags to resize the columns ("headerclick" on a press elsewhere).
#include "horizontal_layout_ui.h"

namespace SkinUI {

class CListHeaderUI : public CHorizontalLayoutUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    SIZE EstimateSize(SIZE available) override;
    void SetPos(RECT rc) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;

    bool IsScaleHeader() const { return m_bIsScaleHeader; }
    void SetScaleHeader(bool on) { m_bIsScaleHeader = on; }

private:
    bool m_bIsScaleHeader = false;
};

class CListHeaderItemUI : public CContainerUI {
public:
    // Below this width a drag stops shrinking the column.
    enum { kMinWidth = 16 };

    CListHeaderItemUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(UIEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE EstimateSize(SIZE available) override;
    void PaintStatusImage(HDC hdc) override;
    void PaintText(HDC hdc) override;

    bool IsDragable() const { return m_bDragable; }
    void SetDragable(bool on);
    int GetSepWidth() const { return m_iSepWidth; }
    void SetSepWidth(int width) { m_iSepWidth = width; }
    int GetScale() const { return m_nScale; }
    void SetScale(int percent) { m_nScale = percent; }
    UINT GetButtonState() const { return m_uButtonState; }
    // The separator band, and the band widened by 4 pixels outward that
    // presses and the size cursor answer to.
    UiRect GetThumbRect() const;
    UiRect GetHitThumbRect() const;

private:
    UiPoint m_ptLastMouse;
    bool m_bDragable = true;
    UINT m_uButtonState = 0;
    int m_iSepWidth = 4;
    DWORD m_dwTextColor = 0;
    int m_iFont = -1;
    UINT m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    bool m_bShowHtml = false;
    UiRect m_rcTextPadding{2, 0, 2, 0};
    UiString m_sNormalImage;
    UiString m_sHotImage;
    UiString m_sPushedImage;
    UiString m_sFocusedImage;
    UiString m_sSepImage;
    UiString m_sSepImageModify;
    int m_nScale = 0;
};

}  // namespace SkinUI
