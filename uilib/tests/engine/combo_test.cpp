// The combo and its drop-down in a real window: selection by keys, wheel and
// removal, the pop-up's height and placement, Escape, and the items going
// back to the combo however the pop-up ends.
#include <gtest/gtest.h>
#include <map>
#include "engine_fixture.h"
#include "combo_ui.h"
#include "list_element_ui.h"
#include "vertical_layout_ui.h"
#include "scroll_bar_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// The combo is 150 by 24 at (10,10) on a green background, and its drop box is capped at 150
// pixels high. Item N is named "iN", shows "item N" and is 20 pixels high. The extra attributes go
// inside the Combo tag, and a second button sits to the right of the combo.
std::wstring ComboLayout(int items, const wchar_t* extra = L"") {
    std::wstring text =
        L"<Window><VerticalLayout bkcolor=\"#FFFFFFFF\">"
        L"<Combo name=\"c\" float=\"true\" pos=\"10,10,160,34\" bkcolor=\"#FF00FF00\" dropboxsize=\"0,150\" ";
    text += extra;
    text += L">";
    for (int i = 0; i < items; ++i)
        text += L"<ListLabelElement name=\"i" + std::to_wstring(i) + L"\" text=\"item " + std::to_wstring(i) +
                L"\" height=\"20\"/>";
    text += L"</Combo><Button name=\"other\" float=\"true\" pos=\"200,10,260,34\"/></VerticalLayout></Window>";
    return text;
}

// The layout text is kept as a member rather than a local, so the string whose c_str is passed to
// TestWindow lives as long as the fixture does. Calling Open again replaces the window.
class ComboTest : public ::testing::Test {
protected:
    void Open(int items, const wchar_t* extra = L"") {
        layout = ComboLayout(items, extra);
        window.reset(new TestWindow(layout.c_str()));
        ASSERT_TRUE(window->Open(300, 200));
        combo = static_cast<CComboUI*>(window->Find(L"c")->GetInterface(L"Combo"));
        ASSERT_NE(combo, nullptr);
    }
    // Null when the combo has no drop window; the tests check that the pop-up has closed by this
    // returning null.
    HWND Popup() const {
        CComboWnd* w = combo->GetDropWindow();
        return w ? w->GetWindowHandle() : nullptr;
    }
    void OpenPopup() {
        // The point (20,20) lies inside the combo (10 to 160 across, 10 to 34 down); the pump lets
        // the drop-down be created before it is checked.
        window->Click(20, 20);
        window->Pump();
        ASSERT_NE(Popup(), nullptr);
    }
    void Key(WPARAM key) {
        ::SendMessageW(Popup(), WM_KEYDOWN, key, 0);
        window->Pump();
    }
    RECT PopupRect() const {
        RECT r = {};
        GetWindowRect(Popup(), &r);
        return r;
    }
    // Every item belongs to the combo again: its manager and its parent.
    void ExpectItemsAtHome() {
        for (int i = 0; i < combo->GetCount(); ++i) {
            CControlUI* item = combo->GetItemAt(i);
            EXPECT_EQ(item->GetManager(), &window->pm) << i;
            EXPECT_EQ(item->GetParent(), combo) << i;
        }
    }
    std::wstring layout;
    std::unique_ptr<TestWindow> window;
    CComboUI* combo = nullptr;
};

