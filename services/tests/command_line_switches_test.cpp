/*
 * Tests CommandLineSwitches, a command line held in a buffer of at most kMaxLength characters.
 * HasSwitch looks for a dash followed by the name, skipping quoted values. GetSwitchValue returns
 * the text between the first two quotes after that switch. GetTextBeforeSwitches cuts the line at
 * its first dash. AddSwitch, AddSwitchValue and AppendText add a piece only when all of it fits.
 * Each case builds a new object from a literal line, so no state carries from one case to the
 * next; the constructor cuts an overlong text and reports it through WasTruncated.
 */
#include "command_line_switches.h"
#include <gtest/gtest.h>
#include <string>

// The name is matched as a substring after a dash, so "silent" is found in "-silentInstall" but
// "silentInstall" is not found in "-silent". The match is case-sensitive, and an empty line or an
// empty name gives false. Because a dash is put in front of the name, the name
// "-restore-last-session" matches the double-dash switch.
TEST(CommandLineSwitches, HasSwitchIsASubstringSearchOutsideQuotes) {
    struct Case { const wchar_t* line; const wchar_t* name; bool want; };
    const Case cases[] = {
        {L"C:\\t\\Tirvo_win.exe -silentInstall", L"silentInstall", true},
        {L"C:\\t\\Tirvo_win.exe -silentInstall", L"silent", true},
        {L"x.exe -updateDIR=\"C:\\P\"", L"update", true},
        {L"x.exe -installDIR=\"C:\\P\"", L"install", true},
        {L"x.exe -silent", L"silentInstall", false},
        {L"x.exe -Silent", L"silent", false},          // case-sensitive
        {L"x.exe silent", L"silent", false},           // needs the dash
        {L"x.exe --restore-last-session", L"-restore-last-session", true},
        {L"", L"silent", false},
        {L"x.exe -silent", L"", false},
    };
    for (const Case& c : cases) {
        CommandLineSwitches line(c.line);
        EXPECT_EQ(line.HasSwitch(c.name), c.want) << c.line << L" / " << c.name;
    }
}

// A folder or text given as a quoted value never selects a switch, however
// its name reads; switches before and after it still count.
TEST(CommandLineSwitches, SwitchesInsideQuotedValuesAreNotSwitches) {
    struct Case { const wchar_t* line; const wchar_t* name; bool want; };
    // An unclosed quote makes everything after it part of the value, so "-silentInstall" after it
    // is hidden. An empty pair "" closes at once, so a switch after it still counts.
    const Case cases[] = {
        {L"-netInstallDIR=\"D:\\a-silent\\x\\\"", L"silent", false},
        {L"-netInstallDIR=\"D:\\a-silent\\x\\\"", L"netInstallDIR", true},
        {L"-uninstallDIR=\"C:\\x-update\" -silent", L"update", false},
        {L"-uninstallDIR=\"C:\\x-update\" -silent", L"silent", true},
        {L"-lang=\"zh-CN\" -cover", L"CN", false},
        {L"\"C:\\my-silentInstall\\Tirvo_win.exe\" -update", L"silentInstall", false},
        {L"\"C:\\my-silentInstall\\Tirvo_win.exe\" -updateDIR=\"D:\\P\"", L"update", true},
        {L"-a=\"x\" -b=\"y\" -silentInstall", L"silent", true},      // after two values
        {L"-updateDIR=\"D:\\-silentInstall", L"silentInstall", false},  // unclosed: the rest is the value
        {L"-updateDIR=\"\" -silentInstall", L"silentInstall", true},      // an empty value
    };
    for (const Case& c : cases) {
        CommandLineSwitches line(c.line);
        EXPECT_EQ(line.HasSwitch(c.name), c.want) << c.line << L" / " << c.name;
    }
    // The value is read from the switch outside the quotes, not from a look-alike inside.
    CommandLineSwitches line(L"-uninstallDIR=\"C:\\a -lang=\" -lang=\"en-US\"");
    // The first "-lang=" lies inside uninstallDIR's quoted value and is skipped. The value comes
    // from the second "-lang=", which is outside the quotes.
    EXPECT_EQ(line.GetSwitchValue(L"lang"), L"en-US");
    // The value runs to the second quote, so the blank and the look-alike "-lang=" stay inside it.
    EXPECT_EQ(line.GetSwitchValue(L"uninstallDIR"), L"C:\\a -lang=");
}

