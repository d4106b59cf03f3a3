/*
 * Parses a service's answer into a JSON tree and reads members from it by type, so that a wrong
 * type or a missing member is a false return rather than a fault; the acceptance check reads
 * "code" through the text reader.
 */
#include "json_answer.h"

#include <json/reader.h>
#include <exception>
#include <memory>

bool ParseJsonAnswer(const char* data, long length, Json::Value& root) {
    // A null data pointer reads as an empty answer whatever length says, so begin plus length
    // never reaches past the empty literal.
    if (!data || length < 0) length = 0;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    Json::Value parsed;
    const char* begin = data ? data : "";
    // The reader throws on some inputs (nesting deeper than its limit): an
    // answer, whatever it holds, is only ever a failed parse.
    try {
        if (!reader->parse(begin, begin + length, &parsed, &errors)) return false;
    } catch (const std::exception&) {
        return false;
    }
    // root changes only on success: a failed parse leaves the caller's value as it was.
    root.swap(parsed);
    return true;
}

static const Json::Value* FindMember(const Json::Value& holder, const char* key) {
    if (!holder.isObject()) return nullptr;
    // find takes a begin and an end pointer, so key must end with a NUL for its length to be
    // measured.
    return holder.find(key, key + std::char_traits<char>::length(key));
}

bool ReadMemberText(const Json::Value& holder, const char* key, std::string& out) {
    const Json::Value* member = FindMember(holder, key);
    if (!member) return false;
    switch (member->type()) {
    case Json::stringValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        out = member->asString();
        return true;
    default:
        return false;
    }
}

bool ReadStringMember(const Json::Value& holder, const char* key, std::string& out) {
    const Json::Value* member = FindMember(holder, key);
    if (!member || !member->isString()) return false;
    out = member->asString();
    return true;
}

bool IsAcceptedAnswer(const Json::Value& root) {
    if (!root.isObject() || root.empty()) return false;
    std::string code;
    // Both the string "200" and the integer 200 pass, as ReadMemberText writes an integer in
    // decimal.
    return ReadMemberText(root, "code", code) && code == "200";
}

bool IsAcceptedAnswerText(const char* data, long length) {
    Json::Value root;
    return ParseJsonAnswer(data, length, root) && IsAcceptedAnswer(root);
}