// Item 3 is disabled for all of the cases. Each case sets the starting selection and then sends
// the event through DoEvent directly, with no pop-up open. For example, down from 2 skips the
// disabled 3 and lands on 4.
TEST_F(ComboTest, KeysWheelAndRemovalSelectTheNextSelectableItem) {
    Open(5);
    combo->GetItemAt(3)->SetEnabled(false);
    struct Case {
        const char* what;
        int start;
        UIEvent event;
        int expected;
    };
    auto key = [](WORD k) {
        UIEvent e;
        e.type = EventKeyDown;
        e.keyChar = k;
        return e;
    };
    auto wheel = [](WPARAM down) {
        UIEvent e;
        e.type = EventScrollWheel;
        e.wParam = down;
        return e;
    };
    const Case cases[] = {
        {"end takes the last selectable", 0, key(VK_END), 4},
        {"home takes the first", 4, key(VK_HOME), 0},
        {"down skips the disabled item", 2, key(VK_DOWN), 4},
        {"up skips the disabled item", 4, key(VK_UP), 2},
        {"page down moves one", 0, key(VK_NEXT), 1},
        {"up at the top stays at the first", 0, key(VK_UP), 0},
        {"wheel towards the user moves down", 1, wheel(1), 2},
        {"wheel away moves up", 1, wheel(0), 0},
        {"down from nothing takes the first", -1, key(VK_DOWN), 0},
    };
    for (const Case& c : cases) {
        // A start of -1 means no selection; SelectItem(-1)'s result is not checked, only that the
        // current selection becomes -1.
        if (c.start >= 0) ASSERT_TRUE(combo->SelectItem(c.start)) << c.what;
        else {
            combo->SelectItem(-1);
            ASSERT_EQ(combo->GetCurSel(), -1);
        }
        UIEvent e = c.event;
        combo->DoEvent(e);
        EXPECT_EQ(combo->GetCurSel(), c.expected) << c.what;
        EXPECT_EQ(std::wstring(combo->GetText()), L"item " + std::to_wstring(c.expected)) << c.what;
    }
    // Nothing selectable further on keeps the selection.
    combo->GetItemAt(4)->SetEnabled(false);
    // With items 3 and 4 both disabled, nothing selectable lies after index 2, so both End and
    // Down leave the selection at 2.
    ASSERT_TRUE(combo->SelectItem(2));
    UIEvent end = key(VK_END);
    combo->DoEvent(end);
    EXPECT_EQ(combo->GetCurSel(), 2) << "end with the last items disabled";
    UIEvent down = key(VK_DOWN);
    combo->DoEvent(down);
    EXPECT_EQ(combo->GetCurSel(), 2) << "down with nothing selectable below";
    combo->GetItemAt(4)->SetEnabled(true);
    // A refused selection does not keep the previous one: after selecting the disabled item 3 the
    // current selection is -1. An index of -5 is refused, and 99 is clamped to the last index, 4.
    EXPECT_FALSE(combo->SelectItem(3)) << "a disabled item is refused";
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_FALSE(combo->SelectItem(-5));
    EXPECT_TRUE(combo->SelectItem(99)) << "past the end is the last";
    EXPECT_EQ(combo->GetCurSel(), 4);
}

// Removing the selected index 1 of four moves the former third item into index 1, renumbers it and
// makes it the selection, with exactly one itemselect notification.
TEST_F(ComboTest, RemovingTheSelectedItemSelectsTheOneInItsPlace) {
    Open(4);
    ASSERT_TRUE(combo->SelectItem(1));
    window->ClearLog();
    CControlUI* third = combo->GetItemAt(2);
    ASSERT_TRUE(combo->RemoveAt(1));
    EXPECT_EQ(combo->GetItemAt(1), third);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(static_cast<IListItemUI*>(third->GetInterface(L"ListItem"))->GetIndex(), 1);
    EXPECT_EQ(window->Joined(), "itemselect:c");
    // The previous index the notification carries is -1: the removed item
    // was the selection.
    struct Catch : INotifyUI {
        // Starts at 99 so that a notification carrying -1 can be told apart from no notification
        // at all.
        LPARAM previous = 99;
        void Notify(NotifyRecord& r) override {
            if (r.type == L"itemselect") previous = r.lParam;
        }
    } catcher;
    window->pm.AddNotifier(&catcher);
    // The items are now 0, the former third (1) and the former fourth (2). Each removal of index 1
    // selects whatever moves into that place, and if nothing follows it selects the nearest item
    // before it. Removing the last item leaves no selection, and removing from an empty combo
    // fails.
    ASSERT_TRUE(combo->RemoveAt(1));
    EXPECT_EQ(catcher.previous, -1);
    EXPECT_EQ(combo->GetCurSel(), 1);  // the last one moved into place
    ASSERT_TRUE(combo->RemoveAt(1));
    EXPECT_EQ(combo->GetCurSel(), 0) << "nothing after it: the nearest before";
    ASSERT_TRUE(combo->Remove(combo->GetItemAt(0)));
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_FALSE(combo->RemoveAt(0));
    // Removed before the catcher, a local, goes out of scope.
    window->pm.RemoveNotifier(&catcher);
}

// Inserting at 0 shifts the selected item from 1 to 2 while its text stays "item 1". Moving the
// new item to index 3, past the selection, brings the selection back to 1.
TEST_F(ComboTest, ItemAddedBeforeTheSelectionMovesIt) {
    Open(3);
    ASSERT_TRUE(combo->SelectItem(1));
    CListLabelElementUI* extra = new CListLabelElementUI;
    extra->SetText(L"new");
    ASSERT_TRUE(combo->AddAt(extra, 0));
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(std::wstring(combo->GetText()), L"item 1");
    EXPECT_EQ(extra->GetIndex(), 0);
    EXPECT_EQ(static_cast<CListLabelElementUI*>(combo->GetItemAt(3))->GetIndex(), 3);
    ASSERT_TRUE(combo->SetItemIndex(extra, 3));
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(extra->GetIndex(), 3);
    EXPECT_EQ(std::wstring(combo->GetText()), L"item 1");
}

