#pragma once
// A value between a minimum and a maximum shown by a fore image drawn over
// part of the control.
#include "label_ui.h"

namespace SkinUI {

class CProgressUI : public CLabelUI {
public:
    CProgressUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintStatusImage(HDC hdc) override;

    bool IsHorizontalBar() const { return m_bHorizontal; }
    void SetHorizontalBar(bool horizontal);
    bool IsForeStretch() const { return m_bStretchForeImage; }
    void SetForeStretch(bool stretch);
    int GetMinimum() const { return m_nMin; }
    void SetMinimum(int value);
    int GetMaximum() const { return m_nMax; }
    void SetMaximum(int value);
    int GetValue() const { return m_nValue; }
    void SetValue(int value);
    const UiString& GetForeImageText() const { return m_sForeImage; }
    void SetForeImageText(const wchar_t* image);
    // The modifier the last paint drew the fore image with.
    const UiString& LastModifier() const { return m_sForeImageModify; }

private:
    bool m_bHorizontal = true;
    bool m_bStretchForeImage = true;
    int m_nMax = 100;
    int m_nMin = 0;
    int m_nValue = 0;
    UiString m_sForeImage;
    UiString m_sForeImageModify;
};

}  // namespace SkinUI
