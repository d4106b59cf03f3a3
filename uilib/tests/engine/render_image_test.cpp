// Skin images: decoding, nine-grid, tiling, fade, per-pixel alpha, masks,
// clamps and the software blend, checked on painted pixels.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "render_kit.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// Colour of each 3×3 block of grid.png, by row and then column. Probes compare painted pixels with
// these after masking alpha off.
const DWORD kCell[3][3] = {
    {0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
    {0xFFFFFF00, 0xFF808080, 0xFF00FFFF},
    {0xFF800000, 0xFF008000, 0xFF000080},
};

class ImageTest : public ::testing::Test {
protected:
    // The zip is cleared so that images load from the temp folder set as the resource path. Each
    // test gets freshly written files.
    void SetUp() override {
        CWindowManagerUI::SetResourceZip(L"", false);
        CWindowManagerUI::SetResourcePath(folder.Path().c_str());
        RgbaImage grid(9, 9);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) grid.Fill(c * 3, r * 3, c * 3 + 3, r * 3 + 3, kCell[r][c]);
        ASSERT_TRUE(WritePng(folder.File(L"grid.png"), grid));
        RgbaImage red(4, 4);
        red.Fill(0, 0, 4, 4, 0xFFFF0000);
        ASSERT_TRUE(WritePng(folder.File(L"red.png"), red));
        // Same red with alpha 0x80, so the result can be compared with fade 128 on the opaque red
        // image.
        RgbaImage half(4, 4);
        half.Fill(0, 0, 4, 4, 0x80FF0000);
        ASSERT_TRUE(WritePng(folder.File(L"halfred.png"), half));
        RgbaImage masked(4, 4);
        // The left half is magenta, the colour the mask test makes transparent. The right half is
        // blue.
        masked.Fill(0, 0, 2, 4, 0xFFFF00FF);
        masked.Fill(2, 0, 4, 4, 0xFF0000FF);
        ASSERT_TRUE(WritePng(folder.File(L"masked.png"), masked));
        RgbaImage columns(7, 5);
        for (int x = 0; x < 7; ++x) columns.Fill(x, 0, x + 1, 5, ColumnColor(x));
        ASSERT_TRUE(WritePng(folder.File(L"columns.png"), columns));
    }
    // Column x gets red x × 30 and blue 200 - x × 20, so all seven columns differ. For example, x
    // = 3 gives 0xFF5A008C.
    static DWORD ColumnColor(int x) { return 0xFF000000 | (DWORD(x * 30) << 16) | DWORD(200 - x * 20); }

    // One control filling a canvas (or at pos when given) with the bkimage.
    void PaintImage(Canvas& canvas, const std::wstring& image, const wchar_t* pos = nullptr) {
        std::wstring xml = L"<Window><VerticalLayout><Control name=\"c\" bkimage=\"" + image + L"\"";
        // float and pos place the control at that rectangle instead of letting it fill the layout.
        if (pos) xml += std::wstring(L" float=\"true\" pos=\"") + pos + L"\"";
        xml += L"/></VerticalLayout></Window>";
        OfflineTree tree(xml.c_str());
        // A failed ASSERT returns only from this helper; the calling test keeps running.
        ASSERT_NE(tree.root, nullptr);
        tree.Paint(canvas);
    }

    TempFolder folder;
};

// With 3-pixel corners on a 30×30 control, pixels 0..2 and 27..29 copy the corner cells. Edge
// cells stretch along their side, and the middle cell stretches over 3..26 both ways.
TEST_F(ImageTest, NineGridKeepsCornersAndStretchesEdgesAndCentre) {
    Canvas canvas(30, 30);
    PaintImage(canvas, L"file='grid.png' corner='3,3,3,3'");
    struct Probe {
        int x, y, row, col;
    } probes[] = {
        {0, 0, 0, 0},  {2, 2, 0, 0},   {27, 0, 0, 2},  {29, 2, 0, 2},  {0, 27, 2, 0},  {29, 29, 2, 2},
        {5, 1, 0, 1},  {24, 1, 0, 1},  {1, 5, 1, 0},   {1, 24, 1, 0},  {28, 15, 1, 2}, {15, 28, 2, 1},
        {4, 4, 1, 1},  {15, 15, 1, 1}, {25, 25, 1, 1},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(canvas.Rgb(p.x, p.y), kCell[p.row][p.col] & 0xFFFFFF))
            << p.x << "," << p.y << " is " << Hex(canvas.Rgb(p.x, p.y));
}

