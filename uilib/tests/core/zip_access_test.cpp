// Zip access over archives made at test time: lookup, descriptions (names,
// attributes, times), extraction to files, handles and memory, and damaged
// archives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zip_access.h"
#include "zip_fixture.h"

using namespace SkinUI;
using zipfix::Entry;

namespace {

// The three Unix-second values differ from one another, so the timestamp test can tell mtime,
// atime and ctime apart when it reads them back.
const unsigned int kMtime = 1700000000;  // 2023-11-14
const unsigned int kAtime = 1710000000;
const unsigned int kCtime = 1600000000;

// Builds a file entry for zipfix::Build. With deflate set the data is compressed; otherwise it is
// stored as-is. All other Entry fields keep their defaults.
Entry Item(const std::string& name, const std::string& data, bool deflate = false) {
    Entry e;
    e.name = name;
    e.data = data;
    e.deflate = deflate;
    return e;
}

// A folder entry carries no data. External attribute 0x10 is the DOS directory bit, so the reader
// reports it as FILE_ATTRIBUTE_DIRECTORY. Names are given with a trailing slash.
Entry Folder(const std::string& name) {
    Entry e;
    e.name = name;
    e.externalAttr = 0x10;
    return e;
}

// This is the expected time when an item has no usable timestamp in its block. The packed DOS
// value holds the date in its high word and the time in its low word. It is converted by the
// Windows call and flattened to one 64-bit count for comparison.
unsigned long long DosTimeValue(unsigned long dosDate) {
    FILETIME ft;
    DosDateTimeToFileTime(HIWORD(dosDate), LOWORD(dosDate), &ft);
    return zipfix::FileTimeValue(ft);
}

// Extracts an item to memory in pieces of the given size.
ZRESULT ReadAll(HZIP zip, int index, unsigned int piece, unsigned int itemSize, std::string* out,
                std::vector<ZRESULT>* results = nullptr) {
    out->clear();
    // The buffer has one spare byte past the piece, filled with 0x5A. It is checked after every
    // call to catch a write beyond piece bytes.
    std::vector<char> buffer(piece + 1, '\x5A');
    // The 10000-call cap stops a reader that never leaves ZR_MORE from looping forever. Reaching
    // the cap returns ZR_MORE.
    for (int call = 0; call < 10000; ++call) {
        // This is the number of bytes still expected. Each call is taken to have filled min(left,
        // piece) bytes of the buffer.
        unsigned int left = itemSize - static_cast<unsigned int>(out->size());
        ZRESULT r = UnzipItem(zip, index, buffer.data(), piece, ZIP_MEMORY);
        if (results) results->push_back(r);
        EXPECT_EQ(buffer[piece], '\x5A') << "write past the piece";
        // Data arrives only with ZR_MORE, and the closing ZR_OK call adds nothing. Example: a
        // 40000-byte item read in 16000-byte pieces gives three ZR_MORE calls (16000, 16000 and
        // 8000 bytes) and then ZR_OK, four calls in all.
        if (r != ZR_MORE) return r;
        out->append(buffer.data(), left < piece ? left : piece);
    }
    return ZR_MORE;
}

class ZipAccessTest : public ::testing::Test {
protected:
    // The extraction test changes the working folder, and relative targets resolve against it.
    // SetUp saves the folder and TearDown restores it, so later tests start from the same place.
    void SetUp() override {
        wchar_t cwd[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, cwd);
        savedDir_ = cwd;
    }
    void TearDown() override { SetCurrentDirectoryW(savedDir_.c_str()); }
    std::wstring savedDir_;
};

}  // namespace

