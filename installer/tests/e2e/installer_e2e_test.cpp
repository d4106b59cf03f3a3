// The installer end to end: the real Tirvo_win.exe run under Wine in the test
// prefix against the local test service. The sample payload's stand-ins log
// the command lines they receive beside themselves; an earlier install is
// staged with the recording stand-in as its uninstaller.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <commctrl.h>
#include <tlhelp32.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"
#include "e2e_windows.h"
#include "install_lock.h"
#include "pipe_recorder.h"
#include "restart_deletion.h"
#include "json_wire_writer.h"
#include "kept_keys.h"

namespace {

using e2e::kFolderName;
using e2e::kProductKey;
using e2e::kBrowserEntry;
using e2e::MachineWideSecurityText;
using e2e::kDesktopEntry;
const wchar_t kInstallerVersionKey[] = L"Software\\Wine\\AppDefaults\\Tirvo_win.exe";
const char kServiceKey[] = "test-public-key";  // the test service's default public key
const DWORD kInstallTimeoutMs = 120000;
// The event the gate stand-in (an earlier uninstaller) waits for.
const wchar_t kGateEvent[] = L"TirvoInstallerE2EGate";

using e2e::Lines;
using e2e::LoggedLines;
using e2e::ShellFolder;
using e2e::Utf8Of;

// ---- places ----

// The temporary folder, ending in "\".
std::wstring TempFolder() { return e2e::TempFolder() + L"\\"; }

// What the recording stand-in logged as the installer's copy of an earlier
// uninstaller: run from "uninstall.<process id>\uninstall.exe", it logs beside
// that folder, which goes with it, as "uninstall.<process id>.uninstall.exe.log".
std::vector<std::wstring> UninstallerCopyLogs() { return e2e::FindInFolder(e2e::TempFolder(), L"uninstall*.exe.log"); }
bool UninstallerCopyRan() { return !UninstallerCopyLogs().empty(); }

// The copy that wrote a log of those; empty for a copy that ran from no
// folder of its own.
std::wstring CopyOfLog(const std::wstring& log) {
    const std::wstring suffix = L".uninstall.exe.log";
    if (log.size() <= suffix.size() || log.compare(log.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::wstring();
    return log.substr(0, log.size() - suffix.size()) + L"\\uninstall.exe";
}

// Nothing of the programs' own stays in the temporary folder.
void ExpectNoProgramsTempFiles(const std::wstring& folder = e2e::TempFolder()) {
    for (const std::wstring& path : e2e::ProgramsTempFiles(folder)) ADD_FAILURE() << "left: " << e2e::Utf8Of(path);
}

std::wstring DefaultFolder() { return ShellFolder(CSIDL_COMMON_APPDATA) + L"\\" + kFolderName; }
std::wstring UserFolder() { return ShellFolder(CSIDL_APPDATA) + L"\\" + kFolderName; }
std::wstring DesktopLink() { return ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Tirvo浏览器.lnk"; }
std::wstring StartMenuFolder() { return ShellFolder(CSIDL_STARTMENU) + L"\\Tirvo浏览器"; }
std::wstring PayloadPath(const wchar_t* relative) { return e2e::BuildDir() + L"\\payload\\" + relative; }
// The installer built with the security seam (security_seam.cpp).
std::wstring SeamInstaller();

using e2e::RemoveTree;

// ---- processes ----

// No test leaves a process behind: what does not end in time is ended.
void AwaitProgramsBelow(const std::wstring& folder) {
    EXPECT_TRUE(e2e::AwaitProgramsBelow(folder)) << "a started program did not end: " << Utf8Of(folder);
}

// ---- shortcuts ----

struct LinkInfo {
    bool read = false;
    std::wstring target, folder, description, icon;
    int iconIndex = -1;
};

LinkInfo ReadLink(const std::wstring& path) {
    e2e::ShortcutFields fields;
    LinkInfo info;
    info.read = e2e::ReadShortcut(path, fields);
    info.target = fields.path;
    info.folder = fields.folder;
    info.description = fields.description;
    info.icon = fields.icon;
    info.iconIndex = fields.iconIndex;
    return info;
}

// Wine's link object keeps the target as ANSI text: a target outside the code
// page reads back with "?" (checkTarget false).
void ExpectLink(const std::wstring& path, const std::wstring& target, const std::wstring& folder,
                const std::wstring& description, const std::wstring& icon, bool checkTarget = true) {
    SCOPED_TRACE(Utf8Of(path));
    LinkInfo info = ReadLink(path);
    ASSERT_TRUE(info.read);
    if (checkTarget) {
        EXPECT_EQ(Utf8Of(target), Utf8Of(info.target));
    }
    EXPECT_EQ(Utf8Of(folder), Utf8Of(info.folder));
    EXPECT_EQ(Utf8Of(description), Utf8Of(info.description));
    EXPECT_EQ(Utf8Of(icon), Utf8Of(info.icon));
    EXPECT_EQ(0, info.iconIndex);
}

using e2e::PipeRecorder;

// ---- the payload ----

struct PayloadEntry {
    bool folder;
    std::wstring path;  // with "\"
};

std::vector<PayloadEntry> PayloadManifest() {
    std::vector<PayloadEntry> entries;
    std::string bytes;
    e2e::ReadFileBytes(PayloadPath(L"payload_manifest.txt"), bytes);
    for (const std::string& line : Lines(bytes)) {
        if (line.empty()) continue;
        PayloadEntry entry;
        entry.folder = line[0] == 'D';
        std::string path = line.substr(line.rfind('\t') + 1);
        entry.path = e2e::Utf16Of(path);
        std::replace(entry.path.begin(), entry.path.end(), L'/', L'\\');
        entries.push_back(entry);
    }
    return entries;
}

// ---- the fixture ----

class InstallerE2E : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(IsUserAnAdmin()) << "the Wine user is an administrator: the common folders are used";
        ASSERT_TRUE(e2e::ResetService());
        // Heap checks for the installer too: damage it reports fails the run.
        ASSERT_TRUE(e2e::WriteRegDword(HKEY_LOCAL_MACHINE,
                                       L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution "
                                       L"Options\\Tirvo_win.exe",
                                       L"GlobalFlag", 0x70));
        CleanMachine();
        startTime_ = static_cast<long long>(std::time(nullptr));
    }
    void TearDown() override {
        for (const std::wstring& folder : extraFolders_) {
            AwaitProgramsBelow(folder);
            RemoveTree(folder);
        }
        CleanMachine();
        e2e::DeleteRegTree(HKEY_CURRENT_USER, kInstallerVersionKey);
    }

    void CleanMachine() {
        // What a test expects marked for the next restart is its install's.
        e2e::SetRestartOperations({});
        for (const std::wstring& folder : {DefaultFolder(), UserFolder()}) {
            AwaitProgramsBelow(folder);
            RemoveTree(folder);
            // What an install kept aside and could not delete yet, under each name it takes.
            RemoveTree(folder + L".earlier");
            for (int n = 2; n <= 9; ++n) RemoveTree(folder + L".earlier." + std::to_wstring(n));
            RemoveTree(folder + L".staging");
        }
        RemoveTree(DesktopLink());
        RemoveTree(ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\Tirvo浏览器.lnk");
        RemoveTree(StartMenuFolder());
        for (const std::wstring& path : e2e::ProgramsTempFiles()) RemoveTree(path);
        for (const std::wstring& path : UninstallerCopyLogs()) RemoveTree(path);
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            e2e::DeleteRegTree(root, kBrowserEntry);
            e2e::DeleteRegTree(root, kDesktopEntry);
            e2e::DeleteRegTree(root, e2e::kLeftoverProofKey);
        }
        e2e::DeleteRegTree(HKEY_CURRENT_USER, kProductKey);
    }

    // The Windows version Wine shows the installer alone: the prefix-wide
    // setting would also reach the test programs that run meanwhile.
    void SetWindowsVersion(const wchar_t* version) {
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kInstallerVersionKey, L"Version", version));
    }

    // A folder the test makes and removes again.
    std::wstring MakeFolder(const std::wstring& path) {
        extraFolders_.push_back(path);
        SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
        return path;
    }

    // An earlier install: folder with the recording stand-in as its
    // uninstaller, the other programs of a whole install and an old file, and
    // the browser's uninstall entry.
    void StageEarlierInstall(const std::wstring& folder) {
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "the earlier program"));
        ASSERT_TRUE(CopyFileW(PayloadPath(L"stand_ins\\uninstall.exe").c_str(), (folder + L"\\uninstall.exe").c_str(),
                              FALSE));
        ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\old.txt", "from the earlier install"));
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString",
                                        folder + L"\\Tirvo_Desktop.exe --uninstall"));
    }

    // An earlier desktop helper: its folder with the recording stand-in as
    // its uninstaller, and its uninstall entry.
    void StageEarlierDesktopHelper(std::wstring& helperFolder) {
        helperFolder = MakeFolder(L"C:\\old-helper") + L"\\Tirvo\\desktop";
        SHCreateDirectoryExW(nullptr, helperFolder.c_str(), nullptr);
        ASSERT_TRUE(CopyFileW(PayloadPath(L"stand_ins\\uninstall.exe").c_str(),
                              (helperFolder + L"\\uninstall.exe").c_str(), FALSE));
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kDesktopEntry, L"UninstallString",
                                        helperFolder + L"\\Tirvo_Desktop.exe --uninstall"));
    }

    e2e::RunResult RunInstaller(const std::wstring& arguments, const std::wstring& program = L"") {
        std::wstring exe = program.empty() ? e2e::ProgramPath(L"Tirvo_win.exe") : program;
        return e2e::RunProgram(L"\"" + exe + L"\" " + arguments, kInstallTimeoutMs);
    }

    // Runs the installer and expects it to end with exit code 0.
    void InstallWith(const std::wstring& arguments) {
        e2e::RunResult run = RunInstaller(arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
    }

    // An install in folder whose earlier uninstaller, when the next install
    // starts it, is the gate stand-in: it holds that install until the test
    // sets gate (made here, not set).
    void InstallWithAGatedUninstaller(const std::wstring& folder, HANDLE& gate) {
        ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
        AwaitProgramsBelow(folder);
        ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"installer_e2e_gate.exe").c_str(),
                              (folder + L"\\uninstall.exe").c_str(), FALSE));
        gate = CreateEventW(nullptr, TRUE, FALSE, kGateEvent);
        ASSERT_TRUE(gate != nullptr);
        ResetEvent(gate);
    }

    // A silent reinstall over an install in folder, started and left where
    // its earlier uninstaller (the gate stand-in) runs, waiting for gate.
    void ReinstallUntilItsEarlierUninstallerRuns(const std::wstring& folder, HANDLE& gate,
                                                 e2e::StartedProgram& installer) {
        ASSERT_NO_FATAL_FAILURE(InstallWithAGatedUninstaller(folder, gate));
        AwaitProgramsBelow(e2e::TempFolder());
        for (const std::wstring& log : UninstallerCopyLogs()) RemoveTree(log);
        ASSERT_TRUE(installer.Start(L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall"));
        ASSERT_TRUE(e2e::WaitUntil(UninstallerCopyRan)) << "the earlier uninstaller did not start";
    }

    // The earlier uninstaller ran once, with these arguments, from its copy
    // in a folder of its own inside the temporary folder (not from the
    // temporary folder itself, where anyone may put a DLL beside it); the
    // copy and its folder go once it has ended.
    void ExpectEarlierUninstallerRan(const std::string& arguments) {
        std::vector<std::wstring> logs = UninstallerCopyLogs();
        ASSERT_EQ(1u, logs.size());
        std::wstring copy = CopyOfLog(logs[0]);
        ASSERT_FALSE(copy.empty()) << "not run from a folder of its own: " << Utf8Of(logs[0]);
        EXPECT_EQ(std::vector<std::string>{"\"" + Utf8Of(copy) + "\" " + arguments}, LoggedLines(logs[0], 1));
        EXPECT_FALSE(e2e::FolderExists(copy.substr(0, copy.rfind(L'\\')))) << "the copy's folder stays";
    }

    // A silent install by the seam build, which renames folder (an earlier
    // folder an entry names) aside the moment after its check and planted
    // into its name. Whatever came of it, their folder (planted, or folder
    // once it went in) is as it was and nothing of it ran. True when the
    // rename went: the earlier folder is then cleared away.
    bool InstallSwappingInAfterTheCheck(const std::wstring& planted, const std::wstring& folder,
                                        e2e::RunResult& run) {
        const auto before = e2e::TreeSnapshot(planted);
        const std::wstring seamLog = TempFolder() + L"tirvo_swap_seam.log";
        RemoveTree(seamLog);
        {
            e2e::EnvironmentGuard swap(L"TIRVO_SECURITY_SEAM_SWAP_EARLIER", planted);
            e2e::EnvironmentGuard log(L"TIRVO_SECURITY_SEAM_LOG", seamLog);
            run = RunInstaller(L"-silentInstall", SeamInstaller());
        }
        EXPECT_TRUE(run.finished);
        AwaitProgramsBelow(DefaultFolder());
        std::string seamLines;
        e2e::ReadFileBytes(seamLog, seamLines);
        RemoveTree(seamLog);
        const bool swapped = seamLines.find("swapped") != std::string::npos;
        const std::wstring theirs = swapped ? folder : planted;
        EXPECT_TRUE(before == e2e::TreeSnapshot(theirs)) << "their folder changed: " << Utf8Of(theirs);
        for (const std::wstring& log : e2e::FindInFolder(theirs, L"*.log")) ADD_FAILURE() << "ran: " << Utf8Of(log);
        if (swapped) {
            EXPECT_FALSE(UninstallerCopyRan()) << "their uninstaller ran";
            RemoveTree(folder);
            RemoveTree(folder + L".aside");
        }
        return swapped;
    }

    // Every payload entry in folder, files byte for byte.
    void ExpectPayloadIn(const std::wstring& folder) {
        std::vector<PayloadEntry> manifest = PayloadManifest();
        ASSERT_FALSE(manifest.empty());
        for (const PayloadEntry& entry : manifest) {
            std::wstring installed = folder + L"\\" + entry.path;
            SCOPED_TRACE(Utf8Of(installed));
            if (entry.folder) {
                EXPECT_TRUE(e2e::FolderExists(installed));
                continue;
            }
            std::string expected, got;
            ASSERT_TRUE(e2e::ReadFileBytes(PayloadPath(L"stage\\") + entry.path, expected));
            ASSERT_TRUE(e2e::ReadFileBytes(installed, got));
            EXPECT_TRUE(expected == got);
        }
        std::string conf;
        ASSERT_TRUE(e2e::ReadFileBytes(folder + L"\\conf.json", conf));
        EXPECT_EQ("{\r\n\"lang\":\"zh-CN\"\r\n}", conf);
        ExpectNoProgramsTempFiles();
        EXPECT_FALSE(e2e::FolderExists(folder + L".staging"));
    }

    void ExpectRegistered(const std::wstring& folder) {
        struct Value { const wchar_t* name; std::wstring text; } values[] = {
            {L"UninstallString", folder + L"\\Tirvo_Desktop.exe --uninstall"},
            {L"DisplayIcon", folder + L"\\Tirvo_Browser.exe"},
            {L"DisplayName", L"Tirvo浏览器"},
            {L"DisplayVersion", L"1.5.1.1"},
            {L"Publisher", L"Tirvo Software Co., Ltd."},
            {L"URLInfoAbout", L"https://www.tirvo-browser.com/"},
        };
        for (const Value& v : values) {
            std::wstring got;
            EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kBrowserEntry, v.name, got)) << Utf8Of(v.name);
            EXPECT_EQ(Utf8Of(v.text), Utf8Of(got)) << Utf8Of(v.name);
        }
        std::wstring language;
        EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kProductKey, L"UILanguage", language));
        EXPECT_EQ("中文简体", Utf8Of(language));
    }

    void ExpectShortcuts(const std::wstring& folder, bool checkTarget = true) {
        std::wstring browser = folder + L"\\Tirvo_Browser.exe";
        ExpectLink(DesktopLink(), browser, folder, L"Tirvo浏览器", browser, checkTarget);
        ExpectLink(StartMenuFolder() + L"\\Tirvo浏览器.lnk", browser, folder, L"Tirvo浏览器", browser, checkTarget);
        ExpectLink(StartMenuFolder() + L"\\卸载Tirvo浏览器.lnk", folder + L"\\uninstall.exe", folder,
                   L"卸载Tirvo浏览器", browser, checkTarget);
    }

    // The browser's and its setup program's command lines.
    void ExpectProgramsStarted(const std::wstring& folder, const std::string& browserSwitches) {
        std::string browser = "\"" + Utf8Of(folder) + "\\Tirvo_Browser.exe\"";
        EXPECT_EQ(std::vector<std::string>{"\"" + Utf8Of(folder) + "\\setup.exe\" -install"},
                  LoggedLines(folder + L"\\setup.exe.log", 1));
        // The two starts may be logged in either order.
        std::vector<std::string> expected = {browser + browserSwitches, browser + " --make-default-browser"};
        std::vector<std::string> started = LoggedLines(folder + L"\\Tirvo_Browser.exe.log", 2);
        std::sort(expected.begin(), expected.end());
        std::sort(started.begin(), started.end());
        EXPECT_EQ(expected, started);
        AwaitProgramsBelow(folder);
    }

    // The names the statistics worker records in the product key.
    void ExpectProductKeyNames(const std::string& installSource, const std::string& publickKey) {
        std::wstring text;
        EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kProductKey, L"InstallSource", text));
        EXPECT_EQ(installSource, Utf8Of(text));
        EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kProductKey, L"PublickKey", text));
        EXPECT_EQ(publickKey, Utf8Of(text));
    }

    // The two statistics requests: the key for keyName, then the record.
    // Returns the record for the caller's own checks.
    Json::Value ExpectStatistics(const std::string& keyName, const std::string& fileName) {
        long long endTime = static_cast<long long>(std::time(nullptr));
        std::vector<e2e::ServiceRequest> keys = e2e::RequestsTo("POST", "/getpublickey");
        std::vector<e2e::ServiceRequest> posts = e2e::RequestsTo("POST", "/postdata");
        Json::Value record;
        EXPECT_EQ(1u, keys.size());
        EXPECT_EQ(1u, posts.size());
        if (keys.size() != 1 || posts.size() != 1) return record;
        EXPECT_LT(keys[0].seq, posts[0].seq);

        Json::Value keyRequest;
        EXPECT_TRUE(keys[0].BodyJson(keyRequest));
        EXPECT_EQ(3u, keyRequest.size());
        EXPECT_EQ(keyName, keyRequest["filename"].asString());
        EXPECT_EQ("1.5.1.1", keyRequest["version"].asString());
        long long keyTime = keyRequest["timestamp"].asInt64();
        EXPECT_TRUE(keyTime >= startTime_ && keyTime <= endTime) << keyTime;
        EXPECT_EQ(WriteJsonBody(keyRequest), keys[0].body);

        EXPECT_TRUE(posts[0].BodyJson(record));
        EXPECT_EQ(WriteJsonBody(record), posts[0].body);  // compact, sorted keys, final line feed
        EXPECT_EQ(fileName, record["filename"].asString());
        EXPECT_EQ(kServiceKey, record["key"].asString());
        EXPECT_EQ("Tirvo", record["product"].asString());
        EXPECT_EQ(1, record["type"].asInt());
        EXPECT_EQ("1.5.1.1", record["version"].asString());
        long long postTime = record["timestamp"].asInt64();
        EXPECT_TRUE(postTime >= startTime_ && postTime <= endTime) << postTime;
        std::string token = e2e::ExpectedRequestToken(fileName, kServiceKey);
        EXPECT_EQ(token, record["token"].asString());
        const Json::Value& params = record["params"];
        EXPECT_TRUE(params.isObject());
        for (const char* key : {"bios", "cpu", "disk", "geo", "netcard", "powerOnTime", "sysLangID", "timezone",
                                "win_ver"})
            EXPECT_TRUE(params.isMember(key)) << key;
        return record;
    }

    // A run that did not install: no entry, no product key, no shortcuts,
    // nothing started, no statistics record.
    void ExpectNothingRegistered() {
        EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
        EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kProductKey));
        EXPECT_FALSE(e2e::FileExists(DesktopLink()));
        EXPECT_FALSE(e2e::FolderExists(StartMenuFolder()));
        EXPECT_TRUE(e2e::RequestsTo("POST", "/postdata").empty());
        ExpectNoProgramsTempFiles();
    }

    // The seam installer (security_seam.cpp) gave folder the machine-wide
    // install's security, as its log says, and installed there.
    void ExpectSecuredAndInstalled(const std::wstring& log, const std::wstring& folder);

    long long startTime_ = 0;
    std::vector<std::wstring> extraFolders_;
};

TEST_F(InstallerE2E, FirstSilentInstall) {
    SetWindowsVersion(L"win7");
    ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));

    std::wstring folder = DefaultFolder();
    ExpectPayloadIn(folder);
    ExpectProgramsStarted(folder, "");
    ExpectRegistered(folder);
    ExpectShortcuts(folder);
    // Windows 7: the taskbar shortcut in the install folder, pinned by the shell.
    std::wstring browser = folder + L"\\Tirvo_Browser.exe";
    ExpectLink(folder + L"\\Tirvo浏览器.lnk", browser, folder, L"Tirvo浏览器", browser);
    EXPECT_FALSE(e2e::FileExists(folder + L"\\Tirvopin.exe.log"));
    EXPECT_FALSE(UninstallerCopyRan());  // nothing earlier to remove

    ExpectProductKeyNames("Tirvo_win", "Tirvo_win");
    Json::Value record = ExpectStatistics("Tirvo_win", "Tirvo_win");
    EXPECT_EQ(0, record["silence"].asInt());
    EXPECT_TRUE(record["silence"].isInt());
    EXPECT_FALSE(record.isMember("upgrade"));
    EXPECT_EQ(4, record["params"]["win_ver"].asInt());
}

// A slow statistics host (or one that drops packets) must not hold a scripted
// install: once the browser is started, the post gets a short grace and the
// process ends without it.
TEST_F(InstallerE2E, SilentInstallEndsSoonWhenTheKeyFetchHangs) {
    SetWindowsVersion(L"win7");
    ASSERT_TRUE(e2e::SetScenario(std::string(R"({"routes": {"POST /getpublickey":
        {"delay": 20, "json": {"code": "200", "publickey": "test-public-key"}}}})")));
    HANDLE installer = e2e::StartProgram(L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall");
    ASSERT_TRUE(installer);
    bool ended = WaitForSingleObject(installer, kInstallTimeoutMs) == WAIT_OBJECT_0;
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(installer, &created, &exited, &kernel, &user);
    EXPECT_TRUE(e2e::EndAndClose(installer));
    ASSERT_TRUE(ended);

    std::wstring folder = DefaultFolder();
    ExpectPayloadIn(folder);
    ExpectRegistered(folder);
    ExpectProgramsStarted(folder, "");
    // The browser stand-in's log is made when the first browser start runs.
    WIN32_FILE_ATTRIBUTE_DATA log{};
    ASSERT_TRUE(GetFileAttributesExW((folder + L"\\Tirvo_Browser.exe.log").c_str(), GetFileExInfoStandard, &log));
    auto ticks = [](const FILETIME& t) { return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    long long afterBrowserMs = (ticks(exited) - ticks(log.ftCreationTime)) / 10000;
    EXPECT_LT(afterBrowserMs, 7000) << "the installer ended " << afterBrowserMs << " ms after starting the browser";
    EXPECT_TRUE(e2e::RequestsTo("POST", "/postdata").empty());
}

// A user name in a script outside the ANSI code page (Thai on a Chinese
// system) puts the temporary folder, and the payload written there, out of
// reach of narrow paths.
TEST_F(InstallerE2E, TempFolderOutsideTheCodePageInstallsAllTheSame) {
    SetWindowsVersion(L"win7");
    std::wstring temp = MakeFolder(TempFolder() + L"ผู้ใช้ทดสอบ");
    {
        e2e::EnvironmentGuard tmp(L"TMP", temp);
        e2e::EnvironmentGuard tempVariable(L"TEMP", temp);
        ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
    }
    std::wstring folder = DefaultFolder();
    ExpectPayloadIn(folder);
    ExpectProgramsStarted(folder, "");
    ExpectRegistered(folder);
    ExpectNoProgramsTempFiles(temp);
}

TEST_F(InstallerE2E, SilentReinstallRemovesTheEarlierInstallFirst) {
    SetWindowsVersion(L"win7");
    std::wstring folder = DefaultFolder();
    StageEarlierInstall(folder);
    // An earlier installer of another name obtained the key.
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProductKey, L"InstallSource", L"Tirvo_old"));

    ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall -netSilent"));

    // The earlier uninstaller ran from a copy in the temporary folder.
    ExpectEarlierUninstallerRan("-uninstallDIR=\"" + Utf8Of(folder) + "\" -silent -cover");
    ExpectPayloadIn(folder);
    ExpectProgramsStarted(folder, "");
    ExpectRegistered(folder);
    ExpectShortcuts(folder);

    ExpectProductKeyNames("Tirvo_old", "Tirvo_win");
    Json::Value record = ExpectStatistics("Tirvo_old", "Tirvo_win");
    EXPECT_EQ(1, record["silence"].asInt());
}

