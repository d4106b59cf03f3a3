#include "http_request.h"

#include <windows.h>
#include <winhttp.h>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "debug_log.h"

namespace {

const wchar_t kUserAgent[] = L"Tirvo Application.";

// The relaxed requests accept certificates that fail these three checks.
const DWORD kIgnoredCertificateFaults =
    SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID;

void RelaxCertificateChecks(HINTERNET request) {
    DWORD flags = 0;
    DWORD size = sizeof(flags);
    WinHttpQueryOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, &size);
    flags |= kIgnoredCertificateFaults;
    WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof(flags));
}

// Milliseconds left of a deadline counted from its creation (GetTickCount:
// the difference stays right across the counter's wrap).
class Deadline {
public:
    explicit Deadline(DWORD ms) : start_(GetTickCount()), limit_(ms) {}
    DWORD Remaining() const {
        DWORD spent = GetTickCount() - start_;
        return spent >= limit_ ? 0 : limit_ - spent;
    }

private:
    DWORD start_;
    DWORD limit_;
};

// Lets the next blocking call wait no longer than what is left, and a
// little more: a wait that runs out then always finds the deadline passed,
// whatever the granularity of the two clocks. False when nothing is left.
bool LimitWaits(HINTERNET request, const Deadline& deadline) {
    const DWORD kGraceMs = 100;
    DWORD left = deadline.Remaining();
    if (left == 0) return false;
    DWORD wait = left + kGraceMs;
    WinHttpSetTimeouts(request, int(wait), int(wait), int(wait), int(wait));
    // Where the system supports it this bounds all of the headers together.
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &wait, sizeof(wait));
    return true;
}

// The exchange itself, each wait bounded by what is left of the deadline.
int Exchange(const wchar_t* host, int port, const wchar_t* path, const char* body, char* reply,
             size_t replySize, const wchar_t* verb, int secure, DWORD deadlineMs) {
    reply[0] = '\0';
    const Deadline deadline(deadlineMs);

    HINTERNET session = WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session) return -1;
    INTERNET_PORT connectPort = port > 0 ? static_cast<INTERNET_PORT>(port) : INTERNET_DEFAULT_PORT;
    HINTERNET connection = WinHttpConnect(session, host, connectPort, 0);
    if (!connection) {
        WinHttpCloseHandle(session);
        return -1;
    }
    HINTERNET request = WinHttpOpenRequest(connection, verb, path, nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0);
    if (!request) {
        DebugLog(L"doRequestFetcher: WinHttpOpenRequest failed\n");
        WinHttpCloseHandle(connection);
        WinHttpCloseHandle(session);
        return 0;
    }
    if (secure != kRequestSecureVerified) RelaxCertificateChecks(request);
    // One exchange per call: the connection must not outlive it. A pooled
    // connection (Wine pools them across sessions) would otherwise carry a
    // later request, and one opened with relaxed certificate checks could
    // serve a request that asked for a verified peer.
    DWORD noKeepAlive = WINHTTP_DISABLE_KEEP_ALIVE;
    WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &noKeepAlive, sizeof(noKeepAlive));

    DWORD bodyLength = body ? static_cast<DWORD>(std::strlen(body)) : 0;
    size_t total = 0;
    bool answered = LimitWaits(request, deadline) &&
                    WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                       bodyLength ? const_cast<char*>(body) : WINHTTP_NO_REQUEST_DATA, bodyLength,
                                       bodyLength, 0) &&
                    WinHttpReceiveResponse(request, nullptr);
    if (!answered) {
        DebugLog(L"doRequestFetcher: request not answered (%lu)\n", GetLastError());
    } else {
        const size_t room = replySize - 1;
        bool incomplete = false;
        for (;;) {
            DWORD available = 0;
            if (!LimitWaits(request, deadline)) {
                incomplete = true;
                break;
            }
            if (!WinHttpQueryDataAvailable(request, &available)) available = 0;
            if (room == total) break;
            if (available == 0) {
                // Wine sometimes reports nothing available in the middle of a
                // chunked body: only a read that returns nothing is the end.
                // The read waits for the next byte, bounded as every wait is.
                if (!LimitWaits(request, deadline)) {
                    incomplete = true;
                    break;
                }
                DWORD read = 0;
                reply[total] = '\0';
                if (!WinHttpReadData(request, reply + total, 1, &read)) {
                    incomplete = true;
                } else if (read > 0) {
                    total += read;
                    continue;
                } else {
                    // A wait that ran out can end the same way: told apart by the clock.
                    incomplete = deadline.Remaining() == 0;
                }
                break;
            }
            size_t n = available < room - total ? available : room - total;
            std::memset(reply + total, 0, n + 1);
            DWORD read = 0;
            if (!WinHttpReadData(request, reply + total, static_cast<DWORD>(n), &read)) {
                // A broken read (a wait that ran out among them) leaves the
                // answer incomplete, and would only repeat.
                DebugLog(L"doRequestFetcher: WinHttpReadData failed (%lu)\n", GetLastError());
                incomplete = true;
                break;
            }
            if (read == 0) break;
            total += read;
        }
        // An answer still arriving at the deadline, or cut by a failed read,
        // is no answer: its start alone could read as a whole (a JSON text
        // cut after a member).
        if (incomplete) {
            DebugLog(L"doRequestFetcher: answer not complete within %lu ms\n", deadlineMs);
            total = 0;
        }
    }
    reply[total] = '\0';
    WinHttpCloseHandle(request);
    WinHttpCloseHandle(connection);
    WinHttpCloseHandle(session);
    return static_cast<int>(total);
}

