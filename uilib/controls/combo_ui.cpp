/*
 * Implements a combo whose items belong to the combo as a container but are borrowed, while the
 * drop-down is open, by a pop-up window with its own manager and vertical layout. Activate creates
 * the CComboWnd, and its WM_CREATE moves the items into that layout. HandBack returns the items to
 * the combo's manager on close, on destroy, from the final message and from the combo's
 * destructor, and DropItem lets items be removed while the pop-up is open. Keys and the wheel in
 * the pop-up are forwarded to the combo, which moves m_iCurSel through SelectItem and sends
 * "itemselect". RenumberFrom keeps each list item's index equal to its position after inserts,
 * moves and removals.
 */
#include "combo_ui.h"
#include "vertical_layout_ui.h"
#include "scroll_bar_ui.h"
#include "notify_record.h"
#include "render_kit.h"
#include <windowsx.h>
#include <cwchar>

namespace SkinUI {

namespace {

// Returning null reports no match, so FindControl's search never stops early, and each control it
// reaches is forgotten by the pop-up's manager.
CControlUI* CALLBACK ForgetInManagerProc(CControlUI* control, void* data) {
    static_cast<CWindowManagerUI*>(data)->ForgetControl(control);
    return nullptr;
}

// Null for a null control or for one that is not a list item.
IListItemUI* AsListItem(CControlUI* control) {
    return control ? static_cast<IListItemUI*>(control->GetInterface(L"ListItem")) : nullptr;
}

}  // namespace

// The drop-down window.

CComboWnd::CComboWnd() {}

CComboWnd::~CComboWnd() {}

const wchar_t* CComboWnd::GetWindowClassName() const { return L"ComboWnd"; }

UINT CComboWnd::GetClassStyle() const { return CS_DROPSHADOW; }

// Places the pop-up below the combo, at the combo's width or at the drop box width when that is
// positive. Its height fits the visible items plus 4, capped at the drop box height. Example:
// three 20-pixel items with a limit of 150 give 64.
bool CComboWnd::Init(CComboUI* owner) {
    m_pOwner = owner;
    m_pLayout = nullptr;
    m_iOldSel = owner->GetCurSel();
    HWND ownerWnd = owner->GetManager()->GetWindowHandle();
    const UiSize drop = owner->GetDropBoxSize();
    const UiRect ownerPos = owner->GetPos();

    RECT rc = ownerPos;
    rc.top = ownerPos.bottom;
    if (drop.cx > 0) rc.right = rc.left + drop.cx;
    SIZE available = {rc.right - rc.left, drop.cy};
    int height = 0;
    for (int i = 0; i < owner->GetCount(); ++i) {
        CControlUI* item = owner->GetItemAt(i);
        if (item->IsVisible()) height += item->EstimateSize(available).cy;
    }
    height += 4;
    if (height > drop.cy) height = drop.cy;
    rc.bottom = rc.top + height;
    MapWindowPoints(ownerWnd, HWND_DESKTOP, reinterpret_cast<POINT*>(&rc), 2);

    // The work area of the monitor the combo is on (the pop-up has no window
    // yet to ask for its own).
    RECT ownerScreen = ownerPos;
    MapWindowPoints(ownerWnd, HWND_DESKTOP, reinterpret_cast<POINT*>(&ownerScreen), 2);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromRect(&ownerScreen, MONITOR_DEFAULTTONEAREST), &monitor);
    // A pop-up that would pass the bottom of the work area opens above the combo instead, with its
    // bottom at the combo's top and the same height.
    if (rc.bottom > monitor.rcWork.bottom) {
        rc.left = ownerPos.left;
        rc.right = drop.cx > 0 ? rc.left + drop.cx : ownerPos.right;
        rc.bottom = ownerPos.top;
        rc.top = rc.bottom - height;
        MapWindowPoints(ownerWnd, HWND_DESKTOP, reinterpret_cast<POINT*>(&rc), 2);
    }

    if (!Create(ownerWnd, nullptr, WS_POPUP, WS_EX_TOOLWINDOW, rc)) return false;
    // Shown first and focused then (which activates it): a pop-up that
    // takes the activation as it shows counts to Wine as a window for the
    // window manager, and without one every close of it froze the program
    // for two seconds.
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::SetFocus(m_hWnd);
    // The main window's frame stays active while its drop-down has the focus.
    HWND top = m_hWnd;
    // Follows GetParent up to the outermost window.
    for (HWND parent = ::GetParent(top); parent; parent = ::GetParent(parent)) top = parent;
    ::SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
    return true;
}

