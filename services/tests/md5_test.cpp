/*
 * Checks MD5_CTX against known digests, at padding edges, across split updates, and in its hex
 * output. Hex runs HexDigest on one context into a buffer of kHexSize and returns the text. The
 * tests reuse a context after Final and after refused calls, so every digest must leave the
 * context ready for new input.
 */
#include "md5.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {
std::string Hex(MD5_CTX& md5, const std::string& text) {
    char out[MD5_CTX::kHexSize];
    EXPECT_TRUE(md5.HexDigest(text.c_str(), out, sizeof out));
    return out;
}
}  // namespace

// Expected values: RFC 1321's test suite, and for the block boundaries
// Python's hashlib.md5(b"a" * n).hexdigest().
TEST(MD5, MatchesTheReferenceDigests) {
    struct Case { std::string text; const char* want; };
    // 55 bytes plus the 0x80 byte and the 8-byte length fill exactly one 64-byte block, while 56
    // needs a second block. 63, 64 and 65 straddle a block edge, and 119 and 120 repeat the 55/56
    // edge one block later (119 + 1 + 8 = 128).
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {std::string("1234567890") + "1234567890" + "1234567890" + "1234567890" + "1234567890" + "1234567890" +
             "1234567890" + "1234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
        {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
    };
    // One context for every case: Final leaves it new again.
    MD5_CTX md5;
    for (const Case& c : cases) EXPECT_EQ(Hex(md5, c.text), c.want) << c.text.size() << " bytes";
    for (const Case& c : cases) EXPECT_EQ(Hex(md5, c.text), c.want) << "again, " << c.text.size() << " bytes";
}

TEST(MD5, UpdateInPiecesEqualsOneUpdate) {
    const std::string text = std::string(1000, 'x') + "tail";
    MD5_CTX whole;
    const std::string want = Hex(whole, text);
    // The piece sizes cross the same edges, so bytes buffered by one Update must join the next.
    // For example, 1004 bytes in pieces of 7 end with a 3-byte piece through the min below.
    for (size_t piece : {1u, 7u, 55u, 56u, 63u, 64u, 65u, 200u}) {
        MD5_CTX md5;
        for (size_t at = 0; at < text.size(); at += piece) {
            size_t n = std::min(piece, text.size() - at);
            md5.Update(reinterpret_cast<const unsigned char*>(text.data() + at), static_cast<unsigned>(n));
        }
        unsigned char digest[MD5_CTX::kDigestSize];
        md5.Final(digest);
        char hex[MD5_CTX::kHexSize];
        Md5DigestToHex(digest, hex);
        EXPECT_EQ(hex, want) << "pieces of " << piece;
    }
}

TEST(MD5, HexKeepsLeadingZerosAndRefusesShortOutput) {
    // Python: hashlib.md5(b"144").hexdigest() starts with byte 0a.
    MD5_CTX md5;
    std::string hex = Hex(md5, "144");
    EXPECT_EQ(hex, "0a09c8844ba8f0936c20bd791130d6b6");
    EXPECT_EQ(hex.size(), 32u);

    // Each byte becomes two lowercase hex digits with its leading zero kept, so 0x00 gives 00 and
    // 0x0a gives 0a.
    const unsigned char digest[16] = {0x00, 0x01, 0x0a, 0x0f, 0x10, 0xa0, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0x7e};
    char out[MD5_CTX::kHexSize];
    Md5DigestToHex(digest, out);
    EXPECT_STREQ(out, "00010a0f10a0ff00000000000000007e");

    // Thirty-two characters leave no room for the terminator, and the call fails before writing
    // anything, as the untouched '#' shows.
    char small[32];
    memset(small, '#', sizeof small);
    EXPECT_FALSE(md5.HexDigest("abc", small, sizeof small));
    EXPECT_EQ(small[0], '#');
    EXPECT_FALSE(md5.HexDigest(nullptr, out, sizeof out));
    // A refused call leaves the context usable.
    EXPECT_EQ(Hex(md5, "abc"), "900150983cd24fb0d6963f7d28e17f72");
}
