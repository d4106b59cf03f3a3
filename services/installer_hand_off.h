#pragma once
// The arguments a downloaded installer is started with when another program
// hands the browser over to it (the updater's update, the uninstaller's
// repair and upgrade): install over the install folder, in the user's
// language. Both sides must agree on these switches with the installer, so
// they are written in one place.
#include <string>

// How the installer is to show itself.
enum class HandOffMode {
    kShowUpdate,  // the installer's own update mode, whose progress the updater shows
    kSilent,      // adds "silentInstall": no window at all
};

// -updateDIR="<installFolder>" -lang="<shortCode>" (the code cut to its
// first kMaxHandOffLanguageCode characters) and, for kSilent,
// -silentInstall. False (arguments untouched) when shortCode is missing or
// the arguments would not fit a command line.
constexpr size_t kMaxHandOffLanguageCode = 19;
bool BuildInstallerHandOffArguments(const wchar_t* installFolder, const wchar_t* shortCode, HandOffMode mode,
                                    std::wstring& arguments);
