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

/* Path of a named table's data file (an external table's real file);
 * status 0 or -1. */
QXF_API void tavloc_(const char *name, const char *tavo_dir, const char *owner, char *path,
                     int32_t *status, size_t name_len, size_t tavo_dir_len, size_t owner_len,
                     size_t path_len);
/* Storage-manager marker: tavasq_ result 1 marked, 0 not, -3 no directory
 * file or no such table; tavasf_ flag 1 sets, 0 clears, status 0 or -3. */
QXF_API void tavasq_(const char *name, const char *tavo_dir, const char *owner, int32_t *result,
                     size_t name_len, size_t tavo_dir_len, size_t owner_len);
QXF_API void tavasf_(const char *name, const char *tavo_dir, const char *owner, const int32_t *flag,
                     int32_t *status, size_t name_len, size_t tavo_dir_len, size_t owner_len);

/* ---- storage formats: names, directory and items records ----------------- */

/* Directory file of an owner: path (255) of the owner's directory file in
 * the tavo directory, owner field + ".dir" (8.3 style) or + "dr9" (long
 * style); an owner that cannot name a file gives a blank path.  Also sets
 * the external-path record length word (tavinf_ KODE 10) to 80. */
QXF_API void tavbd0_(const char *tavo_dir, const char *owner, char *path, size_t tavo_dir_len,
                     size_t owner_len, size_t path_len);
/* Internal name (8) of directory record number + 1: the owner field and the
 * number with leading zeros, four digits when style83 is true (-1), three
 * otherwise; upper-cased.  An owner that cannot name a file gives blanks. */
QXF_API void tavbp0_(const char *owner, const int32_t *style83, const int32_t *number,
                     char *internal, size_t owner_len, size_t internal_len);
/* Path (255) of a table file of the internal name: kind 1 data, 2 items,
 * 4 history, 5 save, 6 access; upper-cased as a whole.  Another kind, or an
 * internal name that cannot name a file, gives a blank path. */
QXF_API void tavbf0_(const char *internal, const char *tavo_dir, const int32_t *kind, char *path,
                     size_t internal_len, size_t tavo_dir_len, size_t path_len);
/* Naming style of a directory: decision -1 8.3 style, 0 long style.  The
 * answer is cached per directory for the process (50 entries, round robin);
 * resettavo83_ empties the cache. */
QXF_API void tavo83_(const char *owner, const char *dir, int32_t *decision, size_t owner_len,
                     size_t dir_len);
QXF_API void resettavo83_(void);
/* Opens a directory file (record length 380) with access 1 read or 2 read
 * and write, waiting on a busy file; unit out, status the open's (-1 for a
 * blank path).  Close the unit with iclose_. */
QXF_API void tavod0_(const char *path, const int32_t *access, int32_t *unit, int32_t *status,
                     size_t path_len);
/* Searches the directory file open on unit for a table name (32): recno > 0
 * found, the 380-byte record in the buffer; otherwise minus the record
 * number where a new entry goes (the first free record, else one past the
 * last; -1 for an empty file).  Free records are skipped; a name written
 * entirely in lower case also finds its upper-cased form when nothing holds
 * it exactly. */
QXF_API void tavscd_(const int32_t *unit, const char *name, void *record, int32_t *recno,
                     size_t name_len);
/* One record of a directory file (record length 380) or of an items file
 * (144) on unit, in native byte order in the caller's buffer of that many
 * bytes.  Status 0, the read's or write's failure status, or -1 (nothing
 * read or written) for a record length other than the kind's.  iwtdir_
 * stamps the record first (time of the write at offset 328, the process id
 * at 340 and 344), the stamps staying in the caller's record; the writes
 * leave the caller's record in native order. */
QXF_API void irddir_(const int32_t *unit, void *record, const int32_t *record_len,
                     const int32_t *recno, int32_t *status);
QXF_API void iwtdir_(const int32_t *unit, void *record, const int32_t *record_len,
                     const int32_t *recno, int32_t *status);
QXF_API void irditm_(const int32_t *unit, void *record, const int32_t *record_len,
                     const int32_t *recno, int32_t *status);
QXF_API void iwtitm_(const int32_t *unit, void *record, const int32_t *record_len,
                     const int32_t *recno, int32_t *status);
/* External tables: tavnp0_ resolves a stored external path (in and out,
 * 255) against the tavo directory ("../" names a directory beside it);
 * tavxn0_ gives the stored form (80) of a real data-file path.  A path that
 * does not fit, or holds a control character, gives blanks. */
QXF_API void tavnp0_(const char *tavo_dir, char *path, size_t tavo_dir_len, size_t path_len);
QXF_API void tavxn0_(const char *tavo_dir, const char *path, char *stored, size_t tavo_dir_len,
                     size_t path_len, size_t stored_len);

