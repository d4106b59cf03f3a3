// Scroll bar: part layout, click/repeat/drag handling and painting.
#include "scroll_bar_ui.h"
#include "container_ui.h"
#include "paint_manager.h"
#include "render_kit.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

namespace {
// Image names grouped four per part: each part's normal image is at a multiple of 4, with hot,
// pushed and disabled at +1, +2 and +3. The groups are 0 button1, 4 button2, 8 thumb, 12 rail and
// 16 bk, and SetAttribute, SetPartImage and PaintPart all rely on this order.
const wchar_t* const kImageAttributes[20] = {
    L"button1normalimage", L"button1hotimage", L"button1pushedimage", L"button1disabledimage",
    L"button2normalimage", L"button2hotimage", L"button2pushedimage", L"button2disabledimage",
    L"thumbnormalimage",   L"thumbhotimage",   L"thumbpushedimage",   L"thumbdisabledimage",
    L"railnormalimage",    L"railhotimage",    L"railpushedimage",    L"raildisabledimage",
    L"bknormalimage",      L"bkhotimage",      L"bkpushedimage",      L"bkdisabledimage",
};
}  // namespace

// A new bar is vertical, so its fixed width of 16 is both its thickness and, through ButtonSize,
// the length of each button.
CScrollBarUI::CScrollBarUI() { m_cxFixed = 16; }

CScrollBarUI::~CScrollBarUI() {}

const wchar_t* CScrollBarUI::GetClass() const { return L"ScrollBarUI"; }

void* CScrollBarUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"ScrollBar") == 0) return this;
    return CControlUI::GetInterface(name);
}

// A button is square: its length along the axis is the bar's fixed thickness across it.
int CScrollBarUI::ButtonSize() const { return m_bHorizontal ? m_cyFixed : m_cxFixed; }

// The fixed thickness moves to the new axis only when that dimension is still unset, so an
// explicitly sized bar keeps its size.
void CScrollBarUI::SetHorizontal(bool horizontal) {
    if (m_bHorizontal == horizontal) return;
    m_bHorizontal = horizontal;
    if (m_bHorizontal) {
        if (m_cyFixed == 0) {
            m_cxFixed = 0;
            m_cyFixed = 16;
        }
    } else {
        if (m_cxFixed == 0) {
            m_cxFixed = 16;
            m_cyFixed = 0;
        }
    }
    // An owning container lays out its own bars, so it is asked to update. A stand-alone bar asks
    // its parent instead.
    if (m_pOwner) m_pOwner->NeedUpdate();
    else NeedParentUpdate();
}

// A negative range is clamped to 0, and the position is pulled back into the new range. The parts
// are then laid out again because the thumb's size and place depend on the range.
void CScrollBarUI::SetScrollRange(int range) {
    if (m_nRange == range) return;
    m_nRange = range < 0 ? 0 : range;
    if (m_nScrollPos > m_nRange) m_nScrollPos = m_nRange;
    SetPos(m_rcItem);
}

// The position is clamped to 0..range before it is stored, and the relayout moves the thumb to
// match.
void CScrollBarUI::SetScrollPos(int pos) {
    if (m_nScrollPos == pos) return;
    if (pos < 0) pos = 0;
    if (pos > m_nRange) pos = m_nRange;
    m_nScrollPos = pos;
    SetPos(m_rcItem);
}

void CScrollBarUI::SetShowButton1(bool show) {
    m_bShowButton1 = show;
    SetPos(m_rcItem);
}

void CScrollBarUI::SetShowButton2(bool show) {
    m_bShowButton2 = show;
    SetPos(m_rcItem);
}

// Indexes outside 0..19 are ignored.
void CScrollBarUI::SetPartImage(int index, const wchar_t* image) {
    if (index < 0 || index >= 20) return;
    m_images[index] = image;
    Invalidate();
}

// Only the flags change here; no relayout or repaint is requested.
void CScrollBarUI::SetVisible(bool visible) {
    if (m_bVisible == visible) return;
    m_bVisible = visible;
    m_bFocused = false;
}

