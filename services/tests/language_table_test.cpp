#include "language_table.h"
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {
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

std::wstring Col(const LanguageRecord* record, int column) { return record->Column(column); }
}  // namespace

TEST(LanguageTable, RowsInOrderWithTheirCodesNamesAndLayouts) {
    const wchar_t* layoutPrefixes[] = {L"installer_", L"installWarning_", L"uninstall_", L"uninstallSecond_",
                                       L"uninstallThird_", L"updater_", L"updaterComplete_"};
    for (int row = 0; row < kLanguageCount; ++row) {
        const RowKey& key = kRows[row];
        SCOPED_TRACE(key.locale);
        EXPECT_EQ(*key.idVariable, row);
        const LanguageRecord* record = GetLanguageRecord(*key.idVariable);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->id, row);
        for (int column = 1; column <= LanguageRecord::kColumnCount; ++column) {
            ASSERT_NE(record->columns[column - 1], nullptr) << "column " << column;
            EXPECT_NE(Col(record, column), L"") << "column " << column;
        }
        EXPECT_EQ(Col(record, kColLocaleCode), key.locale);
        EXPECT_EQ(Col(record, kColShortCode), key.shortCode);
        EXPECT_EQ(Col(record, kColChineseName), key.chineseName);
        EXPECT_EQ(Col(record, kColBrowserShortcut), key.browserShortcut);
        EXPECT_EQ(Col(record, kColNavigationShortcut), key.navigationShortcut);
        EXPECT_EQ(Col(record, kColFolderName), key.folderName);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(Col(record, kColInstallerLayout + i),
                      std::wstring(layoutPrefixes[i]) + key.suffix + L".xml");
        }
        // Shared Chinese texts of every row.
        EXPECT_EQ(Col(record, kColAlreadyNewest), L"您当前使用的Tirvo浏览器已是最新版本");
        const wchar_t* states[] = {L"浏览器卸载中", L"浏览器升级中", L"浏览器全力修复中", L"浏览器修复完成",
                                   L"浏览器升级完成", L"一键卸载", L"一键升级", L"一键修复"};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(Col(record, kColUninstalling + i), states[i]);
        // The site address is the host as an address.
        EXPECT_EQ(Col(record, kColSiteUrl), L"https://" + Col(record, kColSiteHost));
    }
}

TEST(LanguageTable, SiteHostsTellTheLanguagesApart) {
    std::set<std::wstring> hosts;
    for (int id = 0; id < kLanguageCount; ++id) hosts.insert(Col(GetLanguageRecord(id), kColSiteHost));
    EXPECT_EQ(hosts.size(), static_cast<size_t>(kLanguageCount));
    EXPECT_EQ(Col(GetLanguageRecord(g_langId_zh_CN), kColSiteHost), L"zh.tirvo-browser.com");
}

TEST(LanguageTable, ChineseRowIsComplete) {
    const LanguageRecord* zh = GetLanguageRecord(g_langId_zh_CN);
    ASSERT_NE(zh, nullptr);
    const std::pair<int, const wchar_t*> want[] = {
        {4, L"网络连接失败，请确认网络连接后重试"}, {14, L"自定义安装路径错误，请检查！"},
        {15, L"安装成功"}, {16, L"卸载成功"}, {17, L"更新完成"}, {20, L"Tirvo浏览器"},
        {21, L"Tirvo浏览器安装程序"}, {22, L"卸载Tirvo浏览器"}, {23, L"Tirvo浏览器"}, {25, L"Tirvo浏览器"},
        {26, L"开始安装"}, {27, L"同意Tirvo的"}, {28, L"用户许可协议"}, {29, L"自定义安装"},
        {30, L"安装目录:"}, {31, L"更改目录"}, {32, L"语言站选择"}, {33, L"国家（地区）站查询"},
        {34, L"正在安装"},
    };
    for (const auto& w : want) EXPECT_EQ(Col(zh, w.first), w.second) << "column " << w.first;
}

TEST(LanguageTable, EnglishRowIsComplete) {
    const LanguageRecord* en = GetLanguageRecord(g_langId_en_US);
    ASSERT_NE(en, nullptr);
    const std::pair<int, const wchar_t*> want[] = {
        {4, L"Network connection failed, please confirm the network connection and try again."},
        {14, L"Error in custom installation. Please check again."}, {15, L"Installed successfully"},
        {16, L"Uninstalled successfully"}, {17, L"Update complete"}, {20, L"Tirvo browser"},
        {21, L"Tirvo browser installer"}, {22, L"Tirvo browser uninstaller"}, {23, L"Tirvo browser"},
        {26, L"Install"}, {27, L"I agree with Tirvo\u2019s"}, {28, L"User License Agreement"},
        {29, L"Custom installation"}, {30, L"Installation directory:"}, {31, L"Change directory"},
        {32, L"Language station"}, {33, L"Country(region)station query"}, {34, L"Installing"},
    };
    for (const auto& w : want) EXPECT_EQ(Col(en, w.first), w.second) << "column " << w.first;
}

TEST(LanguageTable, OtherRowsAreTranslatedNotCopied) {
    // Columns written in each row's own language differ from the Chinese
    // and English rows (row 1 differs from row 0 in at least its script).
    const int translated[] = {4, 14, 21, 22, 28, 29, 30, 31, 32, 33, 34};
    const LanguageRecord* zh = GetLanguageRecord(g_langId_zh_CN);
    const LanguageRecord* en = GetLanguageRecord(g_langId_en_US);
    for (int id = 0; id < kLanguageCount; ++id) {
        if (id == g_langId_zh_CN || id == g_langId_en_US) continue;
        const LanguageRecord* row = GetLanguageRecord(id);
        for (int column : translated) {
            EXPECT_NE(Col(row, column), Col(zh, column)) << row->columns[0] << " column " << column;
            EXPECT_NE(Col(row, column), Col(en, column)) << row->columns[0] << " column " << column;
        }
    }
}

TEST(LanguageTable, EdgesOfTheTable) {
    EXPECT_EQ(GetLanguageRecord(-1), nullptr);
    EXPECT_EQ(GetLanguageRecord(kLanguageCount), nullptr);
    EXPECT_STREQ(GetLanguageRecord(0)->Column(0), L"");
    EXPECT_STREQ(GetLanguageRecord(0)->Column(43), L"");

    // The initialiser numbers from its counter and moves it on by 20.
    int counter = 0;
    LanguageTable again(counter);
    EXPECT_EQ(counter, kLanguageCount);
    EXPECT_EQ(g_langId_nl_NL, 19);
    EXPECT_EQ(GetLanguageRecord(g_langId_ru_RU)->id, 11);
}
