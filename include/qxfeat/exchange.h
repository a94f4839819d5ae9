/* Exchange files: dBASE III tables.
 *
 * The dBASE reader (dbsr..) and the dBASE writer (dbsi..) each hold one file
 * at a time for the table transfers and the shapefile attribute files.  The
 * dBASE channel routines (db..) give the host random access to up to 60
 * open dBASE files through channels 1..60; channels that open one path
 * share one file entry.
 *
 * Routines ending in "_" take every argument by pointer; each text argument
 * is a blank-padded field whose length follows the visible arguments; a
 * logical is -1 true, 0 false.  The "C" twins take numbers by value and
 * NUL-terminated strings and return the status (or the result) as their
 * value; an existence test answers 1 or 0.
 *
 * An item descriptor is five int32: start (here a field index from 0 or a
 * field number from 1), width in bytes, item type code (1 D, 2 C, 3 I, 4 N,
 * 5 B, 6 F), decimals or -1, output width.  A dBASE item record is 18
 * int16: the 32-byte field descriptor, the field's start (its byte offset
 * in the record, the deletion flag at 0) and its field number from 1.  An
 * items-file record (ITMREC) is the 144 bytes of a table's items file in
 * native byte order. */
#ifndef QXFEAT_EXCHANGE_H
#define QXFEAT_EXCHANGE_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- dBASE reader ---------------------------------------------------------- */

QXF_API void dbsrhd_(int32_t *records, int32_t *header_length, int32_t *record_length,
                     int32_t *status);
QXF_API void dbsrim_(const int32_t *field, char *name, int32_t *descriptor, int32_t *status,
                     size_t name_len);
QXF_API void dbsrix_(const int32_t *record_length, int32_t *status);
QXF_API void dbsrid_(const int32_t *field, const int32_t *descriptor, double *number, char *text,
                     size_t text_len);
QXF_API void dbsrie_(void);

/* ---- dBASE writer ---------------------------------------------------------- */

QXF_API void dbsirc_(const char *name, const int32_t *records, const int32_t *record_length,
                     const int32_t *fields, int32_t *status, size_t name_len);
QXF_API void dbsirm_(const char *item, const int32_t *item_type, const int32_t *decimals,
                     const int32_t *item_width, const char *alias, const char *letter,
                     const int32_t *field_width, const int32_t *field_decimals, char *final_name,
                     int32_t *status, size_t item_len, size_t alias_len, size_t letter_len,
                     size_t final_name_len);
QXF_API void dbsirt_(void);
QXF_API void dbsire_(const int32_t *field, const int32_t *descriptor, const double *number,
                     const char *text, int32_t *status, size_t text_len);
QXF_API void dbsird_(void);

/* ---- dBASE channels ---------------------------------------------------------- */

QXF_API void dbinit_(void);
QXF_API void dbopen_(int32_t *channel, const char *name, const int32_t *mode, int32_t *status,
                     size_t name_len);
QXF_API void dbcrea_(int32_t *channel, const char *name, int32_t *status, size_t name_len);
QXF_API void dbclos_(const int32_t *channel);
QXF_API void dbrhdr_(const int32_t *channel, int32_t *records, int32_t *record_length,
                     int32_t *fields, int32_t *status);
QXF_API void dbwhdr_(const int32_t *channel, const int32_t *records, const int32_t *record_length,
                     const int32_t *fields, int32_t *status);
QXF_API void db4ritm_(const int32_t *channel, int16_t *item, const int32_t *number,
                      int32_t *status);
QXF_API void db4witm_(const int32_t *channel, const int16_t *item, const int32_t *number,
                      int32_t *status);
QXF_API void dbrdat_(const int32_t *channel, char *text, const int32_t *number, int32_t *status,
                     size_t text_len);
QXF_API void dbwdat_(const int32_t *channel, const char *text, const int32_t *number,
                     int32_t *status, size_t text_len);
