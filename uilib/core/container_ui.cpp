// Children, placement, hit testing, painting and scrolling of containers.
#include "container_ui.h"
#include "paint_manager.h"
#include "render_kit.h"
#include "scroll_bar_ui.h"
#include <cstdlib>
#include <cwchar>

namespace SkinUI {

CContainerUI::CContainerUI() {}

// Cleared first so RemoveAll deletes children at once instead of handing them to the manager for
// later deletion.
CContainerUI::~CContainerUI() {
    m_bDelayedDestroy = false;
    RemoveAll();
    delete m_pVerticalScrollBar;
    m_pVerticalScrollBar = nullptr;
    delete m_pHorizontalScrollBar;
    m_pHorizontalScrollBar = nullptr;
}

const wchar_t* CContainerUI::GetClass() const { return L"ContainerUI"; }

void* CContainerUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"IContainer") == 0) return static_cast<IContainerUI*>(this);
    if (wcscmp(name, L"Container") == 0) return static_cast<CContainerUI*>(this);
    return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const { return static_cast<CControlUI*>(m_items.GetAt(index)); }

int CContainerUI::GetItemIndex(CControlUI* control) const { return m_items.Find(control); }

// The control is taken out and reinserted, so index counts positions in the list without it. False
// when the control is not a child; a layout pass is requested even if reinsertion fails.
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
    int current = m_items.Find(control);
    if (current < 0) return false;
    NeedUpdate();
    m_items.Remove(current);
    return m_items.InsertAt(index, control);
}

int CContainerUI::GetCount() const { return m_items.GetSize(); }

// The child tree is bound to the manager with this as parent before it joins the list. Under a
// hidden container the child is marked internally invisible instead of a layout being requested.
bool CContainerUI::Add(CControlUI* control) {
    if (!control) return false;
    if (m_pManager) m_pManager->BindControlTree(control, this);
    if (IsVisible()) NeedUpdate();
    else control->SetInternVisible(false);
    return m_items.Add(control);
}

bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (!control) return false;
    if (m_pManager) m_pManager->BindControlTree(control, this);
    if (IsVisible()) NeedUpdate();
    else control->SetInternVisible(false);
    return m_items.InsertAt(index, control);
}

// Deletion is deferred to the manager only when delayed destroy is on and a manager exists;
// otherwise the child is deleted immediately.
void CContainerUI::DestroyChild(CControlUI* control) {
    if (m_bDelayedDestroy && m_pManager) m_pManager->DeferControlDeletion(control);
    else delete control;
}

// False for a control that is not a child. Without auto destroy the removed control is not freed
// and belongs to the caller again.
bool CContainerUI::Remove(CControlUI* control) {
    int index = m_items.Find(control);
    if (index < 0) return false;
    NeedUpdate();
    m_items.Remove(index);
    if (m_bAutoDestroy) DestroyChild(control);
    return true;
}

bool CContainerUI::RemoveAt(int index) {
    CControlUI* control = GetItemAt(index);
    return control ? Remove(control) : false;
}

void CContainerUI::RemoveAll() {
    // Taken out of the list first: a child's destructor must not find itself
    // among its parent's items.
    while (!m_items.IsEmpty()) {
        // Children are taken from the back, one at a time.
        CControlUI* control = static_cast<CControlUI*>(m_items[m_items.GetSize() - 1]);
        m_items.Remove(m_items.GetSize() - 1);
        if (m_bAutoDestroy) DestroyChild(control);
    }
    m_items.Empty();
    NeedUpdate();
}

// Children and both bars get this container as parent; the container's own manager is set last.
void CContainerUI::SetManager(CWindowManagerUI* manager, CControlUI* parent, bool init) {
    for (int i = 0; i < m_items.GetSize(); ++i)
        static_cast<CControlUI*>(m_items[i])->SetManager(manager, this, init);
    if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetManager(manager, this, init);
    if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetManager(manager, this, init);
    CControlUI::SetManager(manager, parent, init);
}

