// Ending programs by name.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "e2e.h"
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

}  // namespace
