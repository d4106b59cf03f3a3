// The tree view in a real window: the builder's nesting of tree nodes,
// folder clicks and double clicks that collapse and expand while each
// subtree keeps its own state, check clicks that propagate down and up,
// and adding, inserting and removing nodes with their subtrees.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include "engine_fixture.h"
#include "tree_view_ui.h"
#include "label_ui.h"
#include "list_header_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// These are the colour parts of the ARGB colours given to the folder and check buttons in Node, in
// the form the canvas reports pixels.
const DWORD kCollapsedRgb = 0x0000FF;  // folder button, not selected
const DWORD kExpandedRgb = 0x00FF00;   // folder button, selected
const DWORD kCheckedRgb = 0xFF0000;    // check box, selected

// One node element; the folder and check buttons get plain colours so that
// their state shows in the window's pixels.
std::wstring Node(const wchar_t* name, bool expanded, const std::wstring& children = L"") {
    std::wstring text = L"<TreeNode name=\"";
    text += name;
    text += L"\" text=\"";
    text += name;
    // folderattr and checkboxattr hold attribute lists of their own, so their inner quotes are
    // written as &quot;. The folder button is blue when not selected and green when selected. The
    // check box turns red when selected.
    text +=
        L"\" folderattr=\"bkcolor=&quot;#FF0000FF&quot; selectedbkcolor=&quot;#FF00FF00&quot;\""
        L" checkboxattr=\"bkcolor=&quot;#FFEEEEEE&quot; selectedbkcolor=&quot;#FFFF0000&quot;\"";
    if (expanded) text += L" defaultexpand=\"true\"";
    text += children.empty() ? L"/>" : L">" + children + L"</TreeNode>";
    return text;
}

// a (open)
//   a1 (open)
//     a1x
//     a1y
//   a2
// b (closed)
//   b1
std::wstring TreeLayout(const wchar_t* viewAttributes = L"visiblecheckbtn=\"true\"") {
    // A floating view at 0,0,300,300 inside a white window. By default it shows check buttons.
    std::wstring text =
        L"<Window><VerticalLayout bkcolor=\"#FFFFFFFF\">"
        L"<TreeView name=\"tv\" float=\"true\" pos=\"0,0,300,300\" ";
    text += viewAttributes;
    text += L">";
    text += Node(L"a", true, Node(L"a1", true, Node(L"a1x", false) + Node(L"a1y", false)) + Node(L"a2", false));
    text += Node(L"b", false, Node(L"b1", false));
    text += L"</TreeView></VerticalLayout></Window>";
    return text;
}

