#include "folder_decoder.h"

#include <cstdlib>
#include <cstring>

#include "crc32.h"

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

const UInt64 kMethodCopy = 0;
const UInt64 kMethodLzma = 0x30101;
const UInt64 kMethodLzma2 = 0x21;
const UInt64 kMethodBcjX86 = 0x3030103;
// Packed bytes read from the file at a time, and the most bytes one Next
// gives: large enough that the file writes stay few, small beside the
// dictionary.
const size_t kInSize = size_t(1) << 18;
const size_t kStep = size_t(1) << 18;
// The x86 filter holds back at most the last four bytes of what it is given.
const size_t kStageSize = kStep + 8;

bool ReadFolder(const CSzArEx& db, UInt32 folderIndex, CSzFolder& folder, const Byte*& props) {
    const CSzAr& ar = db.db;
    if (folderIndex >= ar.NumFolders) return false;
    props = ar.CodersData + ar.FoCodersOffsets[folderIndex];
    CSzData sd;
    sd.Data = props;
    sd.Size = ar.FoCodersOffsets[folderIndex + 1] - ar.FoCodersOffsets[folderIndex];
    return SzGetNextFolderItem(&folder, &sd) == SZ_OK && sd.Size == 0;
}

// The dictionary size the coder's properties ask for; 0 for copy or when the
// properties are not valid.
UInt64 DictionarySize(const CSzCoderInfo& coder, const Byte* props) {
    const Byte* p = props + coder.PropsOffset;
    if (coder.MethodID == kMethodLzma2) {
        if (p[0] > 40) return 0;
        return p[0] == 40 ? 0xFFFFFFFFull : UInt64(2 | (p[0] & 1)) << (p[0] / 2 + 11);
    }
    if (coder.MethodID == kMethodLzma) {
        CLzmaProps lzmaProps;
        if (LzmaProps_Decode(&lzmaProps, p, coder.PropsSize) != SZ_OK) return 0;
        return lzmaProps.dicSize ? lzmaProps.dicSize : 1;
    }
    return 0;
}

bool CoderIsSupported(const CSzCoderInfo& coder) {
    if (coder.NumStreams != 1) return false;
    if (coder.MethodID == kMethodCopy) return coder.PropsSize == 0;
    if (coder.MethodID == kMethodLzma2) return coder.PropsSize == 1;
    if (coder.MethodID == kMethodLzma) return coder.PropsSize == 5;
    return false;
}

// The unpacked size of the folder's first coder (the one fed by the packed
// stream).
UInt64 CoderOutSize(const CSzArEx& db, UInt32 folderIndex) {
    return db.db.CoderUnpackSizes[db.db.FoToCoderUnpackSizes[folderIndex]];
}

}  // namespace

bool FolderDecoder::Supports(const CSzArEx& db, UInt32 folderIndex) {
    CSzFolder folder;
    const Byte* props = nullptr;
    if (!ReadFolder(db, folderIndex, folder, props)) return false;
    if (folder.NumPackStreams != 1 || folder.PackStreams[0] != 0) return false;
    const CSzCoderInfo& main = folder.Coders[0];
    if (!CoderIsSupported(main)) return false;
    if (main.MethodID != kMethodCopy && DictionarySize(main, props) == 0) return false;
    if (folder.UnpackStream != db.db.FoToMainUnpackSizeIndex[folderIndex]) return false;
    UInt64 size = SzAr_GetFolderUnpackSize(&db.db, folderIndex);
    if (folder.NumCoders == 1) return folder.NumBonds == 0;
    if (folder.NumCoders != 2) return false;
    const CSzCoderInfo& filter = folder.Coders[1];
    // The first coder's output feeds the filter, whose output is the block.
    return filter.MethodID == kMethodBcjX86 && filter.NumStreams == 1 && filter.PropsSize == 0 &&
           folder.NumBonds == 1 && folder.Bonds[0].InIndex == 1 && folder.Bonds[0].OutIndex == 0 &&
           CoderOutSize(db, folderIndex) == size;
}

size_t FolderDecoder::WindowNeeded(const CSzArEx& db, UInt32 folderIndex) {
    CSzFolder folder;
    const Byte* props = nullptr;
    if (!ReadFolder(db, folderIndex, folder, props)) return 0;
    UInt64 dictionary = DictionarySize(folder.Coders[0], props);
    UInt64 out = CoderOutSize(db, folderIndex);
    if (dictionary > out) dictionary = out;  // no match reaches before the block's start
    return dictionary == UInt64(size_t(dictionary)) ? size_t(dictionary) : size_t(-1);
}

size_t FolderDecoder::MemoryFor(size_t window) {
    size_t buffers = kInSize + kStageSize;
    return window > size_t(-1) - buffers ? size_t(-1) : window + buffers;
}

bool FolderDecoder::Reserve(size_t window) {
    if (!in_) in_ = static_cast<Byte*>(std::malloc(kInSize));
    if (!stage_) stage_ = static_cast<Byte*>(std::malloc(kStageSize));
    if (window > dicCapacity_) {
        std::free(dic_);
        dic_ = static_cast<Byte*>(std::malloc(window));
        dicCapacity_ = dic_ ? window : 0;
    }
    if (!in_ || !stage_ || (window && !dic_)) return false;
    std::memset(in_, 0, kInSize);
    std::memset(stage_, 0, kStageSize);
    if (dic_) std::memset(dic_, 0, dicCapacity_);
    return true;
}

