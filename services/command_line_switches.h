#pragma once
// The command line of a program, read by loose switch lookup and extended
// with switches for the command lines the programs hand each other.
// A switch is "-" and its name anywhere outside double quotes (a substring
// search: no tokenising or escapes); a valued switch reads -name="value".
#include "fixed_string.h"
#include <string>

class CommandLineSwitches {
public:
    // The whole line, switches appended included, holds at most this many
    // characters.
    static constexpr size_t kMaxLength = 520;

    // Copies the text (a null text reads as empty). A text longer than
    // kMaxLength is cut there; WasTruncated() tells.
    explicit CommandLineSwitches(const wchar_t* text);
    ~CommandLineSwitches() = default;
    CommandLineSwitches(const CommandLineSwitches&) = delete;
    CommandLineSwitches& operator=(const CommandLineSwitches&) = delete;

    // True when "-" + name occurs outside double quotes (case-sensitive); it
    // may begin a longer switch ("-updateDIR" holds "update").
    bool HasSwitch(const wchar_t* name) const;
    // The text between the first double quote after "-" + name and the next
    // double quote; empty when the switch or either quote is missing.
    std::wstring GetSwitchValue(const wchar_t* name) const;
    // The text before the first "-"; the whole text when it holds none.
    std::wstring GetTextBeforeSwitches() const;

    // Appends " -name". False, and the line unchanged, when it would not fit.
    bool AddSwitch(const wchar_t* name);
    // Appends " -name=\"value\"". False, and the line unchanged, when it
    // would not fit.
    bool AddSwitchValue(const wchar_t* name, const wchar_t* value);
    // Appends " text". False, and the line unchanged, when it would not fit.
    bool AppendText(const wchar_t* text);

    const wchar_t* GetText() const { return text_.c_str(); }
    size_t GetLength() const { return text_.size(); }
    bool WasTruncated() const { return truncated_; }

private:
    bool AppendParts(const wchar_t* const* parts, size_t count);

    FixedWString<kMaxLength + 1> text_;
    bool truncated_ = false;
};
