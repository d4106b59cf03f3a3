// Finding the install folder: the stored uninstall command of an earlier
// install, a network installer's folder, and the argument part of the
// program's own command line.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

#include "e2e.h"
#include "install_folder.h"
#include "product_identity.h"

namespace {

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; *p; ++p) out += *p < 0x80 ? char(*p) : '?';
    return out;
}

TEST(InstallFolder, EarlierFolderComesFromTheStoredUninstallCommand) {
    struct Case { const wchar_t* value; const wchar_t* suffix; const wchar_t* folder; } cases[] = {
        {L"C:\\ProgramData\\Tirvo浏览器\\Tirvo_Desktop.exe --uninstall", kBrowserEntrySuffix,
         L"C:\\ProgramData\\Tirvo浏览器"},
        // A "-" in a folder name is not where the switches begin.
        {L"C:\\users\\jean-pierre\\Application Data\\Tirvo浏览器\\Tirvo_Desktop.exe --uninstall", kBrowserEntrySuffix,
         L"C:\\users\\jean-pierre\\Application Data\\Tirvo浏览器"},
        {L"D:\\a-b\\c--uninstall-d\\Tirvo浏览器\\Tirvo_Desktop.exe --uninstall", kBrowserEntrySuffix,
         L"D:\\a-b\\c--uninstall-d\\Tirvo浏览器"},
        {L"C:\\ProgramData\\tirvo浏览器\\TIRVO_DESKTOP.EXE --uninstall", kBrowserEntrySuffix, L"C:\\ProgramData\\Tirvo浏览器"},
        {L"C:\\P\\Tirvo\\desktop\\Tirvo_Desktop.exe --uninstall", kDesktopEntrySuffix, L"C:\\P\\Tirvo浏览器"},
        {L"C:\\Tirvo浏览器\\Tirvo_Desktop.exe --uninstall", kBrowserEntrySuffix, L"C:\\Tirvo浏览器"},
        // The folder the system opens for the stored text.
        {L"C:\\ProgramData\\x\\..\\Tirvo浏览器\\Tirvo_Desktop.exe --uninstall", kBrowserEntrySuffix,
         L"C:\\ProgramData\\Tirvo浏览器"},
        {L"C:\\x\\..\\Tirvo浏览器.\\Tirvo_Desktop.exe --uninstall", kBrowserEntrySuffix, L"C:\\Tirvo浏览器"},
        {L"c:\\programdata\\Tirvo\\desktop\\Tirvo_Desktop.exe --uninstall", kDesktopEntrySuffix,
         L"C:\\ProgramData\\Tirvo浏览器"},
    };
    for (const Case& c : cases) {
        PathBuffer out;
        EXPECT_TRUE(InstallFolderFromUninstallString(c.value, c.suffix, L"Tirvo浏览器", out)) << Narrow(c.value);
        EXPECT_STREQ(c.folder, out.c_str()) << Narrow(c.value);
    }
}

TEST(InstallFolder, CommandsOfAnotherFormGiveNoFolder) {
    const wchar_t* values[] = {
        L"",
        L"--uninstall",
        L"\\Tirvo浏览器\\Tirvo_Desktop.exe --uninstall",         // no base folder before the suffix
        L"C:\\Elsewhere\\Tirvo_Desktop.exe --uninstall",        // another folder name
        L"C:\\X\\Tirvo浏览器\\uninstall.exe --uninstall",        // another program
        L"C:Tirvo浏览器\\Tirvo_Desktop.exe --uninstall",           // drive-relative
        L"C:x\\Tirvo浏览器\\Tirvo_Desktop.exe --uninstall",
    };
    for (const wchar_t* value : values) {
        PathBuffer out;
        EXPECT_FALSE(InstallFolderFromUninstallString(value, kBrowserEntrySuffix, L"Tirvo浏览器", out))
            << Narrow(value);
    }
}

