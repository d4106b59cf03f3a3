// Window-message handling of the paint manager: painting and layout, input
// routing to hot/captured/focused controls, tooltips, control timers,
// reflection to native child windows, delayed deletions.
#include "paint_manager.h"
#include "control_ui.h"
#include <windowsx.h>

namespace SkinUI {

namespace {

// Hit test for FindControl: a control counts as found when the point lies inside its position
// rectangle, and returning null lets the walk go on.
CControlUI* CALLBACK HitTestProc(CControlUI* control, void* data) {
    const POINT* pt = static_cast<const POINT*>(data);
    return PtInRect(&control->GetPos(), *pt) ? control : nullptr;
}

// Lays out a control that asked for it and walks on (never "finds"): one
// walk of the tree serves every request of a batch. A control laid out here
// lays out its children, whom the walk then finds done.
CControlUI* CALLBACK LayOutPendingProc(CControlUI* control, void* data) {
    if (!control->IsUpdateNeeded()) return nullptr;
    control->SetPos(control->GetPos());
    // A control whose SetPos returns before clearing its flag would be laid
    // out by every walk for ever: it has had its turn.
    control->ClearUpdateNeeded();
    // Counts the layouts of this walk, and LayoutTree walks again while the count is above zero.
    ++*static_cast<int*>(data);
    return nullptr;
}

// Builds a UIEvent stamped with the tick count at creation; callers fill in key state, wParam and
// lParam when the event needs them.
UIEvent MakeEvent(int type, CControlUI* sender, POINT pt) {
    UIEvent e;
    e.type = type;
    e.sender = sender;
    e.timestamp = GetTickCount();
    e.point = pt;
    return e;
}

}  // namespace

// Returns the control under a client point, passing FindVisible, FindHitTest and FindTopFirst to
// the walk; null without a tree or when nothing is hit.
CControlUI* CWindowManagerUI::ControlAtPoint(POINT pt) const {
    if (!m_pRoot) return nullptr;
    return m_pRoot->FindControl(HitTestProc, &pt, FindVisible | FindHitTest | FindTopFirst);
}

// Lays out the whole tree at the client rectangle when the root itself needs it, or else only the
// controls that asked. The manager's flag is cleared first, so a layout that asks again sets it
// anew for the next paint.
void CWindowManagerUI::LayoutTree(const RECT& client) {
    m_bUpdateNeeded = false;
    // An empty client rectangle or a missing tree lays out nothing, yet the manager's flag stays
    // cleared.
    if (IsRectEmpty(&client) || !m_pRoot) return;
    if (m_pRoot->IsUpdateNeeded()) {
        // A minimised window is not laid out, because its client rectangle is not the size the
        // tree should take.
        if (!m_hWnd || !IsIconic(m_hWnd)) m_pRoot->SetPos(client);
        // After a full layout the off-screen DC and bitmap are dropped, since the window may have
        // changed size, and the next WM_PAINT makes them again at the new client size. The old
        // bitmap is selected back before DeleteDC.
        if (m_hDcOffscreen) {
            if (m_hbmpOffscreenOld) SelectObject(m_hDcOffscreen, m_hbmpOffscreenOld);
            DeleteDC(m_hDcOffscreen);
            m_hDcOffscreen = nullptr;
            m_hbmpOffscreenOld = nullptr;
        }
        if (m_hbmpOffscreen) {
            DeleteObject(m_hbmpOffscreen);
            m_hbmpOffscreen = nullptr;
            // m_pOffscreenBits pointed into the freed bitmap, so it is cleared with it.
            m_pOffscreenBits = nullptr;
        }
    } else {
        // Another walk only when a layout asked again for a control the
        // walk had already passed.
        int laidOut;
        do {
            laidOut = 0;
            // Example: a first walk lays out 3 controls and one of them marks a control already
            // passed; a second walk lays out 1, and a third lays out 0 and ends the loop.
            m_pRoot->FindControl(LayOutPendingProc, &laidOut, FindVisible | FindMeFirst);
        } while (laidOut > 0);
    }
}

// Draws the tree first, then the caret over it, then each post-paint control in the order added,
// so those draw on top. Callers make sure a root exists.
void CWindowManagerUI::PaintTree(HDC hdc, const RECT& rc) {
    m_pRoot->DoPaint(hdc, rc);
    PaintCaret(hdc, rc);
    for (int i = 0; i < m_aPostPaintControls.GetSize(); ++i)
        static_cast<CControlUI*>(m_aPostPaintControls[i])->DoPostPaint(hdc, rc);
}

// Paints the tree into any DC; a pending layout is done first at the given rectangle rather than
// at the client rectangle.
void CWindowManagerUI::PaintTreeTo(HDC hdc, const RECT& rc) {
    if (!m_pRoot) return;
    if (m_bUpdateNeeded || m_pRoot->IsUpdateNeeded()) LayoutTree(rc);
    PaintTree(hdc, rc);
}

void CWindowManagerUI::HandleMouseMove(POINT pt) {
    m_ptLastMouse = pt;
    CControlUI* control = ControlAtPoint(pt);
    // A hit in a control bound to another manager is ignored entirely, so the current hover gets
    // no leave event either.
    if (control && control->GetManager() != this) return;
    if (control != m_pEventHover && m_pEventHover) {
        UIEvent e = MakeEvent(EventMouseLeave, m_pEventHover, pt);
        e.keyState = KeyStateBits();
        CControlUI* old = m_pEventHover;
        // Hover is cleared before the leave event, so a handler that re-enters mouse handling does
        // not see the control it is leaving as hovered.
        m_pEventHover = nullptr;
        old->Event(e);
        // The tracked tooltip was shown for the control being left, so it is hidden.
        if (m_hwndTooltip) SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_toolTip));
    }
    if (control != m_pEventHover && control) {
        UIEvent e = MakeEvent(EventMouseEnter, control, pt);
        e.keyState = KeyStateBits();
        control->Event(e);
        m_pEventHover = control;
    }
    // While a press is held, moves go to the pressed control even outside it, so drags keep
    // working; otherwise they go to the control under the pointer, if any.
    CControlUI* target = m_pEventClick ? m_pEventClick : control;
    if (target) {
        UIEvent e = MakeEvent(EventMouseMove, target, pt);
        e.keyState = KeyStateBits();
        target->Event(e);
    }
}

