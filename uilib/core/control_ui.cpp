// The control base: attributes, placement, invalidation and base painting.
#include "control_ui.h"
#include "paint_manager.h"
#include "render_kit.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

// Returns 0 for a null value; otherwise skips leading spaces and tabs and one optional '#', then
// reads the rest as hexadecimal. For example, "#FF336699" gives 0xFF336699, and text that is not
// hex gives 0.
DWORD ParseColorValue(const wchar_t* value) {
    if (!value) return 0;
    while (*value == L' ' || *value == L'\t') ++value;
    if (*value == L'#') ++value;
    return DWORD(wcstoul(value, nullptr, 16));
}

// Only the exact lowercase "true" counts as true. A null value, "True" and "1" all give false.
bool ParseBoolValue(const wchar_t* value) { return value && wcscmp(value, L"true") == 0; }

// Reads up to four decimal integers and skips exactly one character after each one, so any single
// separator works. Fields that are missing stay 0: "5,6" gives {5,6,0,0}, and a null value gives
// all zeros.
RECT ParseRectValue(const wchar_t* value) {
    long v[4] = {0, 0, 0, 0};
    const wchar_t* p = value;
    for (int i = 0; i < 4 && p && *p; ++i) {
        wchar_t* end = nullptr;
        v[i] = wcstol(p, &end, 10);
        // Stops once a number ends the string, so the parser never steps past the terminator.
        if (!end || !*end) break;
        p = end + 1;
    }
    RECT r = {v[0], v[1], v[2], v[3]};
    return r;
}

// Parses "cx,cy", skipping one character after the first number. "8" gives {8,0}, and a null value
// gives {0,0}.
SIZE ParseSizeValue(const wchar_t* value) {
    SIZE s = {0, 0};
    if (!value) return s;
    wchar_t* end = nullptr;
    s.cx = wcstol(value, &end, 10);
    if (end && *end) s.cy = wcstol(end + 1, nullptr, 10);
    return s;
}

CControlUI::CControlUI() {}

// OnDestroy subscribers are told while the object is still whole. Only then is the manager asked
// to forget this control.
CControlUI::~CControlUI() {
    if (OnDestroy.HasDelegates()) OnDestroy(this);
    if (m_pManager) m_pManager->ForgetControl(this);
}

UiString CControlUI::GetName() const { return m_sName; }
void CControlUI::SetName(const wchar_t* name) { m_sName = name; }
const wchar_t* CControlUI::GetClass() const { return L"ControlUI"; }
void* CControlUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"Control") == 0) return this;
    return nullptr;
}
UINT CControlUI::GetControlFlags() const { return 0; }
bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }
CWindowManagerUI* CControlUI::GetManager() const { return m_pManager; }

// Init (DoInit, then OnInit) runs only when init is true and a parent is given, so a control
// attached without a parent is not initialised here.
void CControlUI::SetManager(CWindowManagerUI* manager, CControlUI* parent, bool init) {
    m_pManager = manager;
    m_pParent = parent;
    if (init && m_pParent) Init();
}

CControlUI* CControlUI::GetParent() const { return m_pParent; }
UiString CControlUI::GetText() const { return m_sText; }

void CControlUI::SetText(const wchar_t* text) {
    if (m_sText == text) return;
    m_sText = text;
    Invalidate();
}

const UiRect& CControlUI::GetPos() const { return m_rcItem; }