QXF_API void dbditm_(const int16_t *item, int16_t *itmrec, int32_t *status);
QXF_API void dbeitm_(int16_t *item, const int16_t *itmrec, int32_t *status);
QXF_API int32_t dbinf_(const int32_t *channel, const int32_t *option);
QXF_API int32_t dbrecs_(const int32_t *channel, int32_t *count);
QXF_API void dbflus_(const int32_t *channel);
QXF_API void dbwait_(const int32_t *a, const int32_t *b);
QXF_API void dbcopy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXF_API void dbdele_(const char *name, int32_t *status, size_t name_len);
QXF_API void dbexis_(const char *name, int32_t *exists, size_t name_len);
QXF_API void dbrena_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);

QXF_API void dbinitC(void);
QXF_API int32_t dbcreaC(int32_t *channel, const char *name);
QXF_API int32_t dbopenC(int32_t *channel, const char *name, int32_t mode);
QXF_API void dbclosC(int32_t channel);
QXF_API int32_t dbrhdrC(int32_t channel, int32_t *records, int32_t *record_length, int32_t *fields);
QXF_API int32_t dbwhdrC(int32_t channel, int32_t records, int32_t record_length, int32_t fields);
QXF_API int32_t dbritmC(int32_t channel, int16_t *item, int32_t number);
QXF_API int32_t dbwitmC(int32_t channel, const int16_t *item, int32_t number);
QXF_API int32_t dbrdatC(int32_t channel, char *record, int32_t number);
QXF_API int32_t dbwdatC(int32_t channel, const char *text, int32_t number);
QXF_API int32_t dbditmC(const int16_t *item, int16_t *itmrec);
QXF_API int32_t dbeitmC(int16_t *item, const int16_t *itmrec);
QXF_API int32_t dbinfC(int32_t channel, int32_t option);
QXF_API void dbflusC(int32_t channel);
QXF_API void dbwaitC(int32_t a, int32_t b);
QXF_API int32_t dbcopyC(const char *from, const char *to);
QXF_API int32_t dbdeleC(const char *name);
QXF_API int32_t dbexisC(const char *name);
QXF_API int32_t dbrenaC(const char *from, const char *to);

/* ==== shapefiles ============================================================ */

/* ---- units and files ------------------------------------------------------- */

QXF_API void shpini_(void);
QXF_API void shpopn_(int32_t *unit, const char *name, const int32_t *mode, int32_t *shape_type,
                     double *extent, int32_t *field_count, char *field_names, int32_t *descriptors,
                     int32_t *status, size_t name_len, size_t field_name_len);
QXF_API void shpcre_(int32_t *unit, const char *name, const int32_t *shape_type,
                     const void *unused1, const void *unused2, const void *unused3, int32_t *status,
                     size_t name_len);
QXF_API void shpcls_(const int32_t *unit);
QXF_API void shpcnt_(const int32_t *unit, int32_t *count);
QXF_API void shpfsh_(const int32_t *unit);
QXF_API void shpcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXF_API void shpren_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXF_API void shpdel_(const char *name, int32_t *status, size_t name_len);
QXF_API void shpexi_(const char *name, int32_t *main_exists, int32_t *table_exists,
                     int32_t *index_exists, size_t name_len);

/* ---- geometry ---------------------------------------------------------------- */

QXF_API void shpseek_(const int32_t *unit, int32_t *record, double *box, int32_t *count,
                      int32_t *status);
/* shpgetgeo_: the next piece or point of the record positioned on; status
 * -1 (no piece left) comes only after the last piece of a multipoint,
 * polyline or polygon.  A point record never gives it: every read gives its
 * one point again.  Read as many pieces as the count of shpseek_ says. */
QXF_API void shpgetgeo_(const int32_t *unit, int32_t *shape_type, int32_t *count, void *record,
                        int32_t *status);
QXF_API void shpputgeo_(const int32_t *unit, const int32_t *shape_type, int32_t *part,
                        const void *record, int32_t *status);
