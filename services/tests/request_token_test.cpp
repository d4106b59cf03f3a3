/*
 * Checks ComputeRequestToken against digests computed apart from this code, and its refusals of a
 * long key, a short output buffer and null inputs. A token is 32 hex characters plus a terminating
 * zero, so output needs 33 bytes.
 */
#include "request_token.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

// Expected tokens computed independently with Python (the salt written out,
// so a changed salt fails here):
//   h = lambda b: hashlib.md5(b).hexdigest()
//   h((h(name) + key + h(b"Quillmarz+846-")).encode())
TEST(RequestToken, MatchesAnIndependentComputation) {
    struct Case { const char* name; std::string key; const char* want; };
    const Case cases[] = {
        {"Tirvo_win", "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAtirvo", "825ef23c842bdeb918789ea1abecb0df"},
        {"Tirvo_win\xe6\xb5\x8f\xe8\xa7\x88\xe5\x99\xa8", "k", "afff2662eedda63291512bbf353865ae"},  // UTF-8 name
        {"setup", std::string(715, 'k'), "84929d083cf1ce293dcf59e00e25bdd5"},
    };
    for (const Case& c : cases) {
        // Larger than the 33 bytes a token needs.
        char token[260];
        ASSERT_TRUE(ComputeRequestToken(c.name, c.key.c_str(), kRequestTokenSalt, token, sizeof token)) << c.name;
        EXPECT_STREQ(token, c.want) << c.name;
    }
}

TEST(RequestToken, RefusesAKeyPast715BytesAndShortOutput) {
    char token[33];
    // The '#' fill shows that refused calls write nothing.
    memset(token, '#', sizeof token);
    std::string key(716, 'k');
    EXPECT_FALSE(ComputeRequestToken("setup", key.c_str(), kRequestTokenSalt, token, sizeof token));
    EXPECT_EQ(token[0], '#');
    // 32 bytes leave no room for the terminating zero.
    EXPECT_FALSE(ComputeRequestToken("setup", "k", kRequestTokenSalt, token, 32));
    EXPECT_FALSE(ComputeRequestToken(nullptr, "k", kRequestTokenSalt, token, sizeof token));
    EXPECT_FALSE(ComputeRequestToken("setup", nullptr, kRequestTokenSalt, token, sizeof token));
    EXPECT_EQ(token[0], '#');
    // An empty key is accepted.
    EXPECT_TRUE(ComputeRequestToken("setup", "", kRequestTokenSalt, token, sizeof token));
    EXPECT_EQ(strlen(token), 32u);
}
