// Bitmap drawing (nine-grid, tiling, alpha), shapes, fills, plain text and
// the pixel helpers of layered painting.
#include "render_kit.h"
#include "paint_manager.h"
#include <algorithm>
#include <objidl.h>
#include <gdiplus.h>

namespace SkinUI {

namespace {

// Function-pointer type matching the AlphaBlend export of msimg32.dll. LookUpMsimg32 resolves it
// at run time, so the library is never a link-time dependency.
typedef BOOL(WINAPI* AlphaBlendProc)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
typedef BOOL(WINAPI* GradientFillProc)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

// Stays null until LookUpMsimg32 finds the export. While it is null, BlendCell falls back to
// SoftwareAlphaBlend.
AlphaBlendProc g_alphaBlend = nullptr;
// Stays null when the export is not found. FillGradient then paints solid bands instead of calling
// it.
GradientFillProc g_gradientFill = nullptr;
// Set before the lookup, so the lookup runs at most once, even when the module is absent and both
// pointers stay null.
bool g_lookedUp = false;
// When set, BlendCell and FillGradient take their software paths even when the msimg32 exports
// were found.
bool g_forceFallbacks = false;

void LookUpMsimg32() {
    if (g_lookedUp) return;
    g_lookedUp = true;
    // GetModuleHandleW only finds a module already loaded in the process; it never loads one. If
    // msimg32.dll is not loaded, every later draw uses the fallbacks.
    HMODULE module = GetModuleHandleW(L"msimg32.dll");
    if (!module) return;
    g_alphaBlend = reinterpret_cast<AlphaBlendProc>(reinterpret_cast<void*>(GetProcAddress(module, "AlphaBlend")));
    g_gradientFill =
        reinterpret_cast<GradientFillProc>(reinterpret_cast<void*>(GetProcAddress(module, "GradientFill")));
}

// Passes its arguments unchanged either to the resolved AlphaBlend or to SoftwareAlphaBlend, so
// callers get one blend entry point whichever path is used.
BOOL BlendCell(HDC dst, int dx, int dy, int dw, int dh, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION bf) {
    if (g_alphaBlend && !g_forceFallbacks) return g_alphaBlend(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, bf);
    return CRenderKit::SoftwareAlphaBlend(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, bf);
}

// IntersectRect reports no overlap for an empty intersection, so rectangles that only share an
// edge count as disjoint.
bool Intersects(const RECT& a, const RECT& b) {
    RECT r;
    return IntersectRect(&r, &a, &b) != FALSE;
}

// Expects lo <= hi. In DrawBitmap hi is never below zero, because each later corner is clamped
// against the room left by the earlier one.
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// Affects every later call in the process, because the flag is a single global.
void CRenderKit::UseFallbacksForTesting(bool on) { g_forceFallbacks = on; }

// Returns a 32-bit DIB whose negative height puts row 0 at the top, so pixel (x, y) is bits[y *
// width + x] with no row padding. Non-positive sizes or failure return null and set *bits to null.
// The caller owns the bitmap and frees it with DeleteObject.
HBITMAP CRenderKit::CreateTopDownDib(HDC hdc, int width, int height, DWORD** bits) {
    if (bits) *bits = nullptr;
    if (width <= 0 || height <= 0) return nullptr;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    HBITMAP bmp = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    // A section without a pixel pointer is dropped, so a returned bitmap always comes with
    // writable bits.
    if (bmp && !p) {
        DeleteObject(bmp);
        bmp = nullptr;
    }
    if (bits) *bits = bmp ? static_cast<DWORD*>(p) : nullptr;
    return bmp;
}

// Deletes the GDI bitmap before the struct itself. Null is ignored, and the struct must come from
// new.
void CRenderKit::FreeSkinImage(SkinImage* image) {
    if (!image) return;
    if (image->bitmap) DeleteObject(image->bitmap);
    delete image;
}

// Stretches the source into one dw×dh DIB and copies the destination area into a second one. It
// then blends the two in memory and copies the result back. It returns 0 for an empty size or when
// a DC or DIB cannot be made.
BOOL CRenderKit::SoftwareAlphaBlend(HDC dst, int dx, int dy, int dw, int dh, HDC src, int sx, int sy, int sw, int sh,
                                    BLENDFUNCTION blend) {
    if (dw <= 0 || dh <= 0) return 0;
    HDC mem = CreateCompatibleDC(dst);
    if (!mem) return 0;
    DWORD* srcBits = nullptr;
    DWORD* dstBits = nullptr;
    HBITMAP srcBmp = CRenderKit::CreateTopDownDib(dst, dw, dh, &srcBits);
    HBITMAP dstBmp = CRenderKit::CreateTopDownDib(dst, dw, dh, &dstBits);
    BOOL ok = 0;
    if (srcBmp && dstBmp) {
        // The same memory DC holds the source DIB first and the destination DIB second. The old
        // bitmap is put back only after the final copy.
        HGDIOBJ old = SelectObject(mem, srcBmp);
        SetStretchBltMode(mem, COLORONCOLOR);
        StretchBlt(mem, 0, 0, dw, dh, src, sx, sy, sw, sh, SRCCOPY);
        SelectObject(mem, dstBmp);
        BitBlt(mem, 0, 0, dw, dh, dst, dx, dy, SRCCOPY);
        // Queued GDI work must land in DIB memory before the CPU reads srcBits and dstBits.
        GdiFlush();
        const unsigned ca = blend.SourceConstantAlpha;
        const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
        for (int i = 0; i < dw * dh; ++i) {
            DWORD s = srcBits[i], d = dstBits[i];
            // Without AC_SRC_ALPHA every source pixel counts as opaque. Only the constant alpha
            // then weakens it.
            unsigned sa = perPixel ? (s >> 24) : 255;
            // Source colours are premultiplied: scale them by the constant
            // alpha only; the destination keeps what the source leaves.
            unsigned keep = 255 - sa * ca / 255;
            // Worked example: sa = 128 and ca = 255 give keep = 255 - 128 = 127.
            DWORD out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                unsigned sc = (s >> shift) & 0xFF;
                unsigned dc = (d >> shift) & 0xFF;
                // The alpha byte blends sa in place of the stored byte, so a source without
                // per-pixel alpha still writes ca plus the kept destination alpha.
                if (shift == 24) sc = sa;
                // Worked example: sc = 200, dc = 100, ca = 255 and keep = 127 give 200 + 100 * 127
                // / 255 = 200 + 49 = 249.
                unsigned v = sc * ca / 255 + dc * keep / 255;
                // A colour byte larger than its own alpha can push the sum past 255. For example
                // 255 + 255 * 127 / 255 = 382 is cut to 255.
                if (v > 255) v = 255;
                out |= DWORD(v) << shift;
            }
            dstBits[i] = out;
        }
        BitBlt(dst, dx, dy, dw, dh, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        ok = 1;
    }
    if (srcBmp) DeleteObject(srcBmp);
    if (dstBmp) DeleteObject(dstBmp);
    DeleteDC(mem);
    return ok;
}

// Draws source as a nine-grid into dest. corners holds the border widths in source pixels. Corner
// and edge cells are drawn only where they meet paint. hole skips the centre, and xtiled/ytiled
// repeat the centre instead of stretching it. alpha or a fade below 255 routes every cell through
// BlendCell.
void CRenderKit::DrawBitmap(HDC hdc, HBITMAP bitmap, const RECT& dest, const RECT& paint, const RECT& source,
                            const RECT& corners, bool alpha, BYTE fade, bool hole, bool xtiled, bool ytiled) {
    // This must run before the first BlendCell call, or the blend would always take the software
    // path.
    LookUpMsimg32();
    if (!hdc || !bitmap) return;
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;

    // Corners wider than the image (or the destination) would give negative
    // centre cells, which StretchBlt draws mirrored: clamp them.
    RECT sc;
    // Worked example: sw = 10 with left and right corners of 6 give sc.left = 6 and sc.right =
    // Clamp(6, 0, 4) = 4, so the centre column is empty.
    sc.left = Clamp(corners.left, 0, sw);
    sc.right = Clamp(corners.right, 0, sw - sc.left);
    sc.top = Clamp(corners.top, 0, sh);
    sc.bottom = Clamp(corners.bottom, 0, sh - sc.top);
    RECT dc;
    // The destination borders shrink again when dest is narrower. With dw = 5 and the numbers
    // above, dc.left = 5 and dc.right = 0. The corner cells then scale source borders of sc size
    // into dc size.
    dc.left = std::min<int>(sc.left, dw);
    dc.right = std::min<int>(sc.right, dw - dc.left);
    dc.top = std::min<int>(sc.top, dh);
    dc.bottom = std::min<int>(sc.bottom, dh - dc.top);

    HDC mem = CreateCompatibleDC(hdc);
    if (!mem) return;
    HGDIOBJ old = SelectObject(mem, bitmap);
    // HALFTONE only changes how StretchBlt scales onto hdc. GDI requires the brush origin to be
    // set again after choosing HALFTONE.
    SetStretchBltMode(hdc, HALFTONE);
    SetBrushOrgEx(hdc, 0, 0, nullptr);

    // A fade below 255 forces the blend path even for a bitmap drawn without alpha.
    const bool useAlpha = alpha || fade != 255;
    // AC_SRC_ALPHA is always set, so on the blend path the bitmap's own alpha channel is read, as
    // premultiplied values, and fade acts as the constant alpha.
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, fade, AC_SRC_ALPHA};
    // Draws one piece of the grid and skips empty pieces. An opaque piece uses BitBlt when no
    // scaling is needed and StretchBlt otherwise.
    auto cell = [&](const RECT& d, const RECT& s) {
        int w = d.right - d.left, h = d.bottom - d.top;
        int w2 = s.right - s.left, h2 = s.bottom - s.top;
        if (w <= 0 || h <= 0 || w2 <= 0 || h2 <= 0) return;
        if (useAlpha)
            BlendCell(hdc, d.left, d.top, w, h, mem, s.left, s.top, w2, h2, bf);
        else if (w == w2 && h == h2)
            BitBlt(hdc, d.left, d.top, w, h, mem, s.left, s.top, SRCCOPY);
        else
            StretchBlt(hdc, d.left, d.top, w, h, mem, s.left, s.top, w2, h2, SRCCOPY);
    };
    // Culls edge and corner pieces that lie outside paint. The centre runs its own overlap test
    // below.
    auto border = [&](const RECT& d, const RECT& s) {
        if (Intersects(d, paint)) cell(d, s);
    };

