#include "install_sequence.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "browser_places.h"
#include "our_install.h"
#include "browser_setup.h"
#include "com_apartment.h"
#include "command_line_switches.h"
#include "debug_log.h"
#include "earlier_install.h"
#include "extract_archive.h"
#include "file_services.h"
#include "folder_security.h"
#include "folder_spelling.h"
#include "install_folder.h"
#include "install_leftovers.h"
#include "install_lock.h"
#include "install_statistics.h"
#include "installer_state.h"
#include "move_record.h"
#include "msi_uninstall.h"
#include "own_temp_files.h"
#include "os_version.h"
#include "owner_trust.h"
#include "process_services.h"
#include "progress_pipe.h"
#include "registry_services.h"
#include "restart_deletion.h"
#include "shortcuts.h"
#include "staged_install.h"
#include "tree_walk.h"

void (*g_earlierInstallJudged)(const wchar_t* folder) = nullptr;

namespace {

// How long an install waits for another install or a removal of its folders
// to end; it does nothing without their locks.
const DWORD kInstallLockWaitMs = 60000;

// The install folder this run placed the browser in, judged ours by the
// run: once it ends, only an administrator can change or replace it (its
// security and the rule for the folders above see to that).
ItemIdentity g_placedInstall;

// An earlier uninstaller, copied into a copy folder of this process's own in
// the temporary folder (a running uninstaller cannot remove its own folder).
// The copy and its folder go once it has run, or unrun with this.
class EarlierUninstallerCopy {
public:
    EarlierUninstallerCopy() = default;
    EarlierUninstallerCopy(const EarlierUninstallerCopy&) = delete;
    EarlierUninstallerCopy& operator=(const EarlierUninstallerCopy&) = delete;
    ~EarlierUninstallerCopy() { Remove(); }

    // Copies the uninstaller of folder. False when it could not be (logged).
    bool Make(const wchar_t* folder, const wchar_t* what) {
        PathBuffer source;
        if (JoinPath(folder, kUninstallProgram, source) &&
            CopyToOwnTempFolder(source.c_str(), g_installer.IsAdmin, copy_))
            return true;
        copy_.clear();
        DebugLog(L"[Tirvo_setup]: the earlier %s's uninstaller in %s could not be copied\n", what, folder);
        return false;
    }

    // Runs the copy and waits for it. False when it did not start (logged).
    bool Run(const wchar_t* arguments, const wchar_t* what) {
        const bool started = !copy_.empty() && StartProcess(copy_.c_str(), arguments, true);
        if (!started) DebugLog(L"[Tirvo_setup]: the earlier %s's uninstaller did not start\n", what);
        Remove();
        return started;
    }

private:
    void Remove() {
        if (!copy_.empty() && !RemoveOwnTempFolder(copy_.c_str()))
            DebugLog(L"[Tirvo_setup]: the uninstaller's copy %s stays\n", copy_.c_str());
        copy_.clear();
    }

