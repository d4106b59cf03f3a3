// The language rows. This file is UTF-8; the wide literals carry the texts.
#include "language_table.h"

// Layout file names of every window, built from the row's suffix.
#define LAYOUTS(sfx)                                                                      \
    L"installer_" sfx L".xml", L"installWarning_" sfx L".xml", L"uninstall_" sfx L".xml", \
        L"uninstallSecond_" sfx L".xml", L"uninstallThird_" sfx L".xml",                  \
        L"updater_" sfx L".xml", L"updaterComplete_" sfx L".xml"

// Texts every row shows in Chinese.
#define ALREADY_NEWEST L"您当前使用的Tirvo浏览器已是最新版本"
// Expands to eight wide literals separated by bare commas, which become the last eight texts of
// each row's inner initialiser, in this order. The bare commas work because the macro is used only
// inside a braced initialiser, never as an argument to another macro. All rows share it, so an
// edit here changes every language at once. Adding or dropping one literal shifts which record
// field each of the texts fills.
#define UNINSTALLER_STATES                                                                  \
    L"浏览器卸载中", L"浏览器升级中", L"浏览器全力修复中", L"浏览器修复完成", L"浏览器升级完成", \
        L"一键卸载", L"一键升级", L"一键修复"

// Turns a narrow string literal into a wide one. Adjacent literals are joined into a single
// literal, and one wide prefix makes the whole wide, so SITE("x.y") is L"x.y". host must be a
// string literal: a variable or expression fails to compile. Each row passes the same host text to
// SITE and SITE_URL, which keeps its bare host and its address field in step.
#define SITE(host) L"" host
// Uses the same literal joining with the https scheme and double slash in front of the host.
// Nothing follows the host, so the result carries no path and no trailing slash. Like SITE, it
// accepts only a string literal.
#define SITE_URL(host) L"https://" host

// Each variable is the id of the row at the same position in s_rows and in s_idVariables, so the
// three lists must keep one order. These literal values hold from constant initialisation onward.
// The LanguageTable constructor later rewrites them as counter plus row, which gives the same
// numbers because s_languageCounter starts at 0. They are non-const ints with external linkage,
// and are passed to GetLanguageRecord to reach their row.
int g_langId_zh_CN = 0;
int g_langId_zh_TW = 1;
// FindLanguageEntryFor falls back to the row this id names when the text matches nothing and the
// system language is not 0x0804. g_langId_zh_CN is the other fallback.
int g_langId_en_US = 2;
int g_langId_ja_JP = 3;
int g_langId_in_ID = 4;
int g_langId_ms_MY = 5;
int g_langId_vi_VN = 6;
int g_langId_th_TH = 7;
int g_langId_ko_KR = 8;
int g_langId_de_DE = 9;
int g_langId_fr_FR = 10;
int g_langId_ru_RU = 11;
int g_langId_es_ES = 12;
int g_langId_pt_PT = 13;
int g_langId_it_IT = 14;
int g_langId_ar_SA = 15;
int g_langId_hi_IN = 16;
int g_langId_sw_SW = 17;
int g_langId_pl_PL = 18;
int g_langId_nl_NL = 19;

