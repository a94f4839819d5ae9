/* Indexes: the index state of the table channels, the item index files (their
 * names, currency, the index cached per table channel, copies, refreshes and
 * rebuilds), the MTREE index file and its channels, the bulk index build,
 * index-driven selection (the simple comparison, the scratch selection and
 * its remembered-key switch) and the MIX sets.  Reselection (tavres_) is
 * declared with the expressions, the indexed record search and the key
 * selection (tavsix_, tavkey_) with the table records. */
#ifndef QXFEAT_INDEX_H
#define QXFEAT_INDEX_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Start-up reset of the index state: for table channels 1..30 the
 * write-pending flag, the cached-index flag, item number and MTREE channel
 * are cleared (and any changed-items bits dropped); the change-marking
 * switch is turned on.  Nothing is closed. */
QXF_API void tavxin_(void);
/* Sets the change-marking switch: flag -1 (true) on, 0 off.  While it is off,
 * item lookups mark nothing and closes re-date nothing. */
QXF_API void tavxtd_(const int32_t *flag);
/* The remembered-key switch of the scratch selection.  IACT: 0 off; 1 a list
 * of keys is made at the next selection and kept; 2 the list is released and
 * the switch is off.  A list that exists is released by 0 and 1 as well, so
 * no switching leaves one behind.  Any other value is fatal: "%1% is not a
 * legal value for IACT." (tag "TAVRNQ"), and nothing changes. */
QXF_API void tavrnq_(const int32_t *iact);

/* ---- item index files ------------------------------------------------------------------ */
/* tavynm_(channel, item number, out path, kind): the index-file path of
 * one item in the name form of the kind (0 the index file, 1 the second
 * name used while a table is rewritten, 2 the third); blank for a channel
 * outside 1..30 or free.  No status. */
QXF_API void tavynm_(const int32_t *channel, const int32_t *item, char *path, const int32_t *kind,
                     size_t path_len);
/* tavxnm_(channel, item number, out path): tavynm_ kind 0. */
QXF_API void tavxnm_(const int32_t *channel, const int32_t *item, char *path, size_t path_len);
/* tavcnm_(channel, item number, out path): tavynm_ kind 1. */
QXF_API void tavcnm_(const int32_t *channel, const int32_t *item, char *path, size_t path_len);
/* tavxxf_(channel, index-file path, out current): 1 when the index file
 * exists and is not older than the file it indexes (the data file; the real
 * data file of an external table; the history file on a history channel).
 * An older index is obsolete: the warning "Index file is obsolete", and it
 * is deleted unless the table carries the storage-manager marker.  0 when
 * the file is missing, obsolete, or the channel's directory record cannot
 * be read (also for a channel outside 1..30 or free). */
QXF_API void tavxxf_(const int32_t *channel, const char *path, int32_t *current, size_t path_len);
/* tavxcl_(channel): closes the item index cached open for the table
 * channel, if there is one; nothing else. */
QXF_API void tavxcl_(const int32_t *channel);
/* tavxdl_(channel, item descriptor, out status): closes the cached index and
 * ends the channel's pending index deletion, then deletes index files: for
 * a descriptor whose start is 0 those of every item of the table, or only
 * of the items marked changed when marks exist; for any other descriptor
 * that of the item with the descriptor's start, width, type and decimals.
 * Failures of the deletions are ignored; status 0. */
QXF_API void tavxdl_(const int32_t *channel, const int32_t *descriptor, int32_t *status);
/* tavxfn_(table channel, item descriptor[4], MTREE channel out): the
 * item's current index, opened read-only and cached on the table channel:
 * the same item again gives the same MTREE channel without reopening,
 * another item's current index replaces it, and the close of the table
 * channel closes it.  A cached index whose file was removed or replaced at
 * its path since (another channel's write, a rebuild) is closed and the
 * item's index decided again as for a first call.  0 when the item has no
 * current index (the cache stays), the descriptor names no item, or the
 * channel is outside 1..30 or free.  A current index that does not open as an MTREE is the fatal
 * "Error in opening index file!" (tag "TAVXFN").  tavxfnC: the same, by
 * value. */
