// The updater's parts on their own: the progress pipe server, the installer's
// command line, the language and install folder rule, the daily rule's date.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "cancel_time.h"
#include "command_line_switches.h"
#include "e2e.h"
#include "language_table.h"
#include "progress_pipe.h"
#include "progress_pipe_server.h"
#include "update_worker.h"
#include "updater_app.h"
#include "updater_state.h"
#include "updater_window.h"

namespace {

using e2e::Utf8Of;

// A window on the test thread that the pipe reader posts its values to.
class ProgressSink {
public:
    ProgressSink() {
        window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        g_updater.window = window_;
    }
    ~ProgressSink() {
        g_updater.window = nullptr;
        DestroyWindow(window_);
    }
    // The values posted so far, once count of them are there or the bound
    // passed.
    std::vector<unsigned> Await(size_t count) {
        for (int i = 0; i < 400 && values_.size() < count; ++i) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE);
            MSG msg;
            while (PeekMessageW(&msg, window_, kDownloadProgressMessage, kDownloadProgressMessage, PM_REMOVE))
                values_.push_back(unsigned(msg.wParam));
        }
        return values_;
    }
    HWND window() const { return window_; }

private:
    HWND window_ = nullptr;
    std::vector<unsigned> values_;
};

// A client as the installer is one, but writing any bytes.
bool WriteRaw(const std::string& bytes) {
    if (!WaitNamedPipeW(ProgressPipeName, 5000)) return false;
    HANDLE pipe = CreateFileW(ProgressPipeName, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = bytes.empty() || (WriteFile(pipe, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                                written == bytes.size());
    CloseHandle(pipe);
    return ok;
}

// First: the reader of the next test keeps the name until the process ends.
TEST(UpdaterPipeServer, APipeThatCannotBeMadeGetsNoReader) {
    // Another server holds the name with room for one instance only.
    HANDLE other = CreateNamedPipeW(ProgressPipeName, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 64, 0,
                                    nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, other);
    EXPECT_EQ(nullptr, CreateProgressPipe());
    EXPECT_FALSE(StartProgressPipe());
    CloseHandle(other);
}

DWORD WINAPI WriteEarlyValue(void*) { return WriteRaw(std::string("\x32\x00", 2)) ? 0 : 1; }

// One reader serves the whole sequence: its pipe name is the system's one.
TEST(UpdaterPipeServer, ServesEveryClientInTurnAndPassesValuesOnUnchanged) {
    ProgressSink sink;
    ASSERT_TRUE(sink.window());
    HANDLE pipe = CreateProgressPipe();
    ASSERT_TRUE(pipe);
    // A client that connects and writes before the reader waits is served
    // (the write itself waits for the reader: the pipe has no buffer).
    HANDLE early = CreateThread(nullptr, 0, WriteEarlyValue, nullptr, 0, nullptr);
    ASSERT_TRUE(early);
    Sleep(200);  // lets the client connect first; either order must work
    HANDLE reader = CreateThread(nullptr, 0, PipeProgressReader, pipe, 0, nullptr);
    ASSERT_TRUE(reader);
    CloseHandle(reader);
    EXPECT_EQ(std::vector<unsigned>({50}), sink.Await(1));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(early, 10000));
    CloseHandle(early);

    // The installer's own client, then clients that leave without a whole
    // value: a silent one, one with one byte, one with a longer message.
    // None of them stops the server; a value above 100 is passed on as it is.
    EXPECT_TRUE(SendPipeProgress(63));
    EXPECT_TRUE(WriteRaw(""));
    EXPECT_TRUE(WriteRaw("\x07"));
    WriteRaw(std::string("\x10\x00\x10", 3));  // the server takes two bytes and leaves
    EXPECT_TRUE(SendPipeProgress(100));
    EXPECT_TRUE(WriteRaw(std::string("\x2C\x01", 2)));  // 300
    EXPECT_TRUE(SendPipeProgress(0xFFFF));
    EXPECT_EQ(std::vector<unsigned>({50, 63, 100, 300, 0xFFFF}), sink.Await(5));
}

using e2e::ShellFolder;

TEST(UpdaterSwitches, LanguageAndInstallFolder) {
    const std::wstring common = ShellFolder(CSIDL_COMMON_APPDATA) + L"\\Tirvo浏览器";
    const std::wstring user = ShellFolder(CSIDL_APPDATA) + L"\\Tirvo浏览器";
    struct Case {
        const wchar_t* line;
        bool admin;
        const wchar_t* language;
        std::wstring folder;
    } cases[] = {
        {L"-lang=\"de\" -installDIR=\"C:\\P\\Tirvo浏览器\"", true, L"de", L"C:\\P\\Tirvo浏览器"},
        {L"-lang=\"ja\"", false, L"ja", L""},  // no folder given: none
        // Without "lang" the folder is this build's own, whatever installDIR says.
        {L"-installDIR=\"C:\\elsewhere\"", true, L"en_US", common},
        {L"", false, L"en_US", user},
        {L"-lang=\"zh-CN\" -installDIR=\"", true, L"zh-CN", L""},  // no closing quote: empty
    };
    for (const Case& c : cases) {
        CommandLineSwitches switches(c.line);
        PathBuffer language, folder;
        ASSERT_TRUE(ReadLanguageAndFolder(switches, c.admin, language, folder)) << Utf8Of(c.line);
        EXPECT_EQ(Utf8Of(c.language), Utf8Of(language.c_str())) << Utf8Of(c.line);
        EXPECT_EQ(Utf8Of(c.folder), Utf8Of(folder.c_str())) << Utf8Of(c.line);
    }
    // A folder too long for a path buffer is no folder.
    std::wstring longLine = L"-lang=\"de\" -installDIR=\"" + std::wstring(300, L'x') + L"\"";
    CommandLineSwitches switches(longLine.c_str());
    PathBuffer language, folder;
    EXPECT_TRUE(ReadLanguageAndFolder(switches, true, language, folder));
    EXPECT_TRUE(folder.empty());
}

TEST(UpdaterWindowText, ProgressTextFollowsTheRowsReadingOrder) {
    struct Case { int language; unsigned value; const char* text; } cases[] = {
        {g_langId_zh_CN, 0, "更新完成 0%"},
        {g_langId_en_US, 50, "Update complete 50%"},
        {g_langId_ar_SA, 75, "75%اكتمل التحديث"},
        {g_langId_de_DE, 300, "Aktualisierung abgeschlossen 300%"},  // passed on as it came
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Utf8Of(UpdateProgressText(*GetLanguageRecord(c.language), c.value)));
}

TEST(UpdaterDailyRule, DateIsEightDigits) {
    struct Case { WORD year, month, day; const char* text; } cases[] = {
        {2026, 12, 12, "20261212"}, {2027, 1, 2, "20270102"}, {999, 3, 4, "09990304"},
    };
    for (const Case& c : cases) {
        SYSTEMTIME date = {};
        date.wYear = c.year;
        date.wMonth = c.month;
        date.wDay = c.day;
        FixedWString<16> text;
        FormatCancelDate(date, text);
        EXPECT_EQ(c.text, Utf8Of(text.c_str()));
    }
}

}  // namespace
