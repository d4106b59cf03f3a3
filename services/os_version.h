#pragma once
// The Windows version as WMI reports it, reduced to a small ordered code:
// 1 XP (5.1), 2 Server 2003 (5.2), 3 Vista (6.0), 4 7 (6.1), 5 8 (6.2),
// 6 8.1 (6.3), 7 10 and 11 (10.0), 8 anything else or unknown.
#include <string>

// The codes, in order: comparisons such as "Windows 7 or later" rely on it.
constexpr int kWinXp = 1;
constexpr int kWinServer2003 = 2;
constexpr int kWinVista = 3;
constexpr int kWin7 = 4;
constexpr int kWin8 = 5;
constexpr int kWin81 = 6;
constexpr int kWin10 = 7;  // 10 and 11
constexpr int kWinOther = 8;

// Reads Win32_OperatingSystem "Version" into the process-wide version text
// (kept under a lock; a failed query keeps the earlier text). 0 on success,
// 1 on failure.
int QueryOsVersionText();
// The process-wide version text (empty until a query succeeded).
std::string CurrentOsVersionText();

// The major.minor part: 6.1.7601 gives 6.1, 10.0.19045 gives 10.0; a text
// with one "." or none stays whole.
std::string ShortenVersionText(const std::string& version);

// Code of a major.minor text (8 for anything not in the table).
int VersionCodeOf(const std::string& majorMinor);

// Runs the query, then codes the process-wide version text.
int GetWindowsVersionCode();

// The local boot time as 14 digits yyyymmddHHMMSS (empty when WMI fails).
std::string GetPowerOnTime();