SRes FolderDecoder::Start(const CSzArEx& db, const wchar_t* archivePath, UInt32 folderIndex) {
    End();
    CSzFolder folder;
    const Byte* props = nullptr;
    if (!Supports(db, folderIndex) || !ReadFolder(db, folderIndex, folder, props)) return SZ_ERROR_UNSUPPORTED;
    const CSzCoderInfo& coder = folder.Coders[0];
    method_ = coder.MethodID == kMethodLzma2 ? Method::kLzma2
              : coder.MethodID == kMethodLzma ? Method::kLzma
                                              : Method::kCopy;
    filtered_ = folder.NumCoders == 2;
    coderLeft_ = CoderOutSize(db, folderIndex);
    started_ = true;

    size_t window = WindowNeeded(db, folderIndex);
    if (window == size_t(-1)) return SZ_ERROR_MEM;
    if (!in_) in_ = static_cast<Byte*>(std::malloc(kInSize));
    if (!stage_) stage_ = static_cast<Byte*>(std::malloc(kStageSize));
    if (!in_ || !stage_) return SZ_ERROR_MEM;
    const Byte* coderProps = props + coder.PropsOffset;
    if (method_ != Method::kCopy) {
        // The window is ours, as 7zDec.c does with its whole-block buffer:
        // only the coefficient tables come from the SDK's allocator.
        dicSize_ = window ? window : 1;
        if (dicSize_ > dicCapacity_) {
            std::free(dic_);
            dic_ = static_cast<Byte*>(std::malloc(dicSize_));
            dicCapacity_ = dic_ ? dicSize_ : 0;
            if (!dic_) return SZ_ERROR_MEM;
        }
        SRes res;
        if (method_ == Method::kLzma2) {
            Lzma2Dec_CONSTRUCT(&lzma2_);
            res = Lzma2Dec_AllocateProbs(&lzma2_, coderProps[0], &kLzmaAllocator);
        } else {
            LzmaDec_CONSTRUCT(&lzma_);
            res = LzmaDec_AllocateProbs(&lzma_, coderProps, coder.PropsSize, &kLzmaAllocator);
        }
        if (res != SZ_OK) return res;
        probsAllocated_ = true;
        Lzma().dic = dic_;
        Lzma().dicBufSize = dicSize_;
        if (method_ == Method::kLzma2) Lzma2Dec_Init(&lzma2_);
        else LzmaDec_Init(&lzma_);
    }

    file_ = CreateFileW(archivePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                        FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return SZ_ERROR_READ;
    UInt32 packIndex = db.db.FoStartPackStreamIndex[folderIndex];
    UInt64 packStart = db.dataPos + db.db.PackPositions[packIndex];
    packLeft_ = db.db.PackPositions[packIndex + 1] - db.db.PackPositions[packIndex];
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(packStart);
    if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN)) return SZ_ERROR_READ;

    filterPc_ = 0;
    filterState_ = Z7_BRANCH_CONV_ST_X86_STATE_INIT_VAL;
    crc_ = CRC_INIT_VAL;
    hasCrc_ = SzBitWithVals_Check(&db.db.FolderCRCs, folderIndex);
    expectedCrc_ = hasCrc_ ? db.db.FolderCRCs.Vals[folderIndex] : 0;
    return SZ_OK;
}

