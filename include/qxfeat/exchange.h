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

/* dbsrhd_(record count out, header length out, record length out, status
 * out): reads the header of the open table and makes the code page named by
 * its language-driver byte, else by the companion's first line, the
 * conversion code page for reading (left as it was when neither names one).
 * Status 1; -2 when the header cannot be read (both files are then closed,
 * the outputs untouched). */
QXF_API void dbsrhd_(int32_t *records, int32_t *header_length, int32_t *record_length,
                     int32_t *status);
/* dbsrim_(field index k from 0, name out, item descriptor out, status out):
 * reads the next field descriptor, keeps its letter, width and decimals as
 * field k and returns its name (converted from the file's code page) and its
 * item descriptor (word 1 = k; a letter the reader does not know leaves the
 * descriptor untouched and issues the notice "Unknown Data Type").  After
 * the last field the records are next.  Status 1; -2 when the descriptor
 * cannot be read or k lies outside 0..255 (both files are then closed). */
QXF_API void dbsrim_(const int32_t *field, char *name, int32_t *descriptor, int32_t *status,
                     size_t name_len);
/* The item dbsrim_ makes of a field (and so the items of rdbdti_'s new
 * table and the field rows of shpopn_), by the field's letter (as stored:
 * a lower-case letter is an unknown one), width w and decimal count d:
 *
 *   field               item type  width  decimals  output width
 *   C                   2 C        w      -1        w
 *   D                   1 D        8      -1        10  (yyyymmdd)
 *   N, w > 7            6 F        8      d         w
 *   N, w <= 7, d > 0    6 F        4      d         w
 *   N, w <= 7, d = 0    5 B        4      -1        w
 *   F, w <= 13          6 F        4      d         w
 *   F, w > 13           6 F        8      d         w
 *   L                   5 B        2      -1        5   (1 for T t Y y, else 0)
 *   B, G, M             2 C        10     -1        10  (the bytes as stored)
 *   any other letter    descriptor untouched, the notice "Unknown Data Type"
 *
 * So N 8 0 becomes an 8-byte float, not an integer; N 5 0 a 4-byte
 * integer; F 12 4 and N 7 2 a 4-byte float, which keeps about 7
 * significant digits (a value of more is rounded).  The width in word 2 is
 * the item's storage width, not the field's. */
/* dbsrix_(record length L with the flag byte, status out): reads the next
 * record.  Status 1 for a live record (the fields are decoded from its
 * start); -1 for a deleted one (its fields are not to be decoded); -2 at the
 * end of the file, on a read failure or with no table open; -3, without
 * reading, when L lies outside 1..5120. */
QXF_API void dbsrix_(const int32_t *record_length, int32_t *status);
/* dbsrid_(field index k from 0, item descriptor, number out, text out):
 * decodes the field at the read position with the letter and width of field
 * k (fields are taken in order: the position advances by k's width).  C:
 * the text converted from the file's code page; B, G, M: the bytes as they
 * are; D: the first 8 bytes, and for a date item (descriptor word 3 = 1) the
 * number yyyymmdd; N, F: the number (0 when there is none); L: 1 for T, t,
 * Y, y, else 0.  Bytes past the record count as blanks.  The number is set
 * for N, F, L and dated D fields only; the text comes back blank-padded
 * (blank for numbers).  A k outside 0..255 gives a blank text and moves
 * nothing. */
QXF_API void dbsrid_(const int32_t *field, const int32_t *descriptor, double *number, char *text,
                     size_t text_len);
/* dbsrie_: closes the table and its companion; harmless when nothing is
 * open. */
QXF_API void dbsrie_(void);

/* ---- dBASE writer ---------------------------------------------------------- */

/* dbsirc_(name, record count R, record length L, field count F, status out):
 * creates the file (the name taken as a path, no extension added; a file
 * the writer still held is given up, unfinished) and writes its header:
 * version 3, today's date, R, the header length 32 F + 33 and the record
 * length L + 1, with the language-driver id of the current code page, or,
 * when it has none, a ".cpg" companion naming it.  The file is written
 * beside the name under a work name and takes the name only at dbsird_: a
 * file given up, or a process that dies before, leaves whatever file had
 * the name before (or none).  Status 0; -1 the file cannot be created (a
 * directory at the path, a missing or unwritable directory); -2 the header
 * cannot be written (the file is given up). */
QXF_API void dbsirc_(const char *name, const int32_t *records, const int32_t *record_length,
                     const int32_t *fields, int32_t *status, size_t name_len);
/* dbsirm_(item name, item type, decimals, item width, alias, type letter,
 * field width, field decimals, final name out, status out): defines the
 * next field.  The name is the alias (or the item name) cut to 10
 * characters, in the file's code page, with every character other than an
 * ASCII letter, digit or "_" made "_" and a first character that is not a
 * letter made "A"; it is returned when any of this changed it, else the
 * final name comes back blank.  The letter is the given one, else the item
 * type's (D, C, N, N, F for types 1, 2, 3 and 4, 5, 6; a binary item of 2 or
 * 4 bytes counts 6 or 11 wide, a floating one of 4 or 8 bytes 13 or 20);
 * width and decimals are the given ones unless -1.  Then C is cut to 254,
 * D is 8, L 1, M 10, and N and F grow to decimals + 2.  Statuses in the
 * order of the checks: -3 already 255 fields (nothing written); -2 a name
 * already used in this file (nothing written); -1 no file, a letter other
 * than C, D, F, L, M, N (with a blank letter: an item type outside 1..6),
 * a width outside 1..255 or a failed write (the file is closed); else 0,
 * 1 when a C width was cut, 2 when the record length now exceeds 4001
 * bytes.  The field is defined with 0, 1 and 2. */