class TreeViewTest : public ::testing::Test {
public:  // the case tables' lambdas act on the fixture
    // Builds a 320 by 320 window from text, finds the view through its TreeView interface, and
    // paints once so every test starts from a laid-out tree. Each call replaces the previous
    // window.
    void Open(const std::wstring& text = TreeLayout()) {
        layout = text;
        window.reset(new TestWindow(layout.c_str()));
        ASSERT_TRUE(window->Open(320, 320));
        view = static_cast<CTreeViewUI*>(window->Find(L"tv")->GetInterface(L"TreeView"));
        ASSERT_NE(view, nullptr);
        Paint();
    }
    // Returns null when no control has the name or when the control is not a tree node.
    CTreeNodeUI* N(const wchar_t* name) {
        CControlUI* c = window->Find(name);
        return c ? static_cast<CTreeNodeUI*>(c->GetInterface(L"TreeNode")) : nullptr;
    }
    // Lays the window out and paints it into the canvas.
    void Paint() {
        window->Pump();
        window->pm.PaintTreeTo(canvas.Dc(), {0, 0, 320, 320});
    }
    // Names of the rows in list order, only the shown ones when asked.
    std::string Rows(bool shownOnly = true) {
        std::string out;
        for (int i = 0; i < view->GetCount(); ++i) {
            CControlUI* row = view->GetItemAt(i);
            if (shownOnly && !row->IsVisible()) continue;
            if (!out.empty()) out += " ";
            out += Narrow(row->GetName().GetData());
        }
        return out;
    }
    // Names of the nodes whose check box is selected, in list order, hidden rows included. Rows
    // that are not tree nodes are skipped.
    std::string Checked() {
        std::string out;
        for (int i = 0; i < view->GetCount(); ++i) {
            CTreeNodeUI* node = CTreeNodeUI::AsTreeNode(view->GetItemAt(i));
            if (!node || !node->GetCheckBox()->IsSelected()) continue;
            if (!out.empty()) out += " ";
            out += Narrow(node->GetName().GetData());
        }
        return out;
    }
    // Integer midpoint of the control's rect, used as the point to click on or to sample.
    static POINT Centre(CControlUI* c) {
        const UiRect& r = c->GetPos();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void ClickOn(CControlUI* c) {
        POINT p = Centre(c);
        window->Click(p.x, p.y);
        Paint();
    }
    // After a move to the point, sends the message sequence of a real double click: a down and an
    // up, then WM_LBUTTONDBLCLK and a second up.
    void DoubleClickOn(CControlUI* c) {
        POINT p = Centre(c);
        HWND hwnd = window->GetWindowHandle();
        window->Move(p.x, p.y);
        ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        ::SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        Paint();
    }
    // Shown rows sit one under the other from the top, 18 pixels each.
    void ExpectStacked(const std::string& what) {
        int top = 0;
        for (int i = 0; i < view->GetCount(); ++i) {
            CControlUI* row = view->GetItemAt(i);
            if (!row->IsVisible()) continue;
            EXPECT_EQ(row->GetPos().top, top) << what << ": " << Narrow(row->GetName().GetData());
            // Every shown row must be exactly kNodeHeight high, whatever buttons it shows.
            EXPECT_EQ(row->GetHeight(), int(CTreeNodeUI::kNodeHeight)) << what;
            top += CTreeNodeUI::kNodeHeight;
        }
    }
    // Reads the canvas at the control's centre, so the result reflects the state as of the last
    // Paint.
    DWORD PixelOf(CControlUI* c) {
        POINT p = Centre(c);
        return canvas.Rgb(p.x, p.y);
    }

    std::wstring layout;
    std::unique_ptr<TestWindow> window;
    CTreeViewUI* view = nullptr;
    Canvas canvas{320, 320};
};

// Rows(false) lists every node depth first, and the closed b hides only its own child. A top
// node's folder button starts at 0 and a1's starts one level in, at 18. The leaves a1x and a1y
// show no folder button and have their check box at 34. b1 is index 6, the seventh row. The folder
// pixels show a expanded and b collapsed.
TEST_F(TreeViewTest, BuilderNestsNodesAsRowsInDisplayOrder) {
    Open();
    EXPECT_EQ(Rows(false), "a a1 a1x a1y a2 b b1") << "every descendant right after its node, depth first";
    EXPECT_EQ(Rows(), "a a1 a1x a1y a2 b") << "the closed node's child is hidden";
    EXPECT_FALSE(view->GetHeader()->IsVisible());
    struct Case {
        const wchar_t* node;
        const wchar_t* parent;
        int indent;  // left edge of the folder button: the dotted line before it
        bool folder;
    };
    const Case cases[] = {
        {L"a", nullptr, 0, true},      {L"a1", L"a", 18, true},     {L"a1x", L"a1", 34, false},
        {L"a1y", L"a1", 34, false},    {L"a2", L"a", 18, false},    {L"b", nullptr, 0, true},
    };
    for (const Case& c : cases) {
        const std::string what = Narrow(c.node);
        CTreeNodeUI* node = N(c.node);
        ASSERT_NE(node, nullptr) << what;
        EXPECT_EQ(node->GetParentNode(), c.parent ? N(c.parent) : nullptr) << what;
        EXPECT_EQ(node->GetTreeView(), view) << what;
        EXPECT_EQ(node->GetItemText(), c.node) << what;
        EXPECT_EQ(node->GetVisibleFolderBtn(), c.folder) << what << ": leaves added by Add hide it";
        EXPECT_TRUE(node->GetVisibleCheckBtn()) << what;
        if (c.folder) EXPECT_EQ(node->GetFolderButton()->GetPos().left, c.indent) << what;
        else EXPECT_EQ(node->GetCheckBox()->GetPos().left, c.indent) << what;
    }
    EXPECT_EQ(N(L"a")->GetCountChild(), 2);
    EXPECT_EQ(N(L"a")->GetLastNode(), N(L"a2"));
    EXPECT_EQ(N(L"a1")->GetLastNode(), N(L"a1y"));
    EXPECT_EQ(N(L"b1")->GetTreeIndex(), 6);
    ExpectStacked("as built");
    EXPECT_EQ(PixelOf(N(L"a")->GetFolderButton()), kExpandedRgb);
    EXPECT_EQ(PixelOf(N(L"b")->GetFolderButton()), kCollapsedRgb);
}

// The Label inside n becomes an ordinary child of n, while the TreeNode c becomes a row. A
// TreeNode under a plain layout is not kept, and the Label after it is missing too.
TEST_F(TreeViewTest, BuilderPlacesOtherControlsInNodesAndDropsNodesWithoutAView) {
    Open(L"<Window><VerticalLayout><TreeView name=\"tv\"><TreeNode name=\"n\"><Label name=\"extra\"/>"
         L"<TreeNode name=\"c\"/></TreeNode></TreeView>"
         L"<VerticalLayout name=\"plain\"><TreeNode name=\"lost\"><TreeNode name=\"lostchild\"/></TreeNode>"
         L"<Label name=\"after\"/></VerticalLayout></VerticalLayout></Window>");
    CTreeNodeUI* node = N(L"n");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Rows(false), "n c");
    EXPECT_EQ(node->GetCountChild(), 1) << "the label is no child node";
    EXPECT_EQ(window->Find(L"extra")->GetParent(), node) << "an ordinary child of the node's container";
    EXPECT_EQ(window->Find(L"lost"), nullptr) << "a top node outside a tree view is not kept";
    EXPECT_EQ(window->Find(L"lostchild"), nullptr);
    EXPECT_EQ(window->Find(L"after"), nullptr) << "the call ends there";
    // The plain container side of a node gives its ordinary children back,
    // never the row that holds its buttons.
    EXPECT_EQ(node->GetCount(), 2);
    // The count of 2 is the buttons row and the label; the child node c is not among them. Neither
    // the row nor index 0, where the row sits, can be removed.
    EXPECT_FALSE(node->Remove(node->GetRow()));
    EXPECT_FALSE(node->RemoveAt(0));
    // RemoveAll drops the label and the child node c but keeps the row.
    node->RemoveAll();
    window->Pump();
    Paint();
    EXPECT_EQ(node->GetCount(), 1);
    EXPECT_EQ(node->GetItemAt(0), node->GetRow());
    EXPECT_EQ(node->GetCountChild(), 0);
    EXPECT_EQ(Rows(false), "n");
    EXPECT_EQ(window->Find(L"extra"), nullptr);
}

