#pragma once
// What names this product on a machine, shared by all four programs: the
// version sent with every request and shown in the uninstall entry, and the
// registry keys of this edition (names ending "_cn"; the international
// edition's end "_International").

constexpr char kProductVersionText[] = "1.5.1.1";
constexpr wchar_t kProductVersion[] = L"1.5.1.1";

// Under HKEY_CURRENT_USER: "InstallSource", "PublickKey", "UILanguage", "CancelTime".
constexpr wchar_t kProductKey[] = L"SOFTWARE\\Tirvo_Browser_cn";
// The Windows uninstall entries of the browser and of an earlier desktop helper.
// The browser's own keys, which its removal deletes: sub-keys first, as a
// key goes only when nothing is below it (made again, parents come first).
constexpr const wchar_t* const kBrowserKeys[] = {L"SOFTWARE\\Tirvo_Browser\\_NumAccounts",
                                                 L"SOFTWARE\\Tirvo_Browser\\_NumSignedIn", L"SOFTWARE\\Tirvo_Browser"};
constexpr wchar_t kBrowserUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tirvo_Browser_cn";
constexpr wchar_t kDesktopUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tirvo_Desktop";
// The proofs that a leftover folder beside an install (install_leftovers.h)
// was made by the product: one value per folder, under HKEY_LOCAL_MACHINE for
// a machine-wide install, else HKEY_CURRENT_USER. Apart from the keys a
// removal deletes: a kept install must stay provably ours while the earlier
// uninstaller runs.
constexpr wchar_t kLeftoverProofKey[] = L"SOFTWARE\\Tirvo_Leftovers_cn";