QXF_API void dbsirm_(const char *item, const int32_t *item_type, const int32_t *decimals,
                     const int32_t *item_width, const char *alias, const char *letter,
                     const int32_t *field_width, const int32_t *field_decimals, char *final_name,
                     int32_t *status, size_t item_len, size_t alias_len, size_t letter_len,
                     size_t final_name_len);
/* dbsirt_: ends the field definitions: the header's record length becomes
 * the fields' sum (with the flag byte) when it differs, and the terminator
 * 0x0D follows the descriptors.  Nothing happens when no file is open. */
QXF_API void dbsirt_(void);
/* dbsire_(field index k from 0, item descriptor (words 3 and 4: item type t
 * and decimals d), number v, text s, status out): puts one value into the
 * record buffer at the put position, which then moves on by field k's
 * width (also when the value is refused and the field stays blank).  k = 0
 * starts a new record of blanks.  By field k's letter:
 *   D: a date item's v as yyyymmdd (0: blank), or eight digits of a text
 *      (a blank text leaves the field blank; any other text: -1);
 *   N, F: a floating item in exponent form with as many digits as fit,
 *      other items with the field's decimals, right-aligned; asterisks when
 *      the number does not fit;
 *   C, M: the text converted to the file's code page; a date in the current
 *      date format (0: blank); an integer item, or a number item without
 *      decimals, truncated; other numbers with d decimals; left-aligned and
 *      cut to the width;
 *   L: a text's first character when it is one of T t F f Y y N n (else
 *      -1); a number's "F" for 0 and "T" otherwise.
 * Status 0; -1 for a k outside the fields defined, a refused value, or a
 * buffer that cannot be allocated ("Error allocating record buffer"); the
 * date formatter's non-zero result for a date it cannot format. */
QXF_API void dbsire_(const int32_t *field, const int32_t *descriptor, const double *number,
                     const char *text, int32_t *status, size_t text_len);
/* dbsird_: finishes the file: the header's record count becomes the number
 * of records written when that differs from the declared one, the end mark
 * 0x1A follows the last record, the file is closed and takes its name
 * (its ".cpg" companion just before it), and the record buffer is
 * released.  When a write of the file failed (dbsirw_'s -1) or it cannot
 * take its name: "Unable to write dBASE file %1%" (non-fatal, the name),
 * the work file is removed and the name keeps the file it had.  Nothing
 * happens when no file is open. */
QXF_API void dbsird_(void);

/* ---- dBASE channels ---------------------------------------------------------- */

/* dbinit_: initialises the channel and entry tables, once per process; the
 * routines that need the tables call it themselves. */
QXF_API void dbinit_(void);
/* dbopen_(channel out, name, mode, status out): opens a file on the lowest
 * free channel, mode 1 read only, 2 update.  A path already open on another
 * channel shares that channel's entry; opening with mode 2 a path whose
 * entry is read-only reopens the file for update for every channel on it
 * (channels opened with mode 1 stay read-only).  Otherwise a free entry
 * takes the file and its header is read.  A mode other than 1 or 2 is fatal
 * ("Illegal access code %1%"), as is a full entry table ("Secondary file
 * table full.").  Status 0; -2 no free channel; -1 the file cannot be
 * opened; -3 its header cannot be read or holds an impossible date (the
 * channel and entry stay free). */
QXF_API void dbopen_(int32_t *channel, const char *name, const int32_t *mode, int32_t *status,
                     size_t name_len);
/* dbcrea_(channel out, name, status out): creates the file (replacing one of
 * that name) on the lowest free channel and the lowest free entry, writable,
 * with an initial empty header; the close writes the final one.  A full
 * entry table is fatal ("Secondary file table full.").  Status 0; -2 no free
 * channel; -1 the path is open on a channel (creating it would cut that
 * channel's file short); else the base library's create status. */
QXF_API void dbcrea_(int32_t *channel, const char *name, int32_t *status, size_t name_len);
/* dbclos_(channel): closes the channel.  When its writes changed the header,
 * the header is rewritten from the entry's counts and the end marks follow:
 * with no records the terminator and 0x1A, else 0x1A after the last record.
 * The file is closed when no other channel shares it.  A channel that is not
 * open is fatal ("Attempting to close channel %1%, which isn't open."). */
QXF_API void dbclos_(const int32_t *channel);
/* dbrhdr_(channel, record count out, record length out, field count out,
 * status out): reads the file's header and makes the code page it names
 * (language-driver byte, else the ".cpg" companion) the conversion code page
 * for reading.  The field count is (header length - 32) / 32.  Status 0; -1
 * when it cannot be read or its month or day is impossible (the three
 * outputs are then -1).  A channel that is not open is fatal. */
QXF_API void dbrhdr_(const int32_t *channel, int32_t *records, int32_t *record_length,
                     int32_t *fields, int32_t *status);
/* dbwhdr_(channel, record count, record length, field count, status out):
 * writes the header: version 3, today's date, the counts, the header length
 * 32 x fields + 33 (plus the extra bytes of a file opened with them) and the
 * language-driver id of the current code page, or, when it has none, a
 * ".cpg" companion naming it.  Status 0; -1 a read-only channel (nothing is
 * written, the companion included); -2 today's year lies outside 1900-2155
 * (nothing written); else the write's status.  A channel that is not open
 * is fatal. */