TEST_F(ZipAccessTest, FindByNameSlashesAndCase) {
    std::string big = zipfix::Pattern(40000, 1);
    std::string archive = zipfix::Build({
        Item("Resource.zip", "inner"),
        Folder("skin/"),
        Item("skin/Main.xml", "<Window/>", true),
        Item("skin/img/bg.png", big, true),
    });
    ASSERT_FALSE(archive.empty());
    HZIP zip = OpenZip(archive.data(), static_cast<unsigned>(archive.size()), ZIP_MEMORY);
    ASSERT_NE(zip, nullptr);

    // A backslash in the query matches a stored forward slash, and ignoreCase governs letter case
    // only. A folder matches only with its trailing slash. A bare file name does not match an item
    // inside a folder. An expected index of -1 means a miss.
    struct Case { const wchar_t* name; bool ignoreCase; int index; } cases[] = {
        {L"Resource.zip", false, 0},   {L"resource.ZIP", true, 0},  {L"resource.ZIP", false, -1},
        {L"skin\\Main.xml", false, 2}, {L"SKIN\\main.XML", true, 2}, {L"skin/img/bg.png", true, 3},
        {L"skin/", false, 1},          {L"skin", true, -1},          {L"", true, -1},
        {L"Main.xml", true, -1},
    };
    for (const Case& c : cases) {
        int index = 99;
        ZipItemInfoW info;
        // The index and info are filled with junk (99 and 0x33 bytes) beforehand. This proves that
        // a miss overwrites them with index -1, info.index -1, an empty name and a zero size.
        memset(&info, 0x33, sizeof(info));
        ZRESULT r = FindZipItem(zip, c.name, c.ignoreCase, &index, &info);
        EXPECT_EQ(index, c.index) << c.name;
        if (c.index < 0) {
            EXPECT_EQ(r, ZR_NOTFOUND) << c.name;
            EXPECT_EQ(info.index, -1);
            EXPECT_EQ(info.name[0], L'\0');
            EXPECT_EQ(info.unc_size, 0u);
        } else {
            EXPECT_EQ(r, ZR_OK) << c.name;
            EXPECT_EQ(info.index, c.index);
        }
        // LastZipResult repeats the result of the latest call, whether it was a hit or a miss.
        EXPECT_EQ(LastZipResult(), r);
    }
    ZipItemInfoW info;
    // A null index pointer is accepted when only the description is wanted. The deflated pattern
    // data must come out smaller than its 40000 stored bytes.
    ASSERT_EQ(FindZipItem(zip, L"skin/img/bg.png", true, nullptr, &info), ZR_OK);
    EXPECT_STREQ(info.name, L"skin/img/bg.png");
    EXPECT_EQ(info.unc_size, 40000u);
    EXPECT_LT(info.comp_size, 40000u);
    // Index -1 describes the archive as a whole: info.index then holds the item count (4 here) and
    // the name is empty. An index at or past the count, or below -1, is rejected with ZR_ARGS.
    ASSERT_EQ(GetZipItem(zip, -1, &info), ZR_OK);
    EXPECT_EQ(info.index, 4);
    EXPECT_EQ(info.name[0], L'\0');
    EXPECT_EQ(GetZipItem(zip, 4, &info), ZR_ARGS);
    EXPECT_EQ(GetZipItem(zip, -2, &info), ZR_ARGS);
    // Backwards after forwards: the reader restarts from the first item.
    ASSERT_EQ(GetZipItem(zip, 3, &info), ZR_OK);
    ASSERT_EQ(GetZipItem(zip, 0, &info), ZR_OK);
    EXPECT_STREQ(info.name, L"Resource.zip");
    EXPECT_EQ(CloseZip(zip), ZR_OK);
}

