#pragma once
// What the earlier browser's uninstaller is about to remove, kept aside so
// that an install failing after it ran leaves the earlier browser as it was:
// the files of its folder, its desktop shortcut and Start-menu folder, and
// the registry keys it deletes (the uninstall entry, the product key and the
// browser's own keys). The files are kept as hard links (a copy where a link
// is refused) in a folder beside the install folder (install_leftovers.h
// names it): the uninstaller deletes names, and the linked data stays behind
// them.
#include <windows.h>

#include <string>
#include <vector>

#include "fixed_string.h"

class EarlierInstall {
public:
    EarlierInstall() = default;
    EarlierInstall(const EarlierInstall&) = delete;
    EarlierInstall& operator=(const EarlierInstall&) = delete;
    // The kept files go on every road.
    ~EarlierInstall();

    // Keeps what the uninstaller of the install in folder removes. False
    // when something could not be kept: that uninstaller must not run then.
    bool Keep(const wchar_t* folder);

    // Puts the earlier install back as it was kept: its files (and none the
    // failed install added), shortcuts, keys and values; takes back the
    // restart marks on its folder and registers it again with its setup
    // program, whose removal its uninstaller ran.
    void PutBack();

private:
    struct Value {
        std::wstring name;
        DWORD type;
        std::vector<BYTE> data;
    };
    struct Key {
        HKEY root;
        const wchar_t* path;
        std::vector<BYTE> security;  // its access list, given again to a key made anew
        std::vector<Value> values;
    };
    bool KeepKey(HKEY root, const wchar_t* path);

    PathBuffer folder_, desktopLink_, menuFolder_, kept_;
    std::vector<Key> keys_;
};
