#pragma once
// Wine's TLS libraries (the unix side of secur32, crypt32 and bcrypt) each set
// a C-library environment variable once, when they are first loaded. A
// process start on another thread at that moment (Wine creates processes by
// fork) can hand the child a C-library lock that is held: the child then hangs
// for ever before it runs, and its parent waits for it for ever. WinHTTP loads
// them only during the first secure request, so a program that runs requests
// on one thread while it starts processes on another loads them first, on its
// main thread, before it starts any worker.
//
// On Windows this loads three system DLLs a little earlier than their first
// use; they stay loaded until the process ends.

// Loads secur32, crypt32 and bcrypt from the system folder. True when all
// three are loaded.
bool PreloadTlsLibraries();
