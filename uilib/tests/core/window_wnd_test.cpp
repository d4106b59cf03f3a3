// Base window on a real display: class registration, superclassing,
// message routing, centring, client sizing and the final message.
#include <gtest/gtest.h>

#include <vector>

#include "paint_manager.h"
#include "window_wnd.h"

using namespace SkinUI;

namespace {

// Private message that TestWindow answers itself with wParam * 2 + lParam, so a test can see a
// value go through SendMessage, HandleMessage and back.
const UINT kPing = WM_APP + 7;

// Records every message routed through HandleMessage and what GetWindowHandle returned at creation
// and at the final message; className_ and base_ choose between a plain registered class and a
// superclass of an existing one.
class TestWindow : public CWindowWnd {
public:
    // The names are kept as raw pointers, not copied, so callers pass literals that outlive the
    // window; with no base the class registers under L"UIMainFrame".
    explicit TestWindow(const wchar_t* className = L"UIMainFrame", const wchar_t* base = nullptr)
        : className_(className), base_(base) {}
    const wchar_t* GetWindowClassName() const override { return className_; }
    const wchar_t* GetBaseWindowClass() const override { return base_; }
    UINT GetClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS; }
    // Only kPing is answered here; every other message goes on to the base handler, which ends in
    // the default or superclassed procedure.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back(message);
        // Recording the handle at WM_NCCREATE shows whether the object is already tied to its HWND
        // when the first message arrives.
        if (message == WM_NCCREATE) handleAtCreate = GetWindowHandle();
        if (message == kPing) return static_cast<LRESULT>(wParam * 2 + lParam);
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
    void OnFinalMessage(HWND window) override {
        ++finalCalls;
        finalWindow = window;
        handleAtFinal = GetWindowHandle();
    }
    bool Saw(UINT message) const {
        for (UINT m : messages)
            if (m == message) return true;
        return false;
    }

    // Tests clear this between phases, so Saw only reports messages received after the clear.
    std::vector<UINT> messages;
    HWND handleAtCreate = nullptr;
    // Starts as a non-null value so a test can tell a final call made with the handle already
    // cleared from no final call at all.
    HWND handleAtFinal = reinterpret_cast<HWND>(1);
    HWND finalWindow = nullptr;
    int finalCalls = 0;

private:
    const wchar_t* className_;
    const wchar_t* base_;
};

// A second class of object that registers under the same class name.
class OtherWindow : public TestWindow {
public:
    // A style different from TestWindow's; the test later finds TestWindow's style on the class,
    // so creating this object under an existing name does not register the class again.
    UINT GetClassStyle() const override { return 0; }
};

// Work area of the monitor nearest the window; the centring checks are computed against this, not
// the whole screen.
RECT WorkArea(HWND window) {
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &mi);
    return mi.rcWork;
}

// Drains the thread's queue so posted messages reach the window procedure before the next check.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

class WindowWndTest : public ::testing::Test {
protected:
    // The instance is set once for the whole suite, before any test registers a class.
    static void SetUpTestSuite() { CWindowManagerUI::SetInstance(GetModuleHandleW(nullptr)); }
};

}  // namespace

