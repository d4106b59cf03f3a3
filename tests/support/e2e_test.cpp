/*
 * Checks the end-to-end helpers themselves under Wine: path mapping, the prefix's font
 * substitutes, registry and file round trips, scratch folder clean-up, planted standard-user
 * ownership, environment guards and program exit codes. Tests that make files use a ScratchFolder,
 * whose destructor removes them, and the registry test deletes its own key at its end. OwnerOf
 * reads an owner through the Windows security calls, so the ownership test sees what a program
 * under Wine sees.
 */
#include "e2e.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

namespace {

TEST(E2eSupport, HostPathsShowUnderDriveZ) {
    // Slashes become backslashes and the host root shows as drive Z:, so "/work/main/build" reads
    // as Z:\work\main\build.
    EXPECT_EQ(e2e::UnixToWindowsPath("/work/main/build"), L"Z:\\work\\main\\build");
    ASSERT_FALSE(e2e::BuildDir().empty());
    EXPECT_TRUE(e2e::FolderExists(e2e::BuildDir()));
    // The test program itself must sit in BuildDir()\bin, which shows that ProgramPath points
    // where the build puts programs.
    EXPECT_TRUE(e2e::FileExists(e2e::ProgramPath(L"e2e_support_tests.exe")));
    EXPECT_EQ(e2e::DownloadPort(), e2e::ServicePort() + 1);
    EXPECT_EQ(e2e::DownloadUrl("a/setup.exe"),
              L"http://localhost:" + std::to_wstring(e2e::DownloadPort()) + L"/a/setup.exe");
}

// The skins name Chinese faces that the test prefix maps to the one CJK font
// installed; a face missing here draws its text in a font without Chinese.
TEST(E2eSupport, PrefixMapsTheSkinFacesToTheChineseFont) {
    const wchar_t* key = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";
    // The escapes spell the Chinese names in the trailing comments; every face, Chinese or
    // English, must map to the same font.
    for (const wchar_t* face : {L"\x5fae\x8f6f\x96c5\x9ed1" /* 微软雅黑 */, L"\x5b8b\x4f53" /* 宋体 */,
                                L"\x65b0\x5b8b\x4f53" /* 新宋体 */, L"\x9ed1\x4f53" /* 黑体 */, L"Microsoft YaHei",
                                L"SimSun"}) {
        std::wstring font;
        // The face is streamed with each failure, because the loop checks several.
        EXPECT_TRUE(e2e::ReadRegString(HKEY_LOCAL_MACHINE, key, face, font)) << e2e::Utf8Of(face);
        EXPECT_EQ(font, L"WenQuanYi Micro Hei") << e2e::Utf8Of(face);
    }
}

TEST(E2eSupport, RegistryValuesRoundTrip) {
    const wchar_t* key = L"Software\\TirvoE2eSupportTest\\Inner";
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, key, L"Text", L"\x4e2d\x6587 value"));
    // 0xDEADBEEF sets the top bit, so all 32 bits must come back unchanged.
    ASSERT_TRUE(e2e::WriteRegDword(HKEY_CURRENT_USER, key, L"Number", 0xDEADBEEF));
    std::wstring text;
    DWORD number = 0;
    EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, key, L"Text", text));
    EXPECT_EQ(text, L"\x4e2d\x6587 value");
    EXPECT_TRUE(e2e::ReadRegDword(HKEY_CURRENT_USER, key, L"Number", number));
    EXPECT_EQ(number, 0xDEADBEEFu);
    EXPECT_FALSE(e2e::ReadRegDword(HKEY_CURRENT_USER, key, L"Text", number));  // wrong type
    EXPECT_TRUE(e2e::DeleteRegValue(HKEY_CURRENT_USER, key, L"Text"));
    EXPECT_FALSE(e2e::ReadRegString(HKEY_CURRENT_USER, key, L"Text", text));
    EXPECT_TRUE(e2e::DeleteRegTree(HKEY_CURRENT_USER, L"Software\\TirvoE2eSupportTest"));
    EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, key));
    EXPECT_TRUE(e2e::DeleteRegTree(HKEY_CURRENT_USER, L"Software\\TirvoE2eSupportTest"));  // already gone
}

TEST(E2eSupport, FilesRoundTripByteExact) {
    e2e::ScratchFolder scratch(L"e2e_bytes");
    const std::wstring path = scratch / L"bytes.bin";
    // The length 9 keeps the leading NUL; NUL, 0xFF, CR LF and 0x1A are bytes that text-mode
    // reading would alter or stop at.
    std::string bytes("\x00\xff\r\n\x1a tail", 9);
    ASSERT_TRUE(e2e::WriteFileBytes(path, bytes));
    std::string read;
    ASSERT_TRUE(e2e::ReadFileBytes(path, read));
    EXPECT_EQ(read, bytes);
    DeleteFileW(path.c_str());
    // Once the file is deleted, reading must fail rather than give empty bytes.
    EXPECT_FALSE(e2e::ReadFileBytes(path, read));
}