// One exchange on a thread of its own, with copies of everything it reads
// and a reply buffer of its own: a caller that stops waiting at the deadline
// leaves it nothing to touch. The last of the two to let go frees it.
struct DetachedExchange {
    std::wstring host, path, verb;
    std::string body;
    bool hasBody = false;
    int port = 0;
    int secure = 0;
    size_t replySize = 0;
    DWORD deadlineMs = 0;
    std::unique_ptr<char[]> reply;
    int result = 0;
    LONG holders = 2;
};

void LetGo(DetachedExchange* exchange) {
    if (InterlockedDecrement(&exchange->holders) == 0) delete exchange;
}

DWORD WINAPI RunDetachedExchange(void* parameter) {
    DetachedExchange* e = static_cast<DetachedExchange*>(parameter);
    e->result = Exchange(e->host.c_str(), e->port, e->path.c_str(), e->hasBody ? e->body.c_str() : nullptr,
                         e->reply.get(), e->replySize, e->verb.c_str(), e->secure, e->deadlineMs);
    LetGo(e);
    return 0;
}

}  // namespace

int doRequestFetcher(const wchar_t* host, int port, const wchar_t* path, const char* body,
                     char* reply, size_t replySize, const wchar_t* verb, int secure, unsigned long deadlineMs) {
    if (!reply || replySize == 0) return -1;
    reply[0] = '\0';
    // WinHTTP bounds each wait but not every phase under every system (Wine
    // takes a header that trickles in byte by byte, however long it lasts),
    // so the caller waits for the exchange no longer than the deadline.
    DetachedExchange* e = new (std::nothrow) DetachedExchange;
    if (!e) return -1;
    e->reply.reset(new (std::nothrow) char[replySize]);
    if (!e->reply) {
        delete e;
        return -1;
    }
    e->host = host ? host : L"";
    e->path = path ? path : L"";
    e->verb = verb ? verb : L"";
    e->hasBody = body != nullptr;
    if (body) e->body = body;
    e->port = port;
    e->secure = secure;
    e->replySize = replySize;
    e->deadlineMs = deadlineMs;
    HANDLE thread = CreateThread(nullptr, 0, RunDetachedExchange, e, 0, nullptr);
    if (!thread) {
        delete e;
        return -1;
    }
    const DWORD kJoinGraceMs = 500;  // the exchange's own end at the deadline comes first
    bool ended = WaitForSingleObject(thread, deadlineMs + kJoinGraceMs) == WAIT_OBJECT_0;
    CloseHandle(thread);
    int result = 0;
    if (ended) {
        result = e->result;
        if (result > 0) std::memcpy(reply, e->reply.get(), static_cast<size_t>(result) + 1);
    } else {
        DebugLog(L"doRequestFetcher: no answer within %lu ms; the exchange is left to end alone\n", deadlineMs);
    }
    LetGo(e);
    return result;
}
