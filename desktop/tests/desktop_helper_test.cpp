// The desktop helper end to end: the real Tirvo_Desktop.exe run under Wine
// against the local test service, with a recording stand-in uninstaller.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <wincrypt.h>

#include <cstdio>
#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop_helper.h"
#include "e2e.h"
#include "install_folder.h"
#include "json_wire_writer.h"
#include "own_temp_files.h"

#include "statistics_record.h"

namespace {

const char kServiceKey[] = "test-public-key";  // the test service's default public key

using e2e::Utf8Of;

std::string ExpectedToken(const std::string& fileNameUtf8, const std::string& key) {
    return e2e::ExpectedRequestToken(fileNameUtf8, key);
}

// The members of a compact JSON object as the bytes show them: each key with
// its raw value text, in wire order. False when text is not one such object.
using RawMembers = std::vector<std::pair<std::string, std::string>>;
bool SplitObject(const std::string& text, RawMembers& members) {
    members.clear();
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return false;
    if (text == "{}") return true;
    size_t pos = 1;
    while (pos < text.size() - 1) {
        if (text[pos] != '"') return false;
        size_t keyEnd = text.find('"', pos + 1);
        if (keyEnd == std::string::npos || keyEnd + 1 >= text.size() || text[keyEnd + 1] != ':') return false;
        std::string key = text.substr(pos + 1, keyEnd - pos - 1);
        size_t valueStart = keyEnd + 2;
        size_t i = valueStart;
        int depth = 0;
        bool inString = false;
        for (; i < text.size(); ++i) {
            char c = text[i];
            if (inString) {
                if (c == '\\') ++i;
                else if (c == '"') inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0) break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        if (i >= text.size()) return false;
        members.emplace_back(key, text.substr(valueStart, i - valueStart));
        pos = i + 1;
    }
    return true;
}

std::vector<std::string> KeysOf(const RawMembers& members) {
    std::vector<std::string> keys;
    for (const auto& member : members) keys.push_back(member.first);
    return keys;
}

std::string RawValue(const RawMembers& members, const char* key) {
    for (const auto& member : members)
        if (member.first == key) return member.second;
    return std::string();
}

bool IsIntegerText(const std::string& text) {
    size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (start >= text.size()) return false;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The nine members of the hardware record, in wire order and with their types,
// and the values this machine gives for the ones that do not change.
void ExpectHardwareMembers(const RawMembers& members) {
    EXPECT_EQ(0, RawValue(members, "bios").compare(0, 1, "{")) << RawValue(members, "bios");
    EXPECT_EQ(0, RawValue(members, "cpu").compare(0, 1, "{")) << RawValue(members, "cpu");
    for (const char* list : {"disk", "netcard"}) {
        const std::string value = RawValue(members, list);
        EXPECT_TRUE(value == "null" || value.compare(0, 1, "[") == 0) << list << ": " << value;
    }
    EXPECT_EQ(std::to_string(GetUserGeoID(GEOCLASS_NATION)), RawValue(members, "geo"));
    EXPECT_EQ(std::to_string(GetSystemDefaultLangID()), RawValue(members, "sysLangID"));
    EXPECT_TRUE(IsIntegerText(RawValue(members, "timezone"))) << RawValue(members, "timezone");
    const std::string version = RawValue(members, "win_ver");
    EXPECT_TRUE(version.size() == 1 && version[0] >= '1' && version[0] <= '8') << version;
    const std::string bootTime = RawValue(members, "powerOnTime");
    EXPECT_TRUE(bootTime == "\"\"" || (bootTime.size() == 16 && bootTime.front() == '"')) << bootTime;
}

void ExpectTimestampWithin(const std::string& raw, long long before, long long after) {
    ASSERT_TRUE(IsIntegerText(raw)) << raw;
    long long value = std::stoll(raw);
    EXPECT_GE(value, before);
    EXPECT_LE(value, after);
}

// What a run sends: every request the service logged.
std::string DescribeLog() {
    std::string text;
    for (const auto& request : e2e::ReadRequestLog()) text += request.verb + " " + request.path + "\n";
    return text.empty() ? "(no requests)" : text;
}

using e2e::EnvironmentGuard;

// The programs the tests start get the heap checks the test program runs
// with (a write past a heap block then shows in the run's output and fails
// it), the same per-program setting the harness gives every test program.
bool CheckHeapOf(const wchar_t* exeName) {
    const std::wstring key =
        std::wstring(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\") + exeName;
    return e2e::WriteRegDword(HKEY_LOCAL_MACHINE, key.c_str(), L"GlobalFlag", 0x70);
}

class DesktopHelperTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(e2e::ResetService());
        hadInstallSource_ = e2e::ReadRegString(HKEY_CURRENT_USER, e2e::kProductKey, L"InstallSource", oldSource_);
        helper_ = e2e::ProgramPath(L"Tirvo_Desktop.exe");
        ASSERT_TRUE(e2e::FileExists(helper_)) << Utf8Of(helper_);
        ASSERT_TRUE(CheckHeapOf(L"Tirvo_Desktop.exe"));
        ASSERT_TRUE(CheckHeapOf(L"TirvoHelper.exe"));
    }
    void TearDown() override {
        if (hadInstallSource_)
            e2e::WriteRegString(HKEY_CURRENT_USER, e2e::kProductKey, L"InstallSource", oldSource_);
        else
            e2e::DeleteRegValue(HKEY_CURRENT_USER, e2e::kProductKey, L"InstallSource");
    }

    void SetInstallSource(const std::wstring& name) {
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, e2e::kProductKey, L"InstallSource", name));
    }
    void RemoveInstallSource() {
        ASSERT_TRUE(e2e::DeleteRegValue(HKEY_CURRENT_USER, e2e::kProductKey, L"InstallSource"));
    }

