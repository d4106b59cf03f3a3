// One table of (tag, attribute, value, what the getter answers).
#include <gtest/gtest.h>
#include <functional>
#include "engine_fixture.h"
#include "container_ui.h"
#include "vertical_layout_ui.h"
#include "horizontal_layout_ui.h"
#include "scroll_bar_ui.h"
#include "label_ui.h"
#include "text_ui.h"
#include "button_ui.h"
#include "option_ui.h"
#include "check_box_ui.h"
#include "progress_ui.h"
#include "edit_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// A bool argument converts to long long, so bool getters print as "0" or "1".
std::wstring N(long long v) { return std::to_wstring(v); }
// The rectangle is formatted as "left,top,right,bottom", for example "1,2,3,4".
std::wstring R(const RECT& r) {
    return N(r.left) + L"," + N(r.top) + L"," + N(r.right) + L"," + N(r.bottom);
}
// The value is printed as exactly eight upper-case hex digits, zero-padded, so 0x5 becomes
// "00000005".
std::wstring Hexw(DWORD v) {
    wchar_t buf[16];
    swprintf(buf, 16, L"%08lX", static_cast<unsigned long>(v));
    return buf;
}

// The cast is unchecked, so it is right only when the row's tag really creates that class or a
// class derived from it.
template <class T>
T* As(CControlUI* c) {
    return static_cast<T*>(c);
}

// Each row sets one attribute on a fresh control made from the tag. The get function then turns
// the resulting state into text that is compared with expected.
struct Row {
    const wchar_t* tag;
    const wchar_t* name;
    const wchar_t* value;
    std::function<std::wstring(CControlUI*)> get;
    std::wstring expected;
};