// Whoever owns a folder above an install can rename it aside and put their
// own in its place: an install the entry names below a folder a standard
// user owns is no install of ours, and no road runs its uninstaller or
// removes it. The install goes into the default folder instead.
TEST_F(InstallerE2E, MachineWideRunNeitherRunsNorRemovesAnEarlierInstallBelowAUsersFolder) {
    const std::wstring parent = MakeFolder(L"C:\\users_parent");
    const std::wstring earlier = parent + L"\\" + kFolderName;
    const wchar_t* roads[] = {L"-silentInstall", L"-update"};
    for (const wchar_t* road : roads) {
        SCOPED_TRACE(Utf8Of(road));
        CleanMachine();
        RemoveTree(earlier);
        StageEarlierInstall(earlier);
        ASSERT_TRUE(e2e::OwnItemAsStandardUser(parent));
        const std::map<std::wstring, std::string> before = e2e::TreeSnapshot(earlier);

        ASSERT_NO_FATAL_FAILURE(InstallWith(road));
        AwaitProgramsBelow(DefaultFolder());
        EXPECT_FALSE(UninstallerCopyRan()) << "the uninstaller below the user's folder ran";
        EXPECT_TRUE(before == e2e::TreeSnapshot(earlier)) << "the install below the user's folder changed";
        ExpectPayloadIn(DefaultFolder());
    }
}

// A removal that could not finish marked what it left in the install folder
// for deletion when Windows next starts. An install into that folder takes
// those marks back, or that start would delete the new browser; the marks of
// others stay.
TEST_F(InstallerE2E, SilentReinstallTakesBackTheRestartDeletionsOfItsFolder) {
    SetWindowsVersion(L"win7");
    std::wstring folder = DefaultFolder();
    const std::wstring file = folder + L"\\" + PayloadManifest().back().path;
    const std::vector<std::wstring> others = {
        L"\\??\\" + folder + L".extra\\files", L"",
        L"\\??\\" + folder + L"\\old.txt", L"!\\??\\" + folder + L".earlier\\old.txt",
    };
    // The folder is still there, or was removed by hand since (the new one
    // is then the staging folder, renamed).
    for (bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "into the earlier install" : "into no folder");
        CleanMachine();
        if (earlier) {
            ASSERT_NO_FATAL_FAILURE(StageEarlierInstall(folder));
        }
        std::vector<std::wstring> marked = {L"\\??\\" + file, L"", L"\\??\\" + folder, L""};
        marked.insert(marked.begin() + 2, others.begin(), others.end());
        ASSERT_TRUE(e2e::SetRestartOperations(marked));

        ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
        std::vector<std::wstring> left = e2e::RestartOperations();
        ASSERT_TRUE(e2e::SetRestartOperations({}));
        ExpectPayloadIn(folder);
        EXPECT_EQ(others, left);
    }
}

// What a file held open keeps of an earlier run (a kept install beside the
// folder, a holding folder inside it) stops no later install or update: the
// next keeps into a fresh name, and holding folders are never kept.
TEST_F(InstallerE2E, SilentReinstallAndUpdateGoOnPastHeldLeftovers) {
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    struct Case { const char* what; std::wstring heldFile; } cases[] = {
        {"a file in the kept install", folder + L".earlier\\files\\updater.exe"},
        {"a file in a holding folder", folder + L"\\old1A.tmp\\updater.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        ASSERT_NO_FATAL_FAILURE(StageEarlierInstall(folder));
        ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, c.heldFile.substr(0, c.heldFile.rfind(L'\\')).c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(c.heldFile, "a program still running"));
        HANDLE held = CreateFileW(c.heldFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        for (const wchar_t* arguments : {L"-silentInstall", L"-updateDIR=\"C:\\x\" -lang=\"zh-CN\"", L"-silentInstall"}) {
            SCOPED_TRACE(Utf8Of(arguments));
            e2e::RunResult run = RunInstaller(arguments);
            ASSERT_TRUE(run.finished);
            EXPECT_EQ(0u, run.exitCode);
            ExpectPayloadIn(folder);
            ExpectRegistered(folder);
            AwaitProgramsBelow(folder);
        }
        EXPECT_TRUE(e2e::FileExists(c.heldFile));
        CloseHandle(held);
    }
}

// The key is asked for the recorded install source first, then for the
// installer's own name; without any key nothing is recorded or posted, and the
// install itself does not depend on it.
TEST_F(InstallerE2E, PublicKeyFallsBackToTheOwnNameAndIsNeverRequired) {
    SetWindowsVersion(L"win7");
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProductKey, L"InstallSource", L"Tirvo_old"));
    ASSERT_TRUE(e2e::SetScenario(std::string(R"({"routes": {"POST /getpublickey": [
        {"match_body": "Tirvo_old", "json": {"code": "500"}},
        {"json": {"code": "200", "publickey": "test-public-key"}}]}})")));
    ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
    std::vector<e2e::ServiceRequest> keys = e2e::RequestsTo("POST", "/getpublickey");
    ASSERT_EQ(2u, keys.size());
    Json::Value first, second;
    ASSERT_TRUE(keys[0].BodyJson(first) && keys[1].BodyJson(second));
    EXPECT_EQ("Tirvo_old", first["filename"].asString());
    EXPECT_EQ("Tirvo_win", second["filename"].asString());
    ExpectProductKeyNames("Tirvo_win", "Tirvo_win");
    std::vector<e2e::ServiceRequest> posts = e2e::RequestsTo("POST", "/postdata");
    ASSERT_EQ(1u, posts.size());
    Json::Value record;
    ASSERT_TRUE(posts[0].BodyJson(record));
    EXPECT_EQ("Tirvo_win", record["filename"].asString());
    EXPECT_EQ(e2e::ExpectedRequestToken("Tirvo_win", kServiceKey), record["token"].asString());
    AwaitProgramsBelow(DefaultFolder());

    CleanMachine();
    ASSERT_TRUE(e2e::ResetService());
    ASSERT_TRUE(e2e::SetScenario(std::string(R"({"routes": {"POST /getpublickey": {"json": {"code": "500"}}}})")));
    ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
    ExpectPayloadIn(DefaultFolder());
    ExpectRegistered(DefaultFolder());
    EXPECT_EQ(2u, e2e::RequestsTo("POST", "/getpublickey").size());  // the own name twice
    EXPECT_TRUE(e2e::RequestsTo("POST", "/postdata").empty());
    std::wstring text;
    EXPECT_FALSE(e2e::ReadRegString(HKEY_CURRENT_USER, kProductKey, L"InstallSource", text));
    EXPECT_FALSE(e2e::ReadRegString(HKEY_CURRENT_USER, kProductKey, L"PublickKey", text));
}

TEST_F(InstallerE2E, UpdateModeReportsProgressOverThePipe) {
    SetWindowsVersion(L"win7");
    // A folder whose name holds "-": found from the stored command all the same.
    std::wstring base = MakeFolder(L"C:\\jean-pierre");
    std::wstring folder = base + L"\\" + kFolderName;
    StageEarlierInstall(folder);

    PipeRecorder pipe;
    e2e::RunResult run = RunInstaller(L"-updateDIR=\"" + folder + L"\" -lang=zh-CN");
    std::vector<int> values = pipe.Stop();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(0u, run.exitCode);

    ExpectEarlierUninstallerRan("-uninstallDIR=\"" + Utf8Of(folder) + "\" -update");
    ExpectPayloadIn(folder);
    EXPECT_FALSE(e2e::FolderExists(DefaultFolder()));
    ExpectProgramsStarted(folder, " --restore-last-session --Tirvo-restore-disable-warining");
    ExpectRegistered(folder);

    // One value per archive entry: the second half of the updater's bar.
    size_t n = PayloadManifest().size();
    std::vector<int> expected;
    for (size_t i = 1; i <= n; ++i) expected.push_back(std::min<int>(int(i * 100 / n) / 2 + 50, 100));
    EXPECT_EQ(expected, values);

    Json::Value record = ExpectStatistics("Tirvo_win", "Tirvo_win");
    EXPECT_EQ(1, record["upgrade"].asInt());
    EXPECT_FALSE(record.isMember("silence"));
}

// Today's UTC date as the updater writes it when its window is closed: an
// updater that finds it ends once it has tidied up, asking for nothing.
std::wstring TodayUtc() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    wchar_t today[16];
    wsprintfW(today, L"%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
    return today;
}

// Whether Windows is to delete path when it next starts.
bool MarkedForRestart(const std::wstring& path) {
    std::vector<std::wstring> marked = e2e::RestartDeletions();
    return std::find(marked.begin(), marked.end(), path) != marked.end();
}

// The real road of an update: the updater runs from the install folder,
// starts the installer and waits for it. The installer must not end it, and
// its program file, still in use, is replaced all the same.
TEST_F(InstallerE2E, UpdateStartedFromTheInstallFolderKeepsTheUpdaterRunning) {
    SetWindowsVersion(L"win7");
    std::wstring folder = DefaultFolder();
    StageEarlierInstall(folder);
    std::wstring updater = folder + L"\\updater.exe";
    ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"installer_e2e_updater_launcher.exe").c_str(), updater.c_str(), FALSE));
    std::string launcherBytes;
    ASSERT_TRUE(e2e::ReadFileBytes(updater, launcherBytes));

    PipeRecorder pipe;
    e2e::RunResult run = RunInstaller(L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -updateDIR=\"" + folder +
                                          L"\" -lang=zh-CN",
                                      updater);
    std::vector<int> values = pipe.Stop();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(100u, run.exitCode);  // the launcher saw the installer end with 0; it was not ended itself

    ExpectPayloadIn(folder);  // updater.exe included: the new one
    ExpectProgramsStarted(folder, " --restore-last-session --Tirvo-restore-disable-warining");
    ExpectRegistered(folder);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(100, values.back());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // The old updater, still running, was held aside in a folder of its own
    // inside the install folder; nothing else stayed there.
    std::vector<std::wstring> holding;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\old*.tmp").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do holding.push_back(folder + L"\\" + data.cFileName);
        while (FindNextFileW(find, &data));
        FindClose(find);
    }
    ASSERT_EQ(1u, holding.size());
    std::string heldBytes;
    EXPECT_TRUE(e2e::ReadFileBytes(holding[0] + L"\\updater.exe", heldBytes));
    EXPECT_TRUE(heldBytes == launcherBytes);
    EXPECT_FALSE(e2e::FileExists(holding[0] + L"\\uninstall.exe"));
    std::string old;
    EXPECT_TRUE(e2e::ReadFileBytes(folder + L"\\old.txt", old));  // not the payload's: kept
    ExpectStatistics("Tirvo_win", "Tirvo_win");

    // Held then, it is marked to go when Windows next starts...
    EXPECT_TRUE(MarkedForRestart(holding[0] + L"\\updater.exe"));
    EXPECT_TRUE(MarkedForRestart(holding[0]));
    // ...and goes as soon as the next updater starts, its program having ended.
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProductKey, L"CancelTime", TodayUtc()));  // it ends at once
    // The earlier install the update kept aside held a link of the running
    // updater too: that goes with it.
    EXPECT_TRUE(MarkedForRestart(folder + L".earlier\\files\\updater.exe"));
    run = RunInstaller(L"-lang=\"zh-CN\" -installDIR=\"" + folder + L"\"", updater);
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(e2e::FolderExists(holding[0]));
    EXPECT_FALSE(e2e::FolderExists(folder + L".earlier"));
    EXPECT_TRUE(e2e::FileExists(folder + L"\\updater.exe"));
    // What went took its restart marks with it.
    for (const std::wstring& marked : e2e::RestartDeletions())
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(marked.c_str())) << Utf8Of(marked);
}

// What an update could not delete is marked for the next restart once: the
// next update that meets the same leftover adds no second mark. Marks are
// taken back only in a folder the product names, never another program's.
TEST_F(InstallerE2E, UpdateLeftoversAreMarkedForRestartOnceAndOnlyTheBrowsersTakenBack) {
    e2e::ScratchFolder scratch(L"marked_once");
    const std::wstring leftover = scratch / L"old2B.tmp";
    ASSERT_TRUE(CreateDirectoryW(leftover.c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteFileBytes(leftover + L"\\updater.exe", "running"));
    ASSERT_TRUE(e2e::SetRestartOperations({L"\\??\\C:\\other\\stale.tmp", L""}));
    for (int update = 0; update < 2; ++update) ASSERT_TRUE(MarkTreeForDeletionAtRestart(leftover.c_str()));
    const std::vector<std::wstring> expected = {L"C:\\other\\stale.tmp", leftover + L"\\updater.exe", leftover};
    EXPECT_EQ(expected, e2e::RestartDeletions());

    EXPECT_TRUE(ForgetRestartDeletionsIn(scratch.path().c_str()));
    EXPECT_TRUE(ForgetRestartDeletionsIn(L"C:\\other"));
    EXPECT_EQ(expected, e2e::RestartDeletions());
    ASSERT_TRUE(e2e::SetRestartOperations({L"\\??\\C:\\other\\Tirvo浏览器\\x.pak", L""}));
    EXPECT_TRUE(ForgetRestartDeletionsIn(L"C:/other/tirvo浏览器/"));
    EXPECT_TRUE(e2e::RestartDeletions().empty());
    e2e::SetRestartOperations({});
}

TEST_F(InstallerE2E, UpdateWithoutAnEarlierInstallIsAnOrdinaryInstall) {
    SetWindowsVersion(L"win7");
    PipeRecorder pipe;
    e2e::RunResult run = RunInstaller(L"-updateDIR=\"C:\\nowhere\" -silentInstall");
    EXPECT_TRUE(pipe.Stop().empty());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(0u, run.exitCode);
    ExpectPayloadIn(DefaultFolder());
    ExpectProgramsStarted(DefaultFolder(), "");
    Json::Value record = ExpectStatistics("Tirvo_win", "Tirvo_win");
    EXPECT_FALSE(record.isMember("upgrade"));
}

TEST_F(InstallerE2E, EarlierDesktopHelperIsRemovedSilently) {
    SetWindowsVersion(L"win7");
    std::wstring helperFolder;
    ASSERT_NO_FATAL_FAILURE(StageEarlierDesktopHelper(helperFolder));

    ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
    ExpectEarlierUninstallerRan(Utf8Of(helperFolder) + " -silent");
    ExpectPayloadIn(DefaultFolder());
    ExpectProgramsStarted(DefaultFolder(), "");
    ExpectRegistered(DefaultFolder());
}

TEST_F(InstallerE2E, UpdateOfAVanishedFolderInstallsIntoTheDefaultFolder) {
    SetWindowsVersion(L"win7");
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString",
                                    L"C:\\gone\\Tirvo浏览器\\Tirvo_Desktop.exe --uninstall"));
    ASSERT_NO_FATAL_FAILURE(InstallWith(L"-updateDIR=\"C:\\gone\\Tirvo浏览器\""));
    ExpectPayloadIn(DefaultFolder());
    ExpectProgramsStarted(DefaultFolder(), " --restore-last-session --Tirvo-restore-disable-warining");
    ExpectRegistered(DefaultFolder());
    EXPECT_FALSE(UninstallerCopyRan());  // nothing there to remove
    Json::Value record = ExpectStatistics("Tirvo_win", "Tirvo_win");
    EXPECT_EQ(1, record["upgrade"].asInt());
}

// A network installer's value: the browser goes into its own folder in the
// folder named when that folder exists (made there when new); a value that
// names no existing folder keeps the default folder; a value that names a
// file, or no folder at all, installs nothing and says so with exit code 1.
TEST_F(InstallerE2E, NetInstallFolderIsTheValueFollowedByTheFolderName) {
    SetWindowsVersion(L"win7");
    const std::wstring base = MakeFolder(L"C:\\网络安装ทดสอบ");  // Thai is outside code page 936
    const std::wstring ours = base + L"\\" + kFolderName;
    const std::wstring empty = MakeFolder(L"C:\\inst1");
    const std::wstring withEmptyFolder = MakeFolder(L"C:\\inst2");
    const std::wstring file = MakeFolder(L"C:\\inst3") + L"\\a file";
    ASSERT_TRUE(e2e::WriteFileBytes(file, "the user's"));
    // What relative values would name (below the installer's current folder,
    // the temporary folder): there, so that a reading of them would be seen.
    const std::wstring relative = MakeFolder(TempFolder() + L"sub");
    const std::wstring driveRelative = MakeFolder(TempFolder() + L"rel");
    const std::wstring tooLong = L"C:\\" + std::wstring(250, L'x');
    struct Case {
        const char* what;
        std::wstring arguments;
        std::wstring folder;  // where it installs; empty: nowhere
    } cases[] = {
        {"an install of ours in it", L"-netInstallDIR=\"" + base + L"\\\"", ours},
        {"an existing empty folder", L"-netInstallDIR=\"" + empty + L"\"", empty + L"\\" + kFolderName},
        {"an empty browser's folder in it", L"-netInstallDIR=\"" + withEmptyFolder + L"\"",
         withEmptyFolder + L"\\" + kFolderName},
        {"no such folder: the default", L"-netInstallDIR=\"C:\\no-such\\place\"", DefaultFolder()},
        {"a file", L"-netInstallDIR=\"" + file + L"\"", L""},
        {"too long with the folder's name", L"-netInstallDIR=\"" + tooLong + L"\"", L""},
        {"relative", L"-netInstallDIR=\"sub\\\"", L""},
        {"drive-relative", L"-netInstallDIR=\"C:rel\"", L""},
        {"empty", L"-netInstallDIR=\"\"", L""},
        {"no value", L"-netInstallDIR", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        ASSERT_TRUE(e2e::ResetService());
        RemoveTree(empty + L"\\" + kFolderName);
        ASSERT_TRUE(CreateDirectoryW((withEmptyFolder + L"\\" + kFolderName).c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
        const bool earlier = c.folder == ours;
        if (earlier) StageEarlierInstall(ours);

        e2e::RunResult run = RunInstaller(L"-silentInstall " + c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(c.folder.empty() ? 1u : 0u, run.exitCode);
        if (c.folder.empty()) {
            ExpectNothingRegistered();
            EXPECT_FALSE(e2e::FolderExists(DefaultFolder()));
        } else {
            if (earlier) ExpectEarlierUninstallerRan("-uninstallDIR=\"" + Utf8Of(ours) + "\" -silent -cover -netInstall");
            ExpectPayloadIn(c.folder);
            ExpectRegistered(c.folder);
            ExpectProgramsStarted(c.folder, "");
            ExpectShortcuts(c.folder, false);
            if (c.folder != DefaultFolder()) {
                EXPECT_FALSE(e2e::FolderExists(DefaultFolder()));
            }
        }
        EXPECT_FALSE(e2e::FolderExists(L"C:\\no-such"));
        EXPECT_TRUE(e2e::TreeSnapshot(relative).empty());
        EXPECT_TRUE(e2e::TreeSnapshot(driveRelative).empty());
        std::string bytes;
        EXPECT_TRUE(e2e::ReadFileBytes(file, bytes) && bytes == "the user's");
        EXPECT_FALSE(e2e::FolderExists(file + L"\\" + kFolderName));
    }
}

// However the value spells its folder, the install is one folder in one
// spelling: its entry, the marks it takes back and its removal all see the
// same one. Here a removal that could not finish left restart marks on the
// folder: the install takes them back, whatever the spelling.
TEST_F(InstallerE2E, NetInstallFolderSpellingsAreOneFolder) {
    SetWindowsVersion(L"win7");
    const std::wstring base = ShellFolder(CSIDL_COMMON_APPDATA);
    const std::wstring folder = DefaultFolder();
    std::wstring slashes = base + L"/";
    std::replace(slashes.begin(), slashes.end(), L'\\', L'/');
    struct Case { const char* what; std::wstring value; std::wstring removal; } cases[] = {
        {"forward slashes", slashes, slashes + kFolderName},
        {"the long-path prefix", L"\\\\?\\" + base + L"\\", L"\\\\?\\" + folder},
        {"doubled separators", base.substr(0, 3) + L"\\" + base.substr(3) + L"\\\\", folder + L"\\\\"},
        {"blanks around it", L"  " + base + L"\\ ", L" " + folder + L"  "},
        {"no trailing separator", base, folder},
    };
    const std::vector<std::wstring> others = {L"\\??\\" + base + L"\\stale.tmp", L""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        ASSERT_TRUE(e2e::ResetService());
        std::vector<std::wstring> marks = {L"\\??\\" + folder + L"\\Tirvo_Browser.exe", L"", L"\\??\\" + folder, L""};
        marks.insert(marks.end(), others.begin(), others.end());
        ASSERT_TRUE(e2e::SetRestartOperations(marks));

        ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall -netInstallDIR=\"" + c.value + L"\""));
        ExpectPayloadIn(folder);
        ExpectRegistered(folder);
        EXPECT_EQ(others, e2e::RestartOperations());
        AwaitProgramsBelow(folder);

        // Removed in another spelling of it, with a program of the folder
        // running: the program is ended and nothing is left.
        std::wstring eventName = L"TirvoSpelling" + std::to_wstring(GetCurrentProcessId());
        HANDLE keepRunning = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
        ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"waiting_program.exe").c_str(), (folder + L"\\updater.exe").c_str(),
                              FALSE));
        HANDLE updater = e2e::StartProgram(L"\"" + folder + L"\\updater.exe\" " + eventName);
        ASSERT_NE(nullptr, updater);
        ASSERT_TRUE(CopyFileW((folder + L"\\uninstall.exe").c_str(), (TempFolder() + L"uninstall.exe").c_str(), FALSE));
        e2e::RunResult run =
            RunInstaller(L"-uninstallDIR=\"" + c.removal + L"\" -silent", TempFolder() + L"uninstall.exe");
        ASSERT_TRUE(run.finished);
        e2e::RunResult ended = e2e::WaitAndClose(updater, 10000);
        SetEvent(keepRunning);
        CloseHandle(keepRunning);
        EXPECT_TRUE(ended.finished);
        EXPECT_EQ(0u, ended.exitCode) << "the folder's program ended by itself: it was not ended";
        EXPECT_FALSE(e2e::FolderExists(folder));
        EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
        EXPECT_TRUE(e2e::ProcessesBelow(folder).empty());
    }
    e2e::SetRestartOperations({});
}

