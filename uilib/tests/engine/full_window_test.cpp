// One window built from a layout holding every basic control: it lays out,
// paints each control where the layout puts it, and reacts to input.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "container_ui.h"
#include "text_ui.h"
#include "progress_ui.h"
#include "edit_ui.h"
#include "option_ui.h"
#include "check_box_ui.h"
#include "scroll_bar_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// Each test clears the resource zip, makes a fresh temporary folder the resource path and writes
// four 8x8 solid PNGs there for the layouts to name.
class FullWindow : public ::testing::Test {
protected:
    void SetUp() override {
        CWindowManagerUI::SetResourceZip(L"", false);
        CWindowManagerUI::SetResourcePath(folder.Path().c_str());
        RgbaImage normal(8, 8), hot(8, 8), fore(8, 8), check(8, 8);
        normal.Fill(0, 0, 8, 8, 0xFF2040C0);
        hot.Fill(0, 0, 8, 8, 0xFFC04020);
        fore.Fill(0, 0, 8, 8, 0xFF20C040);
        check.Fill(0, 0, 8, 8, 0xFF101010);
        ASSERT_TRUE(WritePng(folder.File(L"normal.png"), normal));
        ASSERT_TRUE(WritePng(folder.File(L"hot.png"), hot));
        ASSERT_TRUE(WritePng(folder.File(L"fore.png"), fore));
        ASSERT_TRUE(WritePng(folder.File(L"check.png"), check));
    }
    TempFolder folder;
};

// The Default element gives every Button the normal and hot images; the root is white, so the ink
// counts below count pixels that differ from 0xFFFFFF.
const wchar_t kEverything[] =
    L"<Window size=\"400,300\">"
    L"<Font name=\"Arial\" size=\"14\"/>"
    L"<Default name=\"Button\" value=\"normalimage=&quot;normal.png&quot; hotimage=&quot;hot.png&quot;\"/>"
    L"<VerticalLayout name=\"root\" bkcolor=\"#FFFFFFFF\">"
    L"<HorizontalLayout name=\"top\" height=\"40\" childpadding=\"10\">"
    L"<Button name=\"btn\" width=\"80\" text=\"Go\" textcolor=\"#FFFFFFFF\"/>"
    L"<Option name=\"opt\" width=\"30\" selectedimage=\"check.png\" selected=\"true\"/>"
    L"<CheckBox name=\"chk\" width=\"30\" normalimage=\"normal.png\" selectedimage=\"check.png\"/>"
    L"<Label name=\"lbl\" text=\"Label text\" textcolor=\"#FF000000\" font=\"0\"/>"
    L"</HorizontalLayout>"
    L"<Control name=\"gap\" height=\"10\" bkcolor=\"#FFEEEEEE\"/>"
    L"<Container name=\"box\" height=\"30\" inset=\"5,5,5,5\" bkcolor=\"#FF00FF00\">"
    L"<Progress name=\"bar\" foreimage=\"fore.png\" max=\"200\" value=\"100\" bkcolor=\"#FFFF0000\"/>"
    L"</Container>"
    L"<Text name=\"txt\" height=\"40\" showhtml=\"true\" text=\"see &lt;a home&gt;the home page&lt;/a&gt; now\"/>"
    L"<Edit name=\"ed\" height=\"24\" tipvalue=\"type here\"/>"
    L"<HorizontalLayout>"
    L"<Control name=\"fill\" bkcolor=\"#FF0000FF\"/>"
    L"<ScrollBar name=\"sb\" range=\"50\"/>"
    L"</HorizontalLayout>"
    L"</VerticalLayout></Window>";

