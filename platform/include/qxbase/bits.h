/* Bit arrays, bit maps and hash tables.
 *
 * Bit arrays are handle-based and growable, bits numbered from 1 (bit n for
 * record n); a new array has every bit 0.  Besides its stored words an array
 * keeps one value for every bit beyond them, so that bitnot_ inverts the
 * whole unbounded array: after bitnot_ every bit never set reads 1.  Count
 * and walk such an array up to a bound (the record count): bitcnt_ takes
 * one.  Handles are positive and unique among bit arrays for the life of
 * the process; 0 and -1 are never handles (callers use 0 for "no selection
 * set" and -1 for "no bit array").  An unknown handle is fatal in every
 * routine except bitcls_.
 *
 * Bit maps are the caller's int32 arrays of n words: position p (from 1) is
 * bit (p - 1) mod 32 of word (p - 1) / 32 + 1 (words from 1), the lowest bit
 * first, so position 1 is the value 1 of word 1 and position 33 the value 1
 * of word 2.  Positions outside 1 .. 32 n are never set and read 0.  This
 * numbering is also how mask layers lie in their files, word by word.
 *
 * Hash tables hold distinct keys of a fixed byte length, each an entry
 * numbered from 1 in the order of insertion, entirely in memory (the
 * scratch file named at the open and the in-memory limit of hshlimit_ are
 * recorded; the table grows as needed).  Keys compare byte for byte: a
 * character key is its text of the key length, any other key an 8-byte
 * float. */
#ifndef QXBASE_BITS_H
#define QXBASE_BITS_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

/* ---- bit arrays ----------------------------------------------------------- */
/* Creates an empty bit array (all bits 0). */
QXB_API void bitcre_(int32_t *handle);
/* Sets bit i to v (1 when bit 0 of v is set, else 0); the array grows as
 * needed.  i below 1 is ignored. */
QXB_API void bitset_(const int32_t *i, const int32_t *v, const int32_t *handle);
/* 1 when bit i is set, else 0; i below 1 reads 0. */
QXB_API int32_t bitget_(const int32_t *i, const int32_t *handle);
/* Clears every bit, those beyond the stored words too. */
QXB_API void bitclr_(const int32_t *handle);
/* The lowest set bit above r (r below 0 counts as 0), or 0 when no bit
 * above r is set.  For an inverted array every bit beyond the stored words
 * is set: bound the walk by the record count. */
QXB_API int32_t bitnxt_(const int32_t *r, const int32_t *handle);
/* The number of set bits among bits 1 .. n (0 for n below 1). */
QXB_API int32_t bitcnt_(const int32_t *handle, const int32_t *n);
/* Inverts the whole array in place, the bits beyond the stored words too. */
QXB_API void bitnot_(const int32_t *handle);
/* result = a AND b, and result = a OR b, as a new array; a and b stay. */
QXB_API void bitand_(const int32_t *a, const int32_t *b, int32_t *result);
QXB_API void bitor_(const int32_t *a, const int32_t *b, int32_t *result);
/* Releases the array; an unknown handle (0, -1) does nothing. */
QXB_API void bitcls_(const int32_t *handle);

/* ---- bit maps ------------------------------------------------------------- */
/* Clears the n words of the map. */
QXB_API void inimap_(int32_t *map, const int32_t *n);
/* Sets position pos of the n-word map to v (set when bit 0 of v is set);
 * a position outside the map is ignored. */
QXB_API void setmap_(int32_t *map, const int32_t *n, const int32_t *pos, const int32_t *v);
/* 1 when position pos is set, else 0 (also outside the map). */
QXB_API int32_t getmap_(const int32_t *map, const int32_t *n, const int32_t *pos);
/* The lowest set position above pos (pos below 0 counts as 0); 0 at the
 * end. */
QXB_API int32_t nxtmap_(const int32_t *map, const int32_t *n, const int32_t *pos);

/* ---- hash tables ---------------------------------------------------------- */
/* The smallest prime not below count (2 for a count below 2; the largest
 * int32 prime, 2147483647, for a larger count). */
QXB_API int32_t hprime_(const int32_t *count);
/* 0 when memory bytes are available to a table; non-zero otherwise (a
 * negative amount, or an injected failure). */
QXB_API int32_t hmemchk_(const int32_t *memory);
/* Records the in-memory limit of the next tables (blocks of unit bytes).
 * Tables live in memory whatever the limit; it is kept for the record. */
QXB_API void hshlimit_(const int32_t *unit, const int32_t *blocks);
/* Opens an empty table.  name: its scratch file name (recorded, never
 * touched); kind: recorded (callers pass 1); key_length: bytes per key;
 * entry_length: bytes per entry, the key first (at least the key length);
 * expected: the expected number of keys (a sizing hint).  Status 0; -1 a
 * key length below 1 or an entry length below the key length; -2 no memory.
 * On failure the handle is 0. */
QXB_API void hshopn_(const char *name, const int32_t *kind, const int32_t *key_length,
                     const int32_t *entry_length, const int32_t *expected, int32_t *handle,
                     int32_t *status, size_t name_len);
/* Operations on a table; key holds one entry (entry-length bytes, the key
 * at its start; for the tables of equal key and entry length, just the
 * key):
 *   0 insert: stores the entry when its key is new; answers the entry
 *     number of the key (new or already there).
 *   1 look up: answers the entry number of the key, 0 when absent; when
 *     found, the stored entry is copied back into key.
 * Failures answer -1 an unknown handle, -2 an unknown operation, -3 no
 * memory to insert. */
QXB_API int32_t hshfun_(const int32_t *handle, const int32_t *operation, void *key);
/* The number of entries; -1 for an unknown handle. */
QXB_API int32_t hshcnt_(const int32_t *handle);
/* Copies entry n (from 1, in the order of insertion) into entry.  Status
 * 0; -1 no such entry; -2 an unknown handle.  With hshcnt_ a provider walks
 * every key of a table it is handed. */
QXB_API void hshget_(const int32_t *handle, const int32_t *n, void *entry, int32_t *status);
/* Releases the table; an unknown handle does nothing. */
QXB_API void hshcls_(const int32_t *handle);

QXB_END_DECLS

#endif
