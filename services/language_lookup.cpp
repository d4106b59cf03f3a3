/*
 * Resolves a language text to a table row. It scans the rows in id order and compares four text
 * columns exactly. When nothing matches, it falls back to a row chosen from the system's default
 * language.
 */
#include "language_lookup.h"

#include <windows.h>

#include <cwchar>

namespace {

// Chinese as used in the People's Republic of China.
const unsigned short kLangChineseSimplified = 0x0804;

bool Matches(const LanguageRecord& row, const wchar_t* text) {
    static const int kColumns[] = {kColLocaleCode, kColChineseName, kColSiteHost, kColShortCode};
    for (int column : kColumns)
        if (wcscmp(row.Column(column), text) == 0) return true;
    return false;
}

}  // namespace

const LanguageRecord* FindLanguageEntryFor(const wchar_t* text, unsigned short systemLanguageId) {
    if (text) {
        for (int id = 0; id < kLanguageCount; ++id) {
            const LanguageRecord* row = GetLanguageRecord(id);
            if (row && Matches(*row, text)) return row;
        }
    }
    // Reached for null text or no match. The ids passed here come from the table's numbering, so
    // the fallback cannot be null.
    return GetLanguageRecord(systemLanguageId == kLangChineseSimplified ? g_langId_zh_CN : g_langId_en_US);
}

const LanguageRecord* FindLanguageEntry(const wchar_t* text) {
    return FindLanguageEntryFor(text, GetSystemDefaultLangID());
}
