/* The tabular database: TAVO tables in a tavo directory.
 *
 * A tavo directory holds, per owner prefix (three characters, default
 * "vek"), a directory file listing that owner's tables, and per table an
 * items file and a data file named after the table's internal name.  A
 * table is named by a table path: directory, owner and table joined by "!"
 * or ":", directory and table joined by one of them (owner "vek"), or a
 * plain path whose last component is the table in its workspace's tavo
 * directory.  Table names are compared upper-cased in 32 characters.
 *
 * By-reference conventions as in export.h: texts are blank-padded fields
 * whose lengths follow all visible arguments; paths 255 characters, table
 * names 32, owner prefixes 3 or 8. */
#ifndef QXFEAT_TABLEDB_H
#define QXFEAT_TABLEDB_H

#include "qxfeat/export.h"
#include "qxfeat/index.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- storage ------------------------------------------------------------- */

/* tavloc_(table name, tavo directory, owner prefix, path out, status out):
 * the path of a named table's data file, an external table's real data file
 * resolved.  Status 0; -1 when the owner's directory file cannot be opened
 * or the table (upper-cased, 32 characters) is not in it; -1 with "Unable to
 * open %1%" (tag "TAVLOC", the table's own data-file path) when an external
 * table's path record cannot be opened or read, or its stored path is
 * refused.  The path is left as it was on failure. */
QXF_API void tavloc_(const char *name, const char *tavo_dir, const char *owner, char *path,
                     int32_t *status, size_t name_len, size_t tavo_dir_len, size_t owner_len,
                     size_t path_len);
/* tavasq_(table name, tavo directory, owner prefix, result out): 1 when the
 * table carries the storage-manager marker "VARDOMEX", 0 when it does not;
 * -3 with "Unable to open directory file %1%." (the directory-file path)
 * when the owner's directory file cannot be opened, and with "Unable to read
 * directory file %1%." when the table is not in it (both through warn_, no
 * routine tag). */
QXF_API void tavasq_(const char *name, const char *tavo_dir, const char *owner, int32_t *result,
                     size_t name_len, size_t tavo_dir_len, size_t owner_len);
/* tavasf_(table name, tavo directory, owner prefix, flag, status out): flag 1
 * writes the storage-manager marker "VARDOMEX" into the table's directory
 * record, 0 clears it to blanks, any other flag leaves it; the record is
 * written back (which renews its stamps).  Status 0, or -3 with a warning:
 * "Unable to open directory file file." (no directory file), "Unable to read
 * directory file." (table not found), "Unable to write to directory file."
 * (the write failed). */
QXF_API void tavasf_(const char *name, const char *tavo_dir, const char *owner, const int32_t *flag,
                     int32_t *status, size_t name_len, size_t tavo_dir_len, size_t owner_len);

/* ---- storage formats: names, directory and items records ----------------- */

/* tavbd0_(tavo directory, owner prefix, path out (255)): the path of the
 * owner's directory file: the owner field + ".dir" (8.3 style) or + "dr9"
 * (long style) joined to the normalised tavo directory.  An owner field
 * holding anything but letters, digits, "_" and "$" gives a blank path.
 * Sets the external-path record length word (tavinf_ KODE 10) to 80 on
 * every call. */
QXF_API void tavbd0_(const char *tavo_dir, const char *owner, char *path, size_t tavo_dir_len,
                     size_t owner_len, size_t path_len);
/* tavbp0_(owner prefix, style flag (true 8.3), number, internal name out (8)):
 * the owner field and the number with leading zeros, four digits in 8.3
 * style and three in long style, upper-cased.  The caller passes the
 * directory record number minus 1.  An owner that cannot name a file gives
 * a blank name. */
QXF_API void tavbp0_(const char *owner, const int32_t *style83, const int32_t *number,
                     char *internal, size_t owner_len, size_t internal_len);
/* tavbf0_(internal name, tavo directory, kind, path out (255)): the path of a
 * table file, kind 1 data, 2 items, 4 history, 5 save, 6 access, in the
 * directory's style, upper-cased as a whole.  A leading "VEK" of the internal
 * name is looked up as "vek" for the style.  Another kind, or an internal
 * name with characters other than letters, digits, "_" and "$", gives a
 * blank path. */
QXF_API void tavbf0_(const char *internal, const char *tavo_dir, const int32_t *kind, char *path,
                     size_t internal_len, size_t tavo_dir_len, size_t path_len);
/* tavo83_(owner (three characters), directory, decision out): -1 when the
 * directory uses the 8.3 style, 0 long style.  A directory seen before in
 * the process (normalised and upper-cased) answers from the style cache
 * (50 directories, replaced round robin; resettavo83_ empties it),
 * whatever the owner; otherwise owner + ".dir" present decides 8.3, owner +
 * "dr9" long, then a coverage directory of the workspace holding "TDENV",
 * "DENV." or "TIC.DBF" long, and finally the base library's default. */
QXF_API void tavo83_(const char *owner, const char *dir, int32_t *decision, size_t owner_len,
                     size_t dir_len);
/* resettavo83_(): empties the style cache. */
QXF_API void resettavo83_(void);
/* tavod0_(path, access (1 read, 2 read and write), unit out, status out):
 * opens a directory file with record length 380, the busy-file wait set to
 * 60 and 2 for the open and back to 0 and 0 after it.  The status is the
 * open's; a blank path (an owner that cannot name a file) fails with -1.
 * Close the unit with iclose_. */
QXF_API void tavod0_(const char *path, const int32_t *access, int32_t *unit, int32_t *status,
                     size_t path_len);
/* tavscd_(unit, table name, record out (380 bytes), record number out): the
 * search of a directory file from record 1 on.  Free records are skipped.
 * The first record whose name equals the name (trailing blanks ignored) ends
 * the search: its number is returned and the record is in the buffer.  A
 * name written entirely in lower case also accepts its folded (upper-case)
 * form when no record holds it exactly (the last such record wins).  Not
 * found: minus the first free record number, or minus the number one past
 * the last record (-1 for an empty file); the buffer then holds the last
 * record read.  A record that cannot be read is passed over like a record of
 * another table, never offered for a new entry: only the records the file
 * holds count, so a failed read in the middle does not end the file there.
 * The buffer need not be aligned. */
QXF_API void tavscd_(const int32_t *unit, const char *name, void *record, int32_t *recno,
                     size_t name_len);
/* The four record routines take a buffer of the kind's record length in
 * native byte order; a record length other than the kind's (380, 144)
 * gives -1 with nothing read or written. */
/* irddir_(unit, record, record length (380), record number, status): reads
 * one directory record and, when the read succeeded, converts it to native
 * order.  The status is the read's. */
QXF_API void irddir_(const int32_t *unit, void *record, const int32_t *record_len,
                     const int32_t *recno, int32_t *status);
/* iwtdir_(unit, record, record length (380), record number, status): stamps
 * the record (the current time in seconds since 1970 at offset 328, zero at
 * 332 and 336, the process id at 340 and 344, whatever the caller put
 * there), converts it to the file's order, writes it and converts it back.
 * The status is the write's; the stamps stay in the caller's record. */
QXF_API void iwtdir_(const int32_t *unit, void *record, const int32_t *record_len,
                     const int32_t *recno, int32_t *status);
/* irditm_(unit, record, record length (144), record number, status): reads
 * one item record and converts it to native order when the read succeeded. */
QXF_API void irditm_(const int32_t *unit, void *record, const int32_t *record_len,
                     const int32_t *recno, int32_t *status);
/* iwtitm_(unit, record, record length (144), record number, status): writes
 * one item record in the file's order; the caller's copy stays native. */
QXF_API void iwtitm_(const int32_t *unit, void *record, const int32_t *record_len,
                     const int32_t *recno, int32_t *status);
/* tavnp0_(tavo directory, path in and out (255)): a stored external path made
 * usable: converted from the storage encoding, its separators normalised,
 * then a path beginning "../" joined without it to the parent of the tavo
 * directory and any other path joined to the tavo directory (an absolute
 * path stands alone).  For the relative tavo directory "tavo" a leading
 * "../" is dropped (the path is relative to the workspace, the current
 * directory) and any other path is joined to "tavo".  A stored path holding
 * a control character, or a result that does not fit the field, gives a
 * blank path. */
QXF_API void tavnp0_(const char *tavo_dir, char *path, size_t tavo_dir_len, size_t path_len);
/* tavxn0_(tavo directory, path, stored form out (80)): the external-path record
 * text of a real data file: directory and path lower-cased; when the file's
 * directory lies beside the tavo directory (the same parent), "../" + that
 * directory's name + "/" + file name, otherwise the whole path; "/" as the
 * separator; converted to the storage encoding.  Blank when it does not fit. */
QXF_API void tavxn0_(const char *tavo_dir, const char *path, char *stored, size_t tavo_dir_len,
                     size_t path_len, size_t stored_len);

/* ---- table paths and names ------------------------------------------------ */

/* tavpth_(table path, tavo directory out (255), owner prefix out (8), table
 * name out (32 or 35)): splits a table path (forms above).  The text is first put into the host's
 * path form and upper-cased.  A text with "@" goes to the hook of slot 1
 * (zx_tavpth_f_) with the three outputs and three work texts; a status 0
 * from it stands, anything else (no provider: -1) parses the text like any
 * other.  In the plain-path form the tavo directory is normalised; in the
 * separated forms it is taken as written.  No status: the outputs are always
 * filled, possibly blank.  Table names longer than the caller's field are
 * cut to it; a directory that does not fit is left blank. */
QXF_API void tavpth_(const char *table_path, char *tavo_dir, char *owner, char *table,
                     size_t table_path_len, size_t tavo_dir_len, size_t owner_len,
                     size_t table_len);
/* tavarc_(coverage path, tavo directory out, owner prefix out, coverage name
 * out): the tavo directory "TAVO" beside the coverage (in its workspace),
 * the owner "vek" and the coverage name (last component, upper-cased).  A
 * blank coverage gives the normalised relative tavo directory and a blank
 * name.  No status. */
QXF_API void tavarc_(const char *cover, char *tavo_dir, char *owner, char *cover_name,
                     size_t cover_len, size_t tavo_dir_len, size_t owner_len,
                     size_t cover_name_len);
/* tavcov_(coverage name, feature class type, subclass, table name out): the
 * name of a coverage's attribute table: the upper-cased coverage name, "."
 * and the type's suffix in lower case ("pat", "aat", ...), followed by the
 * upper-cased subclass for types 6, 7, 8 and 11.  A history qualifier on the
 * coverage name is carried over to the result.  A type other than 1-8, 11,
 * 12, 102 and 103 is fatal: "Invalid type %1% (TAVCOV)", tag "TAVCOV"; the
 * output is then left as it was. */
QXF_API void tavcov_(const char *cover, const int32_t *type, const char *subclass, char *table,
                     size_t cover_len, size_t subclass_len, size_t table_len);
/* tavnam_(coverage name, kind, name out): a companion name of a coverage: the
 * coverage name and the kind's suffix (kinds 1-18: ".pat", ".aat", ".pat",
 * ".bnd", ".tic", ".code", ".prf", ".arf", ".xrf", ".trn", ".add", ".rej",
 * ".txt", ".clr", ".sta", ".hst", ".vat", ".stk"), then "_TMP" for kind +
 * 10000, upper-cased.  A blank coverage name gives a blank name.  Fatal:
 * "TYPE OUT OF RANGE (TAVOPN)" (number 27) for another kind, then "FILE NAME
 * TOO LONG" (tag "TAVNAM") for a coverage name of more than 27 characters.
 * A name that does not fit the output field is left blank rather than cut,
 * so that the "_TMP" form never turns into the table's own name. */
