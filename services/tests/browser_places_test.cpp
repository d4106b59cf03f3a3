// The browser's places: which folder is an install of ours (only there does
// a removal delete or end anything), where an install goes for a chosen
// folder, and which folder the uninstall entry names.
#include "browser_places.h"
#include "our_install.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "helpers/test_support.h"
#include "owner_trust.h"

namespace {

using testsupport::ScratchFolder;

// The browser's folder name. It is compared with BrowserFolderName and names every install the
// cases build.
const wchar_t kName[] = L"Tirvo浏览器";

// Creates folder and any missing parents and ignores the result, because MakeInstallIn calls this
// again for a folder that already exists. When file is given, it is written with one byte.
void MakeFolderWith(const std::wstring& folder, const wchar_t* file) {
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (file) {
        // A fatal assertion here ends only this helper, not the calling test.
        ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\" + file, "x"));
    }
}

// Every program an install puts at the top of its folder.
void MakeInstallIn(const std::wstring& folder) {
    // One call per name in kInstallPrograms, so the set follows whatever that list holds.
    for (const wchar_t* program : kInstallPrograms) MakeFolderWith(folder, program);
}

TEST(BrowserPlaces, TheFolderNameIsTheInstallersOwn) {
    EXPECT_STREQ(kName, BrowserFolderName());
    // The name must equal the folder-name column of the Chinese language record, so the
    // installer's folder and the places agree.
    EXPECT_STREQ(GetLanguageRecord(g_langId_zh_CN)->Column(kColFolderName), BrowserFolderName());
}

TEST(BrowserPlaces, AnInstallOfOursEndsInTheBrowsersNameAndHoldsItsPrograms) {
    ScratchFolder scratch(L"places_ours");
    const std::wstring ours = scratch / kName;
    // The only case built with exactly the name, the whole program set and nothing else odd about
    // it.
    MakeInstallIn(ours);
    MakeInstallIn(scratch / L"lower\\tirvo浏览器");
    // A user's folder that only carries the name, with programs of those names.
    MakeInstallIn(scratch / L"Tirvo浏览器 notes");
    // A complete set one level inside the install must not count: only the named folder itself is
    // an install.
    MakeInstallIn(ours + L"\\sub");
    MakeFolderWith(scratch / L"empty\\Tirvo浏览器", L"notes.txt");
    // A suffix after a dot makes a different name, even though all the programs are there.
    MakeInstallIn(scratch / L"Tirvo浏览器.earlier");
    // The user's own uninstaller beside their documents; each of our
    // programs but one; the one left out as a folder.
    const std::wstring users = scratch / L"users\\Tirvo浏览器";
    MakeFolderWith(users, L"uninstall.exe");
    MakeFolderWith(users, L"thesis.docx");
    MakeFolderWith(users + L"\\photos", L"a.jpg");
    // One folder per program, each missing exactly that program, which shows that every member of
    // kInstallPrograms is required.
    std::vector<std::wstring> partial;
    for (const wchar_t* missing : kInstallPrograms) {
        const std::wstring folder = scratch / (L"no " + std::wstring(missing)) + L"\\" + kName;
        MakeInstallIn(folder);
        ASSERT_TRUE(DeleteFileW((folder + L"\\" + missing).c_str()));
        partial.push_back(folder);
    }
    const std::wstring asFolder = scratch / L"as folder\\Tirvo浏览器";
    MakeInstallIn(asFolder);
    // setup.exe is replaced by a folder of that name, so a matching name alone is not taken as the
    // program.
    ASSERT_TRUE(DeleteFileW((asFolder + L"\\setup.exe").c_str()));
    ASSERT_TRUE(CreateDirectoryW((asFolder + L"\\setup.exe").c_str(), nullptr));
    // A standard user may make the whole set where a machine-wide install goes.
    const std::wstring usersProgram = scratch / L"users program\\Tirvo浏览器";
    MakeInstallIn(usersProgram);
    // A single program owned by a standard user is enough for the folder to be refused in a
    // machine-wide run.
    ASSERT_TRUE(e2e::OwnAsStandardUser(usersProgram + L"\\setup.exe"));
    const std::wstring usersSet = scratch / L"users set\\Tirvo浏览器";
    MakeInstallIn(usersSet);
    ASSERT_TRUE(e2e::OwnAsStandardUser(usersSet));
    // A removal would delete it, and the setup program beside it would run.
    const std::wstring usersDeep = scratch / L"users deep\\Tirvo浏览器";
    MakeInstallIn(usersDeep);
    // SHCreateDirectoryExW returns zero when it has made the nested folders.
    ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, (usersDeep + L"\\locales\\x\\y").c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteFileBytes(usersDeep + L"\\locales\\x\\y\\evil.dll", "MZ"));
    // Only the deepest file belongs to a standard user, so ownership must be checked through the
    // whole tree.
    ASSERT_TRUE(e2e::OwnAsStandardUser(usersDeep + L"\\locales\\x\\y\\evil.dll"));
    // Whoever owns a folder above can put their own install in its place.
    const std::wstring usersAbove = scratch / L"users above\\Tirvo浏览器";
    MakeInstallIn(usersAbove);
    // The standard user owns the parent folder, not anything inside the install, and the install
    // is still refused.
    ASSERT_TRUE(e2e::OwnItemAsStandardUser(scratch / L"users above"));
    std::wstring slashes = ours;
    // Every backslash becomes a forward slash, and the folder must still be recognised.
    std::replace(slashes.begin(), slashes.end(), L'\\', L'/');
    wchar_t shortName[MAX_PATH] = {};
    // The short 8.3 spelling of the same folder, which must be recognised as the same install.
    ASSERT_NE(0u, GetShortPathNameW(ours.c_str(), shortName, MAX_PATH));
    // Spellings that open the install folder itself are expected to be true. A folder inside it,
    // beside it or reached by stepping out of it is false, as is a relative, missing or empty
    // path, or one a standard user can change.
    struct Case { const char* what; std::wstring folder; bool ours; } cases[] = {
        {"the install", ours, true},
        {"another letter case", scratch / L"lower\\tirvo浏览器", true},
        {"forward slashes", slashes, true},
        {"the long-path prefix", L"\\\\?\\" + ours, true},
        {"a trailing backslash and blanks", L" " + ours + L"\\ ", true},
        {"a name that only begins with it", scratch / L"Tirvo浏览器 notes", false},
        {"a folder inside the install", ours + L"\\sub", false},
        {"no program of ours", scratch / L"empty\\Tirvo浏览器", false},
        {"the kept install beside it", scratch / L"Tirvo浏览器.earlier", false},
        {"a step into it and out again", ours + L"\\sub\\..", true},
        {"a trailing dot and blank", ours + L". ", true},
        {"its short name", shortName, true},
        {"a step out of it", ours + L"\\..", false},
        {"drive-relative", L"C:" + ours.substr(3), false},
        {"relative", kName, false},
        {"missing", scratch / L"missing\\Tirvo浏览器", false},
        {"nothing", L"", false},
        {"the user's uninstall.exe beside their documents", users, false},
        {"a program's name as a folder", asFolder, false},
        {"one program a standard user's", usersProgram, false},
        {"the folder and the programs a standard user's", usersSet, false},
        {"a standard user's file deep inside", usersDeep, false},
        {"a standard user's folder above", usersAbove, false},
    };
    // The what text is streamed into the failure message, so a failing case names itself.
    for (const Case& c : cases) EXPECT_EQ(c.ours, IsOurInstallFolder(c.folder.c_str())) << c.what;
    for (const std::wstring& folder : partial) EXPECT_FALSE(IsOurInstallFolder(folder.c_str())) << e2e::Utf8Of(folder);
    // A null folder must give false.
    EXPECT_FALSE(IsOurInstallFolder(nullptr));
    // A per-user run's folder is its user's own anyway.
    SetMachineWideRun(false);
    EXPECT_TRUE(IsOurInstallFolder(usersSet.c_str()));
    SetMachineWideRun(true);
}

