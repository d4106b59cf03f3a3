#pragma once
// One synchronous HTTP or HTTPS exchange over WinHTTP, and the addresses of
// the two services the programs talk to.
#include <cstddef>

// Hosts and port are build settings (tests point them at a local service).
constexpr const wchar_t* kStatisticsHost = TIRVO_STATS_HOST;
constexpr const wchar_t* kProductWebHost = TIRVO_WEB_HOST;
constexpr int kServicePort = TIRVO_SERVICE_PORT;

// The secure argument of doRequestFetcher.
enum RequestSecurity : int {
    kRequestPlain = 0,
    // HTTPS that accepts any certificate (unknown authority, other host name,
    // out of date): the statistics posts and the crash report.
    kRequestSecure = 1,
    // HTTPS whose certificate must chain to a trusted authority, name the
    // host and be in date: requests whose answer decides what gets run.
    kRequestSecureVerified = 2,
};

// The whole exchange, from connecting to the last byte of the answer, ends
// within this time: WinHTTP's own time-outs bound each wait, not their sum,
// so a service that trickles its answer or never ends a chunked body would
// otherwise hold the caller (and the desktop helper's process) for ever.
// The statistics and public-key requests carry a few bytes each way.
constexpr unsigned long kRequestDeadlineMs = 20000;

// Sends body (zero-terminated, may be null) with verb to host:port/path (a
// port of 0 or less is the scheme's default). The answer body, whatever the
// HTTP status, is stored from reply[0], at most replySize - 1 bytes, always
// followed by a zero byte. Result: bytes stored; 0 when the request cannot be
// opened, sent or answered, or is not answered in full within deadlineMs
// (what arrived by then is dropped; the exchange runs on a thread of its own
// that the caller stops waiting for); -1 when reply is null, replySize is 0,
// memory or a thread for the exchange is lacking, or the session or
// connection cannot be opened.
int doRequestFetcher(const wchar_t* host, int port, const wchar_t* path, const char* body,
                     char* reply, size_t replySize, const wchar_t* verb, int secure,
                     unsigned long deadlineMs = kRequestDeadlineMs);