QXF_API void tavnam_(const char *cover, const int32_t *kind, char *name, size_t cover_len,
                     size_t name_len);
/* tavful_(tavo directory, owner prefix, table name, table path out): the
 * table path directory + "!" + owner + "!" + table.  A non-blank directory is
 * normalised, a blank one becomes the current directory; a blank owner
 * becomes "vek".  A result that does not fit is left blank. */
QXF_API void tavful_(const char *tavo_dir, const char *owner, const char *table, char *table_path,
                     size_t tavo_dir_len, size_t owner_len, size_t table_len,
                     size_t table_path_len);
/* tavtmp_(tavo directory, owner prefix, table name out): the first name
 * "$$TEMP" + the work-table counter as four digits for which the table-exists
 * wrapper (tavexf_, slot 78) answers 0 in that directory and owner; every
 * name tried advances the counter (9999 wraps to 0).  Any non-zero answer
 * (1, 2, or -1 for an external table without its real file) counts as
 * taken.  After all 10,000 names were tried (only a provider of slot 78 that
 * never answers 0 gets there) the output is left blank. */
QXF_API void tavtmp_(const char *tavo_dir, const char *owner, char *table, size_t tavo_dir_len,
                     size_t owner_len, size_t table_len);

/* ---- table existence (slot 78) --------------------------------------------- */

/* Flag 1 the table exists, 0 not, 2 an external table whose real data file
 * exists, -1 an external table whose real data file is missing. */
QXF_API void tavexf_(const char *name, const char *tavo_dir, const char *owner, int32_t *flag,
                     size_t name_len, size_t tavo_dir_len, size_t owner_len);
/* tavexf2_(table name (up to 32), tavo directory, owner prefix, flag out):
 * 1 the table is in the owner's directory file; 0 it is not, or the
 * directory file cannot be opened; 2 an external table whose real data file
 * exists; -1 an external table whose real data file is missing (or whose
 * stored path is refused); 0 when an external table's own data file cannot
 * be opened or read.  A name with the history qualifier asks for the table's
 * history file instead: 1 when it exists, else 0.  The name is compared
 * upper-cased. */
QXF_API void tavexf2_(const char *name, const char *tavo_dir, const char *owner, int32_t *flag,
                      size_t name_len, size_t tavo_dir_len, size_t owner_len);


/* ==== item values =========================================================== */

/* Decodes one item of a record into the value pair.
 * record: the record buffer (record_length bytes); descriptor: at least the
 * first four words of an item descriptor.  A start of 6001 or more is an
 * equation item (taveiv_ with slot start - 6000); everything else goes to
 * tavde2_.  Status and number as tavde2_ or taveiv_ give them. */
QXF_API void tavdec_(const void *record, const int32_t *record_length, const int32_t *descriptor,
                     double *number, char *text, int32_t *status, size_t text_len);
/* Decodes one item of a record (no equation items), by the descriptor's start:
 * - below 0, a related item: the relational interface's decoder; 0 and -3
 *   are passed on, any other status becomes -2 with the number 0 (with no
 *   relate registered: -3, number 0, text blank);
 * - 1..5000, bytes of the record, by type: D the 8 digits as a whole number
 *   (-2 when they hold a "."), C the bytes into the blanked text, I and N the
 *   text read as a number (an explicit point places the decimals), B the
 *   2- or 4-byte integer, F the 4- or 8-byte float widened; blanks read as 0;
 * - above 5000, a pseudo-item (tavpiv_ with slot start - 5000): a failure
 *   becomes -2 with the number 0.
 * Statuses: 0; -1 type code outside 1..6, a width outside D 8, C 1..320,
 * I and N 1..16, B 2 or 4, F 4 or 8, or an item not wholly inside the record
 * length (start 0 included); -2 unreadable text.  On -1 and -2 the number is
 * 0.  Only a C item (or a related or pseudo-item) writes the text. */
QXF_API void tavde2_(const void *record, const int32_t *record_length, const int32_t *descriptor,
                     double *number, char *text, int32_t *status, size_t text_len);
/* The value of equation item `slot` (1..20) for a record: the slot's code
 * evaluated against the record (the registered evaluator) into the number;
 * then by the equation's result type: logical, the text "T" when the number
 * is 1.0 and "F" otherwise; character, the text of the string-constant slot
 * the number names (tavstr_); numeric, the number alone.  A non-zero
 * evaluation status is returned as it is, the text untouched.  A slot
 * outside 1..20, or no evaluator registered: status -1, number 0. */
QXF_API void taveiv_(const int32_t *slot, const void *record, const int32_t *record_length,
                     double *number, char *text, int32_t *status, size_t text_len);
/* text := the string-constant (STRCON) slot int(number + 0.1), blank-padded
 * to the field.  A number that names no slot (outside 1..100, NaN) gives a
 * blank text. */
QXF_API void tavstr_(const double *number, char *text, size_t text_len);

/* Encodes a value pair into one item of a record.
 * 1. Whatever the start, by type and width: NaN for a numeric type (D, I,
 *    N, B, F), a B item of width 2 outside -32768..32767, of width 4 outside
 *    the int32 range, an F item of width 4 beyond +-3.4028230607370965e+38,
 *    an N item of width 1 outside 0..9: -1.
 * 2. An equation item (start 6001 or more): -1.
 * 3. A related item (start below 0): the status of the relational
 *    interface's encoder (-3 with no relate registered).
 * 4. A pseudo-item (start 5001..6000): the status of tavpia_.
 * 5. An item of the record, which must lie wholly inside record_length:
 *    D the number rounded (ties away from zero) as 8 right-justified digits;
 *    C characters 1..width of the text (blank-padded when shorter);
 *    N with decimals and width above 1 the number as (Fw.d); I and other N
 *    the number rounded to a whole number, right-justified; B the number
 *    truncated toward zero; F the number (narrowed to 4 bytes for width 4).
 * Status 0, or -1 for a bad type or width (D 8, C 1..320, I and N 1..16,
 * B 2 or 4, F 4 or 8), a value whose text does not fit the item, or an item
 * outside the record.  On -1 the record is unchanged. */
QXF_API void tavenc_(const int32_t *descriptor, const double *number, const char *text,
                     const int32_t *record_length, void *record, int32_t *status, size_t text_len);

/* The output format text of an item for the host (five-word descriptor):
 * D by output width 5 "(I2,'/',I2)", 8 "(I2,'/',I2,'/',I2)", 10
 * "(I2,'/',I2,'/',I4)"; C "(A", the output width in three positions, ")";
 * I, B and N of output width 1 "(Iw)"; N and F "(Fw.d)"; w and d each in two
 * positions (wider when they need more).  Statuses, in the order of the
 * checks: -1 type code above 6 (a code below 1 is taken as D), -2 date
 * output width other than 5, 8 or 10, -3 C output width above 320, -4 B
 * width other than 2 or 4, -5 F width other than 4 or 8; each with its
 * message (nonftl_), the format text then left as it was.  0 otherwise. */
QXF_API void tavfmt_(const int32_t *descriptor, char *format, int32_t *status, size_t format_len);
/* As tavfmt_, the format texts of the listings: I and B items, and N and F
 * items without decimals, as "(F", w + 2, ".1)"; N and F items with decimals
 * as "(Fw.d)".  Same statuses and messages. */
QXF_API void tavfmt2_(const int32_t *descriptor, char *format, int32_t *status, size_t format_len);

/* The display text of one item value record (the descriptor's five words
 * at offset 0, the number at 48, the address of a NUL-terminated text at
 * 56) into out, by the type code:
 * D the number as yyyymmdd shown by output width as mm/dd (5), mm/dd/yy (8)
 * or mm/dd/yyyy (10); C the text left-justified in exactly width
 * characters, cut or blank-padded (a negative width as 0; a null text as
 * empty); I and B the number truncated toward zero, right-justified in the
 * output width (a number beyond the int32 range printed whole, never
 * converted to an integer); N and F the number with the decimals,
 * right-justified in the output width.  Returns 0; -1 for a type code
 * outside 1..6 and -2 for a date output width other than 5, 8 or 10, both
 * without writing.  out holds the output width (C: the width) plus one, and
 * at least 11 bytes for a date.  A date number without 8 digits shows the
 * characters its text has at those places (blanks where it has none). */
QXF_API int32_t sprint_tavo(char *out, const void *value_record);

/* Value-argument twins. */
/* Value-argument twin of tavdec_: the record length by value, the text in
 * the twin's own field of 320, copied into text (at least 321 bytes)
 * without trailing blanks and NUL-terminated only when the descriptor's type
 * code is 2; otherwise text is not touched.  Returns the status. */
QXF_API int32_t tavdecC(const void *record, int32_t record_length, const int32_t *descriptor,
                        double *number, char *text);
/* Value-argument twin of tavenc_: the number and record length by value; the
 * text (NUL-terminated) goes in a field of 320, holding its first 320
 * characters, only when the descriptor's type code is 2 (the field is blank
 * otherwise).  Returns the status. */
QXF_API int32_t tavencC(const int32_t *descriptor, double number, const char *text,
                        int32_t record_length, void *record);

/* ==== tables, items and channels ============================================ */

/* ---- start-up and shut-down -------------------------------------------------- */
/* tavint2_(): starts the tabular engine, in this order: every channel freed,
 * the translator's use counts and constant flags cleared; commit mode off
 * and the work-table counter 0; the relate layer, the index state (index
 * upkeep on), the remembered-key list off; the storage-manager override off
 * and mode 1; the relational interface, the relate environment, the second
 * access path, the variable-record files, the MTREE channels and the
 * byte-order tables started; the nine standard pseudo-items defined with
 * today's date; the equation slots freed; translator messages on; both
 * wait-on-open values 0.  Returns 0. */
QXF_API int32_t tavint2_(void);
/* tavend_(): closes, through the close wrapper, every channel 1..30 still
 * taken (a definition whose data file was never made counts as open), each
 * followed by the non-fatal "TQP channel# %1% was not properly closed"
 * (tag "TAVEND"); then ends the relational interface. */
QXF_API void tavend_(void);

/* ---- channels ---------------------------------------------------------------- */
/* tavopn_, tavoat_, tavcls_ and tavinf_ (and tvxinf_, slot 153) are the
 * call-table wrappers of the routines with "2" added, as tavdef_, tavers_,
 * tavadi_, tavdci_ and tavex2_ are of tavdef2_, tavers2_, tavadi2_,
 * tavdci2_ and tavex22_ below: a wrapper takes and gives exactly what its
 * default does.  Table channels are 1..30. */
QXF_API void tavopn_(const char *name, const char *dir, const char *owner, const int32_t *mode,
                     int32_t *channel, int32_t *count, int32_t *reclen, int32_t *status,
                     size_t name_len, size_t dir_len, size_t owner_len);
