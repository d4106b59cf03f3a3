// The updater end to end: the real updater.exe run under Wine against the
// local test service, which offers installers and serves them. A recording
// stand-in plays the offered installer (it logs its command line beside
// itself); the whole road installs the browser with the real installer and
// updates it with the real installer of this build.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "e2e.h"
#include "e2e_windows.h"
#include "install_leftovers.h"
#include "language_table.h"
#include "move_record.h"

namespace {

using e2e::AwaitProcessWindow;
using e2e::Bluish;
using e2e::Click;
using e2e::ClientSize;
using e2e::ScreenPixel;
using e2e::WaitUntil;

using e2e::kProductKey;
using e2e::kBrowserEntry;
using e2e::kFolderName;
const DWORD kRunTimeoutMs = 120000;

// Where the updater's layout puts what the tests look at (client
// coordinates, skins/updater/updater.xml.in).
const POINT kBanner = {20, 100};
const POINT kCloseButton = {564, 15};
const POINT kUpdateButton = {290, 350};
const RECT kHeadline = {20, 152, 560, 188};
const RECT kVersionLeft = {10, 222, 290, 250};
const RECT kVersionRight = {290, 222, 560, 250};
const RECT kProgressLine = {40, 247, 540, 249};
const RECT kProgressLabel = {100, 272, 480, 298};

using e2e::Lines;
using e2e::ShellFolder;
using e2e::Utf8Of;

std::wstring TempFile(const std::wstring& name) { return e2e::TempFolder() + L"\\" + name; }

std::string TodayUtc(int daysBack = 0) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart -= ULONGLONG(daysBack) * 24 * 3600 * 10000000ULL;
    now.dwLowDateTime = t.LowPart;
    now.dwHighDateTime = t.HighPart;
    SYSTEMTIME date;
    FileTimeToSystemTime(&now, &date);
    char text[16];
    wsprintfA(text, "%04d%02d%02d", date.wYear, date.wMonth, date.wDay);
    return text;
}

// Ink of a client rectangle as the screen shows it now.
template <class Test>
int InkIn(HWND window, RECT area, Test test) {
    return e2e::ClientShot(window).InkIn(area, test);
}

bool IsDark(COLORREF c) { return GetRValue(c) < 120 && GetGValue(c) < 120; }
bool IsWhite(COLORREF c) { return GetRValue(c) > 235 && GetGValue(c) > 235 && GetBValue(c) > 235; }

using e2e::UpdateOfferAnswer;

bool SetCheckAnswer(const Json::Value& answer) {
    Json::Value scenario;
    scenario["routes"]["PUT /product_url"] = answer;
    return e2e::SetScenario(scenario);
}

// The recording stand-in: what the tests offer as the installer.
std::string RecorderBytes() {
    std::string bytes;
    e2e::ReadFileBytes(e2e::BuildDir() + L"\\payload\\stand_ins\\setup.exe", bytes);
    return bytes;
}

class UpdaterE2E : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(e2e::ResetService());
        Clean();
    }
    void TearDown() override {
        if (!program_.EndIfRunning()) ADD_FAILURE() << "the updater was still running";
        Clean();
    }
    void Clean() {
        e2e::DeleteRegTree(HKEY_CURRENT_USER, kProductKey);
        for (const std::wstring& name : cleanup_) e2e::RemoveTree(TempFile(name));
        for (const std::wstring& path : e2e::ProgramsTempFiles()) e2e::RemoveTree(path);
    }
    // A file of the temporary folder the test removes before and after.
    std::wstring Scratch(const std::wstring& name) {
        cleanup_.push_back(name);
        e2e::RemoveTree(TempFile(name));
        return TempFile(name);
    }

    // Where the running updater saves the offered installer of that name and
    // runs it from: a folder of its own in the temporary folder, named by its
    // id; and where the recording stand-in then logs, beside that folder.
    // Both are removed after the test.
    std::wstring Downloaded(const std::wstring& name) {
        const std::wstring folder = L"update." + std::to_wstring(program_.pid);
        Scratch(folder);
        return TempFile(folder + L"\\" + name);
    }
    std::wstring DownloadedLog(const std::wstring& name) {
        return Scratch(L"update." + std::to_wstring(program_.pid) + L"." + name + L".log");
    }

    std::wstring UpdaterCommand(const std::wstring& arguments, const std::wstring& program = L"") {
        return L"\"" + (program.empty() ? e2e::ProgramPath(L"updater.exe") : program) + L"\" " + arguments;
    }
    void Start(const std::wstring& arguments, const std::wstring& program = L"") {
        ASSERT_TRUE(program_.Start(UpdaterCommand(arguments, program)));
    }
    DWORD Finish() {
        e2e::RunResult run = program_.Finish(kRunTimeoutMs);
        EXPECT_TRUE(run.finished);
        return run.exitCode;
    }
    // The offer window with its skin on screen; null when none came.
    HWND AwaitWindow(const std::wstring& title) {
        HWND window = AwaitProcessWindow(program_.pid, L"UIMainFrame", title.c_str());
        if (!window) return nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            SIZE now = ClientSize(window);
            return now.cx == 580 && now.cy == 386 && Bluish(ScreenPixel(window, kBanner));
        })) << "not shown at 580 x 386";
        return window;
    }
    // Runs the updater to its end; true when it ended without ever showing
    // a window.
    bool RunsWithoutWindow(const std::wstring& arguments) {
        Start(arguments);
        bool sawWindow = false;
        while (WaitForSingleObject(program_.process, 20) == WAIT_TIMEOUT) {
            if (e2e::FindProcessWindow(program_.pid, L"UIMainFrame", nullptr, true)) {
                sawWindow = true;
                PostMessageW(e2e::FindProcessWindow(program_.pid, L"UIMainFrame", nullptr, true), WM_CLOSE, 0, 0);
            }
        }
        EXPECT_EQ(0u, Finish());
        return !sawWindow;
    }

    e2e::StartedProgram program_;
    std::vector<std::wstring> cleanup_;
};