QXF_API void shpwrtgeo_(const int32_t *unit, int32_t *status);

QXF_API void shp1hdr_(const int32_t *unit, double *box, int32_t *count, int32_t *status);
QXF_API void shp3hdr_(const int32_t *unit, double *box, int32_t *count, int32_t *status);
QXF_API void shp5hdr_(const int32_t *unit, double *box, int32_t *count, int32_t *status);
QXF_API void shp8hdr_(const int32_t *unit, double *box, int32_t *count, int32_t *status);

QXF_API void shp1getgeo_(const int32_t *unit, int32_t *count, void *record, int32_t *status);
QXF_API void shp3getgeo_(const int32_t *unit, int32_t *count, void *record, int32_t *status);
QXF_API void shp5getgeo_(const int32_t *unit, int32_t *count, void *record, int32_t *status);
QXF_API void shp8getgeo_(const int32_t *unit, int32_t *count, void *record, int32_t *status);

QXF_API void shp1putgeo_(const int32_t *unit, int32_t *part, const void *record, int32_t *status);
QXF_API void shp3putgeo_(const int32_t *unit, int32_t *part, const void *record, int32_t *status);
QXF_API void shp5putgeo_(const int32_t *unit, int32_t *part, const void *record, int32_t *status);
QXF_API void shp8putgeo_(const int32_t *unit, int32_t *part, const void *record, int32_t *status);

QXF_API void shp1wrtgeo_(const int32_t *unit, int32_t *status);
QXF_API void shp3wrtgeo_(const int32_t *unit, int32_t *status);
QXF_API void shp5wrtgeo_(const int32_t *unit, int32_t *status);
QXF_API void shp8wrtgeo_(const int32_t *unit, int32_t *status);

/* ==== generate (break) files ============================================================ */

/* Text files of lines (per feature an id record, one record per vertex x y
 * [z], "END"; a final "END") or points (id x y [z] per record, "END").
 * Records are examined as 80 characters, upper-cased; commas, tabs and
 * carriage returns count as blanks.  Surface-feature codes: 0 IGNORE, 1
 * MASS, 2 SOFTLINE, 3 HARDLINE, 4 SOFTREPLACE, 5 HARDREPLACE, 6 SOFTCLIP,
 * 7 HARDCLIP, 8 SOFTERASE, 9 HARDERASE, 10 BARRIER; 4..9 are closed types,
 * 4 and 5 need z, 10 has none.  Channels 1..20; a number outside them is a
 * free channel.  z values are 4-byte floats; the missing-z value is set by
 * gbfini_ (0.0 before); -9999.0 is written for a missing z. */

/* gbfcode_(code argument, rewritten for "1".."10"): 9998 blank or "#" (the
 * id is the code); 0..10 one of the words (first 11 characters, any case)
 * or "1".."10" (the text becomes the word); 9999 anything else (an item of
 * the code table).  gcodebf_(out word, code): the word of 0..10 and
 * -2..-9, else "KERROR".  gbfbas_(code): 0, 1, 10 themselves, soft types
 * 2, hard types 3, else 9999. */
QXF_API int32_t gbfcode_(char *text, size_t text_len);
QXF_API void gcodebf_(char *text, const int32_t *code, size_t text_len);
QXF_API int32_t gbfbas_(const int32_t *code);
/* gbfxyz_(record (commas blanked in place), out x, out y, out z, out
 * status): 0; -1 "END"; -2 blank; -4 x or y not a number ("Syntax error
 * encountered in generate line file."); a missing or undecodable z is the
 * missing-z value.  gbfixyz_(record, out id, x, y, z, status): the id
 * first (truncated; within int32), then as gbfxyz_; -4 "Syntax error in
 * Point generate file." (no separator after the id) or "Syntax error
 * encountered in generate point file." (the id is no number). */
QXF_API void gbfxyz_(char *text, double *x, double *y, float *z, int32_t *status,
                     size_t text_len);
