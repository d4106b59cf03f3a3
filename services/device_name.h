#pragma once
// Windows opens a device, not a file, for a name part whose stem is a
// reserved device name, wherever the folder is: "nul.txt", "CON .exe" and
// "COM¹" all do. Every name that comes from outside (a downloaded file's
// name, an archive entry) is checked here, so the two can never disagree.
#include <cstddef>

// True when the part [part, part + length) names a device: its text before
// the first dot, with trailing blanks dropped (the system drops them too),
// is CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM or LPT followed by one digit
// 0-9 or a superscript one, two or three, in any letter case.
bool IsDeviceName(const wchar_t* part, size_t length);
