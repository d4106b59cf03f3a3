/*
 * A slider built on the progress bar: GetThumbRect turns the current value into the thumb's
 * rectangle, and ValueAtPoint turns a point back into a value over the same track. DoEvent uses
 * ValueAtPoint for press, drag and release, and keeps StateCaptured and StateHot in
 * m_uButtonState. PaintStatusImage reads those bits to choose the pushed, hot or plain thumb
 * image. On a vertical bar the minimum sits at the bottom and the maximum at the top.
 */
#include "slider_ui.h"
#include "paint_manager.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

CSliderUI::CSliderUI() { m_uTextStyle = DT_CENTER | DT_SINGLELINE; }

const wchar_t* CSliderUI::GetClass() const { return L"SliderUI"; }

void* CSliderUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"Slider") == 0) return static_cast<CSliderUI*>(this);
    return CProgressUI::GetInterface(name);
}

// The hand-cursor flag is offered only while enabled, matching the EventSetCursor branch of
// DoEvent.
UINT CSliderUI::GetControlFlags() const { return IsEnabled() ? ControlFlagSetCursor : 0; }

void CSliderUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    // Clearing the state drops both the capture and the hot bit, so a slider disabled mid-drag
    // stops following the mouse and stops drawing a pushed thumb.
    if (!IsEnabled()) m_uButtonState = 0;
}

// Positions are computed in 64 bits: a large range times the track length
// must not wrap. An empty range (min = max) or a track no longer than the
// thumb puts the thumb at the start and maps every point to the minimum.
UiRect CSliderUI::GetThumbRect() const {
    const long long range = (long long)GetMaximum() - GetMinimum();
    const long long offset = (long long)GetValue() - GetMinimum();
    const UiRect& rc = m_rcItem;
    UiRect thumb;
    if (IsHorizontalBar()) {
        const long long track = rc.right - rc.left - m_szThumb.cx;
        // Example: left 0, right 110 and a thumb 10 wide give a track of 100; with range 0..200
        // and value 50 the thumb starts at 100*50/200 = 25.
        thumb.left = rc.left + (range > 0 && track > 0 ? LONG(track * offset / range) : 0);
        thumb.top = (rc.bottom + rc.top - m_szThumb.cy) / 2;
        thumb.right = thumb.left + m_szThumb.cx;
        thumb.bottom = thumb.top + m_szThumb.cy;
    } else {
        const long long track = rc.bottom - rc.top - m_szThumb.cy;
        thumb.left = (rc.right + rc.left - m_szThumb.cx) / 2;
        thumb.bottom = rc.bottom - (range > 0 && track > 0 ? LONG(track * offset / range) : 0);
        thumb.top = thumb.bottom - m_szThumb.cy;
        thumb.right = thumb.left + m_szThumb.cx;
    }
    return thumb;
}

int CSliderUI::ValueAtPoint(POINT pt) const {
    const int minimum = GetMinimum(), maximum = GetMaximum();
    const long long range = (long long)maximum - minimum;
    const UiRect& rc = m_rcItem;
    if (IsHorizontalBar()) {
        const long long track = rc.right - rc.left - m_szThumb.cx;
        if (track <= 0 || range <= 0) return minimum;
        // A point within half a thumb of either end snaps to that end's value. Otherwise the
        // thumb's centre line is measured: x = 30 on the track above gives (30-5)*200/100 = 50,
        // the inverse of GetThumbRect.
        if (pt.x >= rc.right - m_szThumb.cx / 2) return maximum;
        if (pt.x <= rc.left + m_szThumb.cx / 2) return minimum;
        return int(minimum + (pt.x - (rc.left + m_szThumb.cx / 2)) * range / track);
    }
    const long long track = rc.bottom - rc.top - m_szThumb.cy;
    if (track <= 0 || range <= 0) return minimum;
    // The vertical axis is inverted: near the bottom gives the minimum, near the top the maximum.
    if (pt.y >= rc.bottom - m_szThumb.cy / 2) return minimum;
    if (pt.y <= rc.top + m_szThumb.cy / 2) return maximum;
    return int(minimum + range * ((rc.bottom - m_szThumb.cy / 2) - pt.y) / track);
}