    const bool noCorners = sc.left == 0 && sc.top == 0 && sc.right == 0 && sc.bottom == 0;
    // Fast path: only the part of dest inside paint is copied, with the source shifted by the same
    // offset. For example, dest (10,10)-(50,50) and paint (30,0)-(100,100) copy (30,10)-(50,50)
    // from source.left + 20, source.top.
    if (!useAlpha && noCorners && dw == sw && dh == sh) {
        RECT r;
        if (IntersectRect(&r, &dest, &paint))
            BitBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, source.left + r.left - dest.left,
                   source.top + r.top - dest.top, SRCCOPY);
    } else {
        // With hole set, the centre is left untouched and only the borders are painted.
        if (!hole) {
            RECT d = {dest.left + dc.left, dest.top + dc.top, dest.right - dc.right, dest.bottom - dc.bottom};
            RECT s = {source.left + sc.left, source.top + sc.top, source.right - sc.right, source.bottom - sc.bottom};
            const int scw = s.right - s.left, sch = s.bottom - s.top;
            if (d.right > d.left && d.bottom > d.top && scw > 0 && sch > 0 && Intersects(d, paint)) {
                if (!xtiled && !ytiled) {
                    cell(d, s);
                } else {
                    // Tiles keep the source size along the tiled axes; the
                    // last tile is cut, never squeezed.
                    const int tw = xtiled ? scw : d.right - d.left;
                    // Worked example: a centre source width of 8 tiled into a width of 20 gives
                    // tiles at offsets 0, 8 and 16, with widths 8, 8 and 4. The last tile reads
                    // only the first 4 source columns.
                    const int th = ytiled ? sch : d.bottom - d.top;
                    for (int y = d.top; y < d.bottom; y += th) {
                        int h = std::min(th, int(d.bottom - y));
                        for (int x = d.left; x < d.right; x += tw) {
                            int w = std::min(tw, int(d.right - x));
                            RECT td = {x, y, x + w, y + h};
                            // An axis that is not tiled keeps the full source span, so along that
                            // axis the tile still stretches to the cell.
                            RECT ts = {s.left, s.top, xtiled ? s.left + w : s.right, ytiled ? s.top + h : s.bottom};
                            cell(td, ts);
                        }
                    }
                }
            }
        }
        // The eight border pieces cover disjoint destination rectangles. Each is drawn only when
        // its destination thickness is positive, and cell skips any that come out empty.
        if (dc.left > 0 && dc.top > 0)
            border({dest.left, dest.top, dest.left + dc.left, dest.top + dc.top},
                   {source.left, source.top, source.left + sc.left, source.top + sc.top});
        if (dc.top > 0)
            border({dest.left + dc.left, dest.top, dest.right - dc.right, dest.top + dc.top},
                   {source.left + sc.left, source.top, source.right - sc.right, source.top + sc.top});
        if (dc.right > 0 && dc.top > 0)
            border({dest.right - dc.right, dest.top, dest.right, dest.top + dc.top},
                   {source.right - sc.right, source.top, source.right, source.top + sc.top});
        if (dc.left > 0)
            border({dest.left, dest.top + dc.top, dest.left + dc.left, dest.bottom - dc.bottom},
                   {source.left, source.top + sc.top, source.left + sc.left, source.bottom - sc.bottom});
        if (dc.right > 0)
            border({dest.right - dc.right, dest.top + dc.top, dest.right, dest.bottom - dc.bottom},
                   {source.right - sc.right, source.top + sc.top, source.right, source.bottom - sc.bottom});
        if (dc.left > 0 && dc.bottom > 0)
            border({dest.left, dest.bottom - dc.bottom, dest.left + dc.left, dest.bottom},
                   {source.left, source.bottom - sc.bottom, source.left + sc.left, source.bottom});
        if (dc.bottom > 0)
            border({dest.left + dc.left, dest.bottom - dc.bottom, dest.right - dc.right, dest.bottom},
                   {source.left + sc.left, source.bottom - sc.bottom, source.right - sc.right, source.bottom});
        if (dc.right > 0 && dc.bottom > 0)
            border({dest.right - dc.right, dest.bottom - dc.bottom, dest.right, dest.bottom},
                   {source.right - sc.right, source.bottom - sc.bottom, source.right, source.bottom});
    }
    // Putting the old bitmap back before DeleteDC leaves the caller's bitmap free of this DC.
    SelectObject(mem, old);
    DeleteDC(mem);
}

