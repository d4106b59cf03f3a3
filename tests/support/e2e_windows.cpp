/*
 * Implements the window, input and screen-reading helpers that end-to-end tests use to drive
 * another process's windows. FindProcessWindow fills a WindowQuery and walks top-level windows
 * with EnumWindows, and MatchWindow stops at the first one that passes every filter.
 * AwaitProcessWindow and ShowsAWindow build on FindProcessWindow. MeetFirstWindow chains these: it
 * polls for the window, checks its size and a ScreenPixel against Bluish, then closes it with real
 * Pointer input. ClientShot copies a client area into memory once, so Pixel and InkIn read that
 * copy instead of the screen.
 */
#include "e2e_windows.h"

#include <cwchar>

namespace e2e {

namespace {

// Filters carried to MatchWindow through LPARAM: a zero pid or a null className or title filters
// nothing; found stays null until a window matches.
struct WindowQuery {
    DWORD pid;
    const wchar_t* className;
    const wchar_t* title;
    bool visibleOnly;
    HWND found;
};

// Returns TRUE to go on enumerating and FALSE to stop at the first match, which it stores in
// found; the same buffer is reused for the class name and then the title.
BOOL CALLBACK MatchWindow(HWND window, LPARAM arg) {
    WindowQuery* q = reinterpret_cast<WindowQuery*>(arg);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (q->pid && pid != q->pid) return TRUE;
    wchar_t text[256] = {};
    GetClassNameW(window, text, 256);
    if (q->className && wcscmp(text, q->className) != 0) return TRUE;
    if (q->visibleOnly && !IsWindowVisible(window)) return TRUE;
    if (q->title) {
        GetWindowTextW(window, text, 256);
        if (wcscmp(text, q->title) != 0) return TRUE;
    }
    q->found = window;
    return FALSE;
}

}  // namespace

// A pid of 0 gives false rather than matching some other process's window.
bool ShowsAWindow(DWORD pid) { return pid && FindProcessWindow(pid, nullptr, nullptr, true); }

bool HoldsTheForeground(DWORD pid) {
    DWORD owner = 0;
    HWND foreground = GetForegroundWindow();
    // GetWindowThreadProcessId returns 0 for a window that is gone, which short-circuits before
    // owner is compared.
    return foreground && GetWindowThreadProcessId(foreground, &owner) && owner == pid;
}

HWND FindProcessWindow(DWORD pid, const wchar_t* className, const wchar_t* title, bool visibleOnly) {
    WindowQuery q = {pid, className, title, visibleOnly, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

HWND AwaitProcessWindow(DWORD pid, const wchar_t* className, const wchar_t* title, bool visibleOnly) {
    HWND found = nullptr;
    // The assignment inside the condition keeps the window that ended the wait; it is null when
    // WaitUntil gave up after 30 s.
    WaitUntil([&] { return (found = FindProcessWindow(pid, className, title, visibleOnly)) != nullptr; });
    return found;
}

SIZE ClientSize(HWND window) {
    RECT rc = {};
    GetClientRect(window, &rc);
    // Client rectangles start at (0, 0), so right and bottom are the width and height.
    return SIZE{rc.right, rc.bottom};
}

void Click(HWND window, POINT at) {
    // Posted, not sent, so this returns before the window handles them; the button-up carries no
    // MK_LBUTTON because no button is held any more.
    LPARAM pos = MAKELPARAM(at.x, at.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, pos);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, pos);
    PostMessageW(window, WM_LBUTTONUP, 0, pos);
}

bool Pointer(POINT at, DWORD buttons) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute input spans 0 to 65535 across the screen, with rounding; 65535LL keeps the product
    // from overflowing. On a 1024-pixel-wide screen, x = 1023 gives (1023 * 65535 + 512) / 1023 =
    // 65535.
    input.mi.dx = LONG((at.x * 65535LL + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = LONG((at.y * 65535LL + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    SendInput(1, &input, sizeof(input));
    return WaitUntil([&] {
        POINT now = {};
        GetCursorPos(&now);
        return now.x == at.x && now.y == at.y;
    });
}

FirstWindowMet MeetFirstWindow(DWORD pid, const FirstWindowLook& look) {
    FirstWindowMet met;
    // Polled often: what counts is how long the user looks at the window
    // before it shows anything.
    DWORD appeared = 0;
    // Polls every 5 ms for up to 30 s; the unsigned tick difference stays right when GetTickCount
    // wraps.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(5)) {
        if ((met.window = FindProcessWindow(pid, L"UIMainFrame", look.title, true))) {
            appeared = GetTickCount();
            break;
        }
    }
    // With no window, pictureMs stays 0 and closed stays false.
    if (!met.window) return met;
    GetWindowThreadProcessId(met.window, &met.pid);
    // Set before the loop so that a 30 s timeout leaves kNever.
    met.pictureMs = FirstWindowMet::kNever;
    for (DWORD now = appeared; now - appeared < 30000; Sleep(5), now = GetTickCount()) {
        SIZE size = ClientSize(met.window);
        // The picture counts only once the client size equals look.client and the banner pixel
        // reads as bluish.
        if (size.cx == look.client.cx && size.cy == look.client.cy && Bluish(ScreenPixel(met.window, look.bluePoint))) {
            met.pictureMs = GetTickCount() - appeared;
            break;
        }
    }
    // Opened before the click so the handle outlives the process and can be waited on; SYNCHRONIZE
    // is all that WaitForSingleObject needs.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, met.pid);
    POINT close = look.closeButton;
    ClientToScreen(met.window, &close);
    Pointer(close, 0);
    Pointer(close, MOUSEEVENTF_LEFTDOWN);
    Pointer(close, MOUSEEVENTF_LEFTUP);
    met.closed = process && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    if (process) CloseHandle(process);
    // Away from where the next window comes up.
    Pointer({GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2}, 0);
    return met;
}

COLORREF ScreenPixel(HWND window, POINT at) {
    ClientToScreen(window, &at);
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return c;
}

HANDLE OpenWindowProcess(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE, FALSE, pid) : nullptr;
}

int TextWidth(const wchar_t* text, int size, bool bold) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-size, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微软雅黑");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text, int(wcslen(text)), &extent);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return extent.cx;
}

// Blue above 180 and more than 60 above red; green is not checked. RGB(40, 120, 220) passes
// because 220 > 180 and 220 > 100.
bool Bluish(COLORREF c) { return GetBValue(c) > 180 && GetBValue(c) > GetRValue(c) + 60; }
bool Whitish(COLORREF c) { return GetRValue(c) > 235 && GetGValue(c) > 235 && GetBValue(c) > 235; }
// Red from 191 to 244, blue from 201 to 249, and blue less than red + 40; RGB(220, 220, 230)
// passes.
bool Greyish(COLORREF c) {
    return GetRValue(c) > 190 && GetRValue(c) < 245 && GetBValue(c) > 200 && GetBValue(c) < 250 &&
           GetBValue(c) < GetRValue(c) + 40;
}

ClientShot::ClientShot(HWND window) {
    RECT rc = {};
    GetClientRect(window, &rc);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    width_ = rc.right;
    height_ = rc.bottom;
    // An empty client area leaves zero size and no pixels, so Pixel returns black everywhere.
    if (width_ <= 0 || height_ <= 0) {
        width_ = height_ = 0;
        return;
    }
    pixels_.assign(size_t(width_) * size_t(height_), 0);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width_;
    // A negative height makes a top-down DIB, so row 0 is the top row, matching the y * width + x
    // indexing.
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width_, height_, screen, origin.x, origin.y, SRCCOPY);
        // Completes pending GDI work so the bits hold the copied screen before they are read.
        GdiFlush();
        // When CreateDIBSection fails, pixels_ stays all zero and reads as black.
        CopyMemory(pixels_.data(), bits, pixels_.size() * sizeof(DWORD));
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

COLORREF ClientShot::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    DWORD p = pixels_[size_t(y) * size_t(width_) + size_t(x)];
    // Moves 0x00RRGGBB into COLORREF order with RGB.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void Settle(HWND window) {
    DWORD_PTR ignored = 0;
    // Blocks until the window's thread has handled WM_NULL, or for at most 5 s; the result is
    // ignored.
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &ignored);
}

}  // namespace e2e
