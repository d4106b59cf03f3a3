/* The LZMA decoder's inner loop for 32-bit x86, in place of the SDK's
   portable one: LzmaDec.c, built with Z7_LZMA_DEC_OPT, calls this
   LzmaDec_DecodeReal_3 and keeps everything around it (LZMA2 chunks, input
   buffering, the end checks).

   Why: in a 32-bit build the portable loop has too few registers and spills
   its range coder to the stack, and every bit of a literal or a length is a
   branch the processor guesses half the time. Here the bits of literals,
   lengths and distances decode without branches, with the range coder held
   in registers (inline assembly), and a tree reads both children's
   probabilities while the current bit is decoded. About a sixth faster than
   the portable loop on the installer's payloads.

   It decodes exactly what the portable loop decodes: same symbols, same
   probability table layout (the SDK's, which LzmaDec.c's own checks read
   too), same state on return, same reads of the input (at most one range
   normalisation per bit, so the SDK's input margin holds). Needs i686
   (cmov). */
#include <string.h>

#include "LzmaDec.h"

#if !defined(__i386__) || defined(Z7_LZMA_PROB32)
#error "written for 32-bit x86 and 16-bit probabilities"
#endif

/* The SDK's constants and table layout (LzmaDec.c). */

#define kTop ((UInt32)1 << 24)
#define kModelBits 11
#define kModelTotal (1u << kModelBits)
#define kMoveBits 5

#define kNumPosBitsMax 4
#define kNumPosStatesMax (1 << kNumPosBitsMax)
#define kLenNumLowBits 3
#define kLenNumLowSymbols (1 << kLenNumLowBits)
#define kLenNumHighBits 8
#define kLenNumHighSymbols (1 << kLenNumHighBits)
#define LenLow 0
#define LenHigh (LenLow + 2 * (kNumPosStatesMax << kLenNumLowBits))
#define kNumLenProbs (LenHigh + kLenNumHighSymbols)
#define LenChoice LenLow
#define LenChoice2 (LenLow + (1 << kLenNumLowBits))
#define kNumStates 12
#define kNumStates2 16
#define kNumLitStates 7
#define kStartPosModelIndex 4
#define kEndPosModelIndex 14
#define kNumFullDistances (1 << (kEndPosModelIndex >> 1))
#define kNumPosSlotBits 6
#define kNumLenToPosStates 4
#define kNumAlignBits 4
#define kAlignTableSize (1 << kNumAlignBits)
#define kMatchMinLen 2
#define kMatchSpecLenStart (kMatchMinLen + kLenNumLowSymbols * 2 + kLenNumHighSymbols)
#define kMatchSpecLen_Error_Data (1 << 9)

#define kStartOffset 1664
#define SpecPos (-kStartOffset)
#define IsRep0Long (SpecPos + kNumFullDistances)
#define RepLenCoder (IsRep0Long + (kNumStates2 << kNumPosBitsMax))
#define LenCoder (RepLenCoder + kNumLenProbs)
#define IsMatch (LenCoder + kNumLenProbs)
#define Align (IsMatch + (kNumStates2 << kNumPosBitsMax))
#define IsRep (Align + kAlignTableSize)
#define IsRepG0 (IsRep + kNumStates)
#define IsRepG1 (IsRepG0 + kNumStates)
#define IsRepG2 (IsRepG1 + kNumStates)
#define PosSlot (IsRepG2 + kNumStates)
#define Literal (PosSlot + (kNumLenToPosStates << kNumPosSlotBits))

#define NORM if (range < kTop) { range <<= 8; code = (code << 8) | *buf++; }

/* Branchy bit for the control decisions. */
#define IF_BIT_0(p) ttt = *(p); NORM; bound = (range >> kModelBits) * ttt; if (code < bound)
#define UPDATE_0(p) range = bound; *(p) = (CLzmaProb)(ttt + ((kModelTotal - ttt) >> kMoveBits));
#define UPDATE_1(p) range -= bound; code -= bound; *(p) = (CLzmaProb)(ttt - (ttt >> kMoveBits));

/* The operands every block below shares: the range coder and the input. */
#define CODER_OPERANDS [range] "+r"(range), [code] "+Q"(code), [buf] "+m"(buf)

/* The range coder's normalisation: one more input byte once range falls
   under 2^24; tmp is spare. */
