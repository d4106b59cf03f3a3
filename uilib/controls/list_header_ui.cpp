/*
 * Lays out and drives a list's header row and its column items. CListHeaderUI sizes itself from
 * its items and places them left to right. Each item takes its estimated width or, in scale mode,
 * a percentage of the header width less the parent container's vertical scroll bar, and items
 * whose width comes out zero share what is left. CListHeaderItemUI paints a column caption with
 * state images and an optional separator, and sends headerclick on a press. When dragable, it
 * resizes itself by changing its fixed width while the separator is captured, then asks the parent
 * to lay out again. List container rows read the resulting column positions to align their cells.
 */
#include "list_header_ui.h"
#include "list_info.h"
#include "paint_manager.h"
#include "render_kit.h"
#include "scroll_bar_ui.h"
#include "stack_plan.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

// The header.

const wchar_t* CListHeaderUI::GetClass() const { return L"ListHeaderUI"; }

void* CListHeaderUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"ListHeader") == 0) return static_cast<CListHeaderUI*>(this);
    return CHorizontalLayoutUI::GetInterface(name);
}

void CListHeaderUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    // Any other attribute goes to the horizontal layout.
    if (wcscmp(name, L"scaleheader") == 0) SetScaleHeader(ParseBoolValue(value));
    else CHorizontalLayoutUI::SetAttribute(name, value);
}

// The width is the sum of the item widths. A zero fixed height becomes the larger of the tallest
// item and the default font height plus 6. For example, items 20 and 24 tall with font height 16
// give cy 24.
SIZE CListHeaderUI::EstimateSize(SIZE available) {
    SIZE s = {0, m_cyFixed};
    int highest = 0;
    for (int i = 0; i < GetCount(); ++i) {
        SIZE item = GetItemAt(i)->EstimateSize(available);
        s.cx += item.cx;
        if (item.cy > highest) highest = item.cy;
    }
    if (s.cy == 0) {
        const int least = m_pManager ? m_pManager->DefaultFontRecord()->tm.tmHeight + 6 : 6;
        s.cy = highest > least ? highest : least;
    }
    return s;
}

