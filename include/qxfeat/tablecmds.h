/* Table commands and listings: item templates and item checks, item
 * listings, directory listings with the directory scan, the item
 * description file, the item commands with the merge engine and the index
 * keeping, CALCULATE and MOVEITEM, lookup tables, and the value-argument
 * entries of these and of a few coverage table routines.
 *
 * By-reference conventions as in export.h: texts are blank-padded fields
 * whose lengths follow all visible arguments, in order; arrays of names are
 * consecutive fields of the one hidden length.  Channels are table channels
 * (1..30) opened with tavopn_ or tavdef_.  Item names are 16 characters,
 * table names 32, paths 255.  Type letters: "DCINBF" are the item type
 * codes 1..6; listings show code n as the n-th letter of "DCINBFLPVOT".
 *
 * Items-file records are checked before they are used: a record whose start
 * byte or width is below 1, whose last byte lies past byte 4096 or whose
 * type is not 1..6 is a damaged items file.  The template routines then
 * give the non-fatal "Failed to add item." with their add-failure status;
 * the listings end there as at a failed read. */
#ifndef QXFEAT_TABLECMDS_H
#define QXFEAT_TABLECMDS_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- item checks and templates ------------------------------------------------ */

/* chkitm_(name, width, output width, type letter, decimals, out status):
 * checks one item definition before a table is made from foreign data.
 * The checks, in order, stop at the first failure (non-fatal messages, tag
 * "CHKITM"):
 *   -1 width < 1 "Bad Item Width, less than 1"
 *   -2 output width < 1 "Bad Output Width, less than 1"
 *   -3 the name holds "=", or begins with a digit or one of - * / + ( ) ;
 *      "%1% is not a legal item name." (a blank name passes)
 *   by letter (exact, upper case; anything else -4 "Item Type %1% is not
 *   supported."):
 *   D: -5 width not 8, -6 output width outside 5..11;
 *   C: -7 width over 320; I: -8 width over 16;
 *   N: -9 width over 16, -10 decimals not below the width ("... less than
 *      the Item Width."), -10 decimals not below the output width ("...
 *      less than the Output Width.");
 *   B: -11 width not 2 or 4; F: -12 width not 4 or 8.
 * Status 0 when every check passes. */
QXF_API void chkitm_(const char *name, const int32_t *width, const int32_t *output_width,
                     const char *type, const int32_t *decimals, int32_t *status, size_t name_len,
                     size_t type_len);

/* itcode_(type letter): the item type code 1..6 of "D", "C", "I", "N", "B",
 * "F" (exact, upper case, trailing blanks ignored); 0 for any other text. */
QXF_API int32_t itcode_(const char *type, size_t type_len);

/* retitm_(channel, name, out descriptor (5: start, width, type, decimals,
 * output width), out name (16), out alternate name (16), out type letter
 * (1), out ordinal, out position): finds an item of the channel's items
 * file, regular or redefined, by its name or else its alternate name
 * (exact, trailing blanks ignored, no case folding); the first match wins.
 * Position is the items-file record number; 0 when no record matches, the
 * other outputs then unchanged.  A channel that is not open finds nothing. */
QXF_API void retitm_(const int32_t *channel, const char *name, int32_t *descriptor, char *out_name,
                     char *out_alternate, char *out_type, int32_t *ordinal, int32_t *position,
                     size_t name_len, size_t out_name_len, size_t out_alternate_len,
                     size_t out_type_len);

/* ifout_(input channel, output channel, names (count fields), count, out
 * pull pieces (3 int32 per name: first and last byte in the input record,
 * first byte in the output record), out status): appends the named items of
 * the input, in the given order, to the output channel (new-item
 * attributes, the given name, the found alternate name).  Status (tag
 * "IFOUT", non-fatal): 0; -1 "%1% not found." for a name that is no item;
 * -2 "%1% is duplicated" when the output refuses the item; -2 "Failed to
 * add item." for a damaged items record.  The items added before a failure
 * stay; the caller discards the output. */
QXF_API void ifout_(const int32_t *in_channel, const int32_t *out_channel, const char *names,
                    const int32_t *count, int32_t *pieces, int32_t *status, size_t names_len);

/* dcpyit_(input channel, output channel, names (count fields), count, out
 * status): appends every item of the input except the named ones (names
 * folded to upper case; one item dropped per name) to the output, all
 * attributes copied.  Redefined items follow: one over a dropped item's
 * bytes is dropped ("Dropping redefined item %1% which overlaps a dropped
 * item."), the others move down by the width dropped before them.
 * Status (tag "DCPYIT"): 0; -3 "Attempted dropping all items in file."
 * (non-fatal) when no regular item is left; -1 "Failed to add item."
 * (non-fatal) when an item cannot be added or an items record is damaged;
 * -1 after the warning "Item %1% does not exist" for each name that matched
 * nothing.  A channel that is not open is fatal "Bad Channel Number". */
QXF_API void dcpyit_(const int32_t *in_channel, const int32_t *out_channel, const char *names,
                     const int32_t *count, int32_t *status, size_t names_len);