QXF_API void dbwhdr_(const int32_t *channel, const int32_t *records, const int32_t *record_length,
                     const int32_t *fields, int32_t *status);
/* db4ritm_(channel, item record out, item number k, status out): reads
 * field descriptor k as an item record: the 32 descriptor bytes (the name's
 * first NUL and everything after it within bytes 0-9 made blanks), the
 * field's start in the record and k.  Reading k after k - 1 reads one
 * descriptor; reading k again returns the same start; any other k rescans
 * from the first.  Status 0; -1 for k outside 1..fields, a failed read or
 * the terminator in place of a descriptor (the cursor then starts over).
 * A channel that is not open is fatal. */
QXF_API void db4ritm_(const int32_t *channel, int16_t *item, const int32_t *number,
                      int32_t *status);
/* db4witm_(channel, item record, item number k, status out): writes field
 * descriptor k from the item record's first 32 bytes, its name upper-cased
 * and NUL-padded after its last character.  A k within the field count
 * replaces that descriptor (the record length changes by the difference of
 * the widths); k = field count + 1 adds a field.  Status 0; -1 for k < 1, k
 * beyond the next field, a read-only channel or a file that already holds
 * records; else the write's status.  A channel that is not open is fatal
 * ("Attempting to write channel %1%, which isn't open."). */
QXF_API void db4witm_(const int32_t *channel, const int16_t *item, const int32_t *number,
                      int32_t *status);
/* dbrdat_(channel, record text out, record number n, status out): reads
 * record n's text after its deletion flag (record length - 1 bytes, at most
 * the text field's length; the rest of the field is blanked).  The flag is
 * not examined.  Status 0; -1 for n outside 1..records; else the read's
 * status.  A channel that is not open is fatal. */
QXF_API void dbrdat_(const int32_t *channel, char *text, const int32_t *number, int32_t *status,
                     size_t text_len);
/* dbwdat_(channel, record text, record number n, status out): writes record
 * n as a live record: the blank flag and record length - 1 bytes of text
 * (a shorter text is padded with blanks).  The first record written also
 * writes the terminator.  The record count becomes n when n is beyond it.
 * Status 0; -1 for n < 1, a read-only channel, a file without fields or a
 * failed terminator write; else the write's status.  A channel that is not
 * open is fatal ("Attempting to write channel %1%, which isn't open."). */
QXF_API void dbwdat_(const int32_t *channel, const char *text, const int32_t *number,
                     int32_t *status, size_t text_len);
/* dbditm_(item record, ITMREC out, status out): the items-file record of a
 * field: its name (up to the first NUL, upper-cased), width and output
 * width from the field width, decimals from the decimal count, item type 1
 * for D, 4 for F and N, 2 for every other letter, the start and the
 * ordinal from the item record, the fixed words of an item record and 0 in
 * every other byte.  Status 0; -1 (ITMREC untouched) when the item record
 * holds the terminator. */
QXF_API void dbditm_(const int16_t *item, int16_t *itmrec, int32_t *status);
/* dbeitm_(item record out, ITMREC, status out): the item record of an item:
 * the name (1 to 10 characters) NUL-padded, the letter D for type 1, C for
 * type 2, N for types 3 to 6, the width (the output width for types 5 and
 * 6), the decimals (0 for none), the start and the ordinal.  Status 0; -1
 * (item record untouched) for a blank or longer name, another type, or a
 * width or decimal count outside what a descriptor byte holds. */
QXF_API void dbeitm_(int16_t *item, const int16_t *itmrec, int32_t *status);
/* dbinf_(channel, option): one fact of the channel: 1 its access (1 read
 * only, 2 update), 2 the record length, 3 the field count, 4 the record
 * count, 5 the header-changed flag (1 or 0), 6 its file entry (0 for a free
 * channel, for which every option answers 0).  Any other option is fatal
 * ("Illegal option %1%"). */
QXF_API int32_t dbinf_(const int32_t *channel, const int32_t *option);
/* dbrecs_(channel, count out): the record count, also as the result.  A
 * channel that is not open is fatal. */
QXF_API int32_t dbrecs_(const int32_t *channel, int32_t *count);
/* dbflus_(channel): writes the file's data out to the device; nothing for a
 * channel that is not open. */
QXF_API void dbflus_(const int32_t *channel);
/* dbwait_(a, b): passed on to the base library's mwait_. */
QXF_API void dbwait_(const int32_t *a, const int32_t *b);
/* dbcopy_(from, to, status out): a byte-for-byte copy (mcopy_ and its
 * statuses). */
QXF_API void dbcopy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* dbdele_(name, status out): deletes the file (mdelet_ and its statuses). */
QXF_API void dbdele_(const char *name, int32_t *status, size_t name_len);
/* dbexis_(name, exists out): the logical whether a plain file exists there. */
QXF_API void dbexis_(const char *name, int32_t *exists, size_t name_len);
/* dbrena_(old name, new name, status out): renames the file (mrenam_ and
 * its statuses). */
QXF_API void dbrena_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);