void CSliderUI::DoEvent(UIEvent& event) {
    if (PassOnWhenMouseDisabled(event)) return;
    const int minimum = GetMinimum(), maximum = GetMaximum();
    switch (event.type) {
    case EventButtonDown:
    case EventDoubleClick:
        if (IsEnabled()) {
            m_uButtonState |= StateCaptured;
            const int value = ValueAtPoint(event.point);
            // A press moves the value at once but sends no notification; "valuechanged" waits for
            // the release.
            if (value != GetValue() && value >= minimum && value <= maximum) SetValue(value);
        }
        return;
    case EventButtonUp: {
        // The capture is cleared before anything else, even when the release is on a disabled
        // slider.
        m_uButtonState &= ~StateCaptured;
        const int value = ValueAtPoint(event.point);
        if (value >= minimum && value <= maximum) {
            SetValue(value);
            // Sent on every release inside the range, even when the value did not change.
            if (m_pManager) m_pManager->SendNotification(this, L"valuechanged");
            Invalidate();
        }
        return;
    }
    case EventContextMenu:
        return;
    case EventScrollWheel:
        if (event.wParam == 0 || event.wParam == 1) {
            // wParam 0 adds one step and 1 subtracts one; during a drag the value is left alone,
            // yet "valuechanged" is still sent.
            if (!(m_uButtonState & StateCaptured)) SetValue(GetValue() + (event.wParam == 0 ? m_nStep : -m_nStep));
            if (m_pManager) m_pManager->SendNotification(this, L"valuechanged");
            return;
        }
        break;
    case EventMouseMove: {
        if (m_uButtonState & StateCaptured) {
            // Dragging sends only "movevaluechanged", and only with sendmove set; the final value
            // is reported on release.
            SetValue(ValueAtPoint(event.point));
            if (m_bSendMove && m_pManager) m_pManager->SendNotification(this, L"movevaluechanged");
            Invalidate();
        }
        UiRect thumb = GetThumbRect();
        // Hot means the mouse is over the thumb, not merely over the control.
        if (IsEnabled() && PtInRect(&thumb, event.point)) m_uButtonState |= StateHot;
        else m_uButtonState &= ~StateHot;
        Invalidate();
        return;
    }
    case EventSetCursor:
        if (IsEnabled()) {
            ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    case EventMouseLeave:
        FollowHover(m_uButtonState, event);
        return;
    default:
        break;
    }
    CControlUI::DoEvent(event);
}

void CSliderUI::SetThumbImage(const wchar_t* image) {
    m_sThumbImage = image;
    Invalidate();
}
void CSliderUI::SetThumbHotImage(const wchar_t* image) {
    m_sThumbHotImage = image;
    Invalidate();
}
void CSliderUI::SetThumbPushedImage(const wchar_t* image) {
    m_sThumbPushedImage = image;
    Invalidate();
}

void CSliderUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"thumbimage") == 0) SetThumbImage(value);
    else if (wcscmp(name, L"thumbhotimage") == 0) SetThumbHotImage(value);
    else if (wcscmp(name, L"thumbpushedimage") == 0) SetThumbPushedImage(value);
    else if (wcscmp(name, L"thumbsize") == 0) SetThumbSize(ParseSizeValue(value));
    else if (wcscmp(name, L"step") == 0) SetChangeStep(int(wcstol(value, nullptr, 10)));
    else if (wcscmp(name, L"sendmove") == 0) m_bSendMove = ParseBoolValue(value);
    else CProgressUI::SetAttribute(name, value);
}

void CSliderUI::PaintStatusImage(HDC hdc) {
    CProgressUI::PaintStatusImage(hdc);
    UiRect thumb = GetThumbRect();
    // The dest coordinates are relative to the control: with m_rcItem.left 100 and a thumb at 125,
    // dest starts at 25.
    thumb.Offset(-m_rcItem.left, -m_rcItem.top);
    m_sImageModify.Format(L"dest='%d,%d,%d,%d'", int(thumb.left), int(thumb.top), int(thumb.right), int(thumb.bottom));
    UiString* state = nullptr;
    if (m_uButtonState & StateCaptured) state = &m_sThumbPushedImage;
    else if (m_uButtonState & StateHot) state = &m_sThumbHotImage;
    if (state && !state->IsEmpty()) {
        if (DrawImage(hdc, *state, m_sImageModify)) return;
        // A state image that fails to draw is emptied, so it is not retried on each paint, and the
        // plain thumb image is drawn instead.
        state->Empty();
    }
    if (!m_sThumbImage.IsEmpty() && !DrawImage(hdc, m_sThumbImage, m_sImageModify)) m_sThumbImage.Empty();
}

}  // namespace SkinUI