// The value is read as the folder Windows opens for it: steps taken, each
// part's trailing dots and blanks dropped, letters as the folder has them on
// the disk (in any script). The entry names that folder, the restart marks a
// removal left on it (in any spelling) are taken back, and a removal through
// the entry takes everything. A drive-relative value names no folder: nothing
// goes below the installer's current folder.
TEST_F(InstallerE2E, NetInstallFolderIsTheFolderWindowsOpens) {
    SetWindowsVersion(L"win7");
    const std::wstring relative = TempFolder() + L"spell_rel\\" + kFolderName;
    struct Case {
        const char* what;
        std::wstring base;     // made before the install, with the browser's folder in it
        std::wstring value;    // -netInstallDIR
        std::wstring folder;   // where it installs, as the entry must name it
        std::wstring marked;   // the folder as the restart marks spell it
    } cases[] = {
        {"a \"..\" step", L"C:\\spell_up", L"C:\\spell_up\\x\\..", L"C:\\spell_up\\Tirvo浏览器",
         L"C:\\spell_up\\Tirvo浏览器"},
        {"a \".\" step", L"C:\\spell_dot", L"C:\\spell_dot\\.\\", L"C:\\spell_dot\\Tirvo浏览器",
         L"C:\\spell_dot\\Tirvo浏览器"},
        {"a trailing dot", L"C:\\spell_trail", L"C:\\spell_trail\\Tirvo浏览器.", L"C:\\spell_trail\\Tirvo浏览器",
         L"C:\\spell_trail\\Tirvo浏览器"},
        {"a trailing blank", L"C:\\spell_blank", L"C:\\spell_blank \\", L"C:\\spell_blank\\Tirvo浏览器",
         L"C:\\spell_blank\\Tirvo浏览器"},
        {"another letter case in a non-ASCII parent", L"C:\\Ärger", L"C:\\ärger", L"C:\\Ärger\\Tirvo浏览器",
         L"C:\\Ärger\\Tirvo浏览器"},
        {"mixed ASCII case", L"C:\\Mixed", L"c:\\mIXED\\tirvo浏览器", L"C:\\Mixed\\Tirvo浏览器",
         L"C:\\MIXED\\TIRVO浏览器"},
        // Refused; where -netInstallDIR then installs is the value rules' matter.
        {"drive-relative", TempFolder() + L"spell_rel", L"C:spell_rel", L"", relative},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        ASSERT_TRUE(e2e::ResetService());
        const std::wstring made = MakeFolder(c.base) + L"\\" + kFolderName;
        ASSERT_TRUE(CreateDirectoryW(made.c_str(), nullptr));
        const std::vector<std::wstring> others = {L"\\??\\" + c.base + L"\\stale.tmp", L""};
        std::vector<std::wstring> marks = {L"\\??\\" + c.marked + L"\\Tirvo_Browser.exe", L"", L"\\??\\" + c.marked,
                                           L""};
        marks.insert(marks.end(), others.begin(), others.end());
        ASSERT_TRUE(e2e::SetRestartOperations(marks));

        e2e::RunResult run = RunInstaller(L"-silentInstall -netInstallDIR=\"" + c.value + L"\"");
        ASSERT_TRUE(run.finished);
        AwaitProgramsBelow(made);
        EXPECT_TRUE(e2e::TreeSnapshot(relative).empty()) << "installed below the current folder";
        std::wstring folder = c.folder;
        if (folder.empty()) {
            EXPECT_EQ(marks, e2e::RestartOperations()) << "marks of a folder not installed into were taken back";
            if (run.exitCode != 0) {
                ExpectNothingRegistered();
                continue;
            }
            folder = DefaultFolder();
        } else {
            EXPECT_EQ(0u, run.exitCode);
            EXPECT_EQ(others, e2e::RestartOperations());
        }
        ExpectPayloadIn(folder);
        ExpectRegistered(folder);
        AwaitProgramsBelow(folder);

        // Removed through the entry: its desktop helper hands its own folder,
        // the one the entry names, to the uninstaller's copy.
        std::wstring command;
        ASSERT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString", command));
        const std::wstring helper = L"\\Tirvo_Desktop.exe --uninstall";
        ASSERT_GT(command.size(), helper.size());
        ASSERT_EQ(helper, command.substr(command.size() - helper.size()));
        const std::wstring entryFolder = command.substr(0, command.size() - helper.size());
        ASSERT_TRUE(CopyFileW((folder + L"\\uninstall.exe").c_str(), (TempFolder() + L"uninstall.exe").c_str(), FALSE));
        e2e::RunResult removal =
            RunInstaller(L"-uninstallDIR=\"" + entryFolder + L"\" -silent", TempFolder() + L"uninstall.exe");
        ASSERT_TRUE(removal.finished);
        EXPECT_FALSE(e2e::FolderExists(folder));
        EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
        EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kProductKey));
        EXPECT_EQ(c.folder.empty() ? marks : others, e2e::RestartOperations());
    }
    e2e::SetRestartOperations({});
}

// A folder that holds anything but an install of ours is the user's: no
// road installs into it, and nothing in it changes (an install would put its
// files over theirs and its removal delete the whole folder). Where the road
// names that folder alone the install ends with exit code 1; an update whose
// entry names it installs as for a vanished folder, into the default one.
TEST_F(InstallerE2E, SilentInstallNeverGoesIntoAFolderOfTheUsers) {
    SetWindowsVersion(L"win7");
    const std::wstring documents = L"C:\\users\\Public\\Documents";
    const std::wstring usersFolder = documents + L"\\" + kFolderName;
    using Files = std::map<std::wstring, std::string>;
    const Files usersFiles = {{L"notes.txt", "my notes"},
                              {L"version.txt", "my version"},
                              {L"resources\\default_page.html", "<p>mine</p>"},
                              {L"resources\\mine.txt", "mine"},
                              {L"photos\\a.jpg", "a photo"}};
    // One of our programs' names is no install of ours: the removal through
    // the entry would delete the documents beside it.
    const Files ownUninstaller = {{L"uninstall.exe", "MZ the user's own uninstaller"},
                                  {L"thesis.docx", "my thesis"},
                                  {L"photos\\a.jpg", "a photo"}};
    struct Case {
        const char* what;
        std::wstring folder;  // the user's
        Files files;
        std::wstring arguments;
        bool entry;              // the uninstall entry names the folder
        std::wstring installed;  // where it installs; empty: nowhere
    } cases[] = {
        {"a network installer's folder", usersFolder, usersFiles,
         L"-silentInstall -netInstallDIR=\"" + documents + L"\"", false, L""},
        {"the default folder", DefaultFolder(), usersFiles, L"-silentInstall", false, L""},
        {"an update's folder", usersFolder, usersFiles, L"-updateDIR=\"" + usersFolder + L"\"", true, DefaultFolder()},
        {"a network installer's folder with the user's own uninstall.exe", L"C:\\apps\\" + std::wstring(kFolderName),
         ownUninstaller, L"-silentInstall -netInstallDIR=\"C:\\apps\"", false, L""},
    };
    MakeFolder(L"C:\\apps");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        ASSERT_TRUE(e2e::ResetService());
        MakeFolder(c.folder);
        for (const auto& file : c.files) {
            const size_t slash = file.first.rfind(L'\\');
            if (slash != std::wstring::npos)
                SHCreateDirectoryExW(nullptr, (c.folder + L"\\" + file.first.substr(0, slash)).c_str(), nullptr);
            ASSERT_TRUE(e2e::WriteFileBytes(c.folder + L"\\" + file.first, file.second));
        }
        if (c.entry) {
            ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString",
                                            c.folder + L"\\Tirvo_Desktop.exe --uninstall"));
        }
        const std::map<std::wstring, std::string> before = e2e::TreeSnapshot(c.folder);

        e2e::RunResult run = RunInstaller(c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(c.installed.empty() ? 1u : 0u, run.exitCode);
        EXPECT_TRUE(before == e2e::TreeSnapshot(c.folder)) << "the user's folder changed";
        EXPECT_FALSE(UninstallerCopyRan()) << "an uninstaller ran on it";
        if (c.installed.empty()) {
            ExpectNothingRegistered();
        } else {
            ExpectPayloadIn(c.installed);
            ExpectRegistered(c.installed);
            AwaitProgramsBelow(c.installed);
        }
        RemoveTree(c.folder);
    }
}

TEST_F(InstallerE2E, TaskbarHandlingFollowsTheWindowsVersion) {
    struct Case { const wchar_t* version; int code; bool shortcut; bool pinHelper; } cases[] = {
        {L"winxp", 1, false, false}, {L"win2003", 2, false, false}, {L"vista", 3, false, false},
        {L"win8", 5, true, false},   {L"win81", 6, true, false},    {L"win10", 7, true, true},
        {L"win2k", 8, false, false},  // a version of no known code: unpinned only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8Of(c.version));
        CleanMachine();
        ASSERT_TRUE(e2e::ResetService());
        SetWindowsVersion(c.version);
        e2e::RunResult run = RunInstaller(L"-silentInstall");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        std::wstring folder = DefaultFolder();
        ExpectProgramsStarted(folder, "");
        EXPECT_EQ(c.shortcut, e2e::FileExists(folder + L"\\Tirvo浏览器.lnk"));
        if (c.pinHelper) {
            EXPECT_EQ(std::vector<std::string>{"\"" + Utf8Of(folder) + "\\Tirvopin.exe\" " + Utf8Of(folder) +
                                               "\\Tirvo浏览器.lnk x:9821"},
                      LoggedLines(folder + L"\\Tirvopin.exe.log", 1));
        } else {
            EXPECT_FALSE(e2e::FileExists(folder + L"\\Tirvopin.exe.log"));
        }
        std::vector<e2e::ServiceRequest> posts = e2e::RequestsTo("POST", "/postdata");
        ASSERT_EQ(1u, posts.size());
        Json::Value record;
        ASSERT_TRUE(posts[0].BodyJson(record));
        EXPECT_EQ(c.code, record["params"]["win_ver"].asInt());
        AwaitProgramsBelow(folder);
    }
}

// ---- installs that cannot complete ----

// A copy of the installer, in a folder of its own and of the same file name,
// whose browser archive resource is replaced by bytes, or left out when bytes
// is null (every resource is dropped and the skin archive put back).
std::wstring InstallerWithPayload(const std::wstring& folder, const std::string* bytes) {
    std::wstring original = e2e::ProgramPath(L"Tirvo_win.exe");
    std::wstring copy = folder + L"\\Tirvo_win.exe";
    if (!CopyFileW(original.c_str(), copy.c_str(), FALSE)) return L"";
    std::string skin;
    HMODULE module = LoadLibraryExW(original.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return L"";
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(103), L"zip");
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    if (loaded) skin.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
    FreeLibrary(module);
    if (skin.empty()) return L"";

    HANDLE update = BeginUpdateResourceW(copy.c_str(), bytes == nullptr);
    if (!update) return L"";
    const WORD neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    BOOL ok = bytes ? UpdateResourceW(update, L"ZIP", MAKEINTRESOURCEW(107), neutral,
                                      const_cast<char*>(bytes->data()), DWORD(bytes->size()))
                    : UpdateResourceW(update, L"ZIP", MAKEINTRESOURCEW(103), neutral, &skin[0], DWORD(skin.size()));
    if (!EndUpdateResourceW(update, !ok)) return L"";
    return ok ? copy : L"";
}

TEST_F(InstallerE2E, DamagedOrMissingPayloadInstallsNothing) {
    std::string payload;
    ASSERT_TRUE(e2e::ReadFileBytes(PayloadPath(L"payload.7z"), payload));
    std::string damaged = payload;
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 256; ++i) damaged[i] = char(damaged[i] ^ 0x5A);

    struct Case { const char* name; const std::string* bytes; } cases[] = {
        {"damaged", &damaged}, {"missing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CleanMachine();
        ASSERT_TRUE(e2e::ResetService());
        std::wstring scratch = MakeFolder(TempFolder() + L"tirvo_payload_" + e2e::Utf16Of(c.name));
        std::wstring installer = InstallerWithPayload(scratch, c.bytes);
        ASSERT_FALSE(installer.empty());
        {
            HMODULE module = LoadLibraryExW(installer.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            ASSERT_NE(nullptr, module);
            EXPECT_EQ(c.bytes != nullptr, FindResourceW(module, MAKEINTRESOURCEW(107), L"zip") != nullptr);
            FreeLibrary(module);
        }
        e2e::RunResult run = RunInstaller(L"-silentInstall", installer);
        ASSERT_TRUE(run.finished);
        EXPECT_NE(0u, run.exitCode);
        EXPECT_FALSE(e2e::FolderExists(DefaultFolder()));  // nothing was unpacked, no folder was left
        ExpectNothingRegistered();
    }
}

// A reinstall whose payload cannot be put in place whole finds that out
// before it removes anything: the earlier browser stays byte for byte as it
// was, and nothing of the new one is left anywhere.
TEST_F(InstallerE2E, DamagedOrRefusedPayloadLeavesTheEarlierInstallByteForByte) {
    std::string payload;
    ASSERT_TRUE(e2e::ReadFileBytes(PayloadPath(L"payload.7z"), payload));
    for (size_t i = payload.size() / 2; i < payload.size() / 2 + 256; ++i) payload[i] = char(payload[i] ^ 0x5A);
    struct Case { const char* name; const wchar_t* file; } cases[] = {
        {"damaged in the middle", nullptr},
        {"a name Windows refuses", L"bad_name.7z"},
        {"a file and a folder of one name", L"same_name.7z"},
        {"cut short in its last files", L"cut_last.7z"},
        {"entries without names", L"unnamed.7z"},
        {"no programs, one data file", L"one_file.7z"},
        {"no entries", L"empty.7z"},
    };
    std::wstring folder = DefaultFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CleanMachine();
        ASSERT_TRUE(e2e::ResetService());
        std::string bytes = payload;
        if (c.file) {
            ASSERT_TRUE(e2e::ReadFileBytes(e2e::BuildDir() + L"\\installer\\tests\\e2e\\payloads\\" + c.file, bytes));
        }
        std::wstring scratch = MakeFolder(TempFolder() + L"tirvo_payload_" + std::to_wstring(&c - cases));
        std::wstring installer = InstallerWithPayload(scratch, &bytes);
        ASSERT_FALSE(installer.empty());
        StageEarlierInstall(folder);
        ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\Tirvo_Browser.exe", "the earlier browser"));
        CreateDirectoryW((folder + L"\\locales").c_str(), nullptr);
        ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\locales\\zh-CN.pak", "the earlier language pack"));
        std::map<std::wstring, std::string> before = e2e::TreeSnapshot(folder);

        e2e::RunResult run = RunInstaller(L"-silentInstall", installer);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(1u, run.exitCode);  // refused, not crashed

        EXPECT_FALSE(UninstallerCopyRan());  // the earlier uninstaller never ran
        EXPECT_EQ(before, e2e::TreeSnapshot(folder));
        EXPECT_FALSE(e2e::FolderExists(folder + L".staging"));
        std::wstring command;
        EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString", command));
        EXPECT_EQ(Utf8Of(folder) + "\\Tirvo_Desktop.exe --uninstall", Utf8Of(command));
        EXPECT_TRUE(e2e::RequestsTo("POST", "/postdata").empty());
        EXPECT_FALSE(e2e::FileExists(DesktopLink()));
        ExpectNoProgramsTempFiles();
    }
}

TEST_F(InstallerE2E, UnwritableInstallFolderInstallsNothing) {
    // A file where the folder should be: it cannot be created.
    ASSERT_TRUE(e2e::WriteFileBytes(DefaultFolder(), "not a folder"));
    e2e::RunResult run = RunInstaller(L"-silentInstall");
    ASSERT_TRUE(run.finished);
    EXPECT_NE(0u, run.exitCode);
    ExpectNothingRegistered();
    RemoveTree(DefaultFolder());

    // A folder holding a file that cannot be replaced: the extraction stops,
    // takes back what it wrote and leaves what was there before.
    std::wstring folder = DefaultFolder();
    CreateDirectoryW(folder.c_str(), nullptr);
    HANDLE held = CreateFileW((folder + L"\\version.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    run = RunInstaller(L"-silentInstall");
    CloseHandle(held);
    ASSERT_TRUE(run.finished);
    EXPECT_NE(0u, run.exitCode);
    ExpectNothingRegistered();
    std::vector<std::wstring> left;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    do {
        if (wcscmp(data.cFileName, L".") && wcscmp(data.cFileName, L"..")) left.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_EQ(std::vector<std::wstring>{L"version.txt"}, left);
}

// ---- a machine-wide install folder's security ----

// The installer built with the seam of its folder security
// (security_seam.cpp): Wine keeps none to read back.
std::wstring SeamInstaller() { return e2e::ProgramPath(L"Tirvo_win_security_seam.exe"); }

// The folders the seam installer secured ("secured") or made ("made"), each
// with what it gave them.
std::map<std::wstring, std::string> SeamFolders(const std::wstring& log, const std::string& kind) {
    std::map<std::wstring, std::string> folders;
    std::string bytes;
    e2e::ReadFileBytes(log, bytes);
    for (size_t start = 0, end; start < bytes.size(); start = end + 2) {
        end = bytes.find("\r\n", start);
        if (end == std::string::npos) break;
        std::string line = bytes.substr(start, end - start);
        size_t tab1 = line.find('\t'), tab2 = line.rfind('\t');
        if (tab1 == std::string::npos || tab1 == tab2 || line.compare(0, tab1, kind) != 0) continue;
        folders[e2e::Utf16Of(line.substr(tab1 + 1, tab2 - tab1 - 1))] = line.substr(tab2 + 1);
    }
    return folders;
}

// The place of the seam's first line of this kind for folder among its
// lines; -1 when there is none.
int SeamLineIndex(const std::wstring& log, const char* kind, const std::wstring& folder) {
    std::string bytes;
    e2e::ReadFileBytes(log, bytes);
    const std::string start = std::string(kind) + "\t" + Utf8Of(folder) + "\t";
    std::vector<std::string> lines = Lines(bytes);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].compare(0, start.size(), start) == 0) return int(i);
    return -1;
}

// Every registry key the seam installer made or made again took the security
// of its place: none of its own (a null access list would let any user
// rewrite the uninstall entry, and with it what its removal runs as an
// administrator). The leftovers' proof key alone gets its own, never a null
// list. Each key of wanted (under HKEY_CURRENT_USER) was made.
void ExpectKeysTakeTheirPlacesSecurity(const std::wstring& log, const std::vector<std::wstring>& wanted) {
    std::string bytes;
    e2e::ReadFileBytes(log, bytes);
    std::vector<std::wstring> made;
    for (std::string line : Lines(bytes)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t tab1 = line.find('\t'), tab2 = line.rfind('\t');
        if (tab1 == std::string::npos || tab1 == tab2 || line.compare(0, tab1, "key") != 0) continue;
        const std::wstring key = e2e::Utf16Of(line.substr(tab1 + 1, tab2 - tab1 - 1));
        const std::string descriptor = line.substr(tab2 + 1);
        made.push_back(key);
        // A null list reads "D:" or "D:NO_ACCESS_CONTROL"; the proof key's has entries.
        if (key.find(e2e::kLeftoverProofKey) == std::wstring::npos)
            EXPECT_EQ("-", descriptor) << Utf8Of(key);
        else
            EXPECT_NE(std::string::npos, descriptor.find("D:P(")) << Utf8Of(key) << " " << descriptor;
    }
    for (const std::wstring& key : wanted)
        EXPECT_NE(made.end(), std::find(made.begin(), made.end(), L"HKEY_CURRENT_USER\\" + key))
            << "not made through the seam: " << Utf8Of(key);
}

void InstallerE2E::ExpectSecuredAndInstalled(const std::wstring& log, const std::wstring& folder) {
    std::map<std::wstring, std::string> secured = SeamFolders(log, "secured");
    ASSERT_TRUE(secured.count(folder)) << "not secured: " << Utf8Of(folder);
    EXPECT_EQ(MachineWideSecurityText(), secured[folder]);
    ExpectPayloadIn(folder);
    ExpectRegistered(folder);
}

TEST_F(InstallerE2E, MachineWideFolderGetsItsSecurityOnEveryRoad) {
    SetWindowsVersion(L"win7");
    const std::wstring log = TempFolder() + L"tirvo_security_seam.log";
    e2e::EnvironmentGuard logged(L"TIRVO_SECURITY_SEAM_LOG", log);
    const std::wstring netFolder = L"C:\\seam_net";
    struct Road {
        const char* name;
        enum { kNothing, kEmptyFolder, kEarlierInstall, kNetFolder } before;
        std::wstring arguments;
        std::wstring folder;
    } roads[] = {
        {"a first install: the folder is made", Road::kNothing, L"-silentInstall", DefaultFolder()},
        // A standard user may make it in ProgramData, and would own it.
        {"an empty folder someone made beforehand", Road::kEmptyFolder, L"-silentInstall", DefaultFolder()},
        // It inherited ProgramData's right of every user to create files.
        {"an earlier version's folder", Road::kEarlierInstall, L"-silentInstall", DefaultFolder()},
        {"an update of the earlier install", Road::kEarlierInstall,
         L"-updateDIR=\"" + DefaultFolder() + L"\" -lang=zh-CN", DefaultFolder()},
        {"a network installer's folder", Road::kNetFolder, L"-silentInstall -netInstallDIR=\"" + netFolder + L"\"",
         netFolder + L"\\" + kFolderName},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        CleanMachine();
        RemoveTree(netFolder);
        unsigned long long emptyFolder = 0;
        if (road.before == Road::kEmptyFolder) {
            ASSERT_TRUE(CreateDirectoryW(DefaultFolder().c_str(), nullptr));
            emptyFolder = e2e::FileIdentity(DefaultFolder());
            ASSERT_NE(0u, emptyFolder);
        }
        if (road.before == Road::kEarlierInstall) {
            ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
            AwaitProgramsBelow(DefaultFolder());
        }
        if (road.before == Road::kNetFolder) MakeFolder(netFolder);
        DeleteFileW(log.c_str());

        PipeRecorder pipe;
        e2e::RunResult run = RunInstaller(road.arguments, SeamInstaller());
        pipe.Stop();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        AwaitProgramsBelow(road.folder);
        ExpectSecuredAndInstalled(log, road.folder);
        ExpectKeysTakeTheirPlacesSecurity(log, {kProductKey, kBrowserEntry});
        // Fault: a file made and deleted in the folder while a user could
        // still change it, before it was secured.
        const int secured = SeamLineIndex(log, "secured", road.folder);
        EXPECT_GT(SeamLineIndex(log, "probed", road.folder), secured) << "the folder was written before its securing";
        // The empty folder went and the staging folder took its name in one
        // rename: the folder is the installer's own, and an install ended
        // from outside would have left all of the browser or none.
        if (emptyFolder) {
            EXPECT_NE(emptyFolder, e2e::FileIdentity(road.folder));
        }
    }
}

// A machine-wide install runs the earlier uninstaller's copy from a folder it
// made with the install folder's security: in the system's temporary folder
// any user could otherwise put a DLL beside the copy.
TEST_F(InstallerE2E, MachineWideUninstallerCopyRunsFromAFolderOnlyAdministratorsCanAddTo) {
    SetWindowsVersion(L"win7");
    const std::wstring log = TempFolder() + L"tirvo_security_seam.log";
    e2e::EnvironmentGuard logged(L"TIRVO_SECURITY_SEAM_LOG", log);
    const std::wstring folder = DefaultFolder();
    struct Run {
        const char* fault;
        bool standardThread;  // the thread acts as a standard user from the start
    } runs[] = {
        {"the copy's folder open to every user", false},
        {"a run as the system taken for the impersonated user's, its copy's folder that user's", true},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.fault);
        CleanMachine();
        StageEarlierInstall(folder);
        DeleteFileW(log.c_str());
        std::unique_ptr<e2e::EnvironmentGuard> standard;
        if (r.standardThread) standard.reset(new e2e::EnvironmentGuard(L"TIRVO_SECURITY_SEAM_STANDARD_THREAD", L"1"));
        e2e::RunResult run = RunInstaller(L"-silentInstall", SeamInstaller());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        AwaitProgramsBelow(folder);
        ExpectEarlierUninstallerRan("-uninstallDIR=\"" + Utf8Of(folder) + "\" -silent -cover");
        std::vector<std::wstring> logs = UninstallerCopyLogs();
        ASSERT_EQ(1u, logs.size());
        const std::wstring copy = CopyOfLog(logs[0]);
        std::map<std::wstring, std::string> made = SeamFolders(log, "made");
        const std::wstring copyFolder = copy.substr(0, copy.rfind(L'\\'));
        ASSERT_TRUE(made.count(copyFolder)) << "not made as an install folder: " << Utf8Of(copyFolder);
        EXPECT_EQ(MachineWideSecurityText(), made[copyFolder]);
        ExpectPayloadIn(folder);
    }
}

TEST_F(InstallerE2E, MachineWideFolderThatCannotBeSecuredGetsNoInstall) {
    SetWindowsVersion(L"win7");
    e2e::EnvironmentGuard refused(L"TIRVO_SECURITY_SEAM_REFUSE", L"1");
    const std::wstring folder = DefaultFolder();

    // No install yet: nothing is made, nothing registered.
    e2e::RunResult run = RunInstaller(L"-silentInstall", SeamInstaller());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(1u, run.exitCode);
    EXPECT_FALSE(e2e::FolderExists(folder));
    EXPECT_FALSE(e2e::FolderExists(folder + L".staging"));
    ExpectNothingRegistered();

    // An earlier install stays as it is: its uninstaller never runs, and the
    // programs it logs for would have written beside themselves.
    ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
    AwaitProgramsBelow(folder);
    const auto before = e2e::TreeSnapshot(folder);
    std::wstring entry;
    ASSERT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString", entry));
    run = RunInstaller(L"-silentInstall", SeamInstaller());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(1u, run.exitCode);
    AwaitProgramsBelow(folder);
    EXPECT_TRUE(before == e2e::TreeSnapshot(folder));
    EXPECT_FALSE(UninstallerCopyRan());
    EXPECT_FALSE(e2e::FolderExists(folder + L".staging"));
    EXPECT_FALSE(e2e::FolderExists(folder + L".earlier"));
    std::wstring after;
    EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString", after));
    EXPECT_EQ(Utf8Of(entry), Utf8Of(after));
}

