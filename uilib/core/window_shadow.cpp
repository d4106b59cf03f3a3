// The shadow window: a layered, click-through pop-up owned by the window it
// shadows. The shadowed window is subclassed once, so that its moves, sizes,
// shows and hides move the shadow along.
#include "window_shadow.h"
#include "paint_manager.h"
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace SkinUI {

namespace {

const wchar_t kShadowClass[] = L"LomexShadowWnd";

std::map<HWND, CShadowUI*>& ShadowTable() {
    static std::map<HWND, CShadowUI*> table;
    return table;
}

}  // namespace

CShadowUI::CShadowUI() {}

CShadowUI::~CShadowUI() {
    // A manager that goes before its window must not leave the window's
    // procedure pointing at a freed shadow.
    if (m_hParent && m_oldParentProc && IsWindow(m_hParent)) {
        auto it = ShadowTable().find(m_hParent);
        if (it != ShadowTable().end() && it->second == this) {
            ShadowTable().erase(it);
            if (GetWindowLongPtrW(m_hParent, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CShadowUI::ParentProc))
                SetWindowLongPtrW(m_hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldParentProc));
        }
    }
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

bool CShadowUI::RegisterShadowClass(HINSTANCE instance) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kShadowClass;
    return RegisterClassExW(&wc) != 0;
}

void CShadowUI::RedrawIfShown() {
    if (m_hWnd && (m_state & 2) && m_hParent) UpdateShadow(m_hParent);
}

bool CShadowUI::SetShadowSize(int size) {
    if (size < -20 || size > 20) return false;
    m_size = static_cast<signed char>(size);
    RedrawIfShown();
    return true;
}

bool CShadowUI::SetShadowSharpness(unsigned int sharpness) {
    if (sharpness > 20) return false;
    m_sharpness = BYTE(sharpness);
    RedrawIfShown();
    return true;
}

bool CShadowUI::SetShadowDarkness(unsigned int darkness) {
    if (darkness > 255) return false;
    m_darkness = BYTE(darkness);
    RedrawIfShown();
    return true;
}

bool CShadowUI::SetShadowPosition(int x, int y) {
    if (x < -20 || x > 20 || y < -20 || y > 20) return false;
    m_offsetX = static_cast<signed char>(x);
    m_offsetY = static_cast<signed char>(y);
    RedrawIfShown();
    return true;
}

bool CShadowUI::SetShadowColor(DWORD color) {
    // Pixels are stored 0x00RRGGBB; the layout writes #AARRGGBB.
    m_color = color & 0x00FFFFFF;
    RedrawIfShown();
    return true;
}

bool CShadowUI::SetShadowImage(const wchar_t* image) {
    if (!image) return false;
    m_image = image;
    m_bImageMode = true;
    RedrawIfShown();
    return true;
}

bool CShadowUI::SetShadowImageCorner(int left, int top, int right, int bottom) {
    if (left < 0 || top < 0 || right < 0 || bottom < 0) return false;
    m_corner = UiRect(left, top, right, bottom);
    RedrawIfShown();
    return true;
}

void CShadowUI::CreateShadow(CWindowManagerUI* manager) {
    if (!m_bShowShadow || !manager) return;
    HWND parent = manager->GetWindowHandle();
    if (!parent || !IsWindow(parent)) return;
    // A window gets one shadow: a second tree attached to the same window
    // must not subclass it again (the saved procedure would then be our own
    // and every message would call it for ever). The subclassing is what
    // counts, not the shadow window, which may have failed to appear.
    if (m_oldParentProc && m_hParent == parent) return;
    LONG parentStyle = GetWindowLongW(parent, GWL_STYLE);
    HWND shadow = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClass, nullptr,
                                  WS_POPUPWINDOW | (parentStyle & WS_DLGFRAME), CW_USEDEFAULT, 0, 0, 0, parent,
                                  nullptr, CWindowManagerUI::ModuleInstance(), nullptr);
    // Without its window (class not registered) there is nothing to move
    // along: the parent keeps its own procedure.
    if (!shadow) return;
    m_pManager = manager;
    m_hParent = parent;
    m_hWnd = shadow;
    ShadowTable()[parent] = this;
    if (!(parentStyle & WS_VISIBLE)) {
        m_state = 1;
    } else if (parentStyle & (WS_MINIMIZE | WS_MAXIMIZE)) {
        m_state = 5;
    } else {
        m_state = 5;
        ShowDrawn(parent);
    }
    m_oldParentProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CShadowUI::ParentProc)));
}