// first and second are ARGB values: blue is in the low byte, red in bits 16-23 and alpha in the
// top byte. Their averaged alpha applies to the whole fill. An opaque fill goes straight to hdc,
// and a translucent one is painted into a DIB and blended in.
void CRenderKit::FillGradient(HDC hdc, const RECT& rc, DWORD first, DWORD second, bool vertical, int steps) {
    LookUpMsimg32();
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (!hdc || w <= 0 || h <= 0) return;
    // Worked example: alphas of 255 and 0 give (255 + 0) / 2 = 127, which takes the DIB path. A
    // result of 0 draws nothing.
    const BYTE alpha = BYTE(((first >> 24) + (second >> 24)) / 2);
    if (alpha == 0) return;

    HDC target = hdc;
    RECT area = rc;
    HDC mem = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ oldBmp = nullptr;
    DWORD* bits = nullptr;
    if (alpha < 255) {
        mem = CreateCompatibleDC(hdc);
        bmp = CRenderKit::CreateTopDownDib(hdc, w, h, &bits);
        if (!mem || !bmp) {
            if (bmp) DeleteObject(bmp);
            if (mem) DeleteDC(mem);
            return;
        }
        oldBmp = SelectObject(mem, bmp);
        target = mem;
        // The DIB path paints at the origin of its own surface and is moved to rc only when
        // blended.
        area = {0, 0, w, h};
    }
    if (g_gradientFill && !g_forceFallbacks) {
        TRIVERTEX v[2] = {};
        v[0].x = area.left;
        v[0].y = area.top;
        // COLOR16 carries the 8-bit channel in its high byte. For example 0x12 becomes 0x1200.
        v[0].Red = COLOR16(((first >> 16) & 0xFF) << 8);
        v[0].Green = COLOR16(((first >> 8) & 0xFF) << 8);
        v[0].Blue = COLOR16((first & 0xFF) << 8);
        v[0].Alpha = 0xFF00;
        v[1].x = area.right;
        v[1].y = area.bottom;
        v[1].Red = COLOR16(((second >> 16) & 0xFF) << 8);
        v[1].Green = COLOR16(((second >> 8) & 0xFF) << 8);
        v[1].Blue = COLOR16((second & 0xFF) << 8);
        v[1].Alpha = 0xFF00;
        // One rectangle from vertex 0 at the top-left corner to vertex 1 at the bottom-right
        // corner.
        GRADIENT_RECT gr = {0, 1};
        g_gradientFill(target, v, 2, &gr, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
    } else {
        // steps picks a power-of-two band count: 20 gives shift 4 and 16 bands, steps of 3 or less
        // give 2 bands, and 64 or more give 64.
        int shift = 1;
        if (steps >= 64) shift = 6;
        else if (steps >= 32) shift = 5;
        else if (steps >= 16) shift = 4;
        else if (steps > 7) shift = 3;
        else if (steps > 3) shift = 2;
        const int lines = 1 << shift;
        const int size = vertical ? h : w;
        for (int i = 0; i < lines; ++i) {
            auto mix = [&](int s) {
                int a = (first >> s) & 0xFF, b = (second >> s) & 0xFF;
                // Band i weights first by i/lines and second by (lines - i)/lines. Band 0 is pure
                // second, and the last band never reaches pure first.
                return (a * i + b * (lines - i)) >> shift;
            };
            COLORREF c = RGB(mix(16), mix(8), mix(0));
            // Worked example: size = 10 with 4 bands gives edges at 0, 2, 5, 7 and 10. When size
            // is smaller than lines, some bands are empty and skipped.
            int from = (i * size) >> shift, to = ((i + 1) * size) >> shift;
            if (to <= from) continue;
            RECT band;
            // Bands are laid out from the bottom or right end, so band 0, the second colour, sits
            // at the bottom or right.
            if (vertical)
                band = {area.left, area.bottom - to, area.right, area.bottom - from};
            else
                band = {area.right - to, area.top, area.right - from, area.bottom};
            HBRUSH brush = CreateSolidBrush(c);
            FillRect(target, &band, brush);
            DeleteObject(brush);
        }
    }
    if (mem) {
        // GDI leaves alpha 0 behind; the blend below reads per-pixel alpha,
        // so the working surface must be opaque before the constant alpha.
        GdiFlush();
        // Each DIB pixel becomes fully opaque, so the per-pixel alpha read by the blend is 255 and
        // only the averaged alpha fades the fill.
        for (int i = 0; i < w * h; ++i) bits[i] |= 0xFF000000;
        BLENDFUNCTION bf = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
        BlendCell(hdc, rc.left, rc.top, w, h, mem, 0, 0, w, h, bf);
        SelectObject(mem, oldBmp);
        DeleteObject(bmp);
        DeleteDC(mem);
    }
}

void CRenderKit::StrokeLine(HDC hdc, const RECT& rc, int width, DWORD color, int style) {
    // The pen width is taken from the POINT's x member. style is passed through as the pen style.
    LOGPEN lp = {UINT(style), {width, 0}, ArgbToColorRef(color)};
    HPEN pen = CreatePenIndirect(&lp);
    HGDIOBJ old = SelectObject(hdc, pen);
    // rc gives the two end points of the line, not a box. The line runs from the top-left point
    // towards the bottom-right point, and the current position of hdc is left at the end point.
    MoveToEx(hdc, rc.left, rc.top, nullptr);
    LineTo(hdc, rc.right, rc.bottom);
    SelectObject(hdc, old);
    DeleteObject(pen);
}

void CRenderKit::StrokeRect(HDC hdc, const RECT& rc, int width, DWORD color) {
    // PS_INSIDEFRAME keeps the whole stroke inside rc whatever its width.
    HPEN pen = CreatePen(PS_SOLID | PS_INSIDEFRAME, width, ArgbToColorRef(color));
    HGDIOBJ old = SelectObject(hdc, pen);
    // The null brush keeps Rectangle from filling the interior. The original brush is selected
    // again before return.
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, rc.left, rc.top, rc.right, rc.bottom);
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, old);
    DeleteObject(pen);
}

