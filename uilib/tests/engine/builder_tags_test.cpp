// Every tag of the layout builder: the class it creates (class name and
// interface) and one of that class's own attributes applied.
#include <gtest/gtest.h>
#include <functional>
#include "engine_fixture.h"
#include "control_tags.h"
#include "container_ui.h"
#include "scroll_bar_ui.h"
#include "vertical_layout_ui.h"
#include "horizontal_layout_ui.h"
#include "tile_layout_ui.h"
#include "tab_layout_ui.h"
#include "child_layout_ui.h"
#include "label_ui.h"
#include "button_ui.h"
#include "option_ui.h"
#include "progress_ui.h"
#include "edit_ui.h"
#include "rich_edit_ui.h"
#include "active_x_ui.h"
#include "web_browser_ui.h"
#include "flash_ui.h"
#include "gif_anim_ui.h"
#include "list_ui.h"
#include "list_header_ui.h"
#include "list_element_ui.h"
#include "list_container_element_ui.h"
#include "combo_box_ui.h"
#include "slider_ui.h"
#include "date_time_ui.h"
#include "tree_view_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// The cast is unchecked. Each case casts only to the class its tag must create or to a base of
// that class, such as CActiveXUI for Flash or CLabelUI for DateTime.
template <class T>
T* As(CControlUI* c) {
    return static_cast<T*>(c);
}

// Each case describes one builder tag: whether it must answer IContainer, the raw attribute text
// for its start tag, the child markup placed inside it, and a check that the attribute took
// effect.
struct TagCase {
    const wchar_t* tag;
    bool container;
    const wchar_t* attributes;
    const wchar_t* children;
    // This check reads back the one attribute the case sets. Where children are given, it also
    // counts them.
    std::function<bool(CControlUI*)> applied;
    // The interface name the class answers with itself, when not its tag
    // (the check box is an option, the combo box a combo).
    const wchar_t* interfaceName = nullptr;
    // The tag of the element the tested one must stand in (a tree node in
    // a tree view); the tested control is then found by its name.
    const wchar_t* outer = nullptr;
};