QXF_API void gbfixyz_(char *text, int32_t *id, double *x, double *y, float *z, int32_t *status,
                      size_t text_len);
/* gbfsfty_(channel, id in / code out, out keep, out status): the feature's
 * code on a channel opened for reading: the file's fixed code, the code
 * table's value for the id, or the id.  With a code table and a positive
 * selection mask keep is the mask's bit of the table record (bits 1..32;
 * a later record is not selected).  Status 0; -1 "Failed searching surface
 * feature type forcode %1% (GBFSFTY)."; -2 "Invalid SFTYPE (%1%)
 * encountered in generate file (GBFSFTY)." for a code outside 0..10. */
QXF_API void gbfsfty_(const int32_t *channel, int32_t *code, int32_t *keep, int32_t *status);

/* gbfini_(missing z): frees every channel (open files are not closed) and
 * sets the missing-z value. */
QXF_API void gbfini_(const float *missing);
/* gbfopen_(out channel, file name, type (1 line, 2 point), code argument
 * (may be rewritten, see gbfcode_), selection mask, out status): opens a
 * generate file for reading on the lowest free channel.  Fatal: "Invalid
 * generate file type argument (GBFOPEN)", "No more channels available
 * (GBFOPEN).".  Status 0; afopnr_'s (-1) with the channel left free; -5
 * "Unable to open table %1% (GBFOPEN)." when the code table (the file's
 * name up to its first "." + "code" in its directory, key item name before
 * the "." + "-ID", value item the code argument) does not open: the file is
 * closed and the channel free again. */
QXF_API void gbfopen_(int32_t *channel, const char *name, const int32_t *type, char *code,
                      const int32_t *mask, int32_t *status, size_t name_len, size_t code_len);
/* gbfcre_(out channel, file name, out status): creates (replaces) a file
 * for writing; fatal "No more channels available (GBFCRE)."; status 0 or
 * afcre_'s (-1, the channel left free).  gbfwtyp_(channel, type): 1 line
 * file, 2..4 point file; fatal "Invalid break file feature type
 * (GBFWTYP)." and "Break file is read only (GBFWTYP).". */
QXF_API void gbfcre_(int32_t *channel, const char *name, int32_t *status, size_t name_len);
QXF_API void gbfwtyp_(const int32_t *channel, const int32_t *type);
/* Writers (channel, code, xy pairs, z values, n): gbfwlin_ writes one line
 * (id |code| in 7 characters; per vertex x and y in 25 characters with 17
 * decimals, z in 15 with 7; "END"); gbfwpnt_ one point (the code, x, y,
 * z); a z equal to the missing-z value is written and replaced in the
 * caller's array by -9999.0.  gbfwrit_ writes one feature of the
 * channel's kind (a point: the first pair).  gbfwls_ writes each run of at
 * least two vertices with z, moved to the front of the caller's arrays.
 * Fatal: "Attempt to write read only break file (GBFWRIT)" (GBFWLIN,
 * GBFWPNT), "Feature type is not line (GBFWLIN).", "Feature type is not
 * point (GBFWPNT).", "Break line with one point (GBFWRIT).", "Invalid
 * feature type (GBFWRIT).". */
QXF_API void gbfwrit_(const int32_t *channel, const int32_t *code, const double *xy, float *z,
                      const int32_t *n);
QXF_API void gbfwlin_(const int32_t *channel, const int32_t *code, const double *xy, float *z,
                      const int32_t *n);
QXF_API void gbfwpnt_(const int32_t *channel, const int32_t *code, const double *xy, float *z);
QXF_API void gbfwls_(const int32_t *channel, const int32_t *code, double *xy, float *z,
                     const int32_t *n);
/* gbfclos_(channel): a written file gets its final "END" (never a file
 * opened for reading); the code table is closed; the channel is free.  A
 * free channel is left alone. */