// On a machine-wide run, what a standard user owns is theirs however much
// it looks like ours: no install goes into it or runs from it, and nothing
// in it changes. An install whose own folder it is ends with exit code 1;
// one that only meets it elsewhere goes on without it.
TEST_F(InstallerE2E, MachineWideRunRefusesWhatAStandardUserOwns) {
    SetWindowsVersion(L"win7");
    const std::wstring apps = L"C:\\apps_owned", helper = L"C:\\old_helper_owned\\Tirvo\\desktop",
                       stale = L"C:\\stale_owned\\" + std::wstring(kFolderName), other = L"C:\\other_owned",
                       usersParent = L"C:\\ProgramData\\userdir_owned", aside = L"C:\\appearing_owned";
    const std::wstring typed = apps + L"\\" + kFolderName;
    const std::wstring log = TempFolder() + L"tirvo_security_seam.log";
    e2e::EnvironmentGuard logged(L"TIRVO_SECURITY_SEAM_LOG", log);
    const std::wstring uninstaller = PayloadPath(L"stand_ins\\uninstall.exe");
    struct Road {
        const char* fault;
        std::wstring arguments;
        bool earlierInstall;    // a real install of ours in the default folder first, its entry then gone
        std::wstring planted;   // the standard user's folder
        std::vector<std::wstring> files;  // made in it, all given to the user with it
        const wchar_t* entryKey;          // an uninstall entry naming it, or null
        const wchar_t* entryProgram;      // the entry's program in it
        std::wstring installed;           // where the install goes; empty: refused, exit code 1
        // Moved in by the seam installer right before it makes the folder,
        // after every check of it.
        bool appearsAtTheMake = false;
        bool firstFileOnly = false;  // only files[0] given to the user (always so after an earlier install)
        bool standardThread = false;  // the seam installer, its thread acting as a standard user
    } roads[] = {
        {"a look-alike default folder taken as an install of ours, the user's dll left beside the browser",
         L"-silentInstall", false, DefaultFolder(),
         {L"Tirvo_Browser.exe", L"setup.exe", L"uninstall.exe", L"Tirvo_Desktop.exe", L"winhttp.dll",
          L"plugins\\flash.dll"},
         nullptr, nullptr, L""},
        {"a run as the system taken for the impersonated user's, and the user's look-alike trusted",
         L"-silentInstall", false, DefaultFolder(), {L"Tirvo_Browser.exe", L"setup.exe", L"uninstall.exe",
         L"Tirvo_Desktop.exe", L"winhttp.dll"}, nullptr, nullptr, L"", false, false, true},
        {"a user's dll in an install of ours left beside the browser", L"-silentInstall", true, DefaultFolder(),
         {L"winhttp.dll"}, nullptr, nullptr, L""},
        {"a typed folder's look-alike whose documents a later removal deletes",
         L"-silentInstall -netInstallDIR=\"" + apps + L"\"", false, typed,
         {L"Tirvo_Browser.exe", L"setup.exe", L"uninstall.exe", L"Tirvo_Desktop.exe", L"thesis.docx",
          L"photos\\a.jpg"},
         nullptr, nullptr, L""},
        {"the desktop helper's entry runs a user's uninstaller", L"-silentInstall", false, helper,
         {L"uninstall.exe"}, kDesktopEntry, L"Tirvo_Desktop.exe", DefaultFolder()},
        {"the desktop helper's uninstaller deletes a user's file in its folder", L"-silentInstall", false, helper,
         {L"notes\\mine.txt", L"uninstall.exe"}, kDesktopEntry, L"Tirvo_Desktop.exe", DefaultFolder(), false, true},
        {"a stale browser entry runs a user's uninstaller", L"-silentInstall", false, stale,
         {L"Tirvo_Browser.exe", L"setup.exe", L"uninstall.exe", L"Tirvo_Desktop.exe"}, kBrowserEntry,
         L"Tirvo_Desktop.exe", DefaultFolder()},
        {"the earlier install's uninstaller deletes a user's file deep inside it",
         L"-silentInstall -netInstallDIR=\"" + other + L"\"", true, DefaultFolder(), {L"locales\\x\\y\\evil.dll"},
         kBrowserEntry, L"Tirvo_Desktop.exe", other + L"\\" + kFolderName},
        // The user renames the install aside and puts their own programs in
        // its place, which an administrator's removal then runs.
        {"a typed folder whose parent a standard user owns",
         L"-silentInstall -netInstallDIR=\"" + usersParent + L"\"", false, usersParent, {}, nullptr, nullptr, L""},
        // The user's handle, opened as owner, keeps its rights after the
        // securing.
        {"a user's folder that appears between the check and the make, secured and used", L"-silentInstall", false,
         DefaultFolder(), {L"notes.txt"}, nullptr, nullptr, L"", true},
    };
    const std::vector<std::wstring> roots = {apps, L"C:\\old_helper_owned", L"C:\\stale_owned", other, usersParent,
                                             aside};
    extraFolders_.insert(extraFolders_.end(), roots.begin(), roots.end());
    for (const Road& road : roads) {
        SCOPED_TRACE(road.fault);
        CleanMachine();
        for (const std::wstring& folder : roots) RemoveTree(folder);
        if (road.earlierInstall) {
            ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
            AwaitProgramsBelow(DefaultFolder());
            ASSERT_TRUE(e2e::DeleteRegTree(HKEY_CURRENT_USER, kBrowserEntry));
        }
        MakeFolder(road.planted);
        for (const std::wstring& file : road.files) {
            const size_t slash = file.rfind(L'\\');
            if (slash != std::wstring::npos)
                SHCreateDirectoryExW(nullptr, (road.planted + L"\\" + file.substr(0, slash)).c_str(), nullptr);
            if (file == L"uninstall.exe") {
                ASSERT_TRUE(CopyFileW(uninstaller.c_str(), (road.planted + L"\\" + file).c_str(), FALSE));
            } else {
                ASSERT_TRUE(e2e::WriteFileBytes(road.planted + L"\\" + file, "the user's " + Utf8Of(file)));
            }
        }
        ASSERT_TRUE(e2e::OwnAsStandardUser(road.earlierInstall || road.firstFileOnly
                                               ? road.planted + L"\\" + road.files[0]
                                               : road.planted));
        if (road.entryKey) {
            ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, road.entryKey, L"UninstallString",
                                            road.planted + L"\\" + road.entryProgram + L" --uninstall"));
        }
        const std::map<std::wstring, std::string> before = e2e::TreeSnapshot(road.planted);
        if (road.installed.size() > other.size() && road.installed.compare(0, other.size(), other) == 0)
            MakeFolder(other);
        if (road.appearsAtTheMake) ASSERT_TRUE(MoveFileW(road.planted.c_str(), aside.c_str()));
        e2e::EnvironmentGuard appearing(L"TIRVO_SECURITY_SEAM_APPEARING", road.appearsAtTheMake ? aside : L"");
        DeleteFileW(log.c_str());
        ASSERT_TRUE(e2e::ResetService());

        std::unique_ptr<e2e::EnvironmentGuard> standard;
        if (road.standardThread)
            standard.reset(new e2e::EnvironmentGuard(L"TIRVO_SECURITY_SEAM_STANDARD_THREAD", L"1"));
        const bool seam = road.standardThread || road.appearsAtTheMake;
        e2e::RunResult run = RunInstaller(road.arguments, seam ? SeamInstaller() : L"");
        standard.reset();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(road.installed.empty() ? 1u : 0u, run.exitCode);
        AwaitProgramsBelow(road.planted);
        EXPECT_TRUE(before == e2e::TreeSnapshot(road.planted)) << "the user's folder changed";
        EXPECT_FALSE(UninstallerCopyRan()) << "a user's uninstaller ran";
        EXPECT_FALSE(e2e::FolderExists(road.planted + L".staging"));
        EXPECT_EQ(-1, SeamLineIndex(log, "secured", road.planted)) << "the user's folder was secured";
        if (road.installed.empty()) {
            EXPECT_TRUE(e2e::RequestsTo("POST", "/postdata").empty());
            EXPECT_EQ(road.entryKey != nullptr, e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
            if (!road.earlierInstall) ExpectNothingRegistered();
        } else {
            ExpectPayloadIn(road.installed);
            ExpectRegistered(road.installed);
            ExpectProgramsStarted(road.installed, "");
        }
        for (const std::wstring& folder : roots) RemoveTree(folder);
    }
}

// Every value of a registry key, by name: its type and bytes; empty when the
// key is missing.
std::map<std::wstring, std::string> KeyValues(HKEY root, const wchar_t* path) {
    std::map<std::wstring, std::string> values;
    HKEY key;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256, type = 0, size = 4096;
        std::string data(size, '\0');
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size) !=
            ERROR_SUCCESS)
            break;
        values[name] = std::to_string(type) + ":" + data.substr(0, size);
    }
    RegCloseKey(key);
    return values;
}

// What Windows and the user see of an install: its files, uninstall entry,
// product key and shortcuts.
struct InstallImage {
    std::map<std::wstring, std::string> files, entry, productKey, menu;
    std::string desktopLink;
};

// The paths that one tree snapshot has and the other has not, or has with
// other bytes: what a failed comparison names.
std::string TreeDifference(const std::map<std::wstring, std::string>& before,
                           const std::map<std::wstring, std::string>& after) {
    std::string text;
    for (const auto& item : before) {
        auto found = after.find(item.first);
        if (found == after.end()) text += " gone: " + Utf8Of(item.first);
        else if (found->second != item.second) text += " changed: " + Utf8Of(item.first);
    }
    for (const auto& item : after)
        if (!before.count(item.first)) text += " new: " + Utf8Of(item.first);
    return text;
}

InstallImage ImageOf(const std::wstring& folder) {
    InstallImage image;
    image.files = e2e::TreeSnapshot(folder);
    image.entry = KeyValues(HKEY_CURRENT_USER, kBrowserEntry);
    image.productKey = KeyValues(HKEY_CURRENT_USER, kProductKey);
    image.menu = e2e::TreeSnapshot(StartMenuFolder());
    e2e::ReadFileBytes(DesktopLink(), image.desktopLink);
    return image;
}

// An install that fails once the earlier browser's uninstaller has run puts
// the earlier install back as it was: here a file of it that can be neither
// replaced nor moved aside stops the new files from going in.
// What the earlier browser's uninstaller removes is kept before anything is
// removed: when it cannot be kept (here files the test holds stand under
// every name the kept folder may take), the install ends with nothing
// removed, not even an earlier desktop helper.
TEST_F(InstallerE2E, FailedKeepingOfTheEarlierInstallRemovesNothing) {
    SetWindowsVersion(L"win7");
    std::wstring folder = DefaultFolder();
    StageEarlierInstall(folder);
    std::wstring helperFolder;
    ASSERT_NO_FATAL_FAILURE(StageEarlierDesktopHelper(helperFolder));
    // Files the test holds stand where every kept folder could go.
    std::vector<HANDLE> held;
    for (int n = 1; n <= 9; ++n) {
        const std::wstring blocker = folder + L".earlier" + (n > 1 ? L"." + std::to_wstring(n) : L"");
        // A program an earlier case started may still be letting go of it.
        HANDLE file = INVALID_HANDLE_VALUE;
        DWORD error = 0;
        e2e::WaitUntil([&] {
            RemoveTree(blocker);
            file = CreateFileW(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            error = GetLastError();
            return file != INVALID_HANDLE_VALUE;
        });
        ASSERT_NE(INVALID_HANDLE_VALUE, file) << "error " << error;
        held.push_back(file);
    }

    e2e::RunResult run = RunInstaller(L"-silentInstall");
    for (HANDLE file : held) CloseHandle(file);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(1u, run.exitCode);
    EXPECT_FALSE(UninstallerCopyRan()) << "an uninstaller ran";
    EXPECT_TRUE(e2e::FileExists(folder + L"\\old.txt"));
    std::string browser;
    EXPECT_TRUE(e2e::ReadFileBytes(folder + L"\\Tirvo_Browser.exe", browser) && browser == "the earlier program")
        << "the new browser was placed";
    std::wstring entry;
    EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kDesktopEntry, L"UninstallString", entry));
    EXPECT_TRUE(e2e::RequestsTo("POST", "/postdata").empty());
}

// An earlier uninstaller that cannot be copied to run (the seam installer
// refuses every copy, as a full disk would) or does not start never runs:
// nothing is placed over its install, which stays as it was, the earlier
// desktop helper too, and the run says it did not install.
TEST_F(InstallerE2E, FailedCopyOrStartOfAnEarlierUninstallerLeavesTheEarlierInstallAsItWas) {
    struct Case { const char* fault; bool refuseCopy; } cases[] = {
        {"an uninstaller not copied was skipped and the browser placed over its install", true},
        {"an uninstaller that did not start was skipped and the browser placed over its install", false},
    };
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        CleanMachine();
        ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));  // the earlier install, with the real uninstaller
        AwaitProgramsBelow(folder);
        for (const wchar_t* log : {L"\\setup.exe.log", L"\\Tirvo_Browser.exe.log"}) RemoveTree(folder + log);
        std::wstring helperFolder;
        ASSERT_NO_FATAL_FAILURE(StageEarlierDesktopHelper(helperFolder));
        // The desktop helper's runs first: one that is no program stops both.
        if (!c.refuseCopy) {
            ASSERT_TRUE(e2e::WriteFileBytes(helperFolder + L"\\uninstall.exe", "not a program"));
        }
        const InstallImage before = ImageOf(folder);
        ASSERT_FALSE(before.entry.empty());
        ASSERT_TRUE(e2e::ResetService());

        SetEnvironmentVariableW(L"TIRVO_SECURITY_SEAM_REFUSE_COPY", c.refuseCopy ? L"1" : nullptr);
        e2e::RunResult run = RunInstaller(L"-silentInstall", SeamInstaller());
        SetEnvironmentVariableW(L"TIRVO_SECURITY_SEAM_REFUSE_COPY", nullptr);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(1u, run.exitCode);

        EXPECT_FALSE(UninstallerCopyRan()) << "an uninstaller ran";
        const InstallImage after = ImageOf(folder);
        EXPECT_TRUE(before.files == after.files) << TreeDifference(before.files, after.files);
        EXPECT_TRUE(before.entry == after.entry);
        EXPECT_TRUE(before.productKey == after.productKey);
        EXPECT_TRUE(before.menu == after.menu);
        EXPECT_TRUE(before.desktopLink == after.desktopLink);
        std::wstring entry;
        EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kDesktopEntry, L"UninstallString", entry));
        EXPECT_TRUE(e2e::FileExists(helperFolder + L"\\uninstall.exe"));
        // Nothing of the new browser, nor of what was kept aside, is left.
        EXPECT_FALSE(e2e::FolderExists(folder + L".staging"));
        EXPECT_FALSE(e2e::FolderExists(folder + L".earlier"));
        EXPECT_TRUE(e2e::RestartDeletions().empty());
        EXPECT_TRUE(e2e::RequestsTo("POST", "/postdata").empty());
        ExpectNoProgramsTempFiles();
    }
}

TEST_F(InstallerE2E, FailedPlacementPutsBackTheEarlierInstallAsItWas) {
    SetWindowsVersion(L"win7");
    ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));  // the earlier install, with the real uninstaller
    std::wstring folder = DefaultFolder();
    AwaitProgramsBelow(folder);
    // The stand-ins' logs are not the install's: the earlier uninstaller's
    // setup run adds to them before it deletes the folder.
    for (const wchar_t* log : {L"\\setup.exe.log", L"\\Tirvo_Browser.exe.log"}) RemoveTree(folder + log);
    InstallImage before = ImageOf(folder);
    ASSERT_FALSE(before.entry.empty());
    ASSERT_FALSE(before.productKey.empty());
    ASSERT_FALSE(before.menu.empty());
    ASSERT_FALSE(before.desktopLink.empty());
    ASSERT_TRUE(e2e::ResetService());

    // A windowed removal that could not finish marked the folder for the
    // next restart: the put-back install must not go then.
    ASSERT_TRUE(e2e::SetRestartOperations({L"\\??\\" + folder + L"\\old.txt", L"", L"\\??\\" + folder, L""}));
    HANDLE held = CreateFileW((folder + L"\\version.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    const std::wstring log = TempFolder() + L"tirvo_security_seam.log";
    e2e::EnvironmentGuard logged(L"TIRVO_SECURITY_SEAM_LOG", log);
    DeleteFileW(log.c_str());
    e2e::RunResult run = RunInstaller(L"-silentInstall", SeamInstaller());
    CloseHandle(held);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(1u, run.exitCode);
    // The keys made again take their place's security, not the kept one.
    ExpectKeysTakeTheirPlacesSecurity(log, {kProductKey, kBrowserEntry});

    // Its uninstaller ran the setup program's removal: the put-back browser
    // is registered again by its setup program, which logs beside itself.
    std::string setup = "\"" + Utf8Of(folder) + "\\setup.exe\"";
    std::vector<std::string> setupRuns = LoggedLines(folder + L"\\setup.exe.log", 1);
    EXPECT_EQ(std::vector<std::string>{setup + " -install"}, setupRuns);
    RemoveTree(folder + L"\\setup.exe.log");
    for (const std::wstring& marked : e2e::RestartDeletions())
        EXPECT_NE(0u, marked.find(folder + L"\\")) << Utf8Of(marked);
    EXPECT_FALSE(MarkedForRestart(folder));

    InstallImage after = ImageOf(folder);
    EXPECT_TRUE(before.files == after.files);
    EXPECT_TRUE(before.entry == after.entry);
    EXPECT_TRUE(before.productKey == after.productKey);
    EXPECT_TRUE(before.menu == after.menu);
    EXPECT_TRUE(before.desktopLink == after.desktopLink);
    EXPECT_FALSE(e2e::FolderExists(folder + L".staging"));
    // What was kept aside is gone, but for the link of the file still held
    // then, and the folder the failed install held, moved aside for the kept
    // files (its names are links of the put-back browser's, which its setup
    // program runs): that goes when Windows next starts.
    std::map<std::wstring, std::string> kept = e2e::TreeSnapshot(folder + L".earlier");
    kept.erase(L"files");
    kept.erase(L"files\\version.txt");
    for (auto item = kept.begin(); item != kept.end();)
        item = item->first.compare(0, 8, L"replaced") == 0 ? kept.erase(item) : std::next(item);
    kept.erase(L"tirvo.leftover");  // what stays is marked as ours until it goes
    for (const auto& item : kept) ADD_FAILURE() << "kept: " << Utf8Of(item.first);
    EXPECT_TRUE(MarkedForRestart(folder + L".earlier"));
    RemoveTree(folder + L".earlier");
    EXPECT_TRUE(e2e::RequestsTo("POST", "/postdata").empty());
}

// Two installs started at the same moment: each unpacks its own copy of the
// payload, and neither deletes the other's while it is in use.
TEST_F(InstallerE2E, ProgramsTempFilesTwoInstallsAtOnceBothSucceed) {
    SetWindowsVersion(L"win7");
    e2e::StartedProgram first, second;
    const std::wstring installer = L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall";
    ASSERT_TRUE(first.Start(installer));
    ASSERT_TRUE(second.Start(installer));
    for (e2e::StartedProgram* program : {&first, &second}) {
        e2e::RunResult run = program->Finish(2 * kInstallTimeoutMs);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
    }
    const std::wstring folder = DefaultFolder();
    AwaitProgramsBelow(folder);
    ExpectPayloadIn(folder);
    ExpectRegistered(folder);
}

// An installer ended from outside leaves nothing of its own in the temporary
// folder but the uninstaller copy that still runs; that one goes at the next
// start of any of the programs once it has ended, and so does what a process
// left that never got to end at all.
TEST_F(InstallerE2E, ProgramsTempFilesOfAnInstallerEndedFromOutsideGo) {
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    HANDLE gate = nullptr;
    ASSERT_NO_FATAL_FAILURE(InstallWithAGatedUninstaller(folder, gate));

    e2e::StartedProgram installer;
    ASSERT_TRUE(installer.Start(L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall"));
    const DWORD pid = installer.pid;
    // The installer's process object stays (and so its id is not reused).
    HANDLE ended = OpenProcess(SYNCHRONIZE, FALSE, pid);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(e2e::WaitUntil([&] { return UninstallerCopyRan(); })) << "the earlier uninstaller did not start";
    const std::wstring id = std::to_wstring(pid);
    const std::wstring copyFolder = TempFolder() + L"uninstall." + id;
    EXPECT_TRUE(e2e::FileExists(TempFolder() + L"browser." + id + L".7z"));
    EXPECT_TRUE(e2e::FileExists(copyFolder + L"\\uninstall.exe"));
    EXPECT_TRUE(TerminateProcess(installer.process, 9));
    installer.Finish();
    EXPECT_EQ(std::vector<std::wstring>{copyFolder}, e2e::ProgramsTempFiles(e2e::TempFolder()))
        << "only the folder of the uninstaller copy that still runs stays";

    // A process that never got to end left its files (the machine went off).
    const std::wstring stale[] = {TempFolder() + L"browser." + id + L".7z", TempFolder() + L"Resource." + id + L".zip"};
    for (const std::wstring& path : stale) ASSERT_TRUE(e2e::WriteFileBytes(path, "left"));
    SetEvent(gate);
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::ProcessesBelow(e2e::TempFolder()).empty(); }));
    // Any of the programs: the desktop helper with nothing to do.
    e2e::RunResult helper = e2e::RunProgram(L"\"" + e2e::ProgramPath(L"Tirvo_Desktop.exe") + L"\"");
    EXPECT_TRUE(helper.finished);
    ExpectNoProgramsTempFiles();
    CloseHandle(ended);
    CloseHandle(gate);
    AwaitProgramsBelow(folder);
    RemoveTree(folder + L".staging");
}

