// Layout arithmetic without a window: splits, minimum and maximum sizes,
// paddings, floating and relative positions, scroll ranges, hit tests, and
// invariants over random trees.
#include <gtest/gtest.h>
#include <random>
#include "engine_fixture.h"
#include "container_ui.h"
#include "vertical_layout_ui.h"
#include "horizontal_layout_ui.h"
#include "scroll_bar_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// Builds a bare control whose only setting is a fixed extent along the layout's main axis. The
// extent is a height for vertical layouts and a width otherwise. A fixed value of 0 leaves the
// control to share the leftover space, as the split cases show.
CControlUI* Child(int fixed, bool vertical = true) {
    CControlUI* c = new CControlUI;
    if (vertical) c->SetFixedHeight(fixed);
    else c->SetFixedWidth(fixed);
    return c;
}

// One split scenario. `space` is the layout's extent along its main axis, `fixed` holds each
// child's fixed extent with 0 meaning "share the rest", and `expected` holds the extents the
// children must end up with, in order.
struct SplitCase {
    int space;
    std::vector<int> fixed;
    std::vector<int> expected;
};

TEST(Layouts, VerticalAndHorizontalSplitTheRestEvenlyAndDropTheRemainder) {
    // With 100 and {20, 0, 0}, 80 is left over and split into 40 each. With 101, 81 / 2 still
    // gives 40 and the spare pixel is dropped. With 30 and {50, 0}, the fixed child keeps 50
    // beyond the space and the flexible child gets 0, not a negative size.
    const SplitCase cases[] = {
        {100, {20, 0, 0}, {20, 40, 40}},
        {101, {20, 0, 0}, {20, 40, 40}},
        {100, {0, 0, 0, 0}, {25, 25, 25, 25}},
        {30, {50, 0}, {50, 0}},
    };
    for (const SplitCase& c : cases) {
        // Every case runs in both orientations. The cross axis is 50 and each child must fill it.
        for (bool vertical : {true, false}) {
            CContainerUI* layout = vertical ? static_cast<CContainerUI*>(new CVerticalLayoutUI)
                                            : static_cast<CContainerUI*>(new CHorizontalLayoutUI);
            for (int f : c.fixed) layout->Add(Child(f, vertical));
            layout->SetPos(vertical ? RECT{0, 0, 50, c.space} : RECT{0, 0, c.space, 50});
            // No padding is set, so children must abut: each one starts where the previous
            // expected extent ended.
            int offset = 0;
            for (size_t i = 0; i < c.expected.size(); ++i) {
                UiRect r = layout->GetItemAt(int(i))->GetPos();
                EXPECT_EQ(vertical ? r.GetHeight() : r.GetWidth(), c.expected[i]) << "child " << i;
                EXPECT_EQ(vertical ? r.top : r.left, offset);
                EXPECT_EQ(vertical ? r.GetWidth() : r.GetHeight(), 50);
                offset += c.expected[i];
            }
            // Only the layout is deleted here; the children made by Child are not deleted
            // separately.
            delete layout;
        }
    }
}

// The flexible child's minimum of 60 holds even though the fixed children leave little of the 100.
// A maximum width of 100 wins over a minimum of 300, and a maximum height of 30 wins over a fixed
// height of 80.
TEST(Layouts, MinimumBeatsSpaceAndMaximumBeatsMinimum) {
    CVerticalLayoutUI layout;
    layout.Add(Child(60));
    CControlUI* flexible = Child(0);
    flexible->SetMinHeight(60);
    layout.Add(flexible);
    CControlUI* narrow = Child(10);
    narrow->SetMinWidth(300);
    narrow->SetMaxWidth(100);
    layout.Add(narrow);
    CControlUI* capped = Child(80);
    capped->SetMaxHeight(30);
    layout.Add(capped);
    layout.SetPos({0, 0, 200, 100});
    EXPECT_EQ(flexible->GetHeight(), 60);
    // The flexible child starts right under the 60-high first child.
    EXPECT_EQ(flexible->GetY(), 60);
    EXPECT_EQ(narrow->GetWidth(), 100);
    EXPECT_EQ(capped->GetHeight(), 30);
}

TEST(Layouts, PaddingInsetAndChildPaddingPlaceChildren) {
    CHorizontalLayoutUI layout;
    layout.SetInset({5, 6, 7, 8});
    layout.SetChildPadding(4);
    CControlUI* a = Child(30, false);
    a->SetPadding({1, 2, 3, 4});
    CControlUI* b = Child(0, false);
    layout.Add(a);
    layout.Add(b);
    // The inset (5, 6, 7, 8) on a 100 x 50 box leaves the inner rect 5..93 by 6..42. Child a's
    // padding (1, 2, 3, 4) gives left 5 + 1 = 6, top 6 + 2 = 8, right 6 + 30 = 36 and bottom 42 -
    // 4 = 38. Child b starts at 36 + 3 + 4 = 43.
    layout.SetPos({0, 0, 100, 50});
    EXPECT_EQ(a->GetPos(), UiRect(6, 8, 36, 38));
    // Rest: 88 inner - (1 + 30 + 3) - 4 child padding = 50.
    EXPECT_EQ(b->GetPos(), UiRect(43, 6, 93, 42));
}