QXF_API void tavxfn_(const int32_t *channel, const int32_t *descriptor, int32_t *mtree);
QXF_API void tavxfnC(int32_t channel, const int32_t *descriptor, int32_t *mtree);
/* tavxcp_(from channel, to channel, out status): copies the current index
 * file of every item of the source table byte for byte to the index name of
 * the same item number on the target channel.  Status 0, or the number of
 * the first item whose copy failed. */
QXF_API void tavxcp_(const int32_t *from, const int32_t *to, int32_t *status);
/* tavxtu_(channel A, channel B, table name (32), directory (255), out
 * status): after table B was made from table A, re-dates B's data file and
 * then, for every item whose index exists for both, deletes B's index
 * ("Delete: %1%") when A's index is older than the comparison file, else
 * re-dates it ("Update: %1%").  The comparison file is the directory
 * followed by the table name from its first "." on; when the name has no
 * "." or that file does not exist, A's own data file, so B's index is kept
 * only when A's index is current.  Status 0. */
QXF_API void tavxtu_(const int32_t *a, const int32_t *b, const char *table, const char *dir,
                     int32_t *status, size_t table_len, size_t dir_len);
/* tavxbd_(channel, table name, coverage path, out status): rebuilds in place
 * the index file of every item that has one (tvxitm_), logging "indexitem
 * <table> <item>" in the coverage's log and giving the notice "Rebuilding
 * indexitem %1% %2% " (%1% the coverage path followed by the table name from
 * its first "." on, or the whole name).  An item record whose name does not
 * look up: "Index item %1%, does not exist." and status -1.  A failed
 * rebuild: "Error building index" (no file is left for that item) and the
 * loop goes on.  Status 0 otherwise. */
QXF_API void tavxbd_(const int32_t *channel, const char *table, const char *cover,
                     int32_t *status, size_t table_len, size_t cover_len);

/* ---- MTREE index files ------------------------------------------------------------------
 * An MTREE is the index file of one item: a B-tree of 2048-byte nodes mapping
 * each value of the item (the key, as a table record stores it) to record
 * numbers; keys may repeat.  The file's layout is in doc/mtree_format.md.
 * Files are worked on through MTREE channels 1..30.  The item descriptor is
 * four int32: start, width, item type code (1 D .. 6 F), decimals; an index
 * is kept for C 1..320, B 2 or 4, F 4 or 8 and D, I, N of width 1..320.  C
 * keys compare by the base library's collating comparison (blank-padded
 * unsigned bytes), all others by number.  A search value is given twice:
 * the 8-byte number (numeric items) and the blank-padded text (C items).
 * Every node read from a file is checked; a node that fails is a failed
 * read ("MTREE read error" under the routine's tag, fatal), so a damaged
 * file gives a status or that fatal, never a hang.  After that fatal end
 * (also after "Too many MTREE levels" and the deletion's corrupted-parent
 * errors) the channel is damaged: every routine but mtcls_ answers it as
 * a free channel (the statuses given below for a channel outside 1..30 or
 * free), reading nothing from the rejected node, until mtcls_ closes it. */

/* Marks all 30 channels free without closing anything (tabular start-up). */
QXF_API void mtinit_(void);

/* mtcre_(descriptor[4], path, channel out, status out): creates the file
 * as one empty leaf root, node 1, open for update.  The file is written
 * under a name reserved beside the path ("MT" + digits) and takes the
 * path's place (replacing a file there) at mtcls_: until then a file at the
 * path stays as it was.  Status 0; -1 a descriptor that cannot be indexed,
 * or the file could not be created; -2 no free channel.  On failure the
 * channel is untouched and no channel is taken. */
QXF_API void mtcre_(const int32_t *descriptor, const char *path, int32_t *channel,
                    int32_t *status, size_t path_len);