    // Runs the helper from bin/ with the given arguments; expects it to end
    // by itself with exit code 0.
    void RunHelper(const std::wstring& arguments) {
        std::wstring line = L"\"" + helper_ + L"\"";
        if (!arguments.empty()) line += L" " + arguments;
        e2e::RunResult run = e2e::RunProgram(line);
        ASSERT_TRUE(run.started) << "start error " << run.startError;
        ASSERT_TRUE(run.finished) << Utf8Of(line);
        EXPECT_EQ(0u, run.exitCode) << Utf8Of(line);
    }

    std::wstring helper_;
    bool hadInstallSource_ = false;
    std::wstring oldSource_;
};

// ---- open and close statistics ----

TEST_F(DesktopHelperTest, OpenAndCloseReportsPostTheStatisticsRecord) {
    struct Case {
        const wchar_t* arguments;
        const char* type;
        std::wstring pid;
    };
    const Case cases[] = {
        {L"-handshake 1234", "2", L"1234"},
        {L"-offhandshake 1234", "4", L"1234"},
        {L"-handshake", "2", L""},
        // Wide text end to end: characters outside the ANSI code page too.
        {L"-offhandshake \u8fdb\u7a0b\u0e01", "4", L"\u8fdb\u7a0b\u0e01"},
    };
    const std::wstring installSource = L"Tirvo_win_\u6d4f\u89c8\u5668\u0e01";
    const std::string fileName = Utf8Of(installSource);
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8Of(c.arguments));
        ASSERT_TRUE(e2e::ClearRequestLog());
        SetInstallSource(installSource);
        long long before = static_cast<long long>(std::time(nullptr));
        RunHelper(c.arguments);
        long long after = static_cast<long long>(std::time(nullptr));

        std::vector<e2e::ServiceRequest> log = e2e::ReadRequestLog();
        ASSERT_EQ(2u, log.size()) << DescribeLog();
        EXPECT_EQ("/getpublickey", log[0].path);
        Json::Value keyRequest;
        ASSERT_TRUE(log[0].BodyJson(keyRequest)) << log[0].body;
        EXPECT_EQ(fileName, keyRequest["filename"].asString());

        const e2e::ServiceRequest& post = log[1];
        EXPECT_EQ("POST", post.verb);
        EXPECT_EQ("/postdata", post.path);
        EXPECT_EQ("https", post.server);
        ASSERT_GE(post.body.size(), 2u);
        ASSERT_EQ("}\n", post.body.substr(post.body.size() - 2)) << post.body;
        RawMembers members;
        ASSERT_TRUE(SplitObject(post.body.substr(0, post.body.size() - 1), members)) << post.body;
        const std::vector<std::string> keys = {"filename", "key",   "params", "pid",    "product",
                                               "timestamp", "token", "type",   "version"};
        ASSERT_EQ(keys, KeysOf(members)) << post.body;
        EXPECT_EQ(Quoted(fileName), RawValue(members, "filename"));
        EXPECT_EQ(Quoted(kServiceKey), RawValue(members, "key"));
        EXPECT_EQ(Quoted(Utf8Of(c.pid)), RawValue(members, "pid"));
        EXPECT_EQ("\"Tirvo\"", RawValue(members, "product"));
        ExpectTimestampWithin(RawValue(members, "timestamp"), before, after);
        EXPECT_EQ(Quoted(ExpectedToken(fileName, kServiceKey)), RawValue(members, "token"));
        EXPECT_EQ(c.type, RawValue(members, "type"));
        EXPECT_EQ("\"1.5.1.1\"", RawValue(members, "version"));

        RawMembers params;
        ASSERT_TRUE(SplitObject(RawValue(members, "params"), params)) << RawValue(members, "params");
        const std::vector<std::string> hardwareKeys = {"bios",        "cpu",       "disk",     "geo",    "netcard",
                                                       "powerOnTime", "sysLangID", "timezone", "win_ver"};
        ASSERT_EQ(hardwareKeys, KeysOf(params));
        ExpectHardwareMembers(params);
    }
}

