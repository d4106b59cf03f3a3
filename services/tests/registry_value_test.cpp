// Removing one registry value.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "e2e.h"
#include "registry_value.h"

namespace {

TEST(DeleteRegistryValue, DeletesOneValueAndReportsWhatIsMissing) {
    const wchar_t* key = L"Software\\TirvoUninstallerServicesTest";
    // Clears anything an earlier run left.
    e2e::DeleteRegTree(HKEY_CURRENT_USER, key);
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, key, L"gone", L"x"));
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, key, L"kept", L"y"));

    EXPECT_TRUE(DeleteRegistryValue(HKEY_CURRENT_USER, key, L"gone"));
    std::wstring text;
    EXPECT_FALSE(e2e::ReadRegString(HKEY_CURRENT_USER, key, L"gone", text));
    EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, key, L"kept", text));
    EXPECT_EQ(L"y", text);

    // Cleared first, so the error read next can only be this call's.
    SetLastError(0);
    EXPECT_FALSE(DeleteRegistryValue(HKEY_CURRENT_USER, key, L"gone"));  // already gone
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    SetLastError(0);
    // A missing key reports the same error as a missing value.
    EXPECT_FALSE(DeleteRegistryValue(HKEY_CURRENT_USER, L"Software\\TirvoNoSuchKeyAnywhere", L"kept"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_TRUE(e2e::DeleteRegTree(HKEY_CURRENT_USER, key));
}

}  // namespace
