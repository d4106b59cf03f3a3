#pragma once
// Server side of the progress pipe: while the downloaded installer runs in
// update mode it connects once per report and writes one two-byte value; the
// updater passes each value on to its window (the second half of the bar).
#include <windows.h>

// How many times in a row waiting for a client may fail before the reader
// gives up.
constexpr int kPipeConnectAttempts = 20;

// Creates the pipe "\\.\pipe\NamePipe_transData": duplex, message mode,
// blocking, unlimited instances, waits without a time limit. Null when it
// cannot be created (the installer's reports are then lost, nothing else).
HANDLE CreateProgressPipe();

// Creates the pipe and starts PipeProgressReader on it. False when the pipe
// or the thread could not be made; a pipe that was made is closed then.
bool StartProgressPipe();

// Thread procedure; owns the pipe handle given as its parameter and closes
// it when it ends. Serves one client at a time: each client's first two
// bytes (low byte first) are posted unchanged to the window as a progress
// value. A client that leaves without a whole value is disconnected and the
// next one served. Ends after kPipeConnectAttempts failed waits in a row.
// Returns 0.
DWORD WINAPI PipeProgressReader(void* pipe);
