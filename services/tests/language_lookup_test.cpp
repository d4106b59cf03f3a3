// Finding a language row by what another program or the system gives.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "e2e.h"
#include "language_lookup.h"

namespace {

const unsigned short kChineseSystem = 0x0804;
const unsigned short kEnglishSystem = 0x0409;

TEST(FindLanguageEntry, MatchesCodesNamesAndHostsExactly) {
    struct Case {
        const wchar_t* text;
        int chineseSystemRow;  // the row on a Chinese system
        int otherSystemRow;    // the row elsewhere (differs only for fallbacks)
    } cases[] = {
        {L"zh_CN", 0, 0},
        {L"中文简体", 0, 0},
        {L"zh-CN", 0, 0},
        {L"zh.tirvo-browser.com", 0, 0},
        {L"zh_TW", 1, 1},
        {L"中文繁体", 1, 1},
        {L"en_US", 2, 2},
        {L"en-GB", 2, 2},
        {L"英语", 2, 2},
        {L"ja", 3, 3},
        {L"pt_PT", 13, 13},
        {L"pt-BR", 13, 13},
        {L"斯瓦希里语", 17, 17},
        {L"nl", 19, 19},
        {L"nl.tirvo-browser.com", 19, 19},
        // No match: case counts, the whole text counts, empty matches nothing.
        {L"ZH_CN", 0, 2},
        {L"zh_cn", 0, 2},
        {L"en-US", 0, 2},
        {L"zh_CN ", 0, 2},
        {L"zh", 0, 2},
        {L"", 0, 2},
        {nullptr, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? e2e::Utf8Of(c.text) : std::string("(null)"));
        const LanguageRecord* chinese = FindLanguageEntryFor(c.text, kChineseSystem);
        const LanguageRecord* other = FindLanguageEntryFor(c.text, kEnglishSystem);
        ASSERT_NE(nullptr, chinese);
        ASSERT_NE(nullptr, other);
        EXPECT_EQ(c.chineseSystemRow, chinese->id);
        EXPECT_EQ(c.otherSystemRow, other->id);
    }
}

// Names, titles and shortcut names are never compared.
TEST(FindLanguageEntry, OnlyTheFourLookupColumnsCount) {
    for (const wchar_t* text : {L"Tirvo browser.lnk", L"uninstall_cn.xml", L"Tirvo浏览器", L"卸载成功"}) {
        SCOPED_TRACE(e2e::Utf8Of(text));
        EXPECT_EQ(2, FindLanguageEntryFor(text, kEnglishSystem)->id);
    }
}

// The test prefix runs with the Chinese system language (code page 936).
TEST(FindLanguageEntry, FallsBackByTheSystemLanguage) {
    int expected = GetSystemDefaultLangID() == kChineseSystem ? 0 : 2;
    EXPECT_EQ(expected, FindLanguageEntry(L"xx_XX")->id);
    EXPECT_EQ(expected, FindLanguageEntry(nullptr)->id);
    EXPECT_EQ(2, FindLanguageEntry(L"en_US")->id);
}

}  // namespace
