#include "shell_services.h"
#include "helpers/test_support.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <string>

using testsupport::ReadBytes;
using testsupport::RecorderPath;
using testsupport::ScratchFolder;

TEST(OpenUrl, EmptyAddressFailsWithoutCallingTheShell) {
    EXPECT_FALSE(OpenUrl(L""));
    EXPECT_FALSE(OpenUrl(nullptr));
}

// The address goes to the user's handler for its scheme: here a test
// scheme whose handler is the stand-in program.
TEST(OpenUrl, HandsTheAddressToItsHandler) {
    ScratchFolder scratch(L"openurl");
    std::wstring handler = scratch / L"url handler.exe";
    ASSERT_TRUE(CopyFileW(RecorderPath().c_str(), handler.c_str(), FALSE));
    const wchar_t kScheme[] = L"tirvotest";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, kScheme, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
    RegCloseKey(key);
    std::wstring command = L"\"" + handler + L"\" \"%1\"";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, L"tirvotest\\shell\\open\\command", nullptr,
                              REG_SZ, command.c_str(), static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);

    std::wstring log = scratch / L"opened.log";
    const std::wstring event = L"TirvoServiceTestsUrlOpened" + std::to_wstring(GetCurrentProcessId());
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    const wchar_t kAddress[] = L"tirvotest://localhost/index.php?m=Home&c=index&a=statement&lang=zh_CN";
    bool ok = false;
    DWORD waited = WAIT_FAILED;
    {
        testsupport::EnvironmentGuard logTo(L"TIRVO_RECORD_LOG", log);
        testsupport::EnvironmentGuard signal(L"TIRVO_RECORD_EVENT", event);
        ok = OpenUrl(kAddress);
        if (ok) waited = WaitForSingleObject(opened, 60000);
    }
    CloseHandle(opened);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kScheme);

    ASSERT_TRUE(ok);
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    std::wstring recorded = e2e::Utf16Of(ReadBytes(log));
    EXPECT_NE(recorded.find(std::wstring(L"\"") + kAddress + L"\""), std::wstring::npos) << recorded;
}