// Only the four visible, non-floating children count toward the scroll range. Their content is 4 x
// 20 + 3 gaps of 5 = 95, and with 50 visible the range is 45. The 500-high floating and hidden
// children add nothing.
TEST(Layouts, ChildPaddingFloatingAndHiddenChildrenInTheScrollRange) {
    CVerticalLayoutUI layout;
    layout.EnableScrollBar(true, false);
    layout.SetChildPadding(5);
    for (int i = 0; i < 4; ++i) layout.Add(Child(20));
    CControlUI* floating = Child(500);
    floating->SetFloat(true);
    layout.Add(floating);
    CControlUI* hidden = Child(500);
    hidden->SetVisible(false);
    layout.Add(hidden);
    layout.SetPos({0, 0, 100, 50});
    ASSERT_TRUE(layout.GetVerticalScrollBar()->IsVisible());
    EXPECT_EQ(layout.GetVerticalScrollBar()->GetScrollRange(), 4 * 20 + 15 - 50);
}

// The bar is made visible with a range of 200 before layout. In a 300-wide vertical layout, each
// child is then laid out 300 + 200 = 500 wide.
TEST(Layouts, VisibleHorizontalBarWidensChildrenByItsRange) {
    CVerticalLayoutUI layout;
    layout.EnableScrollBar(false, true);
    CScrollBarUI* bar = layout.GetHorizontalScrollBar();
    bar->SetVisible(true);
    bar->SetScrollRange(200);
    CControlUI* c = Child(20);
    layout.Add(c);
    layout.SetPos({0, 0, 300, 100});
    EXPECT_EQ(c->GetWidth(), 500);
}

// A negative x offset counts from the right edge: 300 - 10 - 50 gives left 240 and right 290. The
// floating child ignores the inset (top stays 5). The plain child fills the inset rect 3..297 by
// 3..97. The inset is set after the first Add, which still counts because layout happens at
// SetPos.
TEST(Layouts, FloatingChildIsPlacedFromItsFixedOffsets) {
    CContainerUI box;
    CControlUI* right = new CControlUI;
    right->SetFloat(true);
    right->SetFixedXY({-10, 5});
    right->SetFixedWidth(50);
    right->SetFixedHeight(20);
    box.Add(right);
    CControlUI* plain = new CControlUI;
    box.SetInset({3, 3, 3, 3});
    box.Add(plain);
    box.SetPos({0, 0, 300, 100});
    EXPECT_EQ(right->GetPos(), UiRect(240, 5, 290, 25));
    EXPECT_EQ(plain->GetPos(), UiRect(3, 3, 297, 97));
}

// The first layout at width 100 places the child at its plain fixed offsets. After 100 pixels of
// growth, left moves by 50% (10 to 60). The right edge also takes the full 100% on top of the
// shifted left, so right goes from 60 + 20 + 100 to 180.
TEST(Layouts, RelativePositionFollowsTheParentsGrowth) {
    CContainerUI box;
    CControlUI* c = new CControlUI;
    c->SetFloat(true);
    c->SetFixedXY({10, 10});
    c->SetFixedWidth(20);
    c->SetFixedHeight(20);
    c->SetRelativePos(50, 0, 100, 0);
    box.Add(c);
    box.SetPos({0, 0, 100, 100});
    EXPECT_EQ(c->GetPos(), UiRect(10, 10, 30, 30));
    box.SetPos({0, 0, 200, 100});
    EXPECT_EQ(c->GetPos(), UiRect(60, 10, 180, 30));
}

// 500 pixels of content in a 300-high view gives a range of 200. The bar occupies the right 16
// pixels (84..100) and narrows the child by the bar's fixed width. Scrolling moves the child up by
// the scroll position, and EndDown goes to the full range. Once the content fits, relayout hides
// the bar, resets the position to 0 and restores the full width.
TEST(Layouts, OverflowShowsTheVerticalBarAndFittingHidesIt) {
    CVerticalLayoutUI layout;
    layout.EnableScrollBar(true, false);
    CControlUI* tall = Child(500);
    layout.Add(tall);
    layout.SetPos({0, 0, 100, 300});
    CScrollBarUI* bar = layout.GetVerticalScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollRange(), 200);
    EXPECT_EQ(tall->GetWidth(), 100 - bar->GetFixedWidth());
    EXPECT_EQ(bar->GetPos(), UiRect(84, 0, 100, 300));
    layout.SetScrollPos({0, 50});
    EXPECT_EQ(tall->GetY(), -50);
    layout.EndDown();
    EXPECT_EQ(tall->GetY(), -200);
    tall->SetFixedHeight(100);
    layout.SetPos({0, 0, 100, 300});
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollPos(), 0);
    EXPECT_EQ(tall->GetY(), 0);
    EXPECT_EQ(tall->GetWidth(), 100);
}