/* ---- table paths and names ------------------------------------------------ */

/* A table path split into tavo directory (255), owner prefix (8) and table
 * name (32 or 35); always fills the three. */
QXF_API void tavpth_(const char *table_path, char *tavo_dir, char *owner, char *table,
                     size_t table_path_len, size_t tavo_dir_len, size_t owner_len,
                     size_t table_len);
/* The tavo directory, owner ("vek") and upper-cased name of a coverage. */
QXF_API void tavarc_(const char *cover, char *tavo_dir, char *owner, char *cover_name,
                     size_t cover_len, size_t tavo_dir_len, size_t owner_len,
                     size_t cover_name_len);
/* The attribute-table name of a coverage by feature class type; fatal for
 * an invalid type. */
QXF_API void tavcov_(const char *cover, const int32_t *type, const char *subclass, char *table,
                     size_t cover_len, size_t subclass_len, size_t table_len);
/* A companion name of a coverage by kind 1-18 (+10000: the "_TMP" form);
 * fatal for a bad kind or a name of more than 27 characters. */
QXF_API void tavnam_(const char *cover, const int32_t *kind, char *name, size_t cover_len,
                     size_t name_len);
/* The table path directory!owner!table of its parts. */
QXF_API void tavful_(const char *tavo_dir, const char *owner, const char *table, char *table_path,
                     size_t tavo_dir_len, size_t owner_len, size_t table_len,
                     size_t table_path_len);
/* A work-table name "$$TEMPnnnn" not taken in the directory and owner. */
QXF_API void tavtmp_(const char *tavo_dir, const char *owner, char *table, size_t tavo_dir_len,
                     size_t owner_len, size_t table_len);

/* ---- table existence (slot 78) --------------------------------------------- */

/* Flag 1 the table exists, 0 not, 2 an external table whose real data file
 * exists, -1 an external table whose real data file is missing. */
QXF_API void tavexf_(const char *name, const char *tavo_dir, const char *owner, int32_t *flag,
                     size_t name_len, size_t tavo_dir_len, size_t owner_len);
QXF_API void tavexf2_(const char *name, const char *tavo_dir, const char *owner, int32_t *flag,
                      size_t name_len, size_t tavo_dir_len, size_t owner_len);


/* ==== item values =========================================================== */

/* Decoding: the value of the item in the record; status 0, -1 bad type or
 * width, -2 unreadable text or failed related or pseudo-item, -3 related row
 * not available.  tavde2_ does the same without equation items. */
QXF_API void tavdec_(const void *record, const int32_t *record_length, const int32_t *descriptor,
                     double *number, char *text, int32_t *status, size_t text_len);
QXF_API void tavde2_(const void *record, const int32_t *record_length, const int32_t *descriptor,
                     double *number, char *text, int32_t *status, size_t text_len);
/* The value of equation slot 1..20 for the record. */
QXF_API void taveiv_(const int32_t *slot, const void *record, const int32_t *record_length,
                     double *number, char *text, int32_t *status, size_t text_len);
/* The text of the string-constant slot int(number + 0.1). */
QXF_API void tavstr_(const double *number, char *text, size_t text_len);

/* Encoding: the pair into the item's bytes of the record; status 0 or -1
 * (value out of range or too wide, NaN, equation item, bad type or width);
 * related and pseudo-items give the status of the routine that stores them. */
QXF_API void tavenc_(const int32_t *descriptor, const double *number, const char *text,
                     const int32_t *record_length, void *record, int32_t *status, size_t text_len);

/* Output format texts: tavfmt_ for the host, tavfmt2_ for the listings;
 * status 0, -1 bad type, -2 date output width, -3 character output width,
 * -4 B width, -5 F width (each with its message). */
QXF_API void tavfmt_(const int32_t *descriptor, char *format, int32_t *status, size_t format_len);
QXF_API void tavfmt2_(const int32_t *descriptor, char *format, int32_t *status, size_t format_len);

/* The display text of an item value record (the descriptor's five words at
 * offset 0, the number at 48, the address of a NUL-terminated text at 56)
 * into out: 0; -1 type code outside 1..6; -2 date output width other than
 * 5, 8 or 10. */
QXF_API int32_t sprint_tavo(char *out, const void *value_record);

/* Value-argument twins. */
QXF_API int32_t tavdecC(const void *record, int32_t record_length, const int32_t *descriptor,
                        double *number, char *text);
QXF_API int32_t tavencC(const int32_t *descriptor, double number, const char *text,
                        int32_t record_length, void *record);

