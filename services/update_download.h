#pragma once
// The download of an offered installer, shared by the uninstaller's repair
// and upgrade and the updater's download worker. It runs on the calling
// (worker) thread and blocks until the file is written and checked.
//
// What a caller gets: kDownloaded only when the whole body arrived (as long
// as the server announced, when it did), was written to the target and the
// bytes read back from the target have the offered MD5 (letter case does not
// count). On every other outcome the target file is deleted, so a half or
// foreign installer is never left to be run; a part still being received
// goes also when the process ends under the download.
//
// - "http" addresses are fetched plainly (the offered MD5, which came over
//   verified TLS, vouches for them); "https" with a verified certificate.
// - Progress: control.progress gets the percent (0-100) on the calling
//   thread each time it changes. A server that announces no length gives no
//   progress; the body then ends with the connection and only the MD5 says
//   it is whole.
// - Cancel: control.cancel may be set from any thread; it is read before
//   every read, so it takes effect at once while data flows and after at
//   most kDownloadStallMs when the server sends nothing.
// - Time: the whole download, connection included, ends with
//   kDownloadFailed once control.deadlineMs has passed; a single wait for
//   data never lasts longer than kDownloadStallMs.
#include <atomic>

#include "download_address.h"
#include "update_outcome.h"

constexpr unsigned long kDefaultDownloadDeadlineMs = 30ul * 60 * 1000;
constexpr unsigned long kDownloadStallMs = 20000;

// Called with the percent received; context is DownloadControl::progressContext.
using DownloadProgress = void (*)(int percent, void* context);

struct DownloadControl {
    DownloadProgress progress = nullptr;
    void* progressContext = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    unsigned long deadlineMs = kDefaultDownloadDeadlineMs;
};

// The Content-Length of a received WinHTTP response (request is its
// HINTERNET). False when the header is absent or not a decimal number.
bool QueryContentLength(void* request, unsigned long long& length);

// Downloads address into a new file at targetPath (normally in a folder made
// fresh for it, MakeOwnDownloadPath) and checks it against expectedMd5. A
// file already at targetPath is never opened nor deleted: kFileFailed. kBadAnswer when
// expectedMd5 is not 32 hex digits or targetPath is missing (nothing is
// fetched); otherwise kDownloaded, kCancelled, kDownloadFailed,
// kDigestMismatch, kDiskFull or kFileFailed.
UpdateOutcome DownloadUpdate(const DownloadAddress& address, const char* expectedMd5, const wchar_t* targetPath,
                             const DownloadControl& control = DownloadControl());
