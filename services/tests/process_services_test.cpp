/*
 * Exercises the process services against the running Windows: system queries, administrator checks
 * that read the process token rather than an impersonating thread's, a scope that sets a thread's
 * impersonation aside, console-user impersonation, command-line quoting, and starting programs
 * with and without a bounded wait. Every impersonation test runs on a worker thread, so the main
 * thread never impersonates anyone. Two of them share StandardUserToken, a copy of the process
 * token in which Administrators only denies. The start test copies a recorder program that logs
 * its own path and command line to the file named by an environment variable.
 */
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

namespace {

// A standard user's token for a thread to impersonate: the process's own,
// with the Administrators group for denying only.
struct StandardUserToken {
    // Made by Make and passed to CheckTokenMembership by the tests; freed in the destructor.
    PSID administrators = nullptr;
    // Null until Make succeeds; closed in the destructor.
    HANDLE token = nullptr;
    // Returns false if the SID cannot be made or the process token cannot be opened; whatever was
    // made is still released by the destructor.
    bool Make() {
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        HANDLE process = nullptr;
        // Two subauthorities, the builtin domain and the admins alias, spell the Administrators
        // group's SID.
        if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                      &administrators) ||
            !OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &process))
            return false;
        // The one entry CreateRestrictedToken turns to deny-only in the copy.
        SID_AND_ATTRIBUTES denied = {administrators, 0};
        // No privileges removed and no restricting SIDs, so the copy differs from the process
        // token only in that group.
        const bool made = CreateRestrictedToken(process, 0, 1, &denied, 0, nullptr, 0, nullptr, &token) != FALSE;
        // The process token is needed only to derive the copy.
        CloseHandle(process);
        return made;
    }
    ~StandardUserToken() {
        if (token) CloseHandle(token);
        if (administrators) FreeSid(administrators);
    }
};

}  // namespace

TEST(ProcessServices, SystemQueriesOnA32BitPrefix) {
    EXPECT_FALSE(IsWow64());  // the test prefix is 32-bit Windows
    EXPECT_TRUE(CheckUserIsAdmin());  // the Wine user is an administrator
    // Two calls must agree, so the answer does not change between calls.
    EXPECT_EQ(CheckUserIsAdmin(), CheckUserIsAdmin());

    // Read before GetUnixTime, so the later reading can only be equal or greater.
    int before = static_cast<int>(time(nullptr));
    int now = GetUnixTime();
    EXPECT_GE(now, before);
    EXPECT_GT(now, 1600000000);
}

// A run as the system impersonates the console user, a standard user: the
// run is still the system's, and machine-wide. Here the thread impersonates
// the process's own token with the Administrators group for denying only.
TEST(ProcessServices, AdministratorIsReadFromTheProcessNotAnImpersonatingThread) {
    StandardUserToken user;
    ASSERT_TRUE(user.Make());
    PSID administrators = user.administrators;
    HANDLE standard = user.token;
    // Both start at the value that fails its assertion, so a worker that could not impersonate
    // fails the test.
    bool threadAdmin = true, decided = false;
    std::thread worker([&] {
        if (!ImpersonateLoggedOnUser(standard)) return;
        BOOL member = TRUE;
        // A null token makes CheckTokenMembership use the thread's token, confirming the
        // impersonation took effect.
        threadAdmin = CheckTokenMembership(nullptr, administrators, &member) && member;
        // Asked while impersonating a non-administrator; a true answer shows the process token
        // decided.
        decided = CheckUserIsAdmin();
        RevertToSelf();
    });
    worker.join();
    ASSERT_FALSE(threadAdmin) << "the thread still reads as an administrator's";
    EXPECT_TRUE(decided) << "the impersonated user's token decided";
}

// What a run as the system makes to run (a copy in the temporary folder) is
// made as the system, not as the user its thread impersonates; after, the
// thread acts as the user again. Here the user is the process's token with
// the Administrators group for denying only.
TEST(ProcessServices, AProcessAccountScopeSetsTheImpersonationAsideUntilItEnds) {
    StandardUserToken user;
    ASSERT_TRUE(user.Make());
    PSID administrators = user.administrators;
    HANDLE standard = user.token;
    auto actsAsAdministrator = [&] {
        BOOL member = FALSE;
        return CheckTokenMembership(nullptr, administrators, &member) && member;
    };
    // Each flag starts opposite to what is expected of it, so any step the worker skips fails.
    bool impersonated = false, before = true, inside = false, scopeOk = false, after = true;
    bool plainOk = false, plainStaysPlain = false;
    std::thread worker([&] {
        {
            // A thread that impersonates nobody stays so.
            ProcessAccountScope plain;
            plainOk = plain.ok();
        }
        HANDLE none = nullptr;
        // With no impersonation token OpenThreadToken fails; it must still fail after a scope ends
        // on such a thread.
        plainStaysPlain = !OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &none);
        if (none) CloseHandle(none);
        if (!ImpersonateLoggedOnUser(standard)) return;
        impersonated = true;
        before = actsAsAdministrator();
        {
            // While the scope lives the thread acts with the process token, where Administrators
            // is allowed.
            ProcessAccountScope asProcess;
            scopeOk = asProcess.ok();
            inside = actsAsAdministrator();
        }
        // Once the scope ends the user's token is back, so membership reads false again.
        after = actsAsAdministrator();
        RevertToSelf();
    });
    worker.join();
    EXPECT_TRUE(plainOk);
    EXPECT_TRUE(plainStaysPlain) << "a thread impersonating nobody was given a token";
    ASSERT_TRUE(impersonated);
    ASSERT_FALSE(before) << "the thread still reads as an administrator's";
    EXPECT_TRUE(scopeOk);
    EXPECT_TRUE(inside) << "inside the scope the thread still acts as the user";
    EXPECT_FALSE(after) << "the impersonation was not taken up again";
}

