#include "crc32.h"

#include <windows.h>
#include <cpuid.h>
#include <emmintrin.h>
#include <wmmintrin.h>

extern "C" {
#include "7zCrc.h"
}

namespace {

#define CLMUL_TARGET __attribute__((target("sse2,pclmul"), force_align_arg_pointer))

// x times the two constants, one in each half, added to next: folds 128
// bits of the running remainder over the next 128 (or the next lane's).
CLMUL_TARGET inline __m128i Fold(__m128i x, __m128i constants, __m128i next) {
    __m128i low = _mm_clmulepi64_si128(x, constants, 0x00);
    __m128i high = _mm_clmulepi64_si128(x, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

CLMUL_TARGET inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The bit-reflected folding of the CRC-32 polynomial (0xEDB88320): four
// lanes of 64 bytes at a time, the lanes folded into one, then 16 bytes at
// a time, and a Barrett reduction to 32 bits. size is a multiple of 16, at
// least 64. force_align_arg_pointer: 32-bit Windows keeps the stack only
// 4-byte aligned, and spilled SSE values need 16.
CLMUL_TARGET uint32_t FoldCrc(uint32_t crc, const uint8_t* p, size_t size) {
    // x^(4*128+32) and x^(4*128-32) mod P, reflected; the same for one lane
    // (128 bits); x^64 mod P; P and its Barrett quotient x^64 / P.
    const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596LL, 0x154442bd4LL);
    const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);
    const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124LL);
    const __m128i poly = _mm_set_epi64x(0x1f7011641LL, 0x1db710641LL);
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);

    __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
    p += 64;
    size -= 64;
    for (; size >= 64; p += 64, size -= 64) {
        x1 = Fold(x1, k1k2, Load(p));
        x2 = Fold(x2, k1k2, Load(p + 16));
        x3 = Fold(x3, k1k2, Load(p + 32));
        x4 = Fold(x4, k1k2, Load(p + 48));
    }
    x1 = Fold(x1, k3k4, x2);
    x1 = Fold(x1, k3k4, x3);
    x1 = Fold(x1, k3k4, x4);
    for (; size >= 16; p += 16, size -= 16) x1 = Fold(x1, k3k4, Load(p));

    // 128 bits to 64, adding the 32 zero bits the reduction needs.
    __m128i t = _mm_clmulepi64_si128(k3k4, x1, 0x01);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
    // 64 bits to 32.
    t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), t);
    // Barrett reduction: the remainder of the last 64 bits.
    t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

}  // namespace

// The processor has PCLMULQDQ and SSE2, and the system saves the SSE
// registers (it reports SSE2 only then).
bool Crc32CanFold() {
    static const bool can = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) && __get_cpuid(1, &a, &b, &c, &d) &&
               (c & bit_PCLMUL) && (d & bit_SSE2);
    }();
    return can;
}

uint32_t Crc32UpdateBy(Crc32Method method, uint32_t crc, const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (method == Crc32Method::kFolding && size >= 64) {
        size_t folded = size & ~size_t(15);
        crc = FoldCrc(crc, p, folded);
        p += folded;
        size -= folded;
    }
    return size ? CrcUpdate(crc, p, size) : crc;
}

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
    return Crc32UpdateBy(Crc32CanFold() ? Crc32Method::kFolding : Crc32Method::kTableLoop, crc, data, size);
}