/* tavopn2_(table name (35), tavo directory, owner prefix, open mode, out
 * channel, out record count, out record length, out status): opens a table
 * on the first free channel.
 * Modes (not checked): 1 read-only; any other value up to 10, 0 and
 * negative ones included, read-write (2 also marks the items that lookups
 * name for index deletion at the first write); 11..100
 * read-write with a TQP scratch (12 as 2; 14 for a caller that keeps the
 * item indexes current itself, for instance through a MIX set's mixadd_:
 * no index file is deleted at the first write, and the close only re-dates
 * the data file and then every item's index file, so that each counts as
 * current; it puts no record in them, and a record written through the
 * channel that the caller did not add is missing from an index that reports
 * itself current); above 100 the same as mode - 100 on the table's history
 * file (114 keeps nothing current).
 * Statuses, in the order of the checks: -2 the owner's directory file cannot
 * be opened; -1 the table is not in it; -3 the table carries the
 * storage-manager marker (override off, mode not 1: warnings "This is
 * Vardomex data." and "Direct updates are not allowed."), the items file or
 * the data file (history file, external-path record) cannot be opened or
 * read, or the items file holds fewer item records than the directory
 * record's item count (files that disagree: a definition stopped
 * part-way); -4 the real data file of an external table cannot be opened; -10
 * all 30 channels are taken ("FILE TABLE FULL (TAVOPN)", the channel output
 * 30); -5 the scratch cannot be created (the channel output is the channel
 * taken and given back); 0 open.  On every failure the files opened are
 * closed again and no channel stays taken. */
QXF_API void tavopn2_(const char *name, const char *dir, const char *owner, const int32_t *mode,
                      int32_t *channel, int32_t *count, int32_t *reclen, int32_t *status,
                      size_t name_len, size_t dir_len, size_t owner_len);
QXF_API void tavoat_(int32_t *channel, const char *cover, const int32_t *type, const char *sub,
                     const int32_t *mode, int32_t *status, size_t cover_len, size_t sub_len);
/* tavoat2_(out channel, coverage (a table path when the type is 0), feature
 * class type, subclass, open mode, out status): opens the attribute table of
 * a coverage through tavopn2_ itself.  A point table (type 1) is refused
 * while the coverage has a PAL or a PFF file.  Status 0, or -1 for every
 * failure (an invalid type is the fatal message of the table-name routine). */
QXF_API void tavoat2_(int32_t *channel, const char *cover, const int32_t *type, const char *sub,
                      const int32_t *mode, int32_t *status, size_t cover_len, size_t sub_len);
QXF_API void tavcls_(const int32_t *channel);
/* tavcls2_(channel): commits the channel's scratch and closes it.  A table
 * just defined gets its data file (when it has a record length); a
 * read-write channel writes item count, record length and record count into
 * its directory record and keeps the index files of unchanged items current
 * (an index built by tvxitm_ on the channel after its last write counts as
 * unchanged); the channel's relates are closed; a scratch it owned passes, new and empty,
 * to the first channel that shared it.  A channel outside 1..30 or free is
 * left alone.  No status; a scratch that cannot be re-created is fatal
 * ("Cannot recreate scratch file (TAVCLS)"). */
QXF_API void tavcls2_(const int32_t *channel);
QXF_API int32_t tavinf_(const int32_t *channel, const int32_t *kode);
QXF_API int32_t tvxinf_(const int32_t *channel, const int32_t *kode);
/* tavinf2_(channel, KODE): one fact of a channel, as the result.
 *  1 data unit, 2 record length, 3 items unit, 4 item count, 5 directory
 *  record number, 6 record count, 7 mode word, 8 144, 9 380, 10 the
 *  external-path record length, 11 records of the items file, 12 0,
 *  13 history flag, 14 override flag (1/0), 15 the directory record read
 *  afresh carries the marker (1/0, -1 unreadable), 16 storage-manager mode
 *  minus 1, 17 scratch unit.
 * KODEs 8, 9, 10, 14 and 16 need no channel.  For the others a channel
 * outside 1..30 is the fatal "Bad channel number, %1%." and a free channel
 * answers 0; a KODE outside 1..17 is the fatal "%1% is not a legal value
 * for KODE." (both tagged "TAVINF2"); the result is then 0. */
QXF_API int32_t tavinf2_(const int32_t *channel, const int32_t *kode);
/* tavfti_(channel 0..30, out directory-file path, out directory record, out
 * items unit, out item count, out lengths (144, 380, the external-path
 * record length), out status): the facts the item commands need.  A channel
 * outside 0..30 gives status -1 and nothing else; channel 0 a blank path
 * and zeros; a free channel status -1 (the lengths set).  Status 0. */
QXF_API void tavfti_(const int32_t *channel, char *path, int32_t *dir_record, int32_t *items_unit,
                     int32_t *item_count, int32_t *lengths, int32_t *status, size_t path_len);
/* tavrec_(channel, out record count): the data file's record count, or the
 * scratch's when that is larger; 0 while the data file is pending or for a
 * channel outside 1..30 or free. */
QXF_API void tavrec_(const int32_t *channel, int32_t *count);
/* tavup0_(channel, out status): writes item count and record length (and,
 * when the data file exists and the channel is not on the history file, the
 * data file's record count) into the channel's directory record.  Status 0;
 * the failing open's, read's or write's status; -1 for a channel outside
 * 1..30 or free. */
QXF_API void tavup0_(const int32_t *channel, int32_t *status);
/* reclft_(channel): the record length of an open channel; 0 for a channel
 * outside 1..30 or free. */
QXF_API int32_t reclft_(const int32_t *channel);
/* bldswp_(channel): buildswap_ with kind 1. */
QXF_API void bldswp_(const int32_t *channel);
/* buildswap_(channel, kind): a fresh byte-order conversion table for the
 * channel's defined items: kind 1 registers the B, F and C items, any other
 * kind only the C items.  Redefined items, and items whose bytes do not lie
 * within the record, are not registered.  A channel outside 1..30 or free
 * is left alone. */
QXF_API void buildswap_(const int32_t *channel, const int32_t *kind);
/* tavck0_(): clears the channel map. */
QXF_API void tavck0_(void);
/* tavck1_(): closes, through the close wrapper, every channel in the channel
 * map (channels opened by tavopn2_; definitions are not in it). */
QXF_API void tavck1_(void);

/* ---- the second access path: channels and scratch ------------------------------
 * A second set of channel routines on the same channel table: a channel
 * opened by tvxopn2_ is an ordinary table channel (tavinf2_, tavcls_ and the
 * record routines work on it, and the tvx routines on the engine's
 * channels).  Its uncommitted changes go to a TQX scratch (the TQP layout,
 * shared as the engine shares it); it keeps a tvx record count and may
 * carry a selection set of record numbers, a bit array the selection hooks
 * of slots 2 to 4 leave at open (without a provider there is none and
 * every record is visible).  No history archives, no relates.  The
 * routines with a "2" before the underscore are the defaults of the
 * call-table wrappers of the same name without it (slots 138 to 152). */

/* tvxint_(): start-up of the path, once per process (later calls do
 * nothing): every channel's mode word, the translator's use tables and the
 * temporary-name counter cleared.  tvxend_(): every channel still open is
 * closed through tvxcls_ and reported, "TQP channel# %1% was not properly
 * closed" (tag "TAVEND", non-fatal). */
QXF_API void tvxint_(void);
QXF_API void tvxend_(void);
/* tvxopn2_(table name (32), tavo directory, owner prefix, open mode, out
 * channel, out record count, out record length, out status) and its wrapper
 * tvxopn_ (slot 146): open mode 1 reads, any other mode reads and writes;
 * modes above 10 write into a TQX scratch (shared with an open channel of
 * the same table that owns one); 2 and 12 also test every item's index file
 * (an obsolete one is deleted) and delete the index files of the changed
 * items at the first write.  Statuses, in the order of the checks: -2 the
 * owner's directory file cannot be opened; -1 the table is not in it; -3 a
 * storage-manager ("VARDOMEX") table opened for writing while the override
 * is off (warning "VARDOMEX data file, updates not allowed.", external
 * tables too); -3 the external-path record cannot be read or names no
 * usable path; -4 the real data file of an external table cannot be
 * opened; -3 the data file cannot be opened; fatal "FILE TABLE FULL" (tag
 * "TVXOPN") when all 30 channels are taken; -3 the items file cannot be
 * opened or holds fewer item records than the directory record's item
 * count; -5 the scratch cannot be created; 0.  On failure no channel stays
 * taken and the other outputs are not to be relied on. */
QXF_API void tvxopn_(const char *name, const char *dir, const char *owner, const int32_t *mode,
                     int32_t *channel, int32_t *count, int32_t *reclen, int32_t *status,
                     size_t name_len, size_t dir_len, size_t owner_len);
QXF_API void tvxopn2_(const char *name, const char *dir, const char *owner, const int32_t *mode,
                      int32_t *channel, int32_t *count, int32_t *reclen, int32_t *status,
                      size_t name_len, size_t dir_len, size_t owner_len);
/* tvxcls2_(channel), wrapper tvxcls_ (138): commits the scratch, creates a
 * pending data file or brings the directory record up to date (tvxup02_),
 * releases the selection set, closes the files, keeps the index files of
 * unchanged items current, and hands a scratch it owned, new and empty, to
 * the lowest-numbered sharer (fatal "Cannot recreate scratch file
 * (TVXCLS)" when it cannot be made).  A channel outside 1..30 or free:
 * nothing. */
QXF_API void tvxcls_(const int32_t *channel);
QXF_API void tvxcls2_(const int32_t *channel);
/* tvxcmt2_(channel, out record count), wrapper tvxcmt_ (139): commits the
 * scratch of a read-write channel that owns one into the data file (written
 * beside it and renamed over it; deleted records dropped and the later ones
 * renumbered, entries past a gap appended in record order), updates the
 * directory record and starts a new, empty scratch; count: the data file's
 * record count.  A sharer commits nothing and gets the count.  A channel
 * outside 1..30, not read-write or without a scratch: nothing, the count
 * untouched.  Failures are fatal and leave the table as it was: "CANNOT GET
 * TQX FILENAME (TVXCMT)", "CANNOT RECREATE TQX FILE (TVXCMT)", "CANNOT WRITE
 * TO TQX FILE (TVXCMT)", "CANNOT RE-CREATE TQX SCRATCH FILE", "CANNOT UPDATE
 * RECORD COUNT (TVXCMT)".  The tvx record count is not changed.
 * tvxrbk2_(channel, out record count), wrapper tvxrbk_ (148): the owner's
 * scratch is discarded (a sharer's roll-back discards nothing); count as
 * for the commit, untouched for a channel outside 1..30, free or without a
 * scratch; fatal "CANNOT RE-CREATE TQX SCRATCH FILE". */
QXF_API void tvxcmt_(const int32_t *channel, int32_t *count);
QXF_API void tvxcmt2_(const int32_t *channel, int32_t *count);
QXF_API void tvxrbk_(const int32_t *channel, int32_t *count);
QXF_API void tvxrbk2_(const int32_t *channel, int32_t *count);
/* tvxup02_(channel, out status), wrapper tvxup0_ (150): writes item count,
 * record length and the data file's record count into the directory
 * record; the tvx record count becomes that count, negated when it differs
 * from the count the record held.  Status 0, -1 for a channel outside
 * 1..30 or free (nothing touched), or the failing open's, read's or
 * write's. */
