/*
 * Runs the update check. CheckForUpdate builds the JSON body, sends it, reads the reply with
 * ReadUpdateCheckAnswer, applies the version rule and splits the offered address. Each step
 * returns an UpdateOutcome, and the caller's answer and address are written only when the whole
 * chain ends in kOffered.
 */
#include "update_check.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <json/value.h>

#include "debug_log.h"
#include "file_md5.h"
#include "http_request.h"
#include "json_answer.h"
#include "json_wire_writer.h"
#include "product_identity.h"
#include "text_convert.h"
#include "version_order.h"

bool BuildUpdateCheckBody(const wchar_t* localeCode, std::string& body) {
    // A null locale is sent as an empty "lang". The converted copy is freed once the JSON value
    // holds it.
    char* lang = WideToUtf8(localeCode ? localeCode : L"");
    if (!lang) return false;
    Json::Value request(Json::objectValue);
    request["lang"] = lang;
    std::free(lang);
    request["product"] = "Tirvo";
    request["sys"] = "win";
    request["sys_type"] = "32";
    request["version"] = kProductVersionText;
    body = WriteJsonBody(request);
    return true;
}

UpdateOutcome ReadUpdateCheckAnswer(const char* text, long length, UpdateCheckAnswer& answer) {
    Json::Value root;
    // An empty object is as bad as no JSON at all.
    if (!ParseJsonAnswer(text, length, root) || !root.isObject() || root.empty()) return UpdateOutcome::kBadAnswer;
    std::string code;
    if (!ReadMemberText(root, "code", code)) return UpdateOutcome::kBadAnswer;
    // Any other code means no offer, whatever "data" holds.
    if (code != "200") return UpdateOutcome::kNoOffer;
    // "data" + 4 marks the end of the four-character key, so exactly "data" is looked up.
    const Json::Value* data = root.find("data", "data" + 4);
    if (!data || !data->isObject()) return UpdateOutcome::kBadAnswer;
    // Filled in a local, so a bad answer leaves the caller's answer as it was.
    UpdateCheckAnswer read;
    if (!ReadStringMember(*data, "version", read.version) || !IsVersionText(read.version.c_str()) ||
        !ReadStringMember(*data, "download_url", read.downloadUrl) || read.downloadUrl.empty() ||
        !ReadStringMember(*data, "md5", read.md5) || !IsMd5Hex(read.md5.c_str()))
        return UpdateOutcome::kBadAnswer;
    answer = read;
    return UpdateOutcome::kOffered;
}

UpdateOutcome CheckForUpdate(const wchar_t* localeCode, VersionRule rule, UpdateCheckAnswer& answer,
                             DownloadAddress& address) {
    std::string body;
    if (!BuildUpdateCheckBody(localeCode, body)) return UpdateOutcome::kNoAnswer;
    // The 1 MiB reply buffer lives on the heap; failing to get it counts as no answer.
    std::unique_ptr<char[]> reply(new (std::nothrow) char[kUpdateCheckReplySize]);
    if (!reply) return UpdateOutcome::kNoAnswer;
    int got = doRequestFetcher(kProductWebHost, kServicePort, L"/product_url", body.c_str(), reply.get(),
                               kUpdateCheckReplySize, L"PUT", kRequestSecureVerified);
    if (got <= 0) return UpdateOutcome::kNoAnswer;

    UpdateCheckAnswer read;
    // Only the got bytes received are parsed, not the whole buffer.
    UpdateOutcome outcome = ReadUpdateCheckAnswer(reply.get(), got, read);
    if (outcome != UpdateOutcome::kOffered) return outcome;
    if (rule == VersionRule::kNewerOnly && !IsNewerVersion(read.version.c_str(), kProductVersionText))
        return UpdateOutcome::kNotNewer;
    DownloadAddress split;
    // An address that does not split makes the whole answer bad, and nothing is handed out.
    if (!SplitDownloadUrl(read.downloadUrl.c_str(), split)) {
        DebugLog(L"CheckForUpdate: the offered address cannot be used\n");
        return UpdateOutcome::kBadAnswer;
    }
    answer = read;
    address = split;
    return UpdateOutcome::kOffered;
}
