// Ending programs by name, and every program of a folder by its path.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "e2e.h"
#include "fixed_string.h"
#include "process_kill.h"

namespace {

class KillProcessesByNameTest : public testing::Test {
protected:
    void SetUp() override {
        event_ = L"TirvoKillTest" + std::to_wstring(GetCurrentProcessId());
        release_ = CreateEventW(nullptr, TRUE, FALSE, event_.c_str());
        ASSERT_NE(nullptr, release_);
    }
    void TearDown() override {
        SetEvent(release_);
        for (HANDLE process : processes_) {
            e2e::WaitAndClose(process, 70000);
        }
        CloseHandle(release_);
    }
    // Starts a copy of the waiting program under fileName.
    HANDLE Start(const std::wstring& fileName) {
        std::wstring path = scratch_ / fileName;
        CopyFileW(e2e::ProgramPath(L"waiting_program.exe").c_str(), path.c_str(), FALSE);
        HANDLE process = e2e::StartProgram(L"\"" + path + L"\" " + event_);
        if (process) processes_.push_back(process);
        return process;
    }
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
    EXPECT_EQ(7u, ExitCodeOnceEnded(other));
}

TEST_F(KillProcessesByNameTest, NoMatchGivesFalse) {
    std::wstring name = L"tirvo_case_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    HANDLE running = Start(name);
    ASSERT_TRUE(running);
    std::wstring upper = name;
    upper[0] = L'T';
    EXPECT_FALSE(KillProcessesByName(upper.c_str()));  // case-sensitive
    EXPECT_FALSE(KillProcessesByName(name.substr(0, name.size() - 4).c_str()));  // whole name only
    EXPECT_FALSE(KillProcessesByName(L"no_such_program_anywhere.exe"));
    EXPECT_FALSE(KillProcessesByName(nullptr));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(running, 0));
}

// Programs started from a folder of the browser's name (and one beside it),
// each a copy of the waiting program, normally or suspended at its start.
class ProgramsInFolderTest : public testing::Test {
protected:
    void SetUp() override {
        release_ = CreateEventW(nullptr, TRUE, FALSE, event_.c_str());
        ASSERT_NE(nullptr, release_);
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(beside_.c_str(), nullptr));
    }
    void TearDown() override {
        for (HANDLE process : processes_) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 10000);
            CloseHandle(process);
        }
        CloseHandle(release_);
    }
    // A copy at folder\name started by the given spelling of its path; the
    // process id, 0 when it did not start.
    DWORD Start(const std::wstring& folder, const std::wstring& name, DWORD flags,
                const std::wstring& spelling = L"") {
        std::wstring path = folder + L"\\" + name;
        if (!CopyFileW(e2e::ProgramPath(L"waiting_program.exe").c_str(), path.c_str(), FALSE)) return 0;
        std::wstring line = L"\"" + (spelling.empty() ? path : spelling) + L"\" " + event_;
        std::vector<wchar_t> text(line.begin(), line.end());
        text.push_back(L'\0');
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(nullptr, text.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &info))
            return 0;
        CloseHandle(info.hThread);
        processes_.push_back(info.hProcess);
        return info.dwProcessId;
    }
    // 0 when the process was ended (as the walk ends it), 7 when it ended by
    // itself, else still running.
    DWORD StateOf(DWORD id) {
        for (HANDLE process : processes_) {
            if (GetProcessId(process) != id) continue;
            if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) return STILL_ACTIVE;
            DWORD code = 0xFFFFFFFF;
            GetExitCodeProcess(process, &code);
            return code;
        }
        return 0xFFFFFFFF;
    }
    bool Running(DWORD id) {
        for (HANDLE process : processes_)
            if (GetProcessId(process) == id) return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
        return false;
    }
    // Ends the process (exit code 3) and lets go of the test's handle: no
    // handle of the test keeps its id from being reused then.
    void EndAndForget(DWORD id) {
        for (auto at = processes_.begin(); at != processes_.end(); ++at) {
            if (GetProcessId(*at) != id) continue;
            TerminateProcess(*at, 3);
            WaitForSingleObject(*at, 10000);
            CloseHandle(*at);
            processes_.erase(at);
            return;
        }
    }

    e2e::ScratchFolder scratch_{L"kill_in_folder"};
    const std::wstring folder_ = scratch_ / L"Tirvo浏览器";
    const std::wstring beside_ = scratch_ / L"beside";
    // Never set: the programs wait until they are ended.
    const std::wstring event_ = L"TirvoInFolder" + std::to_wstring(GetCurrentProcessId());
    HANDLE release_ = nullptr;
    std::vector<HANDLE> processes_;
};