TEST(ProcessServices, ImpersonatesTheConsoleUserOnTheCallingThreadOnly) {
    bool impersonated = false, threadHasToken = false;
    std::thread worker([&] {
        impersonated = ImpersonateConsoleUser();
        HANDLE token = nullptr;
        threadHasToken = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) != FALSE;
        if (token) CloseHandle(token);
        // Undoes the impersonation whether or not it succeeded.
        RevertToSelf();
    });
    worker.join();
    EXPECT_TRUE(impersonated);
    // The thread holds a token exactly when the call reports success.
    EXPECT_EQ(threadHasToken, impersonated);
    HANDLE token = nullptr;
    // The main thread never gained a token: the impersonation stays on the thread that asked.
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
}

TEST(ProcessServices, CommandLinesQuoteTheProgramPath) {
    struct Case { const wchar_t* program; const wchar_t* arguments; const wchar_t* want; };
    // A leading space in the arguments is not doubled, and empty or null arguments leave the
    // quoted path alone.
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
    // Refused builds must leave this text untouched, checked at the end.
    std::wstring line = L"kept";
    EXPECT_FALSE(BuildProcessCommandLine(L"", L"x", line));
    EXPECT_FALSE(BuildProcessCommandLine(nullptr, L"x", line));
    // A path holding a quote cannot be quoted and is refused.
    EXPECT_FALSE(BuildProcessCommandLine(L"C:\\a\" b.exe", L"x", line));
    EXPECT_EQ(line, L"kept");
}

TEST(ProcessServices, StartsTheNamedProgramNeverOneInAParentFolder) {
    ScratchFolder scratch(L"start");
    // "...\My App\run me.exe" read unquoted would first try "...\My.exe".
    std::wstring appFolder = scratch / L"My App";
    CreateDirectoryW(appFolder.c_str(), nullptr);
    std::wstring program = appFolder + L"\\run me.exe";
    // Where an unquoted command line would be resolved first; a logged run of it would show that
    // path.
    std::wstring planted = scratch / L"My.exe";
    ASSERT_TRUE(CopyFileW(RecorderPath().c_str(), program.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(RecorderPath().c_str(), planted.c_str(), FALSE));
    std::wstring log = scratch / L"started.log";
    testsupport::EnvironmentGuard logTo(L"TIRVO_RECORD_LOG", log);

    CommandLineSwitches arguments(L"");
    ASSERT_TRUE(arguments.AddSwitchValue(L"uninstallDIR", L"C:\\P Q"));
    ASSERT_TRUE(arguments.AddSwitch(L"silent"));
    DWORD exitCode = 99;
    // With waiting on, the recorder's exit code comes back through exitCode.
    ASSERT_TRUE(StartProcess(program.c_str(), arguments.GetText(), true, &exitCode));
    EXPECT_EQ(exitCode, 0u);

    std::wstring recorded = e2e::Utf16Of(ReadBytes(log));
    // The logged path, a bar, then the full command line: only the named program ran, its path in
    // quotes.
    EXPECT_EQ(recorded, program + L"|\"" + program + L"\" -uninstallDIR=\"C:\\P Q\" -silent\n");

    EXPECT_FALSE(StartProcess((scratch / L"missing.exe").c_str(), L"", true));
}

// A bounded wait ends only the program it started, and only when it overstays.
TEST(ProcessServices, ABoundedWaitEndsTheStartedProgramWhenItOverstays) {
    // The process id keeps concurrent runs from sharing the event.
    std::wstring event = L"TirvoBoundedWait" + std::to_wstring(GetCurrentProcessId());
    // Manual reset, unsignalled at first: once set for the second case it stays set.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    ASSERT_NE(nullptr, release);
    std::wstring program = e2e::ProgramPath(L"waiting_program.exe");
    std::wstring line;
    // The event's name is the waiting program's only argument.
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
        // 300 ms is overstayed while the event is unsignalled; 60 s leaves the released program
        // time to end itself.
        how.waitMs = c.released ? 60000 : 300;
        how.creationFlags = CREATE_NO_WINDOW;
        DWORD code = 0xFFFF;
        // The start succeeds in both cases; an overstay shows only in the code, ERROR_TIMEOUT.
        EXPECT_TRUE(StartCommandLine(program.c_str(), line, how, &code)) << c.what;
        EXPECT_EQ(c.exitCode, code) << c.what;
    }
    CloseHandle(release);
}
