#pragma once
// Client side of the progress pipe: in update mode the installer reports its
// extraction progress to the updater, which serves the pipe and fills the
// second half (50-100) of its progress bar with it.
#include <cstdint>

extern const wchar_t ProgressPipeName[];  // \\.\pipe\NamePipe_transData

// done / total x 100 in floating point, truncated toward zero (0-100); 0 when
// total is 0.
int ExtractPercent(uint32_t done, uint32_t total);

// The 2-byte pipe value for a percent: percent / 2 + 50, at most 100.
uint16_t PipeProgressValue(int percent);

// Opens the pipe (waiting up to 500 ms for it), writes the value as two bytes,
// low byte first, and closes it. False when the pipe could not be opened or the
// write failed.
bool SendPipeProgress(uint16_t value);
