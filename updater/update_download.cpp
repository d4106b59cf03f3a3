// SCAFFOLD until the shared update check and download land in services/.
#include "update_download.h"

#include <windows.h>
#include <winhttp.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "debug_log.h"
#include "file_md5.h"
#include "file_services.h"
#include "http_request.h"
#include "json_answer.h"
#include "json_wire_writer.h"
#include "product_identity.h"
#include "text_convert.h"
#include "updater_state.h"

namespace {

// Widens each byte to one wide character, with no code page conversion.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

// Asks the product service whether a newer build is on offer for this language. On success it
// leaves the download's host, port, path, file name, version, expected MD5 and installer path in
// g_updater for DownloadOffer.
bool CheckForOffer(const LanguageRecord& language) {
    char* locale = WideToUtf8(language.Column(kColLocaleCode));
    Json::Value request(Json::objectValue);
    request["lang"] = locale ? locale : "";
    std::free(locale);
    request["product"] = "Tirvo";
    request["sys"] = "win";
    request["sys_type"] = "32";
    request["version"] = kProductVersionText;
    std::string body = WriteJsonBody(request);
    // The answer must fit in 1 MiB; a non-positive count from the fetcher is failure.
    std::vector<char> answer(1 << 20);
    int got = doRequestFetcher(kProductWebHost, kServicePort, L"/product_url", body.c_str(), answer.data(),
                               answer.size(), L"PUT", kRequestSecureVerified);
    if (got <= 0) return false;
    Json::Value root;
    if (!ParseJsonAnswer(answer.data(), got, root) || !IsAcceptedAnswer(root)) return false;
    const Json::Value& data = root["data"];
    std::string url, version, md5;
    if (!data.isObject() || !ReadStringMember(data, "download_url", url) || !ReadStringMember(data, "version", version))
        return false;
    // The md5 member is optional here and stays empty when missing.
    ReadStringMember(data, "md5", md5);
    // Accepts only a version string that compares byte by byte greater than this build's own
    // version text.
    if (url.empty() || version.empty() || strcmp(version.c_str(), kProductVersionText) <= 0) return false;
    // The host starts after the first "//" and ends at the next '/', which also starts the path.
    // The file name follows the last '/'. For a host part "h:8080" and path "/d/s.exe", the port
    // becomes 8080, the host "h" and the file name "s.exe".
    size_t a = url.find("//");
    if (a == std::string::npos) return false;
    size_t b = url.find('/', a + 2);
    size_t c = url.rfind('/');
    if (b == std::string::npos) return false;
    std::string host = url.substr(a + 2, b - a - 2);
    size_t colon = host.find(':');
    if (colon != std::string::npos) {
        // The port is set only when the host names one; otherwise g_updater.port keeps its earlier
        // value.
        g_updater.port = atoi(host.c_str() + colon + 1);
        host = host.substr(0, colon);
    }
    g_updater.host = host;
    g_updater.path = url.substr(b);
    g_updater.fileName = url.substr(c + 1);
    g_updater.offeredVersion = version;
    g_updater.expectedMd5 = md5;
    if (!g_updater.installerPath.assign(g_updater.tempFolder.c_str()) ||
        !g_updater.installerPath.append(Wide(g_updater.fileName).c_str()))
        return false;
    // Clears any earlier file at that path, so the download starts from nothing.
    DeleteFileForce(g_updater.installerPath.c_str());
    return true;
}

// Fetches the offered installer into installerPath and succeeds only if the file's MD5 hex equals
// the offered one. A zero or unset port falls back to 80.
bool DownloadOffer() {
    HINTERNET session = WinHttpOpen(L"Tirvo Application.", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
    HINTERNET connection =
        session ? WinHttpConnect(session, Wide(g_updater.host).c_str(), INTERNET_PORT(g_updater.port > 0 ? g_updater.port : 80), 0) : nullptr;
    HINTERNET request = connection ? WinHttpOpenRequest(connection, L"GET", Wide(g_updater.path).c_str(), nullptr,
                                                        nullptr, nullptr, 0)
                                   : nullptr;
    bool ok = request && WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0) &&
              WinHttpReceiveResponse(request, nullptr);
    DWORD length = 0, size = sizeof(length);
    if (ok) WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &length,
                                &size, nullptr);
    HANDLE file = ok ? CreateFileW(g_updater.installerPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                     : INVALID_HANDLE_VALUE;
    ok = file != INVALID_HANDLE_VALUE;
    std::vector<char> buffer(1 << 20);
    DWORD received = 0;
    // A set cancelDownload flag ends the loop without marking failure.
    while (ok && !g_updater.cancelDownload) {
        DWORD got = 0, written = 0;
        if (!WinHttpReadData(request, buffer.data(), DWORD(buffer.size()), &got)) { ok = false; break; }
        if (got == 0) break;
        if (!WriteFile(file, buffer.data(), got, &written, nullptr) || written != got) { ok = false; break; }
        received += got;
        // Maps the download onto 0 to 50: 5 MiB of 10 MiB gives 50% and then 25. Without a
        // Content-Length nothing is posted.
        if (length > 0) PostProgressToWindow(unsigned(double(received) / length * 100.0) / 2);
    }
    // Handles close in reverse order of opening, whether or not the transfer failed.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (request) WinHttpCloseHandle(request);
    if (connection) WinHttpCloseHandle(connection);
    if (session) WinHttpCloseHandle(session);
    if (!ok) return false;
    char* ansi = WideToAnsiAlloc(g_updater.installerPath.c_str());
    MD5_CTX context;
    char hex[MD5_CTX::kHexSize];
    bool same = ansi && FileMd5Hex(context, hex, sizeof(hex), ansi) && g_updater.expectedMd5 == hex;
    std::free(ansi);
    return same;
}
