#include "update_download.h"

#include <windows.h>
#include <winhttp.h>
#include <memory>
#include <new>

#include "debug_log.h"
#include "file_md5.h"
#include "file_services.h"

namespace {

const wchar_t kUserAgent[] = L"Tirvo Application.";
const DWORD kReadBlock = 64 * 1024;

// Closes the WinHTTP handles whatever road the download leaves by.
struct WinHttpHandles {
    HINTERNET session = nullptr, connection = nullptr, request = nullptr;
    ~WinHttpHandles() {
        if (request) WinHttpCloseHandle(request);
        if (connection) WinHttpCloseHandle(connection);
        if (session) WinHttpCloseHandle(session);
    }
};

class Deadline {
public:
    explicit Deadline(unsigned long ms) : end_(GetTickCount64() + ms) {}
    bool Passed() const { return GetTickCount64() >= end_; }
    // The longest single wait allowed now: the rest of the time, at most one stall.
    int WaitMs() const {
        ULONGLONG now = GetTickCount64();
        ULONGLONG left = now < end_ ? end_ - now : 1;
        return static_cast<int>(left < kDownloadStallMs ? left : kDownloadStallMs);
    }

private:
    ULONGLONG end_;
};

bool Cancelled(const DownloadControl& control) {
    return control.cancel && control.cancel->load();
}

// Opens, sends and receives the GET; false when any step fails.
bool StartRequest(const DownloadAddress& address, const Deadline& deadline, WinHttpHandles& handles) {
    handles.session = WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
    if (!handles.session) return false;
    handles.connection =
        WinHttpConnect(handles.session, address.host.c_str(), static_cast<INTERNET_PORT>(address.port), 0);
    if (!handles.connection) return false;
    // No certificate check is relaxed: an https address is trusted only
    // with a valid certificate for its host.
    handles.request = WinHttpOpenRequest(handles.connection, L"GET", address.path.c_str(), nullptr,
                                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                         WINHTTP_FLAG_REFRESH | (address.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!handles.request) return false;
    // A pooled connection could otherwise carry another request's looser checks.
    DWORD noKeepAlive = WINHTTP_DISABLE_KEEP_ALIVE;
    WinHttpSetOption(handles.request, WINHTTP_OPTION_DISABLE_FEATURE, &noKeepAlive, sizeof(noKeepAlive));
    int wait = deadline.WaitMs();
    WinHttpSetTimeouts(handles.request, wait, wait, wait, wait);
    if (!WinHttpSendRequest(handles.request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(handles.request, nullptr))
        return false;
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!WinHttpQueryHeaders(handles.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return false;
    if (status != 200) DebugLog(L"DownloadUpdate: HTTP status %lu\n", status);
    return status == 200;
}

UpdateOutcome WriteFailure() {
    DWORD error = GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? UpdateOutcome::kDiskFull
                                                                       : UpdateOutcome::kFileFailed;
}

// Streams the response body into file, each read bounded by the block.
UpdateOutcome ReceiveBody(HINTERNET request, HANDLE file, const DownloadControl& control,
                          const Deadline& deadline) {
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kReadBlock]);
    if (!block) return UpdateOutcome::kDownloadFailed;
    unsigned long long length = 0;
    const bool lengthKnown = QueryContentLength(request, length);
    unsigned long long received = 0;
    int lastPercent = -1;
    for (;;) {
        if (Cancelled(control)) return UpdateOutcome::kCancelled;
        if (deadline.Passed()) return UpdateOutcome::kDownloadFailed;
        DWORD wait = static_cast<DWORD>(deadline.WaitMs());
        WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &wait, sizeof(wait));
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available))
            return Cancelled(control) ? UpdateOutcome::kCancelled : UpdateOutcome::kDownloadFailed;
        if (available == 0) break;
        DWORD wanted = available < kReadBlock ? available : kReadBlock;
        DWORD read = 0;
        if (!WinHttpReadData(request, block.get(), wanted, &read)) return UpdateOutcome::kDownloadFailed;
        if (read == 0) break;
        DWORD written = 0;
        if (!WriteFile(file, block.get(), read, &written, nullptr) || written != read) return WriteFailure();
        received += read;
        if (lengthKnown && received > length) return UpdateOutcome::kDownloadFailed;
        if (lengthKnown && length > 0 && control.progress) {
            int percent = static_cast<int>(received * 100 / length);
            if (percent != lastPercent) {
                lastPercent = percent;
                control.progress(percent, control.progressContext);
            }
        }
    }
    // A connection that ended early is a cut body, not an installer.
    if (lengthKnown && received != length) return UpdateOutcome::kDownloadFailed;
    return UpdateOutcome::kDownloaded;
}

}  // namespace

bool QueryContentLength(void* request, unsigned long long& length) {
    if (!request) return false;
    wchar_t text[32];
    DWORD size = sizeof(text);
    if (!WinHttpQueryHeaders(static_cast<HINTERNET>(request), WINHTTP_QUERY_CONTENT_LENGTH,
                             WINHTTP_HEADER_NAME_BY_INDEX, text, &size, WINHTTP_NO_HEADER_INDEX))
        return false;
    size_t count = size / sizeof(wchar_t);
    if (count == 0 || count > 19) return false;  // 19 digits always fit
    unsigned long long value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
        value = value * 10 + static_cast<unsigned>(text[i] - L'0');
    }
    length = value;
    return true;
}

UpdateOutcome DownloadUpdate(const DownloadAddress& address, const char* expectedMd5, const wchar_t* targetPath,
                             const DownloadControl& control) {
    if (!IsMd5Hex(expectedMd5) || !targetPath || !*targetPath) return UpdateOutcome::kBadAnswer;
    if (Cancelled(control)) return UpdateOutcome::kCancelled;
    Deadline deadline(control.deadlineMs);

    UpdateOutcome outcome;
    bool made = false;
    {
        WinHttpHandles handles;
        HANDLE file = INVALID_HANDLE_VALUE;
        if (!StartRequest(address, deadline, handles)) {
            DebugLog(L"DownloadUpdate: no answer (%lu)\n", GetLastError());
            outcome = Cancelled(control) ? UpdateOutcome::kCancelled : UpdateOutcome::kDownloadFailed;
        } else if ((file = CreateFileW(targetPath, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)) ==
                   INVALID_HANDLE_VALUE) {
            outcome = UpdateOutcome::kFileFailed;
        } else {
            made = true;
            // Until the body is whole the file is deleted with its handle, so
            // no road out leaves a part behind: not even a process that ends
            // while this thread still waits for a stalled server.
            bool deleteOnClose = SetDeleteOnClose(file, true);
            outcome = ReceiveBody(handles.request, file, control, deadline);
            if (outcome == UpdateOutcome::kDownloaded && deleteOnClose && !SetDeleteOnClose(file, false))
                outcome = UpdateOutcome::kFileFailed;
            if (!CloseHandle(file) && outcome == UpdateOutcome::kDownloaded) outcome = WriteFailure();
        }
    }
    if (outcome == UpdateOutcome::kDownloaded) {
        // Digest what is on disk: that is what will be run.
        MD5_CTX context;
        char hex[MD5_CTX::kHexSize];
        if (!FileMd5Hex(context, hex, sizeof(hex), targetPath)) outcome = UpdateOutcome::kFileFailed;
        else if (!SameMd5Hex(hex, expectedMd5)) outcome = UpdateOutcome::kDigestMismatch;
    }
    // Only a file this download made: one already there was never opened.
    if (outcome != UpdateOutcome::kDownloaded && made) DeleteFileW(targetPath);
    return outcome;
}
