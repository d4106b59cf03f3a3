#pragma once
// Multi-line, optionally rich-text edit box without a window of its own:
// msftedit's windowless engine stores, edits and draws the text through a
// text host; raw window messages reach it through the manager's message
// filters. Reports "textchanged" and "return".
#include "container_ui.h"
#include "window_wnd.h"

namespace SkinUI {

class CTxtWinHost;

class CRichEditUI : public CContainerUI, public IMessageFilterUI {
public:
    CRichEditUI();
    ~CRichEditUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;
    UiString GetText() const override;
    void SetText(const wchar_t* text) override;
    void SetPos(RECT rc) override;
    void SetEnabled(bool enabled = true) override;
    void DoInit() override;
    void DoEvent(UIEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE EstimateSize(SIZE available) override;
    void DoPaint(HDC hdc, const RECT& paint) override;
    void PaintStatusImage(HDC hdc) override;
    void PaintText(HDC hdc) override;
    void SetScrollPos(SIZE pos) override;
    void LineUp() override;
    void LineDown() override;
    void PageUp() override;
    void PageDown() override;
    void HomeUp() override;
    void EndDown() override;
    void LineLeft() override;
    void LineRight() override;
    void PageLeft() override;
    void PageRight() override;
    void HomeLeft() override;
    void EndRight() override;

    // S_FALSE without an engine (the result is then left alone).
    virtual HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual bool OnTxViewChanged();
    virtual void OnTxNotify(DWORD code, void* data);

    LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    CTxtWinHost* Host() const { return m_pTwh; }
    bool IsWantTab() const { return m_bWantTab; }
    bool IsWantReturn() const { return m_bWantReturn; }
    bool IsWantCtrlReturn() const { return m_bWantCtrlReturn; }
    bool IsRich() const { return m_bRich; }
    void SetRich(bool on);
    bool IsReadOnly() const { return m_bReadOnly; }
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD color);
    int GetFont() const { return m_iFont; }
    void SetFont(int index);
    int GetMaxChar() const { return m_iLimitText; }
    void SetMaxChar(int count);
    DWORD GetWinStyle() const { return m_lTwhStyle; }
    const UiRect& GetTextPadding() const { return m_rcTextPadding; }
    const UiString& GetTipValue() const { return m_sTipValue; }
    DWORD GetTipValueColor() const { return m_dwTipValueColor; }
    // True while the tip text stands in the engine for an empty text.
    bool IsTipShown() const { return m_bTipShown; }
    UINT GetButtonState() const { return m_uButtonState; }

private:
    void ShowTip();
    void HideTip();
    void ReplaceEngineText(const wchar_t* text);
    void ScrollBy(UINT message, WPARAM code);
    LONG NaturalHeight(int width);
    bool TextFitsWithoutBar();

    CTxtWinHost* m_pTwh = nullptr;
    bool m_bVScrollBarFixing = false;
    bool m_bWantTab = true;
    bool m_bWantReturn = true;
    bool m_bWantCtrlReturn = true;
    bool m_bRich = true;
    bool m_bReadOnly = false;
    DWORD m_dwTextColor = 0;
    int m_iFont = -1;
    int m_iLimitText = 32767;
    DWORD m_lTwhStyle = ES_MULTILINE;
    bool m_bInited = false;
    UINT m_uButtonState = 0;
    UiString m_sNormalImage;
    UiString m_sHotImage;
    UiString m_sFocusedImage;
    UiString m_sDisabledImage;
    UiRect m_rcTextPadding;
    UiString m_sTipValue;
    DWORD m_dwTipValueColor = 0xFFBAC0C5;
    bool m_bTipShown = false;
    // Set while the control itself swaps the tip in or out: no
    // "textchanged" for a text the user never typed.
    bool m_bSwappingText = false;
    bool m_bFilterAdded = false;
};

}  // namespace SkinUI