// A no-op when unchanged; afterwards each child's internal visibility follows this container's
// IsVisible().
void CContainerUI::SetVisible(bool visible) {
    if (m_bVisible == visible) return;
    CControlUI::SetVisible(visible);
    for (int i = 0; i < m_items.GetSize(); ++i) static_cast<CControlUI*>(m_items[i])->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    for (int i = 0; i < m_items.GetSize(); ++i) static_cast<CControlUI*>(m_items[i])->SetInternVisible(IsVisible());
}

// Every child is given the same state, so enabling the container also enables children that had
// been disabled on their own.
void CContainerUI::SetEnabled(bool enabled) {
    if (m_bEnabled == enabled) return;
    m_bEnabled = enabled;
    for (int i = 0; i < m_items.GetSize(); ++i) static_cast<CControlUI*>(m_items[i])->SetEnabled(enabled);
    Invalidate();
}

void CContainerUI::SetMouseEnabled(bool enabled) {
    if (m_pVerticalScrollBar) m_pVerticalScrollBar->SetMouseEnabled(enabled);
    if (m_pHorizontalScrollBar) m_pHorizontalScrollBar->SetMouseEnabled(enabled);
    CControlUI::SetMouseEnabled(enabled);
}

// Example: item from 0 to 200 wide, insets of 5, visible vertical bar 12 wide: right becomes 200 -
// 5 - 12 = 183.
UiRect CContainerUI::InnerRect() const {
    UiRect rc = m_rcItem;
    rc.left += m_rcInset.left;
    rc.top += m_rcInset.top;
    rc.right -= m_rcInset.right;
    rc.bottom -= m_rcInset.bottom;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    return rc;
}

// The base call updates m_rcItem first. Every visible non-float child gets the whole inset
// rectangle; the bars are not subtracted here, and float children are placed by SetFloatPos.
void CContainerUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    if (m_items.IsEmpty()) return;
    RECT inner = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top, m_rcItem.right - m_rcInset.right,
                  m_rcItem.bottom - m_rcInset.bottom};
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) SetFloatPos(i);
        else child->SetPos(inner);
    }
}

// Negative offsets count from the right or bottom edge: x of -10, width 30, parent from 0 to 200
// gives left 160, right 190. With relative positioning the size stored at the previous layout
// drives the shift: growing from 200 to 300 wide (dw 100) with moveX 50 moves the child 50 right
// and zoomX 100 widens it by 100. While the stored width is 0 only the size is recorded.
void CContainerUI::SetFloatPos(int index) {
    CControlUI* child = GetItemAt(index);
    if (!child || !child->IsVisible() || !child->IsFloat()) return;
    UiSize xy = child->GetFixedXY();
    int w = child->GetFixedWidth(), h = child->GetFixedHeight();
    RECT r;
    if (xy.cx >= 0) {
        r.left = m_rcItem.left + xy.cx;
        r.right = r.left + w;
    } else {
        r.right = m_rcItem.right + xy.cx;
        r.left = r.right - w;
    }
    if (xy.cy >= 0) {
        r.top = m_rcItem.top + xy.cy;
        r.bottom = r.top + h;
    } else {
        r.bottom = m_rcItem.bottom + xy.cy;
        r.top = r.bottom - h;
    }
    if (child->IsRelativePos()) {
        RelativePos rel = child->GetRelativePos();
        int W = m_rcItem.GetWidth(), H = m_rcItem.GetHeight();
        if (rel.parentSize.cx != 0) {
            int dw = W - rel.parentSize.cx, dh = H - rel.parentSize.cy;
            r.left += dw * rel.moveX / 100;
            r.top += dh * rel.moveY / 100;
            r.right = r.left + w + dw * rel.zoomX / 100;
            r.bottom = r.top + h + dh * rel.zoomY / 100;
        }
        child->SetRelativeParentSize(W, H);
    }
    child->SetPos(r);
}

// Only mouse events are passed on, and only while this container ignores the mouse; they go to the
// parent, or to the base handler without one. True tells DoEvent to stop.
bool CContainerUI::PassOnWhenMouseDisabled(UIEvent& event) {
    if (m_bMouseEnabled || !IsMouseEventType(event.type)) return false;
    if (m_pParent) m_pParent->DoEvent(event);
    else CControlUI::DoEvent(event);
    return true;
}

