// The animated GIF control: frames advanced by timer events, the frame shown
// is the one of the tick, still images (PNG, one frame, missing file) never
// animate, autosize, hide and show.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "gif_anim_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// Palette of the generated GIFs: frame i is filled with colour i % 4.
const DWORD kPalette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// A width x height GIF of the given frames, each with its delay (hundredths
// of a second). Every pixel is coded after a clear code, so the LZW codes
// stay 3 bits wide.
std::vector<unsigned char> MakeGif(int width, int height, const std::vector<int>& delays) {
    // The GIF89a signature, followed by the logical screen width and height as little-endian words
    // through the word helper.
    std::vector<unsigned char> g = {'G', 'I', 'F', '8', '9', 'a'};
    auto word = [&](int v) {
        g.push_back(BYTE(v));
        g.push_back(BYTE(v >> 8));
    };
    word(width);
    word(height);
    g.push_back(0xF1);  // global colour table of 4 entries
    // The background colour index and the pixel aspect ratio, both zero.
    g.push_back(0);
    g.push_back(0);
    // Each palette entry is stored as three bytes, red, green, blue, taken from its 0xRRGGBB
    // value.
    for (DWORD c : kPalette) {
        g.push_back(BYTE(c >> 16));
        g.push_back(BYTE(c >> 8));
        g.push_back(BYTE(c));
    }
    for (size_t f = 0; f < delays.size(); ++f) {
        // A graphic control extension that carries the frame's delay low byte first, so a delay of
        // 50 is stored as 50, 0.
        const unsigned char gce[] = {0x21, 0xF9, 4, 0x04, BYTE(delays[f]), BYTE(delays[f] >> 8), 0, 0};
        g.insert(g.end(), gce, gce + sizeof(gce));
        // An image descriptor with origin 0,0, the full width and height and a zero flags byte, so
        // the frame uses the global palette.
        g.push_back(0x2C);
        word(0);
        word(0);
        word(width);
        word(height);
        g.push_back(0);
        g.push_back(2);  // minimum code size
        // With a minimum code size of 2, code 4 clears the table and 5 ends the data; each pixel
        // is a clear code followed by the palette index f % 4.
        std::vector<int> codes;
        for (int i = 0; i < width * height; ++i) {
            codes.push_back(4);
            codes.push_back(int(f % 4));
        }
        codes.push_back(5);
        std::vector<unsigned char> data;
        unsigned bits = 0, count = 0;
        // Codes are packed least significant bit first, three bits each: for frame 0, the codes 4,
        // 0, 4 give a first byte of 0x04 with one bit carried over.
        for (int code : codes) {
            bits |= unsigned(code) << count;
            count += 3;
            while (count >= 8) {
                data.push_back(BYTE(bits));
                bits >>= 8;
                count -= 8;
            }
        }
        // An 8x8 frame has 129 codes, or 387 bits, which is 48 full bytes plus this last partial
        // one.
        if (count > 0) data.push_back(BYTE(bits));
        // The data is cut into sub-blocks of at most 255 bytes, each after its length byte; the 49
        // bytes of an 8x8 frame fit in one.
        for (size_t at = 0; at < data.size(); at += 255) {
            size_t n = data.size() - at < 255 ? data.size() - at : 255;
            g.push_back(BYTE(n));
            g.insert(g.end(), data.begin() + at, data.begin() + at + n);
        }
        // A zero-length block ends the frame's data, and 0x3B below ends the file.
        g.push_back(0);
    }
    g.push_back(0x3B);
    return g;
}

// Each test writes its images into a fresh temporary folder that serves as the resource path, and
// opens a window whose only control is a floating GifAnim at 10,10 to 50,50.
class GifTest : public ::testing::Test {
protected:
    void SetUp() override {
        CWindowManagerUI::SetResourceZip(L"", false);
        CWindowManagerUI::SetResourcePath(folder.Path().c_str());
        // three.gif has three frames with zero delays, slow.gif has delays of 50 and 20
        // hundredths, and one.gif has a single frame.
        std::vector<unsigned char> two = MakeGif(8, 8, {0, 0, 0});
        ASSERT_TRUE(WriteBytes(folder.File(L"three.gif"), two.data(), two.size()));
        std::vector<unsigned char> slow = MakeGif(8, 8, {50, 20});
        ASSERT_TRUE(WriteBytes(folder.File(L"slow.gif"), slow.data(), slow.size()));
        std::vector<unsigned char> one = MakeGif(8, 8, {0});
        ASSERT_TRUE(WriteBytes(folder.File(L"one.gif"), one.data(), one.size()));
        RgbaImage png(8, 8);
        png.Fill(0, 0, 8, 8, 0xFF00FF00);
        ASSERT_TRUE(WritePng(folder.File(L"still.png"), png));
    }
    // The attributes are spliced into the GifAnim element. reset replaces any earlier window, so
    // in a case loop each call deletes the previous window and the control pointer it returned.
    CGifAnimUI* Open(const wchar_t* attributes) {
        std::wstring layout = L"<Window><VerticalLayout><GifAnim name=\"g\" float=\"true\" pos=\"10,10,50,50\" ";
        layout += attributes;
        layout += L"/></VerticalLayout></Window>";
        window.reset(new TestWindow(layout.c_str()));
        if (!window->Open(100, 100)) return nullptr;
        return static_cast<CGifAnimUI*>(window->Find(L"g")->GetInterface(L"GifAnim"));
    }
    // A timer event with the animation's own id, sent straight to the control, so the frame
    // advances without a real timer.
    void Tick(CGifAnimUI* gif) {
        UIEvent e;
        e.type = EventTimer;
        e.wParam = CGifAnimUI::kTimerId;
        gif->Event(e);
    }
    // Paints the whole tree into a white canvas and reads the pixel at 30,30, inside the control;
    // a control that draws nothing leaves it white.
    DWORD Shown(CGifAnimUI* gif) {
        Canvas canvas(100, 100);
        window->pm.PaintTreeTo(canvas.Dc(), {0, 0, 100, 100});
        (void)gif;
        return canvas.Rgb(30, 30);
    }
    TempFolder folder;
    std::unique_ptr<TestWindow> window;
};

