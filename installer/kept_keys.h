#pragma once
// The registry keys an earlier install's uninstaller deletes, as the install
// that replaces it keeps them (earlier_install.h): in memory, and written into
// the kept install, so that the next start of the installer can put them back
// when that install was ended from outside. The file is read with every
// length checked against what is left of it: a damaged or cut file gives the
// keys before the damage, and says so.
#include <windows.h>

#include <string>
#include <vector>

struct KeptValue {
    std::wstring name;
    DWORD type;
    std::vector<BYTE> data;
};

struct KeptKey {
    HKEY root;             // HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE
    const wchar_t* path;   // one of the product's keys (product_identity.h)
    std::vector<BYTE> security;  // never given again: a key made anew takes its place's security
    std::vector<KeptValue> values;
};

// The keys as the file's bytes.
std::string KeptKeysBytes(const std::vector<KeptKey>& keys);

// The keys the bytes hold. False when they are damaged, cut short or name a
// key that is not the product's: keys then holds those read before.
bool ReadKeptKeys(const std::string& bytes, std::vector<KeptKey>& keys);
