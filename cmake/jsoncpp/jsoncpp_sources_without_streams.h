#pragma once
// Read ahead of JsonCpp's own sources only (cmake/deps.cmake), on top of
// what every user of the library reads (jsoncpp_without_streams.h).

// <iostream>'s guard. Its sources include the header for std::cerr, used
// only when the library is built without exceptions; the header's static
// ios_base::Init would build the standard streams and the classic locale at
// start-up. A use of std::cout or std::cerr now fails to compile.
#define _GLIBCXX_IOSTREAM 1

#include "jsoncpp_without_streams.h"

// Reading an existing stream (Reader::parse on a std::istream, TextSink from
// a buffer) goes through two small members of std::streambuf. The runtime
// keeps its copies beside the stream classes' constructors, which name the
// locale; instantiated here, these two come without them.
template std::streambuf::int_type std::streambuf::sgetc();
template std::streamsize std::streambuf::sgetn(char*, std::streamsize);
