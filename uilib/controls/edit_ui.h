/*
 * Declares the two halves of the text box: CEditUI holds the text, limits, modes, state images and
 * colors, and CEditWnd is the native window that Open creates over it with a back pointer to that
 * owner. As a friend, CEditWnd reads the owner's private settings directly. The back pointer stays
 * usable only until DetachOwner clears it, so a window that outlives its owner holds null rather
 * than a dangling pointer.
 */
#pragma once
// Single-line text box: painted like a label while idle; while it has the
// focus a native edit window over its text area does the editing and every
// change is mirrored back ("textchanged", "return").
#include "label_ui.h"
#include "window_wnd.h"

namespace SkinUI {

class CEditUI;

class CEditWnd : public CWindowWnd {
public:
    CEditWnd();
    ~CEditWnd() override;

    void Open(CEditUI* owner);
    RECT CalcEditRect() const;
    // The owner is going away: the window must not reach it any more.
    void DetachOwner() { m_pOwner = nullptr; }

    const wchar_t* GetWindowClassName() const override;
    const wchar_t* GetBaseWindowClass() const override;
    UINT GetClassStyle() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

private:
    // Back pointer given to Open; the window does not own it, and it is null after DetachOwner.
    CEditUI* m_pOwner = nullptr;
    HBRUSH m_hBkBrush = nullptr;
    bool m_bInit = false;
};

class CEditUI : public CLabelUI {
    friend class CEditWnd;

public:
    CEditUI();
    ~CEditUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;
    void SetText(const wchar_t* text) override;
    void SetPos(RECT rc) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(UIEvent& event) override;
    void SetAttribute(const wchar_t* name, const wchar_t* value) override;
    SIZE EstimateSize(SIZE available) override;
    void PaintStatusImage(HDC hdc) override;
    void PaintText(HDC hdc) override;

    // Null until a native editor has been created.
    CEditWnd* NativeWindow() const { return m_pWindow; }
    // Yields null when there is no native window, so callers need not check NativeWindow first.
    HWND NativeWindowHandle() const { return m_pWindow ? m_pWindow->GetWindowHandle() : nullptr; }
    int GetMaxChar() const { return m_iMaxChar; }
    void SetMaxChar(int count);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool on);
    bool IsPasswordMode() const { return m_bPasswordMode; }
    void SetPasswordMode(bool on);
    wchar_t GetPasswordChar() const { return m_cPasswordChar; }
    void SetPasswordChar(wchar_t ch);
    // Number-only mode has no flag of its own: it is the ES_NUMBER edit style bit inside
    // m_uExtraStyle.
    bool IsNumberOnly() const { return (m_uExtraStyle & ES_NUMBER) != 0; }
    void SetNumberOnly(bool on);
    void SetNormalImage(const wchar_t* image);
    void SetHotImage(const wchar_t* image);
    void SetFocusedImage(const wchar_t* image);
    void SetDisabledImage(const wchar_t* image);
    const UiString& GetTipValue() const { return m_sTipValue; }
    void SetTipValue(const wchar_t* text) { m_sTipValue = text; }
    DWORD GetTipValueColor() const { return m_dwTipValueColor; }
    void SetTipValueColor(DWORD color) { m_dwTipValueColor = color; }
    DWORD GetNativeEditBkColor() const { return m_dwEditbkColor; }
    void SetNativeEditBkColor(DWORD color) { m_dwEditbkColor = color; }
    DWORD GetNativeEditTextColor() const { return m_dwEditTextColor; }
    void SetNativeEditTextColor(DWORD color) { m_dwEditTextColor = color; }
    UINT GetEditState() const { return m_uButtonState; }

private:
    void OpenNativeWindow();

    CEditWnd* m_pWindow = nullptr;
    // Character limit, 255 unless SetMaxChar changes it.
    int m_iMaxChar = 255;
    bool m_bReadOnly = false;
    bool m_bPasswordMode = false;
    // Defaults to '*' for password mode.
    wchar_t m_cPasswordChar = L'*';
    UINT m_uButtonState = 0;
    UiString m_sNormalImage;
    UiString m_sHotImage;
    UiString m_sFocusedImage;
    UiString m_sDisabledImage;
    UiString m_sTipValue;
    DWORD m_dwTipValueColor = 0xFFBAC0C5;
    DWORD m_dwEditbkColor = 0xFFFFFFFF;
    DWORD m_dwEditTextColor = 0;
    // Extra edit style bits; ES_NUMBER is the one IsNumberOnly tests.
    UINT m_uExtraStyle = 0;
};

}  // namespace SkinUI
