// Notifications, focus and tab navigation, caret, control timers, option
// groups, the name table, attaching the tree, delayed deletion, filters and
// the message loop.
#include "paint_manager.h"
#include "control_ui.h"
#include <cwchar>
#include <cwctype>

namespace SkinUI {

// The list of all managers, walked by PreTranslateMessage to find the one that owns a message's
// window.
UiPtrArray& ManagerList();

namespace {

// Registers every named control in the name table and skips empty names; returning null keeps the
// walk going through the whole subtree.
CControlUI* CALLBACK CollectNamedProc(CControlUI* control, void* data) {
    UiStringMap* names = static_cast<UiStringMap*>(data);
    UiString name = control->GetName();
    if (!name.IsEmpty()) names->Set(name, control);
    return nullptr;
}

// Collects tab stops in walk order, and that order is the tab order used by MoveFocusByTab.
CControlUI* CALLBACK CollectTabStopsProc(CControlUI* control, void* data) {
    if (control->GetControlFlags() & ControlFlagTabStop) static_cast<UiPtrArray*>(data)->Add(control);
    return nullptr;
}

// Collects every control the walk visits, tab stop or not, so a control that is not a tab stop can
// be placed in walk order.
CControlUI* CALLBACK CollectVisibleProc(CControlUI* control, void* data) {
    static_cast<UiPtrArray*>(data)->Add(control);
    return nullptr;
}

}  // namespace

// Notifications.

void CWindowManagerUI::AddNotifier(INotifyUI* listener) { m_aNotifiers.Add(listener); }

// Returns false when the listener was never added.
bool CWindowManagerUI::RemoveNotifier(INotifyUI* listener) {
    int i = m_aNotifiers.Find(listener);
    return i >= 0 && m_aNotifiers.Remove(i);
}

// Packs the arguments into a record; delivery is immediate, or with async it happens when the next
// window message is handled.
void CWindowManagerUI::SendNotification(CControlUI* sender, const wchar_t* type, WPARAM wParam, LPARAM lParam,
                                        bool async) {
    NotifyRecord record;
    record.sender = sender;
    record.type = type;
    record.wParam = wParam;
    record.lParam = lParam;
    SendNotifyRecord(record, async);
}

void CWindowManagerUI::SendNotifyRecord(NotifyRecord& record, bool async) {
    // Pointer position and time are taken at send time, so a queued record shows the state when it
    // was sent, not when it was delivered.
    record.point = m_ptLastMouse;
    record.timestamp = GetTickCount();
    if (m_bUsedVirtualWnd && record.sender) record.virtualWnd = record.sender->GetVirtualWnd();
    if (async) {
        // A queued record is a heap copy owned by m_aAsyncNotify until DeliverQueuedNotifications
        // delivers and deletes it.
        m_aAsyncNotify.Add(new NotifyRecord(record));
        return;
    }
    DeliverNotification(record);
}

void CWindowManagerUI::DeliverNotification(NotifyRecord& record) {
    // While the record is out, a listener that deletes its sender makes
    // ForgetControl clear the sender, so later listeners see null instead
    // of a freed control.
    if (!m_aNotifyInFlight.Add(&record)) return;
    // The sender's own delegates hear first, then the listeners in the order they were added.
    if (record.sender && record.sender->OnNotify.HasDelegates()) record.sender->OnNotify(&record);
    for (int i = 0; i < m_aNotifiers.GetSize(); ++i) static_cast<INotifyUI*>(m_aNotifiers[i])->Notify(record);
    // Looked up again because nested deliveries may have moved its index.
    m_aNotifyInFlight.Remove(m_aNotifyInFlight.Find(&record));
}

void CWindowManagerUI::DeliverQueuedNotifications() {
    while (!m_aAsyncNotify.IsEmpty()) {
        NotifyRecord* record = static_cast<NotifyRecord*>(m_aAsyncNotify[0]);
        // Taken out before delivery, so a listener that drains the queue again does not deliver it
        // twice; records queued meanwhile are delivered by this same loop.
        m_aAsyncNotify.Remove(0);
        DeliverNotification(*record);
        delete record;
    }
}

// Focus.

void CWindowManagerUI::DropFocus(CControlUI* next) {
    if (!m_pFocus) return;
    UIEvent e;
    e.type = EventKillFocus;
    // The kill-focus event names the control gaining focus as its sender, or null when focus goes
    // nowhere.
    e.sender = next;
    e.timestamp = GetTickCount();
    e.point = m_ptLastMouse;
    CControlUI* old = m_pFocus;
    old->Event(e);
    SendNotification(old, L"killfocus");
    // m_pFocus is cleared only after the old control's handlers and listeners have run.
    m_pFocus = nullptr;
}

void CWindowManagerUI::SetFocusControl(CControlUI* control) {
    HWND focusWnd = GetFocus();
    // The native window takes keyboard focus only for a real change, so setting the current focus
    // again leaves window focus alone.
    if (focusWnd != m_hWnd && control != m_pFocus && m_hWnd) ::SetFocus(m_hWnd);
    if (control == m_pFocus) return;
    // The old control's "killfocus" listeners may delete the new one;
    // ForgetControl then clears the target and the focus goes nowhere.
    CControlUI* outerTarget = m_pFocusTarget;
    // The outer target is saved and restored, so a nested SetFocusControl from a listener does not
    // spoil this call's check.
    m_pFocusTarget = control;
    DropFocus(control);
    bool gone = control && m_pFocusTarget != control;
    m_pFocusTarget = outerTarget;
    // Focus is refused to null, deleted, foreign, hidden or disabled controls; the old focus is
    // already dropped, so nothing has focus then.
    if (gone || !control || control->GetManager() != this || !control->IsVisible() || !control->IsEnabled()) return;
    m_pFocus = control;
    UIEvent e;
    e.type = EventSetFocus;
    e.sender = control;
    e.timestamp = GetTickCount();
    e.point = m_ptLastMouse;
    control->Event(e);
    SendNotification(control, L"setfocus");
}

bool CWindowManagerUI::MoveFocusByTab(bool forward) {
    // Before layout, a forward move is put off: the flag and the invalidation make the next
    // WM_PAINT repeat it after layout. Backward moves are never put off.
    if (m_bUpdateNeeded && forward) {
        m_bFocusNeeded = true;
        if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return true;
    }
    m_bFocusNeeded = false;
    if (!m_pRoot) return true;
    UiPtrArray stops;
    m_pRoot->FindControl(CollectTabStopsProc, &stops, FindVisible | FindEnabled | FindMeFirst);
    if (stops.IsEmpty()) return true;
    // current is -1 both when nothing has focus and when the focused control is not a tab stop.
    int current = m_pFocus ? stops.Find(m_pFocus) : -1;
    CControlUI* next = nullptr;
    if (forward) {
        // Forward wraps around: with stops [A,B,C] and C focused, index 3 is past the end, next
        // stays null, and A is chosen.
        if (current >= 0 && current + 1 < stops.GetSize()) next = static_cast<CControlUI*>(stops[current + 1]);
        else if (current < 0 && m_pFocus) {
            // The focused control is not a tab stop: the first stop after it.
            UiPtrArray all;
            // Finds the focused control in the full walk and takes the first tab stop after it; if
            // none follows, the wrap below picks the first stop.
            m_pRoot->FindControl(CollectVisibleProc, &all, FindVisible | FindEnabled | FindMeFirst);
            int at = all.Find(m_pFocus);
            for (int i = at + 1; at >= 0 && i < all.GetSize() && !next; ++i)
                if (stops.Find(all[i]) >= 0) next = static_cast<CControlUI*>(all[i]);
        }
        if (!next) next = static_cast<CControlUI*>(stops[0]);
    } else {
        // Backward wraps the other way: from A at index 0 it goes to C, the last stop.
        if (current > 0) next = static_cast<CControlUI*>(stops[current - 1]);
        else if (current < 0 && m_pFocus) {
            UiPtrArray all;
            m_pRoot->FindControl(CollectVisibleProc, &all, FindVisible | FindEnabled | FindMeFirst);
            int at = all.Find(m_pFocus);
            for (int i = at - 1; i >= 0 && !next; --i)
                if (stops.Find(all[i]) >= 0) next = static_cast<CControlUI*>(all[i]);
        }
        if (!next) next = static_cast<CControlUI*>(stops[stops.GetSize() - 1]);
    }
    SetFocusControl(next);
    return true;
}

// Hands focus over at the next paint. The old focus is dropped now, and m_pFocus is set without
// events to the nearest earlier tab stop, so the forward move in WM_PAINT lands on the next stop,
// which is the control itself when it is a tab stop. With no earlier stop, the move takes the
// first stop.
void CWindowManagerUI::DeferFocusTo(CControlUI* control) {
    if (m_hWnd) ::SetFocus(m_hWnd);
    if (!control) return;
    DropFocus(control);
    CControlUI* previous = nullptr;
    // Without a tree only the old focus is dropped.
    if (m_pRoot) {
        UiPtrArray all;
        m_pRoot->FindControl(CollectVisibleProc, &all, FindVisible | FindEnabled | FindMeFirst);
        int at = all.Find(control);
        for (int i = at - 1; i >= 0; --i) {
            CControlUI* c = static_cast<CControlUI*>(all[i]);
            if (c->GetControlFlags() & ControlFlagTabStop) {
                previous = c;
                break;
            }
        }
        m_pFocus = previous;
        m_bFocusNeeded = true;
        m_pRoot->NeedUpdate();
    }
}

// Caret.

bool CWindowManagerUI::MakeCaret(HBITMAP bitmap, int width, int height) {
    ::CreateCaret(m_hWnd, bitmap, width, height);
    // The caret keeps its top-left corner and only its size changes; the result is true whatever
    // CreateCaret does.
    m_rcCaret.right = m_rcCaret.left + width;
    m_rcCaret.bottom = m_rcCaret.top + height;
    return true;
}

bool CWindowManagerUI::EnableCaret(bool show) {
    // Setting the current state again changes nothing, including the timer.
    if (m_bCaretEnabled == show) return true;
    m_bCaretEnabled = show;
    if (show) {
        ::SetTimer(m_hWnd, kCaretTimerId, GetCaretBlinkTime(), nullptr);
        if (!m_bCaretShown) {
            InvalidateArea(m_rcCaret);
            m_bCaretShown = true;
        }
    } else {
        ::KillTimer(m_hWnd, kCaretTimerId);
        // Hiding invalidates the caret only if it was drawn, so its area is repainted without it.
        if (m_bCaretShown) InvalidateArea(m_rcCaret);
        m_bCaretShown = false;
    }
    return true;
}

bool CWindowManagerUI::MoveCaret(CControlUI* control, int x, int y) {
    // If the system caret cannot move, the owner and the rectangle stay as they were.
    if (!::SetCaretPos(x, y)) return false;
    m_pCaretOwner = control;
    UiRect old = m_rcCaret;
    int w = m_rcCaret.GetWidth(), h = m_rcCaret.GetHeight();
    m_rcCaret = UiRect(x, y, x + w, y + h);
    // Both rectangles are invalidated, the old to erase and the new to draw: a 1x16 caret moved
    // from (10,5) to (30,5) invalidates {10,5,11,21} and {30,5,31,21}.
    InvalidateArea(old);
    InvalidateArea(m_rcCaret);
    return true;
}

void CWindowManagerUI::PaintCaret(HDC hdc, const RECT& rc) {
    if (!m_pCaretOwner) return;
    // Once the owner loses control focus or the window loses keyboard focus, blinking stops and
    // the caret is erased.
    if (m_pCaretOwner != m_pFocus || GetFocus() != m_hWnd) {
        ::KillTimer(m_hWnd, kCaretTimerId);
        if (m_bCaretShown) InvalidateArea(m_rcCaret);
        m_bCaretShown = false;
        return;
    }
    if (m_bCaretShown && m_bCaretEnabled) {
        RECT r;
        // Only the part of the caret inside the painted rectangle is filled, in the text color.
        if (IntersectRect(&r, &rc, &m_rcCaret)) CRenderKit::FillColor(hdc, r, TextColor());
    }
}

// Timers.

bool CWindowManagerUI::IsTimerIdInUse(UINT id) const {
    // Stopped entries still count, because they keep their id for a restart.
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        const TimerEntry* t = static_cast<const TimerEntry*>(m_aTimers[i]);
        if (t->window == m_hWnd && t->id == id) return true;
    }
    return false;
}

