// Control behaviour driven by events without a window: context menus,
// separators, hot colours, links, text colours, progress values, edits.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "container_ui.h"
#include "vertical_layout_ui.h"
#include "horizontal_layout_ui.h"
#include "label_ui.h"
#include "text_ui.h"
#include "button_ui.h"
#include "progress_ui.h"
#include "edit_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// Logs each notification as "type:sender name", with an empty name when there is no sender.
struct Recorder : INotifyUI {
    std::vector<std::string> log;
    void Notify(NotifyRecord& r) override {
        log.push_back(Narrow(r.type.GetData()) + ":" + (r.sender ? Narrow(r.sender->GetName().GetData()) : ""));
    }
};

// Only the type and point are set; every other field keeps UIEvent's default.
UIEvent MakeEvent(int type, int x = 0, int y = 0) {
    UIEvent e;
    e.type = type;
    e.point = UiPoint(x, y);
    return e;
}

// The inner layout has no menu attribute, so the event passes it by, and exactly one "menu"
// notification names the outer layout.
TEST(Behaviour, ContextMenuTravelsUpToTheFirstAncestorThatUsesOne) {
    OfflineTree tree(
        L"<Window><VerticalLayout name=\"outer\" menu=\"true\"><VerticalLayout name=\"inner\">"
        L"<Control name=\"leaf\"/></VerticalLayout></VerticalLayout></Window>");
    Recorder rec;
    tree.pm.AddNotifier(&rec);
    UIEvent e = MakeEvent(EventContextMenu);
    tree.Find(L"leaf")->Event(e);
    std::vector<std::string> expected = {"menu:outer"};
    EXPECT_EQ(rec.log, expected);
}

TEST(Behaviour, InvisibleControlsNeitherInvalidateNorAskForLayout) {
    OfflineTree tree(L"<Window><VerticalLayout><Control name=\"c\" visible=\"false\"/></VerticalLayout></Window>");
    Canvas canvas(50, 50);
    tree.Paint(canvas);
    // After the first paint no layout is pending, so the check that follows shows that NeedUpdate
    // on an invisible control requests none.
    ASSERT_FALSE(tree.pm.IsLayoutNeeded());
    CControlUI* c = tree.Find(L"c");
    c->NeedUpdate();
    EXPECT_FALSE(tree.pm.IsLayoutNeeded());
    c->SetMinWidth(-5);
    // A negative minimum width is stored as 0, and a fixed width can be set back to 0.
    EXPECT_EQ(c->GetMinWidth(), 0);
    c->SetFixedWidth(30);
    c->SetFixedWidth(0);
    EXPECT_EQ(c->GetFixedWidth(), 0);
}

// vertical picks the axis; immediate sets sepimm, that is, whether the layout resizes while being
// dragged or only on release.
struct SeparatorCase {
    bool vertical;
    bool immediate;
};

class SeparatorTest : public ::testing::TestWithParam<SeparatorCase> {};

// The same drag along either axis: "along" runs across the band (y for the
// vertical layout, x for the horizontal one), "across" along it.
TEST_P(SeparatorTest, DraggingTheEndBandResizesTheLayout) {
    const bool vertical = GetParam().vertical;
    const bool immediate = GetParam().immediate;
    const std::wstring tag = vertical ? L"VerticalLayout" : L"HorizontalLayout";
    const std::wstring axis = vertical ? L"height" : L"width";
    // For the vertical case, for example, this gives a layout "top" 100 high with a 4-pixel
    // separator and a minimum of 50, followed by a white control filling the rest.
    std::wstring xml = L"<Window><" + tag + L"><" + tag + L" name=\"top\" " + axis + L"=\"100\" sep" + axis +
                       L"=\"4\" min" + axis + L"=\"50\" sepimm=\"" + (immediate ? L"true" : L"false") +
                       L"\"/><Control bkcolor=\"#FFFFFFFF\"/></" + tag + L"></Window>";
    OfflineTree tree(xml.c_str());
    Canvas canvas(vertical ? 100 : 300, vertical ? 300 : 100, 0x00FFFFFF);
    tree.Paint(canvas);
    // These helpers swap the coordinates by axis, so the same numbers drive both cases.
    auto at = [&](int type, int along) { return vertical ? MakeEvent(type, 50, along) : MakeEvent(type, along, 50); };
    auto pixel = [&](int along) { return vertical ? canvas.Rgb(50, along) : canvas.Rgb(along, 50); };
    auto size = [&](CControlUI* c) { return vertical ? c->GetPos().GetHeight() : c->GetPos().GetWidth(); };
    auto fixed = [&](CControlUI* c) { return vertical ? c->GetFixedHeight() : c->GetFixedWidth(); };
    CControlUI* top = tree.Find(L"top");
    // Both branches expect the same rectangle because the layout is 100 by 100 either way.
    ASSERT_EQ(top->GetPos(), vertical ? UiRect(0, 0, 100, 100) : UiRect(0, 0, 100, 100));
    EXPECT_EQ(top->GetControlFlags(), ControlFlagSetCursor);
    // Point 98 lies in the 4-pixel band from 96 to 100 at the layout's far end.
    UIEvent e = at(EventButtonDown, 98);
    top->Event(e);
    EXPECT_TRUE(vertical ? static_cast<CVerticalLayoutUI*>(top)->IsDragging()
                         : static_cast<CHorizontalLayoutUI*>(top)->IsDragging());
    e = at(EventMouseMove, 128);
    top->Event(e);
    // The move from 98 to 128 adds 30, so the fixed size becomes 130 straight away in either mode.
    EXPECT_EQ(fixed(top), 130);
    canvas.Clear(0x00FFFFFF);
    tree.Paint(canvas);
    // In immediate mode the layout is already 130 and point 128 lies in white. Otherwise the size
    // stays 100 until release and a dark drag marker is painted near 128.
    if (immediate) {
        EXPECT_EQ(size(top), 130);
        EXPECT_EQ(pixel(128), 0xFFFFFFu);
    } else {
        EXPECT_EQ(size(top), 100);
        EXPECT_TRUE(Near(pixel(128), 0x555555, 3)) << Hex(pixel(128));
    }
    e = at(EventButtonUp, 128);
    top->Event(e);
    tree.Paint(canvas);
    EXPECT_EQ(size(top), 130);
    // Dragging far past the minimum stops at the minimum.
    e = at(EventButtonDown, 128);
    top->Event(e);
    // The move from 128 to 20 asks for 130-108=22, below the minimum, so the size stops at 50.
    e = at(EventMouseMove, 20);
    top->Event(e);
    e = at(EventButtonUp, 20);
    top->Event(e);
    tree.Paint(canvas);
    EXPECT_EQ(size(top), 50);
    // Outside the band a press starts no drag.
    e = at(EventButtonDown, 20);
    top->Event(e);
    EXPECT_FALSE(vertical ? static_cast<CVerticalLayoutUI*>(top)->IsDragging()
                          : static_cast<CHorizontalLayoutUI*>(top)->IsDragging());
}

