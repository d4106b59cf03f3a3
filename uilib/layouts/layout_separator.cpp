/*
 * Implements one separator band and its drag for both axes, with the Start/End/Along helpers
 * choosing top/bottom and y or left/right and x. A button-down inside Band() captures the drag and
 * copies the layout's position into m_rcNewPos. Each mouse move shifts one edge of that copy
 * through MoveEdge. In immediate mode the copy is then applied at once; otherwise only the band
 * area is invalidated so the post-paint preview can show it. Button-up writes m_rcNewPos back into
 * the layout's position. While a non-immediate drag runs, the layout sits on the manager's
 * post-paint list.
 */
#include "layout_separator.h"
#include "control_ui.h"
#include "paint_manager.h"
#include "render_kit.h"

namespace SkinUI {

namespace {

// Along-axis access: the start and end of a rectangle and the coordinate of
// a point, for the vertical (y) or horizontal (x) axis.
LONG& Start(UiRect& r, bool vertical) { return vertical ? r.top : r.left; }
LONG& End(UiRect& r, bool vertical) { return vertical ? r.bottom : r.right; }
LONG Along(const POINT& pt, bool vertical) { return vertical ? pt.y : pt.x; }

}  // namespace

void CLayoutSeparator::SetImmediate(CControlUI* layout, bool immediate) {
    if (m_bImmMode == immediate) return;
    // Button-down adds the layout to the post-paint list only when not immediate, and button-up
    // removes it only when not immediate, so an entry added before a mid-drag switch to immediate
    // would otherwise never be removed.
    if (IsDragging() && immediate && layout->GetManager()) layout->GetManager()->RemovePostPaint(layout);
    m_bImmMode = immediate;
}

UiRect CLayoutSeparator::Band(const UiRect& position) const {
    UiRect band = position;
    // A size of 0 means there is no separator, so the band is an empty rect.
    if (m_iSize == 0) return UiRect();
    // Vertical example: top 0, bottom 100, size 120 gives band.top = 0, not -20; size -10 gives
    // band.bottom = 10.
    if (m_bVertical) {
        // Never reaching past the layout's other edge.
        if (m_iSize > 0) band.top = position.bottom - m_iSize < position.top ? position.top : position.bottom - m_iSize;
        else band.bottom = position.top - m_iSize > position.bottom ? position.bottom : position.top - m_iSize;
    } else {
        // Horizontal example: left 0, right 200, size 8 gives a band from x 192 to 200.
        if (m_iSize > 0) band.left = position.right - m_iSize;
        else band.right = position.left - m_iSize;
    }
    return band;
}

// Moves the dragged edge of r by d; false when the move is to be ignored.
bool CLayoutSeparator::MoveEdge(const CControlUI* layout, int d, const POINT& pt, UiRect& r) const {
    const bool v = m_bVertical;
    const int minimum = v ? layout->GetMinHeight() : layout->GetMinWidth();
    const int maximum = v ? layout->GetMaxHeight() : layout->GetMaxWidth();
    // c is the pointer's coordinate along the axis; it decides whether the pointer is where the
    // edge may follow it.
    const LONG c = Along(pt, v);
    LONG& start = Start(r, v);
    LONG& end = End(r, v);
    const int before = end - start;
    if (m_iSize >= 0) {
        // The band along the end edge.
        if (d > 0 && c < end - m_iSize) return false;
        // With the band at the end edge, growing (d > 0) is ignored while the pointer is still
        // before the band, and shrinking while it is past the end edge.
        if (d < 0 && c > end) return false;
        end += d;
        // Reaching the minimum snaps the edge to exactly the minimum, unless the size was already
        // at or below it, which rejects the move. Example: min 50, start 0, end 60, d = -20 gives
        // end 40, which snaps to 50.
        if (end - start <= minimum) {
            if (before <= minimum) return false;
            end = start + minimum;
        }
        if (end - start >= maximum) {
            if (before >= maximum) return false;
            end = start + maximum;
        }
    } else {
        // The band along the start edge.
        if (d > 0 && c < start) return false;
        // Mirror of the end-edge case: here start moves, and the band spans from start to start -
        // m_iSize.
        if (d < 0 && c > start - m_iSize) return false;
        start += d;
        if (end - start <= minimum) {
            if (before <= minimum) return false;
            start = end - minimum;
        }
        if (end - start >= maximum) {
            if (before >= maximum) return false;
            start = end - maximum;
        }
    }
    return true;
}

bool CLayoutSeparator::HandleEvent(CControlUI* layout, UIEvent& event, UiRect& position, int& fixedSize) {
    if (m_iSize == 0) return false;
    CWindowManagerUI* pm = layout->GetManager();
    switch (event.type) {
    case EventButtonDown: {
        if (!layout->IsEnabled()) return false;
        UiRect band = Band(position);
        if (!PtInRect(&band, event.point)) return false;
        // The capture bit is what IsDragging reads; later move and up events are handled only
        // while it is set.
        m_uButtonState |= StateCaptured;
        m_ptLastMouse = event.point;
        // The preview starts from the current position, and later moves accumulate on this copy.
        m_rcNewPos = position;
        if (!m_bImmMode && pm) pm->AddPostPaint(layout);
        return true;
    }
    case EventButtonUp:
        if (!IsDragging()) return false;
        m_uButtonState &= ~StateCaptured;
        // The layout's rect takes the dragged result only on release; NeedParentUpdate then has
        // the parent lay it out again.
        position = m_rcNewPos;
        if (!m_bImmMode && pm) pm->RemovePostPaint(layout);
        layout->NeedParentUpdate();
        return true;
    case EventMouseMove: {
        if (!IsDragging()) return false;
        // d is measured from the last pointer position, not from the press.
        const int d = Along(event.point, m_bVertical) - Along(m_ptLastMouse, m_bVertical);
        m_ptLastMouse = event.point;
        UiRect r = m_rcNewPos;
        // A rejected move is still reported as taken, so the container does not act on it either.
        if (!MoveEdge(layout, d, event.point, r)) return true;
        // The old band is captured before m_rcNewPos changes, so its area is repainted too.
        UiRect oldBand = Band(m_rcNewPos);
        m_rcNewPos = r;
        // The fixed height or width is updated on every accepted move, in both modes.
        fixedSize = m_bVertical ? r.GetHeight() : r.GetWidth();
        if (m_bImmMode) {
            position = m_rcNewPos;
            layout->NeedParentUpdate();
        } else {
            // Invalidates the new band, the previous preview band and the band at the layout's
            // real position, so the preview leaves no trail behind it.
            UiRect invalid = Band(m_rcNewPos);
            invalid.Union(oldBand);
            invalid.Union(Band(position));
            if (pm) pm->InvalidateArea(invalid);
        }
        return true;
    }
    case EventSetCursor: {
        if (!layout->IsEnabled()) return false;
        UiRect band = Band(position);
        if (!PtInRect(&band, event.point)) return false;
        ::SetCursor(LoadCursorW(nullptr, m_bVertical ? IDC_SIZENS : IDC_SIZEWE));
        return true;
    }
    default:
        return false;
    }
}

void CLayoutSeparator::PaintPreview(HDC hdc) const {
    // Nothing is drawn unless a non-immediate drag is running.
    if (IsDragging() && !m_bImmMode) CRenderKit::FillColor(hdc, Band(m_rcNewPos), 0xAA000000);
}

}  // namespace SkinUI
