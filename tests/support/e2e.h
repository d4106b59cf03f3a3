#pragma once
// Support for end-to-end tests that run under Wine: paths of the build tree,
// running programs, files, registry values and the local test service.
//
// The test service (tests/service/test_service.py) runs while a test that
// called tirvo_use_test_service() in CMake runs: HTTPS as "localhost" on
// ServicePort() (the programs' TIRVO_SERVICE_PORT), plain HTTP downloads on
// DownloadPort(). A test picks the answers with SetScenario (the format is
// described at the top of test_service.py) and reads what arrived with
// ReadRequestLog. ResetService() restores the default answers and empties
// the log; call it at the start of every test.
#include <windows.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <json/value.h>

namespace e2e {

// ---- paths ----
std::wstring UnixToWindowsPath(const std::string& unixPath);  // /a/b -> Z:\a\b
std::wstring BuildDir();                                      // the build folder (TIRVO_BUILD_DIR)
std::wstring SourceDir();                                     // the source tree (TIRVO_SOURCE_DIR)
std::wstring ProgramPath(const wchar_t* exeName);             // BuildDir()\bin\exeName

// ---- programs ----
constexpr DWORD kDefaultTimeoutMs = 120000;

// The product's registry places and folder name as the tests expect them
// (written out here, not taken from the programs under test).
constexpr wchar_t kProductKey[] = L"SOFTWARE\\Tirvo_Browser_cn";
// The proofs that the leftover folders beside an install are the product's.
constexpr wchar_t kLeftoverProofKey[] = L"SOFTWARE\\Tirvo_Leftovers_cn";
constexpr wchar_t kBrowserEntry[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tirvo_Browser_cn";
constexpr wchar_t kDesktopEntry[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tirvo_Desktop";
constexpr wchar_t kFolderName[] = L"Tirvo浏览器";

struct RunResult {
    bool started = false;    // CreateProcess succeeded
    bool finished = false;   // ended before the time-out (else it was terminated)
    DWORD exitCode = 0;
    DWORD startError = 0;    // GetLastError of a failed start
};
// Runs commandLine (program path first; quote it when it has blanks) and
// waits for it to end. A program still running after timeoutMs is terminated
// and reported as not finished.
RunResult RunProgram(const std::wstring& commandLine, DWORD timeoutMs = kDefaultTimeoutMs,
                     const wchar_t* currentDirectory = nullptr);
// Starts commandLine as RunProgram does, without waiting: the process (its
// id in pid), or null when it could not start (GetLastError says why).
HANDLE StartProgram(const std::wstring& commandLine, DWORD* pid = nullptr, const wchar_t* currentDirectory = nullptr);
// Waits for a process that the test started itself (same time-out rule);
// closes the handle.
RunResult WaitAndClose(HANDLE process, DWORD timeoutMs = kDefaultTimeoutMs);
// For a test's tear-down: ends a process the test started if it still runs,
// and closes it; false when it had to be ended.
bool EndAndClose(HANDLE process);

// A program a window test starts without waiting, drives, then waits for.
struct StartedProgram {
    HANDLE process = nullptr;
    DWORD pid = 0;
    // Starts commandLine as StartProgram does; false when it did not start.
    bool Start(const std::wstring& commandLine);
    // Starts it with its first thread held, so that a test knows its id
    // before it runs; Resume lets it run. False when it did not start.
    bool StartSuspended(const std::wstring& commandLine);
    bool Resume();
    // Waits for it to end as WaitAndClose does, and forgets it.
    RunResult Finish(DWORD timeoutMs = kDefaultTimeoutMs);
    bool Running() const { return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }
    // For a test's tear-down: true when nothing was left running; one still
    // running is ended.
    bool EndIfRunning();
    HANDLE thread = nullptr;  // held by StartSuspended until Resume
};

// ---- text ----
// The lines of text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// The lines a program logged to path, once count of them are there: a
// bounded wait, for the programs that write such logs are not waited for.
std::vector<std::string> LoggedLines(const std::wstring& path, size_t count);

// ---- files ----
bool ReadFileBytes(const std::wstring& path, std::string& bytes);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
// The four programs of a whole install of ours, each with these bytes, at the
// top of folder (which must exist): what tells it from a folder of the user's.
bool WriteInstallPrograms(const std::wstring& folder, const std::string& bytes);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// The file system's own number for a file or folder on its volume: the same
// while it is renamed, another for one made in its place. 0 when it cannot be
// opened.
unsigned long long FileIdentity(const std::wstring& path);
// True when a folder is made with security whose access list is protected
// (inherits nothing); Wine keeps no file security, so tests look at what a
// folder is made with (folder_security.h's g_installFolderMaking).
bool MadeProtected(const SECURITY_ATTRIBUTES* security);
// This process's temporary folder, without the trailing backslash.
std::wstring TempFolder();
// The full paths of what in folder the pattern (e.g. "uninstall*.exe.log")
// finds, folders too.
std::vector<std::wstring> FindInFolder(const std::wstring& folder, const wchar_t* pattern);
// The programs' own files in folder (by default the temporary folder): any
// process's copy of the browser archive ("browser*.7z"), of a skin archive
// ("Resource*.zip") or of an uninstaller ("uninstall*.exe"), and the folder
// a copy runs from ("uninstall.<id>", or "uninstall.<id>.<n>" under a fresh name)
// or a download is saved in ("update.<id>", "update.<id>.<n>").
std::vector<std::wstring> ProgramsTempFiles(const std::wstring& folder = TempFolder());
// A shell folder (CSIDL_...) as it is now; empty when the shell has none.
std::wstring ShellFolder(int csidl);
// Removes a file or a folder with everything in it. A link inside is
// removed as a link; what it points to is never entered. Independent of the
// services under test.
void RemoveTree(const std::wstring& path);
// Where Wine keeps a file on the host; empty when not running under Wine.
std::string HostPath(const std::wstring& path);
// A host symbolic link at link to target, made straight on the host (any
// characters): Wine's CreateSymbolicLinkW makes nothing, and Wine reads a
// host link to a file as a plain file, one to a folder as a directory
// reparse point. False when not under Wine or it could not be made.
bool MakeHostLink(const std::wstring& link, const std::wstring& target);
// Removes such a link, never what it leads to. True when none is left.
bool RemoveHostLink(const std::wstring& link);
// Plants a standard user's item: gives path (and, for a folder, everything
// below it; a link as a link) to the host's "nobody" (65534), as root may.
// Windows programs under Wine then read its owner as ANONYMOUS LOGON
// (S-1-5-7); the test, as root, can still remove it. False when not under
// Wine or anything could not be given.
bool OwnAsStandardUser(const std::wstring& path);
// A standard user racing a program for a name: once a file of that name in
// folder is deleted, a file of the user's (bytes, owned as OwnAsStandardUser
// gives it) is made in its place at once, straight on the host, as inotify
// reports the deletion: a racer inside Wine comes too late for most
// windows. Once only. Made() tells whether it came to that; the file is
// left for the test to check and remove.
class RemakeAtDeletion {
public:
    RemakeAtDeletion(const std::wstring& folder, const std::wstring& name, const std::string& bytes);
    ~RemakeAtDeletion();
    RemakeAtDeletion(const RemakeAtDeletion&) = delete;
    RemakeAtDeletion& operator=(const RemakeAtDeletion&) = delete;
    // False when the watch could not be set (not under Wine).
    bool Armed() const { return watch_ >= 0; }
    // Waits for the watching to end; true when the file was made again.
    bool Made();

private:
    static DWORD WINAPI Watch(void* self);
    std::string folder_, name_, bytes_;
    int watch_ = -1;
    volatile LONG stop_ = 0, made_ = 0;
    HANDLE thread_ = nullptr;
};

// Plants the bytes "planted" at folder\name for a race with a program over
// a name: as a standard user's file, or (remade) as a file of the program's
// own kind that a RemakeAtDeletion in remake then makes again, as the user's,
// the moment it is deleted. False when it could not be planted so.
bool PlantUsersFile(const std::wstring& folder, const std::wstring& name, bool remade,
                    std::unique_ptr<RemakeAtDeletion>& remake);
// What the planted file holds afterwards when nobody wrote into it: the
// user's bytes when it was made again, else the planted ones.
std::string UntouchedPlant(std::unique_ptr<RemakeAtDeletion>& remake);
// The same for the item at path alone (a folder without what is below it).
bool OwnItemAsStandardUser(const std::wstring& path);
// Every file and folder below root, by path relative to it ("\" between
// parts), with its bytes; a folder's value is "<folder>". Empty for a missing
// or empty folder. Two snapshots compare equal when the tree is unchanged
// byte for byte.
std::map<std::wstring, std::string> TreeSnapshot(const std::wstring& root);

// A fresh folder for one test under the temporary folder, named after the
// test and this process (test programs run side by side in one prefix),
// removed with everything in it afterwards.
class ScratchFolder {
public:
    explicit ScratchFolder(const wchar_t* name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// Sets an environment variable of this process (the programs a test starts
// inherit it) and restores the earlier state when it goes out of scope, so a
// test that stops half-way leaves nothing behind for the next one.
class EnvironmentGuard {
public:
    EnvironmentGuard(const wchar_t* name, const std::wstring& value);
    ~EnvironmentGuard();
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    std::wstring name_, old_;
    bool had_ = false;
};

// ---- registry (the tests and the programs are both 32-bit: one view) ----
bool RegKeyExists(HKEY root, const wchar_t* subKey);
bool ReadRegString(HKEY root, const wchar_t* subKey, const wchar_t* name, std::wstring& value);
bool ReadRegDword(HKEY root, const wchar_t* subKey, const wchar_t* name, DWORD& value);
bool WriteRegString(HKEY root, const wchar_t* subKey, const wchar_t* name, const std::wstring& value);
bool WriteRegDword(HKEY root, const wchar_t* subKey, const wchar_t* name, DWORD value);
bool DeleteRegValue(HKEY root, const wchar_t* subKey, const wchar_t* name);  // true when gone
bool DeleteRegTree(HKEY root, const wchar_t* subKey);                       // true when gone

// What Windows renames or deletes when it next starts (the Session Manager's
// "PendingFileRenameOperations"): its strings in pairs, a path ("\??\"
// before it) and its new name, empty for a deletion. None when the value is
// not there; setting none removes it.
std::vector<std::wstring> RestartOperations();
bool SetRestartOperations(const std::vector<std::wstring>& operations);
// The paths it deletes, without their "\??\".
std::vector<std::wstring> RestartDeletions();

// ---- local test service ----
int ServicePort();   // HTTPS, host name "localhost"
int DownloadPort();  // plain HTTP, ServicePort() + 1
std::wstring ServiceStateDir();                       // BuildDir()\test-service
std::wstring DownloadUrl(const std::string& path);    // http://localhost:DownloadPort()/path

struct ServiceRequest {
    int seq = 0;
    std::string server;  // "https" or "http"
    std::string verb;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;    // the exact bytes received
    // A header's value (name compared without case); empty when absent.
    std::string Header(const char* name) const;
    bool HasHeader(const char* name) const;
    // The body parsed as JSON (false when it is not JSON).
    bool BodyJson(Json::Value& root) const;
};

bool SetScenario(const std::string& scenarioJson);
bool SetScenario(const Json::Value& scenario);
bool ClearRequestLog();
bool ResetService();  // default answers, trusted certificate, empty log
std::vector<ServiceRequest> ReadRequestLog();
// The logged requests with this verb and path (the query string included).
std::vector<ServiceRequest> RequestsTo(const char* verb, const char* path);
// A file the download port serves at "/" + name ("/" between folders, which
// are made as needed).
bool PutDownloadFile(const std::string& name, const std::string& bytes);
// The same file over HTTPS: https://localhost:ServicePort()/path.
std::wstring SecureDownloadUrl(const std::string& path);
// The PUT "/product_url" answer that offers an installer (a route ANSWER for
// SetScenario): {"code":"200","data":{"download_url","md5","version"}}.
Json::Value UpdateOfferAnswer(const std::string& version, const std::string& downloadUrl, const std::string& md5);

// --- Processes ----------------------------------------------------------------
// Processes whose program lies below folder.
std::vector<DWORD> ProcessesBelow(const std::wstring& folder);
// Waits (20 s each) for the programs started from folder to end; one that does
// not is ended and the result is false.
bool AwaitProgramsBelow(const std::wstring& folder);

// --- Shortcuts ----------------------------------------------------------------
struct ShortcutFields {
    std::wstring path, description, icon, folder;
    int iconIndex = -1;
};
// Reads a saved link back through the shell's own link object.
bool ReadShortcut(const std::wstring& file, ShortcutFields& out);

// --- Independent references for checking what the programs send --------------
// MD5 hex from the system's crypto provider, not from the programs' own code.
std::string SystemMd5Hex(const std::string& bytes);
// The request token as the statistics service recomputes it.
std::string ExpectedRequestToken(const std::string& fileNameUtf8, const std::string& publicKey);
std::string Utf8Of(const std::wstring& text);
std::wstring Utf16Of(const std::string& utf8);

// What a security seam build (security_seam_log.h) logs for a machine-wide
// install folder: owned by Administrators; a protected list: SYSTEM and
// Administrators full control, Users read and run, all handed down (what
// each entry means is checked where the descriptor is built).
std::string MachineWideSecurityText();

}  // namespace e2e
