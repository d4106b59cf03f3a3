/*
 * Checks the language table row by row against expected ids, codes and on-disk names, and then
 * checks rules that cross columns: names Windows can hold as files, one layout suffix per row,
 * texts shared with the Chinese row, unique site hosts, and rows written in their own script.
 * kRows holds the expectations in id order, so its index, the global id variable and the record's
 * id must all agree. The helpers read columns through Col, which turns the 1-based Column lookup
 * into a std::wstring for comparison. The last test probes the bounds of GetLanguageRecord and
 * Column, and constructs a second LanguageTable over a local counter.
 */
#include "language_table.h"
#include "device_name.h"
#include <cwchar>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {
// Expected values for one row; idVariable points at the global that holds the row's id, so the
// test can check the global and the record together.
struct RowKey {
    const int* idVariable;
    const wchar_t* locale;
    const wchar_t* shortCode;
    const wchar_t* chineseName;
    const wchar_t* suffix;
    const wchar_t* browserShortcut;
    const wchar_t* navigationShortcut;
    const wchar_t* folderName;
};

// Entries are in id order: entry n describes the record GetLanguageRecord(n) returns. A smaller
// kLanguageCount fails to compile against these initialisers, and a larger one leaves the trailing
// entries null.
const RowKey kRows[kLanguageCount] = {
    {&g_langId_zh_CN, L"zh_CN", L"zh-CN", L"中文简体", L"cn", L"Tirvo浏览器.lnk", L"Tirvo导航.lnk", L"Tirvo浏览器"},
    {&g_langId_zh_TW, L"zh_TW", L"zh-TW", L"中文繁体", L"tw", L"Tirvo瀏覽器.lnk", L"Tirvo導航.lnk", L"Tirvo瀏覽器"},
    {&g_langId_en_US, L"en_US", L"en-GB", L"英语", L"eng", L"Tirvo browser.lnk", L"Tirvo Navigation.lnk", L"Tirvo Browser"},
    {&g_langId_ja_JP, L"ja_JP", L"ja", L"日语", L"jp", L"Tirvoブラウザ.lnk", L"Tirvoナビサイト.lnk", L"Tirvoブラウザ"},
    {&g_langId_in_ID, L"in_ID", L"id-ID", L"印尼语", L"id", L"Browser Tirvo.lnk", L"Navigasi Tirvo.lnk", L"Browser Tirvo"},
    {&g_langId_ms_MY, L"ms_MY", L"ms", L"马来语", L"my", L"Pelayar Tirvo.lnk", L"Navigasi Tirvo.lnk", L"Pelayar Tirvo"},
    {&g_langId_vi_VN, L"vi_VN", L"vi-VN", L"越语", L"vie", L"Trình duyệt Tirvo.lnk", L"Tirvo.lnk", L"Trình duyệt Tirvo"},
    {&g_langId_th_TH, L"th_TH", L"th", L"泰语", L"th", L"เบราว์เซอร์Tirvo.lnk", L"เว็บนำทางTirvo.lnk", L"เบราว์เซอร์Tirvo"},
    {&g_langId_ko_KR, L"ko_KR", L"ko", L"韩语", L"kp", L"Tirvo 웹브라우저.lnk", L"Tirvo네비게이션.lnk", L"Tirvo 웹브라우저"},
    {&g_langId_de_DE, L"de_DE", L"de", L"德语", L"de", L"Tirvo Browser.lnk", L"die Navigation Tirvo.lnk", L"Tirvo Browser"},
    {&g_langId_fr_FR, L"fr_FR", L"fr", L"法语", L"fr", L"Navigateur de Tirvo.lnk", L"La navigation de Tirvo.lnk", L"Navigateur de Tirvo"},
    {&g_langId_ru_RU, L"ru_RU", L"ru-RU", L"俄语", L"ru", L"Браузер Tirvo..lnk", L"Навигация Tirvo.lnk", L"Браузер Tirvo"},
    {&g_langId_es_ES, L"es_ES", L"es-ES", L"西语", L"esp", L"Navegador Tirvo.lnk", L"Directorio Tirvo.lnk", L"Navegador Tirvo"},
    {&g_langId_pt_PT, L"pt_PT", L"pt-BR", L"葡语", L"pt", L"Nevagação do Tirvo.lnk", L"Anavegação de Tirvo.lnk", L"Nevagação do Tirvo"},
    {&g_langId_it_IT, L"it_IT", L"it-IT", L"意语", L"it", L"il browser Tirvo.lnk", L"Navigazione di Tirvo.lnk", L"il browser Tirvo"},
    {&g_langId_ar_SA, L"ar_SA", L"ar", L"阿语", L"ar", L"امتصفح Tirvoا.lnk", L"الدليل Tirvo.lnk", L"متصفح Tirvo"},
    {&g_langId_hi_IN, L"hi_IN", L"hi", L"印地语", L"hi", L"Tirvo ब्राउज़र.lnk", L"Tirvo ब्राउज़र.lnk", L"Tirvo ब्राउज़र"},
    {&g_langId_sw_SW, L"sw_SW", L"sw", L"斯瓦希里语", L"sw", L"Kisakuzi cha Tirvo.lnk", L"Kisakuzi cha Tirvo.lnk", L"Kisakuzi cha Tirvo"},
    {&g_langId_pl_PL, L"pl_PL", L"pl", L"波兰语", L"pl", L"Przeglądarka Tirvo.lnk", L"Przeglądarka Tirvo.lnk", L"Przeglądarka Tirvo"},
    {&g_langId_nl_NL, L"nl_NL", L"nl", L"荷兰语", L"nl", L"Tirvo browser.lnk", L"Tirvo browser.lnk", L"Tirvo browser"},
};