// A user may make a folder under any name the installer's temporary files
// take (in the system's temporary folder anyone may): the names an install
// tries first, for its archive copy, its skin and the copies of both earlier
// uninstallers, are taken by folders holding a file, made before it runs.
// It takes fresh names: both earlier uninstallers run and the install ends
// well; the user's folders stay as they were.
TEST_F(InstallerE2E, ProgramsTempFilesTakenNamesGiveWayToFreshOnes) {
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    StageEarlierInstall(folder);
    std::wstring helperFolder;
    ASSERT_NO_FATAL_FAILURE(StageEarlierDesktopHelper(helperFolder));

    e2e::StartedProgram installer;
    ASSERT_TRUE(installer.StartSuspended(L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall"));
    const std::wstring id = std::to_wstring(installer.pid);
    const std::wstring taken[] = {TempFolder() + L"uninstall." + id, TempFolder() + L"uninstall." + id + L".1",
                                  TempFolder() + L"browser." + id + L".7z", TempFolder() + L"Resource." + id + L".zip"};
    for (const std::wstring& path : taken) {
        EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        EXPECT_TRUE(e2e::WriteFileBytes(path + L"\\gdiplus.dll", "the user's"));
    }
    ASSERT_TRUE(installer.Resume());
    e2e::RunResult run = installer.Finish(kInstallTimeoutMs);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(0u, run.exitCode);

    std::vector<std::string> commands;
    for (const std::wstring& log : UninstallerCopyLogs()) {
        const std::wstring copy = CopyOfLog(log);
        EXPECT_FALSE(copy.empty()) << "not run from a folder of its own: " << Utf8Of(log);
        EXPECT_FALSE(e2e::FolderExists(copy.substr(0, copy.rfind(L'\\')))) << "the copy's folder stays";
        for (const std::string& line : LoggedLines(log, 1)) commands.push_back(line.substr(line.find("\" ") + 2));
    }
    std::sort(commands.begin(), commands.end());
    EXPECT_EQ((std::vector<std::string>{"-uninstallDIR=\"" + Utf8Of(folder) + "\" -silent -cover",
                                        Utf8Of(helperFolder) + " -silent"}),
              commands);
    for (const std::wstring& path : taken) {
        std::string bytes;
        EXPECT_TRUE(e2e::ReadFileBytes(path + L"\\gdiplus.dll", bytes) && bytes == "the user's") << Utf8Of(path);
        RemoveTree(path);
    }
    ExpectPayloadIn(folder);
    ExpectRegistered(folder);
    AwaitProgramsBelow(folder);
}

// In the system's temporary folder any user may make a file under a name the
// installer's temporary copies take, over the id the installer will have
// (ids are predictable; here it is started suspended): planted before it
// runs, or made again the moment the installer deletes a file of that name.
// The user's file is neither written into nor deleted; the install takes
// its copies under names of its own and installs its own payload.
TEST_F(InstallerE2E, ProgramsTempFilesOfAStandardUserAreNeitherWrittenNorDeleted) {
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    struct Case { const char* fault; const wchar_t* stem; const wchar_t* extension; bool remade; } cases[] = {
        {"the user's file under the archive copy's name was deleted", L"browser.", L".7z", false},
        {"the user's file under the skin copy's name was deleted", L"Resource.", L".zip", false},
        {"the archive copy went into a file the user made at its name's deletion", L"browser.", L".7z", true},
        {"the skin copy went into a file the user made at its name's deletion", L"Resource.", L".zip", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        e2e::StartedProgram installer;
        ASSERT_TRUE(installer.StartSuspended(L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall"));
        const std::wstring name = c.stem + std::to_wstring(installer.pid) + c.extension;
        const std::wstring path = TempFolder() + name;
        // Remade: a file of the installer's own making, as one left by a
        // process of the same id, is what it deletes.
        std::unique_ptr<e2e::RemakeAtDeletion> remake;
        ASSERT_TRUE(e2e::PlantUsersFile(e2e::TempFolder(), name, c.remade, remake));
        ASSERT_TRUE(installer.Resume());
        e2e::RunResult run = installer.Finish(kInstallTimeoutMs);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        std::string bytes;
        EXPECT_TRUE(e2e::ReadFileBytes(path, bytes)) << "gone";
        EXPECT_EQ(e2e::UntouchedPlant(remake), bytes);
        RemoveTree(path);
        ExpectPayloadIn(folder);
        ExpectRegistered(folder);
        CleanMachine();
    }
}

// Where a standard user holds every name the payload copy may take, the
// installer makes no copy: it installs nothing, says so with exit code 1, and
// the user's files stay as they were.
TEST_F(InstallerE2E, ProgramsTempFilesAllTakenByAStandardUserStopTheInstall) {
    SetWindowsVersion(L"win7");
    e2e::StartedProgram installer;
    ASSERT_TRUE(installer.StartSuspended(L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall"));
    const std::wstring id = std::to_wstring(installer.pid);
    std::vector<std::wstring> taken = {TempFolder() + L"browser." + id + L".7z"};
    for (int n = 1; n < 16; ++n) taken.push_back(TempFolder() + L"browser." + id + L"." + std::to_wstring(n) + L".7z");
    for (const std::wstring& path : taken) {
        ASSERT_TRUE(e2e::WriteFileBytes(path, "the user's"));
        ASSERT_TRUE(e2e::OwnAsStandardUser(path));
    }
    ASSERT_TRUE(installer.Resume());
    e2e::RunResult run = installer.Finish(kInstallTimeoutMs);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(1u, run.exitCode);
    EXPECT_FALSE(e2e::FolderExists(DefaultFolder())) << "installed without a copy of its own";
    for (const std::wstring& path : taken) {
        std::string bytes;
        EXPECT_TRUE(e2e::ReadFileBytes(path, bytes) && bytes == "the user's") << Utf8Of(path);
        RemoveTree(path);
    }
}

// Put back exactly: while the earlier uninstaller runs (held at a gate),
// the folder gains a file and one of its files is replaced by another; a file
// held open then stops the new files from going in. The earlier install comes
// back as it was kept, without what was added or replaced meanwhile.
TEST_F(InstallerE2E, FailedPlacementPutsBackExactlyWhatWasKept) {
    SetWindowsVersion(L"win7");
    ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
    const std::wstring folder = DefaultFolder();
    AwaitProgramsBelow(folder);
    for (const wchar_t* log : {L"\\setup.exe.log", L"\\Tirvo_Browser.exe.log"}) RemoveTree(folder + log);
    ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"installer_e2e_gate.exe").c_str(), (folder + L"\\uninstall.exe").c_str(),
                          FALSE));
    const std::map<std::wstring, std::string> before = e2e::TreeSnapshot(folder);
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, kGateEvent);
    ASSERT_TRUE(gate != nullptr);

    e2e::StartedProgram installer;
    ASSERT_TRUE(installer.Start(L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall"));
    EXPECT_TRUE(e2e::WaitUntil([&] { return UninstallerCopyRan(); }))
        << "the earlier uninstaller did not start";
    ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\added.txt", "not the earlier install's"));
    ASSERT_TRUE(DeleteFileW((folder + L"\\conf.json").c_str()));
    ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\conf.json", "{\"lang\":\"another\"}"));
    HANDLE held = CreateFileW((folder + L"\\version.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    SetEvent(gate);
    e2e::RunResult run = installer.Finish(kInstallTimeoutMs);
    CloseHandle(held);
    CloseHandle(gate);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(1u, run.exitCode);

    LoggedLines(folder + L"\\setup.exe.log", 1);  // registered again: not part of the comparison
    RemoveTree(folder + L"\\setup.exe.log");
    std::map<std::wstring, std::string> after = e2e::TreeSnapshot(folder);
    EXPECT_EQ(0u, after.count(L"added.txt"));
    EXPECT_EQ(before.at(L"conf.json"), after[L"conf.json"]);
    EXPECT_TRUE(before == after);
    RemoveTree(folder + L".earlier");
}

// A virus scanner, the search indexer or Explorer reading its icon holds the
// earlier uninstaller open (sharing reads only) from before the install until
// a while after the earlier uninstaller ran, or for good. A brief hold is
// waited out; one that outlasts the wait leaves the earlier install as it was.
class HeldEarlierUninstaller {
public:
    explicit HeldEarlierUninstaller(const std::wstring& folder) {
        handle_ = CreateFileW((folder + L"\\uninstall.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    }
    ~HeldEarlierUninstaller() {
        if (releaser_.joinable()) releaser_.join();
        Release();
    }
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Lets go about 2 s after the earlier uninstaller has logged its run.
    void ReleaseAMomentAfterTheUninstaller() {
        releaser_ = std::thread([this] {
            e2e::WaitUntil([] { return UninstallerCopyRan(); });
            Sleep(2000);
            Release();
        });
    }
    void Release() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::thread releaser_;
};

TEST_F(InstallerE2E, EarlierUninstallerHeldForAMomentIsWaitedFor) {
    SetWindowsVersion(L"win7");
    std::wstring folder = DefaultFolder();
    ASSERT_NO_FATAL_FAILURE(StageEarlierInstall(folder));
    HeldEarlierUninstaller held(folder);
    ASSERT_TRUE(held.held());
    held.ReleaseAMomentAfterTheUninstaller();
    ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
    ExpectEarlierUninstallerRan("-uninstallDIR=\"" + Utf8Of(folder) + "\" -silent -cover");
    ExpectPayloadIn(folder);
    ExpectRegistered(folder);
    ExpectProgramsStarted(folder, "");
}

TEST_F(InstallerE2E, EarlierUninstallerHeldThroughTheInstallLeavesTheEarlierInstallAsItWas) {
    SetWindowsVersion(L"win7");
    std::wstring folder = DefaultFolder();
    ASSERT_NO_FATAL_FAILURE(StageEarlierInstall(folder));
    InstallImage before = ImageOf(folder);
    ASSERT_FALSE(before.entry.empty());
    HeldEarlierUninstaller held(folder);
    ASSERT_TRUE(held.held());
    e2e::RunResult run = RunInstaller(L"-silentInstall");
    held.Release();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(1u, run.exitCode);
    ExpectEarlierUninstallerRan("-uninstallDIR=\"" + Utf8Of(folder) + "\" -silent -cover");
    InstallImage after = ImageOf(folder);
    EXPECT_TRUE(before.files == after.files) << TreeDifference(before.files, after.files);
    EXPECT_TRUE(before.entry == after.entry);
    EXPECT_TRUE(before.productKey == after.productKey);
    for (const std::wstring& marked : e2e::RestartDeletions())
        EXPECT_NE(0u, marked.find(folder + L"\\")) << Utf8Of(marked);
    EXPECT_FALSE(MarkedForRestart(folder));
    EXPECT_FALSE(e2e::FolderExists(folder + L".staging"));
    EXPECT_TRUE(e2e::RequestsTo("POST", "/postdata").empty());
}

// ---- installs and removals that meet ----

// Holds folders' install locks on a thread of its own (as another install
// would) from construction until Release, or for holdMs when given.
class LocksHeldElsewhere {
public:
    explicit LocksHeldElsewhere(std::vector<std::wstring> folders, DWORD holdMs = INFINITE)
        : thread_([this, folders, holdMs] {
              InstallLocks locks;
              taken_ = locks.Take(folders, 5000) ? 1 : 0;
              for (DWORD start = GetTickCount(); !done_ && GetTickCount() - start < holdMs;) Sleep(5);
              letGo_ = true;  // before the locks go: whoever takes them next finds it set
              locks.Release();
          }) {
        while (taken_ < 0) Sleep(5);
    }
    ~LocksHeldElsewhere() { Release(); }
    bool Taken() const { return taken_ == 1; }
    // True once the locks are let go (or about to be).
    bool LetGo() const { return letGo_; }
    void Release() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<int> taken_{-1};
    std::atomic<bool> done_{false}, letGo_{false};
    std::thread thread_;
};

// The browser is installed in folder and registered to it, and a removal
// through its uninstaller leaves nothing of it: no folder, entry or key.
void ExpectInstalledAndRemovable(const std::wstring& folder) {
    SCOPED_TRACE(Utf8Of(folder));
    EXPECT_TRUE(e2e::FileExists(folder + L"\\Tirvo_Browser.exe"));
    std::wstring command;
    EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString", command));
    EXPECT_EQ(Utf8Of(folder + L"\\Tirvo_Desktop.exe --uninstall"), Utf8Of(command));
    EXPECT_TRUE(e2e::RegKeyExists(HKEY_CURRENT_USER, kProductKey));
    e2e::AwaitProgramsBelow(folder);
    e2e::RunResult removal = e2e::RunProgram(L"\"" + e2e::ProgramPath(L"uninstall.exe") + L"\" -uninstallDIR=\"" +
                                             folder + L"\" -silent");
    EXPECT_TRUE(removal.finished);
    EXPECT_FALSE(e2e::FolderExists(folder));
    EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
    EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kProductKey));
}

// An install waits for the lock of its folder; one that cannot get it within
// its wait (60 s) ends with nothing done: the install in place and a staging
// folder that may be another install's stay as they are.
TEST_F(InstallerE2E, HeldLockIsWaitedForAndAnInstallWithoutItChangesNothing) {
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    {
        LocksHeldElsewhere held({folder}, 2000);
        ASSERT_TRUE(held.Taken());
        ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
        EXPECT_TRUE(held.LetGo()) << "the install did not wait";
    }
    AwaitProgramsBelow(folder);
    for (const wchar_t* log : {L"\\setup.exe.log", L"\\Tirvo_Browser.exe.log"}) RemoveTree(folder + log);

    const std::wstring staged = folder + L".staging\\sub\\new.dll";
    SHCreateDirectoryExW(nullptr, (folder + L".staging\\sub").c_str(), nullptr);
    ASSERT_TRUE(e2e::WriteFileBytes(staged, "another install's"));
    const InstallImage before = ImageOf(folder);
    LocksHeldElsewhere held({L" " + folder + L"\\"});
    ASSERT_TRUE(held.Taken());
    DWORD start = GetTickCount();
    e2e::RunResult run = RunInstaller(L"-silentInstall");
    EXPECT_GE(GetTickCount() - start, 59000u);
    held.Release();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(1u, run.exitCode);
    AwaitProgramsBelow(folder);
    EXPECT_TRUE(e2e::FileExists(staged));
    const InstallImage after = ImageOf(folder);
    EXPECT_TRUE(before.files == after.files) << TreeDifference(before.files, after.files);
    EXPECT_TRUE(before.entry == after.entry);
    EXPECT_TRUE(before.productKey == after.productKey);
    EXPECT_TRUE(before.menu == after.menu);
    RemoveTree(folder + L".staging");
}

// Two installs whose folders cross (each one's install folder is the other's
// earlier install, as the entry named it when each started) both end, one
// after the other, however the other holds its locks meanwhile; the one that
// ends last is the browser in place.
TEST_F(InstallerE2E, CrossedInstallsEndOneAfterTheOther) {
    SetWindowsVersion(L"win7");
    const std::wstring x = MakeFolder(L"C:\\crossed-x") + L"\\" + kFolderName;
    const std::wstring y = MakeFolder(L"C:\\crossed-y") + L"\\" + kFolderName;
    for (const std::wstring& folder : {x, y}) ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall -netInstallDIR=\"C:\\crossed-x\""));
    AwaitProgramsBelow(x);

    // Both wait until the test lets go: the first reads the entry naming x,
    // the second one naming y.
    LocksHeldElsewhere held({x, y});
    ASSERT_TRUE(held.Taken());
    e2e::StartedProgram intoY, intoX;
    const std::wstring installer = L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall -netInstallDIR=";
    ASSERT_TRUE(intoY.Start(installer + L"\"C:\\crossed-y\""));
    Sleep(2000);
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString",
                                    y + L"\\Tirvo_Desktop.exe --uninstall"));
    ASSERT_TRUE(intoX.Start(installer + L"\"C:\\crossed-x\""));
    Sleep(2000);
    held.Release();
    e2e::RunResult runY = intoY.Finish(kInstallTimeoutMs), runX = intoX.Finish(kInstallTimeoutMs);
    ASSERT_TRUE(runY.finished && runX.finished);
    // Two that waited for each other would end by the lock's wait, the one
    // that gave up with nothing done (1).
    EXPECT_EQ(0u, runY.exitCode);
    EXPECT_EQ(0u, runX.exitCode);
    // Each removed the other's install as its earlier one: one browser is left.
    for (const std::wstring& folder : {x, y}) AwaitProgramsBelow(folder);
    const bool inX = e2e::FileExists(x + L"\\Tirvo_Browser.exe"), inY = e2e::FileExists(y + L"\\Tirvo_Browser.exe");
    EXPECT_NE(inX, inY);
    ExpectInstalledAndRemovable(inX ? x : y);
}

// Two installs started at the same moment both install: the second waits
// for the first through the lock of the folder, or runs beside it into
// another folder. The browser the entry names is in place and removable.
TEST_F(InstallerE2E, TwoInstallsAtOnceBothSucceed) {
    SetWindowsVersion(L"win7");
    const std::wstring other = MakeFolder(L"C:\\at-once") + L"\\" + kFolderName;
    struct Case {
        const char* what;
        std::wstring second;  // the second install's switches
    } cases[] = {
        {"into one folder", L""},
        {"into two folders", L" -netInstallDIR=\"C:\\at-once\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));
        const std::wstring installer = L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall";
        e2e::StartedProgram first, second;
        ASSERT_TRUE(first.Start(installer));
        ASSERT_TRUE(second.Start(installer + c.second));
        e2e::RunResult one = first.Finish(kInstallTimeoutMs), two = second.Finish(kInstallTimeoutMs);
        ASSERT_TRUE(one.finished && two.finished);
        EXPECT_EQ(0u, one.exitCode);
        EXPECT_EQ(0u, two.exitCode);
        std::wstring command;
        ASSERT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString", command));
        const std::wstring named = command.substr(0, command.rfind(L"\\Tirvo_Desktop.exe"));
        AwaitProgramsBelow(named);
        ExpectPayloadIn(named);
        ExpectInstalledAndRemovable(named);
        AwaitProgramsBelow(other);
        RemoveTree(other);
    }
}

// A removal started while an install runs (held at the earlier uninstaller)
// waits for it, then removes the browser whole: the folder, the entry and the
// product key go together, also when the statistics worker gets its public
// key only after the removal.
TEST_F(InstallerE2E, RemovalDuringAnInstallWaitsAndRemovesEverything) {
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    HANDLE gate = nullptr;
    ASSERT_NO_FATAL_FAILURE(InstallWithAGatedUninstaller(folder, gate));
    ASSERT_TRUE(e2e::SetScenario(std::string(R"({"routes": {"POST /getpublickey":
        {"delay": 3, "json": {"code": "200", "publickey": "test-public-key"}}}})")));

    e2e::StartedProgram installer, removal;
    ASSERT_TRUE(installer.Start(L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall"));
    EXPECT_TRUE(e2e::WaitUntil(UninstallerCopyRan))
        << "the earlier uninstaller did not start";
    ASSERT_TRUE(removal.Start(L"\"" + e2e::ProgramPath(L"uninstall.exe") + L"\" -uninstallDIR=\"" + folder +
                              L"\" -silent"));
    Sleep(1000);
    EXPECT_TRUE(removal.Running()) << "the removal did not wait for the install";
    SetEvent(gate);
    e2e::RunResult installed = installer.Finish(kInstallTimeoutMs);
    e2e::RunResult removed = removal.Finish(kInstallTimeoutMs);
    CloseHandle(gate);
    ASSERT_TRUE(installed.finished && removed.finished);
    EXPECT_EQ(0u, installed.exitCode);
    AwaitProgramsBelow(folder);
    EXPECT_FALSE(e2e::FolderExists(folder));
    EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
    EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kProductKey)) << "the key outlived the install";
}

// A browser put in place stays removable when a later step fails: here the
// Start-menu folder cannot be made (a file has its name).
TEST_F(InstallerE2E, FailedShortcutStepLeavesTheBrowserRemovable) {
    SetWindowsVersion(L"win7");
    ASSERT_TRUE(e2e::WriteFileBytes(StartMenuFolder(), "not a folder"));
    e2e::RunResult run = RunInstaller(L"-silentInstall");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(1u, run.exitCode);
    std::wstring folder = DefaultFolder();
    ExpectPayloadIn(folder);
    ExpectRegistered(folder);
    EXPECT_TRUE(e2e::FileExists(DesktopLink()));

    // Removed as the entry says: its folder's uninstaller.
    std::wstring command;
    ASSERT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString", command));
    std::wstring entryFolder = command.substr(0, command.rfind(L"\\Tirvo_Desktop.exe --uninstall"));
    ASSERT_EQ(Utf8Of(folder), Utf8Of(entryFolder));
    // As the desktop helper does: its copy runs, the folder's own cannot delete itself.
    ASSERT_TRUE(CopyFileW((entryFolder + L"\\uninstall.exe").c_str(), (TempFolder() + L"uninstall.exe").c_str(), FALSE));
    run = RunInstaller(L"-uninstallDIR=\"" + entryFolder + L"\" -silent", TempFolder() + L"uninstall.exe");
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(e2e::FolderExists(folder));
    EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
    EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kProductKey));
    EXPECT_FALSE(e2e::FileExists(DesktopLink()));
}


// A link someone put in the desktop shortcut's or the Start-menu folder's
// name is neither followed nor deleted, by the install nor by the removal:
// what it leads to keeps its bytes and gets no shortcut written into it. The
// shortcut step fails as for any name it cannot use.
TEST_F(InstallerE2E, FailedShortcutStepOnALinkInTheNameTouchesNothingItLeadsTo) {
    SetWindowsVersion(L"win7");
    const std::wstring users = TempFolder() + L"users link target", own = users + L"\\own.txt";
    struct Case { const char* fault; std::wstring name; std::wstring target; } cases[] = {
        {"the user's file a link in the desktop shortcut's name leads to was written or deleted", DesktopLink(), own},
        {"a shortcut was written into the user's folder a link in the Start-menu folder's name leads to",
         StartMenuFolder(), users},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(CreateDirectoryW(users.c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(own, "the user's"));
        ASSERT_TRUE(e2e::MakeHostLink(c.name, c.target));
        e2e::RunResult run = RunInstaller(L"-silentInstall");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(1u, run.exitCode);
        ExpectRegistered(DefaultFolder());
        // Removed as the entry says, by a copy of its uninstaller.
        ASSERT_TRUE(CopyFileW((DefaultFolder() + L"\\uninstall.exe").c_str(),
                              (TempFolder() + L"uninstall.exe").c_str(), FALSE));
        run = RunInstaller(L"-uninstallDIR=\"" + DefaultFolder() + L"\" -silent", TempFolder() + L"uninstall.exe");
        ASSERT_TRUE(run.finished);
        EXPECT_FALSE(e2e::FolderExists(DefaultFolder()));
        std::string bytes;
        EXPECT_TRUE(e2e::ReadFileBytes(own, bytes));
        EXPECT_EQ("the user's", bytes);
        EXPECT_EQ(1u, e2e::FindInFolder(users, L"*").size());
        EXPECT_TRUE(e2e::RemoveHostLink(c.name));
        RemoveTree(users);
        DeleteFileW((TempFolder() + L"uninstall.exe").c_str());
    }
}

// A browser put in place whose configuration cannot be written, or whose
// setup program or the browser itself does not start, is no finished
// install: the run says so, and the browser stays removable by its entry.
TEST_F(InstallerE2E, FailedStartOrConfigurationLeavesTheBrowserRemovable) {
    struct Case { const char* fault; const wchar_t* payload; } cases[] = {
        {"a setup program that did not start passed for an install", L"setup_text.7z"},
        {"a browser that did not start passed for an install", L"browser_text.7z"},
        {"a configuration not written passed for an install", L"conf_folder.7z"},
    };
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        CleanMachine();
        ASSERT_TRUE(e2e::ResetService());
        std::string bytes;
        ASSERT_TRUE(e2e::ReadFileBytes(e2e::BuildDir() + L"\\installer\\tests\\e2e\\payloads\\" + c.payload, bytes));
        std::wstring scratch = MakeFolder(TempFolder() + L"tirvo_payload_" + std::to_wstring(&c - cases));
        std::wstring installer = InstallerWithPayload(scratch, &bytes);
        ASSERT_FALSE(installer.empty());

        e2e::RunResult run = RunInstaller(L"-silentInstall", installer);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(1u, run.exitCode);
        EXPECT_TRUE(e2e::FileExists(folder + L"\\uninstall.exe"));
        ExpectRegistered(folder);
        ExpectShortcuts(folder);
        ExpectNoProgramsTempFiles();
        AwaitProgramsBelow(folder);
    }
}

// A browser in place whose product key or uninstall entry the system refused
// is no finished install either: Windows cannot list or remove it. The run
// says so; what could be written is.
TEST_F(InstallerE2E, FailedEntryOrProductKeyWriteIsNoFinishedInstall) {
    struct Case {
        const char* fault;
        const wchar_t *refused, *written;
    } cases[] = {
        {"an uninstall entry not written passed for an install", kBrowserEntry, kProductKey},
        {"a product key not written passed for an install", kProductKey, kBrowserEntry},
    };
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        CleanMachine();
        e2e::RunResult run;
        {
            e2e::EnvironmentGuard refused(L"TIRVO_SECURITY_SEAM_REFUSE_KEY", c.refused);
            run = RunInstaller(L"-silentInstall", e2e::ProgramPath(L"Tirvo_win_security_seam.exe"));
        }
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(1u, run.exitCode);
        ExpectPayloadIn(folder);
        EXPECT_TRUE(e2e::RegKeyExists(HKEY_CURRENT_USER, c.written));
        AwaitProgramsBelow(folder);
    }
}

// Polls cond every millisecond, for a moment a program passes quickly; false
// after 30 s.
template <class Cond>
bool PollUntil(Cond cond) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(1))
        if (cond()) return true;
    return false;
}

