#pragma once
// One notification from a control (or from the application itself) to the
// window's listeners.
#include <windows.h>
#include "ui_string.h"
#include "ui_rect.h"

namespace SkinUI {

class CControlUI;

struct NotifyRecord {
    UiString type;
    UiString virtualWnd;
    CControlUI* sender = nullptr;
    DWORD timestamp = 0;
    UiPoint point;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

}  // namespace SkinUI
