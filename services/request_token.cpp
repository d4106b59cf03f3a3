/*
 * Builds the request token in one stack buffer: the file name's hex digest, then the key, then the
 * salt's digest, and writes the hash of that buffer into out.
 */
#include "request_token.h"
#include "md5.h"
#include <cstring>

const char kRequestTokenSalt[] = "Quillmarz+846-";

bool ComputeRequestToken(const char* fileName, const char* publicKey, const char* salt, char* out,
                         size_t outSize) {
    if (!fileName || !publicKey || !salt || !out || outSize < MD5_CTX::kHexSize) return false;
    size_t keyLength = strlen(publicKey);
    if (keyLength > kMaxPublicKeyLength) return false;

    MD5_CTX md5;
    // 32 + 715 + 32 + 1 = 780 bytes, so the key length check above keeps both digests and the key
    // inside joined.
    char joined[780];  // two hex digests, the key and a zero
    if (!md5.HexDigest(fileName, joined, sizeof joined)) return false;
    memcpy(joined + 32, publicKey, keyLength);
    if (!md5.HexDigest(salt, joined + 32 + keyLength, sizeof joined - 32 - keyLength)) return false;
    return md5.HexDigest(joined, out, outSize);
}