// A missing closing quote, a missing quote, an empty value and an absent switch all give an empty
// string. The return value alone does not tell these cases apart.
TEST(CommandLineSwitches, GetSwitchValueTakesTheNextTwoQuotes) {
    struct Case { const wchar_t* line; const wchar_t* name; const wchar_t* want; };
    const Case cases[] = {
        {L"u.exe -uninstallDIR=\"C:\\P\" -silent", L"uninstallDIR", L"C:\\P"},
        {L"u.exe -lang=\"zh-CN\" -updateDIR=\"D:\\a b\"", L"updateDIR", L"D:\\a b"},
        {L"u.exe -lang=\"zh-CN\" -updateDIR=\"D:\\a b\"", L"lang", L"zh-CN"},
        // The first quote after the switch wins, whoever it belongs to.
        {L"i.exe -netInstallDIR -x=\"abc\"", L"netInstallDIR", L"abc"},
        {L"u.exe -uninstallDIR=\"C:\\P", L"uninstallDIR", L""},   // no closing quote
        {L"u.exe -uninstallDIR=C:\\P", L"uninstallDIR", L""},     // no quote at all
        {L"u.exe -uninstallDIR=\"\"", L"uninstallDIR", L""},      // empty value
        {L"u.exe -silent", L"uninstallDIR", L""},                 // absent
    };
    for (const Case& c : cases) {
        CommandLineSwitches line(c.line);
        EXPECT_EQ(line.GetSwitchValue(c.name), std::wstring(c.want)) << c.line << L" / " << c.name;
    }
}

TEST(CommandLineSwitches, GetSwitchValueReadsLongValuesWhole) {
    // A 400-character value shows that the value is read whole and not through some shorter
    // intermediate buffer.
    std::wstring folder(400, L'f');
    CommandLineSwitches line((L"u.exe -uninstallDIR=\"" + folder + L"\"").c_str());
    EXPECT_EQ(line.GetSwitchValue(L"uninstallDIR"), folder);
}