    PathBuffer copy_;
};

// The folder of the program that a stored uninstall command starts.
bool EarlierFolderFromEntry(HKEY root, const wchar_t* key, PathBuffer& folder) {
    return FolderOfUninstallEntry(folder, root, key) == EntryFolder::kNamed;
}

// Takes the locks of the install folder and of the earlier install's folder,
// the one the uninstall entry names (earlierNamed false when it names none).
// The entry is read again once they are held: an install that ended
// meanwhile may have named another folder, whose lock is then taken instead.
bool TakeInstallLocks(InstallLocks& locks, PathBuffer& earlierFolder, bool& earlierNamed) {
    const DWORD start = GetTickCount();
    for (int attempt = 0; attempt < 3; ++attempt) {
        earlierNamed = EarlierFolderFromEntry(HKEY_CURRENT_USER, kBrowserUninstallKey, earlierFolder);
        std::vector<std::wstring> folders{g_installer.InstallFolder.c_str()};
        if (earlierNamed) folders.push_back(earlierFolder.c_str());
        DWORD spent = GetTickCount() - start;
        if (!locks.Take(folders, spent < kInstallLockWaitMs ? kInstallLockWaitMs - spent : 0)) return false;
        PathBuffer named;
        bool stillNamed = EarlierFolderFromEntry(HKEY_CURRENT_USER, kBrowserUninstallKey, named);
        if (stillNamed == earlierNamed && (!stillNamed || SameFolder(named.c_str(), earlierFolder.c_str())))
            return true;
        locks.Release();
    }
    return false;
}

// The hold kept an earlier uninstaller from removing the folder it emptied,
// named (as the entry names it): that goes now, through the hold, and so does
// the mark it left on the folder for the next restart, which would take
// whatever is made in that name by then (on a browser's folder: no other's
// marks are taken back, restart_deletion.h). Let go of after.
void RemoveEmptiedEarlierFolder(JudgedInstall& earlier, const wchar_t* named) {
    std::vector<std::wstring> names;
    if (ListFolderItems(earlier.path(), names) && names.empty() && earlier.hold().Delete() &&
        !ForgetRestartDeletionsIn(named))
        DebugLog(L"[Tirvo_setup]: the restart mark on %s could not be taken back\n", named);
    earlier.Release();
}

// Judges the folder of an earlier desktop helper whose uninstaller is to run
// and holds it (helper.IsOurs()); false when there is none to run. The entry
// names any folder: an uninstaller a user could have put there, or put in its
// name once it was judged, would run as this install's account and delete
// what else is theirs.
bool JudgeEarlierDesktopHelper(JudgedInstall& helper) {
    PathBuffer folder;
    if (!EarlierFolderFromEntry(HKEY_LOCAL_MACHINE, kDesktopUninstallKey, folder) &&
        !EarlierFolderFromEntry(HKEY_CURRENT_USER, kDesktopUninstallKey, folder))
        return false;
    if (!helper.JudgeDesktopHelper(folder.c_str())) {
        DebugLog(L"[Tirvo_setup]: %s is no folder of the desktop helper's: its uninstaller is not run\n",
                 folder.c_str());
        return false;
    }
    if (g_earlierInstallJudged) g_earlierInstallJudged(helper.path());
    return true;
}

// Removes the earlier desktop helper (its uninstaller, copied from its folder
// held since it was judged, runs silently on that folder, which then goes if
// it emptied it) and the earlier browser in earlierBrowser (null when none;
// its uninstaller is told why it runs), and the earlier MSI installs between. Both
// uninstallers are copied before either runs: when one cannot be copied or
// started, false, and the earlier browser's uninstaller has not run. The
// earlier browser's uninstaller is copied from the folder earlierHeld judged
// ours and holds, the one earlierBrowser names.
bool RemoveEarlierInstalls(const wchar_t* earlierBrowser, const JudgedInstall& earlierHeld) {
    JudgedInstall helperHeld;
    const bool hasHelper = JudgeEarlierDesktopHelper(helperHeld);
    EarlierUninstallerCopy helper, browser;
    if ((hasHelper && !helper.Make(helperHeld.path(), L"desktop helper")) ||
        (earlierBrowser && (!earlierHeld.IsOurs() || !browser.Make(earlierHeld.path(), L"browser"))))
        return false;

    if (IsWow64())
        UninstallMsiProducts(L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                             Column(kColFolderName), KEY_WOW64_64KEY);
    UninstallMsiProducts(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", Column(kColFolderName), 0);
    if (hasHelper) {
        CommandLineSwitches arguments(L"");
        arguments.AppendText(helperHeld.path());
        arguments.AddSwitch(L"silent");
        if (!helper.Run(arguments.GetText(), L"desktop helper")) return false;
        PathBuffer named;
        if (named.assign(helperHeld.path())) RemoveEmptiedEarlierFolder(helperHeld, named.c_str());
    }
    if (!earlierBrowser) return true;
    CommandLineSwitches arguments(L"");
    arguments.AddSwitchValue(L"uninstallDIR", earlierBrowser);
    if (g_installer.UpdateMode) arguments.AddSwitch(L"update");
    if (g_installer.SilentMode) arguments.AddSwitch(L"silent");
    if (g_installer.WarningWindowMode) arguments.AddSwitch(L"cover");
    if (g_installer.NetInstallMode) arguments.AddSwitch(L"netInstall");
    return browser.Run(arguments.GetText(), L"browser");
}

// Replaces the link file linkPath. A link in its name is someone else's:
// the shortcut would be written wherever it leads.
bool MakeShortcut(const wchar_t* target, const wchar_t* description, const wchar_t* icon, const wchar_t* linkPath) {
    if (IsLinkItself(linkPath)) {
        DebugLog(L"[Tirvo_setup]: %s is a link: no shortcut written through it\n", linkPath);
        return false;
    }
    DeleteNamedFile(linkPath);
    if (createShortcut(target, g_installer.InstallFolder.c_str(), description, icon, linkPath)) return true;
    DebugLog(L"createShortcut %s failed.", linkPath);
    return false;
}

bool CreateDesktopShortcut(const wchar_t* browser) {
    PathBuffer link;
    if (!DesktopLinkPath(g_installer.IsAdmin, *ProgramLanguage(), link)) return false;
    return MakeShortcut(browser, Column(kColDisplayName), browser, link.c_str());
}

bool CreateStartMenuShortcuts(const wchar_t* browser) {
    PathBuffer folder, link, uninstaller;
    if (!StartMenuFolderPath(*ProgramLanguage(), folder)) return false;
    if (IsLinkItself(folder.c_str())) {
        DebugLog(L"[Tirvo_setup]: %s is a link: no shortcuts written through it\n", folder.c_str());
        return false;
    }
    DeleteNamedFolderTree(folder.c_str());
    CreateDirectoryW(folder.c_str(), nullptr);

    if (!JoinPath(g_installer.InstallFolder.c_str(), kUninstallProgram, uninstaller)) return false;
    if (!JoinPath(folder.c_str(), Column(kColUninstallerTitle), link) || !link.append(L".lnk")) return false;
    if (!MakeShortcut(uninstaller.c_str(), Column(kColUninstallerTitle), browser, link.c_str())) return false;

    if (!JoinPath(folder.c_str(), Column(kColBrowserShortcut), link)) return false;
    return MakeShortcut(browser, Column(kColDisplayName), browser, link.c_str());
}

// Starts program with arguments and the given creation flags, not waited for.
bool StartDetached(const wchar_t* program, const wchar_t* arguments, DWORD flags) {
    std::wstring line;
    ProcessStart how;
    how.creationFlags = flags;
    return BuildProcessCommandLine(program, arguments, line) && StartCommandLine(nullptr, line, how);
}

// Taskbar handling by Windows version: 7, 8 and 8.1 pin through the shell
// verb, 10 through the pin helper; 8 (unknown) only unpins; XP to Vista: none.
bool PinToTaskbar(const wchar_t* browser) {
    int code = g_installer.osCode;
    const wchar_t* folder = g_installer.InstallFolder.c_str();
    if (code == kWin7 || code == kWin8 || code == kWin81 || code == kWinOther) {
        PathBuffer navigation;
        if (JoinPath(folder, Column(kColNavigationShortcut), navigation)) unpinShortcut(navigation.c_str());
    }
    if (code < kWin7 || code > kWin10) return true;

    PathBuffer link;
    if (!JoinPath(folder, Column(kColBrowserShortcut), link)) return false;
    if (!MakeShortcut(browser, Column(kColDisplayName), browser, link.c_str())) return false;
    if (code == kWin10) {
        PathBuffer helper;
        CommandLineSwitches arguments(L"");
        arguments.AppendText(link.c_str());
        arguments.AppendText(L"x:9821");
        if (!JoinPath(folder, kPinHelperProgram, helper) ||
            !StartDetached(helper.c_str(), arguments.GetText(), CREATE_NO_WINDOW))
            DebugLog(L"[Tirvo_setup]: the pin helper did not start\n");
        return true;
    }
    // The verb is carried out by a shell extension: it needs COM on this worker.
    ComApartment com;
    HINSTANCE result = ShellExecuteW(nullptr, L"taskbarpin", link.c_str(), nullptr, nullptr, SW_HIDE);
    if (reinterpret_cast<INT_PTR>(result) <= 32) DebugLog(L"[Tirvo_setup]: taskbarpin gave %d\n", int(INT_PTR(result)));
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSHNOWAIT, nullptr, nullptr);
    return true;
}

// Starts the setup program's registration and the browser. False when one of
// them did not start. The start that asks the browser to become the default
// stays best-effort: Windows may refuse that change whatever the browser
// does, and a browser that cannot start at all fails through its own start.
bool StartBrowserPrograms(const wchar_t* browser) {
    const bool registered = StartBrowserSetup(g_installer.InstallFolder.c_str());

    if (g_installer.MakeDefaultBrowser && !StartProcess(browser, L" --make-default-browser", false))
        DebugLog(L"[Tirvo_setup]: the browser did not start to become the default\n");

    CommandLineSwitches browserArguments(L"");
    if (g_installer.UpdateMode) {
        browserArguments.AddSwitch(L"-restore-last-session");
        browserArguments.AddSwitch(L"-Tirvo-restore-disable-warining");
    }
    const bool started = StartProcess(browser, browserArguments.GetText(), false);
    if (!started) DebugLog(L"[Tirvo_setup]: the browser did not start\n");
    return registered && started;
}

// Creates the install folder (an existing folder is no error), with the
// security of an install for every user or for this one. True when it is
// there; folderIsNew tells whether this call made it.
// A folder this call did not make may have appeared since it was checked:
// one a user made then is theirs, and securing it would not take from them
// the rights a handle they opened as its owner keeps. It is read again.
// found: the folder as checked under the lock; held since, it is not
// checked again before it is secured.
bool MakeInstallFolder(bool& folderIsNew, const HeldItem& found) {
    const wchar_t* folder = g_installer.InstallFolder.c_str();
    if (CreateInstallFolder(folder, g_installer.IsAdmin)) folderIsNew = true;
    const bool heldSinceChecked = found.handle() != INVALID_HANDLE_VALUE && IdentityOf(folder) == found.identity();
    if (!folderIsNew && IsFolder(folder) && !heldSinceChecked && !MayInstallInto(folder)) {
        DebugLog(L"[Tirvo_setup]: the install folder %s found at its making is not ours to use\n", folder);
        return false;
    }
    if (IsFolder(folder)) return true;
    DebugLog(L"[Tirvo_setup]: cannot create the install folder %s\n", folder);
    return false;
}

// A machine-wide install's folder gets its own security, whoever made it
// (an empty folder a user made beforehand, an earlier version's folder that
// inherited the rights of every user), before anything earlier is removed or
// placed: the administrator's browser must not run what a user could change.
// Checked once more when secured: what a user put there before is theirs.
// Only then, in the very folder secured, is it tried to take a new file, as
// it must before anything earlier is removed: before, the try would make and
// delete a file in a folder a user may still change.
// secured: the folder, held from here to the install's end (not shared for
// deleting): nobody, the earlier uninstaller included, can remove it or put
// another in its place meanwhile, so the placing and a put-back know it as
// the very folder secured. The marks a removal left on it for the next
// restart are taken back before anything is placed. Judged once secured
// (an install of ours: the one walk of it from here on), with the verdict
// kept in secured.
bool SecureInstallFolderForUs(bool folderIsNew, JudgedInstall& secured) {
    const wchar_t* folder = g_installer.InstallFolder.c_str();
    bool ok = SecureInstallFolder(folder, g_installer.IsAdmin, &secured.hold());
    if (!ok) DebugLog(L"[Tirvo_setup]: the install folder %s cannot be secured: error %lu\n", folder, GetLastError());
    ok = ok && (secured.JudgeHeld() || MayInstallInto(folder));
    if (ok && !HeldFolderTakesFiles(secured.held())) {
        DebugLog(L"[Tirvo_setup]: the install folder %s cannot be written\n", folder);
        ok = false;
    }
    // Marks that cannot be taken back would delete the install at the restart:
    // nothing is done then, the earlier browser's removal included.
    if (ok && !ForgetRestartDeletionsIn(folder)) {
        DebugLog(L"[Tirvo_setup]: restart deletions in %s kept: nothing installed\n", folder);
        ok = false;
    }
    if (ok) return true;
    secured.Release();
    if (folderIsNew) RemoveDirectoryW(folder);
    return false;
}

// A folder this install made goes again when nothing is installed in it:
// through its hold, so that it is the very folder made, and only while empty.
void DropNewFolder(HeldItem& secured, bool folderIsNew) {
    if (folderIsNew && secured.handle() != INVALID_HANDLE_VALUE) secured.Delete();
    secured.Close();
}

// Holds the folder placed, of identity placed (the staging folder renamed
// into its name, or the folder the placing made and filled where the rename
// failed). False, with nothing held, when another item stands there.
bool HoldPlacedFolder(HeldItem& secured, const ItemIdentity& placed) {
    TreeItemKind kind = TreeItemKind::kLink;
    if (secured.Open(g_installer.InstallFolder.c_str(), kind) && kind == TreeItemKind::kFolder &&
        secured.identity() == placed)
        return true;
    secured.Close();
    return false;
}

// The programs the sequence starts or registers: a payload without them would
// leave shortcuts and an uninstall entry that point at nothing.
bool HasSequencePrograms(const wchar_t* staging) {
    const wchar_t* programs[] = {kBrowserProgram, kSetupProgram, kUninstallProgram, kDesktopHelperProgram,
                                 g_installer.osCode == kWin10 ? kPinHelperProgram : nullptr};
    for (const wchar_t* program : programs) {
        if (!program) continue;
        PathBuffer path;
        DWORD attributes = INVALID_FILE_ATTRIBUTES;
        if (JoinPath(staging, program, path)) attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            DebugLog(L"[Tirvo_setup]: the browser archive has no %s\n", program);
            return false;
        }
    }
    return true;
}

