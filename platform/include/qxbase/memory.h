/* Memory lists, memory channels, heap memory and growable arrays.
 *
 * Memory lists and memory channels share one handle space: memget_,
 * memput_, memrecs_ and memdel_ serve both.  A memory list holds numbered
 * items (from 1) of a fixed number of 4-byte words, given at memcre_; it
 * grows as items are stored.  A memory channel reads and writes numbered
 * records of a fixed number of words (512 for index nodes) directly in a
 * plain file: record r lies at byte (r - 1) x record bytes, there is no
 * header, and words are moved unconverted (callers convert byte order), so
 * a channel sees exactly the bytes that a plain-file transfer writes to the
 * same file and the other way round.
 *
 * Handles are positive, unique among lists and channels for the life of
 * the process; 0 and -1 are never handles.  Routines without a status that
 * are given an unknown handle, and stores that cannot be carried out, end
 * the operation with a fatal message (tag "MEMPUT" ...): a store that is
 * silently lost would corrupt the caller's data.
 *
 * Growable arrays hold int32 or 8-byte float entries by index from 1 and
 * grow as entries beyond their end are set; they have a handle space of
 * their own. */
#ifndef QXBASE_MEMORY_H
#define QXBASE_MEMORY_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

/* ---- memory lists and memory channels ------------------------------------ */
/* Start-up of the memory lists.  Harmless when repeated: lists and channels
 * already made stay as they are. */
QXB_API void memini_(void);

/* Creates an empty memory list of items of item_words 4-byte words.
 * Status 0; -1 item_words below 1; -2 no memory.  On failure the handle
 * is 0. */
QXB_API void memcre_(int32_t *handle, const int32_t *item_words, int32_t *status);

/* Copies item (list) or record (channel) n into buffer (item words or
 * record words).  Status 0; -1 n below 1 or beyond the last item stored
 * (list) or beyond the last whole record of the file (channel); -2 the
 * handle is neither a list nor a channel; -3 the file could not be read.
 * On failure the buffer is untouched. */
QXB_API void memget_(const int32_t *handle, const int32_t *n, void *buffer, int32_t *status);

/* Stores buffer as item or record n (from 1), overwriting it in place.  A
 * list grows to n items, items between the old end and n being zero items;
 * a channel extends its file the same way (storing one past the last record
 * appends it).  No status: an unknown handle, n below 1, a read-only
 * channel, a failed write or exhausted memory are fatal. */
QXB_API void memput_(const int32_t *handle, const int32_t *n, const void *buffer);

/* Releases a memory list.  A memory channel is closed keeping its file.
 * A handle below 1 or unknown does nothing. */
QXB_API void memdel_(const int32_t *handle);

/* Number of items of a list (the highest item number stored), or of whole
 * records in a channel's file (its size divided by the record bytes); -1
 * for an unknown handle. */
QXB_API void memrecs_(const int32_t *handle, int32_t *count);

/* The words per item of a list (as given at memcre_), or per record of a
 * channel; -1 for an unknown handle. */
QXB_API void memwds_(const int32_t *handle, int32_t *words);

/* Opens a memory channel over the plain file at path.  access: 2 creates
 * the file (emptying one that exists) open for update; 3 opens an existing
 * file read-only; 4 opens an existing file for update.  record_words: the
 * words per record (index nodes use 512).  Status 0; -1 the file (access 3
 * and 4) or its directory (access 2) is missing, or a directory is at the
 * path; -2 the name is ambiguous (two entries differ only in case); -3 the
 * system refused; -4 a bad access code or record length.  On failure the
 * handle is 0 and no file was created. */
QXB_API void memxopenchannel_(int32_t *handle, const char *path, const int32_t *access,
                              const int32_t *record_words, int32_t *status, size_t path_len);

/* Closes a memory channel; keep true (bit 0 set) keeps the file, false
 * deletes it.  An unknown handle does nothing. */
QXB_API void memxclosechannel_(const int32_t *handle, const int32_t *keep);

/* The file channel of a memory channel for the byte-order routines of
 * channel kind 0.  Plain files and memory-channel files use the one
 * process-wide file byte order, so the value names the memory channel
 * itself; 0 for a list or an unknown handle. */
QXB_API void memgetchn_(const int32_t *handle, int32_t *channel);

/* Records the two lock values of a memory channel.  There is no locking
 * and no waiting: the values are kept and otherwise ignored.  An unknown
 * handle does nothing. */
QXB_API void memlock_(const int32_t *handle, const int32_t *first, const int32_t *second);

/* ---- heap memory ---------------------------------------------------------- */
/* Resizes a block (ptr null: a new block) to size bytes, keeping its
 * contents up to the smaller size.  Answers the block, or null when memory
 * is exhausted; the old block then stays valid and unchanged.  A size of 0
 * answers a valid block of at least one byte, so null always means
 * failure. */
QXB_API void *QX_ReAlloc(void *ptr, size_t size);

/* An owned copy of a NUL-terminated string, to be freed with QX_Free;
 * null when memory is exhausted or the string is null. */
QXB_API char *QX_StrDup(const char *text);

/* Frees a block of QX_ReAlloc or QX_StrDup; null does nothing. */
QXB_API void QX_Free(void *ptr);

/* ---- growable arrays ------------------------------------------------------ */
/* Creates an empty growable array of int32 (arraycreint_) or 8-byte float
 * (arraycredble_) entries.  Status 0; -1 no memory.  On failure the handle
 * is 0. */
QXB_API void arraycreint_(int32_t *handle, int32_t *status);
QXB_API void arraycredble_(int32_t *handle, int32_t *status);

/* Sets entry index (from 1); the array grows to index entries, entries
 * between its old end and index being 0.  An unknown handle, an array of
 * the other type, index below 1 or exhausted memory are fatal. */
QXB_API void arrayputint_(const int32_t *handle, const int32_t *index, const int32_t *value);
QXB_API void arrayputdble_(const int32_t *handle, const int32_t *index, const double *value);

/* Reads entry index (from 1); an entry never set (beyond the end, or below
 * 1) reads 0.  An unknown handle or an array of the other type is fatal. */
QXB_API void arraygetint_(const int32_t *handle, const int32_t *index, int32_t *value);
QXB_API void arraygetdble_(const int32_t *handle, const int32_t *index, double *value);

/* Releases an array (either routine releases either type); an unknown
 * handle does nothing. */
QXB_API void arraycloseint_(const int32_t *handle);
QXB_API void arrayclosedble_(const int32_t *handle);

QXB_END_DECLS

#endif
