#include "updater_app.h"

#include "cancel_time.h"
#include "debug_log.h"
#include "default_install_folder.h"
#include "file_services.h"
#include "browser_places.h"
#include "folder_spelling.h"
#include "install_leftovers.h"
#include "install_lock.h"
#include "own_folder_move.h"
#include "language_lookup.h"
#include "own_temp_files.h"
#include "owner_trust.h"
#include "process_services.h"
#include "skin_package.h"
#include "tls_preload.h"
#include "updater_offer.h"
#include "updater_state.h"
#include "updater_window.h"
#include "paint_manager.h"

namespace {

// The skin archive: resource "zip" 101.
const int kSkinResourceId = 101;

}  // namespace

bool ReadLanguageAndFolder(const CommandLineSwitches& switches, bool isAdmin, PathBuffer& languageText,
                           PathBuffer& installFolder) {
    if (switches.HasSwitch(L"lang")) {
        // A text too long for a path buffer names no language and no folder.
        if (!languageText.assign(switches.GetSwitchValue(L"lang").c_str())) languageText.clear();
        // In the one spelling; none when empty or too long.
        if (!NormaliseFolder(switches.GetSwitchValue(L"installDIR").c_str(), installFolder)) installFolder.clear();
        return true;
    }
    languageText.assign(L"en_US");
    // The folder the installer of this build chooses by default.
    const LanguageRecord* own = GetLanguageRecord(g_langId_zh_CN);
    return own && DefaultInstallFolder(isAdmin, own->Column(kColFolderName), installFolder);
}

int UpdaterMain(HINSTANCE instance, HINSTANCE, const wchar_t* commandLine, int) {
    UpdaterState& state = g_updater;
    ClearLeftTempFiles();
    // Held until the process ends.
    HANDLE running = CreateMutexW(nullptr, FALSE, kUpdaterMutexName);
    if (!running || GetLastError() == ERROR_ALREADY_EXISTS) {
        DebugLog(L"[Tirvo_updater]: another updater runs\n");
        return 0;
    }
    // The updater an update held aside has ended by now (no other updater
    // runs): its holding folder, and the earlier install an update kept aside
    // beside the install folder, can go; only where this updater runs from an
    // install of ours (in the one spelling, as every other road gives it),
    // which ClearInstallLeftovers judges, walking the whole install, only
    // when something of a leftover's name is there to clear.
    // A move cut between an item's two steps is finished first, or no later
    // start would know the folder as ours. A move left unfinished needs its
    // source and what it moved aside: they stay, whole, for the installer,
    // as everything does while an install holds the folder.
    PathBuffer ownFolder;
    if (FinishMoveInOwnFolder(ownFolder) == OwnFolderMove::kFinished) ClearInstallLeftovers(ownFolder.c_str(), true);
    // And the installer an earlier update could not delete as it ended.
    RemoveLeftoverInstaller();
    if (CancelledToday()) return 0;

    CommandLineSwitches switches(commandLine);
    PathBuffer languageText;
    if (!ReadLanguageAndFolder(switches, IsMachineWideRun(), languageText, state.InstallFolder)) return 0;
    SetProgramLanguage(FindLanguageEntry(languageText.c_str()));
    // Without its skin the window could not be built: nothing to offer with.
    if (!ProgramSkin().Open(instance, kSkinResourceId)) {
        ProgramSkin().Release();
        return 0;
    }

    // Before the offer check: its request, and the download's, run on threads
    // of their own, and the download's worker starts the installer.
    if (!PreloadTlsLibraries()) DebugLog(L"[Tirvo_updater]: the TLS libraries did not load\n");
    UpdateOutcome offered = CheckForOffer(*ProgramLanguage());
    if (offered != UpdateOutcome::kOffered) {
        DebugLog(L"[Tirvo_updater]: nothing to offer: %d\n", int(offered));
        ProgramSkin().Release();
        return 0;
    }
    if (CreateUpdaterWindow()) SkinUI::CWindowManagerUI::RunMessageLoop();
    ReleaseSkinZipAndQuit();
    return 0;
}