TEST_F(ZipAccessTest, LongNamesAreBoundedAndTerminated) {
    std::string name255(255, 'n');
    std::string name300(300, 'L');
    // 120 Chinese characters in code page 936 (240 bytes) and 255 of them.
    std::string gbk120;
    // Each pass appends one two-byte character, so the name is 240 bytes long.
    for (int i = 0; i < 120; ++i) gbk120 += "\xD6\xD0";
    std::string archive = zipfix::Build({Item(name255, "a"), Item(name300, "b"), Item(gbk120, "c")});
    ASSERT_FALSE(archive.empty());
    HZIP zip = OpenZip(archive.data(), static_cast<unsigned>(archive.size()), ZIP_MEMORY);
    ASSERT_NE(zip, nullptr);
    // The double-byte name checks only hold under code page 936. The assert stops the test with a
    // clear message on any other setup.
    ASSERT_EQ(GetACP(), 936u) << "the test prefix runs with code page 936";

    int index = -5;
    // A lookup name of 255 characters still matches. With 256 characters there is no item of that
    // name, and the index is overwritten with -1.
    EXPECT_EQ(FindZipItem(zip, std::wstring(255, L'n').c_str(), false, &index, nullptr), ZR_OK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(FindZipItem(zip, std::wstring(256, L'n').c_str(), false, &index, nullptr), ZR_NOTFOUND);
    EXPECT_EQ(index, -1);
    // 120 wide characters convert to exactly the 240-byte stored name, so item 2 is found.
    EXPECT_EQ(FindZipItem(zip, std::wstring(120, L'\x4e2d').c_str(), true, &index, nullptr), ZR_OK);
    EXPECT_EQ(index, 2);
    // 255 double-byte characters fit the conversion; no such item exists.
    EXPECT_EQ(FindZipItem(zip, std::wstring(255, L'\x4e2d').c_str(), true, &index, nullptr), ZR_NOTFOUND);

    ZipItemInfoW info;
    // The 300-byte stored name comes back cut to 259 characters and still terminated, so the
    // std::wstring built from it stops there.
    ASSERT_EQ(GetZipItem(zip, 1, &info), ZR_OK);
    EXPECT_EQ(std::wstring(info.name), std::wstring(259, L'L'));
    ASSERT_EQ(GetZipItem(zip, 2, &info), ZR_OK);
    EXPECT_EQ(std::wstring(info.name), std::wstring(120, L'\x4e2d'));
    CloseZip(zip);
}

TEST_F(ZipAccessTest, AttributesFollowTheHostThatMadeTheItem) {
    // For host 0 the low byte of the external attribute is read as DOS flags, and stray bits in
    // the high word are ignored. For host 3 the high 16 bits are read as a Unix mode: the file
    // type gives the directory flag, and a mode without the owner-write bit gives read-only. Every
    // result includes FILE_ATTRIBUTE_NORMAL.
    struct Case { unsigned host; unsigned long external; DWORD attr; } cases[] = {
        {0, 0x00000000, FILE_ATTRIBUTE_NORMAL},
        {0, 0x00000020, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_ARCHIVE},
        {0, 0x00000001, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_READONLY},
        {0, 0x00000006, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {0, 0x01A40020, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_ARCHIVE},  // high word is no mode on FAT
        {3, 0x81A40000, FILE_ATTRIBUTE_NORMAL},                           // -rw-r--r--
        {3, 0x81240000, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_READONLY}, // -r--r--r--
        {3, 0x41ED0010, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY},
        {3, 0x41ED0000, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY},
        {0, 0x00000010, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY},
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        Entry e = Item("item" + std::to_string(i), "x");
        // Build places madeByHost in the high byte of the version-made-by field, and the reader
        // picks the reading from that byte.
        e.madeByHost = cases[i].host;
        e.externalAttr = cases[i].external;
        entries.push_back(e);
    }
    std::string archive = zipfix::Build(entries);
    HZIP zip = OpenZip(archive.data(), static_cast<unsigned>(archive.size()), ZIP_MEMORY);
    ASSERT_NE(zip, nullptr);
    for (size_t i = 0; i < entries.size(); ++i) {
        ZipItemInfoW info;
        ASSERT_EQ(GetZipItem(zip, static_cast<int>(i), &info), ZR_OK);
        EXPECT_EQ(info.attr, cases[i].attr) << "case " << i;
    }

    // Extracted files of FAT items with stray high bits stay writable.
    std::wstring dir = zipfix::ScratchDir(L"zip_attr");
    std::wstring target = dir + L"\\item4.bin";
    // With ZIP_FILENAME and length 0, the target is a path string. Item 4 is the FAT case with
    // high-word bits set. Its file must come out without read-only and must open for writing.
    ASSERT_EQ(UnzipItem(zip, 4, const_cast<wchar_t*>(target.c_str()), 0, ZIP_FILENAME), ZR_OK);
    DWORD attr = GetFileAttributesW(target.c_str());
    ASSERT_NE(attr, INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(attr & FILE_ATTRIBUTE_READONLY);
    HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    std::wstring readOnly = dir + L"\\item2.bin";
    ASSERT_EQ(UnzipItem(zip, 2, const_cast<wchar_t*>(readOnly.c_str()), 0, ZIP_FILENAME), ZR_OK);
    EXPECT_TRUE(GetFileAttributesW(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY);
    // Read-only is cleared so the file can be overwritten or deleted later.
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    CloseZip(zip);
}

TEST_F(ZipAccessTest, ExtendedTimestampsAreReadWithinTheirBlocks) {
    // Every item shares this one DOS date. It supplies any time that the block lacks.
    const unsigned long dos = 0x5A8C6B2D;
    // Each case pairs a local extra field with the Unix times expected back, where 0 means fall
    // back to the DOS date. The flag bits pick which times follow, in the order mtime, atime,
    // ctime. So flags 5 with two values gives mtime and ctime and leaves atime to the DOS date.
    struct Case { std::string extra; unsigned int m, a, c; } cases[] = {
        {"", 0, 0, 0},
        {zipfix::UtBlock(7, {kMtime, kAtime, kCtime}), kMtime, kAtime, kCtime},
        {zipfix::UtBlock(1, {kMtime}), kMtime, 0, 0},
        {zipfix::UtBlock(5, {kMtime, kCtime}), kMtime, 0, kCtime},
        // Flags promise three times, the block holds one.
        {zipfix::UtBlock(7, {kMtime}), kMtime, 0, 0},
        // The block claims more bytes than the extra field holds.
        {zipfix::UtBlock(7, {kMtime}, 13), kMtime, 0, 0},
        // Another block first; then the timestamp block.
        {std::string("\x01\x02\x03\x00\xAA\xBB\xCC", 7) + zipfix::UtBlock(3, {kMtime, kAtime}), kMtime, kAtime, 0},
        // A block header cut short.
        {std::string("UT\x05", 3), 0, 0, 0},
        // Empty timestamp block.
        {zipfix::UtBlock(7, {}, 0), 0, 0, 0},
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        // Odd-numbered cases are deflated, so timestamps are read for both storage methods.
        Entry e = Item("t" + std::to_string(i), "data" + std::to_string(i), i % 2 == 1);
        e.dosDate = dos;
        e.localExtra = cases[i].extra;
        entries.push_back(e);
    }
    std::string archive = zipfix::Build(entries);
    ASSERT_FALSE(archive.empty());
    HZIP zip = OpenZip(archive.data(), static_cast<unsigned>(archive.size()), ZIP_MEMORY);
    ASSERT_NE(zip, nullptr);
    std::wstring dir = zipfix::ScratchDir(L"zip_times");
    for (size_t i = 0; i < entries.size(); ++i) {
        ZipItemInfoW info;
        ASSERT_EQ(GetZipItem(zip, static_cast<int>(i), &info), ZR_OK) << i;
        // A zero Unix time in a case stands for the DOS date. Any other value is converted to
        // FILETIME ticks.
        auto expect = [&](unsigned int unixTime) { return unixTime ? zipfix::UnixToFileTime(unixTime) : DosTimeValue(dos); };
        EXPECT_EQ(zipfix::FileTimeValue(info.mtime), expect(cases[i].m)) << "case " << i;
        EXPECT_EQ(zipfix::FileTimeValue(info.atime), expect(cases[i].a)) << "case " << i;
        EXPECT_EQ(zipfix::FileTimeValue(info.ctime), expect(cases[i].c)) << "case " << i;

        std::wstring target = dir + L"\\t" + std::to_wstring(i);
        ASSERT_EQ(UnzipItem(zip, static_cast<int>(i), const_cast<wchar_t*>(target.c_str()), 0, ZIP_FILENAME), ZR_OK);
        std::string bytes;
        ASSERT_TRUE(zipfix::ReadBytes(target, &bytes));
        EXPECT_EQ(bytes, entries[i].data);
        WIN32_FILE_ATTRIBUTE_DATA fad;
        ASSERT_TRUE(GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &fad));
        // The extracted file's last-write time must match the item's modification time, whether it
        // came from the block or from the DOS date.
        EXPECT_EQ(zipfix::FileTimeValue(fad.ftLastWriteTime), expect(cases[i].m)) << "case " << i;
    }
    CloseZip(zip);
}

TEST_F(ZipAccessTest, ExtractionToFilesFoldersAndHandles) {
    std::string big = zipfix::Pattern(70000, 7);
    std::string archive = zipfix::Build({
        Folder("skin/"),
        Folder("skin/deep/er/"),
        Item("skin/big.bin", big, true),
        Item("skin/stored.bin", big.substr(0, 20000)),
        Item("empty.txt", ""),
    });
    std::wstring dir = zipfix::ScratchDir(L"zip_extract");
    // The working folder is changed before OpenZip, because relative targets resolve below the
    // folder that was current at open.
    ASSERT_TRUE(SetCurrentDirectoryW(dir.c_str()));
    HZIP zip = OpenZip(archive.data(), static_cast<unsigned>(archive.size()), ZIP_MEMORY);
    ASSERT_NE(zip, nullptr);

    // A folder item only creates folders (below the folder current at open).
    EXPECT_EQ(UnzipItem(zip, 1, const_cast<wchar_t*>(L"out\\deep\\er"), 0, ZIP_FILENAME), ZR_OK);
    EXPECT_TRUE(GetFileAttributesW((dir + L"\\out\\deep\\er").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // A file below missing folders gets them.
    EXPECT_EQ(UnzipItem(zip, 2, const_cast<wchar_t*>(L"made/sub\\big.bin"), 0, ZIP_FILENAME), ZR_OK);
    std::string bytes;
    ASSERT_TRUE(zipfix::ReadBytes(dir + L"\\made\\sub\\big.bin", &bytes));
    EXPECT_EQ(bytes, big);
    ASSERT_EQ(UnzipItem(zip, 3, const_cast<wchar_t*>(L"stored.bin"), 0, ZIP_FILENAME), ZR_OK);
    ASSERT_TRUE(zipfix::ReadBytes(dir + L"\\stored.bin", &bytes));
    EXPECT_EQ(bytes, big.substr(0, 20000));
    // A zero-length item produces an empty file rather than an error.
    ASSERT_EQ(UnzipItem(zip, 4, const_cast<wchar_t*>(L"empty.txt"), 0, ZIP_FILENAME), ZR_OK);
    ASSERT_TRUE(zipfix::ReadBytes(dir + L"\\empty.txt", &bytes));
    EXPECT_TRUE(bytes.empty());

    // Climbing or rooted folder parts get no folders made for them.
    std::wstring climb = L"..\\zip_extract_nofolder\\x.bin";
    // A path with a ".." part leading to a missing folder creates nothing and fails with
    // ZR_NOFILE. The next case works because every folder on its path already exists, so the file
    // lands in dir after climbing out and back in.
    EXPECT_EQ(UnzipItem(zip, 3, const_cast<wchar_t*>(climb.c_str()), 0, ZIP_FILENAME), ZR_NOFILE);
    EXPECT_EQ(GetFileAttributesW((dir + L"\\..\\zip_extract_nofolder").c_str()), INVALID_FILE_ATTRIBUTES);
    std::wstring climbExisting = L"..\\zip_extract\\out\\..\\climbed.bin";
    EXPECT_EQ(UnzipItem(zip, 3, const_cast<wchar_t*>(climbExisting.c_str()), 0, ZIP_FILENAME), ZR_OK);
    EXPECT_TRUE(zipfix::ReadBytes(dir + L"\\climbed.bin", &bytes));
    std::wstring rooted = dir + L"\\rooted_missing\\x.bin";
    // A full path also gets no folders made. A missing folder gives ZR_NOFILE, while an existing
    // one works.
    EXPECT_EQ(UnzipItem(zip, 3, const_cast<wchar_t*>(rooted.c_str()), 0, ZIP_FILENAME), ZR_NOFILE);
    std::wstring rootedOk = dir + L"\\out\\rooted.bin";
    EXPECT_EQ(UnzipItem(zip, 3, const_cast<wchar_t*>(rootedOk.c_str()), 0, ZIP_FILENAME), ZR_OK);

    // To an open handle: written, left open.
    std::wstring handlePath = dir + L"\\handle.bin";
    HANDLE h = CreateFileW(handlePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    WriteFile(h, "HEAD", 4, nullptr, nullptr);
    // ZIP_HANDLE writes at the handle's current position, after HEAD, and leaves the handle open.
    // That lets TAIL follow the item data.
    EXPECT_EQ(UnzipItem(zip, 2, h, 0, ZIP_HANDLE), ZR_OK);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "TAIL", 4, &written, nullptr));
    CloseHandle(h);
    ASSERT_TRUE(zipfix::ReadBytes(handlePath, &bytes));
    EXPECT_EQ(bytes, "HEAD" + big + "TAIL");

    // Bad arguments.
    EXPECT_EQ(UnzipItem(zip, -1, const_cast<wchar_t*>(L"neg.bin"), 0, ZIP_FILENAME), ZR_ARGS);
    EXPECT_EQ(UnzipItem(zip, -1, &bytes[0], 1, ZIP_MEMORY), ZR_ARGS);
    EXPECT_EQ(UnzipItem(zip, 5, const_cast<wchar_t*>(L"over.bin"), 0, ZIP_FILENAME), ZR_ARGS);
    EXPECT_EQ(UnzipItem(zip, 0, const_cast<wchar_t*>(L"x"), 0, 4), ZR_ARGS);
    EXPECT_EQ(GetFileAttributesW((dir + L"\\neg.bin").c_str()), INVALID_FILE_ATTRIBUTES);
    CloseZip(zip);
}

TEST_F(ZipAccessTest, MemoryExtractionInPieces) {
    std::string big = zipfix::Pattern(40000, 3);
    std::string archive = zipfix::Build({Item("a.bin", big, true), Item("b.bin", big.substr(0, 100))});
    HZIP zip = OpenZip(archive.data(), static_cast<unsigned>(archive.size()), ZIP_MEMORY);
    ASSERT_NE(zip, nullptr);
    // Each case lists the expected number of calls, including the closing ZR_OK. For 7-byte pieces
    // of a 100-byte item there are 15 ZR_MORE calls (14×7 + 2) plus one, 16 in all. A piece at
    // least as large as the item needs one ZR_MORE and the closing call.
    struct Case { int index; unsigned int piece; unsigned int size; size_t calls; } cases[] = {
        {0, 16000, 40000, 4}, {0, 40000, 40000, 2}, {0, 50000, 40000, 2}, {1, 100, 100, 2}, {1, 7, 100, 16},
    };
    for (const Case& c : cases) {
        std::string out;
        std::vector<ZRESULT> results;
        EXPECT_EQ(ReadAll(zip, c.index, c.piece, c.size, &out, &results), ZR_OK);
        EXPECT_EQ(out, big.substr(0, c.size));
        EXPECT_EQ(results.size(), c.calls) << c.piece;
    }
    // Switching items mid-way restarts the other item from its start.
    std::vector<char> buffer(1000);
    // This leaves item 0 part-way through its data.
    EXPECT_EQ(UnzipItem(zip, 0, buffer.data(), 1000, ZIP_MEMORY), ZR_MORE);
    std::string out;
    EXPECT_EQ(ReadAll(zip, 1, 30, 100, &out), ZR_OK);
    EXPECT_EQ(out, big.substr(0, 100));
    // Item 0 is read again from byte 0, which the full-content match proves.
    EXPECT_EQ(ReadAll(zip, 0, 16384, 40000, &out), ZR_OK);
    EXPECT_EQ(out, big);
    CloseZip(zip);
}

TEST_F(ZipAccessTest, SourcesHandlesAndBadArguments) {
    std::string payload = zipfix::Pattern(30000, 11);
    std::string archive = zipfix::Build({Item("p.bin", payload, true)});
    std::wstring dir = zipfix::ScratchDir(L"zip_sources");

    // From a file name.
    std::wstring path = dir + L"\\a.zip";
    ASSERT_TRUE(zipfix::WriteBytes(path, archive));
    // With ZIP_FILENAME the first argument is a path, and the length is unused.
    HZIP zip = OpenZip(path.c_str(), 0, ZIP_FILENAME);
    ASSERT_NE(zip, nullptr);
    std::string out;
    EXPECT_EQ(ReadAll(zip, 0, 4096, 30000, &out), ZR_OK);
    EXPECT_EQ(out, payload);
    EXPECT_EQ(CloseZip(zip), ZR_OK);

    // From a handle positioned after a prefix: positions count from there.
    std::wstring prefixed = dir + L"\\prefixed.bin";
    ASSERT_TRUE(zipfix::WriteBytes(prefixed, std::string(1234, 'P') + archive));
    HANDLE h = CreateFileW(prefixed.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The archive starts 1234 bytes into the file. The handle's position at open counts as offset
    // 0, so the archive's internal offsets still line up.
    SetFilePointer(h, 1234, nullptr, FILE_BEGIN);
    zip = OpenZip(h, 0, ZIP_HANDLE);
    CloseHandle(h);  // the archive keeps its own duplicate
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(ReadAll(zip, 0, 30000, 30000, &out), ZR_OK);
    EXPECT_EQ(out, payload);
    EXPECT_EQ(CloseZip(zip), ZR_OK);

    // A pipe is no disk file.
    HANDLE readEnd, writeEnd;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    // OpenZip returns null, so the reason is only available through LastZipResult.
    EXPECT_EQ(OpenZip(readEnd, 0, ZIP_HANDLE), nullptr);
    EXPECT_EQ(LastZipResult(), ZR_NOT_DISK_FILE);
    CloseHandle(readEnd);
    CloseHandle(writeEnd);

    EXPECT_EQ(OpenZip((dir + L"\\missing.zip").c_str(), 0, ZIP_FILENAME), nullptr);
    EXPECT_EQ(LastZipResult(), ZR_NOFILE);
    // Kind 4 is not a known source kind, and a null memory block is rejected even with a non-zero
    // length.
    EXPECT_EQ(OpenZip(archive.data(), static_cast<unsigned>(archive.size()), 4), nullptr);
    EXPECT_EQ(LastZipResult(), ZR_ARGS);
    EXPECT_EQ(OpenZip(nullptr, 10, ZIP_MEMORY), nullptr);
    EXPECT_EQ(LastZipResult(), ZR_ARGS);
    EXPECT_EQ(CloseZip(nullptr), ZR_ARGS);
    EXPECT_EQ(FindZipItem(nullptr, L"x", true, nullptr, nullptr), ZR_ARGS);
    EXPECT_EQ(UnzipItem(nullptr, 0, &out[0], 1, ZIP_MEMORY), ZR_ARGS);
    // A block whose first field is 2 is passed off as an archive handle. CloseZip rejects it with
    // ZR_ZMODE and records that result.
    struct { DWORD kind; void* archive; } wrongKind = {2, nullptr};
    EXPECT_EQ(CloseZip(reinterpret_cast<HZIP>(&wrongKind)), ZR_ZMODE);
    EXPECT_EQ(LastZipResult(), ZR_ZMODE);
}

TEST_F(ZipAccessTest, DamagedArchivesFailCleanly) {
    std::string payload = zipfix::Pattern(20000, 5);
    std::string archive = zipfix::Build({Item("stored.bin", payload), Item("packed.bin", payload, true)});
    ASSERT_FALSE(archive.empty());

    // Every truncation either fails to open or fails to extract; none crash.
    for (size_t cut = 0; cut < archive.size(); cut += cut < 64 ? 1 : 997) {
        std::string part = archive.substr(0, cut);
        HZIP zip = OpenZip(part.data(), static_cast<unsigned>(part.size()), ZIP_MEMORY);
        if (!zip) {
            EXPECT_NE(LastZipResult(), ZR_OK);
            continue;
        }
        CloseZip(zip);
    }
    // Half of the archive loses the end record and the central directory, so opening must fail.
    std::string truncated = archive.substr(0, archive.size() / 2);
    EXPECT_EQ(OpenZip(truncated.data(), static_cast<unsigned>(truncated.size()), ZIP_MEMORY), nullptr);
    EXPECT_NE(LastZipResult(), ZR_OK);

    // The central directory points past the end of the block.
    std::string farDirectory = archive;
    // rfind locates the end record. Its bytes 16 to 19 hold the little-endian central-directory
    // offset. Setting the low and high bytes moves that offset far past the end of the block.
    size_t eocd = farDirectory.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(eocd, std::string::npos);
    farDirectory[eocd + 16] = '\xF0';
    farDirectory[eocd + 19] = '\x7F';
    EXPECT_EQ(OpenZip(farDirectory.data(), static_cast<unsigned>(farDirectory.size()), ZIP_MEMORY), nullptr);

    // An item whose local header would lie past the end of the block: the
    // seek stays inside the block and the item fails to open.
    std::string farItem = archive;
    // The first central record belongs to stored.bin. Its bytes 42 to 45 are the local-header
    // offset, now 0x70000000. Opening still succeeds, because it reads only the central directory.
    // Item 0 then fails to describe (ZR_CORRUPT) and to extract (ZR_FLATE), while item 1 keeps its
    // correct offset.
    size_t central = farItem.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    farItem[central + 42] = '\x00';
    farItem[central + 43] = '\x00';
    farItem[central + 44] = '\x00';
    farItem[central + 45] = '\x70';
    HZIP farZip = OpenZip(farItem.data(), static_cast<unsigned>(farItem.size()), ZIP_MEMORY);
    ASSERT_NE(farZip, nullptr);
    ZipItemInfoW farInfo;
    EXPECT_EQ(GetZipItem(farZip, 0, &farInfo), ZR_CORRUPT);
    std::string farOut;
    EXPECT_EQ(ReadAll(farZip, 0, 8192, 20000, &farOut), ZR_FLATE);
    EXPECT_EQ(ReadAll(farZip, 1, 8192, 20000, &farOut), ZR_OK);
    EXPECT_EQ(farOut, payload);
    CloseZip(farZip);

    // A changed byte in the stored data: the CRC check fails the extraction.
    std::string badCrc = archive;
    // The stored item comes first, so the first match of the payload's opening bytes is its raw
    // data. Flipping the byte 100 bytes into that data makes the CRC fail. Memory extraction
    // reports ZR_FLATE and file extraction reports ZR_WRITE.
    size_t at = badCrc.find(payload.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    badCrc[at + 100] ^= 0x01;
    HZIP zip = OpenZip(badCrc.data(), static_cast<unsigned>(badCrc.size()), ZIP_MEMORY);
    ASSERT_NE(zip, nullptr);
    std::string out;
    EXPECT_EQ(ReadAll(zip, 0, 8192, 20000, &out), ZR_FLATE);
    std::wstring dir = zipfix::ScratchDir(L"zip_damaged");
    std::wstring target = dir + L"\\crc.bin";
    EXPECT_EQ(UnzipItem(zip, 0, const_cast<wchar_t*>(target.c_str()), 0, ZIP_FILENAME), ZR_WRITE);
    // The undamaged item still extracts.
    EXPECT_EQ(ReadAll(zip, 1, 8192, 20000, &out), ZR_OK);
    EXPECT_EQ(out, payload);
    CloseZip(zip);

    // Damaged deflate data.
    std::string badDeflate = archive;
    // Searching from the stored data skips stored.bin's local header and finds packed.bin's. Its
    // 30-byte fixed header plus the 10-byte name (no local extra is written) mark where the
    // compressed data starts. Bytes 5 to 399 of that data are overwritten with 0xFF.
    size_t local = badDeflate.find(std::string("PK\x03\x04", 4), at);
    ASSERT_NE(local, std::string::npos);
    for (size_t i = local + 30 + 10 + 5; i < local + 30 + 10 + 400; ++i) badDeflate[i] = '\xFF';
    zip = OpenZip(badDeflate.data(), static_cast<unsigned>(badDeflate.size()), ZIP_MEMORY);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(ReadAll(zip, 1, 8192, 20000, &out), ZR_FLATE);
    CloseZip(zip);
}

TEST_F(ZipAccessTest, ZipHoldingAZip) {
    std::string inner = zipfix::Build({Item("skin/Main.xml", "<Window size=\"10,10\"/>", true)});
    std::string outer = zipfix::Build({Item("readme.txt", "x"), Item("Resource.zip", inner, true)});
    HZIP zip = OpenZip(outer.data(), static_cast<unsigned>(outer.size()), ZIP_MEMORY);
    ASSERT_NE(zip, nullptr);
    int index = -1;
    ZipItemInfoW info;
    // The lookup ignores case. Using info.unc_size as both piece and size reads the inner archive
    // in a single data call.
    ASSERT_EQ(FindZipItem(zip, L"resource.zip", true, &index, &info), ZR_OK);
    std::string innerBytes;
    ASSERT_EQ(ReadAll(zip, index, info.unc_size, info.unc_size, &innerBytes), ZR_OK);
    EXPECT_EQ(innerBytes, inner);

    // Also through a file, as the programs do.
    std::wstring dir = zipfix::ScratchDir(L"zip_nested");
    std::wstring target = dir + L"\\Resource.zip";
    // The inner archive is extracted to disk and reopened by name. The backslash query then finds
    // skin/Main.xml inside it.
    ASSERT_EQ(UnzipItem(zip, index, const_cast<wchar_t*>(target.c_str()), 0, ZIP_FILENAME), ZR_OK);
    CloseZip(zip);
    HZIP nested = OpenZip(target.c_str(), 0, ZIP_FILENAME);
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(FindZipItem(nested, L"skin\\main.xml", true, &index, &info), ZR_OK);
    std::string xml;
    ASSERT_EQ(ReadAll(nested, index, 64, info.unc_size, &xml), ZR_OK);
    EXPECT_EQ(xml, "<Window size=\"10,10\"/>");
    CloseZip(nested);
}

TEST(ZipConversionTest, BufferBoundsAreKept) {
    char narrow[8];
    memset(narrow, 'Z', sizeof(narrow));
    // The buffer size includes the terminator, so "abc" needs 4 of the 8 bytes. On failure the
    // output is emptied, leaving its first byte zero.
    EXPECT_TRUE(ZipWideToAnsi(L"abc", narrow, 8));
    EXPECT_STREQ(narrow, "abc");
    EXPECT_FALSE(ZipWideToAnsi(L"abcdefghij", narrow, 8));
    EXPECT_EQ(narrow[0], '\0');
    // Three double-byte characters need 7 bytes with the terminator and fit, but four would need
    // 9.
    EXPECT_FALSE(ZipWideToAnsi(L"\x4e2d\x4e2d\x4e2d\x4e2d", narrow, 8));  // 8 bytes + zero do not fit
    EXPECT_TRUE(ZipWideToAnsi(L"\x4e2d\x4e2d\x4e2d", narrow, 8));
    EXPECT_STREQ(narrow, "\xD6\xD0\xD6\xD0\xD6\xD0");
    wchar_t wide[4];
    // Three wide characters plus the terminator fill all 4 slots. "abcdef" would need 7, so the
    // call fails and the last slot is still zero.
    EXPECT_TRUE(ZipAnsiToWide("\xD6\xD0" "ab", wide, 4));
    EXPECT_STREQ(wide, L"\x4e2d" L"ab");
    EXPECT_FALSE(ZipAnsiToWide("abcdef", wide, 4));
    EXPECT_EQ(wide[3], L'\0');
}
