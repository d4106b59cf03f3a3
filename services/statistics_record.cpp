/*
 * Builds the statistics record, posts it as JSON and waits a bounded time for a posting thread.
 * BuildStatisticsRecord fills a copy and swaps it into record only at the end, so a failed
 * conversion leaves record as it was. PostJsonRecord serialises the record once with
 * WriteJsonBody, sizes its reply buffer from the body through StatisticsReplySize, and maps the
 * fetcher's result onto PostOutcome.
 */
#include "statistics_record.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "hardware_info.h"
#include "http_request.h"
#include "json_answer.h"
#include "json_wire_writer.h"
#include "process_services.h"
#include "request_token.h"
#include "text_convert.h"

bool BuildStatisticsRecord(const wchar_t* fileName, const char* publicKey, int type, Json::Value& record,
                           HardwareCollector collectHardware) {
    // One UTF-8 form serves both "filename" and the token, so they always agree.
    char* name = WideToUtf8(fileName ? fileName : L"");
    if (!name) return false;
    const char* key = publicKey ? publicKey : "";

    // An object record keeps its members. Any other kind, null included, is replaced by an empty
    // object.
    Json::Value built(record.isObject() ? record : Json::Value(Json::objectValue));
    built["product"] = kStatisticsProduct;
    built["filename"] = name;
    built["timestamp"] = GetUnixTime();
    built["key"] = key;
    char token[260];
    // When no token can be computed, any token the caller's record already held is removed, so a
    // stale one never goes out with a different filename or key.
    if (ComputeRequestToken(name, key, kRequestTokenSalt, token, sizeof(token)))
        built["token"] = token;
    else
        built.removeMember("token");
    built["type"] = type;
    built["version"] = kProductVersionText;
    Json::Value params;
    // params is set only when a collector was given and it reports success.
    if (collectHardware && collectHardware(params)) built["params"] = params;
    std::free(name);
    record.swap(built);
    return true;
}

// For example, a 500-byte body gets the 1024000-byte floor, and a 2000000-byte body gets 2000001
// bytes.
size_t StatisticsReplySize(size_t bodyLength, size_t floor) {
    return bodyLength > floor ? bodyLength + 1 : floor;
}

PostOutcome PostJsonRecord(const wchar_t* host, const wchar_t* path, const Json::Value& record,
                           size_t replyFloor) {
    const std::string body = WriteJsonBody(record);
    const size_t replySize = StatisticsReplySize(body.size(), replyFloor);
    // With nothrow new, an allocation failure becomes kNotSent instead of an exception.
    std::unique_ptr<char[]> reply(new (std::nothrow) char[replySize]);
    if (!reply) return PostOutcome::kNotSent;

    int got = doRequestFetcher(host, kServicePort, path, body.c_str(), reply.get(), replySize, L"POST",
                               kRequestSecure);
    // got is the fetcher's count of reply bytes. Zero or a negative value means there is no usable
    // answer.
    if (got <= 0) return PostOutcome::kNoAnswer;
    return IsAcceptedAnswerText(reply.get(), got) ? PostOutcome::kAccepted : PostOutcome::kRejected;
}

PostOutcome PostStatisticsRecord(const Json::Value& record, size_t replyFloor) {
    return PostJsonRecord(kStatisticsHost, L"/postdata", record, replyFloor);
}

bool AwaitStatisticsPost(HANDLE thread) {
    // A wait that times out or fails returns false, and the thread keeps running.
    return !thread || WaitForSingleObject(thread, kStatisticsGraceMs) == WAIT_OBJECT_0;
}