/* ==== tables, items and channels ============================================ */

/* ---- start-up and shut-down -------------------------------------------------- */
QXF_API int32_t tavint2_(void);
QXF_API void tavend_(void);

/* ---- channels ---------------------------------------------------------------- */
QXF_API void tavopn_(const char *name, const char *dir, const char *owner, const int32_t *mode,
                     int32_t *channel, int32_t *count, int32_t *reclen, int32_t *status,
                     size_t name_len, size_t dir_len, size_t owner_len);
QXF_API void tavopn2_(const char *name, const char *dir, const char *owner, const int32_t *mode,
                      int32_t *channel, int32_t *count, int32_t *reclen, int32_t *status,
                      size_t name_len, size_t dir_len, size_t owner_len);
QXF_API void tavoat_(int32_t *channel, const char *cover, const int32_t *type, const char *sub,
                     const int32_t *mode, int32_t *status, size_t cover_len, size_t sub_len);
QXF_API void tavoat2_(int32_t *channel, const char *cover, const int32_t *type, const char *sub,
                      const int32_t *mode, int32_t *status, size_t cover_len, size_t sub_len);
QXF_API void tavcls_(const int32_t *channel);
QXF_API void tavcls2_(const int32_t *channel);
QXF_API int32_t tavinf_(const int32_t *channel, const int32_t *kode);
QXF_API int32_t tvxinf_(const int32_t *channel, const int32_t *kode);
QXF_API int32_t tavinf2_(const int32_t *channel, const int32_t *kode);
QXF_API void tavfti_(const int32_t *channel, char *path, int32_t *dir_record, int32_t *items_unit,
                     int32_t *item_count, int32_t *lengths, int32_t *status, size_t path_len);
QXF_API void tavrec_(const int32_t *channel, int32_t *count);
QXF_API void tavup0_(const int32_t *channel, int32_t *status);
QXF_API int32_t reclft_(const int32_t *channel);
QXF_API void bldswp_(const int32_t *channel);
QXF_API void buildswap_(const int32_t *channel, const int32_t *kind);
QXF_API void tavck0_(void);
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
 * opened; -5 the scratch cannot be created; 0.  On failure no channel stays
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
QXF_API void tavscm_(const int32_t *flag);
QXF_API void tavgcm_(int32_t *flag);
QXF_API void tavasm_(const int32_t *iact);
QXF_API void tavasp_(const int32_t *iact);
QXF_API void tavwoo_(const int32_t *first, const int32_t *second);
QXF_API void tqpsnd_(void);
QXF_API void tqprcv_(void);

/* ---- table definition ------------------------------------------------------------ */
QXF_API void tavdef_(const char *name, const char *dir, const char *owner, const int32_t *templ,
                     int32_t *channel, int32_t *status, size_t name_len, size_t dir_len,
                     size_t owner_len);
QXF_API void tavdef2_(const char *name, const char *dir, const char *owner, const int32_t *templ,
                      int32_t *channel, int32_t *status, size_t name_len, size_t dir_len,
                      size_t owner_len);
QXF_API void tavers_(const char *name, const char *dir, const char *owner, const int32_t *flag,
                     int32_t *status, size_t name_len, size_t dir_len, size_t owner_len);
QXF_API void tavers2_(const char *name, const char *dir, const char *owner, const int32_t *flag,
                      int32_t *status, size_t name_len, size_t dir_len, size_t owner_len);
QXF_API void tavrnf_(const char *old_name, const char *new_name, const char *dir, const char *owner,
                     int32_t *status, size_t old_len, size_t new_len, size_t dir_len,
                     size_t owner_len);
QXF_API void tavdrw_(const int32_t *channel, int32_t *status);
QXF_API void tavgf0_(const int32_t *channel, const int32_t *kind, char *path, int32_t *status,
                     size_t path_len);
QXF_API void tavxtn_(const int32_t *channel, const char *path, int32_t *status, size_t path_len);

/* ---- items ------------------------------------------------------------------------ */
QXF_API void tavadi_(const int32_t *channel, const int32_t *mode, const char *name,
                     const char *alternate, const char *follow, const int32_t *type,
                     const int32_t *width, const int32_t *output_width, const int32_t *decimals,
                     const int16_t *carried1, const int16_t *carried2, const int16_t *carried3,
                     const int16_t *carried4, const int16_t *carried5, const int16_t *carried6,
                     const int32_t *start, int32_t *status, size_t name_len, size_t alternate_len,
                     size_t follow_len);