QXF_API void tvxup0_(const int32_t *channel, int32_t *status);
QXF_API void tvxup02_(const int32_t *channel, int32_t *status);
/* tvxfti2_(channel 0..30, out directory-file path (255), out directory
 * record, out items unit, out item count, out lengths (3 int32: 144, 380,
 * 80), out status), wrapper tvxfti_ (144): a channel outside 0..30 gives -1
 * and nothing else; channel 0 the lengths and status 0, the other outputs
 * untouched; a free channel -1 (the lengths set); else the facts, 0. */
QXF_API void tvxfti_(const int32_t *channel, char *path, int32_t *dir_record, int32_t *items_unit,
                     int32_t *item_count, int32_t *lengths, int32_t *status, size_t path_len);
QXF_API void tvxfti2_(const int32_t *channel, char *path, int32_t *dir_record,
                      int32_t *items_unit, int32_t *item_count, int32_t *lengths, int32_t *status,
                      size_t path_len);
/* tvxexf2_(table name, tavo directory, owner prefix, out flag), wrapper
 * tvxexf_ (142): tavexf2_ without history-qualified names: 0 not there (or
 * no directory file), 1 there, 2 an external table whose real data file is
 * there, -1 one whose real data file is missing. */
QXF_API void tvxexf_(const char *name, const char *dir, const char *owner, int32_t *flag,
                     size_t name_len, size_t dir_len, size_t owner_len);
QXF_API void tvxexf2_(const char *name, const char *dir, const char *owner, int32_t *flag,
                      size_t name_len, size_t dir_len, size_t owner_len);
/* tvxgnrec2_(channel, out record count, out status), wrapper tvxgnrec_
 * (152): the tvx record count, status 0; count 0 and status -1 for a
 * pending data file or a channel outside 1..30 or free.
 * tvxrset2_(channel, out record count): -1 for a channel outside 1..30 or
 * free, else the record count of tavinf2_ KODE 6 (data file or scratch,
 * the larger); its wrapper tvxrset_ (151) is internal. */
QXF_API void tvxgnrec_(const int32_t *channel, int32_t *count, int32_t *status);
QXF_API void tvxgnrec2_(const int32_t *channel, int32_t *count, int32_t *status);
QXF_API void tvxrset2_(const int32_t *channel, int32_t *count);
/* Storage routines: tvxbd0_ is tavbd0_ and tvxod0_ tavod0_; tvxbf0_ is
 * tavbf0_ for kind 1 (data file) and any other kind (items file);
 * tvxnp0_(tavo directory, in/out stored path (255)) resolves a stored
 * external path: with the directory "TAVO" a leading "../" is dropped and
 * any other path kept; otherwise "../" joins the rest to the directory's
 * parent and any other path to the directory.  tvxbp0_(owner, number, out
 * internal name (8)) is tavbp0_ in the long style.  tvxxn0_(from path, to
 * path, out relative path): both lower-cased; when from's directory is the
 * parent of to's directory, "../" + to's directory name + "/" + to's file
 * name, else to. */
QXF_API void tvxbd0_(const char *tavo_dir, const char *owner, char *path, size_t tavo_dir_len,
                     size_t owner_len, size_t path_len);
QXF_API void tvxod0_(const char *path, const int32_t *access, int32_t *unit, int32_t *status,
                     size_t path_len);
QXF_API void tvxbf0_(const char *internal, const char *tavo_dir, const int32_t *kind, char *path,
                     size_t internal_len, size_t tavo_dir_len, size_t path_len);
QXF_API void tvxnp0_(const char *tavo_dir, char *path, size_t tavo_dir_len, size_t path_len);
QXF_API void tvxbp0_(const char *owner, const int32_t *number, char *internal, size_t owner_len,
                     size_t internal_len);
QXF_API void tvxxn0_(const char *from, const char *to, char *relative, size_t from_len,
                     size_t to_len, size_t relative_len);

/* ---- the second access path: records, values and searches ------------------------ */
/* tvxget2_(channel, record number, out buffer, out status), wrapper tvxget_
 * (145): record n in native order, the scratch's entry first.  Status: -1
 * a channel outside 1..30 or free, a pending data file, n below 1, or a
 * record that cannot be read; -2 deleted under the scratch; -3 outside the
 * selection set (the record is in the buffer all the same); 0.  No $RECNO,
 * no related items. */
QXF_API void tvxget_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tvxget2_(const int32_t *channel, const int32_t *record, void *buffer,
                      int32_t *status);
/* tvxput2_(channel, record number, buffer, status out), wrapper tvxput_
 * (147): writes record n (scratch entry, or the data file in its byte order
 * with the buffer unchanged); a pending data file is created first.  A
 * record past the tvx record count raises it and joins the selection set.
 * Status: -1 a channel outside 1..30 or free, or n below 1; -2 n within the
 * tvx record count but outside the selection set (nothing written); the
 * file layer's status (a read-only channel's data file refuses with -6);
 * 0.  The first write of a channel opened with 2 or 12 deletes the index
 * files of the changed items. */
QXF_API void tvxput_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tvxput2_(const int32_t *channel, const int32_t *record, void *buffer,
                      int32_t *status);
/* tvxdel2_(channel, record number, out status), wrapper tvxdel_ (140):
 * marks record n deleted in the (owner's) scratch; the commit drops it.
 * Status: -1 a channel outside 1..30 or free, a pending data file, no
 * scratch or n below 1; -2 outside the selection set; 0. */
QXF_API void tvxdel_(const int32_t *channel, const int32_t *record, int32_t *status);
QXF_API void tvxdel2_(const int32_t *channel, const int32_t *record, int32_t *status);
/* tvxibf_(channel, buffer, record length (not used), out status): tavibf_
 * with the facts asked through tvxinf_ (slot 153). */
QXF_API void tvxibf_(const int32_t *channel, void *buffer, const int32_t *record_len,
                     int32_t *status);
/* tvxdec_(record, record length, descriptor, out number, out text, out
 * status): tavde2_ for items of the record only (start 1..record length):
 * a D item of width up to 16 reads the first 8 characters of its bytes in
 * a 16-character blank field, a point included (a number, status 0).
 * Status 0; -1 a bad type or width, or an item outside the record (number
 * 0); -2 a text that does not read as a number (number 0).  The text is
 * set for C items only.
 * tvxenc_(descriptor, number, text, record length, record, out status):
 * tavenc_ for items of the record only, without the range test of a
 * one-digit N item; 0 or -1 (the item unchanged). */
QXF_API void tvxdec_(const void *record, const int32_t *record_length, const int32_t *descriptor,
                     double *number, char *text, int32_t *status, size_t text_len);
QXF_API void tvxenc_(const int32_t *descriptor, const double *number, const char *text,
                     const int32_t *record_length, void *record, int32_t *status,
                     size_t text_len);
/* tvxcmp_: tavcmp_ (1 the key sorts before the value, 2 after, 3 equal). */
QXF_API void tvxcmp_(const char *key_text, const double *key, const char *value_text,
                     const double *value, const int32_t *descriptor, int32_t *result,
                     size_t key_text_len, size_t value_text_len);
/* tvxex22_(channel, name, out descriptor (5), out kind), wrapper tvxex2_
 * (141): the item whose name or alternate name equals the name (upper-cased
 * in a field of 42 characters, so a name of more than 16 never matches).
 * Kind 1 a defined item, 2 a redefined one, 100 added when its index file
 * is current; 0 not found with descriptor word 1 the number of item
 * records, or -1 for a channel outside 1..30 or free or a blank name.
 * tvxexi2_, wrapper tvxexi_ (143): the same with four descriptor words. */
QXF_API void tvxex2_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                     size_t name_len);
QXF_API void tvxex22_(const int32_t *channel, const char *name, int32_t *descriptor,
                      int32_t *kind, size_t name_len);
QXF_API void tvxexi_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                     size_t name_len);
QXF_API void tvxexi2_(const int32_t *channel, const char *name, int32_t *descriptor,
                      int32_t *kind, size_t name_len);
/* tvxbin_(channel, key number, key text, descriptor, record count, out
 * found, out record number, buffer): binary search of records 1..count of
 * a table ordered on the item, read through tvxget_: narrows to the first
 * record holding the key; deleted and unreadable records are passed over;
 * an equal record outside the selection set gives way to the next equal
 * one inside it.  Found -1 with its number and the record in the buffer;
 * else found 0 and the number where the search ended (0 for a count below
 * 1). */
QXF_API void tvxbin_(const int32_t *channel, const double *key, const char *key_text,
                     const int32_t *descriptor, const int32_t *count, int32_t *found,
                     int32_t *record, void *buffer, size_t key_text_len);
/* tvxlin_(channel, key number, key text, descriptor, record count, out
 * found, in/out record number, buffer): circular search of records
 * 1..count from the record number given (0: the path's own process-wide
 * position; outside 1..count: 1), records that cannot be read passed over.
 * Found -1, the number (which stays the position) and the record in the
 * buffer; else found 0 and the start.  The next match after a found one:
 * pass its number + 1.  The related-record cache, when it serves the table,
 * holds the keys of the first records (a fresh slot is filled here; a
 * record that cannot be read then switches the cache off). */
QXF_API void tvxlin_(const int32_t *channel, const double *key, const char *key_text,
                     const int32_t *descriptor, const int32_t *count, int32_t *found,
                     int32_t *record, void *buffer, size_t key_text_len);

/* ---- switches and the TQP environment ------------------------------------------ */
/* tavscm_(flag): sets the commit mode (bit 0 tested where it is used). */
QXF_API void tavscm_(const int32_t *flag);
/* tavgcm_(out flag): the commit mode. */
QXF_API void tavgcm_(int32_t *flag);
/* tavasm_(IACT): storage-manager mode 1 or 2; any other value is the fatal
 * "%1% is not a legal value for IACT." (tag "TAVASM"). */
QXF_API void tavasm_(const int32_t *iact);
/* tavasp_(IACT): the storage-manager override flag, 0 off or 1 on; any
 * other value is the fatal "%1% is not a legal value for IACT." (tag
 * "TAVASP"). */
QXF_API void tavasp_(const int32_t *iact);
/* tavwoo_(first, second): the wait-on-open values given to the busy-file
 * wait around the opens of items and data files. */
QXF_API void tavwoo_(const int32_t *first, const int32_t *second);
/* tqpsnd_(): writes the TQP environment to the hand-over stream: two
 * one-word records, the storage-manager mode (2 or 1) and the override flag
 * (1 or 0). */
QXF_API void tqpsnd_(void);
/* tqprcv_(): reads the TQP environment back; a failed read is the fatal
 * "Error while restoring TQP environment" (message number 0).  The override
 * flag is on exactly when its word is 1. */
QXF_API void tqprcv_(void);

/* ---- table definition ------------------------------------------------------------ */
/* tavdef_: the call-table wrapper (slot 69) of tavdef2_ below; it takes and
 * gives exactly what tavdef2_ does. */
QXF_API void tavdef_(const char *name, const char *dir, const char *owner, const int32_t *templ,
                     int32_t *channel, int32_t *status, size_t name_len, size_t dir_len,
                     size_t owner_len);
