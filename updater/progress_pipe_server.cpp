#include "progress_pipe_server.h"

#include "debug_log.h"
#include "progress_pipe.h"
#include "updater_state.h"

namespace {

// Waits for the next client. True once one is connected (also one that
// connected before the wait began).
bool AwaitClient(HANDLE pipe) {
    for (int attempt = 0; attempt < kPipeConnectAttempts; ++attempt) {
        if (ConnectNamedPipe(pipe, nullptr)) return true;
        DWORD error = GetLastError();
        // ERROR_NO_DATA: a client came, wrote and closed before the wait; its
        // value is still queued.
        if (error == ERROR_PIPE_CONNECTED || error == ERROR_NO_DATA) return true;
        LogLastError();
        // An instance left in a broken state accepts nobody until it is reset.
        DisconnectNamedPipe(pipe);
        Sleep(50);
    }
    return false;
}

// One client's value: its first message, exactly two bytes.
bool ReadValue(HANDLE pipe, unsigned& value) {
    unsigned char bytes[2] = {0, 0};
    DWORD got = 0;
    if (!ReadFile(pipe, bytes, sizeof(bytes), &got, nullptr) || got != sizeof(bytes)) return false;
    value = unsigned(bytes[0]) | (unsigned(bytes[1]) << 8);
    return true;
}

}  // namespace

HANDLE CreateProgressPipe() {
    HANDLE pipe = CreateNamedPipeW(ProgressPipeName, PIPE_ACCESS_DUPLEX,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 0,
                                   0, NMPWAIT_WAIT_FOREVER, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        LogLastError();
        return nullptr;
    }
    return pipe;
}

bool StartProgressPipe() {
    HANDLE pipe = CreateProgressPipe();
    if (!pipe) return false;
    HANDLE reader = CreateThread(nullptr, 0, PipeProgressReader, pipe, 0, nullptr);
    if (!reader) {
        LogLastError();
        CloseHandle(pipe);
        return false;
    }
    CloseHandle(reader);
    return true;
}

DWORD WINAPI PipeProgressReader(void* parameter) {
    HANDLE pipe = static_cast<HANDLE>(parameter);
    while (AwaitClient(pipe)) {
        unsigned value = 0;
        if (ReadValue(pipe, value))
            PostProgressToWindow(value);
        else
            DebugLog(L"[Tirvo_updater]: a pipe client left without a value\n");
        DisconnectNamedPipe(pipe);
    }
    CloseHandle(pipe);
    return 0;
}
