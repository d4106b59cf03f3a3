#pragma once
// The combo with a drop-down arrow drawn from one five-frame image strip
// (normal, hot, pushed, focused, disabled) at its right edge.
#include "combo_ui.h"

namespace SkinUI {

class CComboBoxUI : public CComboUI {
public:
    const wchar_t* GetClass() const override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    void PaintStatusImage(HDC hdc) override;
    void PaintText(HDC hdc) override;

    const UiString& GetArrowImage() const { return m_sArrowImage; }
    int GetArrowWidth() const { return m_nArrowWidth; }
    // The description the arrow was last drawn with.
    const UiString& LastArrowDescription() const { return m_sLastArrow; }

private:
    UiString m_sArrowImage;
    int m_nArrowWidth = 0;
    UiString m_sLastArrow;
};

}  // namespace SkinUI
