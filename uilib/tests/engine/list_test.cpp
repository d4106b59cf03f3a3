// The list with its header and elements in a real window: selection by keys
// and wheel, scrolling into view, header drags with their minimum width,
// header replacement and removal, removal of the selected row, columns of a
// hidden header, text elements' columns and links.
#include <gtest/gtest.h>
#include <functional>
#include <vector>
#include "engine_fixture.h"
#include "list_ui.h"
#include "list_header_ui.h"
#include "list_element_ui.h"
#include "list_container_element_ui.h"
#include "scroll_bar_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// The list attribute that Open uses by default: it turns on the vertical bar.
const wchar_t kVerticalBar[] = L"vscrollbar=\"true\"";

// The generated markup holds a floating list at 0,0,200,130 with a 30-high header of two columns,
// 60 and 80 wide. Under it are `rows` elements of the tag `rowTag`, each 20 high, named r0, r1, …
// and labelled "row 0", "row 1", ….
std::wstring ListLayout(int rows, const wchar_t* listAttributes = kVerticalBar,
                        const wchar_t* rowTag = L"ListLabelElement") {
    std::wstring text =
        L"<Window><VerticalLayout bkcolor=\"#FFFFFFFF\">"
        L"<List name=\"l\" float=\"true\" pos=\"0,0,200,130\" ";
    text += listAttributes;
    text += L"><ListHeader name=\"h\" height=\"30\">"
            L"<ListHeaderItem name=\"c0\" text=\"A\" width=\"60\"/><ListHeaderItem name=\"c1\" text=\"B\" width=\"80\"/>"
            L"</ListHeader>";
    for (int i = 0; i < rows; ++i) {
        text += L"<";
        text += rowTag;
        text += L" name=\"r" + std::to_wstring(i) + L"\" text=\"row " + std::to_wstring(i) + L"\" height=\"20\"/>";
    }
    text += L"</List></VerticalLayout></Window>";
    return text;
}

class ListTest : public ::testing::Test {
protected:
    // Each call replaces any previous window with a new one opened at 300 x 200. The list is
    // fetched through its "List" interface. A failed ASSERT here returns only from Open, not from
    // the calling test.
    void Open(int rows, const wchar_t* listAttributes = kVerticalBar, const wchar_t* rowTag = L"ListLabelElement") {
        layout = ListLayout(rows, listAttributes, rowTag);
        window.reset(new TestWindow(layout.c_str()));
        ASSERT_TRUE(window->Open(300, 200));
        list = static_cast<CListUI*>(window->Find(L"l")->GetInterface(L"List"));
        ASSERT_NE(list, nullptr);
    }
    // Sends the key down synchronously, with no key-up message.
    void Key(WPARAM key) { ::SendMessageW(window->GetWindowHandle(), WM_KEYDOWN, key, 0); }
    // WM_MOUSEWHEEL carries screen coordinates, so the client point (50, 60) is converted first.
    // That point lies in the list body below the 30-high header. A negative delta scrolls down.
    void Wheel(int delta) {
        POINT pt = {50, 60};
        ClientToScreen(window->GetWindowHandle(), &pt);
        ::SendMessageW(window->GetWindowHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(pt.x, pt.y));
    }
    // True only when the row lies wholly inside the body's rect, not merely when part of it shows.
    bool RowVisible(int index) {
        UiRect row = list->GetItemAt(index)->GetPos();
        UiRect body = list->GetList()->GetPos();
        return row.top >= body.top && row.bottom <= body.bottom;
    }
    // Counts log entries equal to `entry`, not entries that contain it.
    int Count(const std::string& entry) const {
        int n = 0;
        for (const std::string& s : window->log) n += s == entry;
        return n;
    }
    std::wstring layout;
    std::unique_ptr<TestWindow> window;
    CListUI* list = nullptr;
};

