#include "command_line_switches.h"
#include <cwchar>

CommandLineSwitches::CommandLineSwitches(const wchar_t* text) {
    if (!text) return;
    size_t length = wcslen(text);
    if (length > kMaxLength) {
        length = kMaxLength;
        truncated_ = true;
    }
    text_.assign(text, length);
}

// The first "-" + name outside double quotes: a quoted value is a folder or a
// text the user chose ("D:\a-silent\x"), never a switch. The name may be the
// start of a longer switch: "-updateDIR" satisfies "update".
static const wchar_t* FindSwitch(const wchar_t* text, const wchar_t* name) {
    if (!name || !*name) return nullptr;
    size_t nameLen = wcslen(name);
    bool quoted = false;
    for (const wchar_t* at = text; *at; ++at) {
        if (*at == L'"') {
            quoted = !quoted;
        } else if (!quoted && *at == L'-' && wcsncmp(at + 1, name, nameLen) == 0) {
            return at;
        }
    }
    return nullptr;
}

bool CommandLineSwitches::HasSwitch(const wchar_t* name) const {
    return FindSwitch(text_.c_str(), name) != nullptr;
}

std::wstring CommandLineSwitches::GetSwitchValue(const wchar_t* name) const {
    const wchar_t* at = FindSwitch(text_.c_str(), name);
    if (!at) return std::wstring();
    const wchar_t* open = wcschr(at, L'"');
    if (!open) return std::wstring();
    const wchar_t* close = wcschr(open + 1, L'"');
    if (!close) return std::wstring();
    return std::wstring(open + 1, close);
}

std::wstring CommandLineSwitches::GetTextBeforeSwitches() const {
    const wchar_t* text = text_.c_str();
    const wchar_t* dash = wcschr(text, L'-');
    return dash ? std::wstring(text, dash) : std::wstring(text);
}

// All parts go in or none: a half-appended switch would change the meaning
// of the line.
bool CommandLineSwitches::AppendParts(const wchar_t* const* parts, size_t count) {
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!parts[i]) return false;
        total += wcslen(parts[i]);
    }
    if (total > kMaxLength - text_.size()) return false;
    for (size_t i = 0; i < count; ++i) text_.append(parts[i]);
    return true;
}

bool CommandLineSwitches::AddSwitch(const wchar_t* name) {
    const wchar_t* parts[] = {L" -", name};
    return AppendParts(parts, 2);
}

bool CommandLineSwitches::AddSwitchValue(const wchar_t* name, const wchar_t* value) {
    const wchar_t* parts[] = {L" -", name, L"=\"", value, L"\""};
    return AppendParts(parts, 5);
}

bool CommandLineSwitches::AppendText(const wchar_t* text) {
    const wchar_t* parts[] = {L" ", text};
    return AppendParts(parts, 2);
}