// Update mode reads the four uninstall entries in order. Each row stores one
// form of command in one place; the places before it hold an entry that
// gives no folder (it must not end the search) and the places after it the
// entry of another install (found only when the row's own gives no folder).
TEST(InstallFolder, EarlierFolderSearchReadsEveryFormAndPassesOnEntriesWithoutAFolder) {
    struct Place { HKEY root; const wchar_t* key; const wchar_t* suffix; } places[] = {
        {HKEY_LOCAL_MACHINE, kDesktopUninstallKey, kDesktopEntrySuffix},
        {HKEY_CURRENT_USER, kDesktopUninstallKey, kDesktopEntrySuffix},
        {HKEY_CURRENT_USER, kBrowserUninstallKey, kBrowserEntrySuffix},
        {HKEY_LOCAL_MACHINE, kBrowserUninstallKey, kBrowserEntrySuffix},
    };
    auto clear = [&] {
        for (const Place& place : places) e2e::DeleteRegTree(place.root, place.key);
    };
    struct Form { const char* name; std::wstring (*command)(const std::wstring& program); bool found; } forms[] = {
        {"unquoted", [](const std::wstring& p) { return p + L" --uninstall"; }, true},
        {"quoted", [](const std::wstring& p) { return L"\"" + p + L"\" --uninstall"; }, true},
        {"quoted, no switch", [](const std::wstring& p) { return L"\"" + p + L"\""; }, true},
        {"other case",
         [](const std::wstring& p) {
             std::wstring upper = p;
             CharUpperBuffW(&upper[0], DWORD(upper.size()));
             return upper + L" --UNINSTALL";
         },
         true},
        {"trailing blanks", [](const std::wstring& p) { return p + L" --uninstall  "; }, true},
        {"quoted, blanks", [](const std::wstring& p) { return L"  \"" + p + L"  \" --uninstall  "; }, true},
        {"too short", [](const std::wstring& p) { return p.substr(std::wstring(L"C:\\P").size()) + L" --uninstall"; },
         false},
        {"unclosed quote", [](const std::wstring& p) { return L"\"" + p + L" --uninstall"; }, false},
        {"another program", [](const std::wstring&) { return std::wstring(L"C:\\P\\uninstall.exe --uninstall"); },
         false},
    };
    for (size_t at = 0; at < 4; ++at) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(form.name) + " in place " + std::to_string(at + 1));
            clear();
            for (size_t i = 0; i < 4; ++i) {
                std::wstring value;
                if (i < at) value = L"C:\\stale\\uninstall.exe";
                if (i == at) value = form.command(std::wstring(L"C:\\P") + places[i].suffix);
                if (i > at) value = std::wstring(L"D:\\later") + places[i].suffix + L" --uninstall";
                ASSERT_TRUE(e2e::WriteRegString(places[i].root, places[i].key, L"UninstallString", value));
            }
            PathBuffer out;
            bool found = FindEarlierInstallFolder(L"Tirvo浏览器", out);
            if (form.found) {
                EXPECT_TRUE(found);
                EXPECT_STREQ(L"C:\\P\\Tirvo浏览器", out.c_str());
            } else if (at < 3) {
                EXPECT_TRUE(found);
                EXPECT_STREQ(L"D:\\later\\Tirvo浏览器", out.c_str());
            } else {
                EXPECT_FALSE(found);
            }
        }
    }
    clear();
    PathBuffer out;
    EXPECT_FALSE(FindEarlierInstallFolder(L"Tirvo浏览器", out));
}

TEST(InstallFolder, ProgramPathAndItsFolder) {
    struct Case { const wchar_t* value; const wchar_t* program; const wchar_t* folder; } cases[] = {
        {L"C:\\P\\Tirvo_Desktop.exe --uninstall", L"C:\\P\\Tirvo_Desktop.exe", L"C:\\P"},
        {L"C:\\jean-pierre\\Tirvo_Desktop.exe --uninstall", L"C:\\jean-pierre\\Tirvo_Desktop.exe", L"C:\\jean-pierre"},
        {L"C:\\P\\uninstall.exe -silent", L"C:\\P\\uninstall.exe", L"C:\\P"},  // no --uninstall: first "-"
        {L"C:\\P\\uninstall.exe", L"C:\\P\\uninstall.exe", L"C:\\P"},
        {L"\"C:\\a-b\\Tirvo_Desktop.exe\" --uninstall", L"C:\\a-b\\Tirvo_Desktop.exe", L"C:\\a-b"},
        {L"C:\\P\\Tirvo_Desktop.exe --Uninstall", L"C:\\P\\Tirvo_Desktop.exe", L"C:\\P"},
    };
    for (const Case& c : cases) {
        PathBuffer program, folder;
        ASSERT_TRUE(ProgramPathFromUninstallString(c.value, program)) << Narrow(c.value);
        EXPECT_STREQ(c.program, program.c_str());
        ASSERT_TRUE(FolderOfPath(program.c_str(), folder));
        EXPECT_STREQ(c.folder, folder.c_str());
    }
    PathBuffer out;
    EXPECT_FALSE(ProgramPathFromUninstallString(L" --uninstall", out));
    EXPECT_FALSE(FolderOfPath(L"Tirvo_Desktop.exe", out));
}

