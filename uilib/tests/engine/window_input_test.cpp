// Input and notifications in a real window under Xvfb: synthetic mouse and
// key messages, a recording listener, timers, focus, delayed deletion, the
// native edit.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "container_ui.h"
#include "button_ui.h"
#include "option_ui.h"
#include "edit_ui.h"
#include "scroll_bar_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// Every control floats at a fixed rectangle inside the 400x300 window, so the tests can aim at a
// control by its coordinates. For example, (20,20) falls inside "a" (x 10..110, y 10..40),
// (150,20) inside "b", (250,20) inside "dis", (20,60), (80,60) and (140,60) inside o1, o2 and
// "free", and (50,90) inside the edit. o1 and o2 share group "g"; "free" has no group.
const wchar_t kLayout[] =
    L"<Window size=\"400,300\">"
    L"<VerticalLayout name=\"root\" bkcolor=\"#FFFFFFFF\">"
    L"<Button name=\"a\" float=\"true\" pos=\"10,10,110,40\" text=\"A\" tooltip=\"tip a\"/>"
    L"<Button name=\"b\" float=\"true\" pos=\"120,10,220,40\" text=\"B\" shortcut=\"b\"/>"
    L"<Button name=\"dis\" float=\"true\" pos=\"230,10,330,40\" enabled=\"false\"/>"
    L"<Option name=\"o1\" float=\"true\" pos=\"10,50,60,70\" group=\"g\"/>"
    L"<Option name=\"o2\" float=\"true\" pos=\"70,50,120,70\" group=\"g\"/>"
    L"<Option name=\"free\" float=\"true\" pos=\"130,50,180,70\"/>"
    L"<Edit name=\"e\" float=\"true\" pos=\"10,80,210,110\"/>"
    L"<ScrollBar name=\"sb\" float=\"true\" pos=\"300,60,316,260\" range=\"100\"/>"
    L"</VerticalLayout></Window>";

// Records the mouse events a control receives, as "name:code".
struct EventRecorder {
    // Points into the window's events vector, which outlives the recorder; several recorders
    // append to the same vector, so their entries interleave in arrival order.
    std::vector<std::string>* out;
    std::string name;
    // Turns each event in the inclusive range EventMouseMove..EventScrollWheel into a string; for
    // wheel events it appends "/" plus wParam, so "a:18/1" means a wheel event on "a" with wParam
    // 1. Events outside the range are ignored, and every path returns true.
    bool OnEvent(void* param) {
        UIEvent* e = static_cast<UIEvent*>(param);
        // The range test depends on the numeric order of the event enum: any mouse event declared
        // outside these bounds is never recorded.
        if (e->type >= EventMouseMove && e->type <= EventScrollWheel)
            out->push_back(name + ":" + std::to_string(e->type) + (e->type == EventScrollWheel ? "/" + std::to_string(e->wParam) : ""));
        return true;
    }
};

// Each test gets a fresh TestWindow opened from kLayout in SetUp and destroyed in TearDown, so
// focus, capture, timers and logs never carry over between tests.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.reset(new TestWindow(kLayout));
        // ASSERT inside SetUp ends the test before its body runs if the window cannot be opened.
        ASSERT_TRUE(window->Open());
    }
    void TearDown() override { window.reset(); }
    // Only queues the recorder; Hook later registers the addresses of these vector elements as
    // delegates. Tests therefore reserve the capacity first: a reallocation after Hook would move
    // the recorders away from the stored addresses.
    void Record(const wchar_t* name) {
        recorders.push_back(EventRecorder{&window->events, Narrow(name)});
    }
    void Hook() {
        for (EventRecorder& r : recorders) {
            // Widens the name byte by byte, which reproduces the wide name only for ASCII names
            // such as "a" or "e".
            std::wstring wide(r.name.begin(), r.name.end());
            window->Find(wide.c_str())->OnEvent += MakeDelegate(&r, &EventRecorder::OnEvent);
        }
    }
    // Needs an exact match of a whole entry: "click:a" does not match "click:ab".
    bool Logged(const std::string& entry) const {
        for (const std::string& s : window->log)
            if (s == entry) return true;
        return false;
    }
    std::unique_ptr<TestWindow> window;
    std::vector<EventRecorder> recorders;
};

// The paint that Open waits for has already produced exactly one window-init notification; a later
// invalidate, relayout and pump must not produce another, and the layout must keep "a" at its pos
// attribute.
TEST_F(WindowTest, WindowInitIsSentOnceAfterTheFirstLayout) {
    EXPECT_EQ(window->windowInits, 1);
    InvalidateRect(window->GetWindowHandle(), nullptr, FALSE);
    // Marks the root for relayout, so the following paint runs the layout again rather than only
    // repainting.
    window->pm.RootControl()->NeedUpdate();
    UpdateWindow(window->GetWindowHandle());
    window->Pump();
    EXPECT_EQ(window->windowInits, 1);
    EXPECT_EQ(window->Find(L"a")->GetPos(), UiRect(10, 10, 110, 40));
}

