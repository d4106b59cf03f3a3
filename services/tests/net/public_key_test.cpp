/*
 * Tests the public key exchange. ReadPublicKeyAnswer decides whether an answer body yields a key
 * and copies it into the caller's buffer, BuildPublicKeyRequest makes the request body, and
 * getPublicKey makes the whole round trip against the scripted service. kKeyCases is shared:
 * offline tests pass each answerBody straight to the reader, and the fetch test serves it with its
 * HTTP status, expecting the same outcome. A rejected answer must leave the caller's buffer as it
 * was.
 */
#include "public_key.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <cstring>
#include <ctime>
#include <string>

#include "e2e.h"

namespace {

// status is used only by the service test; key is compared only when accepted is true.
struct KeyCase {
    const char* name;
    const char* answerBody;
    int status;
    bool accepted;
    const char* key;  // when accepted
};

const KeyCase kKeyCases[] = {
    {"string code", "{\"code\":\"200\",\"publickey\":\"k-string\"}", 200, true, "k-string"},
    {"number code", "{\"code\":200,\"publickey\":\"k-number\"}", 200, true, "k-number"},
    {"404 status, JSON body", "{\"code\":\"200\",\"publickey\":\"k-404\"}", 404, true, "k-404"},
    {"raw bytes kept", "{\"code\":\"200\",\"publickey\":\"\xe4\xb8\xad\\u0001\"}", 200, true, "\xe4\xb8\xad\x01"},
    {"empty key", "{\"code\":\"200\",\"publickey\":\"\"}", 200, false, nullptr},
    // A zero byte would cut the key short: the token would cover the cut key.
    {"zero byte inside the key", "{\"code\":\"200\",\"publickey\":\"k-one\\u0000k-two\"}", 200, false, nullptr},
    {"zero byte first", "{\"code\":\"200\",\"publickey\":\"\\u0000k\"}", 200, false, nullptr},
    {"zero byte last", "{\"code\":\"200\",\"publickey\":\"k\\u0000\"}", 200, false, nullptr},
    {"missing key", "{\"code\":\"200\"}", 200, false, nullptr},
    {"key not a string", "{\"code\":\"200\",\"publickey\":12345}", 200, false, nullptr},
    {"key an object", "{\"code\":\"200\",\"publickey\":{\"k\":\"v\"}}", 200, false, nullptr},
    {"other code", "{\"code\":\"500\",\"publickey\":\"k\"}", 200, false, nullptr},
    {"code an object", "{\"code\":{\"v\":\"200\"},\"publickey\":\"k\"}", 200, false, nullptr},
    {"code an array", "{\"code\":[200],\"publickey\":\"k\"}", 200, false, nullptr},
    {"code null", "{\"code\":null,\"publickey\":\"k\"}", 200, false, nullptr},
    {"not JSON", "<html>busy</html>", 200, false, nullptr},
    {"array root", "[{\"code\":\"200\",\"publickey\":\"k\"}]", 200, false, nullptr},
    {"no body", "", 200, false, nullptr},
};

TEST(PublicKeyAnswer, KeyIsTakenOnlyFromAnAcceptedAnswer) {
    for (const auto& c : kKeyCases) {
        // Starting from "previous" shows that a rejected answer writes nothing.
        char key[64] = "previous";
        bool ok = ReadPublicKeyAnswer(c.answerBody, static_cast<long>(strlen(c.answerBody)), key, sizeof(key));
        EXPECT_EQ(ok, c.accepted) << c.name;
        EXPECT_STREQ(key, c.accepted ? c.key : "previous") << c.name;
    }
}

TEST(PublicKeyAnswer, KeyIsCopiedWithinItsBuffer) {
    // With 16 as the size, a 15-character key and its zero fit, but 16 characters need 17 bytes
    // and are refused. The 8 '#' bytes behind catch any write past 16.
    for (size_t length : {15u, 16u, 5000u}) {
        std::string answer = "{\"code\":\"200\",\"publickey\":\"" + std::string(length, 'k') + "\"}";
        char buffer[16 + 8];
        std::memset(buffer, '#', sizeof(buffer));
        std::strcpy(buffer, "old");
        bool ok = ReadPublicKeyAnswer(answer.data(), static_cast<long>(answer.size()), buffer, 16);
        EXPECT_EQ(ok, length < 16) << length;
        EXPECT_EQ(std::string(buffer), ok ? std::string(length, 'k') : "old") << length;
        for (size_t i = 16; i < sizeof(buffer); ++i) EXPECT_EQ(buffer[i], '#') << length;
    }
    // A null key buffer is refused even when the answer is acceptable.
    EXPECT_FALSE(ReadPublicKeyAnswer("{\"code\":\"200\",\"publickey\":\"k\"}", 31, nullptr, 16));
}

TEST(PublicKeyRequest, BodyBytesAreCompactSortedAndEndInALineFeed) {
    // High bytes in the file name stay raw, the keys come in byte order, the version is fixed and
    // the timestamp is written as given.
    EXPECT_EQ(BuildPublicKeyRequest("\xe5\xae\x89\xe8\xa3\x85 Tirvo_win", 1700000000),
              "{\"filename\":\"\xe5\xae\x89\xe8\xa3\x85 Tirvo_win\",\"timestamp\":1700000000,\"version\":\"1.5.1.1\"}\n");
}

class PublicKeyFetch : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(e2e::ResetService()); }
};