// Disabling clears the hot, pushed and captured bits so no stale press remains. DoPaint sets the
// disabled bit again on each paint.
void CScrollBarUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    if (!enabled) {
        m_uButton1State = 0;
        m_uButton2State = 0;
        m_uThumbState = 0;
    }
}

// Focus goes to the owning container, so keyboard input reaches what the bar scrolls.
void CScrollBarUI::SetFocus() {
    if (m_pOwner) m_pOwner->SetFocus();
    else CControlUI::SetFocus();
}

void CScrollBarUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    // rc is reloaded from m_rcItem so the layout uses the rectangle the base class stored.
    rc = m_rcItem;
    const int b = ButtonSize();
    // Work along the bar's axis: a = start, e = end; across: c0..c1.
    const int a = m_bHorizontal ? rc.left : rc.top;
    const int e = m_bHorizontal ? rc.right : rc.bottom;
    const int c0 = m_bHorizontal ? rc.top : rc.left;
    const int c1 = m_bHorizontal ? rc.bottom : rc.right;
    const int length = e - a;
    auto make = [&](int from, int to) {
        return m_bHorizontal ? UiRect(from, c0, to, c1) : UiRect(c0, from, c1, to);
    };
    int track = length;
    if (m_bShowButton1) track -= b;
    if (m_bShowButton2) track -= b;
    // When the track left after the buttons is no longer than one button, there is no thumb, and
    // the buttons split the length at most half each. Example: length 20 and b 16 give a track of
    // -12, so each part is 10.
    if (b >= track) {
        int part = b < length / 2 ? b : length / 2;
        m_rcButton1 = m_bShowButton1 ? make(a, a + part) : make(a, a);
        m_rcButton2 = m_bShowButton2 ? make(e - part, e) : make(e, e);
        m_rcThumb = UiRect();
        return;
    }
    // A hidden button is an empty rectangle at its end, so b1End and b2Start still bound the
    // track.
    m_rcButton1 = m_bShowButton1 ? make(a, a + b) : make(a, a);
    m_rcButton2 = m_bShowButton2 ? make(e - b, e) : make(e, e);
    const int b1End = m_bHorizontal ? m_rcButton1.right : m_rcButton1.bottom;
    const int b2Start = m_bHorizontal ? m_rcButton2.left : m_rcButton2.top;
    // With no range, the thumb fills the whole track.
    if (m_nRange <= 0) {
        m_rcThumb = make(b1End, b2Start);
        return;
    }
    // The thumb length is track × length / (length + range), so a larger range gives a shorter
    // thumb, and 64-bit math avoids overflow. Example: vertical, length 200, both buttons, b 16,
    // range 100 gives a track of 168 and t = 200×168/300 = 112.
    int t = int((long long)(length) * track / (length + m_nRange));
    if (t < b) t = b;
    // The position maps linearly onto the free track. Continuing the example at pos 50:
    // (168−112)×50/100 = 28, so the thumb starts at top+16+28 = top+44 and ends at top+156.
    int top = int((long long)(track - t) * m_nScrollPos / m_nRange) + b1End;
    int bottom = top + t;
    // The minimum length of one button can push the thumb past button 2. The thumb is then shifted
    // back so that it ends at button 2.
    if (bottom > b2Start) {
        bottom = b2Start;
        top = bottom - t;
    }
    m_rcThumb = make(top, bottom);
}

void CScrollBarUI::NotifyScroll() {
    // A bar owned by a container scrolls its owner, which tells nobody; only
    // a stand-alone bar reports its own value.
    if (m_pManager && !m_pOwner) m_pManager->SendNotification(this, L"scroll");
}

