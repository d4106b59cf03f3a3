/*
 * Tests FixedWString<N>, a wide string kept in a fixed array of N characters including the
 * terminator. Its assign, append and appendPath refuse text that will not fit instead of cutting
 * it, and they keep the old content when they refuse. PathBuffer is the path-sized form used for
 * joining a folder and a name.
 */
#include "fixed_string.h"
#include <gtest/gtest.h>
#include <string>

TEST(FixedWString, AssignAndAppendRefuseOverflowAndKeepContent) {
    FixedWString<8> s;  // seven characters
    EXPECT_TRUE(s.assign(L"abcdefg"));
    EXPECT_FALSE(s.append(L"h"));
    EXPECT_STREQ(s.c_str(), L"abcdefg");
    // The refused assign keeps the old seven characters.
    EXPECT_FALSE(s.assign(L"abcdefgh"));
    EXPECT_STREQ(s.c_str(), L"abcdefg");
    EXPECT_TRUE(s.assign(L"ab"));
    EXPECT_TRUE(s.append(L"cdefg"));
    EXPECT_EQ(s.size(), 7u);
}

TEST(FixedWString, AppendPathAddsOneSeparatorOnly) {
    struct Case { const wchar_t* dir; const wchar_t* part; const wchar_t* want; };
    // An empty folder adds no separator. An empty part still adds one, which leaves a trailing
    // backslash.
    const Case cases[] = {
        {L"C:\\a", L"b.txt", L"C:\\a\\b.txt"},
        {L"C:\\a\\", L"b.txt", L"C:\\a\\b.txt"},
        {L"", L"b.txt", L"b.txt"},
        {L"C:\\a", L"", L"C:\\a\\"},
    };
    for (const Case& c : cases) {
        PathBuffer p(c.dir);
        ASSERT_TRUE(p.appendPath(c.part));
        EXPECT_STREQ(p.c_str(), c.want) << c.dir << L" + " << c.part;
    }
}

TEST(FixedWString, PathJoinAtTheLimit) {
    std::wstring dir(250, L'd');
    std::wstring name(8, L'n');  // 250 + 1 + 8 = 259: fits exactly
    PathBuffer p(dir.c_str());
    ASSERT_TRUE(p.appendPath(name.c_str()));
    EXPECT_EQ(p.size(), 259u);
    PathBuffer q(dir.c_str());
    // The 260th character does not fit, so the join is refused.
    EXPECT_FALSE(q.appendPath((name + L"x").c_str()));
    EXPECT_EQ(std::wstring(q.c_str()), dir) << "a refused join leaves the folder untouched";
}