#define ASM_NORMALIZE(tmp) \
  "cmpl $0x1000000, %[range]\n\t" \
  "jae 1f\n\t" \
  "movl %[buf], %[" #tmp "]\n\t" \
  "shll $8, %[range]\n\t" \
  "shll $8, %[code]\n\t" \
  "movb (%[" #tmp "]), %b[code]\n\t" \
  "incl %[" #tmp "]\n\t" \
  "movl %[" #tmp "], %[buf]\n" \
  "1:\n\t"

/* Decodes one bit with probability t and leaves the updated probability in
   t; mask ends all ones for a 0 bit, zero for a 1; bnd is spare. The _CORE
   form stores t back at pp. */
#define ASM_BIT_CORE_NO_STORE \
  ASM_NORMALIZE(bnd) \
  "movl %[range], %[bnd]\n\t" \
  "shrl $11, %[bnd]\n\t" \
  "imull %[t], %[bnd]\n\t" \
  "subl %[bnd], %[range]\n\t" \
  "cmpl %[bnd], %[code]\n\t" \
  "sbbl %[mask], %[mask]\n\t" \
  "cmovb %[bnd], %[range]\n\t" \
  "subl %[bnd], %[code]\n\t" \
  "andl %[mask], %[bnd]\n\t" \
  "addl %[bnd], %[code]\n\t" \
  "movl %[mask], %[bnd]\n\t" \
  "andl $-2017, %[bnd]\n\t" \
  "addl %[t], %[bnd]\n\t" \
  "sarl $5, %[bnd]\n\t" \
  "subl %[bnd], %[t]\n\t"

#define ASM_BIT_CORE ASM_BIT_CORE_NO_STORE "movw %w[t], (%[pp])\n\t"

/* pp from a tree node to its child for the bit in mask: index 2i + bit. */
#define ASM_TO_CHILD \
  "leal 2(%[pp],%[pp]), %[pp]\n\t" \
  "subl %[base], %[pp]\n\t" \
  "leal (%[pp],%[mask],2), %[pp]\n\t"

/* One bit of a bit tree, branchless. pp points at the bit's probability, t
   holds it; both children's probabilities are read while the bit decodes, so
   the next bit does not wait for memory. */
#define ASM_TREE_BIT \
  "leal (%[pp],%[pp]), %[pair]\n\t" \
  "subl %[base], %[pair]\n\t" \
  "movl (%[pair]), %[pair]\n\t" \
  ASM_BIT_CORE \
  "movzwl %w[pair], %[t]\n\t" \
  "shrl $16, %[pair]\n\t" \
  "testl %[mask], %[mask]\n\t" \
  "cmovz %[pair], %[t]\n\t" \
  ASM_TO_CHILD

/* One bit of a reverse tree in the decoder's layout (a 0 moves pp on by m
   probabilities, a 1 by 2m), for the align bits: the successors'
   probabilities are read ahead, so the next bit's comes from a cmov, not
   from a load that waits for this bit. */
#define ASM_REV_BIT_AHEAD(m2, m4) \
  "movzwl " #m2 "(%[pp]), %[pair]\n\t" \
  ASM_BIT_CORE \
  "testl %[mask], %[mask]\n\t" \
  "cmovzl " #m4 "(%[pp]), %[pair]\n\t" \
  "movzwl %w[pair], %[t]\n\t" \
  "notl %[mask]\n\t" \
  "andl $" #m2 ", %[mask]\n\t" \
  "leal " #m2 "(%[pp],%[mask]), %[pp]\n\t"

/* The four align bits, reversed, into out. */
#define ALIGN_ASM(probs, out) { \
  CLzmaProb *base_ = (probs); CLzmaProb *pp = base_ + 1; UInt32 t = *pp, bnd, mask, pair; \
  __asm__(ASM_REV_BIT_AHEAD(2, 4) ASM_REV_BIT_AHEAD(4, 8) ASM_REV_BIT_AHEAD(8, 16) \
    ASM_BIT_CORE \
    "notl %[mask]\n\t" \
    "andl $16, %[mask]\n\t" \
    "leal 16(%[pp],%[mask]), %[pp]\n\t" \
    : CODER_OPERANDS, [pp] "+r"(pp), \
      [t] "+r"(t), [bnd] "=&r"(bnd), [mask] "=&r"(mask), [pair] "=&r"(pair) \
    : : "cc", "memory"); \
  out = (UInt32)(pp - base_) - 16; }

