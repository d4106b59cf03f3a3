#pragma once
// One line of text aligned inside the control, optionally with inline
// markup; the base of the button, option, progress and edit controls.
#include "control_ui.h"

namespace SkinUI {

struct LabelEffects {
    int transShadow = 60;
    int transShadow1 = 60;
    int transText = 168;
    int transText1 = 168;
    int transStroke = 255;
    int gradientLength = 0;
    int gradientAngle = 0;
    bool enabledEffect = false;
    bool enabledStroke = false;
    bool enabledShadow = false;
    DWORD textColor1 = 0xFFFFFFFF;
    DWORD shadowColorA = 0xFF000000;
    DWORD shadowColorB = 0xFFFFFFFF;
    DWORD strokeColor = 0;
};

class CLabelUI : public CControlUI {
public:
    CLabelUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UiString GetText() const override;
    void SetText(const wchar_t* text) override;
    void DoEvent(UIEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE EstimateSize(SIZE available) override;
    void PaintText(HDC hdc) override;

    virtual bool IsAutoWidth() const;
    virtual void SetAutoWidth(bool on);

    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD color);
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetDisabledTextColor(DWORD color);
    int GetFont() const { return m_iFont; }
    void SetFont(int index);
    UINT GetTextStyle() const { return m_uTextStyle; }
    void SetTextStyle(UINT style);
    UiRect GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT rc);
    bool IsShowHtml() const { return m_bShowHtml; }
    void SetShowHtml(bool on);
    bool IsEffectEnabled() const { return m_effects.enabledEffect; }
    const LabelEffects& Effects() const { return m_effects; }

protected:
    // With mouse input switched off, a control of the label family hands mouse
    // events to its parent (or takes them as a plain label). True when passed on.
    bool PassOnWhenMouseDisabled(UIEvent& event);
    void FillTextColors();

    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0;
    int m_iFont = -1;
    UINT m_uTextStyle = DT_VCENTER;
    UiRect m_rcTextPadding;
    bool m_bShowHtml = false;
    bool m_bAutoWidth = false;
    LabelEffects m_effects;
    UiString m_sEffectText;
};

}  // namespace SkinUI
