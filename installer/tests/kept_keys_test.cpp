// The kept keys' file: what is written reads back the same; a file that was
// cut short, damaged or made to name another key gives the keys before the
// damage and says so, and never reads past its end.
#include "kept_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "product_identity.h"

namespace {

std::vector<KeptKey> SampleKeys() {
    KeptKey entry{HKEY_CURRENT_USER, kBrowserUninstallKey, {1, 2, 3}, {}};
    entry.values.push_back({L"UninstallString", REG_SZ, {'C', 0, ':', 0, 0, 0}});
    entry.values.push_back({L"", REG_DWORD, {7, 0, 0, 0}});
    KeptKey product{HKEY_CURRENT_USER, kProductKey, {}, {}};
    KeptKey browser{HKEY_LOCAL_MACHINE, kBrowserKeys[0], {}, {{L"名", REG_BINARY, {}}}};
    return {entry, product, browser};
}

bool SameKeys(const std::vector<KeptKey>& a, const std::vector<KeptKey>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].root != b[i].root || std::wstring(a[i].path) != b[i].path || a[i].security != b[i].security ||
            a[i].values.size() != b[i].values.size())
            return false;
        for (size_t v = 0; v < a[i].values.size(); ++v)
            if (a[i].values[v].name != b[i].values[v].name || a[i].values[v].type != b[i].values[v].type ||
                a[i].values[v].data != b[i].values[v].data)
                return false;
    }
    return true;
}

TEST(KeptKeys, ReadBackAsWritten) {
    std::vector<KeptKey> read;
    ASSERT_TRUE(ReadKeptKeys(KeptKeysBytes(SampleKeys()), read));
    EXPECT_TRUE(SameKeys(SampleKeys(), read));
    read.clear();
    ASSERT_TRUE(ReadKeptKeys(KeptKeysBytes({}), read));
    EXPECT_TRUE(read.empty());
}

TEST(KeptKeys, DamageGivesTheKeysBeforeIt) {
    const std::string whole = KeptKeysBytes(SampleKeys());
    const std::string firstKeyOnly = KeptKeysBytes({SampleKeys()[0]});
    // Where the second key starts: the first one's bytes without the end mark.
    const size_t secondKey = firstKeyOnly.size() - 4;
    std::string otherKey = KeptKeysBytes({KeptKey{HKEY_CURRENT_USER, L"SOFTWARE\\Tirvo_Browser_cx", {}, {}}});
    std::string hugeName = whole;
    hugeName[secondKey + 4] = '\xff';  // the second key's path length
    struct Case { const char* what; std::string bytes; size_t keys; } cases[] = {
        {"empty", "", 0},
        {"no header", whole.substr(20), 0},
        {"cut in the first key", whole.substr(0, secondKey - 3), 0},
        {"cut before the end mark", whole.substr(0, whole.size() - 2), 3},
        {"a length past the end", hugeName, 1},
        {"a key that is not the product's", otherKey, 0},
        {"bytes after the end mark", whole + "x", 3},
        {"an unknown root", whole.substr(0, secondKey) + std::string("\x05\0\0\0", 4) + whole.substr(secondKey + 4), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KeptKey> read;
        EXPECT_FALSE(ReadKeptKeys(c.bytes, read));
        EXPECT_EQ(c.keys, read.size());
    }
}

}  // namespace
