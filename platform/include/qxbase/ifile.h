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

QXB_API void iopen_(int32_t *channel, const char *path, const int32_t *record_length,
                    const int32_t *access, int32_t *status, size_t path_len);
QXB_API void icreat_(int32_t *channel, const char *path, const int32_t *record_length,
                     int32_t *status, size_t path_len);
QXB_API void iclose_(const int32_t *channel);
QXB_API void iread_(const int32_t *channel, void *buffer, const int32_t *record_length,
                    const int32_t *record, int32_t *status);
QXB_API void iwrite_(const int32_t *channel, const void *buffer, const int32_t *record_length,
                     const int32_t *record, int32_t *status);
QXB_API void irecs_(const int32_t *channel, const int32_t *record_length, int32_t *count);
QXB_API void iflush_(const int32_t *channel);

QXB_API void icopy_(const char *from, const char *to, int32_t *status, size_t from_len,
                    size_t to_len);
QXB_API void idelet_(const char *path, int32_t *status, size_t path_len);
QXB_API void irenam_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXB_API int32_t iexist_(const char *path, size_t path_len);
/* The busy-file wait: the two values are kept; there is no waiting and no
 * locking (the files have no mandatory locks here). */
QXB_API void iwait_(const int32_t *wait, const int32_t *interval);

QXB_END_DECLS

#endif