// The texts are constant data, ready before any code runs; the start-up
// initialiser only numbers the rows.
static LanguageRecord s_rows[kLanguageCount] = {
    {0, {L"zh_CN", L"zh-CN", L"中文简体",
         L"网络连接失败，请确认网络连接后重试", ALREADY_NEWEST,
         SITE("zh.tirvo-browser.com"), LAYOUTS(L"cn"),
         L"自定义安装路径错误，请检查！", L"安装成功", L"卸载成功", L"更新完成",
         L"Tirvo浏览器.lnk", L"Tirvo导航.lnk", L"Tirvo浏览器", L"Tirvo浏览器安装程序",
         L"卸载Tirvo浏览器", L"Tirvo浏览器", SITE_URL("zh.tirvo-browser.com"), L"Tirvo浏览器",
         L"开始安装", L"同意Tirvo的", L"用户许可协议", L"自定义安装", L"安装目录:",
         L"更改目录", L"语言站选择", L"国家（地区）站查询", L"正在安装",
         UNINSTALLER_STATES}},
    {1, {L"zh_TW", L"zh-TW", L"中文繁体",
         L"網路連線失敗，請確認網路連線後重試", ALREADY_NEWEST,
         SITE("tw.tirvo-browser.com"), LAYOUTS(L"tw"),
         L"自訂安裝路徑錯誤，請檢查！", L"安裝成功", L"解除安裝成功", L"更新完成",
         L"Tirvo瀏覽器.lnk", L"Tirvo導航.lnk", L"Tirvo瀏覽器", L"Tirvo瀏覽器安裝程式",
         L"解除安裝Tirvo瀏覽器", L"Tirvo瀏覽器", SITE_URL("tw.tirvo-browser.com"), L"Tirvo瀏覽器",
         L"開始安裝", L"同意Tirvo的", L"使用者授權合約", L"自訂安裝", L"安裝目錄:",
         L"變更目錄", L"語言站選擇", L"國家（地區）站查詢", L"正在安裝",
         UNINSTALLER_STATES}},
    {2, {L"en_US", L"en-GB", L"英语",
         L"Network connection failed, please confirm the network connection and try again.",
         ALREADY_NEWEST, SITE("en.tirvo-browser.com"), LAYOUTS(L"eng"),
         L"Error in custom installation. Please check again.", L"Installed successfully",
         L"Uninstalled successfully", L"Update complete",
         L"Tirvo browser.lnk", L"Tirvo Navigation.lnk", L"Tirvo browser", L"Tirvo browser installer",
         L"Tirvo browser uninstaller", L"Tirvo browser", SITE_URL("en.tirvo-browser.com"), L"Tirvo Browser",
         L"Install", L"I agree with Tirvo’s", L"User License Agreement", L"Custom installation",
         L"Installation directory:", L"Change directory", L"Language station",
         L"Country(region)station query", L"Installing",
         UNINSTALLER_STATES}},
    {3, {L"ja_JP", L"ja", L"日语",
         L"ネットワーク接続に失敗しました。ネットワーク接続を確認してから再試行してください。",
         ALREADY_NEWEST, SITE("ja.tirvo-browser.com"), LAYOUTS(L"jp"),
         L"カスタムインストール先のパスが正しくありません。確認してください！",
         L"インストールが完了しました", L"アンインストールが完了しました", L"アップデートが完了しました",
         L"Tirvoブラウザ.lnk", L"Tirvoナビサイト.lnk", L"Tirvoブラウザ", L"Tirvoブラウザ インストーラー",
         L"Tirvoブラウザのアンインストール", L"Tirvoブラウザ", SITE_URL("ja.tirvo-browser.com"), L"Tirvoブラウザ",
         L"インストール", L"Tirvoの", L"使用許諾契約に同意します", L"カスタムインストール",
         L"インストール先:", L"フォルダーを変更", L"言語サイトの選択", L"国（地域）サイトの検索",
         L"インストール中",
         UNINSTALLER_STATES}},
    {4, {L"in_ID", L"id-ID", L"印尼语",
         L"Koneksi jaringan gagal, harap periksa koneksi jaringan dan coba lagi.",
         ALREADY_NEWEST, SITE("id.tirvo-browser.com"), LAYOUTS(L"id"),
         L"Kesalahan pada instalasi kustom. Harap periksa kembali.", L"Berhasil dipasang",
         L"Berhasil dihapus", L"Pembaruan selesai",
         L"Browser Tirvo.lnk", L"Navigasi Tirvo.lnk", L"Browser Tirvo", L"Pemasang Browser Tirvo",
         L"Penghapus Browser Tirvo", L"Browser Tirvo", SITE_URL("id.tirvo-browser.com"), L"Browser Tirvo",
         L"Pasang", L"Saya menyetujui", L"Perjanjian Lisensi Pengguna Tirvo", L"Instalasi kustom",
         L"Direktori instalasi:", L"Ubah direktori", L"Pilihan situs bahasa",
         L"Cari situs negara (wilayah)", L"Memasang",
         UNINSTALLER_STATES}},
    {5, {L"ms_MY", L"ms", L"马来语",
         L"Sambungan rangkaian gagal, sila sahkan sambungan rangkaian dan cuba lagi.",
         ALREADY_NEWEST, SITE("ms.tirvo-browser.com"), LAYOUTS(L"my"),
         L"Ralat dalam pemasangan tersuai. Sila semak semula.", L"Berjaya dipasang",
         L"Berjaya dinyahpasang", L"Kemas kini selesai",
         L"Pelayar Tirvo.lnk", L"Navigasi Tirvo.lnk", L"Pelayar Tirvo", L"Pemasang Pelayar Tirvo",
         L"Penyahpasang Pelayar Tirvo", L"Pelayar Tirvo", SITE_URL("ms.tirvo-browser.com"), L"Pelayar Tirvo",
         L"Pasang", L"Saya bersetuju dengan", L"Perjanjian Lesen Pengguna Tirvo", L"Pemasangan tersuai",
         L"Direktori pemasangan:", L"Tukar direktori", L"Pilihan laman bahasa",
         L"Carian laman negara (wilayah)", L"Sedang memasang",
         UNINSTALLER_STATES}},
    {6, {L"vi_VN", L"vi-VN", L"越语",
         L"Kết nối mạng thất bại, vui lòng kiểm tra kết nối mạng và thử lại.",
         ALREADY_NEWEST, SITE("vi.tirvo-browser.com"), LAYOUTS(L"vie"),
         L"Lỗi đường dẫn cài đặt tùy chỉnh. Vui lòng kiểm tra lại.", L"Cài đặt thành công",
         L"Gỡ cài đặt thành công", L"Cập nhật hoàn tất",
         L"Trình duyệt Tirvo.lnk", L"Tirvo.lnk", L"Trình duyệt Tirvo", L"Trình cài đặt Trình duyệt Tirvo",
         L"Gỡ cài đặt Trình duyệt Tirvo", L"Trình duyệt Tirvo", SITE_URL("vi.tirvo-browser.com"),
         L"Trình duyệt Tirvo",
         L"Cài đặt", L"Tôi đồng ý với", L"Thỏa thuận cấp phép người dùng của Tirvo", L"Cài đặt tùy chỉnh",
         L"Thư mục cài đặt:", L"Thay đổi thư mục", L"Chọn trang ngôn ngữ",
         L"Tra cứu trang quốc gia (khu vực)", L"Đang cài đặt",
         UNINSTALLER_STATES}},
    {7, {L"th_TH", L"th", L"泰语",
         L"การเชื่อมต่อเครือข่ายล้มเหลว โปรดตรวจสอบการเชื่อมต่อเครือข่ายแล้วลองอีกครั้ง",
         ALREADY_NEWEST, SITE("th.tirvo-browser.com"), LAYOUTS(L"th"),
         L"เส้นทางการติดตั้งแบบกำหนดเองผิดพลาด โปรดตรวจสอบอีกครั้ง", L"ติดตั้งสำเร็จ",
         L"ถอนการติดตั้งสำเร็จ", L"อัปเดตเสร็จสมบูรณ์",
         L"เบราว์เซอร์Tirvo.lnk", L"เว็บนำทางTirvo.lnk", L"เบราว์เซอร์Tirvo", L"ตัวติดตั้งเบราว์เซอร์Tirvo",
         L"ถอนการติดตั้งเบราว์เซอร์Tirvo", L"เบราว์เซอร์Tirvo", SITE_URL("th.tirvo-browser.com"),
         L"เบราว์เซอร์Tirvo",
         L"ติดตั้ง", L"ฉันยอมรับ", L"ข้อตกลงสิทธิ์การใช้งานของTirvo", L"ติดตั้งแบบกำหนดเอง",
         L"โฟลเดอร์ที่ติดตั้ง:", L"เปลี่ยนโฟลเดอร์", L"เลือกเว็บไซต์ภาษา",
         L"ค้นหาเว็บไซต์ประเทศ (ภูมิภาค)", L"กำลังติดตั้ง",
         UNINSTALLER_STATES}},
    {8, {L"ko_KR", L"ko", L"韩语",
         L"네트워크 연결에 실패했습니다. 네트워크 연결을 확인한 후 다시 시도하십시오.",
         ALREADY_NEWEST, SITE("ko.tirvo-browser.com"), LAYOUTS(L"kp"),
         L"사용자 지정 설치 경로가 잘못되었습니다. 확인해 주십시오!", L"설치 완료",
         L"제거 완료", L"업데이트 완료",
         L"Tirvo 웹브라우저.lnk", L"Tirvo네비게이션.lnk", L"Tirvo 웹브라우저", L"Tirvo 웹브라우저 설치 프로그램",
         L"Tirvo 웹브라우저 제거", L"Tirvo 웹브라우저", SITE_URL("ko.tirvo-browser.com"), L"Tirvo 웹브라우저",
         L"설치", L"Tirvo의", L"사용권 계약에 동의합니다", L"사용자 지정 설치",
         L"설치 폴더:", L"폴더 변경", L"언어 사이트 선택",
         L"국가(지역) 사이트 조회", L"설치 중",
         UNINSTALLER_STATES}},
    {9, {L"de_DE", L"de", L"德语",
         L"Netzwerkverbindung fehlgeschlagen. Bitte überprüfen Sie die Netzwerkverbindung und versuchen Sie es erneut.",
         ALREADY_NEWEST, SITE("de.tirvo-browser.com"), LAYOUTS(L"de"),
         L"Fehler im benutzerdefinierten Installationspfad. Bitte überprüfen Sie ihn.",
         L"Erfolgreich installiert", L"Erfolgreich deinstalliert", L"Aktualisierung abgeschlossen",
         L"Tirvo Browser.lnk", L"die Navigation Tirvo.lnk", L"Tirvo Browser", L"Tirvo Browser Installationsprogramm",
         L"Tirvo Browser deinstallieren", L"Tirvo Browser", SITE_URL("de.tirvo-browser.com"), L"Tirvo Browser",
         L"Installieren", L"Ich akzeptiere die", L"Nutzungslizenzvereinbarung von Tirvo",
         L"Benutzerdefinierte Installation", L"Installationsverzeichnis:", L"Verzeichnis ändern",
         L"Sprachseite auswählen", L"Länder- (Regionen-) Seite suchen", L"Wird installiert",
         UNINSTALLER_STATES}},
    {10, {L"fr_FR", L"fr", L"法语",
          L"Échec de la connexion réseau, veuillez vérifier la connexion réseau et réessayer.",
          ALREADY_NEWEST, SITE("fr.tirvo-browser.com"), LAYOUTS(L"fr"),
          L"Erreur dans le chemin d'installation personnalisé. Veuillez vérifier.",
          L"Installation réussie", L"Désinstallation réussie", L"Mise à jour terminée",
          L"Navigateur de Tirvo.lnk", L"La navigation de Tirvo.lnk", L"Navigateur de Tirvo",
          L"Programme d'installation du Navigateur de Tirvo", L"Désinstaller le Navigateur de Tirvo",
          L"Navigateur de Tirvo", SITE_URL("fr.tirvo-browser.com"), L"Navigateur de Tirvo",
          L"Installer", L"J'accepte le", L"Contrat de licence utilisateur de Tirvo",
          L"Installation personnalisée", L"Dossier d'installation :", L"Changer de dossier",
          L"Choix du site de langue", L"Recherche du site par pays (région)", L"Installation en cours",
          UNINSTALLER_STATES}},
    {11, {L"ru_RU", L"ru-RU", L"俄语",
          L"Не удалось подключиться к сети. Проверьте сетевое подключение и повторите попытку.",
          ALREADY_NEWEST, SITE("ru.tirvo-browser.com"), LAYOUTS(L"ru"),
          L"Ошибка в выбранной папке установки. Проверьте её.", L"Установка завершена",
          L"Удаление завершено", L"Обновление завершено",
          L"Браузер Tirvo..lnk", L"Навигация Tirvo.lnk", L"Браузер Tirvo", L"Установщик браузера Tirvo",
          L"Удаление браузера Tirvo", L"Браузер Tirvo", SITE_URL("ru.tirvo-browser.com"), L"Браузер Tirvo",
          L"Установить", L"Я принимаю", L"Лицензионное соглашение Tirvo", L"Выборочная установка",
          L"Папка установки:", L"Изменить папку", L"Выбор языкового сайта",
          L"Поиск сайта страны (региона)", L"Идёт установка",
          UNINSTALLER_STATES}},
    {12, {L"es_ES", L"es-ES", L"西语",
          L"Error de conexión de red, compruebe la conexión de red e inténtelo de nuevo.",
          ALREADY_NEWEST, SITE("es.tirvo-browser.com"), LAYOUTS(L"esp"),
          L"Error en la ruta de instalación personalizada. Compruébela de nuevo.",
          L"Instalado correctamente", L"Desinstalado correctamente", L"Actualización completada",
          L"Navegador Tirvo.lnk", L"Directorio Tirvo.lnk", L"Navegador Tirvo", L"Instalador del Navegador Tirvo",
          L"Desinstalador del Navegador Tirvo", L"Navegador Tirvo", SITE_URL("es.tirvo-browser.com"),
          L"Navegador Tirvo",
          L"Instalar", L"Acepto el", L"Acuerdo de licencia de usuario de Tirvo", L"Instalación personalizada",
          L"Directorio de instalación:", L"Cambiar directorio", L"Selección del sitio de idioma",
          L"Consulta del sitio por país (región)", L"Instalando",
          UNINSTALLER_STATES}},
    {13, {L"pt_PT", L"pt-BR", L"葡语",
          L"Falha na ligação de rede, verifique a ligação de rede e tente novamente.",
          ALREADY_NEWEST, SITE("pt.tirvo-browser.com"), LAYOUTS(L"pt"),
          L"Erro no caminho de instalação personalizado. Verifique novamente.",
          L"Instalado com sucesso", L"Desinstalado com sucesso", L"Atualização concluída",
          L"Nevagação do Tirvo.lnk", L"Anavegação de Tirvo.lnk", L"Nevagação do Tirvo",
          L"Instalador de Nevagação do Tirvo", L"Desinstalador de Nevagação do Tirvo", L"Nevagação do Tirvo",
          SITE_URL("pt.tirvo-browser.com"), L"Nevagação do Tirvo",
          L"Instalar", L"Aceito o", L"Contrato de Licença de Utilizador do Tirvo", L"Instalação personalizada",
          L"Pasta de instalação:", L"Alterar pasta", L"Seleção do site de idioma",
          L"Pesquisa de site por país (região)", L"A instalar",
          UNINSTALLER_STATES}},
    {14, {L"it_IT", L"it-IT", L"意语",
          L"Connessione di rete non riuscita, verificare la connessione di rete e riprovare.",
          ALREADY_NEWEST, SITE("it.tirvo-browser.com"), LAYOUTS(L"it"),
          L"Errore nel percorso di installazione personalizzato. Si prega di verificare.",
          L"Installato correttamente", L"Disinstallato correttamente", L"Aggiornamento completato",
          L"il browser Tirvo.lnk", L"Navigazione di Tirvo.lnk", L"il browser Tirvo",
          L"Programma di installazione del browser Tirvo", L"Disinstallazione del browser Tirvo",
          L"il browser Tirvo", SITE_URL("it.tirvo-browser.com"), L"il browser Tirvo",
          L"Installa", L"Accetto il", L"Contratto di licenza d'uso di Tirvo", L"Installazione personalizzata",
          L"Cartella di installazione:", L"Cambia cartella", L"Scelta del sito della lingua",
          L"Ricerca del sito per paese (regione)", L"Installazione in corso",
          UNINSTALLER_STATES}},
    {15, {L"ar_SA", L"ar", L"阿语",
          L"فشل الاتصال بالشبكة، يرجى التحقق من اتصال الشبكة والمحاولة مرة أخرى.",
          ALREADY_NEWEST, SITE("ar.tirvo-browser.com"), LAYOUTS(L"ar"),
          L"خطأ في مسار التثبيت المخصص. يرجى التحقق مرة أخرى.", L"تم التثبيت بنجاح",
          L"تمت إزالة التثبيت بنجاح", L"اكتمل التحديث",
          L"امتصفح Tirvoا.lnk", L"الدليل Tirvo.lnk", L"متصفح Tirvo", L"برنامج تثبيت متصفح Tirvo",
          L"إزالة تثبيت متصفح Tirvo", L"متصفح Tirvo", SITE_URL("ar.tirvo-browser.com"), L"متصفح Tirvo",
          L"تثبيت", L"أوافق على", L"اتفاقية ترخيص المستخدم الخاصة بـ Tirvo", L"تثبيت مخصص",
          L"مجلد التثبيت:", L"تغيير المجلد", L"اختيار موقع اللغة",
          L"البحث عن موقع الدولة (المنطقة)", L"جارٍ التثبيت",
          UNINSTALLER_STATES}},
    {16, {L"hi_IN", L"hi", L"印地语",
          L"नेटवर्क कनेक्शन विफल रहा, कृपया नेटवर्क कनेक्शन की जाँच करें और पुनः प्रयास करें।",
          ALREADY_NEWEST, SITE("hi.tirvo-browser.com"), LAYOUTS(L"hi"),
          L"कस्टम इंस्टॉलेशन पथ में त्रुटि है। कृपया फिर से जाँचें।", L"सफलतापूर्वक इंस्टॉल हुआ",
          L"सफलतापूर्वक अनइंस्टॉल हुआ", L"अपडेट पूरा हुआ",
          L"Tirvo ब्राउज़र.lnk", L"Tirvo ब्राउज़र.lnk", L"Tirvo ब्राउज़र", L"Tirvo ब्राउज़र इंस्टॉलर",
          L"Tirvo ब्राउज़र अनइंस्टॉलर", L"Tirvo ब्राउज़र", SITE_URL("hi.tirvo-browser.com"), L"Tirvo ब्राउज़र",
          L"इंस्टॉल करें", L"मैं Tirvo के", L"उपयोगकर्ता लाइसेंस अनुबंध से सहमत हूँ", L"कस्टम इंस्टॉलेशन",
          L"इंस्टॉलेशन फ़ोल्डर:", L"फ़ोल्डर बदलें", L"भाषा साइट चुनें",
          L"देश (क्षेत्र) साइट खोजें", L"इंस्टॉल हो रहा है",
          UNINSTALLER_STATES}},
    {17, {L"sw_SW", L"sw", L"斯瓦希里语",
          L"Muunganisho wa mtandao umeshindwa, tafadhali thibitisha muunganisho wa mtandao kisha ujaribu tena.",
          ALREADY_NEWEST, SITE("sw.tirvo-browser.com"), LAYOUTS(L"sw"),
          L"Hitilafu katika njia maalum ya usakinishaji. Tafadhali kagua tena.",
          L"Imesakinishwa kikamilifu", L"Imeondolewa kikamilifu", L"Usasishaji umekamilika",
          L"Kisakuzi cha Tirvo.lnk", L"Kisakuzi cha Tirvo.lnk", L"Kisakuzi cha Tirvo",
          L"Kisakinishi cha Kisakuzi cha Tirvo", L"Kiondoaji cha Kisakuzi cha Tirvo", L"Kisakuzi cha Tirvo",
          SITE_URL("sw.tirvo-browser.com"), L"Kisakuzi cha Tirvo",
          L"Sakinisha", L"Ninakubali", L"Makubaliano ya Leseni ya Mtumiaji ya Tirvo", L"Usakinishaji maalum",
          L"Folda ya usakinishaji:", L"Badilisha folda", L"Chagua tovuti ya lugha",
          L"Tafuta tovuti ya nchi (eneo)", L"Inasakinisha",
          UNINSTALLER_STATES}},
    {18, {L"pl_PL", L"pl", L"波兰语",
          L"Połączenie sieciowe nie powiodło się. Sprawdź połączenie sieciowe i spróbuj ponownie.",
          ALREADY_NEWEST, SITE("pl.tirvo-browser.com"), LAYOUTS(L"pl"),
          L"Błąd w niestandardowej ścieżce instalacji. Sprawdź ją ponownie.",
          L"Zainstalowano pomyślnie", L"Odinstalowano pomyślnie", L"Aktualizacja zakończona",
          L"Przeglądarka Tirvo.lnk", L"Przeglądarka Tirvo.lnk", L"Przeglądarka Tirvo",
          L"Instalator Przeglądarki Tirvo", L"Dezinstalator Przeglądarki Tirvo", L"Przeglądarka Tirvo",
          SITE_URL("pl.tirvo-browser.com"), L"Przeglądarka Tirvo",
          L"Zainstaluj", L"Akceptuję", L"Umowę licencyjną użytkownika Tirvo", L"Instalacja niestandardowa",
          L"Folder instalacji:", L"Zmień folder", L"Wybór witryny językowej",
          L"Wyszukiwanie witryny kraju (regionu)", L"Instalowanie",
          UNINSTALLER_STATES}},
    {19, {L"nl_NL", L"nl", L"荷兰语",
          L"Netwerkverbinding mislukt. Controleer de netwerkverbinding en probeer het opnieuw.",
          ALREADY_NEWEST, SITE("nl.tirvo-browser.com"), LAYOUTS(L"nl"),
          L"Fout in het aangepaste installatiepad. Controleer het opnieuw.",
          L"Installatie geslaagd", L"Verwijdering geslaagd", L"Update voltooid",
          L"Tirvo browser.lnk", L"Tirvo browser.lnk", L"Tirvo browser",
          L"Installatieprogramma van Tirvo browser", L"Tirvo browser verwijderen", L"Tirvo browser",
          SITE_URL("nl.tirvo-browser.com"), L"Tirvo browser",
          L"Installeren", L"Ik ga akkoord met de", L"Gebruikerslicentieovereenkomst van Tirvo",
          L"Aangepaste installatie", L"Installatiemap:", L"Map wijzigen", L"Taalsite kiezen",
          L"Land- (regio)site zoeken", L"Bezig met installeren",
          UNINSTALLER_STATES}},
};

