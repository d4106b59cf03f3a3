/*
 * Computes MD5 digests. Update collects input into 64-byte blocks and runs Transform on each full
 * one, which folds it into the four-word state_. Meanwhile count_ keeps the message length in bits
 * as one 64-bit value split over two words, low word first. Final appends the padding and the
 * little-endian bit length, writes state_ out as 16 bytes, and calls Reset so the same context can
 * start a new message. HexDigest chains Update, Final and Md5DigestToHex for a zero-terminated
 * text.
 */
#include "md5.h"
#include <cstring>

MD5_CTX::MD5_CTX() { Reset(); }
MD5_CTX::~MD5_CTX() {}

// Sets the standard starting state and a zero length, and rebuilds the padding block as one 0x80
// byte followed by zeros.
void MD5_CTX::Reset() {
    state_[0] = 0x67452301;
    state_[1] = 0xEFCDAB89;
    state_[2] = 0x98BADCFE;
    state_[3] = 0x10325476;
    count_[0] = count_[1] = 0;
    memset(buffer_, 0, sizeof buffer_);
    memset(padding_, 0, sizeof padding_);
    padding_[0] = 0x80;
}

static inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
static inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
static inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
static inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }
static inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

#define STEP(f, a, b, c, d, x, s, ac) \
    (a) += f((b), (c), (d)) + (x) + (uint32_t)(ac); \
    (a) = RotateLeft((a), (s)) + (b);

// Reads the 64-byte block as sixteen little-endian words; bytes 01 02 03 04 give word 0x04030201.
void MD5_CTX::Decode(const unsigned char* input, uint32_t output[16]) {
    for (int i = 0; i < 16; ++i) {
        output[i] = (uint32_t)input[4 * i] | ((uint32_t)input[4 * i + 1] << 8) |
                    ((uint32_t)input[4 * i + 2] << 16) | ((uint32_t)input[4 * i + 3] << 24);
    }
}

// The reverse of Decode: each word is written as four bytes, lowest first.
static void Encode(const uint32_t* input, unsigned char* output, size_t words) {
    for (size_t i = 0; i < words; ++i) {
        output[4 * i] = (unsigned char)(input[i] & 0xff);
        output[4 * i + 1] = (unsigned char)((input[i] >> 8) & 0xff);
        output[4 * i + 2] = (unsigned char)((input[i] >> 16) & 0xff);
        output[4 * i + 3] = (unsigned char)((input[i] >> 24) & 0xff);
    }
}

// Runs four rounds of sixteen steps, one each with F, G, H and I. In each step the roles of a, b,
// c and d rotate one place. The block's result is then added to state_ rather than replacing it.
void MD5_CTX::Transform(const unsigned char block[64]) {
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], x[16];
    Decode(block, x);

    STEP(F, a, b, c, d, x[0], 7, 0xd76aa478) STEP(F, d, a, b, c, x[1], 12, 0xe8c7b756)
    STEP(F, c, d, a, b, x[2], 17, 0x242070db) STEP(F, b, c, d, a, x[3], 22, 0xc1bdceee)
    STEP(F, a, b, c, d, x[4], 7, 0xf57c0faf) STEP(F, d, a, b, c, x[5], 12, 0x4787c62a)
    STEP(F, c, d, a, b, x[6], 17, 0xa8304613) STEP(F, b, c, d, a, x[7], 22, 0xfd469501)
    STEP(F, a, b, c, d, x[8], 7, 0x698098d8) STEP(F, d, a, b, c, x[9], 12, 0x8b44f7af)
    STEP(F, c, d, a, b, x[10], 17, 0xffff5bb1) STEP(F, b, c, d, a, x[11], 22, 0x895cd7be)
    STEP(F, a, b, c, d, x[12], 7, 0x6b901122) STEP(F, d, a, b, c, x[13], 12, 0xfd987193)
    STEP(F, c, d, a, b, x[14], 17, 0xa679438e) STEP(F, b, c, d, a, x[15], 22, 0x49b40821)

    STEP(G, a, b, c, d, x[1], 5, 0xf61e2562) STEP(G, d, a, b, c, x[6], 9, 0xc040b340)
    STEP(G, c, d, a, b, x[11], 14, 0x265e5a51) STEP(G, b, c, d, a, x[0], 20, 0xe9b6c7aa)
    STEP(G, a, b, c, d, x[5], 5, 0xd62f105d) STEP(G, d, a, b, c, x[10], 9, 0x02441453)
    STEP(G, c, d, a, b, x[15], 14, 0xd8a1e681) STEP(G, b, c, d, a, x[4], 20, 0xe7d3fbc8)
    STEP(G, a, b, c, d, x[9], 5, 0x21e1cde6) STEP(G, d, a, b, c, x[14], 9, 0xc33707d6)
    STEP(G, c, d, a, b, x[3], 14, 0xf4d50d87) STEP(G, b, c, d, a, x[8], 20, 0x455a14ed)
    STEP(G, a, b, c, d, x[13], 5, 0xa9e3e905) STEP(G, d, a, b, c, x[2], 9, 0xfcefa3f8)
    STEP(G, c, d, a, b, x[7], 14, 0x676f02d9) STEP(G, b, c, d, a, x[12], 20, 0x8d2a4c8a)

    STEP(H, a, b, c, d, x[5], 4, 0xfffa3942) STEP(H, d, a, b, c, x[8], 11, 0x8771f681)
    STEP(H, c, d, a, b, x[11], 16, 0x6d9d6122) STEP(H, b, c, d, a, x[14], 23, 0xfde5380c)
    STEP(H, a, b, c, d, x[1], 4, 0xa4beea44) STEP(H, d, a, b, c, x[4], 11, 0x4bdecfa9)
    STEP(H, c, d, a, b, x[7], 16, 0xf6bb4b60) STEP(H, b, c, d, a, x[10], 23, 0xbebfbc70)
    STEP(H, a, b, c, d, x[13], 4, 0x289b7ec6) STEP(H, d, a, b, c, x[0], 11, 0xeaa127fa)
    STEP(H, c, d, a, b, x[3], 16, 0xd4ef3085) STEP(H, b, c, d, a, x[6], 23, 0x04881d05)
    STEP(H, a, b, c, d, x[9], 4, 0xd9d4d039) STEP(H, d, a, b, c, x[12], 11, 0xe6db99e5)
    STEP(H, c, d, a, b, x[15], 16, 0x1fa27cf8) STEP(H, b, c, d, a, x[2], 23, 0xc4ac5665)

    STEP(I, a, b, c, d, x[0], 6, 0xf4292244) STEP(I, d, a, b, c, x[7], 10, 0x432aff97)
    STEP(I, c, d, a, b, x[14], 15, 0xab9423a7) STEP(I, b, c, d, a, x[5], 21, 0xfc93a039)
    STEP(I, a, b, c, d, x[12], 6, 0x655b59c3) STEP(I, d, a, b, c, x[3], 10, 0x8f0ccc92)
    STEP(I, c, d, a, b, x[10], 15, 0xffeff47d) STEP(I, b, c, d, a, x[1], 21, 0x85845dd1)
    STEP(I, a, b, c, d, x[8], 6, 0x6fa87e4f) STEP(I, d, a, b, c, x[15], 10, 0xfe2ce6e0)
    STEP(I, c, d, a, b, x[6], 15, 0xa3014314) STEP(I, b, c, d, a, x[13], 21, 0x4e0811a1)
    STEP(I, a, b, c, d, x[4], 6, 0xf7537e82) STEP(I, d, a, b, c, x[11], 10, 0xbd3af235)
    STEP(I, c, d, a, b, x[2], 15, 0x2ad7d2bb) STEP(I, b, c, d, a, x[9], 21, 0xeb86d391)

    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    // Clears the decoded words of the block from the stack once they are no longer needed.
    memset(x, 0, sizeof x);
}