// Column takes a 1-based column number; the last test shows it gives an empty string for 0 and for
// kColumnCount + 1.
std::wstring Col(const LanguageRecord* record, int column) { return record->Column(column); }

// What Windows accepts as one file or folder name and keeps as written.
bool UsableFileName(const std::wstring& name) {
    // Windows drops a trailing dot or space from a name, so such a name would not be kept as
    // written; an empty name is no name at all.
    if (name.empty() || name.back() == L'.' || name.back() == L' ') return false;
    // Control characters below 0x20 and the nine reserved characters are refused anywhere in the
    // name.
    for (wchar_t c : name)
        if (c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c)) return false;
    return !IsDeviceName(name.c_str(), name.size());
}

// True if any character falls in the CJK Unified Ideographs block, U+4E00 to U+9FFF; kana, Hangul
// and the extension blocks do not count.
bool HasCjk(const std::wstring& text) {
    for (wchar_t c : text)
        if (c >= 0x4E00 && c <= 0x9FFF) return true;
    return false;
}

// Any character at or above 0x80 other than U+2019 fails, so an accented letter would fail the
// English row.
bool IsAscii(const std::wstring& text) {
    for (wchar_t c : text)
        if (c >= 0x80 && c != 0x2019) return false;  // the English row writes a typographic apostrophe
    return true;
}

// Paired by index with kLayoutPrefixes. The layout test walks both with a literal count of seven,
// so both arrays must keep seven entries in the same order.
const int kLayoutColumns[] = {kColInstallerLayout,       kColInstallWarningLayout, kColUninstallLayout,
                              kColUninstallSecondLayout, kColUninstallThirdLayout, kColUpdaterLayout,
                              kColUpdaterCompleteLayout};
const wchar_t* const kLayoutPrefixes[] = {L"installer_",       L"installWarning_", L"uninstall_",
                                          L"uninstallSecond_", L"uninstallThird_", L"updater_",
                                          L"updaterComplete_"};