// Counts what reaches a node's own notification chain.
struct NodeListener {
    std::vector<std::string> seen;
    bool OnNotify(void* param) {
        seen.push_back(Narrow(static_cast<NotifyRecord*>(param)->type.GetData()));
        return true;
    }
};

TEST_F(TreeViewTest, FolderClicksAndDoubleClicksKeepEachSubtreesState) {
    Open();
    NodeListener listener;
    // Registers the listener on b's own OnNotify chain, behind the view's handler.
    N(L"b")->OnNotify += MakeDelegate(&listener, &NodeListener::OnNotify);
    struct Step {
        const char* what;
        const wchar_t* node;
        bool doubleClick;
        const char* rows;
    };
    // The steps run in order on one tree, so each row list reflects the earlier steps. After a1 is
    // closed, for example, reopening a leaves a1 closed.
    const Step steps[] = {
        {"closing a hides its whole subtree", L"a", false, "a b"},
        {"opening a shows a1's open subtree again", L"a", false, "a a1 a1x a1y a2 b"},
        {"closing a1 hides its children only", L"a1", false, "a a1 a2 b"},
        {"closing a", L"a", false, "a b"},
        {"opening a keeps a1 closed", L"a", false, "a a1 a2 b"},
        {"a double click on b's row opens it", L"b", true, "a a1 a2 b b1"},
        {"a second double click closes it", L"b", true, "a a1 a2 b"},
        {"a double click on a leaf changes no row", L"a2", true, "a a1 a2 b"},
    };
    for (const Step& s : steps) {
        CTreeNodeUI* node = N(s.node);
        // Every step, even the double click on the leaf a2, must flip the node's folder button
        // selected state.
        const bool before = node->GetFolderButton()->IsSelected();
        if (s.doubleClick) DoubleClickOn(node->GetItemButton());
        else ClickOn(node->GetFolderButton());
        EXPECT_EQ(Rows(), s.rows) << s.what;
        EXPECT_NE(node->GetFolderButton()->IsSelected(), before) << s.what;
        ExpectStacked(s.what);
        // Pixels are checked only where the folder button is visible.
        if (node->GetVisibleFolderBtn()) {
            EXPECT_EQ(PixelOf(node->GetFolderButton()), before ? kCollapsedRgb : kExpandedRgb) << s.what;
        }
    }
    // The view's handler leaves the node's other notifications to the
    // listeners after it.
    const std::vector<std::string> expected = {"itemclick", "itemactivate", "itemdbclick"};
    for (const std::string& type : expected)
        EXPECT_NE(std::find(listener.seen.begin(), listener.seen.end(), type), listener.seen.end()) << type;

    // Opening a node under a closed ancestor shows nothing until it opens.
    ClickOn(N(L"a")->GetFolderButton());
    // The assertion makes the later checks start from a collapsed a.
    ASSERT_EQ(Rows(), "a b");
    // Selecting a1's folder button directly while a is closed changes no shown row. a1's children
    // appear only once a opens.
    N(L"a1")->GetFolderButton()->SetSelected(true);
    Paint();
    EXPECT_EQ(Rows(), "a b");
    ClickOn(N(L"a")->GetFolderButton());
    EXPECT_EQ(Rows(), "a a1 a1x a1y a2 b");
}

