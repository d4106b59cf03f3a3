/*
 * Keeps the chosen language in one unguarded pointer, written by the setter and read by the other
 * two functions.
 */
#include "program_language.h"

namespace {
const LanguageRecord* g_language = nullptr;
}

void SetProgramLanguage(const LanguageRecord* language) { g_language = language; }

const LanguageRecord* ProgramLanguage() { return g_language; }

const wchar_t* Column(int n) { return g_language ? g_language->Column(n) : L""; }