// An inverted rectangle is clamped to zero width or height. The area repainted is the union of the
// old and new rectangles; when the old one is empty, it is just the new one. Without a manager,
// the position is only stored.
void CControlUI::SetPos(RECT rc) {
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    UiRect invalid = m_rcItem;
    if (IsRectEmpty(&invalid)) invalid = rc;
    m_rcItem = rc;
    if (!m_pManager) return;
    // m_bSetPos guards against re-entry, so an OnSize handler that calls SetPos again does not
    // fire OnSize recursively.
    if (!m_bSetPos) {
        m_bSetPos = true;
        if (OnSize.HasDelegates()) OnSize(this);
        m_bSetPos = false;
    }
    // A floating control keeps its offset signed by anchor. A non-negative cx is measured from the
    // parent's left edge, a negative one from its right. With parent right 500, control right 480
    // and cx -1, cx becomes -20. The fixed size then takes the current size.
    if (m_bFloat && m_pParent) {
        const UiRect& parentPos = m_pParent->GetPos();
        m_cXY.cx = m_cXY.cx >= 0 ? m_rcItem.left - parentPos.left : m_rcItem.right - parentPos.right;
        m_cXY.cy = m_cXY.cy >= 0 ? m_rcItem.top - parentPos.top : m_rcItem.bottom - parentPos.bottom;
        m_cxFixed = m_rcItem.GetWidth();
        m_cyFixed = m_rcItem.GetHeight();
    }
    m_bUpdateNeeded = false;
    invalid.Union(m_rcItem);
    // The invalid area is clipped by each ancestor in turn. If it falls outside any ancestor,
    // nothing is invalidated.
    for (CControlUI* p = m_pParent; p; p = p->GetParent()) {
        RECT parentPos = p->GetPos();
        if (!IntersectRect(&invalid, &invalid, &parentPos)) return;
    }
    m_pManager->InvalidateArea(invalid);
}

int CControlUI::GetWidth() const { return m_rcItem.GetWidth(); }
int CControlUI::GetHeight() const { return m_rcItem.GetHeight(); }
int CControlUI::GetX() const { return m_rcItem.left; }
int CControlUI::GetY() const { return m_rcItem.top; }
UiRect CControlUI::GetPadding() const { return m_rcPadding; }
void CControlUI::SetPadding(RECT rc) {
    m_rcPadding = rc;
    NeedParentUpdate();
}
UiSize CControlUI::GetFixedXY() const { return m_cXY; }

// A floating control only needs its own update; any other control makes its parent lay out again.
void CControlUI::RelayoutAfterSizeChange() {
    if (m_bFloat) NeedUpdate();
    else NeedParentUpdate();
}

void CControlUI::SetFixedXY(SIZE sz) {
    m_cXY = sz;
    RelayoutAfterSizeChange();
}
int CControlUI::GetFixedWidth() const { return m_cxFixed; }
// Negative widths are ignored. Unlike the min and max setters, an unchanged value still triggers
// relayout.
void CControlUI::SetFixedWidth(int cx) {
    if (cx < 0) return;
    m_cxFixed = cx;
    RelayoutAfterSizeChange();
}
int CControlUI::GetFixedHeight() const { return m_cyFixed; }
void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0) return;
    m_cyFixed = cy;
    RelayoutAfterSizeChange();
}
int CControlUI::GetMinWidth() const { return m_cxMin; }
void CControlUI::SetMinWidth(int cx) {
    // Rejects negative values and skips the relayout when the value is unchanged; the three
    // setters below follow the same rule.
    if (cx < 0 || m_cxMin == cx) return;
    m_cxMin = cx;
    RelayoutAfterSizeChange();
}
int CControlUI::GetMaxWidth() const { return m_cxMax; }
void CControlUI::SetMaxWidth(int cx) {
    if (cx < 0 || m_cxMax == cx) return;
    m_cxMax = cx;
    RelayoutAfterSizeChange();
}
int CControlUI::GetMinHeight() const { return m_cyMin; }
void CControlUI::SetMinHeight(int cy) {
    if (cy < 0 || m_cyMin == cy) return;
    m_cyMin = cy;
    RelayoutAfterSizeChange();
}
int CControlUI::GetMaxHeight() const { return m_cyMax; }
void CControlUI::SetMaxHeight(int cy) {
    if (cy < 0 || m_cyMax == cy) return;
    m_cyMax = cy;
    RelayoutAfterSizeChange();
}
// Stores the four values as given and switches relative positioning on; the parent size is set
// separately through SetRelativeParentSize.
void CControlUI::SetRelativePos(int moveX, int moveY, int zoomX, int zoomY) {
    m_tRelativePos.moveX = moveX;
    m_tRelativePos.moveY = moveY;
    m_tRelativePos.zoomX = zoomX;
    m_tRelativePos.zoomY = zoomY;
    m_tRelativePos.on = true;
}
void CControlUI::SetRelativeParentSize(int cx, int cy) { m_tRelativePos.parentSize = UiSize(cx, cy); }
RelativePos CControlUI::GetRelativePos() const { return m_tRelativePos; }
bool CControlUI::IsRelativePos() const { return m_tRelativePos.on; }
UiString CControlUI::GetToolTip() const { return m_sToolTip; }
// "<n>" in the text becomes a CR LF line break, so markup can hold multi-line tooltips.
void CControlUI::SetToolTip(const wchar_t* text) {
    UiString s = text;
    s.Replace(L"<n>", L"\r\n");
    m_sToolTip = s;
}
void CControlUI::SetToolTipWidth(int width) { m_nTooltipWidth = width; }
int CControlUI::GetToolTipWidth() const { return m_nTooltipWidth; }
wchar_t CControlUI::GetShortcut() const { return m_chShortcut; }
void CControlUI::SetShortcut(wchar_t ch) { m_chShortcut = ch; }
bool CControlUI::IsContextMenuUsed() const { return m_bMenuUsed; }
void CControlUI::SetContextMenuUsed(bool used) { m_bMenuUsed = used; }
const UiString& CControlUI::GetUserData() const { return m_sUserData; }
void CControlUI::SetUserData(const wchar_t* text) { m_sUserData = text; }
UINT_PTR CControlUI::GetTag() const { return m_pTag; }
void CControlUI::SetTag(UINT_PTR tag) { m_pTag = tag; }
// A control is visible only when both its own flag and the internal flag are set.
bool CControlUI::IsVisible() const { return m_bVisible && m_bInternVisible; }