/* Value-argument twins of the channel routines: numbers by value, names as
 * NUL-terminated strings; each calls its routine once and returns its
 * status (dbinfC the fact, dbexisC 1 or 0), -1 when a fatal error ended
 * the call (0 for dbinfC).  dbritmC and dbwitmC are db4ritm_ and db4witm_;
 * dbinitC, dbclosC, dbflusC and dbwaitC return nothing. */
QXF_API void dbinitC(void);
/* dbcreaC(channel out, name): the status of dbcrea_. */
QXF_API int32_t dbcreaC(int32_t *channel, const char *name);
/* dbopenC(channel out, name, mode): the status of dbopen_. */
QXF_API int32_t dbopenC(int32_t *channel, const char *name, int32_t mode);
QXF_API void dbclosC(int32_t channel);
QXF_API int32_t dbrhdrC(int32_t channel, int32_t *records, int32_t *record_length, int32_t *fields);
QXF_API int32_t dbwhdrC(int32_t channel, int32_t records, int32_t record_length, int32_t fields);
QXF_API int32_t dbritmC(int32_t channel, int16_t *item, int32_t number);
QXF_API int32_t dbwitmC(int32_t channel, const int16_t *item, int32_t number);
/* dbrdatC(channel, record out, number): record n's text (record length - 1
 * bytes) and a NUL, so the buffer holds at least the record length
 * (dbinfC option 2).  The status of dbrdat_. */
QXF_API int32_t dbrdatC(int32_t channel, char *record, int32_t number);
/* dbwdatC(channel, text, number): the text (its characters up to the NUL,
 * padded with blanks) as record n; the status of dbwdat_. */
QXF_API int32_t dbwdatC(int32_t channel, const char *text, int32_t number);
QXF_API int32_t dbditmC(const int16_t *item, int16_t *itmrec);
QXF_API int32_t dbeitmC(int16_t *item, const int16_t *itmrec);
QXF_API int32_t dbinfC(int32_t channel, int32_t option);
QXF_API void dbflusC(int32_t channel);
QXF_API void dbwaitC(int32_t a, int32_t b);
QXF_API int32_t dbcopyC(const char *from, const char *to);
QXF_API int32_t dbdeleC(const char *name);
/* dbexisC(name): 1 when a plain file exists there, else 0. */
QXF_API int32_t dbexisC(const char *name);
QXF_API int32_t dbrenaC(const char *from, const char *to);

/* ==== shapefiles ============================================================ */

/* ---- units and files ------------------------------------------------------- */

/* shpini_(): frees both units and resets their state: state 0, name blank,
 * shape type, version, channel, record number, counts and flags 0, extent
 * and record box empty, no attribute fields.  Channels still open on the
 * units are not closed. */
QXF_API void shpini_(void);
/* shpopn_(unit out, name, mode, shape type out, extent out (4), field count
 * out, field names out (255 fields of field_name_len characters each, 16
 * for item names: 255 x 16 bytes), field descriptors out (255 x 5 int32),
 * status out): once the main file is open both arrays are written whole
 * (all 255 rows cleared first), so they must have that size whatever the
 * table holds.  Opens the shapefile named
 * (its extension is replaced by ".shp") for access `mode`, and its
 * attribute table (".dbf") in the dBASE reader when there is one.
 * Status, in the order of the checks: -1 no free unit ("No free SHPSYS
 * file units.", non-fatal), the main file missing or not opened; -2 a
 * version other than 1000 (the file is closed); -3 the unit's arrays not
 * made; -4 the attribute table not opened; -5 its header not read; -6 a
 * field descriptor not read.  The unit number is returned as soon as it is
 * taken; on -1 to -3 the unit stays free, on -4 to -6 it stays open on the
 * main file.  From step 5 on, shape type and extent are returned and the
 * 255 names and descriptors cleared; a row per field is then (field number
 * from 1, width, item type, decimals or -1, output width) with the name
 * upper-cased.  A table of more than 255 fields gives its first 255.
 * mode is not checked: 2 or more opens the main file for update, any other
 * value for reading; a unit opened with mode 2 writes its header again at
 * close (with the extent its puts reached), one opened with a higher mode
 * does not. */
QXF_API void shpopn_(int32_t *unit, const char *name, const int32_t *mode, int32_t *shape_type,
                     double *extent, int32_t *field_count, char *field_names, int32_t *descriptors,
                     int32_t *status, size_t name_len, size_t field_name_len);
/* shpcre_(unit out, name, shape type, three arguments that are not read,
 * status out): creates the main file of a new shapefile (and its index),
 * with the header version 1000, the shape type and the empty extent; the
 * attribute table is made later by the attribute routines.  The two files
 * are written beside the name under a work name and take their names at
 * shpcls_: until then (and after a process that dies first) no shapefile
 * of that name exists.
 * Status, in the order of the checks: -1 an extension other than ".shp" or
 * none ("".shp" is the only legal extension for for shape files.") or no
 * free unit ("No free SHPSYS file units."); -2 the main file exists ("Shape
 * file %1% already exists."); -3 it cannot be created ("Unable to create
 * %1%."), also when the name, or its path with ".shp", is longer than 255
 * characters (nothing is made anywhere); -4 the unit's arrays not made
 * (the file is closed).  All
 * messages are non-fatal.  The unit number is returned once taken; on
 * failure the unit stays free.  The shape type is not checked: it is
 * written into the header as given, and a file of a type other than 1, 3,
 * 5 or 8 takes no shape (shpputgeo_ and shpwrtgeo_ give -4). */
