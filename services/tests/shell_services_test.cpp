/*
 * Drives OpenUrl against throwaway URL schemes registered under HKEY_CLASSES_ROOT. Each scheme's
 * open command is a copied recorder program. Environment variables tell the recorder to write its
 * command line to a log and to signal a named event, so each test waits on that event before it
 * reads the log. The second test also swaps the file in the Program Files browser folder and calls
 * OpenUrl from a current folder that holds a program of the same name. It then restores the
 * registry, the folder and any browser that was there before.
 */
#include "shell_services.h"
#include "helpers/test_support.h"
#include <windows.h>
#include <shlobj.h>
#include <gtest/gtest.h>
#include <string>

using testsupport::ReadBytes;
using testsupport::RecorderPath;
using testsupport::ScratchFolder;

TEST(OpenUrl, EmptyAddressFailsWithoutCallingTheShell) {
    EXPECT_FALSE(OpenUrl(L""));
    EXPECT_FALSE(OpenUrl(nullptr));
}

// The address goes to the user's handler for its scheme: here a test
// scheme whose handler is the stand-in program.
TEST(OpenUrl, HandsTheAddressToItsHandler) {
    ScratchFolder scratch(L"openurl");
    std::wstring handler = scratch / L"url handler.exe";
    ASSERT_TRUE(CopyFileW(RecorderPath().c_str(), handler.c_str(), FALSE));
    const wchar_t kScheme[] = L"tirvotest";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, kScheme, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The empty "URL Protocol" value marks the key as a URL scheme. Its size is one wide
    // character, the terminator of the empty string.
    RegSetValueExW(key, L"URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
    RegCloseKey(key);
    // Both parts are quoted. The handler path contains a space, and %1 stands for an address that
    // contains & characters, so each must stay a single argument.
    std::wstring command = L"\"" + handler + L"\" \"%1\"";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, L"tirvotest\\shell\\open\\command", nullptr,
                              REG_SZ, command.c_str(), static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);

    std::wstring log = scratch / L"opened.log";
    const std::wstring event = L"TirvoServiceTestsUrlOpened" + std::to_wstring(GetCurrentProcessId());
    // The event is manual-reset and starts unsignalled, so the recorder's one signal stays set
    // until the wait sees it.
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    const wchar_t kAddress[] = L"tirvotest://localhost/index.php?m=Home&c=index&a=statement&lang=zh_CN";
    bool ok = false;
    DWORD waited = WAIT_FAILED;
    {
        testsupport::EnvironmentGuard logTo(L"TIRVO_RECORD_LOG", log);
        testsupport::EnvironmentGuard signal(L"TIRVO_RECORD_EVENT", event);
        ok = OpenUrl(kAddress);
        // The wait happens only when the shell accepted the address, so a failed call does not sit
        // through the 60-second timeout.
        if (ok) waited = WaitForSingleObject(opened, 60000);
    }
    CloseHandle(opened);
    // Cleanup comes before the assertions because a failed ASSERT returns at once and would
    // otherwise leave the scheme registered.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kScheme);

    ASSERT_TRUE(ok);
    ASSERT_EQ(waited, WAIT_OBJECT_0);
    std::wstring recorded = e2e::Utf16Of(ReadBytes(log));
    // The log must hold the whole address in quotes, exactly as the %1 in the command passes it.
    EXPECT_NE(recorded.find(std::wstring(L"\"") + kAddress + L"\""), std::wstring::npos) << recorded;
}