// Focus is dropped whenever the flag changes, and the manager's focus is cleared when hiding. The
// parent relays out only if effective visibility changes: hiding a control whose internal flag is
// already false changes no layout.
void CControlUI::SetVisible(bool visible) {
    if (m_bVisible == visible) return;
    bool wasVisible = IsVisible();
    m_bVisible = visible;
    if (m_bFocused) m_bFocused = false;
    if (!visible && m_pManager && m_pManager->FocusedControl() == this) m_pManager->SetFocusControl(nullptr);
    if (IsVisible() != wasVisible) NeedParentUpdate();
}

// Unlike SetVisible, this neither invalidates nor requests layout; it only clears the manager's
// focus when hiding.
void CControlUI::SetInternVisible(bool visible) {
    m_bInternVisible = visible;
    if (!visible && m_pManager && m_pManager->FocusedControl() == this) m_pManager->SetFocusControl(nullptr);
}

bool CControlUI::IsEnabled() const { return m_bEnabled; }
void CControlUI::SetEnabled(bool enabled) {
    if (m_bEnabled == enabled) return;
    m_bEnabled = enabled;
    Invalidate();
}
bool CControlUI::IsMouseEnabled() const { return m_bMouseEnabled; }
void CControlUI::SetMouseEnabled(bool enabled) { m_bMouseEnabled = enabled; }
bool CControlUI::IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
void CControlUI::SetKeyboardEnabled(bool enabled) { m_bKeyboardEnabled = enabled; }
bool CControlUI::IsFocused() const { return m_bFocused; }
void CControlUI::SetFocus() {
    if (m_pManager) m_pManager->SetFocusControl(this);
}
bool CControlUI::IsFloat() const { return m_bFloat; }
void CControlUI::SetFloat(bool floating) {
    if (m_bFloat == floating) return;
    m_bFloat = floating;
    NeedParentUpdate();
}

// Each requested flag filters the control out before proc gets the final say. With FindHitTest,
// data must point to a POINT, and controls with mouse input off are never hit.
CControlUI* CControlUI::FindControl(FindControlProc proc, void* data, UINT flags) {
    if ((flags & FindVisible) && !IsVisible()) return nullptr;
    if ((flags & FindEnabled) && !IsEnabled()) return nullptr;
    if ((flags & FindHitTest) && (!m_bMouseEnabled || !PtInRect(&m_rcItem, *static_cast<POINT*>(data))))
        return nullptr;
    return proc(this, data);
}

// DoInit runs before OnInit, so subscribers see a control that has already set itself up.
void CControlUI::Init() {
    DoInit();
    if (OnInit.HasDelegates()) OnInit(this);
}

void CControlUI::DoInit() {}

// An OnEvent subscriber returning false vetoes the event, and DoEvent is then skipped.
void CControlUI::Event(UIEvent& event) {
    if (OnEvent.HasDelegates() && !OnEvent(&event)) return;
    DoEvent(event);
}

