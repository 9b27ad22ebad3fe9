// Helpers for binary data and text: byte-order swaps, Shell sorts of
// fixed-length records on an int or a double key, inversion of a square
// matrix, a CRC-32 of a text, a delimiter spacer and a blank trimmer.
#pragma once

#include "gis/krv_export.h"

extern "C" {

// In-place byte-order swaps; each returns p. I1FIX swaps the two 4-bit halves
// of one byte, I2FIX reverses 2 bytes, I4FIX/R4FIX 4 bytes, R8FIX 8 bytes.
KRV_API char* I1FIX(char* p);
KRV_API char* I2FIX(char* p);
KRV_API char* I4FIX(char* p);
KRV_API char* R4FIX(char* p);
KRV_API char* R8FIX(char* p);

// Shell sort of n records of record_len bytes on the int32 at byte
// key_index * 4 (I4_SORT) or the double at byte key_index * 8 (R8_SORT),
// ascending or (descending != 0) descending; equal keys keep their order.
// 1 when any record moved, 0 when they were in order already, -6 for a key
// outside the record or a record length that is not a multiple of the key
// size, -3 without memory.
KRV_API signed char I4_SORT(void* records, unsigned n, int record_len, int key_index, int descending);
KRV_API signed char R8_SORT(void* records, unsigned n, int record_len, int key_index, int descending);

// out = inverse of the n x n row-major matrix in (LU decomposition with
// partial pivoting); in is not changed and may be the same as out. 0, -6 for
// a singular matrix (a zero row or a zero pivot) or n < 1, -3 without memory.
KRV_API signed char MAT_INV(double* out, const double* in, int n);

// CRC-32 (reflected polynomial 0xEDB88320, start 0xFFFFFFFF, no final
// inversion) over the text including its terminating NUL.
KRV_API unsigned int Make_CRC(const char* text);

// Copies src to dst and puts a blank after every delimiter that is followed
// directly by another delimiter or by the end of the text, so that a
// tokenizer sees an empty field there. dst may be src; it needs room for
// twice the length of src plus one. 0, or -3 without memory.
KRV_API int strdelim(const char* src, char* dst, const char* delims);

// Within the first len characters of buf: moves the text left over its
// leading blanks, cuts trailing blanks and NULs and puts a NUL after the last
// kept character. Returns that character's index, -1 when nothing is left.
KRV_API int trimtxt(char* buf, int len);

}  // extern "C"