// The steps act on one tree in order. Checking a node checks its whole subtree, hidden rows
// included. A parent unchecks when its last checked child unchecks, and checks when every child is
// checked. Unchecking one of several checked children leaves the parent as it was.
TEST_F(TreeViewTest, CheckClicksPropagateDownAndUp) {
    Open();
    struct Step {
        const char* what;
        const wchar_t* node;
        const char* checked;
    };
    const Step steps[] = {
        {"checking a checks its whole subtree", L"a", "a a1 a1x a1y a2"},
        {"one child unchecked leaves its parent as it was", L"a1x", "a a1 a1y a2"},
        {"the last checked child unchecks its parent; a stays, a2 still checked", L"a1y", "a a2"},
        {"the last one of a's children unchecks a", L"a2", ""},
        {"a child alone checked leaves the parent unchecked", L"a1x", "a1x"},
        {"every child checked checks the parent; a stays, a2 is not checked", L"a1y", "a1 a1x a1y"},
        {"checking a closed node checks its hidden child", L"b", "a1 a1x a1y b b1"},
        {"checking a checks all beneath it", L"a", "a a1 a1x a1y a2 b b1"},
        {"unchecking a unchecks all beneath it", L"a", "b b1"},
    };
    for (const Step& s : steps) {
        ClickOn(N(s.node)->GetCheckBox());
        EXPECT_EQ(Checked(), s.checked) << s.what;
        // The red pixel must agree with the check box's selected state.
        EXPECT_EQ(PixelOf(N(s.node)->GetCheckBox()) == kCheckedRgb, N(s.node)->GetCheckBox()->IsSelected())
            << s.what;
    }
}

// A node class under another class name: not a tree node to the view.
struct OtherNode : CTreeNodeUI {
    const wchar_t* GetClass() const override { return L"OtherNodeUI"; }
};

// Builds a node for code-driven cases.
CTreeNodeUI* MakeNode(const wchar_t* name) {
    CTreeNodeUI* node = new CTreeNodeUI;
    node->SetName(name);
    node->SetAttribute(L"text", name);
    return node;
}