// Focus events only set the flag. The vertical bar, when visible and enabled, takes navigation
// keys and the wheel first (wheel wParam 0 scrolls up, anything else down); other keys fall
// through.
void CContainerUI::DoEvent(UIEvent& event) {
    if (PassOnWhenMouseDisabled(event)) return;
    if (event.type == EventSetFocus) {
        m_bFocused = true;
        return;
    }
    if (event.type == EventKillFocus) {
        m_bFocused = false;
        return;
    }
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() && m_pVerticalScrollBar->IsEnabled()) {
        if (event.type == EventKeyDown) {
            switch (event.keyChar) {
            case VK_PRIOR: PageUp(); return;
            case VK_NEXT: PageDown(); return;
            case VK_END: EndDown(); return;
            case VK_HOME: HomeUp(); return;
            case VK_UP: LineUp(); return;
            case VK_DOWN: LineDown(); return;
            default: break;
            }
        } else if (event.type == EventScrollWheel) {
            if (event.wParam == 0) LineUp();
            else LineDown();
            return;
        }
    }
    // Reached for these keys only when the vertical bar did not take them; here up and down arrows
    // scroll left and right.
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() && m_pHorizontalScrollBar->IsEnabled()) {
        if (event.type == EventKeyDown) {
            switch (event.keyChar) {
            case VK_PRIOR: PageLeft(); return;
            case VK_NEXT: PageRight(); return;
            case VK_END: EndRight(); return;
            case VK_HOME: HomeLeft(); return;
            case VK_UP: LineLeft(); return;
            case VK_DOWN: LineRight(); return;
            default: break;
            }
        } else if (event.type == EventScrollWheel) {
            if (event.wParam == 0) LineLeft();
            else LineRight();
            return;
        }
    }
    CControlUI::DoEvent(event);
}

// An axis whose bar is absent or hidden keeps the UiSize default.
UiSize CContainerUI::GetScrollPos() const {
    UiSize s;
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) s.cx = m_pHorizontalScrollBar->GetScrollPos();
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) s.cy = m_pVerticalScrollBar->GetScrollPos();
    return s;
}

UiSize CContainerUI::GetScrollRange() const {
    UiSize s;
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible())
        s.cx = m_pHorizontalScrollBar->GetScrollRange();
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) s.cy = m_pVerticalScrollBar->GetScrollRange();
    return s;
}

// The moved distance is read back from each bar after setting it, so any adjustment the bar makes
// to the requested position is respected. Example: vertical position 40 asked to become 64 gives
// dy 24 and every non-float visible child moves up 24; float children stay put.
void CContainerUI::SetScrollPos(SIZE pos) {
    int dx = 0, dy = 0;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        int old = m_pVerticalScrollBar->GetScrollPos();
        m_pVerticalScrollBar->SetScrollPos(pos.cy);
        dy = m_pVerticalScrollBar->GetScrollPos() - old;
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        int old = m_pHorizontalScrollBar->GetScrollPos();
        m_pHorizontalScrollBar->SetScrollPos(pos.cx);
        dx = m_pHorizontalScrollBar->GetScrollPos() - old;
    }
    if (dx == 0 && dy == 0) return;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible() || child->IsFloat()) continue;
        UiRect r = child->GetPos();
        r.Offset(-dx, -dy);
        child->SetPos(r);
    }
    Invalidate();
}

// Zero or negative sizes are ignored and the previous step is kept.
void CContainerUI::SetScrollStepSize(int size) {
    if (size > 0) m_nScrollStepSize = size;
}
int CContainerUI::GetScrollStepSize() const { return m_nScrollStepSize; }

// Without an explicit step: 8 pixels without a manager, otherwise the default font's height plus
// 8, e.g. 16 + 8 = 24.
int CContainerUI::VerticalLineStep() const {
    if (m_nScrollStepSize > 0) return m_nScrollStepSize;
    if (!m_pManager) return 8;
    return m_pManager->DefaultFontRecord()->tm.tmHeight + 8;
}

