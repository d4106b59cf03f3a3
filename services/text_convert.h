#pragma once
// Conversions between the ANSI code page, UTF-8 and wide (UTF-16) text.
// Ownership: AnsiToWide's result is released with delete[]; the results of
// WideToAnsiAlloc, Utf8ToWide and WideToUtf8 with free().
#include <string>

struct sockaddr;

wchar_t* AnsiToWide(const char* text);
char* WideToAnsiAlloc(const wchar_t* text);
wchar_t* Utf8ToWide(const char* text);
char* WideToUtf8(const wchar_t* text);
// "a.b.c.d" of an IPv4 socket address; empty for a missing address.
std::string FormatIpv4Address(const struct sockaddr* address);