const char kAnyMd5[] = "0123456789abcdef0123456789abcdef";

const wchar_t kZhArgs[] = L"-lang=\"zh-CN\" -installDIR=\"C:\\updater-e2e\\Tirvo浏览器\"";

// ---- the offer ----

TEST_F(UpdaterE2E, OfferTableDecidesWindowAndWhatRuns) {
    std::string recorder = RecorderBytes();
    ASSERT_FALSE(recorder.empty());
    std::string md5 = e2e::SystemMd5Hex(recorder);
    ASSERT_TRUE(e2e::PutDownloadFile("dl/setup_offer.exe", recorder));
    const std::string url = Utf8Of(e2e::DownloadUrl("/dl/setup_offer.exe"));
    const std::string httpsUrl = Utf8Of(e2e::SecureDownloadUrl("/dl/setup_offer.exe"));

    enum Runs { kNoWindow, kWindowNothingRuns, kWindowInstallerRuns };
    struct Case {
        const char* what;
        Json::Value answer;
        Runs runs;
        bool noContentLength = false;
    };
    Json::Value noAnswer, notJson, notOk, wrongMd5;
    noAnswer["no_answer"] = true;
    notJson["body"] = "<html>offline</html>";
    notOk["json"]["code"] = "404";
    notOk["json"]["data"] = UpdateOfferAnswer("9.0.0.0", url, md5)["json"]["data"];
    std::string upper = md5;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    std::vector<Case> cases = {
        {"no answer at all", noAnswer, kNoWindow},
        {"an answer that is not JSON", notJson, kNoWindow},
        {"code other than 200", notOk, kNoWindow},
        {"the same version", UpdateOfferAnswer("1.5.1.1", url, md5), kNoWindow},
        {"an older version", UpdateOfferAnswer("1.5.0.9", url, md5), kNoWindow},
        {"an empty address", UpdateOfferAnswer("1.6.0.0", "", md5), kNoWindow},
        {"an address without a path", UpdateOfferAnswer("1.6.0.0", "http://localhost", md5), kNoWindow},
        {"a hostile file name", UpdateOfferAnswer("1.6.0.0", url.substr(0, url.rfind('/')) + "/..\\..\\evil.exe", md5),
         kNoWindow},
        {"1.10.0.0 is newer than 1.5.1.1", UpdateOfferAnswer("1.10.0.0", url, md5), kWindowInstallerRuns},
        {"a digest in upper case", UpdateOfferAnswer("1.6.0.0", url, upper), kWindowInstallerRuns},
        {"a digest that is not 32 hex digits", UpdateOfferAnswer("1.6.0.0", url, md5.substr(1)), kNoWindow},
        {"a digest of other bytes", UpdateOfferAnswer("1.6.0.0", url, e2e::SystemMd5Hex("other")), kWindowNothingRuns},
        {"https with a port, fetched over verified TLS", UpdateOfferAnswer("1.6.0.0", httpsUrl, md5),
         kWindowInstallerRuns},
        {"no Content-Length", UpdateOfferAnswer("1.6.0.0", url, md5), kWindowInstallerRuns, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(e2e::ResetService());
        Json::Value scenario;
        scenario["routes"]["PUT /product_url"] = c.answer;
        if (c.noContentLength) scenario["downloads"]["/dl/setup_offer.exe"]["no_content_length"] = true;
        ASSERT_TRUE(e2e::SetScenario(scenario));
        if (c.runs == kNoWindow) {
            EXPECT_TRUE(RunsWithoutWindow(kZhArgs));
            EXPECT_EQ(1u, e2e::RequestsTo("PUT", "/product_url").size());
            EXPECT_TRUE(e2e::RequestsTo("GET", "/dl/setup_offer.exe").empty());
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(Start(kZhArgs));
        const std::wstring installed = Downloaded(L"setup_offer.exe"), log = DownloadedLog(L"setup_offer.exe");
        HWND window = AwaitWindow(L"Tirvo浏览器");
        ASSERT_TRUE(window);
        Click(window, kUpdateButton);
        EXPECT_EQ(0u, Finish());
        EXPECT_EQ(1u, e2e::RequestsTo("GET", "/dl/setup_offer.exe").size());
        std::string lines;
        if (c.runs == kWindowNothingRuns) {
            EXPECT_FALSE(e2e::FileExists(log)) << "an installer that failed its check ran";
            continue;
        }
        ASSERT_TRUE(WaitUntil([&] { return e2e::ReadFileBytes(log, lines) && !lines.empty(); }));
        EXPECT_EQ(std::vector<std::string>{"\"" + Utf8Of(installed) +
                                           "\" -updateDIR=\"C:\\updater-e2e\\Tirvo浏览器\" -lang=\"zh-CN\""},
                  Lines(lines));
    }
}

// The update check's request: what the service is asked, over verified TLS.
TEST_F(UpdaterE2E, CheckAsksForTheLanguagesInstallerOverVerifiedTls) {
    ASSERT_TRUE(RunsWithoutWindow(L"-lang=\"de\""));
    std::vector<e2e::ServiceRequest> checks = e2e::RequestsTo("PUT", "/product_url");
    ASSERT_EQ(1u, checks.size());
    EXPECT_EQ("{\"lang\":\"de_DE\",\"product\":\"Tirvo\",\"sys\":\"win\",\"sys_type\":\"32\",\"version\":\"1.5.1.1\"}\n",
              checks[0].body);

    // A certificate from an authority the machine does not trust: no request
    // reaches the service, and no window.
    ASSERT_TRUE(e2e::ResetService());
    Json::Value scenario = Json::Value(Json::objectValue);
    scenario["tls"] = "untrusted_ca";
    scenario["routes"]["PUT /product_url"] = UpdateOfferAnswer("9.0.0.0", Utf8Of(e2e::DownloadUrl("/x.exe")), kAnyMd5);
    ASSERT_TRUE(e2e::SetScenario(scenario));
    EXPECT_TRUE(RunsWithoutWindow(kZhArgs));
    EXPECT_TRUE(e2e::RequestsTo("PUT", "/product_url").empty());
}

// ---- the daily rule ----

TEST_F(UpdaterE2E, CancelTimeOfTodayMeansNoRequestAndClosingWritesIt) {
    std::string recorder = RecorderBytes();
    ASSERT_TRUE(e2e::PutDownloadFile("setup_daily.exe", recorder));
    Scratch(L"setup_daily.exe");
    ASSERT_TRUE(SetCheckAnswer(
        UpdateOfferAnswer("1.6.0.0", Utf8Of(e2e::DownloadUrl("/setup_daily.exe")), e2e::SystemMd5Hex(recorder))));

    // Today's UTC date: the program ends before any request.
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProductKey, L"CancelTime", e2e::Utf16Of(TodayUtc())));
    EXPECT_TRUE(RunsWithoutWindow(kZhArgs));
    EXPECT_TRUE(e2e::ReadRequestLog().empty());

    // Yesterday's: the check runs and the offer shows; the close button
    // writes today's date and ends the program.
    ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProductKey, L"CancelTime", e2e::Utf16Of(TodayUtc(1))));
    ASSERT_NO_FATAL_FAILURE(Start(kZhArgs));
    HWND window = AwaitWindow(L"Tirvo浏览器");
    ASSERT_TRUE(window);
    EXPECT_EQ(1u, e2e::RequestsTo("PUT", "/product_url").size());
    Click(window, kCloseButton);
    EXPECT_EQ(0u, Finish());
    std::wstring written;
    EXPECT_TRUE(e2e::ReadRegString(HKEY_CURRENT_USER, kProductKey, L"CancelTime", written));
    EXPECT_EQ(TodayUtc(), Utf8Of(written));
    EXPECT_TRUE(e2e::RequestsTo("GET", "/setup_daily.exe").empty());

    // The next start on the same day asks nothing.
    ASSERT_TRUE(e2e::ClearRequestLog());
    EXPECT_TRUE(RunsWithoutWindow(kZhArgs));
    EXPECT_TRUE(e2e::ReadRequestLog().empty());

    // Without the product key closing writes nothing (the key is not made).
    e2e::DeleteRegTree(HKEY_CURRENT_USER, kProductKey);
    ASSERT_NO_FATAL_FAILURE(Start(kZhArgs));
    window = AwaitWindow(L"Tirvo浏览器");
    ASSERT_TRUE(window);
    Click(window, kCloseButton);
    EXPECT_EQ(0u, Finish());
    EXPECT_FALSE(e2e::RegKeyExists(HKEY_CURRENT_USER, kProductKey));
}

