#include "public_key.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "debug_log.h"
#include "http_request.h"
#include "json_answer.h"
#include "json_wire_writer.h"
#include "statistics_record.h"
#include "text_convert.h"

namespace {
const size_t kReplySize = 102400;
}  // namespace

std::string BuildPublicKeyRequest(const std::string& fileNameUtf8, long long timestamp) {
    Json::Value request(Json::objectValue);
    request["filename"] = fileNameUtf8;
    request["timestamp"] = static_cast<Json::Int64>(timestamp);
    request["version"] = kProductVersionText;
    return WriteJsonBody(request);
}

bool ReadPublicKeyAnswer(const char* data, long length, char* key, size_t keySize) {
    Json::Value root;
    if (!ParseJsonAnswer(data, length, root) || !IsAcceptedAnswer(root)) return false;
    std::string text;
    if (!ReadStringMember(root, "publickey", text) || text.empty()) return false;
    // A key that does not fit is refused whole, and so is one with a zero
    // byte inside (JSON allows "\u0000"): as a C text it would be cut there,
    // and a cut key gives a wrong token.
    if (!key || text.size() >= keySize || text.find('\0') != std::string::npos) return false;
    std::memcpy(key, text.c_str(), text.size() + 1);
    return true;
}

bool getPublicKey(char* key, size_t keySize, const wchar_t* fileName) {
    char* name = WideToUtf8(fileName ? fileName : L"");
    std::string body = BuildPublicKeyRequest(name ? name : "", static_cast<long long>(std::time(nullptr)));
    std::free(name);

    std::unique_ptr<char[]> reply(new (std::nothrow) char[kReplySize]);
    if (!reply) return false;
    int got = doRequestFetcher(kStatisticsHost, kServicePort, L"/getpublickey", body.c_str(), reply.get(),
                               kReplySize, L"POST", kRequestSecure);
    bool ok = ReadPublicKeyAnswer(reply.get(), got, key, keySize);
    DebugLog(ok ? L"getPublicKey: key received\n" : L"getPublicKey: no key\n");
    return ok;
}
