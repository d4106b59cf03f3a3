// Tile, tab and child layouts: grid cells and centring, page selection and
// its notification, a layout filled from another file.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "container_ui.h"
#include "tile_layout_ui.h"
#include "tab_layout_ui.h"
#include "child_layout_ui.h"
#include "button_ui.h"
#include <cstring>

using namespace SkinUI;
using namespace enginetest;

namespace {

// Returns a plain control with a fixed size. The tests never delete it; it goes straight into a
// layout.
CControlUI* Sized(int cx, int cy) {
    CControlUI* c = new CControlUI;
    c->SetFixedWidth(cx);
    c->SetFixedHeight(cy);
    return c;
}

// With items 100 wide, each expected count is the layout width divided by 100, rounded down, and
// never below one column: 300 gives 3, 250 gives 2, and 90 and 100 give 1.
TEST(TileLayout, ItemWidthDecidesTheColumns) {
    struct Case {
        int width;
        int columns;
    };
    const Case cases[] = {{300, 3}, {250, 2}, {90, 1}, {100, 1}};
    for (const Case& c : cases) {
        CTileLayoutUI tile;
        tile.SetAttribute(L"itemsize", L"100,50");
        tile.Add(new CControlUI);
        tile.SetPos({0, 0, c.width, 200});
        EXPECT_EQ(tile.GetColumns(), c.columns) << c.width;
    }
    // A columns value of 0 is not taken, so a fresh layout still reports 1.
    CTileLayoutUI tile;
    tile.SetAttribute(L"columns", L"0");
    EXPECT_EQ(tile.GetColumns(), 1) << "only columns above 0 are taken";
}

// Child 0 with no padding: its cell is 100 wide and the row is 40 high, so it is centred at x
// (100-40)/2 = 30 and y (40-20)/2 = 10. With padding 10, each cell loses 5 on its inner side. The
// first cell becomes 0..95, which gives x 27 after rounding down; the second becomes 105..200,
// which gives 132. Each later row starts 10 lower, at 50 and then 80.
TEST(TileLayout, ChildrenAreCentredInTheirCellsRowByRow) {
    struct Case {
        const char* what;
        int childPadding;
        std::vector<UiRect> expected;
    };
    // Two columns of 100 in a 200-wide layout; five 40 x 20 children, the
    // second one 40 high, which makes the first row 40 high.
    const Case cases[] = {
        {"no padding", 0,
         {{30, 10, 70, 30}, {130, 0, 170, 40}, {30, 40, 70, 60}, {130, 40, 170, 60}, {30, 60, 70, 80}}},
        {"child padding 10 takes 5 from the inner sides", 10,
         {{27, 10, 67, 30}, {132, 0, 172, 40}, {27, 50, 67, 70}, {132, 50, 172, 70}, {27, 80, 67, 100}}},
    };
    for (const Case& c : cases) {
        CTileLayoutUI tile;
        tile.SetColumns(2);
        tile.SetChildPadding(c.childPadding);
        for (int i = 0; i < 5; ++i) tile.Add(Sized(40, i == 1 ? 40 : 20));
        tile.SetPos({0, 0, 200, 300});
        for (int i = 0; i < 5; ++i) EXPECT_EQ(tile.GetItemAt(i)->GetPos(), c.expected[i]) << c.what << " child " << i;
    }
}

// A child with no fixed size takes its cell's 100-pixel width and the row height that its 30-high
// neighbour sets.
TEST(TileLayout, ChildWithoutASizeFillsItsCell) {
    CTileLayoutUI tile;
    tile.SetColumns(2);
    CControlUI* filler = new CControlUI;
    tile.Add(filler);
    tile.Add(Sized(10, 30));
    tile.SetPos({0, 0, 200, 300});
    EXPECT_EQ(filler->GetPos(), UiRect(0, 0, 100, 30));
}

// Records "tabselect" with its indexes.
struct TabRecorder : INotifyUI {
    // Entries read new<old, built from the notification's wParam and lParam.
    std::vector<std::string> seen;
    void Notify(NotifyRecord& r) override {
        if (r.type == L"tabselect") seen.push_back(std::to_string(r.wParam) + "<" + std::to_string(r.lParam));
    }
};

// Three pages, with page 2 asked for by selectedid.
const wchar_t kTabs[] =
    L"<Window><TabLayout name=\"tabs\" selectedid=\"2\">"
    L"<Control name=\"p0\"/><Control name=\"p1\"/><Control name=\"p2\"/></TabLayout></Window>";

// Attaching the built tree selects page 2, hides the other pages and notifies once, from 0 to 2.
// The ITabSelect interface is the layout object itself.
TEST(TabLayout, SelectedIdShowsThatPageAndNotifies) {
    CWindowManagerUI pm;
    TabRecorder recorder;
    pm.AddNotifier(&recorder);
    CLayoutBuilder builder;
    CControlUI* root = builder.CreateFromXml(kTabs, nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    pm.AttachRoot(root);
    CTabLayoutUI* tabs = static_cast<CTabLayoutUI*>(root->GetInterface(L"TabLayout"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_FALSE(tabs->GetItemAt(0)->IsVisible());
    EXPECT_TRUE(tabs->GetItemAt(2)->IsVisible());
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"2<0"});
    EXPECT_EQ(static_cast<ITabSelectUI*>(root->GetInterface(L"ITabSelect")), static_cast<ITabSelectUI*>(tabs));
}

TEST(TabLayout, SelectionChangesOnlyForAChildAndOnlyOnce) {
    CWindowManagerUI pm;
    TabRecorder recorder;
    pm.AddNotifier(&recorder);
    CLayoutBuilder builder;
    CControlUI* root = builder.CreateFromXml(
        L"<Window><TabLayout><Control/><Control/><Control/></TabLayout></Window>", nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    pm.AttachRoot(root);
    // Here the builder returns the TabLayout itself as the root, so no lookup is needed.
    CTabLayoutUI* tabs = static_cast<CTabLayoutUI*>(root);
    EXPECT_EQ(tabs->GetCurSel(), 0) << "the first visible child is shown";
    EXPECT_TRUE(tabs->GetItemAt(0)->IsVisible());
    EXPECT_FALSE(tabs->GetItemAt(1)->IsVisible());
    // Indexes outside 0..2 are refused. Reselecting the shown page succeeds without a
    // notification, while moving to page 1 sends 1<0.
    EXPECT_FALSE(tabs->SelectItem(5));
    EXPECT_FALSE(tabs->SelectItem(-1));
    EXPECT_TRUE(tabs->SelectItem(0));
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_TRUE(tabs->SelectItem(1));
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"1<0"});
    // A control that is not a child is refused by both SelectItem and Remove, and the selection
    // and the count stay as they were.
    CControlUI stranger;
    EXPECT_FALSE(tabs->SelectItem(&stranger));
    EXPECT_FALSE(tabs->Remove(&stranger)) << "not a child: nothing changes";
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_EQ(tabs->GetCount(), 3);

    // A page inserted before the shown one stays hidden; the shown one keeps
    // showing.
    CControlUI* shown = tabs->GetItemAt(1);
    CControlUI* inserted = new CControlUI;
    // Inserting at 0 shifts the shown page to index 2, and the selection follows it rather than
    // staying at 1.
    ASSERT_TRUE(tabs->AddAt(inserted, 0));
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_EQ(tabs->GetItemAt(2), shown);
    EXPECT_FALSE(inserted->IsVisible());

    // Removing the shown page shows the first, without a notification.
    recorder.seen.clear();
    ASSERT_TRUE(tabs->Remove(shown));
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_TRUE(tabs->GetItemAt(0)->IsVisible());
    EXPECT_TRUE(recorder.seen.empty());
    // Removing one before the selection moves the index.
    ASSERT_TRUE(tabs->SelectItem(2));
    // With page 2 selected, removing index 0 moves the selection down to 1. RemoveAll then leaves
    // -1, meaning nothing is selected.
    ASSERT_TRUE(tabs->RemoveAt(0));
    EXPECT_EQ(tabs->GetCurSel(), 1);
    tabs->RemoveAll();
    EXPECT_EQ(tabs->GetCurSel(), -1);
}

TEST(TabLayout, PagesHiddenByTheirMarkupLeaveTheShowingToTheNextOne) {
    // A page joins the layout before its own attributes are read: one that
    // then hides itself must not stay the shown page.
    struct Case {
        const char* what;
        const wchar_t* pages;
        int shown;
    };
    // shown is the index of the first page whose markup leaves it visible.
    const Case cases[] = {
        {"first hidden", L"<Control name=\"p0\" visible=\"false\"/><Control name=\"p1\"/><Control name=\"p2\"/>", 1},
        {"first two hidden",
         L"<Control name=\"p0\" visible=\"false\"/><Control name=\"p1\" visible=\"false\"/><Control name=\"p2\"/>", 2},
        {"second hidden", L"<Control name=\"p0\"/><Control name=\"p1\" visible=\"false\"/><Control name=\"p2\"/>", 0},
    };
    for (const Case& c : cases) {
        std::wstring layout = L"<Window><TabLayout name=\"tabs\">";
        layout += c.pages;
        layout += L"</TabLayout></Window>";
        TestWindow window(layout.c_str());
        ASSERT_TRUE(window.Open(200, 100)) << c.what;
        CTabLayoutUI* tabs = static_cast<CTabLayoutUI*>(window.Find(L"tabs"));
        ASSERT_NE(tabs, nullptr) << c.what;
        EXPECT_EQ(tabs->GetCurSel(), c.shown) << c.what;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(tabs->GetItemAt(i)->IsVisible(), i == c.shown) << c.what << " page " << i;
        // The shown page fills the whole 200 by 100 window.
        EXPECT_EQ(tabs->GetItemAt(c.shown)->GetPos(), UiRect(0, 0, 200, 100)) << c.what;
    }
}

// Inset 5 leaves 5,5,95,75. The page's padding of 2,3,4,5 (left, top, right, bottom) then gives
// 7,8,91,70. A page with a fixed size keeps its 20 by 10 at the inner top-left corner.
TEST(TabLayout, ShownPageTakesTheInnerRectLessItsPadding) {
    CTabLayoutUI tabs;
    tabs.SetInset({5, 5, 5, 5});
    CControlUI* page = new CControlUI;
    page->SetPadding({2, 3, 4, 5});
    tabs.Add(page);
    CControlUI* small = Sized(20, 10);
    tabs.Add(small);
    tabs.SetPos({0, 0, 100, 80});
    EXPECT_EQ(page->GetPos(), UiRect(7, 8, 91, 70));
    tabs.SelectItem(1);
    EXPECT_EQ(small->GetPos(), UiRect(5, 5, 25, 15)) << "at the top-left corner";
}

// bindtablayoutname and bindtabindex tie the button to page 1 of tabs. A click at 20,10 falls
// inside the button's 30-pixel height and must switch the page and log tabselect:tabs.
TEST(TabLayout, ButtonBoundToATabLayoutSwitchesPages) {
    TestWindow window(
        L"<Window><VerticalLayout>"
        L"<Button name=\"b\" height=\"30\" bindtablayoutname=\"tabs\" bindtabindex=\"1\"/>"
        L"<TabLayout name=\"tabs\"><Control name=\"p0\"/><Control name=\"p1\"/></TabLayout>"
        L"</VerticalLayout></Window>");
    ASSERT_TRUE(window.Open(200, 100));
    window.Click(20, 10);
    CTabLayoutUI* tabs = static_cast<CTabLayoutUI*>(window.Find(L"tabs"));
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_TRUE(window.Find(L"p1")->IsVisible());
    bool logged = false;
    for (const std::string& s : window.log) logged |= s == "tabselect:tabs";
    EXPECT_TRUE(logged) << window.Joined();
}

// Resources come from a temporary folder with no zip, and part.xml is written without the string's
// trailing NUL. The file's tree replaces the markup written inside its ChildLayout, and that
// ChildLayout gives no IContainer interface. The ChildLayout whose file is missing stays empty.
TEST(ChildLayout, BuildsItsFileWhenInitialisedAndStaysEmptyWithoutOne) {
    TempFolder folder;
    CWindowManagerUI::SetResourceZip(L"", false);
    CWindowManagerUI::SetResourcePath(folder.Path().c_str());
    const char part[] = "<Window><VerticalLayout name=\"inner\"><Label name=\"deep\" text=\"x\"/></VerticalLayout></Window>";
    ASSERT_TRUE(WriteBytes(folder.File(L"part.xml"), part, sizeof(part) - 1));
    OfflineTree tree(
        L"<Window><VerticalLayout>"
        L"<ChildLayout name=\"found\" xmlfile=\"part.xml\"><Label name=\"dropped\"/></ChildLayout>"
        L"<ChildLayout name=\"missing\" xmlfile=\"nothing_here.xml\"/>"
        L"</VerticalLayout></Window>");
    ASSERT_NE(tree.root, nullptr);
    CContainerUI* found = static_cast<CContainerUI*>(tree.Find(L"found"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetInterface(L"IContainer"), nullptr);
    ASSERT_EQ(found->GetCount(), 1);
    EXPECT_EQ(found->GetItemAt(0), tree.Find(L"inner"));
    EXPECT_NE(tree.Find(L"deep"), nullptr);
    EXPECT_EQ(tree.Find(L"dropped"), nullptr) << "elements inside it are not placed";
    CContainerUI* missing = static_cast<CContainerUI*>(tree.Find(L"missing"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetCount(), 0);
}

// FindControl callback that counts each control named again. It returns null so that the walk goes
// through the whole subtree.
CControlUI* CALLBACK CountAgain(CControlUI* control, void* data) {
    if (control->GetName() == L"again") ++*static_cast<int*>(data);
    return nullptr;
}

TEST(ChildLayout, FileThatComesBackToItselfStopsAtTheNestingBounds) {
    // Each file holds one label: the labels count the files built. Include
    // and ChildLayout share one depth, so a cycle through both stops too;
    // and one bound on all the layouts nested in a window, so a file that
    // comes back to itself twice stops long before 2^32 copies.
    struct Case {
        const char* what;
        const char* a;
        const char* b;
        int built;
    };
    // A chain of single links stops at kMaxDepth files. A file that links to itself twice branches
    // instead, so only the total bound kMaxLayouts stops it.
    const Case cases[] = {
        {"itself", "<Window><VerticalLayout><Label name=\"again\"/><ChildLayout xmlfile=\"a.xml\"/></VerticalLayout></Window>",
         "", LayoutNesting::kMaxDepth},
        {"a to b to a", "<Window><VerticalLayout><Label name=\"again\"/><ChildLayout xmlfile=\"b.xml\"/></VerticalLayout></Window>",
         "<Window><VerticalLayout><Label name=\"again\"/><ChildLayout xmlfile=\"a.xml\"/></VerticalLayout></Window>",
         LayoutNesting::kMaxDepth},
        {"an include between", "<Window><VerticalLayout><Label name=\"again\"/><Include source=\"b.xml\"/></VerticalLayout></Window>",
         "<Window><VerticalLayout><Label name=\"again\"/><ChildLayout xmlfile=\"a.xml\"/></VerticalLayout></Window>",
         LayoutNesting::kMaxDepth},
        {"itself twice",
         "<Window><VerticalLayout><Label name=\"again\"/><ChildLayout xmlfile=\"a.xml\"/><ChildLayout xmlfile=\"a.xml\"/>"
         "</VerticalLayout></Window>",
         "", LayoutNesting::kMaxLayouts},
        {"a to b twice to a",
         "<Window><VerticalLayout><Label name=\"again\"/><Include source=\"b.xml\" count=\"2\"/></VerticalLayout></Window>",
         "<Window><VerticalLayout><Label name=\"again\"/><ChildLayout xmlfile=\"a.xml\"/></VerticalLayout></Window>",
         LayoutNesting::kMaxLayouts},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        CWindowManagerUI::SetResourceZip(L"", false);
        CWindowManagerUI::SetResourcePath(folder.Path().c_str());
        ASSERT_TRUE(WriteBytes(folder.File(L"a.xml"), c.a, strlen(c.a)));
        ASSERT_TRUE(WriteBytes(folder.File(L"b.xml"), c.b, strlen(c.b)));
        // The ChildLayout sits between two siblings, and both must still be built once the nesting
        // stops.
        TestWindow window(
            L"<Window><VerticalLayout><Label name=\"before\"/><ChildLayout name=\"child\" xmlfile=\"a.xml\"/>"
            L"<Button name=\"after\"/></VerticalLayout></Window>");
        ASSERT_TRUE(window.Open(200, 100)) << c.what;
        EXPECT_NE(window.Find(L"before"), nullptr) << c.what;
        EXPECT_NE(window.Find(L"after"), nullptr) << c.what;
        CControlUI* child = window.Find(L"child");
        ASSERT_NE(child, nullptr) << c.what;
        int built = 0;
        // Counting from the ChildLayout takes in every nested copy of a.xml and b.xml built under
        // it.
        child->FindControl(CountAgain, &built, 0);
        EXPECT_EQ(built, c.built) << c.what;
    }
}

}  // namespace
