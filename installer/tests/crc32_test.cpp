// Crc32Update's two ways, each forced whatever this processor has: known
// answers long enough to pass through the folding's lanes, its 16-byte steps
// and the tail; and against the SDK's table loop, which the archives'
// checksums were made with, every length around the folding's steps, every
// alignment, and a checksum carried across pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "crc32.h"

extern "C" {
#include "7zCrc.h"
}

namespace {

std::vector<uint8_t> Noise(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = 12345;
    for (uint8_t& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 16);
    }
    return bytes;
}

class Crc32Test : public testing::TestWithParam<Crc32Method> {
protected:
    static void SetUpTestSuite() { CrcGenerateTable(); }
    void SetUp() override {
        // Said out loud: on such a processor only the table loop is tested.
        if (GetParam() == Crc32Method::kFolding && !Crc32CanFold())
            GTEST_SKIP() << "this processor has no carry-less multiplication: the folding is not tested here";
    }
    uint32_t Crc(uint32_t crc, const uint8_t* data, size_t size) { return Crc32UpdateBy(GetParam(), crc, data, size); }
};

// Answers from another implementation (Python's zlib.crc32) of Noise's bytes.
TEST_P(Crc32Test, KnownAnswers) {
    struct Case { size_t size; uint32_t crc; const char* path; } cases[] = {
        {64, 0x5c7dd37c, "one fold of four lanes, no step, no tail"},
        {80, 0xcd9bac9b, "the lanes and one 16-byte step"},
        {127, 0x52cada6a, "the lanes, three steps and a 15-byte tail"},
        {1000, 0xfcfd9f35, "several rounds of lanes, steps and a tail"},
        {65541, 0x18f40868, "a thousand rounds and a 5-byte tail"},
    };
    std::vector<uint8_t> bytes = Noise(65541);
    for (const Case& c : cases)
        EXPECT_EQ(c.crc, CRC_GET_DIGEST(Crc(CRC_INIT_VAL, bytes.data(), c.size))) << c.path;
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(0xcbf43926u, CRC_GET_DIGEST(Crc(CRC_INIT_VAL, check, sizeof(check))));
}

TEST_P(Crc32Test, SameAsTheTableLoopAtEveryLengthAndAlignment) {
    std::vector<uint8_t> bytes = Noise(1200);
    for (size_t offset = 0; offset < 16; ++offset) {
        for (size_t size = 0; size + offset <= bytes.size(); size += size < 300 ? 1 : 37) {
            ASSERT_EQ(CrcUpdate(CRC_INIT_VAL, &bytes[offset], size), Crc(CRC_INIT_VAL, &bytes[offset], size))
                << "offset " << offset << " size " << size;
        }
    }
}

TEST_P(Crc32Test, CarriesAcrossPiecesOfAnySize) {
    std::vector<uint8_t> bytes = Noise(3 << 20);
    uint32_t whole = CrcUpdate(CRC_INIT_VAL, bytes.data(), bytes.size());
    EXPECT_EQ(whole, Crc(CRC_INIT_VAL, bytes.data(), bytes.size()));
    const size_t pieces[] = {1, 63, 64, 65, 4096 + 17, size_t(1) << 18};
    for (size_t piece : pieces) {
        uint32_t crc = CRC_INIT_VAL;
        for (size_t at = 0; at < bytes.size(); at += piece)
            crc = Crc(crc, &bytes[at], std::min(piece, bytes.size() - at));
        EXPECT_EQ(whole, crc) << "pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(EachWay, Crc32Test, testing::Values(Crc32Method::kTableLoop, Crc32Method::kFolding),
                         [](const testing::TestParamInfo<Crc32Method>& info) {
                             return info.param == Crc32Method::kFolding ? "Folding" : "TableLoop";
                         });

}  // namespace