TEST(Attributes, EachClassReadsItsAttributes) {
    // The fixed position is printed as "x,y", for example "10,20".
    auto fixedXY = [](CControlUI* c) { return N(c->GetFixedXY().cx) + L"," + N(c->GetFixedXY().cy); };
    // The size is printed as "WxH". A pos of "10,20,110,45" gives 110-10 by 45-20, that is
    // "100x25".
    auto size = [](CControlUI* c) { return N(c->GetFixedWidth()) + L"x" + N(c->GetFixedHeight()); };
    // The style is read through CLabelUI, so this helper serves only Label and the tags built on
    // it (Text, Button).
    auto labelStyle = [](CControlUI* c) { return Hexw(As<CLabelUI>(c)->GetTextStyle()); };
    // The expected values record the rules the parsers keep. A negative height of -4 reads back as
    // 0. A pos of "-1,20,-50,45" reads back as x -50 with width 0. A single bordersize of "2"
    // leaves the side sizes at zero, while four values set only the sides. Only lower-case "true"
    // enables, so "TRUE" leaves the control disabled. The shortcut and passwordchar keep only the
    // first character. "<n>" in a tooltip becomes CRLF. An unknown attribute is ignored without
    // changing the class.
    const Row rows[] = {
        {L"Control", L"pos", L"10,20,110,45", [&](CControlUI* c) { return fixedXY(c) + L" " + size(c); }, L"10,20 100x25"},
        {L"Control", L"pos", L"-1,20,-50,45", [&](CControlUI* c) { return fixedXY(c) + L" " + size(c); }, L"-50,20 0x25"},
        {L"Control", L"padding", L"1,2,3,4", [](CControlUI* c) { return R(c->GetPadding()); }, L"1,2,3,4"},
        {L"Control", L"bkcolor", L"#FF112233", [](CControlUI* c) { return Hexw(c->GetBkColor()); }, L"FF112233"},
        {L"Control", L"bkcolor1", L"  80112233", [](CControlUI* c) { return Hexw(c->GetBkColor()); }, L"80112233"},
        {L"Control", L"bkcolor2", L"#01020304", [](CControlUI* c) { return Hexw(c->GetBkColor2()); }, L"01020304"},
        {L"Control", L"bkcolor3", L"#01020305", [](CControlUI* c) { return Hexw(c->GetBkColor3()); }, L"01020305"},
        {L"Control", L"bordercolor", L"#FFABCDEF", [](CControlUI* c) { return Hexw(c->GetBorderColor()); }, L"FFABCDEF"},
        {L"Control", L"focusbordercolor", L"#FF000001", [](CControlUI* c) { return Hexw(c->GetFocusBorderColor()); }, L"FF000001"},
        {L"Control", L"bordersize", L"2", [](CControlUI* c) { return N(c->GetBorderSize()) + L" " + R(c->GetSideBorderSizes()); }, L"2 0,0,0,0"},
        {L"Control", L"bordersize", L"0,1,0,1", [](CControlUI* c) { return N(c->GetBorderSize()) + L" " + R(c->GetSideBorderSizes()); }, L"0 0,1,0,1"},
        {L"Control", L"leftbordersize", L"3", [](CControlUI* c) { return R(c->GetSideBorderSizes()); }, L"3,0,0,0"},
        {L"Control", L"borderstyle", L"2", [](CControlUI* c) { return N(c->GetBorderStyle()); }, L"2"},
        {L"Control", L"borderround", L"5,6", [](CControlUI* c) { return N(c->GetBorderRound().cx) + L"," + N(c->GetBorderRound().cy); }, L"5,6"},
        {L"Control", L"bkimage", L"file='a.png'", [](CControlUI* c) { return std::wstring(c->GetBkImage()); }, L"file='a.png'"},
        {L"Control", L"width", L"33", size, L"33x0"},
        {L"Control", L"height", L"-4", size, L"0x0"},
        {L"Control", L"minwidth", L"7", [](CControlUI* c) { return N(c->GetMinWidth()); }, L"7"},
        {L"Control", L"maxheight", L"70", [](CControlUI* c) { return N(c->GetMaxHeight()); }, L"70"},
        {L"Control", L"name", L"ButtonUI_x", [](CControlUI* c) { return std::wstring(c->GetName()); }, L"ButtonUI_x"},
        {L"Control", L"text", L"hello", [](CControlUI* c) { return std::wstring(c->GetText()); }, L"hello"},
        {L"Control", L"tooltip", L"one<n>two", [](CControlUI* c) { return std::wstring(c->GetToolTip()); }, L"one\r\ntwo"},
        {L"Control", L"userdata", L"u", [](CControlUI* c) { return std::wstring(c->GetUserData()); }, L"u"},
        {L"Control", L"enabled", L"false", [](CControlUI* c) { return N(c->IsEnabled()); }, L"0"},
        {L"Control", L"enabled", L"TRUE", [](CControlUI* c) { return N(c->IsEnabled()); }, L"0"},
        {L"Control", L"visible", L"false", [](CControlUI* c) { return N(c->IsVisible()); }, L"0"},
        {L"Control", L"mouse", L"false", [](CControlUI* c) { return N(c->IsMouseEnabled()); }, L"0"},
        {L"Control", L"keyboard", L"false", [](CControlUI* c) { return N(c->IsKeyboardEnabled()); }, L"0"},
        {L"Control", L"float", L"true", [](CControlUI* c) { return N(c->IsFloat()); }, L"1"},
        {L"Control", L"shortcut", L"xyz", [](CControlUI* c) { return std::wstring(1, c->GetShortcut()); }, L"x"},
        {L"Control", L"menu", L"true", [](CControlUI* c) { return N(c->IsContextMenuUsed()); }, L"1"},
        {L"Control", L"virtualwnd", L"page", [](CControlUI* c) { return std::wstring(c->GetVirtualWnd()); }, L"page"},
        {L"Control", L"relativepos", L"1,2,3,4", [](CControlUI* c) { auto r = c->GetRelativePos(); return N(r.on) + N(r.moveX) + N(r.zoomY); }, L"114"},
        {L"Control", L"nosuchattribute", L"1", [](CControlUI* c) { return std::wstring(c->GetClass()); }, L"ControlUI"},
        {L"Container", L"inset", L"1,2,3,4", [](CControlUI* c) { return R(As<CContainerUI>(c)->GetInset()); }, L"1,2,3,4"},
        {L"Container", L"childpadding", L"6", [](CControlUI* c) { return N(As<CContainerUI>(c)->GetChildPadding()); }, L"6"},
        {L"Container", L"mousechild", L"false", [](CControlUI* c) { return N(As<CContainerUI>(c)->IsMouseChildEnabled()); }, L"0"},
        {L"Container", L"scrollstepsize", L"0", [](CControlUI* c) { return N(As<CContainerUI>(c)->GetScrollStepSize()); }, L"0"},
        {L"Container", L"vscrollbar", L"true", [](CControlUI* c) { return N(As<CContainerUI>(c)->GetVerticalScrollBar() != nullptr); }, L"1"},
        {L"Container", L"hscrollbarstyle", L"linesize=\"5\"", [](CControlUI* c) { return N(As<CContainerUI>(c)->GetHorizontalScrollBar()->GetLineSize()); }, L"5"},
        {L"VerticalLayout", L"sepheight", L"4", [](CControlUI* c) { return N(As<CVerticalLayoutUI>(c)->GetSepHeight()) + Hexw(c->GetControlFlags()); }, L"400000002"},
        {L"HorizontalLayout", L"sepwidth", L"-3", [](CControlUI* c) { return N(As<CHorizontalLayoutUI>(c)->GetSepWidth()); }, L"-3"},
        {L"HorizontalLayout", L"sepimm", L"true", [](CControlUI* c) { return N(As<CHorizontalLayoutUI>(c)->IsSepImmMode()); }, L"1"},
        {L"ScrollBar", L"hor", L"true", [&](CControlUI* c) { return N(As<CScrollBarUI>(c)->IsHorizontal()) + L" " + size(c); }, L"1 0x16"},
        {L"ScrollBar", L"range", L"-5", [](CControlUI* c) { return N(As<CScrollBarUI>(c)->GetScrollRange()); }, L"0"},
        {L"ScrollBar", L"value", L"500", [](CControlUI* c) { return N(As<CScrollBarUI>(c)->GetScrollPos()); }, L"100"},
        {L"ScrollBar", L"linesize", L"3", [](CControlUI* c) { return N(As<CScrollBarUI>(c)->GetLineSize()); }, L"3"},
        {L"ScrollBar", L"showbutton2", L"no", [](CControlUI* c) { return N(As<CScrollBarUI>(c)->IsShowButton2()); }, L"0"},
        {L"ScrollBar", L"thumbhotimage", L"t.png", [](CControlUI* c) { return std::wstring(As<CScrollBarUI>(c)->PartImage(9)); }, L"t.png"},
        {L"Label", L"align", L"center", labelStyle, L"00000005"},
        {L"Label", L"align", L"right", labelStyle, L"00000006"},
        {L"Label", L"align", L"centerwrap", labelStyle, L"00000005"},
        {L"Label", L"valign", L"top", labelStyle, L"00000020"},
        {L"Label", L"valign", L"bottom", labelStyle, L"00000028"},
        {L"Label", L"endellipsis", L"true", labelStyle, L"00008004"},
        {L"Label", L"font", L"2", [](CControlUI* c) { return N(As<CLabelUI>(c)->GetFont()); }, L"2"},
        {L"Label", L"textcolor", L"FF00FF00", [](CControlUI* c) { return Hexw(As<CLabelUI>(c)->GetTextColor()); }, L"FF00FF00"},
        {L"Label", L"disabledtextcolor", L"#FF0000FF", [](CControlUI* c) { return Hexw(As<CLabelUI>(c)->GetDisabledTextColor()); }, L"FF0000FF"},
        {L"Label", L"textpadding", L"4,3,2,1", [](CControlUI* c) { return R(As<CLabelUI>(c)->GetTextPadding()); }, L"4,3,2,1"},
        {L"Label", L"showhtml", L"true", [](CControlUI* c) { return N(As<CLabelUI>(c)->IsShowHtml()); }, L"1"},
        {L"Label", L"autocalcwidth", L"true", [](CControlUI* c) { return N(As<CLabelUI>(c)->IsAutoWidth()); }, L"1"},
        {L"Label", L"transtext", L"99", [](CControlUI* c) { return N(As<CLabelUI>(c)->Effects().transText); }, L"99"},
        {L"Text", L"valign", L"vcenter", labelStyle, L"00000034"},
        {L"Text", L"text", L"t", [](CControlUI* c) { return std::wstring(c->GetClass()) + c->GetText().GetData(); }, L"TextUIt"},
        {L"Button", L"multiline", L"true", labelStyle, L"00000015"},
        {L"Button", L"bindtabindex", L"-1", [](CControlUI* c) { return N(As<CButtonUI>(c)->GetBindTabIndex()); }, L"-1"},
        {L"Button", L"bindtablayoutname", L"tabs", [](CControlUI* c) { return std::wstring(As<CButtonUI>(c)->GetBindTabLayoutName()); }, L"tabs"},
        {L"Button", L"keyboard", L"false", [](CControlUI* c) { return Hexw(c->GetControlFlags()); }, L"00000002"},
        {L"Option", L"group", L"g", [](CControlUI* c) { return std::wstring(As<COptionUI>(c)->GetGroupName()); }, L"g"},
        {L"Option", L"selected", L"true", [](CControlUI* c) { return N(As<COptionUI>(c)->IsSelected()); }, L"1"},
        {L"CheckBox", L"selected", L"true", [](CControlUI* c) { return std::wstring(c->GetClass()) + N(As<CCheckBoxUI>(c)->IsChecked()); }, L"CheckBoxUI1"},
        {L"Progress", L"hor", L"false", [&](CControlUI* c) { return N(As<CProgressUI>(c)->IsHorizontalBar()) + L" " + size(c); }, L"0 0x12"},
        {L"Progress", L"max", L"10", [](CControlUI* c) { return N(As<CProgressUI>(c)->GetMaximum()); }, L"10"},
        {L"Progress", L"value", L"101", [](CControlUI* c) { return N(As<CProgressUI>(c)->GetValue()); }, L"0"},
        {L"Progress", L"value", L"60", [](CControlUI* c) { return N(As<CProgressUI>(c)->GetValue()); }, L"60"},
        {L"Progress", L"isstretchfore", L"false", [](CControlUI* c) { return N(As<CProgressUI>(c)->IsForeStretch()); }, L"0"},
        {L"Edit", L"readonly", L"true", [](CControlUI* c) { return N(As<CEditUI>(c)->IsReadOnly()); }, L"1"},
        {L"Edit", L"numberonly", L"true", [](CControlUI* c) { return N(As<CEditUI>(c)->IsNumberOnly()); }, L"1"},
        {L"Edit", L"password", L"true", [](CControlUI* c) { return N(As<CEditUI>(c)->IsPasswordMode()); }, L"1"},
        {L"Edit", L"passwordchar", L"#x", [](CControlUI* c) { return std::wstring(1, As<CEditUI>(c)->GetPasswordChar()); }, L"#"},
        {L"Edit", L"maxchar", L"10", [](CControlUI* c) { return N(As<CEditUI>(c)->GetMaxChar()); }, L"10"},
        {L"Edit", L"tipvalue", L"type here", [](CControlUI* c) { return std::wstring(As<CEditUI>(c)->GetTipValue()); }, L"type here"},
        {L"Edit", L"tipvaluecolor", L"#FF010203", [](CControlUI* c) { return Hexw(As<CEditUI>(c)->GetTipValueColor()); }, L"FF010203"},
        {L"Edit", L"nativebkcolor", L"#FF102030", [](CControlUI* c) { return Hexw(As<CEditUI>(c)->GetNativeEditBkColor()); }, L"FF102030"},
        {L"Edit", L"text", L"x", [](CControlUI* c) { return R(As<CEditUI>(c)->GetTextPadding()) + L" " + Hexw(c->GetBkColor()); }, L"4,3,4,3 FFFFFFFF"},
    };
    // Further rules from the table: a scroll bar value of 500 is capped at 100 and a range of -5
    // becomes 0. A progress value of 101 is refused, leaving 0, while 60 is kept. "centerwrap"
    // sets the same style bits as "center". The vertical layout row concatenates the separator
    // height 4 with the eight-digit flags, which gives "400000002".
    for (const Row& row : rows) {
        // Every row gets a fresh control, so one row's attribute can never affect another row's
        // result.
        CControlUI* c = CLayoutBuilder::CreateKnownControl(row.tag);
        // An unknown tag stops the whole test, because the later rows would dereference a null
        // control.
        ASSERT_NE(c, nullptr) << Narrow(row.tag);
        c->SetAttribute(row.name, row.value);
        // The failure message names the tag, the attribute and the value, so a failing row can be
        // told apart in the table.
        EXPECT_EQ(row.get(c), row.expected) << Narrow(row.tag) << " " << Narrow(row.name) << "=" << Narrow(row.value);
        // The control was never attached to a tree, so the test frees it itself.
        delete c;
    }
}

