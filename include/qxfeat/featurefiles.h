/* The feature-class files of a coverage and the text files of the library.
 *
 * Feature-class files hold the records of one feature class of a coverage
 * (arcs, label points, links, ...), or plain int32 words for the AZ and LZ
 * files, in variable-record files of qxbase.  Each routine ends in "_" and
 * takes every argument by pointer; text arguments are blank-padded fields
 * whose lengths follow all visible arguments as size_t, in order.  Logicals
 * are -1 true and 0 false.
 *
 * Each routine's contract stands beside its declaration; a family of one
 * shape states the shape once and then what each member changes. */
#ifndef QXFEAT_FEATUREFILES_H
#define QXFEAT_FEATUREFILES_H

#include "qxfeat/export.h"

/* ---- text files opened on text units ------------------------------------ */
/* A text file is opened on a text unit of qxbase, read or written a line at
 * a time with the unit routines of qxbase, and closed with afcls_.  Status 0
 * is success, -1 failure (no message); a failure holds no unit and leaves
 * unit -1.  An open file is registered as an "AFILE" (mode 1 read, 2
 * write).  Arguments: unit (out), name (in, path), status (out).
 *
 * afopnr_: opens an existing text file for reading, at its first line.
 *   Checks: the path names no plain file (or a directory); no unit free or
 *   the unit cannot be connected.
 * afopn2_: as afopnr_.
 * afopna_: opens an existing text file for appending: the next line written
 *   follows its last line.  Checks: no plain file (or a directory); the
 *   file cannot be opened for update; no unit free or not connected; a read
 *   error while reading to the end.
 * afcre_: creates a new text file for writing, replacing a plain file of
 *   that name.  Checks: no unit free; a blank path; a directory at the
 *   path; (a plain file there is deleted); the file cannot be created; its
 *   access rights cannot be set (the new file stays).  The file gets 0666
 *   less the umask, and a symbolic link at the path is removed, never
 *   followed.
 * afcls_(unit in): closes the file, keeping it, removes its registration
 *   and gives the unit back; a unit not connected is only given back. */

QXF_API void afopnr_(int32_t *unit, const char *name, int32_t *status, size_t name_len);
QXF_API void afopna_(int32_t *unit, const char *name, int32_t *status, size_t name_len);
QXF_API void afopn2_(int32_t *unit, const char *name, int32_t *status, size_t name_len);
QXF_API void afcre_(int32_t *unit, const char *name, int32_t *status, size_t name_len);
QXF_API void afcls_(const int32_t *unit);

/* ---- ARC, LAB, CNT and LNK feature-class files ----------------------------
 * A file is named by a feature handle, 201 to 260, one table of 60 handles
 * per family; all 60 busy is fatal ("No free handles.").  Records in memory
 * are always double precision; single-precision files are narrowed on write
 * and widened on read, and a write leaves the caller's record as it was.
 *
 *   ARC record: int32 user id, two node numbers, two polygon numbers, the
 *               vertex count n, then n pairs of 8-byte floats x, y.
 *   LAB record: int32 user id, int32 second value, 8-byte floats x, y and the
 *               box xmin, ymin, xmax, ymax ((1, 0, 0, 0): no box given).
 *   CNT record: 8-byte floats x, y, int32 m, m int32 LAB record numbers.
 *   LNK record: four 8-byte floats x1, y1, x2, y2.
 *
 * KFILE (open, create, delete): 1 the coverage's file, 2 its alternate copy,
 * 3 the cover argument is a path (created single precision), 4 on create a
 * path in double precision, 5 and 6 further variants where the family has
 * them.  IOTYPE and KEEP go to qxbase unchanged (vopen_: IOTYPE 2 or more
 * opens for update, any other value for reading; vcreat_: KEEP 2 creates
 * only when no file of that name exists (-5 otherwise), any other value
 * replaces one).  KOPT (rename): 1 the
 * alternate copy becomes the coverage's file, else the reverse.  Statuses:
 * 0 success; the base library's status from open, create, read, delete and
 * rename; -3 a handle outside 201..260 or not open; -4 a stored record whose
 * length disagrees with its counts; copies -1 source not opened, -2 target
 * not created, -3 a read failed before the end.  The routines with a "2"
 * before the underscore are the defaults behind the call-table wrappers of
 * the same name without it (slots 97 to 119); a wrapper takes and gives
 * exactly what its default does.
 *
 * The routines of every family (xxx stands for arc, lab, cnt, lnk):
 * xxxbd_: marks the family's 60 handles free; the first start-up calls it.
 * xxxopn_(handle out, cover in, IOTYPE in, KFILE in, status out): opens an
 *   existing file.  The lowest free handle is written to handle first and
 *   stays there even when the open fails (the handle is then free); all 60
 *   busy is fatal "No free handles." (tag XXXOPN).  Status: qxbase's vopen_
 *   (0 success).  Precision: single for a file of v-file type 1; with KFILE
 *   3 from the stored type code's sign; otherwise the coverage's (ctype_:
 *   2 double, anything else single).
 * xxxcre_(handle out, cover in, KEEP in, KFILE in, status out): creates a
 *   new file and opens it; handle as for the open (tag XXXCRE).  A file that
 *   is not a path takes the coverage's precision (none counts as single);
 *   stored type code +K single, -K double.  Status: qxbase's vcreat_.
 * xxxcls_(handle in): closes the file and frees the handle; a handle not
 *   open is ignored.
 * xxxrd_(handle in, recno out, record out, status out): reads the next
 *   record, widened to double precision.  xxxrdr_(handle, recno in, record
 *   out, status out): reads record recno.  Status in the order of the
 *   checks: -3 the handle is not open; qxbase's read status (-1 at the end
 *   of the file, a failed read); -4 a stored length the record's own counts
 *   disagree with.  On a non-zero status record and recno are untouched.
 * xxxwt_(handle in, recno out, record in): appends the record; recno
 *   receives its number.  xxxwtr_(handle, recno in, record in): writes
 *   record recno, replacing it or adding it past the last.  The caller's
 *   record is the same afterwards.  A handle not open is fatal "Feature
 *   handle %1% is not open." (tag XXXWT or XXXWTR); so is a failed write.
 * xxxdlr_(handle in, recno in, status out): deletes record recno; -3 a
 *   handle not open, else qxbase's vdelr_ status.
 * xxxrec_(handle, count out): the number of records; xxxsiz_(handle, size
 *   out): the sum of the records' lengths in words; xxxnxt_(handle, recno
 *   out): the number the next append gives.  Each gives 0 for a handle not
 *   open.
 * xxxrew_(handle): the next sequential read starts at the first record;
 *   xxxfsh_(handle): writes the file's buffers out.  Nothing for a handle
 *   not open.
 * xxxexi_(cover in, exists out): whether the coverage's own file (code K)
 *   exists, a logical.
 * xxxdel_(cover, KFILE, status out): deletes a file, the file codes of the
 *   open; qxbase's vdelet_ status.
 * xxxren_(cover, KOPT, status out): KOPT 1 renames the alternate copy to
 *   the coverage's file, any other value the reverse; qxbase's vrenam_
 *   status.
 * xxxcpy_(from in, to in, status out): copies the coverage's file through
 *   the family's open, create, read, write and close, into the target
 *   coverage's precision.  Status: -1 the source did not open (nothing
 *   created); -2 the target was not created (the source closed); -3 a read
 *   failed before the end (a message under XXXCPY; the records before it
 *   copied); 0. */

/* ARC (file code 1, alternate copy 10001).  Open and delete: KFILE 1 code
 * 1, 2 code 10001, 3 a path, 5 code 100001, 6 code 110001, any other value
 * (4 included) code 1.  Create: KFILE 3 a path in single precision, 4 a
 * path in double, 2, 5 and 6 as for the open, any other value code 1.  The
 * caller's record must hold 6 + 4n words (n its vertex count); a stored
 * length other than 6 + 2n (single) or 6 + 4n (double) words is -4.
 * arcsiz_ is the sum of the lengths, so the segments number (size - 6 x
 * count) / (2 x precision) - count. */