/* mtopen_(descriptor[4], path, mode, channel out, status out): opens an
 * existing file, mode 1 read-only, any other mode for update; its last node
 * is the root.  The descriptor must be the item's the file was built for.
 * For update, the first node written to the file (at the close, or earlier
 * when the node cache needs room) copies the file beside it (as mtcre_
 * names it; fatal "MTREE write error" when the copy cannot be made) and the
 * updates go to the copy, which mtcls_ renames over the file: the file at
 * the path is a complete tree at every moment, the old one until the close,
 * the new one after it.  The nodes a channel reads or changes stay in
 * memory until its close, at most 65,536 nodes (128 MiB) for all channels
 * together; beyond that the least recently used give way.
 * Status 0; -1 a descriptor that cannot be indexed, or the file could not
 * be opened; -2 the file is empty, not a whole number of nodes, or its last
 * node is not a sound root (the channel is freed again); -3 no free
 * channel.  On failure the channel is untouched. */
QXF_API void mtopen_(const int32_t *descriptor, const char *path, const int32_t *mode,
                     int32_t *channel, int32_t *status, size_t path_len);
/* mtcls_(channel): a channel open for update writes the nodes it changed
 * and its root (over the last node when the root is the last, else
 * appended) and renames its copy over the file (a channel that changed no
 * node but the root writes the root over the file's last node in place); a
 * read-only or damaged channel writes nothing (a damaged channel's root and
 * nodes may hold a change its fatal error cut short) and its copy is
 * removed.  The channel is free afterwards, also after a fatal write error
 * ("MTREE write error", tag "MTCLS", also when the rename fails), and a
 * copy not renamed is removed: the file is then as before the open.  A
 * channel outside 1..30 or free: nothing. */
QXF_API void mtcls_(const int32_t *channel);
/* mtread_(channel, node, buffer out (2048 bytes), status out): node
 * transfer in native order.  Status 0; -1 no such node; -2 the channel is
 * outside 1..30 or free; -3 the read failed; -4 the bytes are not a sound
 * node (the buffer then holds them partly converted). */
QXF_API void mtread_(const int32_t *channel, const int32_t *node, void *buffer, int32_t *status);
/* mtwrit_(channel, node, buffer (2048 bytes, native), status out): stores
 * the node in the file's order (node count + 1 appends it); the buffer is
 * native again afterwards.  Status 0; -1 the channel is outside 1..30, free
 * or read-only, or the node lies outside 1..node count + 1 (nothing
 * written). */
QXF_API void mtwrit_(const int32_t *channel, const int32_t *node, void *buffer, int32_t *status);
/* mtlock_(channel, first, second, status out): hands the two values to the
 * base library's lock of the file.  A channel outside 1..30 is fatal
 * "Invalid channel number." (tag "MTLOCK"); a free channel status -1;
 * else 0. */
QXF_API void mtlock_(const int32_t *channel, const int32_t *first, const int32_t *second,
                     int32_t *status);

/* mtseek_(channel, number, text, first flag, status out): positions on the
 * first entry whose key is not less than the value; first flag 1: the first
 * of the equal keys, any other flag: one of them.  Status 0 when the leaf
 * reached holds an equal key, -1 otherwise (also for a channel outside 1..30
 * or free).  The status says nothing about other leaves. */
QXF_API void mtseek_(const int32_t *channel, const double *number, const char *text,
                     const int32_t *first, int32_t *status, size_t text_len);
/* mttop_(channel): positions on the first entry of the leftmost leaf; a
 * channel outside 1..30 or free: nothing. */
QXF_API void mttop_(const int32_t *channel);
/* mtnext_(channel, number out, text out, record out, status out): delivers
 * the entry at the position and moves on along the leaves.  B and F 4 keys
 * go to the number (text untouched), C keys to the text blank-padded (number
 * untouched), others to the number.  Status 0 delivered and more follow; -1
 * delivered and it was the last; -2 nothing delivered, record 0 (past the
 * end however often asked, a channel never positioned, outside 1..30 or
 * free). */
QXF_API void mtnext_(const int32_t *channel, double *number, char *text, int32_t *record,
                     int32_t *status, size_t text_len);
