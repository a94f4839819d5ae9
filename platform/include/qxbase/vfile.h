/* Variable-record files: numbered records of 4-byte words with a stored
 * type code (its absolute value names the kind of file, a negative sign
 * double precision), an optional fixed record length and a user header.
 *
 * Records count from 1 and may have any length, 0 included; a rewrite may
 * change the length and may lie past the last record; numbers between
 * present records may have no entry.  Words are moved unconverted: convert
 * them with the byte-order routines of channel kind 1 (byteorder.h).  A
 * channel keeps a sequential read position: vread_ and vrd3_ go on after
 * the record read last (by any read), vrewnd_ starts again before record 1,
 * writes never move it.  Channels are positive; 0 and -1 are never valid.
 * Channels open on the same file share its records and buffers.
 *
 * Statuses shared by the routines below (each routine lists its own):
 *    0  success
 *   -1  missing file; past the highest record; no started record
 *   -2  ambiguous name (two entries differ only in case, none exact);
 *       a record number inside the range without an entry
 *   -3  the system refused (permission, I/O); a bad channel or argument
 *   -4  not a variable-record file, or damaged (truncated, bad header or
 *       log); a failed read or write
 *   -5  create mode 2 and the file exists; words outside the record
 *   -6  the channel is open for reading only
 *   -7  a length that the file's fixed record length forbids
 * vwrite_, vwritr_, vheadw_, vflush_ and vclose_ have no status: a failed
 * write is reported through fatal_ ("Error writing record %1% of %2%",
 * tag "VWRITE"), since going on would lose data silently. */
#ifndef QXBASE_VFILE_H
#define QXBASE_VFILE_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

/* Start-up of the variable-record files; harmless when repeated. */
QXB_API void vinit_(void);

/* vopen_(channel out, path, stored type code out, access, constant, second
 * value out, status out): opens an existing variable-record file; access 2
 * (or more) reads and writes, anything else reads only; the constant is
 * not used and the second value is always 0.
 * Status, in the order of the checks: an injected failure; -1 blank path or
 * no regular file there; -2 ambiguous name; -3 the system refused; -4 not a
 * variable-record file or damaged (a truncated file, a bad header or log).
 * On failure nothing is opened and channel and type code are untouched. */
QXB_API void vopen_(int32_t *channel, const char *path, int32_t *type_code, const int32_t *access,
                    const int32_t *constant, int32_t *second, int32_t *status, size_t path_len);
/* vcreat_(channel out, path, stored type code, access, keep, constant,
 * fixed record length in words, status out): creates an empty file and
 * opens it for reading and writing whatever the access says.  keep 2
 * creates only when no file of that name exists; any other keep replaces
 * one.  A fixed length of 0 means variable-length records.  The new file's
 * words are in the process file order.
 * Status: an injected failure; -1 blank path or the directory is missing;
 * -2 ambiguous name; -3 a negative fixed length, a directory at the path,
 * or the system refused; -5 keep 2 and the file exists.  On failure the
 * channel is untouched. */
QXB_API void vcreat_(int32_t *channel, const char *path, const int32_t *type_code,
                     const int32_t *access, const int32_t *keep, const int32_t *constant,
                     const int32_t *fixed_length, int32_t *status, size_t path_len);
/* vtype_(channel, v-file type out): 0 for every file this layer writes; 0
 * for a channel that is not open. */
QXB_API void vtype_(const int32_t *channel, int32_t *vfile_type);
/* vclose_(channel): writes the buffers out, compacts a file whose dead
 * space exceeds its live data, and frees the channel.  An unknown channel
 * is ignored.  Buffered records that cannot be written: fatal "Error
 * writing record %1% of %2%" (the channel is freed all the same). */
QXB_API void vclose_(const int32_t *channel);
/* vclosq_(channel, records out, status out): closes as vclose_ does, but
 * answers a write that failed (now or since the file was opened) instead
 * of raising it.  Status 0; -4 a write failed: the file keeps the records
 * wholly written before the first that could not be (a shapefile: records
 * 1 to `records`), readable at the next open; -3 an unknown channel.
 * `records` is the highest record the file keeps (0 for an unknown
 * channel).  The channel is freed either way; nothing is reported. */
