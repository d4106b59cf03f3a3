/*
 * Decides whether a name part would open a reserved device: the part is cut at its first dot,
 * trailing blanks are dropped, and the stem is matched without case against the fixed names or a
 * COM/LPT port form.
 */
#include "device_name.h"

#include <windows.h>

#include <cwchar>

namespace {

bool IsPortDigit(wchar_t c) {
    // The superscripts are reserved as well: Windows folds them to 1-3.
    return (c >= L'0' && c <= L'9') || c == 0x00B9 || c == 0x00B2 || c == 0x00B3;
}

bool SameNoCase(const wchar_t* text, size_t length, const wchar_t* word) {
    return std::wcslen(word) == length && _wcsnicmp(text, word, length) == 0;
}

}  // namespace

bool IsDeviceName(const wchar_t* part, size_t length) {
    if (!part) return false;
    size_t stem = 0;
    while (stem < length && part[stem] != L'.') ++stem;
    while (stem > 0 && part[stem - 1] == L' ') --stem;
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices)
        if (SameNoCase(part, stem, device)) return true;
    // Port names need exactly four characters: "COM1" and "lpt²" match, while "COM10" or "COM" do
    // not.
    return stem == 4 && (_wcsnicmp(part, L"COM", 3) == 0 || _wcsnicmp(part, L"LPT", 3) == 0) &&
           IsPortDigit(part[3]);
}