INSTANTIATE_TEST_SUITE_P(AxesAndModes, SeparatorTest,
                         ::testing::Values(SeparatorCase{true, false}, SeparatorCase{true, true},
                                           SeparatorCase{false, false}, SeparatorCase{false, true}));

// A negative separator size puts the band at the start edge. Layout v is 10 high, so its 30-pixel
// band is clipped to 0..10. Layout hh sits at y 10 to 50 and is 60 wide, with a 5-pixel band at
// its left.
TEST(Behaviour, SeparatorBandsOnEitherEdge) {
    OfflineTree tree(L"<Window><VerticalLayout><VerticalLayout name=\"v\" height=\"10\" sepheight=\"-30\"/>"
                     L"<HorizontalLayout name=\"h\" height=\"40\"><HorizontalLayout name=\"hh\" width=\"60\" "
                     L"sepwidth=\"-5\"/></HorizontalLayout></VerticalLayout></Window>");
    Canvas canvas(200, 100);
    tree.Paint(canvas);
    CVerticalLayoutUI* v = static_cast<CVerticalLayoutUI*>(tree.Find(L"v"));
    CHorizontalLayoutUI* hh = static_cast<CHorizontalLayoutUI*>(tree.Find(L"hh"));
    // A top band larger than the layout stops at its bottom edge.
    EXPECT_EQ(v->GetThumbRect(), UiRect(0, 0, 200, 10));
    EXPECT_EQ(hh->GetThumbRect(), UiRect(0, 10, 5, 50));
    UIEvent e = MakeEvent(EventButtonDown, 2, 20);
    hh->Event(e);
    EXPECT_TRUE(hh->IsDragging());
    e = MakeEvent(EventMouseMove, 12, 20);
    hh->Event(e);
    // Dragging a left-edge band from 2 to 12 moves it 10 inward, so 60 shrinks to 50, and the
    // dragged band is reported at 10..15.
    EXPECT_EQ(hh->GetFixedWidth(), 50);
    EXPECT_EQ(hh->GetThumbRect(true), UiRect(10, 10, 15, 50));
}

TEST(Behaviour, HotBackgroundColourReplacesTheImagesWhileHot) {
    TempFolder folder;
    CWindowManagerUI::SetResourceZip(L"", false);
    CWindowManagerUI::SetResourcePath(folder.Path().c_str());
    RgbaImage normal(4, 4);
    normal.Fill(0, 0, 4, 4, 0xFF0000FF);
    ASSERT_TRUE(WritePng(folder.File(L"n.png"), normal));
    OfflineTree tree(L"<Window><Button name=\"b\" normalimage=\"n.png\" hotbkcolor=\"#FF00FF00\"/></Window>");
    Canvas canvas(20, 20, 0x00FFFFFF);
    tree.Paint(canvas);
    // Before any hover event, the blue normal image covers the button.
    EXPECT_EQ(canvas.Rgb(10, 10), 0x0000FFu);
    UIEvent e = MakeEvent(EventMouseEnter, 10, 10);
    tree.Find(L"b")->Event(e);
    tree.Paint(canvas);
    EXPECT_EQ(canvas.Rgb(10, 10), 0x00FF00u);
    e = MakeEvent(EventMouseLeave, 10, 10);
    tree.Find(L"b")->Event(e);
    tree.Paint(canvas);
    EXPECT_EQ(canvas.Rgb(10, 10), 0x0000FFu);
}