TEST_F(PublicKeyFetch, AnswersFromTheServiceDecideTheKey) {
    // Each shared case is served with its own status, into a kPublicKeySize buffer.
    for (const auto& c : kKeyCases) {
        Json::Value scenario(Json::objectValue);
        scenario["routes"]["POST /getpublickey"]["status"] = c.status;
        scenario["routes"]["POST /getpublickey"]["body"] = c.answerBody;
        ASSERT_TRUE(e2e::SetScenario(scenario));
        char key[kPublicKeySize] = "previous";
        EXPECT_EQ(getPublicKey(key, sizeof(key), L"Tirvo_win"), c.accepted) << c.name;
        EXPECT_STREQ(key, c.accepted ? c.key : "previous") << c.name;
    }
}

// Three ways to fail, each leaving "previous" in place: no answer at all, an answer cut by the
// reply buffer, and a whole answer whose key needs kPublicKeySize+1 bytes.
TEST_F(PublicKeyFetch, NoAnswerAndOversizedKeysGiveFalse) {
    Json::Value scenario(Json::objectValue);
    scenario["routes"]["POST /getpublickey"]["no_answer"] = true;
    ASSERT_TRUE(e2e::SetScenario(scenario));
    char key[kPublicKeySize] = "previous";
    EXPECT_FALSE(getPublicKey(key, sizeof(key), L"Tirvo_win"));
    EXPECT_STREQ(key, "previous");

    // A key far larger than the reply buffer: the answer is cut, so not JSON.
    scenario["routes"]["POST /getpublickey"] = Json::Value(Json::objectValue);
    scenario["routes"]["POST /getpublickey"]["body"] =
        "{\"code\":\"200\",\"publickey\":\"" + std::string(200000, 'k') + "\"}";
    ASSERT_TRUE(e2e::SetScenario(scenario));
    EXPECT_FALSE(getPublicKey(key, sizeof(key), L"Tirvo_win"));
    EXPECT_STREQ(key, "previous");

    // A whole answer whose key does not fit the caller's buffer.
    scenario["routes"]["POST /getpublickey"]["body"] =
        "{\"code\":\"200\",\"publickey\":\"" + std::string(kPublicKeySize, 'k') + "\"}";
    ASSERT_TRUE(e2e::SetScenario(scenario));
    EXPECT_FALSE(getPublicKey(key, sizeof(key), L"Tirvo_win"));
    EXPECT_STREQ(key, "previous");
}

TEST_F(PublicKeyFetch, RequestCarriesFileNameTimeAndVersion) {
    // With no scenario set, the service's default answer supplies "test-public-key". The timestamp
    // sent must lie between the two time readings around the call. The body must equal one rebuilt
    // from the UTF-8 bytes of the wide name, so the fetch sends the name in UTF-8.
    char key[kPublicKeySize] = "";
    long long before = static_cast<long long>(std::time(nullptr));
    ASSERT_TRUE(getPublicKey(key, sizeof(key), L"\x5b89\x88c5_Tirvo"));
    long long after = static_cast<long long>(std::time(nullptr));
    EXPECT_STREQ(key, "test-public-key");
    auto requests = e2e::RequestsTo("POST", "/getpublickey");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].server, "https");
    Json::Value body;
    ASSERT_TRUE(requests[0].BodyJson(body));
    ASSERT_TRUE(body["timestamp"].isIntegral());
    long long timestamp = body["timestamp"].asInt64();
    EXPECT_GE(timestamp, before);
    EXPECT_LE(timestamp, after);
    EXPECT_EQ(requests[0].body, BuildPublicKeyRequest("\xe5\xae\x89\xe8\xa3\x85_Tirvo", timestamp));
    EXPECT_FALSE(requests[0].HasHeader("Content-Type"));
}

}  // namespace
