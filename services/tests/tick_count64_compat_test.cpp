#include <windows.h>
#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <mutex>

// Calls through the program's own import slot must reach a working 64-bit
// tick count: the system's where it exists (as under this test's Wine).
TEST(TickCount64Compat, SlotAgreesWithTheSystemAndMovesForward) {
    typedef ULONGLONG(WINAPI * TickCount64Function)();
    auto system = reinterpret_cast<TickCount64Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64")));
    ASSERT_NE(nullptr, system);
    // The slot's count lies between two of the system's taken around it.
    ULONGLONG before = system();
    ULONGLONG first = GetTickCount64();
    ULONGLONG after = system();
    EXPECT_LE(before, first);
    EXPECT_LE(first, after);
    Sleep(20);
    EXPECT_GE(GetTickCount64(), first);
}

// The threads runtime measures its timed waits with that count: a broken
// slot makes a timed wait hang or fail instead of timing out.
TEST(TickCount64Compat, TimedWaitsOfTheThreadsRuntimeTimeOut) {
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_EQ(std::cv_status::timeout, never.wait_for(lock, std::chrono::milliseconds(50)));
}