TEST_F(ComboTest, EmptyComboOpensAFourPixelPopupThatEscapeCloses) {
    Open(0);
    Canvas canvas(300, 200);
    window->pm.PaintTreeTo(canvas.Dc(), {0, 0, 300, 200});
    // Point (50,20) is inside the combo, and with no items only its green background is painted
    // there.
    EXPECT_EQ(canvas.Rgb(50, 20), 0x00FF00u) << "background only";
    window->ClearLog();
    OpenPopup();
    EXPECT_EQ(window->Joined(), "dropdown:c");
    EXPECT_TRUE(combo->GetButtonState() & StatePushed);
    RECT r = PopupRect();
    // An empty pop-up measures 4 pixels high; its width, 150, is the combo's width.
    EXPECT_EQ(r.bottom - r.top, 4);
    EXPECT_EQ(r.right - r.left, 150);
    Key(VK_ESCAPE);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_FALSE(combo->GetButtonState() & StatePushed);
}

TEST_F(ComboTest, PopupHeightIsTheItemsUpToTheDropBoxHeight) {
    Open(5);
    OpenPopup();
    RECT r = PopupRect();
    // Five 20-pixel items make 100, plus the 4 pixels the empty pop-up measured, giving 104. The
    // offsets 34 and 10 are the combo's bottom and left in the layout.
    EXPECT_EQ(r.bottom - r.top, 104);
    RECT owner;
    GetWindowRect(window->GetWindowHandle(), &owner);
    EXPECT_EQ(r.top, owner.top + 34) << "right under the combo";
    EXPECT_EQ(r.left, owner.left + 10);
    Key(VK_RETURN);
    EXPECT_EQ(Popup(), nullptr);

    // This replaces the window; the first pop-up was already closed by Return.
    Open(10);
    OpenPopup();
    r = PopupRect();
    // Ten items would need 204 pixels, so the height is capped at the drop box's 150 and a
    // vertical scroll bar shows.
    EXPECT_EQ(r.bottom - r.top, 150);
    CScrollBarUI* bar = combo->GetDropWindow()->Layout()->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsVisible());
    // End scrolls the last item into view.
    Key(VK_END);
    EXPECT_EQ(combo->GetCurSel(), 9);
    UiRect last = combo->GetItemAt(9)->GetPos();
    UiRect box = combo->GetDropWindow()->Layout()->GetPos();
    EXPECT_LE(last.bottom, box.bottom);
    EXPECT_GE(last.top, box.top);
    Key(VK_RETURN);
    ExpectItemsAtHome();
}

TEST_F(ComboTest, PopupFlipsAboveTheComboAtTheWorkAreaBottom) {
    Open(5);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(window->GetWindowHandle(), MONITOR_DEFAULTTONEAREST), &info);
    // The window's top is placed 60 pixels above the work area's bottom, so the combo's bottom is
    // at y+34. A 104-pixel pop-up there would run past the work area, so it opens above the combo,
    // ending at the combo's top, y+10.
    const int y = info.rcWork.bottom - 60;
    SetWindowPos(window->GetWindowHandle(), nullptr, 20, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    window->Pump();
    OpenPopup();
    RECT r = PopupRect();
    EXPECT_EQ(r.bottom, y + 10) << "its bottom at the combo's top";
    EXPECT_EQ(r.bottom - r.top, 104);
    Key(VK_RETURN);
}

TEST_F(ComboTest, EscapeRestoresTheSelectionAtOpening) {
    Open(5);
    ASSERT_TRUE(combo->SelectItem(1));
    OpenPopup();
    window->ClearLog();
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(combo->GetCurSel(), 3);
    Key(VK_ESCAPE);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(Popup(), nullptr);
    int selects = 0;
    for (const std::string& s : window->log) selects += s == "itemselect:c";
    // Three itemselect notifications: one for each Down and one when Escape restores index 1.
    EXPECT_EQ(selects, 3) << window->Joined();
    ExpectItemsAtHome();
}

// The flags each window of this thread was shown with.
std::map<HWND, UINT> g_shows;

// Each WM_WINDOWPOSCHANGING that carries SWP_SHOWWINDOW stores its flags under the window handle,
// a later show overwriting an earlier one. Every call is passed on with CallNextHookEx.
LRESULT CALLBACK RecordShows(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_WINDOWPOSCHANGING) {
        const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(message->lParam);
        if (pos->flags & SWP_SHOWWINDOW) g_shows[message->hwnd] = pos->flags;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(ComboTest, ClickingAnItemSelectsItAndCloses) {
    Open(5);
    g_shows.clear();
    // The hook is limited to this thread and installed only around OpenPopup, then removed at
    // once, so the map holds the shows that happened while the pop-up opened.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordShows, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    OpenPopup();
    UnhookWindowsHookEx(hook);
    HWND popup = Popup();
    // A drop-down that took the activation as it showed is one Wine (with no
    // window manager) waits two seconds to take off the screen, the program
    // frozen meanwhile.
    ASSERT_EQ(1u, g_shows.count(popup));
    EXPECT_TRUE(g_shows[popup] & SWP_NOACTIVATE) << "the drop-down took the activation as it showed";
    // The third item: inset 1, 20 pixels each.
    ::SendMessageW(popup, WM_MOUSEMOVE, 0, MAKELPARAM(30, 51));
    ::SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 51));
    ::SendMessageW(popup, WM_LBUTTONUP, 0, MAKELPARAM(30, 51));
    window->Pump();
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_FALSE(IsWindow(popup));
    ExpectItemsAtHome();
    // Once back in the combo the items have empty positions.
    EXPECT_EQ(combo->GetItemAt(2)->GetPos(), UiRect(0, 0, 0, 0)) << "items take no room in the combo";
}

