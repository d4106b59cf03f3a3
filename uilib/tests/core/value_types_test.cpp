// Value types against the standard containers (seeded random operation
// sequences) and the boundaries the library relies on.
#include <gtest/gtest.h>
#include <climits>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui_ptr_array.h"
#include "ui_rect.h"
#include "ui_string.h"
#include "ui_string_map.h"

using namespace SkinUI;

namespace {

// Builds a string of 0 to maxLength characters, both ends included, drawn from a small alphabet of
// ASCII letters, a space and two non-ASCII characters.
std::wstring RandomText(std::mt19937& rng, int maxLength) {
    static const wchar_t alphabet[] = L"abcAB \x4e2d\x6587xyz";
    std::uniform_int_distribution<int> len(0, maxLength);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(wcslen(alphabet)) - 1);
    std::wstring text(static_cast<size_t>(len(rng)), L' ');
    for (auto& ch : text) ch = alphabet[pick(rng)];
    return text;
}

}  // namespace

TEST(UiStringTest, RandomOperationsMatchStdWstring) {
    // Fixed seed, so a failing step number reproduces the same sequence of operations.
    std::mt19937 rng(20261212);
    UiString s;
    std::wstring model;
    for (int step = 0; step < 4000; ++step) {
        std::wstring arg = RandomText(rng, 80);
        int op = static_cast<int>(rng() % 9);
        switch (op) {
        case 0: s = arg.c_str(); model = arg; break;
        case 1: s += arg.c_str(); model += arg; break;
        case 2: s += L'q'; model += L'q'; break;
        case 3: {
            // n runs from -10 to 89, so both negative counts and counts past the end occur; the
            // model clamps them to 0..length.
            int n = static_cast<int>(rng() % 100) - 10;
            UiString left = s.Left(n);
            int len = static_cast<int>(model.size());
            int clamped = std::max(0, std::min(n, len));
            EXPECT_EQ(std::wstring(left.GetData()), model.substr(0, static_cast<size_t>(clamped)));
            break;
        }
        case 4: {
            int len = static_cast<int>(model.size());
            // start may equal the length, and count runs from -20 to 79, where a negative count
            // means the rest of the string.
            int start = len ? static_cast<int>(rng() % (len + 1)) : 0;
            int count = static_cast<int>(rng() % 100) - 20;
            UiString mid = s.Mid(start, count);
            std::wstring expected = count < 0 ? model.substr(static_cast<size_t>(start))
                                              : model.substr(static_cast<size_t>(start), static_cast<size_t>(count));
            EXPECT_EQ(std::wstring(mid.GetData()), expected);
            break;
        }
        case 5: {
            // The needle has 0 to 2 characters, and start may equal the length; an empty needle is
            // expected at start itself, as std::wstring::find gives.
            std::wstring needle = arg.substr(0, rng() % 3);
            int len = static_cast<int>(model.size());
            int start = static_cast<int>(rng() % (len + 1));
            size_t hit = model.find(needle, static_cast<size_t>(start));
            EXPECT_EQ(s.Find(needle.c_str(), start), hit == std::wstring::npos ? -1 : static_cast<int>(hit));
            break;
        }
        case 6: {
            wchar_t ch = arg.empty() ? L'a' : arg[0];
            int len = static_cast<int>(model.size());
            // Unlike the string search, start stays below the length here.
            int start = len ? static_cast<int>(rng() % len) : 0;
            size_t hit = model.find(ch, static_cast<size_t>(start));
            EXPECT_EQ(s.Find(ch, start), hit == std::wstring::npos ? -1 : static_cast<int>(hit));
            break;
        }
        case 7: {
            // The model replaces left to right and resumes after the inserted text, so a
            // replacement is never matched again: "aa" with "a" to "ab" gives "abab" and a count
            // of 2.
            std::wstring from = arg.substr(0, 1 + rng() % 2);
            if (from.empty()) break;
            std::wstring to = RandomText(rng, 4);
            int count = 0;
            size_t pos = model.find(from);
            while (pos != std::wstring::npos) {
                model.replace(pos, from.size(), to);
                ++count;
                pos = model.find(from, pos + to.size());
            }
            EXPECT_EQ(s.Replace(from.c_str(), to.c_str()), count);
            break;
        }
        case 8: {
            // Copying and then assigning back must leave the text unchanged.
            UiString copy(s);
            s = copy;
            EXPECT_EQ(s.Compare(model.c_str()), 0);
            break;
        }
        }
        ASSERT_EQ(s.GetLength(), static_cast<int>(model.size())) << "step " << step;
        ASSERT_EQ(std::wstring(s.GetData()), model) << "step " << step;
        // The inline buffer holds at most 62 characters; longer text must live on the heap, and
        // text that shrinks must come back inline.
        ASSERT_EQ(s.IsInline(), model.size() <= 62) << "step " << step;
    }
}

