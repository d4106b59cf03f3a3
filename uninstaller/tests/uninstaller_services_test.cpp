// The service functions the uninstaller shares with the updater: language
// lookup, ending programs by name, removing a registry value.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "language_lookup.h"
#include "process_kill.h"
#include "registry_value.h"

namespace {

const unsigned short kChineseSystem = 0x0804;
const unsigned short kEnglishSystem = 0x0409;

// Each text is looked up twice, with a Chinese and an English system language; exact matches give
// the same row both times, while unmatched texts fall back to row 0 on the Chinese system and to
// row 2 elsewhere, so for example "zh" gives 0 and 2.
TEST(FindLanguageEntry, MatchesCodesNamesAndHostsExactly) {
    struct Case {
        const wchar_t* text;
        int chineseSystemRow;  // the row on a Chinese system
        int otherSystemRow;    // the row elsewhere (differs only for fallbacks)
    } cases[] = {
        {L"zh_CN", 0, 0},
        {L"中文简体", 0, 0},
        {L"zh-CN", 0, 0},
        {L"zh.tirvo-browser.com", 0, 0},
        {L"zh_TW", 1, 1},
        {L"中文繁体", 1, 1},
        {L"en_US", 2, 2},
        {L"en-GB", 2, 2},
        {L"英语", 2, 2},
        {L"ja", 3, 3},
        {L"pt_PT", 13, 13},
        {L"pt-BR", 13, 13},
        {L"斯瓦希里语", 17, 17},
        {L"nl", 19, 19},
        {L"nl.tirvo-browser.com", 19, 19},
        // No match: case counts, the whole text counts, empty matches nothing.
        {L"ZH_CN", 0, 2},
        {L"zh_cn", 0, 2},
        {L"en-US", 0, 2},
        {L"zh_CN ", 0, 2},
        {L"zh", 0, 2},
        {L"", 0, 2},
        {nullptr, 0, 2},
    };
    for (const Case& c : cases) {
        // Null is labelled separately so the trace never hands a null pointer to Utf8Of.
        SCOPED_TRACE(c.text ? e2e::Utf8Of(c.text) : std::string("(null)"));
        const LanguageRecord* chinese = FindLanguageEntryFor(c.text, kChineseSystem);
        const LanguageRecord* other = FindLanguageEntryFor(c.text, kEnglishSystem);
        // The lookup must return a row even for empty or null text; asserting first stops the test
        // before a null would be dereferenced.
        ASSERT_NE(nullptr, chinese);
        ASSERT_NE(nullptr, other);
        EXPECT_EQ(c.chineseSystemRow, chinese->id);
        EXPECT_EQ(c.otherSystemRow, other->id);
    }
}

// Names, titles and shortcut names are never compared.
TEST(FindLanguageEntry, OnlyTheFourLookupColumnsCount) {
    for (const wchar_t* text : {L"Tirvo browser.lnk", L"uninstall_cn.xml", L"Tirvo浏览器", L"卸载成功"}) {
        SCOPED_TRACE(e2e::Utf8Of(text));
        // Row 2 is the English-system fallback, so getting 2 here shows that each text counted as
        // no match.
        EXPECT_EQ(2, FindLanguageEntryFor(text, kEnglishSystem)->id);
    }
}

// The test prefix runs with the Chinese system language (code page 936).
TEST(FindLanguageEntry, FallsBackByTheSystemLanguage) {
    // FindLanguageEntry takes no system argument and follows the machine's real language, so the
    // expected fallback depends on where the test runs; the exact match "en_US" gives 2 anywhere.
    int expected = GetSystemDefaultLangID() == kChineseSystem ? 0 : 2;
    EXPECT_EQ(expected, FindLanguageEntry(L"xx_XX")->id);
    EXPECT_EQ(expected, FindLanguageEntry(nullptr)->id);
    EXPECT_EQ(2, FindLanguageEntry(L"en_US")->id);
}

// ---- ending programs by name ----

class KillProcessesByNameTest : public testing::Test {
protected:
    void SetUp() override {
        // The process ID makes the event name unique to this run; the event is manual-reset and
        // starts unsignalled, so one SetEvent releases every waiting copy.
        event_ = L"TirvoKillTest" + std::to_wstring(GetCurrentProcessId());
        release_ = CreateEventW(nullptr, TRUE, FALSE, event_.c_str());
        ASSERT_NE(nullptr, release_);
    }
    void TearDown() override {
        // Releasing first lets copies that were not killed end on their own, so each wait of up to
        // 70 seconds can finish.
        SetEvent(release_);
        for (HANDLE process : processes_) {
            e2e::WaitAndClose(process, 70000);
        }
        CloseHandle(release_);
    }
    // Starts a copy of the waiting program under fileName.
    HANDLE Start(const std::wstring& fileName) {
        std::wstring path = scratch_ / fileName;
        // FALSE overwrites a copy left from an earlier run; the event name is passed as the
        // program's argument.
        CopyFileW(e2e::ProgramPath(L"uninstaller_waiting_program.exe").c_str(), path.c_str(), FALSE);
        HANDLE process = e2e::StartProgram(L"\"" + path + L"\" " + event_);
        // Only real handles are stored, so TearDown never waits on a null handle.
        if (process) processes_.push_back(process);
        return process;
    }
    // 0xFFFFFFFF (not ended within 60 seconds) and 0xFFFFFFFE (exit code not read) match neither 0
    // nor 7, so either one fails the expectations.
    static DWORD ExitCodeOnceEnded(HANDLE process) {
        if (WaitForSingleObject(process, 60000) != WAIT_OBJECT_0) return 0xFFFFFFFF;
        DWORD code = 0xFFFFFFFE;
        GetExitCodeProcess(process, &code);
        return code;
    }

