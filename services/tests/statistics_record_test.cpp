/*
 * Checks BuildStatisticsRecord and StatisticsReplySize. BuildStatisticsRecord adds the common
 * members to a JSON object and keeps any member already in it. StatisticsReplySize picks a reply
 * size from a body length and a floor. The cases cover a non-ASCII file name stored as UTF-8, a
 * token built from nested MD5 hashes, a key too long to hash, and the two floors.
 */
#include "statistics_record.h"

#include <gtest/gtest.h>
#include "e2e.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

using e2e::SystemMd5Hex;

TEST(StatisticsRecord, CommonMembersWithTheirTypes) {
    struct Case {
        const wchar_t* fileName;
        const char* fileNameUtf8;
        int type;
    };
    const Case cases[] = {
        {L"Tirvo_win", "Tirvo_win", kStatisticsInstalled},
        {L"Tirvo_win_\u6d4f\u89c8\u5668", "Tirvo_win_\xe6\xb5\x8f\xe8\xa7\x88\xe5\x99\xa8", kStatisticsBrowserClosed},
    };
    for (const Case& c : cases) {
        Json::Value record(Json::objectValue);
        record["pid"] = "42";  // a program's own member stays
        // Reading the clock before and after brackets the record's timestamp, so a second boundary
        // crossed during the call cannot fail the check.
        long long before = std::time(nullptr);
        ASSERT_TRUE(BuildStatisticsRecord(c.fileName, "pk-1", c.type, record));
        long long after = std::time(nullptr);

        const std::vector<std::string> keys = {"filename", "key",   "params", "pid",    "product",
                                               "timestamp", "token", "type",   "version"};
        // getMemberNames returns the names sorted, so the expected list is alphabetical and
        // includes the pre-existing pid.
        EXPECT_EQ(keys, record.getMemberNames());
        EXPECT_EQ(c.fileNameUtf8, record["filename"].asString());
        EXPECT_EQ("pk-1", record["key"].asString());
        EXPECT_EQ("42", record["pid"].asString());
        EXPECT_EQ("Tirvo", record["product"].asString());
        ASSERT_TRUE(record["timestamp"].isInt());
        EXPECT_GE(record["timestamp"].asLargestInt(), before);
        EXPECT_LE(record["timestamp"].asLargestInt(), after);
        ASSERT_TRUE(record["type"].isInt());
        EXPECT_EQ(c.type, record["type"].asInt());
        EXPECT_EQ("1.5.1.1", record["version"].asString());
        ASSERT_TRUE(record["token"].isString());
        // The token is the MD5 hex of three parts joined in order: the hash of the UTF-8 file
        // name, the key, and the hash of a fixed text.
        EXPECT_EQ(SystemMd5Hex(SystemMd5Hex(c.fileNameUtf8) + "pk-1" + SystemMd5Hex("Quillmarz+846-")),
                  record["token"].asString());
        ASSERT_TRUE(record["params"].isObject());
        EXPECT_EQ(9u, record["params"].size());
        EXPECT_TRUE(record["params"].isMember("win_ver"));
    }
}

TEST(StatisticsRecord, NoTokenForAKeyTooLongToHash) {
    Json::Value record;
    // At 716 characters the record gets no token, while 715 still gets one. The key itself is
    // stored whole either way.
    ASSERT_TRUE(BuildStatisticsRecord(L"Tirvo_win", std::string(716, 'k').c_str(), kStatisticsUninstalled, record));
    EXPECT_FALSE(record.isMember("token"));
    EXPECT_EQ(std::string(716, 'k'), record["key"].asString());

    // The same record is reused, so a token appearing here shows that the call adds it afresh.
    ASSERT_TRUE(BuildStatisticsRecord(L"Tirvo_win", std::string(715, 'k').c_str(), kStatisticsUninstalled, record));
    EXPECT_TRUE(record["token"].isString());
}

TEST(StatisticsReplySize, FloorUntilTheBodyIsLonger) {
    struct Case {
        size_t body;
        size_t floor;
        size_t expected;
    };
    // Up to the floor the result is the floor itself. Past it the result is body + 1, so 1024001
    // gives 1024002 and 102401 gives 102402.
    const Case cases[] = {
        {0, kStatisticsReplyFloor, 1024000},
        {1024000, kStatisticsReplyFloor, 1024000},
        {1024001, kStatisticsReplyFloor, 1024002},
        {2000000, kStatisticsReplyFloor, 2000001},
        {102400, kUninstallReplyFloor, 102400},
        {102401, kUninstallReplyFloor, 102402},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, StatisticsReplySize(c.body, c.floor)) << "body " << c.body << " floor " << c.floor;
    }
}

}  // namespace