// The staging folder of one install: whatever is left in it goes on every
// road, so a failed install leaves none behind (what something holds stays
// marked as ours, for the next start to clear).
class StagingFolder {
public:
    ~StagingFolder() { Remove(); }
    // Let go of and removed once it has served: a clearing of leftovers
    // would find it held.
    void Remove() {
        heldFiles.Close();
        if (!path.empty() && held.handle() != INVALID_HANDLE_VALUE)
            DeleteLeftover(held, false);
        else if (!path.empty())
            DeleteLeftover(path.c_str(), false, LeftoverOrigin::kMadeByThisRun);
        held.Close();
        path.clear();
    }
    // Let go of and left as it is, marked as ours, for the next start.
    void KeepForTheNextStart() {
        heldFiles.Close();
        held.Close();
        path.clear();
    }
    PathBuffer path, files;  // the marked folder, and the payload's inside it
    HeldItem held, heldFiles;  // both, from their making: nobody swaps them
};

// Unpacks the browser once, into the staging folder beside the install
// folder, and checks it holds the sequence's programs. Nothing earlier is
// touched.
bool UnpackBrowser(StagingFolder& staging) {
    const wchar_t* folder = g_installer.InstallFolder.c_str();
    PathBuffer archive;
    bool unpacked = false;
    if (BrowserArchivePath(archive) && MakeStagingFolder(folder, g_installer.IsAdmin, staging.path, staging.files,
                                                        &staging.held, &staging.heldFiles)) {
        int result = ExtractArchive(archive.c_str(), staging.files.c_str(), OnExtractProgress);
        if (result != 0) DebugLog(L"[Tirvo_setup]: extracting the browser failed: %d\n", result);
        unpacked = result == 0 && HasSequencePrograms(staging.files.c_str());
    }
    return unpacked;
}