// The reader gives the program file as the system opens it, also for a
// program whose modules cannot be read from outside (suspended at its start
// here; a 64-bit program read from a 32-bit one on 64-bit Windows alike).
TEST_F(ProgramsInFolderTest, TheReaderGivesTheFullPathOfARunningProgram) {
    struct Case { const char* what; const wchar_t* name; DWORD flags; std::wstring spelling; } cases[] = {
        {"running", L"updater.exe", 0, L""},
        {"started through a step and another letter case", L"Tirvo_Browser.exe", 0,
         scratch_ / L"beside\\..\\TIRVO浏览器\\tirvo_browser.EXE"},
        {"suspended at its start", L"setup.exe", CREATE_SUSPENDED, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DWORD id = Start(folder_, c.name, c.flags, c.spelling);
        ASSERT_NE(0u, id);
        PathBuffer path;
        EXPECT_EQ(ProgramPathRead::kRead, ReadProgramPath(id, path));
        EXPECT_EQ(e2e::Utf8Of(folder_ + L"\\" + c.name), e2e::Utf8Of(path.c_str()));
    }
    PathBuffer path;
    ASSERT_TRUE(path.assign(L"kept"));
    // The system's idle process: no program to open.
    EXPECT_EQ(ProgramPathRead::kNotOpened, ReadProgramPath(0, path));
    EXPECT_STREQ(L"kept", path.c_str());
}

TEST_F(ProgramsInFolderTest, EveryProgramInTheFolderIsEnded) {
    DWORD running = Start(folder_, L"updater.exe", 0);
    DWORD suspended = Start(folder_, L"setup.exe", CREATE_SUSPENDED);
    DWORD other = Start(beside_, L"updater.exe", 0);
    ASSERT_TRUE(running && suspended && other);

    EXPECT_TRUE(TerminateProcessesInFolder((scratch_ / L"tirvo浏览器.\\").c_str(), SparedStarters::kParent));
    EXPECT_EQ(0u, StateOf(running));
    EXPECT_EQ(0u, StateOf(suspended)) << "a program whose modules cannot be read was left running";
    EXPECT_TRUE(Running(other));
}

// A program whose path cannot be read may be one of the folder's: the walk
// does not report the folder free of programs. One that ended between the
// process list and the read (as programs of others do all the time) is no
// such program.
struct Unreadable {
    DWORD id = 0;
    HANDLE endsFirst = nullptr;  // ended by the read itself when set
} g_unreadable;
ProgramPathRead AllButOneRead(DWORD id, PathBuffer& out) {
    if (id != g_unreadable.id) return ReadProgramPath(id, out);
    if (g_unreadable.endsFirst) {
        TerminateProcess(g_unreadable.endsFirst, 3);
        WaitForSingleObject(g_unreadable.endsFirst, 10000);
    }
    return ProgramPathRead::kNotRead;
}

TEST_F(ProgramsInFolderTest, AProgramWhosePathCannotBeReadCountsAsNotEnded) {
    DWORD inside = Start(folder_, L"updater.exe", 0);
    g_unreadable = Unreadable{Start(beside_, L"updater.exe", 0), nullptr};
    ASSERT_TRUE(inside && g_unreadable.id);

    EXPECT_FALSE(TerminateProcessesInFolder(folder_.c_str(), SparedStarters::kParent, AllButOneRead));
    EXPECT_EQ(0u, StateOf(inside)) << "the walk goes on past what it cannot read";
    EXPECT_TRUE(Running(g_unreadable.id));

    inside = Start(folder_, L"setup.exe", 0);
    ASSERT_TRUE(inside);
    g_unreadable.endsFirst = processes_[processes_.size() - 2];
    EXPECT_TRUE(TerminateProcessesInFolder(folder_.c_str(), SparedStarters::kParent, AllButOneRead));
    EXPECT_EQ(0u, StateOf(inside));
    EXPECT_EQ(3u, StateOf(g_unreadable.id));
}

// The walk judges a program by its path and ends it. An id is reused once no
// handle of its process is left: what judged it through one handle and ended
// it through a second one opened by the id would end whatever took the id
// over meanwhile. The read here ends the judged program, lets its handle go
// and, as far as the system lets a test aim a reuse, gives its id to another
// program started beside the folder: the walk must not end that one.
DWORD WINAPI NoWork(LPVOID) { return 0; }
// The id of a thread started and gone again (ids of processes and threads
// are drawn from one pool), 0 when none could start.
DWORD SpentThreadId() {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, NoWork, nullptr, 0, &id);
    if (!thread) return 0;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return id;
}
struct Replaced {
    DWORD judged = 0;
    std::function<void()> endJudged;
    std::function<DWORD()> startAnother;
    DWORD successor = 0;
} g_replaced;
ProgramPathRead ReadThenReplace(DWORD id, PathBuffer& out) {
    ProgramPathRead got = ReadProgramPath(id, out);
    if (id != g_replaced.judged || got != ProgramPathRead::kRead) return got;
    g_replaced.endJudged();
    // Wine frees an ended program's id a little after its last handle goes;
    // while the walk holds the program, it is not freed at all.
    bool freed = false;
    for (int i = 0; i < 100 && !freed; ++i) {
        HANDLE judged = OpenProcess(SYNCHRONIZE, FALSE, id);
        freed = !judged;
        if (judged) CloseHandle(judged);
        if (!freed) Sleep(50);
    }
    if (freed) {
        // Freed ids come back first in, first out (once enough are free). A
        // first round finds the one freed just before the judged id: both are
        // freed again in that order. A second brings the line up to it.
        DWORD before = 0, spent = 0;
        for (int i = 0; i < 20000 && (spent = SpentThreadId()) != id; ++i) before = spent;
        for (int i = 0; spent == id && i < 20000 && SpentThreadId() != before; ++i) {
        }
    }
    g_replaced.successor = g_replaced.startAnother();
    return got;
}

TEST_F(ProgramsInFolderTest, OnlyTheProgramWhosePathWasJudgedIsEnded) {
    const DWORD judged = Start(folder_, L"updater.exe", 0);
    ASSERT_NE(0u, judged);
    g_replaced = Replaced{};
    g_replaced.judged = judged;
    g_replaced.endJudged = [&] { EndAndForget(judged); };
    g_replaced.startAnother = [&] { return Start(beside_, L"another.exe", 0); };

    EXPECT_TRUE(TerminateProcessesInFolder(folder_.c_str(), SparedStarters::kParent, ReadThenReplace));
    ASSERT_NE(0u, g_replaced.successor);
    EXPECT_TRUE(Running(g_replaced.successor))
        << "the program that came after the judged one was ended";
    // What the test could arrange: a walk that holds the judged program
    // keeps its id from being handed out.
    std::printf("the judged program's id %s taken over by the one started after it\n",
                g_replaced.successor == judged ? "was" : "was not");
}

}  // namespace