void CContainerUI::LineUp() {
    UiSize s = GetScrollPos();
    s.cy -= VerticalLineStep();
    SetScrollPos(s);
}
void CContainerUI::LineDown() {
    UiSize s = GetScrollPos();
    s.cy += VerticalLineStep();
    SetScrollPos(s);
}
// The page is the inner height: 300 high with insets 10 and 10 and a visible horizontal bar 14
// high scrolls 266.
void CContainerUI::PageUp() {
    UiSize s = GetScrollPos();
    int page = m_rcItem.GetHeight() - m_rcInset.top - m_rcInset.bottom;
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) page -= m_pHorizontalScrollBar->GetFixedHeight();
    s.cy -= page;
    SetScrollPos(s);
}
void CContainerUI::PageDown() {
    UiSize s = GetScrollPos();
    int page = m_rcItem.GetHeight() - m_rcInset.top - m_rcInset.bottom;
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) page -= m_pHorizontalScrollBar->GetFixedHeight();
    s.cy += page;
    SetScrollPos(s);
}
// Only the vertical axis is reset; the horizontal position is kept.
void CContainerUI::HomeUp() {
    UiSize s = GetScrollPos();
    s.cy = 0;
    SetScrollPos(s);
}
void CContainerUI::EndDown() {
    UiSize s = GetScrollPos();
    s.cy = GetScrollRange().cy;
    SetScrollPos(s);
}
// Horizontal lines have no font-based default: the explicit step or 8.
void CContainerUI::LineLeft() {
    UiSize s = GetScrollPos();
    s.cx -= m_nScrollStepSize > 0 ? m_nScrollStepSize : 8;
    SetScrollPos(s);
}
void CContainerUI::LineRight() {
    UiSize s = GetScrollPos();
    s.cx += m_nScrollStepSize > 0 ? m_nScrollStepSize : 8;
    SetScrollPos(s);
}
void CContainerUI::PageLeft() {
    UiSize s = GetScrollPos();
    int page = m_rcItem.GetWidth() - m_rcInset.left - m_rcInset.right;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) page -= m_pVerticalScrollBar->GetFixedWidth();
    s.cx -= page;
    SetScrollPos(s);
}
void CContainerUI::PageRight() {
    UiSize s = GetScrollPos();
    int page = m_rcItem.GetWidth() - m_rcInset.left - m_rcInset.right;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) page -= m_pVerticalScrollBar->GetFixedWidth();
    s.cx += page;
    SetScrollPos(s);
}
void CContainerUI::HomeLeft() {
    UiSize s = GetScrollPos();
    s.cx = 0;
    SetScrollPos(s);
}
void CContainerUI::EndRight() {
    UiSize s = GetScrollPos();
    s.cx = GetScrollRange().cx;
    SetScrollPos(s);
}

// A bar asked for is created only when absent and one not asked for is deleted; an existing bar is
// kept with its settings. New bars get this as owner and a null parent, then the manager's
// "VScrollBar" or "HScrollBar" class defaults.
void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
    if (!vertical && m_pVerticalScrollBar) {
        delete m_pVerticalScrollBar;
        m_pVerticalScrollBar = nullptr;
    } else if (vertical && !m_pVerticalScrollBar) {
        m_pVerticalScrollBar = new CScrollBarUI;
        m_pVerticalScrollBar->SetOwner(this);
        m_pVerticalScrollBar->SetManager(m_pManager, nullptr, false);
        if (m_pManager) {
            const wchar_t* defaults = m_pManager->ClassDefaults(L"VScrollBar");
            if (defaults) m_pVerticalScrollBar->ApplyAttributeList(defaults);
        }
    }
    if (!horizontal && m_pHorizontalScrollBar) {
        delete m_pHorizontalScrollBar;
        m_pHorizontalScrollBar = nullptr;
    } else if (horizontal && !m_pHorizontalScrollBar) {
        m_pHorizontalScrollBar = new CScrollBarUI;
        m_pHorizontalScrollBar->SetHorizontal(true);
        m_pHorizontalScrollBar->SetOwner(this);
        m_pHorizontalScrollBar->SetManager(m_pManager, nullptr, false);
        if (m_pManager) {
            const wchar_t* defaults = m_pManager->ClassDefaults(L"HScrollBar");
            if (defaults) m_pHorizontalScrollBar->ApplyAttributeList(defaults);
        }
    }
    NeedUpdate();
}