void CComboWnd::DropItem(CControlUI* item) {
    // Only items the pop-up still holds are taken out. The pop-up's manager forgets them before
    // the layout lets go, and with auto-destroy off the layout does not delete them.
    if (!m_bHoldsItems || !m_pLayout) return;
    int index = m_pLayout->GetItemIndex(item);
    if (index < 0) return;
    item->FindControl(ForgetInManagerProc, &m_pm, 0);
    m_pLayout->RemoveAt(index);
}

void CComboWnd::HandBack(bool focus) {
    // The flag makes this run once, whichever of close, destroy, final message or the combo's
    // destructor comes first.
    if (!m_bHoldsItems) return;
    m_bHoldsItems = false;
    if (m_pLayout) {
        for (int i = 0; i < m_pLayout->GetCount(); ++i) m_pLayout->GetItemAt(i)->FindControl(ForgetInManagerProc, &m_pm, 0);
        m_pLayout->RemoveAll();
    }
    if (!m_pOwner) return;
    // Rebinding the combo to its own manager and re-laying it out moves the items back; with the
    // flag now cleared, CComboUI::SetPos gives them empty rects.
    m_pOwner->SetManager(m_pOwner->GetManager(), m_pOwner->GetParent(), false);
    m_pOwner->SetPos(m_pOwner->GetPos());
    if (focus) m_pOwner->SetFocus();
}

void CComboWnd::EnsureVisible(int index) {
    // Does nothing when there is no selection or after the items have been handed back.
    if (!m_pOwner || m_pOwner->GetCurSel() < 0 || !m_pLayout || !m_bHoldsItems) return;
    CControlUI* item = m_pOwner->GetItemAt(index);
    if (!item) return;
    RECT rcItem = item->GetPos();
    RECT rcList = m_pLayout->GetPos();
    CScrollBarUI* hbar = m_pLayout->GetHorizontalScrollBar();
    // A visible horizontal bar covers the bottom of the list, so that strip counts as hidden.
    if (hbar && hbar->IsVisible()) rcList.bottom -= hbar->GetFixedHeight();
    if (rcItem.top >= rcList.top && rcItem.bottom < rcList.bottom) return;
    int dy = 0;
    // Example: an item top of 10 against a list top of 30 scrolls by -20; an item bottom of 130
    // against a list bottom of 100 scrolls by 30.
    if (rcItem.top < rcList.top) dy = rcItem.top - rcList.top;
    if (rcItem.bottom > rcList.bottom) dy = rcItem.bottom - rcList.bottom;
    Scroll(0, dy);
}

void CComboWnd::Scroll(int dx, int dy) {
    if ((dx == 0 && dy == 0) || !m_pLayout) return;
    UiSize pos = m_pLayout->GetScrollPos();
    m_pLayout->SetScrollPos(UiSize(pos.cx + dx, pos.cy + dy));
}

void CComboWnd::Notify(NotifyRecord& msg) {
    // Once the pop-up's manager reports the window ready, the selection held at opening is
    // scrolled into view.
    if (msg.type == L"windowinit") EnsureVisible(m_iOldSel);
}