TEST(BrowserPlaces, AChosenFolderGetsTheBrowsersFolderInIt) {
    // The name is appended unless the last part already is the name in any letter case. Slashes
    // and doubled separators are normalised, and existing folders take their spelling on disk, as
    // the last case shows.
    struct Case { const wchar_t* chosen; const wchar_t* folder; } cases[] = {
        {L"C:\\users\\Public\\Documents", L"C:\\users\\Public\\Documents\\Tirvo浏览器"},
        {L"C:\\users\\Public\\Documents\\", L"C:\\users\\Public\\Documents\\Tirvo浏览器"},
        {L"D:\\", L"D:\\Tirvo浏览器"},
        {L"D:/Apps//Tirvo浏览器/", L"D:\\Apps\\Tirvo浏览器"},
        {L"D:\\Apps\\tirvo浏览器", L"D:\\Apps\\tirvo浏览器"},
        {L"D:\\Tirvo浏览器 notes", L"D:\\Tirvo浏览器 notes\\Tirvo浏览器"},
        // The folder the system opens: a trailing dot names the browser's
        // folder itself, and a step is taken.
        {L"D:\\Apps\\Tirvo浏览器.", L"D:\\Apps\\Tirvo浏览器"},
        {L"D:\\Apps\\x\\..\\", L"D:\\Apps\\Tirvo浏览器"},
        {L"C:\\USERS\\public\\documents", L"C:\\users\\Public\\Documents\\Tirvo浏览器"},
    };
    for (const Case& c : cases) {
        PathBuffer out;
        ASSERT_TRUE(BrowserFolderIn(c.chosen, out)) << e2e::Utf8Of(c.chosen);
        EXPECT_STREQ(c.folder, out.c_str()) << e2e::Utf8Of(c.chosen);
    }
    PathBuffer out;
    // A blank, a drive-relative folder and a 253-character folder that is too long once the name
    // is added all give false.
    EXPECT_FALSE(BrowserFolderIn(L" ", out));
    EXPECT_FALSE(BrowserFolderIn(L"C:rel", out));
    EXPECT_FALSE(BrowserFolderIn((L"C:\\" + std::wstring(250, L'x')).c_str(), out));
}