// The offer shows its picture as soon as it is on screen and its close
// button answers at once: no window of the updater is shown and hidden again
// at start (which stalls it, black, for seconds under Wine).
TEST_F(UpdaterE2E, OfferIsPaintedAsItAppearsAndClosesAtOnce) {
    ASSERT_TRUE(SetCheckAnswer(UpdateOfferAnswer("1.6.0.0", Utf8Of(e2e::DownloadUrl("/first.exe")), kAnyMd5)));
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, GetSystemMetrics(SM_CYSCREEN) - 2);
    ASSERT_NO_FATAL_FAILURE(Start(kZhArgs));
    e2e::FirstWindowMet met = e2e::MeetFirstWindow(program_.pid, {L"Tirvo浏览器", {580, 386}, kBanner, kCloseButton});
    ASSERT_TRUE(met.window) << "no window";
    EXPECT_LE(met.pictureMs, 1000u) << "black on screen meanwhile";
    EXPECT_TRUE(met.closed) << "the close button did not close it";
    EXPECT_EQ(0u, Finish());
}

// ---- leftovers of an earlier update ----

// An updater clears the holding folders an update left only in an install of
// ours, and only those of the exact form an update gives them: a user's
// folders that a listing by "old*.tmp" also finds stay, wherever it runs.
TEST_F(UpdaterE2E, HoldingFoldersGoOnlyInsideAnInstallAndOnlyTheUpdatesOwn) {
    const std::wstring today = e2e::Utf16Of(TodayUtc());
    const wchar_t* users[] = {L"old photos.tmp", L"oldies.tmpx", L"old_backup.TMP"};
    struct Case { const char* what; std::wstring folder; bool install; bool usersAbove = false; } cases[] = {
        {"a user's downloads", TempFile(L"tirvo_downloads"), false},
        {"an install of ours", TempFile(L"tirvo_holding\\Tirvo浏览器"), true},
        // Whoever owns the folder above can put their own install in its place.
        {"an install below a folder a standard user owns", TempFile(L"tirvo_users_above\\Tirvo浏览器"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::RemoveTree(c.folder);
        ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, (c.folder + L"\\old1A.tmp").c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteFileBytes(c.folder + L"\\old1A.tmp\\updater.exe", "held aside by an update"));
        for (const wchar_t* name : users) {
            ASSERT_TRUE(CreateDirectoryW((c.folder + L"\\" + name).c_str(), nullptr));
            ASSERT_TRUE(e2e::WriteFileBytes(c.folder + L"\\" + name + L"\\a.txt", "the user's"));
        }
        const std::wstring updater = c.folder + L"\\updater.exe";
        ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"updater.exe").c_str(), updater.c_str(), FALSE));
        if (c.install || c.usersAbove) {
            ASSERT_TRUE(e2e::WriteInstallPrograms(c.folder, "ours"));
        }
        if (c.usersAbove) ASSERT_TRUE(e2e::OwnItemAsStandardUser(TempFile(L"tirvo_users_above")));
        // Declined today: it ends right after clearing.
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProductKey, L"CancelTime", today));

        e2e::RunResult run = e2e::RunProgram(UpdaterCommand(L"", updater), kRunTimeoutMs);
        ASSERT_TRUE(run.finished);
        for (const wchar_t* name : users)
            EXPECT_TRUE(e2e::FileExists(c.folder + L"\\" + name + L"\\a.txt")) << Utf8Of(name);
        EXPECT_EQ(!c.install, e2e::FolderExists(c.folder + L"\\old1A.tmp"));
        EXPECT_TRUE(e2e::RequestsTo("PUT", "/product_url").empty());
        e2e::RemoveTree(c.folder);
    }
    e2e::RemoveTree(TempFile(L"tirvo_holding"));
    e2e::RemoveTree(TempFile(L"tirvo_users_above"));
}

