#pragma once
// The uninstaller's entry.
#include <windows.h>

#include <string>

// The program entry with the text after the program name. An empty text
// hands the job to the desktop helper beside the program; "silent",
// "update" or "cover" remove the browser without a window; anything else
// shows the windows (uninstall, upgrade or repair). Returns 0 on every path.
int UninstallerMain(HINSTANCE instance, HINSTANCE previous, const wchar_t* commandLine, int show);

// The desktop helper's command that takes over an uninstall started without
// arguments: "<own folder>\Tirvo_Desktop.exe" (quoted) and " --uninstall".
bool BuildDesktopHandOff(const wchar_t* ownProgramPath, std::wstring& commandLine);
