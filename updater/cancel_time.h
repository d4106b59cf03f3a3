#pragma once
// The daily rule: a user who closed the offer is not asked again on the same
// day. The day is the UTC date, kept as "CancelTime" (REG_SZ, eight digits
// YYYYMMDD) in the product key under HKEY_CURRENT_USER.
#include <windows.h>

#include "fixed_string.h"

// A date as the rule writes it: "%04d%02d%02d" of year, month and day.
void FormatCancelDate(const SYSTEMTIME& date, FixedWString<16>& out);

// True when "CancelTime" holds today's UTC date exactly.
bool CancelledToday();

// Writes today's UTC date as "CancelTime" into the existing product key (the
// key is not created: without it the offer comes again on the next start).
// False when it could not be written.
bool WriteCancelTime();
