#pragma once
// The uninstall entry's job: the uninstaller cannot remove the folder it runs
// from, so it is copied into a folder of its own in the temporary folder and
// started from there with the install folder as its argument.
#include <string>

// The uninstaller's arguments: a blank, -uninstallDIR= and the install folder
// in double quotes. False when they would not fit in a command line.
bool BuildUninstallerArguments(const wchar_t* installFolder, std::wstring& arguments);

// Copies installFolder\uninstall.exe into this process's copy folder in the
// temporary folder ("uninstall.<process id>\uninstall.exe", see
// own_temp_files.h) and starts the copy (its path quoted) without waiting for
// it. Only from an install of ours (JudgedInstall, our_install.h), held while
// it is copied. True when it was started.
bool LaunchUninstaller(const wchar_t* installFolder);
