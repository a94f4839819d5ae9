/* Relates: the relate environment (the named relates of the process) and
 * the item-level relate layer that opens relate chains on table channels.
 *
 * Routines ending in "_" take every argument by pointer; text arguments are
 * blank-padded fields whose lengths follow all visible arguments as size_t,
 * in order.  Each routine's contract stands beside its declaration; the
 * conventions of all routines (logicals, twins, fatal errors) are stated in
 * qxfeat/export.h. */
#ifndef QXFEAT_RELATE_H
#define QXFEAT_RELATE_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- relate environment ------------------------------------------------------
 * At most 500 relates, in the order defined.  A relate name is compared in
 * its stored form everywhere: upper-cased and cut to 8 characters ("abc"
 * and "ABC" are one relate).  Messages of the definition and the file
 * routines are errors and warnings of the base library (tags "RELPUT",
 * "RELSCT", "RELSYS").
 *
 * relini_() / reliniC(): empties the environment; open chains are untouched.
 * relpt2_(name, table (128), database (32), item (16), column (32), type (16,
 *   upper-cased), access (4, stored as given), ZXDBASE#, ZXLCKID#, WHERE
 *   clause (320), out status): defines the relate, or redefines it in its
 *   place, after testing it with rdbtst_.  Status: -5 a new relate while
 *   500 are defined ("Too many relates, maximum # of relates = %1%");
 *   otherwise the test's answer: 0 stored; a TAVO relate with a WHERE
 *   clause (answer 1) is stored with a blank clause after two warnings,
 *   status 0; any other answer: "Relate %1% Failed Test -" and the reason
 *   (-1 "%1% is not a recognized database." (also any database without a
 *   provider), -2 "%1% not found.", -3 "%1% is not present in %2%", -4 "%1%
 *   is not a legal relate type for %2%", -5, -6, -7), nothing changed.
 * relput_(name, table, database, item, column, type, access, out status):
 *   relpt2_ with ids 0 and a blank WHERE clause.  relputC: the same with C
 *   strings, returning the status.
 * relgt2_(name, out table, database, item, column, type, access, out
 *   ZXDBASE#, out ZXLCKID#, out WHERE clause, out status): the whole
 *   definition of the relate named by the first 8 characters of name,
 *   upper-cased, each text cut or blank-padded to the caller's field;
 *   status 0; -1 not found (no message, outputs untouched).
 * relget_(name, out table, database, item, column, type, access, out
 *   status): relgt2_ without the ids and the WHERE clause.  relgetC(name,
 *   table (129), database (33), item (17), column (33), type (17), access
 *   (5) buffers): the same as C strings.
 * relsct_(flag, name, WHERE clause (320), out status): flag 0 clears,
 *   non-zero sets the relate's WHERE clause after a test (rdbtst_ with the
 *   type "FIRST").  -1 "Relate can not be found.", -2 "Database can not be
 *   TAVO.", -3 "Relate access is RW." (any case), the test's answer with
 *   "WHERE clause failed test with %1%" (clause unchanged), 0.
 * rellst_(name (128, upper-cased in place)): paged listing of that relate,
 *   or of every relate for a blank name: seven lines ("Relate Name:
 *   ..." to "Relate Access:      ...") and a blank line each; stops at a
 *   stop request.
 * relsho_(command, out text, in/out length (capacity / answer length), out
 *   status): "RELATES", "WHERECLAUSES" (names joined by ","), "RELATE name"
 *   (table,database,item,column,type,access), "WHERECLAUSE name".  Status 1
 *   no or an unknown keyword, 2 wrong token count or an unknown relate, 3
 *   more than two tokens, -1 the answer is longer than the capacity (nothing
 *   copied), 0.  Answers are cut at 1024 characters.
 * relsav_(table path, out count, out status) / relsavC(path, int *count):
 *   writes the relate file (doc/relate_file.md), records in environment
 *   order; the new file replaces an old one only once complete.  -2
 *   "Relate environment empty, file not created.", -3 "Blank file name.
 *   File not created.", -1 "Unable to create relate file." or "Error while
 *   writing to Relate file." (the old file kept), 0 with count.
 * relset_(table path, out status) / relsetC(path): defines every relate of
 *   a relate file through relpt2_ (each tested; failures reported and
 *   skipped).  -1 the table does not open (no message), -2 "Not an RDB file
 *   (item(s) not found).", -3 "No good Relates in file.", 0.  Missing ACCESS
 *   gives "RW", missing WHERE blank, ids that are not finite int32 0.
 * relchk_(table (32), tavo directory (128), owner (8), out keep, out create):
 *   -1/0 whether an existing relate file with the seven items RELATION ..
 *   ACCESS has PHASE__ID (keep) and CREATE__ID (create); 0, 0 when it
 *   does not open.
 * relsnd_() / relrcv_(): the relate environment on the hand-over stream
 *   (count, then 141 words a relate), followed by the DBI records
 *   (rdbsnd_ / rdbrcv_).  relrcv_ reads everything before storing: a failed
 *   read or a count outside 0..500 is fatal "Unable to restore Relate
 *   Environment." / "Error while restoring Relate Environment" (tag
 *   "RELRCV") and stores nothing. */
QXF_API void relini_(void);
QXF_API void relput_(const char *name, const char *table, const char *database, const char *item,
                     const char *column, const char *type, const char *access, int32_t *status,
                     size_t name_len, size_t table_len, size_t database_len, size_t item_len,
                     size_t column_len, size_t type_len, size_t access_len);
QXF_API void relpt2_(const char *name, const char *table, const char *database, const char *item,
                     const char *column, const char *type, const char *access,
                     const int32_t *zxdbase, const int32_t *zxlckid, const char *where,
                     int32_t *status, size_t name_len, size_t table_len, size_t database_len,
                     size_t item_len, size_t column_len, size_t type_len, size_t access_len,
                     size_t where_len);
QXF_API void relsct_(const int32_t *flag, const char *name, const char *where, int32_t *status,
                     size_t name_len, size_t where_len);
QXF_API void rellst_(char *name, size_t name_len);
QXF_API void relsho_(const char *command, char *out, int32_t *length, int32_t *status,
                     size_t command_len, size_t out_len);
QXF_API void relsav_(const char *file, int32_t *count, int32_t *status, size_t file_len);
QXF_API void relset_(const char *file, int32_t *status, size_t file_len);
QXF_API void relchk_(const char *table, const char *dir, const char *owner, int32_t *keep,
                     int32_t *create, size_t table_len, size_t dir_len, size_t owner_len);
QXF_API void relsnd_(void);
QXF_API void relrcv_(void);
QXF_API int32_t reliniC(void);
QXF_API int32_t relputC(const char *name, const char *table, const char *database,
                        const char *item, const char *column, const char *type,
                        const char *access);
QXF_API int32_t relsavC(const char *file, int32_t *count);
QXF_API int32_t relsetC(const char *file);
QXF_API int32_t relgetC(const char *name, char *table, char *database, char *item, char *column,
                        char *type, char *access);
QXF_API void relget_(const char *name, char *table, char *database, char *item, char *column,
                     char *type, char *access, int32_t *status, size_t name_len, size_t table_len,
                     size_t database_len, size_t item_len, size_t column_len, size_t type_len,
                     size_t access_len);
QXF_API void relgt2_(const char *name, char *table, char *database, char *item, char *column,
                     char *type, char *access, int32_t *zxdbase, int32_t *zxlckid, char *where,
                     int32_t *status, size_t name_len, size_t table_len, size_t database_len,
                     size_t item_len, size_t column_len, size_t type_len, size_t access_len,
                     size_t where_len);

/* ---- the related-record cache ---------------------------------------------------
 * enable_rqs_(): switches the cache on with three empty slots and a budget
 *   of VEKRQSKBYTES kilobytes x 1000 bytes (1000 kilobytes when unset; the
 *   value read as a decimal integer after leading blanks and a sign; below
 *   1, or no digit: the cache stays off).  Lists still held are released.
 * disable_rqs_(): releases every slot's list and switches the cache off.
 * rqsearch_(table id (a second-path channel), record count, entry length,
 *   out memory list, out entry count, out fresh): 1 when a slot serves the
 *   table (fresh 1 when it was just taken: the caller fills entries 1..count
 *   with the keys of records 1..count, each entry length rounded up to whole
 *   words), 0 when the cache is off, the id is 0, no slot is free or the
 *   budget holds no entry.  A slot whose channel now holds another table is
 *   dropped and taken anew.  A table larger than the budget gets the first
 *   budget / entry length records. */
QXF_API void enable_rqs_(void);
QXF_API void disable_rqs_(void);
QXF_API int32_t rqsearch_(const int32_t *table, const int32_t *count, const int32_t *entry_length,
                          int32_t *list, int32_t *entries, int32_t *fresh);

/* ---- relate chains on table channels ------------------------------------------- */
/* 30 relate slots shared by all table channels, one chain of up to three
 * relates each (the path: names upper-cased, cut to 8, joined by "//").
 *
 * tavrii_(): start-up of the layer: every channel's relate map and
 *   keep-position flag 0, every slot and cursor use count 0, the relate
 *   message flag off.  Nothing is closed.
 * tavrio_(channel, relate path, default access (1 read, 2 read-write), out
 *   DBI cursor of the last level, out status): opens, or re-uses, the chain
 *   on the channel.  Levels whose first names equal another chain's of the
 *   channel share its cursors.  A relate "RW" or "RO" overrides the default
 *   access; a read-write open that fails with -1..-6 is tried read-only.
 *   The default access is not checked: a relate of any other access takes
 *   it as given to rdbopn_, where on "TAVO" a value other than 1 or 2 is
 *   the fatal "Illegal Access Type." (tag "TRVOPN").
 *   Status 0; -2 more than three relates (nothing looked up); -3 a relate is
 *   not defined ('Relate "%1%" not found.'); -4 a key item is missing; -1 a
 *   level does not open (with the open messages while the translator's
 *   messages are on).  A failed open leaves no slot taken and no cursor of
 *   its own open.  Fatal "Too many Relates" (tag "TAVRIO") when all 30
 *   slots are taken, or no DBI cursor is free and no suspended chain can
 *   give one up (tavrir_).
 * tavric_(channel): lets go of every chain of the channel (a cursor closes
 *   when no chain holds it) and clears its relate map.
 * tavrse_(channel, may be negative): releases the channel's equation slots;
 *   for a positive channel also refreshes, then suspends its chains, and
 *   clears the changed-items marks of a read-write channel.
 * tavris_ / tavriw_(channel): suspends / resumes every chain of the channel.
 * tavrir_(out slot, status of the failed open): releases the oldest
 *   suspended chain (-7: any; -8: one with a level outside TAVO); slot 0
 *   when there is none.
 * tavrcc_(channel): brings the record counts of the channel's TAVO cursors
 *   up to date.
 * tavreldel_(relate name): releases the single-relate chain of that relate.
 * tavdcn_(database): releases every chain with a level on the database
 *   (compared upper-cased, in its first 16 characters). */
QXF_API void tavrii_(void);
QXF_API void tavrio_(const int32_t *channel, const char *path, const int32_t *access,
                     int32_t *cursor, int32_t *status, size_t path_len);
QXF_API void tavric_(const int32_t *channel);
QXF_API void tavrse_(const int32_t *channel);
QXF_API void tavris_(const int32_t *channel);
QXF_API void tavriw_(const int32_t *channel);
QXF_API void tavrir_(int32_t *slot, const int32_t *failed_status);
QXF_API void tavrcc_(const int32_t *channel);
QXF_API void tavreldel_(const char *name, size_t name_len);
QXF_API void tavdcn_(const char *database, size_t database_len);

/* ---- positioning related records --------------------------------------------------
 * tavrig_ and tavrip_ are declared with the record routines (qxfeat/tabledb.h):
 * after a record read / write of the channel every chain that is not
 * suspended stands on the related rows of the record (a write also writes
 * back the changed related rows of read-write chains); status 0 or, for each
 * slot s without a related row, 2^(s - 1) subtracted; notice "** No Match
 * for Record# %1% for relate %2% **" while tavmsg_ is on.  With the
 * channel's keep-position flag (tavrih_) a cursor already on the key is not
 * positioned again.
 *
 * The explicit routines (relate path, channel, record buffer, record length,
 * ..., out status) act on the chain of that path open on the channel
 * (status -4 when there is none; 0 and nothing done when the channel has
 * no chains, except tavril_, which gives -4):
 * tavrif_: positions the chain at the first related rows of the record's
 *   key (intermediate levels already positioned stay); the failing get's
 *   status.
 * tavrin_ (channel mapped through slot 84): the next related row of the
 *   same key on the last level; rdbnxt_'s status (-10 no more).
 * tavril_: positions the last level only when the key changed; the failing
 *   decode's or get's status.
 * tavrim_(..., mode, out text, out status): rdbmtd_ for the record's key.
 * tavria_ / tavrid_: rdbadd_ / rdbdel_ on the last level for the key.
 * tavmsg_(flag): the relate message flag (odd: on).
 * tavrih_(channel, flag): the keep-position flag of the channel, stored as
 *   given (any value but 0 keeps positions); a channel outside 1..30 is
 *   ignored. */
QXF_API void tavrif_(const char *path, const int32_t *channel, const void *record,
                     const int32_t *record_len, int32_t *status, size_t path_len);
QXF_API void tavrin_(const char *path, const int32_t *channel, const void *record,
                     const int32_t *record_len, int32_t *status, size_t path_len);
QXF_API void tavril_(const char *path, const int32_t *channel, const void *record,
                     const int32_t *record_len, int32_t *status, size_t path_len);
QXF_API void tavrim_(const char *path, const int32_t *channel, const void *record,
                     const int32_t *record_len, const int32_t *mode, char *result,
                     int32_t *status, size_t path_len, size_t result_len);
QXF_API void tavria_(const char *path, const int32_t *channel, const void *record,
                     const int32_t *record_len, int32_t *status, size_t path_len);
QXF_API void tavrid_(const char *path, const int32_t *channel, const void *record,
                     const int32_t *record_len, int32_t *status, size_t path_len);
QXF_API void tavmsg_(const int32_t *flag);
QXF_API void tavrih_(const int32_t *channel, const int32_t *flag);

/* ---- control verbs, disconnecting, deleting relates ------------------------------
 * rdbsct_(verb, value, relate name, WHERE clause, out status): verbs 1, 4,
 *   5, 6 go to the provider; verb 2 sets (value not 0) or clears a relate's
 *   WHERE clause through relsct_ and gives its status, storing the value
 *   only on success; verb 3 sets the hash status.  Other verbs: non-fatal
 *   "Invalid DBI control verb." (tag "RDBSCT"), -1, nothing stored.  An
 *   accepted verb other than 2 gives 0.  The value is not checked: any
 *   value is stored and read back by rdbrct_ (rdbcma_ has the provider
 *   commit only while verb 1 is 0, rdbdcn_ rolls back only while it is 1;
 *   verb 3's value is the hash status rdbgoi_ reports).
 * rdbdcn_(database): releases the chains with a level on the database, rolls
 *   the connection back at the provider while verb 1 is 1, disconnects it
 *   there and blanks the first connection slot of exactly that name.
 * reldel_(name or "$ALL", out status): deletes the relate (its single-relate
 *   chain released) or all of them.  -2 "No more relates to drop." (an
 *   empty environment), -1 "Relate %1% not found.", 0 ("Dropped all current
 *   relates." for "$ALL"). */
QXF_API void rdbsct_(const int32_t *verb, const int32_t *value, const char *name,
                     const char *where, int32_t *status, size_t name_len, size_t where_len);
QXF_API void rdbdcn_(const char *database, size_t database_len);
QXF_API void reldel_(const char *name, int32_t *status, size_t name_len);

/* ---- relate optimisation and hash join ------------------------------------------
 * Before a selection is evaluated record by record (reselection calls
 * tavopt_ with the channel, 0 or its selection set, and mode 3), the relate
 * chains open on a table channel hand the key values the selection will
 * look up to the DBI cursors of the levels the external-database provider
 * agrees to optimise (rdbopt_ answers 0; TAVO cursors always refuse), which
 * become buffered cursors (rdbbuf_).  Optimising only improves: a failure
 * leaves the relates working unbuffered.
 *
 * tavopt_(channel, selection set or 0 for all records, mode), slot 81,
 *   wrapper of tavopt2_ (or of a provider of the slot).
 * tavopt2_(channel, set, mode): returns at once when the channel has no
 *   relate chains, when the hash status (DBI verb 3, DEFAULT_HASH_STATUS)
 *   is 0, or when no record is selected (the set's bits among the records
 *   of the channel's data file; all records for set 0).  Otherwise asks
 *   rdbopt_ for every level of every chain not suspended, in slot order
 *   (size: selected count x the key width, the key's width for a character
 *   key, 8 for any other; the mode passed on), and joins each chain down to
 *   its deepest accepted level (tavjoin_).  An answer other than 0 and -1
 *   ends the asking: that level and the deeper ones of its chain are not
 *   joined.  No status; a failed join gives one notice (inform_): -1 "Not
 *   enough disk space. Relate is not optimized.", -2 "Cannot open table
 *   channel. Relate is not optimized.", -3 "Error fetching data. Relate is
 *   not optimized.".  The channel must be open; its relates open through
 *   tavrio_ (or related item names).
 * tavjoin_(channel, slot, deepest level (1..3), set or 0, record count,
 *   selected count, mode, out status): for each accepted level of the slot
 *   down to the deepest: a level after an accepted one is handed over
 *   without keys (kind 1, or 3 when the next level is accepted too, with
 *   the key range of the last level hashed); any other level's keys are
 *   collected from the selected records (records 1..selected count for set
 *   0, else the set's bits up to the record count), each record read on the
 *   second access path and followed down the chain, into a hash table of
 *   the base library (1.25 entries a selected record), with the smallest
 *   and largest key, and handed over (kind 2, or 4 when the next level is
 *   accepted too).  With mode 2 every related row of the level above adds
 *   its key.  A record that cannot be read (other than status -1) or whose
 *   chain finds no row is skipped.  Status 0; -1 a read failed; the hash
 *   table's open or insert failure; rdbbuf_'s non-zero answer.  A failure
 *   ends the join: that level and the deeper ones are not joined (from the
 *   next one when the answer is 1).  A slot or level outside its range
 *   does nothing (status 0).
 * tavoptC(channel, set, mode): tavopt_ by value; answers 0. */
QXF_API void tavopt_(const int32_t *channel, const int32_t *set, const int32_t *mode);
QXF_API void tavopt2_(const int32_t *channel, const int32_t *set, const int32_t *mode);
QXF_API void tavjoin_(const int32_t *channel, const int32_t *slot, const int32_t *deepest,
                      const int32_t *set, const int32_t *record_count, const int32_t *selected,
                      const int32_t *mode, int32_t *status);
QXF_API int32_t tavoptC(int32_t channel, int32_t set, int32_t mode);

#ifdef __cplusplus
}
#endif

#endif