POINT CShadowUI::ShadowOrigin(const RECT& wr) const {
    POINT pt;
    if (m_bImageMode) {
        pt.x = wr.left - m_corner.left;
        pt.y = wr.top - m_corner.top;
    } else {
        pt.x = wr.left + m_offsetX - m_size;
        pt.y = wr.top + m_offsetY - m_size;
    }
    return pt;
}

void CShadowUI::ShowDrawn(HWND parent) {
    m_bUpdatePending = false;
    if (!UpdateShadow(parent)) return;
    ::ShowWindow(m_hWnd, SW_SHOWNA);
    m_state |= 2;
}

bool CShadowUI::UpdateShadow(HWND parent) {
    if (!m_hWnd) return false;
    RECT wr;
    GetWindowRect(parent, &wr);
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    int bw = m_bImageMode ? w + m_corner.left + m_corner.right : w + 2 * m_size;
    int bh = m_bImageMode ? h + m_corner.top + m_corner.bottom : h + 2 * m_size;
    if (bw <= 0 || bh <= 0) return false;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = bw;
    bmi.bmiHeader.biHeight = bh;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    bmi.bmiHeader.biSizeImage = bw * bh * 4;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) return false;
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    bool ok = true;
    if (m_bImageMode) {
        SkinImage* image = m_pManager ? m_pManager->ObtainImage(m_image) : nullptr;
        if (image) {
            RECT all = {0, 0, bw, bh};
            RECT src = {0, 0, image->width, image->height};
            CRenderKit::DrawBitmap(mem, image->bitmap, all, all, src, m_corner, true, 255, true, false, false);
        } else {
            ok = false;
        }
    } else {
        ZeroMemory(bits, bw * bh * 4);
        ComputeShadow(static_cast<DWORD*>(bits), bw, bh, parent);
    }
    if (ok) {
        POINT pos = ShadowOrigin(wr);
        MoveWindow(m_hWnd, pos.x, pos.y, bw, bh, FALSE);
        SIZE size = {bw, bh};
        POINT zero = {0, 0};
        BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(m_hWnd, nullptr, &pos, &size, mem, &zero, 0, &bf, ULW_ALPHA);
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    return ok;
}

namespace {

// One row of an outline: the first and last x inside it. An empty row keeps
// its left far right and its right far left, so that taking the largest left
// and the smallest right of neighbouring rows (the erosion) stays empty.
struct RowSpan {
    int left;
    int right;
    bool Empty() const { return left > right; }
    bool Covers(int x) const { return x >= left && x <= right; }
};
const RowSpan kEmptySpan = {1 << 28, -(1 << 28)};

// The window's outline row by row, in window coordinates, from its region.
// A window without region counts as its whole rectangle; a window whose
// region is empty shows nothing and so casts nothing.
std::vector<RowSpan> WindowOutline(HWND window, int width, int height) {
    std::vector<RowSpan> rows(size_t(height), RowSpan{0, width - 1});
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (!region) return rows;
    int kind = GetWindowRgn(window, region);
    if (kind == NULLREGION || kind == SIMPLEREGION || kind == COMPLEXREGION) {
        rows.assign(size_t(height), kEmptySpan);
        DWORD bytes = kind == NULLREGION ? 0 : GetRegionData(region, 0, nullptr);
        std::vector<BYTE> buffer(bytes);
        RGNDATA* data = reinterpret_cast<RGNDATA*>(buffer.data());
        if (bytes && GetRegionData(region, bytes, data) == bytes) {
            const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
            for (DWORD i = 0; i < data->rdh.nCount; ++i) {
                const RECT& rc = rects[i];
                const int left = std::max<int>(rc.left, 0), right = std::min<int>(rc.right, width) - 1;
                if (left > right) continue;
                for (int y = std::max<int>(rc.top, 0); y < std::min<int>(rc.bottom, height); ++y) {
                    rows[size_t(y)].left = std::min(rows[size_t(y)].left, left);
                    rows[size_t(y)].right = std::max(rows[size_t(y)].right, right);
                }
            }
        }
    }
    DeleteObject(region);
    return rows;
}

}  // namespace