/* tavdef2_(table name (32), tavo directory, owner prefix, template channel
 * (0 none), out channel, out status): defines a new table in the owner's
 * directory file and opens it on a channel with its data file pending.
 * With a template the new table takes the template's item count, record
 * length, reserved directory bytes and item records.
 * The name is cut to its first 32 characters and upper-cased.
 * Statuses, in the order of the checks: -1 a blank name (non-fatal "Blank
 * table name", tag "TAVDEF"; a refusal of this library, which the table
 * definition rules do not make: such a table could be opened and written
 * but lists as no name); -2 the template's or the owner's
 * directory file cannot be opened (a workspace's is made by creift_,
 * coverage.h); -1 the name exists, the template channel
 * is not open, no channel or no STRCON slot is free ("TAVDEF: STRCON Table
 * Full. NO Free TBUSED."), or the items file cannot be created; 0 defined.
 * A refused definition leaves nothing defined: the free channel and STRCON
 * slot are found before the directory entry is written, and an entry whose
 * items file cannot be made is freed again.  A directory file already
 * holding 9999 (8.3 style) or 999 (long style) tables is the fatal
 * "DIRECTORY FULL", a failed directory write "ERROR WRITING TO DIRECTORY"
 * (tag "TAVDEF"). */
QXF_API void tavdef2_(const char *name, const char *dir, const char *owner, const int32_t *templ,
                      int32_t *channel, int32_t *status, size_t name_len, size_t dir_len,
                      size_t owner_len);
QXF_API void tavers_(const char *name, const char *dir, const char *owner, const int32_t *flag,
                     int32_t *status, size_t name_len, size_t dir_len, size_t owner_len);
/* tavers2_(table name (32), tavo directory, owner prefix, flag, out
 * status): erases a table: its directory entry becomes free, then its data,
 * items, history, save and access files, its item index files and its XML
 * companion are deleted (missing files are no error).  With flag 1 an
 * external table's real data file is deleted too, except that a marked
 * table keeps it when the real file belongs to another owner.
 * Statuses, in the order of the checks: the failing directory open's; -1
 * not found; -3 the table carries the storage-manager marker and the
 * override is off (warnings "This is Vardomex data." and "Direct updates
 * are not allowed.", nothing changed); the failing directory write's; the
 * failing read of the external-path record's or statf_'s; 0 erased. */
QXF_API void tavers2_(const char *name, const char *dir, const char *owner, const int32_t *flag,
                      int32_t *status, size_t name_len, size_t dir_len, size_t owner_len);
/* tavrnf_(old name, new name (32 each), tavo directory, owner prefix, out
 * status): renames a table in its directory entry.  Statuses: the failing
 * directory open's; -1 the new name is taken or the old one missing; -3 the
 * storage-manager refusal (as tavers2_); else the directory write's. */
QXF_API void tavrnf_(const char *old_name, const char *new_name, const char *dir, const char *owner,
                     int32_t *status, size_t old_len, size_t new_len, size_t dir_len,
                     size_t owner_len);
/* tavdrw_(channel, out status): reads the channel's directory record until
 * a read succeeds, at most 1001 times (a record just written by another
 * process may not be readable at once).  The status of the last attempt: a
 * failing open's, the read's; -1 for a channel outside 1..30 or free. */
QXF_API void tavdrw_(const int32_t *channel, int32_t *status);
/* tavgf0_(channel, kind, out path, out status): the path of one of the
 * channel's files: kind 1 data, 2 items, 4 history, 5 save, 6 access, and 3
 * the data file with an external table resolved (its own data-file path
 * when the external-path record cannot be read).  Status 0; -1 when the
 * channel is outside 1..30 or free, or its directory record cannot be read
 * (the path blank). */
QXF_API void tavgf0_(const int32_t *channel, const int32_t *kind, char *path, int32_t *status,
                     size_t path_len);
/* tavxtn_(channel, real data-file path, out status): makes the empty table
 * on the channel external: its directory record gets the mark "XX", its own
 * data file becomes the 80-byte external-path record naming the real file,
 * and the channel continues read-write on the real file (created empty when
 * missing).  Status 0; -1 when the channel is outside 1..30 or free, the
 * directory record cannot be read, the table holds records (nothing is
 * written then), a file cannot be created or written, or the real file is
 * there but does not open (it is never replaced then). */
QXF_API void tavxtn_(const int32_t *channel, const char *path, int32_t *status, size_t path_len);

/* ---- items ------------------------------------------------------------------------ */
/* tavadi_: the call-table wrapper (slot 80) of tavadi2_ below; it takes and
 * gives exactly what tavadi2_ does. */
QXF_API void tavadi_(const int32_t *channel, const int32_t *mode, const char *name,
                     const char *alternate, const char *follow, const int32_t *type,
                     const int32_t *width, const int32_t *output_width, const int32_t *decimals,
                     const int16_t *carried1, const int16_t *carried2, const int16_t *carried3,
                     const int16_t *carried4, const int16_t *carried5, const int16_t *carried6,
                     const int32_t *start, int32_t *status, size_t name_len, size_t alternate_len,
                     size_t follow_len);
/* tavadi2_(channel, mode (0 regular, 1 redefined), item name, alternate
 * name, item to follow (blank: after the last regular item; "$RECNO":
 * first), type code, width, output width, decimals, carried values 1..6,
 * start (mode 1 only), out status): adds an item.  The three names are
 * cut to their first 16 characters and upper-cased.  A regular item goes
 * after the item to follow (after the last regular item when that is not a
 * regular item of the table); every regular item after it moves up by its
 * width, redefined items over those bytes move with them, the ordinals are
 * renewed, and the record length becomes the used length plus the width,
 * rounded up to even.  A redefined item is appended with the given start.
 * Decimals of a B item are stored as -1.  The data file is not touched.
 * A mode other than 1 adds a regular item.
 * Statuses: -1 the channel is outside 1..30, free or open read-only (its
 * items file cannot take the item), or the name is already an item,
 * pseudo-item or related item of the channel; -3 the record would
 * exceed 4096 bytes (nothing changed); 0 added.  A directory file that
 * cannot be opened or read is the fatal "MISSING DIRECTORY" (tag "TAVADI").
 * The type code, width, output width and decimals are not checked: they
 * are stored as given (as int16), so an item of a type outside 1..6 or a
 * width its type does not allow is added with status 0, and the value
 * routines then refuse it (tavde2_ and tavenc_: -1). */
QXF_API void tavadi2_(const int32_t *channel, const int32_t *mode, const char *name,
                      const char *alternate, const char *follow, const int32_t *type,
                      const int32_t *width, const int32_t *output_width, const int32_t *decimals,
                      const int16_t *carried1, const int16_t *carried2, const int16_t *carried3,
                      const int16_t *carried4, const int16_t *carried5, const int16_t *carried6,
                      const int32_t *start, int32_t *status, size_t name_len, size_t alternate_len,
                      size_t follow_len);
/* The six carried values of tavadi_, tavadi2_ and tavadiC are six int16
 * words of the item's record in the items file.  The library stores them
 * as given and copies them wherever it copies the item's definition, but
 * never reads them: no value changes what the item holds or how it is
 * encoded, listed, indexed or compared, so any values will do.  The
 * library's own new items carry 4, 0, -1, -1, -1, -1, a good choice for a
 * host with nothing of its own to keep there.  tavadiC stores each of its
 * int32 carried values cut to its low 16 bits. */
QXF_API void tavdci_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                     size_t name_len);
/* tavdci2_(channel, item name (up to 128), out item descriptor (5), out
 * kind): looks a name up on a channel.  A name starting with "$" that names
 * a pseudo-item gives its descriptor and kind 4 (on any channel).  A name
 * holding "//" is a related item: the relate chain before the last "//" is
 * opened for the channel and the item after it looked up in the related
 * table (kind 3); "%1% is not a well formed related item." when a part is
 * blank or a "//" lies outside positions 2..126.  Otherwise the items file
 * is read from record 1: a record matches when its item name equals the
 * first 16 characters of the name or its alternate name the whole name;
 * kind 1 within the item count, 2 beyond it, +100 when the table holds
 * records and the item's index file is current.  Not found: kind 0 and
 * word 1 of the descriptor the number of item records read (-1 for a
 * channel outside 1..30 or free, or a blank name).  While the channel's
 * first write is to delete changed indexes, a found item and every item
 * overlapping its bytes are marked changed. */
QXF_API void tavdci2_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                      size_t name_len);
QXF_API void tavex2_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                     size_t name_len);
/* tavex22_(channel, item name or expression, out item descriptor (5), out
 * kind): a text without blanks is looked up as a name (tavdci_); otherwise,
 * or when no such name exists, it is translated as an expression into the
 * first free equation slot, which the channel then owns: kind 5 with the
 * descriptor start 6000 + slot (numeric: F of width 8; logical: C of width
 * 1; character: C of the width of its first operand).  "** Too Many
 * Equations **" and kind 0 when all 20 slots are owned; kind 0 when the
 * translation fails (the slot stays free). */
QXF_API void tavex22_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                      size_t name_len);
/* tavexi_(channel, item name or expression, out descriptor (4 words), out
 * kind): tavex2_ with a five-word descriptor; its first four words. */
QXF_API void tavexi_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                     size_t name_len);
/* tavrni_(channel, old item name, new item name, out status): renames an
 * item (or its alternate name, when the old name is the alternate one).
 * A channel outside 1..30 is the fatal "Illegal channel number: %1%", a
 * free one "Channel %1% is not open.", a read-only one "Channel %1% is open
 * Read-Only." (tag "TAVRNI").  Statuses: -1 the old item is not found; -2
 * it is not an item of the table (related, pseudo- or equation item); -3
 * the new name is taken; 0 renamed. */
QXF_API void tavrni_(const int32_t *channel, const char *old_name, const char *new_name,
                     int32_t *status, size_t old_len, size_t new_len);
/* tavdri_(channel, item name (16), out status): drops the redefined items
 * whose item name or alternate name is the given name, by rewriting the
 * items file without them; regular items are never dropped and the
 * directory record is not touched.  Status 0; -1 for a channel outside
 * 1..30 or free.  An items file that cannot be re-created is the fatal
 * "ERROR OPENING/CREATING ITEMS FILE" (tag "TAVDRI"). */
QXF_API void tavdri_(const int32_t *channel, const char *name, int32_t *status, size_t name_len);
/* tavord_(channel, item descriptor (words 1-4 used), out ordinal): the
 * position of the first item record whose start, width, type and decimals
 * equal the descriptor's; 0 when none does (or the channel is outside
 * 1..30 or free). */
QXF_API void tavord_(const int32_t *channel, const int32_t *descriptor, int32_t *ordinal);
/* tavinm_(name, out relate part, out item part, out related flag, out
 * status): splits a related item name at its last "//" that does not start
 * the text after the one before: relate part before it, item part after it,
 * flag -1.  Without such a "//" the relate part is blank, the item part the
 * name and the flag 0.  Status 0; -1 for a blank name. */
QXF_API void tavinm_(const char *name, char *relate, char *item, int32_t *related, int32_t *status,
                     size_t name_len, size_t relate_len, size_t item_len);
/* tavech_(related item name (up to 128), out channel, out status): the
 * channel that has the relate of a related name open.  The name is split at
 * its first "//" (which must lie at positions 2..126; "%1% is not a well
 * formed related item." for a blank part); the first relate slot whose
 * path is the relate part and whose owning channel still has slots
 * attached gives the channel.  Status 0 found; -1 otherwise (also for a
 * name without "//"). */
