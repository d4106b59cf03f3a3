#pragma once
// The progress pipe served as the updater serves it: one connection per
// message, two bytes each, recorded in order (installer tests, unit and end
// to end).
#include <windows.h>

#include <vector>

namespace e2e {

class PipeRecorder {
public:
    PipeRecorder() {
        pending_ = NewInstance();
        thread_ = CreateThread(nullptr, 0, Serve, this, 0, nullptr);
    }
    ~PipeRecorder() { Stop(); }
    PipeRecorder(const PipeRecorder&) = delete;
    PipeRecorder& operator=(const PipeRecorder&) = delete;

    // Ends the server: the pending instance is connected once more to wake it.
    std::vector<int> Stop() {
        if (thread_) {
            stopping_ = true;
            HANDLE wake = CreateFileW(kName, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            if (wake != INVALID_HANDLE_VALUE) CloseHandle(wake);
            WaitForSingleObject(thread_, 10000);
            CloseHandle(thread_);
            thread_ = nullptr;
        }
        return values_;
    }

private:
    static constexpr const wchar_t* kName = L"\\\\.\\pipe\\NamePipe_transData";
    static HANDLE NewInstance() {
        return CreateNamedPipeW(kName, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 0,
                                64, 0, nullptr);
    }
    static DWORD WINAPI Serve(void* arg) {
        PipeRecorder* self = static_cast<PipeRecorder*>(arg);
        while (self->pending_ != INVALID_HANDLE_VALUE) {
            HANDLE pipe = self->pending_;
            // A client that already wrote and left still has its bytes queued.
            if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED &&
                GetLastError() != ERROR_NO_DATA)
                break;
            self->pending_ = NewInstance();  // ready before this message is read
            unsigned char bytes[2];
            DWORD got = 0, n = 0;
            while (got < 2 && ReadFile(pipe, bytes + got, 2 - got, &n, nullptr) && n) got += n;
            if (got == 2) self->values_.push_back(bytes[0] | (bytes[1] << 8));
            CloseHandle(pipe);
            // A last message may still be queued when the stop is asked for:
            // it is read first; only an empty connection (the stop's own)
            // then ends the server.
            if (self->stopping_ && got != 2) {
                if (self->pending_ != INVALID_HANDLE_VALUE) CloseHandle(self->pending_);
                self->pending_ = INVALID_HANDLE_VALUE;
                break;
            }
        }
        return 0;
    }
    HANDLE pending_ = INVALID_HANDLE_VALUE;
    HANDLE thread_ = nullptr;
    volatile bool stopping_ = false;
    std::vector<int> values_;
};

}  // namespace e2e