CScrollBarUI* CContainerUI::GetVerticalScrollBar() const { return m_pVerticalScrollBar; }
CScrollBarUI* CContainerUI::GetHorizontalScrollBar() const { return m_pHorizontalScrollBar; }

// When content is wider than the inner rectangle the bar is shown and its height taken from inner;
// the range is the excess, e.g. 500 needed in 320 gives 180. When it fits again the bar is hidden
// and its height given back. inner changes only when visibility changes.
void CContainerUI::FitHorizontalScrollBar(RECT& inner, int requiredWidth) {
    if (!m_pHorizontalScrollBar) return;
    const int width = inner.right - inner.left;
    if (requiredWidth > width) {
        if (!m_pHorizontalScrollBar->IsVisible()) {
            m_pHorizontalScrollBar->SetVisible(true);
            m_pHorizontalScrollBar->SetScrollPos(0);
            inner.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
        }
        m_pHorizontalScrollBar->SetScrollRange(requiredWidth - width);
    } else if (m_pHorizontalScrollBar->IsVisible()) {
        m_pHorizontalScrollBar->SetVisible(false);
        m_pHorizontalScrollBar->SetScrollRange(0);
        m_pHorizontalScrollBar->SetScrollPos(0);
        inner.bottom += m_pHorizontalScrollBar->GetFixedHeight();
    }
}

// The horizontal bar goes just below rc. When content first overflows, the vertical bar is shown
// and the layout rerun with m_bScrollProcess set, so the nested pass keeps the bar. Later passes
// place the bar right of rc and stop if the range is unchanged; otherwise the range is set to the
// magnitude of the excess, a zero range hides the bar, and the layout reruns only if the position
// dropped. Outside the nested pass, content that fits hides and resets the bar and relayouts.
void CContainerUI::ProcessScrollBar(RECT rc, int requiredWidth, int requiredHeight) {
    (void)requiredWidth;
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        RECT bar = {rc.left, rc.bottom, rc.right, rc.bottom + m_pHorizontalScrollBar->GetFixedHeight()};
        m_pHorizontalScrollBar->SetPos(bar);
    }
    if (!m_pVerticalScrollBar) return;
    int excess = requiredHeight - (rc.bottom - rc.top);
    if (rc.bottom - rc.top < requiredHeight && !m_pVerticalScrollBar->IsVisible()) {
        m_pVerticalScrollBar->SetVisible(true);
        m_pVerticalScrollBar->SetScrollRange(excess);
        m_pVerticalScrollBar->SetScrollPos(0);
        m_bScrollProcess = true;
        SetPos(m_rcItem);
        m_bScrollProcess = false;
        return;
    }
    if (!m_pVerticalScrollBar->IsVisible()) return;
    if (excess > 0 || m_bScrollProcess) {
        RECT bar = {rc.right, rc.top, rc.right + m_pVerticalScrollBar->GetFixedWidth(), rc.bottom};
        m_pVerticalScrollBar->SetPos(bar);
        if (m_pVerticalScrollBar->GetScrollRange() == excess) return;
        int oldPos = m_pVerticalScrollBar->GetScrollPos();
        m_pVerticalScrollBar->SetScrollRange(excess < 0 ? -excess : excess);
        if (m_pVerticalScrollBar->GetScrollRange() == 0) {
            m_pVerticalScrollBar->SetVisible(false);
            m_pVerticalScrollBar->SetScrollPos(0);
        }
        if (m_pVerticalScrollBar->GetScrollPos() >= oldPos) return;
        SetPos(m_rcItem);
    } else {
        m_pVerticalScrollBar->SetVisible(false);
        m_pVerticalScrollBar->SetScrollPos(0);
        m_pVerticalScrollBar->SetScrollRange(0);
        SetPos(m_rcItem);
    }
}