void MD5_CTX::Update(const unsigned char* input, unsigned int length) {
    if (!input || !length) return;
    // The number of bytes already waiting in buffer_, that is, the byte count modulo 64.
    unsigned int index = (count_[0] >> 3) & 0x3F;
    uint32_t bits = (uint32_t)length << 3;
    // A wrap of the low word of the bit count carries into the high word, and length >> 29 adds
    // the bits that the << 3 shifted out of 32 bits.
    if ((count_[0] += bits) < bits) ++count_[1];
    count_[1] += (uint32_t)length >> 29;

    unsigned int partLength = 64 - index;
    unsigned int i = 0;
    // For example, with 10 bytes buffered and length 100: 54 bytes fill the block and it is
    // transformed. At i = 54, 54 + 63 is not below 100, so no whole block follows, and the last 46
    // bytes wait in buffer_ from index 0.
    if (length >= partLength) {
        memcpy(&buffer_[index], input, partLength);
        Transform(buffer_);
        for (i = partLength; i + 63 < length; i += 64) Transform(&input[i]);
        index = 0;
    }
    memcpy(&buffer_[index], &input[i], length - i);
}

void MD5_CTX::Final(unsigned char digest[kDigestSize]) {
    unsigned char bits[8];
    // The bit length is taken before padding, because the Update calls below add to count_.
    Encode(count_, bits, 2);
    unsigned int index = (count_[0] >> 3) & 0x3F;
    // The padding brings the length to 56 modulo 64, leaving room for the 8 length bytes. At index
    // 3 that is 53 bytes, one block in all; at index 60 it is 60 bytes, and with the length bytes
    // that makes 128, two blocks.
    unsigned int padLength = index < 56 ? 56 - index : 120 - index;
    // The pad block is copied out first: Update may not read the member it
    // is filling.
    unsigned char pad[64];
    memcpy(pad, padding_, sizeof pad);
    Update(pad, padLength);
    Update(bits, 8);
    Encode(state_, digest, 4);
    // The digest is already out, so the reset lets the context be reused.
    Reset();
}

void Md5DigestToHex(const unsigned char digest[MD5_CTX::kDigestSize], char out[MD5_CTX::kHexSize]) {
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < MD5_CTX::kDigestSize; ++i) {
        // Writes the high half of each byte first, so byte 0xA5 becomes "a5".
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
    out[2 * MD5_CTX::kDigestSize] = '\0';
}

bool MD5_CTX::HexDigest(const char* text, char* out, size_t outSize) {
    if (!text || !out || outSize < kHexSize) return false;
    unsigned char digest[kDigestSize];
    // Any bytes fed through Update and not yet finished are digested together with text, because
    // this continues the context's current message.
    Update(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned int>(strlen(text)));
    Final(digest);
    Md5DigestToHex(digest, out);
    return true;
}