TEST_F(ImageTest, HoleLeavesTheCentreUnpainted) {
    Canvas canvas(30, 30, 0x00FFFFFF);
    // hole skips the centre cell, so the white background stays at 15,15 while the corners are
    // still drawn.
    PaintImage(canvas, L"file='grid.png' corner='3,3,3,3' hole='true'");
    EXPECT_EQ(canvas.Rgb(15, 15), 0xFFFFFFu);
    EXPECT_TRUE(Near(canvas.Rgb(1, 1), 0xFF0000));
}

TEST_F(ImageTest, UnscaledImageIsCopiedPixelForPixel) {
    Canvas canvas(40, 40);
    // pos 5..14 is 9×9, the size of the image, so every 3-pixel block lands unscaled. Each probe
    // reads one pixel inside its block.
    PaintImage(canvas, L"grid.png", L"5,5,14,14");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(canvas.Rgb(5 + c * 3 + 1, 5 + r * 3 + 1), kCell[r][c] & 0xFFFFFF);
    EXPECT_EQ(canvas.Rgb(4, 4), 0xFFFFFFu);
    // 14,14 is just past the control's right and bottom, which are exclusive, and stays white.
    EXPECT_EQ(canvas.Rgb(14, 14), 0xFFFFFFu);
}

TEST_F(ImageTest, XTiledCentreRepeatsColumnsAndCutsTheLastOne) {
    Canvas canvas(20, 5);
    // Seven columns tile across 20 pixels as 7 + 7 + 6. The last tile is cut, so pixel x shows
    // column x % 7.
    PaintImage(canvas, L"file='columns.png' xtiled='true'");
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(canvas.Rgb(x, 2), ColumnColor(x % 7) & 0xFFFFFF) << "column " << x;
}

TEST_F(ImageTest, BothTiledDrawsAGridOfUnscaledTiles) {
    Canvas canvas(20, 12);
    // 7×5 tiles on 20×12 form rows at y 0..4, 5..9 and a cut row at 10..11. Columns are uniform
    // vertically, so the colour depends only on x % 7.
    PaintImage(canvas, L"file='columns.png' xtiled='true' ytiled='true'");
    for (int y : {0, 4, 5, 9, 11})
        for (int x : {0, 6, 7, 13, 19}) EXPECT_EQ(canvas.Rgb(x, y), ColumnColor(x % 7) & 0xFFFFFF) << x << "," << y;
}

TEST_F(ImageTest, FadeBlendsOverTheBackground) {
    Canvas canvas(8, 8, 0x00FFFFFF);
    // Fade 128 over white keeps red at 255 and brings green and blue to 255 × (255 - 128) / 255 =
    // 127, giving 0xFF7F7F.
    PaintImage(canvas, L"file='red.png' fade='128'");
    EXPECT_TRUE(Near(canvas.Rgb(4, 4), 0xFF7F7F)) << Hex(canvas.Rgb(4, 4));
}

TEST_F(ImageTest, FadeZeroDrawsNothingVisible) {
    Canvas canvas(8, 8, 0x00FFFFFF);
    PaintImage(canvas, L"file='red.png' fade='0'");
    // Fade 0 must leave the white within one step per channel.
    EXPECT_TRUE(Near(canvas.Rgb(4, 4), 0xFFFFFF, 1)) << Hex(canvas.Rgb(4, 4));
}

TEST_F(ImageTest, TranslucentPixelsArePremultipliedAndBlended) {
    Canvas canvas(8, 8, 0x00FFFFFF);
    // Alpha 0x80 equals fade 128, so the expected colour matches the fade test.
    PaintImage(canvas, L"halfred.png");
    // Half red over white: red stays full, green and blue halve.
    EXPECT_TRUE(Near(canvas.Rgb(4, 4), 0xFF7F7F)) << Hex(canvas.Rgb(4, 4));
}

TEST_F(ImageTest, MaskColourBecomesTransparent) {
    Canvas canvas(40, 40, 0x0000FF00);
    // The mask equals the left half's magenta. The image is stretched over 40 pixels, so x 5 shows
    // the green background exactly and x 35 shows blue.
    PaintImage(canvas, L"file='masked.png' mask='#FFFF00FF'");
    EXPECT_EQ(canvas.Rgb(5, 20), 0x00FF00u);
    EXPECT_TRUE(Near(canvas.Rgb(35, 20), 0x0000FF));
}

TEST_F(ImageTest, DestIsClampedToTheControl) {
    Canvas canvas(400, 60, 0x00FFFFFF);
    // The control spans x 10..310, and dest 0..500 is clamped to its right edge. x 300 is red, x
    // 320 stays white, and x 5, left of the control, is untouched.
    PaintImage(canvas, L"file='red.png' dest='0,0,500,40'", L"10,10,310,50");
    EXPECT_TRUE(Near(canvas.Rgb(300, 20), 0xFF0000));
    EXPECT_EQ(canvas.Rgb(320, 20), 0xFFFFFFu);
    EXPECT_EQ(canvas.Rgb(5, 20), 0xFFFFFFu);
}

