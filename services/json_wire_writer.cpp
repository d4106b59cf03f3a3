/*
 * Serialises a Json::Value tree to compact JSON text by hand. WriteJsonBody starts an empty
 * buffer. WriteValue recurses through arrays and objects, appending to that one buffer in place.
 * Every string value and member key passes through QuoteJsonString. Numbers are formatted by the
 * library's valueToString, and booleans and null are written as fixed words.
 */
#include "json_wire_writer.h"

#include <json/writer.h>

std::string QuoteJsonString(const char* text, size_t length) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length + 2);
    out += '"';
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0x0F];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

static void WriteValue(const Json::Value& value, std::string& out) {
    switch (value.type()) {
    case Json::nullValue:
        out += "null";
        break;
    case Json::intValue:
        out += Json::valueToString(value.asLargestInt());
        break;
    case Json::uintValue:
        out += Json::valueToString(value.asLargestUInt());
        break;
    case Json::realValue:
        out += Json::valueToString(value.asDouble());
        break;
    case Json::booleanValue:
        out += value.asBool() ? "true" : "false";
        break;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        // A string value whose bytes getString cannot supply is written as an empty string, so the
        // output stays valid JSON.
        if (value.getString(&begin, &end)) out += QuoteJsonString(begin, static_cast<size_t>(end - begin));
        else out += "\"\"";
        break;
    }
    case Json::arrayValue: {
        out += '[';
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            // A comma goes before each element except the first, so an empty array comes out as []
            // and a one-element array has no comma.
            if (i > 0) out += ',';
            WriteValue(value[i], out);
        }
        out += ']';
        break;
    }
    case Json::objectValue: {
        // The library keeps members sorted by key bytes; iterating gives that order.
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ',';
            first = false;
            const char* keyEnd = nullptr;
            const char* key = it.memberName(&keyEnd);
            out += QuoteJsonString(key, static_cast<size_t>(keyEnd - key));
            out += ':';
            WriteValue(*it, out);
        }
        out += '}';
        break;
    }
    }
}

std::string WriteJsonBody(const Json::Value& root) {
    std::string out;
    WriteValue(root, out);
    out += '\n';
    return out;
}