// The cases run in order on one tree, and each row list includes every earlier change. Rows(false)
// shows where a node lands in the flat list; Rows() shows which rows appear, with b's subtree
// hidden while b stays closed.
TEST_F(TreeViewTest, AddingAndInsertingPlaceSubtreesAfterTheRightRows) {
    Open();
    struct Case {
        const char* what;
        std::function<bool(TreeViewTest&)> act;
        const char* rows;  // all rows, shown or not
        const char* shown;
    };
    const Case cases[] = {
        {"appended child goes after the parent's last descendant",
         [](TreeViewTest& t) { return t.N(L"a")->AddChildNode(MakeNode(L"a3")); }, "a a1 a1x a1y a2 a3 b b1",
         "a a1 a1x a1y a2 a3 b"},
        {"a child of a closed node is hidden",
         [](TreeViewTest& t) { return t.N(L"b")->AddChildNode(MakeNode(L"b2")); }, "a a1 a1x a1y a2 a3 b b1 b2",
         "a a1 a1x a1y a2 a3 b"},
        {"insert at 0 goes before the first child's row",
         [](TreeViewTest& t) { return t.N(L"a1")->AddChildNodeAt(MakeNode(L"a1w"), 0); },
         "a a1 a1w a1x a1y a2 a3 b b1 b2", "a a1 a1w a1x a1y a2 a3 b"},
        {"a negative index counts as 0",
         [](TreeViewTest& t) { return t.N(L"a1")->AddChildNodeAt(MakeNode(L"a1v"), -5); },
         "a a1 a1v a1w a1x a1y a2 a3 b b1 b2", "a a1 a1v a1w a1x a1y a2 a3 b"},
        {"an index past the end appends after the last child's subtree",
         [](TreeViewTest& t) { return t.N(L"a")->AddChildNodeAt(MakeNode(L"a4"), 99); },
         "a a1 a1v a1w a1x a1y a2 a3 a4 b b1 b2", "a a1 a1v a1w a1x a1y a2 a3 a4 b"},
        {"inserting among children goes before the one at that index",
         [](TreeViewTest& t) { return t.N(L"a")->AddChildNodeAt(MakeNode(L"a15"), 1); },
         "a a1 a1v a1w a1x a1y a15 a2 a3 a4 b b1 b2", "a a1 a1v a1w a1x a1y a15 a2 a3 a4 b"},
        {"a node with children brings its subtree, depth first",
         [](TreeViewTest& t) {
             // The subtree is built before c joins the view, and Add then brings all four rows,
             // depth first.
             CTreeNodeUI* c = MakeNode(L"c");
             CTreeNodeUI* c1 = MakeNode(L"c1");
             c->AddChildNode(c1);
             c1->AddChildNode(MakeNode(L"c1a"));
             c->AddChildNode(MakeNode(L"c2"));
             return t.view->Add(c);
         },
         "a a1 a1v a1w a1x a1y a15 a2 a3 a4 b b1 b2 c c1 c1a c2", "a a1 a1v a1w a1x a1y a15 a2 a3 a4 b c"},
        {"inserting before an existing row",
         [](TreeViewTest& t) { return t.view->AddAt(MakeNode(L"top"), t.N(L"a")); },
         "top a a1 a1v a1w a1x a1y a15 a2 a3 a4 b b1 b2 c c1 c1a c2",
         "top a a1 a1v a1w a1x a1y a15 a2 a3 a4 b c"},
        {"the container side routes a node with its subtree", [](TreeViewTest& t) {
             CTreeNodeUI* d = MakeNode(L"d");
             d->AddChildNode(MakeNode(L"d1"));
             // An AddAt at index 0 through the plain IContainer interface still brings d1 in right
             // after d.
             return static_cast<IContainerUI*>(t.view->GetInterface(L"IContainer"))->AddAt(d, 0);
         },
         "d d1 top a a1 a1v a1w a1x a1y a15 a2 a3 a4 b b1 b2 c c1 c1a c2",
         "d top a a1 a1v a1w a1x a1y a15 a2 a3 a4 b c"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.act(*this)) << c.what;
        Paint();
        EXPECT_EQ(Rows(false), c.rows) << c.what;
        EXPECT_EQ(Rows(), c.shown) << c.what;
        ExpectStacked(c.what);
    }
    // c1a's dotted line is 34 wide, the same as the indent of a1x, which is also two levels down.
    EXPECT_EQ(N(L"c1a")->GetDottedLine()->GetFixedWidth(), 34) << "two levels deep";
    // a's children are now a1, a15, a2, a3 and a4, in that order.
    EXPECT_EQ(N(L"a")->GetChildNode(1), N(L"a15"));
    EXPECT_EQ(N(L"a")->GetChildNode(4), N(L"a4"));
}

