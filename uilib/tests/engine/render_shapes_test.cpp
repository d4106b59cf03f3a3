// Colours, gradients, borders, round corners, hidden and floating controls,
// progress widths, plain and marked-up text, checked on painted pixels.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "render_kit.h"
#include "progress_ui.h"
#include "text_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

TEST(Colours, GradientRunsFromTheFirstColourAtTheTopToTheSecond) {
    Canvas canvas(10, 100);
    OfflineTree tree(L"<Window><Control bkcolor=\"#FFFF0000\" bkcolor2=\"#FF0000FF\"/></Window>");
    tree.Paint(canvas);
    // bkcolor is the top colour and bkcolor2 the bottom, within 20 per channel.
    EXPECT_TRUE(Near(canvas.Rgb(5, 0), 0xFF0000, 20)) << Hex(canvas.Rgb(5, 0));
    EXPECT_TRUE(Near(canvas.Rgb(5, 99), 0x0000FF, 20)) << Hex(canvas.Rgb(5, 99));
    DWORD mid = canvas.Rgb(5, 50);
    // Red and blue must both be above 0x40 at mid-height, which shows a blend rather than a hard
    // switch.
    EXPECT_GT((mid >> 16) & 0xFF, 0x40u);
    EXPECT_GT(mid & 0xFF, 0x40u);
}

TEST(Colours, ThreeColourGradientMeetsTheMiddleColourHalfWay) {
    Canvas canvas(10, 100);
    OfflineTree tree(
        L"<Window><Control bkcolor=\"#FFFF0000\" bkcolor2=\"#FF00FF00\" bkcolor3=\"#FF0000FF\"/></Window>");
    tree.Paint(canvas);
    // The middle colour is expected at y 50, with the ends at the top and bottom rows and a
    // tolerance of 40.
    EXPECT_TRUE(Near(canvas.Rgb(5, 0), 0xFF0000, 40)) << Hex(canvas.Rgb(5, 0));
    EXPECT_TRUE(Near(canvas.Rgb(5, 50), 0x00FF00, 40)) << Hex(canvas.Rgb(5, 50));
    EXPECT_TRUE(Near(canvas.Rgb(5, 99), 0x0000FF, 40)) << Hex(canvas.Rgb(5, 99));
}

TEST(Colours, GradientAlphaIsTheMeanOfBothColours) {
    Canvas clear(10, 10, 0x00FFFFFF);
    // Both colours have alpha 0, so white stays untouched.
    CRenderKit::FillGradient(clear.Dc(), {0, 0, 10, 10}, 0x00FF0000, 0x000000FF, true, 16);
    EXPECT_EQ(clear.CountNot({0, 0, 10, 10}, 0xFFFFFF), 0);
    Canvas half(10, 10, 0x00FFFFFF);
    // Alphas 0xFF and 0x01 average to 128. Black at 128 over white gives 255 × 127 / 255 = 127 per
    // channel, 0x7F7F7F.
    CRenderKit::FillGradient(half.Dc(), {0, 0, 10, 10}, 0xFF000000, 0x01000000, true, 16);
    EXPECT_TRUE(Near(half.Rgb(5, 5), 0x7F7F7F, 3)) << Hex(half.Rgb(5, 5));
}

TEST(Colours, BandGradientFallbackKeepsItsAlpha) {
    // The fallback band path must keep alpha 0x80, giving 0xFF7F7F over white. Its opaque
    // two-colour fill must still end at red and blue.
    CRenderKit::UseFallbacksForTesting(true);
    Canvas canvas(10, 40, 0x00FFFFFF);
    CRenderKit::FillGradient(canvas.Dc(), {0, 0, 10, 40}, 0x80FF0000, 0x80FF0000, true, 16);
    Canvas opaque(10, 40, 0x00FFFFFF);
    CRenderKit::FillGradient(opaque.Dc(), {0, 0, 10, 40}, 0xFFFF0000, 0xFF0000FF, true, 64);
    CRenderKit::UseFallbacksForTesting(false);
    EXPECT_TRUE(Near(canvas.Rgb(5, 20), 0xFF7F7F, 3)) << Hex(canvas.Rgb(5, 20));
    EXPECT_TRUE(Near(opaque.Rgb(5, 0), 0xFF0000, 10)) << Hex(opaque.Rgb(5, 0));
    EXPECT_TRUE(Near(opaque.Rgb(5, 39), 0x0000FF, 10)) << Hex(opaque.Rgb(5, 39));
}

