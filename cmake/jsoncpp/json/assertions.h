#ifndef JSON_ASSERTIONS_H_INCLUDED
// JsonCpp's own guard: whichever of the two comes first is the one used.
#define JSON_ASSERTIONS_H_INCLUDED
// Found ahead of JsonCpp's own json/assertions.h when the library itself is
// compiled (cmake/deps.cmake); nothing else includes it. JsonCpp's version
// pours each failure message through a string stream, and one stream is
// enough to link the whole C++ stream and locale runtime into every program
// that reads JSON. Every message JsonCpp passes here is a string literal, so
// the text is handed over as it stands: the same exception with the same
// text, without a stream. A message built with << would not compile here
// rather than lose its text.
#include <cstdlib>

#include <json/config.h>

#if !JSON_USE_EXCEPTION
#error "JsonCpp is built with exceptions: the programs catch its reader's failures"
#endif

#define JSON_ASSERT(condition)                                                 \
  do {                                                                         \
    if (!(condition)) {                                                        \
      Json::throwLogicError("assert json failed");                             \
    }                                                                          \
  } while (0)

#define JSON_FAIL_MESSAGE(message)                                             \
  do {                                                                         \
    Json::throwLogicError(message);                                            \
    abort();                                                                   \
  } while (0)

#define JSON_ASSERT_MESSAGE(condition, message)                                \
  do {                                                                         \
    if (!(condition)) {                                                        \
      JSON_FAIL_MESSAGE(message);                                              \
    }                                                                          \
  } while (0)

#endif
