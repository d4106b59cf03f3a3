#include "uninstaller_app.h"

#include <string>

#include "browser_places.h"
#include "command_line_switches.h"
#include "debug_log.h"
#include "file_services.h"
#include "first_window.h"
#include "folder_spelling.h"
#include "language_lookup.h"
#include "own_temp_files.h"
#include "owner_trust.h"
#include "paint_manager.h"
#include "process_services.h"
#include "product_identity.h"
#include "registry_services.h"
#include "removal_sequence.h"
#include "skin_package.h"
#include "tls_preload.h"
#include "uninstaller_state.h"

namespace {

// The skin archive: resource "zip" 101.
const int kSkinResourceId = 101;

// Starts the desktop helper beside this program, not waited for.
void HandOffToDesktopHelper() {
    PathBuffer own;
    std::wstring line;
    if (!GetOwnModulePath(own) || !BuildDesktopHandOff(own.c_str(), line)) {
        DebugLog(L"[Tirvo_uninstall]: no desktop helper path\n");
        return;
    }
    if (!StartCommandLine(nullptr, line, false)) DebugLog(L"[Tirvo_uninstall]: the desktop helper did not start\n");
}

}  // namespace

bool BuildDesktopHandOff(const wchar_t* ownProgramPath, std::wstring& commandLine) {
    // The folder of the program file, whatever the file is called.
    PathBuffer helper;
    if (!FolderOfPath(ownProgramPath, helper) || !helper.appendPath(kDesktopHelperProgram)) return false;
    return BuildProcessCommandLine(helper.c_str(), L"--uninstall", commandLine);
}

int UninstallerMain(HINSTANCE instance, HINSTANCE, const wchar_t* commandLine, int) {
    UninstallerState& state = g_uninstaller;
    state.IsAdmin = IsMachineWideRun();
    // Started from the Start-menu shortcut, the current folder is the install
    // folder, which no one can then remove: neither this program nor the
    // helper it hands over to (which inherits it).
    PathBuffer temp;
    if (GetTempFolder(temp)) SetCurrentDirectoryW(temp.c_str());
    ClearLeftTempFiles();

    if (!commandLine || !*commandLine) {
        HandOffToDesktopHelper();
        return 0;
    }

    CommandLineSwitches switches(commandLine);
    // In the one spelling that the removal compares with running programs,
    // restart marks and the uninstall entry; none when empty or too long.
    if (!NormaliseFolder(switches.GetSwitchValue(L"uninstallDIR").c_str(), state.InstallFolder))
        state.InstallFolder.clear();
    state.Silent = switches.HasSwitch(L"silent");
    state.Update = switches.HasSwitch(L"update");
    state.Cover = switches.HasSwitch(L"cover");

    PathBuffer recorded;
    SetProgramLanguage(Get_StringRegistryValue(HKEY_CURRENT_USER, kProductKey, L"UILanguage", recorded)
                           ? FindLanguageEntry(recorded.c_str())
                           : GetLanguageRecord(g_langId_zh_CN));
    if (!ProgramLanguage()) return 0;

    if (state.Silent || state.Update || state.Cover) {
        doUninstall();
        return 0;
    }

    if (temp.empty() || !ProgramSkin().Open(instance, kSkinResourceId)) return 0;
    // Before the removal report's requests run beside the removal's process starts.
    if (!PreloadTlsLibraries()) DebugLog(L"[Tirvo_uninstall]: the TLS libraries did not load\n");
    // Without its layout no window is made, and nothing would end the loop.
    if (CreateFirstWindow()) SkinUI::CWindowManagerUI::RunMessageLoop();
    ReleaseSkinZipAndQuit();
    return 0;
}