QXB_API void vclosq_(const int32_t *channel, int32_t *records, int32_t *status);

/* vread_(channel, record number out, buffer out, length out, status out):
 * the next present record after the read position (numbers without an
 * entry are skipped).  Status: an injected failure; -3 unknown channel; -1
 * no record left; -4 a failed read.  On non-zero status the outputs are
 * untouched.  The buffer must hold the record. */
QXB_API void vread_(const int32_t *channel, int32_t *record, void *buffer, int32_t *length,
                    int32_t *status);
/* vreadr_(channel, record number, buffer out, length out, status out):
 * record n; an entry of length 0 reads with status 0 and length 0.
 * Status: an injected failure; -3 unknown channel or n below 1; -1 n past
 * the highest record; -2 no entry for n; -4 a failed read.  A record read
 * becomes the read position. */
QXB_API void vreadr_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *length,
                     int32_t *status);
/* vwrite_(channel, record number out, buffer, length in words): appends the
 * record as number highest + 1.  No status: an unknown or read-only
 * channel, a negative length or one the fixed length forbids, and a failed
 * write are fatal ("Error writing record %1% of %2%", tag "VWRITE").  An
 * append on an open, writable channel with nothing armed asks the store
 * what vwrite_checked would, in the same order, without the other checks. */
QXB_API void vwrite_(const int32_t *channel, int32_t *record, const void *buffer,
                     const int32_t *length);
/* vwritr_(channel, record number, buffer, length): writes record n,
 * replacing any record of that number, with any length the file allows
 * (0 included), also past the highest record.  Failures as vwrite_; n
 * below 1 is one of them. */
QXB_API void vwritr_(const int32_t *channel, const int32_t *record, const void *buffer,
                     const int32_t *length);
/* vdelr_(channel, record number, status out): deletes record n; reading it
 * by number then gives -2 (or -1 when it was the highest).  Status: an
 * injected failure; -3 unknown channel or n below 1; -6 read-only channel;
 * -1 n past the highest record; -2 no entry for n; -4 a failed write. */
QXB_API void vdelr_(const int32_t *channel, const int32_t *record, int32_t *status);

/* vnrec_(channel, count out): the highest record number present (entries of
 * length 0 count); 0 for an empty file or an unknown channel. */
QXB_API void vnrec_(const int32_t *channel, int32_t *count);
/* The fixed record length of an open file in words; 0 for variable-length
 * records or a channel that is not open. */
QXB_API void vfixed_(const int32_t *channel, int32_t *words);
QXB_API void vsize_(const int32_t *channel, int32_t *words);
QXB_API void vnext_(const int32_t *channel, int32_t *record);
QXB_API void vrewnd_(const int32_t *channel);
QXB_API void vflush_(const int32_t *channel);

/* vheadr_(channel, buffer out, number of words): the user header as
 * written, unconverted; words never written (or beyond the header's
 * capacity) read as zero.  An unknown channel gives zeros. */
QXB_API void vheadr_(const int32_t *channel, void *buffer, const int32_t *words);
/* vheadw_(channel, buffer, number of words): writes the first words of the
 * user header (the caller has converted them).  An unknown or read-only
 * channel, more words than the header holds (32) or a failed write: fatal
 * "Error writing the user header of %1%" (tag "VHEADW"). */
QXB_API void vheadw_(const int32_t *channel, const void *buffer, const int32_t *words);

/* Piecewise records: start a record (by sequence or number, reading; by
 * appending or number, writing), then move words of it by first word (from
 * 1) and count. */
QXB_API void vrd3_(const int32_t *channel, int32_t *record, int32_t *length, int32_t *status);
QXB_API void vrdr3_(const int32_t *channel, const int32_t *record, int32_t *length, int32_t *status);
QXB_API void vrdr4_(const int32_t *channel, const int32_t *first, const int32_t *count, void *buffer,
                    int32_t *status);