TEST_F(ListTest, KeysWalkTheSelectableRowsAndScrollThemIntoView) {
    Open(12);
    // Twelve 20-high rows do not fit the 100-high body (130 minus the 30-high header). Rows 1 and
    // 11 are disabled so that the keys must skip them.
    list->GetItemAt(1)->SetEnabled(false);
    list->GetItemAt(11)->SetEnabled(false);
    // A click on the first row selects it and gives it the focus.
    window->Click(20, 40);
    ASSERT_EQ(list->GetCurSel(), 0);
    struct Case {
        const char* what;
        WPARAM key;
        int expected;
    };
    const Case cases[] = {
        {"down skips the disabled row", VK_DOWN, 2},
        {"end takes the last selectable row", VK_END, 10},
        {"down with nothing selectable below stays", VK_DOWN, 10},
        {"home takes the first", VK_HOME, 0},
        {"up at the top stays", VK_UP, 0},
    };
    // The cases run in order, and each starts from the selection the previous one left. Every move
    // must bring the row into view and give it the focus.
    for (const Case& c : cases) {
        Key(c.key);
        EXPECT_EQ(list->GetCurSel(), c.expected) << c.what;
        EXPECT_TRUE(RowVisible(c.expected)) << c.what;
        EXPECT_EQ(window->pm.FocusedControl(), list->GetItemAt(c.expected)) << c.what;
    }
    // Page down scrolls without changing the selection.
    const int before = list->GetScrollPos().cy;
    Key(VK_NEXT);
    EXPECT_GT(list->GetScrollPos().cy, before);
    EXPECT_EQ(list->GetCurSel(), 0);
    Key(VK_PRIOR);
    EXPECT_EQ(list->GetScrollPos().cy, before);
    window->ClearLog();
    // Enter on the selected row r0 must send exactly one itemactivate.
    Key(VK_RETURN);
    EXPECT_EQ(Count("itemactivate:r0"), 1) << window->Joined();
}

TEST_F(ListTest, WheelScrollsOrWithScrollSelectMovesTheSelection) {
    Open(12);
    Wheel(-WHEEL_DELTA);
    EXPECT_GT(list->GetScrollPos().cy, 0);
    EXPECT_EQ(list->GetCurSel(), -1);

    // Open replaces the first window. With scrollselect, each wheel notch moves the selection by
    // one row instead: down from 3 to 4, then two notches up to 2.
    Open(12, L"vscrollbar=\"true\" scrollselect=\"true\"");
    ASSERT_TRUE(list->SelectItem(3));
    Wheel(-WHEEL_DELTA);
    EXPECT_EQ(list->GetCurSel(), 4);
    Wheel(WHEEL_DELTA);
    Wheel(WHEEL_DELTA);
    EXPECT_EQ(list->GetCurSel(), 2);
}

TEST_F(ListTest, BothScrollBarsStayInEitherAttributeOrder) {
    // The list's bars belong to its body: naming the second bar once turned
    // the first one off again, and with it the wheel and the keys' scrolling.
    const wchar_t* const orders[] = {L"vscrollbar=\"true\" hscrollbar=\"true\"",
                                     L"hscrollbar=\"true\" vscrollbar=\"true\""};
    for (const wchar_t* bars : orders) {
        // In each order, both bars must exist, the wheel must scroll, and End must reach row 11
        // and show it. No rows are disabled here. The click beforehand gives the list the focus
        // the keys need.
        Open(12, bars);
        const std::string what = Narrow(bars);
        EXPECT_NE(list->GetVerticalScrollBar(), nullptr) << what;
        EXPECT_NE(list->GetHorizontalScrollBar(), nullptr) << what;
        Wheel(-WHEEL_DELTA);
        EXPECT_GT(list->GetScrollPos().cy, 0) << what;
        window->Click(20, 40);
        Key(VK_END);
        EXPECT_EQ(list->GetCurSel(), 11) << what;
        EXPECT_TRUE(RowVisible(11)) << what;
    }
    // The tree view is a list: the same holds for it.
    OfflineTree tree(L"<Window><TreeView name=\"t\" hscrollbar=\"true\" vscrollbar=\"true\"/></Window>");
    CListUI* view = static_cast<CListUI*>(tree.Find(L"t")->GetInterface(L"List"));
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->GetVerticalScrollBar(), nullptr);
    EXPECT_NE(view->GetHorizontalScrollBar(), nullptr);
}