void FolderDecoder::End() {
    if (probsAllocated_) {
        if (method_ == Method::kLzma2) Lzma2Dec_FreeProbs(&lzma2_, &kLzmaAllocator);
        else LzmaDec_FreeProbs(&lzma_, &kLzmaAllocator);
    }
    probsAllocated_ = false;
    dicSize_ = 0;
    inPos_ = inLen_ = 0;
    stageLen_ = stageGiven_ = 0;
    packLeft_ = coderLeft_ = 0;
    endMark_ = false;
    started_ = false;
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

void FolderDecoder::Close() {
    End();
    std::free(dic_);
    std::free(in_);
    std::free(stage_);
    dic_ = in_ = stage_ = nullptr;
    dicCapacity_ = 0;
}

// Reads the next packed bytes once the buffer is used up.
SRes FolderDecoder::Refill() {
    if (inPos_ < inLen_ || packLeft_ == 0) return SZ_OK;
    DWORD want = DWORD(packLeft_ < kInSize ? packLeft_ : kInSize);
    DWORD got = 0;
    if (!ReadFile(file_, in_, want, &got, nullptr)) return SZ_ERROR_READ;
    if (got == 0) return SZ_ERROR_INPUT_EOF;  // the archive is shorter than its directory says
    inPos_ = 0;
    inLen_ = got;
    packLeft_ -= got;
    return SZ_OK;
}

// The coder's next bytes (before the filter): at most `most`.
SRes FolderDecoder::Produce(size_t most, const Byte** data, size_t* size) {
    *data = nullptr;
    *size = 0;
    if (coderLeft_ == 0) return SZ_OK;
    size_t want = most;
    if (want > coderLeft_) want = size_t(coderLeft_);
    SRes res = Refill();
    if (res != SZ_OK) return res;
    if (method_ == Method::kCopy) {
        size_t n = inLen_ - inPos_;
        if (n == 0) return SZ_ERROR_INPUT_EOF;
        if (n > want) n = want;
        *data = in_ + inPos_;
        *size = n;
        inPos_ += n;
        coderLeft_ -= n;
        return SZ_OK;
    }
    CLzmaDec& dec = Lzma();
    if (dec.dicPos == dicSize_) dec.dicPos = 0;  // the window wraps: what was given is written out
    size_t start = dec.dicPos;
    if (want > dicSize_ - start) want = dicSize_ - start;
    size_t limit = start + want;
    ELzmaFinishMode finish = want == coderLeft_ ? LZMA_FINISH_END : LZMA_FINISH_ANY;
    while (dec.dicPos < limit && !endMark_) {
        res = Refill();
        if (res != SZ_OK) return res;
        SizeT inAvail = inLen_ - inPos_;
        SizeT before = dec.dicPos;
        ELzmaStatus status;
        res = method_ == Method::kLzma2
                  ? Lzma2Dec_DecodeToDic(&lzma2_, limit, in_ + inPos_, &inAvail, finish, &status)
                  : LzmaDec_DecodeToDic(&lzma_, limit, in_ + inPos_, &inAvail, finish, &status);
        inPos_ += inAvail;
        if (res != SZ_OK) return res;
        if (status == LZMA_STATUS_FINISHED_WITH_MARK) endMark_ = true;
        else if (inAvail == 0 && dec.dicPos == before) return SZ_ERROR_DATA;  // the packed data ended early
    }
    // An end mark before the block's last byte is damage.
    if (dec.dicPos < limit) return SZ_ERROR_DATA;
    *data = dic_ + start;
    *size = limit - start;
    coderLeft_ -= *size;
    return SZ_OK;
}

// The filter's output: the coder's bytes gathered into the staging buffer and
// converted there, the few bytes the filter holds back moved to its front for
// the next call.
SRes FolderDecoder::Filtered(const Byte** data, size_t* size) {
    std::memmove(stage_, stage_ + stageGiven_, stageLen_ - stageGiven_);
    stageLen_ -= stageGiven_;
    filterPc_ += UInt32(stageGiven_);
    stageGiven_ = 0;
    while (stageLen_ < kStep && coderLeft_ > 0) {
        const Byte* chunk = nullptr;
        size_t n = 0;
        SRes res = Produce(kStep - stageLen_, &chunk, &n);
        if (res != SZ_OK) return res;
        std::memcpy(stage_ + stageLen_, chunk, n);
        stageLen_ += n;
    }
    Byte* end = z7_BranchConvSt_X86_Dec(stage_, stageLen_, filterPc_, &filterState_);
    // At the block's end the held-back bytes stay as they are.
    stageGiven_ = coderLeft_ == 0 ? stageLen_ : size_t(end - stage_);
    *data = stage_;
    *size = stageGiven_;
    return SZ_OK;
}

SRes FolderDecoder::Next(const Byte** data, size_t* size) {
    if (!started_) return SZ_ERROR_FAIL;
    SRes res = filtered_ ? Filtered(data, size) : Produce(kStep, data, size);
    if (res == SZ_OK && *size > 0 && hasCrc_) crc_ = Crc32Update(crc_, *data, *size);
    return res;
}

SRes FolderDecoder::Finish() {
    if (!started_) return SZ_ERROR_FAIL;
    if (coderLeft_ != 0 || (filtered_ && stageGiven_ != stageLen_)) return SZ_ERROR_DATA;
    if (method_ != Method::kCopy && !endMark_) {
        // The end mark (always there in LZMA2, optional in LZMA) may follow
        // the last byte: let the coder read on without giving more.
        CLzmaDec& dec = Lzma();
        for (;;) {
            SRes res = Refill();
            if (res != SZ_OK) return res;
            SizeT inAvail = inLen_ - inPos_;
            ELzmaStatus status;
            res = method_ == Method::kLzma2
                      ? Lzma2Dec_DecodeToDic(&lzma2_, dec.dicPos, in_ + inPos_, &inAvail, LZMA_FINISH_END, &status)
                      : LzmaDec_DecodeToDic(&lzma_, dec.dicPos, in_ + inPos_, &inAvail, LZMA_FINISH_END, &status);
            inPos_ += inAvail;
            if (res != SZ_OK) return res;
            if (status == LZMA_STATUS_FINISHED_WITH_MARK) break;
            if (method_ == Method::kLzma && status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK) break;
            if (inAvail == 0) return SZ_ERROR_DATA;
        }
    }
    // Packed bytes left over mean the directory and the data disagree.
    if (inPos_ != inLen_ || packLeft_ != 0) return SZ_ERROR_DATA;
    if (hasCrc_ && CRC_GET_DIGEST(crc_) != expectedCrc_) return SZ_ERROR_CRC;
    return SZ_OK;
}
