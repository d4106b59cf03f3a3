#pragma once
// What the edit and the date-time share: while the user types or picks, each
// shows a native window over itself (the overlay), which takes the pointer
// and the keyboard meanwhile.
#include "control_ui.h"

namespace SkinUI {

// The events both controls treat alike: the text cursor, the manager's
// window resized under an open overlay, the wheel over it and the loss of
// focus. True when the event needs nothing more.
bool HandleOverlayHostEvent(CControlUI& control, bool overlayOpen, UIEvent& event);

// For a press that opens the overlay: the overlay takes the release, which
// the manager never sees, so it must not keep waiting for it with the
// control captured (moves would go to the control, and the cursor would no
// longer follow the controls).
void ReleasePressToOverlay(CControlUI& control);

}  // namespace SkinUI
