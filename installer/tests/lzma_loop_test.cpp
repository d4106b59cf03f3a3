// The installer's LZMA loop (lzma_decode_i386.c) against the SDK's portable
// loop, both in this program: the same streams through each, and every call's
// result, status, bytes consumed and bytes written compared. The SDK's
// encoder makes the streams: the literal and position contexts at their ends,
// windows small enough to wrap many times, with and without an end mark; then
// the same streams damaged. Input comes in every chunk size around the SDK's
// input margin (LZMA_REQUIRED_INPUT_MAX), where the SDK hands the loop a
// buffer of its own or decodes a symbol itself, and output in small steps,
// where a match is cut at the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lzma_loops.h"

extern "C" {
#include "LzmaEnc.h"
}

namespace {

void* Allocate(ISzAllocPtr, size_t size) { return std::malloc(size); }
void Release(ISzAllocPtr, void* address) { std::free(address); }
const ISzAlloc kAlloc = {Allocate, Release};

const size_t kUnlimited = size_t(-1);

// What one DecodeToDic call did.
struct Call {
    SRes result;
    ELzmaStatus status;
    SizeT consumed;
    std::string written;
};

// Decodes stream (the 5 property bytes, then the data) through loop, chunk
// input bytes and at most step output bytes per call, the window wrapping
// when full, until an error, the end mark, the end of the input or cap bytes
// written (a stream without an end mark has only its size to end it). Every
// call, in order.
std::vector<Call> Decode(const LzmaLoopCalls& loop, const std::string& stream, size_t chunk, size_t step,
                         size_t cap) {
    std::vector<Call> calls;
    CLzmaDec dec;
    LzmaDec_CONSTRUCT(&dec);
    const Byte* in = reinterpret_cast<const Byte*>(stream.data());
    SRes allocated = loop.allocate(&dec, in, LZMA_PROPS_SIZE, &kAlloc);
    if (allocated != SZ_OK) return {Call{allocated, LZMA_STATUS_NOT_SPECIFIED, 0, {}}};
    loop.init(&dec);
    in += LZMA_PROPS_SIZE;
    size_t left = stream.size() - LZMA_PROPS_SIZE, total = 0;
    for (;;) {
        if (dec.dicPos == dec.dicBufSize) dec.dicPos = 0;
        SizeT from = dec.dicPos;
        SizeT limit = from + std::min({dec.dicBufSize - from, step, cap - total});
        SizeT srcLen = std::min(chunk, left);
        ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
        SRes result = loop.decodeToDic(&dec, limit, in, &srcLen, LZMA_FINISH_ANY, &status);
        calls.push_back(Call{result, status, srcLen, std::string(dec.dic + from, dec.dic + dec.dicPos)});
        in += srcLen;
        left -= srcLen;
        total += dec.dicPos - from;
        bool progress = srcLen != 0 || dec.dicPos != from;
        if (result != SZ_OK || status == LZMA_STATUS_FINISHED_WITH_MARK || total >= cap || !progress) break;
    }
    loop.free(&dec, &kAlloc);
    return calls;
}

std::string Written(const std::vector<Call>& calls) {
    std::string all;
    for (const Call& c : calls) all += c.written;
    return all;
}

// Empty when both decodes did the same, else the first call that differs.
std::string Difference(const std::vector<Call>& ours, const std::vector<Call>& sdk) {
    for (size_t i = 0; i < std::min(ours.size(), sdk.size()); ++i) {
        const Call& a = ours[i];
        const Call& b = sdk[i];
        if (a.result != b.result || a.status != b.status || a.consumed != b.consumed || a.written != b.written) {
            size_t at = 0;
            while (at < a.written.size() && at < b.written.size() && a.written[at] == b.written[at]) ++at;
            return "call " + std::to_string(i) + ": result " + std::to_string(a.result) + " / " +
                   std::to_string(b.result) + ", status " + std::to_string(a.status) + " / " +
                   std::to_string(b.status) + ", consumed " + std::to_string(a.consumed) + " / " +
                   std::to_string(b.consumed) + ", written " + std::to_string(a.written.size()) + " / " +
                   std::to_string(b.written.size()) + " bytes, first different byte " + std::to_string(at);
        }
    }
    if (ours.size() != sdk.size())
        return "calls " + std::to_string(ours.size()) + " / " + std::to_string(sdk.size());
    return "";
}

// About 64 KiB of what a payload holds: text, x86 code, incompressible
// bytes and long runs (the longest matches and repeated distances).
std::string Content() {
    std::string out;
    uint32_t state = 2026;
    auto next = [&] { return state = state * 1103515245u + 12345u, state >> 16; };
    const char* words[] = {"install", "browser", "the ", "folder", "archive", "\r\n", "tirvo", "window "};
    while (out.size() < 64 * 1024) {
        switch (next() % 4) {
        case 0:
            for (int i = 0; i < 200; ++i) out += words[next() % 8];
            break;
        case 1:
            for (int i = 0; i < 150; ++i) {
                out += "\xE8";
                uint32_t target = next() % 5000;
                out.append(reinterpret_cast<const char*>(&target), 4);
                out += "\x8B\xEC\x5D\xC3";
            }
            break;
        case 2:
            for (int i = 0; i < 700; ++i) out += char(next());
            break;
        default:
            out.append(300 + next() % 700, char(next()));
        }
    }
    return out;
}

struct Coder {
    int lc, lp, pb;
    uint32_t window;
    bool endMark;
    const char* what;
};

const Coder kCoders[] = {
    {3, 0, 2, 1 << 16, true, "the usual contexts, an end mark"},
    {0, 4, 0, 1 << 12, false, "no literal context, the widest position, the smallest window"},
    {8, 0, 4, 1 << 20, true, "the widest literal context and position state"},
    {1, 3, 2, 1 << 14, false, "mixed contexts, a window that wraps"},
    {8, 4, 4, 1 << 13, true, "every context bit: the largest table"},
};

std::string Encode(const std::string& data, const Coder& c) {
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.lc = c.lc;
    props.lp = c.lp;
    props.pb = c.pb;
    props.dictSize = c.window;
    props.fb = 273;  // the longest matches too
    props.numThreads = 1;
    std::string out(LZMA_PROPS_SIZE + data.size() + data.size() / 2 + 1024, '\0');
    SizeT size = out.size() - LZMA_PROPS_SIZE, propsSize = LZMA_PROPS_SIZE;
    Byte* dest = reinterpret_cast<Byte*>(&out[0]);
    SRes result = LzmaEncode(dest + LZMA_PROPS_SIZE, &size, reinterpret_cast<const Byte*>(data.data()), data.size(),
                             &props, dest, &propsSize, c.endMark ? 1 : 0, nullptr, &kAlloc, &kAlloc);
    EXPECT_EQ(SZ_OK, result);
    out.resize(LZMA_PROPS_SIZE + size);
    return out;
}

// Every chunk size from one byte to past the margin, then larger ones.
std::vector<size_t> ChunkSizes() {
    std::vector<size_t> sizes;
    for (size_t n = 1; n <= LZMA_REQUIRED_INPUT_MAX + 2; ++n) sizes.push_back(n);
    for (size_t n : {size_t(64), size_t(4096), kUnlimited}) sizes.push_back(n);
    return sizes;
}

void ExpectSame(const std::string& stream, size_t chunk, size_t step, size_t cap, std::vector<Call>* sdkOut = nullptr) {
    std::vector<Call> ours = Decode(LzmaInstallerLoop_Calls, stream, chunk, step, cap);
    std::vector<Call> sdk = Decode(LzmaPortableLoop_Calls, stream, chunk, step, cap);
    EXPECT_EQ("", Difference(ours, sdk)) << "chunks of " << chunk << ", steps of " << step;
    if (sdkOut) *sdkOut = std::move(sdk);
}

TEST(LzmaLoop, SameAsTheSdkLoopAtEveryChunkSize) {
    std::string data = Content();
    for (const Coder& c : kCoders) {
        SCOPED_TRACE(c.what);
        std::string stream = Encode(data, c);
        // Room for one more byte: a stream with a mark must end by it.
        size_t cap = c.endMark ? data.size() + 1 : data.size();
        for (size_t chunk : ChunkSizes()) {
            std::vector<Call> sdk;
            ExpectSame(stream, chunk, kUnlimited, cap, &sdk);
            ASSERT_TRUE(Written(sdk) == data) << "chunks of " << chunk;
            if (c.endMark) {
                EXPECT_EQ(LZMA_STATUS_FINISHED_WITH_MARK, sdk.back().status);
            }
        }
        // Output in small steps: matches cut at the limit and resumed.
        for (size_t chunk : {size_t(19), size_t(20), size_t(21), kUnlimited})
            for (size_t step : {size_t(1), size_t(37), size_t(1000)}) ExpectSame(stream, chunk, step, cap);
    }
}

// Damaged streams decode to the same bytes and fail at the same call with
// the same code, wherever the damage lies.
TEST(LzmaLoop, SameAsTheSdkLoopOnDamagedStreams) {
    std::string data = Content();
    uint32_t seed = 7;
    for (const Coder& c : kCoders) {
        SCOPED_TRACE(c.what);
        std::string stream = Encode(data, c);
        std::vector<std::string> damaged;
        for (int round = 0; round < 6; ++round) {
            std::string d = stream;
            seed = seed * 1103515245u + 12345u;
            size_t at = LZMA_PROPS_SIZE + size_t(seed >> 8) % (d.size() - LZMA_PROPS_SIZE - 16);
            for (size_t k = 0; k < 16; ++k) d[at + k] = char(d[at + k] ^ (0x5A + k));
            damaged.push_back(d);
        }
        damaged.push_back(stream.substr(0, stream.size() / 2));  // cut short
        std::string otherContexts = stream;                      // read with contexts it was not made with
        otherContexts[0] = char((c.pb * 5 + c.lp) * 9 + (8 - c.lc));
        damaged.push_back(otherContexts);
        int errors = 0;
        for (size_t i = 0; i < damaged.size(); ++i) {
            SCOPED_TRACE("damage " + std::to_string(i));
            for (size_t chunk : {size_t(1), size_t(19), size_t(20), size_t(21), size_t(64), kUnlimited}) {
                std::vector<Call> sdk;
                ExpectSame(damaged[i], chunk, kUnlimited, 2 * data.size(), &sdk);
                if (chunk == kUnlimited && sdk.back().result == SZ_ERROR_DATA) ++errors;
            }
        }
        // The damage reaches the loops' own error ending, not only odd bytes.
        EXPECT_GT(errors, 0);
    }
}

}  // namespace