QXF_API void shpcre_(int32_t *unit, const char *name, const int32_t *shape_type,
                     const void *unused1, const void *unused2, const void *unused3, int32_t *status,
                     size_t name_len);
/* shpcls_(unit): writes a pending shape, writes the header of a created
 * unit again with the extent it has reached, closes the main file, gives a
 * created unit's files their names (the index first) and frees the unit.
 * A write of the file that failed (a full disk; at this close or before)
 * leaves the file with the shapes wholly written before the first it lost,
 * which then opens as usual; it is reported here by the non-fatal message
 * "Error writing shape file %1%: it keeps its first %2% shapes.".  Files
 * that cannot take their names: "Unable to create %1%." (non-fatal; the
 * work files are removed).  A free unit or another number is ignored. */
QXF_API void shpcls_(const int32_t *unit);
/* shpcnt_(unit, count out): the number of records of the main file; 0 for
 * a free unit. */
QXF_API void shpcnt_(const int32_t *unit, int32_t *count);
/* shpfsh_(unit): writes the main file's buffers out; nothing for a free
 * unit. */
QXF_API void shpfsh_(const int32_t *unit);
/* shpcpy_(from, to, status out): copies shapefile F to T: its main file
 * with the index, then its attribute table and its spatial index when they
 * exist.  Status, in the order of the checks: -3 T's extension is neither
 * ".shp" nor blank ("".shp" is the only legal extension for for shape
 * files.", non-fatal); -2 F's main file missing or not opened; -4 its
 * version is not 1000; -5, -6, -7 T's main file, attribute table, spatial
 * index exists (nothing is copied); -3 the main file not copied, also
 * when T, or one of its paths with ".shp", ".dbf" or ".sbn", is longer
 * than 255 characters (nothing is copied anywhere).  The
 * attribute table and spatial index copies report nothing. */
QXF_API void shpcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* shpren_(old name, new name, status out): gives shapefile F's files the
 * name T: the main file with its index, then the attribute table and the
 * spatial index when they exist.  Status, in the order of the checks: -2
 * F's main file missing or not opened; -4 its version is not 1000; -5, -6,
 * -7 T's main file, attribute table, spatial index exists (nothing is
 * renamed); -3 the main file not renamed, also when one of T's paths with
 * ".shp", ".dbf" or ".sbn" is longer than 255 characters (nothing is
 * renamed). */
QXF_API void shpren_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* shpdel_(name, status out): deletes the shapefile's main file with its
 * index, then its attribute table and spatial index when they exist.
 * Status: -1 the main file missing, not opened or not deleted; -2 its
 * version is not 1000 (nothing is deleted). */
QXF_API void shpdel_(const char *name, int32_t *status, size_t name_len);
/* shpexi_(name, main out, table out, index out): logicals (-1 true): the
 * main file exists, opens and has version 1000; only then are the
 * attribute table and the spatial index tested.  All three start false. */
QXF_API void shpexi_(const char *name, int32_t *main_exists, int32_t *table_exists,
                     int32_t *index_exists, size_t name_len);

/* ---- geometry ---------------------------------------------------------------- */

/* shpseek_(unit, record number in/out (0: the next one), box out (4),
 * count out, status out): writes a pending shape, makes the record the
 * unit's current one and reads its head.  Count: the pieces of a polyline
 * or polygon, 1 for a point, the points of a multipoint, 0 for a null
 * shape (whose box comes back empty).  Status, in the order of the checks:
 * -1 free unit; -2 no such record (the number is set all the same: on a
 * new file the next write goes there); -4 the record head unreadable or
 * not consistent (part starts outside 0 <= start(1) <= ... <= start(P) <=
 * N, or a record shorter than its counts imply); otherwise the status of
 * the pending write, 0 when there was none.  On -2 and -4 box and count
 * are untouched and no piece can be read. */
QXF_API void shpseek_(const int32_t *unit, int32_t *record, double *box, int32_t *count,
                      int32_t *status);
/* shpgetgeo_(unit, shape type out, count out, record out, status out):
 * reads the next piece or point of the record positioned on: a point or a
 * multipoint member as a LAB record (record number, 0, x, y, 1, 1, 0, 0);
 * a piece as an ARC record (record number, 0, 0, 0, the record number for
 * a polygon piece or 0, n, n points).  Count: 1 for a point, k for the
 * k-th multipoint member, the piece number (with its sign for a polygon).
 * Status: -3 free unit; -4 a null or unknown shape; -1 no piece left
 * (the record untouched) for multipoints, polylines and polygons.  A point
 * record never gives "no piece left": its one point does not advance the
 * current piece, so every further read gives the same point again.  A host
 * therefore reads as many pieces as the count of shpseek_ or the record
 * head says (1 for a point) rather than until status -1.  A piece holds up
 * to 500 vertices (a long part comes as a chain of pieces sharing their end
 * points; a polygon piece continuing the one before has a negative piece
 * number), so record must hold an ARC record of 500 vertices: 6 + 4 x 500
 * int32 words (8024 bytes); a LAB record is 14 words. */
QXF_API void shpgetgeo_(const int32_t *unit, int32_t *shape_type, int32_t *count, void *record,
                        int32_t *status);