/* btmplt_(input channel, join channel, output channel, relate item, start
 * item, merge type (1, 2 or 3), out status): the layout of a join: the
 * join table's items that the input lacks are added to the output after
 * the start item (blank: after the input's last item), all attributes
 * copied; items the input has are noted (the duplicate note, naming the
 * item, that the join file's version is dropped); redefined join items follow at their mapped
 * bytes (their failures ignored).  Status (tag "BTMPLT", non-fatal), in
 * the order of the checks: -1 "Start item %1% not present in input file";
 * -2 "Relate item %1% not present in input file"; merge types 1 and 2
 * only: -3 "Relate item %1% not present in join file", -4 "** Type
 * mismatch on relate items **" (character on one side only); -7 "Exceeded
 * 4096 byte maximum record length." or "Failed to add item." (also for a
 * damaged items record); -5 "** No non-duplicate items in join file **"
 * when nothing was added; else 0.  A channel that is not open is fatal
 * "Bad Channel Number". */
QXF_API void btmplt_(const int32_t *in_channel, const int32_t *join_channel,
                     const int32_t *out_channel, const char *relate_item, const char *start_item,
                     const int32_t *merge_type, int32_t *status, size_t relate_len,
                     size_t start_len);

/* cpitms_(from channel, to channel, first item number, out count, out
 * status): appends items first..last of the from table to the to table
 * (looked-up definitions, new-item attributes, blank alternate names).
 * Count = item count - first + 1 (also when not positive).  Nothing is
 * added, status 0, when the from table has two items or fewer or first
 * exceeds its item count.  Status (tag "CPITMS", non-fatal): -2 "Unable to
 * add item to TAVO file %1%" when the to table already holds records
 * (nothing added; adding items would misalign them); -1 "%1% not found.";
 * -2 "%1% is duplicated" when the to table refuses an item; -2 "Failed to
 * add item." for a damaged items record.  Fatal (tag "ITMALL"): "Bad
 * Channel Number" for a from channel that is not open, "Bad items file"
 * for an unreadable items record. */
QXF_API void cpitms_(const int32_t *from_channel, const int32_t *to_channel, const int32_t *first,
                     int32_t *count, int32_t *status);

/* ---- item listings -------------------------------------------------------------- */

/* lstitm_(channel): the item listing of the table on paged output: a blank
 * line, the header, one 80-character line per item (start, name, width,
 * output width, type letter, decimals or " -", alternate name, "Indexed"
 * for an item with a current index file), the line "     **  REDEFINED
 * ITEMS  **" before the redefined items when there are any, and a blank
 * line.  It ends at the first unreadable or damaged items record and on a
 * stop request.  A channel that is not open is fatal "Bad Channel Number"
 * (tag "LSTITM"). */
QXF_API void lstitm_(const int32_t *channel);

/* itmall2_(channel, maximum, out names (maximum fields), out count): the
 * regular item names of the table in items-file order, at most maximum;
 * count = the smaller of maximum and the item count (0 when maximum < 1).
 * Channel -1 gives the pseudo-item names.  Fatal (tag "ITMALL"): "Bad
 * Channel Number" for a channel that is not open, "Bad items file" for an
 * unreadable items record. */
QXF_API void itmall2_(const int32_t *channel, const int32_t *maximum, char *names, int32_t *count,
                      size_t names_len);
/* itmall_: itmall2_ on the channel mapped through tavchn2_ (slot 84). */
QXF_API void itmall_(const int32_t *channel, const int32_t *maximum, char *names, int32_t *count,
                     size_t names_len);

/* itemwchs2_(index i from 1, flag, first names, second names, out name,
 * then the element lengths of both arrays and the out length): entry i of
 * the first array when bit 0 of the flag is set, else of the second, cut
 * or blank-filled to the out field.  An index below 1 gives a blank name.
 * The arrays' counts are not known here: the caller asks only for entries
 * it holds.  The default of slot 85 (itemwchs_). */
QXF_API void itemwchs2_(const int32_t *index, const int32_t *flag, const char *first,
                        const char *second, char *out, size_t first_len, size_t second_len,
                        size_t out_len);
QXF_API void itemwchs_(const int32_t *index, const int32_t *flag, const char *first,
                       const char *second, char *out, size_t first_len, size_t second_len,
                       size_t out_len);

