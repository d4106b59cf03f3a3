#pragma once
// The measuring pass shared by the vertical and horizontal layouts: how much
// room the children with a size of their own take along the layout's axis,
// and how much each of the others gets.
#include <windows.h>
#include "ui_ptr_array.h"

namespace SkinUI {

class CControlUI;
class CContainerUI;

struct StackPlan {
    int counted = 0;     // visible, non-floating children
    int adjustable = 0;  // of those, the ones whose estimate along the axis is 0
    int expand = 0;      // size along the axis of each adjustable child
};

// vertical: the axis is the height (else the width). Paddings on both sides
// of each child and the child padding between them count as taken room; the
// remainder of the division stays unused.
StackPlan PlanStack(const UiPtrArray& items, SIZE available, int childPadding, bool vertical);

// A size along (or across) the axis clamped to the child's minimum first and
// maximum second, so the maximum wins when they conflict.
int ClampToChild(const CControlUI* child, int size, bool heights);

// Places owner's visible children side by side inside inner, the row moved
// scrollX to the left; floating children are placed by the owner's
// floating rule. available is the room the widths are planned for (wider
// than inner while the row scrolls). Returns the width the row needs.
int PlaceRow(CContainerUI* owner, const UiPtrArray& items, const RECT& inner, SIZE available, int childPadding,
             int scrollX);

}  // namespace SkinUI
