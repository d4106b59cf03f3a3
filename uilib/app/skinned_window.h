#pragma once
// What every skinned window of the three windowed programs shares: no
// caption or border, the layout from the skin archive built at creation, the
// window moved by dragging anywhere in it, every other message handed to the
// paint manager, and the object deleted with its window.
#include <windows.h>

#include "option_ui.h"
#include "paint_manager.h"
#include "window_wnd.h"

class CSkinnedWindowBase : public SkinUI::CWindowWnd, public SkinUI::INotifyUI {
public:
    const wchar_t* GetWindowClassName() const override { return L"UIMainFrame"; }
    UINT GetClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The paint manager goes with the object, once the window owns it.
    void OnFinalMessage(HWND window) override;
    // From here on the window's end deletes the object. Until then (a Create
    // that fails part-way) the creator still owns it and deletes it itself.
    void HandOverToWindow() { m_ownedByWindow = true; }

    SkinUI::CWindowManagerUI& Manager() { return m_pm; }

protected:
    // The layout file this window is built from.
    virtual const wchar_t* LayoutName() const = 0;
    // After the layout is attached.
    virtual void OnLayoutReady() {}
    // WM_DESTROY of a created window, before the paint manager sees it.
    virtual void OnDestroyWindow() = 0;
    // A message of the window's own; true when it was handled.
    virtual bool HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        (void)message; (void)wParam; (void)lParam;
        return false;
    }

    SkinUI::CControlUI* Find(const wchar_t* name) const { return m_pm.FindControl(name); }
    // The named option; null when the layout has none of that name.
    SkinUI::COptionUI* FindOption(const wchar_t* name) const;
    // Each changes the named control when the layout has it.
    void SetControlText(const wchar_t* name, const wchar_t* text);
    void SetControlVisible(const wchar_t* name, bool visible);
    void SetControlEnabled(const wchar_t* name, bool enabled);
    // A worker's report, posted to the window, becomes a notification of
    // this type to the window's listeners, on the window's own thread.
    void NotifyReport(const wchar_t* type, WPARAM wParam, LPARAM lParam);

    SkinUI::CWindowManagerUI m_pm;
    POINT m_dragPoint = {0, 0};
    // Where the left button went down, and whether the window has since been
    // dragged farther than the system's drag distance (no click then).
    POINT m_pressPoint = {0, 0};
    bool m_pressDragged = false;

private:
    bool m_ownedByWindow = false;
};

// Creates window as a hidden top-level window with this title (with the
// ordinary frame styles its layout then takes away), hands it over to its
// window, centres it, gives its client area the size client when one is
// given (else the layout's), and then shows it activated unless show is
// false: a window not to be shown is never shown. False, and window deleted,
// when it cannot be created.
bool CreateSkinnedWindow(CSkinnedWindowBase* window, const wchar_t* title, bool show = true,
                         SIZE client = SIZE{0, 0});
