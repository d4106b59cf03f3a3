/*
 * Shared handling for the edit and the date-time overlay hosts. The event filter returns whether
 * an event is finished, and the capture release goes through the manager when one is attached,
 * otherwise straight to Win32.
 */
#include "native_overlay.h"
#include "paint_manager.h"

namespace SkinUI {

bool HandleOverlayHostEvent(CControlUI& control, bool overlayOpen, UIEvent& event) {
    CWindowManagerUI* manager = control.GetManager();
    switch (event.type) {
    case EventSetCursor:
        if (!control.IsEnabled()) return false;
        ::SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
        return true;
    case EventWindowSize:
        // Sent to the focused control alone: nothing above it has a use for it.
        if (overlayOpen && manager) manager->DeferFocusTo(&control);
        return true;
    case EventScrollWheel:
        return overlayOpen;
    case EventKillFocus:
        if (control.IsEnabled()) control.Invalidate();
        // Repaints but reports the focus loss as unhandled, so the caller still runs its own
        // handling.
        return false;
    default:
        return false;
    }
}

void ReleasePressToOverlay(CControlUI& control) {
    if (control.GetManager()) control.GetManager()->ReleaseMouseCapture();
    else ::ReleaseCapture();
}

}  // namespace SkinUI