// A fresh folder under the temporary folder, removed with what is in it.
class TempBase {
public:
    explicit TempBase(const wchar_t* name) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId());
        e2e::RemoveTree(path);
        CreateDirectoryW(path.c_str(), nullptr);
    }
    ~TempBase() { e2e::RemoveTree(path); }
    std::wstring path;
};

// The browser's folder inside the value's folder, in one spelling: an install
// whose last part were not the folder name ("D:\AppsTirvo浏览器") no removal
// would take for ours. A value that names no existing folder leaves the
// install where it was going; one that names no folder at all is refused.
TEST(InstallFolder, NetInstallValueGetsTheFolderNameInIt) {
    TempBase base(L"net-value");
    const std::wstring apps = base.path + L"\\Apps", file = base.path + L"\\a file";
    ASSERT_TRUE(CreateDirectoryW(apps.c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteFileBytes(file, "x"));
    std::wstring slashes = apps + L"/";
    for (wchar_t& c : slashes) c = c == L'\\' ? L'/' : c;
    const std::wstring folder = apps + L"\\Tirvo浏览器";
    struct Case { std::wstring value; NetInstallValue result; std::wstring folder; } cases[] = {
        {apps + L"\\", NetInstallValue::kFolder, folder},
        {apps, NetInstallValue::kFolder, folder},
        {slashes, NetInstallValue::kFolder, folder},
        {L" " + base.path + L"\\\\Apps\\\\ ", NetInstallValue::kFolder, folder},
        {L"\\\\?\\" + apps, NetInstallValue::kFolder, folder},
        {L"C:\\", NetInstallValue::kFolder, L"C:\\Tirvo浏览器"},
        {apps + L"\\x\\..", NetInstallValue::kFolder, folder},  // a step out of a folder
        {apps + L".", NetInstallValue::kFolder, folder},            // the trailing dot Windows drops
        {L"c:\\programdata ", NetInstallValue::kFolder, L"C:\\ProgramData\\Tirvo浏览器"},  // the case on the disk
        {apps + L"\\no such", NetInstallValue::kNoSuchFolder, L""},
        {folder, NetInstallValue::kNoSuchFolder, L""},  // already the browser's folder, not there yet
        {file, NetInstallValue::kUnusable, L""},
        {L"C:\\" + std::wstring(250, L'x'), NetInstallValue::kUnusable, L""},  // no room for the folder name
        {L"C:\\" + std::wstring(300, L'x'), NetInstallValue::kUnusable, L""},
        {L"Apps", NetInstallValue::kUnusable, L""},
        {L"\\Apps", NetInstallValue::kUnusable, L""},
        {L"C:Apps", NetInstallValue::kUnusable, L""},
        {L"  ", NetInstallValue::kUnusable, L""},
        {L"", NetInstallValue::kUnusable, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.value.c_str()));
        PathBuffer out;
        ASSERT_TRUE(out.assign(L"kept"));
        EXPECT_EQ(int(c.result), int(NetInstallFolder(c.value.c_str(), out)));
        EXPECT_EQ(c.result == NetInstallValue::kFolder ? c.folder : L"kept", out.c_str());
    }
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    PathBuffer out;
    EXPECT_EQ(int(NetInstallValue::kFolder), int(NetInstallFolder((L"\\\\?\\" + folder + L"\\").c_str(), out)));
    EXPECT_EQ(folder, out.c_str());
}

