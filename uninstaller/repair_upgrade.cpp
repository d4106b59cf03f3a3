#include "repair_upgrade.h"

#include "command_line_switches.h"
#include "debug_log.h"
#include "language_table.h"
#include "process_services.h"
#include "third_window.h"
#include "uninstaller_skin.h"
#include "uninstaller_state.h"

int RepairEndTextColumn(RepairEnd end) {
    switch (end) {
    case RepairEnd::kInstallerStarted: return 0;
    case RepairEnd::kAlreadyNewest: return kColAlreadyNewest;
    default: return kColNetworkFailed;
    }
}

bool StartInstallerOverInstall(const wchar_t* installerPath) {
    CommandLineSwitches arguments(L"");
    // The short code goes in as the installer reads it: at most 19 characters.
    wchar_t code[20] = {};
    lstrcpynW(code, g_uninstaller.language->Column(kColShortCode), 20);
    if (!arguments.AddSwitchValue(L"updateDIR", g_uninstaller.InstallFolder.c_str()) ||
        !arguments.AddSwitchValue(L"lang", code) || !arguments.AddSwitch(L"silentInstall"))
        return false;
    return StartProcess(installerPath, arguments.GetText(), false);
}

DWORD WINAPI RepairOrUpgradeThread(void*) {
    SendRepairEndToThirdWindow(RepairEnd::kNetworkFailed);
    return 0;
}

bool StartRepairThread() {
    HANDLE thread = CreateThread(nullptr, 0, RepairOrUpgradeThread, nullptr, 0, nullptr);
    if (!thread) return false;
    CloseHandle(thread);
    return true;
}
