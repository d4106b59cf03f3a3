#pragma once
// The MD5 digest of a whole file (the downloaded installer's integrity check).
#include <cstddef>

#include "md5.h"

// Digests the file at path (ANSI code page) with context and writes 32
// lower-case hex characters and a zero into out (outSize bytes). False, out
// untouched, when the file cannot be opened or read whole, or out is
// smaller than MD5_CTX::kHexSize. The context is new again afterwards.
bool FileMd5Hex(MD5_CTX& context, char* out, size_t outSize, const char* path);