TEST(Colours, TransparentFillDrawsNothing) {
    Canvas canvas(10, 10, 0x00FFFFFF);
    // The value is 0x00F0F0F0: the RGB differs from white but alpha is zero, so nothing is drawn.
    CRenderKit::FillColor(canvas.Dc(), {0, 0, 10, 10}, 0x00FFFFFF - 0x0F0F0F);
    EXPECT_EQ(canvas.CountNot({0, 0, 10, 10}, 0xFFFFFF), 0);
}

TEST(Colours, TranslucentBackgroundCoversTheWholeControlOpaqueOnlyThePaintRect) {
    OfflineTree translucent(L"<Window><Control bkcolor=\"#80FF0000\"/></Window>");
    OfflineTree opaque(L"<Window><Control bkcolor=\"#FFFF0000\"/></Window>");
    for (OfflineTree* t : {&translucent, &opaque}) {
        Canvas canvas(20, 20, 0x00FFFFFF);
        t->Paint(canvas);
        // After a full paint the canvas is cleared and the root repainted with paint rect 0..10.
        // Only a translucent background reaches 15,15, outside that rect.
        canvas.Clear(0x00FFFFFF);
        t->root->DoPaint(canvas.Dc(), {0, 0, 10, 10});
        bool painted = canvas.Rgb(15, 15) != 0xFFFFFF;
        EXPECT_EQ(painted, t == &translucent);
    }
}

TEST(Colours, HslShiftWithNeutralValuesIsIdentity) {
    // Hue 180 with saturation and lightness 100 is the neutral shift. It must return every input
    // exactly, alpha included.
    for (DWORD c : {0x00000000u, 0xFF123456u, 0x80FFFFFFu, 0x01ABCDEFu}) EXPECT_EQ(ApplyHslShift(c, 180, 100, 100), c);
    DWORD grey = 0xFF808080;
    float h, l, s;
    // ColorToHsl writes h, l, s, but HslToColor takes h, s, l; the arguments follow those orders.
    ColorToHsl(grey, &h, &l, &s);
    EXPECT_FLOAT_EQ(s, 0.0f);
    DWORD back = 0xFF000000;
    // HslToColor keeps the alpha already in *back, so 0xFF survives. The grey comes back within 1.
    HslToColor(&back, h, s, l);
    EXPECT_TRUE(Near(back, grey & 0xFFFFFF, 1));
    EXPECT_EQ(back >> 24, 0xFFu);
    // A hue of 60 instead of 180 must change pure red.
    EXPECT_NE(ApplyHslShift(0xFFFF0000, 60, 100, 100), 0xFFFF0000u);
}

TEST(Borders, BorderSizeDrawsARectangleOutline) {
    Canvas canvas(40, 40, 0x00FFFFFF);
    OfflineTree tree(
        L"<Window><VerticalLayout><Control float=\"true\" pos=\"10,10,30,30\" bordersize=\"2\" "
        L"bordercolor=\"#FF0000FF\"/></VerticalLayout></Window>");
    tree.Paint(canvas);
    // A 2-pixel border on 10..30 covers x 10 and 11. The right side ends at 29 because the right
    // edge is exclusive.
    EXPECT_EQ(canvas.Rgb(10, 20), 0x0000FFu);
    EXPECT_EQ(canvas.Rgb(11, 20), 0x0000FFu);
    EXPECT_EQ(canvas.Rgb(29, 20), 0x0000FFu);
    EXPECT_EQ(canvas.Rgb(20, 10), 0x0000FFu);
    // With no bkcolor the inside stays white, and x 9 is outside the control.
    EXPECT_EQ(canvas.Rgb(20, 20), 0xFFFFFFu);
    EXPECT_EQ(canvas.Rgb(9, 20), 0xFFFFFFu);
}