// An owned bar asks its owner to scroll a line and returns, because the owner moves the bar. A
// stand-alone bar steps by m_nLineSize, and SetScrollPos clamps the result.
void CScrollBarUI::ScrollLine(bool forward) {
    if (m_pOwner) {
        if (m_bHorizontal) forward ? m_pOwner->LineRight() : m_pOwner->LineLeft();
        else forward ? m_pOwner->LineDown() : m_pOwner->LineUp();
        return;
    }
    SetScrollPos(m_nScrollPos + (forward ? m_nLineSize : -m_nLineSize));
    NotifyScroll();
}

void CScrollBarUI::ScrollPage(bool forward) {
    if (m_pOwner) {
        if (m_bHorizontal) forward ? m_pOwner->PageRight() : m_pOwner->PageLeft();
        else forward ? m_pOwner->PageDown() : m_pOwner->PageUp();
        return;
    }
    // A page is the bar's own length along its axis.
    int page = m_bHorizontal ? m_rcItem.GetWidth() : m_rcItem.GetHeight();
    SetScrollPos(m_nScrollPos + (forward ? page : -page));
    NotifyScroll();
}

// A point before the thumb pages back, a point at or past its end pages forward, and a point on
// the thumb does nothing.
void CScrollBarUI::ScrollTowards(POINT pt) {
    int coord = m_bHorizontal ? pt.x : pt.y;
    int thumbStart = m_bHorizontal ? m_rcThumb.left : m_rcThumb.top;
    int thumbEnd = m_bHorizontal ? m_rcThumb.right : m_rcThumb.bottom;
    if (coord < thumbStart) ScrollPage(false);
    else if (coord >= thumbEnd) ScrollPage(true);
}

