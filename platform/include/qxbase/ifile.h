/* Fixed-record files: headerless records of one byte length, numbered from
 * 1; record n lies at byte offset (n - 1) x length.  The record length is
 * given at every open (one file may be opened with different lengths) and
 * again at every transfer.  Numbers in records are in the process file
 * order (byteorder.h, channel kind 2); the routines move bytes unconverted.
 * Writing past the end extends the file, the gap filled with zero bytes; a
 * read past the end, or of a short record at the end, fails with -1.
 * Channels are positive; 0 and -1 are never valid.  Channels open on the
 * same file share one buffer, so each sees what the others wrote.
 *
 * Statuses shared by the routines below (each routine lists its own):
 *    0  success
 *   -1  missing file; a read past the end or of a short record
 *   -2  ambiguous name (two entries differ only in case, none exact)
 *   -3  the system refused; a bad channel, length or record number
 *   -4  a failed read or write
 *   -6  the channel is open for reading only
 * Existence tests answer 0 (a regular file exists), 1 (missing), -1 (the
 * test failed: ambiguity). */
#ifndef QXBASE_IFILE_H
#define QXBASE_IFILE_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

/* iopen_(channel out, path, record length in bytes, access, status out):
 * opens an existing file; access 2 (or more) reads and writes, anything
 * else reads only.  Status, in the order of the checks: an injected
 * failure; -1 blank path or no regular file there; -2 ambiguous name; -3
 * the system refused.  On failure the channel is untouched. */
QXB_API void iopen_(int32_t *channel, const char *path, const int32_t *record_length,
                    const int32_t *access, int32_t *status, size_t path_len);
/* icreat_(channel out, path, record length, status out): creates the file
 * empty (replacing one of that name, or an entry differing only in case)
 * and opens it for reading and writing.  Status: an injected failure; -1
 * blank path or the directory is missing; -2 ambiguous name; -3 a directory
 * at the path or the system refused. */
QXB_API void icreat_(int32_t *channel, const char *path, const int32_t *record_length,
                     int32_t *status, size_t path_len);
/* iclose_(channel): writes the shared buffer out and frees the channel; an
 * unknown channel is ignored. */
QXB_API void iclose_(const int32_t *channel);
/* iread_(channel, buffer out, record length, record number, status out):
 * record n, unconverted; a record length below 1 means the open's.  Status:
 * an injected failure; -3 unknown channel, no usable length or n below 1;
 * -1 past the end or a short record at the end; -4 a failed read.  On
 * failure the buffer is untouched. */
QXB_API void iread_(const int32_t *channel, void *buffer, const int32_t *record_length,
                    const int32_t *record, int32_t *status);
/* iwrite_(channel, buffer, record length, record number, status out):
 * writes record n, extending the file with zero bytes when n lies past the
 * end.  Status: an injected failure; -3 unknown channel, no usable length
 * or n below 1; -6 read-only channel; -4 a failed write. */
QXB_API void iwrite_(const int32_t *channel, const void *buffer, const int32_t *record_length,
                     const int32_t *record, int32_t *status);
/* irecs_(channel, record length, count out): the number of whole records of
 * that length (a length below 1 means the open's); 0 for an unknown channel. */
QXB_API void irecs_(const int32_t *channel, const int32_t *record_length, int32_t *count);
/* qxb_iread_run(channel, first record, count, record length, buffer out,
 * status out): records first .. first + count - 1, unconverted, one after
 * the other into the buffer (count x length bytes), as that many iread_
 * calls would fill it, in one transfer for a caller that reads a file in
 * sequence.  It stops at the first record iread_ would not read and
 * returns the number read; *status is 0 when all count were read, else the
 * status iread_ gives that record: -1 past the end or a short record.  A
 * failed read gives -4 and 0 read (the caller may then read the run record
 * by record); -3 and 0 read for an unknown channel, no usable length, first
 * below 1, count below 0 or no buffer.  Injected failures count one iread_
 * per record, each as iread_ answers it.  The bytes of records not read
 * are undefined. */
QXB_API int32_t qxb_iread_run(int32_t channel, int32_t first, int32_t count,
                              int32_t record_length, void *buffer, int32_t *status);
/* iflush_(channel): writes the shared buffer out. */
QXB_API void iflush_(const int32_t *channel);

/* icopy_(from, to, status out): copies the whole file (of any content) over
 * the target, which is replaced only once the copy is complete; buffers of
 * open channels on the source are written out first.  Status: an injected
 * failure; -1 no regular file at the source; -2 an ambiguous name; -3 the
 * target cannot be made; -4 a failed read or write. */
QXB_API void icopy_(const char *from, const char *to, int32_t *status, size_t from_len,
                    size_t to_len);
/* idelet_(path, status out): deletes the file.  Status: an injected
 * failure; -1 no regular file there; -2 ambiguous name; -3 refused. */
QXB_API void idelet_(const char *path, int32_t *status, size_t path_len);
/* irenam_(from, to, status out): renames the file, replacing a file at the
 * new path.  Status: an injected failure; -1 no regular file at the old
 * path; -2 an ambiguous name; -3 the new path cannot be used or the system
 * refused. */
QXB_API void irenam_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* iexist_(path): 0 when a regular file exists at the path; 1 when not
 * (blank path, missing, a directory); -1 an ambiguous name; an injected
 * failure gives its status. */
QXB_API int32_t iexist_(const char *path, size_t path_len);
/* The busy-file wait: the two values are kept; there is no waiting and no
 * locking (the files have no mandatory locks here). */
QXB_API void iwait_(const int32_t *wait, const int32_t *interval);

QXB_END_DECLS

#endif
