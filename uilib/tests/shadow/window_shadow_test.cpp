// The window shadow in real windows under Xvfb: the shadow window follows its
// window's moves, sizes, hides and minimising, and on screen it takes the
// shape of the window's region. The screen checks need the test run's
// compositing manager, as a Windows desktop composes layered windows.
#include <gtest/gtest.h>
#include "engine_fixture.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// Size 6, sharpness 4: full darkness up to 2 pixels out, gone after 6.
const wchar_t kShadowLayout[] =
    L"<Window size=\"200,100\" showshadow=\"true\" shadowsize=\"6\" shadowsharpness=\"4\" shadowdarkness=\"255\""
    L" shadowposition=\"%d,%d\">"
    L"<VerticalLayout bkcolor=\"#FF2060C0\"/></Window>";

std::wstring ShadowLayout(int dx, int dy) {
    wchar_t text[512];
    swprintf(text, 512, kShadowLayout, dx, dy);
    return text;
}

// Polls (bounded) while pumping the window's messages: the shadow and the
// compositing manager draw asynchronously.
template <class Cond>
bool PumpUntil(TestWindow& window, Cond cond) {
    for (int i = 0; i < 300; ++i) {
        window.Pump();
        if (cond()) return true;
        Sleep(10);
    }
    return cond();
}

