#include "earlier_install.h"

#include <shlobj.h>

#include <cwchar>
#include <iterator>

#include "browser_places.h"
#include "browser_setup.h"
#include "debug_log.h"
#include "file_services.h"
#include "folder_security.h"
#include "folder_spelling.h"
#include "holding_folder.h"
#include "install_leftovers.h"
#include "kept_tree.h"
#include "installer_state.h"
#include "product_identity.h"
#include "restart_deletion.h"

EarlierInstall::~EarlierInstall() {
    // A kept link of a file that something holds open cannot go yet: it goes
    // at the next restart, or with the next install's Keep.
    if (!kept_.empty()) DeleteTreeNowOrAtRestart(kept_.c_str());
}

bool EarlierInstall::KeepKey(HKEY root, const wchar_t* path) {
    HKEY key;
    LONG opened = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
    if (opened == ERROR_FILE_NOT_FOUND) return true;  // nothing to keep
    if (opened != ERROR_SUCCESS) return false;
    Key copy{root, path, {}, {}};
    DWORD size = 0;
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    if (size > 0) {
        copy.security.resize(size);
        if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, copy.security.data(), &size) != ERROR_SUCCESS)
            copy.security.clear();
    }
    DWORD count = 0, longestName = 0, longestData = 0;
    bool ok = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                               &longestData, nullptr, nullptr) == ERROR_SUCCESS;
    for (DWORD i = 0; ok && i < count; ++i) {
        std::wstring name(longestName + 1, L'\0');
        Value value{L"", 0, std::vector<BYTE>(longestData + 1)};
        DWORD nameLength = longestName + 1, dataSize = longestData + 1;
        ok = RegEnumValueW(key, i, &name[0], &nameLength, nullptr, &value.type, value.data.data(), &dataSize) ==
             ERROR_SUCCESS;
        value.name.assign(name.c_str(), nameLength);
        value.data.resize(dataSize);
        copy.values.push_back(value);
    }
    RegCloseKey(key);
    if (ok) keys_.push_back(copy);
    return ok;
}

bool EarlierInstall::Keep(const wchar_t* folder) {
    const LanguageRecord& language = *ProgramLanguage();
    bool ok = NormaliseFolder(folder, folder_) && DesktopLinkPath(g_installer.IsAdmin, language, desktopLink_) &&
              StartMenuFolderPath(language, menuFolder_);
    // Beside the folder, on its volume: links need no copy there. A leftover
    // of an earlier run that cannot go yet keeps its name, and this one takes
    // the next.
    PathBuffer files, link, menu;
    ok = ok && FreeKeptInstallName(folder_.c_str(), kept_) && JoinPath(kept_.c_str(), L"files", files) &&
         JoinPath(kept_.c_str(), L"desktop.lnk", link) && JoinPath(kept_.c_str(), L"menu", menu);
    if (!ok) {
        kept_.clear();
        return false;
    }
    // The kept install is put back as the install folder: it has its security.
    ok = CreateInstallFolder(kept_.c_str(), g_installer.IsAdmin);
    if (!ok) kept_.clear();
    if (ok && PathExists(folder_.c_str())) ok = KeepTree(folder_.c_str(), files.c_str(), true);
    if (ok && PathExists(desktopLink_.c_str())) ok = KeepFile(desktopLink_.c_str(), link.c_str());
    if (ok && PathExists(menuFolder_.c_str())) ok = KeepTree(menuFolder_.c_str(), menu.c_str(), false);
    ok = ok && KeepKey(HKEY_CURRENT_USER, kBrowserUninstallKey) && KeepKey(HKEY_CURRENT_USER, kProductKey);
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        // Parents first: the order they are made again in.
        for (auto key = std::rbegin(kBrowserKeys); key != std::rend(kBrowserKeys); ++key)
            ok = ok && KeepKey(root, *key);
    if (!ok) DebugLog(L"[Tirvo_setup]: the earlier install in %s cannot be kept\n", folder);
    return ok;
}

void EarlierInstall::PutBack() {
    PathBuffer files, link, menu;
    if (kept_.empty() || !JoinPath(kept_.c_str(), L"files", files) || !JoinPath(kept_.c_str(), L"desktop.lnk", link) ||
        !JoinPath(kept_.c_str(), L"menu", menu))
        return;
    bool hadFiles = PathExists(files.c_str());
    InstallFolderSecurity security(g_installer.IsAdmin);
    if (hadFiles) PutBackTree(files.c_str(), folder_.c_str(), true, security.attributes());
    if (PathExists(link.c_str())) {
        if (IsFile(desktopLink_.c_str())) DeleteFileForce(desktopLink_.c_str());
        MoveFileExW(link.c_str(), desktopLink_.c_str(), MOVEFILE_COPY_ALLOWED);
    }
    if (PathExists(menu.c_str())) PutBackTree(menu.c_str(), menuFolder_.c_str(), false, nullptr);
    for (const Key& copy : keys_) {
        SECURITY_ATTRIBUTES attributes = {sizeof(attributes), nullptr, FALSE};
        if (!copy.security.empty()) attributes.lpSecurityDescriptor = const_cast<BYTE*>(copy.security.data());
        HKEY key;
        if (RegCreateKeyExW(copy.root, copy.path, 0, nullptr, 0, KEY_SET_VALUE, &attributes, &key, nullptr) !=
            ERROR_SUCCESS) {
            DebugLog(L"[Tirvo_setup]: cannot make %s again\n", copy.path);
            continue;
        }
        for (const Value& value : copy.values)
            RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(), DWORD(value.data.size()));
        RegCloseKey(key);
    }
    if (!hadFiles) return;
    // The earlier uninstaller marked what it could not delete for the next
    // restart: that is the put-back install now.
    if (!ForgetRestartDeletionsIn(folder_.c_str()))
        DebugLog(L"[Tirvo_setup]: restart deletions in %s kept\n", folder_.c_str());
    // Its setup program's removal ran with the uninstaller: registered again.
    StartBrowserSetup(folder_.c_str());
}
