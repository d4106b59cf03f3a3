/*
 * Maps layout tag names to the library's control classes. One static table pairs each tag with a
 * Make instantiation. KnownControlTags hands out the whole table. CreateControlForTag searches it
 * from the top for an exact, case-sensitive name.
 */
#include "control_tags.h"
#include "control_ui.h"
#include "container_ui.h"
#include "scroll_bar_ui.h"
#include "vertical_layout_ui.h"
#include "horizontal_layout_ui.h"
#include "tile_layout_ui.h"
#include "tab_layout_ui.h"
#include "child_layout_ui.h"
#include "label_ui.h"
#include "text_ui.h"
#include "button_ui.h"
#include "option_ui.h"
#include "check_box_ui.h"
#include "progress_ui.h"
#include "edit_ui.h"
#include "rich_edit_ui.h"
#include "active_x_ui.h"
#include "web_browser_ui.h"
#include "flash_ui.h"
#include "gif_anim_ui.h"
#include "list_element_ui.h"
#include "list_container_element_ui.h"
#include "list_header_ui.h"
#include "list_ui.h"
#include "combo_ui.h"
#include "combo_box_ui.h"
#include "slider_ui.h"
#include "date_time_ui.h"
#include "tree_view_ui.h"
#include <cwchar>

namespace SkinUI {

namespace {

// Each instantiation is a plain function matching ControlTag::create, so a table row needs no
// factory written by hand.
template <class T>
CControlUI* Make() {
    return new T;
}

// A new class of the library gets its tag here, and nowhere else.
const ControlTag kTags[] = {
    {L"Control", &Make<CControlUI>},
    {L"Container", &Make<CContainerUI>},
    {L"VerticalLayout", &Make<CVerticalLayoutUI>},
    {L"HorizontalLayout", &Make<CHorizontalLayoutUI>},
    {L"TileLayout", &Make<CTileLayoutUI>},
    {L"TabLayout", &Make<CTabLayoutUI>},
    {L"ChildLayout", &Make<CChildLayoutUI>},
    {L"ScrollBar", &Make<CScrollBarUI>},
    {L"Label", &Make<CLabelUI>},
    {L"Text", &Make<CTextUI>},
    {L"Button", &Make<CButtonUI>},
    {L"Option", &Make<COptionUI>},
    {L"CheckBox", &Make<CCheckBoxUI>},
    {L"Progress", &Make<CProgressUI>},
    {L"Edit", &Make<CEditUI>},
    {L"RichEdit", &Make<CRichEditUI>},
    {L"ActiveX", &Make<CActiveXUI>},
    {L"WebBrowser", &Make<CWebBrowserUI>},
    {L"Flash", &Make<CFlashUI>},
    {L"GifAnim", &Make<CGifAnimUI>},
    {L"List", &Make<CListUI>},
    {L"ListHeader", &Make<CListHeaderUI>},
    {L"ListHeaderItem", &Make<CListHeaderItemUI>},
    {L"ListTextElement", &Make<CListTextElementUI>},
    {L"ListLabelElement", &Make<CListLabelElementUI>},
    {L"ListContainerElement", &Make<CListContainerElementUI>},
    {L"Combo", &Make<CComboUI>},
    {L"ComboBox", &Make<CComboBoxUI>},
    {L"Slider", &Make<CSliderUI>},
    {L"DateTime", &Make<CDateTimeUI>},
    {L"TreeView", &Make<CTreeViewUI>},
    // The builder places tree nodes by their own rules; the tag still
    // creates the class for callers that ask by name.
    {L"TreeNode", &Make<CTreeNodeUI>},
};

}  // namespace

// The count comes from the array's own size, so a new row needs no other change. tagCount may be
// null when only the table is wanted.
const ControlTag* KnownControlTags(int* tagCount) {
    if (tagCount) *tagCount = int(sizeof(kTags) / sizeof(kTags[0]));
    return kTags;
}

// A null tag or one missing from the table gives null. Otherwise the caller gets a new control and
// owns it. "Button" gives a CButtonUI; "button" gives null.
CControlUI* CreateControlForTag(const wchar_t* tag) {
    if (!tag) return nullptr;
    const size_t length = wcslen(tag);
    // Lengths are compared before wcscmp. The first matching row wins, so a repeated tag further
    // down would never be reached.
    for (const ControlTag& entry : kTags)
        if (wcslen(entry.tag) == length && wcscmp(entry.tag, tag) == 0) return entry.create();
    return nullptr;
}

}  // namespace SkinUI