TEST(Borders, SideSizesDrawOnlyThoseSides) {
    Canvas canvas(40, 40, 0x00FFFFFF);
    OfflineTree tree(
        L"<Window><VerticalLayout><Control name=\"c\" float=\"true\" pos=\"10,10,30,30\" bordersize=\"0,1,0,1\" "
        L"bordercolor=\"#FF0000FF\" focusbordercolor=\"#FFFF0000\"/></VerticalLayout></Window>");
    UIEvent focus;
    focus.type = EventSetFocus;
    tree.Find(L"c")->Event(focus);
    tree.Paint(canvas);
    EXPECT_EQ(canvas.Rgb(20, 10), 0x0000FFu);
    EXPECT_EQ(canvas.Rgb(20, 29), 0x0000FFu);
    EXPECT_EQ(canvas.Rgb(10, 20), 0xFFFFFFu);
    EXPECT_EQ(canvas.Rgb(29, 20), 0xFFFFFFu);
}

TEST(Borders, FocusBorderNeedsABorderSize) {
    Canvas canvas(40, 40, 0x00FFFFFF);
    OfflineTree tree(
        L"<Window><VerticalLayout><Control name=\"c\" float=\"true\" pos=\"10,10,30,30\" "
        L"focusbordercolor=\"#FFFF0000\"/></VerticalLayout></Window>");
    UIEvent focus;
    focus.type = EventSetFocus;
    tree.Find(L"c")->Event(focus);
    tree.Paint(canvas);
    // focusbordercolor alone draws nothing without a border size.
    EXPECT_EQ(canvas.CountNot({0, 0, 40, 40}, 0xFFFFFF), 0);
}

TEST(Borders, RoundCornersClipTheBackground) {
    Canvas canvas(30, 30, 0x00FFFFFF);
    // Rounding 16 on a 30×30 control leaves the extreme corners white. The middle and the top edge
    // centre stay red.
    OfflineTree tree(L"<Window><Control bkcolor=\"#FFFF0000\" borderround=\"16,16\"/></Window>");
    tree.Paint(canvas);
    EXPECT_EQ(canvas.Rgb(0, 0), 0xFFFFFFu);
    EXPECT_EQ(canvas.Rgb(29, 29), 0xFFFFFFu);
    EXPECT_EQ(canvas.Rgb(15, 15), 0xFF0000u);
    EXPECT_EQ(canvas.Rgb(15, 0), 0xFF0000u);
}

TEST(Tree, HiddenControlsArePaintedNowhereAndTakeNoRoom) {
    Canvas canvas(20, 40, 0x00FFFFFF);
    OfflineTree tree(
        L"<Window><VerticalLayout><Control height=\"10\" bkcolor=\"#FFFF0000\" visible=\"false\"/>"
        L"<Control height=\"10\" bkcolor=\"#FF00FF00\"/></VerticalLayout></Window>");
    tree.Paint(canvas);
    // The hidden first control takes no room, so the green one sits at y 0..10. 20 × 10 = 200
    // pixels are painted in all.
    EXPECT_EQ(canvas.Rgb(5, 5), 0x00FF00u);
    EXPECT_EQ(canvas.Rgb(5, 15), 0xFFFFFFu);
    EXPECT_EQ(canvas.CountNot({0, 0, 20, 40}, 0xFFFFFF), 200);
}

TEST(Tree, FloatingControlIsPaintedAtItsPositionOverItsSiblings) {
    Canvas canvas(100, 100, 0x00FFFFFF);
    OfflineTree tree(
        L"<Window><VerticalLayout bkcolor=\"#FF00FF00\"><Control bkcolor=\"#FF0000FF\"/>"
        L"<Control float=\"true\" pos=\"-30,10,-10,30\" bkcolor=\"#FFFF0000\"/></VerticalLayout></Window>");
    tree.Paint(canvas);
    EXPECT_EQ(canvas.Rgb(75, 15), 0xFF0000u);
    EXPECT_EQ(canvas.Rgb(69, 15), 0x0000FFu);
    EXPECT_EQ(canvas.Rgb(90, 15), 0x0000FFu);
}

