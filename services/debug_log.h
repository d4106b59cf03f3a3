#pragma once
// Diagnostics. DebugLog takes every progress and error text of the programs
// and writes nothing; LogLastError writes the system text of the calling
// thread's last error to the debugger output.
void DebugLog(const wchar_t* format, ...);
void LogLastError();
