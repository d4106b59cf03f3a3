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
