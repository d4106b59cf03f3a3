// One spelling of a folder: every way a folder reaches the programs names
// the same folder in the same text, so that comparisons with running
// programs, restart marks and the uninstall entry find it.
#include "folder_spelling.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "helpers/test_support.h"

namespace {

using testsupport::ScratchFolder;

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
        // The drive letter as the system shows it.
        {L"c:\\ProgramData", L"C:\\ProgramData"},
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

// The folder Windows opens for the text: steps resolved, each part without
// the trailing dots and blanks the system drops, short 8.3 parts and the
// letter case of what exists as it is on the disk. Written otherwise, an
// install's entry, its restart marks and its removal would each see another
// folder.
TEST(FolderSpelling, AFolderIsWrittenAsTheFolderWindowsOpens) {
    ScratchFolder scratch(L"spelling_resolved");
    const std::wstring existing = scratch / L"A Long Folder Name\\Ärger";
    ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, existing.c_str(), nullptr));
    wchar_t shortName[MAX_PATH] = {};
    ASSERT_NE(0u, GetShortPathNameW(existing.c_str(), shortName, MAX_PATH));
    ASSERT_NE(existing, std::wstring(shortName));
    std::wstring shouted = scratch / L"A LONG FOLDER NAME\\äRGER";
    struct Case { const char* what; std::wstring given; std::wstring spelled; } cases[] = {
        {"a \"..\" step", L"C:\\t\\x\\..\\Tirvo浏览器", L"C:\\t\\Tirvo浏览器"},
        {"\"..\" steps above the root", L"C:\\..\\..\\t", L"C:\\t"},
        {"\"..\" last", L"C:\\t\\Tirvo浏览器\\..", L"C:\\t"},
        {"\".\" steps", L"C:\\.\\t\\.\\Tirvo浏览器\\.", L"C:\\t\\Tirvo浏览器"},
        {"trailing dots", L"C:\\t.\\Tirvo浏览器..", L"C:\\t\\Tirvo浏览器"},
        {"trailing blanks", L"C:\\t \\Tirvo浏览器 \\", L"C:\\t\\Tirvo浏览器"},
        {"trailing dots and blanks mixed", L"C:\\t. .\\Tirvo浏览器 . ", L"C:\\t\\Tirvo浏览器"},
        {"leading blanks of an inner part stay", L"C:\\t\\ x", L"C:\\t\\ x"},
        {"a network share's steps", L"\\\\server\\share\\x\\..\\y.", L"\\\\server\\share\\y"},
        {"a network share's root", L"\\\\server\\share\\..", L"\\\\server\\share"},
        {"the letter case of an existing folder", shouted, existing},
        {"the letter case of an existing folder's parent", shouted + L"\\Tirvo浏览器",
         existing + L"\\Tirvo浏览器"},
        {"a short 8.3 name", shortName, existing},
        {"a short 8.3 name below a missing folder", std::wstring(shortName) + L"\\x\\Tirvo浏览器",
         existing + L"\\x\\Tirvo浏览器"},
        {"a short 8.3 name with steps", std::wstring(shortName) + L"\\..\\.\\ärger\\", existing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PathBuffer out;
        ASSERT_TRUE(NormaliseFolder(c.given.c_str(), out)) << e2e::Utf8Of(c.given);
        EXPECT_EQ(e2e::Utf8Of(c.spelled), e2e::Utf8Of(out.c_str()));
        PathBuffer again;
        ASSERT_TRUE(NormaliseFolder(out.c_str(), again));
        EXPECT_STREQ(out.c_str(), again.c_str());
    }
}

// One comparison for every place that asks whether two folders are one: the
// file system folds the case of every letter, not only of ASCII ones, and a
// lock or any other name made from a folder folds alike.
TEST(FolderSpelling, FoldersCompareAsTheFileSystemDoes) {
    struct Case { const wchar_t* a; const wchar_t* b; bool same; } cases[] = {
        {L"C:\\Ärger\\Tirvo浏览器", L"c:\\ärger\\tirvo浏览器", true},
        {L"C:\\ProgramData\\Tirvo浏览器", L"c:\\PROGRAMDATA\\tirvo浏览器", true},
        {L"C:\\ΣΟΦΊΑ", L"C:\\σοφία", true},
        {L"C:\\Ärger", L"C:\\Arger", false},
        {L"C:\\Tirvo", L"C:\\Tirvo浏览器", false},
        {L"C:\\x", L"C:\\x\\y", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(e2e::Utf8Of(c.a) + " / " + e2e::Utf8Of(c.b));
        EXPECT_EQ(c.same, SameFolder(c.a, c.b));
        EXPECT_EQ(c.same, SameFolder(c.b, c.a));
        EXPECT_EQ(c.same, FolderKey(c.a) == FolderKey(c.b));
    }
    EXPECT_FALSE(SameFolder(nullptr, L"C:\\x"));
    // However a folder is spelled, it has one key.
    for (const wchar_t* spelling : {L"c:\\ärger\\TIRVO浏览器", L"C:\\Ärger\\x\\..\\Tirvo浏览器.", L"C:/ärger/./Tirvo浏览器 /"})
        EXPECT_EQ(FolderKey(L"C:\\Ärger\\Tirvo浏览器"), FolderKey(spelling)) << e2e::Utf8Of(spelling);
    EXPECT_TRUE(FolderKey(L"C:rel").empty());

    struct Inside { const wchar_t* path; const wchar_t* folder; bool inside; } inside[] = {
        {L"C:\\Ärger\\Tirvo浏览器\\Tirvo_Browser.exe", L"c:\\ärger\\tirvo浏览器", true},
        {L"C:\\Ärger\\Tirvo浏览器", L"c:\\ärger\\tirvo浏览器", true},
        {L"C:\\x\\y", L"C:\\", true},
        {L"C:\\Ärger\\Tirvo浏览器.earlier\\x", L"C:\\Ärger\\Tirvo浏览器", false},
        {L"C:\\Ärger", L"C:\\Ärger\\Tirvo浏览器", false},
    };
    for (const Inside& c : inside)
        EXPECT_EQ(c.inside, IsFolderOrInside(c.path, c.folder)) << e2e::Utf8Of(c.path) << " in " << e2e::Utf8Of(c.folder);
}

TEST(FolderSpelling, NoFolderGivesNoSpelling) {
    PathBuffer out;
    ASSERT_TRUE(out.assign(L"kept"));
    // Relative and drive-relative values would name a folder below whatever
    // the current folder is; a server without a share, a device or a name
    // the file system cannot hold names no folder.
    for (const wchar_t* given :
         {L"", L"  \t", L"\\", L"/", L"\\\\", L"\\\\?\\", L"Tirvo浏览器", L"Tirvo浏览器\\", L".", L"..", L"C:", L"C:rel",
          L"C:rel\\Tirvo浏览器", L"C:.", L"\\x", L"\\x\\..", L"/x", L"\\\\server", L"\\\\server\\", L"\\\\.\\C:\\x",
          L"\\\\?\\GLOBALROOT\\x", L"1:\\x", L"C:\\a*b", L"C:\\a?b", L"C:\\a\"b", L"C:\\a<b", L"C:\\a|b",
          L"C:\\x:stream", L"C:\\x\\...\\y", L"C:\\x\\ \\y", L"C:\\x\ty"}) {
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
        {L"C:\\ProgramData\\Tirvo浏览器.", true},
        {L"C:\\ProgramData\\Tirvo浏览器\\locales\\..", true},
        {L"C:\\ProgramData\\Tirvo浏览器\\..", false},
        {L"Tirvo浏览器", false},  // relative: no folder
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
