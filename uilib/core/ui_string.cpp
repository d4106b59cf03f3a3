/*
 * Implements the inline-buffer wide string: m_pstr points either at the 64-unit member buffer or
 * at a heap block from malloc/realloc. Every mutator goes through Assign or Append, which choose
 * between the two by length, and Assign returns to the buffer for short texts. Find, Left and Mid
 * build new strings, and Replace chains them to rebuild the text once per occurrence; Format
 * writes into a stack buffer of the same size and then assigns it.
 */
#include "ui_string.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace SkinUI {

UiString::UiString() : m_pstr(m_szBuffer) { m_szBuffer[0] = L'\0'; }

UiString::UiString(const wchar_t* text, int length) : m_pstr(m_szBuffer) {
    m_szBuffer[0] = L'\0';
    Assign(text, length);
}

UiString::UiString(wchar_t ch) : m_pstr(m_szBuffer) {
    m_szBuffer[0] = ch;
    m_szBuffer[1] = L'\0';
}

UiString::UiString(const UiString& other) : m_pstr(m_szBuffer) {
    m_szBuffer[0] = L'\0';
    Assign(other.m_pstr);
}

// Only a heap block is freed; the inline buffer is part of the object.
UiString::~UiString() {
    if (m_pstr != m_szBuffer) free(m_pstr);
}

int UiString::GetLength() const { return static_cast<int>(wcslen(m_pstr)); }

void UiString::Empty() {
    if (m_pstr != m_szBuffer) free(m_pstr);
    m_pstr = m_szBuffer;
    m_szBuffer[0] = L'\0';
}

void UiString::Assign(const wchar_t* text, int length) {
    if (!text) text = L"";
    if (length < 0) length = static_cast<int>(wcslen(text));
    // A text taken from this string's own buffer would be freed or
    // overwritten while it is copied: go through a separate copy.
    int current = GetLength();
    // The range includes the terminator, so a pointer at the very end of the text also counts as
    // taken from this string.
    if (text >= m_pstr && text <= m_pstr + current) {
        UiString copy(text, length);
        Assign(copy.m_pstr, length);
        return;
    }
    // Up to 62 units fit the 64-unit buffer with its terminator; any heap block is dropped then.
    if (length <= kMaxInlineLength) {
        if (m_pstr != m_szBuffer) {
            free(m_pstr);
            m_pstr = m_szBuffer;
        }
    } else if (current < length || m_pstr == m_szBuffer) {
        // The block is reallocated only when the new text is longer than the current one, since
        // the old length is all that shows the block's size; copying 70 units over a 100-unit heap
        // text keeps the block.
        void* block = realloc(m_pstr == m_szBuffer ? nullptr : m_pstr,
                              (static_cast<size_t>(length) + 1) * sizeof(wchar_t));
        if (!block) std::abort();  // out of memory: the program cannot go on
        m_pstr = static_cast<wchar_t*>(block);
    }
    wmemcpy(m_pstr, text, static_cast<size_t>(length));
    m_pstr[length] = L'\0';
}

void UiString::Append(const wchar_t* text) {
    if (!text) return;
    int current = GetLength();
    int added = static_cast<int>(wcslen(text));
    if (text >= m_pstr && text <= m_pstr + current) {
        UiString copy(text, added);
        Append(copy.m_pstr);
        return;
    }
    int total = current + added;
    // Leaving the inline buffer happens only when the sum passes 62; e.g. 40 + 30 = 70 moves the
    // 40 units plus terminator into a new 71-unit block.
    if (total > kMaxInlineLength) {
        size_t bytes = (static_cast<size_t>(total) + 1) * sizeof(wchar_t);
        if (m_pstr == m_szBuffer) {
            wchar_t* block = static_cast<wchar_t*>(malloc(bytes));
            if (!block) std::abort();
            wmemcpy(block, m_szBuffer, static_cast<size_t>(current) + 1);
            m_pstr = block;
        } else {
            void* block = realloc(m_pstr, bytes);
            if (!block) std::abort();
            m_pstr = static_cast<wchar_t*>(block);
        }
    }
    // Copies the added text with its terminator, so no separate termination is needed.
    wmemcpy(m_pstr + current, text, static_cast<size_t>(added) + 1);
}

UiString& UiString::operator=(const UiString& other) {
    if (this != &other) Assign(other.m_pstr);
    return *this;
}

UiString& UiString::operator=(const wchar_t* text) {
    if (!text) Empty();
    else Assign(text);
    return *this;
}