// Each case must return false and leave the seven rows and both child counts as built. label and
// impostor live on the stack, and loose and other are only ever offered in refused calls.
TEST_F(TreeViewTest, RefusedInsertionsChangeNothing) {
    Open();
    CTreeNodeUI* loose = MakeNode(L"loose");
    CTreeNodeUI* other = MakeNode(L"other");
    CLabelUI label;
    OtherNode impostor;
    struct Case {
        const char* what;
        std::function<bool()> act;
    };
    // AddAt returns a row index, so a refusal shows as a negative result.
    const Case cases[] = {
        {"no node", [&] { return view->AddAt(nullptr, N(L"a")); }},
        {"a class not named as a tree node", [&] { return view->Add(&impostor); }},
        {"the same, as a child node", [&] { return N(L"a")->AddChildNode(&impostor); }},
        {"no anchor", [&] { return view->AddAt(loose, static_cast<CTreeNodeUI*>(nullptr)); }},
        {"an anchor that is no row", [&] { return view->AddAt(loose, other); }},
        {"a node that is already a row", [&] { return view->Add(N(L"a2")); }},
        {"a row inserted again", [&] { return view->AddAt(N(L"a2"), 0) >= 0; }},
        {"a node under its own child", [&] { return N(L"a1x")->AddChildNode(N(L"a")); }},
        {"a node under itself", [&] { return N(L"a")->AddChildNode(N(L"a")); }},
        {"a child of another node", [&] { return N(L"b")->AddChildNode(N(L"a2")); }},
        {"a control that is no node, by index", [&] { return N(L"a")->AddAt(&label, 0); }},
        {"removing a node that is no row", [&] { return view->Remove(loose); }},
        {"removing a node that is not this node's child", [&] { return N(L"b")->RemoveNode(N(L"a2")); }},
        {"removing past the last row", [&] { return view->RemoveAt(view->GetCount()); }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.act()) << c.what;
        EXPECT_EQ(Rows(false), "a a1 a1x a1y a2 b b1") << c.what;
        EXPECT_EQ(N(L"a")->GetCountChild(), 2) << c.what;
        EXPECT_EQ(N(L"b")->GetCountChild(), 1) << c.what;
    }
    // Every insertion of these two was refused, so the test still holds them and deletes them
    // here.
    delete loose;
    delete other;
}

// The extra nodes give a1x two children and b three, so a1 carries a three-level subtree. a2, at
// row 6, is selected before any removal.
TEST_F(TreeViewTest, RemovingANodeTakesItsWholeSubtree) {
    Open();
    N(L"a")->AddChildNode(MakeNode(L"a3"));
    N(L"a1x")->AddChildNode(MakeNode(L"a1x1"));
    N(L"a1x")->AddChildNode(MakeNode(L"a1x2"));
    N(L"b")->AddChildNode(MakeNode(L"b2"));
    N(L"b")->AddChildNode(MakeNode(L"b3"));
    ASSERT_EQ(Rows(false), "a a1 a1x a1x1 a1x2 a1y a2 a3 b b1 b2 b3");
    ASSERT_TRUE(view->SelectItem(view->GetItemIndex(N(L"a2"))));
    struct Case {
        const char* what;
        std::function<bool(TreeViewTest&)> act;
        const char* rows;
        const wchar_t* parentOf;  // a node whose child count is checked
        int children;
    };
    // Each case names a node whose child count is checked afterwards, and the cases run in order.
    const Case cases[] = {
        {"a node's Remove takes the child with its three-level subtree",
         [](TreeViewTest& t) { return t.N(L"a")->Remove(t.N(L"a1")); }, "a a2 a3 b b1 b2 b3", L"a", 2},
        {"RemoveAt on a leaf's row removes the leaf",
         [](TreeViewTest& t) { return t.view->RemoveAt(t.view->GetItemIndex(t.N(L"a3"))); }, "a a2 b b1 b2 b3", L"a", 1},
        {"the view's Remove of a top node with three children",
         [](TreeViewTest& t) { return t.view->Remove(t.N(L"b")); }, "a a2", L"a", 1},
        {"the view's Remove of a child leaves its parent without it",
         [](TreeViewTest& t) { return t.view->Remove(t.N(L"a2")); }, "a", L"a", 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.act(*this)) << c.what;
        window->Pump();  // the deferred deletions
        Paint();
        EXPECT_EQ(Rows(false), c.rows) << c.what;
        EXPECT_EQ(N(c.parentOf)->GetCountChild(), c.children) << c.what;
        ExpectStacked(c.what);
        // Every remaining row's list index must match its position after the removal.
        for (int i = 0; i < view->GetCount(); ++i) {
            IListItemUI* item = static_cast<IListItemUI*>(view->GetItemAt(i)->GetInterface(L"ListItem"));
            EXPECT_EQ(item->GetIndex(), i) << c.what << ": rows renumbered";
        }
    }
    EXPECT_EQ(view->GetCurSel(), 0) << "the selected row went; the one before it took the selection";
    // Each removed node, along with its descendants, must be gone from the window's name lookup.
    for (const wchar_t* gone : {L"a1", L"a1x", L"a1x1", L"a1x2", L"a1y", L"a3", L"b", L"b1", L"b2", L"b3", L"a2"})
        EXPECT_EQ(window->Find(gone), nullptr) << Narrow(gone);
    // The last node leaves an empty view that takes new nodes.
    EXPECT_TRUE(view->Remove(N(L"a")));
    window->Pump();
    EXPECT_EQ(view->GetCount(), 0);
    EXPECT_TRUE(view->Add(MakeNode(L"again")));
    EXPECT_EQ(Rows(false), "again");
}

