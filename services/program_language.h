#pragma once
// The language a program shows its texts in and records: its entry chooses
// it once, before any window or worker starts, and everything reads it after.
#include "language_table.h"

// Chooses it; null leaves none chosen.
void SetProgramLanguage(const LanguageRecord* language);

// The one chosen; null before the entry chose one.
const LanguageRecord* ProgramLanguage();

// Column n of it: "" before one is chosen, and for a column the table does
// not have.
const wchar_t* Column(int n);