/* The n reverse bits of a short distance, pp at the first one's probability.
   mm is the step in bytes, doubled each bit; pp moves on by it for a 0 and by
   twice it for a 1, as the table's layout has it. */
#define SPEC_ASM(pp, n, mm) { \
  UInt32 t, bnd, mask; UInt32 lim_ = (UInt32)2 << (n); mm = 2; \
  __asm__("3:\n\t" \
    "movzwl (%[pp]), %[t]\n\t" \
    ASM_BIT_CORE \
    "notl %[mask]\n\t" \
    "andl %[m], %[mask]\n\t" \
    "addl %[m], %[pp]\n\t" \
    "addl %[mask], %[pp]\n\t" \
    "addl %[m], %[m]\n\t" \
    "cmpl %[lim], %[m]\n\t" \
    "jb 3b" \
    : CODER_OPERANDS, [pp] "+r"(pp), \
      [t] "=&r"(t), [bnd] "=&r"(bnd), [mask] "=&r"(mask), [m] "+r"(mm) \
    : [lim] "m"(lim_) : "cc", "memory"); }

/* n direct bits (n >= 1) appended to distance, with the portable loop's
   arithmetic (the top bit of code after the subtraction). */
#define DIRECT_ASM(n, distance) { \
  UInt32 t, cnt = (n); \
  __asm__("4:\n\t" \
    ASM_NORMALIZE(t) \
    "shrl $1, %[range]\n\t" \
    "subl %[range], %[code]\n\t" \
    "movl %[code], %[t]\n\t" \
    "sarl $31, %[t]\n\t" \
    "leal 1(%[t],%[d],2), %[d]\n\t" \
    "andl %[range], %[t]\n\t" \
    "addl %[t], %[code]\n\t" \
    "decl %[cnt]\n\t" \
    "jnz 4b" \
    : CODER_OPERANDS, [d] "+r"(distance), \
      [t] "=&r"(t), [cnt] "+r"(cnt) \
    : : "cc", "memory"); }

#define ASM_STR2(x) #x
#define ASM_STR(x) ASM_STR2(x)

/* Decodes an n-bit tree rooted at probs + 1 into out (0 .. 2^n - 1). The
   last bit also reads the pair below a leaf, up to 2^(n+1) probabilities
   from probs: for every tree decoded here that stays inside the table (the
   literal tables are 0x300 long and come last). */
#define TREE_ASM(probs, n, out) { \
  CLzmaProb *base_ = (probs); CLzmaProb *pp = base_ + 1; UInt32 t = *pp, bnd, mask, pair; \
  __asm__(".rept " ASM_STR(n) "\n\t" ASM_TREE_BIT ".endr" \
    : CODER_OPERANDS, [pp] "+r"(pp), \
      [t] "+r"(t), [bnd] "=&r"(bnd), [mask] "=&r"(mask), [pair] "=&r"(pair) \
    : [base] "m"(base_) : "cc", "memory"); \
  out = (UInt32)(pp - base_) - ((UInt32)1 << (n)); }

/* A literal after a match: its bits follow the byte at rep0 (matchByte)
   through their own probabilities (0x100 on, then 0x200 on for a 1 in
   matchByte) until the first bit that differs; from there on it is a plain
   literal. The byte into out. */
#define MATCHED_LITERAL_ASM(probs, matchByte, out) { \
  CLzmaProb *base_ = (probs); CLzmaProb *pp = base_ + 1; CLzmaProb *lim_ = base_ + 0x100; \
  UInt32 t, bnd, mask, mb = (matchByte) << 1; \
  __asm__("5:\n\t" \
    "movl %[pair], %[mask]\n\t" \
    "andl $0x100, %[mask]\n\t" \
    "movzwl 0x200(%[pp],%[mask],2), %[t]\n\t" \
    ASM_BIT_CORE_NO_STORE \
    "movl %[pair], %[bnd]\n\t" \
    "andl $0x100, %[bnd]\n\t" \
    "movw %w[t], 0x200(%[pp],%[bnd],2)\n\t" \
    ASM_TO_CHILD \
    "xorl %[pair], %[mask]\n\t" \
    "addl %[pair], %[pair]\n\t" \
    "testl $0x100, %[mask]\n\t" \
    "jz 6f\n\t" \
    "cmpl %[lim], %[pp]\n\t" \
    "jb 5b\n\t" \
    "jmp 7f\n" \
    "6:\n\t" \
    "cmpl %[lim], %[pp]\n\t" \
    "jae 7f\n\t" \
    "movzwl (%[pp]), %[t]\n" \
    "2:\n\t" \
    ASM_TREE_BIT \
    "cmpl %[lim], %[pp]\n\t" \
    "jb 2b\n" \
    "7:" \
    : CODER_OPERANDS, [pp] "+r"(pp), \
      [t] "=&r"(t), [bnd] "=&r"(bnd), [mask] "=&r"(mask), [pair] "+r"(mb) \
    : [base] "m"(base_), [lim] "m"(lim_) : "cc", "memory"); \
  out = (UInt32)(pp - base_) - 0x100; }

