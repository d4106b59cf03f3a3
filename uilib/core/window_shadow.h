#pragma once
// Soft drop shadow around a borderless window, drawn in a layered pop-up that
// follows the window (computed from size/sharpness/darkness/offset/colour, or
// a skin image stretched around the window with a nine-grid corner).
#include <windows.h>
#include "ui_string.h"
#include "ui_rect.h"

namespace SkinUI {

class CWindowManagerUI;

class CShadowUI {
public:
    CShadowUI();
    virtual ~CShadowUI();
    CShadowUI(const CShadowUI&) = delete;
    CShadowUI& operator=(const CShadowUI&) = delete;

    static bool RegisterShadowClass(HINSTANCE instance);

    void SetShowShadow(bool show) { m_bShowShadow = show; }
    bool IsShowShadow() const { return m_bShowShadow; }
    bool SetShadowSize(int size);
    bool SetShadowSharpness(unsigned int sharpness);
    bool SetShadowDarkness(unsigned int darkness);
    bool SetShadowPosition(int x, int y);
    bool SetShadowColor(DWORD color);
    bool SetShadowImage(const wchar_t* image);
    bool SetShadowImageCorner(int left, int top, int right, int bottom);

    // Creates the shadow window for the manager's window (once per window).
    void CreateShadow(CWindowManagerUI* manager);
    // Draws and places the shadow for parent; false when there was nothing
    // to draw (no window, an empty size, a shadow image that cannot load).
    bool UpdateShadow(HWND parent);
    HWND ShadowWindow() const { return m_hWnd; }

private:
    static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Shows the shadow window only drawn and in place, never empty: an empty
    // layered window is mapped at once at the screen's corner, and its first
    // move off the screen then unmaps it, which stalls the thread for seconds
    // under Wine without a window manager.
    void ShowDrawn(HWND parent);
    void RedrawIfShown();
    void ComputeShadow(DWORD* bits, int width, int height, HWND parent);
    POINT ShadowOrigin(const RECT& parentRect) const;

    CWindowManagerUI* m_pManager = nullptr;
    HWND m_hWnd = nullptr;
    HWND m_hParent = nullptr;
    WNDPROC m_oldParentProc = nullptr;
    BYTE m_state = 0;
    bool m_bImageMode = false;
    bool m_bShowShadow = false;
    BYTE m_darkness = 150;
    BYTE m_sharpness = 5;
    signed char m_size = 0;
    signed char m_offsetX = 0;
    signed char m_offsetY = 0;
    WORD m_lastWidth = 0;
    WORD m_lastHeight = 0;
    bool m_bUpdatePending = false;
    DWORD m_color = 0;
    UiString m_image;
    UiRect m_corner;
};

}  // namespace SkinUI