QXF_API void tavech_(const char *name, int32_t *channel, int32_t *status, size_t name_len);
/* tavxk0_(internal name, tavo directory): deletes the item index files of
 * the table with that internal name: first every plain file of the tavo
 * directory that matches the name patterns of the directory's naming style
 * (tavo83_ with the internal name's first three characters as owner): in
 * the 8.3 style the internal name followed by "?.???", in the long style
 * followed by "????" and by "????.cti" ("?" any one character, case
 * ignored); then the entries whose names are exactly index-file names of
 * the table in either style (such as the long style's names with a kind
 * letter, "vek0050018c").  An internal name that is not an owner field
 * followed by digits deletes nothing. */
QXF_API void tavxk0_(const char *internal, const char *dir, size_t internal_len, size_t dir_len);

/* ---- XML companions ----------------------------------------------------------------- */
/* tavxml_nam_(channel, out path): the path of the channel's XML companion;
 * blank for a channel outside 1..30 or free. */
QXF_API void tavxml_nam_(const int32_t *channel, char *path, size_t path_len);
/* tavxml_cpy_(from channel, to channel, out status): copies the first
 * table's companion, when it has one, to the second's name.  Status 0, or
 * the failing copy's status. */
QXF_API void tavxml_cpy_(const int32_t *from, const int32_t *to, int32_t *status);
/* tavxml_del_(internal name, tavo directory): deletes the companion of the
 * table with that internal name, by its exact names: internal name +
 * ".xml", and the four-digit form that tavxml_nam_ gives when the internal
 * name has three digits (long style).  An internal name that is not an
 * owner field followed by digits deletes nothing. */
QXF_API void tavxml_del_(const char *internal, const char *dir, size_t internal_len,
                         size_t dir_len);
/* tavxml_sav_(channel, directory, out saved path, out status): copies the
 * channel's companion to a new unique file in the directory and names it.
 * The saved path stays blank when nothing was saved; status 0, or non-zero
 * when there is no companion (the existence test's answer), no name could be
 * made or the copy failed. */
QXF_API void tavxml_sav_(const int32_t *channel, const char *dir, char *saved, int32_t *status,
                         size_t dir_len, size_t saved_len);
/* tavxml_rst_(table name, tavo directory, owner prefix, saved path): puts a
 * saved companion back as the table's companion and deletes the saved file.
 * A table that does not open leaves everything as it is. */
QXF_API void tavxml_rst_(const char *name, const char *dir, const char *owner, const char *saved,
                         size_t name_len, size_t dir_len, size_t owner_len, size_t saved_len);

/* ---- value-argument twins ------------------------------------------------------------ */
/* Twins of the channel, definition and item routines: numbers by value,
 * NUL-terminated strings; each calls its routine once (through the
 * call-table wrapper where there is one) and returns the status, -1 when a
 * fatal error ended the call; tavoatC the channel or the negative status;
 * tavex2C and tavexiC the kind (0 not found, also after a fatal error);
 * tavinfC the fact.  Out arguments are those of the routine: tavex2C
 * writes a descriptor of 5 int32 (tavexiC 4), tavftiC's lengths 3 int32.
 * Out paths (tavgf0C, tavftiC, tavxnmC, tavcnmC, tavynmC) are copied
 * trimmed and NUL-terminated into buffers of 256 bytes.
 * tavdefC needs the owner's directory file in the tavo directory: for a
 * workspace's tavo directory creift_ (coverage.h) makes it (owner "vek");
 * without it tavdefC gives -2. */
QXF_API int32_t tavintC(void);
QXF_API int32_t tavendC(void);
QXF_API int32_t tavclsC(int32_t channel);
QXF_API int32_t tavxclC(int32_t channel);
QXF_API int32_t tavopnC(const char *name, const char *dir, const char *owner, int32_t mode,
                        int32_t *channel, int32_t *count, int32_t *reclen);
QXF_API int32_t tavdefC(const char *name, const char *dir, const char *owner, int32_t templ,
                        int32_t *channel);
QXF_API int32_t tavoatC(const char *cover, int32_t type, const char *sub, int32_t mode);
QXF_API int32_t tavadiC(int32_t channel, int32_t mode, const char *name, const char *alternate,
                        const char *follow, int32_t type, int32_t width, int32_t output_width,
                        int32_t decimals, int32_t carried1, int32_t carried2, int32_t carried3,
                        int32_t carried4, int32_t carried5, int32_t carried6, int32_t start);
QXF_API int32_t tavex2C(int32_t channel, const char *name, int32_t *descriptor);
QXF_API int32_t tavexiC(int32_t channel, const char *name, int32_t *descriptor);
QXF_API int32_t tavrniC(int32_t channel, const char *old_name, const char *new_name);
QXF_API void tavordC(int32_t channel, const int32_t *descriptor, int32_t *ordinal);
QXF_API int32_t tavxtnC(int32_t channel, const char *path);
QXF_API int32_t taversC(const char *name, const char *dir, const char *owner, int32_t flag);
QXF_API int32_t tavrnfC(const char *old_name, const char *new_name, const char *dir,
                        const char *owner);
QXF_API int32_t tavgf0C(int32_t channel, int32_t kind, char *path);
QXF_API int32_t tavftiC(int32_t channel, char *path, int32_t *dir_record, int32_t *items_unit,
                        int32_t *item_count, int32_t *lengths);
QXF_API int32_t tavinfC(int32_t channel, int32_t kode);
QXF_API void tavwooC(int32_t first, int32_t second);
QXF_API int32_t tavasmC(int32_t iact);
QXF_API int32_t tavaspC(int32_t iact);
QXF_API void tavxnmC(int32_t channel, int32_t item, char *path);
QXF_API void tavcnmC(int32_t channel, int32_t item, char *path);
QXF_API void tavynmC(int32_t channel, int32_t item, char *path, int32_t kind);
QXF_API int32_t tavxxfC(int32_t channel, const char *path);
QXF_API int32_t tavxdlC(int32_t channel, const int32_t *descriptor);
/* Twins of the storage, path and name routines.  Out strings are copied
 * into the caller's buffers trimmed and NUL-terminated: dir and path
 * buffers hold 256 bytes, owner 9, name 33 (tavpthC's and tavcovC's table
 * 36).  tavbd0C writes the path in place into a buffer of 256 bytes.
 * irddirC and irditmC read with the record length 380 and 144 into a buffer
 * of that many bytes; tavexfC calls the wrapper of slot 78.  Each returns
 * what its routine gives: the status, tavasqC's result, tavexfC's flag. */
QXF_API int32_t irddirC(int32_t unit, void *buffer, int32_t reclen, int32_t n);
QXF_API int32_t irditmC(int32_t unit, void *buffer, int32_t reclen, int32_t n);
QXF_API int32_t tavod0C(const char *path, int32_t mode, int32_t *unit);
QXF_API void tavbd0C(const char *dir, const char *owner, char *path);
QXF_API int32_t tavlocC(const char *name, const char *dir, const char *owner, char *path);
QXF_API int32_t tavasqC(const char *name, const char *dir, const char *owner);
QXF_API int32_t tavasfC(const char *name, const char *dir, const char *owner, int32_t flag);
QXF_API int32_t tavexfC(const char *name, const char *dir, const char *owner);
QXF_API void tavarcC(const char *cover, char *dir, char *owner, char *name);
QXF_API void tavpthC(const char *path, char *dir, char *owner, char *table);
QXF_API void tavnamC(const char *cover, int32_t kind, char *name);
QXF_API void tavcovC(const char *cover, int32_t type, const char *subclass, char *name);
QXF_API void tavtmpC(const char *dir, const char *owner, char *name);
QXF_API void tavfulC(const char *dir, const char *owner, const char *table, char *path);

/* ==== records =============================================================== */

/* ---- reading, writing, deleting (wrappers of slots 72, 73, 79, 86, 87, 136, 137) */
/* tavget_ (slot 72) and tavgt2_ (slot 86) are the call-table wrappers of
 * tavget2_, tavgns_ (136) of tavgns2_, tavput_ (73) and tavpt2_ (87) of
 * tavput2_, tavpns_ (137) of tavpns2_ and tavdel_ (79) of tavdel2_: each
 * slot has a provider of its own, and a wrapper takes and gives exactly
 * what its default does. */
QXF_API void tavget_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavgt2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
/* tavget2_(channel, record number, out buffer, out status): tavget3_ with
 * flag 0. */
QXF_API void tavget2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
/* tavget3_(flag, channel, record number, out buffer, out status): reads
 * record n.  With a scratch, the scratch's entry for n is the record (in
 * native order); without one, or when it has no entry for n, the data
 * file's record, converted to native order.  $RECNO becomes n; unless the
 * flag is odd the channel's relates are positioned for the record (their
 * status is not passed on).
 * Statuses: 0 read; -1 the data file is pending, the record number is below
 * 1 or the channel is outside 1..30 or free; -2 the record is deleted
 * under the scratch; the read's status when the record cannot be read
 * (past the end, for example).  On failure the buffer, $RECNO and the
 * relates are left as they were. */
QXF_API void tavget3_(const int32_t *flag, const int32_t *channel, const int32_t *record,
                      void *buffer, int32_t *status);
QXF_API void tavgns_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
/* tavgns2_(channel, record number, out buffer, out status): as tavget2_,
 * but a data-file record comes back in the file's byte order (a scratch
 * entry as stored). */
QXF_API void tavgns2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavput_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavpt2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
/* tavput2_(channel, record number, buffer, out status): writes record n,
 * into the scratch when the channel has one (as (record length + 3) / 4
 * words, native order), else into the data file, converting the buffer to
 * the file's order and back so that the caller's buffer is unchanged.  The
 * first write of a table just defined creates its data file (and, with
 * the commit mode on, its scratch).  After a write the relates are
 * positioned for the record; the first write on a channel opened with mode
 * 2 or 12 deletes the index files of the changed items (of every item when
 * none is marked), whatever its status.
 * Statuses: 0 written; the create's status when a pending data file cannot
 * be made, -5 when its scratch cannot (the table then stays pending); -1
 * a channel outside 1..30 or free; on a read-only channel 0 when relates
 * are open on it (only the related records are positioned), else -3; -1
 * a record number below 1; the write's status when the data file write
 * fails.  Nothing is written to the table on failure. */
QXF_API void tavput2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavpns_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
/* tavpns2_(channel, record number, buffer, out status): as tavput2_, but
 * the buffer goes to the data file as it is (already in the file's order). */
QXF_API void tavpns2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavdel_(const int32_t *channel, const int32_t *record, int32_t *status);
/* tavdel2_(channel, record number, out status): deletes record n.  With a
 * scratch the deletion is an entry of the scratch (the record reads as
 * deleted until the commit renumbers the records after it); without one
 * the data file is replaced at once by a copy without record n, written
 * aside and renamed over it, and the directory record's counts are
 * updated.  Every item index of the table is marked changed when the
 * channel keeps changed-items bits; $RECNO becomes 0.
 * Statuses: 0 deleted; -1 the data file is pending, the channel is outside
 * 1..30 or free, or n is outside 1..record count (scratch included).  A
 * read-only channel is the fatal "Attempted deletion of a record from a
 * read-onlytable." (status -1, nothing deleted); a failure while replacing the data file is fatal
 * ("Unable to create temporary file.", "Unable to rename temporary
 * file.", "Unable to reopen data file.", "Unable to update directory record
 * count.", all tagged "TAVDEL"), the status then the failing call's, and
 * until the rename the data file is as it was. */