QXF_API void tavadi2_(const int32_t *channel, const int32_t *mode, const char *name,
                      const char *alternate, const char *follow, const int32_t *type,
                      const int32_t *width, const int32_t *output_width, const int32_t *decimals,
                      const int16_t *carried1, const int16_t *carried2, const int16_t *carried3,
                      const int16_t *carried4, const int16_t *carried5, const int16_t *carried6,
                      const int32_t *start, int32_t *status, size_t name_len, size_t alternate_len,
                      size_t follow_len);
QXF_API void tavdci_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                     size_t name_len);
QXF_API void tavdci2_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                      size_t name_len);
QXF_API void tavex2_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                     size_t name_len);
QXF_API void tavex22_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                      size_t name_len);
QXF_API void tavexi_(const int32_t *channel, const char *name, int32_t *descriptor, int32_t *kind,
                     size_t name_len);
QXF_API void tavrni_(const int32_t *channel, const char *old_name, const char *new_name,
                     int32_t *status, size_t old_len, size_t new_len);
QXF_API void tavdri_(const int32_t *channel, const char *name, int32_t *status, size_t name_len);
QXF_API void tavord_(const int32_t *channel, const int32_t *descriptor, int32_t *ordinal);
QXF_API void tavinm_(const char *name, char *relate, char *item, int32_t *related, int32_t *status,
                     size_t name_len, size_t relate_len, size_t item_len);
QXF_API void tavech_(const char *name, int32_t *channel, int32_t *status, size_t name_len);
QXF_API void tavxk0_(const char *internal, const char *dir, size_t internal_len, size_t dir_len);

/* ---- XML companions ----------------------------------------------------------------- */
QXF_API void tavxml_nam_(const int32_t *channel, char *path, size_t path_len);
QXF_API void tavxml_cpy_(const int32_t *from, const int32_t *to, int32_t *status);
QXF_API void tavxml_del_(const char *internal, const char *dir, size_t internal_len,
                         size_t dir_len);
QXF_API void tavxml_sav_(const int32_t *channel, const char *dir, char *saved, int32_t *status,
                         size_t dir_len, size_t saved_len);
QXF_API void tavxml_rst_(const char *name, const char *dir, const char *owner, const char *saved,
                         size_t name_len, size_t dir_len, size_t owner_len, size_t saved_len);

/* ---- value-argument twins ------------------------------------------------------------ */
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
QXF_API void tavget_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavgt2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavget2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavget3_(const int32_t *flag, const int32_t *channel, const int32_t *record,
                      void *buffer, int32_t *status);
QXF_API void tavgns_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavgns2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavput_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavpt2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavput2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavpns_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavpns2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status);
QXF_API void tavdel_(const int32_t *channel, const int32_t *record, int32_t *status);
QXF_API void tavdel2_(const int32_t *channel, const int32_t *record, int32_t *status);
QXF_API void tavcpy_(const int32_t *from, const int32_t *to, int32_t *status);

/* ---- the TQP scratch ----------------------------------------------------------- */
QXF_API void tavcmt_(const int32_t *channel, int32_t *count);
QXF_API void tavrbk_(const int32_t *channel, int32_t *count);
QXF_API void tavfsh_(const int32_t *channel);

/* ---- search, comparison, empty records ----------------------------------------- */
QXF_API void tavbin_(const int32_t *channel, const double *key, const char *key_text,
                     const int32_t *descriptor, const int32_t *count, int32_t *found,
                     int32_t *record, void *buffer, size_t key_text_len);
QXF_API void tavlin_(const int32_t *channel, const double *key, const char *key_text,
                     const int32_t *descriptor, const int32_t *count, int32_t *found,
                     int32_t *record, void *buffer, size_t key_text_len);
QXF_API void tavcmp_(const char *key_text, const double *key, const char *value_text,
                     const double *value, const int32_t *descriptor, int32_t *result,
                     size_t key_text_len, size_t value_text_len);
QXF_API void tavibf_(const int32_t *channel, void *buffer, const int32_t *record_len,
                     int32_t *status);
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
 * temporary index cannot be had), S then unchanged. */
QXF_API void tavkey_(const int32_t *a, const int32_t *unused, const int32_t *descriptor_a,
                     const int32_t *b, const int32_t *last_b, const int32_t *descriptor_b,
                     const int32_t *mode, int32_t *set, const int32_t *selection_b,
                     int32_t *status);

/* ---- relates per record ---------------------------------------------------------- */
QXF_API void tavrig_(const int32_t *channel, const void *record, const int32_t *record_len,
                     int32_t *status);
QXF_API void tavrip_(const int32_t *channel, const void *record, const int32_t *record_len,
                     int32_t *status);

/* ---- value-argument twins ---------------------------------------------------------- */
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
/* Whether the attribute table exists: the flag of tavexf_ (slot 78). */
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
/* The flag of taveat_. */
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