TEST_F(WindowWndTest, SharedClassNameMessagesAndFinalMessage) {
    TestWindow first;
    OtherWindow second;
    HWND a = first.Create(nullptr, L"first", WS_OVERLAPPEDWINDOW, 0, 10, 10, 200, 150);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(first.GetWindowHandle(), a);
    EXPECT_EQ(first.handleAtCreate, a);  // linked before the first routed message
    EXPECT_TRUE(first.Saw(WM_NCCREATE));
    EXPECT_TRUE(first.Saw(WM_CREATE));
    HWND b = second.Create(nullptr, L"second", WS_OVERLAPPEDWINDOW, 0, 30, 30, 200, 150);
    ASSERT_NE(b, nullptr);  // the class exists already: still fine
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"UIMainFrame", &wc));
    // The style still comes from the first registration after OtherWindow's Create.
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
    EXPECT_EQ(wc.hbrBackground, nullptr);

    // 20 * 2 + 2 = 42 from the first object, and 1 * 2 + 0 = 2 from the second, although both
    // windows share one class.
    EXPECT_EQ(first.SendMessage(kPing, 20, 2), 42);
    EXPECT_EQ(second.SendMessage(kPing, 1, 0), 2);
    // Posted, not sent, so it is only seen after Pump dispatches it.
    EXPECT_TRUE(first.PostMessage(kPing, 0, 0));
    first.messages.clear();
    Pump();
    EXPECT_TRUE(first.Saw(kPing));

    // Unhandled messages reach the default procedure.
    SetWindowTextW(a, L"caption");
    wchar_t text[32] = {};
    GetWindowTextW(a, text, 32);
    EXPECT_STREQ(text, L"caption");

    // Once DestroyWindow returns, the wrapper's handle is cleared, OnFinalMessage has run once
    // with the old handle, and WM_NCDESTROY was not recorded by HandleMessage.
    EXPECT_TRUE(DestroyWindow(a));
    EXPECT_EQ(first.GetWindowHandle(), nullptr);
    EXPECT_EQ(first.finalCalls, 1);
    EXPECT_EQ(first.finalWindow, a);
    EXPECT_EQ(first.handleAtFinal, nullptr);
    EXPECT_TRUE(first.Saw(WM_DESTROY));
    EXPECT_FALSE(first.Saw(WM_NCDESTROY));
    // The other window still points at its own object, so tearing down one window leaves the
    // other's link alone.
    EXPECT_EQ(GetWindowLongPtrW(b, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&second));
    // A destroyed window: the wrappers do nothing.
    EXPECT_FALSE(first.ShowWindow(true));
    // The test only requires these calls to return on a wrapper whose handle is null.
    first.ResizeClient(10, 10);
    first.RestoreWindowProc();
    DestroyWindow(b);
    EXPECT_EQ(second.finalCalls, 1);
}

TEST_F(WindowWndTest, SuperclassOfASystemClass) {
    // Superclass of the system EDIT class registered under a new name.
    TestWindow edit(L"SkinTestEdit", L"EDIT");
    HWND h = edit.Create(nullptr, L"start", WS_POPUP, 0, 0, 0, 120, 30);
    ASSERT_NE(h, nullptr);
    // The test expects the object pointer kept as the window property "WndX".
    EXPECT_EQ(GetPropW(h, L"WndX"), static_cast<HANDLE>(&edit));
    // The edit procedure does the work behind HandleMessage.
    EXPECT_EQ(edit.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"typed")), TRUE);
    wchar_t text[16] = {};
    edit.SendMessage(WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"typed");
    EXPECT_TRUE(edit.Saw(WM_SETTEXT));
    // 3 * 2 + 1 = 7: kPing is still answered before the edit procedure sees it.
    EXPECT_EQ(edit.SendMessage(kPing, 3, 1), 7);
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    // The window reports the new class name, not EDIT.
    EXPECT_STREQ(cls, L"SkinTestEdit");

    // A second object of the same superclass.
    TestWindow again(L"SkinTestEdit", L"EDIT");
    HWND h2 = again.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 50, 20);
    ASSERT_NE(h2, nullptr);
    // A second object reuses the registered superclass and gets its own property value.
    EXPECT_EQ(GetPropW(h2, L"WndX"), static_cast<HANDLE>(&again));
    DestroyWindow(h2);

    DestroyWindow(h);
    EXPECT_EQ(edit.finalCalls, 1);
    EXPECT_EQ(edit.GetWindowHandle(), nullptr);

    // With a base class that does not exist, Create returns null, keeps no handle and never
    // reaches OnFinalMessage.
    TestWindow missing(L"SkinTestMissing", L"NoSuchBaseClass");
    EXPECT_EQ(missing.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(missing.GetWindowHandle(), nullptr);
    EXPECT_EQ(missing.finalCalls, 0);
}

