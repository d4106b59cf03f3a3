#include "e2e.h"

#include <gtest/gtest.h>

namespace {

TEST(E2eSupport, HostPathsShowUnderDriveZ) {
    EXPECT_EQ(e2e::UnixToWindowsPath("/work/main/build"), L"Z:\\work\\main\\build");
    ASSERT_FALSE(e2e::BuildDir().empty());
    EXPECT_TRUE(e2e::FolderExists(e2e::BuildDir()));
    EXPECT_TRUE(e2e::FileExists(e2e::ProgramPath(L"e2e_support_tests.exe")));
    EXPECT_EQ(e2e::DownloadPort(), e2e::ServicePort() + 1);
    EXPECT_EQ(e2e::DownloadUrl("a/setup.exe"),
              L"http://localhost:" + std::to_wstring(e2e::DownloadPort()) + L"/a/setup.exe");
}

TEST(E2eSupport, RegistryValuesRoundTrip) {
    const wchar_t* key = L"Software\\TirvoE2eSupportTest\\Inner";
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, key, L"Text", L"\x4e2d\x6587 value"));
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
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    std::wstring path = std::wstring(temp) + L"e2e_support_bytes.bin";
    std::string bytes("\x00\xff\r\n\x1a tail", 9);
    ASSERT_TRUE(e2e::WriteFileBytes(path, bytes));
    std::string read;
    ASSERT_TRUE(e2e::ReadFileBytes(path, read));
    EXPECT_EQ(read, bytes);
    DeleteFileW(path.c_str());
    EXPECT_FALSE(e2e::ReadFileBytes(path, read));
}

TEST(E2eSupport, ProgramsReportTheirExitCode) {
    e2e::RunResult run = e2e::RunProgram(L"cmd.exe /c exit 7");
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 7u);
    run = e2e::RunProgram(L"Z:\\no\\such\\program.exe");
    EXPECT_FALSE(run.started);
    EXPECT_NE(run.startError, 0u);
}

}  // namespace