QXF_API void arcbd_(void);
QXF_API void arcopn_(int32_t *handle, const char *cover, const int32_t *iotype,
                     const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void arcopn2_(int32_t *handle, const char *cover, const int32_t *iotype,
                      const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void arccre_(int32_t *handle, const char *cover, const int32_t *keep,
                     const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void arccls_(const int32_t *handle);
QXF_API void arccls2_(const int32_t *handle);
QXF_API void arcrd_(const int32_t *handle, int32_t *recno, void *record, int32_t *status);
QXF_API void arcrd2_(const int32_t *handle, int32_t *recno, void *record, int32_t *status);
QXF_API void arcrdr_(const int32_t *handle, const int32_t *recno, void *record, int32_t *status);
QXF_API void arcrdr2_(const int32_t *handle, const int32_t *recno, void *record, int32_t *status);
QXF_API void arcwt_(const int32_t *handle, int32_t *recno, void *record);
QXF_API void arcwtr_(const int32_t *handle, const int32_t *recno, void *record);
QXF_API void arcdlr_(const int32_t *handle, const int32_t *recno, int32_t *status);
QXF_API void arcrec_(const int32_t *handle, int32_t *count);
QXF_API void arcrec2_(const int32_t *handle, int32_t *count);
QXF_API void arcsiz_(const int32_t *handle, int32_t *size);
QXF_API void arcsiz2_(const int32_t *handle, int32_t *size);
QXF_API void arcnxt_(const int32_t *handle, int32_t *recno);
QXF_API void arcrew_(const int32_t *handle);
QXF_API void arcfsh_(const int32_t *handle);
QXF_API void arcexi_(const char *cover, int32_t *exists, size_t cover_len);
QXF_API void arcexi2_(const char *cover, int32_t *exists, size_t cover_len);
QXF_API void arcdel_(const char *cover, const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void arcren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len);
QXF_API void arccpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* Long arcs: an arc may have any number of vertices (arcwt_ takes more
 * than 500), and arcrd_ and arcrdr_ write the whole arc, 6 + 4n int32
 * words, into the caller's record: size it for the longest arc of the file
 * before reading.  A host that does not know that arc takes the bound from
 * arcsiz_: no arc of the file needs more than 2 x size words (a double-
 * precision file: size words).  A fixed record of 6 + 4 x 500 words, as the
 * shapefile pieces use, is too small for such a file. */

/* LAB (file code 2, alternate copy 10002; fixed records of 8 words single,
 * 14 double).  KFILE as for ARC (codes 2, 10002, 100002, 110002).  The
 * caller's record is 14 words; a stored record of other than 8 (single) or
 * 14 (double) words is -4.  Every write (and so every copy) writes the
 * fixed copy of the record (labfix_).
 * labfix_(record in, work out): copies the 14 words and replaces a
 * placeholder box (1.0, 0.0, 0.0, 0.0) by (x, y, x, y) (compared as 8-byte
 * floats: -0.0 matches 0.0, a NaN never matches); record is never changed
 * and work may be record itself. */
QXF_API void labbd_(void);
QXF_API void labopn_(int32_t *handle, const char *cover, const int32_t *iotype,
                     const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void labopn2_(int32_t *handle, const char *cover, const int32_t *iotype,
                      const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void labcre_(int32_t *handle, const char *cover, const int32_t *keep,
                     const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void labcls_(const int32_t *handle);
QXF_API void labcls2_(const int32_t *handle);
QXF_API void labrd_(const int32_t *handle, int32_t *recno, void *record, int32_t *status);
QXF_API void labrd2_(const int32_t *handle, int32_t *recno, void *record, int32_t *status);
QXF_API void labrdr_(const int32_t *handle, const int32_t *recno, void *record, int32_t *status);
QXF_API void labrdr2_(const int32_t *handle, const int32_t *recno, void *record, int32_t *status);
QXF_API void labwt_(const int32_t *handle, int32_t *recno, const void *record);
QXF_API void labwtr_(const int32_t *handle, const int32_t *recno, const void *record);
QXF_API void labfix_(const void *record, void *work);
QXF_API void labdlr_(const int32_t *handle, const int32_t *recno, int32_t *status);
QXF_API void labrec_(const int32_t *handle, int32_t *count);
QXF_API void labrec2_(const int32_t *handle, int32_t *count);
QXF_API void labsiz_(const int32_t *handle, int32_t *size);
QXF_API void labsiz2_(const int32_t *handle, int32_t *size);
QXF_API void labnxt_(const int32_t *handle, int32_t *recno);
QXF_API void labrew_(const int32_t *handle);
QXF_API void labfsh_(const int32_t *handle);
QXF_API void labexi_(const char *cover, int32_t *exists, size_t cover_len);
QXF_API void labexi2_(const char *cover, int32_t *exists, size_t cover_len);
QXF_API void labdel_(const char *cover, const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void labren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len);
QXF_API void labcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);

/* CNT (file code 14, alternate copy 10014; no KFILE 6 variant: open,
 * create and delete take 6 as code 14).  KFILE otherwise as for ARC (code
 * 100014 for 5).  The caller's record must hold 5 + m words (m its label
 * count); a stored length other than 3 + m (single) or 5 + m (double) words
 * is -4. */
QXF_API void cntbd_(void);
QXF_API void cntopn_(int32_t *handle, const char *cover, const int32_t *iotype,
                     const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void cntopn2_(int32_t *handle, const char *cover, const int32_t *iotype,
                      const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void cntcre_(int32_t *handle, const char *cover, const int32_t *keep,
                     const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void cntcls_(const int32_t *handle);
QXF_API void cntcls2_(const int32_t *handle);
QXF_API void cntrd_(const int32_t *handle, int32_t *recno, void *record, int32_t *status);
QXF_API void cntrd2_(const int32_t *handle, int32_t *recno, void *record, int32_t *status);
QXF_API void cntrdr_(const int32_t *handle, const int32_t *recno, void *record, int32_t *status);
QXF_API void cntrdr2_(const int32_t *handle, const int32_t *recno, void *record, int32_t *status);
QXF_API void cntwt_(const int32_t *handle, int32_t *recno, void *record);
QXF_API void cntwtr_(const int32_t *handle, const int32_t *recno, void *record);
QXF_API void cntdlr_(const int32_t *handle, const int32_t *recno, int32_t *status);
QXF_API void cntrec_(const int32_t *handle, int32_t *count);
QXF_API void cntsiz_(const int32_t *handle, int32_t *size);
QXF_API void cntnxt_(const int32_t *handle, int32_t *recno);
QXF_API void cntrew_(const int32_t *handle);
QXF_API void cntfsh_(const int32_t *handle);
QXF_API void cntexi_(const char *cover, int32_t *exists, size_t cover_len);
QXF_API void cntdel_(const char *cover, const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void cntren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len);
QXF_API void cntcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);

/* LNK (file code 36, alternate copy 10036; fixed records of 4 words
 * single, 8 double).  Open and delete: KFILE 2 code 10036, 3 a path, any
 * other value (4, 5, 6 included) code 36.  Create: KFILE below 3 code 36
 * (10036 for 2) in the coverage's precision; 3 or more the cover is a path,
 * double precision for 4, single for every other value.  The caller's
 * record is 8 words; a stored record of other than 4 (single) or 8 (double)
 * words is -4.  lnkrdr_ and lnkexi_ have no call-table slot. */
QXF_API void lnkbd_(void);
QXF_API void lnkopn_(int32_t *handle, const char *cover, const int32_t *iotype,
                     const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void lnkopn2_(int32_t *handle, const char *cover, const int32_t *iotype,
                      const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void lnkcre_(int32_t *handle, const char *cover, const int32_t *keep,
                     const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void lnkcls_(const int32_t *handle);
QXF_API void lnkcls2_(const int32_t *handle);
QXF_API void lnkrd_(const int32_t *handle, int32_t *recno, double *record, int32_t *status);
QXF_API void lnkrd2_(const int32_t *handle, int32_t *recno, double *record, int32_t *status);
QXF_API void lnkrdr_(const int32_t *handle, const int32_t *recno, double *record, int32_t *status);
QXF_API void lnkwt_(const int32_t *handle, int32_t *recno, double *record);
QXF_API void lnkwtr_(const int32_t *handle, const int32_t *recno, double *record);
QXF_API void lnkdlr_(const int32_t *handle, const int32_t *recno, int32_t *status);
QXF_API void lnkrec_(const int32_t *handle, int32_t *count);
QXF_API void lnkrec2_(const int32_t *handle, int32_t *count);
QXF_API void lnksiz_(const int32_t *handle, int32_t *size);
QXF_API void lnksiz2_(const int32_t *handle, int32_t *size);
QXF_API void lnknxt_(const int32_t *handle, int32_t *recno);
QXF_API void lnkrew_(const int32_t *handle);
QXF_API void lnkfsh_(const int32_t *handle);
QXF_API void lnkexi_(const char *cover, int32_t *exists, size_t cover_len);
QXF_API void lnkdel_(const char *cover, const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void lnkren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len);
QXF_API void lnkcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);

/* Value-argument twins: numbers by value, NUL-terminated strings (passed as
 * fields of exactly their length), records by address.  Open and create
 * return the handle, or the status when it is negative; exists 1 or 0 (the
 * ARC, CNT and LNK ones 0 at once for an empty cover); reads, deletions,
 * renames and copies the status; count and next the value; the others 0. */
QXF_API int32_t arcclsC(int32_t handle);
QXF_API int32_t arcrewC(int32_t handle);
QXF_API int32_t arcexiC(const char *cover);
QXF_API int32_t arcopnC(const char *cover, int32_t iotype, int32_t kfile);
QXF_API int32_t arccreC(const char *cover, int32_t keep, int32_t kfile);
QXF_API int32_t arcrdC(int32_t handle, int32_t *recno, void *record);
QXF_API int32_t arcrdrC(int32_t handle, int32_t recno, void *record);
QXF_API int32_t arcwtC(int32_t handle, int32_t *recno, void *record);
QXF_API int32_t arcwtrC(int32_t handle, int32_t recno, void *record);
QXF_API int32_t arcdlrC(int32_t handle, int32_t recno);
QXF_API int32_t arcrecC(int32_t handle);
QXF_API int32_t arcnxtC(int32_t handle);
QXF_API int32_t arcdelC(const char *cover, int32_t kfile);
QXF_API int32_t arcrenC(const char *cover, int32_t kopt);
QXF_API int32_t arccpyC(const char *from, const char *to);

QXF_API int32_t labclsC(int32_t handle);
QXF_API int32_t labrewC(int32_t handle);
QXF_API int32_t labexiC(const char *cover);
QXF_API int32_t labopnC(const char *cover, int32_t iotype, int32_t kfile);
QXF_API int32_t labcreC(const char *cover, int32_t keep, int32_t kfile);
QXF_API int32_t labrdC(int32_t handle, int32_t *recno, void *record);
QXF_API int32_t labrdrC(int32_t handle, int32_t recno, void *record);
QXF_API int32_t labwtC(int32_t handle, int32_t *recno, const void *record);
QXF_API int32_t labwtrC(int32_t handle, int32_t recno, const void *record);
QXF_API int32_t labdlrC(int32_t handle, int32_t recno);
QXF_API int32_t labrecC(int32_t handle);
QXF_API int32_t labnxtC(int32_t handle);
QXF_API int32_t labdelC(const char *cover, int32_t kfile);
QXF_API int32_t labrenC(const char *cover, int32_t kopt);
QXF_API int32_t labcpyC(const char *from, const char *to);

QXF_API int32_t cntclsC(int32_t handle);
QXF_API int32_t cntrewC(int32_t handle);
QXF_API int32_t cntexiC(const char *cover);
QXF_API int32_t cntopnC(const char *cover, int32_t iotype, int32_t kfile);
QXF_API int32_t cntcreC(const char *cover, int32_t keep, int32_t kfile);
QXF_API int32_t cntrdC(int32_t handle, int32_t *recno, void *record);
QXF_API int32_t cntrdrC(int32_t handle, int32_t recno, void *record);
QXF_API int32_t cntwtC(int32_t handle, int32_t *recno, void *record);
QXF_API int32_t cntwtrC(int32_t handle, int32_t recno, void *record);
QXF_API int32_t cntdlrC(int32_t handle, int32_t recno);
QXF_API int32_t cntrecC(int32_t handle);
QXF_API int32_t cntnxtC(int32_t handle);
QXF_API int32_t cntdelC(const char *cover, int32_t kfile);
QXF_API int32_t cntrenC(const char *cover, int32_t kopt);
QXF_API int32_t cntcpyC(const char *from, const char *to);

QXF_API int32_t lnkclsC(int32_t handle);
QXF_API int32_t lnkrewC(int32_t handle);
QXF_API int32_t lnkexiC(const char *cover);
QXF_API int32_t lnkopnC(const char *cover, int32_t iotype, int32_t kfile);
QXF_API int32_t lnkcreC(const char *cover, int32_t keep, int32_t kfile);
QXF_API int32_t lnkrdC(int32_t handle, int32_t *recno, double *record);
QXF_API int32_t lnkrdrC(int32_t handle, int32_t recno, double *record);
QXF_API int32_t lnkwtC(int32_t handle, int32_t *recno, double *record);
QXF_API int32_t lnkwtrC(int32_t handle, int32_t recno, double *record);
QXF_API int32_t lnkdlrC(int32_t handle, int32_t recno);
QXF_API int32_t lnkrecC(int32_t handle);
QXF_API int32_t lnknxtC(int32_t handle);
QXF_API int32_t lnkdelC(const char *cover, int32_t kfile);
QXF_API int32_t lnkrenC(const char *cover, int32_t kopt);
QXF_API int32_t lnkcpyC(const char *from, const char *to);

/* ---- AZ and LZ word-record files ----------------------------------------- */
/* Coverage files of plain int32 words (AZ file code 65, LZ 66; the
 * alternate copies 10065 and 10066).  The open and create hand back the
 * qxbase channel itself, which every other routine takes.  IOTYPE, KEEP,
 * KFILE and KOPT must be 1 or 2 (anything else is fatal).  Words are in
 * native byte order in memory.  The routines of both families (xx stands
 * for az or lz; a message names the family's own routine, AZOPN or LZOPN
 * and so on):
 *
 * xxopn_(channel out, cover, IOTYPE, KFILE, status out): opens the
 *   coverage's file (KFILE 1, code K) or its alternate copy (KFILE 2,
 *   K + 10000), for reading (IOTYPE 1) or reading and writing (2).  Checks,
 *   in order: IOTYPE not 1 or 2 is fatal ("Bad IOTYPE parameter %1%
 *   (AZOPN)"), then KFILE ("Bad KFILE parameter %1% (AZOPN)").  Status: that
 *   of vopen_, which leaves the channel untouched on failure.  The stored
 *   type code is not looked at.
 * xxcre_(channel out, cover, KEEP, KFILE, status out): creates the file and
 *   opens it for writing; the stored type code is the file code (K or
 *   K + 10000).  Checks, in order: KEEP, then KFILE ("Bad KEEP parameter %1%
 *   (AZCRE)", "Bad KFILE parameter %1% (AZCRE)").  Status: that of vcreat_
 *   (KEEP 2 refuses an existing file).
 * xxcls_(channel): closes the file.
 * xxrd_(channel, record number out, words out, count out, status out): the
 *   next record in sequence and its word count, in native byte order.
 *   Status: that of vread_ (non-zero at the end of the file or on a failed
 *   read; the words are then neither read nor converted).  The caller's
 *   buffer must hold the record.
 * xxrdr_(channel, record number, words out, count out, status out): as xxrd_
 *   for record n (vreadr_: non-zero for a missing record).
 * xxwt_(channel, record number out, words, count): appends count words; the
 *   record number receives the record's number.  The words are converted to
 *   the file's byte order in the caller's buffer and back after the write,
 *   so the buffer is the same afterwards (also when the write fails, which
 *   qxbase reports as fatal).
 * xxwtr_(channel, record number, words, count): as xxwt_, writing record n.
 * xxdlr_(channel, record number, status out): deletes record n (vdelr_).
 * xxrec_(channel, count out): the number of records (vnrec_).
 * xxsiz_(channel, size out): the sum of the record lengths in words (vsize_).
 * xxnxt_(channel, record number out): the file's next record number (vnext_).
 * xxrew_(channel): the next sequential read starts at the first record.
 * xxfsh_(channel): writes the file's buffers out.
 * xxexi_(cover, exists out): a logical, -1 when the coverage's file (code K)
 *   exists, else 0.
 * xxdel_(cover, KFILE, status out): deletes the file or its alternate copy.
 *   KFILE not 1 or 2 is fatal ("Bad KFILE parameter %1% (AZDEL)").  Status:
 *   that of vdelet_.
 * xxren_(cover, KOPT, status out): KOPT 1 renames the alternate copy to the
 *   coverage's file, KOPT 2 the file to the alternate copy (an alternate
 *   copy keeps its stored type code).  KOPT not 1 or 2 is fatal ("Bad KOPT
 *   parameter %1% (AZREN)").  Status: that of vrenam_.
 * xxcpy_(from cover, to cover, status out): copies every record of the
 *   coverage's file of `from` into a new file of `to`.  Status, in the order
 *   of the checks: -1 the source does not open (nothing else happens); -2 the
 *   target is not created (the source is closed); -3 a record could not be
 *   read before the end ("Unable to read the AZ file of %1%; the copy is
 *   incomplete (AZCPY)." through nonftl_; the records before it are copied);
 *   else 0.  When no record was copied, "*WARNING* %1% records copied
 *   (AZCPY)." through nonftl_ with the count 0; the status stays as it is.
 *   The source is closed, then the target. */

QXF_API void azopn_(int32_t *channel, const char *cover, const int32_t *iotype, const int32_t *kfile,
                     int32_t *status, size_t cover_len);
QXF_API void azcre_(int32_t *channel, const char *cover, const int32_t *keep, const int32_t *kfile,
                     int32_t *status, size_t cover_len);
QXF_API void azcls_(const int32_t *channel);
QXF_API void azrd_(const int32_t *channel, int32_t *record, int32_t *words, int32_t *count,
                    int32_t *status);
QXF_API void azrdr_(const int32_t *channel, const int32_t *record, int32_t *words, int32_t *count,
                     int32_t *status);
QXF_API void azwt_(const int32_t *channel, int32_t *record, int32_t *words, const int32_t *count);
QXF_API void azwtr_(const int32_t *channel, const int32_t *record, int32_t *words,
                     const int32_t *count);
QXF_API void azdlr_(const int32_t *channel, const int32_t *record, int32_t *status);
QXF_API void azrec_(const int32_t *channel, int32_t *count);
QXF_API void azsiz_(const int32_t *channel, int32_t *size);
QXF_API void aznxt_(const int32_t *channel, int32_t *record);
QXF_API void azrew_(const int32_t *channel);
QXF_API void azfsh_(const int32_t *channel);
QXF_API void azexi_(const char *cover, int32_t *exists, size_t cover_len);
QXF_API void azdel_(const char *cover, const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void azren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len);
QXF_API void azcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);

QXF_API void lzopn_(int32_t *channel, const char *cover, const int32_t *iotype, const int32_t *kfile,
                     int32_t *status, size_t cover_len);
QXF_API void lzcre_(int32_t *channel, const char *cover, const int32_t *keep, const int32_t *kfile,
                     int32_t *status, size_t cover_len);
QXF_API void lzcls_(const int32_t *channel);
QXF_API void lzrd_(const int32_t *channel, int32_t *record, int32_t *words, int32_t *count,
                    int32_t *status);
QXF_API void lzrdr_(const int32_t *channel, const int32_t *record, int32_t *words, int32_t *count,
                     int32_t *status);
QXF_API void lzwt_(const int32_t *channel, int32_t *record, int32_t *words, const int32_t *count);
QXF_API void lzwtr_(const int32_t *channel, const int32_t *record, int32_t *words,
                     const int32_t *count);
QXF_API void lzdlr_(const int32_t *channel, const int32_t *record, int32_t *status);
QXF_API void lzrec_(const int32_t *channel, int32_t *count);
QXF_API void lzsiz_(const int32_t *channel, int32_t *size);
QXF_API void lznxt_(const int32_t *channel, int32_t *record);
QXF_API void lzrew_(const int32_t *channel);
QXF_API void lzfsh_(const int32_t *channel);
QXF_API void lzexi_(const char *cover, int32_t *exists, size_t cover_len);
QXF_API void lzdel_(const char *cover, const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void lzren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len);
QXF_API void lzcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);

/* ==== PAL and PFF files ===================================================== */

/*
 * The PAL family: PAL file (code 11), its alternate copy the PFF file (code
 * 29, KFILE 2) and the PAL file of a region subclass (code 90).  The PAL
 * record in memory is that of qxfeat/palrec.h (qxf_pal_record): always
 * double precision, at most 10,000 triples (one block) per transfer; the
 * further blocks of a longer record go through palrdm_ and palwtm_.
 * Handles 201..260 as for the other families.  palopn_, palrd_, palrdr_,
 * palrdm_, palrec_, palsiz_, palcls_ are the call-table wrappers of the
 * routines with "2" added; palexi_ and palexi2_ those of palexi3_ and
 * palexi4_.
 *
 * palbd_(): marks the 60 PAL handles free (channel -1, v-file type 0); the
 *   continuation flags stay (they are set again by every open).  Called by the
 *   library's first start-up.
 * palopn2_(handle out, cover, IOTYPE, KFILE, status out): opens an existing
 *   PAL-family file.  KFILE 1 the PAL file (code 11), 2 the PFF file (29), 3
 *   the cover is a path, 5 and 6 codes 100011 and 110011, any other value (4
 *   included) code 11.  The lowest free handle is taken; all 60 busy: "No
 *   free handles." (tag "PALOPN"), fatal.  Status: that of vopen_; on failure
 *   the handle stays free and the handle argument is set to 0.  Precision:
 *   single for a file of v-file type 1; for KFILE 3 the stored type code's
 *   sign; otherwise the coverage's (ctype_).  The continuation flag is 0.
 * palcre_(handle out, cover, KEEP, KFILE, status out): creates a new
 *   PAL-family file and opens it.  KFILE 3 and 4: the cover is a path, single
 *   and double precision; 2 the PFF file (29); 5 and 6 codes 100011 and
 *   110011; any other value code 11; every non-path file takes the coverage's
 *   precision (ctype_; none counts as single).  Stored type code 11, or -11
 *   for double.  "No free handles." under "PALCRE"; status that of vcreat_,
 *   the handle staying free on failure.
 * palopn3_(handle out, cover, subclass, IOTYPE, status out): opens the PAL
 *   file of a region subclass: the path fname_ makes of the coverage and the
 *   subclass with code 90, opened through palopn_ with KFILE 3 (the stored
 *   sign gives the precision).  A subclass that is not a plain name gives no
 *   path and the open fails; statuses and handle as palopn2_.
 * palcre3_(handle out, cover, subclass, KEEP, status out): creates the PAL
 *   file of a region subclass (path of code 90) in the coverage's precision,
 *   through palcre_ with KFILE 3 (single) or 4 (double).  A coverage without
 *   a TIC file: nothing is created, status -2, the handle argument untouched.
 *   Otherwise the statuses of palcre_.
 * palcls2_(handle): closes the file and frees the handle; a handle that is
 *   not open is ignored.
 * palrd2_(handle, record number out, PAL record out, status out): reads the
 *   next record: its box, its full count n and triples 1..min(n, 10,000).
 *   When the continuation flag is set (the previous palrd_ returned only the
 *   first block of a longer record), the rest of that record is read first
 *   with palrdm_ at 10,001, 20,001, ... up to the count in the caller's
 *   record, a failing block read returning its status at once.  A record of
 *   more than 10,000 triples sets the flag.  Status: -3 handle not open;
 *   vrd3_'s (-1 at the end of the file); -4 a record shorter than its header
 *   or whose length is not 5 + 3n (single) or 9 + 3n (double), the caller's
 *   record untouched; a read failure of qxbase.  The caller's record holds 9
 *   words plus 3 for each triple of the first block.
 * palrdr2_(handle, record number, PAL record out, status out): reads record
 *   n as palrd2_ reads the next one, its first block only; it neither looks at
 *   nor sets the continuation flag (palrdm_ reads the further blocks).
 *   Statuses as palrd2_, vrdr3_'s for a record that cannot be read.
 * palrdm2_(handle, first triple index b, PAL record in and out, status
 *   out): reads the block of triples b .. b + min(n - b + 1, 10,000) - 1 of
 *   the record on which the handle's last read started into slots 1 onward,
 *   n being the count in the caller's record; the box and the count are not
 *   touched.  Clears the continuation flag.  Status: -3 handle not open; -1
 *   b below 1 or above n (nothing read); vrdr4_'s (-5 when the block lies
 *   outside the stored record).
 * palrrl_(handle, record number, triple count out, status out): the number
 *   of triples of record n from its stored length alone ((L - 9) / 3 in a
 *   double-precision file, (L - 5) / 3 in a single one or one of v-file type
 *   1); record n becomes the one palrdm_ reads from.  Status: -3 handle not
 *   open; vrdr3_'s; -4 a record shorter than its header.  On failure the
 *   count is untouched.
 * palwt_(handle, record number out, PAL record): appends a record of the
 *   full length 5 + 3n (single) or 9 + 3n (double) from the caller's count n,
 *   with its box, count and triples 1..min(n, 10,000); the record number
 *   receives its number.  A longer record is started whole (vwrt3_) and its
 *   further blocks follow with palwtm_ before any other write on the handle.
 *   The caller's record is the same afterwards (a double-precision record is
 *   converted in place and back; a single one goes through the work record).
 *   Fatal: a handle that is not open ("Feature handle %1% is not open.", tag
 *   "PALWT"); "Error in file write (PALWT)" for a negative or too large count
 *   or a failed start of a long record.
 * palwtr_(handle, record number, PAL record): writes record n (replacing it
 *   or past the last record); otherwise as palwt_ (tag and message "PALWTR").
 * palwtm_(handle, first triple index b, PAL record): writes slots 1 ..
 *   min(n - b + 1, 10,000) of the caller's record as triples b onward of the
 *   record the handle's last palwt_ or palwtr_ started (n the caller's count,
 *   whose full length must be that record's), and its box and count again.
 *   The caller's record is the same afterwards.  Fatal: a handle not open
 *   (tag "PALWTM"); "Error in file write (PALWTM)" for b below 1 or above n,
 *   no record started of that length, or a failed write.
 * palrec2_(handle, count out): the number of records (vnrec_); 0 for a
 *   handle not open.
 * palsiz2_(handle, size out): the sum of the stored lengths of the records
 *   in words (vsize_); 0 for a handle not open.
 * palnxt_(handle, record number out): the file's next record number
 *   (vnext_); 0 for a handle not open.
 * palrew_(handle): the next sequential read starts at the first record.
 * palfsh_(handle): writes the file's buffers out.
 * paldlr_(handle, record number, status out): deletes record n; -3 for a
 *   handle not open, else vdelr_'s status.
 * palexi3_(cover, exists out): whether the coverage's PAL file (code 11)
 *   exists; a logical, -1 or 0.
 * palexi4_(cover, subclass, exists out): whether the PAL file of the region
 *   subclass (path of code 90) exists; a logical.  The subclass "*" asks
 *   whether the coverage has any region subclass: true when a coverage
 *   enumeration of class 11 (copen_, centry_, cclose_) gives an entry; a
 *   coverage that cannot be listed reports "Cannot open %1% for scanning"
 *   (nonftl_) and gives false.  A subclass that is not a plain name names no
 *   file: false.
 * paldel_(cover, KFILE, status out): deletes a PAL-family file, the codes
 *   of palopn2_ (KFILE 2 the PFF file, 3 the cover is the path); vdelet_'s
 *   status.
 * paldel2_(cover, subclass, status out): deletes the PAL file of a region
 *   subclass (path of code 90); vdelet_'s status (-1 also for a subclass that
 *   is not a plain name, which names no file).
 * palren_(cover, KOPT, status out): KOPT 1 renames the PFF file (29) to the
 *   PAL file (11); any other value the PAL file to the PFF file; vrenam_'s
 *   status.
 * pffexi_(cover, exists out): whether the coverage's PFF file (code 29)
 *   exists; a logical, -1 or 0.
 * pffcpy_(from, to, status out): copies the PFF file of one coverage to
 *   another through the library's own PAL record (palopn_ and palcre_ with
 *   KFILE 2, palrd_, palwt_, and palrdm_ and palwtm_ for the further blocks of
 *   long records, palcls_).  Status: -1 the source did not open (nothing
 *   created); -2 the target was not created (the source closed); -3 a read
 *   failed before the end of the file (message under "PFFCPY"; the records
 *   before it are copied); else 0.  The target takes its own coverage's
 *   precision. */

QXF_API void palbd_(void);
QXF_API void palopn_(int32_t *handle, const char *cover, const int32_t *iotype,
                     const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void palopn2_(int32_t *handle, const char *cover, const int32_t *iotype,
                      const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void palcre_(int32_t *handle, const char *cover, const int32_t *keep, const int32_t *kfile,
                     int32_t *status, size_t cover_len);
QXF_API void palopn3_(int32_t *handle, const char *cover, const char *subclass,
                      const int32_t *iotype, int32_t *status, size_t cover_len,
                      size_t subclass_len);
QXF_API void palcre3_(int32_t *handle, const char *cover, const char *subclass, const int32_t *keep,
                      int32_t *status, size_t cover_len, size_t subclass_len);
QXF_API void palcls_(const int32_t *handle);
QXF_API void palcls2_(const int32_t *handle);
QXF_API void palrd_(const int32_t *handle, int32_t *recno, void *record, int32_t *status);
QXF_API void palrd2_(const int32_t *handle, int32_t *recno, void *record, int32_t *status);
QXF_API void palrdr_(const int32_t *handle, const int32_t *recno, void *record, int32_t *status);
QXF_API void palrdr2_(const int32_t *handle, const int32_t *recno, void *record, int32_t *status);
QXF_API void palrdm_(const int32_t *handle, const int32_t *first, void *record, int32_t *status);
QXF_API void palrdm2_(const int32_t *handle, const int32_t *first, void *record, int32_t *status);
QXF_API void palrrl_(const int32_t *handle, const int32_t *recno, int32_t *triples,
                     int32_t *status);
QXF_API void palwt_(const int32_t *handle, int32_t *recno, void *record);
QXF_API void palwtr_(const int32_t *handle, const int32_t *recno, void *record);
QXF_API void palwtm_(const int32_t *handle, const int32_t *first, void *record);
QXF_API void palrec_(const int32_t *handle, int32_t *count);
QXF_API void palrec2_(const int32_t *handle, int32_t *count);
QXF_API void palsiz_(const int32_t *handle, int32_t *size);
QXF_API void palsiz2_(const int32_t *handle, int32_t *size);
QXF_API void palnxt_(const int32_t *handle, int32_t *recno);
QXF_API void palrew_(const int32_t *handle);
QXF_API void palfsh_(const int32_t *handle);
QXF_API void paldlr_(const int32_t *handle, const int32_t *recno, int32_t *status);
QXF_API void palexi_(const char *cover, int32_t *exists, size_t cover_len);
QXF_API void palexi3_(const char *cover, int32_t *exists, size_t cover_len);
QXF_API void pffexi_(const char *cover, int32_t *exists, size_t cover_len);
QXF_API void palexi2_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                      size_t subclass_len);
QXF_API void palexi4_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                      size_t subclass_len);
QXF_API void paldel_(const char *cover, const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void paldel2_(const char *cover, const char *subclass, int32_t *status, size_t cover_len,
                      size_t subclass_len);
QXF_API void palren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len);

/* Whole records of any length through memory lists of 3-word items, and
 * the copies of PAL, PFF and region PAL files.  A memory list holds one
 * triple (3 words) per item, item k being triple k of the record.
 *
 * palrdx_(handle, mode, record number, box out, n out, memory list, status
 *   out): reads a whole PAL record of any length into a memory list of 3-word
 *   items (item k := triple k), through the library's own PAL record: mode 1
 *   the next record (palrd_; the record number receives its number), any other
 *   mode record n (palrdr_), then the further blocks with palrdm_.  n and the
 *   box are the record's; items 1..n are overwritten or appended, later items
 *   stay.  A handle or list below 1: nothing happens, the status is not set.
 *   Status: that of the first read; a failing block read is fatal ("Error
 *   getting PAL information (PALRDX)").
 * palwtx_(handle, mode, record number, box, n, memory list): writes a whole
 *   PAL record of n triples from items 1..n of a memory list of 3-word items,
 *   through the library's own PAL record: the box, n and the first 10,000
 *   triples with palwt_ (mode 1; the record number receives its number) or
 *   palwtr_ (record n of the argument), then every further block of 10,000
 *   with palwtm_.  A handle or list below 1: nothing happens.  A missing item
 *   is fatal ("Error getting PAL information (PALWTX)"); write failures are
 *   those of palwt_, palwtr_ and palwtm_.
 * palcpy_(from, to, status out): copies the PAL file of one coverage to
 *   another through the library's own PAL record (palopn_ and palcre_ with
 *   KFILE 1, palrd_, palwt_, and palrdm_ and palwtm_ for the further blocks of
 *   long records, palcls_).  Status: -1 the source did not open (nothing
 *   created); -2 the target was not created (the source closed); -3 a read
 *   failed before the end of the file (message under "PALCPY"; the records
 *   before it are copied); else 0.  The target takes its own coverage's
 *   precision.
 * palcpy2_(from cover, from subclass, to cover, to subclass, status out):
 *   copies between coverage and region PAL files; a blank subclass names the
 *   coverage's own PAL file, any other the PAL file of that region subclass
 *   (palopn3_, palcre3_: the target in its coverage's precision).
 *   From a coverage to a region subclass the source's first record (polygon
 *   1, the outside) is dropped and every further record r (its position in
 *   the source) is converted: the third word of each triple is cleared, and
 *   an island whose first triple's third word is r is dropped with its
 *   separator (a separator that is the last triple is dropped too).  Every
 *   other combination copies record by record.
 *   Status: -1 the source did not open, or converting, it has no record; -2
 *   the target was not created (also for a region target in a coverage
 *   without a TIC file); -3 a read failed before the end (message under
 *   "PALCPY2"); a failing memory-list call's status; else 0.  Both files are
 *   closed, and the region copy's memory list released. */
QXF_API void palrdx_(const int32_t *handle, const int32_t *mode, int32_t *recno, double *box,
                     int32_t *count, const int32_t *list, int32_t *status);
QXF_API void palwtx_(const int32_t *handle, const int32_t *mode, int32_t *recno, const double *box,
                     const int32_t *count, const int32_t *list);
QXF_API void palcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXF_API void pffcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXF_API void palcpy2_(const char *from, const char *from_subclass, const char *to,
                      const char *to_subclass, int32_t *status, size_t from_len,
                      size_t from_subclass_len, size_t to_len, size_t to_subclass_len);

/* Value-argument twins: numbers by value, NUL-terminated strings; an open
 * or create gives the handle or its negative status, an existence test 1
 * or 0, the others the status (or 0 where the routine has none). */
QXF_API int32_t palclsC(int32_t handle);
QXF_API int32_t palrewC(int32_t handle);
QXF_API int32_t palexiC(const char *cover);
QXF_API int32_t pffexiC(const char *cover);
QXF_API int32_t palexi2C(const char *cover, const char *subclass);
QXF_API int32_t palopnC(const char *cover, int32_t iotype, int32_t kfile);
QXF_API int32_t palopn3C(const char *cover, const char *subclass, int32_t iotype);
QXF_API int32_t palcreC(const char *cover, int32_t keep, int32_t kfile);
QXF_API int32_t palcre3C(const char *cover, const char *subclass, int32_t keep);
QXF_API int32_t palrdC(int32_t handle, int32_t *recno, void *record);
QXF_API int32_t palrdrC(int32_t handle, int32_t recno, void *record);
QXF_API int32_t palrdmC(int32_t handle, int32_t first, void *record);
QXF_API int32_t palwtC(int32_t handle, int32_t *recno, void *record);
QXF_API int32_t palwtrC(int32_t handle, int32_t recno, void *record);
QXF_API int32_t palwtmC(int32_t handle, int32_t first, void *record);
QXF_API int32_t paldlrC(int32_t handle, int32_t recno);
QXF_API int32_t palrecC(int32_t handle);
QXF_API int32_t palnxtC(int32_t handle);
QXF_API int32_t paldelC(const char *cover, int32_t kfile);
QXF_API int32_t palrenC(const char *cover, int32_t kopt);
QXF_API int32_t palcpyC(const char *from, const char *to);
QXF_API int32_t pffcpyC(const char *from, const char *to);
QXF_API int32_t palcpy2C(const char *from, const char *from_subclass, const char *to,
                         const char *to_subclass);

/* Polygon topology level: 2 a PAL file and a polygon attribute table; 1 a
 * PAL file alone, a PFF file, or without either a polygon attribute table
 * whose record 1 has non-zero AREA and PERIMETER; 0 none of these.  Reports
 * nothing. */
QXF_API void polprl_(const char *cover, int32_t *level, size_t cover_len);

/* ==== TIC files ================================================================= */

/* The tics of a coverage are the records of its TIC table, an external
 * table on the coverage's TIC file (code 3, 1003 double precision; the
 * alternate copy the table "<COVER>.TIC_TMP" on 10003 or 11003).  Its first
 * items are IDTIC (B 4), XTIC and YTIC (F 4 single, F 8 double); further
 * items of a template follow, their bytes the tic's attribute bytes (L =
 * record length - (YTIC start + YTIC width) + 1 of them).
 * TIC record in memory: x (double, offset 0), y (double, 8), id (int32, 16).
 * Handles 201..260; all busy: the fatal "No free handles." under TICOPN or
 * TICCRE.  A handle outside 201..260 or not open: status -3 and no table
 * touched, ticrec_ 0, ticcls_ and ticrew_ nothing.  ticcls_ (slot 130),
 * ticopn_ (131), ticrew_ (132) and ticrd_ (133) are the wrappers. */

/* Marks every TIC handle free (start-up). */
QXF_API void ticbd_(void);
/* Opens the TIC table (KFILE 2: the alternate copy) with IOTYPE as the open
 * mode.  *handle is the handle taken.  Status: the table open's (the handle
 * then free); 0.  A table without IDTIC, XTIC or YTIC is closed and then the
 * fatal "%1% is a Badly Formed Tic file." (TICOPN, the table name). */
QXF_API void ticopn_(int32_t *handle, const char *cover, const int32_t *iotype,
                     const int32_t *kfile, int32_t *status, size_t cover_len);
QXF_API void ticopn2_(int32_t *handle, const char *cover, const int32_t *iotype,
                      const int32_t *kfile, int32_t *status, size_t cover_len);
/* Creates an empty TIC file and table of the precision (1 or 2; any value
 * other than 2 makes a single-precision file) and opens them.  KFILE 1:
 * both TIC files and the TIC table of the coverage go first, so only the
 * requested precision's file remains; KFILE 2: the alternate copy; any
 * other KFILE: the coverage's own, nothing removed.  The template
 * (a TIC handle, or 0) gives its further items.  Status: the failing
 * create's, definition's, rename's or tavxtn_'s (the handle then free and
 * an alternate table made half erased again); 0. */
QXF_API void ticcre_(int32_t *handle, const char *cover, const int32_t *precision,
                     const int32_t *kfile, const int32_t *templ, int32_t *status,
                     size_t cover_len);
/* Closes the table (its scratch committed) and frees the handle. */
QXF_API void ticcls_(const int32_t *handle);
QXF_API void ticcls2_(const int32_t *handle);
/* Next record number := 1. */
QXF_API void ticrew_(const int32_t *handle);
QXF_API void ticrew2_(const int32_t *handle);
/* Reads the next tic (ticrd_) or tic n (ticrdr_); id is IDTIC truncated
 * toward zero.  Status: tavget_'s (nothing changed; the end of the table
 * included), else the last decode's.  The next record number follows a read
 * that succeeded. */
QXF_API void ticrd_(const int32_t *handle, int32_t *recno, void *tic, int32_t *status);
QXF_API void ticrd2_(const int32_t *handle, int32_t *recno, void *tic, int32_t *status);
QXF_API void ticrdr_(const int32_t *handle, const int32_t *recno, void *tic, int32_t *status);
/* Writes the tic at the next record number (ticwt_, *recno receives it) or
 * as record n (ticwtr_): an existing record keeps its other bytes, a new
 * one starts from the items' empty values.  Status: the failing read's or
 * tavput_'s; 0.  The record count rises only with a write that succeeded. */
QXF_API void ticwt_(const int32_t *handle, int32_t *recno, const void *tic, int32_t *status);
QXF_API void ticwtr_(const int32_t *handle, const int32_t *recno, const void *tic,
                     int32_t *status);
/* The attribute bytes (L of them) of record n into bytes; status tavget_'s. */
QXF_API void ticgeta_(const int32_t *handle, const int32_t *recno, void *bytes, int32_t *status);
/* Stores attribute bytes into record n (IDTIC, XTIC, YTIC kept), or with
 * n = count + 1 a whole new record of bytes.  Status -1 for n above
 * count + 1; 0 without writing when the table has no further items; else
 * the read's or write's. */
QXF_API void ticputa_(const int32_t *handle, const int32_t *recno, const void *bytes,
                      int32_t *status);
/* The table channel's record count (0 for a handle not open). */
QXF_API void ticrec_(const int32_t *handle, int32_t *count);
/* A fact of an open handle: 1 table channel, 2 precision (2 double, 1
 * single), 3 record length, 4 record count.  Fatal (TICVAL): "Bad channel
 * number (%1%)." outside 201..260, "Channel %1% is not open!", "(%1%) is
 * not a legal kind value.". */
QXF_API int32_t ticval_(const int32_t *handle, const int32_t *kind);
/* The box of all tics, from (9.99e25, 9.99e25, -9.99e25, -9.99e25) (the
 * 4-byte float); status -1 and that box when there is no tic; 0.  The
 * handle is rewound. */
QXF_API void ticmnx_(const int32_t *handle, double *box, int32_t *status);
/* -1 when the coverage has a TIC file (code 3 or 1003), else 0. */
QXF_API void ticexi_(const char *cover, int32_t *exists, size_t cover_len);
/* Erases the TIC table (KFILE 2 the alternate) with its data file; tavers_'s
 * status. */
QXF_API void ticdel_(const char *cover, const int32_t *kfile, int32_t *status, size_t cover_len);
/* KOPT 1: the alternate copy (file and table) becomes the coverage's; any
 * other KOPT the reverse (the double-precision files when the single ones
 * are missing).  Status of the failing rename or path record, the file then
 * moved back; 0. */
QXF_API void ticren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len);
/* Copies the tics with their attribute bytes into a new TIC table of the
 * target coverage, in its precision, with the source's further items.
 * Status -1 source not opened; -2 target not created; -3 a tic not read or
 * written (both closed); 0.  A target without a TIC file: the fatal
 * "Output TIC file does not exist (TICCPY)" (the source closed first). */
QXF_API void ticcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);

/* Value-argument twins: the handle or the negative status for open and
 * create, 1 or 0 for ticexiC (an empty cover is passed on), 0 for ticrewC,
 * the count for ticrecC, else the status. */
QXF_API int32_t ticclsC(int32_t handle);
QXF_API int32_t ticrewC(int32_t handle);
QXF_API int32_t ticexiC(const char *cover);
QXF_API int32_t ticopnC(const char *cover, int32_t iotype, int32_t kfile);
QXF_API int32_t ticcreC(const char *cover, int32_t precision, int32_t kfile, int32_t templ);
QXF_API int32_t ticrdC(int32_t handle, int32_t *recno, void *tic);
QXF_API int32_t ticrdrC(int32_t handle, int32_t recno, void *tic);
QXF_API int32_t ticwtC(int32_t handle, int32_t *recno, const void *tic);
QXF_API int32_t ticwtrC(int32_t handle, int32_t recno, const void *tic);
QXF_API int32_t ticrecC(int32_t handle);
QXF_API int32_t ticmnxC(int32_t handle, double *box);
QXF_API int32_t ticdelC(const char *cover, int32_t kfile);
QXF_API int32_t ticrenC(const char *cover, int32_t kopt);
QXF_API int32_t ticcpyC(const char *from, const char *to);

/* ==== region subclass cross-reference files and GRP subclass files ========== */

/* ---- RXP, RXL and LXP files ------------------------------------------------
 * A region subclass keeps three cross-reference files of plain int32
 * records beside its region PAL file: RXP (file code 89, records of two
 * int32), RXL (96, two int32) and LXP (97, one int32).  They are fixed-record
 * files of qxbase, named by fname_ from the cover and the subclass; there
 * is no handle table: an open or create hands back the qxbase channel, which
 * the caller keeps and passes to every other routine.  Records are numbered
 * from 1; their words are in the file's byte order on disk and native in
 * memory.  A region subclass exists when its RXP file exists.
 *
 * A subclass name becomes a path component: every routine refuses a
 * subclass that is blank, longer than 13 characters, or holds "/", "\",
 * "..", a NUL or another control character, with its ordinary failure
 * (status -1, exists false) and no file touched.  "*" is a name only where
 * a routine says so. */

/* rxpopn_, rxlopn_, lxpopn_(channel out, cover, subclass, access, status
 * out): open the file; access 2 reads and writes, any other value reads.
 * Status: -1 a refused subclass; else that of qxbase's iopen_ (0; -1 no
 * such file; -2 ambiguous name; -3 refused).  On failure the channel
 * argument is untouched. */
QXF_API void rxpopn_(int32_t *channel, const char *cover, const char *subclass,
                     const int32_t *access, int32_t *status, size_t cover_len,
                     size_t subclass_len);
QXF_API void rxlopn_(int32_t *channel, const char *cover, const char *subclass,
                     const int32_t *access, int32_t *status, size_t cover_len,
                     size_t subclass_len);
QXF_API void lxpopn_(int32_t *channel, const char *cover, const char *subclass,
                     const int32_t *access, int32_t *status, size_t cover_len,
                     size_t subclass_len);
/* rxpcre_, rxlcre_, lxpcre_(channel out, cover, subclass, status out):
 * create the file empty (replacing one of that name) and open it for
 * reading and writing.  A subclass the base library's rule for subclass
 * names refuses (qnamok_ kind 5: letters, digits, "_" and "-", at most 13):
 * "Invalid subclass name %1%" through nonftl_, status -1, nothing created.
 * Else the status of icreat_ (0; -1 the directory is missing; -2, -3). */
QXF_API void rxpcre_(int32_t *channel, const char *cover, const char *subclass, int32_t *status,
                     size_t cover_len, size_t subclass_len);
QXF_API void rxlcre_(int32_t *channel, const char *cover, const char *subclass, int32_t *status,
                     size_t cover_len, size_t subclass_len);
QXF_API void lxpcre_(int32_t *channel, const char *cover, const char *subclass, int32_t *status,
                     size_t cover_len, size_t subclass_len);
/* rxprd_, rxlrd_, lxprd_(channel, record out, record number, status out):
 * record n into record (two int32 for RXP and RXL, one for LXP), in native
 * order.  Status of iread_: 0; -1 past the last record; -3 a channel not
 * open or n below 1; -4 a failed read.  On failure record is untouched. */
QXF_API void rxprd_(const int32_t *channel, int32_t *record, const int32_t *recno,
                    int32_t *status);
QXF_API void rxlrd_(const int32_t *channel, int32_t *record, const int32_t *recno,
                    int32_t *status);
QXF_API void lxprd_(const int32_t *channel, int32_t *record, const int32_t *recno,
                    int32_t *status);
/* rxpwt_, rxlwt_, lxpwt_(channel, record, record number, status out): write
 * record n (replacing it, or past the end, the gap filled with zero words)
 * in the file's byte order; the caller's record is unchanged.  Status of
 * iwrite_: 0; -3 a channel not open or n below 1; -4 a failed write; -6 a
 * channel open for reading only. */
QXF_API void rxpwt_(const int32_t *channel, const int32_t *record, const int32_t *recno,
                    int32_t *status);
QXF_API void rxlwt_(const int32_t *channel, const int32_t *record, const int32_t *recno,
                    int32_t *status);
QXF_API void lxpwt_(const int32_t *channel, const int32_t *record, const int32_t *recno,
                    int32_t *status);
/* rxpcls_, rxlcls_, lxpcls_(channel in and out): close the file and set the
 * caller's channel to 0; a channel not open is only set to 0. */
QXF_API void rxpcls_(int32_t *channel);
QXF_API void rxlcls_(int32_t *channel);
QXF_API void lxpcls_(int32_t *channel);
/* rxprec_(channel, count out): the number of records of an open RXP file;
 * 0 for a channel not open. */
QXF_API void rxprec_(const int32_t *channel, int32_t *count);
/* rxpdel_(cover, subclass, status out): delete the RXP file.  Status: -1 a
 * refused subclass; else that of idelet_ (0; -1 no such file). */
QXF_API void rxpdel_(const char *cover, const char *subclass, int32_t *status, size_t cover_len,
                     size_t subclass_len);
/* rxpexi_(cover, subclass, exists out) and regexi2_, the default of the
 * wrapper regexi_ (slot 129), with the same arguments: whether the region
 * subclass exists (its RXP file), a logical -1 or 0.  Subclass "*": whether
 * the coverage has any region subclass, by a coverage enumeration of
 * feature class type 11; a coverage that cannot be listed: "Cannot open %1%
 * for scanning" (the cover) through nonftl_, and false.  A refused
 * subclass: false. */
QXF_API void rxpexi_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                     size_t subclass_len);
QXF_API void regexi_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                     size_t subclass_len);
QXF_API void regexi2_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                      size_t subclass_len);
/* rxpcpy_(from cover, from subclass, to cover, to subclass, status out):
 * copy the RXP file of a region subclass record by record, then its RXL
 * and its LXP file where the source has them (a missing one is no
 * failure).  Status: -1 the source RXP file does not open (nothing is
 * created); -2 a target file not created (the invalid-name message of the
 * creates included) or a record not written (both files of that pair
 * closed; the files copied before stay); 0. */
QXF_API void rxpcpy_(const char *from_cover, const char *from_subclass, const char *to_cover,
                     const char *to_subclass, int32_t *status, size_t from_cover_len,
                     size_t from_subclass_len, size_t to_cover_len, size_t to_subclass_len);
/* rxpprl_(cover, subclass, level out): the topology level of a region
 * subclass.  2 when the RXP file has records and the subclass has an
 * attribute table, or when the RXP file, the region PAL file and the
 * attribute table all exist and are empty; 1 when any of the three cannot
 * be opened, when the subclass is not listed by the coverage enumeration
 * (a coverage that cannot be listed: "Cannot open %1% for scanning"), or
 * when regions exist (in the region PAL file or the attribute table) while
 * the RXP file is empty.  No failure of its own. */
QXF_API void rxpprl_(const char *cover, const char *subclass, int32_t *level, size_t cover_len,
                     size_t subclass_len);

/* Value-argument twins: cover and subclass are NUL-terminated strings, the
 * channel and numbers are given by value.  Open and create return the
 * channel, or the status when it is negative; close returns 0 (the twin's
 * own copy of the channel is the one set to 0); read, write, delete and
 * copy the status; rxprecC the count; rxpexiC 1 or 0 (an empty cover is
 * passed on as a text of length 0). */
QXF_API int32_t rxpopnC(const char *cover, const char *subclass, int32_t access);
QXF_API int32_t rxlopnC(const char *cover, const char *subclass, int32_t access);
QXF_API int32_t rxpcreC(const char *cover, const char *subclass);
QXF_API int32_t rxlcreC(const char *cover, const char *subclass);
QXF_API int32_t rxprdC(int32_t channel, int32_t *record, int32_t recno);
QXF_API int32_t rxlrdC(int32_t channel, int32_t *record, int32_t recno);
QXF_API int32_t rxpwtC(int32_t channel, const int32_t *record, int32_t recno);
QXF_API int32_t rxlwtC(int32_t channel, const int32_t *record, int32_t recno);
QXF_API int32_t rxpclsC(int32_t channel);
QXF_API int32_t rxlclsC(int32_t channel);
QXF_API int32_t rxprecC(int32_t channel);
QXF_API int32_t rxpdelC(const char *cover, const char *subclass);
QXF_API int32_t rxpexiC(const char *cover, const char *subclass);
QXF_API int32_t rxpcpyC(const char *from_cover, const char *from_subclass, const char *to_cover,
                        const char *to_subclass);

/* ---- GRP subclass files -----------------------------------------------------
 * A GRP subclass file (feature class type 20) is a variable-record file of
 * qxbase with stored type code 94 and a fixed record length of 160 words,
 * named by fname_ from the cover and the subclass (code 94).  A record is
 * 640 bytes of text, five blank-padded fields of 128 characters: 1 the path
 * of a coverage with "/" as separator, 2 carried unchanged, 3 to 5 item
 * names.  A GRP file whose fixed record length is not 160 words is not
 * opened (status -1).
 *
 * The copy and the rewrite re-point every record from the source S (the
 * from or old cover) to the target T (the to or new cover), by the parts of
 * the cover paths (edir_ the workspace, efile_ the coverage name):
 * - field 1 in another directory than S's: the record is unchanged;
 * - field 1 naming coverage name(S) (in S's directory, or bare): field 1
 *   becomes dir(T)/name(T); each of fields 3 to 5 equal to name(S)+"#"
 *   becomes name(T)+"#", then each equal to name(S)+"-ID" becomes
 *   name(T)+"-ID" (whole fields, exact case, trailing blanks ignored);
 * - field 1 a bare name of another coverage: it becomes dir(S)/that name;
 * - field 1 blank: the record is unchanged;
 * - a re-pointed field 1 longer than 128 characters: the record is left
 *   unchanged, with the warning "Cannot re-point %1%: the path is longer
 *   than 128 characters" (the record's field 1) through warn_.
 * Field 1 is stored with "/" whatever separators the host uses; field 2 is
 * never changed.  Subclass names are refused as for the cross-reference
 * files (status -1, exists false); "*" as each routine says. */

/* grpexi_(cover, subclass, exists out): whether the GRP file exists, a
 * logical.  Subclass "*": whether the coverage has any GRP subclass (a
 * coverage enumeration of class 20; one that cannot be listed: "Cannot open
 * %1% for scanning" through nonftl_, and false). */
QXF_API void grpexi_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                     size_t subclass_len);
/* grpcpy2_(from cover, from subclass, to cover, to subclass, status out):
 * copy one GRP file record by record, re-pointing each record, into a new
 * file (replacing one of that name).  Status: -1 the source does not open
 * (or its fixed record length is not 160 words, or a refused from
 * subclass); -2 the target is not created (the source closed; a refused
 * to subclass too); -3 a read failed before the end (both closed; the
 * records before it copied); 0. */
QXF_API void grpcpy2_(const char *from_cover, const char *from_subclass, const char *to_cover,
                      const char *to_subclass, int32_t *status, size_t from_cover_len,
                      size_t from_subclass_len, size_t to_cover_len, size_t to_subclass_len);
/* grpcpy_(from cover, from subclass, to cover, to subclass, status out):
 * grpcpy2_; with from subclass "*" every GRP subclass of the from cover
 * under its own name (the to subclass is not used), the first failing copy
 * ending it with its status; a coverage that cannot be listed: "Cannot open
 * %1% for copying" through nonftl_ and the enumeration's status.  A
 * coverage without GRP subclasses: nothing created, 0. */
QXF_API void grpcpy_(const char *from_cover, const char *from_subclass, const char *to_cover,
                     const char *to_subclass, int32_t *status, size_t from_cover_len,
                     size_t from_subclass_len, size_t to_cover_len, size_t to_subclass_len);
/* grprnm2_(old cover, old subclass, new cover, new subclass, status out):
 * rewrite the GRP file of the new cover and new subclass in place,
 * re-pointing each record from the old cover to the new one; a record that
 * cannot be read is passed over.  Status: -1 the file does not open for
 * writing (or its fixed record length is not 160 words, or a refused
 * subclass); 0. */
QXF_API void grprnm2_(const char *old_cover, const char *old_subclass, const char *new_cover,
                      const char *new_subclass, int32_t *status, size_t old_cover_len,
                      size_t old_subclass_len, size_t new_cover_len, size_t new_subclass_len);
/* grprnm_(old cover, old subclass, new cover, new subclass, status out):
 * grprnm2_; with old subclass "*" every GRP subclass of the new cover (the
 * coverage has already moved), the first failure ending it with its
 * status; a coverage that cannot be listed: "Cannot open %1% for copying"
 * through nonftl_ and the enumeration's status. */
QXF_API void grprnm_(const char *old_cover, const char *old_subclass, const char *new_cover,
                     const char *new_subclass, int32_t *status, size_t old_cover_len,
                     size_t old_subclass_len, size_t new_cover_len, size_t new_subclass_len);

/* ==== annotation files and placement ======================================== */

/* ---- the ANN family --------------------------------------------------------- */

/* Annotation subclass files: code 16 (alternate copy 10016, KFILE 5 and 6
 * codes 100016 and 110016), handles 201..260 as for the other families.
 * The ANN record in memory (8864 bytes, always double precision; byte
 * offsets): 0 four carried words (word 3 a 4-byte float), 16 the line point
 * count n, 20 the piece count (0: the whole text is one piece), 24 the text
 * length (0..320), 28 the signed extra point count m (abs(m) points used),
 * 32 20 int16 piece starts, 72 20 int16 piece codes, 112 the text height
 * (also a character's width), 120 the vertical and 128 the horizontal
 * offset, 136 the text (320 characters), 456 5 extra (x, y) points, 536 a
 * trailing word, 540 a reserved word (every read sets it to 0), 544 up to
 * 520 line (x, y) points.  Files are written in the new format (stored type
 * code 67, -67 double); the old format (any other code but 95) is read
 * with at most 4 stored line points and 3 extra points.  annopn_, annrd_,
 * annrdr_, annwt_, annwtr_, anndlr_, annrec_, annsiz_, annrew_, anncls_ and
 * annexi_ are the call-table wrappers of the routines with "2" added.
 *
 * annbd_(): marks the 60 annotation handles free (channel -1, v-file type
 *   0) on its first call in the process; later calls do nothing, so a start-up
 *   after a complete shut-down leaves handles still open as they were.  Run
 *   by the first start-up and at the head of annopn2_, anncre_ and anncls2_.
 * annopn2_(handle out, cover, subclass, IOTYPE, KFILE, status out): opens an
 *   existing annotation subclass file.  File code from KFILE: 1 (and any value
 *   below 1) 16, 2 10016, 3, 4 and 7 or more a path (the cover argument), 5
 *   100016, 6 110016.  The lowest free handle is taken (all 60 busy: "No free
 *   handles.", tag "ANNOPN", fatal) and stays in the handle argument even when
 *   the open fails.  Status: vopen_'s (the handle stays free); -3 for a file
 *   of the obsolete format (stored type code 95: "OBSOLETE 7.0 BETA2 FILE
 *   ENCOUNTERED." as a warning, the file closed, the handle free).  Format:
 *   new for stored type code 67 or -67, old otherwise and for v-file type 1.
 *   Precision: single for v-file type 1; for KFILE 3 or more the stored
 *   code's sign; otherwise the coverage's (ctype_ 2: double).
 * anncre_(handle out, cover, subclass, KEEP, KFILE, status out): creates an
 *   annotation subclass file in the new format and opens it.  KFILE 3 and 4:
 *   the cover is a path, single and double precision; 2 code 10016, 5 100016,
 *   6 110016; any other value code 16; non-path files take the coverage's
 *   precision (ctype_ 2: double).  Stored type code 67, or -67 for double.
 *   "No free handles." under "ANNCRE" as for the open; status vcreat_'s (the
 *   handle stays free on failure).
 * anncls2_(handle): closes the file and frees the handle; a handle that is
 *   not open is ignored.
 * annrd2_(handle, record number out, ANN record out, status out): reads the
 *   next record in the handle's format and precision, its text turned into
 *   the process code page (the text length lowered by what the conversion
 *   saved).  Status: -3 handle not open; vrd3_'s (-1 at the end of the file);
 *   -4 a record beyond the limits (text above 320 characters or negative,
 *   more than 520 line points or 5 extra points, an old-format stored count
 *   outside 0..4) or shorter than its header claims.  On a non-zero status the
 *   record and its number are untouched.  The trailing word is taken only
 *   when the record also holds the pad word after it.
 * annrdr2_(handle, record number, ANN record out, status out): reads record
 *   n; as annrd2_ (vrdr3_'s status for a record that cannot be read), except
 *   that the trailing word is taken whenever the record holds it.
 * annwt2_(handle, record number out, ANN record): appends the record in the
 *   file's format and precision and returns its number.  The caller's text is
 *   first converted to the storage encoding in place and the text length
 *   raised by what it grew: afterwards the record holds the stored text.  Old
 *   format: line points 2..n are stored (point 1 is not), the extra points
 *   only when abs(m) is 1..3, m as given.  A record that the format cannot
 *   hold (text length outside 0..320; new format: more than 520 line points
 *   or abs(m) above 5; old format: n outside 1..5) is not written: a nonftl_
 *   message under "ANNWT", record number 0, the record untouched.  A handle
 *   not open is fatal ("Feature handle %1% is not open.").
 * annwtr2_(handle, record number, ANN record): writes record n (replacing
 *   it, or past the last record); otherwise as annwt2_ (tag "ANNWTR").
 * anndlr2_(handle, record number, status out): deletes record n; -3 for a
 *   handle not open, else vdelr_'s status.
 * annrec2_(handle, count out): the number of records (vnrec_); 0 for a
 *   handle not open.
 * annsiz2_(handle, size out): the file's size in words (vsize_); 0 for a
 *   handle not open.
 * annrew2_(handle): the next sequential read starts at the first record.
 * annfsh_(handle): writes the file's buffers out.
 * annnxt_(handle, record number out): the file's next record number as
 *   vnext_ reports it; 0 for a handle not open.
 * annexi2_(cover, subclass, exists out): whether the subclass file (code 16)
 *   exists, a logical -1 or 0.  Subclass "*": whether the coverage has any
 *   annotation subclass; when the coverage cannot be listed, "Cannot open %1%
 *   for scanning" (the cover) through nonftl_ and false.
 * anncpy_(from cover, from subclass, to cover, to subclass, status out):
 *   copies one subclass file record by record into a new-format file of the
 *   to coverage's precision (an old-format source gives new-format records
 *   holding what a read sets the missing fields to).  Status: -1 the source
 *   did not open; -2 the target was not created (the source closed); -3 a
 *   record could not be read (both closed; what was copied stays); else 0.
 *   Records deleted from the source are passed over.  From subclass "*":
 *   every annotation subclass of the from cover under its own name (the to
 *   subclass is not used); the first failing copy ends it with its status;
 *   a coverage that cannot be listed: "Cannot open %1% for copying" through
 *   nonftl_ and the enumeration's status.
 * annren_(cover, subclass, KOPT, status out): KOPT 1 renames the alternate
 *   copy (code 10016) to the subclass file (16); any other value the subclass
 *   file to the alternate copy.  vrenam_'s status.
 * anndel_(cover, subclass, KFILE, status out): deletes the subclass file of
 *   the KFILE code (2 10016, 3 the cover is the path, 5 100016, 6 110016, any
 *   other value 16); vdelet_'s status.  Subclass "*": that file of every
 *   annotation subclass of the cover; the first failing delete ends it with
 *   its status; 0 when all were deleted (also when there were none); a
 *   coverage that cannot be listed: "Cannot open %1% for scanning" through
 *   nonftl_ and the enumeration's status. */

QXF_API void annbd_(void);
QXF_API void annopn_(int32_t *handle, const char *cover, const char *subclass,
                     const int32_t *iotype, const int32_t *kfile, int32_t *status, size_t cover_len,
                     size_t subclass_len);
QXF_API void annopn2_(int32_t *handle, const char *cover, const char *subclass,
                      const int32_t *iotype, const int32_t *kfile, int32_t *status,
                      size_t cover_len, size_t subclass_len);
QXF_API void anncre_(int32_t *handle, const char *cover, const char *subclass, const int32_t *keep,
                     const int32_t *kfile, int32_t *status, size_t cover_len, size_t subclass_len);
QXF_API void anncls_(const int32_t *handle);
QXF_API void anncls2_(const int32_t *handle);
QXF_API void annrd_(const int32_t *handle, int32_t *recno, void *record, int32_t *status);
QXF_API void annrd2_(const int32_t *handle, int32_t *recno, void *record, int32_t *status);
QXF_API void annrdr_(const int32_t *handle, const int32_t *recno, void *record, int32_t *status);
QXF_API void annrdr2_(const int32_t *handle, const int32_t *recno, void *record, int32_t *status);
QXF_API void annwt_(const int32_t *handle, int32_t *recno, void *record);
QXF_API void annwt2_(const int32_t *handle, int32_t *recno, void *record);
QXF_API void annwtr_(const int32_t *handle, const int32_t *recno, void *record);
QXF_API void annwtr2_(const int32_t *handle, const int32_t *recno, void *record);
QXF_API void anndlr_(const int32_t *handle, const int32_t *recno, int32_t *status);
QXF_API void anndlr2_(const int32_t *handle, const int32_t *recno, int32_t *status);
QXF_API void annrec_(const int32_t *handle, int32_t *count);
QXF_API void annrec2_(const int32_t *handle, int32_t *count);
QXF_API void annsiz_(const int32_t *handle, int32_t *size);
QXF_API void annsiz2_(const int32_t *handle, int32_t *size);
QXF_API void annrew_(const int32_t *handle);
QXF_API void annrew2_(const int32_t *handle);
QXF_API void annfsh_(const int32_t *handle);
QXF_API void annnxt_(const int32_t *handle, int32_t *recno);
QXF_API void annexi_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                     size_t subclass_len);
QXF_API void annexi2_(const char *cover, const char *subclass, int32_t *exists, size_t cover_len,
                      size_t subclass_len);
