#pragma once
// A progress bar with a draggable thumb: press, drag and wheel change the
// value ("valuechanged", "movevaluechanged").
#include "progress_ui.h"

namespace SkinUI {

class CSliderUI : public CProgressUI {
public:
    CSliderUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(UIEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintStatusImage(HDC hdc) override;

    int GetChangeStep() const { return m_nStep; }
    void SetChangeStep(int step) { m_nStep = step; }
    void SetThumbSize(SIZE size) { m_szThumb = size; }
    void SetThumbImage(const wchar_t* image);
    void SetThumbHotImage(const wchar_t* image);
    void SetThumbPushedImage(const wchar_t* image);
    bool IsSendMove() const { return m_bSendMove; }
    UINT GetButtonState() const { return m_uButtonState; }
    UiRect GetThumbRect() const;
    // The value a press at the point stands for.
    int ValueAtPoint(POINT pt) const;

private:
    UiSize m_szThumb{10, 10};
    UINT m_uButtonState = 0;
    int m_nStep = 1;
    UiString m_sThumbImage;
    UiString m_sThumbHotImage;
    UiString m_sThumbPushedImage;
    UiString m_sImageModify;
    bool m_bSendMove = false;
};

}  // namespace SkinUI
