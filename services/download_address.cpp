/*
 * Splits an offered download address into scheme, host, port, path and file name, and checks that
 * the name can be joined straight onto the temporary folder. SplitDownloadUrl walks the UTF-8 text
 * with pointers into it, converts the host, path and name pieces to wide text only after the byte
 * checks pass, and writes out only on full success. GetDownloadTargetPath runs IsPlainFileName
 * again, so an address filled in elsewhere is checked as well.
 */
#include "download_address.h"

#include <windows.h>
#include <cstring>
#include <cwchar>

#include "device_name.h"
#include "file_services.h"

namespace {

// Conversion is strict: invalid UTF-8 fails instead of being replaced, and an empty piece succeeds
// as empty text.
bool Utf8ToWideText(const char* begin, size_t length, std::wstring& out) {
    out.clear();
    if (length == 0) return true;
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, begin, static_cast<int>(length), nullptr, 0);
    if (n <= 0) return false;
    out.assign(static_cast<size_t>(n), L'\0');
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, begin, static_cast<int>(length), &out[0], n) == n;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    return _strnicmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// The port text: 1 to 5 digits, 1-65535.
bool ParsePort(const char* begin, const char* end, int& port) {
    // At most five digits keeps value below 100000, so the int cannot overflow; "0" and "65536"
    // are still refused below.
    if (begin == end || end - begin > 5) return false;
    int value = 0;
    for (const char* p = begin; p < end; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = value;
    return true;
}

}  // namespace

bool IsPlainFileName(const wchar_t* name) {
    if (!name) return false;
    size_t length = std::wcslen(name);
    if (length == 0 || length > kMaxDownloadFileName) return false;
    for (size_t i = 0; i < length; ++i) {
        wchar_t c = name[i];
        if (c < 0x20 || c == 0x7f || std::wcschr(L"\\/:*?\"<>|", c)) return false;
    }
    if (std::wcsstr(name, L"..")) return false;
    // Windows drops trailing dots and blanks: the name would not be the one checked.
    if (name[length - 1] == L'.' || name[length - 1] == L' ') return false;
    return !IsDeviceName(name, length);
}

bool SplitDownloadUrl(const char* url, DownloadAddress& out) {
    if (!url) return false;
    // Blanks, control characters and backslashes anywhere refuse the whole address before it is
    // split, so none can reach the host, path or name.
    for (const char* p = url; *p; ++p)
        if (static_cast<unsigned char>(*p) <= 0x20 || *p == 0x7f || *p == '\\') return false;

    DownloadAddress address;
    const char* rest;
    if (StartsWithNoCase(url, "https://")) {
        address.secure = true;
        address.port = 443;
        rest = url + 8;
    } else if (StartsWithNoCase(url, "http://")) {
        address.port = 80;
        rest = url + 7;
    } else {
        return false;
    }

    const char* hostEnd = rest;
    while (*hostEnd && *hostEnd != '/' && *hostEnd != '?' && *hostEnd != '#') ++hostEnd;
    // The colon is sought only inside the host part, so one in the path is never read as a port:
    // "host:8080/a.exe" gives port 8080.
    const char* colon = static_cast<const char*>(std::memchr(rest, ':', static_cast<size_t>(hostEnd - rest)));
    const char* nameEnd = colon ? colon : hostEnd;
    if (nameEnd == rest) return false;
    for (const char* p = rest; p < nameEnd; ++p)
        if (!IsHostChar(*p)) return false;
    if (colon && !ParsePort(colon + 1, hostEnd, address.port)) return false;
    if (*hostEnd != '/') return false;

    const char* fragment = std::strchr(hostEnd, '#');
    const char* pathEnd = fragment ? fragment : hostEnd + std::strlen(hostEnd);
    const char* query = static_cast<const char*>(std::memchr(hostEnd, '?', static_cast<size_t>(pathEnd - hostEnd)));
    const char* nameLimit = query ? query : pathEnd;
    // lastSlash starts at the path's own "/": for "/dl/a.exe?v=1" the name runs from after the
    // second slash to the "?", giving "a.exe".
    const char* lastSlash = hostEnd;
    for (const char* p = hostEnd; p < nameLimit; ++p)
        if (*p == '/') lastSlash = p;

    if (!Utf8ToWideText(rest, static_cast<size_t>(nameEnd - rest), address.host) ||
        !Utf8ToWideText(hostEnd, static_cast<size_t>(pathEnd - hostEnd), address.path) ||
        !Utf8ToWideText(lastSlash + 1, static_cast<size_t>(nameLimit - lastSlash - 1), address.fileName))
        return false;
    if (!IsPlainFileName(address.fileName.c_str())) return false;
    out = address;
    return true;
}

bool GetDownloadTargetPath(const DownloadAddress& address, PathBuffer& out) {
    if (!IsPlainFileName(address.fileName.c_str())) return false;
    return GetTempFilePath(address.fileName.c_str(), out);
}
