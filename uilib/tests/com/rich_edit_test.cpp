// The rich edit control over msftedit's windowless engine, in a real window:
// typing, the tip text, Return handling, limits, colours, scroll bars and
// word wrap as the engine sees them.
#include <gtest/gtest.h>
#include "engine_fixture.h"
#include "rich_edit_ui.h"
#include "txt_win_host.h"
#include "scroll_bar_ui.h"

using namespace SkinUI;
using namespace enginetest;

namespace {

// Tests the rich edit control in a real window over the msftedit text engine. Layout puts a
// floating RichEdit named "re" at 10,10,210,110 on a white background, next to a button named
// "other" that takes the focus away. RichEditTest::Open builds the window and requires the text
// host to exist. Its helpers send characters and keys to the window and pump messages, then read
// the results through the control's text and the host's answers to the engine. The parameterised
// suites run one table each for Return handling, length and read-only limits, and style bits.
std::wstring Layout(const wchar_t* attributes) {
    return std::wstring(L"<Window size=\"300,200\"><VerticalLayout bkcolor=\"#FFFFFFFF\">"
                        L"<RichEdit name=\"re\" float=\"true\" pos=\"10,10,210,110\" ") +
           attributes +
           L"/><Button name=\"other\" float=\"true\" pos=\"220,10,290,40\"/></VerticalLayout></Window>";
}

class RichEditTest : public ::testing::Test {
protected:
    void Open(const wchar_t* attributes) {
        layout = Layout(attributes);
        window.reset(new TestWindow(layout.c_str()));
        ASSERT_TRUE(window->Open(300, 200));
        edit = static_cast<CRichEditUI*>(window->Find(L"re")->GetInterface(L"RichEdit"));
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(edit->Host(), nullptr) << "msftedit's text services could not be created";
    }
    void TearDown() override {
        // Control is released in the keyboard state, so a Return case that set it cannot leak into
        // later tests.
        SetCtrl(false);
        window.reset();
    }
    void Type(const wchar_t* text) {
        // Each character is sent as WM_CHAR with a repeat count of 1; the pump afterwards lets
        // posted notifications reach the log.
        for (const wchar_t* p = text; *p; ++p) SendMessageW(window->GetWindowHandle(), WM_CHAR, *p, 1);
        window->Pump();
    }
    void Key(UINT vk) {
        SendMessageW(window->GetWindowHandle(), WM_KEYDOWN, vk, 1);
        // 0xC0000001 is the usual key-up lParam: repeat count 1, with the previous-state and
        // transition bits set.
        SendMessageW(window->GetWindowHandle(), WM_KEYUP, vk, 0xC0000001);
        window->Pump();
    }
    // Changes the thread's keyboard state, so GetKeyState reports Control without any real input.
    static void SetCtrl(bool down) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_CONTROL] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    // Counts log entries equal to the whole string, so "return:re" does not match longer entries.
    int Count(const char* entry) const {
        int n = 0;
        for (const std::string& s : window->log) n += s == entry;
        return n;
    }
    // Sets the text and paints twice: the first paint may ask for the new
    // layout that shows or hides the vertical bar, the second shows it.
    void ShowText(const std::wstring& text, Canvas& canvas) {
        edit->SetText(text.c_str());
        window->pm.PaintTreeTo(canvas.Dc(), {0, 0, 300, 200});
        window->pm.PaintTreeTo(canvas.Dc(), {0, 0, 300, 200});
    }
    // Thirty copies of a line make text taller than the 100-pixel-high control.
    static std::wstring Lines(const wchar_t* line) {
        std::wstring lines;
        for (int i = 0; i < 30; ++i) lines += line;
        return lines;
    }
    // Returns 0 when the host call leaves the bits untouched, since they start at 0.
    DWORD Bits(DWORD mask) {
        DWORD bits = 0;
        edit->Host()->TxGetPropertyBits(mask, &bits);
        return bits;
    }

    std::wstring layout;
    std::unique_ptr<TestWindow> window;
    CRichEditUI* edit = nullptr;
};

