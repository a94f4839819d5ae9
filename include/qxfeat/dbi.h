/* The relational database interface: the DBI environment and the DBI
 * cursors through which relates reach TAVO tables and, through a provider
 * registered in the call table, external databases.
 *
 * Routines ending in "_" take every argument by pointer; text arguments are
 * blank-padded fields whose lengths follow all visible arguments as size_t,
 * in order.  Each routine's contract stands beside its declaration; the
 * conventions of all routines (logicals, twins, fatal errors) are stated in
 * qxfeat/export.h. */
#ifndef QXFEAT_DBI_H
#define QXFEAT_DBI_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- DBI environment -------------------------------------------------------------
 * rdbini_(): start of the interface (called by the tabular start-up): every
 *   cursor closed, control verbs 1..6 = 0, 0, 1, 0, 0, 1, hash status 1,
 *   the positioning flag (rdblmf_) 0, the provider's start-up hook, the
 *   TAVO-side cursors freed, the DBI process id and the 5 connection slots
 *   blank.
 * rdbend_(): the provider's shut-down hook; open cursors stay open.
 * rdbcon_(database (32 used), connection text (128 kept), out status):
 *   connects a database from its definition list (rdbgci_, 8 file lines at
 *   most): its status when that fails; "TAVO" (any case) does nothing more
 *   and succeeds; otherwise the provider's connect status (0 without a
 *   provider), the notice "Connection to %1% successful." (the name
 *   upper-cased), every verb above 0 sent to the provider, and the name as
 *   written and the text recorded in the first free slot (none free:
 *   nothing recorded, still 0).
 * rdbgci_(database, connection text, maximum file lines, out definition
 *   list (maximum + 1 lines of the list's field length), out line count,
 *   out status): line 1 the database name, line 2 file line 2, line 3 the
 *   connection text, then file lines 3..n; count n + 1.  "TAVO": count 0,
 *   status 0.  -1 no definition file, or a name that is not a plain file
 *   name (no "/", "\", ":", ".."): non-fatal "Unknown database: %1%";
 *   -3 the file cannot be read, has more than maximum lines or fewer than
 *   2: non-fatal "Error reading database definition file: %1%." (the path).
 * rdbrdf_(database, out lines (maximum fields), maximum, out count, an
 *   int32 not used, out status): reads "<database>.DBS" (any case) from the
 *   definition directory (setting VEKDBSDIR); lines of up to 320
 *   characters, cut or padded to the field; count = the last non-blank line.
 *   Status 0; -1 maximum below 1 or no file (no message; a name that is not
 *   a plain file name also says "Unknown database: %1%"); -2 more lines
 *   than maximum (count maximum + 1); -3 the file does not open.  "TAVO":
 *   status 0, count 0.
 * rdbgcn_(database, out connection text, out status): the text of the
 *   first slot of that name (compared upper-cased), 0; none: blank, -1.
 * rdbgcnC(database, out buffer of at least 129 bytes): the same, the text
 *   trimmed and NUL-terminated; returns the status.
 * rdbrct_(verb, out value, out name, out value text, out status): verbs 1,
 *   3, 4, 5, 6 (DEFAULT_COMMIT_BEHAVIOR "OFF" for the value 1, else
 *   "AUTOMATIC"; DEFAULT_HASH_STATUS, CASE_SENSITIVITY, SHOW_SQL,
 *   ZX_SECURITY "ON" for any value but 0, else "OFF"), status 0; any other verb, 2 included:
 *   non-fatal "Invalid DBI control verb." (tag "RDBRCT"), value 0, blanks,
 *   status -1.
 * rdbsos_(value): the hash status reported by rdbgoi_.
 * rdbcma_(logical flag): commits (true) or rolls back the scratch of every
 *   open TAVO cursor; then the provider's commit of all work while verb 1 is
 *   0, or its roll-back of all work; either ends the provider's read
 *   transactions (the open cursors' next reads see a new snapshot).
 * rdbsav_(database, logical flag): "TAVO": commits or rolls back every open
 *   TAVO cursor; any other database is left alone.
 * rdbsnd_() / rdbrcv_(): the DBI records of the hand-over stream: the
 *   process id (12 characters; the current process id at the first
 *   hand-over), verbs 1..6, then per slot the first 16 characters of the
 *   database name and the 128-character connection text, in the clear.
 *   rdbrcv_ reads all of it before storing any: a short stream is fatal
 *   "Unable to restore DBI Environment." (tag "RDBRCV") and changes nothing;
 *   the hash status follows verb 3 and the provider is told the process id. */
QXF_API void rdbini_(void);
QXF_API void rdbend_(void);
QXF_API void rdbcon_(const char *database, const char *text, int32_t *status, size_t database_len,
                     size_t text_len);
QXF_API void rdbgci_(const char *database, const char *text, const int32_t *maximum, char *list,
                     int32_t *count, int32_t *status, size_t database_len, size_t text_len,
                     size_t list_len);
QXF_API void rdbrdf_(const char *database, char *lines, const int32_t *maximum, int32_t *count,
                     const int32_t *unused, int32_t *status, size_t database_len,
                     size_t lines_len);
QXF_API void rdbgcn_(const char *database, char *text, int32_t *status, size_t database_len,
                     size_t text_len);
QXF_API int32_t rdbgcnC(const char *database, char *text);
QXF_API void rdbrct_(const int32_t *verb, int32_t *value, char *name, char *text, int32_t *status,
                     size_t name_len, size_t text_len);
QXF_API void rdbsos_(const int32_t *value);
QXF_API void rdbcma_(const int32_t *flag);
QXF_API void rdbsav_(const char *database, const int32_t *flag, size_t database_len);
QXF_API void rdbsnd_(void);
QXF_API void rdbrcv_(void);

/* ---- DBI cursors ------------------------------------------------------------------
 * 30 cursors, 1..30.  A cursor on the database "TAVO" (any case) holds a
 * related TAVO table open on the second access path; on any other database
 * the provider registered for the hooks of slots 5-64 serves it, and
 * without a provider every routine that reports a status gives -1.
 *
 * Cursor check, first in every routine that names a cursor: a cursor
 * outside 1..30 is fatal "Bad Channel Number.", a closed cursor fatal
 * "Channel not Open." (rdbwe_ makes only the first check), under the
 * routine's name in upper case ("RDBGET", ...).  rdbdec_ and rdbenc_ take
 * the cursor from the descriptor.  On the TAVO side a broken cursor state
 * is fatal "Bad Channel Number." / "Channel Not Open." under "TRVGET" and
 * its kin.
 *
 * Related item descriptor (five int32, as from rdbexi_): word 0
 * -(cursor x 1,000,000 + k), k = TRV channel x 10,000 + start byte on
 * "TAVO", the column counted from 1 on a provider cursor; words 1..4
 * width, item type code, decimals, output width.
 *
 * Key texts are fields of up to 320 characters; a character key compares
 * without trailing blanks, any other key by its number.
 *
 * rdbopn_(out cursor, database (32), table path, key item, key item type
 *   code in the relating table, relate type "LINEAR", "ORDERED", "TABLE" or
 *   "LINK", access 1 read-only or 2 read-write, WHERE clause (provider
 *   only), out status).  Status: -7 no free cursor; on "TAVO" an access
 *   other than 1 or 2 is fatal "Illegal Access Type." (tag "TRVOPN"), -6 an
 *   unknown relate type, -7 no free TAVO-side channel, -2 the table is not
 *   found, -3 it does not open, -4 the key item is missing (LINK has none),
 *   -5 the key items' type classes differ (date, character, numeric; a
 *   key type code of 3 or more counts as numeric, one below 1 matches no
 *   item's class); the provider's status otherwise (-1 without one); 0.
 *   A LINEAR relate whose key item has a current index searches through it
 *   until the first write.  On failure the cursor stays closed and nothing
 *   stays open.  On a provider cursor the access goes to the provider
 *   unchecked and is stored as the provider leaves it; only an access of 1
 *   makes rdbenc_ refuse to store.  A provider may read an open cursor's
 *   rows inside a read transaction (the SQLite provider does, see
 *   qxdbi/sqlite.h): the cursor then does not see other connections'
 *   commits until it closes or rdbcma_ runs, and in rollback-journal mode
 *   it holds their writes off while it is open.
 * rdbcls_(cursor): closes the cursor (the TAVO table channel's close
 *   commits what the cursor wrote); the provider's read transaction ends
 *   with the last cursor open on its connection.
 * rdbget_(cursor, key number, key text, out status): the first related row
 *   of the key.  0 found; -1 none (LINK: the record numbered by the key cut
 *   to an integer, none for a key that is not finite or outside 1..int32;
 *   TABLE: the nearest record when the key is missing, status 0).  A
 *   failure marks the row invalid.  A key other than the last one clears a
 *   pending change (unless rdblmf_ set the positioning flag).
 * rdbnxt_(cursor, key number, key text, out status): the next related row
 *   of the same key (another key: rdbget_).  0; -10 no more rows (LINEAR:
 *   -1 when the key is gone); a provider's 100 stays 100.
 * rdbjoin_ / rdbjnxt_(cursor, key number, key text, join flag, related
 *   item descriptor, out status): first and next row for the hash join; a
 *   buffered provider cursor or a join flag other than 0 asks the
 *   provider's join (operation 2 first, 4 next).
 * rdbput_(cursor, key number, key text, out status): writes the current
 *   row back.  0 and nothing written when nothing was encoded since the
 *   last write or key change (so always on a cursor that gave the
 *   read-only warning: the -3 set first for it does not last); -1 when the
 *   row is invalid; on "TAVO" -2 read-only (non-fatal "Cannot
 *   perform write. Related file is opened Read Only.") or a failed write,
 *   -1 the key is not found.  The pending change is cleared.
 * rdbadd_(cursor, key number, key text, out status): a new related row with
 *   empty values and the key (LINK: no key item); 0 makes the row valid;
 *   -2 read-only or a failed write.  After an add TABLE, LINK and indexed
 *   relates search linearly.
 * rdbdel_(cursor, key number, key text, out status): deletes the current
 *   related row (or the first row of another key) and moves on to the
 *   next row of the key; 0 also when there is no next row (the row is then
 *   invalid); a second delete without a new positioning deletes nothing;
 *   -1 not found, -2 read-only or failed.
 * rdbdec_(descriptor, out number, out text, out status): the item of the
 *   current row.  -3 with number 0 and a blank text when the row is
 *   invalid; on "TAVO" a cursor never positioned since its open is fatal
 *   "No PUT has been done - Memory not set" (tag "TRVDEC").
 * rdbenc_(descriptor, number, text, out status): puts the value into the
 *   current row (written by rdbput_).  A read-only cursor stores nothing,
 *   leaves the status as it was and warns once per open: "Cannot perform
 *   update. Related file is opened Read Only." (tag "RDBENC"); -3 an
 *   invalid row.
 * rdbexi_(cursor, item or column name, out descriptor, out status): 0
 *   found (the descriptor filled), -1 not found; a provider column of
 *   999,999 or more does not fit a descriptor and is -1 too.
 * rdbmtd_(cursor, key number, key text, mode, out text, out status): mode 1
 *   ".TRUE." / ".FALSE." whether the key has a related row, 2 the number
 *   of items of the related table, 3 the number of related rows of the
 *   key, in decimal; the cursor stays on its row.  -1 another mode.
 * rdbbuf_(cursor, largest and smallest key number, largest and smallest
 *   key text (320 each), hash table, kind, descriptor, out status): asks
 *   the provider to buffer the cursor's rows; a status of 0 or more marks
 *   the cursor buffered.
 * rdbopt_(cursor, size, selected record count, mode, out status): -1 for a
 *   buffered or TAVO cursor, else the provider's answer.
 * rdbgoi_(cursor or 0, out hash status, out buffered flag): the buffered
 *   flag of the cursor (not set for cursor 0) and the hash status.
 * rdbgrv_(cursor, out key number, out key text): the cursor's last key.
 * rdbbbf_(cursor): marks the current row invalid.
 * rdbwe_(cursor, out flag): -1 when the read-only warning was issued.
 * rdblmf_(flag): the positioning flag; while it is not 0 encoding does not
 *   mark a change and a key change does not drop one.
 * rdbtst_(database, table path, key item, relate type, access (4 used),
 *   WHERE clause, out status): -6 an access other than AUTO, RO or RW (any
 *   case); a database other than "TAVO": the provider's answer (-1 without
 *   one); "TAVO": -2 the table does not open, -3 the key item is missing
 *   (not for LINK), -4 an unknown relate type, 1 valid with a WHERE clause
 *   (which a TAVO relate ignores), 0 valid.  With a blank tavo directory
 *   only the relate type is checked. */
QXF_API void rdbopn_(int32_t *cursor, const char *database, const char *table,
                     const char *key_column, const int32_t *key_type, const char *relate_type,
                     const int32_t *access, const char *where, int32_t *status,
                     size_t database_len, size_t table_len, size_t key_column_len,
                     size_t relate_type_len, size_t where_len);
QXF_API void rdbcls_(const int32_t *cursor);
QXF_API void rdbget_(const int32_t *cursor, const double *key, const char *key_text,
                     int32_t *status, size_t key_text_len);
QXF_API void rdbnxt_(const int32_t *cursor, const double *key, const char *key_text,
                     int32_t *status, size_t key_text_len);
QXF_API void rdbjoin_(const int32_t *cursor, const double *key, const char *key_text,
                      const int32_t *join, const int32_t *descriptor, int32_t *status,
                      size_t key_text_len);
QXF_API void rdbjnxt_(const int32_t *cursor, const double *key, const char *key_text,
                      const int32_t *join, const int32_t *descriptor, int32_t *status,
                      size_t key_text_len);
QXF_API void rdbput_(const int32_t *cursor, const double *key, const char *key_text,
                     int32_t *status, size_t key_text_len);
QXF_API void rdbadd_(const int32_t *cursor, const double *key, const char *key_text,
                     int32_t *status, size_t key_text_len);
QXF_API void rdbdel_(const int32_t *cursor, const double *key, const char *key_text,
                     int32_t *status, size_t key_text_len);
QXF_API void rdbdec_(const int32_t *descriptor, double *number, char *text, int32_t *status,
                     size_t text_len);
QXF_API void rdbenc_(const int32_t *descriptor, const double *number, const char *text,
                     int32_t *status, size_t text_len);
QXF_API void rdbexi_(const int32_t *cursor, const char *name, int32_t *descriptor, int32_t *status,
                     size_t name_len);
QXF_API void rdbmtd_(const int32_t *cursor, const double *key, const char *key_text,
                     const int32_t *mode, char *out, int32_t *status, size_t key_text_len,
                     size_t out_len);
QXF_API void rdbbuf_(const int32_t *cursor, const double *high, const double *low,
                     const char *high_text, const char *low_text, const int32_t *hash,
                     const int32_t *kind, const int32_t *descriptor, int32_t *status,
                     size_t high_text_len, size_t low_text_len);
QXF_API void rdbopt_(const int32_t *cursor, const int32_t *size, const int32_t *selected,
                     const int32_t *mode, int32_t *status);
QXF_API void rdbgoi_(const int32_t *cursor, int32_t *hash_status, int32_t *buffered);
QXF_API void rdbgrv_(const int32_t *cursor, double *key, char *key_text, size_t key_text_len);
QXF_API void rdbbbf_(const int32_t *cursor);
QXF_API void rdbwe_(const int32_t *cursor, int32_t *flag);
QXF_API void rdblmf_(const int32_t *flag);
/* rdbnat_(database (32), table (128), key column (32), key class (1 date, 2
 *   character, 3 integer, 4 number), relate type (not used), selection text
 *   (1024), out status): runs the selection in the database through the
 *   provider and hands each key it answers to setrel_ (the caller began the
 *   scratch selection with setbeg_).  Status 0 after the last row; the
 *   provider's failure; -1 without a provider (nothing selected). */
QXF_API void rdbnat_(const char *database, const char *table, const char *column,
                     const int32_t *key_class, const char *type, const char *text,
                     int32_t *status, size_t database_len, size_t table_len, size_t column_len,
                     size_t type_len, size_t text_len);
QXF_API void rdbtst_(const char *database, const char *table, const char *key_item,
                     const char *relate_type, const char *access, const char *where,
                     int32_t *status, size_t database_len, size_t table_len,
                     size_t key_item_len, size_t relate_type_len, size_t access_len,
                     size_t where_len);

/* ---- dBASE transfers ------------------------------------------------------------
 * They use the one dBASE reader and the one dBASE writer of the process and
 * hold their files only within the call.  Dialogues read lines from the
 * base library's input with the prompt "> ": words separated by blanks or
 * commas, "#" keeps a value, "END" alone ends the dialogue at once (status
 * 0), a blank line or the end of input asks "Are you done entering the
 * definitions" and then "Do you wish to use these definitions" (no: "***
 * No definitions entered ***", status -1).  Errors are non-fatal messages.
 *
 * rdbdti_(dBASE file, table path, prompt flag, out status): a new TAVO
 *   table with one item per field (the reader's mapping of the field type,
 *   each definition checked with chkitm_) and one record per live record.
 *   Prompt flag 1 runs rdbpm4_ first.  Status: 0 copied (notices "dBASE
 *   table %1% copied to TAVO table %2%" and "Items: %1%, Records: %2%", and
 *   "Number of records transfered is incomplete according to the header of
 *   %1%" when fewer live records came than the header says); the
 *   dialogue's status when it declined; -4 the file does not open, its
 *   header is unreadable or declares fewer than 1 or more than 255 fields,
 *   a field definition is unreadable or of an unknown type (no table made),
 *   the table cannot be defined, an item is not valid, or a value or record
 *   cannot be written: the table made is erased again ("TAVO table %1% not
 *   created").
 *   The table is defined and filled under a work name ("$$TEMP" and four
 *   digits, tavtmp_) and takes its name only when it holds every record
 *   read, so a transfer that fails or dies part-way leaves no table of
 *   that name (after a kill a work table may be left behind).
 *   The notice "Number of records transfered is incomplete ..." means a
 *   short import: the file ended (or held a record too long to read)
 *   before the records its header declares, as a file cut short does; the
 *   status is still 0 and the table holds the records that were there.  A
 *   host that must not take a short import compares the new table's record
 *   count (tavinf_ KODE 6) with the record count of the file's header
 *   (dbsrhd_; deleted records count there but are not copied).
 * rdbpm4_(field names (32 used), item names in/out (16), item definitions
 *   in/out (five int32 each), field count, out status): "<field_name>
 *   {item_name} {item_width} {output_width} {item_type} {decimal_places}".
 *   A new item name is kept at once; the definition is kept only when the
 *   whole line is valid (chkitm_).  Status 0 or -1.
 * rdbitd_(table path, dBASE file, prompt flag, out status): a new dBASE
 *   file with one field per item (the first 255) and one record per table
 *   record.  The file name takes ".dbf" when it has no extension; any other
 *   extension than ".dbf" (any case) is -1 before anything is opened.
 *   Prompt flag 1 runs rdbpm3_ first (when the table has items).  Status: 0
 *   copied ("TAVO table %1% copied to dBASE database %2%", "Fields: %1%,
 *   Records: %2%"); tavopn_'s status when the table does not open; the
 *   dialogue's status when it declined (no file made); -1 when the file
 *   cannot be created or a field cannot be defined (duplicate names in
 *   their first 10 characters, unsupported types, ...): the file is given
 *   up and a file of that name keeps what it had; the writer's non-zero
 *   status after "Error encoding data" or "Unable to insert record into
 *   dBASE file", the file then finished with the records written so far
 *   (unless a write of it failed); -1 when the finished file cannot be
 *   written or take its name ("Unable to write dBASE file %1%").
 *   The file is written beside its name under a work name, its header
 *   declaring the table's record count, and takes the name (its ".cpg"
 *   just before it) only after dbsird_ has corrected the count and ended
 *   it: a transfer killed part-way leaves the old file or none.
 * rdbpm3_(out item names, out field names, out field types, out field
 *   widths, out decimal places, out count, maximum, item list, item count,
 *   out status): "<item_name> {field_name} {field_width} {field_type}
 *   {decimal_places}", one definition per item, a later line replacing the
 *   whole definition; types D, C, N, L, F, M; widths and decimals -1 and
 *   types blank when not given; at most maximum definitions.  The item must
 *   be in the item list when the list is not empty.  Status 0 or -1. */
QXF_API void rdbdti_(const char *dbf, const char *table, const int32_t *prompt, int32_t *status,
                     size_t dbf_len, size_t table_len);
/* rdbdti_'s items without the dialogue: one per field, named after the
 * field (upper-cased) and typed by the table of field letters to item types
 * beside dbsrim_ (qxfeat/exchange.h): N 8 0 an 8-byte float, N 5 0 a
 * 4-byte integer, F 12 4 a 4-byte float, L a 2-byte integer (1 true, 0
 * false), D a date. */
QXF_API void rdbpm4_(const char *field_names, char *item_names, int32_t *definitions,
                     const int32_t *count, int32_t *status, size_t field_names_len,
                     size_t item_names_len);
QXF_API void rdbitd_(const char *table, const char *dbf, const int32_t *prompt, int32_t *status,
                     size_t table_len, size_t dbf_len);
QXF_API void rdbpm3_(char *item_names, char *field_names, char *field_types,
                     int32_t *field_widths, int32_t *decimals, int32_t *count,
                     const int32_t *maximum, const char *item_list, const int32_t *item_count,
                     int32_t *status, size_t item_names_len, size_t field_names_len,
                     size_t field_types_len, size_t item_list_len);

/* ---- SHOW and database listings --------------------------------------------------
 * Every listing serves three kinds of database, told by the database name's
 * first 32 characters upper-cased: "TAVO" (the table argument is a table
 * path), "DBASE" (the table argument is a dBASE file name; the tables are
 * the ".dbf" files of the current directory) and any other name, served by
 * the provider of the listing hooks (slots 32-44, 63, 64); without one
 * those listings give nothing.  Paged listings stop at once on a stop
 * request of the paged output.
 *
 * rdball_(database, table, maximum, out names (maximum fields of
 *   names_len), out count): the column names of the table in order, one
 *   per field, never more than maximum (count 0 for a maximum below 1).
 *   No status: a table that does not open gives count 0 ("TAVO": the
 *   non-fatal "Unable to open %1%." with the table name; "DBASE": the
 *   reader's "Error opening database file %1%.").  Fields past the count
 *   are left as they were. */
QXF_API void rdball_(const char *database, const char *table, const int32_t *maximum, char *names,
                     int32_t *count, size_t database_len, size_t table_len, size_t names_len);
/* dbshow_(command, out answer, in/out room, out status): SHOW.  The
 *   command is split into at most 3 words (blanks, commas); the first is a
 *   keyword (case ignored, 12 characters compared): RELATES, RELATE,
 *   CONNECTS, CONNECT, DATABASES, DATABASE, TABLES, COLUMNS, CURSORS,
 *   CURSOR, COMMITS, USAGE, HELP, WHERECLAUSES, WHERECLAUSE, HASH, SHOWSQL,
 *   ZXSECURITY.  The relate keywords go to relsho_, the others but
 *   COLUMNS, USAGE and HELP to rdbsho_ (qxfeat/relate.h, below).  COLUMNS
 *   alone is 2; "COLUMNS ^rel" (one word more at most, else 3) lists the
 *   columns of relate rel's table in its database (an unknown relate: 2);
 *   any other COLUMNS goes to rdbsho_.  USAGE and HELP {template} (a third
 *   word: 3) write the usage line of every keyword the template matches
 *   (wildcards "*" and "?", case-sensitive; "*" without one) on the paged
 *   output and answer a blank text.  Status: 4 more than 3 words; 1 no
 *   word or no keyword; 2, 3 as above; the status of relsho_ or rdbsho_
 *   when not 0; -1 the answer (at most 4096 characters) is longer than the
 *   room (the smaller of room and the text's length): answer and room
 *   untouched; 0: the answer copied (blank-padded within the room), room =
 *   its length without trailing blanks.
 * rdbsho_(command, out answer, in/out room, out status): the database
 *   questions; keywords compared whole: CONNECTS, CONNECT <name>,
 *   DATABASES, DATABASE <database>, TABLES <database> {pattern}, COLUMNS
 *   <database> <table>, CURSORS, CURSOR <cursor>, COMMITS, HASH,
 *   CASESENSITIVITY, SHOWSQL, ZXSECURITY.  Lists are joined by "," without
 *   blanks.  Status: 4 more than 3 words; 1 no word or no keyword; a wrong
 *   word count: 2 too few, 3 (CONNECT, DATABASE, CURSOR, COLUMNS with 2)
 *   or 4 (TABLES, COLUMNS) too many, 2 a word after DATABASES, CURSORS or
 *   a verb keyword; 2 a provider listing of CONNECTS/CONNECT or a
 *   definition file that failed (rdbrdf_); 3 TABLES failed (rdbstb_'s
 *   status) or COLUMNS found none; -1 a list of more than 400 entries, a
 *   joined list of more than 4096 characters or an answer longer than the
 *   room (answer and room untouched); 0.  DATABASE shows the definition
 *   lines (rdbrdf_, 400 of 128 characters) with the value of every
 *   "key=value" word (blanks, commas, semicolons separate) whose key is
 *   PASSWORD, PWD or PASS (any case) shown as "********"; the connection
 *   text given to rdbcon_ is never shown.  COMMITS, HASH, CASESENSITIVITY,
 *   SHOWSQL, ZXSECURITY answer the shown value of verb 1, 3, 4, 5, 6
 *   (rdbrct_).
 * rdbitm_(database, table): the paged definition of a table: "TAVO" the
 *   item listing (lstitm_; a table that does not open: non-fatal "%1% Not
 *   Found." for a missing one, else "Unable to Access %1%", the path);
 *   "DBASE" the field listing of the file (the reader's messages); other
 *   databases a blank line, "NAME ... LENGTH  TYPE ... NULL" with its dash
 *   line and the provider's lines.
 * rdbstb_(database, pattern, out list, out count, out status): the tables
 *   of a database joined by ",", never past the list's field.  "TAVO": the
 *   pattern is a table path whose table name may hold wildcards
 *   ("dir!owner!R*"); the directory scan's names (status -1 when the
 *   directory file does not open; no match: count 0, blank list, status
 *   0); a list too short for every name ends before the first that does
 *   not fit.  "DBASE": the ".dbf" files of the current directory whose
 *   names match (",..." when cut and 5 characters are left); status -1
 *   when the directory cannot be read.  Others: the provider's list
 *   (without one: blank, count 0, status 0).
 * rdbdir_(pattern (32 used; blank: "*"), out names (maximum fields),
 *   maximum, out count, two int32 not used): the database definitions
 *   whose names match the pattern (wildcards, case ignored): the ".DBS"
 *   files (extension in any case) of the definition directory (VEKDBSDIR,
 *   else the current directory), then those of the pattern's own
 *   directory, a name found in both (first 8 characters) once; names
 *   upper-cased, without extension.  Count = every name found, which may
 *   exceed maximum; only the first maximum are stored (all fields up to
 *   maximum blanked first).  A missing or unreadable directory gives no
 *   names.
 * rdbdex_(database, statement, in/out status): runs the statement as given
 *   in the provider's database; when the provider's status is neither 0
 *   nor -1 its rows are listed on the paged output (rdblst_).  "TAVO": the
 *   notice "DBMSEXECUTE not supported for TAVO" (tag "RDBDEX") and nothing
 *   else.  Without a provider nothing runs and the status is unchanged.
 * rdblst_(statement handle, column count, out status): the paged listing
 *   of an executed statement's rows: when the columns (each as wide as the
 *   larger of its name and its display width, plus one blank) fit 80
 *   characters, a header line, a dash line and one line per row; otherwise
 *   every value on a line of its own and a blank line after each row.
 *   Status: -1 a handle below 0 or a column count below 1 (nothing else
 *   done); 0 after the last row or a stop request; the provider's
 *   negative status.  The provider's statement is always ended.
 *
 * The listing hooks a provider serves (slot numbers in qxfeat/slots.h),
 * values in this order, lengths of texts last; handles and counts are
 * int32, "len" a text length passed as a hook value's bits
 * (dbi/listing_hooks.hpp), a size_t where the slot's row says so:
 *   idbal1_(out handle, database, table, out count, out status, len, len),
 *   idbal2_(handle, k from 1, out name, len), idbal3_(handle);
 *   idbiti_(out handle, database, table, out line count, out status, len,
 *   len), idbitm_(handle, k from 0, out line (128), size_t),
 *   idbite_(handle);
 *   idbstb_(database, pattern, out list, out count, out status, len, len,
 *   len);
 *   idbscn_(connection name ("*" of 1 or 128), out answer (4096), out
 *   count, out status, size_t, size_t);
 *   idbsh1_(out answer (4096), out count, size_t); idbsh2_(cursor word
 *   (128, no length), out answer (4096), out count, size_t);
 *   idbexo_(out handle, database, statement, out column count, out status,
 *   len, len): status 0 ran without rows, -1 failed, other rows follow;
 *   idbexm_(handle, column from 0, out name (128), out name length, three
 *   int32 not used, out display width, out status, size_t);
 *   idbexg_(handle, out status: 0 a row, 100 no more, negative failure);
 *   idbexp_(handle, column from 0, tabular flag (1 or 0), out value
 *   (2048), size_t); idbexe_(handle). */
QXF_API void dbshow_(const char *command, char *answer, int32_t *room, int32_t *status,
                     size_t command_len, size_t answer_len);
QXF_API void rdbsho_(const char *command, char *answer, int32_t *room, int32_t *status,
                     size_t command_len, size_t answer_len);
QXF_API void rdbitm_(const char *database, const char *table, size_t database_len,
                     size_t table_len);
QXF_API void rdbstb_(const char *database, const char *pattern, char *list, int32_t *count,
                     int32_t *status, size_t database_len, size_t pattern_len, size_t list_len);
QXF_API void rdbdir_(const char *pattern, char *names, const int32_t *maximum, int32_t *count,
                     const int32_t *unused1, const int32_t *unused2, size_t pattern_len,
                     size_t names_len);
QXF_API void rdbdex_(const char *database, const char *statement, int32_t *status,
                     size_t database_len, size_t statement_len);
QXF_API void rdblst_(const int32_t *handle, const int32_t *columns, int32_t *status);

/* ---- transfers between TAVO and a DBMS -------------------------------------------
 * A database named "TAVO" (any case) is the tabular database: the
 * transfers are then table copies (cpytav_).  Any other database is served
 * by the provider registered for the transfer hooks (below); without one
 * nothing is created at a DBMS and the transfers fail.  Each call opens
 * and closes its own TAVO channels and provider handle.  The dialogues
 * read lines like the dBASE transfers' (prompt "> ", lines of 1024
 * characters, "#" keeps a value, "END" alone ends at once with status 0, a
 * blank line or the end of input asks "Are you done entering the
 * definitions" and "Do you wish to use these definitions"; no: "*** No
 * definitions entered ***", status -1).  Errors are non-fatal messages.
 *
 * rdbitr_(database (32 used), TAVO table path, DBMS table name, mode (1:
 *   run rdbpm1_ first when the table has items), table options text (to
 *   the provider as it stands), out status): a new DBMS table with one
 *   column per item (the first 255; more give the warning "Only converting
 *   the first 255 fields.") and one row per record.  "TAVO": cpytav_ to the
 *   table named by the DBMS table name, its status ("** %1% Already Exists
 *   **", -2, for an existing target).  Status, in the order of the checks:
 *   tavopn_'s status ("Unable to open TAVO file %1%"); the dialogue's -1;
 *   -1 "Unable to get definition for item %1% in TAVO table %2%." or "Item
 *   %1% in TAVO table %2% is an unsupported item type." (nothing created);
 *   the provider's status, -1 without a provider, after "Unable to create
 *   table %1%.", "Unable to open DBMS table %1%", "Unable to insert row
 *   into table" or "Unable to insert value into table" (a created table is
 *   handed to the provider's idbird_); 0 with the notices "TAVO table %1%
 *   copied to DBMS table %2%" and "Columns: %1%, Rows: %2%".  Without a
 *   mapping a column takes a blank name, type and options (the provider's
 *   defaults).
 * rdbpm1_(out item names (16), out column names (32), out column types
 *   (32), out column options (320), out count, maximum (at most 255 used),
 *   the table's item names (16), item count, out status): "<item_name>
 *   {column_name} {column_type} {column_options}".  A comma separates no
 *   words (a ";" typed comes back as ","); the item must be in the list
 *   when the list is not empty (notice "Item %1% not found"); column name
 *   as typed ("#": the item name), type upper-cased ("#" or none: blank),
 *   options the rest of the line from the fourth word as typed ("#" or
 *   none: blank).  A later line for an item replaces its definition; a new
 *   one past the maximum gives "Too many column definitions entered" and
 *   the closing questions.  Nothing is written past the maximum.  Status 0
 *   or -1.
 * rdbcre_(database, table (TAVO table path or DBMS table name), item count,
 *   item names, alternate names, item descriptors (five int32 each), out
 *   status): an empty table with these items.  "TAVO": -1 "Unable to
 *   create TAVO file %1%" when it cannot be defined (an existing table is
 *   not touched), -1 "Unable to add item to TAVO file %1%" for the first
 *   item not added (a name twice, a record over 4096 bytes): the new table
 *   is erased.  A DBMS: the columns with decimals -1 passed as 0; -1
 *   "Unable to create DBMS table %1%" when the provider does not create it
 *   (also without a provider).  0 made.
 * rdbrti_(database, DBMS table name or statement, TAVO table path, mode (1:
 *   run rdbpm2_ first), out status): a new TAVO table with one item per
 *   result column (the first 255: "Too many columns in result set.
 *   Converting only the first %1% columns") and one record per row.  The
 *   source: "TAVO": cpytav_ from it to the table path, its status.  One
 *   word: SELECT (any case) asks for the statement (rdbpm5_; its -1 is
 *   -1), a quoted text is the statement without its quotes, a plain
 *   identifier (letters, digits, "_", "$", "#", one "." between owner and
 *   table) gives "select * from " and the name; any other word is -4 with
 *   "DBMS failed to execute statement: %1%." and the provider is not
 *   called.  Several words: the statement as it stands (without its quotes
 *   when it starts with one).  Item names are the first 16 characters of
 *   the column names, upper-cased.  Status -4 after "DBMS failed to execute
 *   statement: %1%.", "Zero accessible columns in result set." (also
 *   without a provider), "TAVO file %1% already exists" (nothing fetched,
 *   the table untouched) or "Unable to create TAVO file %1%"; the dialogue's
 *   status; -4 after "Unable to add item %1% to TAVO file %2%", "DBMS fetch
 *   failed", "TAVO encode failed on table %1% for column %2% in row# %3%"
 *   or "TAVO put on table %1% failed on row# %2%", the new table erased
 *   ("TAVO table %1% not created"); 0 with the notices "DBMS table copied
 *   to TAVO table %1%" and "Items: %1%, Records: %2%".
 * rdbpm2_(column names (32), item names in/out (16), item descriptors
 *   in/out (five int32: column number, width, type code, decimals, output
 *   width), out mapping options (128, blanked first), column count, out
 *   status): "<column_name> {item_name} {item_width} {output_width}
 *   {item_type} {decimal_places} {options}"; the column name compared
 *   ignoring case ("Column %1% not found").  A new item name is kept at
 *   once; width, output width, type and decimals only when all of them are
 *   valid ("Integer value expected", "Invalid type - Expected D,C,I,N,B, or
 *   F"); types D, C, I and B set decimals -1 and ignore the sixth word.  A
 *   seventh word starting BLOBLOC makes the options the rest of the line,
 *   any other seventh word with an eighth "BLOBL " and the eighth.  Status
 *   0 or -1.
 * rdbpm5_(out statement (4096 used), out status): "Enter DBMS specific
 *   command.  (Enter "END" or a blank line when finished.)"; the lines are
 *   joined by one blank; a line reading END ends with 0; a blank line or
 *   the end of input asks "Are you done entering the statement" and "Do you
 *   wish to use this statement" (no: -1, "*** No statement entered ***").
 *   A line that would not fit: -1, "** A statement cannot be longer than
 *   4096 characters. **", nothing written past the statement.
 * rdbcpy_(database, table (TAVO table path or DBMS table name), target TAVO
 *   table path or blank, maximum, out names (the caller's width), out
 *   count, out status): the first maximum item names (TAVO) or column names
 *   (DBMS, through "select * from " and the name, which must be an
 *   identifier as for rdbrti_) and, with a target, the same items added to
 *   it.  The target is defined when it does not exist ("Unable to open TAVO
 *   file %1%", -1); an existing target must open read-write and hold no
 *   records ("** Unable to open %1% **", -1).  Status -1 after "** Unable
 *   to open %1% **" (the table), "DBMS select on table %1% failed" or
 *   "Unable to add item to TAVO file %1%" (only for a target this call
 *   defined, which is then erased: "TAVO table %1% not created"); 0.
 *
 * The provider's transfer hooks (slots in qxfeat/slots.h), as these
 * routines call them; texts are fields whose lengths follow as size_t:
 *   idbir1_(DBMS table, out status): begins a column list.
 *   idbir2_(item name, type code, width, decimals, column name, column
 *     type, column options): one column (blank name, type, options: the
 *     provider's choice from the item).
 *   idbir3_(table options text): ends the column list.
 *   idbirc_(database, DBMS table, out status): creates the table.
 *   idbiri_(database, DBMS table, out insert handle, out status).
 *   idbire_(handle, position from 1, item descriptor, number, text (320)):
 *     one value of the row being built.
 *   idbirp_(handle, out status): inserts the row.
 *   idbirf_(handle, out status): finishes inserting, handle ended.
 *   idbird_(database, DBMS table, handle, out status): the transfer failed
 *     after the table was created.
 *   idbrii_(database, statement (4096 or 256), out column count, out result
 *     handle, out status): runs a statement; negative status: failed.
 *   idbrim_(handle, column from 0, out column name (32), out five-word
 *     descriptor (width, type code, decimals, output width in words 2-5)).
 *   idbsmi_(handle, column from 0, the item's descriptor, mapping options
 *     (128), out status).
 *   idbrix_(handle, out status): the next row; 100 no more rows.
 *   idbrid_(handle, column from 0, the TAVO item's descriptor, out number,
 *     out text (320)): a value of the current row.
 *   idbrie_(handle): ends the result. */
QXF_API void rdbitr_(const char *database, const char *table, const char *dbms_table,
                     const int32_t *mode, const char *options, int32_t *status,
                     size_t database_len, size_t table_len, size_t dbms_table_len,
                     size_t options_len);
QXF_API void rdbpm1_(char *item_names, char *column_names, char *column_types,
                     char *column_options, int32_t *count, const int32_t *maximum,
                     const char *table_items, const int32_t *item_count, int32_t *status,
                     size_t item_names_len, size_t column_names_len, size_t column_types_len,
                     size_t column_options_len, size_t table_items_len);
QXF_API void rdbcre_(const char *database, const char *table, const int32_t *count,
                     const char *names, const char *alternates, const int32_t *descriptors,
                     int32_t *status, size_t database_len, size_t table_len, size_t names_len,
                     size_t alternates_len);
QXF_API void rdbrti_(const char *database, const char *source, const char *table,
                     const int32_t *mode, int32_t *status, size_t database_len,
                     size_t source_len, size_t table_len);
QXF_API void rdbpm2_(const char *column_names, char *item_names, int32_t *descriptors,
                     char *options, const int32_t *count, int32_t *status,
                     size_t column_names_len, size_t item_names_len, size_t options_len);
QXF_API void rdbpm5_(char *statement, int32_t *status, size_t statement_len);
QXF_API void rdbcpy_(const char *database, const char *table, const char *target,
                     const int32_t *maximum, char *names, int32_t *count, int32_t *status,
                     size_t database_len, size_t table_len, size_t target_len, size_t names_len);

#ifdef __cplusplus
}
#endif

#endif