void CRenderKit::StrokeRoundRect(HDC hdc, const RECT& rc, int width, int ellipseWidth, int ellipseHeight,
                                 DWORD color) {
    // Same pen and brush setup as StrokeRect. The ellipse sizes set how round the corners are.
    HPEN pen = CreatePen(PS_SOLID | PS_INSIDEFRAME, width, ArgbToColorRef(color));
    HGDIOBJ old = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    RoundRect(hdc, rc.left, rc.top, rc.right, rc.bottom, ellipseWidth, ellipseHeight);
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, old);
    DeleteObject(pen);
}

void CRenderKit::FillColor(HDC hdc, const RECT& rc, DWORD color) {
    // Any colour with an alpha byte of 0 is skipped, including every value below 0x01000000.
    if (color < 0x01000000 || !hdc) return;
    Gdiplus::Graphics graphics(hdc);
    // GDI+ reads color as ARGB, so the fill honours its alpha, unlike the GDI fills.
    Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
    graphics.FillRectangle(&brush, INT(rc.left), INT(rc.top), INT(rc.right - rc.left), INT(rc.bottom - rc.top));
}

// Uses GDI+ text when the manager paints layered or is in GDI+ text mode, and DrawTextW otherwise.
// With DT_CALCRECT, the GDI+ path measures instead of drawing and resizes rc. The supported DT_
// flags map to their StringFormat equivalents.
void CRenderKit::DrawPlainText(HDC hdc, CWindowManagerUI* manager, RECT& rc, const wchar_t* text, DWORD color,
                               int font, UINT style) {
    if (!text || !manager || !hdc) return;
    if (manager->IsLayeredPainting() || manager->IsGdiplusTextMode()) {
        Gdiplus::Graphics graphics(hdc);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        Gdiplus::Font gfont(hdc, manager->FontAt(font));
        Gdiplus::RectF layout(Gdiplus::REAL(rc.left), Gdiplus::REAL(rc.top), Gdiplus::REAL(rc.right - rc.left),
                              Gdiplus::REAL(rc.bottom - rc.top));
        // The brush alpha is fixed at 0xFE, whatever alpha color carries.
        Gdiplus::SolidBrush brush(Gdiplus::Color(0xFE, GetRValue(ArgbToColorRef(color)),
                                                 GetGValue(ArgbToColorRef(color)), GetBValue(ArgbToColorRef(color))));
        // The shared generic format is cloned before it is changed. The clone is deleted before
        // return.
        Gdiplus::StringFormat* format = Gdiplus::StringFormat::GenericTypographic()->Clone();
        if (style & DT_END_ELLIPSIS) format->SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
        INT flags = 0;
        if (style & DT_NOCLIP) flags |= Gdiplus::StringFormatFlagsNoClip;
        if (style & DT_SINGLELINE) flags |= Gdiplus::StringFormatFlagsNoWrap;
        // SetFormatFlags replaces the clone's flags, so only the flags collected here apply.
        format->SetFormatFlags(flags);
        // DT_CENTER wins over DT_RIGHT when both are set, and DT_VCENTER wins over DT_BOTTOM.
        format->SetAlignment((style & DT_CENTER)  ? Gdiplus::StringAlignmentCenter
                             : (style & DT_RIGHT) ? Gdiplus::StringAlignmentFar
                                                  : Gdiplus::StringAlignmentNear);
        format->SetLineAlignment((style & DT_VCENTER)  ? Gdiplus::StringAlignmentCenter
                                 : (style & DT_BOTTOM) ? Gdiplus::StringAlignmentFar
                                                       : Gdiplus::StringAlignmentNear);
        if (style & DT_CALCRECT) {
            Gdiplus::RectF bounds;
            graphics.MeasureString(text, -1, &gfont, layout, format, &bounds);
            // LONG truncates the measured size, and +1 keeps the fractional part covered. For
            // example, a width of 37.4 gives 38.
            rc.right = rc.left + LONG(bounds.Width) + 1;
            rc.bottom = rc.top + LONG(bounds.Height) + 1;
        } else {
            graphics.DrawString(text, -1, &gfont, layout, format, &brush);
        }
        delete format;
        return;
    }
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, ArgbToColorRef(color));
    HGDIOBJ old = SelectObject(hdc, manager->FontAt(font));
    // DT_NOPREFIX is always added, so an ampersand is drawn as itself rather than underlining the
    // next character.
    DrawTextW(hdc, text, -1, &rc, style | DT_NOPREFIX);
    SelectObject(hdc, old);
}

