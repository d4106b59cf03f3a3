/*
 * Tests building and running MSI uninstall commands. The fixture clears a test-only key under
 * HKEY_LOCAL_MACHINE before and after each test; AddEntry and EntryExists write and probe sub-keys
 * of it shaped like uninstall entries. Most tests pass a copied recorder program named
 * MsiExec.exe, which logs each command line and, given a key through the environment, deletes the
 * entry as a real uninstall would. The last test runs the system's own MsiExec.exe.
 */
#include "msi_uninstall.h"
#include "helpers/test_support.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <string>

using testsupport::ReadBytes;
using testsupport::RecorderPath;
using testsupport::ScratchFolder;

namespace {
const wchar_t kUninstallKey[] = L"SOFTWARE\\TirvoServiceTests\\Uninstall";

void AddEntry(const wchar_t* name, const wchar_t* displayName, const wchar_t* uninstallString) {
    std::wstring path = std::wstring(kUninstallKey) + L"\\" + name;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The byte count includes the terminating null, as REG_SZ data should.
    RegSetValueExW(key, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(displayName),
                   static_cast<DWORD>((wcslen(displayName) + 1) * sizeof(wchar_t)));
    RegSetValueExW(key, L"UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(uninstallString),
                   static_cast<DWORD>((wcslen(uninstallString) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

bool EntryExists(const wchar_t* name) {
    std::wstring path = std::wstring(kUninstallKey) + L"\\" + name;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

class MsiUninstall : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallKey); }
    void TearDown() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallKey); }
};
}  // namespace

TEST_F(MsiUninstall, RunsMsiExecFromTheSystemFolder) {
    wchar_t system[MAX_PATH];
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
    PathBuffer path;
    ASSERT_TRUE(GetMsiExecPath(path));
    // The program named in an uninstall string is replaced by this system path, as the quoted path
    // in every built command below shows.
    EXPECT_EQ(std::wstring(path.c_str()), std::wstring(system, length) + L"\\MsiExec.exe");

    struct Case { const wchar_t* uninstallString; const wchar_t* want; };
    // Whether the entry says /I or /X, the braced product code is run with /x under /passive, and
    // any text after the code is kept. A string with no braced code, or a null string, is refused.
    const Case cases[] = {
        {L"MsiExec.exe /I{11111111-2222-3333-4444-555555555555}",
         L" /passive /x{11111111-2222-3333-4444-555555555555}"},
        {L"MsiExec.exe /X{ABC} REBOOT=R", L" /passive /x{ABC} REBOOT=R"},
        {L"{ABC}", L" /passive /x{ABC}"},
    };
    for (const Case& c : cases) {
        std::wstring command;
        ASSERT_TRUE(BuildMsiUninstallCommand(path.c_str(), c.uninstallString, command));
        EXPECT_EQ(command, L"\"" + std::wstring(path.c_str()) + L"\"" + c.want);
    }
    std::wstring command;
    EXPECT_FALSE(BuildMsiUninstallCommand(path.c_str(), L"C:\\old\\uninstall.exe /S", command));
    EXPECT_FALSE(BuildMsiUninstallCommand(path.c_str(), nullptr, command));
}

TEST_F(MsiUninstall, RemovesEveryMatchingEntryEvenAsTheListShifts) {
    // Adjacent matching entries: each removal deletes its own sub-key, so
    // walking the live list by index would skip the next one.
    AddEntry(L"{A1}", L"Tirvo浏览器", L"MsiExec.exe /I{A1}");
    AddEntry(L"{A2}", L"Tirvo浏览器 1.2", L"MsiExec.exe /X{A2}");
    AddEntry(L"{A3}", L"Tirvo浏x", L"MsiExec.exe /I{A3}");
    AddEntry(L"{B1}", L"tirvo浏览器", L"MsiExec.exe /I{B1}");          // differs in case
    AddEntry(L"{B2}", L"Tirvo浏览器 old", L"C:\\old\\uninstall.exe");  // no product code
    AddEntry(L"{B3}", L"Other product", L"MsiExec.exe /I{B3}");
    AddEntry(L"{B4}", L"Tirvo", L"MsiExec.exe /I{B4}");                 // shorter than the prefix

    ScratchFolder scratch(L"msi");
    std::wstring folder = scratch / L"msi exec";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring standIn = folder + L"\\MsiExec.exe";
    ASSERT_TRUE(CopyFileW(RecorderPath().c_str(), standIn.c_str(), FALSE));
    std::wstring log = scratch / L"msiexec.log";
    testsupport::EnvironmentGuard logTo(L"TIRVO_RECORD_LOG", log);
    testsupport::EnvironmentGuard removeFrom(L"TIRVO_RECORD_DELETE_KEY", kUninstallKey);

    // Three entries start with the prefix exactly, including {A3}, whose name merely begins with
    // it. The match is case-sensitive and needs a braced code. The return value counts the
    // commands started.
    EXPECT_EQ(UninstallMsiProducts(kUninstallKey, L"Tirvo浏", 0, standIn.c_str()), 3);

    std::wstring recorded = e2e::Utf16Of(ReadBytes(log));
    const std::wstring quoted = L"\"" + standIn + L"\"";
    for (const wchar_t* code : {L"{A1}", L"{A2}", L"{A3}"}) {
        // Each log line is the program path, a bar, then the full command line as started.
        EXPECT_NE(recorded.find(standIn + L"|" + quoted + L" /passive /x" + code + L"\n"), std::wstring::npos)
            << recorded;
        EXPECT_FALSE(EntryExists(code)) << code;
    }
    for (const wchar_t* code : {L"{B1}", L"{B2}", L"{B3}", L"{B4}"}) {
        EXPECT_EQ(recorded.find(code), std::wstring::npos) << code;
        EXPECT_TRUE(EntryExists(code)) << code;
    }
}

TEST_F(MsiUninstall, AFailedStartEndsThePass) {
    AddEntry(L"{A1}", L"Tirvo浏览器", L"MsiExec.exe /I{A1}");
    ScratchFolder scratch(L"msi_fail");
    // A program that cannot start gives -1 and ends the pass, so the entry is kept.
    EXPECT_EQ(UninstallMsiProducts(kUninstallKey, L"Tirvo浏", 0, (scratch / L"missing.exe").c_str()), -1);
    EXPECT_TRUE(EntryExists(L"{A1}"));
}

TEST_F(MsiUninstall, NothingToDoWithoutTheKeyOrAMatch) {
    // A missing key counts as no match, not as a failure.
    EXPECT_EQ(UninstallMsiProducts(kUninstallKey, L"Tirvo浏", 0), 0);
    AddEntry(L"{B3}", L"Other product", L"MsiExec.exe /I{B3}");
    EXPECT_EQ(UninstallMsiProducts(kUninstallKey, L"Tirvo浏", 0), 0);
    EXPECT_TRUE(EntryExists(L"{B3}"));
}

// One run of the system's own MsiExec.exe: a product code nobody installed
// makes it end at once with "unknown product", and the entry stays.
TEST_F(MsiUninstall, RunsTheRealMsiExecAndWaitsForIt) {
    AddEntry(L"{11111111-2222-3333-4444-555555555555}", L"Tirvo浏览器",
             L"MsiExec.exe /I{11111111-2222-3333-4444-555555555555}");
    // The count is 1 although MsiExec.exe removed nothing: it counts commands run, not entries
    // gone.
    EXPECT_EQ(UninstallMsiProducts(kUninstallKey, L"Tirvo浏", 0), 1);
    EXPECT_TRUE(EntryExists(L"{11111111-2222-3333-4444-555555555555}"));
}