// Handled events return here. Everything else, including a context menu while menus are off, goes
// straight to the parent's DoEvent, which bypasses the parent's OnEvent subscribers.
void CControlUI::DoEvent(UIEvent& event) {
    switch (event.type) {
    case EventContextMenu:
        if (m_bMenuUsed) {
            if (m_pManager) m_pManager->SendNotification(this, L"menu", event.wParam, event.lParam);
            return;
        }
        break;
    case EventKillFocus:
        m_bFocused = false;
        Invalidate();
        return;
    case EventSetFocus:
        m_bFocused = true;
        Invalidate();
        return;
    case EventSetCursor:
        ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return;
    case EventTimer:
        if (m_pManager) m_pManager->SendNotification(this, L"timer", event.wParam, event.lParam);
        return;
    default:
        break;
    }
    if (m_pParent) m_pParent->DoEvent(event);
}

// Each colour, image and flag setter repaints only when the value actually changes; the
// border-size setters below always repaint.
void CControlUI::SetBkColor(DWORD color) {
    if (m_dwBackColor == color) return;
    m_dwBackColor = color;
    Invalidate();
}
void CControlUI::SetBkColor2(DWORD color) {
    if (m_dwBackColor2 == color) return;
    m_dwBackColor2 = color;
    Invalidate();
}
void CControlUI::SetBkColor3(DWORD color) {
    if (m_dwBackColor3 == color) return;
    m_dwBackColor3 = color;
    Invalidate();
}
void CControlUI::SetBkImage(const wchar_t* image) {
    if (m_sBkImage == image) return;
    m_sBkImage = image;
    Invalidate();
}
void CControlUI::SetBorderColor(DWORD color) {
    if (m_dwBorderColor == color) return;
    m_dwBorderColor = color;
    Invalidate();
}
void CControlUI::SetFocusBorderColor(DWORD color) {
    if (m_dwFocusBorderColor == color) return;
    m_dwFocusBorderColor = color;
    Invalidate();
}
void CControlUI::SetColorHsl(bool on) {
    if (m_bColorHSL == on) return;
    m_bColorHSL = on;
    Invalidate();
}
void CControlUI::SetBorderSize(int size) {
    if (m_nBorderSize == size) return;
    m_nBorderSize = size;
    Invalidate();
}
void CControlUI::SetSideBorderSizes(RECT rc) {
    m_rcBorderSize = rc;
    Invalidate();
}
void CControlUI::SetLeftBorderSize(int size) {
    m_rcBorderSize.left = size;
    Invalidate();
}
void CControlUI::SetTopBorderSize(int size) {
    m_rcBorderSize.top = size;
    Invalidate();
}
void CControlUI::SetRightBorderSize(int size) {
    m_rcBorderSize.right = size;
    Invalidate();
}
void CControlUI::SetBottomBorderSize(int size) {
    m_rcBorderSize.bottom = size;
    Invalidate();
}
void CControlUI::SetBorderStyle(int style) {
    m_nBorderStyle = style;
    Invalidate();
}
void CControlUI::SetBorderRound(SIZE sz) {
    m_cxyBorderRound = sz;
    Invalidate();
}