/* shpputgeo_(unit, shape type, part number in/out, record, status out):
 * adds a LAB record (points, multipoints) or an ARC record (polylines; a
 * polygon's arcs ring by ring, the ring number in `part`) to the pending
 * shape, widening the file's extent and the record box.  The first record
 * put after a write or a seek starts a new shape (no parts, no points, an
 * empty record box), so that a shape put after reading a record does not
 * take over that record's counts.  A ring number beyond the next one
 * leaves the rings skipped empty.  A polygon arc
 * whose first vertex equals the last one put continues the ring without
 * repeating it; starting a new ring while the one before is not closed
 * drops that ring and lowers the caller's ring number by 1.
 * An ARC record must hold 6 + 4 n words, n its vertex count (word 6).
 * Status: -3 free unit; -2 another shape type than the file's ("Shape
 * types do not match.", non-fatal); -4 a type that cannot be written, or
 * a ring number below 1; -5 (an addition of this library) an ARC record
 * whose vertex count is below 0 or above 536,870,910, the longest ARC
 * record the ARC family hands out (6 + 4 n words whose count is an int32):
 * nothing is read from the record and the pending shape is as it was. */
QXF_API void shpputgeo_(const int32_t *unit, const int32_t *shape_type, int32_t *part,
                        const void *record, int32_t *status);
/* Ring orientation: shpputgeo_ (and shp5putgeo_) writes each polygon ring
 * with its vertices in the order given and never turns a ring round.
 * Shapefile readers take a clockwise ring as an outer boundary and a
 * counter-clockwise one as a hole, so orienting the rings is the host's
 * job: outer rings clockwise, holes counter-clockwise (with y up, a ring
 * is clockwise when its signed area, the sum of x(k) y(k+1) - x(k+1) y(k),
 * is negative).  A polygon's arcs taken as the coverage stores them follow
 * the arcs' own directions, so their ring may run either way.  shpgetgeo_
 * returns the rings as stored. */
/* shpwrtgeo_(unit, status out): writes the pending shape as the record at
 * the current record number (the next record while that number is below
 * 1) and starts a new shape.  The box written is that of the points
 * written (a ring dropped while putting does not count).  Status: -3 free
 * unit; -4 the file's shape type cannot be written; -1 nothing put; -5 the record could not be
 * written (a unit open for reading only), or a write of the file failed
 * (a full disk), by this call or an earlier one: the file keeps the shapes
 * wholly written before the first it lost (shpcnt_ counts them) and takes
 * no more.  Shapes reach the disk a buffer of them at a time, so a failed
 * write can lose shapes whose calls answered 0; shpcls_ reports it. */
QXF_API void shpwrtgeo_(const int32_t *unit, int32_t *status);

/* shp1.., shp3.., shp5.., shp8..: shape types 1 point, 3 polyline, 5
 * polygon, 8 multipoint.
 * The record-head routines (unit, box out, count out, status out): read
 * the head of the record started by shpseek_ as that shape type.  Status
 * -1 free unit, -4 head unreadable or inconsistent. */
QXF_API void shp1hdr_(const int32_t *unit, double *box, int32_t *count, int32_t *status);
QXF_API void shp3hdr_(const int32_t *unit, double *box, int32_t *count, int32_t *status);
QXF_API void shp5hdr_(const int32_t *unit, double *box, int32_t *count, int32_t *status);
QXF_API void shp8hdr_(const int32_t *unit, double *box, int32_t *count, int32_t *status);

/* The per-type readers (unit, count out, record out, status out): as
 * shpgetgeo_ for one shape type; -2 when the record is of another type. */
QXF_API void shp1getgeo_(const int32_t *unit, int32_t *count, void *record, int32_t *status);
QXF_API void shp3getgeo_(const int32_t *unit, int32_t *count, void *record, int32_t *status);
QXF_API void shp5getgeo_(const int32_t *unit, int32_t *count, void *record, int32_t *status);
QXF_API void shp8getgeo_(const int32_t *unit, int32_t *count, void *record, int32_t *status);

/* The per-type putters (unit, part number in/out, record, status out): as
 * shpputgeo_ for one shape type (-2 "Shape types do not match." when the
 * file is of another). */
QXF_API void shp1putgeo_(const int32_t *unit, int32_t *part, const void *record, int32_t *status);
QXF_API void shp3putgeo_(const int32_t *unit, int32_t *part, const void *record, int32_t *status);
QXF_API void shp5putgeo_(const int32_t *unit, int32_t *part, const void *record, int32_t *status);
QXF_API void shp8putgeo_(const int32_t *unit, int32_t *part, const void *record, int32_t *status);

/* The per-type writers (unit, status out): as shpwrtgeo_; -2 when the
 * file is of another shape type. */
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
/* gbfcre_(out channel, file name, out status): creates a file for writing,
 * beside the name (a work file in the same directory) until gbfclos_
 * renames it over the name, replacing a file there; fatal "No more
 * channels available (GBFCRE)."; status 0 or -1 (a blank name, a directory
 * at the name, a missing directory, a work file that cannot be made; the
 * channel left free).  gbfwtyp_(channel, type): 1 line
 * file, 2..4 point file; fatal "Invalid break file feature type
 * (GBFWTYP)." and "Break file is read only (GBFWTYP).". */