TEST(E2eSupport, ScratchFoldersAndTreesGoAway) {
    std::wstring kept;
    {
        e2e::ScratchFolder scratch(L"e2e_tree");
        kept = scratch.path();
        ASSERT_TRUE(e2e::FolderExists(kept));
        EXPECT_EQ(kept.find(e2e::TempFolder() + L"\\"), 0u);
        // The process id in the name keeps test programs running side by side in one prefix out of
        // each other's folders.
        EXPECT_NE(kept.find(std::to_wstring(GetCurrentProcessId())), std::wstring::npos);
        ASSERT_TRUE(CreateDirectoryW((scratch / L"sub").c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(scratch / L"sub\\a.txt", "a"));
        // A read-only file inside must not stop the destructor from removing the folder.
        SetFileAttributesW((scratch / L"sub\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    }
    // Checked after the scope closes, so what is tested is the destructor's removal.
    EXPECT_FALSE(e2e::FolderExists(kept));
}

// The owner of path as a Windows program reads it; empty when unread.
std::string OwnerOf(const std::wstring& path) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    wchar_t* text = nullptr;
    std::string sid;
    // The SID is converted only when the owner was read; owner points into descriptor, so only
    // descriptor and text are freed.
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor) == ERROR_SUCCESS &&
        ConvertSidToStringSidW(owner, &text))
        sid = e2e::Utf8Of(text);
    if (text) LocalFree(text);
    if (descriptor) LocalFree(descriptor);
    return sid;
}

// A planted standard user's tree reads as theirs, item by item, and a test
// can still remove it.
TEST(E2eSupport, StandardUsersItemsReadAsAnotherOwnerAndStillGo) {
    std::wstring kept;
    {
        e2e::ScratchFolder scratch(L"e2e_owned");
        kept = scratch.path();
        const std::wstring tree = scratch / L"tree";
        ASSERT_TRUE(CreateDirectoryW(tree.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((tree + L"\\sub").c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(tree + L"\\sub\\a.txt", "a"));
        ASSERT_TRUE(e2e::WriteFileBytes(scratch / L"mine.txt", "mine"));
        const std::string running = OwnerOf(scratch / L"mine.txt");
        ASSERT_FALSE(running.empty());
        // The test's own file must not already read as S-1-5-7, or the checks below would prove
        // nothing.
        ASSERT_NE("S-1-5-7", running);

        ASSERT_TRUE(e2e::OwnAsStandardUser(tree));
        for (const wchar_t* item : {L"tree", L"tree\\sub", L"tree\\sub\\a.txt"})
            EXPECT_EQ("S-1-5-7", OwnerOf(scratch / item)) << e2e::Utf8Of(item);
        EXPECT_EQ(running, OwnerOf(scratch / L"mine.txt")) << "only what was given changes hands";
        EXPECT_FALSE(e2e::OwnAsStandardUser(scratch / L"nothing there"));
    }
    // The items given to "nobody" must still go with the scratch folder.
    EXPECT_FALSE(e2e::FolderExists(kept));
}

TEST(E2eSupport, EnvironmentGuardsRestoreTheEarlierState) {
    const wchar_t kName[] = L"TIRVO_E2E_GUARD_TEST";
    // Starting unset lets the last check see that the outer guard restores absence, not merely
    // some value.
    SetEnvironmentVariableW(kName, nullptr);
    {
        e2e::EnvironmentGuard outer(kName, L"outer");
        {
            e2e::EnvironmentGuard inner(kName, L"inner \x4e2d");
            wchar_t value[32];
            ASSERT_GT(GetEnvironmentVariableW(kName, value, 32), 0u);
            EXPECT_STREQ(value, L"inner \x4e2d");
        }
        wchar_t value[32];
        ASSERT_GT(GetEnvironmentVariableW(kName, value, 32), 0u);
        EXPECT_STREQ(value, L"outer");
    }
    // A return of 0 for a null buffer means the variable is gone again, not set to an empty value.
    EXPECT_EQ(GetEnvironmentVariableW(kName, nullptr, 0), 0u);
    // U+4E2D is E4 B8 AD in UTF-8, so each conversion is checked in one direction.
    EXPECT_EQ(e2e::Utf16Of("\xe4\xb8\xad"), L"\x4e2d");
    EXPECT_EQ(e2e::Utf8Of(L"\x4e2d"), "\xe4\xb8\xad");
}

TEST(E2eSupport, ProgramsReportTheirExitCode) {
    // cmd's "exit 7" must come through unchanged as the process exit code.
    e2e::RunResult run = e2e::RunProgram(L"cmd.exe /c exit 7");
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 7u);
    // A program that does not exist gives started false and a nonzero CreateProcess error in
    // startError.
    run = e2e::RunProgram(L"Z:\\no\\such\\program.exe");
    EXPECT_FALSE(run.started);
    EXPECT_NE(run.startError, 0u);
}

}  // namespace
