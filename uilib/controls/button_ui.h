#pragma once
// Clickable label with state images and state text colours ("click").
#include "label_ui.h"
#include "tab_select.h"

namespace SkinUI {

class CButtonUI : public CLabelUI {
public:
    CButtonUI();

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;
    bool Activate() override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(UIEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE EstimateSize(SIZE available) override;
    void PaintStatusImage(HDC hdc) override;
    void PaintText(HDC hdc) override;

    void BindTab(int index);
    UINT GetButtonState() const { return m_uButtonState; }

protected:
    // Sends a notification from this button; false when a listener deleted
    // the button meanwhile (then nothing of it may be touched any more).
    bool NotifyAndCheckAlive(const wchar_t* type);
    // "click" and the tab binding; false when the button was deleted.
    bool Click();

public:

    void SetNormalImage(const wchar_t* image);
    void SetHotImage(const wchar_t* image);
    void SetHotForeImage(const wchar_t* image);
    void SetPushedImage(const wchar_t* image);
    void SetFocusedImage(const wchar_t* image);
    void SetDisabledImage(const wchar_t* image);
    void SetForeImage(const wchar_t* image);
    void SetHotBkColor(DWORD color) { m_dwHotBkColor = color; }
    void SetHotTextColor(DWORD color) { m_dwHotTextColor = color; }
    void SetPushedTextColor(DWORD color) { m_dwPushedTextColor = color; }
    void SetFocusedTextColor(DWORD color) { m_dwFocusedTextColor = color; }
    int GetBindTabIndex() const { return m_iBindTabIndex; }
    const UiString& GetBindTabLayoutName() const { return m_sBindTabLayoutName; }

protected:
    void RefreshState();
    void PaintButtonImages(HDC hdc);

    UINT m_uButtonState = 0;
    DWORD m_dwHotBkColor = 0;
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwPushedTextColor = 0;
    DWORD m_dwFocusedTextColor = 0;
    UiString m_sNormalImage;
    UiString m_sHotImage;
    UiString m_sHotForeImage;
    UiString m_sPushedImage;
    UiString m_sPushedForeImage;
    UiString m_sFocusedImage;
    UiString m_sDisabledImage;
    int m_iBindTabIndex = -1;
    UiString m_sBindTabLayoutName;
};

}  // namespace SkinUI