// Puts the unpacked browser in place of the earlier one. Its programs still
// running from the install folder are ended first; the process that started
// this install (the updater) keeps running and its file is held aside.
// placed: the identity of the folder that stands in the folder's name after.
// undo: the record of a placing undone whole, for the put-back to take over.
bool PlaceBrowser(StagingFolder& staging, bool folderIsNew, JudgedInstall& judged, ItemIdentity& placed,
                  MoveRecord& undo) {
    HeldItem& secured = judged.hold();
    const wchar_t* folder = g_installer.InstallFolder.c_str();
    // An empty folder (this install's, or one made beforehand and secured
    // since, or one the earlier uninstaller emptied) goes, through the hold:
    // nothing needs ending, and the staging folder takes its place by one
    // rename, so an install ended meanwhile leaves it whole or not at all.
    // Should the name be taken meanwhile, nothing is placed: only the
    // secured folder, still held, is placed into.
    std::vector<std::wstring> names;
    const ItemIdentity identity = secured.identity();
    bool emptied = false;
    if (ListFolderItems(folder, names) && names.empty()) emptied = secured.Delete();
    PathBuffer archive;
    if (BrowserArchivePath(archive)) KillRunningArchiveExes(archive.c_str(), folder);
    // The verdict, where the folder is still held, stands for the holding
    // folders the placing leaves in it.
    if (PlaceStagedFolder(staging.files.c_str(), folder, g_installer.IsAdmin, emptied ? nullptr : &identity,
                          &staging.heldFiles, &judged, &undo, &placed))
        return true;
    DebugLog(L"[Tirvo_setup]: the browser could not be put in place in %s\n", folder);
    if (folderIsNew && !emptied) DropNewFolder(secured, folderIsNew);
    // The empty folder that was there is there again.
    if (emptied && !folderIsNew && !PathExists(folder)) CreateInstallFolder(folder, g_installer.IsAdmin);
    return false;
}

