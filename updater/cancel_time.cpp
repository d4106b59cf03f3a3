/*
 * Keeps the once-a-day offer rule. CancelledToday compares the stored "CancelTime" with today's
 * UTC date, and WriteCancelTime stores that date. Both format it through FormatCancelDate, so the
 * two strings match.
 */
#include "cancel_time.h"

#include <cwchar>

#include "product_identity.h"
#include "registry_services.h"

namespace {

const wchar_t kCancelTimeValue[] = L"CancelTime";

void TodayUtc(FixedWString<16>& out) {
    SYSTEMTIME now;
    GetSystemTime(&now);
    FormatCancelDate(now, out);
}

}  // namespace

void FormatCancelDate(const SYSTEMTIME& date, FixedWString<16>& out) {
    wchar_t text[16];
    // The zero padding keeps every date at eight digits for years up to 9999, so an exact compare
    // works.
    wsprintfW(text, L"%04d%02d%02d", date.wYear, date.wMonth, date.wDay);
    out.assign(text);
}

bool CancelledToday() {
    PathBuffer stored;
    // A missing or unreadable value counts as not cancelled, so the offer shows.
    if (!Get_StringRegistryValue(HKEY_CURRENT_USER, kProductKey, kCancelTimeValue, stored)) return false;
    FixedWString<16> today;
    TodayUtc(today);
    return wcscmp(stored.c_str(), today.c_str()) == 0;
}

bool WriteCancelTime() {
    FixedWString<16> today;
    TodayUtc(today);
    return Set_StringRegistryValue(HKEY_CURRENT_USER, kProductKey, kCancelTimeValue, today.c_str());
}
