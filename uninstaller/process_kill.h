#pragma once
// Ending running programs by their executable file name.

// Terminates (exit code 0) every process whose executable file name equals
// name exactly (case-sensitive, the whole name, e.g. "setup.exe"). Stops at
// the first termination that fails. False for a null name, when no process
// matched, or when a termination failed; true when every matching process
// was terminated.
bool KillProcessesByName(const wchar_t* name);
