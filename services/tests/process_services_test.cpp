#include "process_services.h"
#include "command_line_switches.h"
#include "e2e.h"
#include "helpers/test_support.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <ctime>
#include <thread>

using testsupport::ReadBytes;
using testsupport::RecorderPath;
using testsupport::ScratchFolder;

TEST(ProcessServices, SystemQueriesOnA32BitPrefix) {
    EXPECT_FALSE(IsWow64());  // the test prefix is 32-bit Windows
    EXPECT_TRUE(CheckUserIsAdmin());  // the Wine user is an administrator
    EXPECT_EQ(CheckUserIsAdmin(), CheckUserIsAdmin());

    int before = static_cast<int>(time(nullptr));
    int now = GetUnixTime();
    EXPECT_GE(now, before);
    EXPECT_GT(now, 1600000000);
}

// A run as the system impersonates the console user, a standard user: the
// run is still the system's, and machine-wide. Here the thread impersonates
// the process's own token with the Administrators group for denying only.
TEST(ProcessServices, AdministratorIsReadFromTheProcessNotAnImpersonatingThread) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                         0, &administrators));
    HANDLE process = nullptr, standard = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &process));
    SID_AND_ATTRIBUTES denied = {administrators, 0};
    ASSERT_TRUE(CreateRestrictedToken(process, 0, 1, &denied, 0, nullptr, 0, nullptr, &standard));
    bool threadAdmin = true, decided = false;
    std::thread worker([&] {
        if (!ImpersonateLoggedOnUser(standard)) return;
        BOOL member = TRUE;
        threadAdmin = CheckTokenMembership(nullptr, administrators, &member) && member;
        decided = CheckUserIsAdmin();
        RevertToSelf();
    });
    worker.join();
    CloseHandle(standard);
    CloseHandle(process);
    FreeSid(administrators);
    ASSERT_FALSE(threadAdmin) << "the thread still reads as an administrator's";
    EXPECT_TRUE(decided) << "the impersonated user's token decided";
}

TEST(ProcessServices, ImpersonatesTheConsoleUserOnTheCallingThreadOnly) {
    bool impersonated = false, threadHasToken = false;
    std::thread worker([&] {
        impersonated = ImpersonateConsoleUser();
        HANDLE token = nullptr;
        threadHasToken = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) != FALSE;
        if (token) CloseHandle(token);
        RevertToSelf();
    });
    worker.join();
    EXPECT_TRUE(impersonated);
    EXPECT_EQ(threadHasToken, impersonated);
    HANDLE token = nullptr;
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
}

TEST(ProcessServices, CommandLinesQuoteTheProgramPath) {
    struct Case { const wchar_t* program; const wchar_t* arguments; const wchar_t* want; };
    const Case cases[] = {
        {L"C:\\Program Files\\Tirvo\\setup.exe", L"--install", L"\"C:\\Program Files\\Tirvo\\setup.exe\" --install"},
        {L"C:\\t\\uninstall.exe", L" -uninstallDIR=\"C:\\P\" -silent",
         L"\"C:\\t\\uninstall.exe\" -uninstallDIR=\"C:\\P\" -silent"},
        {L"C:\\t\\a.exe", L"", L"\"C:\\t\\a.exe\""},
        {L"C:\\t\\a.exe", nullptr, L"\"C:\\t\\a.exe\""},
    };
    for (const Case& c : cases) {
        std::wstring line;
        ASSERT_TRUE(BuildProcessCommandLine(c.program, c.arguments, line)) << c.program;
        EXPECT_EQ(line, c.want);
    }
    std::wstring line = L"kept";
    EXPECT_FALSE(BuildProcessCommandLine(L"", L"x", line));
    EXPECT_FALSE(BuildProcessCommandLine(nullptr, L"x", line));
    EXPECT_FALSE(BuildProcessCommandLine(L"C:\\a\" b.exe", L"x", line));
    EXPECT_EQ(line, L"kept");
}

TEST(ProcessServices, StartsTheNamedProgramNeverOneInAParentFolder) {
    ScratchFolder scratch(L"start");
    // "...\My App\run me.exe" read unquoted would first try "...\My.exe".
    std::wstring appFolder = scratch / L"My App";
    CreateDirectoryW(appFolder.c_str(), nullptr);
    std::wstring program = appFolder + L"\\run me.exe";
    std::wstring planted = scratch / L"My.exe";
    ASSERT_TRUE(CopyFileW(RecorderPath().c_str(), program.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(RecorderPath().c_str(), planted.c_str(), FALSE));
    std::wstring log = scratch / L"started.log";
    testsupport::EnvironmentGuard logTo(L"TIRVO_RECORD_LOG", log);

    CommandLineSwitches arguments(L"");
    ASSERT_TRUE(arguments.AddSwitchValue(L"uninstallDIR", L"C:\\P Q"));
    ASSERT_TRUE(arguments.AddSwitch(L"silent"));
    DWORD exitCode = 99;
    ASSERT_TRUE(StartProcess(program.c_str(), arguments.GetText(), true, &exitCode));
    EXPECT_EQ(exitCode, 0u);

    std::wstring recorded = e2e::Utf16Of(ReadBytes(log));
    EXPECT_EQ(recorded, program + L"|\"" + program + L"\" -uninstallDIR=\"C:\\P Q\" -silent\n");

    EXPECT_FALSE(StartProcess((scratch / L"missing.exe").c_str(), L"", true));
}

// A bounded wait ends only the program it started, and only when it overstays.
TEST(ProcessServices, ABoundedWaitEndsTheStartedProgramWhenItOverstays) {
    std::wstring event = L"TirvoBoundedWait" + std::to_wstring(GetCurrentProcessId());
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    ASSERT_NE(nullptr, release);
    std::wstring program = e2e::ProgramPath(L"waiting_program.exe");
    std::wstring line;
    ASSERT_TRUE(BuildProcessCommandLine(program.c_str(), event.c_str(), line));
    struct Case {
        const char* what;
        bool released;
        DWORD exitCode;
    } cases[] = {
        {"left waiting: ended by the start, never a success", false, ERROR_TIMEOUT},
        {"released: ends by itself with its own code", true, 7},
    };
    for (const Case& c : cases) {
        if (c.released) SetEvent(release);
        ProcessStart how;
        how.waitMs = c.released ? 60000 : 300;
        how.creationFlags = CREATE_NO_WINDOW;
        DWORD code = 0xFFFF;
        EXPECT_TRUE(StartCommandLine(program.c_str(), line, how, &code)) << c.what;
        EXPECT_EQ(c.exitCode, code) << c.what;
    }
    CloseHandle(release);
}
