// The progress pipe client: the values it computes and the two bytes it sends.
#include <gtest/gtest.h>
#include <windows.h>

#include "progress_pipe.h"

namespace {

// Each case is done, total and the percent expected: a zero total expects 0, and 4000000000 of
// 4000000000 expects 100, so done times 100 must not wrap at 32 bits.
TEST(ProgressPipe, PercentOfEntriesTruncatesTowardZero) {
    struct Case { uint32_t done, total; int percent; } cases[] = {
        {1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {1, 1, 100}, {0, 5, 0}, {1, 200, 0}, {199, 200, 99}, {5, 0, 0},
        {4000000000u, 4000000000u, 100},
    };
    for (const Case& c : cases) EXPECT_EQ(c.percent, ExtractPercent(c.done, c.total)) << c.done << "/" << c.total;
}

// The expected values follow 50 plus half the percent, truncated: 1 gives 50, 2 gives 51, 99 gives
// 50 + 49 = 99.
TEST(ProgressPipe, ValueFillsTheSecondHalfOfTheBar) {
    struct Case { int percent; uint16_t value; } cases[] = {
        {0, 50}, {1, 50}, {2, 51}, {50, 75}, {99, 99}, {100, 100},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, PipeProgressValue(c.percent)) << c.percent;
}

// Reads up to eight bytes, so a client that sent more than two would show in got.
struct PipeServer {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    unsigned char bytes[8] = {};
    DWORD got = 0;
    static DWORD WINAPI Serve(void* arg) {
        PipeServer* self = static_cast<PipeServer*>(arg);
        // A client that already wrote and left still has its bytes queued.
        if (!ConnectNamedPipe(self->pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED &&
            GetLastError() != ERROR_NO_DATA)
            return 1;
        DWORD n = 0;
        // Stops when the buffer is full, a read fails once the client has closed, or a read
        // returns nothing.
        while (self->got < sizeof(self->bytes) &&
               ReadFile(self->pipe, self->bytes + self->got, sizeof(self->bytes) - self->got, &n, nullptr) && n)
            self->got += n;
        return 0;
    }
};

TEST(ProgressPipe, SendsTwoBytesLowByteFirst) {
    PipeServer server;
    server.pipe = CreateNamedPipeW(ProgressPipeName, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 64, 0,
                                   nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, server.pipe);
    // The pipe already exists before the thread starts, so the client can open it at once.
    HANDLE thread = CreateThread(nullptr, 0, PipeServer::Serve, &server, 0, nullptr);
    EXPECT_TRUE(SendPipeProgress(75));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    CloseHandle(thread);
    CloseHandle(server.pipe);
    ASSERT_EQ(2u, server.got);
    // 75 is 0x4B, sent as its low byte first.
    EXPECT_EQ(0x4B, server.bytes[0]);
    EXPECT_EQ(0x00, server.bytes[1]);
}

TEST(ProgressPipe, NoServerMeansTheValueIsDropped) {
    EXPECT_FALSE(SendPipeProgress(60));
}

}  // namespace
