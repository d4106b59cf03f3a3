// One connection per message: the updater's server accepts, reads two bytes
// and waits for the next connection.
#include "progress_pipe.h"

#include <windows.h>

#include "debug_log.h"

const wchar_t ProgressPipeName[] = L"\\\\.\\pipe\\NamePipe_transData";

int ExtractPercent(uint32_t done, uint32_t total) {
    // A zero total would divide by zero, so it reports nothing done.
    if (total == 0) return 0;
    double percent = static_cast<double>(done) / static_cast<double>(total) * 100.0;
    if (percent < 0) return 0;
    if (percent > 100) return 100;
    return static_cast<int>(percent);
}

uint16_t PipeProgressValue(int percent) {
    // Example: 40 percent gives 40 / 2 + 50 = 70; the clamps bring out-of-range percents such as
    // -10 (45) or 250 (175) to 50 and 100.
    int value = percent / 2 + 50;
    if (value > 100) value = 100;
    if (value < 50) value = 50;
    return static_cast<uint16_t>(value);
}

bool SendPipeProgress(uint16_t value) {
    // A pipe not ready within 500 ms is only logged; the open is tried anyway and fails when no
    // pipe instance can be had.
    if (!WaitNamedPipeW(ProgressPipeName, 500)) DebugLog(L"[Tirvo_setup]: WaitNamedPipe failed\n");
    HANDLE pipe = CreateFileW(ProgressPipeName, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return false;
    // Example: the value 70 goes out as the bytes 70 and 0, low byte first.
    unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>(value >> 8)};
    DWORD written = 0;
    bool ok = WriteFile(pipe, bytes, sizeof(bytes), &written, nullptr) && written == sizeof(bytes);
    if (!ok) DebugLog(L"[Tirvo_setup]: writing the progress pipe failed\n");
    CloseHandle(pipe);
    return ok;
}
