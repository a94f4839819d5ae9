/* The SQLite provider of the relational interface (libqxdbi_sqlite).
 *
 * A database that is neither "TAVO" nor "DBASE" is reached through the
 * call-table hooks of slots 5 to 64; this module serves them from SQLite
 * database files.  A database is described by its definition file
 * "<name>.DBS": line 2 "SQLITE", line 3 the database file (the connection
 * text given to rdbcon_, when not blank, takes its place), line 4 "CREATE"
 * when a missing database file may be created.  Without "CREATE" the file
 * must exist; it is opened read-write.
 *
 * Reads: a relate cursor reads inside a read transaction of its
 * connection, begun by its first read (after the open, a commit or a
 * write) and lasting while any cursor on that connection is open: the
 * lookups see one snapshot, so an open cursor does not see other
 * connections' commits, and in rollback-journal mode its shared lock keeps
 * other connections from committing (they wait or get "database is
 * locked") until the last cursor on the connection closes.  A write on the
 * connection ends the read transaction before it opens its write
 * transaction; rdbcma_ (commit or roll back all work), the roll-backs and
 * the disconnect end it too, and the next read begins a new one.  A host
 * that keeps relates open while other programs write the database commits
 * (rdbcma_) or closes them now and then, or uses WAL mode, in which
 * writers are not held off.
 *
 * Within one read transaction a cursor whose lookups become many beside
 * its table's rows (after 64 lookups, at least one for every 8 rows) reads
 * the rows its lookups can find in one pass and answers from memory, with
 * the rows, the order and the statuses that a statement per key gives; the
 * tables so read hold at most 64 MiB together.  It keeps reading key by
 * key where SQL would compare a key otherwise than by its bytes (a
 * collation other than BINARY, a character key of numeric affinity, a
 * number key holding texts, blobs or whole numbers beyond 2^53) and where
 * the relate's WHERE clause could read otherwise on its own (a parenthesis
 * it closes and did not open, a comment, a parameter, a function that may
 * answer anew each time such as random() or the clock).  A write, a
 * statement run through the interface and the end of the read transaction
 * end it.  The relate optimisation's buffer (idbbuf_) is read under the
 * same rules, within the same 64 MiB, and serves only the read transaction
 * it was read in.
 *
 * Each connection keeps a page cache of at most 64 MiB (PRAGMA cache_size).
 *
 * Statuses of the hooks: 0 done, 100 no (more) rows, negative failures; a
 * SQLite error is -1 with a non-fatal message holding SQLite's text.
 * Connection texts and definition lines are never shown in a message.
 * One caller at a time, as for qxfeat. */
#ifndef QXDBI_SQLITE_H
#define QXDBI_SQLITE_H

#include <stdint.h>

#if defined(__GNUC__)
#define QXDBI_SQLITE_API __attribute__((visibility("default")))
#else
#define QXDBI_SQLITE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* qxdbi_sqlite_register: puts the provider's routines into the FEAT call
 * table (FEAT_Call), so that the relational interface reaches SQLite for
 * every DBMS database.  Call it after featinitC; calling it again does no
 * harm.  The hooks it does not serve keep their "no provider" behaviour.
 * The last featendC closes every SQLite connection.  Result: 1 when every
 * routine was registered, 0 when the call registry refused one. */
QXDBI_SQLITE_API int32_t qxdbi_sqlite_register(void);

#ifdef __cplusplus
}
#endif

#endif
