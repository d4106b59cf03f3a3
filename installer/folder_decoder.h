#pragma once
// Streaming decoding of one block (folder) of a 7z archive through a fixed
// window: the decoder's dictionary and a small staging buffer, whatever the
// block's size. The caller pulls the block's bytes in order and writes them
// out as they come; nothing holds a whole block. Each decoder reads the
// archive through its own file handle, so several decode side by side.
//
// Block shapes decoded: one packed stream through copy, LZMA or LZMA2,
// optionally followed by the x86 branch filter (BCJ). Anything else is
// refused before a byte is decoded.
#include <windows.h>

#include <cstddef>

extern "C" {
#include "7z.h"
#include "Lzma2Dec.h"
#include "LzmaDec.h"
}

// The C runtime's allocate and free, as the 7z reader takes them.
extern const ISzAlloc kLzmaAllocator;

class FolderDecoder {
public:
    FolderDecoder() = default;
    ~FolderDecoder() { Close(); }
    FolderDecoder(const FolderDecoder&) = delete;
    FolderDecoder& operator=(const FolderDecoder&) = delete;

    // True for the block shapes above.
    static bool Supports(const CSzArEx& db, UInt32 folderIndex);

    // The window a supported block needs: its dictionary, never more than
    // the block's unpacked size.
    static size_t WindowNeeded(const CSzArEx& db, UInt32 folderIndex);

    // All a decoder with a window of that size holds: the window and the
    // buffers.
    static size_t MemoryFor(size_t window);

    // Allocates the window and the buffers once and touches every page, so a
    // decoder holds the same memory from its first block to its last. False
    // when the memory is not there.
    bool Reserve(size_t window);

    // Opens the archive anew and gets ready to decode the block, in the
    // reserved window when it is large enough (else in one of its own).
    // SZ_OK, SZ_ERROR_UNSUPPORTED for another shape, SZ_ERROR_MEM, or
    // SZ_ERROR_READ when the archive cannot be opened or read at the block.
    SRes Start(const CSzArEx& db, const wchar_t* archivePath, UInt32 folderIndex);

    // The next final bytes of the block, in order: data stays valid until the
    // next call. A size of 0 means the block's bytes are all given. SZ_OK, or
    // the decoding's error (SZ_ERROR_DATA, SZ_ERROR_READ, SZ_ERROR_INPUT_EOF).
    SRes Next(const Byte** data, size_t* size);

    // After the last bytes were taken: SZ_OK when the packed stream ended
    // exactly with the block and the block's own checksum, where the archive
    // keeps one, matches; else SZ_ERROR_DATA or SZ_ERROR_CRC.
    SRes Finish();

    // Ends the block: closes the archive, keeps the window for the next one.
    void End();

    // Ends the block and frees the window and the buffers.
    void Close();

private:
    enum class Method { kCopy, kLzma, kLzma2 };

    SRes Refill();
    SRes Produce(size_t most, const Byte** data, size_t* size);
    SRes Filtered(const Byte** data, size_t* size);
    CLzmaDec& Lzma() { return method_ == Method::kLzma2 ? lzma2_.decoder : lzma_; }

    Method method_ = Method::kCopy;
    bool filtered_ = false;  // the x86 branch filter follows the coder
    bool started_ = false;
    bool probsAllocated_ = false;
    bool endMark_ = false;  // the coder met its end mark
    CLzma2Dec lzma2_;
    CLzmaDec lzma_;

    HANDLE file_ = INVALID_HANDLE_VALUE;
    UInt64 packLeft_ = 0;  // packed bytes not yet read from the file
    Byte* in_ = nullptr;
    size_t inPos_ = 0, inLen_ = 0;

    Byte* dic_ = nullptr;
    size_t dicCapacity_ = 0;  // the window allocated
    size_t dicSize_ = 0;      // the part of it this block uses
    UInt64 coderLeft_ = 0;  // the coder's bytes still to come

    Byte* stage_ = nullptr;  // the filter's staging buffer
    size_t stageLen_ = 0, stageGiven_ = 0;
    UInt32 filterPc_ = 0, filterState_ = 0;

    UInt32 crc_ = 0;
    bool hasCrc_ = false;
    UInt32 expectedCrc_ = 0;
};