// Counts the walks of the window's tree that reach it, placed before the
// view (a walk that finds what it looks for ends there): changes to many rows must be laid out by one walk at the next paint,
// not by a walk per changed row (with thousands of rows, minutes).
struct WalkCounter : CControlUI {
    // Number of FindControl calls that reached this control.
    int walks = 0;
    CControlUI* FindControl(FindControlProc proc, void* data, UINT flags) override {
        ++walks;
        return CControlUI::FindControl(proc, data, flags);
    }
};

TEST_F(TreeViewTest, ABatchOfRowChangesIsLaidOutInOneWalk) {
    Open();
    for (int i = 0; i < 40; ++i) {
        const std::wstring name = L"n" + std::to_wstring(i);
        ASSERT_TRUE(N(i % 2 ? L"a" : L"b")->AddChildNode(MakeNode(name.c_str())));
    }
    // The counter is 4 pixels high and is inserted at index 0 of the root container, so every walk
    // of the tree passes it before reaching the view.
    WalkCounter* counter = new WalkCounter;
    counter->SetFixedHeight(4);
    static_cast<IContainerUI*>(window->pm.RootControl()->GetInterface(L"IContainer"))->AddAt(counter, 0);
    Paint();
    // Sets the folder state of every node that has children and skips the leaves.
    auto foldAll = [](CTreeViewUI* v, bool expand) {
        for (int i = 0; i < v->GetCount(); ++i) {
            CTreeNodeUI* node = CTreeNodeUI::AsTreeNode(v->GetItemAt(i));
            if (node->IsHasChild()) node->GetFolderButton()->SetSelected(expand);
        }
    };
    struct Case {
        const char* what;
        std::function<void(CTreeViewUI*)> act;
        const char* shown;
    };
    const Case cases[] = {
        {"every row's check box hidden", [](CTreeViewUI* v) { v->SetVisibleCheckBtn(false); }, nullptr},
        {"every row's check box shown", [](CTreeViewUI* v) { v->SetVisibleCheckBtn(true); }, nullptr},
        {"every parent collapsed", [&](CTreeViewUI* v) { foldAll(v, false); }, "a b"},
        {"every parent expanded", [&](CTreeViewUI* v) { foldAll(v, true); }, nullptr},
        {"forty nodes added to an open parent",
         [](CTreeViewUI* v) {
             CTreeNodeUI* parent = CTreeNodeUI::AsTreeNode(v->GetItemAt(0));
             for (int i = 0; i < 40; ++i) parent->AddChildNode(MakeNode((L"m" + std::to_wstring(i)).c_str()));
         },
         nullptr},
    };
    // shown is null where only the layout and the renumbering are checked.
    for (const Case& c : cases) {
        counter->walks = 0;
        c.act(view);
        // Laid out and painted with no window message between: no hit test
        // or other walk can join in.
        window->pm.PaintTreeTo(canvas.Dc(), {0, 0, 320, 320});
        // Each batch changes at least 40 rows, yet the paint that follows may walk the tree at
        // most twice.
        EXPECT_LE(counter->walks, 2) << c.what;
        if (c.shown) {
            EXPECT_EQ(Rows(), c.shown) << c.what;
        }
        ExpectStacked(c.what);
        for (int i = 0; i < view->GetCount(); ++i) {
            CTreeNodeUI* node = CTreeNodeUI::AsTreeNode(view->GetItemAt(i));
            // A check box shows only on a shown row, and only while the view's setting is on. Tree
            // indexes must match list positions after every batch.
            EXPECT_EQ(node->GetCheckBox()->IsVisible(), node->IsVisible() && view->GetVisibleCheckBtn()) << c.what;
            EXPECT_EQ(node->GetTreeIndex(), i) << c.what;
        }
    }
    // The total is the seven built rows, twenty new children each for a and b, and forty more
    // under a.
    EXPECT_EQ(view->GetCount(), 7 + 40 + 40);
}

