#include "stack_plan.h"
#include "control_ui.h"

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
        if (along == 0) ++plan.adjustable;
        else fixedTotal += ClampToChild(c, along, vertical);
        UiRect pad = c->GetPadding();
        fixedTotal += vertical ? pad.top + pad.bottom : pad.left + pad.right;
        ++plan.counted;
    }
    if (plan.counted > 0) fixedTotal += childPadding * (plan.counted - 1);
    if (plan.adjustable > 0) {
        plan.expand = ((vertical ? available.cy : available.cx) - fixedTotal) / plan.adjustable;
        if (plan.expand < 0) plan.expand = 0;
    }
    return plan;
}

}  // namespace SkinUI
