#pragma once
// The bytes of every JSON body the programs send (public-key request,
// statistics record, crash report, update check): compact, object members in
// ascending byte order of their keys, one line feed at the end. Strings keep
// bytes of 0x80 and above raw (ANSI and UTF-8 texts reach the wire unchanged);
// the quote, the backslash and \b \f \n \r \t get two-character escapes and
// every other byte below 0x20 becomes \u with four upper-case hex digits.
#include <string>
#include <json/value.h>

// The whole body, final line feed included.
std::string WriteJsonBody(const Json::Value& root);

// One string value as it appears on the wire, quotes included.
std::string QuoteJsonString(const char* text, size_t length);