void CRenderKit::RaiseBlackColor(DWORD& color) {
    // Pure black becomes the lowest non-zero value, and alpha is kept. RestoreAlpha only marks
    // pixels opaque when their colour bits are non-zero, so black drawn with this colour is not
    // mistaken for empty.
    if ((color & 0x00FFFFFF) == 0) color = (color & 0xFF000000) | 1;
}

// rc is in pixel coordinates and stride counts DWORDs per row. There is no bounds check, so rc
// must lie inside the buffer.
void CRenderKit::ClearPixels(DWORD* bits, int stride, const RECT& rc) {
    if (!bits) return;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) bits[y * stride + x] = 0;
}

void CRenderKit::RestoreAlpha(DWORD* bits, int stride, const RECT& rc) {
    if (!bits) return;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) {
            DWORD& p = bits[y * stride + x];
            // A pixel with colour but alpha 0 gets alpha 255. A pixel that is all zero stays
            // transparent.
            if ((p & 0xFF000000) == 0 && (p & 0x00FFFFFF) != 0) p |= 0xFF000000;
        }
}

// Clipping.

ClipScope::~ClipScope() {
    // SelectClipRgn selects a copy of the region, so the saved regions can be deleted right after
    // they are restored.
    if (hdc && outerRegion) SelectClipRgn(hdc, outerRegion);
    if (outerRegion) DeleteObject(outerRegion);
    if (clipRegion) DeleteObject(clipRegion);
}