TEST_F(ImageTest, DestOffsetsAreRelativeToTheControl) {
    Canvas canvas(100, 50, 0x00FFFFFF);
    // The control starts at 30,10, so dest 10,5,20,15 lands on x 40..50 and y 15..25. x 45 is
    // inside; x 35 and 55 are not.
    PaintImage(canvas, L"file='red.png' dest='10,5,20,15'", L"30,10,90,40");
    EXPECT_TRUE(Near(canvas.Rgb(45, 20), 0xFF0000));
    EXPECT_EQ(canvas.Rgb(35, 20), 0xFFFFFFu);
    EXPECT_EQ(canvas.Rgb(55, 20), 0xFFFFFFu);
}

TEST_F(ImageTest, SourceIsClampedToTheBitmap) {
    Canvas canvas(9, 9);
    // A source beyond the 9×9 bitmap is cut to 9×9, so the whole image is drawn 1:1 on the 9×9
    // canvas.
    PaintImage(canvas, L"file='grid.png' source='0,0,9999,9999'");
    EXPECT_EQ(canvas.Rgb(8, 8), kCell[2][2] & 0xFFFFFF);
    EXPECT_EQ(canvas.Rgb(0, 0), kCell[0][0] & 0xFFFFFF);
}

TEST_F(ImageTest, SourcePartIsDrawn) {
    Canvas canvas(9, 9);
    // Source 6,6,9,9 is the bottom-right block alone, stretched over the canvas, so the middle
    // pixel takes its colour.
    PaintImage(canvas, L"file='grid.png' source='6,6,9,9'");
    EXPECT_EQ(canvas.Rgb(4, 4), kCell[2][2] & 0xFFFFFF);
}

TEST_F(ImageTest, CornersLargerThanTheImageAreClampedNotMirrored) {
    Canvas canvas(30, 30, 0x00FFFFFF);
    // Corners of 20 on a 9-pixel image are cut to fit the image. The outer pixels still show the
    // matching corner cells and not swapped halves.
    PaintImage(canvas, L"file='grid.png' corner='20,20,20,20'");
    EXPECT_EQ(canvas.Rgb(0, 0), kCell[0][0] & 0xFFFFFF);
    EXPECT_EQ(canvas.Rgb(8, 8), kCell[2][2] & 0xFFFFFF);
}

TEST_F(ImageTest, TilingWithAnEmptyCentreDrawsOnlyTheBorders) {
    Canvas canvas(30, 9, 0x00FFFFFF);
    // Left 4 plus right 5 uses all 9 columns, leaving the tiled centre empty. Only the stretched
    // borders appear, and tiling must end.
    PaintImage(canvas, L"file='grid.png' corner='4,0,5,0' xtiled='true'");
    EXPECT_EQ(canvas.Rgb(0, 1), kCell[0][0] & 0xFFFFFF);
    EXPECT_EQ(canvas.Rgb(29, 8), kCell[2][2] & 0xFFFFFF);
}

TEST_F(ImageTest, MissingImageDrawsNothingAndKeepsTheDescription) {
    Canvas canvas(10, 10, 0x00FFFFFF);
    // A missing file paints nothing, yet the control keeps the bkimage string as written.
    OfflineTree tree(L"<Window><Control name=\"c\" bkimage=\"nothere.png\"/></Window>");
    tree.Paint(canvas);
    EXPECT_EQ(canvas.CountNot({0, 0, 10, 10}, 0xFFFFFF), 0);
    EXPECT_EQ(std::wstring(tree.root->GetBkImage().GetData()), L"nothere.png");
}

TEST_F(ImageTest, DescriptionWithoutClosingQuoteKeepsTheDefaults) {
    Canvas canvas(30, 30, 0x00FFFFFF);
    // The fade value has no closing quote. The image is still drawn with its colours at full
    // strength.
    PaintImage(canvas, L"file='grid.png' fade='12");
    EXPECT_EQ(canvas.Rgb(1, 1), kCell[0][0] & 0xFFFFFF);
}

