#pragma once
// The uninstaller's skin (its resource "zip" 101) and the two ways the
// windowed program ends: the quit routine, which leaves the message loops to
// unwind, and the immediate end for the windows that nest loops.
#include <windows.h>

// Opens the skin resource of module, writes its "Resource.zip" into
// tempFolder and points the UI library there. False only when the inner
// archive is there but cannot be written (a missing skin is found out when
// the first window cannot load its layout).
bool LoadUninstallerSkin(HINSTANCE module, const wchar_t* tempFolder);

// Frees the skin on the first call only; posts WM_QUIT on every call. A
// statistics post still running ends with the process.
void ReleaseSkinZipAndQuit();

// Frees the skin and ends the process with exit code 0. For the second and
// third windows: their nested loops would otherwise leave the first
// window's loop running with nothing on screen.
[[noreturn]] void EndUninstaller();