/* mtscan_(channel, number, text, first flag, status out): binary search of
 * the node of the channel's level (the root before any seek), setting the
 * position to the equal key (first flag 1: the first one) or to the first
 * greater key (1..n + 1).  Status 0 equal key found, -1 not (also for a
 * channel outside 1..30 or free). */
QXF_API void mtscan_(const int32_t *channel, const double *number, const char *text,
                     const int32_t *first, int32_t *status, size_t text_len);
/* mtcmp_(channel, number, text, result out): the value against the key at
 * the position: -1 value smaller, 0 equal, 1 value larger.  A channel
 * outside 1..30, free or with its position on no entry: result untouched. */
QXF_API void mtcmp_(const int32_t *channel, const double *number, const char *text,
                    int32_t *result, size_t text_len);

/* mtadd2_(channel, number, text, record, fatal flag, status out): adds the
 * entry.  The value is first encoded as the item stores it; among equal keys
 * the entry goes after those of smaller record number.  Status 0 added; -1
 * the channel is outside 1..30, free or read-only (nothing written); -10 a
 * split did not find its node's parent ("Lost while traversing the tree.",
 * tag "MTSPL"; the split so far stays); -11 a ninth level would be needed
 * (non-fatal "Too many MTREE levels", tag "MTADD"; nothing changed); -12 the
 * item cannot store the value (non-fatal "MTREE encode error", tag "MTADD";
 * nothing changed).  With the fatal flag true a split's failure is fatal. */
QXF_API void mtadd2_(const int32_t *channel, const double *number, const char *text,
                     const int32_t *record, const int32_t *fatal, int32_t *status,
                     size_t text_len);
/* mtadd_(channel, number, text, record): mtadd2_ with the fatal flag false,
 * its outcome not reported. */
QXF_API void mtadd_(const int32_t *channel, const double *number, const char *text,
                    const int32_t *record, size_t text_len);
/* mtins_ / mtinsr_(channel, number, text, record): insert the entry at the
 * channel's position into the cached node (below the root) or the root,
 * without splitting.  Nothing changes for a channel not open for update, no
 * cached node (mtins_), a node already over its capacity, a position outside
 * 1..n + 1 or a value the item cannot store. */
QXF_API void mtins_(const int32_t *channel, const double *number, const char *text,
                    const int32_t *record, size_t text_len);
QXF_API void mtinsr_(const int32_t *channel, const double *number, const char *text,
                     const int32_t *record, size_t text_len);
/* mtspl_ / mtsplr_(channel, fatal flag, status out): split the cached node
 * (inserting its separator into the parent, which becomes current one level
 * up) or the root (under a new root).  Status 0; -1 a channel not open for
 * update, no cached node below the root (mtspl_) or a node of fewer than two
 * entries (nothing changed); -10 the parent was not found (mtspl_; fatal
 * with the fatal flag true). */
QXF_API void mtspl_(const int32_t *channel, const int32_t *fatal, int32_t *status);
QXF_API void mtsplr_(const int32_t *channel, const int32_t *fatal, int32_t *status);

/* Value-argument entries (numbers by value, texts NUL-terminated).
 * mtcreC / mtopenC: the channel, or the status when it is not 0.
 * mtseekC(channel, value, text, first flag): 1 the seek found an equal key
 * in its leaf, else 0.  mtnextC(channel, value out, text out (320 bytes:
 * the key text without trailing blanks, at most 319 characters, and the
 * NUL), record out): 1 an entry delivered and more follow, -1 delivered and
 * it was the last, 0 nothing (record 0).  mtaddC: always 1.  mtadd2C: 1
 * added, 0 not (any failing status).  The texts of mtaddC and mtadd2C are
 * cut to 320 characters. */
QXF_API int32_t mtcreC(const int32_t *descriptor, const char *path);
QXF_API int32_t mtopenC(const int32_t *descriptor, const char *path, int32_t mode);
QXF_API void mtclsC(int32_t channel);
QXF_API void mttopC(int32_t channel);
QXF_API int32_t mtseekC(int32_t channel, double value, const char *text, int32_t first);
QXF_API int32_t mtnextC(int32_t channel, double *value, char *text, int32_t *record);
QXF_API int32_t mtaddC(int32_t channel, double value, const char *text, int32_t record);
QXF_API int32_t mtadd2C(int32_t channel, double value, const char *text, int32_t record);