TEST(BrowserPlaces, TheEntrysFolderInOneSpelling) {
    // A scratch key under HKEY_CURRENT_USER, so no administrator right is needed and no real
    // uninstall entry is touched.
    const wchar_t kTestEntry[] = L"SOFTWARE\\Tirvo_places_test_entry";
    // Quotes, the long-path prefix, mixed or doubled separators, a step out, lower case and a
    // trailing dot all come out in one spelling. A bare program name, a drive-relative path or an
    // empty command gives kUnreadable.
    struct Case { const wchar_t* command; EntryFolder result; const wchar_t* folder; } cases[] = {
        {L"C:\\ProgramData\\Tirvo浏览器\\Tirvo_Desktop.exe --uninstall", EntryFolder::kNamed,
         L"C:\\ProgramData\\Tirvo浏览器"},
        {L"C:/ProgramData/Tirvo浏览器\\Tirvo_Desktop.exe --uninstall", EntryFolder::kNamed,
         L"C:\\ProgramData\\Tirvo浏览器"},
        {L"\"\\\\?\\C:\\ProgramData\\\\Tirvo浏览器\\Tirvo_Desktop.exe\" --uninstall", EntryFolder::kNamed,
         L"C:\\ProgramData\\Tirvo浏览器"},
        {L"C:\\ProgramData\\x\\..\\Tirvo浏览器\\Tirvo_Desktop.exe --uninstall", EntryFolder::kNamed,
         L"C:\\ProgramData\\Tirvo浏览器"},
        {L"c:\\programdata\\Tirvo浏览器.\\Tirvo_Desktop.exe --uninstall", EntryFolder::kNamed,
         L"C:\\ProgramData\\Tirvo浏览器"},
        {L"Tirvo_Desktop.exe --uninstall", EntryFolder::kUnreadable, L""},
        {L"C:Tirvo浏览器\\Tirvo_Desktop.exe --uninstall", EntryFolder::kUnreadable, L""},
        {L"", EntryFolder::kUnreadable, L""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kTestEntry, L"UninstallString", c.command));
        PathBuffer folder;
        EXPECT_EQ(c.result, FolderOfUninstallEntry(folder, HKEY_CURRENT_USER, kTestEntry)) << e2e::Utf8Of(c.command);
        // The folder is compared only in kNamed cases, and its content is not checked for the
        // others.
        if (c.result == EntryFolder::kNamed) {
            EXPECT_STREQ(c.folder, folder.c_str()) << e2e::Utf8Of(c.command);
        }
    }
    // With the key deleted, the same call must report kNoEntry, which is a different answer from
    // an entry it cannot read.
    ASSERT_TRUE(e2e::DeleteRegTree(HKEY_CURRENT_USER, kTestEntry));
    PathBuffer folder;
    EXPECT_EQ(EntryFolder::kNoEntry, FolderOfUninstallEntry(folder, HKEY_CURRENT_USER, kTestEntry));
}

}  // namespace