QXF_API void anncpy_(const char *from_cover, const char *from_subclass, const char *to_cover,
                     const char *to_subclass, int32_t *status, size_t from_cover_len,
                     size_t from_subclass_len, size_t to_cover_len, size_t to_subclass_len);
QXF_API void annren_(const char *cover, const char *subclass, const int32_t *kopt, int32_t *status,
                     size_t cover_len, size_t subclass_len);
QXF_API void anndel_(const char *cover, const char *subclass, const int32_t *kfile, int32_t *status,
                     size_t cover_len, size_t subclass_len);

/* ---- placement along lines ------------------------------------------------------ */

/*
 * A character is as wide as the text is high; distances and coordinates
 * are in coverage units.  Nothing is reported.
 *
 * anngln_(ANN record, count out, points out): the placement of every text
 *   piece of the record, one after another: a piece of two points yields one
 *   point (the lower-left corner of its horizontal text, from its second
 *   point and its code); a piece of three or more its baseline, which starts
 *   at the piece's start (codes 1, 4, 7, 10-12 and above 12), centre (2, 5, 8)
 *   or end (3, 6, 9), lies at the gap offV on the reference point's side
 *   (codes 1, 2, 9, 10), across the line (4-6, 11) or at the gap on the other
 *   side (3, 7, 8, 12), and runs h x L long (a negative code ignores the
 *   offsets).  Piece count 0: one piece of all points with the whole text;
 *   else the pieces are the text's tokens (at most as many as there are).  A
 *   piece with a negative start, fewer than two points or no token is
 *   skipped.  count 0 for a record with no points, a negative piece count,
 *   more than 520 line points or a negative count, more than 20 pieces, or a
 *   piece that would start at point 0 or end past the last point.  points
 *   must hold every piece's points;
 *   the record is not changed.
 * annflp_(x, y, line, n, out, count out): the line's n points in the order
 *   in which a text whose reference point is (x, y) reads it: forwards when
 *   the point is within 5e-8 of the first point, backwards when within 5e-8
 *   of the last, forwards when within 5e-8 of the line; otherwise by the side
 *   of the nearest segment (the first of equal ones) on which the point lies:
 *   left forwards, right backwards, in line forwards in the first half of the
 *   line.  count = n; n of 0 or less writes nothing.
 * annpla_(line, n, x, y, text, text length, out, count out, status out):
 *   the line from the foot of (x, y) on its nearest segment i, in the order
 *   in which the text reads it: forwards when (x, y) equals the first point,
 *   backwards when it equals the last, else by the side of segment i as in
 *   annflp_.  Reading backwards reverses the caller's line in place.  out =
 *   the foot, then the points after segment i; count = n - i + 1; status 0.
 *   The text and its length are accepted and not used.  n of 0 or less
 *   writes nothing (count 0). */

