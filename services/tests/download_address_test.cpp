/*
 * Tests SplitDownloadUrl, which parses a UTF-8 http or https address into a DownloadAddress: the
 * secure flag, a wide host, the port, the path with its query, and the file name. It also tests
 * GetDownloadTargetPath, which places that file name directly in the temporary folder. Accepted
 * addresses are checked field by field. Refused ones must return false and leave the address
 * exactly as the caller gave it. The target check is run again on an address filled in by hand, so
 * it does not depend on the parser alone.
 */
#include "download_address.h"

#include <gtest/gtest.h>
#include <string>

#include "e2e.h"

namespace {

// The port defaults to 80 or 443, and the scheme is read without case. A fragment is dropped while
// the query stays in the path. The file name is the last path segment before the query, so the
// "/x" inside the query does not change it. UTF-8 bytes are decoded into one wide character.
TEST(DownloadAddress, UsableAddressesSplitIntoTheirParts) {
    const struct {
        const char* url;
        bool secure;
        const wchar_t* host;
        int port;
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {"http://dl.example.com/a/b/setup.exe", false, L"dl.example.com", 80, L"/a/b/setup.exe", L"setup.exe"},
        {"https://dl.example.com/setup.exe", true, L"dl.example.com", 443, L"/setup.exe", L"setup.exe"},
        {"https://host:8080/a/b/setup.exe", true, L"host", 8080, L"/a/b/setup.exe", L"setup.exe"},
        {"HTTP://127.0.0.1:65535/x.exe", false, L"127.0.0.1", 65535, L"/x.exe", L"x.exe"},
        {"http://h/d/Tirvo_win.exe?v=2&k=/x#part", false, L"h", 80, L"/d/Tirvo_win.exe?v=2&k=/x", L"Tirvo_win.exe"},
        {"http://h/setup.exe#frag", false, L"h", 80, L"/setup.exe", L"setup.exe"},
        {"http://h/\xe4\xb8\xad.exe", false, L"h", 80, L"/\x4e2d.exe", L"\x4e2d.exe"},
    };
    for (const auto& c : cases) {
        DownloadAddress address;
        ASSERT_TRUE(SplitDownloadUrl(c.url, address)) << c.url;
        EXPECT_EQ(address.secure, c.secure) << c.url;
        EXPECT_EQ(address.host, c.host) << c.url;
        EXPECT_EQ(address.port, c.port) << c.url;
        EXPECT_EQ(address.path, c.path) << c.url;
        EXPECT_EQ(address.fileName, c.name) << c.url;
    }
}

TEST(DownloadAddress, AddressesThatCannotBeUsedAreRefused) {
    const struct {
        const char* url;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"ftp://h/setup.exe", "another scheme"},
        {"file:///C:/setup.exe", "a local file"},
        {"//h/setup.exe", "no scheme"},
        {"http:/h/setup.exe", "one slash"},
        {"http:///setup.exe", "no host"},
        {"http://h", "no path"},
        {"http://h?x=/setup.exe", "query without path"},
        {"http://h/", "no file name"},
        {"http://h/dir/", "path ends in a folder"},
        {"http://h:/setup.exe", "empty port"},
        {"http://h:0/setup.exe", "port 0"},
        {"http://h:65536/setup.exe", "port too large"},
        {"http://h:80x/setup.exe", "port not a number"},
        {"http://h:-1/setup.exe", "negative port"},
        {"http://user@h/setup.exe", "user name"},
        {"http://[::1]/setup.exe", "bracketed address"},
        {"http://h /setup.exe", "blank"},
        {"http://h/a\\..\\..\\Windows\\evil.exe", "backslashes climbing out"},
        {"http://h/..", "dot-dot as the name"},
        {"http://h/a/..%5c..%5cevil.exe", "encoded climb"},
        {"http://h/setup.exe:stream", "stream colon"},
        {"http://h/C:evil.exe", "drive colon"},
        {"http://h/nul.exe", "device name"},
        {"http://h/COM1", "device name"},
        {"http://h/setup.exe.", "trailing dot"},
        {"http://h/se*tup.exe", "wildcard"},
        {"http://h/\xff\xfe.exe", "not UTF-8"},
    };
    for (const auto& c : cases) {
        DownloadAddress address;
        // Presetting the host shows that a refused address writes nothing into the output, not
        // even the fields parsed before the fault was found.
        address.host = L"untouched";
        EXPECT_FALSE(SplitDownloadUrl(c.url, address)) << c.url << ": " << c.why;
        EXPECT_EQ(address.host, L"untouched") << c.why;
    }
    std::string longName = "http://h/" + std::string(kMaxDownloadFileName - 4, 'a') + ".exe";
    DownloadAddress address;
    // A null address is refused.
    EXPECT_FALSE(SplitDownloadUrl(nullptr, address));
    EXPECT_TRUE(SplitDownloadUrl(longName.c_str(), address)) << "longest name";
    longName.insert(9, "a");
    EXPECT_FALSE(SplitDownloadUrl(longName.c_str(), address)) << "one character too long";
}

TEST(DownloadAddress, TargetIsTheNameDirectlyInTheTemporaryFolder) {
    DownloadAddress address;
    ASSERT_TRUE(SplitDownloadUrl("https://h:8080/a/b/setup.exe", address));
    PathBuffer target;
    ASSERT_TRUE(GetDownloadTargetPath(address, target));
    EXPECT_EQ(std::wstring(target.c_str()), e2e::TempFolder() + L"\\setup.exe");

    // GetDownloadTargetPath checks the file name again itself. A name holding "..\\" is refused
    // and the target keeps its old text.
    address.fileName = L"..\\evil.exe";  // a caller that filled the address itself
    PathBuffer untouched(L"kept");
    EXPECT_FALSE(GetDownloadTargetPath(address, untouched));
    EXPECT_STREQ(untouched.c_str(), L"kept");
}

}  // namespace
