/* The LZMA SDK's decoder twice in one test program: one copy calls the
   installer's loop (lzma_decode_i386.c), the other the SDK's portable loop.
   Each copy of LzmaDec.c carries names of its own (lzma_loop_copy.c), so
   both sit beside the extraction library's own copy. */
#pragma once

#include "LzmaDec.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  SRes (*allocate)(CLzmaDec *p, const Byte *props, unsigned propsSize, ISzAllocPtr alloc);
  void (*init)(CLzmaDec *p);
  SRes (*decodeToDic)(CLzmaDec *p, SizeT dicLimit, const Byte *src, SizeT *srcLen,
                      ELzmaFinishMode finishMode, ELzmaStatus *status);
  void (*free)(CLzmaDec *p, ISzAllocPtr alloc);
} LzmaLoopCalls;

extern const LzmaLoopCalls LzmaInstallerLoop_Calls;
extern const LzmaLoopCalls LzmaPortableLoop_Calls;

#ifdef __cplusplus
}
#endif