// A move cut halfway that the updater cannot finish (a placing whose next
// item something holds) is left to the installer whole: its source and the
// items it moved aside stay, whatever the folder looks like meanwhile. A
// put-back's files it finishes, by links where the kept file is held: the
// rest of that kept install is the installer's.
TEST_F(UpdaterE2E, AMoveItCannotFinishKeepsWhatTheInstallerNeeds) {
    const std::wstring today = e2e::Utf16Of(TodayUtc());
    const std::wstring folder = TempFile(L"tirvo_moving\\Tirvo浏览器"), kept = folder + L".earlier",
                       staging = folder + L".staging";
    struct Case {
        const char* what;
        MoveKind kind;
        std::wstring source;
        bool finished;
    } cases[] = {
        {"a put-back from the kept install", MoveKind::kPutBack, kept + L"\\files", true},
        {"a placing whose next item is held", MoveKind::kPlace, staging + L"\\files", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::RemoveTree(TempFile(L"tirvo_moving"));
        ASSERT_EQ(0, SHCreateDirectoryExW(nullptr, (folder + L"\\old1A.tmp").c_str(), nullptr));
        ASSERT_TRUE(e2e::WriteInstallPrograms(folder, "ours"));
        ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\old1A.tmp\\conf.json", "moved aside"));
        const std::wstring updater = folder + L"\\updater.exe";
        ASSERT_TRUE(CopyFileW(e2e::ProgramPath(L"updater.exe").c_str(), updater.c_str(), FALSE));
        for (const std::wstring& leftover : {kept, staging}) {
            ASSERT_TRUE(MakeLeftoverFolder(leftover.c_str(), true));
            ASSERT_TRUE(CreateDirectoryW((leftover + L"\\files").c_str(), nullptr));
            ASSERT_TRUE(e2e::WriteFileBytes(leftover + L"\\files\\conf.json", "to go in"));
        }
        HANDLE held = CreateFileW((c.source + L"\\conf.json").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        MoveRecord record;
        ASSERT_TRUE(record.Begin(folder.c_str(), c.source.c_str(), c.kind, true));
        // Declined today: it ends right after finishing and clearing.
        ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProductKey, L"CancelTime", today));

        e2e::RunResult run = e2e::RunProgram(UpdaterCommand(L"", updater), kRunTimeoutMs);
        CloseHandle(held);
        ASSERT_TRUE(run.finished);
        if (c.finished) {
            EXPECT_FALSE(e2e::FileExists(folder + L"\\" + kMoveRecordName));
            std::string putBack;
            EXPECT_TRUE(e2e::ReadFileBytes(folder + L"\\conf.json", putBack));
            EXPECT_EQ("to go in", putBack);
        } else {
            EXPECT_TRUE(e2e::FileExists(folder + L"\\" + kMoveRecordName));
            EXPECT_TRUE(e2e::FileExists(folder + L"\\old1A.tmp\\conf.json"));
            for (const std::wstring& leftover : {kept, staging})
                EXPECT_TRUE(e2e::FileExists(leftover + L"\\files\\conf.json")) << Utf8Of(leftover);
            record.End();
        }
        for (const std::wstring& leftover : {kept, staging}) ForgetProofOfMaking(leftover.c_str());
    }
    e2e::RemoveTree(TempFile(L"tirvo_moving"));
}