/* mtdel_(channel, number, text, record, status out): removes the entry of
 * this key (encoded as the item stores it) and record number, refilling or
 * merging nodes that fall below the minimum fill and shrinking the root.
 * Status 0 removed; -1 no such entry, a value the item cannot store, or the
 * channel is outside 1..30, free or read-only (nothing changed).  A failure
 * while refilling, merging or carrying keys up is fatal under "MTDEL",
 * "MTUNDF", "MTCATN" or "MTUPDP". */
QXF_API void mtdel_(const int32_t *channel, const double *number, const char *text,
                    const int32_t *record, int32_t *status, size_t text_len);
/* mtrem_ / mtremr_(channel): remove the entry at the position from the
 * cached node below the root (marked changed) or from the root; the position
 * becomes the smaller of itself and the new n.  A channel not open for
 * update, no cached node (mtrem_) or a position outside 1..n: nothing. */
QXF_API void mtrem_(const int32_t *channel);
QXF_API void mtremr_(const int32_t *channel);
/* mtundf_(channel, status out): refills the cached node from its right
 * brother.  Status 0; -1 the two hold fewer than twice the minimum fill
 * together, or the channel is not open for update, has no cached node below
 * the root or that node has no right brother (nothing changed). */
QXF_API void mtundf_(const int32_t *channel, int32_t *status);
/* mtcatn_(channel): merges the cached node's right brother into it and
 * removes the brother from the parent (the parent becomes current, or the
 * node becomes the root).  Nothing for the cases mtundf_ refuses. */
QXF_API void mtcatn_(const int32_t *channel);
/* mtupdp_(channel): carries the cached node's last key up into the
 * separators above it, when the position is on its last entry.  Nothing for
 * a channel not open for update or without a cached node below the root. */
QXF_API void mtupdp_(const int32_t *channel);

/* mtmap_(channel, number, text, operator, bit array, status out): sets bit r
 * of the caller's bit array for every entry (key, r) whose key stands in the
 * relation to the value: operator 1 EQ, 2 NE, 3 GE, 4 LE, 5 GT, 6 LT.  The
 * array is never cleared first; for NE the whole array is inverted at the
 * end.  Status 0; -1 the channel is outside 1..30 or free, or the operator
 * outside 1..6 (the array untouched).  Every record number of the file is
 * taken as it stands: the array grows to the largest number marked, one
 * bit per record below it, so one entry of record 2,147,483,647 costs a
 * 256 MiB array.  The library's own callers that know the table (tavres_,
 * tavkey_, the relate selection) map only the table's records 1..count
 * and take an entry outside them for a damaged index. */
QXF_API void mtmap_(const int32_t *channel, const double *number, const char *text,
                    const int32_t *op, const int32_t *array, int32_t *status, size_t text_len);
/* mtcheck_(channel, status out): walks every entry; each key that sorts
 * before the one before it gives the warning "Ordering anomaly found in node
 * %1% before entry %2%" (in a root leaf "Ordering anomaly found in root node
 * before entry %1%"), with the node that holds the later key and that key's
 * own entry number from 1: a root leaf whose second key sorts before its
 * first says "before entry 2".  The last key of a leaf with a right brother
 * keeps this numbering (its leaf and its entry number), not the brother and
 * entry 0 where the scan's position has moved on to.  Status 0 in order, -1
 * an anomaly (or a channel outside 1..30 or free).  The channel's position
 * is put back. */
QXF_API void mtcheck_(const int32_t *channel, int32_t *status);
/* mtcompress_(path, status out): rewrites the closed file at path with only
 * its live nodes, leaves first in chain order, each level above in chain
 * order, the root last; a root without entries, which every reader takes
 * for the empty index whatever child it names, becomes the empty leaf.
 * The new file is built under a fresh "CX" name beside the path and
 * renamed over the old file only when complete; on any failure the old
 * file stays as it was and the new one is removed.  Status
 * 0 (also when nothing needs to change: the file stays as it is); -1 the
 * file is open on an MTREE channel or cannot be opened as an MTREE; -2 no
 * memory list; -3 no fresh name or the new file cannot be created; -5 the
 * new file could not take the path's name.  A damaged tree (a root that
 * names a brother among them) is the fatal "MTREE read error" (tag
 * "MTCOMPRESS"), the old file intact. */