// Unknown names are ignored. For "pos", the anchor is left or top when that value is non-negative,
// otherwise right or bottom: "-30,10,-10,40" gives xy {-10,10}, width 20 and height 30. The
// negative x means SetPos measures from the parent's right edge.
void CControlUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"pos") == 0) {
        RECT r = ParseRectValue(value);
        SIZE xy = {r.left >= 0 ? r.left : r.right, r.top >= 0 ? r.top : r.bottom};
        SetFixedXY(xy);
        SetFixedWidth(r.right - r.left);
        SetFixedHeight(r.bottom - r.top);
    } else if (wcscmp(name, L"relativepos") == 0) {
        RECT r = ParseRectValue(value);
        SetRelativePos(r.left, r.top, r.right, r.bottom);
    } else if (wcscmp(name, L"padding") == 0) {
        SetPadding(ParseRectValue(value));
    } else if (wcscmp(name, L"bkcolor") == 0 || wcscmp(name, L"bkcolor1") == 0) {
        SetBkColor(ParseColorValue(value));
    } else if (wcscmp(name, L"bkcolor2") == 0) {
        SetBkColor2(ParseColorValue(value));
    } else if (wcscmp(name, L"bkcolor3") == 0) {
        SetBkColor3(ParseColorValue(value));
    } else if (wcscmp(name, L"bordercolor") == 0) {
        SetBorderColor(ParseColorValue(value));
    } else if (wcscmp(name, L"focusbordercolor") == 0) {
        SetFocusBorderColor(ParseColorValue(value));
    } else if (wcscmp(name, L"colorhsl") == 0) {
        SetColorHsl(ParseBoolValue(value));
    } else if (wcscmp(name, L"bordersize") == 0) {
        // A comma selects per-side sizes. A single number sets the uniform size and zeroes the
        // per-side sizes, because PaintBorder checks per-side sizes before the plain uniform case.
        if (wcschr(value, L',')) {
            SetSideBorderSizes(ParseRectValue(value));
        } else {
            SetBorderSize(int(wcstol(value, nullptr, 10)));
            RECT zero = {0, 0, 0, 0};
            SetSideBorderSizes(zero);
        }
    } else if (wcscmp(name, L"leftbordersize") == 0) {
        SetLeftBorderSize(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"topbordersize") == 0) {
        SetTopBorderSize(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"rightbordersize") == 0) {
        SetRightBorderSize(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"bottombordersize") == 0) {
        SetBottomBorderSize(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"borderstyle") == 0) {
        SetBorderStyle(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"borderround") == 0) {
        SetBorderRound(ParseSizeValue(value));
    } else if (wcscmp(name, L"bkimage") == 0) {
        SetBkImage(value);
    } else if (wcscmp(name, L"width") == 0) {
        SetFixedWidth(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"height") == 0) {
        SetFixedHeight(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"minwidth") == 0) {
        SetMinWidth(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"minheight") == 0) {
        SetMinHeight(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"maxwidth") == 0) {
        SetMaxWidth(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"maxheight") == 0) {
        SetMaxHeight(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"name") == 0) {
        SetName(value);
    } else if (wcscmp(name, L"text") == 0) {
        SetText(value);
    } else if (wcscmp(name, L"tooltip") == 0) {
        SetToolTip(value);
    } else if (wcscmp(name, L"userdata") == 0) {
        SetUserData(value);
    } else if (wcscmp(name, L"enabled") == 0) {
        SetEnabled(ParseBoolValue(value));
    } else if (wcscmp(name, L"mouse") == 0) {
        SetMouseEnabled(ParseBoolValue(value));
    } else if (wcscmp(name, L"keyboard") == 0) {
        SetKeyboardEnabled(ParseBoolValue(value));
    } else if (wcscmp(name, L"visible") == 0) {
        SetVisible(ParseBoolValue(value));
    } else if (wcscmp(name, L"float") == 0) {
        SetFloat(ParseBoolValue(value));
    } else if (wcscmp(name, L"shortcut") == 0) {
        // Only the first character is kept; an empty value stores L'\0'.
        SetShortcut(value[0]);
    } else if (wcscmp(name, L"menu") == 0) {
        SetContextMenuUsed(ParseBoolValue(value));
    } else if (wcscmp(name, L"virtualwnd") == 0) {
        SetVirtualWnd(value);
    }
}

// Parses pairs such as width="20" height="30", one space apart, and calls SetAttribute for each.
// Parsing stops at the first missing '=' or quote, after applying the pairs before it. A value
// cannot contain a double quote.
void CControlUI::ApplyAttributeList(const wchar_t* list) {
    UiString name, value;
    const wchar_t* p = list;
    while (p && *p) {
        const wchar_t* n = p;
        while (*p && *p != L'=') ++p;
        if (*p != L'=') return;
        name.Assign(n, int(p - n));
        ++p;
        if (*p != L'"') return;
        ++p;
        const wchar_t* v = p;
        while (*p && *p != L'"') ++p;
        if (*p != L'"') return;
        value.Assign(v, int(p - v));
        ++p;
        SetAttribute(name, value);
        // Anything other than a single space after a closing quote, including the end of the
        // string, ends the list.
        if (*p != L' ') return;
        ++p;
    }
}

