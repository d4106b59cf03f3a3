// The date-time control over the system date picker: today's date at start,
// the picker opened by focus, the date taken on focus loss, cleared by
// Delete, kept by Escape, and the picker closed with its control.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include "engine_fixture.h"
#include "container_ui.h"
#include "date_time_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// Each test gets a fresh window with a floating DateTime control named d and a floating Button
// named other below it; date points into that window's tree and is valid only while the window
// lives.
class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.reset(new TestWindow(
            L"<Window><VerticalLayout>"
            L"<DateTime name=\"d\" float=\"true\" pos=\"10,10,160,34\"/>"
            L"<Button name=\"other\" float=\"true\" pos=\"10,50,100,70\"/>"
            L"</VerticalLayout></Window>"));
        ASSERT_TRUE(window->Open(300, 200));
        date = static_cast<CDateTimeUI*>(window->Find(L"d")->GetInterface(L"DateTime"));
        ASSERT_NE(date, nullptr);
    }
    // Null means no picker is open; the tests take that as the sign that the picker has closed.
    HWND Picker() const { return date->GetPicker() ? date->GetPicker()->GetWindowHandle() : nullptr; }
    void OpenAt(WORD year, WORD month, WORD day) {
        // Focus goes to the button first, so giving it to the date control is a change even when
        // that control already had focus from an earlier call.
        window->pm.SetFocusControl(window->Find(L"other"));
        window->pm.SetFocusControl(date);
        // Pumping lets the messages queued while the picker opens run before its visibility is
        // checked.
        window->Pump();
        ASSERT_NE(Picker(), nullptr);
        EXPECT_TRUE(IsWindowVisible(Picker()));
        // Only year, month and day are set; the time fields stay zero.
        SYSTEMTIME t = {};
        t.wYear = year;
        t.wMonth = month;
        t.wDay = day;
        ASSERT_TRUE(::SendMessageW(Picker(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t)));
    }
    // Narrowed so it compares with plain char literals; a non-ASCII character would read as a
    // question mark.
    std::string Text() const { return Narrow(date->GetText().GetData()); }
    std::unique_ptr<TestWindow> window;
    CDateTimeUI* date = nullptr;
};

TEST_F(DateTimeTest, NewControlShowsTodayZeroPadded) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char expected[32];
    // Year, then month and day with two digits each: 7 March 2024 gives 2024-03-07.
    snprintf(expected, sizeof(expected), "%4d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    EXPECT_EQ(Text(), expected);
    SYSTEMTIME march = {};
    march.wYear = 2024;
    march.wMonth = 3;
    march.wDay = 7;
    // This control has no window or manager; setting its text after its time leaves the stored day
    // at 7.
    CDateTimeUI loose;
    loose.SetTime(march);
    loose.SetText(L"x");
    EXPECT_EQ(loose.GetTime().wDay, 7);
}

TEST_F(DateTimeTest, PickerClosesTakingClearingOrKeepingTheDate) {
    struct Case {
        const char* what;
        UINT message;
        WPARAM key;
        const char* expected;
    };
    // The cases run in order on the same fixture, so each one starts from the text the previous
    // case left.
    const Case cases[] = {
        {"focus elsewhere takes the date", WM_KILLFOCUS, 0, "2024-03-07"},
        {"Escape keeps the text", WM_KEYUP, VK_ESCAPE, "2024-03-07"},
        {"Delete clears it", WM_KEYUP, VK_DELETE, ""},
    };
    for (const Case& c : cases) {
        OpenAt(2024, 3, 7);
        // Kept because Picker() returns null once the picker closes, and the raw handle is still
        // needed to check that the window was destroyed.
        HWND picker = Picker();
        if (c.message == WM_KILLFOCUS) {
            ::SetFocus(window->GetWindowHandle());
        } else {
            // A different date in the picker: Escape must not take it.
            SYSTEMTIME t = {};
            t.wYear = 2030;
            t.wMonth = 1;
            t.wDay = 2;
            ::SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
            ::SendMessageW(picker, c.message, c.key, 0);
        }
        window->Pump();
        EXPECT_EQ(Text(), c.expected) << c.what;
        EXPECT_EQ(Picker(), nullptr) << c.what;
        EXPECT_FALSE(IsWindow(picker)) << c.what;
    }
}

