#pragma once
// The updater's entry and its quit routine.
#include <windows.h>

#include "command_line_switches.h"
#include "fixed_string.h"
#include "language_table.h"

// Only one updater runs at a time: two would download into the same file.
constexpr wchar_t kUpdaterMutexName[] = L"Tirvo_Browser_cn_updater";

// The program entry with the text after the program name. Shows the offer
// window only when the product web host offers a newer installer; every
// other road ends silently. Returns 0 on every path.
int UpdaterMain(HINSTANCE instance, HINSTANCE previous, const wchar_t* commandLine, int show);

// Language and install folder from the switches: with "lang", that text and
// "installDIR" (empty when absent); without it, "en_US" and this build's own
// default install folder (the browser's folder name under the common
// application data for an administrator, else the user's). False when the
// folder cannot be had.
bool ReadLanguageAndFolder(const CommandLineSwitches& switches, bool isAdmin, PathBuffer& languageText,
                           PathBuffer& installFolder);