TEST_F(RichEditTest, TypedTextReachesTheTextAndReportsEachChange) {
    Open(L"text=\"ab\"");
    EXPECT_STREQ(edit->GetText(), L"ab");
    edit->SetFocus();
    // End puts the caret after "ab", so the typed text is appended; the log is cleared so that
    // only the two typed characters' change notices are counted.
    Key(VK_END);
    window->ClearLog();
    Type(L"cd");
    EXPECT_STREQ(edit->GetText(), L"abcd");
    EXPECT_EQ(Count("textchanged:re"), 2) << window->Joined();
    edit->SetText(L"new");
    EXPECT_STREQ(edit->GetText(), L"new");
}

TEST_F(RichEditTest, KeysReachTheEngineOnlyWhileFocused) {
    Open(L"");
    window->Find(L"other")->SetFocus();
    Type(L"x");
    // A character typed while the button holds the focus must not reach the engine.
    EXPECT_STREQ(edit->GetText(), L"");
    edit->SetFocus();
    Type(L"x");
    EXPECT_STREQ(edit->GetText(), L"x");
}

TEST_F(RichEditTest, TipTextStandsInForAnEmptyTextWithoutBecomingIt) {
    Open(L"tipvalue=\"type here\" tipvaluecolor=\"#FF00FF00\" textcolor=\"#FF0000FF\"");
    // The first paint gave it the focus (first tab stop): move it away.
    window->Find(L"other")->SetFocus();
    EXPECT_TRUE(edit->IsTipShown());
    EXPECT_STREQ(edit->GetText(), L"") << "the tip is not the user's text";
    // While the tip shows, the engine's text colour is the tip colour; ARGB #FF00FF00 becomes
    // COLORREF 0x0000FF00.
    EXPECT_EQ(edit->Host()->CharFormat().crTextColor, COLORREF(0x0000FF00));
    Canvas canvas(300, 200);
    window->pm.PaintTreeTo(canvas.Dc(), {0, 0, 300, 200});
    EXPECT_GT(canvas.CountNot({10, 10, 210, 110}, 0xFFFFFF), 10) << "the tip is drawn";

    window->ClearLog();
    edit->SetFocus();
    EXPECT_FALSE(edit->IsTipShown());
    // With the focus back, the real text colour returns: ARGB #FF0000FF (blue) becomes COLORREF
    // 0x00FF0000, blue being the high byte of a COLORREF.
    EXPECT_EQ(edit->Host()->CharFormat().crTextColor, COLORREF(0x00FF0000));
    Type(L"z");
    EXPECT_STREQ(edit->GetText(), L"z");

    // Emptied again and left: the tip comes back, with no change reported
    // for it.
    Key(VK_BACK);
    window->ClearLog();
    window->Find(L"other")->SetFocus();
    EXPECT_TRUE(edit->IsTipShown());
    EXPECT_STREQ(edit->GetText(), L"");
    EXPECT_EQ(Count("textchanged:re"), 0) << window->Joined();
}

TEST_F(RichEditTest, TextEqualToTheTipIsKeptOnFocus) {
    // Text the user typed that equals the tip must survive losing and regaining the focus, so the
    // tip cannot be told apart by comparing strings.
    Open(L"tipvalue=\"same\"");
    edit->SetFocus();
    Type(L"same");
    window->Find(L"other")->SetFocus();
    edit->SetFocus();
    EXPECT_STREQ(edit->GetText(), L"same");
}

// One Return case: the layout attributes, whether Control is held, whether a "return:re" notice is
// expected, and whether a line break ends up in the text.
struct ReturnCase {
    const wchar_t* attributes;
    bool ctrl;
    bool notified;
    bool newLine;
};

class RichEditReturnTest : public RichEditTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(RichEditReturnTest, ReturnGoesToTheTextOrIsReported) {
    const ReturnCase& c = GetParam();
    Open(c.attributes);
    edit->SetFocus();
    Type(L"a");
    window->ClearLog();
    // Control is set only around the Return key and released at once, before the result is read.
    SetCtrl(c.ctrl);
    Key(VK_RETURN);
    SetCtrl(false);
    EXPECT_EQ(Count("return:re"), c.notified ? 1 : 0) << window->Joined();
    // The engine may store the break as either CR or LF, so either one counts.
    const bool hasNewLine = wcschr(edit->GetText(), L'\r') || wcschr(edit->GetText(), L'\n');
    EXPECT_EQ(hasNewLine, c.newLine) << Narrow(edit->GetText());
}