void CScrollBarUI::DoEvent(UIEvent& event) {
    // When the mouse is disabled, mouse events go unhandled to the owner or to the base class.
    if (!IsMouseEnabled() && IsMouseEventType(event.type)) {
        if (m_pOwner) m_pOwner->DoEvent(event);
        else CControlUI::DoEvent(event);
        return;
    }
    switch (event.type) {
    // Focus and context-menu events are swallowed so they never reach the owner.
    case EventSetFocus:
    case EventKillFocus:
    case EventContextMenu:
        return;
    case EventButtonDown:
    case EventDoubleClick: {
        if (!IsEnabled()) return;
        // The repeat counter and drag offset are reset, and then a 50 ms timer starts. That timer
        // drives both auto-repeat and thumb dragging until the button is released.
        m_nLastScrollOffset = 0;
        m_nScrollRepeatDelay = 0;
        if (m_pManager) m_pManager->StartControlTimer(this, kTimerKey, 50);
        if (PtInRect(&m_rcButton1, event.point)) {
            m_uButton1State |= StatePushed;
            ScrollLine(false);
        } else if (PtInRect(&m_rcButton2, event.point)) {
            m_uButton2State |= StatePushed;
            ScrollLine(true);
        } else if (PtInRect(&m_rcThumb, event.point)) {
            // The press point and the position are anchored here. Later moves measure the offset
            // from this anchor, so a drag never accumulates rounding.
            m_uThumbState |= StateCaptured | StatePushed;
            m_ptLastMouse = event.point;
            m_nLastScrollPos = m_nScrollPos;
            NotifyScroll();
        } else {
            ScrollTowards(event.point);
        }
        Invalidate();
        return;
    }
    // Release stops the timer and clears one press only, checking the captured thumb first.
    case EventButtonUp:
        m_nScrollRepeatDelay = 0;
        m_nLastScrollOffset = 0;
        if (m_pManager) m_pManager->StopControlTimer(this, kTimerKey);
        if (m_uThumbState & StateCaptured) {
            m_uThumbState &= ~(StateCaptured | StatePushed);
        } else if (m_uButton1State & StatePushed) {
            m_uButton1State &= ~StatePushed;
        } else if (m_uButton2State & StatePushed) {
            m_uButton2State &= ~StatePushed;
        }
        Invalidate();
        return;
    case EventMouseMove:
        // During a drag, mouse travel is turned into scroll units as delta × range / free.
        // Example: range 100, free 56 px and a 28 px move give 50. Only the offset is stored here;
        // the timer tick applies it.
        if (m_uThumbState & StateCaptured) {
            int thumb = m_bHorizontal ? m_rcThumb.GetWidth() : m_rcThumb.GetHeight();
            int length = m_bHorizontal ? m_rcItem.GetWidth() : m_rcItem.GetHeight();
            int track = length;
            if (m_bShowButton1) track -= ButtonSize();
            if (m_bShowButton2) track -= ButtonSize();
            // The thumb moves within the track: the free length is the
            // track less the thumb, whether or not the buttons are shown.
            int free = track - thumb;
            // Free is 0 when the thumb fills the track. The offset is then left as it was, which
            // also avoids dividing by zero.
            if (free > 0) {
                int delta = m_bHorizontal ? event.point.x - m_ptLastMouse.x : event.point.y - m_ptLastMouse.y;
                m_nLastScrollOffset = int((long long)(delta) * m_nRange / free);
            }
        } else if (IsEnabled()) {
            // Only the thumb tracks hover, and a repaint happens only when its hot bit flips.
            bool onThumb = PtInRect(&m_rcThumb, event.point) != FALSE;
            bool wasHot = (m_uThumbState & StateHot) != 0;
            if (onThumb != wasHot) {
                if (onThumb) m_uThumbState |= StateHot;
                else m_uThumbState &= ~StateHot;
                Invalidate();
            }
        }
        return;
    case EventTimer:
        // Other timers fall through to the owner or the base class.
        if (event.wParam != kTimerKey) break;
        ++m_nScrollRepeatDelay;
        // While dragging, each tick applies the anchor plus the offset. An owned bar sets this on
        // its owner's axis and keeps the owner's other axis as it was.
        if (m_uThumbState & StateCaptured) {
            int pos = m_nLastScrollPos + m_nLastScrollOffset;
            if (m_pOwner) {
                UiSize sz = m_pOwner->GetScrollPos();
                if (m_bHorizontal) sz.cx = pos;
                else sz.cy = pos;
                m_pOwner->SetScrollPos(sz);
            } else {
                SetScrollPos(pos);
            }
            Invalidate();
            NotifyScroll();
        } else if (m_nScrollRepeatDelay > 5) {
            if (m_uButton1State & StatePushed) {
                ScrollLine(false);
            } else if (m_uButton2State & StatePushed) {
                ScrollLine(true);
            } else {
                POINT pt;
                GetCursorPos(&pt);
                if (m_pManager) ScreenToClient(m_pManager->GetWindowHandle(), &pt);
                ScrollTowards(pt);
            }
        }
        return;
    case EventMouseEnter:
        // Entering makes both buttons hot, and makes the thumb hot only when the pointer is on it.
        if (IsEnabled()) {
            m_uButton1State |= StateHot;
            m_uButton2State |= StateHot;
            if (PtInRect(&m_rcThumb, event.point)) m_uThumbState |= StateHot;
            Invalidate();
        }
        return;
    case EventMouseLeave:
        if (IsEnabled()) {
            m_uButton1State &= ~StateHot;
            m_uButton2State &= ~StateHot;
            m_uThumbState &= ~StateHot;
            Invalidate();
        }
        return;
    default:
        break;
    }
    // Events not handled above go to the owner if there is one, otherwise to the base class.
    if (m_pOwner) m_pOwner->DoEvent(event);
    else CControlUI::DoEvent(event);
}

void CScrollBarUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // Image names are matched first, and a name's index in the table is its image slot.
    for (int i = 0; i < 20; ++i) {
        if (wcscmp(name, kImageAttributes[i]) == 0) {
            SetPartImage(i, value);
            return;
        }
    }
    // Numbers are parsed with wcstol in base 10, so text that is not a number gives 0.
    if (wcscmp(name, L"hor") == 0) SetHorizontal(ParseBoolValue(value));
    else if (wcscmp(name, L"linesize") == 0) SetLineSize(int(wcstol(value, nullptr, 10)));
    else if (wcscmp(name, L"range") == 0) SetScrollRange(int(wcstol(value, nullptr, 10)));
    else if (wcscmp(name, L"value") == 0) SetScrollPos(int(wcstol(value, nullptr, 10)));
    else if (wcscmp(name, L"showbutton1") == 0) SetShowButton1(ParseBoolValue(value));
    else if (wcscmp(name, L"showbutton2") == 0) SetShowButton2(ParseBoolValue(value));
    else CControlUI::SetAttribute(name, value);
}

