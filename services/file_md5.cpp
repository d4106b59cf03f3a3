/*
 * Streams a file through an MD5 context in fixed blocks and turns the digest into hex text, and
 * checks and compares hex digest texts. FileMd5Hex always finalises the context, even after a
 * failed read, so the caller's context can be used again. The hex helpers look at exactly 32
 * characters and test the terminator last.
 */
#include "file_md5.h"

#include <windows.h>
#include <memory>
#include <new>

bool FileMd5Hex(MD5_CTX& context, char* out, size_t outSize, const wchar_t* path) {
    if (!out || outSize < MD5_CTX::kHexSize || !path) return false;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Read in blocks: an installer of any size digests in bounded memory.
    const DWORD kBlock = 64 * 1024;
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kBlock]);
    bool ok = block != nullptr;
    while (ok) {
        DWORD got = 0;
        if (!ReadFile(file, block.get(), kBlock, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        context.Update(block.get(), got);
    }
    CloseHandle(file);
    unsigned char digest[MD5_CTX::kDigestSize];
    context.Final(digest);  // also leaves the context new after a failed read
    if (!ok) return false;
    char hex[MD5_CTX::kHexSize];
    Md5DigestToHex(digest, hex);
    // The hex text is copied only after every read succeeded, so out stays untouched on any
    // failure.
    for (size_t i = 0; i < MD5_CTX::kHexSize; ++i) out[i] = hex[i];
    return true;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool IsMd5Hex(const char* text) {
    if (!text) return false;
    for (size_t i = 0; i < 2 * MD5_CTX::kDigestSize; ++i)
        if (HexValue(text[i]) < 0) return false;  // also stops at a short text's zero
    return text[2 * MD5_CTX::kDigestSize] == '\0';
}

bool SameMd5Hex(const char* a, const char* b) {
    if (!IsMd5Hex(a) || !IsMd5Hex(b)) return false;
    for (size_t i = 0; i < 2 * MD5_CTX::kDigestSize; ++i)
        if (HexValue(a[i]) != HexValue(b[i])) return false;
    return true;
}
