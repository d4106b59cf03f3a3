#pragma once
// Support for end-to-end tests that drive the programs' windows: finding a
// process's window, synthetic clicks as the window sees them, and reading
// what is on screen (the test run's virtual display).
#include <windows.h>

#include <vector>

namespace e2e {

// Polls cond every 50 ms until it holds; false after 30 s (a window that
// never shows fails the test instead of hanging it).
template <class Cond>
bool WaitUntil(Cond cond) {
    for (int i = 0; i < 600; ++i) {
        if (cond()) return true;
        Sleep(50);
    }
    return false;
}

// A top-level window of the process (0: of any process) with this class
// (null: any class) and title (null: any title); visibleOnly skips hidden
// ones. Null when there is none.
HWND FindProcessWindow(DWORD pid, const wchar_t* className, const wchar_t* title, bool visibleOnly);
// The same, waited for (WaitUntil).
HWND AwaitProcessWindow(DWORD pid, const wchar_t* className, const wchar_t* title, bool visibleOnly = true);

SIZE ClientSize(HWND window);

// Whether a top-level window of the process is visible, or is the
// foreground window (where the user's input goes).
bool ShowsAWindow(DWORD pid);
bool HoldsTheForeground(DWORD pid);

// A click as the window sees it: the pointer arrives, goes down and up.
void Click(HWND window, POINT at);

// Real pointer input, in screen coordinates: the pointer moves to at with
// buttons (MOUSEEVENTF_LEFTDOWN, ...). Returns once the pointer is there, so
// that a press never lands before the move that leads to it; false when it
// never got there.
bool Pointer(POINT at, DWORD buttons);

// A program's first window as a user meets it: what it should show, and
// where its close button is (client coordinates).
struct FirstWindowLook {
    const wchar_t* title;
    SIZE client;
    POINT bluePoint;  // on its banner
    POINT closeButton;
};
struct FirstWindowMet {
    HWND window = nullptr;  // null when none came up within 30 s
    DWORD pid = 0;
    // From the window appearing on screen until the screen shows its
    // picture there (its size, its banner); kNever when it never did.
    DWORD pictureMs = 0;
    bool closed = false;  // the program ended after a real click on its close button
    static constexpr DWORD kNever = 0xFFFFFFFF;
};
// Waits for the first visible window of class UIMainFrame with look's title
// of process pid (0: of any process), times its picture from the screen,
// then clicks its close button with real pointer input right away and waits
// up to 10 s for the program to end.
FirstWindowMet MeetFirstWindow(DWORD pid, const FirstWindowLook& look);

// The colour on screen at a client point of window.
COLORREF ScreenPixel(HWND window, POINT at);

// Returns once everything sent to the window's thread so far is handled.
void Settle(HWND window);

// The process that owns window, opened to be waited for; null when gone.
HANDLE OpenWindowProcess(HWND window);

// How wide text is in the skins' default face at size (the layouts' font
// "size"), as the windows draw it: the check that a label shows a given text.
int TextWidth(const wchar_t* text, int size, bool bold = false);
// The horizontal extent (first and last column) of the pixels in a client
// rectangle that match test; {-1, -1} when none does.
template <class Test>
POINT InkColumns(HWND window, RECT area, Test test) {
    POINT origin = {area.left, area.top};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    POINT columns = {-1, -1};
    for (int x = 0; x < area.right - area.left; ++x)
        for (int y = 0; y < area.bottom - area.top; ++y)
            if (test(GetPixel(screen, origin.x + x, origin.y + y))) {
                if (columns.x < 0) columns.x = area.left + x;
                columns.y = area.left + x;
                break;
            }
    ReleaseDC(nullptr, screen);
    return columns;
}

bool Bluish(COLORREF c);
bool Whitish(COLORREF c);
bool Greyish(COLORREF c);

// Pixels in a client rectangle that match test: the ink of a text or a shape.
template <class Test>
int InkIn(HWND window, RECT area, Test test) {
    POINT origin = {area.left, area.top};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    int count = 0;
    for (int y = 0; y < area.bottom - area.top; ++y)
        for (int x = 0; x < area.right - area.left; ++x)
            if (test(GetPixel(screen, origin.x + x, origin.y + y))) ++count;
    ReleaseDC(nullptr, screen);
    return count;
}

// The window's client area as it is on screen now, read in one go (reading
// pixel by pixel from the screen is slow under Wine).
class ClientShot {
public:
    explicit ClientShot(HWND window);
    int width() const { return width_; }
    int height() const { return height_; }
    // The colour at a client point; black outside the area.
    COLORREF Pixel(int x, int y) const;
    template <class Test>
    int InkIn(RECT area, Test test) const {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (test(Pixel(x, y))) ++count;
        return count;
    }

private:
    int width_ = 0, height_ = 0;
    std::vector<DWORD> pixels_;  // 0x00RRGGBB, top row first
};

}  // namespace e2e
