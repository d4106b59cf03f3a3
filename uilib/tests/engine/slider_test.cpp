// The slider: value at a point and thumb place (including empty ranges, a
// track no longer than the thumb and ranges that overflow 32 bits), press,
// drag and wheel in a real window.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "slider_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

struct PointCase {
    const char* what;
    bool horizontal;
    int minimum, maximum;
    RECT rc;
    POINT pt;
    int expected;
};

TEST(Slider, ValueAtAPoint) {
    // The expectations fit a 10-pixel thumb whose centre runs from 5 to 105 on the 110-pixel
    // track. x=55 gives (55-5)*100/100 = 50, and x=106 lies past that run and is held at 100. The
    // huge range spans 4,000,000,000, more than a 32-bit int holds, so its middle must come out as
    // 0 and not as a wrapped value.
    const PointCase cases[] = {
        {"left end", true, 0, 100, {0, 0, 110, 20}, {5, 10}, 0},
        {"middle", true, 0, 100, {0, 0, 110, 20}, {55, 10}, 50},
        {"right end", true, 0, 100, {0, 0, 110, 20}, {106, 10}, 100},
        {"vertical bottom is the minimum", false, 0, 100, {0, 0, 20, 110}, {10, 108}, 0},
        {"vertical top is the maximum", false, 0, 100, {0, 0, 20, 110}, {10, 2}, 100},
        {"vertical middle", false, 0, 100, {0, 0, 20, 110}, {10, 55}, 50},
        {"empty range never divides", true, 5, 5, {0, 0, 110, 20}, {55, 10}, 5},
        {"track as long as the thumb never divides", true, 0, 100, {0, 0, 10, 20}, {5, 10}, 0},
        {"huge range in 64 bits", true, -2000000000, 2000000000, {0, 0, 110, 20}, {55, 10}, 0},
    };
    // Each case gets a fresh slider. Orientation and range are set before SetPos gives it its
    // rect.
    for (const PointCase& c : cases) {
        CSliderUI slider;
        slider.SetHorizontalBar(c.horizontal);
        slider.SetMinimum(c.minimum);
        slider.SetMaximum(c.maximum);
        slider.SetPos(c.rc);
        EXPECT_EQ(slider.ValueAtPoint(c.pt), c.expected) << c.what;
    }
}

// With 100 pixels of travel, value 50 of 0..100 puts the left edge at 50*100/100 = 50, and the
// 10-pixel thumb sits at 5..15 across the 20-pixel bar. Vertical bars count from the bottom, so 50
// gives a top of (100-50)*100/100 = 50. An empty range puts the thumb at the start, and the
// maximum of the huge range puts it at the far end, 100..110.
TEST(Slider, ThumbSitsAtTheValue) {
    struct Case {
        const char* what;
        bool horizontal;
        int minimum, maximum, value;
        RECT rc;
        UiRect expected;
    };
    const Case cases[] = {
        {"value 50", true, 0, 100, 50, {0, 0, 110, 20}, {50, 5, 60, 15}},
        {"vertical value 50", false, 0, 100, 50, {0, 0, 20, 110}, {5, 50, 15, 60}},
        {"empty range at the start", true, 7, 7, 7, {0, 0, 110, 20}, {0, 5, 10, 15}},
        {"huge range", true, -2000000000, 2000000000, 2000000000, {0, 0, 110, 20}, {100, 5, 110, 15}},
    };
    for (const Case& c : cases) {
        CSliderUI slider;
        slider.SetHorizontalBar(c.horizontal);
        slider.SetMinimum(c.minimum);
        slider.SetMaximum(c.maximum);
        slider.SetValue(c.value);
        slider.SetPos(c.rc);
        EXPECT_EQ(slider.GetThumbRect(), c.expected) << c.what;
    }
}

class SliderWindow : public ::testing::Test {
protected:
    // The slider floats at 0,0,110,20, sends move notifications and steps by 5. The log is cleared
    // after opening so that the counts see only the test's own events.
    void SetUp() override {
        window.reset(new TestWindow(
            L"<Window><VerticalLayout><Slider name=\"s\" float=\"true\" pos=\"0,0,110,20\" sendmove=\"true\" step=\"5\"/>"
            L"</VerticalLayout></Window>"));
        ASSERT_TRUE(window->Open(200, 100));
        slider = static_cast<CSliderUI*>(window->Find(L"s"));
        window->ClearLog();
    }
    // WM_MOUSEWHEEL carries screen coordinates and carries its delta in the high word of wParam,
    // so the point over the slider's middle is converted first.
    void Wheel(int delta) {
        POINT pt = {55, 10};
        ClientToScreen(window->GetWindowHandle(), &pt);
        ::SendMessageW(window->GetWindowHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(pt.x, pt.y));
    }
    int Count(const std::string& entry) const {
        int n = 0;
        for (const std::string& s : window->log) n += s == entry;
        return n;
    }
    std::unique_ptr<TestWindow> window;
    CSliderUI* slider = nullptr;
};

// Pressing at x=55 jumps to 50 without a valuechanged. Dragging to 80 gives 75 and one
// movevaluechanged. The release at 106 is held at 100 and sends the single valuechanged.
TEST_F(SliderWindow, PressDragAndReleaseSetTheValue) {
    window->Move(55, 10);
    window->Down(55, 10);
    EXPECT_EQ(slider->GetValue(), 50);
    EXPECT_EQ(Count("valuechanged:s"), 0);
    window->Move(80, 10);
    EXPECT_EQ(slider->GetValue(), 75);
    EXPECT_EQ(Count("movevaluechanged:s"), 1);
    window->Up(106, 10);
    EXPECT_EQ(slider->GetValue(), 100);
    EXPECT_EQ(Count("valuechanged:s"), 1);
}

// With step 5, 95 rises to 100; a further step is refused but still notifies, which brings the
// count to 2. The downward step makes 3. The press at 55 sets 50 without notifying, and the wheel
// during the drag adds the fourth.
TEST_F(SliderWindow, WheelStepsAndAlwaysNotifies) {
    window->pm.SetFocusControl(slider);
    slider->SetValue(95);
    Wheel(WHEEL_DELTA);
    EXPECT_EQ(slider->GetValue(), 100);
    Wheel(WHEEL_DELTA);
    EXPECT_EQ(slider->GetValue(), 100) << "past the maximum is refused";
    EXPECT_EQ(Count("valuechanged:s"), 2);
    Wheel(-WHEEL_DELTA);
    EXPECT_EQ(slider->GetValue(), 95);
    // During a drag the wheel changes nothing but still notifies.
    window->Down(55, 10);
    Wheel(WHEEL_DELTA);
    EXPECT_EQ(slider->GetValue(), 50);
    EXPECT_EQ(Count("valuechanged:s"), 4);
    window->Up(55, 10);
}

}  // namespace