/* ---- record listings -------------------------------------------------------------
 * The listed items: count 1 and a name "$ALL" (any case) the pseudo-items;
 * count 1 and "^rel" names relate rel (8 characters): every column of the
 * relate's table (rdball_ in the relate's database), named "REL//ITEM"
 * (tavhdr_ finds a TAVO table written "!owner!table" in the tavo
 * directory of the listed table); an unknown relate is said ("Relate %1%
 * not found."); count 0 every item of the table;
 * else the caller's names (related items "REL//ITEM" among them).  More
 * than 500 items is refused (non-fatal "Too many items to list (at most
 * 500).", nothing listed).  A name that is no item: non-fatal "%1% not
 * found."; an unknown relate: "Relate %1% not found.".
 * Layout: total width = sum of (max(name length, output width) + 1).
 * Below 72 narrow: one line per record, the record number right-justified
 * in 1-6, columns from 9 (a header line "Record" and the names justified,
 * left for C items, right for others, when the page is at its top).  72 or
 * more wide: a line of nine blanks and the record number, then per item
 * the first 26 characters of its name, " = " and the value.  Values that
 * cannot be decoded show asterisks (at most 80).  Lines are cut at 320
 * characters (tavdsp_, tavwrt_) or 370 (tavlst2_), never overrun.
 *
 * tavhdr_(channel, names, count, in/out status): sets the listing state
 * for tavdsp_/tavwrt_.  A non-zero status on entry asks tavwrt_ for a
 * header.  Out: 0; -1 an item not found or more than 500 items; the status
 * of relget_ for an unknown relate, of tavfmt2_ for an item without a
 * format.
 * tavdsp_(channel, record, names, unused, out quit): one record on paged
 * output (the numbers fixed up: " ." gets its zero, integers and numbers
 * without decimals lose their point and what follows).  An unreadable
 * record lists nothing.  quit has bit 0 set when the output was stopped.
 * tavwrt_(channel, record, names, unused, in/out create, in/out unit,
 * in/out file name (255)): as tavdsp_ into a scratch text file of 320-
 * character lines, created (create flag set: a fresh scratch name into the
 * file name, its unit into unit, the flag cleared) on the first call;
 * "Unable to create scratch file (TAVWRT)." when that fails; a unit of 0
 * only notes "Invalid output file handler.".
 * p23scratch_(file name, unit, out status): pages the scratch file (lines
 * of up to 512 characters, until its end, a read error or a stop), closes
 * and deletes it and returns the status of the deletion.
 * tavlst2_(channel, names, count, first, last, selection set (0: none),
 * walker, out quit): lists records first (below 1: 1) to last (0: 999999;
 * "$ALL": record 1 only) as the walker gives them, never one beyond last;
 * numbers as written by their formats, without the fix-ups.  A read status
 * of -1 ends the listing, another skips the record; a stop or a user break
 * ends it (quit bit 0 set on a stop).
 * tavlst_: tavlst2_ with nxtrec_ as the walker.
 * nxtrec_(first, last, in/out current, selection set): below first:
 * first, else current + 1; beyond last: 0 (the end); with a selection set
 * (first word not 0) then the next set bit from current on (which may lie
 * beyond last). */
typedef void (*qxf_record_walker)(const int32_t *first, const int32_t *last, int32_t *current,
                                  const int32_t *selection);
QXF_API void tavhdr_(const int32_t *channel, const char *names, const int32_t *count,
                     int32_t *status, size_t names_len);
QXF_API void tavdsp_(const int32_t *channel, const int32_t *record, const char *names,
                     const int32_t *unused, int32_t *quit, size_t names_len);
QXF_API void tavwrt_(const int32_t *channel, const int32_t *record, const char *names,
                     const int32_t *unused, int32_t *create, int32_t *unit, char *file,
                     size_t names_len, size_t file_len);
QXF_API void p23scratch_(const char *file, const int32_t *unit, int32_t *status, size_t file_len);
QXF_API void tavlst2_(const int32_t *channel, const char *names, const int32_t *count,
                      const int32_t *first, const int32_t *last, const int32_t *selection,
                      qxf_record_walker walker, int32_t *quit, size_t names_len);
QXF_API void tavlst_(const int32_t *channel, const char *names, const int32_t *count,
                     const int32_t *first, const int32_t *last, const int32_t *selection,
                     int32_t *quit, size_t names_len);
QXF_API void nxtrec_(const int32_t *first, const int32_t *last, int32_t *current,
                     const int32_t *selection);

/* ---- directory listings and the directory scan ----------------------------------- */

/* Patterns are compared upper-cased in 32 characters: one holding "*" is a
 * wildcard pattern ("*" any run, "?" one character), any other must equal
 * the table name.  Free entries are never listed; dirlst_ and the scan
 * list only ordinary data tables (table type word 0).  A directory record
 * that cannot be read ends the listing with what was gathered. */

/* dirlst_(pattern, tavo directory, owner prefix, maximum, out names
 * (maximum fields), out external flags (maximum int32: -1 external, 0
 * not), out count, out status): the matching tables, at most maximum
 * (below 1: none).  A blank pattern matches nothing.  Status 0; -1 the
 * owner's directory file cannot be opened (count 0). */
QXF_API void dirlst_(const char *pattern, const char *tavo_dir, const char *owner,
                     const int32_t *maximum, char *names, int32_t *flags, int32_t *count,
                     int32_t *status, size_t pattern_len, size_t tavo_dir_len, size_t owner_len,
                     size_t names_len);

/* dirmat_(pattern, tavo directory, owner prefix, out status): writes the
 * directory listing of every entry in use that matches (blank: all) to the
 * paged output the caller has started: the header, 78 "-", then per table
 * its type code ("DF", "PG", "RP", "SP", "IF", blanks, "AF" for the
 * storage manager), name, internal name with its kind ("DAT", "SRC"),
 * record count, record length and "XX" for an external table.  A type word
 * outside 0..8 shows two blanks and "DAT".  A stop request ends it.
 * Status 0; -1 the directory file cannot be opened. */
