// Crc32Update against the SDK's table loop, which the archives' checksums
// were made with: every length around the folding's steps, every alignment,
// and a checksum carried across pieces.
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

class Crc32Test : public testing::Test {
protected:
    static void SetUpTestSuite() { CrcGenerateTable(); }
};

TEST_F(Crc32Test, SameAsTheTableLoopAtEveryLengthAndAlignment) {
    std::vector<uint8_t> bytes = Noise(1200);
    for (size_t offset = 0; offset < 16; ++offset) {
        for (size_t size = 0; size + offset <= bytes.size(); size += size < 300 ? 1 : 37) {
            ASSERT_EQ(CrcUpdate(CRC_INIT_VAL, &bytes[offset], size), Crc32Update(CRC_INIT_VAL, &bytes[offset], size))
                << "offset " << offset << " size " << size;
        }
    }
}

TEST_F(Crc32Test, CarriesAcrossPiecesOfAnySize) {
    std::vector<uint8_t> bytes = Noise(3 << 20);
    uint32_t whole = CrcUpdate(CRC_INIT_VAL, bytes.data(), bytes.size());
    EXPECT_EQ(whole, Crc32Update(CRC_INIT_VAL, bytes.data(), bytes.size()));
    const size_t pieces[] = {1, 63, 64, 65, 4096 + 17, size_t(1) << 18};
    for (size_t piece : pieces) {
        uint32_t crc = CRC_INIT_VAL;
        for (size_t at = 0; at < bytes.size(); at += piece)
            crc = Crc32Update(crc, &bytes[at], std::min(piece, bytes.size() - at));
        EXPECT_EQ(whole, crc) << "pieces of " << piece;
    }
}

}  // namespace
