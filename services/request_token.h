#pragma once
// The token of a statistics request:
// md5hex(md5hex(fileName) + publicKey + md5hex(salt)).
#include <cstddef>

// The fixed salt of the programs.
extern const char kRequestTokenSalt[];

// The longest public key a token is computed for.
constexpr size_t kMaxPublicKeyLength = 715;

// Writes the 32 hex characters and a zero into out (outSize bytes). False,
// out untouched, for a null argument, a key longer than
// kMaxPublicKeyLength or an out smaller than 33 bytes.
bool ComputeRequestToken(const char* fileName, const char* publicKey, const char* salt, char* out,
                         size_t outSize);