QXF_API void gbfcre_(int32_t *channel, const char *name, int32_t *status, size_t name_len);
QXF_API void gbfwtyp_(const int32_t *channel, const int32_t *type);
/* Writers (channel, code, xy pairs, z values, n): the records are gathered
 * per channel in a buffer of 1 MiB and written a buffer at a time.  A
 * buffer that cannot be written (a full disk) is reported by the call
 * whose record filled it, with the non-fatal message "Error while writing
 * generate file (GBFWLIN)" ("(GBFWPNT)"), and by every later write on the
 * channel; nothing more is written, and gbfclos_ reports it again and
 * leaves nothing new under the name.  gbfwlin_ writes one line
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
/* gbfclos_(channel): a written file gets its final "END" and what is left
 * in its buffer, and takes the name (never a file opened for reading); the
 * code table is closed; the channel is free.  When a write failed, or the
 * last buffer or the rename fails, the work file is removed, the name keeps
 * the file it had before gbfcre_ (none for a new name) and the non-fatal
 * message "Error while writing generate file (GBFCLOS)" says so.  A free
 * channel is left alone.  gbfini_ frees the channels without closing
 * them: what a written channel gathered is not written and its file never
 * takes the name. */
QXF_API void gbfclos_(const int32_t *channel);
/* gbfexi_(name, out exists -1/0); gbfdel_(name, out status): -1 with the
 * warning "Break file %1% does not exists (GBFDEL)." for a missing file,
 * else the deletion's status. */
QXF_API void gbfexi_(const char *name, int32_t *exists, size_t name_len);
QXF_API void gbfdel_(const char *name, int32_t *status, size_t name_len);

/* Readers.  Line arrays hold at least 20,000 vertices (xy) and 20,000 z.
 * Statuses: 0; -1 "END" where a feature is expected;
 * -2 a record that does not decode ("Unable to decode generate file
 * (GBFRLIN)", "(GBFRPNT)."); -3 the code is not established (the line is
 * read to its "END"); -4 a point code other than 0 or 1; -5 a closed type
 * not closed, a point with missing z; -6 a read error or the physical end
 * of the file before its final "END", inside a line or where a feature is
 * expected: a file cut short ("Error while reading generate file
 * (GBFRLIN)", "(GBFRPNT)."); -7 a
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
/* Codes, not ids: the readers return each feature's surface-feature code,
 * never its id.  The id record is where the code comes from: with the code
 * argument blank or "#" the id is the code (so ids 4 to 9 must be closed
 * rings, 4 and 5 need z, and an id outside 0..10 gives -3); with a fixed
 * code every feature gets that code and its id is read and dropped; with a
 * code table the id is the key looked up.  The writers likewise write the
 * code where the id goes.  A plain generate file of arcs with their ids (1,
 * 2, 3, ...) therefore cannot be read back with its ids: read with "#" it
 * stops at the first id that is not a valid open code (id 4, an open line,
 * gives -5), and read with a fixed code the ids are lost.  A host that
 * needs the ids of such a file reads its id records itself. */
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

/* ==== shapefile attribute files ================================================ */

/* A shapefile's ".dbf" written from a TAVO table, one record per shape, by
 * the one dBASE writer: shpdbs_ or shpdbs2_ first (they open the source
 * table read-only and define the fields), then shpdbsrec_ per shape,
 * shpdbsnew_ to go on from another table with the same items, and
 * shpdbsend_ last.  One source at a time: shpdbs_ and shpdbs2_ finish the
 * .dbf of a source still open (as shpdbsend_) before they start.
 *
 * The source: a coverage and a feature class type (1 point, 2 arc, 3
 * polygon, ...; the subclass for the classes that have one) names the
 * coverage's attribute table; type 0 takes the source text as a table path.
 * The point table of a coverage that has a PAL or PFF file belongs to its
 * polygons: type 1 for such a coverage is status -1 without a message.  A
 * polygon attribute table's record 1 is the outside polygon, which has no
 * shape, so its .dbf is declared with one record fewer.
 *
 * The .dbf: the shapefile name's directory and name with ".dbf" (a file of
 * that name in another letter case is the one replaced).  Fields: one per
 * item, named, typed and sized by dbsirm_'s rules (the item's decimals of
 * -1 taken as 0).  Messages while the fields are defined (non-fatal unless
 * said): "Unable to open TAVO file %1%" (the table name; the open's status
 * is returned), "Item %1% not found." (-1), "Unable to create dBASE
 * datafile %1%" (-1) and "Unable to write header to dBASE database %1%"
 * (-2) with the .dbf path, "Unable to write field definition to %1%" (-1),
 * "Duplicate field names not allowed. /&TAVO item %1% -> dBASE field %2%.
 * /&Field names must be unique in the first 10 characters." (-2; two items
 * whose names agree in their first 10 characters), "Exceeded maximum number
 * of fields" (-3); warnings "Exceeded dBASE maximum number of fields. Only
 * converting the first 255 fields." (the first 255 items are taken),
 * "Character field %1% truncated to 254 characters", "Exceeded maximum
 * dBASE record length of 4000 bytes. /&Converted file may be unusable by
 * some applications."; the notice "TAVO item name %1% modified to dBASE
 * field %2%".  Any failure after the table opened closes it (no source is
 * then open) and gives the .dbf up: a file of that name keeps what it had.
 * The .dbf is written under a work name and takes its name at shpdbsend_
 * (dbsird_), so that a process that dies before leaves no .dbf half-made. */

