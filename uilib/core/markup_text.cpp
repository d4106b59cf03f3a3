// Text with inline markup: <b> <i> <u> <c #AARRGGBB> <f index|face size words>
// <a link> <n> <p spacing> <r>raw</r> <s> <x n> <y n> <i image n m>, written
// with angle brackets or braces. Each line is laid out twice when drawing:
// once to find its height and links, once to draw bottom-aligned in it.
#include "render_kit.h"
#include "paint_manager.h"
#include <cwchar>
#include <cstdlib>
#include <vector>

namespace SkinUI {

namespace {

// Holds the layout cursor and the style stacks. An empty stack falls back to the manager's default
// font, the caller's colour and zero spacing. Run copies the whole struct so it can replay a line.
struct MarkupState {
    int pos = 0;
    int x = 0;
    std::vector<SkinFontRecord*> fonts;
    std::vector<DWORD> colors;
    std::vector<int> spacings;
    bool raw = false;
    bool highlight = false;
    bool inLink = false;
    int linkIndex = 0;
    int linkStartX = 0;
    UiString linkText;
};

// Lays the text out line by line. The measuring pass records link rectangles and texts into the
// caller's arrays, up to capacity entries.
class MarkupRenderer {
public:
    MarkupRenderer(HDC hdc, CWindowManagerUI* manager, const RECT& rc, const wchar_t* text, DWORD color,
                   RECT* linkRects, UiString* linkTexts, int capacity, UINT style)
        : hdc_(hdc), pm_(manager), rc_(rc), text_(text), defaultColor_(color), linkRects_(linkRects),
          linkTexts_(linkTexts), capacity_(capacity), style_(style) {}

    // Lays out every line; returns the number of links found.
    int Run(bool draw, int* endY, int* maxX);
    // Holds the link text under the mouse. Links whose argument equals it are coloured with the
    // hover colour.
    UiString hovered;

private:
    SkinFontRecord* CurrentFont(const MarkupState& st) {
        return st.fonts.empty() ? pm_->DefaultFontRecord() : st.fonts.back();
    }
    DWORD CurrentColor(const MarkupState& st) { return st.colors.empty() ? defaultColor_ : st.colors.back(); }
    // Example: spacing 4, tmHeight 16 and external leading 2 give a base height of 22.
    int BaseHeight(const MarkupState& st) {
        SkinFontRecord* f = CurrentFont(st);
        return (st.spacings.empty() ? 0 : st.spacings.back()) + f->tm.tmHeight + f->tm.tmExternalLeading;
    }
    // Looks the style up in the manager's font cache and creates the font if it is not found. If
    // both fail, the current font is returned instead.
    SkinFontRecord* Variant(SkinFontRecord* cur, bool bold, bool underline, bool italic) {
        HFONT f = pm_->LookupFont(cur->face, cur->size, bold, underline, italic);
        if (!f) f = pm_->CreateSkinFont(cur->face, cur->size, bold, underline, italic);
        return f ? pm_->FontRecord(f) : cur;
    }
    // Alignment is done here only for multi-line text, using the width passed in. For example, a
    // box 200 wide and width 120 centred shift x by 40. DrawMarkupText aligns single-line text by
    // moving the box itself.
    void DrawRun(MarkupState& st, const wchar_t* s, int n, int width, int lineTop, int lineHeight) {
        SkinFontRecord* f = CurrentFont(st);
        int x = st.x;
        if (!(style_ & DT_SINGLELINE)) {
            if (style_ & DT_CENTER) x += (rc_.right - rc_.left - width) / 2;
            else if (style_ & DT_RIGHT) x += rc_.right - rc_.left - width;
        }
        // Bottom-aligns the run in the line. Example: lineTop 10, lineHeight 24 and a font of 16
        // plus 2 leading give y = 16.
        int y = lineTop + lineHeight - f->tm.tmHeight - f->tm.tmExternalLeading;
        SetTextColor(hdc_, ArgbToColorRef(CurrentColor(st)));
        // Highlighted runs are painted opaque, using the background colour DrawMarkupText selects
        // into the DC.
        SetBkMode(hdc_, st.highlight ? OPAQUE : TRANSPARENT);
        TextOutW(hdc_, x, y, s, n);
    }
    // Returns true when the line ends (and false when the text ends too).
    void LayoutLine(MarkupState& st, int lineTop, int lineHeight, bool drawing, int* heightOut, bool* textEnd);
    // Returns false when the tag must be read again at the start of the next line. The caller then
    // restores pos.
    bool OpenTag(MarkupState& st, wchar_t tag, const UiString& arg, int lineTop, int lineHeight, bool drawing,
                 int& height, bool& breakLine);
    void CloseTag(MarkupState& st, wchar_t tag, int lineTop, bool drawing, bool& breakLine);
    // Popping an empty stack still reselects the current font, which is the default font.
    void PopFont(MarkupState& st) {
        if (!st.fonts.empty()) st.fonts.pop_back();
        SelectObject(hdc_, CurrentFont(st)->font);
    }