// Names beside the install folder that an install uses for itself (its kept
// earlier install, its staging folder) may be a user's own folders: they are
// never cleared, beside a user's folder nor beside an install of ours, and
// the install takes fresh names instead.
TEST_F(InstallerE2E, SilentReinstallLeavesTheUsersFoldersOfLeftoverNamesAlone) {
    SetWindowsVersion(L"win7");
    struct Case {
        const char* what;
        std::wstring folder;       // the install folder the run meets
        std::wstring arguments;
        bool folderOfTheUser;      // the install folder itself holds a user's file
    } cases[] = {
        {"beside a user's folder of the browser's name", MakeFolder(L"C:\\u") + L"\\" + kFolderName,
         L"-silentInstall -netInstallDIR=\"C:\\u\"", true},
        {"beside the default folder, nothing installed", DefaultFolder(), L"-silentInstall", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        std::map<std::wstring, std::string> users = {
            {c.folder + L".earlier\\notes.txt", "the user's notes"},
            {c.folder + L".earlier.3\\letter.txt", "the user's letter"},
            {c.folder + L".staging\\plan.txt", "the user's plan"},
        };
        if (c.folderOfTheUser) users[c.folder + L"\\photo.jpg"] = "the user's photo";
        for (const auto& file : users) {
            SHCreateDirectoryExW(nullptr, file.first.substr(0, file.first.rfind(L'\\')).c_str(), nullptr);
            ASSERT_TRUE(e2e::WriteFileBytes(file.first, file.second));
        }
        // Into nothing, then over the install; a folder of the user's may be
        // refused.
        for (int run = 0; run < (c.folderOfTheUser ? 1 : 2); ++run) {
            e2e::RunResult result = RunInstaller(c.arguments);
            ASSERT_TRUE(result.finished);
            if (!c.folderOfTheUser) {
                EXPECT_EQ(0u, result.exitCode);
                EXPECT_TRUE(e2e::FileExists(c.folder + L"\\Tirvo_Browser.exe"));
                ExpectRegistered(c.folder);
            }
            AwaitProgramsBelow(c.folder);
            for (const auto& file : users) {
                std::string bytes;
                EXPECT_TRUE(e2e::ReadFileBytes(file.first, bytes)) << Utf8Of(file.first);
                EXPECT_EQ(file.second, bytes);
            }
        }
        for (const auto& file : users) RemoveTree(file.first.substr(0, file.first.rfind(L'\\')));
        RemoveTree(c.folder + L".staging.2");
    }
}

// An install ended from outside never loses the earlier browser: ended as
// its kept copy appears, while the earlier uninstaller runs (which then
// removes the earlier install as it would, the installer being gone), once
// that uninstaller has ended, or inside its placing (the seam build ends
// itself between a program moved aside and the new one moved in). The
// earlier browser is then in place or kept beside its folder, and the next
// install leaves a working browser that a removal through its entry takes
// whole.
TEST_F(InstallerE2E, InterruptedReinstallNeverLosesTheEarlierBrowser) {
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    enum Moment { kKeptCopyAppears, kUninstallerRuns, kUninstallerEnded, kPlacing };
    struct Case { const char* what; Moment moment; } cases[] = {
        {"as the kept copy appears", kKeptCopyAppears},
        {"while the earlier uninstaller runs", kUninstallerRuns},
        {"once the earlier uninstaller has ended", kUninstallerEnded},
        {"inside its placing", kPlacing},
    };
    const std::wstring removal = TempFolder() + L"removal_uninstall.exe";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        RemoveTree(folder + L".staging");
        HANDLE gate = nullptr;
        ASSERT_NO_FATAL_FAILURE(InstallWithAGatedUninstaller(folder, gate));
        // A gate of an earlier case still running from the temporary folder
        // would add its log to the ones this case looks for.
        AwaitProgramsBelow(e2e::TempFolder());

        e2e::StartedProgram installer;
        {
            e2e::EnvironmentGuard cut(L"TIRVO_SECURITY_SEAM_CUT_STEP",
                                      c.moment == kPlacing ? L"*.staging\\files\\Tirvo_Browser.exe>*" : L"");
            const std::wstring program = c.moment == kPlacing ? SeamInstaller() : e2e::ProgramPath(L"Tirvo_win.exe");
            ASSERT_TRUE(installer.Start(L"\"" + program + L"\" -silentInstall"));
        }
        // The installer's copy of the earlier uninstaller, named after it.
        std::wstring gateCopy;
        // The earlier uninstaller's work, as it goes on whatever became of
        // the installer that started it.
        auto earlierRemoval = [&] {
            ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"uninstall.exe").c_str(), removal.c_str(), FALSE));
            e2e::RunResult removed = RunInstaller(L"-uninstallDIR=\"" + folder + L"\" -silent -cover", removal);
            ASSERT_TRUE(removed.finished);
        };
        if (c.moment == kKeptCopyAppears) {
            EXPECT_TRUE(PollUntil([&] { return e2e::FolderExists(folder + L".earlier"); })) << "no kept copy";
        } else {
            EXPECT_TRUE(e2e::WaitUntil(UninstallerCopyRan))
                << "the earlier uninstaller did not start; the installer "
                << (installer.Running() ? "still runs" : "has ended");
            std::vector<std::wstring> logs = UninstallerCopyLogs();
            if (!logs.empty()) gateCopy = CopyOfLog(logs.front());
        }
        if (c.moment == kUninstallerEnded) {
            ASSERT_NO_FATAL_FAILURE(earlierRemoval());
            SetEvent(gate);
            // A running program's file cannot be opened for writing alone; the
            // installer deletes its copy once it has ended.
            EXPECT_TRUE(PollUntil([&] {
                HANDLE file = CreateFileW(gateCopy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                // Its folder may have gone with it already.
                if (file == INVALID_HANDLE_VALUE)
                    return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
                CloseHandle(file);
                return true;
            })) << "the earlier uninstaller did not end";
        }
        if (c.moment == kPlacing) {
            SetEvent(gate);
            EXPECT_EQ(9u, installer.Finish(kInstallTimeoutMs).exitCode) << "not ended inside its placing";
        }
        if (installer.Running()) TerminateProcess(installer.process, 9);
        installer.Finish(kInstallTimeoutMs);
        SetEvent(gate);
        // Its clean-up then runs with no install lock held.
        if (c.moment == kUninstallerRuns) {
            ASSERT_NO_FATAL_FAILURE(earlierRemoval());
        }
        e2e::WaitUntil([&] { return e2e::ProcessesBelow(TempFolder()).empty(); });

        bool inPlace = e2e::FileExists(folder + L"\\Tirvo_Browser.exe");
        bool keptBeside = false;
        for (int n = 1; n <= 9; ++n) {
            std::wstring kept = folder + L".earlier" + (n > 1 ? L"." + std::to_wstring(n) : L"");
            keptBeside = keptBeside || e2e::FileExists(kept + L"\\files\\Tirvo_Browser.exe");
        }
        EXPECT_TRUE(inPlace || keptBeside) << "the earlier browser is lost";
        // Ended inside its placing (as a kill once the earlier uninstaller
        // has ended may be, on a busy machine), the install leaves its
        // placing's record: the next start finishes the placing, puts
        // nothing back, and the uninstaller it runs is the new browser's own.
        const bool placing = e2e::FileExists(folder + L"\\tirvo.move");
        EXPECT_TRUE(placing || c.moment != kPlacing) << "no placing under way";

        for (const std::wstring& log : UninstallerCopyLogs()) RemoveTree(log);
        ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
        // Put back first, with its entry: its uninstaller ran again.
        if (!inPlace && !placing) ExpectEarlierUninstallerRan("-uninstallDIR=\"" + Utf8Of(folder) + "\" -silent");
        ExpectPayloadIn(folder);
        ExpectRegistered(folder);
        ExpectShortcuts(folder);
        AwaitProgramsBelow(folder);
        EXPECT_FALSE(e2e::FolderExists(folder + L".earlier"));

        std::wstring command;
        ASSERT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString", command));
        std::wstring entryFolder = command.substr(0, command.rfind(L"\\Tirvo_Desktop.exe --uninstall"));
        ASSERT_TRUE(CopyFileW((entryFolder + L"\\uninstall.exe").c_str(), removal.c_str(), FALSE));
        e2e::RunResult removed = RunInstaller(L"-uninstallDIR=\"" + entryFolder + L"\" -silent", removal);
        ASSERT_TRUE(removed.finished);
        EXPECT_FALSE(e2e::FolderExists(folder));
        EXPECT_FALSE(e2e::FolderExists(folder + L".earlier"));
        EXPECT_FALSE(e2e::FolderExists(folder + L".staging"));
        EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
        EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kProductKey));
        EXPECT_FALSE(e2e::FileExists(DesktopLink()));
        EXPECT_FALSE(e2e::FolderExists(StartMenuFolder()));
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            EXPECT_FALSE(e2e::RegKeyExists(root, e2e::kLeftoverProofKey)) << "a proof outlived its leftover";
        CloseHandle(gate);
        RemoveTree(removal);
    }
}

// C:\ProgramData lets every user create folders: a standard user may plant
// one of the names an install keeps its earlier install or stages its payload
// in, with a mark inside and, for a kept install, programs and registry keys
// an interrupted install would put back and run. Without the proof an install
// of ours leaves where only the installing account writes, such a folder is
// the user's: nothing in it runs or reaches the install folder or the
// registry, it stays as it is, and the install still leaves a working browser.
TEST_F(InstallerE2E, InterruptedInstallsAreOnlyTheProductsOwn) {
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    const wchar_t kPlantedKey[] = L"SOFTWARE\\Tirvo_Browser";
    struct Case {
        const char* what;
        std::wstring planted;
        bool keptInstall;
    } cases[] = {
        {"a kept install with no install beside", folder + L".earlier", true},
        {"a staging folder with no install beside", folder + L".staging", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        RemoveTree(folder + L".staging");
        e2e::DeleteRegTree(HKEY_LOCAL_MACHINE, kPlantedKey);
        ASSERT_TRUE(CreateDirectoryW(c.planted.c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(c.planted + L"\\tirvo.leftover", ""));
        if (c.keptInstall) {
            ASSERT_TRUE(CreateDirectoryW((c.planted + L"\\files").c_str(), nullptr));
            // The recording stand-in as each of the programs an interrupted
            // install's put-back runs or an install runs on the put-back one.
            for (const wchar_t* program : {L"setup.exe", L"uninstall.exe", L"Tirvo_Desktop.exe"})
                ASSERT_TRUE(CopyFileW(PayloadPath(L"stand_ins\\uninstall.exe").c_str(),
                                      (c.planted + L"\\files\\" + program).c_str(), FALSE));
            ASSERT_TRUE(e2e::WriteFileBytes(c.planted + L"\\files\\planted.dll", "planted"));
            const std::wstring entry = folder + L"\\Tirvo_Desktop.exe --uninstall", planted = L"planted";
            auto text = [](const std::wstring& value) {
                const BYTE* bytes = reinterpret_cast<const BYTE*>(value.c_str());
                return std::vector<BYTE>(bytes, bytes + (value.size() + 1) * sizeof(wchar_t));
            };
            std::vector<KeptKey> keys = {
                {HKEY_CURRENT_USER, kBrowserEntry, {}, {{L"UninstallString", REG_SZ, text(entry)}}},
                {HKEY_LOCAL_MACHINE, kPlantedKey, {}, {{L"Planted", REG_SZ, text(planted)}}},
            };
            ASSERT_TRUE(e2e::WriteFileBytes(c.planted + L"\\registry.keys", KeptKeysBytes(keys)));
        } else {
            ASSERT_TRUE(e2e::WriteFileBytes(c.planted + L"\\plan.txt", "the user's plan"));
        }
        const std::map<std::wstring, std::string> before = e2e::TreeSnapshot(c.planted);

        ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
        AwaitProgramsBelow(folder);
        EXPECT_FALSE(UninstallerCopyRan()) << "a planted uninstaller ran";
        EXPECT_EQ(std::vector<std::string>{"\"" + Utf8Of(folder) + "\\setup.exe\" -install"},
                  LoggedLines(folder + L"\\setup.exe.log", 1));
        EXPECT_FALSE(e2e::RegKeyExists(HKEY_LOCAL_MACHINE, kPlantedKey));
        EXPECT_FALSE(e2e::FileExists(folder + L"\\planted.dll"));
        EXPECT_TRUE(before == e2e::TreeSnapshot(c.planted)) << "the planted folder changed";
        EXPECT_TRUE(e2e::FileExists(folder + L"\\Tirvo_Browser.exe"));
        ExpectRegistered(folder);
        ExpectShortcuts(folder);
        EXPECT_FALSE(e2e::FolderExists(folder + L".staging.2")) << "the install's own staging folder is left";
        RemoveTree(c.planted);
        e2e::DeleteRegTree(HKEY_LOCAL_MACHINE, kPlantedKey);
    }
}

// A reinstall ended from outside while its earlier uninstaller ran, and that
// uninstaller's removal going on without it, leave the earlier browser only
// in its kept install. The next start puts it back; ended itself the moment
// the folder is back, it must leave what the start after it can finish: a
// put-back split between the folder and the kept install would refuse every
// later start. In one prefix, round after round, as such a state would stay.
TEST_F(InstallerE2E, HeldFoldersCutPutBackIsFinishedByTheNextStart) {
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    const std::wstring removal = TempFolder() + L"removal_uninstall.exe";
    CleanMachine();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        RemoveTree(folder + L".staging");
        HANDLE gate = nullptr;
        e2e::StartedProgram installer;
        ASSERT_NO_FATAL_FAILURE(ReinstallUntilItsEarlierUninstallerRuns(folder, gate, installer));
        TerminateProcess(installer.process, 9);
        installer.Finish(kInstallTimeoutMs);
        SetEvent(gate);
        ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"uninstall.exe").c_str(), removal.c_str(), FALSE));
        ASSERT_TRUE(RunInstaller(L"-uninstallDIR=\"" + folder + L"\" -silent -cover", removal).finished);
        e2e::WaitUntil([&] { return e2e::ProcessesBelow(TempFolder()).empty(); });
        ASSERT_FALSE(e2e::FolderExists(folder)) << "the earlier removal left the folder";
        ASSERT_TRUE(e2e::FileExists(folder + L".earlier\\files\\Tirvo_Browser.exe"));

        // The start that puts it back, ended as soon as the folder holds an item.
        ASSERT_TRUE(installer.Start(L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall"));
        EXPECT_TRUE(PollUntil([&] { return !e2e::FindInFolder(folder, L"*").empty() || !installer.Running(); }));
        TerminateProcess(installer.process, 9);
        installer.Finish(kInstallTimeoutMs);
        AwaitProgramsBelow(folder);

        for (const std::wstring& log : UninstallerCopyLogs()) RemoveTree(log);
        ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
        ExpectPayloadIn(folder);
        ExpectRegistered(folder);
        ExpectShortcuts(folder);
        AwaitProgramsBelow(folder);
        EXPECT_FALSE(e2e::FolderExists(folder + L".earlier"));
        CloseHandle(gate);
    }
    RemoveTree(removal);
}

// A removal that could not finish left marks to delete the folder and its
// files at the next restart; an install placed since must lose nothing to
// them, however early it is cut after placing (the seam build ends itself
// the moment every item is placed), nor after a power cut: the marks taken
// back are on disk before the first item is placed. Where they cannot be
// flushed (the seam refuses), nothing is placed and nothing changes.
TEST_F(InstallerE2E, HeldFoldersRestartMarksNeverReachABrowserPlacedAfterThem) {
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    const std::wstring log = TempFolder() + L"restart_marks_seam.log";
    struct Case {
        const char* what;
        bool earlier, flushRefused;
    } cases[] = {
        {"over an earlier install", true, false},
        {"into no folder", false, false},
        {"over an earlier install, the flush refused", true, true},
        {"into no folder, the flush refused", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        RemoveTree(log);
        if (c.earlier) ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
        AwaitProgramsBelow(folder);
        const std::map<std::wstring, std::string> before = e2e::TreeSnapshot(folder);
        const std::vector<std::wstring> marks = {L"\\??\\" + folder + L"\\Tirvo_Browser.exe", L"",
                                                 L"\\??\\" + folder + L"\\locales", L"", L"\\??\\" + folder, L""};
        ASSERT_TRUE(e2e::SetRestartOperations(marks));
        e2e::RunResult run;
        {
            e2e::EnvironmentGuard logged(L"TIRVO_SECURITY_SEAM_LOG", log);
            e2e::EnvironmentGuard cut(L"TIRVO_SECURITY_SEAM_CUT_AFTER_PLACING", c.flushRefused ? L"" : L"1");
            e2e::EnvironmentGuard refused(L"TIRVO_SECURITY_SEAM_REFUSE_FLUSH", c.flushRefused ? L"Session Manager" : L"");
            run = RunInstaller(L"-silentInstall", e2e::ProgramPath(L"Tirvo_win_security_seam.exe"));
        }
        ASSERT_TRUE(run.finished);
        std::string bytes;
        e2e::ReadFileBytes(log, bytes);
        const std::vector<std::string> lines = e2e::Lines(bytes);
        auto first = [&](const std::string& start, const std::string& holding) {
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i].compare(0, start.size(), start) == 0 && lines[i].find(holding) != std::string::npos)
                    return int(i);
            return int(lines.size());
        };
        const int flushed = first("flushed\t", "\\Control\\Session Manager\t");
        const int moved = first("step\t", "");
        if (c.flushRefused) {
            EXPECT_EQ(1u, run.exitCode);
            EXPECT_EQ(int(lines.size()), moved) << "a step was taken: " << lines[moved];
            EXPECT_TRUE(before == e2e::TreeSnapshot(folder));
            EXPECT_EQ(marks, e2e::RestartOperations());
            ASSERT_TRUE(e2e::SetRestartOperations({}));
            AwaitProgramsBelow(folder);
            continue;
        }
        EXPECT_LT(flushed, moved) << "the marks taken back were not on disk before placing";
        EXPECT_TRUE(e2e::FileExists(folder + L"\\Tirvo_Browser.exe")) << "the cut came before placing";
        std::vector<std::wstring> left = e2e::RestartOperations();
        ASSERT_TRUE(e2e::SetRestartOperations({}));
        for (const std::wstring& mark : left)
            EXPECT_EQ(std::wstring::npos, mark.find(folder)) << "left for the next restart: " << Utf8Of(mark);
        AwaitProgramsBelow(folder);
    }
    RemoveTree(log);
}

// Nothing of a move is left beside or inside folder: no kept install, no
// staging folder, no holding folder, no record of a move, no proof.
void ExpectNoMoveLeftovers(const std::wstring& folder) {
    const std::wstring parent = folder.substr(0, folder.rfind(L'\\')), name = folder.substr(parent.size() + 1);
    for (const wchar_t* suffix : {L".earlier*", L".staging*"})
        for (const std::wstring& left : e2e::FindInFolder(parent, (name + suffix).c_str()))
            ADD_FAILURE() << "left: " << Utf8Of(left);
    for (const std::wstring& left : e2e::FindInFolder(folder, L"old*.tmp")) ADD_FAILURE() << "left: " << Utf8Of(left);
    EXPECT_FALSE(e2e::FileExists(folder + L"\\tirvo.move"));
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        EXPECT_FALSE(e2e::RegKeyExists(root, e2e::kLeftoverProofKey)) << "a proof outlived its leftover";
}

// Where the install folder cannot be replaced by one rename, each name in it
// is replaced in two steps: the item there aside, then the other one in. Each
// row cuts such a move between its two steps (the seam build refuses steps
// to reach the road, then ends itself before the named step): the update's
// placing of a program, the undo of a placing that failed, and the put-back
// of the earlier install item by item where its folder cannot be moved
// aside. The earlier uninstaller only records, so every earlier item is
// there to be replaced. The next start finishes the move: the browser whole
// and registered; a further start leaves nothing of it.
TEST_F(InstallerE2E, CutMovesAreFinishedByTheNextStart) {
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    const std::wstring staged = L"*.staging\\files\\*>*";
    struct Case {
        const char* what;
        std::wstring arguments, refuse, refuseAfter, cut;
        bool withoutEntry = false;  // the earlier install's entry gone: nothing kept, no put-back
        unsigned exitCode = 9;      // 9: cut where the row says
        bool updaterNext = false;   // the updater in the folder (the browser starts it) is the next start
        // The earlier uninstaller deletes all but the updater's file, as a
        // running updater's cannot go (the test does it while the gate
        // stand-in holds the install there).
        bool updaterLeft = false;
    } cases[] = {
        {"the update's placing, between a program moved aside and the new one moved in",
         L"-updateDIR=\"" + folder + L"\" -lang=zh-CN", L"", L"", L"*.staging\\files\\Tirvo_Browser.exe>*"},
        {"a failed placing's undo, between the new program moved out and the earlier one moved back",
         L"-silentInstall", staged, L"*.staging\\files\\Tirvo_Browser.exe>*", L"*.tmp\\Tirvo_Browser.exe>*"},
        {"the put-back item by item, between a name moved aside and its kept copy put in", L"-silentInstall",
         staged + L"|*>*.earlier\\replaced", L"", L"*.earlier\\files\\Tirvo_Browser.exe>*"},
        {"a failed placing whose undo could not move the earlier program back, its staging folder deleted",
         L"-silentInstall", staged + L"|*.tmp\\Tirvo_Browser.exe>*", L"*.staging\\files\\Tirvo_Browser.exe>*", L"",
         true, 1},
        // The put-back's own record must not take the undo's proof with it.
        {"a failed placing whose undo could not finish, then a put-back item by item in the same folder",
         L"-silentInstall", staged + L"|*.tmp\\Tirvo_Browser.exe>*|*>*.earlier\\replaced",
         L"*.staging\\files\\Tirvo_Browser.exe>*", L"", false, 1},
        {"the put-back item by item cut as above, the updater starting next: it left the folder short", L"-silentInstall",
         staged + L"|*>*.earlier\\replaced", L"", L"*.earlier\\files\\Tirvo_Browser.exe>*", false, 9, true},
        // Between the undo's end and the put-back's first step the folder is
        // what the earlier uninstaller left: a record must cover it.
        {"a failed placing undone whole over what the earlier uninstaller left, cut before the put-back's first step, "
         "the updater starting next",
         L"-silentInstall", staged, L"*.staging\\files\\Tirvo_Browser.exe>*", L"*>*.earlier\\replaced", false, 9, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        RemoveTree(folder + L".staging");
        ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
        AwaitProgramsBelow(folder);
        HANDLE gate = nullptr;
        if (c.updaterLeft) {
            AwaitProgramsBelow(e2e::TempFolder());
            for (const std::wstring& log : UninstallerCopyLogs()) RemoveTree(log);
            ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"installer_e2e_gate.exe").c_str(),
                                  (folder + L"\\uninstall.exe").c_str(), FALSE));
            gate = CreateEventW(nullptr, TRUE, FALSE, kGateEvent);
            ASSERT_TRUE(gate != nullptr);
            ResetEvent(gate);
        } else {
            ASSERT_TRUE(CopyFileW(PayloadPath(L"stand_ins\\uninstall.exe").c_str(),
                                  (folder + L"\\uninstall.exe").c_str(), FALSE));
        }
        if (c.withoutEntry) ASSERT_TRUE(e2e::DeleteRegTree(HKEY_CURRENT_USER, kBrowserEntry));
        {
            e2e::EnvironmentGuard refuse(L"TIRVO_SECURITY_SEAM_REFUSE_STEP", c.refuse);
            e2e::EnvironmentGuard refuseAfter(L"TIRVO_SECURITY_SEAM_REFUSE_AFTER", c.refuseAfter);
            e2e::EnvironmentGuard cut(L"TIRVO_SECURITY_SEAM_CUT_STEP", c.cut);
            PipeRecorder pipe;  // the update reports its progress
            e2e::RunResult run;
            if (gate) {
                e2e::StartedProgram installer;
                ASSERT_TRUE(installer.Start(L"\"" + SeamInstaller() + L"\" " + c.arguments));
                ASSERT_TRUE(e2e::WaitUntil(UninstallerCopyRan)) << "the earlier uninstaller did not start";
                for (const std::wstring& item : e2e::FindInFolder(folder, L"*"))
                    if (item != folder + L"\\updater.exe") RemoveTree(item);
                SetEvent(gate);
                run = installer.Finish(kInstallTimeoutMs);
                CloseHandle(gate);
            } else {
                run = RunInstaller(c.arguments, SeamInstaller());
            }
            pipe.Stop();
            ASSERT_TRUE(run.finished);
            ASSERT_EQ(c.exitCode, run.exitCode) << "not cut or refused where the row says";
        }
        if (c.updaterLeft) {
            ASSERT_FALSE(e2e::FileExists(folder + L"\\Tirvo_Browser.exe")) << "the folder is not short";
        }
        AwaitProgramsBelow(folder);
        AwaitProgramsBelow(e2e::TempFolder());
        for (const std::wstring& log : UninstallerCopyLogs()) RemoveTree(log);

        if (c.updaterNext) {
            // Written today: it ends once it has finished what it finds.
            ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProductKey, L"CancelTime", TodayUtc()));
            e2e::RunResult run =
                RunInstaller(L"-lang=\"zh-CN\" -installDIR=\"" + folder + L"\"", folder + L"\\updater.exe");
            ASSERT_TRUE(run.finished);
            AwaitProgramsBelow(folder);
            // The earlier browser whole again (its uninstaller the recording one).
            for (const PayloadEntry& entry : PayloadManifest())
                EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"\\" + entry.path).c_str()))
                    << "short of " << Utf8Of(entry.path);
            EXPECT_FALSE(e2e::FileExists(folder + L"\\tirvo.move"));
            // The rest of the put-back is the installer's: kept whole for it.
            EXPECT_TRUE(e2e::FileExists(folder + L".earlier\\registry.keys"));
        }
        ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
        ExpectPayloadIn(folder);
        ExpectRegistered(folder);
        AwaitProgramsBelow(folder);
        ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
        AwaitProgramsBelow(folder);
        ExpectNoMoveLeftovers(folder);
    }
}