// The list is read as name="value" pairs separated by single spaces, and reading stops at the
// first pair that breaks this form; pairs before that point stay applied.
TEST(Attributes, AttributeListsStopAtTheFirstMalformedPair) {
    CLabelUI label;
    // All three pairs are well formed, so all three are applied, including width 5.
    label.ApplyAttributeList(L"name=\"a\" text=\"b c\" width=\"5\"");
    EXPECT_EQ(std::wstring(label.GetName()), L"a");
    EXPECT_EQ(std::wstring(label.GetText()), L"b c");
    EXPECT_EQ(label.GetFixedWidth(), 5);
    CLabelUI broken;
    // The double space after the first pair ends the parse, so the name is set but the text is
    // not.
    broken.ApplyAttributeList(L"name=\"a\"  text=\"b\"");
    EXPECT_EQ(std::wstring(broken.GetName()), L"a");
    EXPECT_TRUE(broken.GetText().IsEmpty());
    CLabelUI unquoted;
    // An unquoted first value stops the parse before anything is applied, so even the name stays
    // empty.
    unquoted.ApplyAttributeList(L"name=a text=\"b\"");
    EXPECT_TRUE(unquoted.GetName().IsEmpty());
}

// While enabledeffect is on, SetText stores a separate effect caption and GetText returns it.
// Turning the effect off brings back the caption set before it, "shown".
TEST(Attributes, EffectTextReplacesTheCaption) {
    CLabelUI label;
    label.SetText(L"shown");
    label.SetAttribute(L"enabledeffect", L"true");
    label.SetText(L"effect");
    EXPECT_EQ(std::wstring(label.GetText()), L"effect");
    label.SetAttribute(L"enabledeffect", L"false");
    EXPECT_EQ(std::wstring(label.GetText()), L"shown");
}

}  // namespace