// This is the horizontal twin of the test above: a 500-wide child in 300 gives a range of 200. The
// bar takes the bottom 16 pixels (84..100).
TEST(Layouts, HorizontalLayoutManagesItsHorizontalBar) {
    CHorizontalLayoutUI layout;
    layout.EnableScrollBar(false, true);
    CControlUI* wide = Child(500, false);
    layout.Add(wide);
    layout.SetPos({0, 0, 300, 100});
    CScrollBarUI* bar = layout.GetHorizontalScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollRange(), 200);
    EXPECT_EQ(bar->GetPos(), UiRect(0, 84, 300, 100));
    wide->SetFixedWidth(100);
    layout.SetPos({0, 0, 300, 100});
    EXPECT_FALSE(bar->IsVisible());
}

// Attaching the layout to a window manager gives it a default font. One vertical line step is that
// font's height + 8, and one horizontal step is 8. The horizontal bar is made visible by hand with
// a range of 100 so that LineRight has room to move.
TEST(Layouts, LineStepsFollowTheStepSizeOrTheFont) {
    CWindowManagerUI pm;
    CVerticalLayoutUI* layout = new CVerticalLayoutUI;
    layout->EnableScrollBar(true, true);
    layout->Add(Child(1000));
    pm.AttachRoot(layout);
    layout->SetPos({0, 0, 100, 300});
    layout->GetHorizontalScrollBar()->SetVisible(true);
    layout->GetHorizontalScrollBar()->SetScrollRange(100);
    layout->LineDown();
    EXPECT_EQ(layout->GetScrollPos().cy, pm.DefaultFontRecord()->tm.tmHeight + 8);
    layout->LineRight();
    EXPECT_EQ(layout->GetScrollPos().cx, 8);
    layout->SetScrollStepSize(0);
    // A step of 0 is accepted, but -3 is rejected and leaves the step at 0.
    layout->SetScrollStepSize(-3);
    EXPECT_EQ(layout->GetScrollStepSize(), 0);
    layout->SetScrollStepSize(30);
    // HomeUp returns to the top so that the next step of 30 is measured from 0.
    layout->HomeUp();
    layout->LineDown();
    EXPECT_EQ(layout->GetScrollPos().cy, 30);
}

// A hit-test callback for FindControl. It returns the visited control when the POINT passed as
// data lies inside that control's rect, and null otherwise.
CControlUI* CALLBACK HitProc(CControlUI* control, void* data) {
    return PtInRect(&control->GetPos(), *static_cast<POINT*>(data)) ? control : nullptr;
}

// Both children fill the 50 x 50 box, so both contain (10, 10). Without FindTopFirst the
// first-added child, a, answers; with it, the last-added child, b, answers. With mouse children
// disabled, the box answers for itself. A point outside the box finds nothing.
TEST(Containers, HitTestsFollowMouseChildAndTheTopFirstFlag) {
    CContainerUI box;
    CControlUI* a = new CControlUI;
    CControlUI* b = new CControlUI;
    box.Add(a);
    box.Add(b);
    box.SetPos({0, 0, 50, 50});
    POINT pt = {10, 10};
    EXPECT_EQ(box.FindControl(HitProc, &pt, FindVisible | FindHitTest), a);
    EXPECT_EQ(box.FindControl(HitProc, &pt, FindVisible | FindHitTest | FindTopFirst), b);
    box.SetMouseChildEnabled(false);
    EXPECT_EQ(box.FindControl(HitProc, &pt, FindVisible | FindHitTest), &box);
    POINT outside = {60, 60};
    EXPECT_EQ(box.FindControl(HitProc, &outside, FindVisible | FindHitTest), nullptr);
}