// A put-back registers the earlier browser again with its setup program,
// started only from the folder its kept files went back as, held by their
// identity. The placing fails (the seam build refuses its steps), the kept
// install goes back by one rename, and the moment its files are back the seam
// build ends itself (the next start must still register it: it stops at the
// folder's securing, once the put-back is finished), or moves the folder aside
// and a folder of someone else's, with a setup.exe, into its name (nothing of
// that one may run).
TEST_F(InstallerE2E, CutMovesPutBackRegistersOnlyTheFolderItPutBack) {
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    const std::wstring planted = ShellFolder(CSIDL_COMMON_APPDATA) + L"\\planted_by_a_user";
    auto registrations = [&] {
        std::string bytes;
        e2e::ReadFileBytes(folder + L"\\setup.exe.log", bytes);
        int count = 0;
        for (const std::string& line : e2e::Lines(bytes)) count += line.find(" -install") != std::string::npos;
        return count;
    };
    struct Case {
        const char* what;
        bool cut;  // else swapped
    } cases[] = {
        {"cut once the files are back: the next start registers it", true},
        {"a folder swapped in once the files are back: its setup.exe never runs", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        for (const std::wstring& left : {folder + L".staging", folder + L".aside", planted}) RemoveTree(left);
        ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
        AwaitProgramsBelow(folder);
        ASSERT_TRUE(CopyFileW(PayloadPath(L"stand_ins\\uninstall.exe").c_str(), (folder + L"\\uninstall.exe").c_str(),
                              FALSE));
        RemoveTree(folder + L"\\setup.exe.log");
        if (!c.cut) {
            ASSERT_TRUE(CreateDirectoryW(planted.c_str(), nullptr));
            for (const wchar_t* program : {L"Tirvo_Browser.exe", L"setup.exe", L"uninstall.exe", L"Tirvo_Desktop.exe"})
                ASSERT_TRUE(CopyFileW(PayloadPath(L"stand_ins\\setup.exe").c_str(), (planted + L"\\" + program).c_str(),
                                      FALSE));
        }
        {
            e2e::EnvironmentGuard refuse(L"TIRVO_SECURITY_SEAM_REFUSE_STEP", L"*.staging\\files\\*>*");
            e2e::EnvironmentGuard cut(L"TIRVO_SECURITY_SEAM_CUT_PUT_BACK", c.cut ? L"1" : L"");
            e2e::EnvironmentGuard swap(L"TIRVO_SECURITY_SEAM_SWAP_PUT_BACK", c.cut ? L"" : planted);
            e2e::RunResult run = RunInstaller(L"-silentInstall", SeamInstaller());
            ASSERT_TRUE(run.finished);
            ASSERT_EQ(c.cut ? 9u : 1u, run.exitCode);
        }
        AwaitProgramsBelow(folder);
        AwaitProgramsBelow(e2e::TempFolder());
        for (const std::wstring& log : UninstallerCopyLogs()) RemoveTree(log);
        if (c.cut) {
            ASSERT_TRUE(e2e::FileExists(folder + L"\\Tirvo_Browser.exe")) << "the kept files are not back";
            ASSERT_EQ(0, registrations()) << "registered before the cut";
            e2e::EnvironmentGuard refused(L"TIRVO_SECURITY_SEAM_REFUSE", L"1");
            ASSERT_TRUE(RunInstaller(L"-silentInstall", SeamInstaller()).finished);
            AwaitProgramsBelow(folder);
            EXPECT_EQ(1, registrations()) << "the put-back's registration never ran";
            EXPECT_FALSE(e2e::FileExists(folder + L".earlier\\registry.keys")) << "the put-back is left unfinished";
        } else {
            ASSERT_TRUE(e2e::FolderExists(folder + L".aside")) << "not swapped";
            for (const std::wstring& log : e2e::FindInFolder(folder, L"*.log")) ADD_FAILURE() << "ran: " << Utf8Of(log);
            RemoveTree(folder);
            ASSERT_TRUE(MoveFileW((folder + L".aside").c_str(), folder.c_str()));
        }
        ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
        ExpectPayloadIn(folder);
        ExpectRegistered(folder);
        AwaitProgramsBelow(folder);
    }
    RemoveTree(planted);
}

// While the install runs, the folders it acts on are its own: the install
// folder held from its securing (its earlier uninstaller cannot remove it,
// nor anyone rename another into its name for the put-back to merge into),
// the staging folder from its making (nobody renames it aside and another
// in, whose programs would be placed and run). Each row does that to the
// install, by Windows' own rename, while its earlier uninstaller runs.
TEST_F(InstallerE2E, HeldFoldersAreNeverSwappedUnderAnInstall) {
    SetWindowsVersion(L"win7");
    const std::wstring folder = DefaultFolder();
    const std::wstring planted = MakeFolder(ShellFolder(CSIDL_COMMON_APPDATA) + L"\\planted_by_a_user");
    enum Swap { kInstallFolder, kStagingFolder };
    struct Case {
        const char* what;
        Swap swap;
    } cases[] = {
        {"a folder holding locales\\ renamed in where the install folder was", kInstallFolder},
        {"a folder of programs renamed in where the staging folder was", kStagingFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CleanMachine();
        RemoveTree(folder + L".staging");
        RemoveTree(planted);
        ASSERT_TRUE(CreateDirectoryW(planted.c_str(), nullptr));
        std::wstring inside = planted;
        if (c.swap == kStagingFolder) {
            inside = planted + L"\\files";
            ASSERT_TRUE(CreateDirectoryW(inside.c_str(), nullptr));
            for (const wchar_t* program : {L"Tirvo_Browser.exe", L"setup.exe", L"uninstall.exe", L"Tirvo_Desktop.exe"})
                ASSERT_TRUE(CopyFileW(PayloadPath(L"stand_ins\\uninstall.exe").c_str(),
                                      (inside + L"\\" + program).c_str(), FALSE));
        }
        ASSERT_TRUE(CreateDirectoryW((inside + L"\\locales").c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(inside + L"\\locales\\planted.pak", "the user's"));
        const auto before = e2e::TreeSnapshot(planted);

        HANDLE gate = nullptr;
        e2e::StartedProgram installer;
        ASSERT_NO_FATAL_FAILURE(ReinstallUntilItsEarlierUninstallerRuns(folder, gate, installer));
        ASSERT_TRUE(e2e::FileExists(folder + L".earlier\\registry.keys"));
        const std::wstring target = c.swap == kInstallFolder ? folder : folder + L".staging";
        std::wstring plantedNow = planted;
        if (c.swap == kInstallFolder) RemoveTree(folder);  // as the earlier uninstaller would
        if (MoveFileW(target.c_str(), (target + L".aside").c_str()) || !e2e::FolderExists(target)) {
            if (MoveFileW(planted.c_str(), target.c_str())) plantedNow = target;
        }
        SetEvent(gate);
        e2e::RunResult run = installer.Finish(kInstallTimeoutMs);
        ASSERT_TRUE(run.finished);
        AwaitProgramsBelow(folder);
        EXPECT_TRUE(before == e2e::TreeSnapshot(plantedNow)) << "the planted folder changed: " << Utf8Of(plantedNow);
        if (plantedNow == planted) {
            // The swap was refused: the install went on, whole.
            EXPECT_EQ(0u, run.exitCode);
            ExpectPayloadIn(folder);
            ExpectRegistered(folder);
        } else {
            EXPECT_NE(0u, run.exitCode);
        }
        const std::wstring programs = c.swap == kStagingFolder ? plantedNow + L"\files" : plantedNow;
        for (const std::wstring& log : e2e::FindInFolder(programs, L"*.log")) ADD_FAILURE() << "ran: " << Utf8Of(log);
        if (plantedNow != planted) RemoveTree(plantedNow);
        RemoveTree(target + L".aside");
        CloseHandle(gate);
    }
}

// The earlier install the entry names in another folder is held from its
// check until its uninstaller copies have run. The seam build renames it
// aside the moment after the check and a folder of someone else's, with
// the four programs, into its name: the rename is refused, and the earlier
// uninstaller that runs is the real install's. Had it gone in, nothing of
// that folder would be copied, run or deleted.
TEST_F(InstallerE2E, HeldFoldersEarlierInstallElsewhereIsHeldUntilItsUninstallerRan) {
    SetWindowsVersion(L"win7");
    const std::wstring earlier = MakeFolder(L"C:\\earlier_elsewhere") + L"\\" + kFolderName;
    const std::wstring planted = MakeFolder(ShellFolder(CSIDL_COMMON_APPDATA) + L"\\planted_by_a_user");
    StageEarlierInstall(earlier);
    for (const wchar_t* program : {L"Tirvo_Browser.exe", L"setup.exe", L"uninstall.exe", L"Tirvo_Desktop.exe"})
        ASSERT_TRUE(CopyFileW(PayloadPath(L"stand_ins\\uninstall.exe").c_str(), (planted + L"\\" + program).c_str(),
                              FALSE));
    ASSERT_TRUE(e2e::WriteFileBytes(planted + L"\\theirs.txt", "a user's"));

    e2e::RunResult run;
    if (!InstallSwappingInAfterTheCheck(planted, earlier, run)) {
        EXPECT_EQ(0u, run.exitCode);
        ExpectEarlierUninstallerRan("-uninstallDIR=\"" + Utf8Of(earlier) + "\" -silent -cover");
        ExpectPayloadIn(DefaultFolder());
        ExpectRegistered(DefaultFolder());
    }
}

// An earlier desktop helper's uninstaller runs only from a folder that is the
// helper's install: a real folder (no link) named as the helper installs
// itself, "Tirvo\desktop", holding its uninstaller as a plain file, all of it
// and every folder above it an administrator's. Any other folder the entry
// names is no install of the helper's: its uninstall.exe is not run, as the
// installer's account, on whatever it would delete, and the install goes on
// without it. Each row plants such a folder for the entry to name.
TEST_F(InstallerE2E, DesktopHelperFolderThatIsNoHelpersInstallIsNotRun) {
    SetWindowsVersion(L"win7");
    const std::wstring root = MakeFolder(L"C:\\helper_plants");
    const std::wstring uninstaller = PayloadPath(L"stand_ins\\uninstall.exe");
    enum Plant { kLinkInTheName, kOtherName, kOtherParentName, kNoUninstaller, kUninstallerAFolder, kUsersParent };
    struct Case {
        const char* fault;
        Plant plant;
        const wchar_t* folder;  // below root, the folder the entry names
    } cases[] = {
        {"a link named desktop run the uninstaller of the folder it leads to", kLinkInTheName, L"Tirvo\\desktop"},
        {"a folder of another name taken for the helper's", kOtherName, L"Tirvo\\tools"},
        {"a desktop folder under another name taken for the helper's", kOtherParentName, L"Other\\desktop"},
        {"a helper folder without its uninstaller stopped the install", kNoUninstaller, L"Tirvo\\desktop"},
        {"a folder named uninstall.exe taken for the uninstaller, the install stopped", kUninstallerAFolder,
         L"Tirvo\\desktop"},
        {"a folder whose parent a standard user owns run its uninstaller", kUsersParent, L"Tirvo\\desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        CleanMachine();
        const std::wstring folder = root + L"\\" + c.folder;
        const std::wstring target = root + L"\\elsewhere";
        e2e::RemoveHostLink(folder);
        RemoveTree(root);
        ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, (c.plant == kLinkInTheName ? target : folder).c_str(), nullptr));
        const std::wstring holder = c.plant == kLinkInTheName ? target : folder;
        if (c.plant == kUninstallerAFolder) {
            ASSERT_TRUE(CreateDirectoryW((holder + L"\\uninstall.exe").c_str(), nullptr));
        } else if (c.plant != kNoUninstaller) {
            ASSERT_TRUE(CopyFileW(uninstaller.c_str(), (holder + L"\\uninstall.exe").c_str(), FALSE));
        }
        ASSERT_TRUE(e2e::WriteFileBytes(holder + L"\\notes.txt", "someone's"));
        if (c.plant == kLinkInTheName) {
            ASSERT_TRUE(CreateDirectoryW((root + L"\\Tirvo").c_str(), nullptr));
            ASSERT_TRUE(e2e::MakeHostLink(folder, target));
        }
        if (c.plant == kUsersParent) {
            ASSERT_TRUE(e2e::OwnItemAsStandardUser(root + L"\\Tirvo"));
        }
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kDesktopEntry, L"UninstallString",
                                        folder + L"\\Tirvo_Desktop.exe --uninstall"));
        const auto before = e2e::TreeSnapshot(holder);

        e2e::RunResult run = RunInstaller(L"-silentInstall");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        AwaitProgramsBelow(DefaultFolder());
        EXPECT_FALSE(UninstallerCopyRan()) << "its uninstaller ran";
        for (const std::wstring& log : e2e::FindInFolder(holder, L"*.log")) ADD_FAILURE() << "ran: " << Utf8Of(log);
        EXPECT_TRUE(before == e2e::TreeSnapshot(holder)) << "the planted folder changed";
        ExpectPayloadIn(DefaultFolder());
        ExpectRegistered(DefaultFolder());
        e2e::RemoveHostLink(folder);
    }
    RemoveTree(root);
}

// The earlier desktop helper's folder is held from its check until its
// uninstaller's copy has run, and the copy is made from the folder held. The
// seam build renames it aside the moment after the check and puts a folder
// of someone else's, with an uninstall.exe, in its name: the rename is
// refused, and the uninstaller that runs is the helper's own. Had it gone
// in, nothing of that folder would be copied or run.
TEST_F(InstallerE2E, DesktopHelperFolderIsHeldUntilItsUninstallerRan) {
    SetWindowsVersion(L"win7");
    std::wstring helperFolder;
    ASSERT_NO_FATAL_FAILURE(StageEarlierDesktopHelper(helperFolder));
    const std::wstring planted = MakeFolder(ShellFolder(CSIDL_COMMON_APPDATA) + L"\\planted_by_a_user");
    ASSERT_TRUE(CopyFileW(PayloadPath(L"stand_ins\\uninstall.exe").c_str(), (planted + L"\\uninstall.exe").c_str(),
                          FALSE));
    ASSERT_TRUE(e2e::WriteFileBytes(planted + L"\\theirs.txt", "a user's"));

    e2e::RunResult run;
    if (!InstallSwappingInAfterTheCheck(planted, helperFolder, run)) {
        EXPECT_EQ(0u, run.exitCode);
        ExpectEarlierUninstallerRan(Utf8Of(helperFolder) + " -silent");
        ExpectPayloadIn(DefaultFolder());
    }
}

// The real earlier uninstaller, run on the install the entry names in
// another folder, empties it but cannot remove it while the install holds
// it, and marks it for the next restart instead. The install then deletes
// the emptied folder through its hold and takes that mark back (it would
// take whatever is made in that name by then); the machine's other marks
// stay.
TEST_F(InstallerE2E, HeldFoldersEarlierInstallElsewhereEmptiedGoesWithItsRestartMark) {
    SetWindowsVersion(L"win7");
    const std::wstring earlier = MakeFolder(L"C:\\earlier_elsewhere") + L"\\" + kFolderName;
    ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
    AwaitProgramsBelow(DefaultFolder());
    ASSERT_TRUE(MoveFileW(DefaultFolder().c_str(), earlier.c_str()));
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString",
                                    earlier + L"\\Tirvo_Desktop.exe --uninstall"));
    // Beside it, one in a name it begins, and a rename out of it: not marks on it.
    const std::vector<std::wstring> others = {L"\\??\\C:\\earlier_elsewhere\\not_ours.tmp", L"",
                                              L"\\??\\" + earlier + L" 2\\not_ours.tmp", L"",
                                              L"\\??\\C:\\earlier_elsewhere\\moved.tmp",
                                              L"!\\??\\" + earlier + L" 2\\moved.tmp"};
    ASSERT_TRUE(e2e::SetRestartOperations(others));
    for (const std::wstring& log : UninstallerCopyLogs()) RemoveTree(log);

    ASSERT_NO_FATAL_FAILURE(InstallWith(L"-silentInstall"));
    AwaitProgramsBelow(DefaultFolder());
    EXPECT_FALSE(e2e::FolderExists(earlier)) << "the emptied earlier folder stays";
    EXPECT_FALSE(e2e::FolderExists(earlier + L".earlier")) << "the kept install stays";
    EXPECT_EQ(others, e2e::RestartOperations());
    ExpectPayloadIn(DefaultFolder());
    ExpectRegistered(DefaultFolder());
    ExpectShortcuts(DefaultFolder());
    ASSERT_TRUE(e2e::SetRestartOperations({}));
}

// ---- the installer's windows ----

// Where the layouts put the controls the tests click, in client coordinates
// (skins/installer/installer_cn.xml and installWarning_cn.xml).
const POINT kInstallButton = {290, 289};
const POINT kLicenceButton = {140, 352};
const POINT kDefaultOption = {191, 352};
const POINT kCustomizeButton = {513, 352};
const POINT kChooseFolderButton = {535, 402};
const POINT kCloseButton = {565, 15};
const POINT kProgressBarStart = {60, 310};
const POINT kProgressBarMiddle = {290, 310};
const POINT kProgressBarEnd = {520, 310};
const POINT kArrowOption = {543, 353};
const POINT kPathEdit = {300, 401};
const POINT kWarningYes = {179, 174};
const POINT kWarningNo = {285, 174};
const wchar_t kMainTitle[] = L"Tirvo浏览器安装程序";
const UINT kInstallProgressMessage = WM_APP + 0x101;

using e2e::AwaitProcessWindow;
using e2e::Bluish;
using e2e::Click;
using e2e::ClientSize;
using e2e::FindProcessWindow;
using e2e::Greyish;
using e2e::InkIn;
using e2e::ScreenPixel;
using e2e::Settle;
using e2e::WaitUntil;
using e2e::Whitish;

class InstallerWindowE2E : public InstallerE2E {
protected:
    void TearDown() override {
        if (!program_.EndIfRunning()) ADD_FAILURE() << "the installer was still running";
        if (gate_) {
            SetEvent(gate_);
            CloseHandle(gate_);
        }
        InstallerE2E::TearDown();
    }

    // Starts the installer (or program) without waiting for it.
    void Start(const std::wstring& arguments, const std::wstring& program = L"") {
        // The pointer rests where no window will be: a window must not come
        // up hot under wherever an earlier test left it.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
        std::wstring exe = program.empty() ? e2e::ProgramPath(L"Tirvo_win.exe") : program;
        ASSERT_TRUE(program_.Start(L"\"" + exe + L"\" " + arguments));
    }

    // Waits for the installer to end; its exit code, or STILL_ACTIVE for one
    // that had to be ended: no hang passes for an install that succeeded.
    DWORD Finish() {
        e2e::RunResult run = program_.Finish(kInstallTimeoutMs);
        EXPECT_TRUE(run.finished);
        return run.finished ? run.exitCode : STILL_ACTIVE;
    }

    // An earlier desktop helper whose uninstaller holds the install until
    // OpenGate: the install then waits right after it started.
    void StageGate() {
        gate_ = CreateEventW(nullptr, TRUE, FALSE, kGateEvent);
        ASSERT_TRUE(gate_ != nullptr);
        std::wstring helper = MakeFolder(L"C:\\gated-helper") + L"\\Tirvo\\desktop";
        SHCreateDirectoryExW(nullptr, helper.c_str(), nullptr);
        ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"installer_e2e_gate.exe").c_str(),
                              (helper + L"\\uninstall.exe").c_str(), FALSE));
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kDesktopEntry, L"UninstallString",
                                        helper + L"\\Tirvo_Desktop.exe --uninstall"));
    }
    bool GateReached() { return UninstallerCopyRan(); }
    void OpenGate() { SetEvent(gate_); }

    // The window once it has its size and its skin is on screen.
    HWND AwaitWindow(const wchar_t* title, SIZE size, POINT bluePoint) {
        HWND window = AwaitProcessWindow(program_.pid, L"UIMainFrame", title);
        EXPECT_TRUE(window != nullptr) << "no window " << Utf8Of(title);
        if (!window) return nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            SIZE now = ClientSize(window);
            return now.cx == size.cx && now.cy == size.cy && Bluish(ScreenPixel(window, bluePoint));
        })) << "not shown at " << size.cx << " x " << size.cy;
        return window;
    }
    HWND AwaitMainWindow() { return AwaitWindow(kMainTitle, SIZE{580, 380}, POINT{20, 120}); }
    // The install button of the folder panel installs into folder, and only there.
    void InstallFromThePanelInto(HWND window, const std::wstring& folder) {
        Click(window, kInstallButton);
        ASSERT_EQ(0u, Finish());
        ExpectPayloadIn(folder);
        ExpectRegistered(folder);
        ExpectProgramsStarted(folder, "");
        EXPECT_FALSE(e2e::FolderExists(DefaultFolder()));
    }
    // The main window once the control at opener has opened its folder panel.
    HWND AwaitFolderPanel(POINT opener) {
        HWND window = AwaitMainWindow();
        if (!window) return nullptr;
        Click(window, opener);
        if (!WaitUntil([&] { return ClientSize(window).cy == 442; })) {
            ADD_FAILURE() << "the folder panel did not open";
            return nullptr;
        }
        EXPECT_TRUE(WaitUntil([&] { return Whitish(ScreenPixel(window, kPathEdit)); })) << "folder edit";
        return window;
    }
    HWND AwaitWarningWindow() { return AwaitWindow(kFolderName, SIZE{350, 210}, POINT{200, 16}); }

    e2e::StartedProgram program_;
    HANDLE gate_ = nullptr;
};

TEST_F(InstallerWindowE2E, WindowedInstallShowsTheSkinThenTheProgressAndInstalls) {
    SetWindowsVersion(L"win7");
    ASSERT_NO_FATAL_FAILURE(StageGate());
    ASSERT_NO_FATAL_FAILURE(Start(L""));
    HWND window = AwaitMainWindow();
    ASSERT_TRUE(window);

    // A borderless skinned window at the folded size, painted from the skin.
    SIZE size = ClientSize(window);
    EXPECT_EQ(580, size.cx);
    EXPECT_EQ(380, size.cy);
    EXPECT_EQ(0, GetWindowLongW(window, GWL_STYLE) & WS_CAPTION);
    EXPECT_TRUE(WaitUntil([&] { return Bluish(ScreenPixel(window, {20, 120})); })) << "banner";
    EXPECT_TRUE(Whitish(ScreenPixel(window, {20, 330})));
    EXPECT_TRUE(Bluish(ScreenPixel(window, {200, 289}))) << "install button";
    EXPECT_GT(InkIn(window, {250, 278, 330, 300}, Whitish), 20) << "install button caption";
    EXPECT_GT(InkIn(window, {150, 180, 430, 208}, Whitish), 50) << "version caption";
    EXPECT_TRUE(Whitish(ScreenPixel(window, {290, 110}))) << "logo";
    EXPECT_GT(InkIn(window, {50, 344, 114, 360}, [](COLORREF c) { return GetRValue(c) < 140; }), 20)
        << "licence line";

    // Not the default browser this time: the check box clears.
    const POINT defaultBox = {kDefaultOption.x - 4, kDefaultOption.y - 4};
    EXPECT_TRUE(Bluish(ScreenPixel(window, defaultBox)));
    Click(window, kDefaultOption);
    EXPECT_TRUE(WaitUntil([&] { return Whitish(ScreenPixel(window, defaultBox)); }));

    // The install: the progress view replaces the buttons while it runs.
    Click(window, kInstallButton);
    ASSERT_TRUE(WaitUntil([&] { return GateReached(); })) << "the install did not start";
    EXPECT_TRUE(WaitUntil([&] { return ClientSize(window).cy == 442; }));
    // The browser is unpacked before anything earlier is removed: while the
    // earlier uninstaller runs, the worker's progress has filled the bar
    // through the window thread.
    EXPECT_TRUE(WaitUntil([&] {
        return Bluish(ScreenPixel(window, kProgressBarStart)) && Bluish(ScreenPixel(window, kProgressBarMiddle)) &&
               Bluish(ScreenPixel(window, kProgressBarEnd));
    })) << "progress bar full";
    EXPECT_GT(InkIn(window, {220, 335, 360, 357}, [](COLORREF c) { return GetRValue(c) < 120; }), 20)
        << "progress text";
    // A value part of the way fills the bar in proportion.
    PostMessageW(window, kInstallProgressMessage, 37, 0);
    EXPECT_TRUE(WaitUntil([&] { return Greyish(ScreenPixel(window, kProgressBarMiddle)); })) << "progress bar";
    EXPECT_TRUE(Bluish(ScreenPixel(window, kProgressBarStart)));
    EXPECT_TRUE(Bluish(ScreenPixel(window, {200, 310})));
    EXPECT_FALSE(Bluish(ScreenPixel(window, {300, 310})));

    // A close from outside does not end the program under its install.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window)) << "closed while installing";
    EXPECT_TRUE(program_.Running());

    OpenGate();
    ASSERT_EQ(0u, Finish());
    ExpectPayloadIn(DefaultFolder());
    ExpectRegistered(DefaultFolder());
    ExpectShortcuts(DefaultFolder());
    std::string browser = "\"" + Utf8Of(DefaultFolder()) + "\\Tirvo_Browser.exe\"";
    EXPECT_EQ(std::vector<std::string>{browser}, LoggedLines(DefaultFolder() + L"\\Tirvo_Browser.exe.log", 1));
    AwaitProgramsBelow(DefaultFolder());
}