TEST(ImageDecode, ChannelsArePremultipliedByAlphaOver255) {
    RgbaImage image(1, 1);
    // The comment gives the channels in ARGB order.
    image.Set(0, 0, 0x80C86432);  // alpha 128, r 200, g 100, b 50
    std::vector<unsigned char> png = EncodePng(image);
    SkinImage* skin = DecodeSkinImage(png.data(), int(png.size()), 0);
    ASSERT_NE(skin, nullptr);
    DIBSECTION ds = {};
    ASSERT_NE(GetObjectW(skin->bitmap, sizeof(ds), &ds), 0);
    const unsigned char* p = static_cast<const unsigned char*>(ds.dsBm.bmBits);
    // The DIB stores bytes as B, G, R, A. Each channel is c × 128 / 255 with truncation, so 50 →
    // 25, 100 → 50 and 200 → 100.
    EXPECT_EQ(p[0], 50 * 128 / 255);
    EXPECT_EQ(p[1], 100 * 128 / 255);
    EXPECT_EQ(p[2], 200 * 128 / 255);
    EXPECT_EQ(p[3], 128);
    EXPECT_TRUE(skin->hasAlpha);
    CRenderKit::FreeSkinImage(skin);
}

TEST(ImageDecode, OpaqueImageHasNoAlphaAndGarbageIsRefused) {
    RgbaImage image(2, 2);
    image.Fill(0, 0, 2, 2, 0xFF102030);
    std::vector<unsigned char> png = EncodePng(image);
    SkinImage* skin = DecodeSkinImage(png.data(), int(png.size()), 0);
    ASSERT_NE(skin, nullptr);
    // An image with every alpha at 255 reports hasAlpha false.
    EXPECT_FALSE(skin->hasAlpha);
    EXPECT_EQ(skin->width, 2);
    CRenderKit::FreeSkinImage(skin);
    const unsigned char junk[] = {1, 2, 3, 4, 5};
    // Five bytes that are not an image are refused with nullptr.
    EXPECT_EQ(DecodeSkinImage(junk, sizeof(junk), 0), nullptr);
}

TEST(SoftwareBlend, MatchesThePremultipliedFormula) {
    Canvas source(4, 4);
    // The destination starts as pure blue 200.
    Canvas viaSoftware(4, 4, 0x000000C8);
    Canvas viaSystem(4, 4, 0x000000C8);
    // Premultiplied half-transparent red: 0x80800000.
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = 4;
        // A negative height makes the DIB top-down. Each DWORD is one B, G, R, A pixel.
        bmi.bmiHeader.biHeight = -4;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        DWORD px[16];
        for (DWORD& p : px) p = 0x80800000;
        SetDIBitsToDevice(source.Dc(), 0, 0, 4, 4, 0, 0, 0, 4, px, &bmi, DIB_RGB_COLORS);
    }
    // SourceConstantAlpha 255 with AC_SRC_ALPHA blends using only the per-pixel alpha.
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The software blend reports 1 on success.
    ASSERT_EQ(CRenderKit::SoftwareAlphaBlend(viaSoftware.Dc(), 0, 0, 4, 4, source.Dc(), 0, 0, 4, 4, bf), 1);
    // 0x80 red + 0xC8 blue x (255 - 128) / 255.
    EXPECT_TRUE(Near(viaSoftware.Rgb(1, 1), 0x800063, 1)) << Hex(viaSoftware.Rgb(1, 1));
    // The system AlphaBlend is loaded at run time and compared with the software result within 2
    // per channel.
    HMODULE msimg = LoadLibraryW(L"msimg32.dll");
    ASSERT_NE(msimg, nullptr);
    typedef BOOL(WINAPI * Blend)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
    Blend blend = reinterpret_cast<Blend>(reinterpret_cast<void*>(GetProcAddress(msimg, "AlphaBlend")));
    ASSERT_NE(blend, nullptr);
    blend(viaSystem.Dc(), 0, 0, 4, 4, source.Dc(), 0, 0, 4, 4, bf);
    EXPECT_TRUE(Near(viaSoftware.Rgb(1, 1), viaSystem.Rgb(1, 1), 2))
        << Hex(viaSoftware.Rgb(1, 1)) << " vs " << Hex(viaSystem.Rgb(1, 1));
}

TEST_F(ImageTest, FallbackBlendDrawsLikeTheSystemOne) {
    Canvas withSystem(8, 8, 0x00FFFFFF);
    PaintImage(withSystem, L"file='red.png' fade='128'");
    // Fallbacks are switched off again before the checks. A failing EXPECT then cannot leave them
    // on for later tests.
    CRenderKit::UseFallbacksForTesting(true);
    Canvas withFallback(8, 8, 0x00FFFFFF);
    PaintImage(withFallback, L"file='red.png' fade='128'");
    CRenderKit::UseFallbacksForTesting(false);
    EXPECT_TRUE(Near(withFallback.Rgb(4, 4), withSystem.Rgb(4, 4), 2))
        << Hex(withFallback.Rgb(4, 4)) << " vs " << Hex(withSystem.Rgb(4, 4));
}

}  // namespace