QXF_API void mtcompress_(const char *path, int32_t *status, size_t path_len);

/* mtdelC: 1 removed, 0 not.  mtremC: mtrem_.  mtmapC, mtcompressC: the
 * status. */
QXF_API int32_t mtdelC(int32_t channel, double value, const char *text, int32_t record);
QXF_API void mtremC(int32_t channel);
QXF_API int32_t mtmapC(int32_t channel, double value, const char *text, int32_t op,
                       int32_t array);
QXF_API int32_t mtcompressC(const char *path);

/* ---- bulk index build ----------------------------------------------------------------
 * The MTREE of one item made in one pass: (record number, key) pairs sorted
 * by the base library's sort, leaves filled completely (so the first
 * insertion into a built leaf splits it), upper levels built from the level
 * below, the root written last.  Equal keys come out in record-number order.
 * A build writes into a file reserved beside the path and renames it over
 * the path only when complete: after a failure (status -1) neither that file
 * nor any file at the path is left.  A build that indexes no record leaves
 * no file at the path (status 0).  One build at a time.
 *
 * A sort record is ceil(w / 4) + 1 int32 words: word 1 the record number,
 * bytes 5 to 4 + w the item's bytes as a record holds them in memory (binary
 * items in native order). */
typedef void (*qxf_sort_reader)(const int32_t *context, int32_t *record, int32_t *status);

/* tvxitm_(index path, table channel, item descriptor[4], status out): builds
 * the index of the item of the open table.  Records deleted in the channel's
 * scratch are passed over.  Status 0 built, or no file when the table has no
 * record to index; -1 (no file) the descriptor cannot be indexed or lies
 * outside a 4096-byte record, the file could not be made, a record read
 * other than a scratch deletion failed, a block transfer failed, a key did
 * not decode (non-fatal "Error decoding TAVO item", once), the tree would
 * need a ninth level (non-fatal "Too many MTREE levels"), or a build is
 * already running.
 * Built at the item's own index path (tavxnm_) on a channel open for update
 * whose earlier writes marked the item changed, the index holds the records
 * as the channel's close commits them: the build clears the item's mark, so
 * the close re-dates this index with the data file and it stays current.
 * The channel's next record write or deletion marks the item again (the
 * close then leaves the index obsolete), and with deletions pending in the
 * scratch the mark stays (the commit renumbers the records). */
QXF_API void tvxitm_(const char *path, const int32_t *channel, const int32_t *descriptor,
                     int32_t *status, size_t path_len);
/* tvxspe_(index path, item descriptor[4], record count, reader, status out):
 * the same build from the caller's reader, which fills a sort record and
 * sets status 0, or -1 when it has no record left.  The count is not relied
 * on: the right brothers follow the records the reader delivered.  Status 0
 * (also after "Error decoding TAVO item"); -1 as tvxitm_ for the file, the
 * transfers and the levels, or a null reader. */
QXF_API void tvxspe_(const char *path, const int32_t *descriptor, const int32_t *count,
                     qxf_sort_reader reader, int32_t *status, size_t path_len);
/* tvxit_(table path, item name): builds the item's index file under its
 * standard name (tavxnm_), reporting by message: "File %1% not found",
 * "Error opening file %1%", "File %1% contains no records" (a notice, no
 * file), "Item %1% not found", "Error building index" (tag "TVXIT"). */
QXF_API void tvxit_(const char *table_path, const char *item, size_t table_path_len,
                    size_t item_len);
/* tvxit2_(table name, tavo directory, owner, item name, status out): the
 * same by status: 0; -1 "File %1% not found"; the open's status with "Error
 * opening file %1%"; -2 "Item %1% not found"; -3 "Error building index".  An
 * empty table gives 0 and no file. */
