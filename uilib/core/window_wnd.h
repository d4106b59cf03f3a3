#pragma once
// Thin object wrapper over one Win32 window, and the two listener interfaces
// of the library. The window procedure routes every message of the window to
// the object's HandleMessage and tells the object when the window is gone.
#include <windows.h>

namespace SkinUI {

struct NotifyRecord;

// Receives the notifications of a window's controls.
class INotifyUI {
public:
    virtual ~INotifyUI() {}
    virtual void Notify(NotifyRecord& msg) = 0;
};

// May take a window message before the controls see it (by setting handled).
class IMessageFilterUI {
public:
    virtual ~IMessageFilterUI() {}
    virtual LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
};

class CWindowWnd {
public:
    CWindowWnd();
    virtual ~CWindowWnd() {}

    HWND GetWindowHandle() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    bool EnsureWindowClass();
    bool EnsureSuperclass();

    HWND Create(HWND parent, const wchar_t* windowName, DWORD style, DWORD exStyle,
                const RECT& rc, HMENU menu = nullptr);
    HWND Create(HWND parent, const wchar_t* windowName, DWORD style, DWORD exStyle,
                int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT,
                int cy = CW_USEDEFAULT, HMENU menu = nullptr);
    void RestoreWindowProc();
    bool ShowWindow(bool show = true, bool activate = true);
    void CenterWindow();
    void ResizeClient(int cx = -1, int cy = -1);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    virtual const wchar_t* GetWindowClassName() const = 0;
    virtual const wchar_t* GetBaseWindowClass() const;
    virtual UINT GetClassStyle() const;
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND window);

protected:
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK StaticSuperclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Both procedures: the object kept in the window's property (superclass)
    // or in its user data.
    static LRESULT RouteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool inProperty);

    HWND m_hWnd;
    WNDPROC m_oldWndProc;
    bool m_bSubclassed;
};

// A control that goes while its native window is open: the window is cut
// off from the control first (it must not call back into it), then
// destroyed, which deletes the window object in its final message; an
// object whose window never came into being is deleted at once.
template <class Window>
void CloseOwnedWindow(Window*& window) {
    Window* closing = window;
    window = nullptr;
    if (!closing) return;
    closing->DetachOwner();
    HWND hwnd = closing->GetWindowHandle();
    if (hwnd && ::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    else delete closing;
}

}  // namespace SkinUI