    e2e::ScratchFolder scratch_{L"kill_by_name"};
    std::wstring event_;
    HANDLE release_ = nullptr;
    std::vector<HANDLE> processes_;
};

TEST_F(KillProcessesByNameTest, EndsEveryProcessOfExactlyThatName) {
    // Both names carry the process ID, so no unrelated program can share them.
    std::wstring name = L"tirvo_kill_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    std::wstring otherName = L"tirvo_keep_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    HANDLE first = Start(name);
    HANDLE second = Start(name);
    HANDLE other = Start(otherName);
    ASSERT_TRUE(first && second && other);

    EXPECT_TRUE(KillProcessesByName(name.c_str()));
    EXPECT_EQ(0u, ExitCodeOnceEnded(first));  // terminated with exit code 0
    EXPECT_EQ(0u, ExitCodeOnceEnded(second));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(other, 0));  // another name: still running
    SetEvent(release_);
    // A released copy ends by itself with code 7, which is different from the 0 given by a
    // terminated copy.
    EXPECT_EQ(7u, ExitCodeOnceEnded(other));
}

TEST_F(KillProcessesByNameTest, NoMatchGivesFalse) {
    std::wstring name = L"tirvo_case_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    HANDLE running = Start(name);
    ASSERT_TRUE(running);
    std::wstring upper = name;
    // The name starts with a lowercase 't', so this changes only its case.
    upper[0] = L'T';
    EXPECT_FALSE(KillProcessesByName(upper.c_str()));  // case-sensitive
    // Dropping the last four characters removes ".exe".
    EXPECT_FALSE(KillProcessesByName(name.substr(0, name.size() - 4).c_str()));  // whole name only
    EXPECT_FALSE(KillProcessesByName(L"no_such_program_anywhere.exe"));
    EXPECT_FALSE(KillProcessesByName(nullptr));
    // None of the failed calls ended the matching copy.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(running, 0));
}

// ---- removing a registry value ----

TEST(DeleteRegistryValue, DeletesOneValueAndReportsWhatIsMissing) {
    const wchar_t* key = L"Software\\TirvoUninstallerServicesTest";
    // Removing leftovers from an earlier failed run first means that only this test's two values
    // exist under the key.
    e2e::DeleteRegTree(HKEY_CURRENT_USER, key);
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, key, L"gone", L"x"));
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, key, L"kept", L"y"));

    EXPECT_TRUE(DeleteRegistryValue(HKEY_CURRENT_USER, key, L"gone"));
    std::wstring text;
    EXPECT_FALSE(e2e::ReadRegString(HKEY_CURRENT_USER, key, L"gone", text));
    EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, key, L"kept", text));
    EXPECT_EQ(L"y", text);

    // Clearing the error first shows that ERROR_FILE_NOT_FOUND comes from this call and not from
    // an earlier one.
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