// Only the bounding box of the current clip is saved, as a rectangle. The new clip is the
// intersection of the existing clip with rc.
void ClipScope::ClipToRect(HDC dc, const RECT& rc, ClipScope& scope) {
    RECT box = {};
    GetClipBox(dc, &box);
    scope.outerRegion = CreateRectRgnIndirect(&box);
    scope.clipRegion = CreateRectRgnIndirect(&rc);
    ExtSelectClipRgn(dc, scope.clipRegion, RGN_AND);
    scope.hdc = dc;
    scope.rect = rc;
}

void ClipScope::ClipToRoundRect(HDC dc, const RECT& paint, const RECT& item, int ew, int eh, ClipScope& scope) {
    RECT box = {};
    GetClipBox(dc, &box);
    scope.outerRegion = CreateRectRgnIndirect(&box);
    scope.clipRegion = CreateRectRgnIndirect(&paint);
    // Adding 1 to right and bottom widens the rounded region by one pixel on those sides. The
    // temporary region is deleted once it has been combined.
    HRGN round = CreateRoundRectRgn(item.left, item.top, item.right + 1, item.bottom + 1, ew, eh);
    CombineRgn(scope.clipRegion, scope.clipRegion, round, RGN_AND);
    DeleteObject(round);
    ExtSelectClipRgn(dc, scope.clipRegion, RGN_AND);
    scope.hdc = dc;
    scope.rect = paint;
}