TEST(UiStringTest, InlineAndHeapBoundaries) {
    std::wstring t62(62, L'x'), t63(63, L'y');
    UiString s(t62.c_str());
    EXPECT_TRUE(s.IsInline());
    // 63 characters is the first length that leaves the inline buffer.
    s = t63.c_str();
    EXPECT_FALSE(s.IsInline());
    EXPECT_EQ(std::wstring(s.GetData()), t63);
    s = L"abcde";
    EXPECT_TRUE(s.IsInline());
    EXPECT_STREQ(s.GetData(), L"abcde");

    UiString grow(t62.c_str());
    grow += L'z';
    EXPECT_FALSE(grow.IsInline());
    EXPECT_EQ(std::wstring(grow.GetData()), t62 + L"z");

    UiString fromNull(nullptr);
    EXPECT_TRUE(fromNull.IsEmpty());
    UiString heap(t63.c_str());
    // Assigning null empties the string and brings it back inline; appending null changes nothing.
    heap = static_cast<const wchar_t*>(nullptr);
    EXPECT_TRUE(heap.IsEmpty());
    EXPECT_TRUE(heap.IsInline());
    heap += static_cast<const wchar_t*>(nullptr);
    EXPECT_TRUE(heap.IsEmpty());
}

TEST(UiStringTest, AssignFromOwnBufferIsSafe) {
    std::wstring t100(100, L'k');
    t100[50] = L'M';
    UiString s(t100.c_str());
    // The source points into the string's own buffer, so assignment must read it before reusing
    // that storage; the append then doubles the 50 characters.
    s = s.GetData() + 50;
    EXPECT_EQ(std::wstring(s.GetData()), t100.substr(50));
    s += s.GetData();
    EXPECT_EQ(std::wstring(s.GetData()), t100.substr(50) + t100.substr(50));
}

TEST(UiStringTest, ReplaceMidLeftFindTable) {
    UiString a(L"aaa");
    // Each of the three a's is replaced once, giving six, with no rescan of the inserted text.
    EXPECT_EQ(a.Replace(L"a", L"aa"), 3);
    EXPECT_STREQ(a.GetData(), L"aaaaaa");
    EXPECT_EQ(a.Replace(L"b", L"c"), 0);
    // An empty search string replaces nothing.
    EXPECT_EQ(a.Replace(L"", L""), 0);

    UiString f(L"abcdef");
    // Each row gives start, count and the expected text; a start past the end yields empty, and an
    // INT_MAX count is clamped to the end.
    struct MidCase { int start, count; const wchar_t* expected; } mids[] = {
        {2, -1, L"cdef"}, {4, 10, L"ef"}, {6, 1, L""}, {0, 0, L""}, {7, 1, L""}, {0, 6, L"abcdef"},
        {2, INT_MAX, L"cdef"}, {6, INT_MAX, L""},  // start + count would wrap
    };
    for (const auto& c : mids)
        EXPECT_STREQ(f.Mid(c.start, c.count).GetData(), c.expected) << c.start << "," << c.count;
    // Left clamps its count to 0..length.
    EXPECT_STREQ(f.Left(-3).GetData(), L"");
    EXPECT_STREQ(f.Left(99).GetData(), L"abcdef");
    EXPECT_STREQ(f.Left(2).GetData(), L"ab");

    UiString empty;
    EXPECT_EQ(empty.Find(L'a', 0), -1);
    // An empty needle matches at its start, even at the end (f.Find(L"", 6) is 6). A character
    // search at or past the end, or from a negative start, returns -1, and the terminator is never
    // found.
    EXPECT_EQ(empty.Find(L"", 0), 0);
    EXPECT_EQ(f.Find(L"", 6), 6);
    EXPECT_EQ(f.Find(L"f", 6), -1);
    EXPECT_EQ(f.Find(L"f", 7), -1);
    EXPECT_EQ(f.Find(L'f', 6), -1);
    EXPECT_EQ(f.Find(L'a', -1), -1);
    EXPECT_EQ(f.Find(L'\0', 0), -1);

    UiString mixed(L"AbC\x00c4");
    mixed.MakeLower();
    // The first three characters lower to "abc"; Compare is expected to be 0 only if the fourth
    // character became the terminator, and otherwise exactly 1 for the longer string.
    EXPECT_EQ(mixed.Compare(L"abc"), mixed.GetData()[3] == 0 ? 0 : 1);
    EXPECT_EQ(std::wstring(mixed.GetData()).substr(0, 3), L"abc");
    EXPECT_TRUE(UiString(L"b") == L"b");
    EXPECT_LT(UiString(L"a").Compare(L"b"), 0);
    // A null operand compares lower than any non-empty string.
    EXPECT_GT(UiString(L"b").Compare(nullptr), 0);
    EXPECT_STREQ((UiString(L"ab") + L"cd").GetData(), L"abcd");
}

