#pragma once
// The 7z archive checksum (CRC-32) of a buffer, carried on from crc as the
// SDK's CrcUpdate carries it (start from CRC_INIT_VAL, finish with
// CRC_GET_DIGEST) and with the same result. Where the processor multiplies
// without carries (PCLMULQDQ), long buffers fold sixteen bytes at a time,
// several times the speed of the SDK's table loop; elsewhere, and for the
// last few bytes, that loop. The SDK's table must be built first
// (CrcGenerateTable).
#include <cstddef>
#include <cstdint>

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);

// The two ways Crc32Update can go, so that tests run each one whatever the
// processor running them has: a fast path whose fallback never runs is a
// fallback nobody knows still works.
enum class Crc32Method { kTableLoop, kFolding };

// True when the processor can take kFolding.
bool Crc32CanFold();

// Crc32Update by the given way. kFolding only where Crc32CanFold() holds:
// elsewhere its instructions fault.
uint32_t Crc32UpdateBy(Crc32Method method, uint32_t crc, const void* data, size_t size);