QXF_API void dirmat_(const char *pattern, const char *tavo_dir, const char *owner,
                     int32_t *status, size_t pattern_len, size_t tavo_dir_len, size_t owner_len);

/* The directory scan: one list per process of at most 1000 names.
 * tavscn_o_(tavo directory, owner prefix, pattern, out count, out status)
 * replaces the scan with the matching tables (a blank pattern or "*": all;
 * further matches past 1000 are not kept); status 0, or -1 when the
 * directory file cannot be opened (the scan is then empty).
 * tavscn_n_(out name (32), out external flag, out status): the next name
 * with status 0; after the last, or with no scan, a blank name, flag 0 and
 * status -1.  tavscn_c_(out status): empties the scan; status 0. */
QXF_API void tavscn_o_(const char *tavo_dir, const char *owner, const char *pattern,
                       int32_t *count, int32_t *status, size_t tavo_dir_len, size_t owner_len,
                       size_t pattern_len);
QXF_API void tavscn_n_(char *name, int32_t *flag, int32_t *status, size_t name_len);
QXF_API void tavscn_c_(int32_t *status);

/* ---- the item description file ---------------------------------------------------- */

/* exrcti_(channel, file name, item name, class, out status): writes the
 * definitions of items to a new text file, two lines per item: the name,
 * then width (4), output width (4), type letter (1), decimals (4),
 * alternate name (16) and position (4), 33 characters.  The name may be a
 * regular item (with the redefined items inside its bytes), a redefined
 * item (with every item inside its bytes, then a check that it begins and
 * ends on regular item boundaries: three notices and status -1 when not),
 * a related item, a pseudo-item, an expression ("EQUATION"), or "#ALL"
 * with class 1, 2, 4 or 7 for the items after a feature attribute table's
 * standard items (another class describes nothing).  An existing file is
 * replaced only once the new one is written.  Status: 0; -1 the name is
 * neither an item nor an expression of the channel (the file is left
 * empty), or the redefined item does not line up; the create status (-1)
 * when the file cannot be made, an existing file then kept.  An unreadable
 * or damaged items record ends the description, status 0. */
QXF_API void exrcti_(const int32_t *channel, const char *file, const char *item,
                     const int32_t *feature_class, int32_t *status, size_t file_len,
                     size_t item_len);

/* ---- the merge engine -------------------------------------------------------------- */

/* tavmrg_(merge type, input channel, join channel (0: none), output
 * channel, relate item (16), join record count): writes one output record
 * per input record, as record r for input record r, until an input read
 * fails.  Each record starts from the output's empty values; each regular
 * output item then takes its bytes from the input item of its name, else
 * from the matching join record's item of its name, else (no match) its
 * empty value.  The relate item is decoded from each input record (it keeps
 * its last value, from 0, when the input lacks it) and, with a join record
 * count above 0, the join table is searched by merge type: 1 binary search
 * (the join table ordered on the relate item), 2 linear search or, when
 * the join table's item has a current index, the index; 3 the value is a
 * record number: NaN, infinities and magnitudes above 2,140,000,000 count
 * as 0, else trunc(value + 0.1), found when 1..join count (2.95 finds 3,
 * 0.92 finds 1, -3 nothing).  Another type with a join count above 0 is the
 * fatal "Illegal merge type" (tag "TAVMRG").  An output of more than 1024
 * regular items is refused ("Failed to add item.", nothing written).  A
 * failed record write ends the merge with the non-fatal "Error writing
 * record %1% of the output table (TAVMRG).".  No status. */
QXF_API void tavmrg_(const int32_t *merge_type, const int32_t *in_channel,
                     const int32_t *join_channel, const int32_t *out_channel,
                     const char *relate_item, const int32_t *join_count, size_t relate_len);
/* gdecar_(input channel, join channel, output channel, out kinds (1 +
 * 1024: kinds[0] the piece count, kinds[i] piece i's kind: 1 from the
 * input, 2 from the join table, 0 neither), out source descriptors (4 per
 * piece: start, width, type, decimals in its source), out output
 * descriptors (4 per piece: output start, source width, type, decimals)):
 * the merge's piece list, one piece per regular output item in items-file
 * order.  An output of more than 1024 regular items gives piece count -1
 * and nothing else; a closed output channel gives 0. */
QXF_API void gdecar_(const int32_t *in_channel, const int32_t *join_channel,
                     const int32_t *out_channel, int32_t *kinds, int32_t *sources,
                     int32_t *outputs);

/* ---- the item commands ------------------------------------------------------------- */

/* Tables are given as name (32), tavo directory (255) and owner prefix (8).
 * Each command opens the input read-only, builds the output itself when no
 * table of the output name exists, else a work table "$$TEMP" + 4 digits
 * that replaces the output once it holds every record (input and output
 * may be the same table), carries the item indexes across (copied under
 * the new names and current; redefined items and join-table indexed items
 * rebuilt) and closes every channel it opened.  A replaced external output
 * stays external on the same real data file.
 * Failures: every message is non-fatal; the input and every table that
 * existed before are left as they were, the work tables (or the output the
 * command created) erased; a failed merge or replacement is -5 ("Error
 * writing record %1% of the output table (TAVMRG)." or "Unable to create
 * output file %1% - %2%."). */