// Also switches the manager over to using virtual window names.
void CControlUI::SetVirtualWnd(const wchar_t* name) {
    m_sVirtualWnd = name;
    if (m_pManager) m_pManager->EnableVirtualWindowNames(true);
}

// Inherits the name from the nearest ancestor that has one; the result is empty when no ancestor
// does.
UiString CControlUI::GetVirtualWnd() const {
    if (!m_sVirtualWnd.IsEmpty()) return m_sVirtualWnd;
    if (m_pParent) return m_pParent->GetVirtualWnd();
    return UiString();
}

// Ignores the available size and reports the fixed size, which is 0 in either direction when none
// was set.
SIZE CControlUI::EstimateSize(SIZE) {
    SIZE s = {m_cxFixed, m_cyFixed};
    return s;
}

// Disabled controls keep their state. Only mouse enter and leave toggle StateHot and repaint;
// other events change nothing.
void CControlUI::FollowHover(UINT& state, const UIEvent& event) {
    if (!IsEnabled()) return;
    if (event.type == EventMouseEnter) state |= StateHot;
    else if (event.type == EventMouseLeave) state &= ~StateHot;
    else return;
    Invalidate();
}

// Hidden controls never queue a repaint. The rectangle is clipped by every ancestor, and a control
// lying outside one invalidates nothing.
void CControlUI::Invalidate() {
    if (!IsVisible()) return;
    RECT invalid = m_rcItem;
    for (CControlUI* p = m_pParent; p; p = p->GetParent()) {
        RECT parentPos = p->GetPos();
        if (!IntersectRect(&invalid, &invalid, &parentPos)) return;
    }
    if (m_pManager) m_pManager->InvalidateArea(invalid);
}

// Hidden controls do not set the update flag.
void CControlUI::NeedUpdate() {
    if (!IsVisible()) return;
    m_bUpdateNeeded = true;
    Invalidate();
    if (m_pManager) m_pManager->RequestLayout();
}

// A root control updates itself. Either way the manager is asked for a layout pass.
void CControlUI::NeedParentUpdate() {
    if (m_pParent) {
        m_pParent->NeedUpdate();
        m_pParent->Invalidate();
    } else {
        NeedUpdate();
    }
    if (m_pManager) m_pManager->RequestLayout();
}

// Colours pass through unchanged unless HSL mode is on; then the manager's global hue, saturation
// and lightness shift is applied.
DWORD CControlUI::AdjustColor(DWORD color) const {
    if (!m_bColorHSL) return color;
    short h, s, l;
    CWindowManagerUI::GlobalHslAdjust(&h, &s, &l);
    return ApplyHslShift(color, h, s, l);
}

// Relies on m_rcPaint, which DoPaint sets, so this is meaningful only during painting.
bool CControlUI::DrawImage(HDC hdc, const wchar_t* description, const wchar_t* modifier) {
    return DrawImageSpec(hdc, m_pManager, m_rcItem, m_rcPaint, description, modifier);
}

// m_rcPaint becomes the overlap of the requested area and the control, and nothing is drawn when
// they are disjoint. With rounded corners, the same five layers are drawn after clipping to the
// rounded shape. Later layers (text, then border) land on top.
void CControlUI::DoPaint(HDC hdc, const RECT& paint) {
    if (!IntersectRect(&m_rcPaint, &paint, &m_rcItem)) return;
    if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0) {
        ClipScope round;
        ClipScope::ClipToRoundRect(hdc, m_rcPaint, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy, round);
        PaintBkColor(hdc);
        PaintBkImage(hdc);
        PaintStatusImage(hdc);
        PaintText(hdc);
        PaintBorder(hdc);
    } else {
        PaintBkColor(hdc);
        PaintBkImage(hdc);
        PaintStatusImage(hdc);
        PaintText(hdc);
        PaintBorder(hdc);
    }
}

