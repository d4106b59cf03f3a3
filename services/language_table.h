#pragma once
// The per-language table: 20 rows, each with the codes a language is known
// by, the skin layout file names of every window, the browser's names and
// the texts the programs show. Built once before the program's entry point
// and read-only afterwards.

// Column numbers (1-42) of a row.
enum LanguageColumn {
    kColLocaleCode = 1,           // "zh_CN"
    kColShortCode = 2,            // "zh-CN"
    kColChineseName = 3,          // the language's name in Chinese
    kColNetworkFailed = 4,        // network-failure message
    kColAlreadyNewest = 5,        // the browser is already the newest version
    kColSiteHost = 6,             // host of the language's web site
    kColInstallerLayout = 7,      // installer_<suffix>.xml
    kColInstallWarningLayout = 8, // installWarning_<suffix>.xml
    kColUninstallLayout = 9,      // uninstall_<suffix>.xml
    kColUninstallSecondLayout = 10,
    kColUninstallThirdLayout = 11,
    kColUpdaterLayout = 12,
    kColUpdaterCompleteLayout = 13,
    kColCustomFolderError = 14,   // custom install folder error
    kColInstalledOk = 15,
    kColUninstalledOk = 16,
    kColUpdateComplete = 17,
    kColBrowserShortcut = 18,     // browser shortcut file name (".lnk")
    kColNavigationShortcut = 19,  // navigation shortcut file name (".lnk")
    kColDisplayName = 20,         // Start-menu folder, shortcut descriptions
    kColInstallerTitle = 21,
    kColUninstallerTitle = 22,
    kColBrowserName = 23,
    kColSiteUrl = 24,             // address of the language's web site
    kColFolderName = 25,          // install sub-folder, uninstall DisplayName
    kColInstallButton = 26,
    kColAgreeWith = 27,           // licence line, first part
    kColLicenseAgreement = 28,    // licence line, second part
    kColCustomInstall = 29,
    kColInstallFolderLabel = 30,
    kColChangeFolder = 31,
    kColLanguageSite = 32,
    kColRegionSiteQuery = 33,
    kColInstalling = 34,
    kColUninstalling = 35,
    kColUpgrading = 36,
    kColRepairing = 37,
    kColRepairComplete = 38,
    kColUpgradeComplete = 39,
    kColOneClickUninstall = 40,
    kColOneClickUpgrade = 41,
    kColOneClickRepair = 42,
};

struct LanguageRecord {
    static constexpr int kColumnCount = 42;
    int id;
    // columns[n - 1] is column n; no column is null.
    const wchar_t* columns[kColumnCount];

    // Column n (1-42); an empty text for any other number.
    const wchar_t* Column(int n) const {
        return n >= 1 && n <= kColumnCount ? columns[n - 1] : L"";
    }
};

constexpr int kLanguageCount = 20;

// Each language's id, set by the start-up initialiser (row number = id).
extern int g_langId_zh_CN;
extern int g_langId_zh_TW;
extern int g_langId_en_US;
extern int g_langId_ja_JP;
extern int g_langId_in_ID;
extern int g_langId_ms_MY;
extern int g_langId_vi_VN;
extern int g_langId_th_TH;
extern int g_langId_ko_KR;
extern int g_langId_de_DE;
extern int g_langId_fr_FR;
extern int g_langId_ru_RU;
extern int g_langId_es_ES;
extern int g_langId_pt_PT;
extern int g_langId_it_IT;
extern int g_langId_ar_SA;
extern int g_langId_hi_IN;
extern int g_langId_sw_SW;
extern int g_langId_pl_PL;
extern int g_langId_nl_NL;

// The start-up initialiser: numbers the rows from the counter (row k gets
// counter + k, also stored in that language's id variable) and leaves the
// counter 20 further on. One instance runs before the program's entry point.
class LanguageTable {
public:
    explicit LanguageTable(int& counter);
};

// The row with the given id; null for an id outside 0-19.
const LanguageRecord* GetLanguageRecord(int id);