QXF_API void anngln_(const void *record, int32_t *count, double *points);
QXF_API void annflp_(const double *x, const double *y, const double *line, const int32_t *n,
                     double *out, int32_t *count);
QXF_API void annpla_(double *line, const int32_t *n, const double *x, const double *y,
                     const char *text, const int32_t *text_length, double *out, int32_t *count,
                     int32_t *status, size_t text_len);

/* ---- value-argument twins ----------------------------------------------------- */
/* Numbers by value, NUL-terminated strings, records and out values by
 * address; each calls its routine once (through the call-table wrapper
 * where there is one) and returns the status; the handle of an open or
 * create (the status when it is negative); 1 or 0 for annexiC (0 at once
 * for an empty cover); the count or next record number; 0 for closes and
 * rewinds.  annglnC returns 0. */

QXF_API int32_t annclsC(int32_t handle);
QXF_API int32_t annrewC(int32_t handle);
QXF_API int32_t annexiC(const char *cover, const char *subclass);
QXF_API int32_t annopnC(const char *cover, const char *subclass, int32_t iotype, int32_t kfile);
QXF_API int32_t anncreC(const char *cover, const char *subclass, int32_t keep, int32_t kfile);
QXF_API int32_t annrdC(int32_t handle, int32_t *recno, void *record);
QXF_API int32_t annrdrC(int32_t handle, int32_t recno, void *record);
QXF_API int32_t annwtC(int32_t handle, int32_t *recno, void *record);
QXF_API int32_t annwtrC(int32_t handle, int32_t recno, void *record);
QXF_API int32_t anndlrC(int32_t handle, int32_t recno);
QXF_API int32_t annrecC(int32_t handle);
QXF_API int32_t annnxtC(int32_t handle);
QXF_API int32_t anndelC(const char *cover, const char *subclass, int32_t kfile);
QXF_API int32_t annrenC(const char *cover, const char *subclass, int32_t kopt);
QXF_API int32_t anncpyC(const char *from_cover, const char *from_subclass, const char *to_cover,
                        const char *to_subclass);
QXF_API int32_t annglnC(const void *record, int32_t *count, double *points);

#endif