// The table holds one case per builder tag, a rule the second test enforces. TabLayout gets two
// children so that selectedid 1 is a valid index. ChildLayout keeps the xmlfile name even though
// no such file exists. Each list-like container gets one child so its count can be checked.
const TagCase kCases[] = {
    {L"Control", false, L"bkcolor=\"#FF010203\"", L"", [](CControlUI* c) { return c->GetBkColor() == 0xFF010203; }},
    {L"Container", true, L"inset=\"1,2,3,4\"", L"",
     [](CControlUI* c) { return As<CContainerUI>(c)->GetInset().bottom == 4; }},
    {L"VerticalLayout", true, L"sepheight=\"5\"", L"",
     [](CControlUI* c) { return As<CVerticalLayoutUI>(c)->GetSepHeight() == 5; }},
    {L"HorizontalLayout", true, L"sepwidth=\"6\"", L"",
     [](CControlUI* c) { return As<CHorizontalLayoutUI>(c)->GetSepWidth() == 6; }},
    {L"TileLayout", true, L"columns=\"3\"", L"",
     [](CControlUI* c) { return As<CTileLayoutUI>(c)->GetColumns() == 3; }},
    {L"TabLayout", true, L"selectedid=\"1\"", L"<Control/><Control/>",
     [](CControlUI* c) { return As<CTabLayoutUI>(c)->GetCurSel() == 1; }},
    {L"ChildLayout", false, L"xmlfile=\"missing_part.xml\"", L"",
     [](CControlUI* c) { return As<CChildLayoutUI>(c)->GetChildLayoutXml() == L"missing_part.xml"; }},
    {L"ScrollBar", false, L"range=\"50\"", L"",
     [](CControlUI* c) { return As<CScrollBarUI>(c)->GetScrollRange() == 50; }},
    {L"Label", false, L"textcolor=\"#FF112233\"",
     L"", [](CControlUI* c) { return As<CLabelUI>(c)->GetTextColor() == 0xFF112233; }},
    {L"Text", false, L"textcolor=\"#FF112234\"", L"",
     [](CControlUI* c) { return As<CLabelUI>(c)->GetTextColor() == 0xFF112234; }},
    {L"Button", false, L"bindtabindex=\"2\"", L"",
     [](CControlUI* c) { return As<CButtonUI>(c)->GetBindTabIndex() == 2; }},
    {L"Option", false, L"selected=\"true\"", L"", [](CControlUI* c) { return As<COptionUI>(c)->IsSelected(); }},
    {L"CheckBox", false, L"selected=\"true\"", L"", [](CControlUI* c) { return As<COptionUI>(c)->IsSelected(); },
     L"Option"},
    {L"Progress", false, L"value=\"40\"", L"", [](CControlUI* c) { return As<CProgressUI>(c)->GetValue() == 40; }},
    {L"Edit", false, L"maxchar=\"7\"", L"", [](CControlUI* c) { return As<CEditUI>(c)->GetMaxChar() == 7; }},
    {L"RichEdit", true, L"maxchar=\"9\"", L"", [](CControlUI* c) { return As<CRichEditUI>(c)->GetMaxChar() == 9; }},
    {L"ActiveX", false, L"modulename=\"a.dll\"", L"",
     [](CControlUI* c) { return As<CActiveXUI>(c)->GetModuleName() == L"a.dll"; }},
    {L"WebBrowser", false, L"homepage=\"about:blank\"", L"",
     [](CControlUI* c) { return As<CWebBrowserUI>(c)->GetHomePage() == L"about:blank"; }},
    {L"Flash", false, L"modulename=\"f.dll\"", L"",
     [](CControlUI* c) { return As<CActiveXUI>(c)->GetModuleName() == L"f.dll"; }},
    {L"GifAnim", false, L"bkimage=\"a.gif\"", L"",
     [](CControlUI* c) { return As<CGifAnimUI>(c)->GetImageName() == L"a.gif"; }},
    {L"List", true, L"scrollselect=\"true\"", L"<ListLabelElement/>",
     [](CControlUI* c) { return As<CListUI>(c)->IsScrollSelect() && As<CListUI>(c)->GetCount() == 1; }},
    {L"ListHeader", true, L"scaleheader=\"true\"", L"<ListHeaderItem/>",
     [](CControlUI* c) { return As<CListHeaderUI>(c)->IsScaleHeader() && As<CListHeaderUI>(c)->GetCount() == 1; }},
    {L"ListHeaderItem", true, L"sepwidth=\"-4\"", L"",
     [](CControlUI* c) { return As<CListHeaderItemUI>(c)->GetSepWidth() == -4; }},
    {L"ListTextElement", false, L"height=\"21\"", L"", [](CControlUI* c) { return c->GetFixedHeight() == 21; }},
    {L"ListLabelElement", false, L"text=\"t\"", L"", [](CControlUI* c) { return c->GetText() == L"t"; }},
    {L"ListContainerElement", true, L"sepwidth=\"3\"", L"<Label/>",
     [](CControlUI* c) { return As<CListContainerElementUI>(c)->GetSepWidth() == 3; }},
    {L"Combo", true, L"dropboxsize=\"0,90\"", L"<ListLabelElement/>",
     [](CControlUI* c) { return As<CComboUI>(c)->GetDropBoxSize().cy == 90 && As<CComboUI>(c)->GetCount() == 1; }},
    {L"ComboBox", true, L"arrowimage=\"arrow.png\"", L"",
     [](CControlUI* c) { return As<CComboBoxUI>(c)->GetArrowImage() == L"arrow.png"; }, L"Combo"},
    {L"Slider", false, L"step=\"5\"", L"", [](CControlUI* c) { return As<CSliderUI>(c)->GetChangeStep() == 5; }},
    {L"DateTime", false, L"font=\"1\"", L"", [](CControlUI* c) { return As<CLabelUI>(c)->GetFont() == 1; }},
    {L"TreeView", true, L"visiblecheckbtn=\"true\"", L"<TreeNode/>",
     [](CControlUI* c) { return As<CTreeViewUI>(c)->GetVisibleCheckBtn() && As<CTreeViewUI>(c)->GetCount() == 1; }},
    {L"TreeNode", true, L"text=\"leaf\"", L"<TreeNode/>",
     [](CControlUI* c) {
         // The node's text attribute becomes its item text, and the nested TreeNode is counted as
         // its one child node.
         return As<CTreeNodeUI>(c)->GetItemText() == L"leaf" && As<CTreeNodeUI>(c)->GetCountChild() == 1;
     },
     nullptr, L"TreeView"},
};