// Columns each row writes in its own language.
const int kTranslatedColumns[] = {kColNetworkFailed,  kColCustomFolderError, kColInstallerTitle,
                                  kColUninstallerTitle, kColLicenseAgreement, kColCustomInstall,
                                  kColInstallFolderLabel, kColChangeFolder, kColLanguageSite,
                                  kColRegionSiteQuery, kColInstalling};
}  // namespace

// Ids, locale and short codes are stored in the registry by one program and
// read by another, and sent to the services: a row out of place would give
// the uninstaller and the updater another language than the installer's.
TEST(LanguageTable, RowsKeepTheirIdsCodesAndNames) {
    // The row index, the global id and record->id must all agree; a mismatch means a row moved in
    // the table.
    for (int row = 0; row < kLanguageCount; ++row) {
        const RowKey& key = kRows[row];
        SCOPED_TRACE(key.locale);
        EXPECT_EQ(*key.idVariable, row);
        const LanguageRecord* record = GetLanguageRecord(*key.idVariable);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->id, row);
        // Columns are numbered from 1 for Column and from 0 in the columns array, hence column -
        // 1; every column must hold a non-null, non-empty text.
        for (int column = 1; column <= LanguageRecord::kColumnCount; ++column) {
            ASSERT_NE(record->columns[column - 1], nullptr) << "column " << column;
            EXPECT_NE(Col(record, column), L"") << "column " << column;
        }
        EXPECT_EQ(Col(record, kColLocaleCode), key.locale);
        EXPECT_EQ(Col(record, kColShortCode), key.shortCode);
        EXPECT_EQ(Col(record, kColChineseName), key.chineseName);
        // Names on disk: an earlier install's shortcuts and folder are found by them.
        EXPECT_EQ(Col(record, kColBrowserShortcut), key.browserShortcut);
        EXPECT_EQ(Col(record, kColNavigationShortcut), key.navigationShortcut);
        EXPECT_EQ(Col(record, kColFolderName), key.folderName);
    }
}

// Every name the programs create a file or folder by must be usable as one.
TEST(LanguageTable, NamesOnDiskAreUsableFileNames) {
    for (int id = 0; id < kLanguageCount; ++id) {
        const LanguageRecord* record = GetLanguageRecord(id);
        SCOPED_TRACE(record->Column(kColLocaleCode));
        for (int column : {kColBrowserShortcut, kColNavigationShortcut}) {
            std::wstring name = Col(record, column);
            EXPECT_TRUE(UsableFileName(name)) << "column " << column;
            ASSERT_GT(name.size(), 4u);
            EXPECT_EQ(name.substr(name.size() - 4), L".lnk") << "column " << column;
        }
        for (int column : {kColFolderName, kColDisplayName})
            EXPECT_TRUE(UsableFileName(Col(record, column))) << "column " << column;
    }
}

// The seven windows of a language load its own layouts: one suffix per row,
// never another row's.
TEST(LanguageTable, EachRowNamesItsOwnLayouts) {
    // The size check after the loop proves that no two rows share a suffix: twenty rows with one
    // repeat would leave nineteen in the set.
    std::set<std::wstring> suffixes;
    for (int row = 0; row < kLanguageCount; ++row) {
        const LanguageRecord* record = GetLanguageRecord(row);
        SCOPED_TRACE(kRows[row].locale);
        // For example, the Chinese row's kColUninstallLayout must read uninstall_cn.xml: the
        // prefix, the row's suffix, then .xml.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(Col(record, kLayoutColumns[i]), std::wstring(kLayoutPrefixes[i]) + kRows[row].suffix + L".xml");
        suffixes.insert(kRows[row].suffix);
    }
    EXPECT_EQ(suffixes.size(), static_cast<size_t>(kLanguageCount));
}