// The dest modifier is relative to the item's top-left corner. The state image is chosen with
// disabled first, then pushed, then hot, and the normal image is the fallback. An image that fails
// to draw is emptied so it is not tried again. False means nothing was drawn, and the caller then
// strokes a frame.
bool CScrollBarUI::PaintPart(HDC hdc, int first, UINT state, const RECT* rc) {
    UiString modifier;
    if (rc)
        modifier.Format(L"dest='%d,%d,%d,%d'", int(rc->left - m_rcItem.left), int(rc->top - m_rcItem.top),
                        int(rc->right - m_rcItem.left), int(rc->bottom - m_rcItem.top));
    int chosen = -1;
    if (state & StateDisabled) chosen = first + 3;
    else if (state & StatePushed) chosen = first + 2;
    else if (state & StateHot) chosen = first + 1;
    if (chosen >= 0 && !m_images[chosen].IsEmpty()) {
        if (DrawImage(hdc, m_images[chosen], rc ? modifier.GetData() : nullptr)) return true;
        m_images[chosen].Empty();
    }
    if (!m_images[first].IsEmpty()) {
        if (DrawImage(hdc, m_images[first], rc ? modifier.GetData() : nullptr)) return true;
        m_images[first].Empty();
    }
    return false;
}

void CScrollBarUI::DoPaint(HDC hdc, const RECT& paint) {
    // The disabled bit is refreshed from IsEnabled on every paint. The bk group is drawn first
    // over the whole item, then the buttons, then the thumb. The rail group is drawn last on a
    // grip band one button long, centred on the thumb.
    if (!IntersectRect(&m_rcPaint, &paint, &m_rcItem)) return;
    const UINT disabled = IsEnabled() ? 0 : StateDisabled;
    m_uButton1State = (m_uButton1State & ~StateDisabled) | disabled;
    m_uButton2State = (m_uButton2State & ~StateDisabled) | disabled;
    m_uThumbState = (m_uThumbState & ~StateDisabled) | disabled;
    PaintPart(hdc, 16, m_uThumbState, nullptr);
    const DWORD frame = 0x85E4FF;
    if (m_bShowButton1 && !IsRectEmpty(&m_rcButton1) && !PaintPart(hdc, 0, m_uButton1State, &m_rcButton1))
        CRenderKit::StrokeRect(hdc, m_rcButton1, 2, frame);
    if (m_bShowButton2 && !IsRectEmpty(&m_rcButton2) && !PaintPart(hdc, 4, m_uButton2State, &m_rcButton2))
        CRenderKit::StrokeRect(hdc, m_rcButton2, 2, frame);
    if (!IsRectEmpty(&m_rcThumb)) {
        if (!PaintPart(hdc, 8, m_uThumbState, &m_rcThumb)) CRenderKit::StrokeRect(hdc, m_rcThumb, 2, frame);
        const int b = ButtonSize();
        RECT grip;
        if (m_bHorizontal) {
            // Grip example: a thumb from 44 to 156 has mid 100, so with b 16 the grip runs from 92
            // to 108.
            int mid = (m_rcThumb.left + m_rcThumb.right) / 2;
            grip = {mid - b / 2, m_rcThumb.top, mid - b / 2 + b, m_rcThumb.bottom};
        } else {
            int mid = (m_rcThumb.top + m_rcThumb.bottom) / 2;
            grip = {m_rcThumb.left, mid - b / 2, m_rcThumb.right, mid - b / 2 + b};
        }
        PaintPart(hdc, 12, m_uThumbState, &grip);
    }
}

}  // namespace SkinUI
