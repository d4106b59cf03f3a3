#pragma once
// The uninstaller's process-wide state: written by the entry before any
// window or worker starts (the mode and the data choice by the windows), read
// by the removal, the statistics post and the windows.
#include <windows.h>

#include "fixed_string.h"
#include "program_language.h"

// This build is the "_cn" edition: its registry names are those of
// product_identity.h.
constexpr bool IsInternationalEdition() { return false; }

// What the windows choose (UninstallMode).
enum UninstallModeValue : int {
    kModeUndecided = 0,
    kModeUninstall = 1,
    kModeUpgrade = 2,
    kModeRepair = 3,
};

struct UninstallerState {
    bool IsAdmin = false;
    PathBuffer InstallFolder;  // the "uninstallDIR" switch; empty when absent
    bool Silent = false;
    bool Update = false;
    bool Cover = false;
    int UninstallMode = kModeUndecided;
    bool deleteUserData = false;
    // The removal report's "InstallSource", read when the user chose to
    // uninstall (before the removal deletes the product key), and its thread.
    PathBuffer installSource;
    HANDLE statisticsThread = nullptr;
};

extern UninstallerState g_uninstaller;