// When the address's handler fails, Internet Explorer is started from its
// own folder under Program Files. By its bare name the shell would look in
// the current folder first: the programs' is the temporary folder, where any
// user may put a program of that name. The recorder stands in for Internet
// Explorer meanwhile; the prefix's own is put back after.
TEST(OpenUrl, FallbackBrowserComesFromProgramFilesOnly) {
    ScratchFolder scratch(L"openurl fallback");
    ASSERT_TRUE(CopyFileW(RecorderPath().c_str(), (scratch / L"iexplore.exe").c_str(), FALSE));
    wchar_t programFiles[MAX_PATH] = {};
    ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programFiles));
    const std::wstring folder = std::wstring(programFiles) + L"\\Internet Explorer";
    const std::wstring browser = folder + L"\\iexplore.exe", kept = scratch / L"prefix iexplore.exe";
    CreateDirectoryW(folder.c_str(), nullptr);
    // Any existing browser file is moved into scratch so the test can own this path. hadOne
    // records whether it must be moved back at the end.
    const bool hadOne = MoveFileExW(browser.c_str(), kept.c_str(), MOVEFILE_COPY_ALLOWED) != FALSE;

    // A scheme whose handler is missing: the shell's start fails.
    const wchar_t kScheme[] = L"tirvobroken";
    const std::wstring command = L"\"" + (scratch / L"missing handler.exe") + L"\" \"%1\"";
    // This call creates the scheme key together with its empty URL Protocol value. The handler
    // path names a file that is never created, so the shell cannot start it.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, kScheme, L"URL Protocol", REG_SZ, L"", sizeof(wchar_t)),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, L"tirvobroken\\shell\\open\\command", nullptr, REG_SZ,
                              command.c_str(), static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    const wchar_t kAddress[] = L"tirvobroken://localhost/statement";
    const std::wstring log = scratch / L"opened.log";
    const std::wstring event = L"TirvoServiceTestsFallbackOpened" + std::to_wstring(GetCurrentProcessId());
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    // The extra element leaves room for the terminator of a full-length path. The saved folder is
    // restored right after each call.
    wchar_t previous[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, previous);

    struct Case {
        const char* fault;
        bool browserThere;  // the recorder stands in Program Files
    } cases[] = {
        {"the current folder's program of the fallback's name started in its stead", true},
        {"with no Internet Explorer in Program Files, the current folder's started", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        DeleteFileW(log.c_str());
        ResetEvent(opened);
        if (c.browserThere) {
            EXPECT_TRUE(CopyFileW(RecorderPath().c_str(), browser.c_str(), FALSE));
        } else {
            // The first row's browser may still be ending: its file goes once it has.
            for (int tries = 0; tries < 200 && !DeleteFileW(browser.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND;
                 ++tries)
                Sleep(50);
            // The loop makes up to 200 tries, 50 ms apart, which is about ten seconds. This
            // assertion then confirms the file is really gone.
            ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(browser.c_str()));
        }
        bool ok = false;
        DWORD waited = WAIT_TIMEOUT;
        {
            testsupport::EnvironmentGuard logTo(L"TIRVO_RECORD_LOG", log);
            testsupport::EnvironmentGuard signal(L"TIRVO_RECORD_EVENT", event);
            // The scratch folder, which holds the same-named recorder, is current only for the
            // duration of the call and is left before the wait.
            SetCurrentDirectoryW(scratch.path().c_str());
            ok = OpenUrl(kAddress);
            SetCurrentDirectoryW(previous);
            if (ok) waited = WaitForSingleObject(opened, 60000);
        }
        // OpenUrl must report success only when the Program Files copy exists and can be started.
        EXPECT_EQ(c.browserThere, ok);
        const std::wstring recorded = e2e::Utf16Of(ReadBytes(log));
        if (c.browserThere) {
            EXPECT_EQ(WAIT_OBJECT_0, waited);
            // A find result of 0 means the log begins with the full Program Files path followed by
            // "|", which shows which copy ran.
            EXPECT_EQ(0u, recorded.find(browser + L"|")) << e2e::Utf8Of(recorded);
            EXPECT_NE(std::wstring::npos, recorded.find(kAddress)) << e2e::Utf8Of(recorded);
        } else {
            EXPECT_TRUE(recorded.empty()) << e2e::Utf8Of(recorded);
        }
    }
    CloseHandle(opened);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kScheme);
    DeleteFileW(browser.c_str());
    if (hadOne) MoveFileExW(kept.c_str(), browser.c_str(), MOVEFILE_COPY_ALLOWED);
}