TEST(Containers, ChildrenAddRemoveAndVisibility) {
    CContainerUI box;
    // A null child is refused and the count stays 0.
    EXPECT_FALSE(box.Add(nullptr));
    EXPECT_EQ(box.GetCount(), 0);
    box.SetVisible(false);
    CControlUI* c = new CControlUI;
    ASSERT_TRUE(box.Add(c));
    // A child added to a hidden box reports itself invisible, and it becomes visible again
    // together with the box.
    EXPECT_FALSE(c->IsVisible());
    box.SetVisible(true);
    EXPECT_TRUE(c->IsVisible());
    CControlUI* d = new CControlUI;
    box.AddAt(d, 0);
    EXPECT_EQ(box.GetItemIndex(d), 0);
    EXPECT_TRUE(box.SetItemIndex(d, 1));
    EXPECT_EQ(box.GetItemAt(1), d);
    // Index 2 is past the two children, so GetItemAt returns null rather than failing.
    EXPECT_EQ(box.GetItemAt(2), nullptr);
    // With auto destroy off, Remove leaves d alive, so the test deletes it itself. A second Remove
    // fails because d is no longer a child.
    box.SetAutoDestroy(false);
    EXPECT_TRUE(box.Remove(d));
    EXPECT_FALSE(box.Remove(d));
    delete d;
    // With auto destroy back on, RemoveAt(0) disposes of c.
    box.SetAutoDestroy(true);
    EXPECT_TRUE(box.RemoveAt(0));
    EXPECT_EQ(box.GetCount(), 0);
}

// Plain controls are not selectable. FindSelectable therefore gives -1 for an empty box, for a
// start index inside the children, and for a negative start index.
TEST(Containers, FindSelectableEndsWhenNothingIsSelectable) {
    CContainerUI box;
    EXPECT_EQ(box.FindSelectable(0, false), -1);
    box.Add(new CControlUI);
    box.Add(new CControlUI);
    EXPECT_EQ(box.FindSelectable(1, false), -1);
    EXPECT_EQ(box.FindSelectable(-5, true), -1);
}

// Random trees: stacking invariants.
TEST(Layouts, RandomVerticalTreesStackInOrderWithinTheirRules) {
    // The fixed seed makes the 200 rounds repeatable; failure messages carry the round number to
    // identify the tree.
    std::mt19937 rng(20261212);
    for (int round = 0; round < 200; ++round) {
        CVerticalLayoutUI layout;
        const int height = 50 + int(rng() % 400), width = 20 + int(rng() % 300);
        const int childPadding = int(rng() % 6);
        layout.SetChildPadding(childPadding);
        int n = 1 + int(rng() % 8);
        for (int i = 0; i < n; ++i) {
            CControlUI* c = new CControlUI;
            // Each setting is applied by chance. A fixed height of 0 leaves the child flexible,
            // and a minimum may exceed the maximum.
            if (rng() % 2) c->SetFixedHeight(int(rng() % 60));
            if (rng() % 4 == 0) c->SetMinHeight(int(rng() % 40));
            if (rng() % 4 == 0) c->SetMaxHeight(int(rng() % 80));
            if (rng() % 3 == 0) c->SetFixedWidth(int(rng() % 50));
            if (rng() % 5 == 0) c->SetVisible(false);
            if (rng() % 3 == 0) c->SetPadding({int(rng() % 4), int(rng() % 4), int(rng() % 4), int(rng() % 4)});
            layout.Add(c);
        }
        layout.SetPos({0, 0, width, height});
        int expectedTop = 0;
        // This stays -1 until the first child matching the flexible pattern below records its
        // height.
        int expandHeight = -1;
        bool first = true;
        for (int i = 0; i < n; ++i) {
            CControlUI* c = layout.GetItemAt(i);
            // Hidden children take neither space nor a child-padding gap.
            if (!c->IsVisible()) continue;
            UiRect r = c->GetPos();
            UiRect pad = c->GetPadding();
            if (!first) expectedTop += childPadding;
            first = false;
            EXPECT_EQ(r.top, expectedTop + pad.top) << "round " << round << " child " << i;
            EXPECT_GE(r.GetHeight(), 0);
            // The minimum is checked only when it does not exceed the maximum, because the maximum
            // wins (see the minimum/maximum test).
            if (c->GetMaxHeight() >= c->GetMinHeight()) {
                EXPECT_GE(r.GetHeight(), c->GetMinHeight());
            }
            EXPECT_LE(r.GetHeight(), c->GetMaxHeight());
            // Every child matching this pattern must get the same height as the first such child.
            if (c->GetFixedHeight() == 0 && c->GetMinHeight() == 0 && c->GetMaxHeight() == 9999) {
                if (expandHeight < 0) expandHeight = r.GetHeight();
                EXPECT_EQ(r.GetHeight(), expandHeight) << "adjustable children share alike";
            }
            // The width is the fixed width when one is set. Otherwise it is the full width less
            // the horizontal padding, floored at 0. The left edge always sits at the left padding.
            int expectedWidth = c->GetFixedWidth() ? c->GetFixedWidth() : width - pad.left - pad.right;
            if (expectedWidth < 0) expectedWidth = 0;
            EXPECT_EQ(r.GetWidth(), expectedWidth);
            EXPECT_EQ(r.left, pad.left);
            // The next visible child starts below this one's bottom padding.
            expectedTop = r.bottom + pad.bottom;
        }
    }
}

}  // namespace