QXF_API void gbfclos_(const int32_t *channel);
/* gbfexi_(name, out exists -1/0); gbfdel_(name, out status): -1 with the
 * warning "Break file %1% does not exists (GBFDEL)." for a missing file,
 * else the deletion's status. */
QXF_API void gbfexi_(const char *name, int32_t *exists, size_t name_len);
QXF_API void gbfdel_(const char *name, int32_t *status, size_t name_len);

/* Readers.  Line arrays hold at least 20,000 vertices (xy) and 20,000 z.
 * Statuses: 0; -1 "END" or the physical end where a feature is expected;
 * -2 a record that does not decode ("Unable to decode generate file
 * (GBFRLIN)", "(GBFRPNT)."); -3 the code is not established (the line is
 * read to its "END"); -4 a point code other than 0 or 1; -5 a closed type
 * not closed, a point with missing z; -6 a read error or the physical end
 * inside a line ("Error while reading generate file (GBFRLIN)"); -7 a
 * replace line with missing z; -12 a closed type of 20,000 vertices or
 * more; -13 a closed type whose end z differ.  A line without z (barriers
 * excepted) has its code negated; replace lines get z(1) throughout; a
 * line over 20,000 vertices comes in pieces of 20,000 sharing their joining
 * vertex (the pieces of one channel only).  Fatal: "Feature type is not
 * line (GBFRLIN).", "Attempt to read write only break file (GBFRLIN)" (and
 * GBFRPNT, GBFREAD), "Bad KINDBF value (GBFREAD).".
 * gbfread_(channel, out code, xy, z, out n, out status): the next selected
 * feature (n 1 for a point); a line of one vertex is doubled with the
 * warning "Break line with one point (GBFREAD): %1%, %2%, %3%".
 * gbfrlin_ and gbfrpnt_ read one feature and say whether it is selected
 * (keep -1/0; true on failures). */
QXF_API void gbfread_(const int32_t *channel, int32_t *code, double *xy, float *z, int32_t *n,
                      int32_t *status);
QXF_API void gbfrlin_(const int32_t *channel, int32_t *code, double *xy, float *z, int32_t *n,
                      int32_t *keep, int32_t *status);
QXF_API void gbfrpnt_(const int32_t *channel, int32_t *code, double *xy, float *z, int32_t *keep,
                      int32_t *status);
/* bfbox_(name, type, out box (4), out z range (2), out count, out status):
 * the extent, z range and feature count of a whole file, read twice with
 * messages off (on again on every exit).  Status 0; the open's; the first
 * pass's status when no feature with z is found (-1 for a file without z);
 * -6 a read error in either pass. */
QXF_API void bfbox_(const char *name, const int32_t *type, double *box, float *zrange,
                    int32_t *count, int32_t *status, size_t name_len);

/* Value forms: gbfopenC and gbfcreC return the channel or the negative
 * status; gbfwlinC gives every vertex the one z it receives; the readers
 * return the status, keep as 1/0; the others 0. */
QXF_API void gbfiniC(float missing);
QXF_API int32_t gbfopenC(const char *name, int32_t type, const char *code, int32_t mask);
QXF_API int32_t gbfcreC(const char *name);
QXF_API int32_t gbfwtypC(int32_t channel, int32_t type);
QXF_API int32_t gbfwlinC(int32_t channel, int32_t code, const double *xy, float z, int32_t n);
QXF_API int32_t gbfwpntC(int32_t channel, int32_t code, const double *xy, float z);
QXF_API int32_t gbfclosC(int32_t channel);
QXF_API int32_t gbfreadC(int32_t channel, int32_t *code, double *xy, float *z, int32_t *n);
QXF_API int32_t gbfrlinC(int32_t channel, int32_t *code, double *xy, float *z, int32_t *n,
                         int32_t *keep);
QXF_API int32_t gbfrpntC(int32_t channel, int32_t *code, double *xy, float *z, int32_t *keep);

#ifdef __cplusplus
}
#endif

#endif