class ProgressPaint : public ::testing::Test {
protected:
    void SetUp() override {
        CWindowManagerUI::SetResourceZip(L"", false);
        CWindowManagerUI::SetResourcePath(folder.Path().c_str());
        RgbaImage fore(200, 12);
        // Red left half and blue right half let the tests tell whether the image was stretched or
        // cut.
        fore.Fill(0, 0, 100, 12, 0xFFFF0000);
        fore.Fill(100, 0, 200, 12, 0xFF0000FF);
        ASSERT_TRUE(WritePng(folder.File(L"fore.png"), fore));
    }
    // A Progress 200 wide on a 200-wide canvas. Returns the colour at mid-height of column x.
    DWORD PaintAt(const std::wstring& attributes, int x) {
        std::wstring xml = L"<Window><VerticalLayout><Progress name=\"p\" width=\"200\" foreimage=\"fore.png\" " +
                           attributes + L"/></VerticalLayout></Window>";
        OfflineTree tree(xml.c_str());
        Canvas canvas(200, 12, 0x00FFFFFF);
        tree.Paint(canvas);
        return canvas.Rgb(x, 6);
    }
    TempFolder folder;
};

TEST_F(ProgressPaint, ForeImageCoversTheValueShareOfTheWidth) {
    // Value 50 paints exactly 100 pixels: x 99 is painted and x 100 is white.
    EXPECT_EQ(PaintAt(L"value=\"0\"", 0), 0xFFFFFFu);
    EXPECT_NE(PaintAt(L"value=\"50\"", 99), 0xFFFFFFu);
    EXPECT_EQ(PaintAt(L"value=\"50\"", 100), 0xFFFFFFu);
    // Stretched: the whole image squeezed into the left half, so blue shows.
    EXPECT_TRUE(Near(PaintAt(L"value=\"50\"", 90), 0x0000FF));
    // Not stretched: the left half of the image, all red.
    EXPECT_TRUE(Near(PaintAt(L"value=\"50\" isstretchfore=\"false\"", 90), 0xFF0000));
}

TEST_F(ProgressPaint, LargeRangesDoNotOverflow) {
    // Half of 2000000000 must still end near pixel 100, even though 1000000000 × 200 exceeds the
    // 32-bit int range.
    EXPECT_NE(PaintAt(L"max=\"2000000000\" value=\"1000000000\"", 98), 0xFFFFFFu);
    EXPECT_EQ(PaintAt(L"max=\"2000000000\" value=\"1000000000\"", 101), 0xFFFFFFu);
}

TEST_F(ProgressPaint, EmptyRangeIsRepairedAtPaint) {
    OfflineTree tree(L"<Window><Progress name=\"p\" min=\"10\" max=\"10\" foreimage=\"fore.png\"/></Window>");
    Canvas canvas(200, 12);
    tree.Paint(canvas);
    CProgressUI* p = static_cast<CProgressUI*>(tree.Find(L"p"));
    EXPECT_EQ(p->GetMinimum(), 10);
    // An empty range 10..10 becomes 10..11 during paint. The foreground dest comes out zero pixels
    // wide and 12 tall.
    EXPECT_EQ(p->GetMaximum(), 11);
    EXPECT_EQ(std::wstring(p->LastModifier().GetData()), L"dest='0,0,0,12'");
}

// Text: ink inside the text rectangle and nowhere else.
TEST(Text, LabelInkStaysInsideItsRectangle) {
    Canvas canvas(200, 60, 0x00FFFFFF);
    OfflineTree tree(
        L"<Window><VerticalLayout><Label float=\"true\" pos=\"20,10,120,40\" text=\"Hello World\" "
        L"textcolor=\"#FF000000\"/></VerticalLayout></Window>");
    tree.Paint(canvas);
    // Ink must lie inside 20..120 × 10..40. The strips above, below, left and right of it are
    // checked to be clear.
    EXPECT_GT(canvas.CountNot({20, 10, 120, 40}, 0xFFFFFF), 20);
    EXPECT_EQ(canvas.CountNot({0, 0, 200, 10}, 0xFFFFFF), 0);
    EXPECT_EQ(canvas.CountNot({0, 40, 200, 60}, 0xFFFFFF), 0);
    EXPECT_EQ(canvas.CountNot({0, 0, 20, 60}, 0xFFFFFF), 0);
    EXPECT_EQ(canvas.CountNot({120, 0, 200, 60}, 0xFFFFFF), 0);
}

