/*
 * Pins the exact bytes QuoteJsonString and WriteJsonBody produce. Output is compact, object keys
 * come in ascending byte order, a final line feed ends it, control bytes are escaped and high
 * bytes pass through raw. The last test compares the result with the library's FastWriter on plain
 * ASCII documents.
 */
#include "json_wire_writer.h"

#include <gtest/gtest.h>
#include <json/writer.h>

namespace {

struct QuoteCase {
    std::string text;
    std::string wire;
};

TEST(JsonWireWriter, StringsKeepHighBytesRawAndEscapeControlBytes) {
    const QuoteCase cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\x01\x1f\x0b", 3), "\"\\u0001\\u001F\\u000B\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"\x7f", "\"\x7f\""},
        {"\xe4\xb8\xad\xe6\x96\x87", "\"\xe4\xb8\xad\xe6\x96\x87\""},  // UTF-8 raw
        {"\xd6\xd0\xce\xc4", "\"\xd6\xd0\xce\xc4\""},                  // code page 936 raw
        {"\x80\xff", "\"\x80\xff\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteJsonString(c.text.data(), c.text.size()), c.wire) << c.wire;
        // A value built from a pointer range keeps any zero byte. A lone string body is the quoted
        // text plus "\n".
        Json::Value value(c.text.data(), c.text.data() + c.text.size());
        EXPECT_EQ(WriteJsonBody(value), c.wire + "\n");
    }
}

TEST(JsonWireWriter, ObjectsAreCompactInAscendingKeyBytesWithFinalLineFeed) {
    // Keys sort by byte, so 'Z' (0x5A) comes before every lowercase key and the key starting with
    // 0xC3 comes last. 4294967295u stays unsigned, and empty containers write as [] and {}.
    Json::Value root(Json::objectValue);
    root["version"] = "1.5.1.1";
    root["timestamp"] = 1700000000;
    root["filename"] = "\xe5\xae\x89\xe8\xa3\x85.exe";
    root["Zulu"] = true;
    root["\xc3\xa9t\xc3\xa9"] = false;  // a key above ASCII sorts last
    root["list"] = Json::Value(Json::arrayValue);
    root["list"].append(-5);
    root["list"].append(Json::Value(4294967295u));
    root["list"].append(Json::Value());
    root["list"].append(Json::Value(Json::objectValue));
    root["none"] = Json::Value(Json::arrayValue);
    root["empty"] = Json::Value(Json::objectValue);
    EXPECT_EQ(WriteJsonBody(root),
              "{\"Zulu\":true,\"empty\":{},\"filename\":\"\xe5\xae\x89\xe8\xa3\x85.exe\","
              "\"list\":[-5,4294967295,null,{}],\"none\":[],\"timestamp\":1700000000,"
              "\"version\":\"1.5.1.1\",\"\xc3\xa9t\xc3\xa9\":false}\n");
}

TEST(JsonWireWriter, KeysAreQuotedLikeValues) {
    Json::Value root(Json::objectValue);
    root["a\nb"] = 1;
    EXPECT_EQ(WriteJsonBody(root), "{\"a\\nb\":1}\n");
}

TEST(JsonWireWriter, MatchesTheLibraryFastWriterOnPlainAsciiDocuments) {
    // The document covers the minimum int, maxLargestUInt, a fraction, a slash and quotes.
    // FastWriter's output, final line feed included, must match byte for byte.
    Json::Value root(Json::objectValue);
    root["b"]["nested"] = "x/y \"q\"";
    root["a"] = Json::Value(Json::arrayValue);
    root["a"].append(1.5);
    root["a"].append(-2147483647 - 1);
    root["a"].append(Json::Value::maxLargestUInt);
    root["c"] = Json::Value();
    Json::FastWriter fast;
    EXPECT_EQ(WriteJsonBody(root), fast.write(root));
}

}  // namespace
