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
// Waits for a process that the test started itself (same time-out rule);
// closes the handle.
RunResult WaitAndClose(HANDLE process, DWORD timeoutMs = kDefaultTimeoutMs);

// ---- files ----
bool ReadFileBytes(const std::wstring& path, std::string& bytes);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);

// ---- registry (the tests and the programs are both 32-bit: one view) ----
bool RegKeyExists(HKEY root, const wchar_t* subKey);
bool ReadRegString(HKEY root, const wchar_t* subKey, const wchar_t* name, std::wstring& value);
bool ReadRegDword(HKEY root, const wchar_t* subKey, const wchar_t* name, DWORD& value);
bool WriteRegString(HKEY root, const wchar_t* subKey, const wchar_t* name, const std::wstring& value);
bool WriteRegDword(HKEY root, const wchar_t* subKey, const wchar_t* name, DWORD value);
bool DeleteRegValue(HKEY root, const wchar_t* subKey, const wchar_t* name);  // true when gone
bool DeleteRegTree(HKEY root, const wchar_t* subKey);                       // true when gone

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
// A file the download port serves at "/" + name.
bool PutDownloadFile(const std::string& name, const std::string& bytes);

// --- Independent references for checking what the programs send --------------
// MD5 hex from the system's crypto provider, not from the programs' own code.
std::string SystemMd5Hex(const std::string& bytes);
// The request token as the statistics service recomputes it.
std::string ExpectedRequestToken(const std::string& fileNameUtf8, const std::string& publicKey);
std::string Utf8Of(const std::wstring& text);

}  // namespace e2e