LRESULT CComboWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        m_pm.Init(m_hWnd);
        // Images and fonts are looked up through the combo's manager.
        m_pm.SetResourceParent(m_pOwner->GetManager());
        m_pLayout = new CVerticalLayoutUI;
        m_pLayout->SetManager(&m_pm, nullptr, true);
        const wchar_t* defaults = m_pm.ClassDefaults(L"VerticalLayout");
        if (defaults) m_pLayout->ApplyAttributeList(defaults);
        m_pLayout->SetInset(UiRect(1, 1, 1, 1));
        m_pLayout->SetBkColor(0xFFFFFFFF);
        m_pLayout->SetBorderColor(0xFFC6C7D2);
        m_pLayout->SetBorderSize(1);
        // The items stay the combo's: the layout only borrows them.
        m_pLayout->SetAutoDestroy(false);
        m_pLayout->EnableScrollBar(true, false);
        // The combo's dropbox attributes come last, so they override both the class defaults and
        // the fixed white look above.
        m_pLayout->ApplyAttributeList(m_pOwner->GetDropBoxAttributeList());
        for (int i = 0; i < m_pOwner->GetCount(); ++i) m_pLayout->Add(m_pOwner->GetItemAt(i));
        m_bHoldsItems = true;
        m_pm.AttachRoot(m_pLayout);
        m_pm.AddNotifier(this);
        return 0;
    }
    case WM_CLOSE:
        HandBack(true);
        break;
    case WM_DESTROY:
        // Destroyed without a close (the owner window went, or the combo):
        // the items must not stay with a manager that is about to go.
        HandBack(false);
        break;
    case WM_LBUTTONUP: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        CControlUI* control = m_pm.ControlAtPoint(pt);
        // A release on anything but a scroll bar closes the pop-up through the kill-focus path; a
        // release on the scroll bar keeps it open.
        if (control && wcscmp(control->GetClass(), L"ScrollBarUI") != 0) PostMessage(WM_KILLFOCUS);
        break;
    }
    case WM_KEYDOWN:
        if (!m_pOwner) break;
        if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
            if (wParam == VK_ESCAPE) {
                // Escape restores the selection held when the pop-up opened; both Escape and Enter
                // then close the pop-up.
                m_pOwner->SelectItem(m_iOldSel, true);
                if (!m_pOwner) break;
                EnsureVisible(m_iOldSel);
            }
            PostMessage(WM_KILLFOCUS);
            break;
        } else {
            // Other keys reach the combo as its own key events, so arrows, Home and End move the
            // selection, and the new selection is scrolled into view.
            UIEvent event;
            event.type = EventKeyDown;
            event.keyChar = WORD(wParam);
            event.timestamp = GetTickCount();
            m_pOwner->DoEvent(event);
            if (m_pOwner) EnsureVisible(m_pOwner->GetCurSel());
            return 0;
        }
    case WM_MOUSEWHEEL: {
        if (!m_pOwner) break;
        UIEvent event;
        event.type = EventScrollWheel;
        // A wheel turned toward the user (a negative delta) becomes 1, which the combo reads as
        // the next item.
        event.wParam = GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? 1 : 0;
        event.lParam = lParam;
        event.timestamp = GetTickCount();
        m_pOwner->DoEvent(event);
        if (m_pOwner) EnsureVisible(m_pOwner->GetCurSel());
        return 0;
    }
    case WM_KILLFOCUS:
        // wParam is the window gaining the focus; losing it to any other window posts a close,
        // which runs after this message returns.
        if (m_hWnd != reinterpret_cast<HWND>(wParam)) PostMessage(WM_CLOSE);
        break;
    default:
        break;
    }
    LRESULT result = 0;
    if (m_pm.HandleWindowMessage(message, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void CComboWnd::OnFinalMessage(HWND) {
    // Runs after destruction. The combo's pointer is cleared only if it still names this window,
    // and the window then deletes itself, so nothing may use it afterwards.
    HandBack(false);
    if (m_pOwner) {
        if (m_pOwner->m_pWindow == this) m_pOwner->m_pWindow = nullptr;
        m_pOwner->m_uButtonState &= ~StatePushed;
        m_pOwner->Invalidate();
    }
    delete this;
}

// The combo.

CComboUI::CComboUI() {}

CComboUI::~CComboUI() {
    // The drop-down goes with the combo, and first gives the items back so
    // that none is left bound to its manager.
    if (m_pWindow) m_pWindow->HandBack(false);
    CloseOwnedWindow(m_pWindow);
}

const wchar_t* CComboUI::GetClass() const { return L"ComboUI"; }

void* CComboUI::GetInterface(const wchar_t* name) {
    if (wcscmp(name, L"Combo") == 0) return static_cast<CComboUI*>(this);
    if (wcscmp(name, L"IListOwner") == 0) return static_cast<IListOwnerUI*>(this);
    return CContainerUI::GetInterface(name);
}

UINT CComboUI::GetControlFlags() const { return ControlFlagTabStop; }

UiString CComboUI::GetText() const {
    // Returns the selected item's text, or an empty string with no selection or an index that
    // finds no item.
    if (m_iCurSel < 0) return UiString();
    CControlUI* item = GetItemAt(m_iCurSel);
    return item ? item->GetText() : UiString();
}

void CComboUI::RenumberFrom(int first, int last) {
    // A negative or out-of-range last means up to the final item, and a negative first means from
    // 0. Example: with five items, RenumberFrom(2) gives items 2, 3 and 4 the combo as owner and
    // their positions as indices.
    if (last < 0 || last >= GetCount()) last = GetCount() - 1;
    for (int i = first < 0 ? 0 : first; i <= last; ++i) {
        IListItemUI* item = AsListItem(GetItemAt(i));
        if (item) {
            item->SetOwner(this);
            item->SetIndex(i);
        }
    }
}

bool CComboUI::SelectItem(int index, bool takeFocus) {
    // Selecting the current index again succeeds without deselecting or notifying.
    if (index == m_iCurSel) return true;
    const int old = m_iCurSel;
    if (m_iCurSel >= 0) {
        CControlUI* current = GetItemAt(m_iCurSel);
        if (!current) return false;
        IListItemUI* item = AsListItem(current);
        if (item) item->Select(false);
        m_iCurSel = -1;
    }
    // The old item is already deselected at this point, so a negative index or an empty combo
    // leaves nothing selected and returns false.
    if (index < 0 || GetCount() == 0) return false;
    // Indices past the end select the last item.
    if (index >= GetCount()) index = GetCount() - 1;
    CControlUI* control = GetItemAt(index);
    IListItemUI* item = AsListItem(control);
    // A hidden, disabled or non-list item is refused, and the selection stays cleared.
    if (!control || !control->IsVisible() || !control->IsEnabled() || !item) return false;
    m_iCurSel = index;
    // The item takes the focus when asked to, or whenever the pop-up is open.
    if (m_pWindow || takeFocus) control->SetFocus();
    item->Select(true);
    if (m_pManager) {
        NotifyRecord record;
        record.sender = this;
        record.type = L"itemselect";
        // The new index goes in wParam and the previous one, possibly -1, in lParam.
        record.wParam = WPARAM(m_iCurSel);
        record.lParam = LPARAM(old);
        m_pManager->SendNotifyRecord(record);
        // A listener deleted the combo: nothing of it may be touched.
        if (!record.sender) return true;
    }
    Invalidate();
    return true;
}

bool CComboUI::SetItemIndex(CControlUI* control, int index) {
    const int old = GetItemIndex(control);
    if (old < 0) return false;
    // The selected control is remembered before the move because its index may change.
    CControlUI* selected = m_iCurSel >= 0 ? GetItemAt(m_iCurSel) : nullptr;
    if (!CContainerUI::SetItemIndex(control, index)) return false;
    const int now = GetItemIndex(control);
    // Only positions between the old and the new place shift, so only that span is renumbered.
    // Example: moving item 1 to position 4 renumbers items 1 through 4.
    RenumberFrom(old < now ? old : now, old < now ? now : old);
    IListItemUI* selectedItem = AsListItem(selected);
    if (selectedItem) m_iCurSel = selectedItem->GetIndex();
    else if (selected) m_iCurSel = GetItemIndex(selected);
    return true;
}

bool CComboUI::Add(CControlUI* control) {
    IListItemUI* item = AsListItem(control);
    if (item) {
        item->SetOwner(this);
        // GetCount() before the add is the index the item takes at the end.
        item->SetIndex(GetCount());
    }
    return CContainerUI::Add(control);
}

bool CComboUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) return false;
    const int at = GetItemIndex(control);
    RenumberFrom(at);
    // An insert at or before the selection pushes the selected item down one place.
    if (m_iCurSel >= at) ++m_iCurSel;
    return true;
}