TEST_F(WindowTest, MovingFromOneControlToAnotherLeavesThenEnters) {
    recorders.reserve(2);
    Record(L"a");
    Record(L"b");
    Hook();
    window->Move(20, 20);
    window->Move(150, 20);
    // Entering "a" records three events, and moving on to "b" records "a:10" before b's two
    // events, so the old hot control hears that it was left before the new one hears anything.
    std::vector<std::string> expected = {"a:11", "a:9", "a:10", "b:11", "b:9"};
    EXPECT_EQ(window->events, expected);
    EXPECT_EQ(window->pm.HotControl(), window->Find(L"b"));
    ::SendMessageW(window->GetWindowHandle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(window->events.back(), "b:10");
    EXPECT_EQ(window->pm.HotControl(), nullptr);
}

TEST_F(WindowTest, CapturedControlKeepsGettingMovesWhileAnotherBecomesHot) {
    recorders.reserve(2);
    Record(L"a");
    Record(L"b");
    Hook();
    window->Move(20, 20);
    window->Down(20, 20);
    // Dropping the events from the hover and the press leaves only those produced by the move to
    // (150,20).
    window->events.clear();
    window->Move(150, 20);
    // "a" still receives the move ("a:9") after "b" has entered, because the captured control gets
    // moves wherever the pointer is.
    std::vector<std::string> expected = {"a:10", "b:11", "a:9"};
    EXPECT_EQ(window->events, expected);
    EXPECT_EQ(window->pm.HotControl(), window->Find(L"b"));
    EXPECT_EQ(window->pm.CapturedControl(), window->Find(L"a"));
    // Releasing outside the captured control still ends the capture.
    window->Up(150, 20);
    EXPECT_EQ(window->pm.CapturedControl(), nullptr);
}

// A click needs the press and the release both inside the same control. The first release over "b"
// clicks neither button; the second sequence leaves "a" and returns before releasing, which does
// click "a".
TEST_F(WindowTest, ClickOnlyWhenReleasedInside) {
    window->ClearLog();
    window->Move(20, 20);
    window->Down(20, 20);
    window->Move(150, 20);
    window->Up(150, 20);
    EXPECT_FALSE(Logged("click:a")) << window->Joined();
    EXPECT_FALSE(Logged("click:b"));
    window->Down(20, 20);
    window->Move(150, 20);
    window->Move(30, 20);
    window->Up(30, 20);
    EXPECT_TRUE(Logged("click:a")) << window->Joined();
}

TEST_F(WindowTest, DisabledButtonSendsNoClick) {
    window->ClearLog();
    // (250,20) lies inside "dis"; SetEnabled(true) alone turns the same click into a click
    // notification.
    window->Click(250, 20);
    EXPECT_FALSE(Logged("click:dis")) << window->Joined();
    window->Find(L"dis")->SetEnabled(true);
    window->Click(250, 20);
    EXPECT_TRUE(Logged("click:dis"));
}

TEST_F(WindowTest, SpaceOrEnterOnAFocusedButtonClicks) {
    window->pm.SetFocusControl(window->Find(L"b"));
    window->ClearLog();
    ::SendMessageW(window->GetWindowHandle(), WM_KEYDOWN, VK_SPACE, 0);
    ::SendMessageW(window->GetWindowHandle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(window->Joined(), "click:b click:b");
}

TEST_F(WindowTest, OptionGroupsSelectExclusively) {
    COptionUI* o1 = static_cast<COptionUI*>(window->Find(L"o1"));
    COptionUI* o2 = static_cast<COptionUI*>(window->Find(L"o2"));
    COptionUI* free = static_cast<COptionUI*>(window->Find(L"free"));
    window->ClearLog();
    // The click at (20,60) lands on o1.
    window->Click(20, 60);
    EXPECT_TRUE(o1->IsSelected());
    // The first paint gave the first tab stop the focus.
    EXPECT_EQ(window->Joined(), "killfocus:a setfocus:o1 click:o1 selectchanged:o1");
    window->ClearLog();
    window->Click(80, 60);
    EXPECT_TRUE(o2->IsSelected());
    EXPECT_FALSE(o1->IsSelected());
    // Selecting o2 deselects o1 without sending selectchanged for o1; only the newly selected
    // member reports.
    EXPECT_FALSE(Logged("selectchanged:o1")) << window->Joined();
    EXPECT_TRUE(Logged("selectchanged:o2"));
    window->ClearLog();
    // Clicking the already selected member keeps it selected but still sends both click and
    // selectchanged.
    window->Click(80, 60);
    EXPECT_TRUE(o2->IsSelected());
    EXPECT_EQ(window->Joined(), "click:o2 selectchanged:o2");
    window->ClearLog();
    // Without a group an option toggles: two clicks leave "free" unselected, and each click sends
    // selectchanged.
    window->Click(140, 60);
    window->Click(140, 60);
    EXPECT_FALSE(free->IsSelected());
    EXPECT_EQ(window->Joined(), "killfocus:o2 setfocus:free click:free selectchanged:free click:free selectchanged:free");
    // "free" has no group attribute, so group "g" lists only o1 and o2.
    ASSERT_NE(window->pm.OptionGroupMembers(L"g"), nullptr);
    EXPECT_EQ(window->pm.OptionGroupMembers(L"g")->GetSize(), 2);
}

TEST_F(WindowTest, TabAndShiftTabWalkTheTabStopsAndWrap) {
    HWND hwnd = window->GetWindowHandle();
    // Sets or clears Shift in this thread's keyboard state before posting the Tab, so the
    // direction check reads it. Posting and pumping sends the key through the message loop instead
    // of straight into the window procedure. Returns the focused control's name, or "-" when
    // nothing has focus.
    auto tab = [&](bool shift) {
        BYTE keys[256];
        GetKeyboardState(keys);
        // 0x80 is the high bit that marks a key as down in the keyboard state array.
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        PostMessageW(hwnd, WM_KEYDOWN, VK_TAB, 0);
        window->Pump();
        // Clears Shift again so the next Tab and later tests see no stale modifier.
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        CControlUI* f = window->pm.FocusedControl();
        return f ? Narrow(f->GetName().GetData()) : std::string("-");
    };
    // The first paint focused the first tab stop.
    ASSERT_EQ(window->pm.FocusedControl(), window->Find(L"a"));
    // The tab order here is a, b, o1, and so on down to e as the last stop; the disabled button is
    // skipped.
    EXPECT_EQ(tab(false), "b");
    EXPECT_EQ(tab(false), "o1");  // the disabled button is skipped
    EXPECT_EQ(tab(true), "b");
    EXPECT_EQ(tab(true), "a");
    EXPECT_EQ(tab(true), "e");  // wraps to the last stop
    EXPECT_EQ(tab(false), "a");  // and forward from the last to the first
}

// Asking to focus an invisible control takes focus from the current one (the log shows only
// "killfocus:a") and gives it to nobody. Hiding the focused control also leaves nothing focused.
TEST_F(WindowTest, FocusingAHiddenControlOnlyTakesTheFocusAway) {
    window->pm.SetFocusControl(window->Find(L"a"));
    window->Find(L"b")->SetVisible(false);
    window->ClearLog();
    window->pm.SetFocusControl(window->Find(L"b"));
    EXPECT_EQ(window->Joined(), "killfocus:a");
    EXPECT_EQ(window->pm.FocusedControl(), nullptr);
    window->pm.SetFocusControl(window->Find(L"a"));
    window->Find(L"a")->SetVisible(false);
    EXPECT_EQ(window->pm.FocusedControl(), nullptr);
}

TEST_F(WindowTest, ControlTimersFireAndRestartWithTheirIds) {
    CControlUI* a = window->Find(L"a");
    // The 100000 ms interval keeps the real timer from firing during the test; each tick is
    // delivered by an explicit WM_TIMER.
    ASSERT_TRUE(window->pm.StartControlTimer(a, 7, 100000));
    // A second start with the same control and key fails while the first is running.
    EXPECT_FALSE(window->pm.StartControlTimer(a, 7, 100000));
    window->ClearLog();
    ::SendMessageW(window->GetWindowHandle(), WM_TIMER, 17, 0);
    EXPECT_EQ(window->Joined(), "timer:a");
    // Stop reports true only for a running timer; the repeat returns false.
    EXPECT_TRUE(window->pm.StopControlTimer(a, 7));
    EXPECT_FALSE(window->pm.StopControlTimer(a, 7));
    ::SendMessageW(window->GetWindowHandle(), WM_TIMER, 17, 0);
    EXPECT_EQ(window->Joined(), "timer:a");
    // Starting the key again reuses the stopped entry, and the same tick id reaches "a" again.
    ASSERT_TRUE(window->pm.StartControlTimer(a, 7, 100000));
    ::SendMessageW(window->GetWindowHandle(), WM_TIMER, 17, 0);
    EXPECT_EQ(window->Joined(), "timer:a timer:a");
    // Removes every timer of "a" before teardown.
    window->pm.StopControlTimers(a);
}

TEST_F(WindowTest, TimerIdsWrapAndSkipIdsInUse) {
    CControlUI* b = window->Find(L"b");
    // Fills all ids in 0..239 with keys of "b"; the message after << names the failing key.
    for (UINT key = 0; key < 240; ++key) ASSERT_TRUE(window->pm.StartControlTimer(b, key, 100000)) << key;
    // Every id of 0..239 is held (stopped entries keep theirs): no 241st.
    EXPECT_FALSE(window->pm.StartControlTimer(b, 240, 100000));
    // Stopping key 5 does not free its id, as the following start shows.
    EXPECT_TRUE(window->pm.StopControlTimer(b, 5));
    EXPECT_FALSE(window->pm.StartControlTimer(b, 241, 100000));
    window->ClearLog();
    ::SendMessageW(window->GetWindowHandle(), WM_TIMER, 0, 0);  // key 223 wrapped to id 0
    EXPECT_EQ(window->Joined(), "timer:b");
    // Unlike StopControlTimer, this drops all of b's entries and their ids, so a new start
    // succeeds again.
    window->pm.StopControlTimers(b);
    EXPECT_TRUE(window->pm.StartControlTimer(b, 1, 100000));
    window->pm.StopAllTimers();
}

// Sets a caller-owned flag in its destructor, so a test can observe the deletion without touching
// the freed control; the flag must outlive the control.
class Tracked : public CControlUI {
public:
    explicit Tracked(bool* gone) : gone_(gone) {}
    ~Tracked() override { *gone_ = true; }

private:
    bool* gone_;
};

// With the default delayed destruction, Remove detaches the child at once (Find fails after the
// pump) but deletes it only while pending messages are pumped.
TEST_F(WindowTest, RemovedChildIsDeletedByTheDelayedCleanUp) {
    bool gone = false;
    CContainerUI* root = static_cast<CContainerUI*>(window->pm.RootControl());
    Tracked* t = new Tracked(&gone);
    t->SetName(L"tracked");
    ASSERT_TRUE(root->Add(t));
    EXPECT_EQ(window->Find(L"tracked"), t);
    ASSERT_TRUE(root->Remove(t));
    EXPECT_FALSE(gone);
    window->Pump();
    EXPECT_TRUE(gone);
    EXPECT_EQ(window->Find(L"tracked"), nullptr);
}

// Delayed destruction is off here, so Remove deletes immediately. The control is registered as
// "before" and then renamed, and afterwards neither name may resolve to freed memory.
TEST_F(WindowTest, DeletedControlLeavesNoNameBehindEvenAfterARename) {
    bool gone = false;
    CContainerUI* root = static_cast<CContainerUI*>(window->pm.RootControl());
    root->SetDelayedDestroy(false);
    Tracked* t = new Tracked(&gone);
    t->SetName(L"before");
    ASSERT_TRUE(root->Add(t));
    ASSERT_EQ(window->Find(L"before"), t);
    t->SetName(L"after");
    ASSERT_TRUE(root->Remove(t));
    EXPECT_TRUE(gone);
    EXPECT_EQ(window->Find(L"before"), nullptr);
    EXPECT_EQ(window->Find(L"after"), nullptr);
    // The hit test at (20,20) still returns "a", so the deletion left the rest of the tree and its
    // lookups intact.
    EXPECT_EQ(window->Find(L"a"), window->pm.ControlAtPoint({20, 20}));
}

// Deletes the sender of the first notification of a given type.
struct SenderDeleter : INotifyUI {
    CContainerUI* parent = nullptr;
    const wchar_t* type = nullptr;
    // Ignores notifications of other types and those without a sender. It removes the sender from
    // parent, which deletes it because the tests disable delayed destruction. The manager must
    // then have cleared record.sender, so that listeners after this one see no sender.
    void Notify(NotifyRecord& record) override {
        if (record.type != type || !record.sender) return;
        // Kept in a local because the removal clears record.sender.
        CControlUI* sender = record.sender;
        parent->Remove(sender);
        EXPECT_EQ(record.sender, nullptr);
    }
};

TEST_F(WindowTest, ListenersAfterOneThatDeletesTheSenderSeeNoSender) {
    CContainerUI* root = static_cast<CContainerUI*>(window->pm.RootControl());
    root->SetDelayedDestroy(false);
    SenderDeleter deleter;
    deleter.parent = root;
    deleter.type = L"custom";
    // The deleter listens first, the recording window after it.
    ASSERT_TRUE(window->pm.RemoveNotifier(window.get()));
    window->pm.AddNotifier(&deleter);
    window->pm.AddNotifier(window.get());
    window->ClearLog();
    window->pm.SendNotification(window->Find(L"free"), L"custom");
    EXPECT_EQ(window->Find(L"free"), nullptr);
    // The recording window logged the notification with an empty sender name after the deleter
    // removed "free".
    EXPECT_EQ(window->Joined(), "custom:");
    // The deleter lives on this stack frame, so it is unregistered before the frame ends.
    window->pm.RemoveNotifier(&deleter);
}

TEST_F(WindowTest, OptionDeletedByItsClickListenerChangesNothingMore) {
    CContainerUI* root = static_cast<CContainerUI*>(window->pm.RootControl());
    root->SetDelayedDestroy(false);
    SenderDeleter deleter;
    deleter.parent = root;
    deleter.type = L"click";
    ASSERT_TRUE(window->pm.RemoveNotifier(window.get()));
    window->pm.AddNotifier(&deleter);
    window->pm.AddNotifier(window.get());
    window->ClearLog();
    // (150,60) lies inside "free"; its click listener deletes it in the middle of the click.
    window->Click(150, 60);
    EXPECT_EQ(window->Find(L"free"), nullptr);
    EXPECT_TRUE(Logged("click:"));
    // rfind with position 0 is a starts-with test. No selectchanged may follow once the option was
    // deleted by its click.
    for (const std::string& entry : window->log) EXPECT_NE(entry.rfind("selectchanged", 0), 0u) << entry;
    window->pm.RemoveNotifier(&deleter);
}

TEST_F(WindowTest, AsynchronousNotificationWaitsForTheNextMessage) {
    window->ClearLog();
    // The final true queues the notification instead of delivering it, so nothing is logged when
    // the call returns.
    window->pm.SendNotification(window->Find(L"a"), L"later", 0, 0, true);
    EXPECT_TRUE(window->log.empty());
    ::SendMessageW(window->GetWindowHandle(), WM_NULL, 0, 0);
    EXPECT_EQ(window->Joined(), "later:a");
}

// A right press captures "a" just as a left press does, and the capture lasts across moves; it
// ends only at the following left release.
TEST_F(WindowTest, RightButtonCaptureLastsUntilTheNextLeftRelease) {
    ::SendMessageW(window->GetWindowHandle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(window->pm.CapturedControl(), window->Find(L"a"));
    window->Move(150, 20);
    EXPECT_EQ(window->pm.CapturedControl(), window->Find(L"a"));
    window->Up(20, 20);
    EXPECT_EQ(window->pm.CapturedControl(), nullptr);
}

// Removes (and, without delayed destruction, deletes) a control from its
// parent when a given event or notification reaches the handler.
struct Remover {
    // Container the victim is removed from; with delayed destruction off, this deletes the victim.
    CContainerUI* parent;
    // Set to null once dropped, so each Remover removes at most once and the test can check
    // whether it fired.
    CControlUI* victim;
    int eventType;
    const wchar_t* notification;
    // Acts only on the configured event type while the victim is still set, and returns false only
    // in the call that removed it.
    bool OnEvent(void* param) {
        if (!victim || static_cast<UIEvent*>(param)->type != eventType) return true;
        Drop();
        return false;
    }
    // Matches the notification type while the victim is set; it returns true in every case.
    bool OnNotify(void* param) {
        if (victim && static_cast<NotifyRecord*>(param)->type == notification) Drop();
        return true;
    }
    // Clears victim before Remove, so any handler reached again during the removal finds nothing
    // left to drop.
    void Drop() {
        CControlUI* v = victim;
        victim = nullptr;
        parent->Remove(v);
    }
};

// The window message sent to "b", and the event type at which b's own handler deletes it.
struct DeletedDuringInput {
    int message;
    int eventType;
};

class DeletedDuringInputTest : public WindowTest, public ::testing::WithParamInterface<DeletedDuringInput> {};

// A control deleted by its own handler while it is being pressed must not
// stay behind as the captured control (the release would reach freed memory).
TEST_P(DeletedDuringInputTest, LeavesNoCapturedControl) {
    CContainerUI* root = static_cast<CContainerUI*>(window->pm.RootControl());
    root->SetDelayedDestroy(false);
    // Only OnEvent is hooked here, so the notification filter is left null.
    Remover remover{root, window->Find(L"b"), GetParam().eventType, nullptr};
    remover.victim->OnEvent += MakeDelegate(&remover, &Remover::OnEvent);
    ::SendMessageW(window->GetWindowHandle(), GetParam().message, MK_LBUTTON, MAKELPARAM(150, 20));
    EXPECT_EQ(remover.victim, nullptr);
    EXPECT_EQ(window->Find(L"b"), nullptr);
    EXPECT_EQ(window->pm.CapturedControl(), nullptr);
    // The release comes after the deletion and must find no captured control to deliver to.
    window->Up(150, 20);
    EXPECT_EQ(window->pm.CapturedControl(), nullptr);
}

// Runs the test once per press kind: left press, double click and right press.
INSTANTIATE_TEST_SUITE_P(Buttons, DeletedDuringInputTest,
                         ::testing::Values(DeletedDuringInput{WM_LBUTTONDOWN, EventButtonDown},
                                           DeletedDuringInput{WM_LBUTTONDBLCLK, EventDoubleClick},
                                           DeletedDuringInput{WM_RBUTTONDOWN, EventRightButtonDown}));

// Pressing "b" first takes focus from "a"; a's killfocus listener deletes "b" there, so the rest
// of the press must neither focus nor capture the deleted control.
TEST_F(WindowTest, ControlDeletedByTheOldFocusGetsNeitherFocusNorPress) {
    CContainerUI* root = static_cast<CContainerUI*>(window->pm.RootControl());
    root->SetDelayedDestroy(false);
    CControlUI* a = window->Find(L"a");
    window->pm.SetFocusControl(a);
    ASSERT_EQ(window->pm.FocusedControl(), a);
    // The event type is unused because only OnNotify is hooked.
    Remover remover{root, window->Find(L"b"), 0, L"killfocus"};
    a->OnNotify += MakeDelegate(&remover, &Remover::OnNotify);
    window->ClearLog();
    window->Down(150, 20);
    EXPECT_EQ(remover.victim, nullptr);
    EXPECT_EQ(window->pm.FocusedControl(), nullptr);
    EXPECT_EQ(window->pm.CapturedControl(), nullptr);
    EXPECT_EQ(window->Joined(), "killfocus:a");
    window->Up(150, 20);
}

TEST_F(WindowTest, WheelTowardsTheUserSendsOne) {
    recorders.reserve(1);
    Record(L"a");
    Hook();
    POINT pt = {20, 20};
    // WM_MOUSEWHEEL carries screen coordinates in lParam, so the client point inside "a" is
    // converted first.
    ClientToScreen(window->GetWindowHandle(), &pt);
    ::SendMessageW(window->GetWindowHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(window->GetWindowHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(pt.x, pt.y));
    std::vector<std::string> wheel;
    // Keeps only the wheel entries; the hover event that the first wheel message may produce is
    // dropped.
    for (const std::string& s : window->events)
        if (s.rfind("a:18", 0) == 0) wheel.push_back(s);
    std::vector<std::string> expected = {"a:18/1", "a:18/0"};
    EXPECT_EQ(wheel, expected);
}

TEST_F(WindowTest, StandAloneScrollBarScrollsAndNotifies) {
    CScrollBarUI* sb = static_cast<CScrollBarUI*>(window->Find(L"sb"));
    window->ClearLog();
    // (305,250) is near the bottom of "sb" (x 300..316, y 60..260); the release below checks
    // Button2State, so this press is on the second button.
    window->Move(305, 250);
    window->Down(305, 250);
    // A press on the second button moves the stand-alone bar at once and notifies "scroll" at
    // once.
    EXPECT_EQ(sb->GetScrollPos(), 8);
    EXPECT_TRUE(Logged("scroll:sb")) << window->Joined();
    window->Up(305, 250);
    // The release must clear the pushed state of the second button.
    EXPECT_EQ(sb->Button2State() & StatePushed, 0u);
}

// The press that opens the native edit is released over the native window,
// which the manager never sees: the press must not leave the edit captured
// (moves would go to it, and the cursor would no longer follow the controls).
TEST_F(WindowTest, ClickIntoAnEditLeavesNothingCaptured) {
    recorders.reserve(2);
    Record(L"a");
    Record(L"e");
    Hook();
    CEditUI* e = static_cast<CEditUI*>(window->Find(L"e"));
    HWND hwnd = window->GetWindowHandle();
    // (50,90) is inside the edit, and the press opens its native window.
    window->Move(50, 90);
    window->Down(50, 90);
    ASSERT_NE(e->NativeWindowHandle(), nullptr);
    EXPECT_EQ(window->pm.CapturedControl(), nullptr);
    // Neither the manager nor the OS capture holds the main window after the press.
    EXPECT_NE(GetCapture(), hwnd);
    ::SendMessageW(e->NativeWindowHandle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));

    window->events.clear();
    window->Move(20, 20);
    // Moving to "a" records one event for the edit, as it is left, and two for "a", which proves
    // the edit was not still captured.
    std::vector<std::string> expected = {"e:10", "a:11", "a:9"};
    EXPECT_EQ(window->events, expected);

    // The hand cursor over "a" shows that cursor handling follows the controls again.
    EXPECT_EQ(window->CursorAt(20, 20), LoadCursorW(nullptr, IDC_HAND));

    window->ClearLog();
    window->Click(20, 20);
    EXPECT_TRUE(Logged("click:a")) << window->Joined();
    EXPECT_EQ(window->pm.CapturedControl(), nullptr);
}

TEST_F(WindowTest, NativeEditMirrorsTypingAndReportsReturn) {
    CEditUI* e = static_cast<CEditUI*>(window->Find(L"e"));
    // Focusing the edit opens its native window.
    window->pm.SetFocusControl(e);
    HWND native = e->NativeWindowHandle();
    ASSERT_NE(native, nullptr);
    window->ClearLog();
    ::SendMessageW(native, WM_CHAR, L'h', 0);
    ::SendMessageW(native, WM_CHAR, L'i', 0);
    // Each WM_CHAR to the native window changes the control's text and sends one textchanged.
    EXPECT_EQ(window->Joined(), "textchanged:e textchanged:e");
    EXPECT_EQ(std::wstring(e->GetText()), L"hi");
    window->ClearLog();
    ::SendMessageW(native, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(window->Joined(), "return:e");
    EXPECT_EQ(std::wstring(e->GetText()), L"hi");
    // With the limit at 2 and "hi" already typed, the next character is rejected.
    e->SetMaxChar(2);
    ::SendMessageW(native, WM_CHAR, L'x', 0);
    EXPECT_EQ(std::wstring(e->GetText()), L"hi");
    // Moving focus away closes the native window; the handle is gone only after the pump.
    window->pm.SetFocusControl(window->Find(L"a"));
    window->Pump();
    EXPECT_EQ(e->NativeWindowHandle(), nullptr);
    EXPECT_FALSE(IsWindow(native));
}

TEST_F(WindowTest, DestroyingAnEditWhileEditingTakesItsNativeWindowAlong) {
    CEditUI* e = static_cast<CEditUI*>(window->Find(L"e"));
    window->pm.SetFocusControl(e);
    HWND native = e->NativeWindowHandle();
    ASSERT_NE(native, nullptr);
    CContainerUI* root = static_cast<CContainerUI*>(window->pm.RootControl());
    root->SetDelayedDestroy(false);
    // Removing with delayed destruction off destroys the native window during the call, before any
    // pump.
    ASSERT_TRUE(root->Remove(e));
    EXPECT_FALSE(IsWindow(native));
    window->Pump();
    ::SendMessageW(window->GetWindowHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(50, 90));
    EXPECT_EQ(window->pm.FocusedControl(), nullptr);
}

TEST_F(WindowTest, HidingAnEditBeingEditedClosesItsNativeWindow) {
    CEditUI* e = static_cast<CEditUI*>(window->Find(L"e"));
    window->pm.SetFocusControl(e);
    ASSERT_NE(e->NativeWindowHandle(), nullptr);
    // Hiding does not close the native window at once; it is gone after the pump.
    e->SetVisible(false);
    window->Pump();
    EXPECT_EQ(e->NativeWindowHandle(), nullptr);
}

TEST_F(WindowTest, AltShortcutFocusesAndActivates) {
    window->ClearLog();
    // The uppercase 'B' matches the lowercase shortcut "b", which focuses "b" and clicks it.
    PostMessageW(window->GetWindowHandle(), WM_SYSCHAR, L'B', 0);
    window->Pump();
    EXPECT_EQ(window->pm.FocusedControl(), window->Find(L"b"));
    EXPECT_TRUE(Logged("click:b")) << window->Joined();
    window->ClearLog();
    // 'q' matches no control's shortcut, so no click is logged.
    PostMessageW(window->GetWindowHandle(), WM_SYSCHAR, L'q', 0);
    window->Pump();
    EXPECT_FALSE(Logged("click:b"));
}

// Resizing while editing closes the native window, by a posted message, and
// opens a new one at the next paint. The paint may come before that message:
// the old window's end must then not take the new one from the edit.
TEST_F(WindowTest, ResizingWhileEditingReopensTheEditAtItsNewPlace) {
    CEditUI* e = static_cast<CEditUI*>(window->Find(L"e"));
    // The first round handles the queued messages before the paint; the second paints first.
    for (bool pumpedFirst : {true, false}) {
        // Labels any failure with the round it happened in.
        SCOPED_TRACE(pumpedFirst ? "messages handled before the paint" : "painted before the old window closed");
        // In the second round this focus reopens a native window after the first round's
        // reopening.
        window->pm.SetFocusControl(e);
        HWND first = e->NativeWindowHandle();
        ASSERT_NE(first, nullptr);
        // The two rounds use different sizes so that each SetWindowPos really resizes the window.
        SetWindowPos(window->GetWindowHandle(), nullptr, 0, 0, pumpedFirst ? 420 : 440, pumpedFirst ? 320 : 340,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (pumpedFirst) window->Pump();
        // UpdateWindow paints at once, which in the second round is before the old window's posted
        // close has been handled.
        UpdateWindow(window->GetWindowHandle());
        window->Pump();
        EXPECT_FALSE(IsWindow(first));
        EXPECT_EQ(window->pm.FocusedControl(), e);
        HWND second = e->NativeWindowHandle();
        EXPECT_NE(second, nullptr);
        EXPECT_TRUE(IsWindow(second));
    }
}

TEST_F(WindowTest, ClosingReleasesHotCapturedAndFocusedControls) {
    recorders.reserve(1);
    Record(L"a");
    Hook();
    window->Move(20, 20);
    window->Down(20, 20);
    window->events.clear();
    window->ClearLog();
    LRESULT result = 0;
    // The manager takes part in the close but returns false, so default handling continues.
    EXPECT_FALSE(window->pm.HandleWindowMessage(WM_CLOSE, 0, 0, result));
    // "a" is left and then gets the release event, since it was hovered and pressed when the close
    // came.
    std::vector<std::string> expected = {"a:10", "a:14"};
    EXPECT_EQ(window->events, expected);
    EXPECT_EQ(window->pm.FocusedControl(), nullptr);
    // The release comes at the last mouse point, inside the button.
    EXPECT_EQ(window->Joined(), "click:a killfocus:a");
}

// Takes only WM_KEYDOWN: it marks the message handled and makes 77 the result. Other messages
// return 0 with handled untouched.
struct TakeKeys : IMessageFilterUI {
    int seen = 0;
    LRESULT FilterMessage(UINT message, WPARAM, LPARAM, bool& handled) override {
        if (message != WM_KEYDOWN) return 0;
        ++seen;
        handled = true;
        return 77;
    }
};

// Counts every message it is offered and returns 0. The test below shows that a Tab posted while
// it is registered never moves the focus.
struct TakeAll : ITranslateAccelerator {
    int seen = 0;
    LRESULT TranslateAccelerator(MSG*) override {
        ++seen;
        return 0;
    }
};

TEST_F(WindowTest, MessageFiltersComeFirstAndAcceleratorFiltersTakeMessages) {
    TakeKeys filter;
    window->pm.AddMessageFilter(&filter);
    window->pm.SetFocusControl(window->Find(L"b"));
    window->ClearLog();
    LRESULT result = 0;
    // The filter runs before the focused button would turn the space into a click, so the call
    // reports handled, the result is 77 and nothing is logged.
    EXPECT_TRUE(window->pm.HandleWindowMessage(WM_KEYDOWN, VK_SPACE, 0, result));
    EXPECT_EQ(result, 77);
    EXPECT_TRUE(window->log.empty());
    EXPECT_TRUE(window->pm.RemoveMessageFilter(&filter));
    // A second removal finds nothing and returns false.
    EXPECT_FALSE(window->pm.RemoveMessageFilter(&filter));

    TakeAll accelerators;
    window->pm.AddAcceleratorFilter(&accelerators);
    PostMessageW(window->GetWindowHandle(), WM_KEYDOWN, VK_TAB, 0);
    window->Pump();
    EXPECT_GE(accelerators.seen, 1);
    EXPECT_EQ(window->pm.FocusedControl(), window->Find(L"b"));  // the Tab never arrived
    window->pm.RemoveAcceleratorFilter(&accelerators);
}

// Counts, in the int pointed to by data, each window whose class name is the common-controls
// tooltip class, compared without regard to case. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CountTooltips(HWND hwnd, LPARAM data) {
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    if (lstrcmpiW(cls, TOOLTIPS_CLASSW) == 0) ++*reinterpret_cast<int*>(data);
    return TRUE;
}

// Counts tooltip windows of the whole calling thread, including ones left from earlier tests, so
// callers compare against a count taken before.
int TooltipWindows() {
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountTooltips, reinterpret_cast<LPARAM>(&n));
    return n;
}

TEST_F(WindowTest, HoverShowsATooltipOnlyForControlsWithOne) {
    const int before = TooltipWindows();
    window->Move(150, 20);
    LRESULT result = 0;
    // Hovering over "b", which has no tooltip attribute, is handled but creates no tooltip window.
    EXPECT_TRUE(window->pm.HandleWindowMessage(WM_MOUSEHOVER, 0, MAKELPARAM(150, 20), result));
    EXPECT_EQ(TooltipWindows(), before);
    window->Move(20, 20);
    // Hovering over "a", which has tooltip "tip a", creates one tooltip window.
    EXPECT_TRUE(window->pm.HandleWindowMessage(WM_MOUSEHOVER, 0, MAKELPARAM(20, 20), result));
    EXPECT_EQ(TooltipWindows(), before + 1);
    // A hover point outside the client area is not handled.
    EXPECT_FALSE(window->pm.HandleWindowMessage(WM_MOUSEHOVER, 0, MAKELPARAM(-5, -5), result));
}

TEST_F(WindowTest, CursorIsSetOnlyForControlsThatAskForIt) {
    HWND hwnd = window->GetWindowHandle();
    // The button over (20,20) asks for the hand cursor.
    EXPECT_EQ(window->CursorAt(20, 20), LoadCursorW(nullptr, IDC_HAND));
    LRESULT result = 0;
    // A caption hit test is left to default handling.
    EXPECT_FALSE(window->pm.HandleWindowMessage(WM_SETCURSOR, WPARAM(hwnd), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE), result));
    // The bottom-right corner has no control asking for a cursor, so none is set there.
    EXPECT_EQ(window->CursorAt(390, 290), nullptr);
}

TEST_F(WindowTest, SystemCommandsGoOnToDefaultHandling) {
    LRESULT result = 0;
    // Neither restore nor the keyboard-menu command is consumed by the manager.
    EXPECT_FALSE(window->pm.HandleWindowMessage(WM_SYSCOMMAND, SC_RESTORE, 0, result));
    EXPECT_FALSE(window->pm.HandleWindowMessage(WM_SYSCOMMAND, SC_KEYMENU, 0, result));
}

// Overrides SetPos without calling the base, so only the rectangle changes and the update flag
// stays set.
class Stubborn : public CControlUI {
public:
    // Keeps its rectangle but never clears its need-update flag.
    void SetPos(RECT rc) override { m_rcItem = rc; }
};

// Both paints after NeedUpdate must return, and the flag must be clear afterwards even though
// SetPos never clears it, so the layout pass has to clear it itself.
TEST_F(WindowTest, LayoutLoopEndsWhenSetPosReturnsEarly) {
    CContainerUI* root = static_cast<CContainerUI*>(window->pm.RootControl());
    Stubborn* s = new Stubborn;
    s->SetFloat(true);
    s->SetFixedWidth(10);
    s->SetFixedHeight(10);
    root->Add(s);
    UpdateWindow(window->GetWindowHandle());
    window->Pump();
    s->NeedUpdate();
    UpdateWindow(window->GetWindowHandle());
    window->Pump();
    EXPECT_FALSE(s->IsUpdateNeeded());
}

// A list that scrolls with its own (owned) bar beside a stand-alone bar.
const wchar_t kScrollLayout[] =
    L"<Window size=\"400,300\">"
    L"<VerticalLayout name=\"root\" bkcolor=\"#FFFFFFFF\">"
    L"<VerticalLayout name=\"list\" float=\"true\" pos=\"10,10,210,210\" vscrollbar=\"true\">"
    L"<Control height=\"1000\"/></VerticalLayout>"
    L"<ScrollBar name=\"sb\" float=\"true\" pos=\"300,60,316,260\" range=\"100\"/>"
    L"</VerticalLayout></Window>";

// One bar to drag and what to expect from it.
struct ScrollDrag {
    const char* name;
    POINT thumb;     // a point on the thumb at position 0
    int dragBy;      // pixels the thumb is dragged down
    bool notifies;   // "scroll" is sent while dragging
};

// Not derived from WindowTest: each case opens its own window from kScrollLayout.
class ScrollBarDragTest : public ::testing::TestWithParam<ScrollDrag> {};

// The bar's position as the drag left it: the owned bar's through its list.
int BarPosition(TestWindow& window, const char* name) {
    // The list's bar is read through the list's vertical scroll offset (cy); the stand-alone bar
    // is read through its own position.
    if (std::string(name) == "list")
        return static_cast<CContainerUI*>(window.Find(L"list"))->GetScrollPos().cy;
    return static_cast<CScrollBarUI*>(window.Find(L"sb"))->GetScrollPos();
}

// The thumb follows the drag on the bar's 50 ms repeat timer; a stand-alone
// bar tells the application at the press and after every step, a bar owned
// by a container never does (its container scrolls).
TEST_P(ScrollBarDragTest, DragMovesTheThumbAndNotifiesOnlyWhenStandingAlone) {
    const ScrollDrag& c = GetParam();
    TestWindow window(kScrollLayout);
    ASSERT_TRUE(window.Open());
    const POINT at = c.thumb;
    // The press captures the mouse: a real pointer event that reaches the
    // window meanwhile (a window of another program appearing under the
    // pointer is enough) must report where the drag goes, not elsewhere.
    POINT real = {at.x, at.y + c.dragBy};
    // The real cursor is placed at the drag target in screen coordinates, so a stray real move
    // event agrees with the synthetic one.
    ClientToScreen(window.GetWindowHandle(), &real);
    SetCursorPos(real.x, real.y);
    window.Move(at.x, at.y);
    window.ClearLog();
    window.Down(at.x, at.y);
    window.Move(at.x, at.y + c.dragBy);
    bool moved = false;
    // Polls for up to 400 rounds of 10 ms, about 4 s, pumping each round so the repeat timer can
    // move the thumb.
    for (int i = 0; i < 400 && !moved; ++i) {
        window.Pump();
        moved = BarPosition(window, c.name) > 0;
        if (!moved) Sleep(10);
    }
    // Released even when the thumb never moved, so no capture is left behind.
    window.Up(at.x, at.y + c.dragBy);
    EXPECT_TRUE(moved) << c.name;
    int scrolls = 0;
    for (const std::string& entry : window.log)
        if (entry.rfind("scroll:", 0) == 0) ++scrolls;
    // A stand-alone bar notifies at the press and after at least one step, hence at least two
    // entries.
    if (c.notifies) EXPECT_GE(scrolls, 2) << window.Joined();
    else EXPECT_EQ(scrolls, 0) << window.Joined();

    // A line step by the second button: the same rule.
    window.ClearLog();
    const int before = BarPosition(window, c.name);
    // Each point lies on the second button at the bottom of its bar: (200,205) near the list's
    // bottom-right corner, (305,255) near the foot of "sb".
    POINT button2 = c.name == std::string("list") ? POINT{200, 205} : POINT{305, 255};
    window.Down(button2.x, button2.y);
    window.Up(button2.x, button2.y);
    EXPECT_GT(BarPosition(window, c.name), before);
    // The line step must notify exactly when the drag did.
    EXPECT_EQ(window.Joined().find("scroll:") != std::string::npos, c.notifies) << window.Joined();
}

INSTANTIATE_TEST_SUITE_P(Bars, ScrollBarDragTest,
                         ::testing::Values(ScrollDrag{"list", {200, 35}, 40, false},
                                           ScrollDrag{"sb", {305, 100}, 40, true}),
                         [](const ::testing::TestParamInfo<ScrollDrag>& info) {
                             // Gives the cases the readable names Owned and StandAlone in test
                             // output.
                             return std::string(info.param.name == std::string("list") ? "Owned" : "StandAlone");
                         });

// The text is not a valid layout, so no root is attached. WM_SIZE is still reported as handled,
// the paint still validates the window, and no window-init is sent.
TEST(WindowEdge, SizeAndPaintBeforeARootIsAttached) {
    TestWindow window(L"not a layout");
    ASSERT_TRUE(window.Open());
    EXPECT_EQ(window.pm.RootControl(), nullptr);
    LRESULT result = 0;
    EXPECT_TRUE(window.pm.HandleWindowMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 100), result));
    InvalidateRect(window.GetWindowHandle(), nullptr, FALSE);
    UpdateWindow(window.GetWindowHandle());
    RECT update;
    // False means no update region is left, so the paint was handled even without a root.
    EXPECT_FALSE(GetUpdateRect(window.GetWindowHandle(), &update, FALSE));
    EXPECT_EQ(window.windowInits, 0);
}

