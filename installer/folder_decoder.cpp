#include "folder_decoder.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include "7zCrc.h"
#include "Bra.h"
}

namespace {

void* AllocBlock(ISzAllocPtr, size_t size) { return size ? std::malloc(size) : nullptr; }
void FreeBlock(ISzAllocPtr, void* address) { std::free(address); }

}  // namespace

const ISzAlloc kLzmaAllocator = {AllocBlock, FreeBlock};

namespace {

const UInt64 kMethodLzma2 = 0x21;
const UInt64 kMethodBcjX86 = 0x3030103;
// The worker publishes its progress every this many bytes.
const size_t kDecodeStep = size_t(1) << 20;
const size_t kLookAhead = size_t(1) << 18;

bool ReadFolder(const CSzArEx& db, UInt32 folderIndex, CSzFolder& folder, const Byte*& props) {
    const CSzAr& ar = db.db;
    if (folderIndex >= ar.NumFolders) return false;
    props = ar.CodersData + ar.FoCodersOffsets[folderIndex];
    CSzData sd;
    sd.Data = props;
    sd.Size = ar.FoCodersOffsets[folderIndex + 1] - ar.FoCodersOffsets[folderIndex];
    return SzGetNextFolderItem(&folder, &sd) == SZ_OK && sd.Size == 0;
}

}  // namespace

bool FolderDecoder::Supports(const CSzArEx& db, UInt32 folderIndex) {
    CSzFolder folder;
    const Byte* props = nullptr;
    if (!ReadFolder(db, folderIndex, folder, props)) return false;
    if (folder.NumPackStreams != 1 || folder.PackStreams[0] != 0) return false;
    const CSzCoderInfo& main = folder.Coders[0];
    if (main.MethodID != kMethodLzma2 || main.NumStreams != 1 || main.PropsSize != 1) return false;
    if (folder.UnpackStream != db.db.FoToMainUnpackSizeIndex[folderIndex]) return false;
    UInt64 size = SzAr_GetFolderUnpackSize(&db.db, folderIndex);
    if (size != UInt64(size_t(size))) return false;
    if (folder.NumCoders == 1) return folder.NumBonds == 0;
    if (folder.NumCoders != 2) return false;
    const CSzCoderInfo& filter = folder.Coders[1];
    // The LZMA2 coder's output feeds the filter, whose output is the block.
    return filter.MethodID == kMethodBcjX86 && filter.NumStreams == 1 && filter.PropsSize == 0 &&
           folder.NumBonds == 1 && folder.Bonds[0].InIndex == 1 && folder.Bonds[0].OutIndex == 0 &&
           db.db.CoderUnpackSizes[db.db.FoToCoderUnpackSizes[folderIndex]] == size;
}

SRes FolderDecoder::Start(const CSzArEx& db, ILookInStreamPtr stream, UInt32 folderIndex) {
    Stop();
    CSzFolder folder;
    const Byte* props = nullptr;
    if (!Supports(db, folderIndex) || !ReadFolder(db, folderIndex, folder, props)) return SZ_ERROR_FAIL;
    db_ = &db;
    stream_ = stream;
    folderIndex_ = folderIndex;
    filtered_ = folder.NumCoders == 2;
    Lzma2Dec_CONSTRUCT(&lzma_);
    if (Lzma2Dec_Allocate(&lzma_, props[folder.Coders[0].PropsOffset], &kLzmaAllocator) != SZ_OK) return SZ_ERROR_MEM;
    lzmaAllocated_ = true;
    UInt32 packIndex = db.db.FoStartPackStreamIndex[folderIndex];
    packOffset_ = db.db.PackPositions[packIndex];
    packSize_ = db.db.PackPositions[packIndex + 1] - packOffset_;
    size_ = size_t(SzAr_GetFolderUnpackSize(&db.db, folderIndex));
    out_ = size_ ? static_cast<Byte*>(std::malloc(size_)) : nullptr;
    if (size_ && !out_) {
        Stop();
        return SZ_ERROR_MEM;
    }
    decoded_ = 0;
    final_ = 0;
    filterState_ = Z7_BRANCH_CONV_ST_X86_STATE_INIT_VAL;
    result_ = SZ_OK;
    done_ = false;
    stop_ = false;
    worker_ = std::thread(&FolderDecoder::Decode, this);
    active_ = true;
    return SZ_OK;
}

