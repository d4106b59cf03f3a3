#pragma once
// Stateless drawing functions every control paints with: skin images (nine-grid,
// tiling, fade, per-pixel alpha), colours and shapes, plain and marked-up text.
// Colours are 0xAARRGGBB; text style bits are the DrawTextW flags.
#include <windows.h>
#include "ui_string.h"
#include "ui_rect.h"

namespace SkinUI {

class CWindowManagerUI;

// One loaded skin image: a 32-bit top-down DIB with premultiplied alpha.
struct SkinImage {
    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    UiString resourceType;
    DWORD maskColor = 0;
};

// Loads and decodes one image. With a resource type, name is MAKEINTRESOURCEW(id).
// Returns null when the bytes cannot be found or decoded.
SkinImage* LoadSkinImage(const wchar_t* name, const wchar_t* type, DWORD mask);
// The encoded bytes of an image: a PE resource of the type, else the resource
// archive's item or the resource folder's file, else the name as a path. The
// caller frees them with free(). False when none of these gives bytes.
bool LoadSkinBytes(const wchar_t* name, const wchar_t* type, unsigned char** bytes, DWORD* size);
// Decodes encoded image bytes into a skin image (no mask when mask is 0).
SkinImage* DecodeSkinImage(const unsigned char* bytes, int size, DWORD mask);

// The settings of one image description while it is parsed and drawn.
struct ImageDrawState {
    UiString name;
    UiString resourceType;
    RECT dest = {0, 0, 0, 0};
    RECT source = {0, 0, 0, 0};
    RECT corner = {0, 0, 0, 0};
    DWORD mask = 0;
    BYTE fade = 255;
    bool hole = false;
    bool xtiled = false;
    bool ytiled = false;
    int imageCount = 0;
};

class CRenderKit {
public:
    static void FreeSkinImage(SkinImage* image);
    static void DrawBitmap(HDC hdc, HBITMAP bitmap, const RECT& dest, const RECT& paint, const RECT& source,
                           const RECT& corners, bool alpha, BYTE fade, bool hole, bool xtiled, bool ytiled);
    static bool DrawImageEntry(HDC hdc, CWindowManagerUI* manager, const RECT& item, const RECT& paint,
                               const ImageDrawState& state);
    static void FillGradient(HDC hdc, const RECT& rc, DWORD first, DWORD second, bool vertical, int steps);
    static void StrokeLine(HDC hdc, const RECT& rc, int width, DWORD color, int style = PS_SOLID);
    static void StrokeRect(HDC hdc, const RECT& rc, int width, DWORD color);
    static void StrokeRoundRect(HDC hdc, const RECT& rc, int width, int ellipseWidth, int ellipseHeight, DWORD color);
    static void FillColor(HDC hdc, const RECT& rc, DWORD color);
    static void DrawPlainText(HDC hdc, CWindowManagerUI* manager, RECT& rc, const wchar_t* text, DWORD color,
                              int font, UINT style);
    static void RaiseBlackColor(DWORD& color);
    // A top-down 32-bit DIB section of width x height; bits receives its
    // pixels (null on failure, when the result is null too).
    static HBITMAP CreateTopDownDib(HDC hdc, int width, int height, DWORD** bits);
    static void ClearPixels(DWORD* bits, int stride, const RECT& rc);
    static void RestoreAlpha(DWORD* bits, int stride, const RECT& rc);
    // Blend used when msimg32's AlphaBlend is missing; same arguments. 1 on success.
    static BOOL SoftwareAlphaBlend(HDC dst, int dx, int dy, int dw, int dh, HDC src, int sx, int sy, int sw, int sh,
                                   BLENDFUNCTION blend);
    // Forces the software blend and the band gradient (tests of the fallbacks).
    static void UseFallbacksForTesting(bool on);
};

// Parses an image description plus an optional modifier and draws it.
// False only when the device context or the manager is missing.
bool DrawImageSpec(HDC hdc, CWindowManagerUI* manager, const RECT& item, const RECT& paint, const wchar_t* description,
                   const wchar_t* modifier = nullptr);

// Draws (or with DT_CALCRECT measures) text with the inline markup.
// linkCount: in the capacity of the arrays, out the number of links found.
void DrawMarkupText(HDC hdc, CWindowManagerUI* manager, RECT& rc, const wchar_t* text, DWORD defaultColor,
                    RECT* linkRects, UiString* linkTexts, int& linkCount, UINT style);

inline DWORD MakeArgb(BYTE a, BYTE r, BYTE g, BYTE b) {
    return (DWORD(a) << 24) | (DWORD(r) << 16) | (DWORD(g) << 8) | DWORD(b);
}
inline COLORREF ArgbToColorRef(DWORD argb) {
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Clipping record for one paint; restores the outer clip when it goes.
struct ClipScope {
    RECT rect = {0, 0, 0, 0};
    HDC hdc = nullptr;
    HRGN clipRegion = nullptr;
    HRGN outerRegion = nullptr;

    ClipScope() = default;
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;
    ~ClipScope();
    static void ClipToRect(HDC hdc, const RECT& rc, ClipScope& scope);
    static void ClipToRoundRect(HDC hdc, const RECT& paint, const RECT& item, int ellipseWidth, int ellipseHeight,
                                ClipScope& scope);
    static void RestoreOuterClip(HDC hdc, ClipScope& scope);
    static void ReapplyClip(HDC hdc, ClipScope& scope);
};

void ColorToHsl(DWORD color, float* hue, float* lightness, float* saturation);
void HslToColor(DWORD* color, float hue, float saturation, float lightness);
DWORD ApplyHslShift(DWORD color, short hue, short saturation, short lightness);

}  // namespace SkinUI