bool CWindowManagerUI::StartControlTimer(CControlUI* control, UINT key, UINT period) {
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        TimerEntry* t = static_cast<TimerEntry*>(m_aTimers[i]);
        // One entry per control, window and key: a running timer is refused, and a stopped one
        // restarts with its old id and the new period.
        if (t->control == control && t->window == m_hWnd && t->key == key) {
            if (!t->stopped) return false;
            if (!::SetTimer(m_hWnd, t->id, period, nullptr)) return false;
            t->stopped = false;
            return true;
        }
    }
    // Ids wrap within 0..239; an id still held by another entry is skipped
    // so two timers never share one platform id.
    UINT id = (m_uTimerID + 1) % 240;
    // Example: a last id of 239 gives 0, and if 0 and 1 are held, 2 is taken. After 240 tries
    // every id is held and the timer is refused.
    int tries = 0;
    while (IsTimerIdInUse(id) && tries < 240) {
        id = (id + 1) % 240;
        ++tries;
    }
    if (tries >= 240) return false;
    if (!::SetTimer(m_hWnd, id, period, nullptr)) return false;
    // m_uTimerID moves only when SetTimer succeeds.
    m_uTimerID = id;
    TimerEntry* entry = new TimerEntry{control, key, m_hWnd, id, false};
    // If the entry cannot be stored, the platform timer is killed so that no timer runs without an
    // entry.
    if (!m_aTimers.Add(entry)) {
        ::KillTimer(m_hWnd, id);
        delete entry;
        return false;
    }
    return true;
}