    HDC hdc_;
    CWindowManagerUI* pm_;
    RECT rc_;
    const wchar_t* text_;
    DWORD defaultColor_;
    RECT* linkRects_;
    UiString* linkTexts_;
    int capacity_;
    UINT style_;
    // Records the lowest image bottom seen. Run extends the final height to it, so images taller
    // than their line are not cut off.
    int imageBottom_ = 0;
};

bool IsLower(wchar_t c) { return c >= L'a' && c <= L'z'; }
bool IsTagEnd(wchar_t c) { return c == L'>' || c == L'}'; }

bool MarkupRenderer::OpenTag(MarkupState& st, wchar_t tag, const UiString& arg, int lineTop, int lineHeight,
                             bool drawing, int& height, bool& breakLine) {
    SkinFontRecord* cur = CurrentFont(st);
    switch (tag) {
    case L'a':
        // Link texts are recorded only while measuring, in the slot of the current link index.
        if (!drawing && st.linkIndex < capacity_ && linkTexts_) linkTexts_[st.linkIndex] = arg;
        st.colors.push_back(!hovered.IsEmpty() && hovered == arg ? pm_->LinkHoverColor() : pm_->LinkColor());
        // An underlined variant is pushed only if the current font is not already underlined.
        if (!cur->underline) st.fonts.push_back(Variant(cur, cur->bold, true, cur->italic));
        st.inLink = true;
        st.linkStartX = st.x;
        st.linkText = arg;
        break;
    case L'b':
        if (!cur->bold) st.fonts.push_back(Variant(cur, true, cur->underline, cur->italic));
        break;
    case L'u':
        if (!cur->underline) st.fonts.push_back(Variant(cur, cur->bold, true, cur->italic));
        break;
    case L'c': {
        const wchar_t* p = arg.GetData();
        while (*p == L' ') ++p;
        if (*p == L'#') ++p;
        // An optional '#' may precede the colour, which is read as a hexadecimal ARGB value.
        st.colors.push_back(DWORD(wcstoul(p, nullptr, 16)));
        break;
    }
    case L'f': {
        const wchar_t* p = arg.GetData();
        while (*p == L' ') ++p;
        // A leading digit selects one of the manager's fonts by index. Otherwise the argument is
        // read as a face name, then an optional size (default 10), then the words bold, underline
        // or italic anywhere in the rest.
        if (*p >= L'0' && *p <= L'9') {
            st.fonts.push_back(pm_->FontRecord(int(wcstol(p, nullptr, 10))));
        } else if (*p) {
            const wchar_t* faceEnd = p;
            while (*faceEnd && *faceEnd != L' ') ++faceEnd;
            UiString face(p, int(faceEnd - p));
            const wchar_t* rest = faceEnd;
            while (*rest == L' ') ++rest;
            int size = 10;
            if (*rest >= L'0' && *rest <= L'9') size = int(wcstol(rest, nullptr, 10));
            bool bold = wcsstr(rest, L"bold") != nullptr;
            bool underline = wcsstr(rest, L"underline") != nullptr;
            bool italic = wcsstr(rest, L"italic") != nullptr;
            HFONT f = pm_->LookupFont(face, size, bold, underline, italic);
            if (!f) f = pm_->CreateSkinFont(face, size, bold, underline, italic);
            if (f) st.fonts.push_back(pm_->FontRecord(f));
        }
        break;
    }
    case L'i':
        // With no argument this tag means italic. With an argument it draws an image.
        if (arg.IsEmpty()) {
            if (!cur->italic) st.fonts.push_back(Variant(cur, cur->bold, cur->underline, true));
        } else {
            UiString name = arg;
            int frames = 1, frame = 0;
            const wchar_t* a = arg.GetData();
            // The name comes either from a file='…' or res='…' value, or from the first word. An
            // optional frame count and frame index may follow. Example: "icons.png 4 2" on a
            // 64-pixel-wide image gives frames of 16 pixels and source x from 32 to 48.
            if (wcsstr(a, L"file='") || wcsstr(a, L"res='")) {
                const wchar_t* f = wcsstr(a, L"file='");
                if (!f) f = wcsstr(a, L"res='");
                const wchar_t* v = wcschr(f, L'\'') + 1;
                const wchar_t* e = wcschr(v, L'\'');
                name.Assign(v, e ? int(e - v) : -1);
                const wchar_t* after = e ? e + 1 : v + wcslen(v);
                while (*after == L' ') ++after;
                if (*after >= L'0' && *after <= L'9') {
                    wchar_t* end = nullptr;
                    frames = int(wcstol(after, &end, 10));
                    if (end && *end) frame = int(wcstol(end, nullptr, 10));
                }
            } else {
                const wchar_t* sp = wcschr(a, L' ');
                if (sp) {
                    name.Assign(a, int(sp - a));
                    wchar_t* end = nullptr;
                    frames = int(wcstol(sp + 1, &end, 10));
                    if (end && *end) frame = int(wcstol(end, nullptr, 10));
                }
            }
            // A bad frame count becomes 1, and an out-of-range frame index becomes 0.
            if (frames < 1) frames = 1;
            if (frame < 0 || frame >= frames) frame = 0;
            SkinImage* image = pm_->ObtainImage(name);
            if (!image) break;
            int fw = image->width / frames;
            // The image is placed if it fits, if the line is still empty, or if the text is
            // single-line. Otherwise the line breaks and the tag is read again on the next line.
            if (st.x + fw <= rc_.right || st.x == rc_.left || (style_ & DT_SINGLELINE)) {
                if (drawing) {
                    // The image is bottom-aligned in the line, or vertically centred when it is
                    // shorter than the line.
                    int y = lineTop + lineHeight - image->height;
                    if (image->height < lineHeight) y = lineTop + (lineHeight - image->height) / 2;
                    RECT dest = {st.x, y, st.x + fw, y + image->height};
                    RECT src = {frame * fw, 0, frame * fw + fw, image->height};
                    RECT corner = {0, 0, 0, 0};
                    CRenderKit::DrawBitmap(hdc_, image->bitmap, dest, dest, src, corner, image->hasAlpha, 255, false,
                                           false, false);
                }
                // A taller image raises the line height reported by the measuring pass.
                if (image->height > height) height = image->height;
                if (lineTop + image->height > imageBottom_) imageBottom_ = lineTop + image->height;
                st.x += fw;
            } else {
                breakLine = true;
                return false;
            }
        }
        break;
    case L'n':
        // In single-line text this tag is ignored.
        if (!(style_ & DT_SINGLELINE)) breakLine = true;
        break;
    case L'p': {
        // A paragraph opened mid-line first breaks the line, so the paragraph begins on a line of
        // its own.
        if (st.x > rc_.left && !(style_ & DT_SINGLELINE)) {
            breakLine = true;
            return false;  // read again at the start of the next line
        }
        int spacing = int(wcstol(arg, nullptr, 10));
        st.spacings.push_back(spacing);
        int h = spacing + cur->tm.tmHeight + cur->tm.tmExternalLeading;
        if (h > height) height = h;
        break;
    }
    case L'r':
        st.raw = true;
        break;
    case L's':
        // The closing tag toggles the flag back.
        st.highlight = !st.highlight;
        break;
    case L'x':
        // Moves the cursor right by n pixels, or left if n is negative.
        st.x += int(wcstol(arg, nullptr, 10));
        break;
    case L'y':
        // Replaces the line height outright rather than taking the larger value.
        height = int(wcstol(arg, nullptr, 10));
        break;
    default:
        break;
    }
    // Reselecting after every tag keeps the DC's font equal to the top of the font stack.
    SelectObject(hdc_, CurrentFont(st)->font);
    return true;
}

void MarkupRenderer::CloseTag(MarkupState& st, wchar_t tag, int lineTop, bool drawing, bool& breakLine) {
    switch (tag) {
    case L'a':
        if (!drawing && linkRects_ && st.linkIndex < capacity_) {
            // The rectangle is recorded with zero height. Run fills in the bottom once the line's
            // height is known.
            RECT r = {st.linkStartX, lineTop, st.x, lineTop};
            linkRects_[st.linkIndex] = r;
        }
        // The index advances in both passes, so the drawing pass stays in step with the measuring
        // pass.
        ++st.linkIndex;
        st.inLink = false;
        if (!st.colors.empty()) st.colors.pop_back();
        PopFont(st);
        break;
    case L'b':
    // Every font-changing tag, including a font tag and an italic or image tag, pops one font on
    // close.
    case L'f':
    case L'i':
    case L'u':
        PopFont(st);
        break;
    case L'c':
        if (!st.colors.empty()) st.colors.pop_back();
        break;
    case L'p':
        if (!st.spacings.empty()) st.spacings.pop_back();
        // Closing a paragraph mid-line breaks the line.
        if (st.x > rc_.left && !(style_ & DT_SINGLELINE)) breakLine = true;
        break;
    case L's':
        st.highlight = !st.highlight;
        break;
    default:
        break;
    }
    (void)drawing;
}

void MarkupRenderer::LayoutLine(MarkupState& st, int lineTop, int lineHeight, bool drawing, int* heightOut,
                                bool* textEnd) {
    // Each line starts at the base height and the left edge. A link wrapped from the previous line
    // restarts its rectangle at the left edge.
    int height = BaseHeight(st);
    st.x = rc_.left;
    if (st.inLink) st.linkStartX = rc_.left;
    SelectObject(hdc_, CurrentFont(st)->font);
    *textEnd = false;
    bool breakLine = false;
    while (!breakLine) {
        const wchar_t* t = text_ + st.pos;
        wchar_t c = t[0];
        if (c == 0) {
            *textEnd = true;
            break;
        }
        // The newline is consumed, so the next line starts after it.
        if (c == L'\n') {
            ++st.pos;
            break;
        }
        if (c == L'<' || c == L'{') {
            wchar_t n1 = t[1], n2 = n1 ? t[2] : 0;
            const wchar_t* literal = nullptr;
            int consumed = 0;
            // In raw mode, only </r> or {/r} ends the raw text. Every other bracket is drawn as a
            // plain character.
            if (st.raw) {
                if (n1 == L'/' && n2 == L'r' && IsTagEnd(t[3])) {
                    st.raw = false;
                    st.pos += 4;
                    continue;
                }
                literal = t;
                consumed = 1;
            } else if ((c == L'<' && (n1 == L'{' || n1 == L'}') && n2 == L'>') ||
                       (c == L'{' && (n1 == L'<' || n1 == L'>') && n2 == L'}')) {
                literal = t + 1;
                consumed = 3;
            } else if (IsLower(n1) && (n2 == L' ' || IsTagEnd(n2))) {
                const wchar_t* a = t + 2;
                if (*a == L' ') ++a;
                const wchar_t* e = a;
                while (*e && !IsTagEnd(*e)) ++e;
                UiString arg(a, int(e - a));
                int save = st.pos;
                // pos is moved past the tag before OpenTag runs and restored if OpenTag asks for a
                // re-read.
                st.pos = int((*e ? e + 1 : e) - text_);
                if (!OpenTag(st, n1, arg, lineTop, lineHeight, drawing, height, breakLine)) st.pos = save;
                continue;
            } else if (n1 == L'/' && IsLower(n2)) {
                const wchar_t* e = t + 3;
                while (*e && !IsTagEnd(*e)) ++e;
                int save = st.pos;
                st.pos = int((*e ? e + 1 : e) - text_);
                bool br = false;
                // Closing a paragraph mid-line ends the line first. The tag is then read again as
                // the first thing on the next line.
                if (n2 == L'p' && st.x > rc_.left && !(style_ & DT_SINGLELINE)) {
                    st.pos = save;  // closes at the start of the next line
                    break;
                }
                CloseTag(st, n2, lineTop, drawing, br);
                SelectObject(hdc_, CurrentFont(st)->font);
                continue;
            } else {
                literal = t;
                consumed = 1;
            }
            SIZE sz = {};
            GetTextExtentPoint32W(hdc_, literal, 1, &sz);
            // A literal character that does not fit wraps to the next line, unless the line is
            // still empty.
            if (st.x + sz.cx > rc_.right && st.x > rc_.left) break;
            if (drawing) DrawRun(st, literal, 1, sz.cx, lineTop, lineHeight);
            st.x += sz.cx;
            st.pos += consumed;
            continue;
        }
        // A run of plain text.
        int n = 0;
        while (t[n] && t[n] != L'<' && t[n] != L'{' && t[n] != L'\n') ++n;
        int room = rc_.right - st.x;
        int fit = 0;
        SIZE sz = {};
        // Counts how many characters fit in the room left. When there is no room, fit stays 0.
        if (room > 0) GetTextExtentExPointW(hdc_, t, n, room, &fit, nullptr, &sz);
        if (fit >= n) {
            GetTextExtentPoint32W(hdc_, t, n, &sz);
            if (drawing) DrawRun(st, t, n, sz.cx, lineTop, lineHeight);
            st.x += sz.cx;
            st.pos += n;
            continue;
        }
        int k = fit;
        // At the start of a line, at least one character is taken, so a very narrow box still
        // makes progress.
        if (k == 0 && st.x == rc_.left) k = 1;
        // Moves the break back to just after the last character that is not an ASCII letter.
        // Example: in "hello world" with 8 characters fitting, the scan stops at the space, so
        // "hello " is drawn. If every character is a letter, the break stays where it was.
        if ((style_ & DT_WORDBREAK) && k < n) {
            for (int j = k - 1; j >= 0; --j) {
                wchar_t ch = t[j];
                bool letter = (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z');
                if (!letter) {
                    k = j + 1;
                    break;
                }
            }
        }
        bool ellipsis = (style_ & DT_END_ELLIPSIS) != 0;
        // Two characters are dropped to make room for the dots. For example, 10 fitting characters
        // become 8.
        if (ellipsis) k = k > 2 ? k - 2 : 0;  // never below zero characters
        if (k > 0) {
            GetTextExtentPoint32W(hdc_, t, k, &sz);
            if (drawing) DrawRun(st, t, k, sz.cx, lineTop, lineHeight);
            st.x += sz.cx;
            st.pos += k;
        }
        if (ellipsis) {
            if (drawing) {
                SIZE dots = {};
                GetTextExtentPoint32W(hdc_, L"...", 3, &dots);
                DrawRun(st, L"...", 3, dots.cx, lineTop, lineHeight);
            }
            st.x = rc_.right;
            // An ellipsis ends the text of this line: skip the rest of the run.
            st.pos += n - k;
        }
        // x is left at least at the right edge, which Run records as the line's end.
        if (st.x < rc_.right) st.x = rc_.right;
        break;
    }
    *heightOut = height;
}

// When drawing, each line is laid out twice. First it is measured with line height 0 to get its
// height and links. Then the saved state is restored and the line is drawn with that height.
// Finally the state after measuring is put back.
int MarkupRenderer::Run(bool draw, int* endY, int* maxX) {
    MarkupState st;
    int y = rc_.top;
    int widest = rc_.left;
    imageBottom_ = 0;
    // A box with no width lays out nothing and reports zero links.
    if (rc_.right <= rc_.left) {
        *endY = y;
        *maxX = widest;
        return 0;
    }
    while (true) {
        // Only the drawing pass stops at the bottom of the box. Measuring runs to the end of the
        // text.
        if (draw && y >= rc_.bottom) break;
        bool end = false;
        int height = 0;
        MarkupState saved = st;
        int firstLink = st.linkIndex;
        bool startedInLink = st.inLink;
        LayoutLine(st, y, 0, false, &height, &end);
        int lineEndX = st.x;
        // Links that end or wrap on this line take its bottom.
        if (st.inLink && linkRects_ && st.linkIndex < capacity_) {
            RECT r = {st.linkStartX, y, st.x, y};
            linkRects_[st.linkIndex] = r;
        }
        int lastLink = st.inLink ? st.linkIndex + 1 : st.linkIndex;
        // Every link that ended or is still open on this line gets the line's bottom as its
        // bottom.
        for (int i = firstLink; i < lastLink && linkRects_ && i < capacity_; ++i) linkRects_[i].bottom = y + height;
        if (st.inLink) {
            ++st.linkIndex;
            if (linkTexts_ && st.linkIndex < capacity_) linkTexts_[st.linkIndex] = st.linkText;
        }
        (void)startedInLink;
        if (draw) {
            MarkupState after = st;
            st = saved;
            bool end2 = false;
            int h2 = 0;
            LayoutLine(st, y, height, true, &h2, &end2);
            // The state after measuring is kept, because the drawing pass does not record link
            // rectangles or texts.
            st = after;
        }
        if (lineEndX > widest) widest = lineEndX;
        y += height;
        if (end || (style_ & DT_SINGLELINE)) break;
    }
    if (imageBottom_ > y) y = imageBottom_;
    *endY = y;
    *maxX = widest;
    // The count returned can exceed capacity. DrawMarkupText caps it.
    return st.linkIndex;
}

}  // namespace

// With DT_CALCRECT nothing is drawn, and rc's bottom and right are set to the measured extent. On
// entry linkCount gives the array capacity; on return it holds the number of links stored.
void DrawMarkupText(HDC hdc, CWindowManagerUI* manager, RECT& rc, const wchar_t* text, DWORD defaultColor,
                    RECT* linkRects, UiString* linkTexts, int& linkCount, UINT style) {
    if (!text || !manager || !hdc || IsRectEmpty(&rc)) return;
    const bool draw = (style & DT_CALCRECT) == 0;
    RECT work = rc;
    int capacity = linkCount;
    // If either link array is missing, no links are recorded.
    if (!linkRects || !linkTexts) capacity = 0;

    // For alignment, the text is first measured in a 9999-wide box with the alignment flags
    // removed, and then the working box is moved. Example: single-line text 120 wide in a box 300
    // wide and centred starts at left + 90. A measured height of 40 in a box 100 tall and
    // vertically centred starts 30 lower.
    if (draw && (style & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM))) {
        RECT m = {0, 0, 9999, 100};
        int none = 0;
        DrawMarkupText(hdc, manager, m, text, defaultColor, nullptr, nullptr, none,
                       (style & ~(DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
        int mw = m.right - m.left, mh = m.bottom - m.top;
        if (style & DT_SINGLELINE) {
            if (style & DT_CENTER) {
                work.left += (rc.right - rc.left - mw) / 2;
                work.right = work.left + mw;
            } else if (style & DT_RIGHT) {
                work.left = work.right - mw;
            }
        }
        if (style & DT_VCENTER) {
            work.top += (rc.bottom - rc.top - mh) / 2;
            work.bottom = work.top + mh;
        } else if (style & DT_BOTTOM) {
            work.top = work.bottom - mh;
        }
    }

    HRGN savedClip = nullptr;
    HRGN clip = nullptr;
    // Drawing is clipped to rc intersected with the existing clip. The previous clip box is saved
    // and put back afterwards.
    if (draw) {
        RECT box = {};
        GetClipBox(hdc, &box);
        savedClip = CreateRectRgnIndirect(&box);
        clip = CreateRectRgnIndirect(&rc);
        ExtSelectClipRgn(hdc, clip, RGN_AND);
    }
    // The DC's font, background mode and colours are saved here and restored after drawing.
    HGDIOBJ oldFont = SelectObject(hdc, manager->DefaultFontRecord()->font);
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF oldText = SetTextColor(hdc, ArgbToColorRef(defaultColor));
    COLORREF oldBk = SetBkColor(hdc, ArgbToColorRef(manager->SelectedBkColor()));

    MarkupRenderer renderer(hdc, manager, work, text, defaultColor, linkRects, linkTexts, capacity, style);
    UiPoint mouse = manager->LastMousePoint();
    // Hover detection uses the link rectangles already in the arrays on entry. The first rectangle
    // that contains the mouse sets the hovered link.
    for (int i = 0; i < capacity; ++i) {
        if (PtInRect(&linkRects[i], mouse)) {
            renderer.hovered = linkTexts[i];
            break;
        }
    }
    int endY = work.top, maxX = work.left;
    int found = renderer.Run(draw, &endY, &maxX);
    linkCount = found < capacity ? found : capacity;
    if (!draw) {
        rc.bottom = endY;
        // The measured right edge can shrink to the widest line but never grows past rc.right.
        rc.right = maxX < rc.right ? maxX : rc.right;
    }
    SetBkColor(hdc, oldBk);
    SetTextColor(hdc, oldText);
    SetBkMode(hdc, oldMode);
    SelectObject(hdc, oldFont);
    if (draw) {
        SelectClipRgn(hdc, savedClip);
        DeleteObject(savedClip);
        DeleteObject(clip);
    }
}

}  // namespace SkinUI