/* vrdw_(channel, record number out, buffer out, capacity in words, length
 * out, status out): starts reading the next present record in sequence, as
 * vrd3_ does, and reads its first min(length, capacity) words into the
 * buffer, as vrdr4_ of those words would, in one call.  A record longer
 * than the capacity stays started: vrdr4_ reads the rest.  For injected
 * failures it counts as the vrd3_ and (when it reads words) the vrdr4_ it
 * stands for.  Status: an injected failure; -3 unknown channel or a
 * negative capacity; -1 no record left; -4 a failed read, the record
 * started all the same (record number and length are set).
 * vrdrw_(channel, record number, buffer out, capacity, length out, status
 * out): the same for record n, as vrdr3_ and vrdr4_ would.  Status: an
 * injected failure; -3 unknown channel, n below 1 or a negative capacity;
 * -1 n past the highest record; -2 no entry for n; -4 a failed read. */
QXB_API void vrdw_(const int32_t *channel, int32_t *record, void *buffer, const int32_t *capacity,
                   int32_t *length, int32_t *status);
QXB_API void vrdrw_(const int32_t *channel, const int32_t *record, void *buffer,
                    const int32_t *capacity, int32_t *length, int32_t *status);
/* qxb_vfetch_next(channel, buffer out, capacity) and qxb_vfetch_record(
 * channel, record number, buffer out, capacity): vrdw_ and vrdrw_ with
 * their values passed and their outputs returned, for a caller that reads
 * record after record: the same steps, statuses, injected failures and
 * words in the buffer.  `started` is 1 when the routine would have set its
 * record number and length outputs, which `record` and `length` then hold
 * (record is the number asked for in qxb_vfetch_record); otherwise all
 * three are 0. */
typedef struct qxb_vfetch_t {
  int32_t status;
  int32_t started;
  int32_t record;
  int32_t length;
} qxb_vfetch_t;
QXB_API qxb_vfetch_t qxb_vfetch_next(int32_t channel, void *buffer, int32_t capacity);
QXB_API qxb_vfetch_t qxb_vfetch_record(int32_t channel, int32_t record, void *buffer,
                                       int32_t capacity);
/* qxb_vfetch_view_next(channel, scratch, capacity, words out):
 * qxb_vfetch_next for a caller that only reads the words.  When a record
 * is started, *words points at its first min(length, capacity) words:
 * where they lie in the file's read window (valid until the next call on a
 * channel of that file; never to be written), or in scratch, which then
 * holds them as qxb_vfetch_next would have filled it.  scratch must hold
 * capacity words either way.  Steps, statuses and injected failures are
 * those of qxb_vfetch_next; *words is untouched when no record is
 * started. */
QXB_API qxb_vfetch_t qxb_vfetch_view_next(int32_t channel, void *scratch, int32_t capacity,
                                          const void **words);
QXB_API void vwrt3_(const int32_t *channel, int32_t *record, const int32_t *length, int32_t *status);
QXB_API void vwrtr3_(const int32_t *channel, const int32_t *record, const int32_t *length,
                     int32_t *status);
QXB_API void vwrtm3_(const int32_t *channel, const int32_t *length, int32_t *status);
QXB_API void vwrtr4_(const int32_t *channel, const int32_t *first, const int32_t *count,
                     const void *buffer, int32_t *status);
/* vputr_(channel, record number, words, length, status out): writes record
 * n whole from its words in one append and starts writing it, as vwrtr3_
 * followed by vwrtr4_ of every word would, without the zero-filled record
 * between.  Status: an injected failure; -3 unknown channel, n below 1, or
 * no words for a positive length; -6 read-only channel; -7 a negative
 * length or one the fixed length forbids; -4 a failed write. */
QXB_API void vputr_(const int32_t *channel, const int32_t *record, const void *buffer,
                    const int32_t *length, int32_t *status);

/* Files by name; these work on files of any inner format. */
QXB_API void vexist_(const char *path, int32_t *exists, size_t path_len);
QXB_API void vdelet_(const char *path, int32_t *status, size_t path_len);
QXB_API void vrenam_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXB_API void vcopy_(const char *from, const char *to, int32_t *status, size_t from_len,
                    size_t to_len);

QXB_END_DECLS

#endif