/* shpdbs_(source, feature class type, subclass, shapefile name, mapping
 * flag, status out): the fields from every item of the table, at most 255.
 * With mapping flag 1 the field mapping dialogue (rdbpm3_) runs over the
 * item names first: an item it names takes its field name, letter, width
 * and decimals; its non-zero status closes the table and is returned.
 * Status, in the order of the checks: -1 an extension other than ".shp" or
 * none ("".shp" is the only legal extension for Shape files."); -1 a name
 * whose ".dbf" path is longer than 255 characters ("Unable to create dBASE
 * datafile %1%", the name as given; nothing is made); -1 the
 * point table of a coverage with polygons; the open's status; the
 * dialogue's; the writer's and -1 as above; 0 with the source open for
 * shpdbsrec_. */
QXF_API void shpdbs_(const char *source, const int32_t *type, const char *subclass,
                     const char *shapefile, const int32_t *mapping, int32_t *status,
                     size_t source_len, size_t subclass_len, size_t shapefile_len);
/* shpdbs2_(source, feature class type, subclass, shapefile name, item
 * count n, item list (n fields of items_len characters), record count,
 * status out): as shpdbs_ without a mapping, the fields from the items the
 * list chooses: one entry "^name" (its first 16 characters upper-cased;
 * up to 8 after the "^") every item of the related table of that relate,
 * each named name//item ("Relate %1% not found." and -1 for an unknown
 * relate); one entry "$ALL" the pseudo-items; n = 0 every item of the
 * table (at most 255); otherwise the entries themselves (the first 255).
 * Every item is looked up before the .dbf is made.  The .dbf declares the
 * record count given, or when it is 0 the table's (one fewer for type 3).
 * The extension message reads "".shp" is the only legal extension for for
 * Shape files.".  Statuses as shpdbs_. */
QXF_API void shpdbs2_(const char *source, const int32_t *type, const char *subclass,
                      const char *shapefile, const int32_t *count, const char *items,
                      const int32_t *records, int32_t *status, size_t source_len,
                      size_t subclass_len, size_t shapefile_len, size_t items_len);
/* shpdbsnew_(source, feature class type, subclass, item count, item list,
 * status out): closes the open source and opens another table, choosing and
 * looking up its items as shpdbs2_ does; no field is defined.  The items
 * must be the fields' items again: the same number, in the same order, of
 * the same names and item types; otherwise "Item %1% does not match the
 * fields of the dBASE file." (the first that differs) and -1.  No source
 * open is fatal: "Not a continuation TAVO file.".  Status 0; -1 (the point
 * table of a coverage with polygons, a relate or item not found, a
 * mismatch); the open's status.  On failure no source is open (shpdbsrec_
 * gives -1); shpdbsend_ still finishes the .dbf with the records written. */
QXF_API void shpdbsnew_(const char *source, const int32_t *type, const char *subclass,
                        const int32_t *count, const char *items, int32_t *status,
                        size_t source_len, size_t subclass_len, size_t items_len);
/* shpdbsrec_(record number r, status out): table record r of the source as
 * the next .dbf record.  Status: -1 no source open; tavget_'s status when
 * the record cannot be read; the value's status after "Error encoding data"
 * (the record is not written); -1 after "Unable to insert record to dBASE
 * database"; 0. */
QXF_API void shpdbsrec_(const int32_t *record, int32_t *status);
/* shpdbsinfo_(item count out, status out): the source's item count (the
 * .dbf's field count); status 0, or -1 when no source is open (the count
 * untouched). */
QXF_API void shpdbsinfo_(int32_t *count, int32_t *status);
/* shpdbsend_: closes the source and finishes the .dbf (the record count
 * made the number written, the end mark), which then takes its name; a
 * write of it that failed keeps the old file and is reported by dbsird_'s
 * "Unable to write dBASE file %1%".  Nothing without a source or a .dbf
 * whose fields were all defined. */
QXF_API void shpdbsend_(void);

/* Attribute records of a shapefile unit.  The caller's record holds the
 * unit's fields (shpopn_'s field table) one after the other from byte 1:
 * field i at start 1 + the widths of fields 1..i-1 (descriptor word 2),
 * record length at least the sum of the widths.  Descriptors (start,
 * width, type, decimals, output width) made this way from the table's rows
 * give records that shpputatt_ writes back with the same values.
 *
 * shpgetatt_(unit, shape type out, descriptors (5 int32 per field, in the
 * unit's field order), record length, record, status out): reads the next
 * record of the unit's .dbf (in file order, apart from shpseek_; the dBASE
 * reader holds the table of the unit opened last) and encodes every field
 * into the record with the caller's descriptor of the field.  Status: -1
 * free unit; -2 a deleted record (the next call reads the following one);
 * -3 the end of the file, a failed read or a unit without an attribute
 * table; 1 the record was read but a value did not fit its item (that item
 * keeps what the record held); 0.  The shape type is the file's, set on 0
 * and 1. */
QXF_API void shpgetatt_(const int32_t *unit, int32_t *shape_type, const int32_t *descriptors,
                        const int32_t *record_length, void *record, int32_t *status);
/* shpputatt_(unit, shape type, record length, record, status out): every
 * field of the unit decoded from the caller's record at its place and put
 * into the field of the same number of the .dbf being written (shpdbs_ or
 * shpdbs2_ defined it with fields matching the unit's), then written as the
 * next record.  Status: -1 free unit; -2 a shape type other than the
 * file's; -3 a value that cannot be read from the record or put into its
 * field, or a failed write (the record is not written); 0. */
QXF_API void shpputatt_(const int32_t *unit, const int32_t *shape_type,
                        const int32_t *record_length, const void *record, int32_t *status);

#ifdef __cplusplus
}
#endif

#endif