void CListHeaderUI::SetPos(RECT rc) {
    // CControlUI::SetPos is called rather than the layout's, because this method places the
    // children itself.
    CControlUI::SetPos(rc);
    // With no items only the header's own rectangle is set.
    if (m_items.IsEmpty()) return;
    RECT inner = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top, m_rcItem.right - m_rcInset.right,
                  m_rcItem.bottom - m_rcInset.bottom};
    SIZE available = {inner.right - inner.left, inner.bottom - inner.top};
    // In scale mode the columns share the header's width less the room of
    // the vertical scroll bar beside the rows.
    int scaleWidth = m_rcItem.GetWidth();
    // Only a parent with the Container interface and a vertical scroll bar reduces the scale
    // width, by that bar's fixed width.
    if (m_pParent) {
        CContainerUI* box = static_cast<CContainerUI*>(m_pParent->GetInterface(L"Container"));
        CScrollBarUI* bar = box ? box->GetVerticalScrollBar() : nullptr;
        if (bar) scaleWidth -= bar->GetFixedWidth();
    }
    // In scale mode a header item's width is its scale percent of scaleWidth, truncated; for
    // example, scale 25 of 400 gives 100. Other controls, and all items outside scale mode, use
    // their estimated width.
    auto widthOf = [&](CControlUI* c, SIZE estimate) {
        if (m_bIsScaleHeader) {
            CListHeaderItemUI* item = static_cast<CListHeaderItemUI*>(c->GetInterface(L"ListHeaderItem"));
            if (item) return int(double(scaleWidth) * item->GetScale() / 100.0);
        }
        return int(estimate.cx);
    };
    // The first pass totals the fixed widths and paddings of visible non-floating items and counts
    // the zero-width ones, which will share the rest.
    int fixedTotal = 0, adjustable = 0, counted = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* c = static_cast<CControlUI*>(m_items[i]);
        if (!c->IsVisible() || c->IsFloat()) continue;
        const int w = widthOf(c, c->EstimateSize(available));
        // A computed width of zero marks the item as adjustable, and that includes a scaled item
        // with scale 0.
        if (w == 0) ++adjustable;
        else fixedTotal += ClampToChild(c, w, false);
        UiRect pad = c->GetPadding();
        fixedTotal += pad.left + pad.right;
        ++counted;
    }
    // Child padding goes only between counted items, so n items add n-1 gaps.
    if (counted > 0) fixedTotal += m_iChildPadding * (counted - 1);
    // For example, available 300, fixed total 100 and 3 adjustable items give expand 66 and a
    // remainder of 2.
    int expand = adjustable > 0 ? (available.cx - fixedTotal) / adjustable : 0;
    // A fixed total wider than the header leaves the adjustable items zero wide before clamping.
    if (expand < 0) expand = 0;
    int remainder = adjustable > 0 ? available.cx - fixedTotal - expand * adjustable : 0;
    if (remainder < 0) remainder = 0;

    int x = inner.left;
    int seenAdjustable = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* c = static_cast<CControlUI*>(m_items[i]);
        if (!c->IsVisible()) continue;
        // Floating items are placed by SetFloatPos and take no room in the row.
        if (c->IsFloat()) {
            SetFloatPos(i);
            continue;
        }
        UiRect pad = c->GetPadding();
        int width = widthOf(c, c->EstimateSize(available));
        if (width == 0) {
            width = expand;
            // Only the last adjustable item gets the leftover pixels, so the shares fill the
            // available width exactly.
            if (++seenAdjustable == adjustable) width += remainder;
        }
        // The width is clamped again after the totals were computed, so a clamped item can move
        // every later item.
        width = ClampToChild(c, width, false);
        int height = c->GetFixedHeight();
        // A zero fixed height fills the inner height less vertical padding, never below zero.
        if (height == 0) height = available.cy - pad.top - pad.bottom;
        if (height < 0) height = 0;
        height = ClampToChild(c, height, true);
        // The right edge adds pad.right after the width, so the rectangle given to the item
        // includes its right padding.
        RECT pos = {x + pad.left, inner.top + pad.top, x + pad.left + width + pad.right, inner.top + pad.top + height};
        c->SetPos(pos);
        // The next item starts after this item's left and right padding, its width and the child
        // padding.
        x += pad.left + width + pad.right + m_iChildPadding;
    }
}

// The header item.

CListHeaderItemUI::CListHeaderItemUI() { m_cxMin = kMinWidth; }

const wchar_t* CListHeaderItemUI::GetClass() const { return L"ListHeaderItemUI"; }

void* CListHeaderItemUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"ListHeaderItem") == 0) return static_cast<CListHeaderItemUI*>(this);
    return CContainerUI::GetInterface(name);
}

UINT CListHeaderItemUI::GetControlFlags() const {
    // Only an enabled item with a nonzero separator width asks for cursor events.
    return (IsEnabled() && m_iSepWidth != 0) ? ControlFlagSetCursor : 0;
}

void CListHeaderItemUI::SetEnabled(bool enabled) {
    CContainerUI::SetEnabled(enabled);
    // A disabled item drops every button state, so no hot or pushed image shows.
    if (!IsEnabled()) m_uButtonState = 0;
}

void CListHeaderItemUI::SetDragable(bool on) {
    m_bDragable = on;
    // Switching dragging off also ends a capture in progress.
    if (!on) m_uButtonState &= ~StateCaptured;
}

// A nonnegative separator width puts the thumb at the right edge. A negative one puts it at the
// left edge, -m_iSepWidth wide; for example, -3 with left 100 gives 100 to 103.
UiRect CListHeaderItemUI::GetThumbRect() const {
    if (m_iSepWidth >= 0) return UiRect(m_rcItem.right - m_iSepWidth, m_rcItem.top, m_rcItem.right, m_rcItem.bottom);
    return UiRect(m_rcItem.left, m_rcItem.top, m_rcItem.left - m_iSepWidth, m_rcItem.bottom);
}