TEST_F(ComboTest, PopupItemsUseTheOwnersFonts) {
    // The itemfont attribute picks font 0, which is the Font element inserted before the layout as
    // a child of Window.
    layout = ComboLayout(2, L"itemfont=\"0\"");
    layout.insert(layout.find(L"<VerticalLayout"), L"<Font name=\"Arial\" size=\"30\"/>");
    window.reset(new TestWindow(layout.c_str()));
    ASSERT_TRUE(window->Open(300, 200));
    combo = static_cast<CComboUI*>(window->Find(L"c"));
    OpenPopup();
    CWindowManagerUI* popup = combo->GetDropWindow()->Manager();
    // The pop-up's manager holds the same font at index 0, 30 in size, and an index with no font
    // (5) gives the owner's default font.
    EXPECT_EQ(popup->FontAt(0), window->pm.FontAt(0));
    EXPECT_EQ(popup->FontRecord(0)->size, 30);
    EXPECT_EQ(popup->FontAt(5), window->pm.DefaultFontRecord()->font);
    Key(VK_RETURN);
}

TEST_F(ComboTest, FocusElsewhereClosesThePopup) {
    Open(3);
    OpenPopup();
    ::SetFocus(window->GetWindowHandle());
    window->Pump();
    EXPECT_EQ(Popup(), nullptr);
    ExpectItemsAtHome();
}

TEST_F(ComboTest, ItemsComeBackWhenThePopupIsDestroyedWithoutClosing) {
    Open(3);
    OpenPopup();
    DestroyWindow(Popup());
    window->Pump();
    EXPECT_EQ(Popup(), nullptr);
    ExpectItemsAtHome();
    // And it opens again with the same items.
    OpenPopup();
    // After the pop-up was destroyed and the items returned, opening again moves them under the
    // new pop-up's manager.
    EXPECT_EQ(combo->GetItemAt(0)->GetManager(), combo->GetDropWindow()->Manager());
    Key(VK_RETURN);
    ExpectItemsAtHome();
}

TEST_F(ComboTest, ItemsComeBackWhenTheOwnerWindowGoes) {
    Open(3);
    OpenPopup();
    HWND popup = Popup();
    // Destroying the owner window also takes the pop-up away, and the items still return to the
    // combo.
    DestroyWindow(window->GetWindowHandle());
    window->Pump();
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(Popup(), nullptr);
    ExpectItemsAtHome();
}

TEST_F(ComboTest, DeletingTheComboClosesItsPopup) {
    Open(3);
    OpenPopup();
    HWND popup = Popup();
    CContainerUI* root = static_cast<CContainerUI*>(window->pm.RootControl());
    // Delayed destroy is switched off on the root before removing the combo. The pointer is
    // cleared afterwards and not used again.
    root->SetDelayedDestroy(false);
    ASSERT_TRUE(root->Remove(combo));
    combo = nullptr;
    window->Pump();
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(ComboTest, RemovingAnItemWhileOpenTakesItOutOfThePopup) {
    Open(3);
    OpenPopup();
    CContainerUI* box = combo->GetDropWindow()->Layout();
    // While the pop-up is open, the items sit in its layout, so removing one from the combo must
    // shrink that layout too.
    ASSERT_EQ(box->GetCount(), 3);
    ASSERT_TRUE(combo->RemoveAt(0));
    EXPECT_EQ(box->GetCount(), 2);
    window->Pump();  // the delayed deletion of the item
    Key(VK_RETURN);
    ExpectItemsAtHome();
}

TEST_F(ComboTest, DisablingClearsTheButtonStateAndRefusesToOpen) {
    // The normal image names a file that is never written. After disabling, only the disabled bit
    // may remain in the button state, and neither a click nor Activate opens the pop-up.
    Open(2, L"normalimage=\"file='nothing.png'\"");
    combo->SetEnabled(false);
    EXPECT_EQ(combo->GetButtonState() & ~StateDisabled, 0u);
    window->Click(20, 20);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_FALSE(combo->Activate());
}

}  // namespace
