#pragma once
// Ending running programs: by executable file name, by program path and by
// the folder a program was started from. The calling process is never ended.
#include <windows.h>

#include <string>
#include <vector>

#include "fixed_string.h"

// Terminates (exit code 0) every process whose executable file name equals
// name exactly (case-sensitive, the whole name, e.g. "setup.exe"). Stops at
// the first termination that fails. False for a null name, when no process
// matched, or when a termination failed; true when every matching process
// was terminated.
bool KillProcessesByName(const wchar_t* name);

// What reading a running program's path gave.
enum class ProgramPathRead {
    kRead,       // the path is in out
    kNotOpened,  // no such process, or it may not be looked at
    kNotRead,    // opened, but the system gave no path
};

// The program file of the process with that id, in the one spelling of
// folder_spelling.h (comparable with a folder in it). Read with
// QueryFullProcessImageNameW where the system has it: it also reads a 64-bit
// program from a 32-bit one, and a program whose modules are not loaded yet;
// GetModuleFileNameExW on systems without it (XP). out is untouched unless
// the path is read.
ProgramPathRead ReadProgramPath(DWORD processId, PathBuffer& out);

// Which processes that started the caller a walk by path leaves running: they
// may be waiting for it (the updater waits for the installer's progress, the
// installer for the uninstaller it started).
enum class SparedStarters {
    kParent,  // only the process that started the caller
    kEvery,   // the whole chain of processes that started it, one by another
};

// Ends every process whose program file (its main module, compared without
// regard to case) is one of paths, sparing the caller and its starters, and
// waits up to 5 s for each to be gone so its file is free. Each process is
// judged and ended through one handle, so a program that took over the id of
// one that ended meanwhile is never ended in its place; one that may be
// looked at but not ended counts as not ended. One pass over the
// process list however many paths there are: reading a process's program path
// is the slow part. 1 when the walk completed (also when no process list could
// be taken), 0 when a matching process could not be ended (the walk stops
// there).
int TerminateProcessesByPaths(const std::vector<std::wstring>& paths, SparedStarters spared);

// TerminateProcessesByPaths for one path, sparing the caller's parent.
int TerminateProcessByPath(const wchar_t* path);

// Ends every process whose program file lies in folder or below it, sparing
// the caller and its starters, as TerminateProcessesByPaths does; only in a
// folder the product names (its last part is the browser's folder name). True
// when every such process was ended (or none runs); false for any other
// folder, when no process list could be taken or when one could not be ended
// (the walk goes on past it, so everything else that can end does).
// A program whose path cannot be read may be one of the folder's: it counts
// as not ended (and the diagnostics name it).
bool TerminateProcessesInFolder(const wchar_t* folder, SparedStarters spared);

// The same walk with another reader of the programs' paths (testing seam);
// the walk holds its own handle of each process from before the read until
// after the end.
using ProgramPathReader = ProgramPathRead (*)(DWORD processId, PathBuffer& out);
bool TerminateProcessesInFolder(const wchar_t* folder, SparedStarters spared, ProgramPathReader read);

// The id of the process that started the caller, while that process still
// runs (a later process that took over the id is not it); 0 when it is gone
// or cannot be told.
DWORD StarterProcessId();
