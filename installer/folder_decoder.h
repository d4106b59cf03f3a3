#pragma once
// Decoding of one solid block of a 7z archive on a worker thread while the
// caller takes its files out in order: the LZMA2 decoding overlaps the x86
// branch filter, the CRC checks and the file writes. Blocks of any other shape
// are left to the 7z reader's own SzArEx_Extract.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

extern "C" {
#include "7z.h"
#include "Lzma2Dec.h"
}

// The C runtime's allocate and free, as the 7z reader takes them.
extern const ISzAlloc kLzmaAllocator;

class FolderDecoder {
public:
    FolderDecoder() = default;
    ~FolderDecoder() { Stop(); }
    FolderDecoder(const FolderDecoder&) = delete;
    FolderDecoder& operator=(const FolderDecoder&) = delete;

    // True for a block of one packed stream decoded by LZMA2 alone or by LZMA2
    // followed by the x86 branch filter.
    static bool Supports(const CSzArEx& db, UInt32 folderIndex);

    // Starts decoding the block (the stream is used by the worker until Stop).
    // SZ_OK, or SZ_ERROR_MEM / SZ_ERROR_FAIL when it cannot start (the block
    // and the LZMA2 dictionary are allocated here).
    SRes Start(const CSzArEx& db, ILookInStreamPtr stream, UInt32 folderIndex);

    // Waits until the block's bytes [offset, offset + size) are final and
    // points data at them. SZ_OK, or the decoding's error.
    SRes Bytes(size_t offset, size_t size, const Byte** data);

    // Ends the worker (asking it to stop first) and frees the block.
    void Stop();

    bool Active() const { return active_; }
    UInt32 FolderIndex() const { return folderIndex_; }

private:
    void Decode();
    SRes Filter(size_t end);  // caller thread: makes [0, end) final

    const CSzArEx* db_ = nullptr;
    ILookInStreamPtr stream_ = nullptr;
    UInt32 folderIndex_ = 0;
    bool active_ = false;
    bool filtered_ = false;  // the x86 branch filter follows LZMA2
    CLzma2Dec lzma_;
    bool lzmaAllocated_ = false;
    UInt64 packOffset_ = 0, packSize_ = 0;

    Byte* out_ = nullptr;
    size_t size_ = 0;

    std::thread worker_;
    std::mutex lock_;
    std::condition_variable changed_;
    size_t decoded_ = 0;   // written by the worker under lock_
    SRes result_ = SZ_OK;  // the worker's error, under lock_
    bool done_ = false;    // the worker ended, under lock_
    bool stop_ = false;    // asked to stop, under lock_

    size_t final_ = 0;        // caller thread: bytes that are final
    UInt32 filterState_ = 0;  // caller thread: the branch filter's state
};
