#pragma once
// The MD5 message digest (RFC 1321) with a lower-case hex text form.
#include <cstddef>
#include <cstdint>

class MD5_CTX {
public:
    static constexpr size_t kDigestSize = 16;
    static constexpr size_t kHexSize = 33;  // 32 hex characters and a zero

    MD5_CTX();
    virtual ~MD5_CTX();

    void Update(const unsigned char* input, unsigned int length);
    // Writes the digest, then makes the context new again, so one context
    // digests several texts in a row.
    void Final(unsigned char digest[kDigestSize]);
    // The hex digest of a zero-terminated text's bytes into out, which
    // holds outSize bytes. False (out untouched) when out is smaller than
    // kHexSize or text is null.
    bool HexDigest(const char* text, char* out, size_t outSize);

private:
    void Reset();
    void Transform(const unsigned char block[64]);
    static void Decode(const unsigned char* input, uint32_t output[16]);

    uint32_t state_[4];
    uint32_t count_[2];
    unsigned char buffer_[64];
    unsigned char padding_[64];
};

// Renders a digest as 32 lower-case hex characters and a zero.
void Md5DigestToHex(const unsigned char digest[MD5_CTX::kDigestSize], char out[MD5_CTX::kHexSize]);
