// The combo box's arrow: the frame of each state cut from the five-frame
// strip and drawn at the right edge, descriptions that cannot be read.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "combo_box_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// Each call to Build replaces the tree, so the previous tree is released and a pointer returned by
// an earlier Build must not be used after the next one. SetUp runs before every test, so each test
// gets its own temporary folder holding a freshly written strip.
class ComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resource zip is cleared and the path pointed at the temporary folder before any tree
        // is built, so the bare name 'arrow.png' in Build's layout refers to the strip written
        // below.
        CWindowManagerUI::SetResourceZip(L"", false);
        CWindowManagerUI::SetResourcePath(folder.Path().c_str());
        // Five 20-pixel frames: red, green, blue, black, white.
        RgbaImage strip(100, 20);
        const DWORD colours[5] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFFFFFF};
        // Frame i covers x from i*20 up to i*20+20: frame 3 (black), for example, spans 60 to 80,
        // which is the source the focused case expects.
        for (int i = 0; i < 5; ++i) strip.Fill(i * 20, 0, i * 20 + 20, 20, colours[i]);
        ASSERT_TRUE(WritePng(folder.File(L"arrow.png"), strip));
    }
    // The arrow description is spliced into the arrowimage attribute exactly as given, so the
    // malformed descriptions in the later test reach the combo box unchanged. The combo is 120 by
    // 20 at the top left with a 1-pixel border, and its normal image is the fifth (white) frame.
    CComboBoxUI* Build(const wchar_t* arrow) {
        std::wstring layout =
            L"<Window><VerticalLayout bkcolor=\"#FF808080\"><ComboBox name=\"cb\" float=\"true\" pos=\"0,0,120,20\" "
            L"bordersize=\"1\" arrowimage=\"";
        layout += arrow;
        layout += L"\" normalimage=\"file='arrow.png' source='80,0,100,20'\"/></VerticalLayout></Window>";
        tree.reset(new OfflineTree(layout.c_str()));
        return static_cast<CComboBoxUI*>(tree->Find(L"cb"));
    }
    // Every call paints the whole tree onto a fresh 200 by 50 canvas and reads one pixel without
    // its alpha byte, which is why expected colours are written as 0xRRGGBB. The paint also lays
    // the tree out.
    DWORD PaintAndRead(int x, int y) {
        Canvas canvas(200, 50);
        tree->Paint(canvas);
        return canvas.Rgb(x, y);
    }
    TempFolder folder;
    std::unique_ptr<OfflineTree> tree;
};

// The expected dest is worked from the combo's box: the right edge 120 less the 1-pixel border
// gives 119, less the 20-pixel frame gives 99, and the border insets top and bottom to 1 and 19.
// Point (110,10) therefore lies inside the arrow.
TEST_F(ComboBoxTest, EachStateDrawsItsFrameAtTheRightEdge) {
    struct Case {
        const char* what;
        bool hot, enabled, focused;
        const wchar_t* source;
        DWORD colour;
    };
    const Case cases[] = {
        {"normal", false, true, false, L"source='0,0,20,20'", 0xFF0000},
        {"hot", true, true, false, L"source='20,0,40,20'", 0x00FF00},
        {"focused", false, true, true, L"source='60,0,80,20'", 0x000000},
        {"disabled", false, false, false, L"source='80,0,100,20'", 0xFFFFFF},
    };
    for (const Case& c : cases) {
        // A fresh combo for every case, so the hot or focused state of one case cannot leak into
        // the next.
        CComboBoxUI* box = Build(L"file='arrow.png' source='0,0,100,20'");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetArrowWidth(), 0) << "nothing painted yet";
        PaintAndRead(0, 0);  // lays the tree out: the enter below must hit the combo
        if (c.hot) {
            UIEvent e;
            e.type = EventMouseEnter;
            e.point = UiPoint(5, 5);
            box->Event(e);
        }
        if (c.focused) {
            UIEvent e;
            e.type = EventSetFocus;
            box->Event(e);
        }
        // Enabling is applied after the events, so in the disabled case the disabled frame must
        // win even though no hot or focus event was sent.
        box->SetEnabled(c.enabled);
        EXPECT_EQ(PaintAndRead(110, 10), c.colour) << c.what;
        EXPECT_EQ(box->GetArrowWidth(), 20);
        std::wstring drawn = box->LastArrowDescription().GetData();
        EXPECT_NE(drawn.find(std::wstring(c.source) + L" dest='99,1,119,19'"), std::wstring::npos)
            << c.what << " " << Narrow(drawn.c_str());
        // At x=50, left of the arrow, the grey layout background shows: with an arrow image the
        // white normal image is not drawn, whereas the last test finds white at the same point.
        EXPECT_EQ(PaintAndRead(50, 10), 0x808080u) << c.what << ": no state image with an arrow";
    }
}

// 102 divided into five frames is 20.4, and the width comes out as 20, so the frame width is the
// strip width divided by five with the remainder dropped.
TEST_F(ComboBoxTest, FrameWidthIsAWholeFifthOfTheStrip) {
    CComboBoxUI* box = Build(L"file='arrow.png' source='0,0,102,20'");
    PaintAndRead(0, 0);
    EXPECT_EQ(box->GetArrowWidth(), 20);
}

// Each description lacks something needed to read a source rectangle, and the combo must then draw
// neither the arrow nor its normal image: the background stays grey at (110,10) and the arrow
// width stays 0.
TEST_F(ComboBoxTest, UnreadableArrowDescriptionsPaintNothing) {
    const wchar_t* cases[] = {
        L"file='arrow.png'",        // no source
        L"arrow.png source",        // source at the very end
        L"file=arrow.png source=0,0,100,20",  // no quotes
        L"file='arrow.png' source='0,0,100,20",  // no closing quote
    };
    for (const wchar_t* arrow : cases) {
        CComboBoxUI* box = Build(arrow);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(PaintAndRead(110, 10), 0x808080u) << Narrow(arrow);
        EXPECT_EQ(box->GetArrowWidth(), 0) << Narrow(arrow);
    }
}

// With an empty arrow description the white fifth frame named by normalimage covers the combo. The
// class answers to the "Combo" interface while reporting the class name ComboBoxUI.
TEST_F(ComboBoxTest, WithoutAnArrowItPaintsAsACombo) {
    CComboBoxUI* box = Build(L"");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(PaintAndRead(50, 10), 0xFFFFFFu) << "the normal image (white frame) fills the combo";
    EXPECT_NE(box->GetInterface(L"Combo"), nullptr);
    EXPECT_EQ(std::wstring(box->GetClass()), L"ComboBoxUI");
}

}  // namespace