// Stops only a running timer; the entry stays with its id reserved, and StartControlTimer can
// restart it.
bool CWindowManagerUI::StopControlTimer(CControlUI* control, UINT key) {
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        TimerEntry* t = static_cast<TimerEntry*>(m_aTimers[i]);
        if (t->control == control && t->window == m_hWnd && t->key == key && !t->stopped) {
            // With the window already destroyed there is nothing to kill, but the entry is still
            // marked stopped.
            if (IsWindow(m_hWnd)) ::KillTimer(t->window, t->id);
            t->stopped = true;
            return true;
        }
    }
    return false;
}

void CWindowManagerUI::StopControlTimers(CControlUI* control) {
    // Walked backwards so Remove(i) never shifts an entry not yet visited; the deleted entries
    // free their ids.
    for (int i = m_aTimers.GetSize() - 1; i >= 0; --i) {
        TimerEntry* t = static_cast<TimerEntry*>(m_aTimers[i]);
        if (t->control == control && t->window == m_hWnd) {
            if (!t->stopped && IsWindow(m_hWnd)) ::KillTimer(t->window, t->id);
            delete t;
            m_aTimers.Remove(i);
        }
    }
}

// Removes only entries of this window and leaves entries with other window handles.
void CWindowManagerUI::StopAllTimers() {
    for (int i = m_aTimers.GetSize() - 1; i >= 0; --i) {
        TimerEntry* t = static_cast<TimerEntry*>(m_aTimers[i]);
        if (t->window != m_hWnd) continue;
        if (!t->stopped && m_hWnd && IsWindow(m_hWnd)) ::KillTimer(t->window, t->id);
        delete t;
        m_aTimers.Remove(i);
    }
}

