// The installer's statistics record: its own members by mode, on top of the
// common members of every statistics record.
#include <gtest/gtest.h>

#include "install_statistics.h"

namespace {

// Stands in for the hardware collection: counts the calls and writes a
// marker, so a record shows whose "params" it carries.
int g_collections = 0;
bool CountingCollector(Json::Value& target) {
    ++g_collections;
    target = Json::Value(Json::objectValue);
    target["collection"] = g_collections;
    return true;
}

TEST(InstallStatisticsRecord, SilenceAndUpgradeFollowTheMode) {
    struct Case { bool silent, netSilent, update; int silence; bool upgrade; } cases[] = {
        {false, false, false, -1, false},  // windowed: no "silence"
        {true, false, false, 0, false},
        {true, true, false, 1, false},
        {false, true, false, -1, false},   // "netSilent" alone is not a silent install
        {false, false, true, -1, true},
        {true, true, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.silent << c.netSilent << c.update);
        Json::Value record;
        ASSERT_TRUE(BuildInstallStatisticsRecord(L"Tirvo_win", "k", c.silent, c.netSilent, c.update, record));
        EXPECT_EQ("Tirvo_win", record["filename"].asString());
        EXPECT_EQ(1, record["type"].asInt());
        EXPECT_TRUE(record["params"].isObject());
        ASSERT_TRUE(record["params"].isMember("bios"));
        if (c.silence < 0) {
            EXPECT_FALSE(record.isMember("silence"));
        } else {
            ASSERT_TRUE(record["silence"].isInt());
            EXPECT_EQ(c.silence, record["silence"].asInt());
        }
        EXPECT_EQ(c.upgrade, record.isMember("upgrade"));
        if (c.upgrade) {
            EXPECT_EQ(1, record["upgrade"].asInt());
        }
    }
}

// The hardware record takes several WMI queries: one per post, in every mode.
TEST(InstallStatisticsRecord, HardwareIsCollectedOncePerRecord) {
    for (int mode = 0; mode < 8; ++mode) {
        SCOPED_TRACE(mode);
        g_collections = 0;
        Json::Value record;
        ASSERT_TRUE(BuildInstallStatisticsRecord(L"Tirvo_win", "k", mode & 1, mode & 2, mode & 4, record,
                                                 CountingCollector));
        EXPECT_EQ(1, g_collections);
        EXPECT_EQ(1, record["params"]["collection"].asInt());
    }
}

}  // namespace
