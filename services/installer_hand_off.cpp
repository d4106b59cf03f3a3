/*
 * Builds the switches a downloaded installer is started with: the install folder, the language
 * code and, for a silent hand-over, one switch more, written into arguments only once every switch
 * fits.
 */
#include "installer_hand_off.h"

#include <cwchar>

#include "command_line_switches.h"
#include "fixed_string.h"

bool BuildInstallerHandOffArguments(const wchar_t* installFolder, const wchar_t* shortCode, HandOffMode mode,
                                    std::wstring& arguments) {
    FixedWString<kMaxHandOffLanguageCode + 1> code;
    // wcsnlen stops at kMaxHandOffLanguageCode, so a 25-character code is copied as its first 19
    // rather than refused.
    if (!shortCode || !code.assign(shortCode, wcsnlen(shortCode, kMaxHandOffLanguageCode))) return false;
    CommandLineSwitches line(L"");
    if (!line.AddSwitchValue(L"updateDIR", installFolder) || !line.AddSwitchValue(L"lang", code.c_str()))
        return false;
    if (mode == HandOffMode::kSilent && !line.AddSwitch(L"silentInstall")) return false;
    arguments.assign(line.GetText(), line.GetLength());
    return true;
}
