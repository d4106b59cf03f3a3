#pragma once
// The update the user asked for: download the offered installer, check it,
// then run it in update mode over the install folder and end with it.
#include <windows.h>

// Thread procedure (its parameter is not used). Downloads the offer with
// progress 0-50 to the window (stopping early when the window asks), checks
// its MD5 digest, serves the progress pipe, starts the installer and waits
// for it; then ends the process with exit code 0. A failed or cancelled
// download, a digest mismatch or an installer that does not start end the
// process at once, with exit code 0. Never returns.
DWORD WINAPI UpdateWorker(void*);
