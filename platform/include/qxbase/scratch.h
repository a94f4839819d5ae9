/* Scratch names and scratch channels.
 *
 * Scratch files live in a private directory of the process, made with
 * mkdtemp (mode 0700) below $TMPDIR (or /tmp) on first use and removed with
 * everything in it at baseendC and at exit.  Every fresh name is reserved by
 * creating an empty file exclusively, so two callers (or two processes, for
 * the names beside a given path) never get the same name.
 *
 * A name that does not fit the caller's field leaves the field blank. */
#ifndef QXBASE_SCRATCH_H
#define QXBASE_SCRATCH_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

/* A fresh scratch file name (an empty file reserved in the scratch
 * directory); blank on failure. */
QXB_API void scrnam_(char *name, size_t name_len);
/* The same into a buffer of length bytes (NUL included); 0, or -1. */
QXB_API int32_t scrnamC(char *name, int32_t length);
/* A new file in the directory (a trailing "*" component is ignored; blank:
 * the current directory) named prefix + five digits, created empty and
 * exclusively; blank on failure. */
QXB_API void gennam_(const char *dir, const char *prefix, char *name, size_t dir_len,
                     size_t prefix_len, size_t name_len);
/* As gennam_, inside path when it is a directory, else beside it.  Status
 * 0; -1 the directory is missing; -2 the name does not fit the field; -3 no
 * name could be reserved. */
QXB_API void gennam2_(const char *path, const char *prefix, char *name, int32_t *status,
                      size_t path_len, size_t prefix_len, size_t name_len);
/* Value form: returns the status; name holds at least QXB_PATH_BUFFER. */
QXB_API int32_t gennam2C(const char *path, const char *prefix, char *name);
/* A private scratch file at path (a name beside one that scrnam_ gave):
 * created exclusively, never through a symbolic link, readable and
 * writable by its owner only; the open descriptor (read and write), or -1
 * when the file cannot be made (one is there already, or the system
 * refused).  The caller closes the descriptor and removes the file with
 * qxb_scratch_remove. */
QXB_API int qxb_scratch_create(const char *path);
/* Removes a scratch file (a name scrnam_ gave, or one beside it). */
QXB_API void qxb_scratch_remove(const char *path);
/* The member file name of member m of set s, in the scratch directory. */
QXB_API void mixxnm_(const int32_t *set, const int32_t *member, char *path, size_t path_len);

/* Anonymous sequential scratch: records of words appended, rewound, read
 * back in order.  scrget_ gives a handle (-1 on failure). */
QXB_API void scrget_(int32_t *handle);
/* Appends a record of length words. */
QXB_API void bwrite_(const int32_t *handle, const int32_t *buffer, const int32_t *length);
/* The next read starts again at the first record. */
QXB_API void brewnd_(const int32_t *handle);
/* Reads the next record into at most length words (a shorter record is
 * padded with zero words).  Status 0; -1 at the end; -2 a bad handle. */
QXB_API void bread_(const int32_t *handle, int32_t *buffer, const int32_t *length,
                    int32_t *status);
/* Releases the scratch. */
QXB_API void scrgiv_(const int32_t *handle);

QXB_END_DECLS

#endif