TEST_F(InstallerWindowE2E, WindowLicenceLinkOpensTheStatementPageAndCloseQuits) {
    // Web addresses go to this test's handler for "http".
    const wchar_t kHttpCommand[] = L"http\\shell\\open\\command";
    std::wstring saved;
    bool hadCommand = e2e::ReadRegString(HKEY_CLASSES_ROOT, kHttpCommand, L"", saved);
    std::wstring handlerFolder = MakeFolder(L"C:\\url-handler");
    std::wstring handler = handlerFolder + L"\\url_handler.exe";
    ASSERT_TRUE(CopyFileW(PayloadPath(L"stand_ins\\uninstall.exe").c_str(), handler.c_str(), FALSE));
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CLASSES_ROOT, kHttpCommand, L"", L"\"" + handler + L"\" \"%1\""));

    ASSERT_NO_FATAL_FAILURE(Start(L""));
    HWND window = AwaitMainWindow();
    if (window) {
        Click(window, kLicenceButton);
        std::vector<std::string> opened = LoggedLines(handler + L".log", 1);
        // No early return: the handler must be put back below whatever happens.
        EXPECT_EQ(1u, opened.size());
        const std::string line = opened.empty() ? std::string() : opened[0];
        EXPECT_NE(std::string::npos, line.find(" \"http://")) << line;
        EXPECT_NE(std::string::npos, line.find("/index.php?m=Home&c=index&a=statement&lang=zh_CN\"")) << line;
        Click(window, kCloseButton);
        EXPECT_EQ(0u, Finish());
        ExpectNoProgramsTempFiles();  // closed: the payload and skin copies go too
    }
    // The prefix is shared: the system's handler comes back, or none stays.
    if (hadCommand) {
        EXPECT_TRUE(e2e::WriteRegString(HKEY_CLASSES_ROOT, kHttpCommand, L"", saved));
    } else {
        EXPECT_TRUE(e2e::DeleteRegValue(HKEY_CLASSES_ROOT, kHttpCommand, L""));
    }
    EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
    EXPECT_FALSE(e2e::FileExists(DesktopLink()));
    EXPECT_FALSE(e2e::FolderExists(DefaultFolder()));
}

TEST_F(InstallerWindowE2E, WindowCustomFolderFromThePickerIsCreatedAndUsed) {
    SetWindowsVersion(L"win7");
    ASSERT_NO_FATAL_FAILURE(Start(L""));
    HWND window = AwaitFolderPanel(kCustomizeButton);
    ASSERT_TRUE(window);

    // The folder picker: its first item, the desktop, is chosen.
    Click(window, kChooseFolderButton);
    HWND picker = AwaitProcessWindow(program_.pid, L"#32770", nullptr);
    ASSERT_TRUE(picker) << "no folder picker";
    HWND tree = FindWindowExW(picker, nullptr, L"SysTreeView32", nullptr);
    ASSERT_TRUE(tree);
    LRESULT root = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    ASSERT_NE(0, root);
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, root);
    PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(picker, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(picker); }));

    std::wstring folder = ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + kFolderName;
    extraFolders_.push_back(folder);
    EXPECT_FALSE(e2e::FolderExists(folder));
    InstallFromThePanelInto(window, folder);
}

TEST_F(InstallerWindowE2E, WindowWarningYesInstallsOverTheEarlierInstall) {
    SetWindowsVersion(L"win7");
    std::wstring folder = MakeFolder(L"C:\\earlier") + L"\\" + kFolderName;
    StageEarlierInstall(folder);
    ASSERT_NO_FATAL_FAILURE(Start(L""));
    HWND window = AwaitWarningWindow();
    ASSERT_TRUE(window);
    EXPECT_FALSE(FindProcessWindow(program_.pid, L"UIMainFrame", kMainTitle, false)) << "the main window is not made";
    SIZE size = ClientSize(window);
    EXPECT_EQ(350, size.cx);
    EXPECT_EQ(210, size.cy);
    COLORREF sign = ScreenPixel(window, {40, 98});
    EXPECT_TRUE(GetRValue(sign) > 200 && GetBValue(sign) < 100) << "warning sign";
    EXPECT_GT(InkIn(window, {90, 60, 340, 110}, [](COLORREF c) { return GetRValue(c) < 120; }), 50)
        << "warning text";
    EXPECT_TRUE(Bluish(ScreenPixel(window, {150, 174}))) << "yes button";

    Click(window, kWarningYes);
    ASSERT_EQ(0u, Finish());
    ExpectEarlierUninstallerRan("-uninstallDIR=\"" + Utf8Of(folder) + "\" -cover");
    ExpectPayloadIn(folder);
    ExpectRegistered(folder);
    ExpectProgramsStarted(folder, "");
    EXPECT_FALSE(e2e::FolderExists(DefaultFolder()));
}

// The earlier uninstaller never ran, the earlier files stay, nothing new went
// in anywhere.
void ExpectEarlierInstallUntouched(const std::wstring& folder) {
    EXPECT_FALSE(UninstallerCopyRan());
    EXPECT_TRUE(e2e::FileExists(folder + L"\\old.txt"));
    std::string browser;
    EXPECT_TRUE(e2e::ReadFileBytes(folder + L"\\Tirvo_Browser.exe", browser) && browser == "the earlier program")
        << "the new browser was placed";
    EXPECT_FALSE(e2e::FolderExists(DefaultFolder()));
    ExpectNoProgramsTempFiles();  // the payload copy goes on every road
}

// "No" leaves the earlier install alone, and so does "yes" with no install of
// ours to go over: an entry whose command is not the desktop helper's names
// no folder, and a folder that holds the user's things beside only some of
// our programs (no uninstaller) is not installed into. Hidden and with nothing to do after "yes", the program must not stay
// behind: it ends, not as a success.
TEST_F(InstallerWindowE2E, WindowWarningNoOrNothingToGoOverInstallsNothing) {
    struct Case {
        const char* what;
        POINT button;
        bool usersFolder;
        const wchar_t* program;
        DWORD exitCode;
    } cases[] = {
        {"no", kWarningNo, false, L"\\Tirvo_Desktop.exe --uninstall", 0},
        {"yes, another program in the entry", kWarningYes, false, L"\\uninstall.exe", 1},
        {"yes, a folder of the user's", kWarningYes, true, L"\\Tirvo_Desktop.exe --uninstall", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring folder = MakeFolder(L"C:\\earlier") + L"\\" + kFolderName;
        StageEarlierInstall(folder);
        if (c.usersFolder) {
            ASSERT_TRUE(DeleteFileW((folder + L"\\uninstall.exe").c_str()));
        }
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString", folder + c.program));
        const std::map<std::wstring, std::string> before = e2e::TreeSnapshot(folder);
        ASSERT_NO_FATAL_FAILURE(Start(L""));
        HWND window = AwaitWarningWindow();
        ASSERT_TRUE(window);
        Click(window, c.button);
        EXPECT_EQ(c.exitCode, Finish());
        ExpectEarlierInstallUntouched(folder);
        EXPECT_TRUE(before == e2e::TreeSnapshot(folder));
        CleanMachine();
        RemoveTree(folder);
    }
}

TEST_F(InstallerWindowE2E, WindowSilentInstallRunsWithItsWindowHidden) {
    SetWindowsVersion(L"win7");
    ASSERT_NO_FATAL_FAILURE(StageGate());
    ASSERT_NO_FATAL_FAILURE(Start(L"-silentInstall"));
    // Not even for a moment: a window that flashes up takes the foreground
    // from whatever the user (or another program) is working in.
    int shown = 0, foreground = 0;
    for (DWORD start = GetTickCount(); !GateReached() && GetTickCount() - start < 30000; Sleep(5)) {
        shown += e2e::ShowsAWindow(program_.pid);
        foreground += e2e::HoldsTheForeground(program_.pid);
    }
    ASSERT_TRUE(GateReached()) << "the install did not start";
    EXPECT_EQ(0, shown) << "samples with a window of the installer visible";
    EXPECT_EQ(0, foreground) << "samples with the installer in the foreground";
    HWND window = FindProcessWindow(program_.pid, L"UIMainFrame", kMainTitle, false);
    EXPECT_TRUE(window != nullptr) << "no hidden main window";
    EXPECT_FALSE(window && IsWindowVisible(window));
    OpenGate();
    ASSERT_EQ(0u, Finish());
    ExpectPayloadIn(DefaultFolder());
    ExpectRegistered(DefaultFolder());
    ExpectProgramsStarted(DefaultFolder(), "");
}

// Each window the installer opens with shows its picture as soon as it is on
// screen, and its close button answers at once: no window of it is shown and
// hidden again at start (which stalls it, black, for seconds under Wine).
TEST_F(InstallerWindowE2E, WindowFirstShownIsPaintedAndClosesAtOnce) {
    struct Case {
        const char* what;
        bool earlierInstall;
        e2e::FirstWindowLook look;
    } cases[] = {
        {"main window", false, {kMainTitle, {580, 380}, {20, 120}, kCloseButton}},
        {"warning window over an earlier install", true, {kFolderName, {350, 210}, {200, 16}, {335, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.earlierInstall) StageEarlierInstall(MakeFolder(L"C:\\earlier") + L"\\" + kFolderName);
        ASSERT_NO_FATAL_FAILURE(Start(L""));
        e2e::FirstWindowMet met = e2e::MeetFirstWindow(program_.pid, c.look);
        ASSERT_TRUE(met.window) << "no window";
        EXPECT_LE(met.pictureMs, 1000u) << "black on screen meanwhile";
        EXPECT_TRUE(met.closed) << "the close button did not close it";
        ASSERT_EQ(0u, Finish());
        EXPECT_FALSE(e2e::FolderExists(DefaultFolder()));
        e2e::DeleteRegTree(HKEY_CURRENT_USER, kBrowserEntry);
    }
}

// Real pointer input, in screen coordinates.
void Pointer(POINT at, DWORD buttons) {
    EXPECT_TRUE(e2e::Pointer(at, buttons)) << "the pointer did not reach " << at.x << "," << at.y;
}

// The window that holds the mouse capture on window's thread.
HWND CaptureOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndCapture;
}

// The window moves along under the pointer, so the release lands on the
// button that was pressed: dragging by the install button must not install.
TEST_F(InstallerWindowE2E, WindowDraggedByTheInstallButtonMovesAndInstallsNothing) {
    ASSERT_NO_FATAL_FAILURE(Start(L""));
    HWND window = AwaitMainWindow();
    ASSERT_TRUE(window);
    RECT before = {};
    GetWindowRect(window, &before);
    POINT at = kInstallButton;
    ClientToScreen(window, &at);
    Pointer(at, 0);
    Pointer(at, MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(WaitUntil([&] { return CaptureOf(window) == window; })) << "the press did not reach the window";
    const int dx = 40, dy = 30;
    for (int step = 1; step <= 4; ++step) Pointer({at.x + dx * step / 4, at.y + dy * step / 4}, 0);
    EXPECT_TRUE(WaitUntil([&] {
        RECT now = {};
        GetWindowRect(window, &now);
        return now.left == before.left + dx && now.top == before.top + dy;
    })) << "the window did not follow the drag";
    Pointer({at.x + dx, at.y + dy}, MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(WaitUntil([&] { return CaptureOf(window) == nullptr; }));
    Settle(window);
    Pointer({GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2}, 0);
    Settle(window);
    EXPECT_EQ(380, ClientSize(window).cy) << "the progress view came up: the drag was taken for a click";
    EXPECT_FALSE(e2e::FolderExists(DefaultFolder()));

    // A press that stays within the drag distance is still a click.
    POINT button = kInstallButton;
    ClientToScreen(window, &button);
    Pointer(button, 0);
    Pointer(button, MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(WaitUntil([&] { return CaptureOf(window) == window; }));
    Pointer({button.x + 1, button.y}, 0);
    Pointer({button.x + 1, button.y}, MOUSEEVENTF_LEFTUP);
    Pointer({GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2}, 0);
    ASSERT_EQ(0u, Finish());
    ExpectPayloadIn(DefaultFolder());
    AwaitProgramsBelow(DefaultFolder());
}

// The install button brings up the error box for a folder that cannot be
// used, and after it the window waits, with its folder panel open, for another
// folder or for its close button.
void ExpectInstallRefused(HWND window, e2e::StartedProgram& program) {
    const RECT closeButton = {kCloseButton.x - 10, kCloseButton.y - 10, kCloseButton.x + 10, kCloseButton.y + 10};
    const int closeInk = InkIn(window, closeButton, Whitish);
    ASSERT_GT(closeInk, 0) << "no close button to begin with";
    Click(window, kInstallButton);
    HWND box = AwaitProcessWindow(program.pid, L"#32770", nullptr);
    ASSERT_TRUE(box) << "no error box";
    wchar_t text[256] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 256);
    EXPECT_EQ(std::wstring(L"自定义安装路径错误，请检查！"), text);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(box, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    Settle(window);
    EXPECT_TRUE(program.Running()) << "ended after the error box";
    EXPECT_TRUE(WaitUntil([&] { return ClientSize(window).cy == 442; })) << "the folder panel is not open";
    // Without a window manager the closed box's last image stays on screen
    // for a moment, over the window: the button shows once it is gone.
    EXPECT_TRUE(WaitUntil([&] { return Bluish(ScreenPixel(window, {200, 289})); }))
        << "the install button is enabled again";
    EXPECT_EQ(closeInk, InkIn(window, closeButton, Whitish)) << "the close button is gone";
}

// Types text into the folder edit of the open panel, replacing what it holds.
void TypeIntoFolderEdit(HWND window, const std::wstring& text) {
    Click(window, kPathEdit);
    HWND edit = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (edit = FindWindowExW(window, nullptr, L"EditWnd", nullptr)) != nullptr; }))
        << "the edit did not open for typing";
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_CHAR, VK_BACK, 0);
    for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 0);
}

// The folder typed into the panel (opened by its arrow) is checked as a
// picked one is: one that cannot be used brings up the error box and
// installs nothing. The browser then goes into its own folder in the typed
// one, as in a picked one: the user's files there, a program of theirs named
// like the browser's setup program, a folder named like a holding folder and
// the restart marks of other software all stay as they were, and the
// removal through the entry takes the browser and nothing else.
TEST_F(InstallerWindowE2E, WindowTypedFolderIsCheckedAndUsed) {
    SetWindowsVersion(L"win7");
    std::wstring base = MakeFolder(L"C:\\typed");
    ASSERT_TRUE(e2e::WriteFileBytes(base + L"\\not-a-folder", "x"));
    ASSERT_NO_FATAL_FAILURE(Start(L""));
    HWND window = AwaitFolderPanel(kArrowOption);
    ASSERT_TRUE(window);
    // The open panel keeps the window's 1-pixel frame on every side.
    for (POINT frame : {POINT{0, 420}, POINT{579, 420}, POINT{300, 441}, POINT{300, 0}, POINT{0, 200}})
        EXPECT_TRUE(Bluish(ScreenPixel(window, frame))) << "frame at " << frame.x << "," << frame.y;

    ASSERT_NO_FATAL_FAILURE(TypeIntoFolderEdit(window, base + L"\\not-a-folder"));
    ASSERT_NO_FATAL_FAILURE(ExpectInstallRefused(window, program_));
    EXPECT_FALSE(e2e::FolderExists(DefaultFolder()));

    const std::wstring typed = base + L"\\Documents";
    ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, (typed + L"\\old family.tmp").c_str(), nullptr));
    const std::map<std::wstring, std::string> files = {{L"conf.json", "{\"theme\":\"dark\"}"},
                                                       {L"version.txt", "my notes"},
                                                       {L"old family.tmp\\photo.jpg", "a photo"}};
    for (const auto& file : files) ASSERT_TRUE(e2e::WriteFileBytes(typed + L"\\" + file.first, file.second));
    std::wstring eventName = L"TirvoTypedSetup" + std::to_wstring(GetCurrentProcessId());
    HANDLE keepRunning = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"waiting_program.exe").c_str(), (typed + L"\\setup.exe").c_str(), FALSE));
    HANDLE usersSetup = e2e::StartProgram(L"\"" + typed + L"\\setup.exe\" " + eventName);
    ASSERT_NE(nullptr, usersSetup);
    const std::vector<std::wstring> marks = {L"\\??\\" + typed + L"\\stale.tmp", L"", L"\\??\\" + typed + L"\\Sub",
                                             L""};
    ASSERT_TRUE(e2e::SetRestartOperations(marks));
    const std::map<std::wstring, std::string> before = e2e::TreeSnapshot(typed);

    ASSERT_NO_FATAL_FAILURE(TypeIntoFolderEdit(window, typed));
    const std::wstring folder = typed + L"\\" + kFolderName;
    InstallFromThePanelInto(window, folder);
    std::map<std::wstring, std::string> after = e2e::TreeSnapshot(typed);
    for (auto it = after.begin(); it != after.end();)
        it = it->first.compare(0, wcslen(kFolderName), kFolderName) == 0 ? after.erase(it) : std::next(it);
    EXPECT_TRUE(before == after) << "the typed folder's own files changed";
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(usersSetup, 0)) << "the user's setup.exe was ended";
    EXPECT_EQ(marks, e2e::RestartOperations());

    // Removed as the entry says: the browser's folder, and nothing of the user's.
    std::wstring command;
    ASSERT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kBrowserEntry, L"UninstallString", command));
    ASSERT_EQ(Utf8Of(folder + L"\\Tirvo_Desktop.exe --uninstall"), Utf8Of(command));
    ASSERT_TRUE(CopyFileW((folder + L"\\uninstall.exe").c_str(), (TempFolder() + L"uninstall.exe").c_str(), FALSE));
    e2e::RunResult removal =
        RunInstaller(L"-uninstallDIR=\"" + folder + L"\" -silent", TempFolder() + L"uninstall.exe");
    ASSERT_TRUE(removal.finished);
    EXPECT_FALSE(e2e::FolderExists(folder));
    EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kBrowserEntry));
    EXPECT_TRUE(before == e2e::TreeSnapshot(typed)) << "the removal took the user's files";
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(usersSetup, 0)) << "the user's setup.exe was ended";
    EXPECT_EQ(marks, e2e::RestartOperations());
    SetEvent(keepRunning);
    CloseHandle(keepRunning);
    e2e::WaitAndClose(usersSetup, 10000);
}

// Neither the default folder nor a typed one is installed into while it holds
// the user's things and no install of ours, or (on an administrator's run)
// while a standard user owns it: the install button brings up the
// error box, the folder panel opens on the folder refused, and the browser
// goes into the next folder the user gives, leaving theirs as they were.
TEST_F(InstallerWindowE2E, WindowTypedOrDefaultFolderOfTheUsersIsRefusedAndAnotherUsed) {
    SetWindowsVersion(L"win7");
    const std::wstring documents = L"C:\\users\\Public\\Documents";
    const std::wstring usersFolders[] = {MakeFolder(DefaultFolder()), MakeFolder(documents + L"\\" + kFolderName)};
    std::map<std::wstring, std::string> before[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, (usersFolders[i] + L"\\photos").c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(usersFolders[i] + L"\\notes.txt", "my notes"));
        ASSERT_TRUE(e2e::WriteFileBytes(usersFolders[i] + L"\\photos\\a.jpg", "a photo"));
        before[i] = e2e::TreeSnapshot(usersFolders[i]);
    }
    ASSERT_NO_FATAL_FAILURE(Start(L""));
    HWND window = AwaitMainWindow();
    ASSERT_TRUE(window);

    ASSERT_NO_FATAL_FAILURE(ExpectInstallRefused(window, program_));
    Click(window, kPathEdit);
    HWND edit = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (edit = FindWindowExW(window, nullptr, L"EditWnd", nullptr)) != nullptr; }));
    wchar_t shown[MAX_PATH] = {};
    WaitUntil([&] { return SendMessageW(edit, WM_GETTEXT, MAX_PATH, LPARAM(shown)) > 0; });
    EXPECT_EQ(Utf8Of(DefaultFolder()), Utf8Of(shown)) << "the panel shows the folder refused";

    ASSERT_NO_FATAL_FAILURE(TypeIntoFolderEdit(window, documents));
    ASSERT_NO_FATAL_FAILURE(ExpectInstallRefused(window, program_));
    // A look-alike of an install of ours that a standard user owns is theirs too.
    const std::wstring owned = MakeFolder(L"C:\\owned_typed") + L"\\" + kFolderName;
    MakeFolder(owned);
    ASSERT_TRUE(e2e::WriteInstallPrograms(owned, "the user's"));
    ASSERT_TRUE(e2e::WriteFileBytes(owned + L"\\thesis.docx", "my thesis"));
    ASSERT_TRUE(e2e::OwnAsStandardUser(owned));
    const std::map<std::wstring, std::string> ownedBefore = e2e::TreeSnapshot(owned);
    ASSERT_NO_FATAL_FAILURE(TypeIntoFolderEdit(window, owned));
    ASSERT_NO_FATAL_FAILURE(ExpectInstallRefused(window, program_));

    const std::wstring other = MakeFolder(L"C:\\another") + L"\\" + kFolderName;
    ASSERT_NO_FATAL_FAILURE(TypeIntoFolderEdit(window, other));
    Click(window, kInstallButton);
    ASSERT_EQ(0u, Finish());
    ExpectPayloadIn(other);
    ExpectRegistered(other);
    ExpectProgramsStarted(other, "");
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(before[i] == e2e::TreeSnapshot(usersFolders[i])) << Utf8Of(usersFolders[i]);
    EXPECT_TRUE(ownedBefore == e2e::TreeSnapshot(owned)) << "the standard user's folder changed";
}

}  // namespace

// The windows' roads to a machine-wide folder give it the install's security
// as the silent ones do: a folder typed into the panel that someone made
// beforehand, and an earlier install gone over after "yes".
TEST_F(InstallerWindowE2E, WindowRoadsGiveAMachineWideFolderItsSecurity) {
    SetWindowsVersion(L"win7");
    const std::wstring log = TempFolder() + L"tirvo_security_seam.log";
    e2e::EnvironmentGuard logged(L"TIRVO_SECURITY_SEAM_LOG", log);
    const std::wstring typedBase = MakeFolder(L"C:\\typed_seam");
    const std::wstring typedFolder = typedBase + L"\\" + kFolderName;
    const std::wstring coverFolder = MakeFolder(L"C:\\earlier_seam") + L"\\" + kFolderName;
    const struct {
        const char* what;
        bool cover;
        std::wstring folder;
    } roads[] = {{"a typed folder made beforehand", false, typedFolder}, {"yes in the warning window", true, coverFolder}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        CleanMachine();
        DeleteFileW(log.c_str());
        if (road.cover) {
            StageEarlierInstall(road.folder);
        } else {
            ASSERT_TRUE(CreateDirectoryW(road.folder.c_str(), nullptr));
        }
        ASSERT_NO_FATAL_FAILURE(Start(L"", SeamInstaller()));
        if (road.cover) {
            HWND window = AwaitWarningWindow();
            ASSERT_TRUE(window);
            Click(window, kWarningYes);
            ASSERT_EQ(0u, Finish());
        } else {
            HWND window = AwaitFolderPanel(kArrowOption);
            ASSERT_TRUE(window);
            ASSERT_NO_FATAL_FAILURE(TypeIntoFolderEdit(window, typedBase));
            InstallFromThePanelInto(window, road.folder);
        }
        AwaitProgramsBelow(road.folder);
        ExpectSecuredAndInstalled(log, road.folder);
        RemoveTree(road.folder);
    }
}
