#pragma once
// Wide string with an inline buffer: names, attribute values and most captions
// fit in 62 characters and never touch the heap. The length is never stored;
// it is read from the terminator, and a heap block is taken to be exactly as
// large as the text it holds.
#include <cwchar>

namespace SkinUI {

class UiString {
public:
    enum { kInlineUnits = 64, kMaxInlineLength = 62 };

    UiString();
    UiString(const wchar_t* text, int length = -1);
    UiString(wchar_t ch);
    UiString(const UiString& other);
    ~UiString();

    const wchar_t* GetData() const { return m_pstr; }
    operator const wchar_t*() const { return m_pstr; }
    int GetLength() const;
    bool IsEmpty() const { return m_pstr[0] == L'\0'; }
    void Empty();
    // No bound check: callers keep 0 <= index < length.
    wchar_t GetAt(int index) const { return m_pstr[index]; }
    wchar_t operator[](int index) const { return m_pstr[index]; }
    // True while the text lives in the inline buffer.
    bool IsInline() const { return m_pstr == m_szBuffer; }

    // A null text is the empty text; length -1 means up to the terminator.
    void Assign(const wchar_t* text, int length = -1);
    // A null text is ignored.
    void Append(const wchar_t* text);

    UiString& operator=(const UiString& other);
    UiString& operator=(const wchar_t* text);
    UiString& operator=(wchar_t ch);
    UiString& operator+=(const UiString& other);
    UiString& operator+=(const wchar_t* text);
    UiString& operator+=(wchar_t ch);
    UiString operator+(const UiString& other) const;
    UiString operator+(const wchar_t* text) const;

    bool operator==(const wchar_t* text) const { return Compare(text) == 0; }
    bool operator!=(const wchar_t* text) const { return Compare(text) != 0; }
    bool operator==(const UiString& other) const { return Compare(other.m_pstr) == 0; }
    bool operator!=(const UiString& other) const { return Compare(other.m_pstr) != 0; }

    // Ordinal comparison of the units; a null text compares as empty.
    int Compare(const wchar_t* text) const;
    void MakeLower();

    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* text, int start = 0) const;
    UiString Left(int count) const;
    UiString Mid(int start, int count = -1) const;
    // Replaces every occurrence of from by to, never searching the inserted
    // text again; returns the number of replacements. An empty search text
    // replaces nothing.
    int Replace(const wchar_t* from, const wchar_t* to);
    // printf-style wide formatting (%s is a wide text); the result is cut to
    // 63 characters. Returns the formatter's result (negative when cut).
    int Format(const wchar_t* format, ...);

private:
    wchar_t* m_pstr;
    wchar_t m_szBuffer[kInlineUnits];
};

}  // namespace SkinUI