// The tree.

CControlUI* CWindowManagerUI::FindControl(const wchar_t* name) const {
    // Looks up the name table filled by BindControlTree; a null or unknown name gives null.
    if (!name) return nullptr;
    return static_cast<CControlUI*>(m_mNameHash.Find(name));
}

bool CWindowManagerUI::AttachRoot(CControlUI* root) {
    if (!root) return false;
    // Focus and every tracked control are cleared before the old tree goes, so no later event
    // reaches it.
    SetFocusControl(nullptr);
    m_pEventKey = nullptr;
    m_pEventHover = nullptr;
    m_pEventClick = nullptr;
    if (m_pRoot) {
        // Post-paint controls belong to the old tree; the old root is deleted later through
        // kMsgDelayedCleanup rather than here.
        m_aPostPaintControls.Empty();
        DeferControlDeletion(m_pRoot);
    }
    m_pRoot = root;
    // These flags make the first WM_PAINT lay out the tree, send windowinit and move focus to the
    // first tab stop.
    m_bUpdateNeeded = true;
    m_bFirstLayout = true;
    m_bFocusNeeded = true;
    m_shadow.CreateShadow(this);
    return BindControlTree(root, nullptr);
}

bool CWindowManagerUI::BindControlTree(CControlUI* control, CControlUI* parent) {
    if (!control) return false;
    // Without a parent argument the control keeps its current parent; afterwards every named
    // control in the subtree is registered.
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    control->FindControl(CollectNamedProc, &m_mNameHash, 0);
    return true;
}