TEST_F(GifTest, StillImagesNeverAnimate) {
    struct Case {
        const wchar_t* what;
        const wchar_t* attributes;
        bool hasImage;
        UINT frames;
        DWORD colour;
    };
    const Case cases[] = {
        {L"PNG without delays", L"bkimage=\"still.png\"", true, 1, 0x00FF00},
        {L"one-frame GIF", L"bkimage=\"one.gif\"", true, 1, 0xFF0000},
        {L"missing file", L"bkimage=\"nothing.gif\"", false, 0, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        CGifAnimUI* gif = Open(c.attributes);
        ASSERT_NE(gif, nullptr);
        EXPECT_EQ(gif->HasImage(), c.hasImage) << Narrow(c.what);
        EXPECT_EQ(gif->GetFrameCount(), c.frames) << Narrow(c.what);
        EXPECT_FALSE(gif->IsPlaying()) << Narrow(c.what);
        // Two ticks must leave a still image at frame 0.
        Tick(gif);
        Tick(gif);
        EXPECT_EQ(gif->GetCurrentFrame(), 0u) << Narrow(c.what);
        EXPECT_TRUE(Near(Shown(gif), c.colour)) << Narrow(c.what) << " " << Hex(Shown(gif));
    }
}

TEST_F(GifTest, EachTickShowsTheNextFrameAndWraps) {
    CGifAnimUI* gif = Open(L"bkimage=\"three.gif\"");
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->GetFrameCount(), 3u);
    EXPECT_TRUE(gif->IsPlaying());
    // Frame i shows palette colour i, and the three frames wrap, so ticks 3 and 4 show red and
    // green again.
    const DWORD expected[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000, 0x00FF00};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(gif->GetCurrentFrame(), UINT(i % 3));
        EXPECT_TRUE(Near(Shown(gif), expected[i])) << "tick " << i << " " << Hex(Shown(gif));
        Tick(gif);
    }
    // Another timer key is not the animation's.
    UIEvent other;
    other.type = EventTimer;
    other.wParam = 7;
    const UINT before = gif->GetCurrentFrame();
    gif->Event(other);
    EXPECT_EQ(gif->GetCurrentFrame(), before);
}

TEST_F(GifTest, RealTimerAdvancesTheFrames) {
    CGifAnimUI* gif = Open(L"bkimage=\"three.gif\"");
    ASSERT_NE(gif, nullptr);
    ASSERT_TRUE(gif->IsPlaying());
    // Zero delays tick every 100 ms: wait for the first tick, however long.
    for (int i = 0; i < 200 && gif->GetCurrentFrame() == 0; ++i) {
        Sleep(20);
        window->Pump();
    }
    EXPECT_NE(gif->GetCurrentFrame(), 0u);
}

TEST_F(GifTest, HidingStopsAtTheFirstFrameAndShowingRestarts) {
    CGifAnimUI* gif = Open(L"bkimage=\"slow.gif\"");
    ASSERT_NE(gif, nullptr);
    // slow.gif's first frame has a delay of 50, but a direct tick still advances it to frame 1.
    Tick(gif);
    EXPECT_EQ(gif->GetCurrentFrame(), 1u);
    // Hiding stops the animation and rewinds it to frame 0; showing it again restarts from there.
    gif->SetVisible(false);
    EXPECT_FALSE(gif->IsPlaying());
    EXPECT_EQ(gif->GetCurrentFrame(), 0u);
    gif->SetVisible(true);
    EXPECT_TRUE(gif->IsPlaying());
    EXPECT_EQ(gif->GetCurrentFrame(), 0u);
    // A new image name drops the loaded image until the next paint, and one.gif has a single
    // frame, so nothing plays.
    gif->SetImageName(L"one.gif");
    EXPECT_FALSE(gif->IsPlaying());
    EXPECT_FALSE(gif->HasImage()) << "loaded again at the next paint";
    Shown(gif);
    EXPECT_TRUE(gif->HasImage());
}

TEST_F(GifTest, AutosizeTakesThePixelSizeAndAutoplayOffWaits) {
    CGifAnimUI* gif = Open(L"bkimage=\"three.gif\" autosize=\"true\" autoplay=\"false\"");
    ASSERT_NE(gif, nullptr);
    // With autosize, the fixed size becomes the GIF's 8 by 8 pixels instead of the 40 by 40
    // position.
    EXPECT_EQ(gif->GetFixedWidth(), 8);
    EXPECT_EQ(gif->GetFixedHeight(), 8);
    EXPECT_FALSE(gif->IsPlaying());
    gif->StartAnimation();
    EXPECT_TRUE(gif->IsPlaying());
}

}  // namespace