TEST_F(ListTest, RemovingTheSelectedRowSelectsTheOneInItsPlace) {
    Open(4);
    ASSERT_TRUE(list->SelectItem(1));
    // Records the wParam and lParam of every itemselect notification.
    struct Catch : INotifyUI {
        std::vector<std::pair<int, int>> seen;
        void Notify(NotifyRecord& r) override {
            if (r.type == L"itemselect") seen.push_back({int(r.wParam), int(r.lParam)});
        }
    } catcher;
    window->pm.AddNotifier(&catcher);
    CControlUI* next = list->GetItemAt(2);
    // Removing the selected row 1 moves row 2 into its place. That row must become the selection
    // and report index 1, and exactly one itemselect must go out carrying (1, -1).
    ASSERT_TRUE(list->RemoveAt(1));
    EXPECT_EQ(list->GetItemAt(1), next);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(static_cast<IListItemUI*>(next->GetInterface(L"ListItem"))->GetIndex(), 1);
    ASSERT_EQ(catcher.seen.size(), 1u);
    EXPECT_EQ(catcher.seen[0], std::make_pair(1, -1));
    CControlUI stranger;
    EXPECT_FALSE(list->Remove(&stranger)) << "not a row of the list";
    EXPECT_EQ(list->GetCurSel(), 1);
    // The notifier is removed before the local catcher goes out of scope.
    window->pm.RemoveNotifier(&catcher);
}

// A row's index is read from the row itself, which the list keeps current:
// every road that moves rows must leave the answers right.
TEST_F(ListTest, RowIndexesFollowInsertionsMovesAndRemovals) {
    Open(4);
    CControlUI* r[4];
    for (int i = 0; i < 4; ++i) r[i] = list->GetItemAt(i);
    // Two other controls are set up. `plain` is a control that is not a list item. `foreign`
    // belongs to a second list and must never count as a row of this one.
    CListLabelElementUI* added = new CListLabelElementUI;
    CControlUI* plain = new CControlUI;  // a row that is no list item
    CListUI other;
    CListLabelElementUI* foreign = new CListLabelElementUI;
    ASSERT_TRUE(other.Add(foreign));
    // With auto destroy off, removing r[2] keeps it alive; it is deleted by hand at the end.
    list->GetList()->SetAutoDestroy(false);
    struct Case {
        const char* what;
        std::function<bool()> act;
        std::vector<CControlUI*> rows;
        std::vector<CControlUI*> none;  // no rows of the list
    };
    // The cases build on one another. `rows` is the full expected order after each act, so every
    // row's index is checked each time. Each control in `none` must answer -1. The last act is
    // negated because removing a foreign row must fail.
    const Case cases[] = {
        {"inserted at 1", [&] { return list->AddAt(added, 1); }, {r[0], added, r[1], r[2], r[3]}, {foreign}},
        {"a plain control appended", [&] { return list->Add(plain); }, {r[0], added, r[1], r[2], r[3], plain},
         {foreign}},
        {"the first row moved to 3", [&] { return list->SetItemIndex(r[0], 3); },
         {added, r[1], r[2], r[0], r[3], plain}, {foreign}},
        {"a row removed (and kept)", [&] { return list->Remove(r[2]); }, {added, r[1], r[0], r[3], plain},
         {foreign, r[2]}},
        {"a row of another list is not removed", [&] { return !list->Remove(foreign); },
         {added, r[1], r[0], r[3], plain}, {foreign, r[2]}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.act()) << c.what;
        ASSERT_EQ(list->GetCount(), int(c.rows.size())) << c.what;
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(list->GetItemIndex(c.rows[i]), int(i)) << c.what;
        for (CControlUI* stranger : c.none) EXPECT_EQ(list->GetItemIndex(stranger), -1) << c.what;
    }
    list->GetList()->SetAutoDestroy(true);
    delete r[2];
}

// Hiding the selected row clears the selection without an itemselect notification.
TEST_F(ListTest, HidingTheSelectedRowLeavesNoSelectionAndSendsNothing) {
    Open(3);
    ASSERT_TRUE(list->SelectItem(2));
    window->ClearLog();
    list->GetItemAt(2)->SetVisible(false);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(Count("itemselect:l"), 0);
}