TEST(WindowEdge, InvalidatingWithoutAWindowTouchesNoWindow) {
    TestWindow window(kLayout);
    ASSERT_TRUE(window.Open());
    window.Pump();
    // Clears any pending update, so that only the offline call below could add one.
    ValidateRect(window.GetWindowHandle(), nullptr);
    // A manager never attached to a window; its invalidation must not reach the real window.
    CWindowManagerUI offline;
    RECT rc = {0, 0, 50, 50};
    offline.InvalidateArea(rc);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(window.GetWindowHandle(), &update, FALSE));
}

// The manager skips areas it has already invalidated since the last paint:
// each paint must start afresh, and the parts of a batch must all be painted.
TEST(WindowEdge, InvalidatedAreasWaitForThePaintEachTime) {
    TestWindow window(kLayout);
    ASSERT_TRUE(window.Open());
    HWND hwnd = window.GetWindowHandle();
    // The third area lies inside the first, so it is covered by an area already invalidated in the
    // same batch.
    const RECT areas[] = {{10, 10, 20, 20}, {200, 150, 210, 160}, {12, 12, 18, 18}};
    // The second round checks that areas remembered from the first paint are not skipped once that
    // paint is over.
    for (int round = 0; round < 2; ++round) {
        window.Pump();
        RECT update;
        ASSERT_FALSE(GetUpdateRect(hwnd, &update, FALSE)) << round;
        for (const RECT& rc : areas) window.pm.InvalidateArea(rc);
        // An empty region for GetUpdateRgn to fill; deleted at the end of each round.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(hwnd, region, FALSE);
        for (const RECT& rc : areas) EXPECT_TRUE(RectInRegion(region, &rc)) << round;
        for (const RECT& rc : areas) EXPECT_TRUE(PtInRegion(region, rc.left, rc.top)) << round;
        DeleteObject(region);
    }
}