TEST_F(DesktopHelperTest, WithoutInstallSourceNothingIsSent) {
    RemoveInstallSource();
    for (const wchar_t* arguments : {L"-handshake 1", L"-offhandshake 1"}) {
        RunHelper(arguments);
        EXPECT_TRUE(e2e::ReadRequestLog().empty()) << Utf8Of(arguments) << "\n" << DescribeLog();
    }
}

TEST_F(DesktopHelperTest, NoRecordWithoutAPublicKey) {
    SetInstallSource(L"Tirvo_win");
    std::string deep;
    for (int i = 0; i < 3000; ++i) deep += "[";
    const std::string refusals[] = {
        R"({"routes":{"POST /getpublickey":{"json":{"code":"500","publickey":"k"}}}})",
        R"({"routes":{"POST /getpublickey":{"json":{"code":"200","publickey":""}}}})",
        R"({"routes":{"POST /getpublickey":{"json":{"code":"200","publickey":["k"]}}}})",
        R"({"routes":{"POST /getpublickey":{"body":"not json"}}})",
        "{\"routes\":{\"POST /getpublickey\":{\"body\":\"" + deep + "\"}}}",
    };
    for (const std::string& scenario : refusals) {
        SCOPED_TRACE(scenario.substr(0, 80));
        ASSERT_TRUE(e2e::SetScenario(scenario));
        ASSERT_TRUE(e2e::ClearRequestLog());
        RunHelper(L"-handshake 9");
        std::vector<e2e::ServiceRequest> log = e2e::ReadRequestLog();
        ASSERT_EQ(1u, log.size()) << DescribeLog();
        EXPECT_EQ("/getpublickey", log[0].path);
    }
}

// ---- crash report ----

TEST_F(DesktopHelperTest, CrashReportCarriesTheHardwareRecordAtTopLevel) {
    // The report needs no public key, so it goes out without "InstallSource".
    RemoveInstallSource();
    long long before = static_cast<long long>(std::time(nullptr));
    RunHelper(L"-crashreport 77");
    long long after = static_cast<long long>(std::time(nullptr));

    std::vector<e2e::ServiceRequest> log = e2e::ReadRequestLog();
    ASSERT_EQ(1u, log.size()) << DescribeLog();
    const e2e::ServiceRequest& report = log[0];
    EXPECT_EQ("POST", report.verb);
    EXPECT_EQ("/crash_report", report.path);
    ASSERT_GE(report.body.size(), 2u);
    ASSERT_EQ("}\n", report.body.substr(report.body.size() - 2)) << report.body;
    RawMembers members;
    ASSERT_TRUE(SplitObject(report.body.substr(0, report.body.size() - 1), members)) << report.body;
    const std::vector<std::string> keys = {"bios", "cpu",          "disk",    "geo",       "netcard",
                                           "pid",  "powerOnTime",  "process_type", "product", "sysLangID",
                                           "timestamp", "timezone", "version", "win_ver"};
    ASSERT_EQ(keys, KeysOf(members)) << report.body;
    EXPECT_EQ("\"77\"", RawValue(members, "pid"));
    EXPECT_EQ("\"browser\"", RawValue(members, "process_type"));
    EXPECT_EQ("\"Tirvo\"", RawValue(members, "product"));
    EXPECT_EQ("\"1.5.1.1\"", RawValue(members, "version"));
    ExpectTimestampWithin(RawValue(members, "timestamp"), before, after);
    ExpectHardwareMembers(members);
}