// The press is at the middle of the link. The first release lands at x=290 in plain words and
// notifies nothing. The second release, at the link and with no new press, sends one "link:t".
TEST(Behaviour, LinkClickThatEndsOutsideSendsNothing) {
    OfflineTree tree(
        L"<Window><VerticalLayout><Text name=\"t\" float=\"true\" pos=\"0,0,300,40\" showhtml=\"true\" "
        L"text=\"&lt;a first&gt;first link&lt;/a&gt; plain words here\"/></VerticalLayout></Window>");
    Recorder rec;
    tree.pm.AddNotifier(&rec);
    Canvas canvas(300, 40);
    tree.Paint(canvas);
    CTextUI* t = static_cast<CTextUI*>(tree.Find(L"t"));
    ASSERT_EQ(t->LinkCount(), 1);
    RECT link = t->LinkRect(0);
    int x = (link.left + link.right) / 2, y = (link.top + link.bottom) / 2;
    EXPECT_EQ(t->GetControlFlags(), ControlFlagSetCursor);
    UIEvent e = MakeEvent(EventButtonDown, x, y);
    t->Event(e);
    e = MakeEvent(EventButtonUp, 290, y);
    t->Event(e);
    EXPECT_TRUE(rec.log.empty());
    e = MakeEvent(EventButtonUp, x, y);
    t->Event(e);
    std::vector<std::string> expected = {"link:t"};
    EXPECT_EQ(rec.log, expected);
}

TEST(Behaviour, LabelKeepsTheDefaultTextColourItFirstPaintedWith) {
    OfflineTree tree(L"<Window><Label name=\"l\" text=\"x\"/></Window>");
    Canvas canvas(50, 20);
    tree.Paint(canvas);
    CLabelUI* l = static_cast<CLabelUI*>(tree.Find(L"l"));
    EXPECT_EQ(l->GetTextColor(), 0xFF000001u);
    tree.pm.SetTextColor(0xFF00FF00);
    tree.Paint(canvas);
    // The text colour read after the first paint stays the same after the manager's text colour
    // changes.
    EXPECT_EQ(l->GetTextColor(), 0xFF000001u);
}

TEST(Behaviour, ProgressValuesOutsideTheRangeAreIgnored) {
    CProgressUI p;
    // Defaults checked: a fixed height of 12, a horizontal bar and a maximum of 100.
    EXPECT_EQ(p.GetFixedHeight(), 12);
    EXPECT_TRUE(p.IsHorizontalBar());
    EXPECT_EQ(p.GetMaximum(), 100);
    p.SetValue(100);
    EXPECT_EQ(p.GetValue(), 100);
    // The maximum itself is accepted, but 101 and -1 each leave the previous value of 100 in
    // place.
    p.SetValue(101);
    EXPECT_EQ(p.GetValue(), 100);
    p.SetValue(-1);
    EXPECT_EQ(p.GetValue(), 100);
    p.SetValue(50);
    EXPECT_EQ(p.GetValue(), 50);
}

TEST(Behaviour, EditShowsTheTipWhenEmptyOrEqualToTheTip) {
    for (const wchar_t* text : {L"", L"tip"}) {
        std::wstring xml = L"<Window><Edit name=\"e\" tipvalue=\"tip\" textcolor=\"#FF000000\" text=\"" +
                           std::wstring(text) + L"\"/></Window>";
        OfflineTree tree(xml.c_str());
        Canvas canvas(100, 24, 0x00FFFFFF);
        tree.Paint(canvas);
        int tipInk = 0, black = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 100; ++x) {
                DWORD c = canvas.Rgb(x, y);
                if (c == 0xFFFFFF) continue;
                // A pixel counts as black when both its red and green are below 0x60; any other
                // non-white pixel counts as tip ink. So text equal to the tip, like empty text,
                // must paint only tip ink.
                if (((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60) ++black;
                else ++tipInk;
            }
        EXPECT_GT(tipInk, 3);
        EXPECT_EQ(black, 0);
    }
}

TEST(Behaviour, PasswordEditPaintsOneMaskCharacterPerCharacter) {
    OfflineTree a(L"<Window><Edit text=\"abcd\" password=\"true\" passwordchar=\"*\"/></Window>");
    OfflineTree b(L"<Window><Edit text=\"****\"/></Window>");
    Canvas ca(100, 24), cb(100, 24);
    a.Paint(ca);
    b.Paint(cb);
    int differ = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 100; ++x) differ += ca.Rgb(x, y) != cb.Rgb(x, y);
    EXPECT_EQ(differ, 0);
}

}  // namespace