RECT WindowRect(HWND hwnd) {
    RECT rc = {};
    GetWindowRect(hwnd, &rc);
    return rc;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Where the shadow window belongs for a window at wr: offset, then grown by
// the size on every side.
RECT Expected(const RECT& wr, int dx, int dy, int size) {
    return RECT{wr.left + dx - size, wr.top + dy - size, wr.right + dx + size, wr.bottom + dy + size};
}

TEST(WindowShadow, FollowsMovesSizesHidesAndMinimising) {
    const int dx = 2, dy = 3, size = 6;
    std::wstring layout = ShadowLayout(dx, dy);
    TestWindow window(layout.c_str());
    ASSERT_TRUE(window.Open(200, 100));
    HWND hwnd = window.GetWindowHandle();
    HWND shadow = window.pm.WindowShadow()->ShadowWindow();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(GetWindow(shadow, GW_OWNER), hwnd);
    EXPECT_TRUE(GetWindowLongW(shadow, GWL_EXSTYLE) & WS_EX_TRANSPARENT) << "clicks go through the shadow";
    EXPECT_TRUE(IsWindowVisible(shadow));
    auto placed = [&] { return SameRect(WindowRect(shadow), Expected(WindowRect(hwnd), dx, dy, size)); };
    EXPECT_TRUE(PumpUntil(window, placed)) << Describe(WindowRect(shadow));

    SetWindowPos(hwnd, nullptr, 140, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(PumpUntil(window, placed)) << "after a move " << Describe(WindowRect(shadow));

    // Shrinking redraws at once; growing on the window's next paint.
    SetWindowPos(hwnd, nullptr, 0, 0, 150, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(SameRect(WindowRect(shadow), Expected(WindowRect(hwnd), dx, dy, size)))
        << "after shrinking " << Describe(WindowRect(shadow));
    SetWindowPos(hwnd, nullptr, 0, 0, 260, 140, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(hwnd);
    EXPECT_TRUE(PumpUntil(window, placed)) << "after growing " << Describe(WindowRect(shadow));

    ShowWindow(hwnd, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(shadow)) << "hidden with the window";
    // Moved while hidden: the shadow comes back drawn and in place as it
    // shows, not first where it was (or empty) until the window's next paint.
    SetWindowPos(hwnd, nullptr, 60, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(shadow)) << "shown with the window";
    EXPECT_TRUE(placed()) << "as it shows " << Describe(WindowRect(shadow));

    ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
    EXPECT_FALSE(IsWindowVisible(shadow)) << "no shadow for a minimised window";
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    window.Pump();
    EXPECT_TRUE(IsWindowVisible(shadow)) << "back when restored";
    EXPECT_TRUE(PumpUntil(window, placed)) << "after restoring " << Describe(WindowRect(shadow));

    DestroyWindow(hwnd);
    EXPECT_FALSE(IsWindow(shadow)) << "gone with the window";
}

// A plain white window behind the shadowed one, so that the shadow shows
// against a known colour.
class Backdrop {
public:
    explicit Backdrop(const RECT& rc) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = L"ShadowTestBackdrop";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, L"ShadowTestBackdrop", L"", WS_POPUP, rc.left, rc.top, rc.right - rc.left,
                                rc.bottom - rc.top, nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(hwnd_, SW_SHOWNA);
        UpdateWindow(hwnd_);
    }
    ~Backdrop() { DestroyWindow(hwnd_); }

private:
    HWND hwnd_ = nullptr;
};

DWORD ScreenRgb(HWND window, int x, int y) {
    POINT pt = {x, y};
    ClientToScreen(window, &pt);
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, pt.x, pt.y);
    ReleaseDC(nullptr, screen);
    return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
}

bool IsWhite(DWORD rgb) { return Near(rgb, 0xFFFFFF, 8); }
bool IsDark(DWORD rgb) { return ((rgb >> 16) & 0xFF) < 110 && ((rgb >> 8) & 0xFF) < 110 && (rgb & 0xFF) < 110; }

enum class Seen { Shadow, Clear, Window };

struct ShadowPoint {
    const char* what;
    POINT at;  // client coordinates of the 200 x 100 window
    Seen seen;
};

bool Shows(DWORD rgb, Seen seen) {
    if (seen == Seen::Shadow) return IsDark(rgb);
    if (seen == Seen::Clear) return IsWhite(rgb);
    return Near(rgb, 0x2060C0, 8);
}

// Every point shows what it should (waiting for the drawing to arrive), or
// each point's colour is reported.
void ExpectSeen(TestWindow& window, const std::vector<ShadowPoint>& points) {
    HWND hwnd = window.GetWindowHandle();
    auto all = [&] {
        for (const ShadowPoint& p : points)
            if (!Shows(ScreenRgb(hwnd, p.at.x, p.at.y), p.seen)) return false;
        return true;
    };
    if (PumpUntil(window, all)) return;
    for (const ShadowPoint& p : points) {
        DWORD rgb = ScreenRgb(hwnd, p.at.x, p.at.y);
        EXPECT_TRUE(Shows(rgb, p.seen)) << p.what << ": " << Hex(rgb);
    }
}

// A 200 x 100 shadowed window at (100, 100) over a white backdrop.
struct ShadowedWindow {
    Backdrop backdrop{RECT{0, 0, 420, 320}};
    std::wstring layout = ShadowLayout(0, 0);
    TestWindow window{layout.c_str()};
    bool Open() {
        if (!window.Open(200, 100)) return false;
        SetWindowPos(window.GetWindowHandle(), HWND_TOP, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        UpdateWindow(window.GetWindowHandle());
        return true;
    }
};

// The window is 200 x 100 with the top-right 50 x 50 cut out of its region.
// The shadow lies along the cut, and only there: the cut's middle and what
// lies right of it stay clear, the window's colour shows inside the region.
TEST(WindowShadow, TakesTheShapeOfTheWindowRegion) {
    ShadowedWindow shadowed;
    ASSERT_TRUE(shadowed.Open());
    HWND hwnd = shadowed.window.GetWindowHandle();
    HRGN region = CreateRectRgn(0, 0, 200, 100);
    HRGN cut = CreateRectRgn(150, 0, 200, 50);
    CombineRgn(region, region, cut, RGN_DIFF);
    DeleteObject(cut);
    ASSERT_NE(SetWindowRgn(hwnd, region, TRUE), 0);
    shadowed.window.pm.WindowShadow()->UpdateShadow(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    ExpectSeen(shadowed.window, {
                                    {"left of the window", {-2, 50}, Seen::Shadow},
                                    {"below the window", {100, 101}, Seen::Shadow},
                                    {"in the cut beside the region's edge", {151, 25}, Seen::Shadow},
                                    {"in the cut above the region's edge", {175, 48}, Seen::Shadow},
                                    {"middle of the cut", {175, 20}, Seen::Clear},
                                    {"right of the cut (no window there)", {203, 20}, Seen::Clear},
                                    {"right of the region below the cut", {202, 75}, Seen::Shadow},
                                    {"far from the window", {-30, 50}, Seen::Clear},
                                    {"inside the region", {100, 70}, Seen::Window},
                                });
}

// A window without region counts as its rectangle: the shadow surrounds it
// evenly and nothing of it lies over the window.
TEST(WindowShadow, WindowWithoutRegionCastsAroundItsRectangle) {
    ShadowedWindow shadowed;
    ASSERT_TRUE(shadowed.Open());
    ExpectSeen(shadowed.window, {
                                    {"left", {-2, 50}, Seen::Shadow},
                                    {"right", {201, 50}, Seen::Shadow},
                                    {"above", {100, -2}, Seen::Shadow},
                                    {"below", {100, 101}, Seen::Shadow},
                                    {"corner", {201, -2}, Seen::Shadow},
                                    {"beyond the size", {100, -9}, Seen::Clear},
                                    {"window's top left", {2, 2}, Seen::Window},
                                    {"window's bottom right", {197, 97}, Seen::Window},
                                });
}

}  // namespace