TEST_F(DesktopHelperTest, AnyAnswerLeavesTheExitCodeAtZero) {
    SetInstallSource(L"Tirvo_win");
    std::string deep;
    for (int i = 0; i < 3000; ++i) deep += "[";
    const std::string answers[] = {
        R"({"status":500,"json":{"code":"500"}})",
        R"({"body":"<html>bad gateway</html>"})",
        R"({"json":{"code":{"nested":200}}})",
        R"({"json":[200]})",
        R"({"no_answer":true})",
        "{\"body\":\"" + deep + "\"}",
    };
    for (const std::string& answer : answers) {
        SCOPED_TRACE(answer.substr(0, 60));
        ASSERT_TRUE(e2e::SetScenario("{\"routes\":{\"POST /postdata\":" + answer + ",\"POST /crash_report\":" +
                                     answer + "}}"));
        ASSERT_TRUE(e2e::ClearRequestLog());
        RunHelper(L"-offhandshake 5");
        RunHelper(L"-crashreport 5");
        EXPECT_EQ(1u, e2e::RequestsTo("POST", "/postdata").size()) << DescribeLog();
        EXPECT_EQ(1u, e2e::RequestsTo("POST", "/crash_report").size()) << DescribeLog();
    }
}

// A service that never finishes its answer must not keep the helper running:
// each request ends at its deadline and the helper ends after it.
TEST_F(DesktopHelperTest, EndlessAnswersDoNotKeepTheHelperRunning) {
    SetInstallSource(L"Tirvo_win");
    const struct {
        const char* scenario;
        const wchar_t* arguments;
        size_t requests;  // what the service sees before the helper gives up
    } cases[] = {
        // 200 bytes, one every two seconds: over six minutes.
        {R"({"routes":{"POST /getpublickey":{"body_size":200,"trickle":{"chunk":1,"pause":2}}}})", L"-handshake 3", 1},
        {R"({"routes":{"POST /postdata":{"endless_chunked":1}}})", L"-handshake 3", 2},
        // Headers of about a hundred bytes, one every two seconds.
        {R"({"routes":{"POST /crash_report":{"json":{"code":"200"},"slow_headers":2}}})", L"-crashreport 3", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        ASSERT_TRUE(e2e::SetScenario(std::string(c.scenario)));
        ASSERT_TRUE(e2e::ClearRequestLog());
        RunHelper(c.arguments);
        EXPECT_EQ(c.requests, e2e::ReadRequestLog().size()) << DescribeLog();
    }
}

// ---- the shared post, which the open and close reports and the crash
// report go through (tested here, where the test service runs) ----

TEST_F(DesktopHelperTest, SharedPostReportsHowTheServiceAnswered) {
    Json::Value record(Json::objectValue);
    record["filename"] = "Tirvo_win";
    record["type"] = kStatisticsBrowserOpened;
    struct Case {
        const char* answer;
        PostOutcome outcome;
    };
    const Case cases[] = {
        {R"({"json":{"code":"200"}})", PostOutcome::kAccepted},
        {R"({"json":{"code":200,"msg":"ok"}})", PostOutcome::kAccepted},
        {R"({"status":404,"json":{"code":"404"}})", PostOutcome::kRejected},
        {R"({"body":"not json"})", PostOutcome::kRejected},
        {R"({"body":""})", PostOutcome::kNoAnswer},
        {R"({"no_answer":true})", PostOutcome::kNoAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(e2e::SetScenario(std::string(R"({"routes":{"POST /postdata":)") + c.answer + "}}"));
        ASSERT_TRUE(e2e::ClearRequestLog());
        EXPECT_EQ(c.outcome, PostStatisticsRecord(record));
        std::vector<e2e::ServiceRequest> posts = e2e::RequestsTo("POST", "/postdata");
        ASSERT_EQ(1u, posts.size()) << DescribeLog();
        EXPECT_EQ(WriteJsonBody(record), posts[0].body);
    }
}

TEST_F(DesktopHelperTest, SharedPostReplyBufferGrowsWithTheBody) {
    // An accepted answer of 1,500,000 bytes only fits whole in a reply buffer
    // sized after a body longer than the 1,024,000-byte floor.
    const std::string answer = R"({"json":{"code":"200","pad":")" + std::string(1500000, 'p') + "\"}}";
    ASSERT_TRUE(e2e::SetScenario(R"({"routes":{"POST /crash_report":)" + answer + "}}"));
    Json::Value small(Json::objectValue);
    small["pid"] = "1";
    Json::Value large(Json::objectValue);
    large["pid"] = std::string(2000000, '7');
    EXPECT_EQ(PostOutcome::kRejected, PostJsonRecord(L"localhost", L"/crash_report", small));
    EXPECT_EQ(PostOutcome::kAccepted, PostJsonRecord(L"localhost", L"/crash_report", large));
    std::vector<e2e::ServiceRequest> posts = e2e::RequestsTo("POST", "/crash_report");
    ASSERT_EQ(2u, posts.size());
    EXPECT_EQ(WriteJsonBody(large), posts[1].body);
}

// ---- uninstall launcher ----

// An install folder (blanks and Chinese in its path) laid out as an install
// of the browser's, holding the helper and the stand-in uninstaller, and a
// temporary folder of its own for the run.
class UninstallLauncherTest : public DesktopHelperTest {
protected:
    void SetUp() override {
        DesktopHelperTest::SetUp();
        if (HasFatalFailure()) return;
        const std::wstring unique = std::to_wstring(GetCurrentProcessId());
        root_ = e2e::TempFolder() + L"\\desktop launcher " + unique;
        e2e::RemoveTree(root_);
        installFolder_ = root_ + L"\\Program Files\\Tirvo\u6d4f\u89c8\u5668";
        tempFolder_ = root_ + L"\\user temp \u4e34\u65f6";
        ASSERT_NO_FATAL_FAILURE(LayOutInstall());
        ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, tempFolder_.c_str(), nullptr));
        standIn_ = e2e::UnixToWindowsPath(TIRVO_STAND_IN);
        ASSERT_TRUE(e2e::ReadFileBytes(standIn_, standInBytes_)) << Utf8Of(standIn_);
        recordPath_ = root_ + L"\\stand-in record.txt";

        started_ = CreateEventW(nullptr, TRUE, FALSE, (L"TirvoDesktopTestStarted" + unique).c_str());
        release_ = CreateEventW(nullptr, TRUE, FALSE, (L"TirvoDesktopTestRelease" + unique).c_str());
        ASSERT_TRUE(started_ && release_);
        environment_.emplace_back(new EnvironmentGuard(L"TMP", tempFolder_));
        environment_.emplace_back(new EnvironmentGuard(L"TEMP", tempFolder_));
        environment_.emplace_back(new EnvironmentGuard(L"TIRVO_STAND_IN_RECORD", recordPath_));
        environment_.emplace_back(new EnvironmentGuard(L"TIRVO_STAND_IN_STARTED",
                                                       L"TirvoDesktopTestStarted" + unique));
        environment_.emplace_back(new EnvironmentGuard(L"TIRVO_STAND_IN_RELEASE",
                                                       L"TirvoDesktopTestRelease" + unique));
    }
    void TearDown() override {
        ReleaseStandIn();
        environment_.clear();
        if (started_) CloseHandle(started_);
        if (release_) CloseHandle(release_);
        e2e::RemoveTree(root_);
        DesktopHelperTest::TearDown();
    }

    // The install folder with the programs that make it an install of ours
    // (the helper and the uninstaller come with Install).
    void LayOutInstall() {
        ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, installFolder_.c_str(), nullptr));
        for (const wchar_t* program : {L"Tirvo_Browser.exe", L"setup.exe", L"Tirvo_Desktop.exe"})
            ASSERT_TRUE(e2e::WriteFileBytes(installFolder_ + L"\\" + program, "a program"));
    }

    // Puts the helper (under the given file name) and, when wanted, the
    // stand-in uninstaller into the install folder.
    void Install(const wchar_t* helperName, bool withUninstaller) {
        ASSERT_TRUE(CopyFileW(helper_.c_str(), (installFolder_ + L"\\" + helperName).c_str(), FALSE));
        if (withUninstaller) {
            ASSERT_TRUE(CopyFileW(standIn_.c_str(), (installFolder_ + L"\\uninstall.exe").c_str(), FALSE));
        }
    }

    e2e::RunResult Run(const std::wstring& commandLine) {
        HANDLE process = e2e::StartProgram(commandLine, &helperPid_);
        EXPECT_TRUE(process) << "start error " << GetLastError();
        e2e::RunResult run;
        if (process) run = e2e::WaitAndClose(process);
        return run;
    }

    // Runs the helper once the first takenNames names its copy folder may
    // take are taken, before it runs, by folders holding a file of a user's.
    e2e::RunResult RunWithNamesTaken(const std::wstring& commandLine, unsigned takenNames) {
        e2e::StartedProgram helper;
        EXPECT_TRUE(helper.StartSuspended(commandLine)) << "start error " << GetLastError();
        helperPid_ = helper.pid;
        for (unsigned fresh = 0; fresh < takenNames; ++fresh) {
            const std::wstring taken = CopyFolder(fresh);
            EXPECT_TRUE(CreateDirectoryW(taken.c_str(), nullptr));
            EXPECT_TRUE(e2e::WriteFileBytes(taken + L"\\gdiplus.dll", "the user's"));
        }
        EXPECT_TRUE(helper.Resume());
        return helper.Finish();
    }

    // The helper's copy folder, "uninstall.<its process id>", or under a fresh
    // name "uninstall.<its process id>.<n>".
    std::wstring CopyFolder(unsigned fresh) const {
        return tempFolder_ + L"\\uninstall." + std::to_wstring(helperPid_) +
               (fresh ? L"." + std::to_wstring(fresh) : std::wstring());
    }

    // The helper's own copy, in a folder of its own: "uninstall.<its process
    // id>\uninstall.exe" unless that name was taken.
    std::wstring TempCopy() const { return CopyFolder(copyFresh_) + L"\\uninstall.exe"; }

    // Checks what the stand-in recorded: it was started from the temporary
    // folder with the quoted path and the install folder.
    void ExpectUninstallerStarted() {
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(started_, e2e::kDefaultTimeoutMs)) << "stand-in never started";
        std::string record;
        ASSERT_TRUE(e2e::ReadFileBytes(recordPath_, record));
        size_t first = record.find('\n');
        size_t second = record.find('\n', first + 1);
        ASSERT_NE(std::string::npos, second) << record;
        const std::string commandLine = record.substr(0, first);
        const std::string module = record.substr(first + 1, second - first - 1);
        standInPid_ = static_cast<DWORD>(std::stoul(record.substr(second + 1)));

        EXPECT_EQ(Utf8Of(L"\"" + TempCopy() + L"\" -uninstallDIR=\"" + installFolder_ + L"\""), commandLine);
        EXPECT_EQ(Utf8Of(TempCopy()), module);
        std::string copy;
        ASSERT_TRUE(e2e::ReadFileBytes(TempCopy(), copy));
        EXPECT_TRUE(copy == standInBytes_) << "the temporary copy differs from the install folder's uninstaller";
    }

    void ExpectNothingStarted(unsigned takenNames = 0) {
        std::vector<std::wstring> left = e2e::ProgramsTempFiles(tempFolder_);
        for (unsigned fresh = 0; fresh < takenNames; ++fresh) {
            std::string bytes;
            EXPECT_TRUE(e2e::ReadFileBytes(CopyFolder(fresh) + L"\\gdiplus.dll", bytes) && bytes == "the user's");
            left.erase(std::remove(left.begin(), left.end(), CopyFolder(fresh)), left.end());
        }
        for (const std::wstring& path : left) ADD_FAILURE() << "left: " << Utf8Of(path);
        EXPECT_FALSE(e2e::FileExists(recordPath_));
        EXPECT_NE(WAIT_OBJECT_0, WaitForSingleObject(started_, 0));
    }

    void ReleaseStandIn() {
        if (!release_) return;
        HANDLE process = standInPid_ ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE,
                                                   FALSE, standInPid_)
                                     : nullptr;
        SetEvent(release_);
        if (process) {
            e2e::RunResult end = e2e::WaitAndClose(process);
            EXPECT_TRUE(end.finished);
        }
        standInPid_ = 0;
    }

    std::wstring root_, installFolder_, tempFolder_, standIn_, recordPath_;
    std::string standInBytes_;
    HANDLE started_ = nullptr;
    HANDLE release_ = nullptr;
    DWORD standInPid_ = 0;
    DWORD helperPid_ = 0;
    unsigned copyFresh_ = 0;  // the fresh name the copy is expected under
    std::vector<std::unique_ptr<EnvironmentGuard>> environment_;
};

