// The layout builder: resource elements, window attributes, defaults,
// includes, unknown tags, the order in which children are added.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "container_ui.h"
#include "vertical_layout_ui.h"
#include "label_ui.h"
#include "edit_ui.h"
#include "option_ui.h"
#include "window_shadow.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// With no window behind the manager, the window attributes are skipped, and the manager keeps a
// start width of 0 and a text colour of 0xFF000001.
TEST(Builder, WindowAttributesNeedAWindow) {
    const wchar_t* layout =
        L"<Window size=\"580,386\" mininfo=\"100,50\" caption=\"0,0,0,30\" defaultfontcolor=\"#FF112233\">"
        L"<VerticalLayout name=\"v\"/></Window>";
    CWindowManagerUI offline;
    CLayoutBuilder b1;
    CControlUI* root = b1.CreateFromXml(layout, nullptr, nullptr, &offline, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(offline.StartSize().cx, 0);
    EXPECT_EQ(offline.TextColor(), 0xFF000001u);
    // The root was never attached to the offline manager, so the test frees it.
    delete root;

    // The window opens at 200x100, but the size attribute sets its width to 580.
    TestWindow window(layout);
    ASSERT_TRUE(window.Open(200, 100));
    EXPECT_EQ(window.pm.StartSize().cx, 580);
    EXPECT_EQ(window.pm.StartSize().cy, 386);
    EXPECT_EQ(window.pm.MinTrackSize().cx, 100);
    EXPECT_EQ(window.pm.CaptionArea().bottom, 30);
    EXPECT_EQ(window.pm.TextColor(), 0xFF112233u);
    RECT wr;
    GetWindowRect(window.GetWindowHandle(), &wr);
    EXPECT_EQ(wr.right - wr.left, 580);
    // A zeroed MINMAXINFO is sent, so the 100x50 read back can only come from the mininfo
    // attribute.
    MINMAXINFO info = {};
    ::SendMessageW(window.GetWindowHandle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 100);
    EXPECT_EQ(info.ptMinTrackSize.y, 50);
}

// A font without a size gets 12. The font marked default is used for any index outside the list,
// such as -1 or 2 here. The disabledfontcolor on this Page root is not applied, so the built-in
// disabled colour remains.
TEST(Builder, FontsDefaultsAndImagesComeFromTheRootsChildren) {
    const wchar_t* layout =
        L"<Page disabledfontcolor=\"#FF445566\">"
        L"<Font name=\"Arial\"/><Font name=\"Arial\" size=\"20\" bold=\"true\" default=\"true\"/>"
        L"<Default name=\"Edit\" value=\"float=&quot;true&quot; bkcolor=&quot;#FF00FF00&quot;\"/>"
        L"<Default name=\"Edit\" value=\"bkcolor=&quot;#FF0000FF&quot;\"/>"
        L"<VerticalLayout><Edit name=\"e1\"/><Edit name=\"e2\" bkcolor=\"#FF123456\"/></VerticalLayout></Page>";
    CWindowManagerUI pm;
    CLayoutBuilder builder;
    CControlUI* root = builder.CreateFromXml(layout, nullptr, nullptr, &pm, nullptr);
    ASSERT_NE(root, nullptr);
    pm.AttachRoot(root);
    EXPECT_EQ(pm.FontCount(), 2);
    EXPECT_EQ(pm.FontRecord(0)->size, 12);
    EXPECT_EQ(pm.FontRecord(1)->size, 20);
    EXPECT_TRUE(pm.FontRecord(1)->bold);
    EXPECT_EQ(pm.DefaultFontRecord()->size, 20);
    EXPECT_EQ(pm.FontAt(-1), pm.DefaultFontRecord()->font);
    EXPECT_EQ(pm.FontAt(2), pm.DefaultFontRecord()->font);
    EXPECT_EQ(pm.DisabledTextColor(), 0xFFA7A6AAu);
    CControlUI* e1 = pm.FindControl(L"e1");
    CControlUI* e2 = pm.FindControl(L"e2");
    ASSERT_TRUE(e1 && e2);
    // Of the two Default elements for Edit, the first one's float and bkcolor are kept. An Edit's
    // own bkcolor overrides the default, as e2 shows.
    EXPECT_TRUE(e1->IsFloat());
    EXPECT_EQ(e1->GetBkColor(), 0xFF00FF00u);
    EXPECT_EQ(e2->GetBkColor(), 0xFF123456u);
}

// Only the first control under the root element is returned. The second is not part of the result.
TEST(Builder, TwoTopLevelControlsGiveTheFirst) {
    CWindowManagerUI pm;
    CLayoutBuilder builder;
    CControlUI* first = builder.CreateFromXml(L"<Window><Label name=\"one\"/><Label name=\"two\"/></Window>", nullptr,
                                              nullptr, &pm, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::wstring(first->GetName()), L"one");
    delete first;
}

// Malformed markup gives null and leaves a non-empty error message in the builder's markup. A name
// that resolves to no file also gives null.
TEST(Builder, BrokenDocumentGivesNullAndKeepsTheMessage) {
    CLayoutBuilder builder;
    EXPECT_EQ(builder.CreateFromXml(L"<Window><Label></Window>"), nullptr);
    EXPECT_NE(builder.GetMarkup()->GetLastErrorMessage()[0], L'\0');
    CLayoutBuilder missing;
    EXPECT_EQ(missing.CreateFromXml(L"no_such_layout.xml"), nullptr);
}

// An unknown tag is dropped together with its whole subtree, so the VerticalLayout holds only
// "kept". A factory passed as the third argument can supply a control for that tag, and its
// children are then built inside it.
TEST(Builder, UnknownTagsAreSkippedWithTheirChildrenUnlessAFactoryKnowsThem) {
    CLayoutBuilder builder;
    CControlUI* root = builder.CreateFromXml(
        L"<Window><VerticalLayout><Mystery><Label name=\"lost\"/></Mystery><Label name=\"kept\"/></VerticalLayout></Window>");
    ASSERT_NE(root, nullptr);
    CContainerUI* v = static_cast<CContainerUI*>(root);
    ASSERT_EQ(v->GetCount(), 1);
    EXPECT_EQ(std::wstring(v->GetItemAt(0)->GetName()), L"kept");
    delete root;

    struct Factory : ILayoutFactoryCallback {
        CControlUI* CreateControl(const wchar_t* tag) override {
            return wcscmp(tag, L"Mystery") == 0 ? new CContainerUI : nullptr;
        }
    } factory;
    CLayoutBuilder withFactory;
    root = withFactory.CreateFromXml(
        L"<Window><VerticalLayout><Mystery><Label name=\"found\"/></Mystery></VerticalLayout></Window>", nullptr,
        &factory);
    ASSERT_NE(root, nullptr);
    CContainerUI* mystery = static_cast<CContainerUI*>(static_cast<CContainerUI*>(root)->GetItemAt(0));
    ASSERT_EQ(mystery->GetCount(), 1);
    EXPECT_EQ(std::wstring(mystery->GetItemAt(0)->GetName()), L"found");
    delete root;
}

// A Label cannot take children, so the nested Label is never added. The outer Label is still
// returned as the root.
TEST(Builder, ParentWithoutAChildInterfaceEndsTheCall) {
    CLayoutBuilder builder;
    CControlUI* root = builder.CreateFromXml(L"<Window><Label name=\"l\"><Label name=\"inner\"/></Label></Window>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::wstring(root->GetName()), L"l");
    delete root;
}

// This log is global, so the test that reads it clears it first.
std::vector<std::string> g_order;

// The probe logs each Add and SetAttribute call under its own label, then passes the call on to
// CContainerUI.
class OrderProbe : public CContainerUI {
public:
    explicit OrderProbe(const char* label) : label_(label) {}
    bool Add(CControlUI* control) override {
        g_order.push_back(std::string(label_) + " add");
        return CContainerUI::Add(control);
    }
    void SetAttribute(const wchar_t* name, const wchar_t* value) override {
        g_order.push_back(std::string(label_) + " attr");
        CContainerUI::SetAttribute(name, value);
    }

private:
    const char* label_;
};

// The expected log shows the order of steps. The Control is added into Inner, then Inner into
// Outer, and only then are attributes applied, Inner's before Outer's. Outer is the root, so it is
// never added to anything.
TEST(Builder, ChildrenAreAddedBeforeTheParentAndItsAttributes) {
    struct Factory : ILayoutFactoryCallback {
        CControlUI* CreateControl(const wchar_t* tag) override {
            if (wcscmp(tag, L"Outer") == 0) return new OrderProbe("outer");
            if (wcscmp(tag, L"Inner") == 0) return new OrderProbe("inner");
            return nullptr;
        }
    } factory;
    g_order.clear();
    CLayoutBuilder builder;
    CControlUI* root = builder.CreateFromXml(
        L"<Window><Outer x=\"1\"><Inner y=\"2\"><Control/></Inner></Outer></Window>", nullptr, &factory);
    ASSERT_NE(root, nullptr);
    std::vector<std::string> expected = {"inner add", "outer add", "inner attr", "outer attr"};
    EXPECT_EQ(g_order, expected);
    delete root;
}

// The archive setting is cleared so the include is read from the folder. Here count 3 inserts
// three copies, and an Include without a source adds nothing.
TEST(Builder, IncludeInsertsAnotherLayoutCountTimes) {
    TempFolder folder;
    CWindowManagerUI::SetResourceZip(L"", false);
    CWindowManagerUI::SetResourcePath(folder.Path().c_str());
    const char part[] = "<Window><Label text=\"piece\"/></Window>";
    // sizeof(part) - 1 leaves the terminating null out of the file.
    ASSERT_TRUE(WriteBytes(folder.File(L"part.xml"), part, sizeof(part) - 1));
    CWindowManagerUI pm;
    CLayoutBuilder builder;
    CControlUI* root = builder.CreateFromXml(
        L"<Window><VerticalLayout><Include source=\"part.xml\" count=\"3\"/><Include/></VerticalLayout></Window>",
        nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    CContainerUI* v = static_cast<CContainerUI*>(root);
    ASSERT_EQ(v->GetCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::wstring(v->GetItemAt(i)->GetText()), L"piece");
    delete root;
}

TEST(Builder, SelfIncludingLayoutStopsAtTheIncludeBounds) {
    // Each copy of the file adds one label to the root. Included once, the
    // copies nest to the greatest depth; included twice, they would double
    // at every level (2^32 of them) but for the bound on them all.
    struct Case {
        const char* what;
        const char* self;
        int labels;
    } cases[] = {
        {"once", "<Window><Label text=\"again\"/><Include source=\"self.xml\"/></Window>", LayoutNesting::kMaxDepth},
        {"twice", "<Window><Label text=\"again\"/><Include source=\"self.xml\" count=\"2\"/></Window>",
         LayoutNesting::kMaxLayouts},
        {"two includes", "<Window><Include source=\"self.xml\"/><Label/><Include source=\"self.xml\"/></Window>",
         LayoutNesting::kMaxLayouts},
    };
    // Each case gets its own folder, so self.xml holds only that case's markup.
    for (const Case& c : cases) {
        TempFolder folder;
        CWindowManagerUI::SetResourceZip(L"", false);
        CWindowManagerUI::SetResourcePath(folder.Path().c_str());
        ASSERT_TRUE(WriteBytes(folder.File(L"self.xml"), c.self, strlen(c.self))) << c.what;
        CWindowManagerUI pm;
        CLayoutBuilder builder;
        CControlUI* root = builder.CreateFromXml(
            L"<Window><VerticalLayout><Include source=\"self.xml\"/></VerticalLayout></Window>", nullptr, nullptr, &pm);
        ASSERT_NE(root, nullptr) << c.what;
        // Every copy adds its label to the root container, so the child count equals the bound
        // that stopped the includes.
        EXPECT_EQ(static_cast<CContainerUI*>(root)->GetCount(), c.labels) << c.what;
        delete root;
    }
}

TEST(Builder, DeeplyNestedLayoutBuildsAndFrees) {
    // As deep as the markup parser allows: every level is one more frame of
    // the builder's recursion.
    const int depth = CXmlMarkup::kMaxDepth - 2;
    // Window and the Label take two of the parser's levels, so kMaxDepth - 2 containers fill the
    // rest.
    std::wstring text = L"<Window>";
    for (int i = 0; i < depth; ++i) text += L"<Container>";
    text += L"<Label name=\"deepest\"/>";
    for (int i = 0; i < depth; ++i) text += L"</Container>";
    text += L"</Window>";
    CLayoutBuilder builder;
    CControlUI* root = builder.CreateFromXml(text.c_str());
    ASSERT_NE(root, nullptr) << Narrow(builder.GetMarkup()->GetLastErrorMessage());
    // The count starts at 1 for the root Container and goes up once per step down. After depth
    // steps it reaches the Label, which has no Container interface, so the count is depth + 1.
    int levels = 1;
    CControlUI* c = root;
    while (CContainerUI* box = static_cast<CContainerUI*>(c->GetInterface(L"Container"))) {
        c = box->GetItemAt(0);
        ASSERT_NE(c, nullptr);
        ++levels;
    }
    EXPECT_EQ(levels, depth + 1);
    EXPECT_EQ(std::wstring(c->GetName()), L"deepest");
    delete root;
}

// The first top-level Option is inside the returned tree. The second is the extra top-level
// control the builder frees. Deleting the root takes the last member out of the group, and the
// group goes with it.
TEST(Builder, OptionOfATreeNeverAttachedLeavesItsGroupWhenDeleted) {
    // The builder binds the manager only while it applies attributes, which
    // is when "group" joins the option to the manager's group.
    CWindowManagerUI pm;
    CLayoutBuilder builder;
    CControlUI* root = builder.CreateFromXml(
        L"<Window><VerticalLayout><Option name=\"o\" group=\"g\"/></VerticalLayout><Option group=\"g\"/></Window>",
        nullptr, nullptr, &pm);
    ASSERT_NE(root, nullptr);
    UiPtrArray* members = pm.OptionGroupMembers(L"g");
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->GetSize(), 1);  // the second top-level option was freed and left
    delete root;
    EXPECT_EQ(pm.OptionGroupMembers(L"g"), nullptr);
}

// The shadow window exists only when showshadow is set. After shadowsize 21 from the markup, a
// second size of 21 is refused, while -20 is accepted and an offset of -21 is refused.
TEST(Builder, ShadowIsCreatedOnlyWhenAsked) {
    TestWindow plain(L"<Window><VerticalLayout/></Window>");
    ASSERT_TRUE(plain.Open(100, 80));
    EXPECT_EQ(plain.pm.WindowShadow()->ShadowWindow(), nullptr);
    TestWindow shadowed(L"<Window showshadow=\"true\" shadowsize=\"21\" shadowdarkness=\"100\"><VerticalLayout/></Window>");
    ASSERT_TRUE(shadowed.Open(100, 80));
    EXPECT_NE(shadowed.pm.WindowShadow()->ShadowWindow(), nullptr);
    EXPECT_FALSE(shadowed.pm.WindowShadow()->SetShadowSize(21));
    EXPECT_TRUE(shadowed.pm.WindowShadow()->SetShadowSize(-20));
    EXPECT_FALSE(shadowed.pm.WindowShadow()->SetShadowPosition(0, -21));
}

}  // namespace

namespace {

// Collects what the program writes to the debugger output.
std::vector<std::wstring>* g_debugLines = nullptr;

// Debug output is delivered as an exception that carries a pointer to the text in
// ExceptionInformation[1], and this handler copies that text. The narrow text is widened one byte
// per character.
LONG CALLBACK CatchDebugOutput(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    // Outside the test, the handler does nothing.
    if (!g_debugLines) return EXCEPTION_CONTINUE_SEARCH;
    if (r->ExceptionCode == 0x4001000A /* wide text */ && r->NumberParameters >= 2) {
        g_debugLines->push_back(reinterpret_cast<const wchar_t*>(r->ExceptionInformation[1]));
    } else if (r->ExceptionCode == 0x40010006 /* narrow text */ && r->NumberParameters >= 2) {
        const char* text = reinterpret_cast<const char*>(r->ExceptionInformation[1]);
        g_debugLines->push_back(std::wstring(text, text + strlen(text)));
    }
    // The search always continues, so the output still reaches any attached debugger as usual.
    return EXCEPTION_CONTINUE_SEARCH;
}

TEST(Builder, UnknownTagIsReportedToTheDebuggerOutput) {
    std::vector<std::wstring> lines;
    g_debugLines = &lines;
    // The handler is added first in the chain, and only around the one build, so other tests'
    // output is not collected.
    PVOID handler = AddVectoredExceptionHandler(1, CatchDebugOutput);
    CLayoutBuilder builder;
    CControlUI* root = builder.CreateFromXml(L"<Window><VerticalLayout><Mystery/></VerticalLayout></Window>");
    RemoveVectoredExceptionHandler(handler);
    g_debugLines = nullptr;
    ASSERT_NE(root, nullptr);
    delete root;
    bool reported = false;
    // The test passes if any captured line names the skipped tag.
    for (const std::wstring& line : lines) reported |= line.find(L"Mystery") != std::wstring::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