TEST_F(ListTest, HeaderSeparatorDragResizesDownToTheMinimumWidth) {
    Open(3);
    CListHeaderItemUI* first = static_cast<CListHeaderItemUI*>(window->Find(L"c0"));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GetPos(), UiRect(0, 0, 60, 30));
    // The draggable hit band is the last 8 pixels of the 60-wide column. The press at x = 58 falls
    // inside it.
    EXPECT_EQ(first->GetHitThumbRect(), UiRect(52, 0, 60, 30));
    window->Move(58, 10);
    window->Down(58, 10);
    window->Move(88, 10);
    window->Pump();
    // Dragging from 58 to 88 adds 30, so 60 becomes 90.
    EXPECT_EQ(first->GetFixedWidth(), 90);
    window->Move(0, 10);  // 90 - 88 = 2: too narrow
    window->Pump();
    EXPECT_GT(first->GetFixedWidth(), int(CListHeaderItemUI::kMinWidth));
    window->Move(45, 10);  // to 47: accepted, measured from the last accepted point
    window->Pump();
    // The refused move to 0 left 88 as the reference point. Moving to 45 therefore gives 90 + (45
    // - 88) = 47.
    EXPECT_EQ(first->GetFixedWidth(), 47);
    window->Up(45, 10);
    window->Pump();
    EXPECT_EQ(first->GetPos().right, 47);
    // After release, the column ends at 47 and the second column's rect starts there.
    EXPECT_EQ(list->GetListInfo()->columns[1].left, 47) << "the next column follows";
    // A press outside the separator is a header click.
    window->ClearLog();
    window->Click(10, 10);
    EXPECT_EQ(Count("headerclick:c0"), 1) << window->Joined();
}

TEST_F(ListTest, SecondHeaderIsRefusedAndTheHeaderCanBeRemoved) {
    Open(3);
    CListHeaderUI* header = list->GetHeader();
    ASSERT_NE(header, nullptr);
    // Adding the current header again succeeds and leaves it in place. A second header is refused,
    // and the test must delete it.
    EXPECT_TRUE(list->Add(header)) << "the current header again changes nothing";
    EXPECT_EQ(list->GetHeader(), header);
    CListHeaderUI* second = new CListHeaderUI;
    EXPECT_FALSE(list->Add(second));
    delete second;
    EXPECT_EQ(list->GetHeader(), header);
    ASSERT_TRUE(list->Remove(header));
    // Once the header is removed, the list reports no header and zero columns.
    EXPECT_EQ(list->GetHeader(), nullptr);
    EXPECT_EQ(list->GetListInfo()->columnCount, 0);
    window->Pump();  // the header's delayed deletion, then a layout without it
    // A repaint after the pump runs a layout, after which the first row starts at the top with no
    // header band above it.
    list->NeedUpdate();
    Canvas canvas(300, 200);
    window->pm.PaintTreeTo(canvas.Dc(), {0, 0, 300, 200});
    EXPECT_EQ(list->GetItemAt(0)->GetPos().top, 0);
    // A header item with no header to go to is refused.
    CListHeaderItemUI* orphan = new CListHeaderItemUI;
    EXPECT_FALSE(list->Add(orphan));
    delete orphan;
}

TEST_F(ListTest, HiddenHeaderStillGivesColumns) {
    // With header="hidden", the header is not shown, yet the column rects 0..60 and 60..140 are
    // still computed. The rows start at 0 because the hidden header takes no height.
    Open(3, L"vscrollbar=\"true\" header=\"hidden\"");
    EXPECT_FALSE(list->GetHeader()->IsVisible());
    const ListInfo* info = list->GetListInfo();
    ASSERT_EQ(info->columnCount, 2);
    EXPECT_EQ(info->columns[0].left, 0);
    EXPECT_EQ(info->columns[0].right, 60);
    EXPECT_EQ(info->columns[1].right, 140);
    EXPECT_EQ(list->GetItemAt(0)->GetPos().top, 0) << "rows start at the top";
}