TEST_F(UninstallLauncherTest, StartsTheCopyInTheTemporaryFolderWithoutWaiting) {
    SetInstallSource(L"Tirvo_win");
    Install(L"Tirvo_Desktop.exe", true);
    // With "-handshake" after "-uninstall" the first matching switch wins:
    // nothing is posted.
    for (const wchar_t* arguments : {L" --uninstall", L" -uninstall -handshake 5"}) {
        SCOPED_TRACE(Utf8Of(arguments));
        ASSERT_TRUE(e2e::ClearRequestLog());
        // The stand-in stays until released: the helper must end before that.
        e2e::RunResult run = Run(L"\"" + installFolder_ + L"\\Tirvo_Desktop.exe\"" + arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        ASSERT_NO_FATAL_FAILURE(ExpectUninstallerStarted());
        EXPECT_TRUE(e2e::ReadRequestLog().empty()) << DescribeLog();
        ReleaseStandIn();
        ResetEvent(started_);
        ResetEvent(release_);
        DeleteFileW(recordPath_.c_str());
    }
}

TEST_F(UninstallLauncherTest, InstallFolderComesFromTheProgramFileNotItsName) {
    // Started by another file name and by a relative name: the folder is
    // still the one the program file lies in.
    Install(L"TirvoHelper.exe", true);
    wchar_t previous[MAX_PATH + 1];
    GetCurrentDirectoryW(MAX_PATH + 1, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(installFolder_.c_str()));
    e2e::RunResult run = Run(L"TirvoHelper.exe --uninstall");
    SetCurrentDirectoryW(previous);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(0u, run.exitCode);
    ExpectUninstallerStarted();
}

// Names a user took before the helper ran (in the system's temporary folder
// anyone may make a folder) give way to fresh ones: the removal still starts.
TEST_F(UninstallLauncherTest, TakenCopyNamesGiveWayToFreshOnes) {
    Install(L"Tirvo_Desktop.exe", true);
    copyFresh_ = 2;
    e2e::RunResult run = RunWithNamesTaken(L"\"" + installFolder_ + L"\\Tirvo_Desktop.exe\" --uninstall", copyFresh_);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(0u, run.exitCode);
    ASSERT_NO_FATAL_FAILURE(ExpectUninstallerStarted());
    for (unsigned fresh = 0; fresh < copyFresh_; ++fresh) {
        std::string bytes;
        EXPECT_TRUE(e2e::ReadFileBytes(CopyFolder(fresh) + L"\\gdiplus.dll", bytes) && bytes == "the user's");
        EXPECT_FALSE(e2e::FileExists(CopyFolder(fresh) + L"\\uninstall.exe"));
    }
}

// A removal that cannot start says so in the helper's exit code.
TEST_F(UninstallLauncherTest, MissingUninstallerStartsNothing) {
    struct Case { const char* fault; bool withUninstaller; unsigned takenNames; } cases[] = {
        {"a missing uninstaller passed for a removal started", false, 0},
        {"every copy name taken passed for a removal started, or a taken one was used", true, kOwnTempNames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Install(L"Tirvo_Desktop.exe", c.withUninstaller);
        if (!c.withUninstaller) DeleteFileW((installFolder_ + L"\\uninstall.exe").c_str());
        e2e::RunResult run =
            RunWithNamesTaken(L"\"" + installFolder_ + L"\\Tirvo_Desktop.exe\" --uninstall", c.takenNames);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(1u, run.exitCode);
        ExpectNothingStarted(c.takenNames);
        for (unsigned fresh = 0; fresh < c.takenNames; ++fresh) e2e::RemoveTree(CopyFolder(fresh));
    }
}

// On a machine-wide run the copy runs as an administrator: it comes only
// from an install of ours, judged whole, the folders above it too, and held
// while it is copied. What a standard user owns in it or above it (whoever
// owns a folder above can put a folder of theirs in its name) starts
// nothing.
TEST_F(UninstallLauncherTest, FolderAStandardUserCanChangeStartsNothing) {
    struct Case {
        const char* fault;
        std::wstring owned;
    } cases[] = {
        {"a user's uninstall.exe copied and run as an administrator", installFolder_ + L"\\uninstall.exe"},
        {"a user's library beside the browser passed for an install of ours", installFolder_ + L"\\version.dll"},
        {"an install whose parent a user owns passed for ours", root_ + L"\\Program Files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        e2e::RemoveTree(root_ + L"\\Program Files");
        ASSERT_NO_FATAL_FAILURE(LayOutInstall());
        Install(L"Tirvo_Desktop.exe", true);
        if (!e2e::FileExists(c.owned) && !e2e::FolderExists(c.owned)) {
            ASSERT_TRUE(e2e::WriteFileBytes(c.owned, "the user's"));
        }
        ASSERT_TRUE(e2e::OwnItemAsStandardUser(c.owned));
        e2e::RunResult run = Run(L"\"" + installFolder_ + L"\\Tirvo_Desktop.exe\" --uninstall");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(1u, run.exitCode);
        ExpectNothingStarted();
        ReleaseStandIn();
        ResetEvent(started_);
        DeleteFileW(recordPath_.c_str());
    }
    e2e::RemoveTree(root_ + L"\\Program Files");
}

// A run as the system with a standard user at the console acts as that user
// (here the seam build's thread impersonates one from the start, and the
// helper, taking Windows for XP, impersonates no console user over it), but
// the run stays machine-wide: the copy's folder in the system's temporary
// folder is made with the install folder's security, whichever token the
// thread holds; the user could otherwise add a library beside the copy,
// which runs as the system.
TEST_F(UninstallLauncherTest, MachineWideCopyFolderIsTheAdministratorsWhateverTheThreadActsAs) {
    const wchar_t kSeamHelper[] = L"TirvoSeamHelper.exe";
    ASSERT_TRUE(CheckHeapOf(kSeamHelper));
    const std::wstring versionKey = std::wstring(L"Software\\Wine\\AppDefaults\\") + kSeamHelper;
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, versionKey.c_str(), L"Version", L"winxp"));
    ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"Tirvo_Desktop_security_seam.exe").c_str(),
                          (installFolder_ + L"\\" + kSeamHelper).c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(standIn_.c_str(), (installFolder_ + L"\\uninstall.exe").c_str(), FALSE));
    const std::wstring log = root_ + L"\\security seam.log";
    EnvironmentGuard logged(L"TIRVO_SECURITY_SEAM_LOG", log);
    struct Case {
        const char* fault;
        bool standardThread;
    } cases[] = {
        {"the copy's folder open to every user", false},
        {"a run as the system taken for the impersonated user's, its copy's folder that user's", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        DeleteFileW(log.c_str());
        std::unique_ptr<EnvironmentGuard> standard;
        if (c.standardThread) standard.reset(new EnvironmentGuard(L"TIRVO_SECURITY_SEAM_STANDARD_THREAD", L"1"));
        e2e::RunResult run = Run(L"\"" + installFolder_ + L"\\" + kSeamHelper + L"\" --uninstall");
        standard.reset();
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        ASSERT_NO_FATAL_FAILURE(ExpectUninstallerStarted());
        std::string lines;
        ASSERT_TRUE(e2e::ReadFileBytes(log, lines));
        const std::wstring folder = TempCopy().substr(0, TempCopy().rfind(L'\\'));
        const std::string made = "made\t" + Utf8Of(folder) + "\t" + e2e::MachineWideSecurityText() + "\r\n";
        EXPECT_NE(std::string::npos, lines.find(made)) << lines;
        ReleaseStandIn();
        ResetEvent(started_);
        ResetEvent(release_);
        DeleteFileW(recordPath_.c_str());
    }
    e2e::DeleteRegTree(HKEY_CURRENT_USER, versionKey.c_str());
}