QXF_API void tvxit2_(const char *table, const char *dir, const char *owner, const char *item,
                     int32_t *status, size_t table_len, size_t dir_len, size_t owner_len,
                     size_t item_len);
/* The sort's callbacks of the running build: rixsrt_ (context, sort record
 * out, status out) the table input; cixsrt_ (a, b) -1 when a sorts first, 1
 * after, 0 only for the same record number (keys by item kind, then record
 * number); wixsrt_ (context, sort record) the output into the leaves.
 * Outside a build the input delivers nothing and the output does nothing.
 * tvxsrt_(record words) and snxsrt_(record words, reader) run the sort of
 * the running build over its sort area. */
QXF_API void rixsrt_(const int32_t *context, int32_t *record, int32_t *status);
QXF_API int32_t cixsrt_(const int32_t *a, const int32_t *b);
QXF_API void wixsrt_(const int32_t *context, int32_t *record);
QXF_API void tvxsrt_(const int32_t *record_words);
QXF_API void snxsrt_(const int32_t *record_words, qxf_sort_reader reader);
/* tvxwrt_ / tvxrd_(plain file channel, position in 16-bit units from 1,
 * block of 2048 bytes, status out): one node by block transfer, in the file's
 * order on disk (converted for the item of the last build, the block native
 * again after a write).  Status: the transfer's (0; -1 a read past the end;
 * -2 a failed write; -3 a bad channel or position); tvxrd_ -4 for a count
 * outside 0..max. */
QXF_API void tvxwrt_(const int32_t *file, const int32_t *position, void *block, int32_t *status);
QXF_API void tvxrd_(const int32_t *file, const int32_t *position, void *block, int32_t *status);
/* Value-argument entries: the status. */
QXF_API int32_t tvxitmC(const char *path, int32_t channel, const int32_t *descriptor);
QXF_API int32_t tvxspeC(const char *path, const int32_t *descriptor, int32_t count,
                        qxf_sort_reader reader);
QXF_API int32_t tvxit2C(const char *table, const char *dir, const char *owner,
                        const char *item);

/* ---- index-driven selection --------------------------------------------------------- */
/* tavxex_(postfix code, item descriptor[4] out, number out, text out,
 * operator out, status out): status 0 when the code is one comparison (EQ,
 * NE, GE, LE, GT, LT) of an item with a numeric or string constant in either
 * order: the item's descriptor, the constant (the number, or the text of the
 * string constant's length, blank-padded) and the operator as it applies to
 * the item (mirrored when the constant stands first).  -1 otherwise (two
 * items, a date constant, any longer code); the outs are then untouched. */
QXF_API void tavxex_(const int32_t *code, int32_t *descriptor, double *number, char *text,
                     int32_t *op, int32_t *status, size_t text_len);
/* setbeg_(channel, item name, selection set, key type out, status out) and
 * setrel_(number, text, and the text's hidden trailing length text_len,
 * which is the "text length" of the scratch selection: the key text is
 * text_len bytes, compared blank-padded, and remembered at that length):
 * the scratch selection.  setbeg_ prepares the
 * selection of records by the values of one item into the set: status 0
 * ready, 1 the remembered keys were replayed, -1 the item has no current
 * index on a table with records (a remembered-key list is then released and
 * the remembered-key switch goes off); an empty table whose item has no
 * index gives 0 and selects nothing.  The key type is the item type code
 * with B reported as I and F as N.  setrel_ sets every record whose key
 * equals the given one (numbers exactly, texts blank-padded), remembering
 * the key while the list is being filled. */
QXF_API void setbeg_(const int32_t *channel, const char *name, const int32_t *set,
                     int32_t *key_type, int32_t *status, size_t name_len);
QXF_API void setrel_(const double *number, const char *text, size_t text_len);

