#pragma once
// The language the uninstaller and the updater are told as a text (the
// recorded "UILanguage", the updater's "lang" switch), turned into one row of
// the language table.
#include "language_table.h"

// The first row (in table order) whose locale code, Chinese name, site host
// or short code equals text exactly (case-sensitive, whole text). When none
// does, or text is null: the zh_CN row on a system whose default language is
// 0x0804, else the en_US row. Never null.
const LanguageRecord* FindLanguageEntry(const wchar_t* text);

// The same lookup with the system's default language id given (testing seam).
const LanguageRecord* FindLanguageEntryFor(const wchar_t* text, unsigned short systemLanguageId);