TEST(Text, ChineseTextInTheLayoutsDefaultFaceHasInk) {
    Canvas canvas(200, 60, 0x00FFFFFF);
    // The Font element marked default supplies the face for the label. More than 30 inked pixels
    // show that the glyphs were drawn.
    OfflineTree tree(
        L"<Window><Font name=\"\u5fae\u8f6f\u96c5\u9ed1\" size=\"16\" default=\"true\"/><VerticalLayout>"
        L"<Label float=\"true\" pos=\"20,10,120,40\" text=\"\u5b89\u88c5\u6d4f\u89c8\u5668\" textcolor=\"#FF000000\"/>"
        L"</VerticalLayout></Window>");
    tree.Paint(canvas);
    EXPECT_GT(canvas.CountNot({20, 10, 120, 40}, 0xFFFFFF), 30);
    EXPECT_EQ(canvas.CountNot({120, 0, 200, 60}, 0xFFFFFF), 0);
}

TEST(Text, GdiplusTextInkStaysInsideItsRectangle) {
    Canvas canvas(200, 60, 0x00FFFFFF);
    OfflineTree tree(
        L"<Window><VerticalLayout><Label float=\"true\" pos=\"20,10,120,40\" text=\"Hello World\" "
        L"textcolor=\"#FF000000\"/></VerticalLayout></Window>");
    // GDI+ text mode must keep ink inside the same rectangle as plain GDI text.
    tree.pm.SetGdiplusTextMode(true);
    tree.Paint(canvas);
    EXPECT_GT(canvas.CountNot({20, 10, 120, 40}, 0xFFFFFF), 20);
    EXPECT_EQ(canvas.CountNot({0, 0, 200, 10}, 0xFFFFFF) + canvas.CountNot({0, 40, 200, 60}, 0xFFFFFF), 0);
    RECT measured = {0, 0, 0, 0};
    // DT_CALCRECT measures instead of drawing and writes the size into measured.
    CRenderKit::DrawPlainText(canvas.Dc(), &tree.pm, measured, L"Hello", 0xFF000000, -1, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(measured.right, 1);
    EXPECT_GT(measured.bottom, 1);
}

TEST(Text, MarkupTagsWithAngleBracketsAndBracesRenderTheSame) {
    // Each pair writes the same markup with angle brackets and with braces.
    const wchar_t* pairs[][2] = {
        {L"<b>bold</b> text", L"{b}bold{/b} text"},
        {L"<c #FF00AA00>green</c>", L"{c FF00AA00}green{/c}"},
    };
    for (auto& pair : pairs) {
        Canvas a(200, 30, 0x00FFFFFF), b(200, 30, 0x00FFFFFF);
        CWindowManagerUI pm;
        RECT ra = {0, 0, 200, 30}, rb = ra;
        int none = 0;
        DrawMarkupText(a.Dc(), &pm, ra, pair[0], 0xFF000000, nullptr, nullptr, none, DT_SINGLELINE);
        DrawMarkupText(b.Dc(), &pm, rb, pair[1], 0xFF000000, nullptr, nullptr, none, DT_SINGLELINE);
        int differ = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x) differ += a.Rgb(x, y) != b.Rgb(x, y);
        EXPECT_EQ(differ, 0) << Narrow(pair[0]);
        EXPECT_GT(a.CountNot({0, 0, 200, 30}, 0xFFFFFF), 10);
    }
}