QXF_API void tavdel2_(const int32_t *channel, const int32_t *record, int32_t *status);
/* tavcpy_(from channel, to channel, out status): gives the target the
 * source's record length and copies records 1, 2, ... of the source
 * (tavget_) to the same numbers of the target (tavput_) up to the first
 * read that does not succeed (past the end, or a record deleted under the
 * source's scratch).  Status 0, or the status of the first failing write,
 * which ends the copy. */
QXF_API void tavcpy_(const int32_t *from, const int32_t *to, int32_t *status);
/* cpytav_(source table path, target table path, status): copies the table
 * whole (items and directory record values from the source as template,
 * records in order, item index files, history archives, XML companion).
 * Status, in the order of the checks (non-fatal messages with the paths as
 * written): -1 the source does not open ("** Could not open "%1%" **");
 * -2 the target exists ("** %1% Already Exists **", nothing changed); -3
 * the target cannot be defined, its records did not all arrive or it could
 * not take its name (the partial copy is erased; "** Unable to Create %1%
 * **"); 0 copied, also when an index file, archive or companion did not
 * copy.  The copy is built under a work name ("$$TEMP" and four digits) in
 * the target's directory and takes the target's name last, so a copy
 * stopped part-way (also by a kill) never leaves a table under the target
 * name; a kill can leave the work table.  cpytavC: the same with
 * NUL-terminated strings; the status. */
QXF_API void cpytav_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXF_API int32_t cpytavC(const char *from, const char *to);

/* ---- the TQP scratch ----------------------------------------------------------- */
/* tavcmt_(channel, out record count): commits the scratch of a channel
 * open read-write that owns one: the data file is replaced by the table as
 * the channel reads it (records deleted under the scratch dropped, the later
 * ones renumbered), the directory record's counts are updated and the
 * channel continues with a new, empty scratch.  The count is the data
 * file's record count afterwards; -1 when the channel is outside 1..30, not
 * read-write, still pending, or has no scratch.  A channel that shares
 * another's scratch commits nothing and gets its data file's count: the
 * owner commits for all.
 * Failures are fatal and leave the data file and the scratch as they were:
 * "CANNOT GET TQP FILENAME (TAVCMT)" (the data file's path is not known),
 * "CANNOT RECREATE TQP FILE (TAVCMT)" (the new data file cannot be made,
 * renamed over the old one or opened again), "CANNOT WRITE TO TQP FILE
 * (TAVCMT)" (a record cannot be read or written), "CANNOT RE-CREATE TQP
 * SCRATCH FILE", "CANNOT UPDATE RECORD COUNT (TAVCMT)" (after the data file
 * was replaced); the count stays -1. */
QXF_API void tavcmt_(const int32_t *channel, int32_t *count);
/* tavrbk_(channel, out record count): discards the scratch of a channel
 * that owns one: the owner continues with a new, empty scratch and no
 * pending deletions; the data file is not touched.  A channel that shares
 * a scratch discards nothing (roll back on the owner).  The count is the
 * data file's record count; -1 for a channel outside 1..30, free, pending
 * or without a scratch.  A scratch that cannot be made again is the fatal
 * "CANNOT RE-CREATE TQP SCRATCH FILE", the old one then kept. */
QXF_API void tavrbk_(const int32_t *channel, int32_t *count);
/* tavfsh_(channel): commits the channel's scratch (tavcmt_), then has the
 * base library write the data file's buffered records out when the
 * channel has a data file.  No status; a channel outside 1..30 or free is
 * left alone. */
QXF_API void tavfsh_(const int32_t *channel);

/* ---- search, comparison, empty records ----------------------------------------- */
/* tavbin_(channel, key number, key text, item descriptor, record count, out
 * found, out record number, buffer): binary search of records 1..count of
 * a table ordered on the item (the text key for a C item, the number for
 * the others).  Found -1 with the record number and the record in the
 * buffer; otherwise found 0 and the record number where a record with the
 * key would be inserted.  A record that cannot be read matches nothing and
 * the search goes on above it. */
QXF_API void tavbin_(const int32_t *channel, const double *key, const char *key_text,
                     const int32_t *descriptor, const int32_t *count, int32_t *found,
                     int32_t *record, void *buffer, size_t key_text_len);
/* tavlin_(channel, key number, key text, item descriptor, record count, out
 * found, out record number, buffer): circular linear search of records
 * 1..count, from the process-wide position (1 when it is outside
 * 1..count), wrapping after count.  Found -1 with the record number and the
 * record in the buffer; the position stays on it, so the same search finds
 * the same record first.  Not found: found 0 and the record number is the
 * position where the search began.  A record that cannot be read matches
 * nothing; a table without records finds nothing. */
QXF_API void tavlin_(const int32_t *channel, const double *key, const char *key_text,
                     const int32_t *descriptor, const int32_t *count, int32_t *found,
                     int32_t *record, void *buffer, size_t key_text_len);
/* tvxsix2_(channel, key number, key text, descriptor, unused, out found,
 * in/out record number, buffer), wrapper tvxsix_ (slot 149): indexed
 * search through the item's current index.  Record number 0: from the
 * first entry equal to the key; any other: on from the index's position
 * (the one left by the last call).  Entries are taken in index order; the
 * first whose record reads (tvxget2_ status 0) gives found -1, its record
 * number and the record; deleted, unselected and unreadable records are
 * passed over; an entry with another key or the end of the index gives
 * found 0 (the record number then means nothing).  An item without a
 * current index is the fatal "Searching on unindexed item (TVXSIX).". */
QXF_API void tvxsix_(const int32_t *channel, const double *key, const char *key_text,
                     const int32_t *descriptor, const int32_t *unused, int32_t *found,
                     int32_t *record, void *buffer, size_t key_text_len);
QXF_API void tvxsix2_(const int32_t *channel, const double *key, const char *key_text,
                      const int32_t *descriptor, const int32_t *unused, int32_t *found,
                      int32_t *record, void *buffer, size_t key_text_len);
/* tavcmp_(key text, key number, value text, value number, item descriptor,
 * out result): 1 when the key sorts before the value, 2 after it, 3 equal.
 * A C item (type code 2) compares the texts in the base library's
 * collating order, the shorter padded with blanks; any other the numbers. */
QXF_API void tavcmp_(const char *key_text, const double *key, const char *value_text,
                     const double *value, const int32_t *descriptor, int32_t *result,
                     size_t key_text_len, size_t value_text_len);
/* tavibf_(channel, buffer, record length (not used), out status): fills a
 * record with the empty values of the table's defined items: binary zero
 * first, then D "00000000", C blanks, I (and N without decimals) blanks
 * with "0" in the last byte, N with d decimals blanks, "0" before the point
 * when the width is above d + 1, "." and d zeros; B and F stay zero.  The
 * channel's record length, items file and item count come from tavinf_.
 * Status 0; -1 for a channel below 1. */
QXF_API void tavibf_(const int32_t *channel, void *buffer, const int32_t *record_len,
                     int32_t *status);
/* tavnul_(channel, buffer, first item ordinal, out flag, out status): flag
 * -1 when every defined item from the given one on holds its empty value (a
 * C item blank, any other 0), else 0; a value that cannot be decoded counts
 * as filled.  The status is that of the last item read or decode.  A first
 * ordinal outside 1..item count is the fatal "Bad starting starting item"
 * (tag "TAVNUL"). */
QXF_API void tavnul_(const int32_t *channel, const void *buffer, const int32_t *first,
                     int32_t *flag, int32_t *status);
/* tavsix_(channel, key number, key text, item descriptor[4], count (not
 * read), found out, record out, buffer out): through the item's current
 * index, the record of the first key not below the key given.  Found -1
 * when that entry's key equals the key (texts blank-padded), else 0; the
 * record is read into the buffer.  A key above every key: found 0, record
 * 0, the buffer untouched.  An item without a current index is the fatal
 * "Searching on unindexed item (TAVSIX).".  tavsixC: found 1 or 0. */
QXF_API void tavsix_(const int32_t *channel, const double *key, const char *key_text,
                     const int32_t *descriptor, const int32_t *count, int32_t *found,
                     int32_t *record, void *buffer, size_t key_text_len);
/* tavkey_(channel A, (not read), A's item descriptor, channel B, B's last
 * record number, B's item descriptor, combine mode, bit set S in/out, B's
 * selection bit set, status out): sets R to every record of A whose key
 * occurs in a record of B selected in B's set (up to the last record given),
 * then replaces S by a new set: S or R (mode 1), S and R (mode 2), S and not
 * R (any other mode); S and R are released.  A's item without a current
 * index gets a temporary one under a scratch name, deleted afterwards.
 * Status 0; the build's status (or -1 when no scratch name or the
 * temporary index cannot be had), S then unchanged; -2 A's index holds an
 * entry outside A's records 1..count (a damaged index: "Index is
 * corrupted", non-fatal, tag "TAVKEY"), S unchanged. */
QXF_API void tavkey_(const int32_t *a, const int32_t *unused, const int32_t *descriptor_a,
                     const int32_t *b, const int32_t *last_b, const int32_t *descriptor_b,
                     const int32_t *mode, int32_t *set, const int32_t *selection_b,
                     int32_t *status);

/* ---- relates per record ---------------------------------------------------------- */
/* tavrig_(channel, record buffer, record length, out status) after a record
 * read and tavrip_ (the same) after a record write position the channel's
 * relate chains on the related rows of the record; their contract stands
 * with the relate chains (qxfeat/relate.h, "positioning related
 * records"). */
QXF_API void tavrig_(const int32_t *channel, const void *record, const int32_t *record_len,
                     int32_t *status);
QXF_API void tavrip_(const int32_t *channel, const void *record, const int32_t *record_len,
                     int32_t *status);

/* ---- value-argument twins ---------------------------------------------------------- */
/* Twins of the record, scratch and search routines: numbers by value; each
 * calls its routine once (through the call-table wrapper where the routine
 * has a slot).  tavgetC, tavputC, tavdelC, tavibfC and tavcpyC return the
 * status (-1 after a fatal end), tavcmtC and tavrbkC the record count of
 * tavcmt_ and tavrbk_ (-1 on failure), tavfshC 0.  tavbinC, tavlinC and
 * tavsixC take the key by value and its text as a NUL-terminated string,
 * put into a 320-character field only for a C item (word 3 of the
 * descriptor 2), and write found as 1 or 0; they return nothing. */
QXF_API int32_t tavgetC(int32_t channel, int32_t record, void *buffer);
QXF_API int32_t tavputC(int32_t channel, int32_t record, void *buffer);
QXF_API int32_t tavdelC(int32_t channel, int32_t record);
QXF_API int32_t tavibfC(int32_t channel, void *buffer, int32_t record_len);
QXF_API int32_t tavcpyC(int32_t from, int32_t to);
QXF_API int32_t tavcmtC(int32_t channel);
QXF_API int32_t tavrbkC(int32_t channel);
QXF_API int32_t tavfshC(int32_t channel);
QXF_API void tavbinC(int32_t channel, double key, const char *key_text, const int32_t *descriptor,
                     int32_t count, int32_t *found, int32_t *record, void *buffer);
QXF_API void tavlinC(int32_t channel, double key, const char *key_text, const int32_t *descriptor,
                     int32_t count, int32_t *found, int32_t *record, void *buffer);
QXF_API void tavsixC(int32_t channel, double key, const char *key_text, const int32_t *descriptor,
                     int32_t count, int32_t *found, int32_t *record, void *buffer);

/* ==== coverage attribute tables ============================================== */