void FolderDecoder::Stop() {
    if (worker_.joinable()) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            stop_ = true;
        }
        worker_.join();
    }
    std::free(out_);
    out_ = nullptr;
    size_ = 0;
    if (lzmaAllocated_) Lzma2Dec_Free(&lzma_, &kLzmaAllocator);
    lzmaAllocated_ = false;
    active_ = false;
}

// The worker: LZMA2 from the packed stream into the block, in steps.
void FolderDecoder::Decode() {
    CLzma2Dec& state = lzma_;
    Lzma2Dec_Init(&state);
    SRes res = LookInStream_SeekTo(stream_, db_->dataPos + packOffset_);
    UInt64 inLeft = packSize_;
    size_t pos = 0;
    bool finished = false;
    while (res == SZ_OK && !finished) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (stop_) break;
        }
        const void* in = nullptr;
        size_t lookahead = kLookAhead;
        if (lookahead > inLeft) lookahead = size_t(inLeft);
        res = ILookInStream_Look(stream_, &in, &lookahead);
        if (res != SZ_OK) break;

        size_t want = size_ - pos;
        if (want > kDecodeStep) want = kDecodeStep;
        SizeT outLen = want, inLen = lookahead;
        ELzmaStatus status;
        res = Lzma2Dec_DecodeToBuf(&state, out_ + pos, &outLen, static_cast<const Byte*>(in), &inLen,
                                   pos + want == size_ ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
        inLeft -= inLen;
        if (res == SZ_OK) res = ILookInStream_Skip(stream_, inLen);
        if (res != SZ_OK) break;
        pos += outLen;
        if (status == LZMA_STATUS_FINISHED_WITH_MARK) {
            if (pos != size_ || inLeft != 0) res = SZ_ERROR_DATA;
            finished = true;
        } else if (inLen == 0 && outLen == 0) {
            res = SZ_ERROR_DATA;  // no progress: the packed data ended early
        }
        std::lock_guard<std::mutex> guard(lock_);
        decoded_ = pos;
        changed_.notify_all();
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (res == SZ_OK && !finished && !stop_) res = SZ_ERROR_DATA;
    result_ = res;
    done_ = true;
    changed_.notify_all();
}

SRes FolderDecoder::Filter(size_t end) {
    if (!filtered_) {
        final_ = end;
        return SZ_OK;
    }
    // The filter keeps its last few bytes until more follow, except at the
    // block's end, where they stay as they are.
    Byte* from = out_ + final_;
    Byte* stopped = z7_BranchConvSt_X86_Dec(from, end - final_, UInt32(final_), &filterState_);
    final_ = end == size_ ? size_ : size_t(stopped - out_);
    return SZ_OK;
}

SRes FolderDecoder::Bytes(size_t offset, size_t size, const Byte** data) {
    if (!active_ || offset > size_ || size > size_ - offset) return SZ_ERROR_FAIL;
    size_t end = offset + size;
    size_t seen = final_;  // decoded bytes already handed to the filter
    while (final_ < end) {
        size_t decoded;
        bool done;
        SRes result;
        {
            std::unique_lock<std::mutex> guard(lock_);
            changed_.wait(guard, [&] { return decoded_ > seen || done_; });
            decoded = decoded_;
            done = done_;
            result = result_;
        }
        if (decoded > final_) {
            Filter(decoded);
            // A block-wide CRC, where the archive keeps one, is checked once whole.
            if (final_ == size_ && SzBitWithVals_Check(&db_->db.FolderCRCs, folderIndex_) &&
                CrcCalc(out_, size_) != db_->db.FolderCRCs.Vals[folderIndex_])
                return SZ_ERROR_CRC;
        }
        if (final_ >= end) break;
        if (done) return result != SZ_OK ? result : SZ_ERROR_DATA;
        seen = decoded;
    }
    *data = out_ + offset;
    return SZ_OK;
}
