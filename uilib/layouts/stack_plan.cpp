/*
 * Measures and places children along one axis. PlanStack counts the visible, non-floating children
 * and sums the room taken by those with an estimate along the axis, plus every padding and the
 * gaps between children. What remains is divided equally among the children whose estimate is 0.
 * PlaceRow then places the children left to right, giving the adjustable ones that equal share and
 * the others their own estimate.
 */
#include "stack_plan.h"
#include "control_ui.h"
#include "container_ui.h"

namespace SkinUI {

int ClampToChild(const CControlUI* child, int size, bool heights) {
    const int minimum = heights ? child->GetMinHeight() : child->GetMinWidth();
    const int maximum = heights ? child->GetMaxHeight() : child->GetMaxWidth();
    if (size < minimum) size = minimum;
    if (size > maximum) size = maximum;
    return size;
}

StackPlan PlanStack(const UiPtrArray& items, SIZE available, int childPadding, bool vertical) {
    StackPlan plan;
    int fixedTotal = 0;
    for (int i = 0; i < items.GetSize(); ++i) {
        CControlUI* c = static_cast<CControlUI*>(items[i]);
        if (!c->IsVisible() || c->IsFloat()) continue;
        SIZE sz = c->EstimateSize(available);
        const int along = vertical ? sz.cy : sz.cx;
        // An estimate of 0 marks a child as adjustable: only its paddings count as taken room.
        if (along == 0) ++plan.adjustable;
        else fixedTotal += ClampToChild(c, along, vertical);
        UiRect pad = c->GetPadding();
        fixedTotal += vertical ? pad.top + pad.bottom : pad.left + pad.right;
        ++plan.counted;
    }
    if (plan.counted > 0) fixedTotal += childPadding * (plan.counted - 1);
    if (plan.adjustable > 0) {
        // Example: 300 available, three counted children with child padding 10 (20 in gaps), and
        // one fixed child of 100, giving 120 taken; the two adjustable children get (300 - 120) /
        // 2 = 90 each.
        plan.expand = ((vertical ? available.cy : available.cx) - fixedTotal) / plan.adjustable;
        // When the fixed children already overflow the room, adjustable children get 0 rather than
        // a negative size.
        if (plan.expand < 0) plan.expand = 0;
    }
    return plan;
}

int PlaceRow(CContainerUI* owner, const UiPtrArray& items, const RECT& inner, SIZE available, int childPadding,
             int scrollX) {
    const StackPlan plan = PlanStack(items, available, childPadding, false);
    int x = inner.left - scrollX;
    int remaining = available.cx;
    int needed = 0;
    for (int i = 0; i < items.GetSize(); ++i) {
        CControlUI* c = static_cast<CControlUI*>(items[i]);
        if (!c->IsVisible()) continue;
        if (c->IsFloat()) {
            owner->SetFloatPos(i);
            continue;
        }
        UiRect pad = c->GetPadding();
        remaining -= pad.left;
        // Each child is estimated against the width still left after the children before it.
        SIZE sz = c->EstimateSize({remaining, available.cy});
        int width = ClampToChild(c, sz.cx == 0 ? plan.expand : sz.cx, false);
        int height = c->GetFixedHeight();
        // A child with no fixed height fills the inner height minus its vertical paddings.
        if (height == 0) height = (inner.bottom - inner.top) - pad.top - pad.bottom;
        if (height < 0) height = 0;
        height = ClampToChild(c, height, true);
        RECT pos = {x + pad.left, inner.top + pad.top, x + pad.left + width, inner.top + pad.top + height};
        c->SetPos(pos);
        x += pad.left + width + pad.right + childPadding;
        remaining -= width + childPadding + pad.right;
        needed += pad.left + width + pad.right;
    }
    // The needed width counts the widths and paddings of placed children plus one gap between each
    // pair; floating children add nothing.
    return needed + (plan.counted > 0 ? childPadding * (plan.counted - 1) : 0);
}

}  // namespace SkinUI