/* The attribute table of a coverage's feature class type (1 point, 2 arc,
 * 3 polygon, 4 node, 5 tic, 6 annotation, 7 section, 8 route, 11 region,
 * 12 bnd) is the TAVO table named by tavcov_ in the coverage's tavo
 * directory, external on the class file (file codes 18, 19, 18, 20, 3, 76,
 * 72, 73, 91, 7; the TIC and BND files of a double-precision coverage 1003
 * and 1007; types 6, 7, 8 and 11 per subclass).  It begins with its
 * standard items: floating items of the coverage's precision (F 4 12 3
 * single, F 8 18 5 double), binary items B 4 5, and the identifier items
 * <COVER># and <COVER>-ID (types 6, 7, 8, 11: after the subclass):
 *   1, 3   AREA PERIMETER # -ID        single: starts 1 5 9 13; double 1 9 17 21
 *   2      FNODE# TNODE# LPOLY# RPOLY# LENGTH # -ID
 *   4      ARC# # -ID
 *   5      IDTIC XTIC YTIC
 *   6, 8   # -ID
 *   7      ROUTELINK# ARCLINK# F-MEAS T-MEAS F-POS T-POS # -ID
 *          (the four measures F 4 12 3 in either precision)
 *   11     AREA PERIMETER # -ID
 *   12     XMIN YMIN XMAX YMAX
 * A template channel (0: none) gives the standard items its alternate
 * names (and output widths and decimals where the widths agree), adds its
 * further items after them and its redefined items, those at or after the
 * type's break item (1, 3, 11: item 3; 2: 6; 5: 4; 12: 5) moved by as much
 * as that item moved.  An invalid type is fatal: "Invalid type %1% (TAG)"
 * with the routine's tag (TAVAAI, TAVCAT, TAVCST, TAVRAT, TAVRST; the
 * others through tavcov_, "TAVCOV"). */

/* Adds the type's standard items to the new, empty table on the channel.
 * Status 0; -1 the coverage does not exist; else the first failing item
 * addition's status (the items before it stay). */
QXF_API void tavaai_(const int32_t *channel, const char *cover, const int32_t *type,
                     const char *subclass, int32_t *status, size_t cover_len,
                     size_t subclass_len);
/* Creates the attribute table and leaves it open read-write on *channel
 * (slot 68; tavcat_ is the wrapper).  Status, in the order of the checks:
 * -1 the coverage does not exist (nothing defined); -2 the definition
 * failed (a table of that name exists, no free channel); the failing
 * tavaai_ or tavxtn_ status: the table is then closed (*channel 0) but
 * stays defined; 0 created. */
QXF_API void tavcat_(int32_t *channel, const char *cover, const int32_t *type,
                     const char *subclass, const int32_t *templ, int32_t *status,
                     size_t cover_len, size_t subclass_len);
QXF_API void tavcat2_(int32_t *channel, const char *cover, const int32_t *type,
                      const char *subclass, const int32_t *templ, int32_t *status,
                      size_t cover_len, size_t subclass_len);
/* A temporary table shaped like the attribute table: a free work-table name
 * ("$$TEMPnnnn", into table, 32) in the coverage's tavo directory, external
 * on a new file "TQPnnnnn" of the coverage directory; open on *channel.
 * Statuses as tavcat_ (-1, -2, the failing step's); on failure *channel is
 * 0 and the new data file is removed. */
QXF_API void tavcst_(int32_t *channel, char *table, const char *cover, const int32_t *type,
                     const char *subclass, const int32_t *templ, int32_t *status,
                     size_t table_len, size_t cover_len, size_t subclass_len);
/* Erases the attribute table (slot 70; tavdat_ is the wrapper), flag as
 * tavers_ (1: an external table's real file too).  Status 0; -1 when type 1
 * is asked while the coverage has a PAL or PFF file (nothing erased) or
 * the erase fails. */
QXF_API void tavdat_(const char *cover, const int32_t *type, const char *subclass,
                     const int32_t *flag, int32_t *status, size_t cover_len,
                     size_t subclass_len);
QXF_API void tavdat2_(const char *cover, const int32_t *type, const char *subclass,
                      const int32_t *flag, int32_t *status, size_t cover_len,
                      size_t subclass_len);
/* Whether the attribute table exists: the flag of tavexf_ (slot 78), so 2
 * for an attribute table whose data file (in the coverage directory) exists,
 * -1 for one whose data file is missing, 0 for none. */
QXF_API void taveat_(const char *cover, const int32_t *type, const char *subclass, int32_t *flag,
                     size_t cover_len, size_t subclass_len);
/* Renames the attribute table with its coverage or subclass: the table
 * takes the new name (in the old coverage's tavo directory, a table of that
 * name erased first), the class file is renamed over the new coverage's
 * (TIC and BND of a double-precision coverage: codes 1003, 1007), the table
 * is pointed at it (rextrn_), and the identifier items take the new names.
 * Status, in the order of the steps: -1 the old table cannot be opened;
 * -4 it already holds an item of a new identifier name (nothing changed);
 * -1 the rename was refused; -2 the class file was not moved (the table
 * keeps its new name and reads the old file); -3 the table could not be
 * pointed at the new file (the file is moved back); 0 renamed. */
QXF_API void tavrat_(const char *old_cover, const char *old_sub, const char *new_cover,
                     const char *new_sub, const int32_t *type, int32_t *status,
                     size_t old_cover_len, size_t old_sub_len, size_t new_cover_len,
                     size_t new_sub_len);
/* Makes the saved external table (name, 32) of the coverage's tavo
 * directory its attribute table of the type (also 0 and 103): the live
 * attribute table is erased, the saved one takes its name, its real data
 * file is renamed over the class file and its path record rewritten.
 * Status, in the order of the checks: -1 the coverage does not exist; the
 * failing directory open's; -10 the saved table is not found (or is the
 * attribute table itself); -20 it is not external or its own data file
 * cannot be opened; -30 its path record cannot be read or names no usable
 * path; -50 the class file's stored form does not fit the 80-byte record;
 * (nothing is changed up to here) the failing erase's; -10 the name is
 * still taken; the failing directory write's; -50 the path record cannot be
 * opened for writing; -40 the file cannot be renamed (the table keeps its
 * new name and reads its old file); -50 the path record cannot be written
 * (the file is moved back); 0 restored. */
QXF_API void tavrst_(const char *table, const char *cover, const int32_t *type,
                     const char *subclass, int32_t *status, size_t table_len, size_t cover_len,
                     size_t subclass_len);

/* ==== history archives ========================================================== */

/* A table's history archive is a fixed-record file beside its data file,
 * with its record length: type 1 the history file (".his"), type 2 the
 * save file (".sav"), named from the table's internal name.  A channel on
 * an archive carries the history flag (channel fact 13) and is read-write
 * (the history file as open mode 102 gives it, the save file with a TQP
 * scratch of its own); its record routines read and write the archive.
 * Archive flags: 1 the history file exists, + 2 the save file exists.
 * Messages are non-fatal, tagged with the routine's name. */

/* Creates the empty archive and opens it on *channel.  *channel is -1
 * unless it opened.  Status, in the order of the checks: -5 a type other
 * than 1 or 2 ("Bad archive file type code."); -1 the owner's directory
 * file cannot be opened ("Unable to access TAVO directory %1%."); -2 no
 * such table ("File %1% not found."); -3 the archive exists ("History
 * archive already exists for file %1%."); -4 it cannot be created ("Unable
 * to create history archive for file %1%."); -5 it cannot be opened (it is
 * deleted again; "Unable to open history archive for file %1%."); 0. */
QXF_API void tavhfa_(int32_t *channel, const char *name, const char *dir, const char *owner,
                     const int32_t *type, int32_t *status, size_t name_len, size_t dir_len,
                     size_t owner_len);
/* Deletes the archive (type 1 the history file, any other the save file).
 * Status 0 (also when there is none); -1 directory file; -2 no such table;
 * -3 the delete failed ("Error deleting archive for %1%."). */
QXF_API void tavhfd_(const char *name, const char *dir, const char *owner, const int32_t *type,
                     int32_t *status, size_t name_len, size_t dir_len, size_t owner_len);
/* The archive flags of a table by name: 0 to 3; 0 when the directory file
 * or the table is missing. */
QXF_API void tavhfe_(const char *name, const char *dir, const char *owner, int32_t *flags,
                     size_t name_len, size_t dir_len, size_t owner_len);
/* The archive flags of the table open on the channel; 0 for a channel
 * outside 1..30 or not open. */
QXF_API void tavhff_(const int32_t *channel, int32_t *flags);
/* Copies the archives of the from-channel's table over the to-channel's
 * (missing archives are skipped).  Status 0; -1 a copy failed or a channel
 * is outside 1..30 or not open. */
QXF_API void tavhcp_(const int32_t *from, const int32_t *to, int32_t *status);
/* tavhfa_ for the coverage's attribute table.  Status 0; -1 the type is not
 * 1-8, 11, 12 ("Invalid type %1%.", *channel 0); -2 any failure of
 * tavhfa_. */
QXF_API void tavhaa_(int32_t *channel, const char *cover, const int32_t *type,
                     const char *subclass, const int32_t *archive, int32_t *status,
                     size_t cover_len, size_t subclass_len);
/* tavhfd_ for the attribute table; -1 for an invalid type ("Invalid type
 * %1%"). */
QXF_API void tavhad_(const char *cover, const int32_t *type, const char *subclass,
                     const int32_t *archive, int32_t *status, size_t cover_len,
                     size_t subclass_len);
/* tavhfe_ for the attribute table; flags 0 for an invalid type. */
QXF_API void tavhae_(const char *cover, const int32_t *type, const char *subclass, int32_t *flags,
                     size_t cover_len, size_t subclass_len);

/* ---- value-argument twins of the attribute tables and archives --------------- */
/* Channel results: the channel, or the status when it is negative. */
QXF_API int32_t tavcatC(const char *cover, int32_t type, const char *subclass, int32_t templ);
/* name receives the temporary table's name (at least 33 bytes). */
QXF_API int32_t tavcstC(char *name, const char *cover, int32_t type, const char *subclass,
                        int32_t templ);
QXF_API int32_t tavdatC(const char *cover, int32_t type, const char *subclass, int32_t flag);
/* The flag of taveat_ as it is: 2 (not 1) for an existing attribute table
 * with its data file, -1 without it, 0 for none. */
QXF_API int32_t taveatC(const char *cover, int32_t type, const char *subclass);
QXF_API int32_t tavrstC(const char *name, const char *cover, int32_t type, const char *subclass);
QXF_API int32_t tavhaaC(const char *cover, int32_t type, const char *subclass, int32_t archive);
QXF_API int32_t tavhadC(const char *cover, int32_t type, const char *subclass, int32_t archive);
/* Archive flags 0 to 3. */
QXF_API int32_t tavhaeC(const char *cover, int32_t type, const char *subclass);
QXF_API int32_t tavhcpC(int32_t from, int32_t to);
QXF_API int32_t tavhfaC(const char *name, const char *dir, const char *owner, int32_t archive);
QXF_API int32_t tavhfdC(const char *name, const char *dir, const char *owner, int32_t archive);
QXF_API int32_t tavhfeC(const char *name, const char *dir, const char *owner);
QXF_API int32_t tavhffC(int32_t channel);

#ifdef __cplusplus
}
#endif

#endif
