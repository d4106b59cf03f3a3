// Paint manager settings without input: resource path, fonts, default lists,
// resource parents, opacity, notifications, names.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "container_ui.h"
#include "scroll_bar_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// The resource path is static and shared by every manager, so each case overwrites the previous
// one. A missing backslash is appended, while an existing backslash or forward slash is kept as it
// is. An empty path stays empty rather than turning into a lone separator.
TEST(Manager, ResourcePathGetsOneTrailingSeparator) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {{L"C:\\skins", L"C:\\skins\\"}, {L"C:\\skins\\", L"C:\\skins\\"}, {L"C:/skins/", L"C:/skins/"}, {L"", L""}};
    for (auto& c : cases) {
        CWindowManagerUI::SetResourcePath(c.in);
        EXPECT_EQ(std::wstring(CWindowManagerUI::ResourceFolder()), c.out);
    }
}

TEST(Manager, LongDefaultFaceIsCutAndTerminated) {
    // The default face is static and is read when a manager is built. It is set before pm exists
    // and cleared right after, so pm keeps the cut copy and later tests see an empty default face.
    CWindowManagerUI::SetDefaultFontFace(L"An extremely long font face name that cannot fit in LOGFONT");
    CWindowManagerUI pm;
    CWindowManagerUI::SetDefaultFontFace(L"");
    // A LOGFONT face buffer holds 32 wide characters including the terminator, so at most 31
    // characters can survive.
    EXPECT_LE(pm.DefaultFontRecord()->face.GetLength(), 31);
    // Replacing the default font goes through the same cut. The size 14 must still come through
    // unchanged.
    pm.ReplaceDefaultFont(L"Another extremely long font face name beyond thirty two", 14, false, false, false);
    EXPECT_LE(pm.DefaultFontRecord()->face.GetLength(), 31);
    EXPECT_EQ(pm.DefaultFontRecord()->size, 14);
}

TEST(Manager, FirstDefaultListWinsAndParentsAreSearched) {
    CWindowManagerUI parent, child;
    parent.AddClassDefaults(L"Edit", L"a=\"1\"");
    // A second default list for the same class does not replace the first, so the lookup below
    // still returns a="1".
    parent.AddClassDefaults(L"Edit", L"b=\"2\"");
    EXPECT_EQ(std::wstring(parent.ClassDefaults(L"Edit")), L"a=\"1\"");
    // A manager with no parent and no entry of its own answers nullptr.
    EXPECT_EQ(child.ClassDefaults(L"Edit"), nullptr);
    // Once linked, a lookup that misses on the child falls through to the parent.
    ASSERT_TRUE(child.SetResourceParent(&parent));
    EXPECT_EQ(std::wstring(child.ClassDefaults(L"Edit")), L"a=\"1\"");
    // Linking parent under child would form a cycle and is refused. A manager cannot be its own
    // parent either.
    EXPECT_FALSE(parent.SetResourceParent(&child));
    EXPECT_FALSE(child.SetResourceParent(&child));
    // The child sets its own colour first, yet it reports the parent's value set afterwards. Text
    // colour is therefore read through the parent.
    child.SetTextColor(0xFF010101);
    parent.SetTextColor(0xFF020202);
    EXPECT_EQ(child.TextColor(), 0xFF020202u);
    HFONT f = parent.CreateSkinFont(L"Arial", 15, false, false, false);
    ASSERT_NE(f, nullptr);
    // A font created on the parent is found from the child with the same arguments. The face
    // comparison is case-sensitive, so "arial" misses.
    EXPECT_EQ(child.LookupFont(L"Arial", 15, false, false, false), f);
    EXPECT_EQ(child.LookupFont(L"arial", 15, false, false, false), nullptr);
    // FontRecord on the child also resolves a handle that the parent created.
    EXPECT_EQ(child.FontRecord(f)->size, 15);
    // Passing nullptr detaches the child and reports success.
    EXPECT_TRUE(child.SetResourceParent(nullptr));
}