// Shared by left press, double click and right press: gives the window keyboard focus, hits the
// control under the pointer, records it as pressed, captures the mouse and sends the event with
// the raw wParam and lParam.
void CWindowManagerUI::PressControl(int eventType, bool takeFocus, WPARAM wParam, LPARAM lParam) {
    ::SetFocus(m_hWnd);
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    m_ptLastMouse = pt;
    CControlUI* control = ControlAtPoint(pt);
    // A click on nothing or on another manager's control ends here, with no capture and no pressed
    // control.
    if (!control || control->GetManager() != this) return;
    // Captured before anything reaches a handler: a handler that deletes the
    // control makes ForgetControl clear the captured control again, so
    // neither the press nor the release below reaches freed memory.
    m_pEventClick = control;
    if (takeFocus) {
        control->SetFocus();
        // The control's own focus handling may have deleted it, and then the press ends here,
        // before any capture.
        if (m_pEventClick != control) return;
    }
    // Capture makes the button-up come to this window even when the button is released outside it.
    SetCapture(m_hWnd);
    m_bMouseCapture = true;
    UIEvent e = MakeEvent(eventType, control, pt);
    e.keyState = WORD(wParam);
    e.wParam = wParam;
    e.lParam = lParam;
    control->Event(e);
}

// Ends a press: capture is released only if this window holds it, leaving another window's capture
// alone. The pressed control is forgotten without a button-up event.
void CWindowManagerUI::ReleaseMouseCapture() {
    if (m_hWnd && GetCapture() == m_hWnd) ::ReleaseCapture();
    m_bMouseCapture = false;
    m_pEventClick = nullptr;
}