TEST_F(FullWindow, EveryControlIsLaidOutPaintedAndReacts) {
    TestWindow window(kEverything);
    ASSERT_TRUE(window.Open(400, 300));
    CWindowManagerUI& pm = window.pm;
    // windowinit must be notified exactly once.
    EXPECT_EQ(window.windowInits, 1);

    // Layout.
    EXPECT_EQ(window.Find(L"btn")->GetPos(), UiRect(0, 0, 80, 40));
    // The button's 80 pixels plus a childpadding of 10 put the option at 90; the label takes what
    // is left of the 400-pixel row.
    EXPECT_EQ(window.Find(L"opt")->GetPos(), UiRect(90, 0, 120, 40));
    EXPECT_EQ(window.Find(L"chk")->GetPos(), UiRect(130, 0, 160, 40));
    EXPECT_EQ(window.Find(L"lbl")->GetPos(), UiRect(170, 0, 400, 40));
    EXPECT_EQ(window.Find(L"gap")->GetPos(), UiRect(0, 40, 400, 50));
    // The box spans 50 to 80, and its inset of 5 on each side gives the progress bar 5,55 to
    // 395,75.
    EXPECT_EQ(window.Find(L"bar")->GetPos(), UiRect(5, 55, 395, 75));
    EXPECT_EQ(window.Find(L"txt")->GetPos(), UiRect(0, 80, 400, 120));
    EXPECT_EQ(window.Find(L"ed")->GetPos(), UiRect(0, 120, 400, 144));
    // The last row takes the remaining height, 144 to 300; the scroll bar sits 16 pixels wide at
    // the right and the fill takes the rest.
    EXPECT_EQ(window.Find(L"sb")->GetPos(), UiRect(384, 144, 400, 300));
    EXPECT_EQ(window.Find(L"fill")->GetPos(), UiRect(0, 144, 384, 300));

    // Painting.
    Canvas canvas(400, 300, 0x00808080);
    // The grey fill shows anything left unpainted, which the scroll bar check relies on.
    RECT all = {0, 0, 400, 300};
    pm.PaintTreeTo(canvas.Dc(), all);
    EXPECT_EQ(canvas.Rgb(3, 3), 0x2040C0u);                      // button normal image
    EXPECT_EQ(canvas.Rgb(95, 5), 0x101010u);                     // selected option
    EXPECT_EQ(canvas.Rgb(135, 5), 0x2040C0u);                    // unchecked check box
    EXPECT_GT(canvas.CountNot({170, 0, 400, 40}, 0xFFFFFF), 10);  // label ink
    EXPECT_EQ(canvas.Rgb(200, 45), 0xEEEEEEu);
    EXPECT_EQ(canvas.Rgb(2, 60), 0x00FF00u);   // container inset
    // A value of 100 out of a max of 200 fills half of the 390-pixel bar, up to about x 200, so x
    // 100 shows the fore image and x 300 the background.
    EXPECT_EQ(canvas.Rgb(100, 65), 0x20C040u);  // progress fore over the first half
    EXPECT_EQ(canvas.Rgb(300, 65), 0xFF0000u);  // progress background beyond the value
    EXPECT_GT(canvas.CountNot({0, 80, 400, 120}, 0xFFFFFF), 10);  // text ink
    EXPECT_GT(canvas.CountNot({0, 120, 400, 144}, 0xFFFFFF), 5);  // edit tip text
    EXPECT_EQ(canvas.Rgb(100, 200), 0x0000FFu);
    EXPECT_NE(canvas.Rgb(392, 150), 0x808080u);  // scroll bar button frame or image

    // Reacting: hot image, click, link, check box, edit.
    window.Move(10, 10);
    // The move has made the button hot, so this repaint shows its hot image.
    canvas.Clear(0x00808080);
    pm.PaintTreeTo(canvas.Dc(), all);
    EXPECT_EQ(canvas.Rgb(3, 3), 0xC04020u);
    // The log is cleared before each action so that Joined holds only that action's notifications.
    window.ClearLog();
    window.Click(10, 10);
    EXPECT_NE(window.Joined().find("click:btn"), std::string::npos) << window.Joined();

    CTextUI* txt = static_cast<CTextUI*>(window.Find(L"txt"));
    // The window is really painted before the link count and rectangle are read.
    InvalidateRect(window.GetWindowHandle(), nullptr, FALSE);
    UpdateWindow(window.GetWindowHandle());
    ASSERT_GE(txt->LinkCount(), 1);
    RECT link = txt->LinkRect(0);
    window.ClearLog();
    // Clicks the middle of the first link.
    window.Click((link.left + link.right) / 2, (link.top + link.bottom) / 2);
    EXPECT_NE(window.Joined().find("link:txt"), std::string::npos) << window.Joined();

    CCheckBoxUI* chk = static_cast<CCheckBoxUI*>(window.Find(L"chk"));
    // The point 140,10 lies inside the check box at 130 to 160.
    window.Click(140, 10);
    EXPECT_TRUE(chk->IsChecked());

    CEditUI* ed = static_cast<CEditUI*>(window.Find(L"ed"));
    // A click in the edit opens its native window, which then receives the typed character.
    window.Click(50, 130);
    ASSERT_NE(ed->NativeWindowHandle(), nullptr);
    ::SendMessageW(ed->NativeWindowHandle(), WM_CHAR, L'z', 0);
    EXPECT_EQ(std::wstring(ed->GetText()), L"z");

    CProgressUI* bar = static_cast<CProgressUI*>(window.Find(L"bar"));
    bar->SetValue(200);
    // Clicking the fill control takes focus away from the edit; once the queue is pumped, its
    // native window is gone.
    window.Click(200, 200);
    window.Pump();
    EXPECT_EQ(ed->NativeWindowHandle(), nullptr);
    canvas.Clear(0x00808080);
    pm.PaintTreeTo(canvas.Dc(), all);
    // At 200 of 200, the fore image reaches the right end of the bar.
    EXPECT_EQ(canvas.Rgb(390, 65), 0x20C040u);
    EXPECT_GT(canvas.CountNot({0, 120, 400, 144}, 0xFFFFFF), 2);  // the typed text
}

TEST_F(FullWindow, LayeredWindowPaintsThroughItsDibAndClipsLargeInvalidAreas) {
    // bktrans makes the window layered, as the style check confirms.
    TestWindow window(
        L"<Window bktrans=\"true\"><VerticalLayout bkcolor=\"#80FF0000\"><Label text=\"layered\"/>"
        L"<Edit name=\"ed\" height=\"24\"/></VerticalLayout></Window>");
    ASSERT_TRUE(window.Open(200, 100));
    EXPECT_TRUE(GetWindowLongW(window.GetWindowHandle(), GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(window.windowInits, 1);
    // The invalid area reaches far past the 200x100 client, so the repaint forced next has to clip
    // it.
    window.pm.InvalidateArea({-500, -500, 5000, 5000});
    ::SendMessageW(window.GetWindowHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    InvalidateRect(window.GetWindowHandle(), nullptr, FALSE);
    UpdateWindow(window.GetWindowHandle());
    window.Pump();
    CEditUI* ed = static_cast<CEditUI*>(window.Find(L"ed"));
    // Focusing the edit creates its native window at once.
    window.pm.SetFocusControl(ed);
    ASSERT_NE(ed->NativeWindowHandle(), nullptr);
    // On a layered window the native edit is a pop-up over the control.
    EXPECT_TRUE(GetWindowLongW(ed->NativeWindowHandle(), GWL_STYLE) & WS_POPUP);
}

}  // namespace