bool CComboUI::Remove(CControlUI* control) {
    const int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index);
}

bool CComboUI::RemoveAt(int index) {
    CControlUI* control = GetItemAt(index);
    if (!control) return false;
    // An open pop-up lets go of the item first, so its manager no longer refers to it when the
    // container removes it.
    if (m_pWindow) m_pWindow->DropItem(control);
    if (!CContainerUI::Remove(control)) return false;
    RenumberFrom(index);
    if (index == m_iCurSel) {
        m_iCurSel = -1;
        // After the selected item is removed, another one is sought from the same index with
        // forward false and selected without taking focus; if none is found, nothing stays
        // selected.
        SelectItem(FindSelectable(index, false), false);
    } else if (index < m_iCurSel) {
        // Removing an item before the selection moves the selected item up one place.
        --m_iCurSel;
    }
    return true;
}

void CComboUI::RemoveAll() {
    m_iCurSel = -1;
    // Every item is taken out of an open pop-up before the container is cleared.
    if (m_pWindow)
        for (int i = 0; i < GetCount(); ++i) m_pWindow->DropItem(GetItemAt(i));
    CContainerUI::RemoveAll();
}

bool CComboUI::Activate() {
    if (!CControlUI::Activate()) return false;
    // An open drop-down is not opened a second time.
    if (m_pWindow) return true;
    if (!m_pManager || !m_pManager->GetWindowHandle()) return false;
    CComboWnd* window = new CComboWnd;
    m_pWindow = window;
    if (!window->Init(this)) {
        // A window that got as far as its final message has deleted itself.
        if (m_pWindow == window) {
            m_pWindow = nullptr;
            delete window;
        }
        return false;
    }
    // The pushed bit stays set until the pop-up's final message clears it.
    m_uButtonState |= StatePushed;
    NotifyRecord record;
    record.sender = this;
    record.type = L"dropdown";
    m_pManager->SendNotifyRecord(record);
    // A cleared sender means a listener deleted the combo, so the combo is not touched.
    if (record.sender) Invalidate();
    return true;
}

