// Image descriptions: "name" alone, or key='value' pairs (file, res, restype,
// dest, source, corner, mask, fade, hole, xtiled, ytiled), drawn through the
// window's image cache.
#include "render_kit.h"
#include "paint_manager.h"
#include "control_ui.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

namespace {

// NUL is excluded, so skip loops always stop at the end of the string. Every other control
// character counts as a space.
bool IsSpace(wchar_t c) { return c != 0 && c <= 32; }

void DrawState(HDC hdc, CWindowManagerUI* manager, const RECT& item, const RECT& paint, const ImageDrawState& state) {
    CRenderKit::DrawImageEntry(hdc, manager, item, paint, state);
}

// Reads space-separated key='value' pairs into state. Any malformed pair makes the parser return,
// keeping whatever was read so far.
void ParseDescription(HDC hdc, CWindowManagerUI* manager, const RECT& item, const RECT& paint, const wchar_t* text,
                      ImageDrawState& state) {
    // The image count is reset on every call, so the description and the modifier each count their
    // own images.
    state.imageCount = 0;
    const wchar_t* p = text;
    UiString key, value;
    while (p && *p) {
        while (IsSpace(*p)) ++p;
        if (!*p) break;
        const wchar_t* k = p;
        while (*p && *p != L'=' && !IsSpace(*p)) ++p;
        key.Assign(k, int(p - k));
        while (IsSpace(*p)) ++p;
        // Text without an equals sign after the key stops parsing. A plain image name therefore
        // never touches state.name.
        if (*p != L'=') return;
        ++p;
        while (IsSpace(*p)) ++p;
        if (*p != L'\'') return;
        ++p;
        const wchar_t* v = p;
        while (*p && *p != L'\'') ++p;
        if (*p != L'\'') return;
        value.Assign(v, int(p - v));
        ++p;
        // Pairs with an empty value are skipped.
        if (!value.IsEmpty()) {
            if (key == L"file" || key == L"res") {
                // When another image was already started, it is drawn before its name is replaced.
                // One description can therefore draw several images in turn.
                if (state.imageCount > 0) DrawState(hdc, manager, item, paint, state);
                state.name = value;
                // res does not bump the count by itself. The following restype key is what counts
                // the image.
                if (key == L"file") ++state.imageCount;
            } else if (key == L"restype") {
                if (state.imageCount > 0) DrawState(hdc, manager, item, paint, state);
                state.resourceType = value;
                ++state.imageCount;
            } else if (key == L"dest") {
                // The rectangle is read relative to the item, and only its right and bottom edges
                // are clipped to the item. For example, item (100,50,300,150) and r {10,5,250,40}
                // give (110,55,300,90), because the right edge 350 is cut to 300.
                RECT r = ParseRectValue(value);
                state.dest.left = item.left + r.left;
                state.dest.top = item.top + r.top;
                state.dest.right = item.left + r.right;
                if (state.dest.right > item.right) state.dest.right = item.right;
                state.dest.bottom = item.top + r.bottom;
                if (state.dest.bottom > item.bottom) state.dest.bottom = item.bottom;
            } else if (key == L"source") {
                state.source = ParseRectValue(value);
            } else if (key == L"corner") {
                state.corner = ParseRectValue(value);
            } else if (key == L"mask") {
                const wchar_t* m = value.GetData();
                // A leading '#' is optional, and the rest is read as hexadecimal.
                if (*m == L'#') ++m;
                state.mask = DWORD(wcstoul(m, nullptr, 16));
            } else if (key == L"fade") {
                // The value is cast to BYTE, so numbers above 255 wrap around.
                state.fade = BYTE(wcstol(value, nullptr, 10));
            } else if (key == L"hole") {
                state.hole = value == L"true";
            } else if (key == L"xtiled") {
                state.xtiled = value == L"true";
            } else if (key == L"ytiled") {
                state.ytiled = value == L"true";
            }
        }
        // Pairs must be separated by exactly one space. Any other character, including the end of
        // the text, ends parsing.
        if (*p != L' ') return;
    }
}

}  // namespace

// Returns false when there is no name, no manager or no loadable image. Returns true when the
// image is skipped because it lies outside the item or paint area.
bool CRenderKit::DrawImageEntry(HDC hdc, CWindowManagerUI* manager, const RECT& item, const RECT& paint,
                                const ImageDrawState& state) {
    if (state.name.IsEmpty() || !manager) return false;
    SkinImage* image = manager->ObtainImage(state.name, state.resourceType.IsEmpty() ? nullptr : state.resourceType.GetData(),
                                            state.mask);
    if (!image) return false;
    RECT source = state.source;
    // An all-zero source rectangle means the whole image is used.
    if (source.left == 0 && source.top == 0 && source.right == 0 && source.bottom == 0) {
        source.right = image->width;
        source.bottom = image->height;
    }
    // The source is clamped so it never reads past the bitmap's edges.
    if (source.right > image->width) source.right = image->width;
    if (source.bottom > image->height) source.bottom = image->height;
    RECT r;
    // Drawing is skipped unless the destination overlaps both the item and the area being painted.
    if (!IntersectRect(&r, &state.dest, &item)) return true;
    if (!IntersectRect(&r, &state.dest, &paint)) return true;
    DrawBitmap(hdc, image->bitmap, state.dest, paint, source, state.corner,
               manager->IsLayeredPainting() || image->hasAlpha, state.fade, state.hole, state.xtiled, state.ytiled);
    return true;
}

// Returns false only for a missing DC or manager. A failed image load still returns true.
bool DrawImageSpec(HDC hdc, CWindowManagerUI* manager, const RECT& item, const RECT& paint, const wchar_t* description,
                   const wchar_t* modifier) {
    if (!hdc || !manager) return false;
    ImageDrawState state;
    // The name starts as the whole description, so a plain image name draws without any parsing. A
    // file or res key later replaces it.
    state.name = description;
    // The destination defaults to the whole item.
    state.dest = item;
    ParseDescription(hdc, manager, item, paint, description, state);
    // The modifier is parsed after the description, so its keys override the description's keys.
    ParseDescription(hdc, manager, item, paint, modifier, state);
    // The last image started, or the plain name, is drawn here. Earlier images were drawn during
    // parsing.
    CRenderKit::DrawImageEntry(hdc, manager, item, paint, state);
    return true;
}

}  // namespace SkinUI