void CWindowManagerUI::ForgetControl(CControlUI* control) {
    // Clears every manager pointer to the control, so no later event, paint or notification
    // reaches it once it is deleted.
    if (m_pEventKey == control) m_pEventKey = nullptr;
    if (m_pEventHover == control) m_pEventHover = nullptr;
    if (m_pEventClick == control) m_pEventClick = nullptr;
    if (m_pFocus == control) m_pFocus = nullptr;
    if (m_pCaretOwner == control) m_pCaretOwner = nullptr;
    if (m_pFocusTarget == control) m_pFocusTarget = nullptr;
    if (m_pRoot == control) m_pRoot = nullptr;
    StopControlTimers(control);
    UiString name = control->GetName();
    // The current name is removed only if it maps to this control, so another control with the
    // same name keeps its entry.
    if (!name.IsEmpty() && m_mNameHash.Find(name) == control) m_mNameHash.Remove(name);
    // A control renamed after it was bound is still registered under its
    // earlier name: no entry may outlive the control.
    if (m_mNameHash.GetSize() > 0) m_mNameHash.RemoveValue(control);
    // Queued and in-flight records lose their sender rather than keep pointing at the control.
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) {
        NotifyRecord* record = static_cast<NotifyRecord*>(m_aAsyncNotify[i]);
        if (record->sender == control) record->sender = nullptr;
    }
    for (int i = 0; i < m_aNotifyInFlight.GetSize(); ++i) {
        NotifyRecord* record = static_cast<NotifyRecord*>(m_aNotifyInFlight[i]);
        if (record->sender == control) record->sender = nullptr;
    }
    int post = m_aPostPaintControls.Find(control);
    if (post >= 0) m_aPostPaintControls.Remove(post);
}

void CWindowManagerUI::DeferControlDeletion(CControlUI* control) {
    // Calls SetManager with no parent and false, queues the control, and deletes it when the
    // posted kMsgDelayedCleanup is handled, outside the call in progress. Without a window nothing
    // is posted, and the control stays queued.
    control->SetManager(this, nullptr, false);
    m_aDelayedCleanup.Add(control);
    if (m_hWnd) ::PostMessageW(m_hWnd, kMsgDelayedCleanup, 0, 0);
}

bool CWindowManagerUI::AddPostPaint(CControlUI* control) {
    // A control already added is refused, so each paint post-paints it once.
    if (m_aPostPaintControls.Find(control) >= 0) return false;
    return m_aPostPaintControls.Add(control);
}

bool CWindowManagerUI::RemovePostPaint(CControlUI* control) {
    int i = m_aPostPaintControls.Find(control);
    return i >= 0 && m_aPostPaintControls.Remove(i);
}

// Filters.

