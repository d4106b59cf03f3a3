#pragma once
// The desktop helper's dispatch: one run, one job chosen by its switches
// ("uninstall", "handshake", "offhandshake", "crashreport", first match wins).
#include <windows.h>
#include <shellapi.h>

// How the command line is split into arguments (CommandLineToArgvW).
using CommandLineSplitter = LPWSTR*(WINAPI*)(LPCWSTR, int*);

// commandLine is the whole wide command line, switchText the part after the
// program name (where the switches are looked for). Result: the process exit
// code, -1 when commandLine cannot be split into arguments, 1 when the
// uninstaller asked for did not start, else 0.
int DesktopHelperMain(const wchar_t* commandLine, const wchar_t* switchText,
                      CommandLineSplitter split = CommandLineToArgvW);