// In hit tests a point outside the item finds nothing, and with child mouse handling off only the
// bars or the container can be hit. Bars are searched before children. FindMeFirst tests the
// container before its children, otherwise after; FindTopFirst searches children from the last. A
// non-float child's hit counts only inside the inner rectangle, so insets and bars shield it.
CControlUI* CContainerUI::FindControl(FindControlProc proc, void* data, UINT flags) {
    if ((flags & FindVisible) && !IsVisible()) return nullptr;
    if ((flags & FindEnabled) && !IsEnabled()) return nullptr;
    if (flags & FindHitTest) {
        if (!PtInRect(&m_rcItem, *static_cast<POINT*>(data))) return nullptr;
        if (!m_bMouseChildEnabled) {
            CControlUI* found = nullptr;
            if (m_pVerticalScrollBar) found = m_pVerticalScrollBar->FindControl(proc, data, flags);
            if (!found && m_pHorizontalScrollBar) found = m_pHorizontalScrollBar->FindControl(proc, data, flags);
            if (found) return found;
            return CControlUI::FindControl(proc, data, flags);
        }
    }
    CControlUI* found = nullptr;
    if (m_pVerticalScrollBar) found = m_pVerticalScrollBar->FindControl(proc, data, flags);
    if (found) return found;
    if (m_pHorizontalScrollBar) found = m_pHorizontalScrollBar->FindControl(proc, data, flags);
    if (found) return found;
    if (flags & FindMeFirst) {
        found = CControlUI::FindControl(proc, data, flags);
        if (found) return found;
    }
    UiRect inner = InnerRect();
    const int count = m_items.GetSize();
    for (int k = 0; k < count; ++k) {
        int i = (flags & FindTopFirst) ? count - 1 - k : k;
        CControlUI* child = static_cast<CControlUI*>(m_items[i]);
        found = child->FindControl(proc, data, flags);
        if (!found) continue;
        if (!(flags & FindHitTest) || found->IsFloat() || PtInRect(&inner, *static_cast<POINT*>(data))) return found;
    }
    if (!(flags & FindMeFirst)) return CControlUI::FindControl(proc, data, flags);
    return nullptr;
}

// The start is clamped into range: five items, index 9 starts at 4. Only visible, enabled items
// exposing "ListItem" qualify; -1 when none is found.
int CContainerUI::FindSelectable(int index, bool forward) const {
    const int count = m_items.GetSize();
    if (count == 0) return -1;
    if (index < 0) index = 0;
    if (index >= count) index = count - 1;
    auto selectable = [&](int i) {
        CControlUI* c = static_cast<CControlUI*>(m_items[i]);
        return c->GetInterface(L"ListItem") != nullptr && c->IsVisible() && c->IsEnabled();
    };
    if (forward) {
        for (int i = index; i < count; ++i)
            if (selectable(i)) return i;
        return -1;
    }
    for (int i = index; i >= 0; --i)
        if (selectable(i)) return i;
    // Nothing before: the first selectable one after (searched forwards, so
    // the fallback cannot call itself again).
    return FindSelectable(0, true);
}

// Painting is clipped to where the dirty rectangle meets the item; the container paints itself,
// then its children and bars.
void CContainerUI::DoPaint(HDC hdc, const RECT& paint) {
    RECT rcPaint;
    if (!IntersectRect(&rcPaint, &paint, &m_rcItem)) return;
    ClipScope clip;
    ClipScope::ClipToRect(hdc, rcPaint, clip);
    CControlUI::DoPaint(hdc, paint);
    PaintItems(hdc, paint, rcPaint);
}