/* opnadd_(output table, directory, owner, work table name (32), template
 * channel, out channel, out replaced flag (-1 the output existed, the work
 * table was defined; 0 the output itself), out status): defines the new
 * output from the template's items; opnout_ the same with an empty layout.
 * Status tavdef_'s: 0; on failure "Unable to create output file %1% -
 * %2%." with "Insufficient Access" (-1) or "Can't open TAVO Directory". */
QXF_API void opnadd_(const char *table, const char *dir, const char *owner, const char *work,
                     const int32_t *template_channel, int32_t *channel, int32_t *replaced,
                     int32_t *status, size_t table_len, size_t dir_len, size_t owner_len,
                     size_t work_len);
QXF_API void opnout_(const char *table, const char *dir, const char *owner, const char *work,
                     int32_t *channel, int32_t *replaced, int32_t *status, size_t table_len,
                     size_t dir_len, size_t owner_len, size_t work_len);
/* cpyout_(channel, output table, directory, owner, replaced flag, work
 * table name): makes the table on the channel the output and closes the
 * channel.  Flag 0: the channel's table is the output.  Flag -1: the work
 * table on the channel takes the output's place (the old output is erased
 * only once the new one holds every record).  A failure leaves the old
 * output as it was, erases the work table (flag 0: the new output) and
 * gives "Unable to create output file %1% - %2%.". */
QXF_API void cpyout_(const int32_t *channel, const char *table, const char *dir, const char *owner,
                     const int32_t *replaced, const char *work, size_t table_len, size_t dir_len,
                     size_t owner_len, size_t work_len);

/* addit2_(input table, dir, owner, output table, dir, owner, item name
 * (16), width, output width, type letter (1), decimals, alternate name
 * (16), start item (16), out status): ADDITEM: the output is the input
 * with the new item after the start item (blank: last; "$RECNO": first),
 * blank or zero in every record.  Statuses (tag "ADDIT2"), in order:
 *   -1 "** Error in opening input file **";
 *   -3 "Start item %1% not found." (not a regular item of the input);
 *   -4 "** <in_tavo_file> Record length %1% exceed max record length of
 *      %2% bytes **" (input over 4096), "** <out_tavo_file> ..." (input +
 *      width over 4096);
 *   -5 the output not created, or (output exists) the input not writable:
 *      "Unable to create output file %1% - %2%." with "Insufficient
 *      Access";
 *   -2 "** Error in creating new items template **" (a letter not of
 *      "DCINBF" or the item not added), "Failed to add item." (more than
 *      1024 regular items);
 *   0 "Item already exists." when the item exists: unchanged when input
 *      and output are the same table, else the output is a copy;
 *   -5 a failed merge or replacement; 0 done.
 * The XML companion goes with the records.  Only the type letter is
 * checked: the name, width, output width and decimals go to tavadi_ as
 * given and are stored unchecked (check them with chkitm_ first).
 * addit_: the same with a blank alternate name. */
QXF_API void addit2_(const char *in_table, const char *in_dir, const char *in_owner,
                     const char *out_table, const char *out_dir, const char *out_owner,
                     const char *item, const int32_t *width, const int32_t *output_width,
                     const char *type, const int32_t *decimals, const char *alternate,
                     const char *start, int32_t *status, size_t in_table_len, size_t in_dir_len,
                     size_t in_owner_len, size_t out_table_len, size_t out_dir_len,
                     size_t out_owner_len, size_t item_len, size_t type_len, size_t alternate_len,
                     size_t start_len);
QXF_API void addit_(const char *in_table, const char *in_dir, const char *in_owner,
                    const char *out_table, const char *out_dir, const char *out_owner,
                    const char *item, const int32_t *width, const int32_t *output_width,
                    const char *type, const int32_t *decimals, const char *start,
                    int32_t *status, size_t in_table_len, size_t in_dir_len, size_t in_owner_len,
                    size_t out_table_len, size_t out_dir_len, size_t out_owner_len,
                    size_t item_len, size_t type_len, size_t start_len);
/* dropit_(input table, dir, owner, output table, dir, owner, item names
 * (count fields), count, out status): DROPITEM: the output holds every
 * item of the input but the named ones (dcpyit_).  Statuses (tag
 * "DROPIT"): -1 "Error opening %1%"; -4 the output not created; -5 input
 * not writable (output exists); -2 dcpyit_'s failure (a name missing, all
 * items dropped) or more than 1024 items; -5 a failed merge or
 * replacement; 0.  The XML companion goes with the records. */
QXF_API void dropit_(const char *in_table, const char *in_dir, const char *in_owner,
                     const char *out_table, const char *out_dir, const char *out_owner,
                     const char *names, const int32_t *count, int32_t *status,
                     size_t in_table_len, size_t in_dir_len, size_t in_owner_len,
                     size_t out_table_len, size_t out_dir_len, size_t out_owner_len,
                     size_t names_len);
