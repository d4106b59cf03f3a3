#include "file_md5.h"

#include <cstdio>
#include <memory>
#include <new>

bool FileMd5Hex(MD5_CTX& context, char* out, size_t outSize, const char* path) {
    if (!out || outSize < MD5_CTX::kHexSize || !path) return false;
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    // Read in blocks: an installer of any size digests in bounded memory.
    const size_t kBlock = 64 * 1024;
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kBlock]);
    bool ok = block != nullptr;
    while (ok) {
        size_t got = std::fread(block.get(), 1, kBlock, file);
        if (got) context.Update(block.get(), static_cast<unsigned int>(got));
        if (got < kBlock) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    unsigned char digest[MD5_CTX::kDigestSize];
    context.Final(digest);  // also leaves the context new after a failed read
    if (!ok) return false;
    char hex[MD5_CTX::kHexSize];
    Md5DigestToHex(digest, hex);
    for (size_t i = 0; i < MD5_CTX::kHexSize; ++i) out[i] = hex[i];
    return true;
}