TEST(Text, ColourTagSetsTheInkColour) {
    Canvas canvas(200, 30, 0x00FFFFFF);
    CWindowManagerUI pm;
    RECT rc = {0, 0, 200, 30};
    int none = 0;
    DrawMarkupText(canvas.Dc(), &pm, rc, L"<c #FFFF0000>RED</c>", 0xFF000000, nullptr, nullptr, none, DT_SINGLELINE);
    int red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x) {
            DWORD c = canvas.Rgb(x, y);
            // Counts pixels whose red exceeds green by more than 60. Default black ink never does.
            red += int((c >> 16) & 0xFF) - int((c >> 8) & 0xFF) > 60;
        }
    EXPECT_GT(red, 5);
}

TEST(Text, UnbalancedClosingTagsFallBackToTheDefaults) {
    Canvas canvas(200, 30, 0x00FFFFFF);
    CWindowManagerUI pm;
    RECT rc = {0, 0, 200, 30};
    int none = 0;
    // Closing tags with nothing open must leave the default blue in force.
    DrawMarkupText(canvas.Dc(), &pm, rc, L"</b></c></p></f></a>text</u></i>", 0xFF0000FF, nullptr, nullptr, none, 0);
    int blue = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x) {
            DWORD c = canvas.Rgb(x, y);
            // Counts pixels whose blue exceeds red by more than 60.
            blue += int(c & 0xFF) - int((c >> 16) & 0xFF) > 60;
        }
    EXPECT_GT(blue, 5);
}

