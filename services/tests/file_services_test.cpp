/*
 * Tests the file helpers on real folders inside a ScratchFolder. These cover tree and named
 * deletion, forced deletion of read-only files, temporary and module paths, the conf.json writer,
 * stems, joins and path kinds. MakeTree builds a three-level tree with a read-only hidden file, so
 * a deleter must deal with file attributes. The link tests make links through host helpers and may
 * skip when links cannot be made.
 */
#include "file_services.h"
#include "helpers/test_support.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <string>

using testsupport::Exists;
using testsupport::HostPath;
using testsupport::MakeFolderLink;
using testsupport::RemoveHostLink;
using testsupport::ReadBytes;
using testsupport::ScratchFolder;

namespace {
// folder\a.txt, folder\sub\b.txt (read-only), folder\sub\deeper\c.txt
void MakeTree(const std::wstring& folder) {
    // Folders are made parent first because CreateDirectoryW does not create missing parents.
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\sub").c_str(), nullptr);
    CreateDirectoryW((folder + L"\\sub\\deeper").c_str(), nullptr);
    e2e::WriteFileBytes(folder + L"\\a.txt", "a");
    e2e::WriteFileBytes(folder + L"\\sub\\b.txt", "b");
    // Read-only and hidden, so the tree cannot be removed without changing these attributes first.
    SetFileAttributesW((folder + L"\\sub\\b.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    e2e::WriteFileBytes(folder + L"\\sub\\deeper\\c.txt", "c");
}
}  // namespace

// DeleteDirectoryTree returns 1 with or without a trailing backslash. The folder name has
// characters outside ASCII, and the scratch folder above it stays.
TEST(DeleteDirectoryTree, RemovesTheTreeWithOrWithoutTrailingBackslash) {
    ScratchFolder scratch(L"tree");
    for (const wchar_t* tail : {L"", L"\\"}) {
        std::wstring folder = scratch / L"浏览器 folder";
        MakeTree(folder);
        EXPECT_EQ(DeleteDirectoryTree((folder + tail).c_str()), 1) << tail;
        EXPECT_FALSE(Exists(folder)) << tail;
        EXPECT_TRUE(Exists(scratch.path()));
    }
}

TEST(DeleteDirectoryTree, MissingOrEmptyPathGivesZeroAndTouchesNothing) {
    ScratchFolder scratch(L"tree_missing");
    e2e::WriteFileBytes(scratch / L"keep.txt", "k");
    EXPECT_EQ(DeleteDirectoryTree((scratch / L"nothing").c_str()), 0);
    EXPECT_EQ(DeleteDirectoryTree(L""), 0);
    EXPECT_EQ(DeleteDirectoryTree(nullptr), 0);
    // The 300-character name pushes the path past the usual 260-character MAX_PATH limit.
    std::wstring tooLong(300, L'x');
    EXPECT_EQ(DeleteDirectoryTree((scratch.path() + L"\\" + tooLong).c_str()), 0);
    EXPECT_TRUE(Exists(scratch / L"keep.txt"));
}

TEST(DeleteDirectoryTree, GoesOnPastAnEntryItCannotRemove) {
    ScratchFolder scratch(L"tree_locked");
    std::wstring folder = scratch / L"t";
    MakeTree(folder);
    // Opening the file with a share mode of 0 keeps it from being deleted while the handle is
    // open.
    HANDLE locked = CreateFileW((folder + L"\\sub\\deeper\\c.txt").c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    // The walk goes past the locked file, removes the rest and still returns 1. A result of 1
    // therefore does not mean the whole tree is gone.
    EXPECT_EQ(DeleteDirectoryTree(folder.c_str()), 1);
    EXPECT_TRUE(Exists(folder + L"\\sub\\deeper\\c.txt"));
    EXPECT_FALSE(Exists(folder + L"\\a.txt"));
    EXPECT_FALSE(Exists(folder + L"\\sub\\b.txt"));
    CloseHandle(locked);
}


TEST(DeleteDirectoryTree, NeverFollowsALinkOutOfTheFolder) {
    ScratchFolder scratch(L"tree_link");
    std::wstring outside = scratch / L"outside";
    CreateDirectoryW(outside.c_str(), nullptr);
    CreateDirectoryW((outside + L"\\inner").c_str(), nullptr);
    e2e::WriteFileBytes(outside + L"\\precious.txt", "keep me");
    e2e::WriteFileBytes(outside + L"\\inner\\also.txt", "keep me too");

    std::wstring folder = scratch / L"tree";
    MakeTree(folder);
    std::wstring link = folder + L"\\sub\\link";
    // MakeFolderLink fails on Windows when the right to make links is missing.
    if (!MakeFolderLink(link, outside)) {
        // Under Wine the host always makes the link; only Windows without the
        // right to make links may leave the case untested.
        ASSERT_TRUE(HostPath(link).empty()) << "the host made no folder link";
        GTEST_SKIP() << "no right to make a folder link here";
    }

    // The link is dealt with as an entry of the tree and not walked into, so the files of the
    // folder it leads to stay.
    EXPECT_EQ(DeleteDirectoryTree(folder.c_str()), 1);
    EXPECT_TRUE(Exists(outside + L"\\precious.txt"));
    EXPECT_TRUE(Exists(outside + L"\\inner\\also.txt"));
    EXPECT_EQ(ReadBytes(outside + L"\\precious.txt"), "keep me");
    // Everything else in the tree went. (Windows removes the link itself
    // too; Wine cannot remove a host link from the Windows side, so under
    // Wine it and the folders above it stay.)
    EXPECT_FALSE(Exists(folder + L"\\a.txt"));
    EXPECT_FALSE(Exists(folder + L"\\sub\\b.txt"));
    EXPECT_FALSE(Exists(folder + L"\\sub\\deeper"));

    // Given the link itself, only the link is taken.
    if (Exists(link)) {
        // Given the link itself, with or without a trailing backslash, only the link is removed
        // and the files behind it stay.
        EXPECT_EQ(DeleteDirectoryTree(link.c_str()), 1);
        EXPECT_EQ(DeleteDirectoryTree((link + L"\\").c_str()), 1);
        EXPECT_TRUE(Exists(outside + L"\\precious.txt"));
        EXPECT_TRUE(Exists(outside + L"\\inner\\also.txt"));
    }
    // RemoveHostLink clears a link that Wine left behind, so the scratch folder can be removed.
    RemoveHostLink(link);
}

// A name the product gives its shortcut or its Start-menu folder may hold a
// link someone else put there: neither the link nor what it leads to goes,
// and a walk of a folder of ours never follows a link inside it.
TEST(DeleteNamed, ALinkInTheNameIsNeitherFollowedNorDeleted) {
    ScratchFolder scratch(L"named");
    // The host makes links only of names in the host's own characters.
    const std::wstring name = scratch / L"Tirvo.lnk", users = scratch / L"users";
    // Each Plant puts something different under the product's name, and gone tells whether that
    // thing should be removed.
    enum class Plant { kPlainFile, kLinkToAUsersFile, kFolderWithALinkInside, kLinkToAUsersFolder, kUsersFileAsFolder };
    struct Case { const char* fault; Plant plant; bool folder; bool gone; } cases[] = {
        {"the shortcut of ours stayed", Plant::kPlainFile, false, true},
        {"a link in the shortcut's name was deleted or followed", Plant::kLinkToAUsersFile, false, false},
        {"a link inside the folder of ours was followed", Plant::kFolderWithALinkInside, true, true},
        {"a link in the folder's name was deleted or followed", Plant::kLinkToAUsersFolder, true, false},
        {"a user's file in the folder's name was deleted", Plant::kUsersFileAsFolder, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(CreateDirectoryW(users.c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(users + L"\\own.txt", "the user's"));
        switch (c.plant) {
        case Plant::kPlainFile:
        case Plant::kUsersFileAsFolder:
            ASSERT_TRUE(e2e::WriteFileBytes(name, "a shortcut"));
            break;
        case Plant::kLinkToAUsersFile:
            // Wine reads a host link to a file as a plain file.
            ASSERT_TRUE(testsupport::RunOnHost(
                "Z:\\bin\\ln", "/bin/ln -s \"" + HostPath(users + L"\\own.txt") + "\" \"" + HostPath(name) + "\"",
                [&] { return Exists(name); }));
            break;
        case Plant::kFolderWithALinkInside:
            ASSERT_TRUE(CreateDirectoryW(name.c_str(), nullptr));
            ASSERT_TRUE(e2e::WriteFileBytes(name + L"\\a.lnk", "a shortcut"));
            ASSERT_TRUE(MakeFolderLink(name + L"\\inside", users));
            break;
        case Plant::kLinkToAUsersFolder:
            ASSERT_TRUE(MakeFolderLink(name, users));
            break;
        }
        // A shortcut name goes to DeleteNamedFile and a folder name goes to DeleteNamedFolderTree.
        const bool gone = c.folder ? DeleteNamedFolderTree(name.c_str()) : DeleteNamedFile(name.c_str());
        EXPECT_EQ("the user's", ReadBytes(users + L"\\own.txt"));
        if (c.plant == Plant::kFolderWithALinkInside) {
            // Wine cannot remove a host link from the Windows side: the
            // folder holding it stays there.
            EXPECT_FALSE(Exists(name + L"\\a.lnk"));
        } else {
            EXPECT_EQ(c.gone, gone);
            EXPECT_NE(c.gone, Exists(name));
        }
        for (const std::wstring& link : {name + L"\\inside", name})
            if (testsupport::IsLink(link) || (c.plant == Plant::kLinkToAUsersFile && link == name)) RemoveHostLink(link);
        // Links are removed before the trees, and both trees are removed so the next case starts
        // with nothing.
        e2e::RemoveTree(name);
        e2e::RemoveTree(users);
    }
}

TEST(DeleteFileForce, DeletesReadOnlyFilesAndReportsFailure) {
    ScratchFolder scratch(L"force");
    std::wstring file = scratch / L"ro.txt";
    e2e::WriteFileBytes(file, "x");
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
    // The file is read-only and system, yet it is deleted. A second call on the missing file
    // returns false.
    EXPECT_TRUE(DeleteFileForce(file.c_str()));
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(DeleteFileForce(file.c_str()));
}

TEST(GetTempFilePath, JoinsOnlyWhatFits) {
    // The process id makes the name unique to this run.
    const std::wstring name = L"svc_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    PathBuffer target;
    ASSERT_TRUE(GetTempFilePath(name.c_str(), target));
    EXPECT_EQ(std::wstring(target.c_str()), e2e::TempFolder() + L"\\" + name);
    std::wstring longName(300, L'n');
    // The 300-character name would push the path past the buffer, so it is refused.
    EXPECT_FALSE(GetTempFilePath(longName.c_str(), target));
}

TEST(WriteConfJson, WritesTheExactBytes) {
    ScratchFolder scratch(L"conf");
    ASSERT_TRUE(WriteConfJson(scratch.path().c_str(), L"zh-CN", "lang"));
    // "{\r\n" is 3 bytes, "\"lang\":\"zh-CN\"" is 14 and "\r\n}" is 3: 20 bytes in all, with no
    // newline at the end.
    const std::string want = "{\r\n\"lang\":\"zh-CN\"\r\n}";
    EXPECT_EQ(want.size(), 20u);
    EXPECT_EQ(ReadBytes(scratch / L"conf.json"), want);

    // The folder may end in a backslash; the value goes in the ANSI code
    // page (936 here); an existing file is replaced.
    ASSERT_TRUE(WriteConfJson((scratch.path() + L"\\").c_str(), L"中文", "name"));
    EXPECT_EQ(ReadBytes(scratch / L"conf.json"), "{\r\n\"name\":\"\xd6\xd0\xce\xc4\"\r\n}");
}

TEST(WriteConfJson, RefusesContentPastItsBufferAndMissingFolders) {
    ScratchFolder scratch(L"conf_long");
    // 11 bytes of frame: key and value may take 249 bytes together.
    std::wstring value(249 - 4, L'v');
    EXPECT_TRUE(WriteConfJson(scratch.path().c_str(), value.c_str(), "lang"));
    EXPECT_EQ(ReadBytes(scratch / L"conf.json").size(), 260u);
    value += L'v';
    // One more byte is refused, and the file written before keeps its 260 bytes.
    EXPECT_FALSE(WriteConfJson(scratch.path().c_str(), value.c_str(), "lang"));
    EXPECT_EQ(ReadBytes(scratch / L"conf.json").size(), 260u);  // left as it was
    // A folder that does not exist is refused.
    EXPECT_FALSE(WriteConfJson((scratch / L"no such folder").c_str(), L"zh-CN", "lang"));
}

// The stem is what lies after the last backslash or slash, up to the last dot. A dot in a folder
// name does not count, and ".exe" or a trailing backslash gives an empty stem.
TEST(GetFileStem, TakesTheNameWithoutFolderAndExtension) {
    struct Case { const wchar_t* path; const wchar_t* want; };
    const Case cases[] = {
        {L"C:\\a.b\\setup", L"setup"},
        {L"C:\\t\\Tirvo_win.exe", L"Tirvo_win"},
        {L"C:\\t\\Tirvo_win.1.5.exe", L"Tirvo_win.1.5"},
        {L"C:/t/setup.exe", L"setup"},
        {L"setup.exe", L"setup"},
        {L"C:\\t\\.exe", L""},
        {L"C:\\t\\", L""},
    };
    for (const Case& c : cases) {
        PathBuffer stem;
        ASSERT_TRUE(GetFileStem(c.path, stem)) << c.path;
        EXPECT_STREQ(stem.c_str(), c.want) << c.path;
    }
}

TEST(GetOwnModuleStem, GivesTheTestProgramsStem) {
    PathBuffer stem;
    ASSERT_TRUE(GetOwnModuleStem(stem));
    // The stem is the test program's own name without ".exe".
    EXPECT_STREQ(stem.c_str(), L"services_tests");
    PathBuffer path;
    ASSERT_TRUE(GetOwnModulePath(path));
    // Where the build put the program, not what the call itself would answer.
    EXPECT_EQ(0, _wcsicmp(path.c_str(), e2e::ProgramPath(L"services_tests.exe").c_str()))
        << e2e::Utf8Of(path.c_str());
}

// JoinPath puts exactly one separator between folder and name, and an empty folder gives the name
// alone. A result that would not fit in the buffer is refused rather than cut.
TEST(JoinPath, OneSeparatorAndNoCutPath) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* joined;
    } cases[] = {
        {L"C:\\a", L"b.txt", L"C:\\a\\b.txt"},
        {L"C:\\a\\", L"b.txt", L"C:\\a\\b.txt"},  // no doubled separator
        {L"C:\\", L"浏览器", L"C:\\浏览器"},
        {L"", L"b", L"b"},
    };
    for (const Case& c : cases) {
        PathBuffer out;
        ASSERT_TRUE(JoinPath(c.folder, c.name, out));
        EXPECT_STREQ(c.joined, out.c_str());
    }
    PathBuffer out;
    EXPECT_FALSE(JoinPath(L"C:\\a", std::wstring(300, L'x').c_str(), out)) << "a path that would be cut";
}

TEST(PathKinds, FoldersFilesAndNothing) {
    ScratchFolder scratch(L"path_kinds");
    std::wstring file = scratch / L"f.txt";
    e2e::WriteFileBytes(file, "x");
    std::wstring missing = scratch / L"missing";
    EXPECT_TRUE(IsFolder(scratch.path().c_str()));
    EXPECT_FALSE(IsFile(scratch.path().c_str()));
    EXPECT_TRUE(IsFile(file.c_str()));
    EXPECT_FALSE(IsFolder(file.c_str()));
    EXPECT_TRUE(PathExists(file.c_str()) && PathExists(scratch.path().c_str()));
    // A missing path is neither a file nor a folder, and PathExists is false for it.
    EXPECT_FALSE(PathExists(missing.c_str()) || IsFolder(missing.c_str()) || IsFile(missing.c_str()));
}