// Only an empty folder, an install of ours (all four of its programs) or a
// folder not there yet take an install: anything else in it is the user's,
// even beside a file named like one of our programs.
TEST(InstallFolder, FolderWithTheUsersThingsTakesNoInstall) {
    TempBase base(L"install-folder-state");
    const std::wstring folder = base.path + L"\\Tirvo浏览器";
    using Files = std::map<std::wstring, std::string>;  // "\" at the end: a folder
    const Files whole = {{L"Tirvo_Browser.exe", "x"}, {L"setup.exe", "x"}, {L"uninstall.exe", "x"},
                         {L"Tirvo_Desktop.exe", "x"}};
    // The whole install with one program taken out (or changed into a folder)
    // and a document of the user's beside it.
    auto without = [&](const wchar_t* program, bool asFolder) {
        Files files = whole;
        files.erase(program);
        if (asFolder) files[std::wstring(program) + L"\\"] = "";
        files[L"thesis.docx"] = "mine";
        return files;
    };
    Files withNotes = whole;
    withNotes[L"notes.txt"] = "mine";
    struct Case {
        const char* what;
        Files files;
        InstallFolderState state;
    } cases[] = {
        {"not there", {}, InstallFolderState::kAbsent},
        {"empty", {{L"", ""}}, InstallFolderState::kEmpty},
        {"an install of ours: all four programs", whole, InstallFolderState::kOurs},
        {"an install of ours with the user's notes", withNotes, InstallFolderState::kOurs},
        {"no browser program", without(L"Tirvo_Browser.exe", false), InstallFolderState::kTaken},
        {"no setup program", without(L"setup.exe", false), InstallFolderState::kTaken},
        {"no uninstaller", without(L"uninstall.exe", false), InstallFolderState::kTaken},
        {"no desktop helper", without(L"Tirvo_Desktop.exe", false), InstallFolderState::kTaken},
        {"the user's own uninstall.exe and documents",
         {{L"uninstall.exe", "mine"}, {L"thesis.docx", "mine"}, {L"photos\\", ""}}, InstallFolderState::kTaken},
        {"the browser program's name as a folder", without(L"Tirvo_Browser.exe", true), InstallFolderState::kTaken},
        {"the uninstaller's name as a folder", without(L"uninstall.exe", true), InstallFolderState::kTaken},
        {"the user's files", {{L"notes.txt", "mine"}, {L"version.txt", "mine"}}, InstallFolderState::kTaken},
        {"an empty folder of the user's", {{L"photos\\", ""}}, InstallFolderState::kTaken},
        {"one of our programs' names as a folder", {{L"uninstall.exe\\", ""}}, InstallFolderState::kTaken},
        {"a file of that name", {{L"=file", "mine"}}, InstallFolderState::kTaken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::RemoveTree(folder);
        for (const auto& item : c.files) {
            if (item.first == L"=file") {
                ASSERT_TRUE(e2e::WriteFileBytes(folder, item.second));
                continue;
            }
            CreateDirectoryW(folder.c_str(), nullptr);
            if (!item.first.empty() && item.first.back() == L'\\') {
                ASSERT_TRUE(CreateDirectoryW((folder + L"\\" + item.first).c_str(), nullptr));
            } else if (!item.first.empty()) {
                ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\" + item.first, item.second));
            }
        }
        EXPECT_EQ(int(c.state), int(ReadInstallFolderState(folder.c_str())));
        EXPECT_EQ(c.state != InstallFolderState::kTaken, MayInstallInto(folder.c_str()));
        // The same answer without the walk, the folder held where it is there.
        HeldItem held;
        EXPECT_EQ(c.state != InstallFolderState::kTaken, MayInstallIntoHeld(folder.c_str(), held));
        EXPECT_EQ(c.state == InstallFolderState::kOurs || c.state == InstallFolderState::kEmpty,
                  held.handle() != INVALID_HANDLE_VALUE);
    }
}

TEST(InstallFolder, CoverFolderIsTheFolderOfTheStoredProgram) {
    struct Case { const wchar_t* value; bool ok; const wchar_t* folder; } cases[] = {
        {L"C:\\P\\Tirvo浏览器\\Tirvo_Desktop.exe --uninstall", true, L"C:\\P\\Tirvo浏览器"},
        {L"C:\\a-b\\Tirvo浏览器\\tirvo_desktop.EXE --UNINSTALL", true, L"C:\\a-b\\Tirvo浏览器"},
        // Quoted, without the switch, with blanks around: a refusal here leaves
        // the "yes" button with nothing to install.
        {L"\"C:\\P\\Tirvo浏览器\\Tirvo_Desktop.exe\" --uninstall", true, L"C:\\P\\Tirvo浏览器"},
        {L"\"C:\\Program Files\\a-b\\Tirvo浏览器\\Tirvo_Desktop.exe\"", true,
         L"C:\\Program Files\\a-b\\Tirvo浏览器"},
        {L"C:\\P\\Tirvo浏览器\\Tirvo_Desktop.exe --uninstall  ", true, L"C:\\P\\Tirvo浏览器"},
        {L"  \"C:\\P\\Tirvo浏览器\\Tirvo_Desktop.exe \" --uninstall ", true, L"C:\\P\\Tirvo浏览器"},
        {L"C:\\P\\Tirvo浏览器\\Tirvo_Desktop.exe", true, L"C:\\P\\Tirvo浏览器"},
        {L"C:/P/Tirvo浏览器/Tirvo_Desktop.exe --uninstall", true, L"C:\\P\\Tirvo浏览器"},
        // An entry that names a folder of another name (written for a typed
        // folder before): the browser goes into its own folder there.
        {L"C:\\P\\Tirvo_Desktop.exe --uninstall", true, L"C:\\P\\Tirvo浏览器"},
        {L"Tirvo_Desktop.exe --uninstall", false, L""},  // nothing before it
        {L"\"Tirvo_Desktop.exe\" --uninstall", false, L""},
        {L"C:\\PTirvo_Desktop.exe --uninstall", false, L""},  // another program's name
        {L"C:\\P\\uninstall.exe -silent", false, L""},  // another program: no folder guessed
        {L"\"C:\\P\\Tirvo_Desktop.exe --uninstall", false, L""},  // unclosed quote
        {L"--uninstall", false, L""},
        {L"", false, L""},
    };
    for (const Case& c : cases) {
        PathBuffer out;
        EXPECT_EQ(c.ok, CoverFolderFromUninstallString(c.value, out)) << Narrow(c.value);
        if (c.ok) {
            EXPECT_STREQ(c.folder, out.c_str()) << Narrow(c.value);
        }
    }
    PathBuffer out;
    EXPECT_FALSE(CoverFolderFromUninstallString(nullptr, out));
}

TEST(InstallFolder, CustomFolderMustExistOrBeMade) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    std::wstring base = std::wstring(temp) + L"custom-folder-" + std::to_wstring(GetCurrentProcessId());
    std::wstring made = base + L"\\made";
    std::wstring file = base + L"\\a file";
    ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);

    // The browser goes into its own folder in the one typed, as in a picked
    // one; a typed folder that already is the browser's is used as typed.
    PathBuffer out;
    EXPECT_TRUE(AcceptCustomInstallFolder(base.c_str(), out));  // exists
    EXPECT_EQ(base + L"\\Tirvo浏览器", out.c_str());
    EXPECT_TRUE(AcceptCustomInstallFolder(made.c_str(), out));  // made now
    EXPECT_EQ(made + L"\\Tirvo浏览器", out.c_str());
    EXPECT_TRUE(GetFileAttributesW(made.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(AcceptCustomInstallFolder((L" " + made + L"\\\\tirvo浏览器\\ ").c_str(), out));
    EXPECT_EQ(made + L"\\tirvo浏览器", out.c_str());
    RemoveDirectoryW((made + L"\\tirvo浏览器").c_str());

    // The browser's folder there holds the user's things.
    std::wstring users = base + L"\\users";
    ASSERT_TRUE(CreateDirectoryW(users.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((users + L"\\Tirvo浏览器").c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteFileBytes(users + L"\\Tirvo浏览器\\notes.txt", "mine"));

    PathBuffer kept;
    ASSERT_TRUE(kept.assign(L"kept"));
    std::wstring tooLong = base + L"\\" + std::wstring(300, L'x');
    const std::wstring refused[] = {L"",      L"  ",   file, base + L"\\no\\such\\parent", tooLong, L"relative\\folder",
                                    L"C:rel", L"\\rel", users, users + L"\\Tirvo浏览器", L"C:" + base.substr(3)};
    for (const std::wstring& typed : refused) {
        EXPECT_FALSE(AcceptCustomInstallFolder(typed.c_str(), kept)) << Narrow(typed.c_str());
        EXPECT_STREQ(L"kept", kept.c_str());
    }
    EXPECT_FALSE(AcceptCustomInstallFolder(nullptr, kept));

    e2e::RemoveTree(base);
}

TEST(CommandLine, ArgumentsFollowTheProgramName) {
    struct Case { const wchar_t* line; const wchar_t* arguments; } cases[] = {
        {L"\"C:\\a b\\Tirvo_win.exe\" -silentInstall", L"-silentInstall"},
        {L"C:\\a\\Tirvo_win.exe  -update -netInstallDIR=\"D:\\网络\\\"", L"-update -netInstallDIR=\"D:\\网络\\\""},
        {L"Tirvo_win.exe", L""},
        {L"\"C:\\unterminated", L""},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.arguments, SkipProgramName(c.line));
    EXPECT_STREQ(L"", SkipProgramName(nullptr));
}

}  // namespace