TEST(Text, MarkupAlignmentCentresAndRightAlignsASingleLine) {
    CWindowManagerUI pm;
    // Scans columns from left to right and records the first and last column holding any non-white
    // pixel.
    auto inkSpan = [](const Canvas& c, int* first, int* last) {
        *first = -1;
        *last = -1;
        for (int x = 0; x < c.Width(); ++x)
            for (int y = 0; y < c.Height(); ++y)
                if (c.Rgb(x, y) != 0xFFFFFF) {
                    if (*first < 0) *first = x;
                    *last = x;
                }
    };
    Canvas left(300, 30, 0x00FFFFFF), centre(300, 30, 0x00FFFFFF), right(300, 30, 0x00FFFFFF);
    int none = 0;
    RECT r1 = {0, 0, 300, 30}, r2 = r1, r3 = r1;
    DrawMarkupText(left.Dc(), &pm, r1, L"<b>middle</b>", 0xFF000000, nullptr, nullptr, none, DT_SINGLELINE);
    DrawMarkupText(centre.Dc(), &pm, r2, L"<b>middle</b>", 0xFF000000, nullptr, nullptr, none,
                   DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    DrawMarkupText(right.Dc(), &pm, r3, L"<b>middle</b>", 0xFF000000, nullptr, nullptr, none,
                   DT_SINGLELINE | DT_RIGHT);
    int l0, l1, c0, c1, g0, g1;
    inkSpan(left, &l0, &l1);
    inkSpan(centre, &c0, &c1);
    inkSpan(right, &g0, &g1);
    ASSERT_GE(l0, 0);
    EXPECT_LT(l0, 5);
    // The centred ink's midpoint must be within 4 of 150, and right-aligned ink must end past 290.
    EXPECT_NEAR((c0 + c1) / 2, 150, 4);
    EXPECT_GT(g1, 290);
}

TEST(Text, EndEllipsisInATinyRectangleStaysInside) {
    Canvas canvas(100, 30, 0x00FFFFFF);
    CWindowManagerUI pm;
    for (int width : {1, 3, 8, 20}) {
        canvas.Clear(0x00FFFFFF);
        // Widths down to one pixel, where not even the ellipsis fits.
        RECT rc = {10, 5, 10 + width, 25};
        int none = 0;
        DrawMarkupText(canvas.Dc(), &pm, rc, L"abcdefghijkl", 0xFF000000, nullptr, nullptr, none,
                       DT_SINGLELINE | DT_END_ELLIPSIS);
        EXPECT_EQ(canvas.CountNot({0, 0, 10, 30}, 0xFFFFFF), 0);
        // No ink may appear left of x 10 or right of 10 + width.
        EXPECT_EQ(canvas.CountNot({10 + width, 0, 100, 30}, 0xFFFFFF), 0) << width;
    }
}

TEST(Text, WrappedLinkGivesTwoRectanglesWithTheSameText) {
    Canvas canvas(60, 100, 0x00FFFFFF);
    CWindowManagerUI pm;
    RECT rc = {0, 0, 60, 100};
    RECT rects[8] = {};
    UiString texts[8];
    // count goes in as the capacity of rects and texts and comes back as the number of link pieces
    // written.
    int count = 8;
    DrawMarkupText(canvas.Dc(), &pm, rc, L"go <a target>here and there and more</a>", 0xFF000000, rects, texts, count,
                   DT_WORDBREAK);
    // At 60 pixels wide the link wraps. Each piece carries the same target, and the second piece
    // sits below the first.
    ASSERT_GE(count, 2);
    EXPECT_EQ(std::wstring(texts[0].GetData()), L"target");
    EXPECT_EQ(std::wstring(texts[1].GetData()), L"target");
    EXPECT_LT(rects[0].top, rects[1].top);
    EXPECT_GT(rects[0].bottom, rects[0].top);
}

TEST(Text, CalcRectOfAnInlineImageFrameIsAThirdOfItsWidth) {
    TempFolder folder;
    CWindowManagerUI::SetResourceZip(L"", false);
    CWindowManagerUI::SetResourcePath(folder.Path().c_str());
    RgbaImage strip(90, 20);
    strip.Fill(0, 0, 90, 20, 0xFF00FF00);
    ASSERT_TRUE(WritePng(folder.File(L"strip.png"), strip));
    Canvas canvas(10, 10);
    CWindowManagerUI pm;
    RECT rc = {0, 0, 500, 100};
    int none = 0;
    // The tag asks for three frames of a 90-wide strip, so CALCRECT yields a width of 90 / 3 = 30
    // and at least the strip's 20 rows.
    DrawMarkupText(canvas.Dc(), &pm, rc, L"<i strip.png 3 1>", 0xFF000000, nullptr, nullptr, none, DT_CALCRECT);
    EXPECT_EQ(rc.right - rc.left, 30);
    EXPECT_GE(rc.bottom - rc.top, 20);
}

TEST(Text, MarkupLabelDrawsOnlyItsFirstLine) {
    Canvas canvas(200, 80, 0x00FFFFFF);
    OfflineTree tree(
        L"<Window><VerticalLayout><Label float=\"true\" pos=\"0,0,200,80\" showhtml=\"true\" valign=\"top\" "
        L"text=\"first&lt;n&gt;second\"/></VerticalLayout></Window>");
    tree.Paint(canvas);
    int fontHeight = tree.pm.DefaultFontRecord()->tm.tmHeight;
    // Ink is allowed only in the first fontHeight + 2 rows; everything below, where the second
    // line would go, stays clear.
    EXPECT_GT(canvas.CountNot({0, 0, 200, fontHeight + 2}, 0xFFFFFF), 0);
    EXPECT_EQ(canvas.CountNot({0, fontHeight + 2, 200, 80}, 0xFFFFFF), 0);
}

TEST(Text, TextControlRecordsAtMostEightLinks) {
    Canvas canvas(400, 200, 0x00FFFFFF);
    std::wstring text;
    // Builds nine escaped links, l0 through l8.
    for (int i = 0; i < 9; ++i) text += L"&lt;a l" + std::to_wstring(i) + L"&gt;x&lt;/a&gt; ";
    std::wstring xml = L"<Window><VerticalLayout><Text name=\"t\" float=\"true\" pos=\"0,0,400,200\" showhtml=\"true\" text=\"" +
                       text + L"\"/></VerticalLayout></Window>";
    OfflineTree tree(xml.c_str());
    tree.Paint(canvas);
    CTextUI* t = static_cast<CTextUI*>(tree.Find(L"t"));
    // Only eight links are kept, so the ninth is dropped and index 7 holds l7.
    EXPECT_EQ(t->LinkCount(), 8);
    EXPECT_EQ(std::wstring(t->LinkText(7).GetData()), L"l7");
}

}  // namespace