TEST(Manager, OpacityIsClampedAndTogglesTheLayeredStyle) {
    TestWindow window(L"<Window><VerticalLayout/></Window>");
    ASSERT_TRUE(window.Open(100, 80));
    HWND hwnd = window.GetWindowHandle();
    // Any opacity below 255 puts WS_EX_LAYERED on the real window.
    window.pm.SetWindowOpacity(128);
    EXPECT_EQ(window.pm.WindowOpacity(), 128);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    // 300 is clamped to 255, which is fully opaque, and the layered style is removed again.
    window.pm.SetWindowOpacity(300);
    EXPECT_EQ(window.pm.WindowOpacity(), 255);
    EXPECT_FALSE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST(Manager, ImageEntriesWithAResourceTypeNeedANumericName) {
    CWindowManagerUI pm;
    // With a resource type given, a name that is not a number fails at once. A numeric name fails
    // when no such resource exists.
    EXPECT_EQ(pm.LoadImageEntry(L"abc", L"PNG"), nullptr);
    EXPECT_EQ(pm.LoadImageEntry(L"103", L"PNG"), nullptr);  // no such resource in the test program
    // An empty image name yields nullptr instead of a lookup.
    EXPECT_EQ(pm.ObtainImage(L""), nullptr);
}

// Appends "name:type" to a vector shared by several listeners, so the order in which they were
// called can be checked.
struct Listener : INotifyUI {
    std::vector<std::string>* out;
    std::string name;
    void Notify(NotifyRecord& r) override { out->push_back(name + ":" + Narrow(r.type.GetData())); }
};

// Delegate target that counts its calls and always returns false. The test uses it as a veto on
// the sender's own chain.
struct Vetoer {
    int calls = 0;
    bool OnNotify(void*) {
        ++calls;
        return false;
    }
};

TEST(Manager, ListenersGetEveryNotificationInOrderWhateverTheSenderChainSays) {
    OfflineTree tree(L"<Window><Control name=\"c\" virtualwnd=\"page\"/></Window>");
    std::vector<std::string> out;
    Listener first{}, second{};
    first.out = second.out = &out;
    first.name = "1";
    second.name = "2";
    tree.pm.AddNotifier(&first);
    tree.pm.AddNotifier(&second);
    Vetoer veto;
    CControlUI* c = tree.Find(L"c");
    // The veto hangs on the control's OnNotify. Its false return must not stop the manager's
    // listeners from being called.
    c->OnNotify += MakeDelegate(&veto, &Vetoer::OnNotify);
    NotifyRecord record;
    record.type = L"Install_progress";
    record.sender = c;
    record.wParam = 42;
    // Both listeners must run in registration order, and the control delegate exactly once.
    // SendNotifyRecord also fills virtualWnd from the sender's virtualwnd attribute.
    tree.pm.SendNotifyRecord(record);
    std::vector<std::string> expected = {"1:Install_progress", "2:Install_progress"};
    EXPECT_EQ(out, expected);
    EXPECT_EQ(veto.calls, 1);
    EXPECT_EQ(std::wstring(record.virtualWnd), L"page");
}

TEST(Manager, NamesMapToTheLastRegisteredControl) {
    // Both labels are named "x". The later registration overwrites the earlier mapping, so Find
    // returns the label with text 2.
    OfflineTree tree(L"<Window><VerticalLayout><Label name=\"x\" text=\"1\"/><Label name=\"x\" text=\"2\"/></VerticalLayout></Window>");
    ASSERT_NE(tree.Find(L"x"), nullptr);
    EXPECT_EQ(std::wstring(tree.Find(L"x")->GetText()), L"2");
    // Name lookup is case-sensitive.
    EXPECT_EQ(tree.Find(L"X"), nullptr);
}

TEST(ScrollBar, PartsFollowLengthRangeAndPosition) {
    CScrollBarUI bar;
    // Each button is 16 pixels long. At length 40 the track is 40 - 32 = 8, which is too short for
    // a thumb, so the thumb rect is empty.
    bar.SetPos({0, 0, 16, 40});
    EXPECT_EQ(bar.Button1Rect(), UiRect(0, 0, 16, 16));
    EXPECT_EQ(bar.Button2Rect(), UiRect(0, 24, 16, 40));
    EXPECT_TRUE(IsRectEmpty(&bar.ThumbRect()));
    bar.SetPos({0, 0, 16, 200});
    // At length 200 the track is 168 and the range is 100, so the thumb is length × track /
    // (length + range) = 200 × 168 / 300 = 112. It starts just below button 1.
    EXPECT_EQ(bar.ThumbRect().GetHeight(), 200 * 168 / 300);
    EXPECT_EQ(bar.ThumbRect().top, 16);
    bar.SetScrollPos(100);
    // The maximum position 100 pushes the thumb to the end of the track, 200 - 16 = 184.
    EXPECT_EQ(bar.ThumbRect().bottom, 184);
    // Positions are clamped into 0..100 in both directions.
    bar.SetScrollPos(500);
    EXPECT_EQ(bar.GetScrollPos(), 100);
    bar.SetScrollPos(-5);
    EXPECT_EQ(bar.GetScrollPos(), 0);
    // With no range the thumb fills the whole track, from 16 to 184.
    bar.SetScrollRange(0);
    EXPECT_EQ(bar.ThumbRect(), UiRect(0, 16, 16, 184));
}

TEST(ScrollBar, ThumbDragUsesTheTrackLessTheThumb) {
    CScrollBarUI bar;
    // With no buttons the track is the full 200, so the thumb is 200 × 200 / 300 = 133.
    bar.SetShowButton1(false);
    bar.SetShowButton2(false);
    bar.SetPos({0, 0, 16, 200});
    const int thumb = bar.ThumbRect().GetHeight();
    ASSERT_EQ(thumb, 200 * 200 / 300);
    UIEvent e;
    e.type = EventButtonDown;
    e.point = UiPoint(8, bar.ThumbRect().top + 5);
    bar.Event(e);
    e.type = EventMouseMove;
    // A 33-pixel drag maps over the track less the thumb: 33 × 100 / (200 - 133) = 49. A timer
    // tick is sent before the position is read.
    e.point.y += 33;
    bar.Event(e);
    e.type = EventTimer;
    e.wParam = 10;
    bar.Event(e);
    EXPECT_EQ(bar.GetScrollPos(), 33 * 100 / (200 - thumb));
    e.type = EventButtonUp;
    bar.Event(e);
    // Button up must clear both the captured and the pushed state of the thumb.
    EXPECT_EQ(bar.ThumbState() & (StateCaptured | StatePushed), 0u);
}

TEST(ScrollBar, HeldButtonRepeatsFromTheSixthTick) {
    CScrollBarUI bar;
    bar.SetPos({0, 0, 16, 200});
    UIEvent e;
    e.type = EventButtonDown;
    // y 190 lies on button 2 (184..200). The press alone scrolls one line of 8.
    e.point = UiPoint(8, 190);
    bar.Event(e);
    EXPECT_EQ(bar.GetScrollPos(), 8);
    e.type = EventTimer;
    e.wParam = 10;
    // Timer ticks with wParam 10 do nothing for the first five. From the sixth on, each tick adds
    // another 8.
    for (int i = 0; i < 5; ++i) bar.Event(e);
    EXPECT_EQ(bar.GetScrollPos(), 8);
    bar.Event(e);
    EXPECT_EQ(bar.GetScrollPos(), 16);
    bar.Event(e);
    EXPECT_EQ(bar.GetScrollPos(), 24);
    e.type = EventButtonUp;
    bar.Event(e);
    // After button up, a tick no longer scrolls.
    e.type = EventTimer;
    bar.Event(e);
    EXPECT_EQ(bar.GetScrollPos(), 24);
}

TEST(ScrollBar, OwnedBarScrollsItsOwnerWithoutNotifying) {
    // A 500-tall child inside a 300-tall canvas overflows, so the vertical bar is shown after
    // painting.
    OfflineTree tree(L"<Window><VerticalLayout vscrollbar=\"true\"><Control height=\"500\"/></VerticalLayout></Window>");
    std::vector<std::string> out;
    Listener l{};
    l.out = &out;
    l.name = "l";
    tree.pm.AddNotifier(&l);
    Canvas canvas(100, 300);
    tree.Paint(canvas);
    CContainerUI* v = static_cast<CContainerUI*>(tree.root);
    CScrollBarUI* bar = v->GetVerticalScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    UIEvent e;
    e.type = EventButtonDown;
    e.point = UiPoint(bar->Button2Rect().left + 2, bar->Button2Rect().top + 2);
    bar->Event(e);
    // A line step on a bar owned by a container is the default font's tmHeight plus 8. The owner
    // scrolls, and listeners receive no notification.
    EXPECT_EQ(v->GetScrollPos().cy, tree.pm.DefaultFontRecord()->tm.tmHeight + 8);
    EXPECT_TRUE(out.empty());
    e.type = EventButtonUp;
    bar->Event(e);
}

}  // namespace