// Addresses of the id variables, one per row in row order. This is how the constructor reaches
// each named variable by row number. Adding a row means adding its variable here at the same
// position as its row in s_rows. The pointers themselves are const; the ints they point to are
// written at start-up.
static int* const s_idVariables[kLanguageCount] = {
    &g_langId_zh_CN, &g_langId_zh_TW, &g_langId_en_US, &g_langId_ja_JP, &g_langId_in_ID,
    &g_langId_ms_MY, &g_langId_vi_VN, &g_langId_th_TH, &g_langId_ko_KR, &g_langId_de_DE,
    &g_langId_fr_FR, &g_langId_ru_RU, &g_langId_es_ES, &g_langId_pt_PT, &g_langId_it_IT,
    &g_langId_ar_SA, &g_langId_hi_IN, &g_langId_sw_SW, &g_langId_pl_PL, &g_langId_nl_NL,
};

// Numbers the rows in one pass. Row r and its named variable both get counter + r, then counter is
// raised by kLanguageCount, so it ends one past the last id handed out. With counter at 0, as for
// s_languageTable, row 3 gets id 3 and the counter ends at kLanguageCount. A counter of 100 would
// give ids from 100 upward, which GetLanguageRecord still maps back, because it subtracts the
// first row's id rather than assuming 0.
LanguageTable::LanguageTable(int& counter) {
    // The row index and the variable index are the same r, so s_rows and s_idVariables are read in
    // lockstep, and a mismatch between their orders would give a variable another row's id.
    for (int row = 0; row < kLanguageCount; ++row) {
        // The row's own id field must be written along with the variable. GetLanguageRecord takes
        // its base from s_rows[0].id, which becomes exactly counter here. The variables callers
        // pass are then measured against that base.
        s_rows[row].id = counter + row;
        *s_idVariables[row] = counter + row;
    }
    // Raised only after the loop, so every row of this table is numbered from the value counter
    // had on entry.
    counter += kLanguageCount;
}