UiString& UiString::operator=(wchar_t ch) {
    // Empty frees any heap block first, so the character lands in the inline buffer; a zero
    // character leaves the string empty.
    Empty();
    m_szBuffer[0] = ch;
    m_szBuffer[1] = L'\0';
    return *this;
}

UiString& UiString::operator+=(const UiString& other) {
    Append(other.m_pstr);
    return *this;
}

UiString& UiString::operator+=(const wchar_t* text) {
    Append(text);
    return *this;
}

UiString& UiString::operator+=(wchar_t ch) {
    wchar_t text[2] = {ch, L'\0'};
    Append(text);
    return *this;
}

UiString UiString::operator+(const UiString& other) const {
    UiString result(*this);
    result.Append(other.m_pstr);
    return result;
}

UiString UiString::operator+(const wchar_t* text) const {
    UiString result(*this);
    result.Append(text);
    return result;
}

int UiString::Compare(const wchar_t* text) const {
    return wcscmp(m_pstr, text ? text : L"");
}

void UiString::MakeLower() {
    for (wchar_t* p = m_pstr; *p; ++p) *p = static_cast<wchar_t>(towlower(*p));
}

int UiString::Find(wchar_t ch, int start) const {
    int length = GetLength();
    // Start 0 is accepted even on an empty string; any other start must lie inside the text.
    if (start != 0 && (start < 0 || start >= length)) return -1;
    if (length == 0) return -1;
    const wchar_t* hit = wcschr(m_pstr + start, ch);
    // wcschr also finds the terminator when ch is 0: that is no occurrence.
    if (!hit || *hit == L'\0') return -1;
    return static_cast<int>(hit - m_pstr);
}

int UiString::Find(const wchar_t* text, int start) const {
    if (!text) return -1;
    int length = GetLength();
    if (start != 0 && (start < 0 || start > length)) return -1;
    // Own search: the empty text is found at start, also at the very end.
    int textLength = static_cast<int>(wcslen(text));
    // E.g. "abc" searched for the empty text from start 3 returns 3; a text longer than the rest
    // of the string never enters the loop.
    for (int pos = start; pos + textLength <= length; ++pos)
        if (wmemcmp(m_pstr + pos, text, static_cast<size_t>(textLength)) == 0) return pos;
    return -1;
}

UiString UiString::Left(int count) const {
    int length = GetLength();
    if (count < 0) count = 0;
    if (count > length) count = length;
    return UiString(m_pstr, count);
}

UiString UiString::Mid(int start, int count) const {
    int length = GetLength();
    if (start < 0) start = 0;  // never used by the library: read as 0
    if (start > length) return UiString();
    // Count -1, the default, takes the rest: "hello".Mid(1) is "ello".
    if (count < 0) count = length - start;
    // Compared without adding: start + a huge count would wrap around.
    if (count > length - start) count = length - start;
    // Count 0, or a start equal to the length, ends here with an empty string.
    if (count <= 0) return UiString();
    return UiString(m_pstr + start, count);
}

int UiString::Replace(const wchar_t* from, const wchar_t* to) {
    if (!from || !*from) return 0;
    if (!to) to = L"";
    int fromLength = static_cast<int>(wcslen(from));
    int toLength = static_cast<int>(wcslen(to));
    int count = 0;
    int pos = Find(from, 0);
    while (pos >= 0) {
        // Each occurrence rebuilds the whole text as left part, replacement and rest, then assigns
        // it back.
        UiString result = Left(pos);
        result.Append(to);
        result.Append(Mid(pos + fromLength).m_pstr);
        Assign(result.m_pstr);
        ++count;
        // The search resumes after the inserted text: "aa" with "a" to "ab" becomes "aba", the
        // search from 2 finds the second "a", giving "abab" and a count of 2.
        pos = Find(from, pos + toLength);
    }
    return count;
}

int UiString::Format(const wchar_t* format, ...) {
    UiString pattern(format);
    wchar_t buffer[kInlineUnits] = {};
    va_list args;
    va_start(args, format);
    // The runtime's own _vsnwprintf (not the C99 replacement) reads %s as a
    // wide text, which is what every caller passes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    int result = _vsnwprintf(buffer, kInlineUnits - 1, pattern.m_pstr, args);
#pragma GCC diagnostic pop
    va_end(args);
    // _vsnwprintf leaves no terminator when it cuts the output, so the last unit is set by hand.
    buffer[kInlineUnits - 1] = L'\0';
    Assign(buffer);
    return result;
}

}  // namespace SkinUI
