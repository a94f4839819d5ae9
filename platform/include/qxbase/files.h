/* Plain files, files of any kind, directories.
 *
 * Plain files are raw bytes without a header, addressed by position from 1:
 * mxfer_ counts in 16-bit units, mxferb_ in bytes.  Paths resolve the way
 * the host's file system sees them ("\" and "/" separate, names compare
 * ignoring case, component by component); a create reuses an entry that
 * differs only in case.  Channels and directory handles are positive and
 * unique per kind; 0 and -1 are never valid.
 *
 * Statuses shared by the routines below (each routine lists its own):
 *   0 success; -1 the file or directory is missing or of the wrong kind;
 *   -2 the name is ambiguous (two entries differ only in case, none exact);
 *   -3 the system refused (permission, full disk, short transfer).
 * Existence tests answer 0 (exists), 1 (missing), -1 (the test failed:
 * ambiguity or permission).
 *
 * Value forms take NUL-terminated strings; outputs go into buffers of at
 * least QXB_PATH_BUFFER bytes (names.h). */
#ifndef QXBASE_FILES_H
#define QXBASE_FILES_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

/* ---- plain files --------------------------------------------------------- */
/* access 1 read, 2 update.  Status 0; -1 missing or not a plain file; -2
 * ambiguous; -3 refused. */
QXB_API void mopen_(int32_t *channel, const char *path, const int32_t *access, int32_t *status,
                    size_t path_len);
/* Creates an empty plain file (replacing one of that name) open for update.
 * Status 0; -1 the directory is missing or a directory is at the path; -2
 * ambiguous; -3 refused. */
QXB_API void mcreat_(int32_t *channel, const char *path, int32_t *status, size_t path_len);
QXB_API void mclose_(const int32_t *channel);
/* direction 1 write, 2 read; position and count in 16-bit units, position
 * from 1.  Status 0; -1 a read past the end (or short); -2 a failed write;
 * -3 a bad channel, direction, position or count. */
QXB_API void mxfer_(const int32_t *channel, const int32_t *direction, const int32_t *position,
                    const int32_t *count, void *buffer, int32_t *status);
/* As mxfer_ with byte positions (position p is file offset p - 1) and byte
 * counts. */
QXB_API void mxferb_(const int32_t *channel, const int32_t *direction, const int32_t *position,
                     const int32_t *count, void *buffer, int32_t *status);
/* Writes the channel's data out to the device. */
QXB_API void mflush_(const int32_t *channel);
/* 0 when a plain (regular) file exists at the path; 1 when not; -1 failed. */
QXB_API int32_t mexist_(const char *path, size_t path_len);
/* Byte-for-byte copy; the target is replaced only when the whole copy has
 * been written.  Status 0; -1 the source is missing or not a plain file; -2
 * ambiguous; -3 the target cannot be made (missing directory, a directory
 * at the path, refused); -4 a failed read or write. */
QXB_API void mcopy_(const char *from, const char *to, int32_t *status, size_t from_len,
                    size_t to_len);
QXB_API int32_t mcopyC(const char *from, const char *to);
/* Deletes a plain file.  Status 0; -1 missing or not a plain file; -2
 * ambiguous; -3 refused. */
QXB_API void mdelet_(const char *path, int32_t *status, size_t path_len);
/* Renames a plain file, replacing a file at the new path.  Status 0; -1 the
 * old file is missing; -2 ambiguous; -3 the new path cannot be used (missing
 * directory, a directory there) or the system refused. */
QXB_API void mrenam_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXB_API int32_t mrenamC(const char *from, const char *to);
/* Sets the file's modification time to now (nanoseconds).  Answers 0; -1
 * missing; -2 ambiguous; -3 refused. */
QXB_API int32_t mtouch_(const char *path, size_t path_len);
QXB_API int32_t mtouchC(const char *path);
/* Logical: true when the first file's modification time is strictly
 * earlier than the second's (nanoseconds); a missing first file counts as
 * older than an existing second one; a missing second file gives false. */
QXB_API int32_t molder_(const char *first, const char *second, size_t first_len,
                        size_t second_len);
/* The two values are kept; there is no waiting (no mandatory locks here). */
QXB_API void mwait_(const int32_t *a, const int32_t *b);
/* Deletes every plain file of the pattern's directory whose name matches
 * the pattern's last component ("?" one character, "*" any run, case
 * ignored).  Wildcards only in the last component; symbolic links are never
 * followed nor deleted.  Answers the number of files deleted. */
QXB_API int32_t mwldrm_(const char *pattern, size_t pattern_len);
/* Appends the line (trailing blanks dropped) to the coverage's log file
 * (file code 31), creating it when missing. */
QXB_API void mrklog_(const char *cover, const char *line, size_t cover_len, size_t line_len);