bool CWindowManagerUI::AddMessageFilter(IMessageFilterUI* filter) { return m_aMessageFilters.Add(filter); }
bool CWindowManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
    int i = m_aMessageFilters.Find(filter);
    return i >= 0 && m_aMessageFilters.Remove(i);
}
bool CWindowManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) { return m_aPreMessageFilters.Add(filter); }
bool CWindowManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
    int i = m_aPreMessageFilters.Find(filter);
    return i >= 0 && m_aPreMessageFilters.Remove(i);
}
bool CWindowManagerUI::AddAcceleratorFilter(ITranslateAccelerator* filter) {
    return m_aTranslateAccelerators.Add(filter);
}
bool CWindowManagerUI::RemoveAcceleratorFilter(ITranslateAccelerator* filter) {
    int i = m_aTranslateAccelerators.Find(filter);
    return i >= 0 && m_aTranslateAccelerators.Remove(i);
}
// Stops at the first filter that returns 0, which counts as translated: with filters returning 1
// and then 0, the second ends the run and the message is not dispatched.
bool CWindowManagerUI::RunAcceleratorFilters(MSG* msg) {
    for (int i = 0; i < m_aTranslateAccelerators.GetSize(); ++i)
        if (static_cast<ITranslateAccelerator*>(m_aTranslateAccelerators[i])->TranslateAccelerator(msg) == 0)
            return true;
    return false;
}

// Option groups.

bool CWindowManagerUI::JoinOptionGroup(const wchar_t* group, CControlUI* control) {
    // A group's member list is made on the first join; if it cannot be inserted, it is freed and
    // the join fails.
    UiPtrArray* members = static_cast<UiPtrArray*>(m_mOptionGroup.Find(group));
    if (!members) {
        members = new UiPtrArray(6);
        if (!m_mOptionGroup.Insert(group, members)) {
            delete members;
            return false;
        }
    }
    // Joining a second time fails and adds no second entry.
    if (members->Find(control) >= 0) return false;
    return members->Add(control);
}

UiPtrArray* CWindowManagerUI::OptionGroupMembers(const wchar_t* group) const {
    return static_cast<UiPtrArray*>(m_mOptionGroup.Find(group));
}

void CWindowManagerUI::LeaveOptionGroup(const wchar_t* group, CControlUI* control) {
    UiPtrArray* members = static_cast<UiPtrArray*>(m_mOptionGroup.Find(group));
    if (!members) return;
    int i = members->Find(control);
    if (i >= 0) members->Remove(i);
    // When the last member leaves, the list is freed and the group removed, so OptionGroupMembers
    // then returns null.
    if (members->IsEmpty()) {
        delete members;
        m_mOptionGroup.Remove(group);
    }
}

void CWindowManagerUI::ClearOptionGroups() {
    // Frees each member list before the keys are removed; the member controls themselves are not
    // deleted.
    for (int i = 0; i < m_mOptionGroup.GetSize(); ++i) {
        const wchar_t* key = m_mOptionGroup.GetAt(i);
        if (key) delete static_cast<UiPtrArray*>(m_mOptionGroup.Find(key, false));
    }
    m_mOptionGroup.RemoveAll();
}

// The message loop.