/* joinit_(merge type, input table, dir, owner, join table, dir, owner,
 * output table, dir, owner, relate item (16), start item (16), out
 * status): JOINITEM: the input's items with the join table's other items
 * after the start item, filled from the join record found per input
 * record (tavmrg_'s merge types).  Statuses (tag "JOINIT"): -1 "Error
 * opening %1%" (input); -2 "Error opening %1%" (join table); -4 the output
 * not created; -5 input not writable (output exists; merge types other
 * than 3 only); -3 btmplt_'s failure other than -5, or more than 1024
 * items; -5 a failed merge or replacement; 0 (also after "** No
 * non-duplicate items in join file **").  No XML companion is carried. */
QXF_API void joinit_(const int32_t *merge_type, const char *in_table, const char *in_dir,
                     const char *in_owner, const char *join_table, const char *join_dir,
                     const char *join_owner, const char *out_table, const char *out_dir,
                     const char *out_owner, const char *relate_item, const char *start_item,
                     int32_t *status, size_t in_table_len, size_t in_dir_len, size_t in_owner_len,
                     size_t join_table_len, size_t join_dir_len, size_t join_owner_len,
                     size_t out_table_len, size_t out_dir_len, size_t out_owner_len,
                     size_t relate_len, size_t start_len);
/* pullit_(input table, dir, owner, output table, dir, owner, count, item
 * names (count fields), out status): PULLITEMS: the output holds the named
 * items in the order given, from byte 1.  Statuses (tag "PULLIT"): -1
 * "Error opening %1%"; -3 the output not created; -5 input not writable
 * (output exists); ifout_'s -1 "%1% not found." and -2 "%1% is
 * duplicated"; -2 more than 1024 items; -5 a failed merge or replacement;
 * 0.  The XML companion goes with the records. */
QXF_API void pullit_(const char *in_table, const char *in_dir, const char *in_owner,
                     const char *out_table, const char *out_dir, const char *out_owner,
                     const int32_t *count, const char *names, int32_t *status,
                     size_t in_table_len, size_t in_dir_len, size_t in_owner_len,
                     size_t out_table_len, size_t out_dir_len, size_t out_owner_len,
                     size_t names_len);

/* ---- index keeping across a rewrite -------------------------------------------------- */

/* SaveIndexes(input channel, second channel or 0, new channel): before the
 * old table is erased, for every item of the new layout: an item of the
 * input whose second-form index file exists has that file copied; else an
 * input item with a current index has its index file copied (a redefined
 * item is noted for a rebuild instead); else an item with a current index
 * in the second channel's table is noted for a rebuild.  Copies are named
 * beside the new table's index files (prefix "sav").  One list per
 * process; an earlier one is freed first.  Returns 0; -1 no copy name (or
 * an old file of that name not deleted); -2 a copy failed; -3 memory
 * exhausted; on failure the list is empty and no copy is left. */
QXF_API int32_t SaveIndexes(int32_t in_channel, int32_t second_channel, int32_t new_channel);
/* RestoreIndexes(table, tavo directory, owner): an empty list does
 * nothing (0).  Else opens the table read-only (-1 when it does not open,
 * the copies deleted), touches its data file, renames each copy to the
 * index-file name of its item (touched after the data file, so current),
 * builds each noted index that does not exist, closes, frees the list
 * (copies not renamed are deleted); 0. */
QXF_API int32_t RestoreIndexes(const char *table, const char *dir, const char *owner);
/* By-reference forms (texts blank-padded; table 32, directory 255, owner
 * 8); the result in the status. */
QXF_API void saveindexes_f_(const int32_t *in_channel, const int32_t *second_channel,
                            const int32_t *new_channel, int32_t *status);
QXF_API void restoreindexes_f_(const char *table, const char *dir, const char *owner,
                               int32_t *status, size_t table_len, size_t dir_len,
                               size_t owner_len);
/* Deletes every saved copy still named in the list and empties it. */
QXF_API void FreeSavedIndexes(void);
/* tavddx_(table path, item name (blank: every item), out status): deletes
 * the item's index files.  -1 the table is missing or does not open for
 * writing; -2 no such item; -3 the deletion failed; 0. */
QXF_API void tavddx_(const char *table_path, const char *item, int32_t *status,
                     size_t table_path_len, size_t item_len);

/* ---- CALCULATE and MOVEITEM ---------------------------------------------------------- */

/* Both update a table in place on a channel the caller has opened for
 * writing, and leave it open.  Records are read with tavgt2_ and written
 * with tavpt2_ (slots 86, 87).  The selection set is a bit array handle:
 * 0 means every record 1..record count, else its set bits up to the record
 * count.  No status: every outcome is a message (tag "CALIDF" or
 * "MOVIDF"); the checks before the walk are non-fatal errors after which
 * nothing is changed.  In the walk a record that cannot be read is skipped
 * in silence; a record whose new value cannot be stored is left unchanged
 * with a warning (%1% the record number, two blanks before "Record
 * unchanged.") and the walk goes on; a failed write ends the walk with a
 * non-fatal error, the records written before it staying written.
 *
 * calidf_(channel, record count, selection set, target item (16),
 * expression (any length)): CALCULATE: the numeric target of each record
 * takes the value of the expression evaluated on that record.  Checks, in
 * order: "Target Item %1% not found."; "Target Item must be Numeric." (a
 * character target); a translation failure (the translator's messages);
 * "Incorrect expression type." (not numeric).  A record whose evaluation
 * fails is skipped in silence.  Per record: "No matching relate record for
 * record %1%.  Record unchanged." (a related target without a related
 * record); "Error in calculation for record %1%.  Record unchanged." (the
 * value does not fit the target: NaN, or outside an integer item's range,
 * or too wide).  A failed write: "Error writing to File.".  The
 * translation is always given back. */
