#pragma once
// Rectangle, point and size records. UiRect has the layout of a Windows RECT
// (and derives from it) so it goes to the platform directly.
#include <windows.h>

namespace SkinUI {

class UiRect : public RECT {
public:
    UiRect();
    UiRect(const RECT& source);
    UiRect(int l, int t, int r, int b);

    int GetWidth() const { return right - left; }
    int GetHeight() const { return bottom - top; }
    bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top take the smaller, right and bottom the larger value; an
    // empty rectangle counts like any other.
    void Union(const RECT& other);
    void MoveToOrigin();
    void Offset(int cx, int cy);
    // Moves each side inwards by cx horizontally and cy vertically.
    void Shrink(int cx, int cy);
};

class UiPoint : public POINT {
public:
    UiPoint();
    UiPoint(int px, int py);
    UiPoint(const POINT& source);
};

class UiSize : public SIZE {
public:
    UiSize();
    UiSize(int w, int h);
    UiSize(const SIZE& source);
};

}  // namespace SkinUI