// Selects the saved outer clip while the scope is still alive, for example to paint outside rc.
void ClipScope::RestoreOuterClip(HDC dc, ClipScope& scope) {
    if (scope.outerRegion) SelectClipRgn(dc, scope.outerRegion);
}

// Selecting clipRegion again replaces the whole clip with that region; it does not intersect it
// with the current clip.
void ClipScope::ReapplyClip(HDC dc, ClipScope& scope) {
    if (scope.clipRegion) SelectClipRgn(dc, scope.clipRegion);
}

// Colours.

void ColorToHsl(DWORD color, float* hue, float* lightness, float* saturation) {
    // Red comes from the low byte, as in a COLORREF. Results are written out as hue, lightness and
    // saturation, with hue in degrees from 0 up to 360.
    float r = float(color & 0xFF) / 255.0f;
    float g = float((color >> 8) & 0xFF) / 255.0f;
    float b = float((color >> 16) & 0xFF) / 255.0f;
    float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    float l = (mx + mn) / 2.0f, h = 0, s = 0;
    if (mx != mn) {
        float d = mx - mn;
        float sixth;
        // Worked example: pure green (0,1,0) has its minimum in red, so sixth = 3 - 1 = 2 and the
        // hue is 120. Pure red reaches sixth = 6, which wraps to 0.
        if (mn == r) sixth = 3.0f - (g - b) / d;
        else if (mn == g) sixth = 5.0f - (b - r) / d;
        else sixth = 1.0f - (r - g) / d;
        if (sixth >= 6.0f) sixth -= 6.0f;
        h = sixth * 60.0f;
        s = (2.0f * l <= 1.0f) ? d / (mx + mn) : d / (2.0f - mx - mn);
    }
    *hue = h;
    *lightness = l;
    *saturation = s;
}

