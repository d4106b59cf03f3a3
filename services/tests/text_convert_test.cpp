/*
 * Round-trips text through AnsiToWide, WideToAnsiAlloc, WideToUtf8 and Utf8ToWide, and checks
 * FormatIpv4Address. The tests also show how results are released: AnsiToWide's with delete[], the
 * others' with free. Null or empty input gives an empty string, not null.
 */
#include "text_convert.h"
#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

// The test prefix runs with code page 936, as the product's users do.
TEST(TextConvert, AnsiRoundTripsChineseUnderCodePage936) {
    // The ANSI cases depend on code page 936 being active. Under any other code page these bytes
    // would mean different text.
    ASSERT_EQ(GetACP(), 936u);
    const char gbk[] = "\xe4\xaf\xc0\xc0\xc6\xf7 Tirvo";  // 浏览器 Tirvo in GBK
    wchar_t* wide = AnsiToWide(gbk);
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide, L"\x6d4f\x89c8\x5668 Tirvo");
    char* back = WideToAnsiAlloc(wide);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, gbk);
    delete[] wide;
    free(back);

    // A path containing Chinese characters must survive the trip to the ANSI code page and back
    // unchanged.
    char* ansi = WideToAnsiAlloc(L"C:\\Tirvo浏览器\\conf.json");
    ASSERT_NE(ansi, nullptr);
    wchar_t* again = AnsiToWide(ansi);
    EXPECT_STREQ(again, L"C:\\Tirvo浏览器\\conf.json");
    free(ansi);
    delete[] again;
}

TEST(TextConvert, Utf8RoundTripsEveryScriptOfTheTable) {
    // The surrogate pair checks that a character outside the basic plane comes back whole. The
    // last entry checks zero-length input.
    const wchar_t* texts[] = {L"Tirvo浏览器", L"Браузер Tirvo", L"เบราว์เซอร์Tirvo", L"متصفح Tirvo",
                              L"Tirvo ब्राउज़र", L"Przeglądarka Tirvo", L"\xd83d\xde00 pair", L""};
    for (const wchar_t* text : texts) {
        char* utf8 = WideToUtf8(text);
        ASSERT_NE(utf8, nullptr);
        wchar_t* wide = Utf8ToWide(utf8);
        ASSERT_NE(wide, nullptr);
        EXPECT_STREQ(wide, text);
        free(utf8);
        free(wide);
    }
    char* utf8 = WideToUtf8(L"浏");
    EXPECT_STREQ(utf8, "\xe6\xb5\x8f");
    free(utf8);
}

TEST(TextConvert, NullAndEmptyGiveReleasableEmptyTexts) {
    char* utf8 = WideToUtf8(nullptr);
    ASSERT_NE(utf8, nullptr);
    EXPECT_STREQ(utf8, "");
    free(utf8);
    utf8 = WideToUtf8(L"");
    ASSERT_NE(utf8, nullptr);
    EXPECT_STREQ(utf8, "");
    free(utf8);

    wchar_t* wide = Utf8ToWide(nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide, L"");
    free(wide);
    wchar_t* fromAnsi = AnsiToWide(nullptr);
    ASSERT_NE(fromAnsi, nullptr);
    EXPECT_STREQ(fromAnsi, L"");
    delete[] fromAnsi;
    fromAnsi = AnsiToWide("");
    EXPECT_STREQ(fromAnsi, L"");
    delete[] fromAnsi;
    char* ansi = WideToAnsiAlloc(nullptr);
    ASSERT_NE(ansi, nullptr);
    EXPECT_STREQ(ansi, "");
    free(ansi);
}

TEST(TextConvert, FormatIpv4AddressInNetworkOrder) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    const unsigned char bytes[4] = {192, 168, 0, 10};
    // The bytes are copied straight into sin_addr, which is already in network order, so the
    // dotted text reads them first to last.
    memcpy(&address.sin_addr, bytes, 4);
    EXPECT_EQ(FormatIpv4Address(reinterpret_cast<sockaddr*>(&address)), "192.168.0.10");
    memset(&address.sin_addr, 0xFF, 4);
    EXPECT_EQ(FormatIpv4Address(reinterpret_cast<sockaddr*>(&address)), "255.255.255.255");
    // A null pointer and an address of another family both give an empty string.
    EXPECT_EQ(FormatIpv4Address(nullptr), "");
    sockaddr_storage v6 = {};
    v6.ss_family = AF_INET6;
    EXPECT_EQ(FormatIpv4Address(reinterpret_cast<sockaddr*>(&v6)), "");
}