void CWindowManagerUI::RunMessageLoop() {
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on error, and both end the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // A message consumed by accelerators or pre-filters is neither translated nor dispatched.
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

bool CWindowManagerUI::PreTranslateMessage(const MSG* msg) {
    // Accelerator filters get a copy, so changes they make do not reach the message that is
    // dispatched afterwards.
    MSG copy = *msg;
    UiPtrArray& managers = ManagerList();
    LONG style = GetWindowLongW(msg->hwnd, GWL_STYLE);
    // A child window's message goes to each manager whose window is an ancestor of it, and the
    // first manager that consumes it ends the search.
    if (style & WS_CHILD) {
        for (int i = 0; i < managers.GetSize(); ++i) {
            CWindowManagerUI* pm = static_cast<CWindowManagerUI*>(managers[i]);
            HWND target = msg->hwnd;
            // target stays the message window, so each step compares the manager's window with it
            // and with one ancestor further up.
            for (HWND parent = GetParent(target); parent; parent = GetParent(parent)) {
                if (pm->GetWindowHandle() == target || pm->GetWindowHandle() == parent) {
                    if (pm->RunAcceleratorFilters(&copy)) return true;
                    LRESULT result = 0;
                    if (pm->PreHandleMessage(msg->message, msg->wParam, msg->lParam, result)) return true;
                    // An ancestor matched but nothing consumed the message, so the next manager is
                    // tried.
                    break;
                }
            }
        }
        return false;
    }
    for (int i = 0; i < managers.GetSize(); ++i) {
        CWindowManagerUI* pm = static_cast<CWindowManagerUI*>(managers[i]);
        // A top-level message reaches only the manager of that exact window.
        if (pm->GetWindowHandle() != msg->hwnd) continue;
        if (pm->RunAcceleratorFilters(&copy)) return true;
        LRESULT result = 0;
        if (pm->PreHandleMessage(msg->message, msg->wParam, msg->lParam, result)) return true;
        return false;
    }
    return false;
}

// Runs before dispatch: pre-filters first, then Tab navigation, system-key events and Alt
// mnemonics; returning true stops the message.
bool CWindowManagerUI::PreHandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    for (int i = 0; i < m_aPreMessageFilters.GetSize(); ++i) {
        bool handled = false;
        LRESULT r =
            static_cast<IMessageFilterUI*>(m_aPreMessageFilters[i])->FilterMessage(message, wParam, lParam, handled);
        if (handled) {
            result = r;
            return true;
        }
    }
    switch (message) {
    case WM_KEYDOWN:
        // Tab moves focus forward and Shift+Tab backward (a negative GetKeyState means Shift is
        // down), unless the focus is a visible, enabled rich edit that answers WantsTab and keeps
        // the key.
        if (wParam == VK_TAB) {
            if (m_pFocus && m_pFocus->IsVisible() && m_pFocus->IsEnabled() &&
                wcsstr(m_pFocus->GetClass(), L"RichEditUI") != nullptr &&
                m_pFocus->GetInterface(L"WantsTab") != nullptr)
                return false;
            MoveFocusByTab(GetKeyState(VK_SHIFT) >= 0);
            return true;
        }
        break;
    case WM_SYSKEYDOWN:
        // The focused control hears system keys, which are not consumed, so Alt menus keep
        // working.
        if (m_pFocus) {
            UIEvent e;
            e.type = EventSysKey;
            e.timestamp = GetTickCount();
            e.point = m_ptLastMouse;
            e.keyChar = WORD(wParam);
            e.keyState = KeyStateBits();
            m_pFocus->Event(e);
        }
        break;
    case WM_SYSCHAR: {
        if (!m_pRoot) break;
        // Shortcuts match regardless of case: Alt+n matches a shortcut of N.
        wchar_t key = wchar_t(towupper(wchar_t(wParam)));
        UiPtrArray all;
        // The walk is not restricted to visible controls, so visibility is checked for each match
        // below.
        m_pRoot->FindControl(CollectVisibleProc, &all, FindEnabled | FindTopFirst | FindMeFirst);
        CControlUI* chosen = nullptr;
        for (int i = 0; i < all.GetSize() && !chosen; ++i) {
            CControlUI* c = static_cast<CControlUI*>(all[i]);
            if (!c->IsVisible() || towupper(c->GetShortcut()) != key) continue;
            // A label's shortcut goes to the next control in walk order that is not a label: a
            // label with shortcut N followed by an edit focuses the edit. A label with no such
            // follower ends the search with nothing chosen.
            if (wcsstr(c->GetClass(), L"LabelUI")) {
                for (int j = i + 1; j < all.GetSize(); ++j) {
                    CControlUI* n = static_cast<CControlUI*>(all[j]);
                    if (!wcsstr(n->GetClass(), L"LabelUI")) {
                        chosen = n;
                        break;
                    }
                }
                break;
            }
            chosen = c;
        }
        if (!chosen) break;
        // The chosen control takes focus, is activated, and the key is consumed.
        chosen->SetFocus();
        chosen->Activate();
        return true;
    }
    default:
        break;
    }
    return false;
}

}  // namespace SkinUI