UiRect CListHeaderItemUI::GetHitThumbRect() const {
    UiRect r = GetThumbRect();
    // The hit area reaches 4 pixels further into the item than the drawn thumb.
    if (m_iSepWidth >= 0) r.left -= 4;
    else r.right += 4;
    return r;
}

SIZE CListHeaderItemUI::EstimateSize(SIZE available) {
    // A fixed height defers to the control's own estimate. Otherwise the height is the default
    // font height plus 14 and the width is the fixed width.
    if (m_cyFixed != 0) return CControlUI::EstimateSize(available);
    SIZE s = {m_cxFixed, m_pManager ? m_pManager->DefaultFontRecord()->tm.tmHeight + 14 : 14};
    return s;
}

void CListHeaderItemUI::DoEvent(UIEvent& event) {
    if (PassOnWhenMouseDisabled(event)) return;
    switch (event.type) {
    case EventSetFocus:
    case EventKillFocus:
        Invalidate();
        break;
    case EventButtonDown:
    case EventDoubleClick: {
        if (!IsEnabled()) return;
        UiRect sep = GetHitThumbRect();
        // A press on the separator only starts a capture, and only when dragable, and it never
        // sends headerclick. A press elsewhere pushes the item and notifies.
        if (m_iSepWidth != 0 && PtInRect(&sep, event.point)) {
            if (m_bDragable) {
                m_uButtonState |= StateCaptured;
                // The press point is the reference from which the next move's change in x is
                // measured.
                m_ptLastMouse = event.point;
            }
        } else {
            m_uButtonState |= StatePushed;
            if (m_pManager) m_pManager->SendNotification(this, L"headerclick");
            Invalidate();
        }
        return;
    }
    case EventButtonUp:
        if (m_uButtonState & StateCaptured) {
            // Releasing a capture asks the parent to lay out again so the new fixed width takes
            // effect.
            m_uButtonState &= ~StateCaptured;
            if (m_pParent) m_pParent->NeedParentUpdate();
        } else if (m_uButtonState & StatePushed) {
            m_uButtonState &= ~StatePushed;
            Invalidate();
        }
        return;
    case EventMouseMove:
        if (m_uButtonState & StateCaptured) {
            UiRect r = m_rcItem;
            // With a right-edge separator, moving 10 pixels right widens the item by 10. With a
            // left-edge separator the same move narrows it by 10.
            if (m_iSepWidth >= 0) r.right -= m_ptLastMouse.x - event.point.x;
            else r.left -= m_ptLastMouse.x - event.point.x;
            // A move that would leave the width at or below the minimum is dropped and the
            // reference point is kept, so the drag resumes from the last accepted width.
            if (r.GetWidth() > GetMinWidth()) {
                // The drag works through m_cxFixed, which the header picks up on the relayout
                // requested next.
                m_cxFixed = r.GetWidth();
                m_ptLastMouse = event.point;
                if (m_pParent) m_pParent->NeedParentUpdate();
            }
        }
        return;
    case EventSetCursor: {
        UiRect sep = GetHitThumbRect();
        // The resize cursor shows only where a drag could start: enabled, dragable, with a
        // separator and inside its hit area.
        if (IsEnabled() && m_bDragable && m_iSepWidth != 0 && PtInRect(&sep, event.point)) {
            ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            return;
        }
        break;
    }
    case EventMouseEnter:
    case EventMouseLeave:
        FollowHover(m_uButtonState, event);
        return;
    default:
        break;
    }
    // Focus changes, unhandled set-cursor events and all other events reach the container handler.
    CContainerUI::DoEvent(event);
}

void CListHeaderItemUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"dragable") == 0) SetDragable(ParseBoolValue(value));
    else if (wcscmp(name, L"sepwidth") == 0) SetSepWidth(int(wcstol(value, nullptr, 10)));
    else if (wcscmp(name, L"align") == 0) m_uTextStyle = ApplyAlignValue(m_uTextStyle, value);
    else if (wcscmp(name, L"endellipsis") == 0) {
        if (ParseBoolValue(value)) m_uTextStyle |= DT_END_ELLIPSIS;
        else m_uTextStyle &= ~DT_END_ELLIPSIS;
    } else if (wcscmp(name, L"font") == 0) m_iFont = int(wcstol(value, nullptr, 10));
    else if (wcscmp(name, L"textcolor") == 0) m_dwTextColor = ParseColorValue(value);
    else if (wcscmp(name, L"textpadding") == 0) m_rcTextPadding = ParseRectValue(value);
    else if (wcscmp(name, L"showhtml") == 0) {
        // The item repaints only when the setting actually changes.
        const bool on = ParseBoolValue(value);
        if (on != m_bShowHtml) {
            m_bShowHtml = on;
            Invalidate();
        }
    } else if (wcscmp(name, L"normalimage") == 0) m_sNormalImage = value;
    else if (wcscmp(name, L"hotimage") == 0) m_sHotImage = value;
    else if (wcscmp(name, L"pushedimage") == 0) m_sPushedImage = value;
    else if (wcscmp(name, L"focusedimage") == 0) m_sFocusedImage = value;
    else if (wcscmp(name, L"sepimage") == 0) m_sSepImage = value;
    else if (wcscmp(name, L"scale") == 0) SetScale(int(wcstol(value, nullptr, 10)));
    else CContainerUI::SetAttribute(name, value);
}

void CListHeaderItemUI::PaintStatusImage(HDC hdc) {
    // The focused bit is refreshed from the real focus state on every paint.
    if (IsFocused()) m_uButtonState |= StateFocused;
    else m_uButtonState &= ~StateFocused;
    UiString* picked = nullptr;
    // Pushed beats hot, which beats focused. With none of them set, only the normal image is
    // drawn.
    if (m_uButtonState & StatePushed) picked = &m_sPushedImage;
    else if (m_uButtonState & StateHot) picked = &m_sHotImage;
    else if (m_uButtonState & StateFocused) picked = &m_sFocusedImage;
    if (picked) {
        // When the chosen state image is empty the normal image is drawn instead. An image that
        // fails to draw is emptied and is not tried again.
        if (picked->IsEmpty() && !m_sNormalImage.IsEmpty() && !DrawImage(hdc, m_sNormalImage)) m_sNormalImage.Empty();
        if (!picked->IsEmpty() && !DrawImage(hdc, *picked)) picked->Empty();
    } else if (!m_sNormalImage.IsEmpty() && !DrawImage(hdc, m_sNormalImage)) {
        m_sNormalImage.Empty();
    }
    if (m_sSepImage.IsEmpty()) return;
    UiRect sep = GetThumbRect();
    // The separator rectangle is converted to coordinates relative to the item's top-left before
    // it goes into the dest modifier.
    sep.Offset(-m_rcItem.left, -m_rcItem.top);
    m_sSepImageModify.Format(L"dest='%d,%d,%d,%d'", int(sep.left), int(sep.top), int(sep.right), int(sep.bottom));
    if (!DrawImage(hdc, m_sSepImage, m_sSepImageModify)) m_sSepImage.Empty();
}

void CListHeaderItemUI::PaintText(HDC hdc) {
    // A zero text colour is replaced with the manager's default and kept, even when the text is
    // empty.
    if (m_dwTextColor == 0 && m_pManager) m_dwTextColor = m_pManager->TextColor();
    if (m_sText.IsEmpty()) return;
    // Text goes inside the item less the text padding, always on one line.
    RECT rc = {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
               m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
    if (m_bShowHtml) {
        int links = 0;
        DrawMarkupText(hdc, m_pManager, rc, m_sText, m_dwTextColor, nullptr, nullptr, links,
                       DT_SINGLELINE | m_uTextStyle);
    } else {
        CRenderKit::DrawPlainText(hdc, m_pManager, rc, m_sText, m_dwTextColor, m_iFont, DT_SINGLELINE | m_uTextStyle);
    }
}

}  // namespace SkinUI