// Table: wantreturn false reports Return and keeps it out of the text; by default it becomes a
// line break; wantctrlreturn false reports only Ctrl+Return; with both wants true, Ctrl+Return is
// a line break.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichEditReturnTest,
    ::testing::Values(ReturnCase{L"wantreturn=\"false\"", false, true, false},
                      ReturnCase{L"", false, false, true},
                      ReturnCase{L"wantctrlreturn=\"false\"", true, true, false},
                      ReturnCase{L"wantctrlreturn=\"false\"", false, false, true},
                      ReturnCase{L"wantreturn=\"true\" wantctrlreturn=\"true\"", true, false, true}));

struct LimitCase {
    const wchar_t* attributes;
    const wchar_t* typed;
    const wchar_t* expected;
};

class RichEditLimitTest : public RichEditTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(RichEditLimitTest, TypingRespectsLengthAndReadOnly) {
    Open(GetParam().attributes);
    edit->SetFocus();
    Type(GetParam().typed);
    EXPECT_STREQ(edit->GetText(), GetParam().expected);
}

// maxchar 5 cuts "abcdefgh" to "abcde"; maxchar 0 sets no limit; only the exact value "true" makes
// the control read-only, so "yes" lets typing through.
INSTANTIATE_TEST_SUITE_P(Cases, RichEditLimitTest,
                         ::testing::Values(LimitCase{L"maxchar=\"5\"", L"abcdefgh", L"abcde"},
                                           LimitCase{L"maxchar=\"0\"", L"abcdefgh", L"abcdefgh"},
                                           LimitCase{L"readonly=\"true\"", L"abc", L""},
                                           LimitCase{L"readonly=\"yes\"", L"abc", L"abc"}));

// A negative maxchar such as -3 leaves the engine at its default maximum of 32767 characters.
TEST_F(RichEditTest, ZeroLengthLimitMeansTheDefault) {
    Open(L"maxchar=\"-3\"");
    DWORD length = 0;
    edit->Host()->TxGetMaxLength(&length);
    EXPECT_EQ(length, 32767u);
}

struct StyleCase {
    const wchar_t* attributes;
    bool wordWrap;
    WORD alignment;
    DWORD readOnlyBit;
};

class RichEditStyleTest : public RichEditTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(RichEditStyleTest, AttributesShapeWhatTheEngineIsTold) {
    Open(GetParam().attributes);
    EXPECT_EQ(Bits(TXTBIT_WORDWRAP) != 0, GetParam().wordWrap);
    EXPECT_EQ(edit->Host()->ParaFormat().wAlignment, GetParam().alignment);
    EXPECT_EQ(Bits(TXTBIT_READONLY), GetParam().readOnlyBit);
}

// Table: autohscroll or a horizontal scroll bar turns word wrap off; "left right" ends up as right
// alignment; readonly sets exactly TXTBIT_READONLY among the read-only bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichEditStyleTest,
    ::testing::Values(StyleCase{L"", true, PFA_LEFT, 0}, StyleCase{L"autohscroll=\"true\"", false, PFA_LEFT, 0},
                      StyleCase{L"hscrollbar=\"true\"", false, PFA_LEFT, 0},
                      StyleCase{L"align=\"center\"", true, PFA_CENTER, 0},
                      StyleCase{L"align=\"left right\"", true, PFA_RIGHT, 0},
                      StyleCase{L"readonly=\"true\"", true, PFA_LEFT, TXTBIT_READONLY}));

TEST_F(RichEditTest, ColoursReachTheEngineWithBlackAdjusted) {
    Open(L"");
    // Pure black becomes 0x00010000 in the engine, not 0, and 0xFF123456 is byte-swapped to
    // COLORREF 0x00563412 with the alpha dropped.
    edit->SetTextColor(0xFF000000);
    EXPECT_EQ(edit->Host()->CharFormat().crTextColor, COLORREF(0x00010000));
    edit->SetTextColor(0xFF123456);
    EXPECT_EQ(edit->Host()->CharFormat().crTextColor, COLORREF(0x00563412));
    // Disabling the control switches the engine to a fixed grey text colour.
    edit->SetEnabled(false);
    EXPECT_EQ(edit->Host()->CharFormat().crTextColor, COLORREF(0x00AAA6A7));
}

