/*
 * Tests FileMd5Hex, which reads a file by its wide path through a caller's MD5_CTX and writes the
 * digest as hex text. It also tests IsMd5Hex and SameMd5Hex, which check and compare such texts.
 * Expected digests come from the system's MD5 through an e2e helper, not from this code's own MD5.
 */
#include "file_md5.h"

#include <gtest/gtest.h>
#include <string>

#include "e2e.h"

namespace {

TEST(FileMd5Hex, DigestsWholeFilesOfEverySizeAndAnyName) {
    e2e::ScratchFolder scratch(L"file_md5");
    std::string big;
    // The sizes 0, 3, 55, 64 and 200000 bytes cover an empty file, a short file, the lengths on
    // each side of the 64-byte MD5 block where padding takes one block or two, and a file read in
    // many pieces.
    for (int i = 0; i < 200000; ++i) big += static_cast<char>((i * 7 + i / 251) & 0xFF);
    const std::string contents[] = {"", "abc", std::string(55, 'x'), std::string(64, 'y'), big};
    // A name outside the ANSI code page: the file is opened by its wide path.
    const std::wstring path = scratch / L"\x0639\x0631\x0628\x064a \x4e2d.bin";
    // One context is used for every file, so each call must leave it ready for the next.
    MD5_CTX context;
    for (const std::string& bytes : contents) {
        SCOPED_TRACE(bytes.size());
        ASSERT_TRUE(e2e::WriteFileBytes(path, bytes));
        char hex[MD5_CTX::kHexSize] = {};
        ASSERT_TRUE(FileMd5Hex(context, hex, sizeof(hex), path.c_str()));
        EXPECT_EQ(e2e::SystemMd5Hex(bytes), hex);  // the context is new again after each file
    }
}

TEST(FileMd5Hex, MissingFileOrSmallOutputFails) {
    e2e::ScratchFolder scratch(L"file_md5_fail");
    MD5_CTX context;
    // The output starts as "untouched" so the test can see that a failed call writes nothing into
    // it.
    char hex[MD5_CTX::kHexSize] = "untouched";
    EXPECT_FALSE(FileMd5Hex(context, hex, sizeof(hex), (scratch / L"missing.bin").c_str()));
    EXPECT_STREQ("untouched", hex);
    ASSERT_TRUE(e2e::WriteFileBytes(scratch / L"file.bin", "abc"));
    // A buffer one character smaller than kHexSize is refused before anything is written.
    EXPECT_FALSE(FileMd5Hex(context, hex, MD5_CTX::kHexSize - 1, (scratch / L"file.bin").c_str()));
    EXPECT_STREQ("untouched", hex);
    EXPECT_FALSE(FileMd5Hex(context, hex, sizeof(hex), nullptr));
}

// IsMd5Hex accepts exactly 32 hex digits. SameMd5Hex ignores case, gives the same answer in either
// argument order, and never matches an empty or null text.
TEST(Md5Hex, DigestTextsCompareWithoutCase) {
    const char* digest = "900150983cd24fb0d6963f7d28e17f72";
    const struct {
        const char* other;
        bool isMd5;
        bool same;
        const char* why;
    } cases[] = {
        {"900150983cd24fb0d6963f7d28e17f72", true, true, "identical"},
        {"900150983CD24FB0D6963F7D28E17F72", true, true, "a service that writes upper case"},
        {"900150983cd24fb0d6963f7d28e17f73", true, false, "one digit differs"},
        {"900150983cd24fb0d6963f7d28e17f7", false, false, "31 digits"},
        {"900150983cd24fb0d6963f7d28e17f720", false, false, "33 digits"},
        {"900150983cd24fb0d6963f7d28e17f7g", false, false, "not hex"},
        {"", false, false, "empty"},
        {nullptr, false, false, "missing"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsMd5Hex(c.other), c.isMd5) << c.why;
        EXPECT_EQ(SameMd5Hex(digest, c.other), c.same) << c.why;
        EXPECT_EQ(SameMd5Hex(c.other, digest), c.same) << c.why;
    }
}

}  // namespace
