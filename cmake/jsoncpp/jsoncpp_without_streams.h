#pragma once
// Read ahead of every C++ source that is built with JsonCpp, the library's own
// sources included (cmake/deps.cmake), so that the programs carry no C++
// stream or locale code. One stream object links the runtime's whole locale
// machinery, every facet for char and wchar_t (about 0.8 MB), and the linker
// cannot leave out what nothing calls: the i686 toolchain keeps each
// object's unwind table whole, and with it every function of the object and
// whatever those functions name. So JsonCpp's objects must name no stream
// code at all, used or not.
//
// JsonCpp names its text streams through its own aliases (Json::OStream,
// Json::OStringStream, Json::IStringStream in json/config.h). Their uses are
// pointed here at two small types without a stream or a locale:
// - TextSink, which collects text (the writers, the reader's error messages
//   and its copy of an input stream);
// - NumberToken, the reader's conversion of a number with a fraction or an
//   exponent.
// Every source that sees JsonCpp's headers sees the same types, so the
// library's classes mean one thing in every object. Json::IStream (the
// reader's std::istream entry points) stays as it is: the name clashes with
// the Windows COM interface, and reading an existing stream constructs none.
// A use JsonCpp makes of these types that they do not offer fails to compile;
// it cannot turn into a stream.
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <streambuf>

#include <json/config.h>

namespace jsoncpp_without_streams {

// The text a writer or a message is built into; str() gives it back.
class TextSink {
public:
    TextSink& operator<<(const Json::String& text) { text_ += text; return *this; }
    TextSink& operator<<(const char* text) { text_ += text; return *this; }
    TextSink& operator<<(char c) { text_ += c; return *this; }
    // Everything the buffer still holds (parseFromStream copies an input
    // stream's content this way).
    TextSink& operator<<(std::streambuf* in) {
        if (!in) return *this;
        char chunk[512];
        for (;;) {
            const std::streamsize got = in->sgetn(chunk, sizeof chunk);
            if (got <= 0) break;
            text_.append(chunk, static_cast<size_t>(got));
        }
        return *this;
    }
    Json::String str() const { return text_; }

private:
    Json::String text_;
};

// What the reader asks of an istringstream: `Stream is(token); if (!(is >>
// value))`. The token is a JSON number the reader has already scanned
// (digits, '.', 'e', signs), and the result is the one the stream gives: the
// whole token must convert, and a value beyond the range of a double is an
// error (the stream sets failbit there too). The stream converts in the "C"
// locale; strtod follows the C runtime's locale, so the point is swapped for
// that locale's decimal point, as JsonCpp's writer does the other way round.
class NumberToken {
public:
    explicit NumberToken(const Json::String& token) : text_(token) {
        const std::lconv* locale = std::localeconv();
        const char point = locale && locale->decimal_point && locale->decimal_point[0]
            ? locale->decimal_point[0] : '.';
        if (point != '.') {
            for (char& c : text_) {
                if (c == '.') c = point;
            }
        }
    }

    NumberToken& operator>>(double& value) {
        const char* begin = text_.c_str();
        char* end = nullptr;
        value = std::strtod(begin, &end);
        converted_ = end != begin && *end == '\0' && !std::isinf(value);
        return *this;
    }

    bool operator!() const { return !converted_; }
    explicit operator bool() const { return converted_; }

private:
    Json::String text_;
    bool converted_ = false;
};

} // namespace jsoncpp_without_streams

// json/config.h, which declares the real aliases, has been read above; from
// here on JsonCpp's headers and sources name these.
#define OStream ::jsoncpp_without_streams::TextSink
#define OStringStream ::jsoncpp_without_streams::TextSink
#define IStringStream ::jsoncpp_without_streams::NumberToken
