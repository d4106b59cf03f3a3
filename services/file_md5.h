#pragma once
// The MD5 digest of a whole file (the downloaded installer's integrity
// check) and the comparison of digest texts.
#include <cstddef>

#include "md5.h"

// Digests the file at path (wide, so any name works) with context and writes
// 32 lower-case hex characters and a zero into out (outSize bytes). The file
// is opened without write sharing: nobody changes it while it is read. False,
// out untouched, when the file cannot be opened or read whole, or out is
// smaller than MD5_CTX::kHexSize. The context is new again afterwards.
bool FileMd5Hex(MD5_CTX& context, char* out, size_t outSize, const wchar_t* path);

// True for exactly 32 hexadecimal digits, either case.
bool IsMd5Hex(const char* text);

// True when both are MD5 hex texts naming the same digest; the case of the
// letters does not count (services write digests in either case).
bool SameMd5Hex(const char* a, const char* b);