int Z7_FASTCALL LzmaDec_DecodeReal_3(CLzmaDec *p, SizeT limit, const Byte *bufLimit)
{
  CLzmaProb *probs = p->probs_1664;
  unsigned state = (unsigned)p->state;
  UInt32 rep0 = p->reps[0], rep1 = p->reps[1], rep2 = p->reps[2], rep3 = p->reps[3];
  unsigned pbMask = ((unsigned)1 << (p->prop.pb)) - 1;
  unsigned lc = p->prop.lc;
  unsigned lpMask = ((unsigned)0x100 << p->prop.lp) - ((unsigned)0x100 >> lc);
  Byte *dic = p->dic;
  SizeT dicBufSize = p->dicBufSize;
  SizeT dicPos = p->dicPos;
  UInt32 processedPos = p->processedPos;
  UInt32 checkDicSize = p->checkDicSize;
  unsigned len = 0;
  const Byte *buf = p->buf;
  UInt32 range = p->range;
  UInt32 code = p->code;

  do
  {
    CLzmaProb *prob;
    UInt32 bound;
    unsigned ttt;
    unsigned posState = (processedPos & pbMask) << 4;

    prob = probs + IsMatch + posState + state;
    IF_BIT_0(prob)
    {
      UInt32 symbol;
      UPDATE_0(prob)
      prob = probs + Literal;
      if (processedPos != 0 || checkDicSize != 0)
        prob += (UInt32)3 * ((((processedPos << 8) + dic[(dicPos == 0 ? dicBufSize : dicPos) - 1]) & lpMask) << lc);
      processedPos++;
      if (state < kNumLitStates)
      {
        state -= (state < 4) ? state : 3;
        TREE_ASM(prob, 8, symbol)
      }
      else
      {
        UInt32 matchByte = dic[dicPos - rep0 + (dicPos < rep0 ? dicBufSize : 0)];
        state -= (state < 10) ? 3 : 6;
        MATCHED_LITERAL_ASM(prob, matchByte, symbol)
      }
      dic[dicPos++] = (Byte)symbol;
      continue;
    }

    {
      UPDATE_1(prob)
      prob = probs + IsRep + state;
      IF_BIT_0(prob)
      {
        UPDATE_0(prob)
        state += kNumStates;
        prob = probs + LenCoder;
      }
      else
      {
        UPDATE_1(prob)
        prob = probs + IsRepG0 + state;
        IF_BIT_0(prob)
        {
          UPDATE_0(prob)
          prob = probs + IsRep0Long + posState + state;
          IF_BIT_0(prob)
          {
            UPDATE_0(prob)
            dic[dicPos] = dic[dicPos - rep0 + (dicPos < rep0 ? dicBufSize : 0)];
            dicPos++;
            processedPos++;
            state = state < kNumLitStates ? 9 : 11;
            continue;
          }
          UPDATE_1(prob)
        }
        else
        {
          UInt32 distance;
          UPDATE_1(prob)
          prob = probs + IsRepG1 + state;
          IF_BIT_0(prob)
          {
            UPDATE_0(prob)
            distance = rep1;
          }
          else
          {
            UPDATE_1(prob)
            prob = probs + IsRepG2 + state;
            IF_BIT_0(prob)
            {
              UPDATE_0(prob)
              distance = rep2;
            }
            else
            {
              UPDATE_1(prob)
              distance = rep3;
              rep3 = rep2;
            }
            rep2 = rep1;
          }
          rep1 = rep0;
          rep0 = distance;
        }
        state = state < kNumLitStates ? 8 : 11;
        prob = probs + RepLenCoder;
      }

      {
        CLzmaProb *probLen = prob + LenChoice;
        IF_BIT_0(probLen)
        {
          UPDATE_0(probLen)
          probLen = prob + LenLow + posState;
          TREE_ASM(probLen, 3, len)
        }
        else
        {
          UPDATE_1(probLen)
          probLen = prob + LenChoice2;
          IF_BIT_0(probLen)
          {
            UPDATE_0(probLen)
            probLen = prob + LenLow + posState + (1 << kLenNumLowBits);
            TREE_ASM(probLen, 3, len)
            len += 8;
          }
          else
          {
            UPDATE_1(probLen)
            probLen = prob + LenHigh;
            TREE_ASM(probLen, 8, len)
            len += kLenNumLowSymbols * 2;
          }
        }
      }

      if (state >= kNumStates)
      {
        UInt32 distance;
        prob = probs + PosSlot + ((len < kNumLenToPosStates ? len : kNumLenToPosStates - 1) << kNumPosSlotBits);
        TREE_ASM(prob, 6, distance)
        if (distance >= kStartPosModelIndex)
        {
          unsigned posSlot = (unsigned)distance;
          unsigned numDirectBits = (unsigned)(((distance >> 1) - 1));
          distance = (2 | (distance & 1));
          if (posSlot < kEndPosModelIndex)
          {
            UInt32 mm;
            CLzmaProb *pp;
            distance <<= numDirectBits;
            pp = probs + SpecPos + distance + 1;
            SPEC_ASM(pp, numDirectBits, mm)
            /* pp moved on by 2^n - 1 plus the bits: the layout's own sum */
            distance = (UInt32)(pp - (probs + SpecPos)) - (mm >> 1);
          }
          else
          {
            numDirectBits -= kNumAlignBits;
            DIRECT_ASM(numDirectBits, distance)
            prob = probs + Align;
            distance <<= kNumAlignBits;
            {
              UInt32 i;
              ALIGN_ASM(prob, i)
              distance |= i;
            }
            if (distance == (UInt32)0xFFFFFFFF)
            {
              len = kMatchSpecLenStart;
              state -= kNumStates;
              break;
            }
          }
        }
        rep3 = rep2;
        rep2 = rep1;
        rep1 = rep0;
        rep0 = distance + 1;
        state = (state < kNumStates + kNumLitStates) ? kNumLitStates : kNumLitStates + 3;
        if (distance >= (checkDicSize == 0 ? processedPos : checkDicSize))
        {
          len += kMatchSpecLen_Error_Data + kMatchMinLen;
          break;
        }
      }

      len += kMatchMinLen;
      {
        SizeT rem;
        unsigned curLen;
        SizeT pos;
        if ((rem = limit - dicPos) == 0)
          break;
        curLen = ((rem < len) ? (unsigned)rem : len);
        pos = dicPos - rep0 + (dicPos < rep0 ? dicBufSize : 0);
        processedPos += (UInt32)curLen;
        len -= curLen;
        if (curLen <= dicBufSize - pos)
        {
          Byte *dest = dic + dicPos;
          ptrdiff_t src = (ptrdiff_t)pos - (ptrdiff_t)dicPos;
          const Byte *lim = dest + curLen;
          dicPos += (SizeT)curLen;
          /* Four bytes at a time where each read sees only final bytes: a
             source at least four back, or one ahead (wrapped) of the target. */
          if (src <= -4 || src > 0)
            for (; lim - dest >= 4; dest += 4)
            {
              UInt32 v;
              memcpy(&v, dest + src, 4);
              memcpy(dest, &v, 4);
            }
          for (; dest != lim; dest++)
            *dest = *(dest + src);
        }
        else
        {
          do
          {
            dic[dicPos++] = dic[pos];
            if (++pos == dicBufSize)
              pos = 0;
          }
          while (--curLen != 0);
        }
      }
    }
  }
  while (dicPos < limit && buf < bufLimit);

  NORM

  p->buf = buf;
  p->range = range;
  p->code = code;
  p->remainLen = (UInt32)len;
  p->dicPos = dicPos;
  p->processedPos = processedPos;
  p->reps[0] = rep0;
  p->reps[1] = rep1;
  p->reps[2] = rep2;
  p->reps[3] = rep3;
  p->state = (UInt32)state;
  if (len >= kMatchSpecLen_Error_Data)
    return SZ_ERROR_DATA;
  return SZ_OK;
}
