/* The external sort srtfil_.
 *
 * srtfil_ sorts records of a fixed number of 4-byte words that a caller
 * hands over one by one through an input routine, orders them with the
 * caller's comparison routine and hands them back one by one, in order,
 * through an output routine.
 *
 *   - Every record is read before the first is written: the input routine
 *     is called until it reports its end, and only then the output routine
 *     (once per record read).  A caller may therefore write each sorted
 *     record back into the table it reads.
 *   - The comparison rule: compare(a, b) negative means that a sorts before
 *     b; zero or positive means that a does not sort before b.  A routine
 *     with the opposite sign convention must be wrapped (negate its
 *     result).
 *   - The sort is stable: records that compare equal leave in the order
 *     they were read.
 *   - The sort holds at most 64 MiB of records and buffers, whatever
 *     memory_count says.  An input of up to half of that is ordered in
 *     memory; a longer one is ordered in chunks of that size, each written
 *     as a run to a scratch file of the base layer (scrnam_; a fixed-record
 *     file), and the runs are merged (in passes when there are too many to
 *     merge at once); the files are removed before the sort returns, also
 *     when it ends with a fatal error.  The index and record areas and the
 *     two record buffers of the caller are not used (the caller may pass
 *     its own work area; its contents stay as they were).
 *
 * The routines receive the record in a buffer of record_words words owned
 * by the sort, valid for the call only; the first argument of the input and
 * output routines points at the record length in words (the routines need
 * not read it).  The input routine fills the record and sets its status to
 * 0, or to any other value (the callers use -1) when no record is left. */
#ifndef QXBASE_SORT_H
#define QXBASE_SORT_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

typedef void (*qxb_sort_input)(const int32_t *context, int32_t *record, int32_t *status);
typedef int32_t (*qxb_sort_compare)(const int32_t *a, const int32_t *b);
typedef void (*qxb_sort_output)(const int32_t *context, int32_t *record);

/* Sorts the records the input routine delivers (see above).  A record
 * length below 1 or a missing routine is fatal (tag "SRTFIL"), and so are
 * memory exhausted by the input and a scratch file that cannot be made or
 * written (before any record is handed out) or read back (during the last
 * merge, after the records before it were handed out). */
QXB_API void srtfil_(const int32_t *record_words, const int32_t *memory_count, int32_t *index_area,
                     int32_t *record_area, int32_t *buffer1, int32_t *buffer2,
                     qxb_sort_input input, qxb_sort_compare compare, qxb_sort_output output);

QXB_END_DECLS

#endif