// The parameters come in hue, saturation, lightness order, which differs from the order ColorToHsl
// writes them. The alpha byte of *color is kept, and red goes to the low byte.
void HslToColor(DWORD* color, float hue, float saturation, float lightness) {
    float q = (2.0f * lightness < 1.0f) ? lightness * (1.0f + saturation)
                                        : lightness + saturation - lightness * saturation;
    float p = 2.0f * lightness - q;
    float hh = hue / 360.0f;
    // Red, green and blue sample the hue a third of a turn apart. Each offset is wrapped back into
    // 0..1 below.
    float ts[3] = {hh + 0.33333334f, hh, hh - 0.33333334f};
    DWORD out = *color & 0xFF000000;
    for (int i = 0; i < 3; ++i) {
        float t = ts[i];
        if (t < 0) t += 1.0f;
        if (t > 1) t -= 1.0f;
        float v;
        if (6.0f * t < 1.0f) v = p + (q - p) * 6.0f * t;
        else if (2.0f * t < 1.0f) v = q;
        else if (3.0f * t < 2.0f) v = p + (q - p) * (0.6666667f - t) * 6.0f;
        else v = p;
        // Truncates and then clamps, so 0.5 gives 127 and values outside 0..1 become 0 or 255.
        int c = int(v * 255.0f);
        out |= DWORD(Clamp(c, 0, 255)) << (8 * i);
    }
    *color = out;
}

DWORD ApplyHslShift(DWORD color, short hue, short saturation, short lightness) {
    // 180, 100 and 100 are the neutral settings: a hue offset of zero and 100% saturation and
    // lightness.
    if (hue == 180 && saturation == 100 && lightness == 100) return color;
    float h, l, s;
    ColorToHsl(color, &h, &l, &s);
    // Worked example: hue = 200 turns the colour by +20 degrees. A result at or below zero is
    // moved up by 360.
    h += float(hue - 180);
    if (h <= 0) h += 360.0f;
    // saturation and lightness act as percentages. A value of 50 halves the component, and values
    // above 100 can push it past 1, where HslToColor clamps each channel.
    s = s * saturation / 100.0f;
    l = l * lightness / 100.0f;
    DWORD out = color;
    HslToColor(&out, h, s, l);
    return out;
}

}  // namespace SkinUI