// The cut is made at the first dash anywhere in the line, even one inside a folder name:
// "C:\my-apps\..." gives "C:\my". The blank before the switch is kept, and a line with no dash is
// returned whole.
TEST(CommandLineSwitches, TextBeforeSwitchesEndsAtTheFirstDash) {
    struct Case { const wchar_t* line; const wchar_t* want; };
    const Case cases[] = {
        {L"C:\\P\\Tirvo_Desktop.exe --uninstall", L"C:\\P\\Tirvo_Desktop.exe "},
        {L"C:\\my-apps\\Tirvo_Desktop.exe --uninstall", L"C:\\my"},
        {L"C:\\P\\Tirvo_Desktop.exe", L"C:\\P\\Tirvo_Desktop.exe"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        CommandLineSwitches line(c.line);
        EXPECT_EQ(line.GetTextBeforeSwitches(), std::wstring(c.want)) << c.line;
    }
}

// Each piece is added after one blank. AddSwitch adds " -name", AddSwitchValue adds "
// -name=\"value\"", and AppendText adds " text", in the order the calls are made.
TEST(CommandLineSwitches, BuildsLinesPartByPart) {
    CommandLineSwitches line(L"C:\\t\\uninstall.exe");
    EXPECT_TRUE(line.AddSwitchValue(L"uninstallDIR", L"C:\\P"));
    EXPECT_TRUE(line.AddSwitch(L"silent"));
    EXPECT_STREQ(line.GetText(), L"C:\\t\\uninstall.exe -uninstallDIR=\"C:\\P\" -silent");

    CommandLineSwitches browser(L"C:\\P\\Tirvo.exe");
    EXPECT_TRUE(browser.AppendText(L"http://a b"));
    // AddSwitch puts its own dash in front, so the name "-restore-last-session" comes out as
    // "--restore-last-session".
    EXPECT_TRUE(browser.AddSwitch(L"-restore-last-session"));
    EXPECT_STREQ(browser.GetText(), L"C:\\P\\Tirvo.exe http://a b --restore-last-session");
    EXPECT_TRUE(browser.HasSwitch(L"-restore-last-session"));

    // What a line is built into reads back.
    CommandLineSwitches installer(L"C:\\t\\Tirvo_win.exe");
    ASSERT_TRUE(installer.AddSwitchValue(L"updateDIR", L"C:\\Users\\a\\Tirvo浏览器"));
    ASSERT_TRUE(installer.AddSwitchValue(L"lang", L"zh-CN"));
    ASSERT_TRUE(installer.AddSwitch(L"silentInstall"));
    // A value with characters outside ASCII reads back unchanged.
    EXPECT_EQ(installer.GetSwitchValue(L"updateDIR"), L"C:\\Users\\a\\Tirvo浏览器");
    EXPECT_EQ(installer.GetSwitchValue(L"lang"), L"zh-CN");
    // "update" is found because it is a substring of "-updateDIR".
    EXPECT_TRUE(installer.HasSwitch(L"update"));
}

TEST(CommandLineSwitches, RefusesAppendsPastTheBufferAndKeepsTheLine) {
    const size_t max = CommandLineSwitches::kMaxLength;
    // The line starts 10 characters short of the limit, and " -abcdefgh" is exactly 10 characters
    // long.
    std::wstring program(max - 10, L'p');
    CommandLineSwitches line(program.c_str());
    ASSERT_FALSE(line.WasTruncated());

    EXPECT_TRUE(line.AddSwitch(L"abcdefgh"));  // " -abcdefgh": exactly full
    EXPECT_EQ(line.GetLength(), max);
    const std::wstring full = line.GetText();

    EXPECT_FALSE(line.AddSwitch(L"x"));
    // AppendText adds a blank even for empty text, so it needs one free character and is refused.
    EXPECT_FALSE(line.AppendText(L""));  // even the blank does not fit
    EXPECT_FALSE(line.AddSwitchValue(L"a", L"b"));
    // None of the refused calls changed the text.
    EXPECT_EQ(std::wstring(line.GetText()), full);

    // A valued switch goes in whole or not at all.
    CommandLineSwitches near(std::wstring(max - 7, L'p').c_str());
    // " -lang=\"zh\"" takes 11 characters but only 7 are free. The call is refused without writing
    // part of the switch, so the length and HasSwitch are unchanged.
    EXPECT_FALSE(near.AddSwitchValue(L"lang", L"zh"));  // needs 11
    EXPECT_EQ(near.GetLength(), max - 7);
    EXPECT_FALSE(near.HasSwitch(L"lang"));
    // " -l=\"z\"" is 1+1+1+1+1+1+1 = 7 characters, which fills the line exactly.
    EXPECT_TRUE(near.AddSwitchValue(L"l", L"z"));       // needs exactly 7
    EXPECT_EQ(near.GetLength(), max);
}

TEST(CommandLineSwitches, CutsAnOverlongTextAndSaysSo) {
    // The constructor keeps only kMaxLength characters and sets WasTruncated. The full line then
    // refuses any further switch.
    std::wstring text(CommandLineSwitches::kMaxLength + 50, L'a');
    CommandLineSwitches line(text.c_str());
    EXPECT_TRUE(line.WasTruncated());
    EXPECT_EQ(line.GetLength(), CommandLineSwitches::kMaxLength);
    EXPECT_FALSE(line.AddSwitch(L"x"));

    // A null text gives an empty line in which no switch is found.
    CommandLineSwitches none(nullptr);
    EXPECT_STREQ(none.GetText(), L"");
    EXPECT_FALSE(none.HasSwitch(L"silent"));
}
