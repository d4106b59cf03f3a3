/*
 * Tests the hardware record: the adapter list built from a hand-linked IP_ADAPTER_ADDRESSES chain,
 * the disk list, the time-zone conversion, the CPU identity, and the full record with its member
 * order on the wire. FakeAdapter owns the socket addresses its unicast entries point at, so a
 * chain is valid only while those objects live and stay in place; a copy would point back into the
 * original. Outputs are compared as WriteJsonBody writes them, with object keys in name order and
 * a final newline.
 */
#include "hardware_info.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>

#include "json_wire_writer.h"
#include "os_version.h"

namespace {

// A hand-made adapter list: the fields the record reads.
struct FakeAdapter {
    IP_ADAPTER_ADDRESSES adapter{};
    IP_ADAPTER_UNICAST_ADDRESS unicast[2]{};
    sockaddr_in v4{};
    sockaddr_in6 v6{};

    FakeAdapter(const wchar_t* description, const unsigned char* mac, unsigned macLength, bool withV6,
                const char* v4Address) {
        adapter.Description = const_cast<wchar_t*>(description);
        std::memcpy(adapter.PhysicalAddress, mac, macLength);
        adapter.PhysicalAddressLength = macLength;
        adapter.IfType = IF_TYPE_ETHERNET_CSMACD;
        adapter.OperStatus = IfOperStatusUp;
        IP_ADAPTER_UNICAST_ADDRESS* last = nullptr;
        // Appends an entry to the unicast chain: the first entry becomes FirstUnicastAddress, and
        // each later one hangs off the previous entry's Next.
        auto add = [&](IP_ADAPTER_UNICAST_ADDRESS& entry, sockaddr* address, int length) {
            entry.Address.lpSockaddr = address;
            entry.Address.iSockaddrLength = length;
            if (last) last->Next = &entry;
            else adapter.FirstUnicastAddress = &entry;
            last = &entry;
        };
        if (withV6) {
            v6.sin6_family = AF_INET6;
            // This makes the address ::1, the IPv6 loopback.
            v6.sin6_addr.s6_addr[15] = 1;
            add(unicast[0], reinterpret_cast<sockaddr*>(&v6), sizeof(v6));
        }
        if (v4Address) {
            v4.sin_family = AF_INET;
            unsigned a = 0, b = 0, c = 0, d = 0;
            std::sscanf(v4Address, "%u.%u.%u.%u", &a, &b, &c, &d);
            unsigned char bytes[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                      static_cast<unsigned char>(c), static_cast<unsigned char>(d)};
            std::memcpy(&v4.sin_addr, bytes, 4);
            add(unicast[1], reinterpret_cast<sockaddr*>(&v4), sizeof(v4));
        }
    }
};

TEST(HardwareInfo, AdaptersWithAnAddressAreListedInOrder) {
    const unsigned char mac1[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    const unsigned char zero[6] = {};
    const unsigned char mac3[8] = {0xAA, 0xBB, 0xCC, 0x00, 0x00, 0x00, 0x11, 0x22};
    FakeAdapter first(L"\x4e2d\x6587 Adapter", mac1, 6, true, "192.168.1.20");
    FakeAdapter dropped(L"Loopback", zero, 6, false, "127.0.0.1");
    FakeAdapter v6only(L"", mac3, 8, true, nullptr);
    v6only.adapter.IfType = IF_TYPE_IEEE80211;
    v6only.adapter.OperStatus = IfOperStatusDown;
    first.adapter.Next = &dropped.adapter;
    dropped.adapter.Next = &v6only.adapter;

    Json::Value netcard;
    AppendNetworkAdapters(&first.adapter, netcard);
    // Only the IPv4 address appears as ip, and the v6-only adapter gets no ip member. The all-zero
    // MAC drops the loopback adapter, and the 8-byte address keeps its first six bytes. if_type
    // and stat carry the raw values: 6 and 71 for Ethernet and 802.11, 1 and 2 for up and down.
    EXPECT_EQ(WriteJsonBody(netcard),
              "[{\"desc\":\"\xe4\xb8\xad\xe6\x96\x87 Adapter\",\"if_type\":6,\"ip\":\"192.168.1.20\","
              "\"mac\":\"00-1a-2b-3c-4d-5e\",\"stat\":1},"
              "{\"desc\":\"\",\"if_type\":71,\"mac\":\"aa-bb-cc-00-00-00\",\"stat\":2}]\n");
}

TEST(HardwareInfo, OnlyZeroAddressesGiveNull) {
    const unsigned char zero[6] = {};
    FakeAdapter only(L"Null", zero, 6, false, "10.0.0.1");
    FakeAdapter shortAddress(L"Short", zero, 0, false, "10.0.0.2");
    only.adapter.Next = &shortAddress.adapter;
    Json::Value netcard;
    AppendNetworkAdapters(&only.adapter, netcard);
    // A zero-length address counts as zero too, so with no adapter left the value stays null
    // rather than becoming an empty array.
    EXPECT_TRUE(netcard.isNull());
    AppendNetworkAdapters(nullptr, netcard);
    EXPECT_TRUE(netcard.isNull());
}

TEST(HardwareInfo, DisksKeepEmptyTextsAndNoneGivesNull) {
    // An empty list gives null, while empty texts and raw bytes in a listed disk pass through
    // unchanged.
    EXPECT_TRUE(DiskListValue({}).isNull());
    std::vector<DiskEntry> disks = {{"WD-123", ""}, {"", "Disk \xd6\xd0"}};
    EXPECT_EQ(WriteJsonBody(DiskListValue(disks)),
              "[{\"code\":\"WD-123\",\"desc\":\"\"},{\"code\":\"\",\"desc\":\"Disk \xd6\xd0\"}]\n");
}

TEST(HardwareInfo, TimezoneIsSecondsEastOfUtc) {
    // Takes a Windows bias in minutes, positive west of UTC, and returns -60 times it: 300 gives
    // -18000, and -345 gives 20700.
    EXPECT_EQ(TimezoneSeconds(300), -18000);
    EXPECT_EQ(TimezoneSeconds(-480), 28800);
    EXPECT_EQ(TimezoneSeconds(0), 0);
    EXPECT_EQ(TimezoneSeconds(-345), 20700);
}

TEST(HardwareInfo, CpuIdentityGivesVendorAndFeatureFlags) {
    std::string vendor;
    // The vendor is the 12-character text CPUID reports, and the return value holds the feature
    // bits.
    unsigned features = ReadCpuIdentity(vendor);
    EXPECT_EQ(vendor.size(), 12u) << vendor;
    EXPECT_TRUE(features & 1u);  // every x86 processor here has its FPU flag set
}

TEST(HardwareInfo, RecordHasItsNineMembersAndKeepsOthers) {
    Json::Value target(Json::objectValue);
    target["keep"] = "me";
    target["geo"] = "replaced";
    ASSERT_TRUE(CollectHardwareInfo(target));
    EXPECT_EQ(target["keep"], "me");
    // Nine members plus keep make ten: geo is overwritten, not added a second time.
    EXPECT_EQ(target.size(), 10u);
    EXPECT_TRUE(target["powerOnTime"].isString());
    EXPECT_EQ(target["powerOnTime"].asString().size(), 14u);
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    EXPECT_EQ(target["timezone"], Json::Value(static_cast<int>(-60 * zone.Bias)));
    EXPECT_EQ(target["geo"], Json::Value(static_cast<int>(GetUserGeoID(GEOCLASS_NATION))));
    for (const char* key : {"manufacturer", "sn", "uuid"}) EXPECT_TRUE(target["bios"][key].isString()) << key;
    EXPECT_EQ(target["bios"].size(), 3u);
    EXPECT_TRUE(target["disk"].isNull() || target["disk"].isArray());
    EXPECT_TRUE(target["cpu"]["cpu_id"].isUInt());
    EXPECT_EQ(target["cpu"]["cpu_type"].asString().size(), 12u);
    EXPECT_EQ(target["sysLangID"], Json::Value(static_cast<int>(GetSystemDefaultLangID())));
    EXPECT_EQ(target["win_ver"], Json::Value(GetWindowsVersionCode()));
    EXPECT_TRUE(target["netcard"].isNull() || target["netcard"].isArray());
}

TEST(HardwareInfo, RecordOnTheWireRunsFromBiosToWinVer) {
    Json::Value target;  // null becomes an object
    ASSERT_TRUE(CollectHardwareInfo(target));
    std::string wire = WriteJsonBody(target);
    // The first 25 characters are {"bios":{"manufacturer":", so bios leads the record and
    // manufacturer leads bios.
    EXPECT_EQ(wire.compare(0, 25, "{\"bios\":{\"manufacturer\":\""), 0) << wire;
    std::string tail = "\"win_ver\":" + std::to_string(GetWindowsVersionCode()) + "}\n";
    ASSERT_GT(wire.size(), tail.size());
    EXPECT_EQ(wire.substr(wire.size() - tail.size()), tail) << wire;
    size_t at = 0;
    for (const char* key : {"\"bios\"", "\"cpu\"", "\"disk\"", "\"geo\"", "\"netcard\"", "\"powerOnTime\"",
                            "\"sysLangID\"", "\"timezone\"", "\"win_ver\""}) {
        // Each key is searched for from where the previous one was found, so a key out of order is
        // not found and the test fails.
        size_t found = wire.find(key, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
}

}  // namespace
