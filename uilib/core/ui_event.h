#pragma once
// Input events the paint manager delivers to controls. The codes are fixed:
// containers test the mouse range (EventMouseMove..EventScrollWheel) as a range.
#include <windows.h>
#include "ui_rect.h"

namespace SkinUI {

class CControlUI;

enum UIEventType {
    EventKeyDown = 3,
    EventKeyUp = 4,
    EventChar = 5,
    EventSysKey = 6,
    EventMouseMove = 9,
    EventMouseLeave = 10,
    EventMouseEnter = 11,
    EventMouseHover = 12,
    EventButtonDown = 13,
    EventButtonUp = 14,
    EventRightButtonDown = 15,
    EventDoubleClick = 16,
    EventContextMenu = 17,
    EventScrollWheel = 18,
    EventKillFocus = 20,
    EventSetFocus = 21,
    EventWindowSize = 22,
    EventSetCursor = 23,
    EventTimer = 24,
};

inline bool IsMouseEventType(int type) { return type >= EventMouseMove && type <= EventScrollWheel; }

// Library key-state bits (see KeyStateBits).
const WORD KeyStateRButton = 0x01;
const WORD KeyStateLButton = 0x02;
const WORD KeyStateShift = 0x04;
const WORD KeyStateControl = 0x08;
const WORD KeyStateAlt = 0x20;

struct UIEvent {
    int type = 0;
    CControlUI* sender = nullptr;
    DWORD timestamp = 0;
    UiPoint point;
    WORD keyChar = 0;
    WORD keyState = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Control state bits shared by the button family and the edit.
const UINT StateFocused = 0x01;
const UINT StateSelected = 0x02;
const UINT StateDisabled = 0x04;
const UINT StateHot = 0x08;
const UINT StatePushed = 0x10;
const UINT StateCaptured = 0x40;

}  // namespace SkinUI