/* ---- MIX sets -------------------------------------------------------------------------
 * Up to 10 sets (1..10) of up to 30 members: working copies of the current
 * item indexes of one table, in member files the base library names
 * (mixxnm_).  Only the current set has open members, at most 6 at once; a
 * seventh takes the slot of the oldest open member.  The tables are set up
 * on the first call of any MIX routine (mixint_).  A set number outside
 * 1..10 or not in use, or a member outside 1..the set's member count,
 * changes nothing: routines with a status give -1, mixres_ reports "MIX file
 * table is corrupted" and gives the set's count as it is, the others do
 * nothing.  Messages are reported through error_ under the routine's tag. */

/* mixcre_(directory, owner, table name, excluded item name, set out, member
 * count out, status out): a set of the table's current indexes (less the
 * excluded item), in the first free set, made current.  Status 0; -1 the
 * table did not open; -2 its items are not available; -3 no free set; -4 a
 * member file did not open; -5 no item has a current index; -6 more than
 * 30 members; -10 a copy failed.  A failed create frees the set it began. */
QXF_API void mixcre_(const char *dir, const char *owner, const char *table, const char *excluded,
                     int32_t *set, int32_t *members, int32_t *status, size_t dir_len,
                     size_t owner_len, size_t table_len, size_t excluded_len);
/* mixadd_(set, record buffer (4096 bytes), record number, status out): adds
 * the record's key of every member, stopping at the first that fails
 * ("Decode error " or "MTREE add error ", tag "MIXADD"; the status is then
 * the decoding's or the insertion's).  Status 0; -1 a bad set. */
QXF_API void mixadd_(const int32_t *set, const void *record, const int32_t *record_number,
                     int32_t *status);
/* mixxex_(set, postfix code, member out, number out, text out, operator out,
 * status out): tavxex_ and the set's first member whose descriptor is the
 * item's.  Status 0; -1 not a simple comparison (or a bad set); -2 no such
 * member. */
QXF_API void mixxex_(const int32_t *set, const int32_t *code, int32_t *member, double *number,
                     char *text, int32_t *op, int32_t *status, size_t text_len);
/* mixres_(set, member, number, text, mode, operator, record count, selection
 * set, selected out): selects through the member (mtmap_) into the caller's
 * set over records 1..record count: mode 1 the set becomes the records
 * found, 2 keeps only those, 3 adds them, 4 removes them.  Selected: the set
 * bits among 1..record count.  "MIX file table is corrupted" (no such
 * member, or it does not open) and "Index is corrupted" (tag "MIXRES")
 * leave the set as it is. */
QXF_API void mixres_(const int32_t *set, const int32_t *member, const double *number,
                     const char *text, const int32_t *mode, const int32_t *op,
                     const int32_t *count, const int32_t *selection, int32_t *selected,
                     size_t text_len);
/* mixmrg_(set, directory, owner, table name): rebuilds in the named table
 * the index of every member's item (tvxitm_); a member whose table does not
 * open is skipped after "Cannot open output TAVO file" (tag "MIXMRG"). */
QXF_API void mixmrg_(const int32_t *set, const char *dir, const char *owner, const char *table,
                     size_t dir_len, size_t owner_len, size_t table_len);
/* mixcls_(set): closes the set's open members, deletes its member files and
 * frees it. */
QXF_API void mixcls_(const int32_t *set);
/* mixset_(set): closes every open member and makes the set (0: none)
 * current. */
QXF_API void mixset_(const int32_t *set);
/* mixxfn_(set, member, MTREE channel out): the member's open channel,
 * opening it (for update) in a slot when needed; every other open member
 * grows one older.  A member that does not open: "MTREE open error" (tag
 * "MIXXFN"), channel 0, the slot stays free. */
QXF_API void mixxfn_(const int32_t *set, const int32_t *member, int32_t *mtree);
/* mixget_(slot out): slot 1..6: the first free one, else the oldest open
 * one (the lowest on equal ages), whose member is closed. */
QXF_API void mixget_(int32_t *slot);
/* mixcwd_(): sets the working path to the base library's name for file code
 * -8 of "*". */
QXF_API void mixcwd_(void);
/* mixint_(): the one-time set-up of the MIX tables; later calls do
 * nothing. */
QXF_API void mixint_(void);

#ifdef __cplusplus
}
#endif

#endif
