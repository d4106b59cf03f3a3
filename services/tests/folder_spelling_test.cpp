// One spelling of a folder: every way a folder reaches the programs names
// the same folder in the same text, so that comparisons with running
// programs, restart marks and the uninstall entry find it.
#include "folder_spelling.h"

#include <gtest/gtest.h>

#include <string>

#include "helpers/test_support.h"

namespace {

TEST(FolderSpelling, EverySpellingOfAFolderIsWrittenOneWay) {
    struct Case { const wchar_t* given; const wchar_t* spelled; } cases[] = {
        {L"C:\\ProgramData\\Tirvo浏览器", L"C:\\ProgramData\\Tirvo浏览器"},
        {L"C:/ProgramData/Tirvo浏览器", L"C:\\ProgramData\\Tirvo浏览器"},
        {L"C:/ProgramData/", L"C:\\ProgramData"},
        {L"  C:\\ProgramData\\Tirvo浏览器\t ", L"C:\\ProgramData\\Tirvo浏览器"},
        {L"C:\\ProgramData\\Tirvo浏览器\\", L"C:\\ProgramData\\Tirvo浏览器"},
        {L"C:\\ProgramData\\Tirvo浏览器\\\\\\", L"C:\\ProgramData\\Tirvo浏览器"},
        {L"C:\\\\ProgramData//\\Tirvo浏览器", L"C:\\ProgramData\\Tirvo浏览器"},
        {L"\\\\?\\C:\\ProgramData\\Tirvo浏览器", L"C:\\ProgramData\\Tirvo浏览器"},
        {L"\\\\?\\UNC\\server\\share\\Tirvo浏览器", L"\\\\server\\share\\Tirvo浏览器"},
        {L"\\\\?\\unc\\server\\share", L"\\\\server\\share"},
        {L"\\\\server\\\\share\\", L"\\\\server\\share"},
        {L"//server/share/x/", L"\\\\server\\share\\x"},
        // A drive's root keeps the separator that makes it the root.
        {L"C:\\", L"C:\\"},
        {L"C:\\\\", L"C:\\"},
        {L"C:/", L"C:\\"},
        {L"\\\\?\\C:\\", L"C:\\"},
        {L"Tirvo浏览器\\", L"Tirvo浏览器"},  // relative stays relative
    };
    for (const Case& c : cases) {
        PathBuffer out;
        ASSERT_TRUE(NormaliseFolder(c.given, out)) << e2e::Utf8Of(c.given);
        EXPECT_STREQ(c.spelled, out.c_str()) << e2e::Utf8Of(c.given);
        // Written once is written for good.
        PathBuffer again;
        ASSERT_TRUE(NormaliseFolder(out.c_str(), again));
        EXPECT_STREQ(out.c_str(), again.c_str());
    }
}

TEST(FolderSpelling, NoFolderGivesNoSpelling) {
    PathBuffer out;
    ASSERT_TRUE(out.assign(L"kept"));
    for (const wchar_t* given : {L"", L"  \t", L"\\", L"/", L"\\\\", L"\\\\?\\"}) {
        EXPECT_FALSE(NormaliseFolder(given, out)) << e2e::Utf8Of(given);
    }
    EXPECT_FALSE(NormaliseFolder(nullptr, out));
    EXPECT_FALSE(NormaliseFolder((L"C:\\" + std::wstring(300, L'x')).c_str(), out));
    EXPECT_STREQ(L"kept", out.c_str());
}

TEST(FolderSpelling, LastPartComparesAsTheFileSystemDoes) {
    struct Case { const wchar_t* folder; bool is; } cases[] = {
        {L"C:\\ProgramData\\Tirvo浏览器", true},
        {L"C:\\ProgramData\\tirvo浏览器\\", true},
        {L"C:/ProgramData/TIRVO浏览器/", true},
        {L"Tirvo浏览器", true},
        {L"C:\\Tirvo浏览器\\Documents", false},
        {L"C:\\users\\Public\\Tirvo浏览器 notes", false},
        {L"C:\\users\\Public\\My Tirvo浏览器", false},
        {L"C:\\Tirvo浏览器.earlier", false},
        {L"C:\\", false},
        {L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.is, LastPartIs(c.folder, L"Tirvo浏览器")) << e2e::Utf8Of(c.folder);
    EXPECT_FALSE(LastPartIs(L"C:\\x", L""));
    EXPECT_FALSE(LastPartIs(nullptr, L"x"));
}

}  // namespace