// Returns true when the message is consumed and result holds its value; false lets the caller's
// default handling run. Queued notifications go out on entry and again on exit, so the ones that
// handlers queue are delivered before the next message.
bool CWindowManagerUI::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (!m_hWnd) return false;
    DeliverQueuedNotifications();
    // Filters run in the order added; the first that sets handled decides the result, and no later
    // filter or case sees the message.
    for (int i = 0; i < m_aMessageFilters.GetSize(); ++i) {
        bool handled = false;
        LRESULT r = static_cast<IMessageFilterUI*>(m_aMessageFilters[i])->FilterMessage(message, wParam, lParam, handled);
        if (handled) {
            result = r;
            return true;
        }
    }
    switch (message) {
    case WM_SIZE: {
        if (m_pFocus) {
            // The focused control hears about the resize, while the layout itself waits for the
            // next WM_PAINT.
            UIEvent e = MakeEvent(EventWindowSize, m_pFocus, m_ptLastMouse);
            m_pFocus->Event(e);
        }
        // A size message can arrive before any tree is attached.
        if (m_pRoot) m_pRoot->NeedUpdate();
        return true;
    }
    case WM_PAINT: {
        // The area gathered as invalid since the last paint starts afresh with each paint.
        m_rcInvalidSincePaint = UiRect();
        RECT update = {};
        // Without an update region there is nothing to paint, and BeginPaint is not needed.
        if (!GetUpdateRect(m_hWnd, &update, FALSE)) return true;
        // With no tree, BeginPaint and EndPaint still validate the update region; without them
        // WM_PAINT would keep arriving.
        if (!m_pRoot) {
            PAINTSTRUCT ps;
            BeginPaint(m_hWnd, &ps);
            EndPaint(m_hWnd, &ps);
            return true;
        }
        PAINTSTRUCT ps;
        BeginPaint(m_hWnd, &ps);
        RECT client;
        GetClientRect(m_hWnd, &client);
        if (m_bUpdateNeeded) {
            LayoutTree(client);
            // windowinit is sent once, after the first layout at a non-empty size; an empty client
            // keeps m_bFirstLayout set for a later paint.
            if (!IsRectEmpty(&client) && m_bFirstLayout) {
                m_bFirstLayout = false;
                SendNotification(m_pRoot, L"windowinit");
            }
        }
        // A tab move that MoveFocusByTab put off until after layout is done now that positions are
        // known.
        if (m_bFocusNeeded) MoveFocusByTab(true);
        if (m_bLayered) {
            LONG ex = GetWindowLongW(m_hWnd, GWL_EXSTYLE);
            // The layered style is added on the first layered paint if it is missing, because
            // UpdateLayeredWindow needs it.
            if (!(ex & WS_EX_LAYERED)) SetWindowLongW(m_hWnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
            RECT rc = update;
            // After a restore from the system menu the whole client is repainted. Otherwise the
            // update rectangle is joined with the area gathered for the layered window:
            // {10,10,50,50} joined with {40,40,100,60} gives {10,10,100,60}.
            if (m_bFullRepaintPending) {
                rc = client;
                m_bFullRepaintPending = false;
            } else {
                UnionRect(&rc, &rc, &m_rcLayeredInvalid);
                m_rcLayeredInvalid = UiRect();
            }
            const int w = client.right - client.left, h = client.bottom - client.top;
            // A bitmap of the plain off-screen path has no pixel pointer: the
            // layered path needs its own DIB.
            if (m_hbmpOffscreen && (!m_pOffscreenBits || m_szOffscreen.cx != w || m_szOffscreen.cy != h)) {
                SelectObject(m_hDcOffscreen, m_hbmpOffscreenOld);
                DeleteObject(m_hbmpOffscreen);
                m_hbmpOffscreen = nullptr;
                m_pOffscreenBits = nullptr;
            }
            if (!m_hDcOffscreen) m_hDcOffscreen = CreateCompatibleDC(m_hDcPaint);
            // A zero-size client gets no bitmap, and the paint below is then skipped.
            if (!m_hbmpOffscreen && w > 0 && h > 0) {
                m_hbmpOffscreen = CRenderKit::CreateTopDownDib(m_hDcPaint, w, h, &m_pOffscreenBits);
                m_szOffscreen = {w, h};
                if (m_hbmpOffscreen)
                    m_hbmpOffscreenOld = static_cast<HBITMAP>(SelectObject(m_hDcOffscreen, m_hbmpOffscreen));
            }
            // The pixel loops touch the DIB directly: keep them inside it.
            RECT dib = {0, 0, m_szOffscreen.cx, m_szOffscreen.cy};
            // IntersectRect clips rc to the DIB and returns false when nothing is left, which
            // skips the paint.
            if (m_hbmpOffscreen && IntersectRect(&rc, &rc, &dib)) {
                // GdiFlush makes pending GDI drawing land in the DIB before its pixels are touched
                // directly, and again after PaintTree before the pixels are read.
                GdiFlush();
                CRenderKit::ClearPixels(m_pOffscreenBits, m_szOffscreen.cx, rc);
                PaintTree(m_hDcOffscreen, rc);
                GdiFlush();
                CRenderKit::RestoreAlpha(m_pOffscreenBits, m_szOffscreen.cx, rc);
                RECT wr;
                GetWindowRect(m_hWnd, &wr);
                POINT pos = {wr.left, wr.top};
                SIZE size = {wr.right - wr.left, wr.bottom - wr.top};
                POINT zero = {0, 0};
                BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
                // Pushes the DIB to the screen at the window's current position and size, using
                // per-pixel alpha and a constant alpha of 255 that adds no fade.
                UpdateLayeredWindow(m_hWnd, nullptr, &pos, &size, m_hDcOffscreen, &zero, 0, &bf, ULW_ALPHA);
            }
        } else if (m_bOffscreen) {
            const int w = client.right - client.left, h = client.bottom - client.top;
            if (!m_hDcOffscreen) m_hDcOffscreen = CreateCompatibleDC(m_hDcPaint);
            // The bitmap is made once at the client size and kept across paints; a full layout
            // drops it so the next paint makes it at the new size.
            if (!m_hbmpOffscreen && w > 0 && h > 0) {
                m_hbmpOffscreen = CreateCompatibleBitmap(m_hDcPaint, w, h);
                m_szOffscreen = {w, h};
                if (m_hbmpOffscreen)
                    m_hbmpOffscreenOld = static_cast<HBITMAP>(SelectObject(m_hDcOffscreen, m_hbmpOffscreen));
            }
            if (m_hbmpOffscreen) {
                // Only the invalid rectangle is painted and copied, at the same coordinates in the
                // bitmap and the window.
                PaintTree(m_hDcOffscreen, ps.rcPaint);
                BitBlt(ps.hdc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                       ps.rcPaint.bottom - ps.rcPaint.top, m_hDcOffscreen, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
            }
        } else {
            // SaveDC and RestoreDC undo any DC state that controls changed while painting, before
            // EndPaint gives the DC back.
            int saved = SaveDC(ps.hdc);
            PaintTree(ps.hdc, ps.rcPaint);
            RestoreDC(ps.hdc, saved);
        }
        EndPaint(m_hWnd, &ps);
        // A layout requested during this paint gets one more full paint.
        if (m_bUpdateNeeded) ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return true;
    }
    case WM_CLOSE: {
        // On close, the hovered and pressed controls get leave and button-up events so they drop
        // their hot and pressed states, and then focus is cleared.
        if (m_pEventHover) {
            UIEvent e = MakeEvent(EventMouseLeave, m_pEventHover, m_ptLastMouse);
            e.keyState = KeyStateBits();
            m_pEventHover->Event(e);
        }
        if (m_pEventClick) {
            UIEvent e = MakeEvent(EventButtonUp, m_pEventClick, m_ptLastMouse);
            e.keyState = KeyStateBits();
            m_pEventClick->Event(e);
        }
        SetFocusControl(nullptr);
        HWND owner = GetWindow(m_hWnd, GW_OWNER);
        // Keyboard focus goes to the owner window, if there is one; the break lets the default
        // close handling run.
        if (owner) ::SetFocus(owner);
        break;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased so the system does not paint it; all drawing happens in
        // WM_PAINT.
        result = 1;
        return true;
    case WM_SETCURSOR: {
        // Outside the client area, over borders and caption, the default cursor handling applies.
        if (LOWORD(lParam) != HTCLIENT) break;
        // While a press holds capture, the cursor is left as it is.
        if (m_bMouseCapture) return true;
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(m_hWnd, &pt);
        CControlUI* control = ControlAtPoint(pt);
        // Only controls carrying ControlFlagSetCursor get the event; for the rest, default
        // handling decides.
        if (!control || !(control->GetControlFlags() & ControlFlagSetCursor)) break;
        UIEvent e = MakeEvent(EventSetCursor, nullptr, pt);
        e.wParam = wParam;
        e.lParam = lParam;
        e.keyState = KeyStateBits();
        control->Event(e);
        return true;
    }
    case WM_GETMINMAXINFO: {
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // A limit of zero or below leaves the system's value, so each of the four bounds is
        // optional.
        if (m_szMinWindow.cx > 0) info->ptMinTrackSize.x = m_szMinWindow.cx;
        if (m_szMinWindow.cy > 0) info->ptMinTrackSize.y = m_szMinWindow.cy;
        if (m_szMaxWindow.cx > 0) info->ptMaxTrackSize.x = m_szMaxWindow.cx;
        if (m_szMaxWindow.cy > 0) info->ptMaxTrackSize.y = m_szMaxWindow.cy;
        break;
    }
    case WM_NOTIFY: {
        // Reflects the notification back to the native child that sent it, as message +
        // kReflectOffset, and its answer becomes this message's result.
        if (lParam == 0) return true;
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        result = SendMessageW(header->hwndFrom, message + kReflectOffset, wParam, lParam);
        return true;
    }
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // With no child window in lParam, as for a menu or accelerator WM_COMMAND, default
        // handling takes the message.
        if (lParam == 0) break;
        result = SendMessageW(reinterpret_cast<HWND>(lParam), message + kReflectOffset, wParam, lParam);
        return true;
    case WM_CONTEXTMENU: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(m_hWnd, &pt);
        m_ptLastMouse = pt;
        // Only a control still holding a press, such as one from WM_RBUTTONDOWN, gets the menu
        // event. Capture ends first, and the event's lParam carries the control pointer.
        if (m_pEventClick) {
            ReleaseCapture();
            m_bMouseCapture = false;
            UIEvent e = MakeEvent(EventContextMenu, m_pEventClick, pt);
            e.keyState = LOWORD(wParam);
            e.lParam = reinterpret_cast<LPARAM>(m_pEventClick);
            CControlUI* control = m_pEventClick;
            control->Event(e);
            m_pEventClick = nullptr;
        }
        break;
    }
    case WM_KEYDOWN: {
        if (m_pFocus) {
            UIEvent e = MakeEvent(EventKeyDown, nullptr, m_ptLastMouse);
            e.keyChar = WORD(wParam);
            e.keyState = KeyStateBits();
            m_pFocus->Event(e);
            // Remembered so the matching key-up reaches this control even if focus moves in
            // between.
            m_pEventKey = m_pFocus;
        }
        break;
    }
    case WM_KEYUP: {
        if (m_pEventKey) {
            UIEvent e = MakeEvent(EventKeyUp, nullptr, m_ptLastMouse);
            e.keyChar = WORD(wParam);
            e.keyState = KeyStateBits();
            CControlUI* control = m_pEventKey;
            control->Event(e);
            m_pEventKey = nullptr;
        }
        break;
    }
    case WM_CHAR: {
        if (m_pFocus) {
            UIEvent e = MakeEvent(EventChar, nullptr, m_ptLastMouse);
            e.keyChar = WORD(wParam);
            e.keyState = KeyStateBits();
            m_pFocus->Event(e);
        }
        break;
    }
    case WM_SYSCOMMAND:
        // The low four bits of wParam are the system's own, so they are masked off before
        // comparing; a restore sets up a full layered repaint.
        if ((wParam & 0xFFF0) == SC_RESTORE) m_bFullRepaintPending = true;
        // Left to default handling: minimise, restore, close and the system
        // menu keep working.
        break;
    case WM_TIMER: {
        // The caret timer only flips the blink state and invalidates the caret; PaintCaret then
        // draws it or leaves it out.
        if (wParam == kCaretTimerId) {
            ::InvalidateRect(m_hWnd, &m_rcCaret, FALSE);
            m_bCaretShown = !m_bCaretShown;
            break;
        }
        for (int i = 0; i < m_aTimers.GetSize(); ++i) {
            TimerEntry* t = static_cast<TimerEntry*>(m_aTimers[i]);
            // A stopped entry keeps its id, so a late WM_TIMER for it is ignored. The event
            // carries the key the control chose, and delivery stops at the first match.
            if (t->window == m_hWnd && t->id == wParam && !t->stopped) {
                UIEvent e = MakeEvent(EventTimer, t->control, m_ptLastMouse);
                e.wParam = t->key;
                e.keyState = KeyStateBits();
                t->control->Event(e);
                break;
            }
        }
        break;
    }
    case WM_MOUSEMOVE: {
        // Tracking is armed once per hover or leave cycle; WM_MOUSEHOVER and WM_MOUSELEAVE clear
        // the flag so the next move arms it again. The hover time is 400 ms, or the tooltip's
        // initial delay once a tooltip exists.
        if (!m_bMouseTracking) {
            TRACKMOUSEEVENT tme = {sizeof(tme), TME_HOVER | TME_LEAVE, m_hWnd, 400};
            if (m_hwndTooltip) tme.dwHoverTime = DWORD(SendMessageW(m_hwndTooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0));
            TrackMouseEvent(&tme);
            m_bMouseTracking = true;
        }
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        HandleMouseMove(pt);
        break;
    }
    case WM_LBUTTONDOWN:
        PressControl(EventButtonDown, true, wParam, lParam);
        break;
    case WM_LBUTTONUP: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        m_ptLastMouse = pt;
        if (!m_pEventClick) break;
        ReleaseCapture();
        m_bMouseCapture = false;
        UIEvent e = MakeEvent(EventButtonUp, m_pEventClick, pt);
        e.keyState = WORD(wParam);
        e.wParam = wParam;
        e.lParam = lParam;
        // The pressed control is cleared before its event, so a handler that starts a new press or
        // re-enters sees no stale press.
        CControlUI* control = m_pEventClick;
        m_pEventClick = nullptr;
        control->Event(e);
        break;
    }
    case WM_LBUTTONDBLCLK:
        // A double click leaves the focus where it is.
        PressControl(EventDoubleClick, false, wParam, lParam);
        break;
    case WM_RBUTTONDOWN:
        PressControl(EventRightButtonDown, true, wParam, lParam);
        break;
    case WM_MOUSEWHEEL: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Wheel coordinates come in screen space and are converted like the context-menu point.
        ScreenToClient(m_hWnd, &pt);
        m_ptLastMouse = pt;
        CControlUI* control = ControlAtPoint(pt);
        if (!control || control->GetManager() != this) break;
        int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        UIEvent e = MakeEvent(EventScrollWheel, control, pt);
        // Direction is reduced to a flag: a delta of -120 gives 1, and +120 gives 0.
        e.wParam = delta < 0 ? 1 : 0;
        e.keyState = KeyStateBits();
        e.lParam = lParam;
        control->Event(e);
        // A move at the same point follows, so hover catches up with content that scrolled under
        // the pointer.
        SendMessageW(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(m_ptLastMouse.x, m_ptLastMouse.y));
        break;
    }
    case WM_MOUSEHOVER: {
        m_bMouseTracking = false;
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        CControlUI* control = ControlAtPoint(pt);
        if (!control) break;
        if (m_pEventHover) {
            UIEvent e = MakeEvent(EventMouseHover, m_pEventHover, pt);
            e.keyState = KeyStateBits();
            m_pEventHover->Event(e);
        }
        UiString tip = control->GetToolTip();
        // With no tooltip text nothing is shown, and the message still counts as handled.
        if (tip.IsEmpty()) return true;
        // The buffer is static so it outlives this call; text longer than 1023 characters is cut.
        static wchar_t tipText[1024];
        lstrcpynW(tipText, tip, 1024);
        ZeroMemory(&m_toolTip, sizeof(m_toolTip));
        m_toolTip.cbSize = 48;
        // The tool is the window itself, and its rectangle is the hovered control's position.
        m_toolTip.uFlags = TTF_IDISHWND;
        m_toolTip.hwnd = m_hWnd;
        m_toolTip.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
        m_toolTip.hinst = ModuleInstance();
        m_toolTip.lpszText = tipText;
        m_toolTip.rect = control->GetPos();
        // The tooltip window is created on first use and the tool is added then; later hovers
        // update the same tool.
        if (!m_hwndTooltip) {
            m_hwndTooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                            ModuleInstance(), nullptr);
            SendMessageW(m_hwndTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&m_toolTip));
        }
        SendMessageW(m_hwndTooltip, TTM_SETMAXTIPWIDTH, 0, control->GetToolTipWidth());
        SendMessageW(m_hwndTooltip, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&m_toolTip));
        // Track activation shows the tip; HandleMouseMove and WM_MOUSELEAVE deactivate it.
        SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&m_toolTip));
        return true;
    }
    case WM_MOUSELEAVE: {
        if (m_hwndTooltip) SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&m_toolTip));
        // A move at (-1,-1) lets HandleMouseMove end hover for the control last under the pointer.
        if (m_bMouseTracking) SendMessageW(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(-1, -1));
        m_bMouseTracking = false;
        break;
    }
    case kMsgDelayedCleanup: {
        // Each control leaves the queue before it is deleted, so a destructor that defers another
        // deletion adds to the queue and this loop deletes that one too.
        while (!m_aDelayedCleanup.IsEmpty()) {
            CControlUI* control = static_cast<CControlUI*>(m_aDelayedCleanup[0]);
            m_aDelayedCleanup.Remove(0);
            delete control;
        }
        break;
    }
    default:
        break;
    }
    DeliverQueuedNotifications();
    return false;
}

}  // namespace SkinUI