TEST_F(ListTest, TextElementsDrawTheirColumnsAndKeepEightLinks) {
    Open(2, L"vscrollbar=\"true\" itemshowhtml=\"true\"", L"ListTextElement");
    CListTextElementUI* row = static_cast<CListTextElementUI*>(window->Find(L"r0"));
    ASSERT_NE(row, nullptr);
    std::wstring links;
    // Five links go into each of the two columns, ten in all. Only kMaxLinks of them are kept.
    for (int i = 0; i < 5; ++i) links += L"{a}x{/a} ";
    row->SetText(0, links.c_str());
    row->SetText(1, links.c_str());
    Canvas canvas(300, 200);
    // The link rects are filled by painting, so the tree is painted before they are read.
    window->pm.PaintTreeTo(canvas.Dc(), {0, 0, 300, 200});
    EXPECT_EQ(row->GetLinkCount(), int(CListTextElementUI::kMaxLinks));
    for (int i = 0; i < row->GetLinkCount(); ++i) {
        const UiRect& r = row->GetLinkRect(i);
        // The first five links lie in column 0 (0..60), and the rest lie in column 1 (60..140).
        EXPECT_GE(r.left, i < 5 ? 0 : 60) << i;
        EXPECT_LE(r.right, i < 5 ? 60 : 140) << i;
    }
    // A click on a link sends "link" with its index.
    const UiRect& sixth = row->GetLinkRect(5);
    window->ClearLog();
    // Clicking the center of link index 5, the first link of column 1, must log "link:r0".
    window->Click((sixth.left + sixth.right) / 2, (sixth.top + sixth.bottom) / 2);
    bool linked = false;
    for (const std::string& s : window->log) linked |= s == "link:r0";
    EXPECT_TRUE(linked) << window->Joined();
}

TEST_F(ListTest, ContainerElementChildrenFollowTheColumns) {
    // The container row is 24 high and sits below the 30-high header. Its two labels must take the
    // rects of the header's two columns.
    layout =
        L"<Window><VerticalLayout><List name=\"l\" float=\"true\" pos=\"0,0,200,130\">"
        L"<ListHeader height=\"30\"><ListHeaderItem width=\"60\"/><ListHeaderItem width=\"80\"/></ListHeader>"
        L"<ListContainerElement name=\"row\" height=\"24\" selected=\"false\"><Label name=\"a\"/><Label name=\"b\"/>"
        L"</ListContainerElement></List></VerticalLayout></Window>";
    window.reset(new TestWindow(layout.c_str()));
    ASSERT_TRUE(window->Open(300, 200));
    list = static_cast<CListUI*>(window->Find(L"l"));
    EXPECT_EQ(list->GetCurSel(), 0) << "\"selected\" selects whatever its value";
    EXPECT_EQ(window->Find(L"a")->GetPos().left, 0);
    EXPECT_EQ(window->Find(L"a")->GetPos().right, 60);
    EXPECT_EQ(window->Find(L"b")->GetPos().left, 60);
    EXPECT_EQ(window->Find(L"b")->GetPos().right, 140);
    window->ClearLog();
    ::SendMessageW(window->GetWindowHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(150, 40));
    EXPECT_EQ(Count("itemactivate:row"), 1) << window->Joined();
}

TEST(ListElements, AlternateRowsTakeNoSharedBackgroundButAllTakeTheLine) {
    // With itemaltbk, only even rows take the blue item background, and odd rows show the list's
    // white background. Every 20-high row gets the red line on its last pixel, at +19 and +39
    // below the header.
    OfflineTree tree(
        L"<Window><List name=\"l\" itemaltbk=\"true\" itembkcolor=\"#FF0000FF\" itemlinecolor=\"#FFFF0000\" "
        L"bkcolor=\"#FFFFFFFF\"><ListLabelElement height=\"20\"/><ListLabelElement height=\"20\"/></List></Window>");
    ASSERT_NE(tree.root, nullptr);
    Canvas canvas(100, 100);
    tree.Paint(canvas);
    const int header = static_cast<CListUI*>(tree.root)->GetHeader()->GetPos().bottom;
    EXPECT_EQ(canvas.Rgb(50, header + 5), 0x0000FFu) << "even row";
    EXPECT_EQ(canvas.Rgb(50, header + 25), 0xFFFFFFu) << "odd row";
    EXPECT_EQ(canvas.Rgb(50, header + 19), 0xFF0000u) << "line under the even row";
    EXPECT_EQ(canvas.Rgb(50, header + 39), 0xFF0000u) << "line under the odd row";
}

}  // namespace