bool RunSequenceSteps() {
    // Install source: what an earlier install recorded, else this installer's name.
    PathBuffer installSource;
    Get_StringRegistryValue(HKEY_CURRENT_USER, kProductKey, L"InstallSource", installSource);
    if (installSource.empty()) installSource.assign(g_installer.ownStem.c_str());

    // Nothing of the install folder, nor of the earlier install's (which may
    // be another), is touched by another install or a removal while this
    // install runs: what it keeps aside is its way back. Without the locks
    // nothing is done. A leftover of an earlier run that can go now goes first.
    InstallLocks locks;
    PathBuffer earlierFolder;
    bool earlierNamed = false;
    if (!TakeInstallLocks(locks, earlierFolder, earlierNamed)) {
        DebugLog(L"[Tirvo_setup]: another install or a removal holds %s or the earlier install's folder: nothing "
                 L"was installed\n",
                 g_installer.InstallFolder.c_str());
        return false;
    }
    // A move of the folder's items cut between its two steps is finished
    // first: until then the folder is short of a name, and no install of ours.
    PathBuffer putBackFrom, earlierPutBackFrom;
    const bool otherEarlier = earlierNamed && !SameFolder(earlierFolder.c_str(), g_installer.InstallFolder.c_str());
    if (!FinishInterruptedMove(g_installer.InstallFolder.c_str(), &putBackFrom) ||
        (otherEarlier && !FinishInterruptedMove(earlierFolder.c_str(), &earlierPutBackFrom))) {
        DebugLog(L"[Tirvo_setup]: a move cut halfway cannot be finished: nothing was installed\n");
        return false;
    }
    // An install ended from outside left its kept install as the only copy
    // of the earlier browser: that comes back first, with its entry, keys
    // and shortcuts; only then are the leftovers beside an install cleared.
    if (PutBackInterruptedInstall(g_installer.InstallFolder.c_str(), putBackFrom.c_str()) && !earlierNamed)
        earlierNamed = EarlierFolderFromEntry(HKEY_CURRENT_USER, kBrowserUninstallKey, earlierFolder) &&
                       SameFolder(earlierFolder.c_str(), g_installer.InstallFolder.c_str());
    if (otherEarlier && PutBackInterruptedInstall(earlierFolder.c_str(), earlierPutBackFrom.c_str()))
        ClearInstallLeftovers(earlierFolder.c_str(), true);
    // Checked again under the lock, where no install of ours is half-way
    // into the folder: whatever road chose it, the user's folder stays as it is.
    // The folder found there is held from here; its tree is walked once,
    // when it is secured.
    HeldItem found;
    if (!MayInstallIntoHeld(g_installer.InstallFolder.c_str(), found)) {
        DebugLog(L"[Tirvo_setup]: %s holds more than an install of ours\n", g_installer.InstallFolder.c_str());
        return false;
    }
    ClearInstallLeftovers(g_installer.InstallFolder.c_str(), true);

    bool folderIsNew = false;
    if (!MakeInstallFolder(folderIsNew, found)) return false;
    // Held to the install's end; the verdict once secured is the one the
    // steps below rely on.
    JudgedInstall judged;
    HeldItem& secured = judged.hold();
    if (!SecureInstallFolderForUs(folderIsNew, judged)) return false;
    found.Close();
    StagingFolder staging;
    if (!UnpackBrowser(staging)) {
        DropNewFolder(secured, folderIsNew);
        return false;
    }

    // What the earlier browser's uninstaller removes is kept before anything
    // is removed, so that a failure from here on, even a failure to keep it,
    // leaves the machine as it was.
    EarlierInstall earlier;
    PathBuffer earlierUninstaller;
    // Only an install of ours: its uninstaller runs on nothing else. The
    // install folder itself was judged once secured, and is held since;
    // another folder is judged here and held until its uninstaller copies
    // have run: nobody can rename it aside and put a folder of theirs, whose
    // uninstall.exe would run, in its name meanwhile.
    const bool earlierIsHere = earlierNamed && SameFolder(earlierFolder.c_str(), g_installer.InstallFolder.c_str());
    JudgedInstall otherEarlierHeld;
    const JudgedInstall& earlierHeld = earlierIsHere ? judged : otherEarlierHeld;
    bool hasEarlier = earlierNamed && (earlierIsHere ? judged.IsOurs() : otherEarlierHeld.Judge(earlierFolder.c_str()));
    if (hasEarlier && !earlierIsHere && g_earlierInstallJudged) g_earlierInstallJudged(earlierHeld.path());
    hasEarlier = hasEarlier && JoinPath(earlierHeld.path(), kUninstallProgram, earlierUninstaller) &&
                 IsFile(earlierUninstaller.c_str());
    if (earlierNamed && !hasEarlier)
        DebugLog(L"[Tirvo_setup]: the uninstall entry names %s, no install of ours: its uninstaller is not run\n",
                 earlierFolder.c_str());
    if (hasEarlier && !earlier.Keep(earlierFolder.c_str())) {
        DropNewFolder(secured, folderIsNew);
        return false;
    }
    // An earlier uninstaller that cannot run leaves its install as it was,
    // and nothing goes over it; the kept copy goes with this.
    if (!RemoveEarlierInstalls(hasEarlier ? earlierFolder.c_str() : nullptr, earlierHeld)) {
        DebugLog(L"[Tirvo_setup]: an earlier uninstaller could not run: nothing was installed\n");
        DropNewFolder(secured, folderIsNew);
        return false;
    }
    if (hasEarlier && !earlierIsHere) RemoveEmptiedEarlierFolder(otherEarlierHeld, earlierFolder.c_str());

    if (!StartStatisticsWorker(g_installer.ownStem.c_str(), installSource.c_str()))
        DebugLog(L"[Tirvo_setup]: the statistics worker did not start\n");

    const wchar_t* folder = g_installer.InstallFolder.c_str();
    PathBuffer browser;
    ItemIdentity placedFolder;
    MoveRecord undo;
    if (!BuildBrowserExePath(browser) || !PlaceBrowser(staging, folderIsNew, judged, placedFolder, undo)) {
        // The put-back's record takes the undo's place; no put-back into
        // that folder, and the undo is over.
        earlier.PutBack(secured, &undo);
        if (!undo.End()) DebugLog(L"[Tirvo_setup]: the record of the placing in %s stays\n", folder);
        // An undo that could not finish left the placing's record in the
        // folder: the next start finishes the placing from the staging
        // folder, which stays for it.
        PathBuffer record;
        if (JoinPath(folder, kMoveRecordName, record) && PathExists(record.c_str())) staging.KeepForTheNextStart();
        return false;
    }
    // Held to the last program start. Where the folder was placed anew (the
    // staging folder renamed, or one made and filled), the placing let it
    // go: held again, known by its identity.
    // Not held, the folder of that name may be another's: none of its
    // programs is started.
    const bool held = secured.handle() != INVALID_HANDLE_VALUE || HoldPlacedFolder(secured, placedFolder);
    if (!held) DebugLog(L"[Tirvo_setup]: the placed install folder %s could not be held again\n", folder);
    // What this run placed into the folder it made or judged, and held since.
    if (held && judged.TakeAsMade()) g_placedInstall = judged.held().identity();
    // The browser is in place: whatever fails now, Windows must be able to
    // remove it, so its product key and uninstall entry are written, and on
    // disk before the earlier browser's kept copy goes: a cut in between
    // would leave a browser nothing names, and no way back to the earlier.
    const bool keyed = SaveUILanguage(*ProgramLanguage()) && FlushRegistryKey(HKEY_CURRENT_USER, kProductKey);
    PathBuffer uninstallCommand;
    const bool entered = UninstallCommandFor(folder, uninstallCommand) &&
                         generateUninstallInfo(uninstallCommand.c_str(), browser.c_str()) &&
                         FlushRegistryKey(HKEY_CURRENT_USER, kBrowserUninstallKey);
    if (!keyed || !entered) DebugLog(L"[Tirvo_setup]: the product key or the uninstall entry was not written\n");
    staging.Remove();
    earlier.Discard();

    const bool configured = WriteConfJson(folder, Column(kColShortCode), "lang");
    if (!configured) DebugLog(L"[Tirvo_setup]: conf.json not written\n");
    // Pinning may start the pin helper from the folder: only from one held.
    bool linked = CreateDesktopShortcut(browser.c_str()) && CreateStartMenuShortcuts(browser.c_str()) && held &&
                  PinToTaskbar(browser.c_str());
    ClearEveryLeftover(judged, true);
    if (!configured || !linked || !keyed || !entered || !held) return false;
    const bool started = StartBrowserPrograms(browser.c_str());
    judged.Release();
    return started;
}

}  // namespace