/* ---- files of any kind --------------------------------------------------- */
/* As mcopy_, mdelet_ and mexist_ for files whose inner format is never
 * read. */
QXB_API void acopy_(const char *from, const char *to, int32_t *status, size_t from_len,
                    size_t to_len);
QXB_API void adelet_(const char *path, int32_t *status, size_t path_len);
QXB_API int32_t aexist_(const char *path, size_t path_len);
/* 13 words: device, inode, mode, links, owner uid, group, special device,
 * size, access, modification and change times (seconds), block size,
 * blocks.  Status 0; -1 missing; -2 ambiguous. */
QXB_API void statf_(const char *path, int32_t *words, int32_t *status, size_t path_len);
/* qxb_disk_changes(): the steps this process's layer has taken that change
 * what is on disk (writes, truncations, creations, renames, removals), from
 * 0 at load.  A caller keeping a fact about a file (the file it holds open
 * is the one at its path) need look again only once the count has moved. */
QXB_API uint64_t qxb_disk_changes(void);
/* 0 when both paths name the same file (device and inode when both exist,
 * else the normalised paths compared ignoring case); 1 when not. */
QXB_API int32_t kmpfnm_(const char *a, const char *b, size_t a_len, size_t b_len);
/* Leaves the permissions that the umask gave the new file; answers 0. */
QXB_API int32_t setacl_(const char *path, size_t path_len);

/* ---- directories --------------------------------------------------------- */
/* A listing of the directory's entries: names upper-cased, "." and ".."
 * skipped, sorted by name, taken when the directory is opened.  Status 0;
 * -4 the directory cannot be opened (missing, not a directory, ambiguous,
 * refused). */
QXB_API void dopen_(const char *path, int32_t *handle, int32_t *status, size_t path_len);
/* Returns the handle, or -1 when the directory cannot be opened. */
QXB_API int32_t dopenC(const char *path);
/* The next entry: kind 2 a subdirectory, 1 anything else.  Status 0; -1 at
 * the end; -2 a bad handle or a name longer than the field. */
QXB_API void dentry_(const int32_t *handle, char *name, int32_t *kind, int32_t *status,
                     size_t name_len);
QXB_API void dentryname_(const int32_t *handle, char *name, int32_t *status, size_t name_len);
QXB_API void dentsc_(const int32_t *handle, char *name, int32_t *kind, int32_t *status,
                     size_t name_len);
/* The next entry of the listing that is a regular file, by its name as the
 * directory holds it (case kept, not upper-cased); subdirectories, symbolic
 * links (whatever they point at) and other kinds of entry are passed over.
 * It moves through the same listing as dentry_.  Status 0; -1 at the end;
 * -2 a bad handle or a name longer than the field (that entry is passed
 * over). */
QXB_API void dentfil_(const int32_t *handle, char *name, int32_t *status, size_t name_len);
/* Value form of dentsc_: returns its status. */
QXB_API int32_t dentscC(int32_t handle, char *name, int32_t *kind);
QXB_API void dclose_(const int32_t *handle);
QXB_API void dcloseC(int32_t handle);
/* Creates one directory (its parent must exist).  Status 0; -1 an entry of
 * that name exists; -2 the parent is missing or ambiguous; -3 refused. */
QXB_API void dcreat_(const char *path, int32_t *status, size_t path_len);
/* Deletes the directory with everything in it; symbolic links inside are
 * removed, never followed.  Status 0; -1 missing or not a directory (a
 * symbolic link is refused); -2 ambiguous; -3 something could not be
 * deleted. */
QXB_API void ddelet_(const char *path, int32_t *status, size_t path_len);
/* Status 0; -1 the old directory is missing; -2 the target exists; -3
 * ambiguous; -4 refused. */
QXB_API void drenam_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* Copies the regular files and subdirectories of a directory into the
 * target directory (made when missing), replacing files of the same name
 * (ignoring case); symbolic links are not copied.  Status 0; -1 the source
 * is missing; -2 ambiguous; -3 the target cannot be made; -4 a failed
 * copy. */
QXB_API void dcopyf_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* 0 when a directory exists at the path; 1 when not; -1 failed. */
QXB_API int32_t dexist_(const char *path, size_t path_len);
/* qxb_is_link(path): 1 when the path (resolved as the other routines
 * resolve names) is a symbolic link, which is not followed; 0 when it is
 * anything else or nothing is there; -1 an ambiguous name; an injected
 * failure gives its status. */
QXB_API int32_t qxb_is_link(const char *path, size_t path_len);
/* The current directory into buf; 0, or -1 when it does not fit. */
QXB_API int32_t dgetC(char *buf);
/* -2 when a file of the layer is open under the directory; else 0. */
QXB_API int32_t dirbusy_(const char *path, size_t path_len);

QXB_END_DECLS

#endif