// ---- the leftover installer ----

// An installer an earlier update could not delete (something held it) goes
// at the next start, whatever road that start takes; a neighbour of another
// name stays.
TEST_F(UpdaterE2E, LeftoverInstallerGoesAtTheNextStart) {
    struct Case { const char* what; bool cancelledToday; } cases[] = {
        {"no offer", false},
        {"no check today", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring leftover = Scratch(L"Tirvo_win.exe");
        std::wstring neighbour = Scratch(L"Tirvo_win (2).exe");
        ASSERT_TRUE(e2e::WriteFileBytes(leftover, "installer"));
        ASSERT_TRUE(e2e::WriteFileBytes(neighbour, "other"));
        e2e::DeleteRegTree(HKEY_CURRENT_USER, kProductKey);
        if (c.cancelledToday) {
            ASSERT_TRUE(e2e::WriteRegString(HKEY_CURRENT_USER, kProductKey, L"CancelTime", e2e::Utf16Of(TodayUtc())));
        }
        EXPECT_TRUE(RunsWithoutWindow(kZhArgs));
        EXPECT_FALSE(e2e::FileExists(leftover)) << "the leftover installer stayed";
        EXPECT_TRUE(e2e::FileExists(neighbour));
    }
}

// ---- a standard user's files under the updater's names ----

// In the system's temporary folder any user may make a file under a name the
// updater's temporary files take: its skin copy, over the id it will have
// (ids are predictable; here it is started suspended), or the installer it
// downloads. Planted before it runs, or made again the moment the updater
// deletes a file of that name, the user's file is neither written into nor
// deleted, on the updater's roads with and without an offer, and the
// offered installer runs from a place of the updater's own.
TEST_F(UpdaterE2E, TempFilesOfAStandardUserAreNeitherWrittenNorDeleted) {
    std::string recorder = RecorderBytes();
    ASSERT_TRUE(e2e::PutDownloadFile("Tirvo_win.exe", recorder));
    const std::string url = Utf8Of(e2e::DownloadUrl("/Tirvo_win.exe"));
    enum Road { kNoOffer, kOfferClosed, kUpdated };
    struct Case { const char* fault; const wchar_t* name; bool remade; Road road; } cases[] = {
        {"the user's file under the skin copy's name was deleted", L"Resource.<id>.zip", false, kNoOffer},
        {"the skin copy went into a file the user made at its name's deletion", L"Resource.<id>.zip", true, kNoOffer},
        {"the user's file under the installer's name went as a leftover", L"Tirvo_win.exe", false, kNoOffer},
        {"the user's file made at a leftover's deletion went for the offer", L"Tirvo_win.exe", true, kOfferClosed},
        {"the user's file under the installer's name went with the update", L"Tirvo_win.exe", false, kUpdated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(e2e::ResetService());
        ASSERT_TRUE(SetCheckAnswer(UpdateOfferAnswer(c.road == kNoOffer ? "1.5.1.1" : "1.6.0.0", url,
                                                     e2e::SystemMd5Hex(recorder))));
        ASSERT_TRUE(program_.StartSuspended(UpdaterCommand(kZhArgs)));
        std::wstring name = c.name;
        const size_t id = name.find(L"<id>");
        if (id != std::wstring::npos) name.replace(id, 4, std::to_wstring(program_.pid));
        const std::wstring path = Scratch(name);
        // Remade: a file of the updater's own making, as one left by an
        // earlier run, is what it deletes.
        std::unique_ptr<e2e::RemakeAtDeletion> remake;
        ASSERT_TRUE(e2e::PlantUsersFile(e2e::TempFolder(), name, c.remade, remake));
        ASSERT_TRUE(program_.Resume());
        if (c.road == kNoOffer) {
            EXPECT_TRUE(WaitForSingleObject(program_.process, kRunTimeoutMs) == WAIT_OBJECT_0);
        } else {
            HWND window = AwaitWindow(L"Tirvo浏览器");
            ASSERT_TRUE(window);
            if (c.road == kUpdated) Click(window, kUpdateButton);
            else PostMessageW(window, WM_CLOSE, 0, 0);
        }
        EXPECT_EQ(0u, Finish());
        std::string bytes;
        EXPECT_TRUE(e2e::ReadFileBytes(path, bytes)) << "gone";
        EXPECT_EQ(e2e::UntouchedPlant(remake), bytes);
        if (c.road == kUpdated) {
            std::vector<std::wstring> logs = e2e::FindInFolder(e2e::TempFolder(), L"*Tirvo_win.exe.log");
            ASSERT_EQ(1u, logs.size()) << "the offered installer did not run";
            std::string lines;
            EXPECT_TRUE(WaitUntil([&] { return e2e::ReadFileBytes(logs[0], lines) && !lines.empty(); }));
            EXPECT_EQ(std::string::npos, lines.find(Utf8Of(path))) << "it ran from the user's file: " << lines;
            e2e::RemoveTree(logs[0]);
        }
        e2e::RemoveTree(path);
        e2e::DeleteRegTree(HKEY_CURRENT_USER, kProductKey);
    }
}

// ---- one updater at a time ----

TEST_F(UpdaterE2E, SecondUpdaterEndsAtOnceWhileOneRuns) {
    ASSERT_TRUE(SetCheckAnswer(UpdateOfferAnswer("1.6.0.0", Utf8Of(e2e::DownloadUrl("/second.exe")), kAnyMd5)));
    ASSERT_NO_FATAL_FAILURE(Start(kZhArgs));
    HWND window = AwaitWindow(L"Tirvo浏览器");
    ASSERT_TRUE(window);

    e2e::RunResult second = e2e::RunProgram(UpdaterCommand(kZhArgs), kRunTimeoutMs);
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(0u, second.exitCode);
    EXPECT_EQ(1u, e2e::RequestsTo("PUT", "/product_url").size()) << "the second one asked too";

    // A close from outside while only the offer shows ends the first one.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, Finish());
}

// ---- languages ----

TEST_F(UpdaterE2E, EachLanguageShowsItsOwnLayout) {
    ASSERT_TRUE(SetCheckAnswer(UpdateOfferAnswer("1.6.0.0", Utf8Of(e2e::DownloadUrl("/lang.exe")), kAnyMd5)));
    std::set<std::vector<bool>> headlines;
    for (int id = 0; id < kLanguageCount; ++id) {
        const LanguageRecord& row = *GetLanguageRecord(id);
        SCOPED_TRACE(Utf8Of(row.Column(kColLocaleCode)));
        ASSERT_NO_FATAL_FAILURE(Start(L"-lang=\"" + std::wstring(row.Column(kColShortCode)) + L"\""));
        HWND window = AwaitWindow(row.Column(kColDisplayName));
        ASSERT_TRUE(window) << "no window titled " << Utf8Of(row.Column(kColDisplayName));
        // The offered version sits beside its label: right of it, or left of
        // it in the row written from right to left.
        bool rtl = wcscmp(row.Column(kColShortCode), L"ar") == 0;
        EXPECT_TRUE(WaitUntil([&] { return InkIn(window, rtl ? kVersionLeft : kVersionRight, Bluish) > 20; }))
            << "version label";
        e2e::ClientShot shot(window);
        EXPECT_EQ(0, shot.InkIn(rtl ? kVersionRight : kVersionLeft, Bluish));
        EXPECT_GT(shot.InkIn(rtl ? kVersionRight : kVersionLeft, IsDark), 20) << "version caption";
        // The headline in the row's own words: its ink differs from every
        // other row's.
        std::vector<bool> ink;
        for (int y = kHeadline.top; y < kHeadline.bottom; ++y)
            for (int x = kHeadline.left; x < kHeadline.right; ++x) ink.push_back(IsWhite(shot.Pixel(x, y)));
        EXPECT_TRUE(headlines.insert(ink).second) << "the same headline as another row";
        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(0u, Finish());
    }
}

// ---- cancelling ----

// Closing the window while the download waits ends the updater without
// running anything and without leaving a part of the installer behind, also
// when the worker is still stuck in a stalled read as the process ends.
TEST_F(UpdaterE2E, ClosingDuringTheDownloadEndsWithoutRunningAnythingOrLeavingAFile) {
    std::string recorder = RecorderBytes();
    Json::Value late;  // the window is closed before any byte arrives
    late["delay"] = 3;
    late["body_b64"] = "";
    Json::Value stalled;  // the first bytes arrive, then nothing for longer than the window waits
    stalled["body_b64"] = "QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFB";  // 36 bytes
    stalled["trickle"]["chunk"] = 12;
    stalled["trickle"]["pause"] = 60;
    struct Case { const char* name; const Json::Value* answer; bool firstBytes; } cases[] = {
        {"answered late", &late, false},
        {"stalled after its first bytes", &stalled, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(e2e::ResetService());
        Json::Value scenario;
        scenario["routes"]["PUT /product_url"] =
            UpdateOfferAnswer("1.6.0.0", Utf8Of(e2e::DownloadUrl("/slow_setup.exe")), e2e::SystemMd5Hex(recorder));
        scenario["routes"]["GET /slow_setup.exe"] = *c.answer;
        ASSERT_TRUE(e2e::SetScenario(scenario));
        ASSERT_NO_FATAL_FAILURE(Start(kZhArgs));
        const std::wstring log = DownloadedLog(L"slow_setup.exe"), partial = Downloaded(L"slow_setup.exe");
        HWND window = AwaitWindow(L"Tirvo浏览器");
        ASSERT_TRUE(window);
        Click(window, kUpdateButton);
        ASSERT_TRUE(WaitUntil([&] { return !e2e::RequestsTo("GET", "/slow_setup.exe").empty(); }));
        if (c.firstBytes) {
            ASSERT_TRUE(WaitUntil([&] {
                WIN32_FILE_ATTRIBUTE_DATA data = {};
                return GetFileAttributesExW(partial.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 0;
            })) << "no part of the installer arrived";
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(0u, Finish());
        EXPECT_FALSE(e2e::FileExists(log));
        EXPECT_FALSE(e2e::FileExists(partial)) << "the partial installer was left behind";
        // A worker stuck in a stalled read outlasts the updater's wait for
        // it: its download's folder then stays, empty, until the next start
        // of any of the programs.
        for (const std::wstring& path : e2e::ProgramsTempFiles())
            EXPECT_TRUE(e2e::TreeSnapshot(path).empty()) << "left behind: " << Utf8Of(path);
        e2e::RunResult helper = e2e::RunProgram(L"\"" + e2e::ProgramPath(L"Tirvo_Desktop.exe") + L"\"");
        EXPECT_TRUE(helper.finished);
        for (const std::wstring& path : e2e::ProgramsTempFiles()) ADD_FAILURE() << "left behind: " << Utf8Of(path);
    }
}

// ---- the whole road ----

// The command line of a running process, read from its process block.
std::wstring ProcessCommandLine(HANDLE process) {
    typedef LONG(WINAPI * QueryFn)(HANDLE, int, void*, ULONG, ULONG*);
    QueryFn query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    struct BasicInfo { LONG exitStatus; BYTE* peb; ULONG_PTR affinity; LONG priority; ULONG_PTR pid, parent; } info;
    if (!query || query(process, 0, &info, sizeof(info), nullptr) != 0) return L"";
    BYTE* parameters = nullptr;
    struct Text { USHORT length, maximum; wchar_t* buffer; } line;
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, info.peb + 0x10, &parameters, sizeof(parameters), &got) ||
        !ReadProcessMemory(process, parameters + 0x40, &line, sizeof(line), &got))
        return L"";
    std::wstring text(line.length / sizeof(wchar_t), L'\0');
    if (!ReadProcessMemory(process, line.buffer, &text[0], line.length, &got)) return L"";
    return text;
}

// The first process running program; 0 when none.
DWORD RunningProcessOf(const std::wstring& program) {
    for (DWORD pid : e2e::ProcessesBelow(program.substr(0, program.rfind(L'\\')))) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!process) continue;
        wchar_t path[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        bool match = QueryFullProcessImageNameW(process, 0, path, &size) && _wcsicmp(path, program.c_str()) == 0;
        CloseHandle(process);
        if (match) return pid;
    }
    return 0;
}

// The command line of a running process; empty when it is gone.
std::wstring CommandLineOf(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return L"";
    std::wstring line = ProcessCommandLine(process);
    CloseHandle(process);
    return line;
}

class UpdaterRoadE2E : public UpdaterE2E {
protected:
    void SetUp() override {
        UpdaterE2E::SetUp();
        CleanMachine();
    }
    void TearDown() override {
        UpdaterE2E::TearDown();
        CleanMachine();
    }
    std::wstring Folder() { return ShellFolder(CSIDL_COMMON_APPDATA) + L"\\" + kFolderName; }
    void CleanMachine() {
        EXPECT_TRUE(e2e::AwaitProgramsBelow(Folder()));
        e2e::RemoveTree(Folder());
        e2e::RemoveTree(ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Tirvo浏览器.lnk");
        e2e::RemoveTree(ShellFolder(CSIDL_STARTMENU) + L"\\Tirvo浏览器");
        for (const std::wstring& path : e2e::ProgramsTempFiles()) e2e::RemoveTree(path);
        for (const std::wstring& path : e2e::FindInFolder(e2e::TempFolder(), L"uninstall*.exe.log")) e2e::RemoveTree(path);
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) e2e::DeleteRegTree(root, kBrowserEntry);
        e2e::DeleteRegTree(HKEY_CURRENT_USER, kProductKey);
    }
};

TEST_F(UpdaterRoadE2E, OfferedUpdateInstallsOverTheBrowserWithProgressToTheEnd) {
    // An installed browser, by the real installer.
    e2e::RunResult install =
        e2e::RunProgram(L"\"" + e2e::ProgramPath(L"Tirvo_win.exe") + L"\" -silentInstall", kRunTimeoutMs);
    ASSERT_TRUE(install.finished);
    ASSERT_EQ(0u, install.exitCode);
    const std::wstring folder = Folder();
    ASSERT_TRUE(e2e::FileExists(folder + L"\\updater.exe"));
    ASSERT_TRUE(e2e::AwaitProgramsBelow(folder));
    for (const std::wstring& path : e2e::ProgramsTempFiles()) ADD_FAILURE() << "the install left " << Utf8Of(path);
    ASSERT_TRUE(e2e::WriteFileBytes(folder + L"\\version.txt", "old\n"));
    e2e::RemoveTree(folder + L"\\Tirvo_Browser.exe.log");
    ASSERT_TRUE(e2e::ResetService());

    // The service offers this build's installer.
    std::string installer;
    ASSERT_TRUE(e2e::ReadFileBytes(e2e::ProgramPath(L"Tirvo_win.exe"), installer));
    ASSERT_TRUE(e2e::PutDownloadFile("road/Tirvo_win.exe", installer));
    ASSERT_TRUE(SetCheckAnswer(
        UpdateOfferAnswer("1.6.0.0", Utf8Of(e2e::DownloadUrl("/road/Tirvo_win.exe")), e2e::SystemMd5Hex(installer))));

    // The browser starts the installed updater.
    ASSERT_NO_FATAL_FAILURE(
        Start(L"-lang=\"zh-CN\" -installDIR=\"" + folder + L"\"", folder + L"\\updater.exe"));
    const std::wstring downloaded = Downloaded(L"Tirvo_win.exe");
    HWND window = AwaitWindow(L"Tirvo浏览器");
    ASSERT_TRUE(window);
    EXPECT_TRUE(WaitUntil([&] { return InkIn(window, kVersionRight, Bluish) > 20; })) << "offered version";
    Click(window, kUpdateButton);

    // The bar, watched until the updater ends: it only grows, and reaches
    // its end before the updater goes.
    int widest = 0, shrinks = 0;
    std::vector<int> fills;
    bool labelShown = false;
    bool closeRefused = false;
    std::wstring installerLine;
    const int barWidth = kProgressLine.right - kProgressLine.left;
    // The bar's track replaces the offer first.
    EXPECT_TRUE(WaitUntil([&] { return e2e::Greyish(ScreenPixel(window, {kProgressLine.right - 4, kProgressLine.top})) ||
                                       WaitForSingleObject(program_.process, 0) == WAIT_OBJECT_0; }));
    // The installer in update mode shows no window, not even for a moment:
    // nothing of it may cover the updater's progress.
    DWORD installerPid = 0;
    int installerShown = 0, covered = 0;
    while (WaitForSingleObject(program_.process, 20) == WAIT_TIMEOUT) {
        if (!installerPid) installerPid = RunningProcessOf(downloaded);
        if (installerPid && e2e::ShowsAWindow(installerPid)) ++installerShown;
        if (!IsWindowVisible(window)) continue;
        e2e::ClientShot shot(window);
        if (!Bluish(shot.Pixel(kBanner.x, kBanner.y))) {
            // Unless the updater went in the meantime (it ends with the installer).
            if (IsWindowVisible(window) && program_.Running()) ++covered;
            continue;
        }
        int fill = shot.InkIn(kProgressLine, Bluish) / 2;
        fills.push_back(fill);
        if (shot.InkIn(kProgressLabel, IsDark) > 20) labelShown = true;
        if (fill < widest - 5) ++shrinks;
        widest = std::max(widest, fill);
        if (installerLine.empty() && installerPid) installerLine = CommandLineOf(installerPid);
        if (!installerLine.empty() && !closeRefused) {
            // While the installer runs, a close from outside is refused.
            SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_BLOCK, 5000, nullptr);
            closeRefused = IsWindow(window) && program_.Running();
            EXPECT_TRUE(closeRefused) << "closed while the installer runs";
        }
    }
    EXPECT_EQ(0u, Finish());
    EXPECT_NE(0u, installerPid) << "the installer was not seen running";
    EXPECT_EQ(0, installerShown) << "samples with a window of the installer visible";
    EXPECT_EQ(0, covered) << "samples with the updater's window covered on screen";
    EXPECT_GE(widest, barWidth - 10) << "the bar did not reach its end";
    EXPECT_TRUE(labelShown) << "the progress text";
    std::string seen;
    for (int f : fills) seen += std::to_string(f) + " ";
    EXPECT_EQ(0, shrinks) << seen;

    EXPECT_EQ(1u, e2e::RequestsTo("GET", "/road/Tirvo_win.exe").size());
    EXPECT_EQ("\"" + Utf8Of(downloaded) + "\" -updateDIR=\"" + Utf8Of(folder) + "\" -lang=\"zh-CN\"",
              Utf8Of(installerLine));
    // The installer, the size of the whole browser, does not stay behind.
    EXPECT_FALSE(e2e::FileExists(downloaded)) << "the installer stayed in the temporary folder";

    // The installer updated the browser in place and restarted it.
    std::string version;
    EXPECT_TRUE(e2e::ReadFileBytes(folder + L"\\version.txt", version));
    EXPECT_EQ("1.5.1.1\n", version);
    std::string browserLog;
    EXPECT_TRUE(WaitUntil([&] { return e2e::ReadFileBytes(folder + L"\\Tirvo_Browser.exe.log", browserLog) &&
                                       Lines(browserLog).size() >= 2; }));
    std::vector<std::string> lines = Lines(browserLog);
    std::string browser = "\"" + Utf8Of(folder) + "\\Tirvo_Browser.exe\"";
    EXPECT_NE(lines.end(),
              std::find(lines.begin(), lines.end(), browser + " --restore-last-session --Tirvo-restore-disable-warining"));
    std::vector<e2e::ServiceRequest> posts = e2e::RequestsTo("POST", "/postdata");
    ASSERT_EQ(1u, posts.size());
    Json::Value record;
    ASSERT_TRUE(posts[0].BodyJson(record));
    EXPECT_EQ(1, record["upgrade"].asInt());
    EXPECT_TRUE(e2e::FileExists(folder + L"\\updater.exe"));
    EXPECT_TRUE(e2e::AwaitProgramsBelow(folder));
    // Nothing of the programs' own stays in the temporary folder: the
    // installer's payload, skin and uninstaller copies, the updater's skin.
    for (const std::wstring& path : e2e::ProgramsTempFiles()) ADD_FAILURE() << "the update left " << Utf8Of(path);
}

}  // namespace