TEST(UiStringTest, FormatReadsWideTextAndCutsAt63) {
    UiString s;
    // The result counts characters written: two wide characters, four letters, then "-42" make 9.
    // %s reads wide text here.
    EXPECT_EQ(s.Format(L"%s-%d", L"\x4e2d\x6587wide", 42), 9);
    EXPECT_STREQ(s.GetData(), L"\x4e2d\x6587wide-42");
    // %ls takes wide text and %S narrow text.
    s.Format(L"%ls|%S", L"w", "narrow");
    EXPECT_STREQ(s.GetData(), L"w|narrow");
    std::wstring long100(100, L'L');
    int result = s.Format(L"%s", long100.c_str());
    // Output longer than 63 characters returns a negative count and keeps the first 63.
    EXPECT_LT(result, 0);
    EXPECT_EQ(std::wstring(s.GetData()), std::wstring(63, L'L'));
    std::wstring exact63(63, L'E');
    EXPECT_EQ(s.Format(L"%s", exact63.c_str()), 63);
    EXPECT_EQ(std::wstring(s.GetData()), exact63);
    // The format may be the string's own text.
    s = L"%d";
    // The format is the string's own buffer, so Format must read it before overwriting it.
    s.Format(s.GetData(), 7);
    EXPECT_STREQ(s.GetData(), L"7");
}

TEST(UiPtrArrayTest, RandomOperationsMatchStdVector) {
    std::mt19937 rng(7);
    UiPtrArray a;
    std::vector<void*> model;
    for (int step = 0; step < 5000; ++step) {
        // Fake pointers 1 to 50 that are never dereferenced; the small range makes Find meet
        // repeats.
        void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(rng() % 50 + 1));
        // index runs from -1 to size + 1, so every case also hits both out-of-range sides.
        int index = static_cast<int>(rng() % (model.size() + 3)) - 1;
        switch (rng() % 5) {
        case 0: case 1: ASSERT_TRUE(a.Add(p)); model.push_back(p); break;
        case 2: {
            bool ok = index >= 0 && index <= static_cast<int>(model.size());
            ASSERT_EQ(a.InsertAt(index, p), ok);
            if (ok) model.insert(model.begin() + index, p);
            break;
        }
        case 3: {
            bool ok = index >= 0 && index < static_cast<int>(model.size());
            ASSERT_EQ(a.Remove(index), ok);
            if (ok) model.erase(model.begin() + index);
            break;
        }
        case 4: {
            auto it = std::find(model.begin(), model.end(), p);
            ASSERT_EQ(a.Find(p), it == model.end() ? -1 : static_cast<int>(it - model.begin()));
            ASSERT_EQ(a.GetAt(index), index >= 0 && index < static_cast<int>(model.size()) ? model[index] : nullptr);
            break;
        }
        }
        ASSERT_EQ(a.GetSize(), static_cast<int>(model.size()));
        // Capacity must stay strictly above size after every operation.
        ASSERT_GT(a.GetCapacity(), a.GetSize());
    }
    for (int i = 0; i < a.GetSize(); ++i) EXPECT_EQ(a[i], model[i]);
    UiPtrArray copy(a);
    ASSERT_EQ(copy.GetSize(), a.GetSize());
    for (int i = 0; i < a.GetSize(); ++i) EXPECT_EQ(copy[i], a[i]);
}