QXF_API void calidf_(const int32_t *channel, const int32_t *count, const int32_t *selection,
                     const char *target, const char *expression, size_t target_len,
                     size_t expression_len);
/* movidf_(channel, record count, selection set, target item (16), source
 * item (16), literal text (up to 320)): MOVEITEM: the character target of
 * each record takes the source item's value or, for a blank source name,
 * the literal (blank-padded; the target keeps what fits).  Checks, in
 * order: "Target Item %1% not found."; "Target Item must be Character.";
 * "%1% not found." (the source); "%1% is not character.".  Looking the
 * source up does not mark it as changed (its index stays current).  Per
 * record: "No matching relate record for record %1%.  Record unchanged."
 * (the target or the source is a related item without a related record);
 * "Error in move for record %1%.  Record unchanged." (any other value that
 * cannot be read or stored).  A failed write: "Error while writing to
 * File.". */
QXF_API void movidf_(const int32_t *channel, const int32_t *count, const int32_t *selection,
                     const char *target, const char *source, const char *literal,
                     size_t target_len, size_t source_len, size_t literal_len);

/* ---- lookup tables ------------------------------------------------------------------ */

/* A lookup table is a TAVO table opened read-only as a map from the value
 * of item1 (the key) to the value of item2.  Up to ten are open at once,
 * each in a lookup slot 1..10; the slot table is process-wide (one caller
 * at a time).  Every message is non-fatal; its tag is the routine's name.
 *
 * opntbl_(out slot, table path (255), item1 name (16), item2 name (16),
 * out status): opens the table (tavpth_ forms) into the first free slot
 * and looks both items up; item1 counts as indexed when it had a current
 * index file at open time.  The record count is taken at open time.
 * Status, in the order of the checks:
 *   -1 "No more channels available (OPNTBL)." (every slot taken; the out
 *      slot unchanged);
 *   -2 "Unable to open table %1% (OPNTBL)." (%1% the path);
 *   -3 "Item1 %1% does not exist in table (OPNTBL).";
 *   -4 "Item2 %1% does not exist in table (OPNTBL).";
 *   0 the slot is open.
 * From -2 on the out slot holds the slot tried; on -2, -3 and -4 the table
 * is closed again and the slot is free. */
QXF_API void opntbl_(int32_t *slot, const char *table_path, const char *item1, const char *item2,
                     int32_t *status, size_t table_path_len, size_t item1_len, size_t item2_len);
/* seatbl_(slot, key number, key text, out number, out text, out record
 * number, out status): finds a record whose item1 equals the key (the text
 * for a character item1, else the number) and gives item2's value and the
 * record number.  An indexed item1 is searched through its index (a
 * record of that key); any other by the engine's circular linear
 * search (tavlin_), which starts where the previous match lay, so a key
 * before or after it is found alike.  Status: -1 "Invalid lookup slot
 * (SEATBL)." for a slot outside 1..10 or not open; -1 "No match found in
 * search (SEATBL)."; -2 "Error decoding item2 in table (SEATBL)." (the
 * record number is then set); 0.  On -1 the outputs are untouched. */
QXF_API void seatbl_(const int32_t *slot, const double *key, const char *key_text, double *number,
                     char *text, int32_t *record, int32_t *status, size_t key_text_len,
                     size_t text_len);
/* gettbl_(slot, record number, out item1 number, out item1 text, out item2
 * number, out item2 text, out status): both items of the record.  Status:
 * -1 "Invalid lookup slot (GETTBL)."; -1 "Unable to read table (GETTBL)."
 * (the record cannot be read); -2 "Error decoding item1 (GETTBL)."; -3
 * "Error decoding item2 (GETTBL)."; 0. */
QXF_API void gettbl_(const int32_t *slot, const int32_t *record, double *number1, char *text1,
                     double *number2, char *text2, int32_t *status, size_t text1_len,
                     size_t text2_len);
/* clstbl_(slot): closes the slot's table and frees the slot; a slot
 * outside 1..10 or not open is left alone. */
QXF_API void clstbl_(const int32_t *slot);
/* inftbl_(slot, KODE): 1 the record count at open time, 2 the record
 * length, 3 item1's type code, 4 item2's type code, 5 1 when item1 is
 * indexed, else 0.  -1 with "Invalid lookup slot (INFTBL)." for a slot
 * outside 1..10 or not open (checked first), -1 with "Invalid information
 * request (INFTBL)." for any other KODE. */
QXF_API int32_t inftbl_(const int32_t *slot, const int32_t *kode);

/* ---- value-argument twins ----------------------------------------------------------- */