TEST(BuilderTags, EveryTagCreatesItsClassWithItsAttributes) {
    // For Label, the markup built here is <Window><Label name="it"
    // textcolor="#FF112233"></Label></Window>.
    for (const TagCase& c : kCases) {
        const std::string tag = Narrow(c.tag);
        std::wstring layout = L"<Window>";
        // A case with an outer tag is wrapped once more, for example a TreeNode inside a TreeView.
        if (c.outer) layout += std::wstring(L"<") + c.outer + L">";
        layout += L"<";
        layout += c.tag;
        layout += L" name=\"it\" ";
        layout += c.attributes;
        layout += L">";
        layout += c.children;
        layout += L"</";
        layout += c.tag;
        layout += L">";
        if (c.outer) layout += std::wstring(L"</") + c.outer + L">";
        layout += L"</Window>";
        OfflineTree tree(layout.c_str());
        // Without a wrapper, the tested element is the one control under Window and so becomes the
        // tree's root. With a wrapper, it is found by its name.
        CControlUI* control = c.outer ? tree.Find(L"it") : tree.root;
        ASSERT_NE(control, nullptr) << tag;
        // The class name is always the tag with "UI" appended.
        EXPECT_EQ(std::wstring(control->GetClass()), std::wstring(c.tag) + L"UI") << tag;
        // Asking for the class's own interface name gives back the control itself. For CheckBox
        // this is "Option" and for ComboBox it is "Combo".
        EXPECT_EQ(control->GetInterface(c.interfaceName ? c.interfaceName : c.tag), static_cast<void*>(control)) << tag;
        // IContainer is answered exactly for the cases marked as containers.
        EXPECT_EQ(control->GetInterface(L"IContainer") != nullptr, c.container) << tag;
        // An interface name that no class defines gives null.
        EXPECT_EQ(control->GetInterface(L"Nothing"), nullptr) << tag;
        // The name attribute registers the control, so a lookup by name finds this same pointer.
        EXPECT_EQ(tree.Find(L"it"), control) << tag;
        EXPECT_TRUE(c.applied(control)) << tag;
    }
}

// The builder's list of known tags is checked against the table in both directions.
TEST(BuilderTags, TheTableCoversEveryTagTheBuilderKnows) {
    int count = 0;
    const ControlTag* tags = KnownControlTags(&count);
    for (int i = 0; i < count; ++i) {
        bool covered = false;
        // Tags are compared exactly, with wcscmp.
        for (const TagCase& c : kCases) covered |= wcscmp(c.tag, tags[i].tag) == 0;
        EXPECT_TRUE(covered) << Narrow(tags[i].tag);
    }
    // Every known tag has a case, and the counts are equal. Since no case is repeated, the two
    // lists match one to one, and a tag added to the builder fails here until it gets a case.
    EXPECT_EQ(count, int(sizeof(kCases) / sizeof(kCases[0])));
    // Only exact tags create a control: "combo" differs from "Combo" in case, and "Comb" is only a
    // prefix.
    EXPECT_EQ(CreateControlForTag(L"combo"), nullptr) << "tags are case-sensitive";
    EXPECT_EQ(CreateControlForTag(L"Comb"), nullptr);
}

}  // namespace