TEST(UiPtrArrayTest, GrowthAndBounds) {
    UiPtrArray a(0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.Find(nullptr), -1);
    int dummy[12];
    a.Add(&dummy[0]);
    // The first Add on a zero-capacity array allocates 11 slots, and capacity doubles to 22 once
    // the count reaches 11, keeping one slot spare.
    EXPECT_EQ(a.GetCapacity(), 11);
    for (int i = 1; i < 10; ++i) a.Add(&dummy[i]);
    EXPECT_EQ(a.GetCapacity(), 11);
    a.Add(&dummy[10]);  // count reaches 11
    EXPECT_EQ(a.GetCapacity(), 22);
    EXPECT_EQ(a.GetAt(-1), nullptr);
    EXPECT_EQ(a.GetAt(a.GetSize()), nullptr);
    EXPECT_FALSE(a.InsertAt(-1, &dummy[11]));
    EXPECT_FALSE(a.InsertAt(12, &dummy[11]));
    // Inserting at an index equal to the size appends; one past it is refused.
    EXPECT_TRUE(a.InsertAt(11, &dummy[11]));
    EXPECT_EQ(a.GetAt(11), &dummy[11]);

    UiPtrArray b(5);
    EXPECT_EQ(b.GetCapacity(), 5);
    // Resize raises the count to 4 inside the existing capacity and fills the slots with null.
    EXPECT_TRUE(b.Resize(4));
    EXPECT_EQ(b.GetSize(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b[i], nullptr);
    b.Empty();
    EXPECT_TRUE(b.IsEmpty());
    // Empty frees the storage, so capacity returns to 0.
    EXPECT_EQ(b.GetCapacity(), 0);
}

TEST(UiStringMapTest, RandomOperationsMatchUnorderedMap) {
    std::mt19937 rng(99);
    UiStringMap map(16);
    std::unordered_map<std::wstring, void*> model;
    for (int step = 0; step < 6000; ++step) {
        // Keys of 0 to 3 characters, the empty key included, make collisions and repeats frequent.
        std::wstring key = RandomText(rng, 3);
        // Values are step + 1 and never null, so a null Find result can only mean the key is
        // absent.
        void* value = reinterpret_cast<void*>(static_cast<uintptr_t>(step + 1));
        switch (rng() % 4) {
        case 0: {
            bool fresh = model.find(key) == model.end();
            ASSERT_EQ(map.Insert(key.c_str(), value), fresh);
            if (fresh) model[key] = value;
            break;
        }
        case 1: {
            auto it = model.find(key);
            void* old = it == model.end() ? nullptr : it->second;
            ASSERT_EQ(map.Set(key.c_str(), value), old);
            model[key] = value;
            break;
        }
        case 2: {
            bool present = model.erase(key) > 0;
            ASSERT_EQ(map.Remove(key.c_str()), present);
            break;
        }
        case 3: {
            auto it = model.find(key);
            // The random second argument decides whether a hit moves to the front; either way the
            // value found must match.
            ASSERT_EQ(map.Find(key.c_str(), rng() % 2 == 0), it == model.end() ? nullptr : it->second);
            break;
        }
        }
        ASSERT_EQ(map.GetSize(), static_cast<int>(model.size()));
    }
    // GetAt visits every node exactly once.
    std::unordered_map<std::wstring, int> seen;
    for (int i = 0; i < map.GetSize(); ++i) {
        ASSERT_NE(map.GetAt(i), nullptr);
        ++seen[map.GetAt(i)];
    }
    EXPECT_EQ(map.GetAt(map.GetSize()), nullptr);
    EXPECT_EQ(seen.size(), model.size());
    for (auto& kv : model) EXPECT_EQ(seen[kv.first], 1) << "missing key";
}

TEST(UiStringMapTest, BucketsOrderAndEdgeCases) {
    UiStringMap small(5);
    // A request for 5 buckets gives 16.
    EXPECT_EQ(small.GetBucketCount(), 16);
    EXPECT_EQ(small.Find(L"none"), nullptr);
    EXPECT_EQ(small.GetAt(0), nullptr);
    int v1, v2, v3;
    EXPECT_TRUE(small.Insert(L"Name", &v1));
    // Keys are case-sensitive, so "name" is new beside "Name".
    EXPECT_TRUE(small.Insert(L"name", &v2));
    EXPECT_FALSE(small.Insert(L"Name", &v3));
    EXPECT_EQ(small.Find(L"Name"), &v1);
    EXPECT_EQ(small.Set(L"other", &v3), nullptr);
    EXPECT_EQ(small.Set(L"other", &v1), &v3);

    // The hash walks the key from its last character.
    EXPECT_EQ(UiStringMap::HashKey(L"ab"), static_cast<unsigned>(L'b') * 33u + L'a');

    // Keys sharing one bucket: insertion at the head, move to front on look-up.
    UiStringMap map(16);
    std::vector<std::wstring> same;
    // Scans k0, k1 and so on for the first three keys, k0 included, that land in k0's bucket out
    // of 16.
    unsigned target = UiStringMap::HashKey(L"k0") % 16;
    for (int i = 0; same.size() < 3; ++i) {
        std::wstring key = L"k" + std::to_wstring(i);
        if (UiStringMap::HashKey(key.c_str()) % 16 == target) same.push_back(key);
    }
    for (auto& k : same) map.Insert(k.c_str(), &v1);
    // With head insertion, GetAt walks the bucket newest first: same[2], same[1], same[0].
    EXPECT_EQ(std::wstring(map.GetAt(0)), same[2]);
    EXPECT_EQ(std::wstring(map.GetAt(2)), same[0]);
    // false leaves the order untouched; true moves the found key to the head.
    map.Find(same[0].c_str(), false);
    EXPECT_EQ(std::wstring(map.GetAt(0)), same[2]);
    map.Find(same[0].c_str(), true);
    EXPECT_EQ(std::wstring(map.GetAt(0)), same[0]);
    EXPECT_EQ(std::wstring(map.GetAt(1)), same[2]);
    EXPECT_EQ(std::wstring(map.GetAt(2)), same[1]);
    map.Find(same[1].c_str(), true);
    EXPECT_EQ(std::wstring(map.GetAt(0)), same[1]);
    EXPECT_EQ(std::wstring(map.GetAt(1)), same[0]);
    EXPECT_EQ(std::wstring(map.GetAt(2)), same[2]);
    EXPECT_TRUE(map.Remove(same[0].c_str()));
    EXPECT_EQ(std::wstring(map.GetAt(1)), same[2]);
    EXPECT_EQ(map.Find(same[2].c_str()), &v1);

    // Removing by value takes every key holding it, heads and middles alike.
    EXPECT_TRUE(map.Insert(L"keep", &v2));
    // After same[0] was removed, two keys still held &v1; "keep" holds &v2 and survives.
    EXPECT_EQ(map.RemoveValue(&v1), 2);
    EXPECT_EQ(map.GetSize(), 1);
    EXPECT_EQ(map.Find(same[1].c_str()), nullptr);
    EXPECT_EQ(map.Find(L"keep"), &v2);
    EXPECT_EQ(map.RemoveValue(&v3), 0);

    // With no buckets, Insert fails and Set stores nothing yet returns the value it was given.
    map.Resize(0);
    EXPECT_FALSE(map.Insert(L"x", &v1));
    EXPECT_EQ(map.Set(L"x", &v2), &v2);
    EXPECT_EQ(map.GetSize(), 0);
    map.Resize(16);
    EXPECT_TRUE(map.Insert(L"x", &v1));
    map.RemoveAll();
    EXPECT_EQ(map.GetSize(), 0);
    // RemoveAll drops the entries but keeps the buckets.
    EXPECT_EQ(map.GetBucketCount(), 16);
}

TEST(UiRectTest, Operations) {
    UiRect r(10, 20, 50, 80);
    EXPECT_EQ(r.GetWidth(), 40);
    EXPECT_EQ(r.GetHeight(), 60);
    UiRect u = r;
    u.Union(UiRect());  // an empty rectangle is not special
    // Union takes the empty rectangle at 0,0,0,0 as a real one, so the result stretches to the
    // origin.
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.top, 0);
    EXPECT_EQ(u.right, 50);
    EXPECT_EQ(u.bottom, 80);
    r.MoveToOrigin();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 60);
    // Shrink moves each edge inward: left 0+5, top 0+10, right 40-5, bottom 60-10.
    r.Shrink(5, 10);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 35);
    EXPECT_EQ(r.bottom, 50);
    RECT plain = {1, 2, 3, 4};
    UiRect fromPlain(plain);
    EXPECT_EQ(fromPlain.bottom, 4);
    static_assert(sizeof(UiRect) == sizeof(RECT), "UiRect is passed as a RECT");
    UiPoint p;
    EXPECT_EQ(p.x, 0);
    UiSize size(3, 4);
    EXPECT_EQ(size.cy, 4);
}