// The shadow follows the window's outline (its region): full darkness inside
// the outline, fading over the sharpness band around it, stamped from a
// round kernel on every edge pixel; the pixels under the window itself stay
// clear. The bitmap is bottom-up.
void CShadowUI::ComputeShadow(DWORD* bits, int bw, int bh, HWND parent) {
    RECT wr;
    GetWindowRect(parent, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    if (w <= 0 || h <= 0) return;
    const int s = m_size;
    const std::vector<RowSpan> outline = WindowOutline(parent, w, h);

    // The outline moved into the bitmap (shifted by the size), one row per
    // bitmap row: a positive size leaves empty rows above and below.
    std::vector<RowSpan> spans(size_t(bh), kEmptySpan);
    for (int y = 0; y < h; ++y) {
        const int row = y + s;
        if (row < 0 || row >= bh || outline[size_t(y)].Empty()) continue;
        spans[size_t(row)] = RowSpan{outline[size_t(y)].left + s, outline[size_t(y)].right + s};
    }
    // A sharp edge wider than the shadow would spill beyond it: the outline
    // shrinks by the difference first.
    for (int pass = 0; pass < int(m_sharpness) - s && pass < bh; ++pass) {
        std::vector<RowSpan> eroded(spans.size(), kEmptySpan);
        for (int row = 0; row < bh; ++row) {
            RowSpan a = row > 0 ? spans[size_t(row - 1)] : kEmptySpan;
            RowSpan b = spans[size_t(row)];
            RowSpan c = row + 1 < bh ? spans[size_t(row + 1)] : kEmptySpan;
            RowSpan next = {std::max({a.left, b.left, c.left}) + 1, std::min({a.right, b.right, c.right}) - 1};
            if (!next.Empty()) eroded[size_t(row)] = next;
        }
        spans.swap(eroded);
    }

    auto pixel = [&](unsigned alpha) {
        unsigned red = ((m_color >> 16) & 0xFF) * alpha / 255;
        unsigned green = ((m_color >> 8) & 0xFF) * alpha / 255;
        unsigned blue = (m_color & 0xFF) * alpha / 255;
        return DWORD((alpha << 24) | (red << 16) | (green << 8) | blue);
    };
    // The kernel: full darkness up to e from its centre, then fading to
    // nothing at the radius.
    const int r = std::max<int>(s, m_sharpness);
    const int side = 2 * r + 1;
    const double e = m_sharpness < s ? double(s - m_sharpness) : 0.0;
    std::vector<DWORD> kernel(size_t(side) * side, 0);
    for (int ky = 0; ky < side; ++ky) {
        for (int kx = 0; kx < side; ++kx) {
            const double d = std::sqrt(double((kx - r) * (kx - r) + (ky - r) * (ky - r)));
            unsigned alpha = 0;
            if (d < e) {
                alpha = m_darkness;
            } else if (d <= r) {
                const double a = (1.0 - (d - e) / (m_sharpness + 1)) * m_darkness;
                alpha = a > 0 ? unsigned(a) : 0;
            }
            kernel[size_t(ky) * side + kx] = alpha ? pixel(alpha) : 0;
        }
    }
    auto at = [&](int x, int y) -> DWORD& { return bits[size_t(bh - 1 - y) * bw + x]; };
    auto stamp = [&](int cx, int cy) {
        for (int ky = 0; ky < side; ++ky) {
            const int y = cy - r + ky;
            if (y < 0 || y >= bh) continue;
            for (int kx = 0; kx < side; ++kx) {
                const int x = cx - r + kx;
                if (x < 0 || x >= bw) continue;
                DWORD& target = at(x, y);
                const DWORD value = kernel[size_t(ky) * side + kx];
                if (value > target) target = value;
            }
        }
    };

    const DWORD full = pixel(m_darkness);
    for (int row = 0; row < bh; ++row) {
        const RowSpan& span = spans[size_t(row)];
        if (span.Empty()) continue;
        const RowSpan above = row > 0 ? spans[size_t(row - 1)] : kEmptySpan;
        const RowSpan below = row + 1 < bh ? spans[size_t(row + 1)] : kEmptySpan;
        for (int x = std::max(span.left, 0); x <= std::min(span.right, bw - 1); ++x) {
            at(x, row) = full;
        }
        // Edge pixels: the ends of the row, and wherever the rows above or
        // below do not reach (the top and bottom rows, and every step).
        for (int x = span.left; x <= span.right; ++x) {
            if (x == span.left || x == span.right || !above.Covers(x) || !below.Covers(x)) stamp(x, row);
        }
    }

    // Nothing under the window itself: it covers that part of the screen.
    const int dx = s - m_offsetX, dy = s - m_offsetY;
    for (int y = 0; y < h; ++y) {
        const RowSpan& span = outline[size_t(y)];
        const int row = y + dy;
        if (span.Empty() || row < 0 || row >= bh) continue;
        for (int x = std::max(span.left + dx, 0); x <= std::min(span.right + dx, bw - 1); ++x) at(x, row) = 0;
    }
}

LRESULT CALLBACK CShadowUI::ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = ShadowTable().find(window);
    if (it == ShadowTable().end()) return DefWindowProcW(window, message, wParam, lParam);
    CShadowUI* self = it->second;
    WNDPROC oldProc = self->m_oldParentProc;
    switch (message) {
    case WM_DESTROY:
        if (self->m_hWnd) DestroyWindow(self->m_hWnd);
        self->m_hWnd = nullptr;
        break;
    case WM_MOVE:
        if (self->m_hWnd && (self->m_state & 2)) {
            RECT wr;
            GetWindowRect(window, &wr);
            POINT pos = self->ShadowOrigin(wr);
            SetWindowPos(self->m_hWnd, nullptr, pos.x, pos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case WM_SIZE:
        if (self->m_state & 1) {
            if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED) {
                ::ShowWindow(self->m_hWnd, SW_HIDE);
                self->m_state &= ~2;
            } else if (self->m_state & 4) {
                WORD cx = LOWORD(lParam), cy = HIWORD(lParam);
                if (!(self->m_state & 2))
                    self->ShowDrawn(window);
                else if (cx <= self->m_lastWidth && cy <= self->m_lastHeight)
                    self->UpdateShadow(window);
                else
                    self->m_bUpdatePending = true;
            }
            self->m_lastWidth = LOWORD(lParam);
            self->m_lastHeight = HIWORD(lParam);
        }
        break;
    case WM_PAINT:
        if (self->m_bUpdatePending) {
            self->m_bUpdatePending = false;
            self->UpdateShadow(window);
        }
        break;
    case WM_SHOWWINDOW:
        if (self->m_state & 1) {
            if (wParam) {
                if (!(self->m_state & 4)) {
                    self->m_state |= 4;
                    self->ShowDrawn(window);
                }
            } else {
                ::ShowWindow(self->m_hWnd, SW_HIDE);
                self->m_state &= ~6;
            }
        }
        break;
    case WM_EXITSIZEMOVE:
        if (self->m_state & 2) self->UpdateShadow(window);
        break;
    case WM_NCDESTROY: {
        ShadowTable().erase(window);
        self->m_hParent = nullptr;
        self->m_oldParentProc = nullptr;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc));
        return CallWindowProcW(oldProc, window, message, wParam, lParam);
    }
    default:
        break;
    }
    return CallWindowProcW(oldProc, window, message, wParam, lParam);
}

}  // namespace SkinUI