TEST(LanguageTable, SharedTextsAndSiteAddresses) {
    // Each row's host goes into the set; a final size equal to kLanguageCount means no host
    // repeats.
    std::set<std::wstring> hosts;
    const LanguageRecord* zh = GetLanguageRecord(g_langId_zh_CN);
    for (int id = 0; id < kLanguageCount; ++id) {
        const LanguageRecord* record = GetLanguageRecord(id);
        SCOPED_TRACE(record->Column(kColLocaleCode));
        // The uninstaller's and updater's state texts are Chinese in every row.
        for (int column = kColUninstalling; column <= kColOneClickRepair; ++column)
            EXPECT_EQ(Col(record, column), Col(zh, column)) << "column " << column;
        // kColAlreadyNewest lies outside the range above but is shared with the Chinese row in the
        // same way.
        EXPECT_EQ(Col(record, kColAlreadyNewest), Col(zh, kColAlreadyNewest));
        EXPECT_EQ(Col(record, kColSiteUrl), L"https://" + Col(record, kColSiteHost));
        hosts.insert(Col(record, kColSiteHost));
    }
    EXPECT_EQ(hosts.size(), static_cast<size_t>(kLanguageCount));
    EXPECT_EQ(Col(zh, kColSiteHost), L"zh.tirvo-browser.com");
    EXPECT_EQ(Col(zh, kColUninstalling), L"浏览器卸载中");
    EXPECT_EQ(Col(zh, kColInstalledOk), L"安装成功");
}

// The installer always shows the Chinese row and English is the fall-back of
// the others: each must be written in its own script, and every other row in
// its own language rather than a copy of either.
TEST(LanguageTable, RowsAreWrittenInTheirOwnLanguage) {
    const LanguageRecord* zh = GetLanguageRecord(g_langId_zh_CN);
    const LanguageRecord* en = GetLanguageRecord(g_langId_en_US);
    const int ownScript[] = {kColNetworkFailed, kColCustomFolderError, kColInstalledOk, kColUninstalledOk,
                             kColUpdateComplete, kColInstallerTitle, kColInstallButton, kColLicenseAgreement,
                             kColInstalling};
    // In each of these columns, the Chinese text must contain at least one ideograph, and the
    // English text nothing beyond ASCII and U+2019.
    for (int column : ownScript) {
        EXPECT_TRUE(HasCjk(Col(zh, column))) << "column " << column;
        EXPECT_TRUE(IsAscii(Col(en, column))) << "column " << column;
    }
    for (int id = 0; id < kLanguageCount; ++id) {
        if (id == g_langId_zh_CN || id == g_langId_en_US) continue;
        const LanguageRecord* row = GetLanguageRecord(id);
        // Every other row must differ from both the Chinese and the English text in each
        // translated column, so an untranslated copy of either fails.
        for (int column : kTranslatedColumns) {
            EXPECT_NE(Col(row, column), Col(zh, column)) << row->columns[0] << " column " << column;
            EXPECT_NE(Col(row, column), Col(en, column)) << row->columns[0] << " column " << column;
        }
    }
}

TEST(LanguageTable, EdgesOfTheTable) {
    // Ids outside 0 to kLanguageCount - 1 give no record at all rather than a neighbouring one.
    EXPECT_EQ(GetLanguageRecord(-1), nullptr);
    EXPECT_EQ(GetLanguageRecord(kLanguageCount), nullptr);
    EXPECT_STREQ(GetLanguageRecord(0)->Column(0), L"");
    EXPECT_STREQ(GetLanguageRecord(0)->Column(LanguageRecord::kColumnCount + 1), L"");

    // The initialiser numbers from its counter and moves it on by 20.
    int counter = 0;
    LanguageTable again(counter);
    EXPECT_EQ(counter, kLanguageCount);
    // After a second table is numbered from a local counter, the global ids still hold their row
    // numbers: 19 for nl_NL and 11 for ru_RU.
    EXPECT_EQ(g_langId_nl_NL, 19);
    EXPECT_EQ(GetLanguageRecord(g_langId_ru_RU)->id, 11);
}
