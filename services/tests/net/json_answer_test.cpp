/*
 * Checks the JSON answer helpers: IsAcceptedAnswerText, ParseJsonAnswer and the member readers. It
 * also checks how the bundled JSON library reads real numbers, behaves under another locale and
 * writes with its own writers. Most tests are tables of text and expected result, passed with the
 * text's exact byte length.
 */
#include "json_answer.h"

#include <json/writer.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

// Pairs an answer text with whether IsAcceptedAnswerText should accept it.
struct AnswerCase {
    const char* text;
    bool accepted;
};

TEST(JsonAnswer, AcceptanceReadsCodeAsTextAndNeverFaults) {
    // Only an object root whose "code" is the string "200" or the number 200 is accepted. A
    // trailing space, other codes, objects, arrays, null, booleans, non-object roots, empty text
    // and cut JSON all give false.
    const AnswerCase cases[] = {
        {"{\"code\":\"200\"}", true},
        {"{\"code\":200}", true},
        {"{\"code\":200,\"x\":[1,2]}", true},
        {"{\"code\":\"200 \"}", false},
        {"{\"code\":\"404\"}", false},
        {"{\"code\":404}", false},
        {"{\"code\":{}}", false},
        {"{\"code\":{\"a\":200}}", false},
        {"{\"code\":[\"200\"]}", false},
        {"{\"code\":null}", false},
        {"{\"code\":true}", false},
        {"{\"other\":\"200\"}", false},
        {"{}", false},
        {"[\"200\"]", false},
        {"\"200\"", false},
        {"200", false},
        {"null", false},
        {"", false},
        {"<html>not json</html>", false},
        {"{\"code\":\"200\"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsAcceptedAnswerText(c.text, static_cast<long>(strlen(c.text))), c.accepted) << c.text;
    }
}

// The first 14 bytes form a whole object, so 14 is accepted while 13 drops the closing brace. A
// negative length and a null text are refused outright.
TEST(JsonAnswer, OnlyTheGivenBytesAreParsed) {
    const char text[] = "{\"code\":\"200\"}garbage";
    EXPECT_TRUE(IsAcceptedAnswerText(text, 14));
    EXPECT_FALSE(IsAcceptedAnswerText(text, 13));
    EXPECT_FALSE(IsAcceptedAnswerText(text, -1));
    EXPECT_FALSE(IsAcceptedAnswerText(nullptr, 10));
}

TEST(JsonAnswer, DeepNestingIsAFailedParseNotAFault) {
    // 5000 opening brackets nest 5000 levels deep. The parse must fail rather than crash, both at
    // the root and as the value of "code".
    std::string deep(5000, '[');
    deep += std::string(5000, ']');
    Json::Value root;
    EXPECT_FALSE(ParseJsonAnswer(deep.data(), static_cast<long>(deep.size()), root));
    std::string deepObject = "{\"code\":" + deep + "}";
    EXPECT_FALSE(IsAcceptedAnswerText(deepObject.data(), static_cast<long>(deepObject.size())));
}

TEST(JsonAnswer, MembersAreTypeCheckedBeforeReading) {
    // ReadStringMember writes out only for a string member and otherwise leaves it as it was.
    // ReadMemberText also takes numbers, giving "7", but refuses objects, arrays, null and missing
    // keys.
    Json::Value root;
    const char text[] = "{\"s\":\"v\",\"n\":7,\"o\":{},\"a\":[],\"z\":null}";
    ASSERT_TRUE(ParseJsonAnswer(text, sizeof(text) - 1, root));
    std::string out = "untouched";
    EXPECT_TRUE(ReadStringMember(root, "s", out));
    EXPECT_EQ(out, "v");
    out = "untouched";
    for (const char* key : {"n", "o", "a", "z", "missing"}) {
        EXPECT_FALSE(ReadStringMember(root, key, out)) << key;
        EXPECT_EQ(out, "untouched");
    }
    EXPECT_TRUE(ReadMemberText(root, "n", out));
    EXPECT_EQ(out, "7");
    for (const char* key : {"o", "a", "z", "missing"}) EXPECT_FALSE(ReadMemberText(root, key, out)) << key;
    // A holder that is no object has no members.
    EXPECT_FALSE(ReadMemberText(Json::Value(Json::arrayValue), "code", out));
    EXPECT_FALSE(ReadStringMember(Json::Value("text"), "code", out));
}

// The library reads a number with a fraction or an exponent without a C++
// stream (cmake/jsoncpp): the value is the one the stream gave, and a token
// the stream refused is still refused.
struct RealCase {
    const char* text;
    // value is compared only when parsed is true.
    bool parsed;
    double value;
};

TEST(JsonAnswer, RealNumbersReadAsTheStreamReadThem) {
    // Values are compared exactly. An underflow such as 1e-400 parses as zero, while an overflow
    // such as 1e999 and an exponent with no digits fail the parse.
    const RealCase cases[] = {
        {"[1.5]", true, 1.5},
        {"[-2.5e3]", true, -2500.0},
        {"[1E2]", true, 100.0},
        {"[0.1]", true, 0.1},                       // correctly rounded
        {"[2.2250738585072014e-308]", true, 2.2250738585072014e-308},
        {"[1e-400]", true, 0.0},                    // below the range: zero, as the stream gives
        {"[1.]", true, 1.0},
        {"[1e999]", false, 0},                      // beyond the range of a double
        {"[-1e999]", false, 0},
        {"[1e]", false, 0},                         // the exponent is missing
        {"[1e+]", false, 0},
    };
    for (const auto& c : cases) {
        Json::Value root;
        ASSERT_EQ(ParseJsonAnswer(c.text, static_cast<long>(strlen(c.text)), root), c.parsed) << c.text;
        if (c.parsed) {
            ASSERT_TRUE(root[0].isDouble()) << c.text;
            EXPECT_EQ(root[0].asDouble(), c.value) << c.text;
        }
    }
}

TEST(JsonAnswer, RealNumbersReadTheSameUnderADecimalCommaLocale) {
    // The locale name is saved, then restored before any ASSERT, so a failure cannot leave later
    // tests under a decimal comma. The text passed is exactly the 10 bytes of {"v":2.75}.
    const std::string saved = setlocale(LC_NUMERIC, nullptr);
    if (!setlocale(LC_NUMERIC, "German_Germany.1252")) GTEST_SKIP() << "no decimal-comma locale here";
    Json::Value root;
    const bool parsed = ParseJsonAnswer("{\"v\":2.75}", 10, root);
    std::string text;
    const bool read = parsed && ReadMemberText(root, "v", text);
    setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(root["v"].asDouble(), 2.75);
    ASSERT_TRUE(read);
    EXPECT_EQ(text, "2.75");
}

// The library's own writers write into the stream-free text sink.
TEST(JsonAnswer, TheLibraryStyledWriterStillWrites) {
    Json::Value root(Json::objectValue);
    root["a"] = 1;
    root["b"].append("x");
    Json::StreamWriterBuilder builder;
    // With default settings both writers indent with tabs. toStyledString differs only by the
    // final line feed.
    EXPECT_EQ(Json::writeString(builder, root), "{\n\t\"a\" : 1,\n\t\"b\" : \n\t[\n\t\t\"x\"\n\t]\n}");
    EXPECT_EQ(root.toStyledString(), "{\n\t\"a\" : 1,\n\t\"b\" : \n\t[\n\t\t\"x\"\n\t]\n}\n");
}

}  // namespace
