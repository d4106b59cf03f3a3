/* One copy of the SDK's LzmaDec.c under the names LZMA_LOOP_PREFIX gives it
   (built once per loop, see lzma_loops.h). With Z7_LZMA_DEC_OPT it calls the
   installer's loop under the name the build gives both (LzmaDec_DecodeReal_3
   defined on the command line). */
#define LZMA_LOOP_CAT2(a, b) a##b
#define LZMA_LOOP_CAT(a, b) LZMA_LOOP_CAT2(a, b)
#define LZMA_LOOP_NAME(n) LZMA_LOOP_CAT(LZMA_LOOP_PREFIX, n)

#define LzmaDec_Allocate LZMA_LOOP_NAME(_Allocate)
#define LzmaDec_AllocateProbs LZMA_LOOP_NAME(_AllocateProbs)
#define LzmaDec_DecodeToBuf LZMA_LOOP_NAME(_DecodeToBuf)
#define LzmaDec_DecodeToDic LZMA_LOOP_NAME(_DecodeToDic)
#define LzmaDec_Free LZMA_LOOP_NAME(_Free)
#define LzmaDec_FreeProbs LZMA_LOOP_NAME(_FreeProbs)
#define LzmaDec_Init LZMA_LOOP_NAME(_Init)
#define LzmaDec_InitDicAndState LZMA_LOOP_NAME(_InitDicAndState)
#define LzmaDecode LZMA_LOOP_NAME(_Decode)
#define LzmaProps_Decode LZMA_LOOP_NAME(_PropsDecode)

#include "LzmaDec.c"

#include "lzma_loops.h"

const LzmaLoopCalls LZMA_LOOP_NAME(_Calls) = {LzmaDec_Allocate, LzmaDec_Init, LzmaDec_DecodeToDic, LzmaDec_Free};