namespace {

// A positive separator width puts the band at the right edge (96..100), and a negative one puts it
// at the left edge (50..54). The hit rect extends the band 4 more pixels into the item. Any
// non-zero width gives the item the set-cursor flag, and a width of 0 gives it no flags.
TEST(ListHeader, SeparatorBandsTakeFourPixelsOutward) {
    struct Case {
        int sepWidth;
        UiRect band;
        UiRect hit;
    };
    const Case cases[] = {
        {4, {96, 0, 100, 30}, {92, 0, 100, 30}},
        {-4, {50, 0, 54, 30}, {50, 0, 58, 30}},
    };
    for (const Case& c : cases) {
        CListHeaderItemUI item;
        item.SetSepWidth(c.sepWidth);
        item.SetPos({50, 0, 100, 30});
        EXPECT_EQ(item.GetThumbRect(), c.band) << c.sepWidth;
        EXPECT_EQ(item.GetHitThumbRect(), c.hit) << c.sepWidth;
        EXPECT_EQ(item.GetControlFlags(), UINT(ControlFlagSetCursor));
    }
    CListHeaderItemUI still;
    still.SetSepWidth(0);
    EXPECT_EQ(still.GetControlFlags(), 0u);
}

// Forty 20-wide columns fit the 1000-wide canvas, but only kMaxListColumns column rects are kept.
// Column 31 starts at 31 x 20 = 620.
TEST(ListHeader, FortyColumnsKeepThirtyTwoColumnRects) {
    std::wstring text = L"<Window><List name=\"l\"><ListHeader>";
    for (int i = 0; i < 40; ++i) text += L"<ListHeaderItem width=\"20\"/>";
    text += L"</ListHeader></List></Window>";
    OfflineTree tree(text.c_str());
    ASSERT_NE(tree.root, nullptr);
    Canvas canvas(1000, 100);
    tree.Paint(canvas);
    const ListInfo* info = static_cast<CListUI*>(tree.root)->GetListInfo();
    EXPECT_EQ(info->columnCount, kMaxListColumns);
    EXPECT_EQ(info->columns[31].left, 31 * 20);
}

// In scale mode, the 200-pixel canvas width is split 25 : 75, giving columns 50 and 150 wide.
TEST(ListHeader, ScaleModeGivesEachColumnItsShareOfTheWidth) {
    OfflineTree tree(
        L"<Window><List name=\"l\"><ListHeader scaleheader=\"true\">"
        L"<ListHeaderItem scale=\"25\"/><ListHeaderItem scale=\"75\"/></ListHeader></List></Window>");
    ASSERT_NE(tree.root, nullptr);
    Canvas canvas(200, 100);
    tree.Paint(canvas);
    const ListInfo* info = static_cast<CListUI*>(tree.root)->GetListInfo();
    EXPECT_EQ(info->columns[0].right - info->columns[0].left, 50);
    EXPECT_EQ(info->columns[1].right - info->columns[1].left, 150);
}

// Two 150-wide columns exceed the 200-wide canvas, so the horizontal bar appears and rows widen to
// the header's 300. Scrolling by 30 must shift the column rects, the header items and the rows
// left by the same 30.
TEST(ListHeader, HorizontalScrollMovesColumnsWithTheRows) {
    OfflineTree tree(
        L"<Window><List name=\"l\" hscrollbar=\"true\"><ListHeader height=\"20\">"
        L"<ListHeaderItem width=\"150\"/><ListHeaderItem width=\"150\"/></ListHeader>"
        L"<ListLabelElement name=\"r\" height=\"20\"/></List></Window>");
    ASSERT_NE(tree.root, nullptr);
    CListUI* list = static_cast<CListUI*>(tree.root);
    Canvas canvas(200, 100);
    tree.Paint(canvas);
    ASSERT_TRUE(list->GetHorizontalScrollBar()->IsVisible());
    EXPECT_EQ(list->GetItemAt(0)->GetPos().GetWidth(), 300) << "rows as wide as the header";
    const int column1 = list->GetListInfo()->columns[1].left;
    const int row = list->GetItemAt(0)->GetPos().left;
    list->SetScrollPos(UiSize(30, 0));
    EXPECT_EQ(list->GetListInfo()->columns[1].left, column1 - 30);
    EXPECT_EQ(list->GetHeader()->GetItemAt(1)->GetPos().left, column1 - 30);
    EXPECT_EQ(list->GetItemAt(0)->GetPos().left, row - 30);
}

}  // namespace
