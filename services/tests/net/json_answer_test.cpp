#include "json_answer.h"

#include <gtest/gtest.h>

namespace {

struct AnswerCase {
    const char* text;
    bool accepted;
};

TEST(JsonAnswer, AcceptanceReadsCodeAsTextAndNeverFaults) {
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

TEST(JsonAnswer, OnlyTheGivenBytesAreParsed) {
    const char text[] = "{\"code\":\"200\"}garbage";
    EXPECT_TRUE(IsAcceptedAnswerText(text, 14));
    EXPECT_FALSE(IsAcceptedAnswerText(text, 13));
    EXPECT_FALSE(IsAcceptedAnswerText(text, -1));
    EXPECT_FALSE(IsAcceptedAnswerText(nullptr, 10));
}

TEST(JsonAnswer, DeepNestingIsAFailedParseNotAFault) {
    std::string deep(5000, '[');
    deep += std::string(5000, ']');
    Json::Value root;
    EXPECT_FALSE(ParseJsonAnswer(deep.data(), static_cast<long>(deep.size()), root));
    std::string deepObject = "{\"code\":" + deep + "}";
    EXPECT_FALSE(IsAcceptedAnswerText(deepObject.data(), static_cast<long>(deepObject.size())));
}

TEST(JsonAnswer, MembersAreTypeCheckedBeforeReading) {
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

}  // namespace