/* cpitms_ by value; the count through the pointer; returns the status. */
QXF_API int32_t cpitmsC(int32_t from_channel, int32_t to_channel, int32_t first, int32_t *count);
/* itmall2_ into the caller's array of maximum strings of at least 17 bytes
 * each; the count through the pointer; 0, or -1 when memory cannot be had. */
QXF_API int32_t itmallC(int32_t channel, int32_t maximum, char **names, int32_t *count);
/* All regular item names of the channel in one block from malloc: count
 * pointers, then count strings of 17 bytes (16 characters and the NUL),
 * each pointer addressing its string; the caller frees the block with
 * free.  Returns 0, or -1 when memory cannot be had (block NULL). */
QXF_API int32_t itmall2C(int32_t channel, char ***block, int32_t *count);
/* The directory scan by value; the name buffer holds at least 33 bytes; the
 * flag comes back 1 or 0.  Each returns the status. */
QXF_API int32_t tavscn_oC(const char *tavo_dir, const char *owner, const char *pattern,
                          int32_t *count);
QXF_API int32_t tavscn_nC(char *name, int32_t *flag);
QXF_API int32_t tavscn_cC(void);

/* The item commands by value (texts as NUL-terminated strings, the type
 * letter one char); each returns the command's status.  dropitC and
 * pullitC take at most 100 names: more is refused before anything else
 * ("dropitC: The number of drop items must be less than 100", "pullitC:
 * The number of items must be less than 100"; -1). */
QXF_API int32_t additC(const char *in_table, const char *in_dir, const char *in_owner,
                       const char *out_table, const char *out_dir, const char *out_owner,
                       const char *item, int32_t width, int32_t output_width, char type,
                       int32_t decimals, const char *start);
QXF_API int32_t addit2C(const char *in_table, const char *in_dir, const char *in_owner,
                        const char *out_table, const char *out_dir, const char *out_owner,
                        const char *item, int32_t width, int32_t output_width, char type,
                        int32_t decimals, const char *alternate, const char *start);
QXF_API int32_t dropitC(const char *in_table, const char *in_dir, const char *in_owner,
                        const char *out_table, const char *out_dir, const char *out_owner,
                        const char *const *names, int32_t count);
QXF_API int32_t joinitC(int32_t merge_type, const char *in_table, const char *in_dir,
                        const char *in_owner, const char *join_table, const char *join_dir,
                        const char *join_owner, const char *out_table, const char *out_dir,
                        const char *out_owner, const char *relate_item, const char *start_item);
QXF_API int32_t pullitC(const char *in_table, const char *in_dir, const char *in_owner,
                        const char *out_table, const char *out_dir, const char *out_owner,
                        int32_t count, const char *const *names);
/* tavmrg_ by value; returns 0. */
QXF_API int32_t tavmrgC(int32_t merge_type, int32_t in_channel, int32_t join_channel,
                        int32_t out_channel, const char *relate_item, int32_t join_count);
/* calidf_ by value: texts NUL-terminated, the selection word by value (0:
 * every record); returns 0 (the outcomes are messages). */
QXF_API int32_t calidfC(int32_t channel, int32_t count, int32_t selection, const char *target,
                        const char *expression);
/* Entries of the coverage table routines (declared in coverage.h).
 * tavmatC(coverage, tavo directory, owner, maximum, out names, out flags,
 * out count): the coverage's table list (tavmat_ with room for 100): at
 * most maximum names, each into the caller's buffer of 256 bytes as a
 * NUL-terminated string, and as many flags, 1 external, 0 internal; the
 * count says how many.  A maximum above 100 is refused before anything
 * else: "tavmatC: The max. number of matches must be less than 100" and
 * -1.  Returns tavmat_'s status (-1 no directory file, count 0). */
QXF_API int32_t tavmatC(const char *cover, const char *tavo_dir, const char *owner,
                        int32_t maximum, char **names, int32_t *flags, int32_t *count);
/* rextrnC(table, data path, tavo directory, owner): rextrn_; its status. */
QXF_API int32_t rextrnC(const char *table, const char *path, const char *tavo_dir,
                        const char *owner);
/* cpygrdC(from, to): cpygrd_; its status.  ratcpyC(from coverage, from
 * subclass, to coverage, to subclass, out largest): ratcpy_; the largest
 * value through the pointer; its status.  rntavoC(from coverage, to
 * coverage): rntavo_; its status.  kltavoC(coverage, mode): kltavo_; 1
 * when its status is 0, else -1. */
QXF_API int32_t cpygrdC(const char *from, const char *to);
QXF_API int32_t ratcpyC(const char *from, const char *from_sub, const char *to,
                        const char *to_sub, int32_t *largest);
QXF_API int32_t rntavoC(const char *from, const char *to);
QXF_API int32_t kltavoC(const char *cover, int32_t mode);
/* itmts2C(channel 1, channel 2, feature class type, out status): 1 when
 * the two attribute tables have the same user items, else 0; 0 whenever
 * the status is not 0. */
QXF_API int32_t itmts2C(int32_t channel1, int32_t channel2, int32_t cls, int32_t *status);
/* tavddx_ by value; returns the status. */
QXF_API int32_t tavddxC(const char *table_path, const char *item);

#ifdef __cplusplus
}
#endif

#endif