HeldTempFile& BrowserArchiveCopy() {
    static HeldTempFile copy(TempFileKind::kBrowserArchive);
    return copy;
}

bool BrowserArchivePath(PathBuffer& out) { return out.assign(BrowserArchiveCopy().Path()) && !out.empty(); }

void RemoveBrowserArchive() { BrowserArchiveCopy().Release(); }

bool BuildBrowserExePath(PathBuffer& out) {
    return JoinPath(g_installer.InstallFolder.c_str(), kBrowserProgram, out);
}

bool SaveUILanguage(const LanguageRecord& language) {
    if (!CreateRegistryKey(HKEY_CURRENT_USER, kProductKey)) {
        LogLastError();
        return false;
    }
    return Set_StringRegistryValue(HKEY_CURRENT_USER, kProductKey, L"UILanguage", language.Column(kColChineseName));
}

bool generateUninstallInfo(const wchar_t* uninstallCommand, const wchar_t* browserExePath) {
    if (!CreateRegistryKey(HKEY_CURRENT_USER, kBrowserUninstallKey)) {
        LogLastError();
        return false;
    }
    // In the order of kUninstallEntryValues.
    const wchar_t* texts[] = {uninstallCommand, browserExePath, Column(kColFolderName),
                              kProductVersion,  kPublisherName, kPublisherUrl};
    static_assert(sizeof texts / sizeof *texts == sizeof kUninstallEntryValues / sizeof *kUninstallEntryValues,
                  "one text per value");
    bool written = true;
    for (size_t i = 0; i < sizeof texts / sizeof *texts; ++i)
        written = Set_StringRegistryValue(HKEY_CURRENT_USER, kBrowserUninstallKey, kUninstallEntryValues[i], texts[i]) &&
                  written;
    return written;
}

void OnExtractProgress(uint32_t done, uint32_t total) {
    int percent = ExtractPercent(done, total);
    if (g_installer.UpdateMode) {
        SendPipeProgress(PipeProgressValue(percent));
    } else if (g_installer.MainWindowMode && g_installer.mainWindow) {
        PostMessageW(g_installer.mainWindow, kInstallProgressMessage, WPARAM(percent), 0);
    }
}

bool IsPlacedInstall(const wchar_t* folder) {
    PathBuffer spelled;
    return !g_placedInstall.empty() && HoldsInstallPrograms(folder, spelled) &&
           IdentityOf(spelled.c_str()) == g_placedInstall;
}

bool RunInstallSequence() {
    bool installed = RunSequenceSteps();
    RemoveBrowserArchive();  // the install worker ends the process right after
    ReportInstallOutcome(installed);
    return installed;
}
