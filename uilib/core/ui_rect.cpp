/*
 * Plain value arithmetic on the RECT, POINT and SIZE records: constructors copy fields member by
 * member, and the rectangle operations edit the four sides in place without normalising them.
 */
#include "ui_rect.h"

namespace SkinUI {

UiRect::UiRect() { left = top = right = bottom = 0; }

UiRect::UiRect(const RECT& source) {
    left = source.left;
    top = source.top;
    right = source.right;
    bottom = source.bottom;
}

UiRect::UiRect(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void UiRect::Union(const RECT& other) {
    if (other.left < left) left = other.left;
    if (other.top < top) top = other.top;
    if (other.right > right) right = other.right;
    if (other.bottom > bottom) bottom = other.bottom;
}

// Keeps the size: (10,20,110,70) becomes (0,0,100,50).
void UiRect::MoveToOrigin() {
    right -= left;
    bottom -= top;
    left = 0;
    top = 0;
}

void UiRect::Offset(int cx, int cy) {
    left += cx;
    right += cx;
    top += cy;
    bottom += cy;
}

// Negative amounts grow the rectangle; shrinking (0,0,10,10) by 6 gives (6,6,4,4), a rectangle of
// negative width that is kept as is.
void UiRect::Shrink(int cx, int cy) {
    left += cx;
    right -= cx;
    top += cy;
    bottom -= cy;
}

UiPoint::UiPoint() { x = y = 0; }
UiPoint::UiPoint(int px, int py) { x = px; y = py; }
UiPoint::UiPoint(const POINT& source) { x = source.x; y = source.y; }

UiSize::UiSize() { cx = cy = 0; }
UiSize::UiSize(int w, int h) { cx = w; cy = h; }
UiSize::UiSize(const SIZE& source) { cx = source.cx; cy = source.cy; }

}  // namespace SkinUI