// A zero first colour disables the background. With one colour, values of 0xFF000000 or more fill
// only the painted part, while smaller ones fill the whole item. With two colours, one gradient
// spans the item. With three, the item splits at the midpoint: top 0 and bottom 101 give halves
// 0–50 and 50–101, blending first to second, then second to third.
void CControlUI::PaintBkColor(HDC hdc) {
    if (m_dwBackColor == 0) return;
    if (m_dwBackColor2 == 0) {
        if (m_dwBackColor >= 0xFF000000)
            CRenderKit::FillColor(hdc, m_rcPaint, AdjustColor(m_dwBackColor));
        else
            CRenderKit::FillColor(hdc, m_rcItem, AdjustColor(m_dwBackColor));
    } else if (m_dwBackColor3 == 0) {
        CRenderKit::FillGradient(hdc, m_rcItem, AdjustColor(m_dwBackColor), AdjustColor(m_dwBackColor2), true, 16);
    } else {
        RECT upper = m_rcItem;
        upper.bottom = (m_rcItem.top + m_rcItem.bottom) / 2;
        CRenderKit::FillGradient(hdc, upper, AdjustColor(m_dwBackColor), AdjustColor(m_dwBackColor2), true, 8);
        RECT lower = m_rcItem;
        lower.top = upper.bottom;
        CRenderKit::FillGradient(hdc, lower, AdjustColor(m_dwBackColor2), AdjustColor(m_dwBackColor3), true, 8);
    }
}

void CControlUI::PaintBkImage(HDC hdc) {
    if (m_sBkImage.IsEmpty()) return;
    // When drawing fails, the image name is cleared, so later paints do not retry it.
    if (!DrawImage(hdc, m_sBkImage)) m_sBkImage.Empty();
}

void CControlUI::PaintStatusImage(HDC) {}
void CControlUI::PaintText(HDC) {}

// Nothing is drawn when both colours are zero. Branches are tried in order: rounded uniform border
// (using the focus colour when focused and set), focused square uniform border, per-side lines,
// then plain uniform border. A uniform size with focus therefore takes precedence over per-side
// sizes.
void CControlUI::PaintBorder(HDC hdc) {
    if (m_dwBorderColor == 0 && m_dwFocusBorderColor == 0) return;
    if (m_nBorderSize > 0 && (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)) {
        DWORD c = (IsFocused() && m_dwFocusBorderColor) ? m_dwFocusBorderColor : m_dwBorderColor;
        CRenderKit::StrokeRoundRect(hdc, m_rcItem, m_nBorderSize, m_cxyBorderRound.cx, m_cxyBorderRound.cy,
                                    AdjustColor(c));
    } else if (IsFocused() && m_dwFocusBorderColor && m_nBorderSize > 0) {
        CRenderKit::StrokeRect(hdc, m_rcItem, m_nBorderSize, AdjustColor(m_dwFocusBorderColor));
    } else if (m_rcBorderSize.left > 0 || m_rcBorderSize.top > 0 || m_rcBorderSize.right > 0 ||
               m_rcBorderSize.bottom > 0) {
        DWORD c = AdjustColor(m_dwBorderColor);
        const UiRect& r = m_rcItem;
        if (m_rcBorderSize.left > 0) {
            // Each side line is centred inside its edge. With left 0 and width 3, x is 1; with
            // right 100 and width 3, x is 98.
            int x = r.left + m_rcBorderSize.left / 2;
            CRenderKit::StrokeLine(hdc, {x, r.top, x, r.bottom}, m_rcBorderSize.left, c, m_nBorderStyle);
        }
        if (m_rcBorderSize.top > 0) {
            int y = r.top + m_rcBorderSize.top / 2;
            CRenderKit::StrokeLine(hdc, {r.left, y, r.right, y}, m_rcBorderSize.top, c, m_nBorderStyle);
        }
        if (m_rcBorderSize.right > 0) {
            int x = r.right - (m_rcBorderSize.right + 1) / 2;
            CRenderKit::StrokeLine(hdc, {x, r.top, x, r.bottom}, m_rcBorderSize.right, c, m_nBorderStyle);
        }
        if (m_rcBorderSize.bottom > 0) {
            int y = r.bottom - (m_rcBorderSize.bottom + 1) / 2;
            CRenderKit::StrokeLine(hdc, {r.left, y, r.right, y}, m_rcBorderSize.bottom, c, m_nBorderStyle);
        }
    } else if (m_nBorderSize > 0) {
        CRenderKit::StrokeRect(hdc, m_rcItem, m_nBorderSize, AdjustColor(m_dwBorderColor));
    }
}

void CControlUI::DoPostPaint(HDC, const RECT&) {}

}  // namespace SkinUI