TEST(WindowEdge, SecondRootDoesNotSubclassForTheShadowAgain) {
    const wchar_t* layout = L"<Window size=\"200,100\" showshadow=\"true\" shadowsize=\"4\"><VerticalLayout/></Window>";
    TestWindow window(layout);
    ASSERT_TRUE(window.Open(200, 100));
    HWND hwnd = window.GetWindowHandle();
    HWND shadow = window.pm.WindowShadow()->ShadowWindow();
    ASSERT_NE(shadow, nullptr);
    // The window procedure as it is after the first root set up the shadow.
    LONG_PTR proc = GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
    CLayoutBuilder builder;
    CControlUI* second = builder.CreateFromXml(L"<Window><VerticalLayout name=\"second\"/></Window>", nullptr, nullptr,
                                               &window.pm, nullptr);
    // Attaching a second root must neither subclass again nor replace the shadow window.
    ASSERT_TRUE(window.pm.AttachRoot(second));
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), proc);
    EXPECT_EQ(window.pm.WindowShadow()->ShadowWindow(), shadow);
    // Moving the window sends the messages the shadow handles, through the unchanged procedure
    // chain.
    SetWindowPos(hwnd, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    window.Pump();
    EXPECT_EQ(window.Find(L"second"), second);
}

TEST(WindowEdge, ShadowWithoutItsWindowLeavesTheProcedureAlone) {
    // The shadow class missing: no shadow window can be made, so the window
    // must keep its own procedure, also after a second root.
    HINSTANCE instance = GetModuleHandleW(nullptr);
    CWindowManagerUI::SetInstance(instance);
    // Requires the shadow class to be registered already; the ASSERT ends the test otherwise.
    ASSERT_TRUE(UnregisterClassW(L"LomexShadowWnd", instance));
    const wchar_t* layout = L"<Window size=\"200,100\" showshadow=\"true\" shadowsize=\"4\"><VerticalLayout/></Window>";
    {
        TestWindow window(layout);
        // Created directly: opening would register the class again first.
        bool opened = window.Create(nullptr, L"engine test", WS_POPUP, 0, 20, 20, 200, 100) != nullptr;
        HWND hwnd = window.GetWindowHandle();
        ShowWindow(hwnd, SW_SHOWNA);
        window.Pump();
        // The class's own procedure: nothing subclassed the window.
        LONG_PTR proc = GetClassLongPtrW(hwnd, GCLP_WNDPROC);
        EXPECT_TRUE(opened);
        EXPECT_EQ(window.pm.WindowShadow()->ShadowWindow(), nullptr);
        EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), proc);
        CLayoutBuilder builder;
        CControlUI* second = builder.CreateFromXml(L"<Window><VerticalLayout name=\"second\"/></Window>", nullptr,
                                                   nullptr, &window.pm, nullptr);
        EXPECT_TRUE(window.pm.AttachRoot(second));
        EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), proc);
        // A message through the procedure chain returns instead of recursing.
        SetWindowPos(hwnd, nullptr, 30, 30, 150, 90, SWP_NOZORDER | SWP_NOACTIVATE);
        window.Pump();
        EXPECT_EQ(window.Find(L"second"), second);
    }
    // Registers the shadow class again after the window's scope has ended, so later tests can
    // still open shadowed windows.
    EXPECT_TRUE(CShadowUI::RegisterShadowClass(instance));
}

}  // namespace