TEST_F(RichEditTest, TallTextShowsTheVerticalBarAndShortTextHidesItAgain) {
    Open(L"vscrollbar=\"true\" autovscroll=\"true\"");
    Canvas canvas(300, 200);
    ShowText(Lines(L"line\r"), canvas);
    ASSERT_NE(edit->GetVerticalScrollBar(), nullptr);
    EXPECT_TRUE(edit->GetVerticalScrollBar()->IsVisible());
    EXPECT_GT(edit->GetVerticalScrollBar()->GetScrollRange(), 0);

    // Short text must hide the bar again, not just shrink its range.
    ShowText(L"short", canvas);
    ASSERT_NE(edit->GetVerticalScrollBar(), nullptr);
    EXPECT_FALSE(edit->GetVerticalScrollBar()->IsVisible());
}

TEST_F(RichEditTest, PasswordTextIsDrawnMasked) {
    // The control's pixels with the focus elsewhere (no caret, no selection).
    auto drawn = [this](const std::wstring& attributes) {
        Open(attributes.c_str());
        window->Find(L"other")->SetFocus();
        Canvas canvas(300, 200);
        window->pm.PaintTreeTo(canvas.Dc(), {0, 0, 300, 200});
        std::vector<DWORD> pixels;
        for (int y = 10; y < 110; ++y)
            for (int x = 10; x < 210; ++x) pixels.push_back(canvas.Rgb(x, y));
        return pixels;
    };
    const std::vector<DWORD> password = drawn(L"password=\"true\" text=\"secret\"");
    wchar_t mask = 0;
    // The mask is read from the password window, before the next call replaces it.
    edit->Host()->TxGetPasswordChar(&mask);
    ASSERT_NE(mask, 0) << "a password field needs a character to show instead of the text";
    const std::vector<DWORD> plain = drawn(L"text=\"secret\"");
    // Six mask characters, one for each letter of "secret", must give the same pixels as the
    // password field.
    const std::vector<DWORD> masked = drawn(L"text=\"" + std::wstring(6, mask) + L"\"");
    EXPECT_NE(password, plain) << "the password is shown in clear";
    EXPECT_TRUE(password == masked) << "the password is not drawn as its masked form";
}

TEST_F(RichEditTest, ScrolledTextStaysInsideTheBorderAndPadding) {
    Open(L"vscrollbar=\"true\" autovscroll=\"true\" bordersize=\"2\" bordercolor=\"#FFFF0000\" "
         L"textpadding=\"4,6,4,6\"");
    window->Find(L"other")->SetFocus();
    // A paint with no text gives the reference pixels for the border and padding.
    Canvas empty(300, 200);
    window->pm.PaintTreeTo(empty.Dc(), {0, 0, 300, 200});

    Canvas canvas(300, 200);
    ShowText(Lines(L"Wg line\r"), canvas);
    ASSERT_TRUE(edit->GetVerticalScrollBar() && edit->GetVerticalScrollBar()->IsVisible());
    RECT text;
    // The asserted top of 16 fixes the text rectangle that the pixel check below treats as inside.
    edit->Host()->GetControlRect(&text);
    ASSERT_EQ(text.top, 16);
    // Offsets that leave a line partly visible at the top and the bottom.
    for (int offset : {3, 7, 11, 20}) {
        edit->SetScrollPos({0, offset});
        canvas.Clear(0xFFFFFF);
        window->pm.PaintTreeTo(canvas.Dc(), {0, 0, 300, 200});
        int changed = 0;
        for (int y = 10; y < 110; ++y)
            for (int x = 10; x < text.right; ++x) {
                POINT pt = {x, y};
                if (!PtInRect(&text, pt) && canvas.Rgb(x, y) != empty.Rgb(x, y)) ++changed;
            }
        EXPECT_EQ(changed, 0) << "text drawn over the border or padding at offset " << offset;
    }
}