TEST_F(TreeViewTest, FolderAndCheckButtonSettings) {
    Open(TreeLayout(L""));
    EXPECT_FALSE(N(L"a")->GetVisibleCheckBtn()) << "check boxes are off by default";
    EXPECT_FALSE(N(L"a2")->GetVisibleFolderBtn());
    // An inserted leaf takes the folder setting, an appended one hides it.
    CTreeNodeUI* inserted = MakeNode(L"ins");
    ASSERT_GE(view->AddAt(inserted, 0), 0);
    EXPECT_TRUE(inserted->GetVisibleFolderBtn());
    CTreeNodeUI* appended = MakeNode(L"app");
    ASSERT_TRUE(view->Add(appended));
    EXPECT_FALSE(appended->GetVisibleFolderBtn());
    // A leaf that gets a child shows its folder button to open it.
    ASSERT_TRUE(N(L"a2")->AddChildNode(MakeNode(L"a2x")));
    EXPECT_TRUE(N(L"a2")->GetVisibleFolderBtn());
    // The view's settings reach every row: folder and check buttons are shown, and rows are at
    // least 500 wide.
    view->SetVisibleFolderBtn(true);
    EXPECT_TRUE(N(L"a1x")->GetVisibleFolderBtn()) << "the setting reaches every row";
    view->SetVisibleCheckBtn(true);
    view->SetItemMinWidth(500);
    Paint();
    EXPECT_TRUE(N(L"a1x")->GetVisibleCheckBtn());
    EXPECT_GE(N(L"a")->GetWidth(), 500);
    view->SetVisibleFolderBtn(false);
    Paint();
    EXPECT_EQ(N(L"a")->GetCheckBox()->GetPos().left, 0) << "no folder button before the check box";
}

// The item button's text colour covers four states: normal, hot under the mouse, selected, and
// selected and hot. Moving to y=310, below the 300-high view, leaves the item selected but no
// longer hot.
TEST_F(TreeViewTest, ItemTextColoursFollowSelectionAndTheMouse) {
    Open(TreeLayout(L"itemtextcolor=\"#FF101010\" itemhottextcolor=\"#FF202020\" selitemtextcolor=\"#FF303030\" "
                    L"selitemhottextcolor=\"#FF404040\""));
    CTreeNodeUI* node = N(L"a2");
    COptionUI* item = node->GetItemButton();
    EXPECT_EQ(item->GetTextColor(), 0xFF101010u);
    POINT p = Centre(item);
    window->Move(p.x, p.y);
    EXPECT_EQ(item->GetTextColor(), 0xFF202020u) << "hot";
    window->Down(p.x, p.y);
    window->Up(p.x, p.y);
    EXPECT_TRUE(node->IsSelected());
    EXPECT_EQ(item->GetTextColor(), 0xFF303030u) << "selected";
    window->Move(p.x, 310);  // below the view
    EXPECT_EQ(item->GetTextColor(), 0xFF303030u) << "selected, mouse gone";
    window->Move(p.x, p.y);
    EXPECT_EQ(item->GetTextColor(), 0xFF404040u) << "selected and hot";
}

}  // namespace
