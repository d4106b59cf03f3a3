/*
 * Tests the version ordering in version_order.h. The first test compares each pair both ways, so
 * the expected order must change sign when the pair is swapped, and IsNewerVersion must agree with
 * a positive order. The second test gives texts that are no version and expects every call to
 * refuse them and leave the output untouched.
 */
#include "version_order.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionOrder, FieldsCompareAsNumbers) {
    const struct {
        const char* a;
        const char* b;
        int order;
        const char* why;
    } cases[] = {
        {"1.10.0.0", "1.5.1.1", 1, "a byte comparison would call 1.10 older"},
        {"1.5.1.2", "1.5.1.1", 1, "last field"},
        {"1.6", "1.5.1.1", 1, "fewer fields, newer"},
        {"1.5.1.1", "1.5.1.1", 0, "the installed version"},
        {"1.5.1.1.0", "1.5.1.1", 0, "a missing field counts as 0"},
        {"01.005.1.01", "1.5.1.1", 0, "leading zeros do not count"},
        {"1.5.1.0", "1.5.1.1", -1, "older"},
        {"1.5", "1.5.1.1", -1, "fewer fields, older"},
        {"2", "1.99.99.99", 1, "first field decides"},
        {"1.99999999999999999999", "1.99999999999999999998", 1, "fields longer than any integer"},
        {"1.100000000000000000000", "1.99999999999999999999", 1, "more digits is larger"},
    };
    for (const auto& c : cases) {
        // 7 matches no expected order, so a comparison that reports success without writing its
        // result fails the check below.
        int order = 7;
        ASSERT_TRUE(CompareVersions(c.a, c.b, order)) << c.why;
        EXPECT_EQ(order, c.order) << c.a << " vs " << c.b << ": " << c.why;
        ASSERT_TRUE(CompareVersions(c.b, c.a, order)) << c.why;
        EXPECT_EQ(order, -c.order) << c.why << " (swapped)";
        EXPECT_EQ(IsNewerVersion(c.a, c.b), c.order > 0) << c.why;
    }
}

TEST(VersionOrder, TextsThatAreNoVersionNeverCompare) {
    // The long first field is refused even though 21-digit fields are compared above, so a field
    // has a length limit.
    const char* const notVersions[] = {"", "1..2", ".1", "1.", "1.5.1.1 ", "v1.6", "1,6", "-1", "1.5a",
                                       "1234567890123456789012345678901234567890123456789012345678901234.5"};
    for (const char* text : notVersions) {
        int order = 7;
        EXPECT_FALSE(IsVersionText(text)) << text;
        EXPECT_FALSE(CompareVersions(text, "1.5.1.1", order)) << text;
        EXPECT_FALSE(CompareVersions("1.5.1.1", text, order)) << text;
        // Both refused comparisons must leave order as it was.
        EXPECT_EQ(order, 7) << text;
        EXPECT_FALSE(IsNewerVersion(text, "1.5.1.1")) << text;
    }
    // A null text is no version, and a null offered version is never newer.
    EXPECT_FALSE(IsVersionText(nullptr));
    EXPECT_FALSE(IsNewerVersion(nullptr, "1.5.1.1"));
}

}  // namespace