// A constant-initialised static, so it is already 0 before any dynamic initialisation. The
// constructor below therefore starts numbering at 0, matching the ids written in the row
// initialisers.
static int s_languageCounter = 0;
// Defined after the counter in this file, so its constructor runs during this file's dynamic
// initialisation with the counter already set. A lookup made before then from another file sees
// the literal ids, which the constructor only reproduces, so it reaches the same rows.
static LanguageTable s_languageTable(s_languageCounter);

// Turns an id back into its row by its offset from the first row's id, which relies on the ids
// being consecutive in row order, as the constructor assigns them. With ids from 0,
// GetLanguageRecord(g_langId_en_US) is id 2, giving row 2, the en_US row. With a base of 100, id
// 102 would give the same row.
const LanguageRecord* GetLanguageRecord(int id) {
    // An id below the first row's id gives a negative row. An id at or past the first id plus
    // kLanguageCount gives a row beyond the array. The next line catches both.
    int row = id - s_rows[0].id;
    // Out-of-range ids give null, never a pointer outside s_rows. FindLanguageEntryFor skips null
    // rows while scanning, and its fallback passes only the zh_CN or en_US variable.
    if (row < 0 || row >= kLanguageCount) return nullptr;
    // A pointer into the static table, valid for the whole run, handed out as const so callers
    // read the row but do not change it.
    return &s_rows[row];
}