// Non-float children are clipped to the inner rectangle. Float children get the outer clip back so
// they can cover insets and bars, but still must overlap m_rcItem. When the dirty area misses the
// inner rectangle only float children are painted. Bars come last, so they lie on top.
void CContainerUI::PaintItems(HDC hdc, const RECT& paint, const RECT& rcPaint) {
    if (!m_items.IsEmpty()) {
        UiRect inner = InnerRect();
        RECT temp;
        if (IntersectRect(&temp, &rcPaint, &inner)) {
            ClipScope childClip;
            ClipScope::ClipToRect(hdc, temp, childClip);
            for (int i = 0; i < m_items.GetSize(); ++i) {
                CControlUI* child = static_cast<CControlUI*>(m_items[i]);
                if (!child->IsVisible()) continue;
                RECT cp = child->GetPos();
                if (!IntersectRect(&temp, &paint, &cp)) continue;
                if (child->IsFloat()) {
                    if (!IntersectRect(&temp, &m_rcItem, &cp)) continue;
                    ClipScope::RestoreOuterClip(hdc, childClip);
                    child->DoPaint(hdc, paint);
                    ClipScope::ReapplyClip(hdc, childClip);
                } else {
                    if (!IntersectRect(&temp, &inner, &cp)) continue;
                    child->DoPaint(hdc, paint);
                }
            }
        } else {
            for (int i = 0; i < m_items.GetSize(); ++i) {
                CControlUI* child = static_cast<CControlUI*>(m_items[i]);
                if (!child->IsVisible() || !child->IsFloat()) continue;
                RECT cp = child->GetPos();
                if (!IntersectRect(&temp, &paint, &cp)) continue;
                if (!IntersectRect(&temp, &m_rcItem, &cp)) continue;
                child->DoPaint(hdc, paint);
            }
        }
    }
    RECT temp;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
        RECT bp = m_pVerticalScrollBar->GetPos();
        if (IntersectRect(&temp, &paint, &bp)) m_pVerticalScrollBar->DoPaint(hdc, paint);
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
        RECT bp = m_pHorizontalScrollBar->GetPos();
        if (IntersectRect(&temp, &paint, &bp)) m_pHorizontalScrollBar->DoPaint(hdc, paint);
    }
}

UiRect CContainerUI::GetInset() const { return m_rcInset; }
void CContainerUI::SetInset(RECT rc) {
    m_rcInset = rc;
    NeedUpdate();
}
int CContainerUI::GetChildPadding() const { return m_iChildPadding; }
void CContainerUI::SetChildPadding(int padding) {
    m_iChildPadding = padding;
    NeedUpdate();
}
bool CContainerUI::IsAutoDestroy() const { return m_bAutoDestroy; }
void CContainerUI::SetAutoDestroy(bool on) { m_bAutoDestroy = on; }
bool CContainerUI::IsDelayedDestroy() const { return m_bDelayedDestroy; }
void CContainerUI::SetDelayedDestroy(bool on) { m_bDelayedDestroy = on; }
bool CContainerUI::IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
void CContainerUI::SetMouseChildEnabled(bool on) { m_bMouseChildEnabled = on; }

void CContainerUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"inset") == 0) {
        SetInset(ParseRectValue(value));
    } else if (wcscmp(name, L"mousechild") == 0) {
        SetMouseChildEnabled(ParseBoolValue(value));
    } else if (wcscmp(name, L"vscrollbar") == 0) {
        // The bars through the getters, not the fields: a list keeps its bars
        // on its body, and the bar not named must stay as it is.
        EnableScrollBar(ParseBoolValue(value), GetHorizontalScrollBar() != nullptr);
    } else if (wcscmp(name, L"vscrollbarstyle") == 0) {
        // A style creates the bar if it is missing, keeping the other bar as it is, before
        // applying the attribute list.
        if (!GetVerticalScrollBar()) EnableScrollBar(true, GetHorizontalScrollBar() != nullptr);
        if (CScrollBarUI* bar = GetVerticalScrollBar()) bar->ApplyAttributeList(value);
    } else if (wcscmp(name, L"hscrollbar") == 0) {
        EnableScrollBar(GetVerticalScrollBar() != nullptr, ParseBoolValue(value));
    } else if (wcscmp(name, L"hscrollbarstyle") == 0) {
        if (!GetHorizontalScrollBar()) EnableScrollBar(GetVerticalScrollBar() != nullptr, true);
        if (CScrollBarUI* bar = GetHorizontalScrollBar()) bar->ApplyAttributeList(value);
    } else if (wcscmp(name, L"childpadding") == 0) {
        // wcstol gives 0 for non-numeric text.
        SetChildPadding(int(wcstol(value, nullptr, 10)));
    } else if (wcscmp(name, L"scrollstepsize") == 0) {
        // Zero, negative or non-numeric values leave the step unchanged, as SetScrollStepSize
        // ignores them.
        SetScrollStepSize(int(wcstol(value, nullptr, 10)));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

}  // namespace SkinUI