TEST_F(WindowWndTest, CentringAndClientSize) {
    TestWindow window;
    HWND h = window.Create(nullptr, L"centre", WS_OVERLAPPEDWINDOW, 0, 0, 0, 300, 200);
    ASSERT_NE(h, nullptr);
    RECT work = WorkArea(h);
    // For a 300 x 200 window the left edge is the work-area midpoint minus 150 and the top the
    // midpoint minus 100; a work area 0..1920 wide gives left 810.
    window.CenterWindow();
    RECT rc;
    GetWindowRect(h, &rc);
    EXPECT_EQ(rc.left, (work.left + work.right) / 2 - 150);
    EXPECT_EQ(rc.top, (work.top + work.bottom) / 2 - 100);
    EXPECT_EQ(rc.right - rc.left, 300);

    // Larger than the work area: the left and top edges win.
    int bigW = work.right - work.left + 200, bigH = work.bottom - work.top + 100;
    SetWindowPos(h, nullptr, 0, 0, bigW, bigH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(h, &rc);
    // The checks run only if the system kept the requested size.
    if (rc.right - rc.left == bigW) {  // the system may cap the size
        window.CenterWindow();
        GetWindowRect(h, &rc);
        // A window wider and taller than the work area would get negative offsets, so it is pinned
        // to the work area's left and top edges.
        EXPECT_EQ(rc.left, work.left);
        EXPECT_EQ(rc.top, work.top);
    }

    // Owned window: centred on its owner.
    SetWindowPos(h, nullptr, 100, 100, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    TestWindow owned(L"SkinTestOwned");
    // The owner sits at 100,100 and is 400 x 300, so its centre is 300,250; a 100 x 50 window
    // centred there gets left 250 and top 225.
    HWND o = owned.Create(h, L"owned", WS_POPUP, 0, 0, 0, 100, 50);
    ASSERT_NE(o, nullptr);
    owned.CenterWindow();
    GetWindowRect(o, &rc);
    EXPECT_EQ(rc.left, 250);
    EXPECT_EQ(rc.top, 225);
    // Near the work area's right edge the window is pulled inside.
    SetWindowPos(h, nullptr, work.right - 200, 100, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(o, nullptr, 0, 0, 300, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    owned.CenterWindow();
    GetWindowRect(o, &rc);
    EXPECT_EQ(rc.right, work.right);

    SetWindowPos(h, nullptr, 50, 50, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(h, &client);
    // -1 keeps the current client width; only the height becomes 123.
    window.ResizeClient(-1, 123);
    RECT after;
    GetClientRect(h, &after);
    EXPECT_EQ(after.right, client.right);
    EXPECT_EQ(after.bottom, 123);
    window.ResizeClient(222, -1);
    GetClientRect(h, &after);
    EXPECT_EQ(after.right, 222);
    EXPECT_EQ(after.bottom, 123);
    GetWindowRect(h, &rc);
    EXPECT_EQ(rc.left, 50);  // not moved

    // A menu counts for a top-level window.
    HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, 1, L"File");
    SetMenu(h, menu);
    // The menu bar is added to the window height, so the client area still comes out at exactly
    // 200 x 100.
    window.ResizeClient(200, 100);
    GetClientRect(h, &after);
    EXPECT_EQ(after.right, 200);
    EXPECT_EQ(after.bottom, 100);

    // Visibility follows the first argument whichever second argument is passed.
    window.ShowWindow(true, false);
    EXPECT_TRUE(IsWindowVisible(h));
    window.ShowWindow(false, true);
    EXPECT_FALSE(IsWindowVisible(h));
    window.ShowWindow(true, true);
    EXPECT_TRUE(IsWindowVisible(h));
    DestroyWindow(h);  // also destroys the owned window
    EXPECT_EQ(owned.finalCalls, 1);
    EXPECT_EQ(window.finalCalls, 1);
}

TEST_F(WindowWndTest, CreateFromRectangle) {
    TestWindow window;
    RECT r = {40, 60, 240, 160};
    // The rectangle overload takes left and top as the position and right - left, bottom - top
    // (200 x 100) as the size.
    HWND h = window.Create(nullptr, L"rect", WS_POPUP, 0, r);
    ASSERT_NE(h, nullptr);
    RECT rc;
    GetWindowRect(h, &rc);
    EXPECT_EQ(rc.left, 40);
    EXPECT_EQ(rc.top, 60);
    EXPECT_EQ(rc.right - rc.left, 200);
    EXPECT_EQ(rc.bottom - rc.top, 100);
    DestroyWindow(h);
}
