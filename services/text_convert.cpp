/*
 * Converts text between the ANSI code page, UTF-8 and UTF-16 with the Windows conversion calls,
 * each in two passes: one measures, one writes into a buffer one unit larger for the terminator.
 * The ANSI pair passes an explicit length, so its count leaves out the terminator; the UTF-8 pair
 * passes -1, so its count includes it.
 */
#include "text_convert.h"
#include <winsock2.h>
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

// A null input converts like an empty text, so every caller gets a text it
// can release the usual way; only an exhausted heap gives null.

wchar_t* AnsiToWide(const char* text) {
    // A null text counts as length 0.
    int length = text ? static_cast<int>(strlen(text)) : 0;
    // A zero length skips both calls, so needed stays 0 and the result is a one-unit empty text.
    int needed = length ? MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0) : 0;
    wchar_t* out = new (std::nothrow) wchar_t[needed + 1];
    if (!out) return nullptr;
    int written = needed ? MultiByteToWideChar(CP_ACP, 0, text, length, out, needed) : 0;
    // A failed write gives 0 and an empty text, never an unterminated one.
    out[written > 0 ? written : 0] = L'\0';
    return out;
}

char* WideToAnsiAlloc(const wchar_t* text) {
    int length = text ? static_cast<int>(wcslen(text)) : 0;
    int needed = length ? WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr) : 0;
    // Released with free(), unlike AnsiToWide's delete[] result.
    char* out = static_cast<char*>(malloc(needed + 1));
    if (!out) return nullptr;
    int written = needed ? WideCharToMultiByte(CP_ACP, 0, text, length, out, needed, nullptr, nullptr) : 0;
    out[written > 0 ? written : 0] = '\0';
    return out;
}

wchar_t* Utf8ToWide(const char* text) {
    // With -1 the count includes the terminator: "ab" gives 3. A failed measure gives 0 and an
    // empty result.
    int needed = text ? MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0) : 0;
    if (needed < 0) needed = 0;
    // calloc zeroes the buffer, so a failed second conversion still leaves an empty text.
    wchar_t* out = static_cast<wchar_t*>(calloc(needed + 1, sizeof(wchar_t)));
    if (!out) return nullptr;
    if (needed) MultiByteToWideChar(CP_UTF8, 0, text, -1, out, needed);
    out[needed] = L'\0';
    return out;
}

char* WideToUtf8(const wchar_t* text) {
    int needed = text ? WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr) : 0;
    if (needed < 0) needed = 0;
    char* out = static_cast<char*>(calloc(needed + 1, 1));
    if (!out) return nullptr;
    if (needed) WideCharToMultiByte(CP_UTF8, 0, text, -1, out, needed, nullptr, nullptr);
    out[needed] = '\0';
    return out;
}

std::string FormatIpv4Address(const struct sockaddr* address) {
    if (!address || address->sa_family != AF_INET) return std::string();
    const unsigned char* b =
        reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
    char text[16];
    snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return text;
}
