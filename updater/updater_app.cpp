#include "updater_app.h"

#include <shlobj.h>

#include "cancel_time.h"
#include "debug_log.h"
#include "file_services.h"
#include "language_lookup.h"
#include "process_services.h"
#include "shell_folder.h"
#include "skin_package.h"
#include "tls_preload.h"
#include "updater_offer.h"
#include "updater_state.h"
#include "updater_window.h"
#include "paint_manager.h"

namespace {

// The skin archive: resource "zip" 101.
const int kSkinResourceId = 101;

SkinPackage g_skin;

}  // namespace

bool ReadLanguageAndFolder(const CommandLineSwitches& switches, bool isAdmin, PathBuffer& languageText,
                           PathBuffer& installFolder) {
    if (switches.HasSwitch(L"lang")) {
        // A text too long for a path buffer names no language and no folder.
        if (!languageText.assign(switches.GetSwitchValue(L"lang").c_str())) languageText.clear();
        if (!installFolder.assign(switches.GetSwitchValue(L"installDIR").c_str())) installFolder.clear();
        return true;
    }
    languageText.assign(L"en_US");
    // The folder the installer of this build chooses by default.
    const LanguageRecord* own = GetLanguageRecord(g_langId_zh_CN);
    PathBuffer base;
    if (!own || !GetShellFolderPath(isAdmin ? CSIDL_COMMON_APPDATA : CSIDL_APPDATA, base)) return false;
    return installFolder.assign(base.c_str()) && installFolder.appendPath(own->Column(kColFolderName));
}

void ReleaseSkinZipAndQuit() {
    g_skin.Release();
    PostQuitMessage(0);
}

int UpdaterMain(HINSTANCE instance, HINSTANCE, const wchar_t* commandLine, int) {
    UpdaterState& state = g_updater;
    // Held until the process ends.
    HANDLE running = CreateMutexW(nullptr, FALSE, kUpdaterMutexName);
    if (!running || GetLastError() == ERROR_ALREADY_EXISTS) {
        DebugLog(L"[Tirvo_updater]: another updater runs\n");
        return 0;
    }
    if (CancelledToday()) return 0;

    CommandLineSwitches switches(commandLine);
    PathBuffer languageText;
    if (!ReadLanguageAndFolder(switches, CheckUserIsAdmin(), languageText, state.InstallFolder)) return 0;
    state.language = FindLanguageEntry(languageText.c_str());
    if (!GetTempFolder(state.tempFolder)) return 0;
    // Without its skin the window could not be built: nothing to offer with.
    if (!g_skin.Load(nullptr, kSkinResourceId) || !g_skin.ExtractResourceZip(state.tempFolder.c_str())) {
        g_skin.Release();
        return 0;
    }
    SkinPackage::UseResourceFolder(instance, state.tempFolder.c_str());

    // Before the offer check: its request, and the download's, run on threads
    // of their own, and the download's worker starts the installer.
    if (!PreloadTlsLibraries()) DebugLog(L"[Tirvo_updater]: the TLS libraries did not load\n");
    UpdateOutcome offered = CheckForOffer(*state.language);
    if (offered != UpdateOutcome::kOffered) {
        DebugLog(L"[Tirvo_updater]: nothing to offer: %d\n", int(offered));
        g_skin.Release();
        return 0;
    }
    if (CreateUpdaterWindow()) SkinUI::CWindowManagerUI::RunMessageLoop();
    ReleaseSkinZipAndQuit();
    return 0;
}