TEST_F(RichEditTest, RightButtonFocusesBeforeTheEngineSeesIt) {
    Open(L"");
    window->Find(L"other")->SetFocus();
    // The point 50,50 lies inside the control, so the right button down must move the focus from
    // the button to the edit.
    SendMessageW(window->GetWindowHandle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, 50));
    SendMessageW(window->GetWindowHandle(), WM_RBUTTONUP, 0, MAKELPARAM(50, 50));
    window->Pump();
    EXPECT_TRUE(edit->IsFocused());
}

TEST_F(RichEditTest, EngineCallbacksResizeAndHideBarsAsAsked) {
    Open(L"vscrollbar=\"true\"");
    CTxtWinHost* host = edit->Host();
    RECT client;
    host->GetControlRect(&client);
    // The host's control rectangle is the layout position in window coordinates.
    EXPECT_EQ(UiRect(client), UiRect(10, 10, 210, 110));

    // A resize request keeps the corner; the control still hears of it.
    REQRESIZE request = {};
    request.rc = {0, 0, 150, 40};
    EXPECT_EQ(host->TxNotify(EN_REQUESTRESIZE, &request), S_OK);
    host->GetControlRect(&client);
    // The resize keeps the top-left corner at 10,10 and takes the requested size of 150 by 40.
    EXPECT_EQ(UiRect(client), UiRect(10, 10, 160, 50));
    // The extent is in HIMETRIC, 2540 units per inch; at 96 DPI the width is MulDiv(150, 2540, 96)
    // = 3969.
    EXPECT_EQ(host->Extent().cx, MulDiv(150, 2540, GetDeviceCaps(window->pm.PaintDc(), LOGPIXELSX)));

    // A range no taller than the text area hides the bar; a taller one
    // shows it with the difference as its range.
    CScrollBarUI* bar = edit->GetVerticalScrollBar();
    // If the bar does not exist yet, EnableScrollBar(true, false) creates only the vertical one.
    if (!bar) {
        edit->EnableScrollBar(true, false);
        bar = edit->GetVerticalScrollBar();
    }
    ASSERT_NE(bar, nullptr);
    host->TxSetScrollRange(SB_VERT, 0, 100, TRUE);
    EXPECT_TRUE(bar->IsVisible());
    // The text area is 40 high after the resize, so a range of 0 to 100 gives a bar range of 100 -
    // 40 = 60, and a range of 0 to 40 hides the bar.
    EXPECT_EQ(bar->GetScrollRange(), 60);
    host->TxSetScrollRange(SB_VERT, 0, 40, TRUE);
    EXPECT_FALSE(bar->IsVisible());
    // 7 is not one of the SB_ bar codes; the call still answers TRUE and changes nothing.
    EXPECT_TRUE(host->TxShowScrollBar(7, TRUE)) << "unknown bars are ignored";

    // The point 5,5 lies above and left of the control rectangle at 10,10; 20,20 lies inside it.
    EXPECT_FALSE(host->DoSetCursor(nullptr, {5, 5})) << "outside the text";
    EXPECT_TRUE(host->DoSetCursor(nullptr, {20, 20}));
}

TEST_F(RichEditTest, HostAnswersOnlyItsOwnInterfaces) {
    Open(L"");
    // The sentinel 1 shows that a refused query sets the out pointer to null.
    void* out = reinterpret_cast<void*>(1);
    const IID textHost = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
    ASSERT_EQ(edit->Host()->QueryInterface(textHost, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(edit->Host()->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(RichEditOffline, WithoutAnEngineTheControlOnlyStores) {
    // Never initialised: no engine, no host, and nothing is called through one.
    CRichEditUI edit;
    // Never initialised, the control has no engine: the text set is not read back, while plain
    // attributes such as maxchar are still stored.
    edit.SetText(L"kept");
    EXPECT_STREQ(edit.GetText(), L"");
    LRESULT result = 77;
    // With no host, TxSendMessage answers S_FALSE and leaves the result at its old value of 77.
    EXPECT_EQ(edit.TxSendMessage(WM_CHAR, 'a', 0, &result), S_FALSE);
    EXPECT_EQ(result, 77);
    edit.SetAttribute(L"maxchar", L"4");
    EXPECT_EQ(edit.GetMaxChar(), 4);
    EXPECT_STREQ(edit.GetClass(), L"RichEditUI");
}

}  // namespace
