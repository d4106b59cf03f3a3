#pragma once
// The statistics record that the installer, the uninstaller and the desktop
// helper post to the statistics service's "/postdata", and the JSON post that
// carries it (the desktop helper's crash report travels the same way).
//
// Common members, as the wire shows them (keys in ascending byte order):
//   "filename" string  the reported file name, UTF-8
//   "key"      string  the public key obtained for that file name
//   "params"   object  the hardware-information record
//   "product"  string  "Tirvo"
//   "timestamp" int    seconds since 1970 UTC when the record is built
//   "token"    string  request token of filename, key and the salt; absent
//                      when it cannot be computed
//   "type"     int     what is reported (StatisticsRecordType)
//   "version"  string  "1.5.1.1"
// Each program adds its own members ("silence", "upgrade", "pid").
#include <windows.h>

#include "hardware_info.h"
#include "product_identity.h"
#include <cstddef>
#include <json/value.h>

enum StatisticsRecordType : int {
    kStatisticsInstalled = 1,
    kStatisticsBrowserOpened = 2,
    kStatisticsUninstalled = 3,
    kStatisticsBrowserClosed = 4,
};

constexpr const char kStatisticsProduct[] = "Tirvo";

// Reply buffers hold at least this many bytes (the uninstaller's post uses a
// floor of kUninstallReplyFloor).
constexpr size_t kStatisticsReplyFloor = 1024000;
constexpr size_t kUninstallReplyFloor = 102400;

// Where "params" comes from: CollectHardwareInfo, which queries WMI several
// times, so a record runs it once (tests pass one that counts).
using HardwareCollector = bool (*)(Json::Value& target);

// Writes the common members and "params" into record (an object, or a null
// value that becomes one; other members stay). fileName is the wide file name to report,
// publicKey the key that getPublicKey gave for it. False, with record
// untouched, when the file name cannot be converted to UTF-8.
bool BuildStatisticsRecord(const wchar_t* fileName, const char* publicKey, int type, Json::Value& record,
                           HardwareCollector collectHardware = CollectHardwareInfo);

// Size of the reply buffer for a body of bodyLength bytes: floor, or the
// body's length + 1 when the body is longer.
size_t StatisticsReplySize(size_t bodyLength, size_t floor = kStatisticsReplyFloor);

enum class PostOutcome {
    kNotSent,   // the reply buffer could not be allocated; nothing was sent
    kNoAnswer,  // the request failed or the answer was empty
    kRejected,  // an answer came that is not an accepted one
    kAccepted,  // a JSON object whose "code", read as text, is "200"
};

// POSTs the record's wire bytes over HTTPS to host (the services' port),
// path, into a reply buffer of StatisticsReplySize bytes, and reads the
// answer with the services' acceptance rule (IsAcceptedAnswerText).
PostOutcome PostJsonRecord(const wchar_t* host, const wchar_t* path, const Json::Value& record,
                           size_t replyFloor = kStatisticsReplyFloor);

// How long a program whose work is done (an install, a removal) lets a post
// that is still under way go on before it ends, which abandons the post.
// Enough for a service that answers; short, because a slow host, or one that
// silently drops packets, would otherwise hold every scripted install, update
// and removal, and nothing the user sees depends on the post.
constexpr DWORD kStatisticsGraceMs = 5000;

// Waits up to kStatisticsGraceMs, from now, for the posting thread to end.
// True when it ended, or when thread is null (no post was started).
bool AwaitStatisticsPost(HANDLE thread);

// PostJsonRecord to the statistics service's "/postdata".
PostOutcome PostStatisticsRecord(const Json::Value& record, size_t replyFloor = kStatisticsReplyFloor);