// ---- command lines that ask for nothing ----

TEST_F(UninstallLauncherTest, NoJobWithoutArgumentsOrWithAnEmptyFirstOne) {
    SetInstallSource(L"Tirvo_win");
    Install(L"Tirvo_Desktop.exe", true);
    const std::wstring program = L"\"" + installFolder_ + L"\\Tirvo_Desktop.exe\"";
    for (const wchar_t* arguments : {L"", L" \"\"", L" \"\" --uninstall", L" \"\" -handshake 3", L" -unknown 3"}) {
        SCOPED_TRACE(Utf8Of(arguments));
        e2e::RunResult run = Run(program + arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        ExpectNothingStarted();
        EXPECT_TRUE(e2e::ReadRequestLog().empty()) << DescribeLog();
    }
}

// CommandLineToArgvW does not fail for any command line a process can be
// given, so the failure is brought about through the splitter seam.
LPWSTR* WINAPI FailingSplitter(LPCWSTR, int* count) {
    *count = 0;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

TEST_F(DesktopHelperTest, UnsplittableCommandLineEndsWithMinusOneAndDoesNothing) {
    SetInstallSource(L"Tirvo_win");
    EXPECT_EQ(-1, DesktopHelperMain(L"Tirvo_Desktop.exe -handshake 1", L"-handshake 1", FailingSplitter));
    EXPECT_TRUE(e2e::ReadRequestLog().empty()) << DescribeLog();
}

TEST(InstallFolder, FolderOfAFullPath) {
    struct Case {
        const wchar_t* path;
        bool ok;
        const wchar_t* folder;
    };
    const Case cases[] = {
        {L"C:\\Program Files\\X Y\\Tirvo_Desktop.exe", true, L"C:\\Program Files\\X Y"},
        {L"C:\\a\\Tirvo_Desktop (2).exe", true, L"C:\\a"},
        {L"C:\\Tirvo_Desktop.exe", true, L"C:"},
        {L"Tirvo_Desktop.exe", false, L""},
    };
    for (const Case& c : cases) {
        PathBuffer folder;
        EXPECT_EQ(c.ok, FolderOfPath(c.path, folder)) << Utf8Of(c.path);
        if (c.ok) {
            EXPECT_STREQ(c.folder, folder.c_str());
        }
    }
}

}  // namespace