void CComboUI::SetPos(RECT rc) {
    // While the drop-down is open the items are laid out there.
    if (!m_pWindow || !m_pWindow->HoldsItems()) {
        RECT empty = {0, 0, 0, 0};
        // Otherwise each item gets an empty rect and takes no space inside the combo itself.
        for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetPos(empty);
    }
    CControlUI::SetPos(rc);
}

void CComboUI::SetEnabled(bool enabled) {
    CContainerUI::SetEnabled(enabled);
    // Clearing every state bit keeps a disabled combo from painting as hot or pushed.
    if (!IsEnabled()) m_uButtonState = 0;
}

void CComboUI::StepSelection(int from, bool forward) {
    // Nothing selectable that way keeps the selection where it is.
    const int next = FindSelectable(from, forward);
    if (next >= 0) SelectItem(next);
}

void CComboUI::DoEvent(UIEvent& event) {
    if (PassOnWhenMouseDisabled(event)) return;
    switch (event.type) {
    case EventSetFocus:
    case EventKillFocus:
        // Focus changes only set the flag and repaint; they never reach the base handler.
        m_bFocused = event.type == EventSetFocus;
        Invalidate();
        return;
    case EventButtonDown:
        if (IsEnabled()) {
            m_uButtonState |= StateCaptured;
            // A press on an enabled combo opens the drop-down at once; the release only clears the
            // capture.
            Activate();
        }
        return;
    case EventButtonUp:
        if (m_uButtonState & StateCaptured) {
            m_uButtonState &= ~StateCaptured;
            Invalidate();
        }
        return;
    case EventMouseMove:
    case EventContextMenu:
        return;
    case EventKeyDown:
        switch (event.keyChar) {
        case VK_F4:
            Activate();
            return;
        case VK_UP:
        case VK_PRIOR:
            // Up and Page Up step back, Down and Page Down step forward, Home searches forward
            // from the first item and End searches backward from the last.
            StepSelection(m_iCurSel - 1, false);
            return;
        case VK_DOWN:
        case VK_NEXT:
            StepSelection(m_iCurSel + 1, true);
            return;
        case VK_HOME:
            StepSelection(0, true);
            return;
        case VK_END:
            StepSelection(GetCount() - 1, false);
            return;
        default:
            break;
        }
        break;
    case EventScrollWheel:
        // wParam 1, which the pop-up sets for a wheel turned toward the user, steps to the next
        // item.
        if (event.wParam == 1) StepSelection(m_iCurSel + 1, true);
        else StepSelection(m_iCurSel - 1, false);
        return;
    case EventMouseEnter:
        if (PtInRect(&m_rcItem, event.point)) {
            m_uButtonState |= StateHot;
            Invalidate();
        }
        return;
    case EventMouseLeave:
        if (m_uButtonState & StateHot) {
            m_uButtonState &= ~StateHot;
            Invalidate();
        }
        return;
    default:
        break;
    }
    CControlUI::DoEvent(event);
}

void CComboUI::SetTextPadding(RECT rc) {
    m_rcTextPadding = rc;
    Invalidate();
}
void CComboUI::SetNormalImage(const wchar_t* image) {
    m_sNormalImage = image;
    Invalidate();
}
void CComboUI::SetHotImage(const wchar_t* image) {
    m_sHotImage = image;
    Invalidate();
}
void CComboUI::SetPushedImage(const wchar_t* image) {
    m_sPushedImage = image;
    Invalidate();
}
void CComboUI::SetFocusedImage(const wchar_t* image) {
    m_sFocusedImage = image;
    Invalidate();
}
void CComboUI::SetDisabledImage(const wchar_t* image) {
    m_sDisabledImage = image;
    Invalidate();
}
void CComboUI::SetItemTextPadding(RECT rc) {
    m_ListInfo.textPadding = rc;
    Invalidate();
}
void CComboUI::SetItemTextColor(DWORD color) {
    m_ListInfo.textColor = color;
    Invalidate();
}
void CComboUI::SetItemShowHtml(bool on) {
    if (m_ListInfo.showHtml == on) return;
    m_ListInfo.showHtml = on;
    Invalidate();
}

void CComboUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (wcscmp(name, L"textpadding") == 0) SetTextPadding(ParseRectValue(value));
    else if (wcscmp(name, L"normalimage") == 0) SetNormalImage(value);
    else if (wcscmp(name, L"hotimage") == 0) SetHotImage(value);
    else if (wcscmp(name, L"pushedimage") == 0) SetPushedImage(value);
    else if (wcscmp(name, L"focusedimage") == 0) SetFocusedImage(value);
    else if (wcscmp(name, L"disabledimage") == 0) SetDisabledImage(value);
    else if (wcscmp(name, L"dropbox") == 0) SetDropBoxAttributeList(value);
    else if (wcscmp(name, L"dropboxsize") == 0) SetDropBoxSize(ParseSizeValue(value));
    else if (wcsncmp(name, L"item", 4) == 0 && ApplyListInfoAttribute(m_ListInfo, name, value) != ListInfoChange::None)
        Invalidate();
    else CContainerUI::SetAttribute(name, value);
}

SIZE CComboUI::EstimateSize(SIZE available) {
    if (m_cyFixed != 0) return CControlUI::EstimateSize(available);
    // Without a fixed height the combo uses the default font's height plus 12. Example: a 12-pixel
    // font gives 24.
    SIZE s = {m_cxFixed, m_pManager ? m_pManager->DefaultFontRecord()->tm.tmHeight + 12 : 12};
    return s;
}

void CComboUI::DoPaint(HDC hdc, const RECT& paint) { CControlUI::DoPaint(hdc, paint); }

bool CComboUI::DrawStateImage(HDC hdc, UiString& image) {
    if (image.IsEmpty()) return false;
    // An image that fails to draw is emptied so later paints do not try it again.
    if (DrawImage(hdc, image)) return true;
    image.Empty();
    return false;
}

void CComboUI::PaintStatusImage(HDC hdc) {
    if (IsFocused()) m_uButtonState |= StateFocused;
    else m_uButtonState &= ~StateFocused;
    if (!IsEnabled()) m_uButtonState |= StateDisabled;
    else m_uButtonState &= ~StateDisabled;
    UiString* chosen = nullptr;
    if (m_uButtonState & StateDisabled) chosen = &m_sDisabledImage;
    else if (m_uButtonState & StatePushed) chosen = &m_sPushedImage;
    else if (m_uButtonState & StateHot) chosen = &m_sHotImage;
    else if (m_uButtonState & StateFocused) chosen = &m_sFocusedImage;
    // The state image is tried first; an empty or failed one falls back to the normal image.
    if (chosen && DrawStateImage(hdc, *chosen)) return;
    DrawStateImage(hdc, m_sNormalImage);
}

void CComboUI::PaintText(HDC hdc) {
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.right -= m_rcTextPadding.right;
    rc.top += m_rcTextPadding.top;
    rc.bottom -= m_rcTextPadding.bottom;
    // With no selection no text is drawn.
    if (m_iCurSel < 0) return;
    CControlUI* control = GetItemAt(m_iCurSel);
    if (!control) return;
    IListItemUI* item = AsListItem(control);
    if (item) {
        // A list item draws its own text into the padded rect.
        item->DrawItemText(hdc, rc);
        return;
    }
    // Any other control is moved into the text rect for this paint only.
    // Moved without its manager: a move invalidates, and invalidating while
    // painting would repaint for ever.
    CWindowManagerUI* pm = control->GetManager();
    CControlUI* parent = control->GetParent();
    const UiRect saved = control->GetPos();
    control->SetManager(nullptr, parent, false);
    control->SetPos(rc);
    control->SetManager(pm, parent, false);
    control->DoPaint(hdc, rc);
    control->SetManager(nullptr, parent, false);
    // The saved rect is restored the same way, so the control's position outside this paint is
    // unchanged.
    control->SetPos(saved);
    control->SetManager(pm, parent, false);
}

}  // namespace SkinUI