TEST_F(DateTimeTest, ClearedControlReopensAtToday) {
    OpenAt(2024, 3, 7);
    ::SendMessageW(Picker(), WM_KEYUP, VK_DELETE, 0);
    window->Pump();
    ASSERT_EQ(Text(), "");
    window->pm.SetFocusControl(window->Find(L"other"));
    window->pm.SetFocusControl(date);
    // No pump is needed here: the picker exists as soon as focus comes back.
    ASSERT_NE(Picker(), nullptr);
    SYSTEMTIME shown = {}, now;
    ::SendMessageW(Picker(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown));
    GetLocalTime(&now);
    // Only the year and the day are compared with the local date.
    EXPECT_EQ(shown.wYear, now.wYear);
    EXPECT_EQ(shown.wDay, now.wDay);
}

TEST_F(DateTimeTest, FocusToItsOwnCalendarKeepsThePickerOpen) {
    OpenAt(2024, 3, 7);
    HWND picker = Picker();
    // Opens the drop-down calendar with the keyboard.
    ::SendMessageW(picker, WM_KEYDOWN, VK_F4, 0);
    window->Pump();
    // DTM_GETMONTHCAL yields null while no drop-down calendar is open. The focus loss sent next
    // names that calendar as the window taking focus, and because the calendar belongs to the
    // picker, the picker must stay open.
    HWND calendar = reinterpret_cast<HWND>(::SendMessageW(picker, DTM_GETMONTHCAL, 0, 0));
    if (!calendar) GTEST_SKIP() << "this platform opens no calendar on F4";
    ::SendMessageW(picker, WM_KILLFOCUS, reinterpret_cast<WPARAM>(calendar), 0);
    window->Pump();
    EXPECT_EQ(Picker(), picker);
    EXPECT_TRUE(IsWindow(picker));
}

TEST_F(DateTimeTest, WheelOverAnOpenPickerChangesNothing) {
    OpenAt(2024, 3, 7);
    const std::string before = Text();
    // The wheel event goes straight to the control, not through the manager, while the picker is
    // open.
    UIEvent e;
    e.type = EventScrollWheel;
    e.wParam = 1;
    date->Event(e);
    EXPECT_EQ(Text(), before);
    EXPECT_NE(Picker(), nullptr);
}

// The press that opens the picker is released over the picker, which the
// manager never sees: the press must not leave the control captured, or the
// cursor no longer follows the controls until the next click.
TEST_F(DateTimeTest, ClickThatOpensThePickerLeavesNothingCaptured) {
    HWND hwnd = window->GetWindowHandle();
    // The point 50,20 lies inside the date control at 10,10 to 160,34, so the press itself opens
    // the picker.
    window->Move(50, 20);
    window->Down(50, 20);
    ASSERT_NE(Picker(), nullptr);
    // Checked in the manager and at the system level: neither may hold the capture.
    EXPECT_EQ(window->pm.CapturedControl(), nullptr);
    EXPECT_NE(GetCapture(), hwnd);
    ::SendMessageW(Picker(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));

    // Over the button, the button's cursor.
    EXPECT_EQ(window->CursorAt(50, 60), LoadCursorW(nullptr, IDC_HAND));
}

TEST_F(DateTimeTest, PickerGoesWithItsControl) {
    OpenAt(2024, 3, 7);
    HWND picker = Picker();
    CContainerUI* root = static_cast<CContainerUI*>(window->pm.RootControl());
    // With delayed destroy off, Remove deletes the control at once.
    root->SetDelayedDestroy(false);
    ASSERT_TRUE(root->Remove(date));
    // Cleared so that nothing touches the deleted control afterwards.
    date = nullptr;
    window->Pump();
    EXPECT_FALSE(IsWindow(picker));
}

}  // namespace
