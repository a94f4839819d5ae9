/* Text units: numbered connections to text files read and written line by
 * line.
 *
 * A unit is taken from the pool (lunget_), connected to a file (lunopn_),
 * read or written a line at a time, and closed keeping the file (luncls_);
 * lungiv_ gives it back (closing it first when it is still connected).
 * Lines end with LF when written; on reading one trailing CR is dropped so
 * that files made on Windows read the same.  Written lines are trimmed of
 * trailing blanks; read lines are blank-padded into the caller's field.
 * As in sequential files, a line written becomes the last line of the file.
 *
 * isopenfile_ / isclosedfile_ keep the registry of the text files that the
 * library holds open (kind "AFILE"). */
#ifndef QXBASE_TEXTUNIT_H
#define QXBASE_TEXTUNIT_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

/* Connection modes of lunopn_. */
enum {
  QXB_LUN_READ = 1,   /* an existing file, for reading, at its first line */
  QXB_LUN_APPEND = 2, /* an existing file, for reading and writing, after its last line */
  QXB_LUN_NEW = 3     /* a new file for writing (an entry at the path is removed first) */
};

/* A free unit, or -1 when every unit is taken. */
QXB_API void lunget_(int32_t *unit);
QXB_API void lungiv_(const int32_t *unit);

/* Status 0; -1 the unit is not taken or already connected, or a bad mode;
 * -2 the file is missing or not a plain file (or, for a new file, its
 * directory is missing or a directory is at the path); -3 the name is
 * ambiguous; -4 the system refused. */
QXB_API void lunopn_(const int32_t *unit, const char *path, const int32_t *mode, int32_t *status,
                     size_t path_len);
/* Status 0 and the line; -1 end of file; -2 a read error (or the unit is not
 * connected for reading); 1 the line is longer than the field, which holds
 * its beginning. */
QXB_API void lunrdl_(const int32_t *unit, char *line, int32_t *status, size_t line_len);
/* Status 0; -2 a write error (or the unit is not connected for writing). */
QXB_API void lunwrl_(const int32_t *unit, const char *line, int32_t *status, size_t line_len);
/* The next line read as it lies, without copying it into a field:
 * *line and *n give its text (its LF and one trailing CR dropped, not
 * padded, not cut), valid until the next call on the unit.  Answers 0; -1
 * end of file; -2 a read error (or the unit is not connected). */
QXB_API int32_t qxb_lun_read_view(int32_t unit, const char **line, size_t *n);
/* Writes n bytes of whole lines, each ended by LF already, as lunwrl_
 * writes one line (nothing trimmed), in one transfer: for a caller that
 * gathers its lines.  A text not ended by LF leaves the file's last line
 * open.  Answers 0; -2 a write error (or the unit is not connected for
 * writing). */
QXB_API int32_t qxb_lun_write_text(int32_t unit, const char *text, size_t n);
/* Back to the first line. */
QXB_API void lunrew_(const int32_t *unit);
/* One line back; after the end of file was read, back to the end of the
 * data (the next line written follows the last line). */
QXB_API void lunbsp_(const int32_t *unit);
/* The path of the connected file.  Status 0; -1 not connected; -2 the name
 * does not fit the field (which is left blank). */
QXB_API void lunnam_(const int32_t *unit, char *name, int32_t *status, size_t name_len);
/* Closes the connection, keeping the file; the unit stays taken. */
QXB_API void luncls_(const int32_t *unit);

/* Registers an open text file: kind ("AFILE"), path, mode (1 read, 2 write
 * or append), a reserved value (0), unit. */
QXB_API void isopenfile_(const char *kind, const char *path, const int32_t *mode,
                         const int32_t *reserved, const int32_t *unit, size_t kind_len,
                         size_t path_len);
QXB_API void isclosedfile_(const char *kind, const char *path, const int32_t *unit,
                           size_t kind_len, size_t path_len);

QXB_END_DECLS

#endif
