/* Expressions: the translator's symbol tables, pseudo-items and dates.
 *
 * Pseudo-items are named values that expressions, listings and item lookups
 * treat like items of every table ($TODAY, $RECNO, $PI, $E, $HIDDEN,
 * $DISCARD, $TILENO, $TILEMAX, $OID and any the host defines).  The item
 * descriptor of pseudo-item k is (5000 + k, width, type, decimals, output
 * width).  A postfix code is 80 (kind, value) int32 pairs, kind 0 ending it. */
#ifndef QXFEAT_EXPR_H
#define QXFEAT_EXPR_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Pseudo-items. */
/* Defines a pseudo-item, or redefines the one of the same name, and sets its
 * value: number, or for type 2 (C) the text without trailing blanks.
 * name: upper-cased, its first 16 characters.  Status: 0; -1 all 100 slots
 * hold other pseudo-items ("** Too many pseudo-items **"); -3 no constant
 * slot is free for the value ("** Too many string constants **" or "** Too
 * many numerical constants **").  Messages only while the translator
 * message switch is on.  On failure nothing changes (a redefined pseudo-item
 * keeps its former definition and value).  The type, width, decimals and
 * output width are stored unchecked and handed out as given in the
 * pseudo-item's descriptor: type 2 holds the text, any other type (one
 * outside 1..6 too) the number. */
QXF_API void tavpic_(const char *name, const int32_t *type, const int32_t *width,
                     const int32_t *decimals, const int32_t *output_width, const double *number,
                     const char *text, int32_t *status, size_t name_len, size_t text_len);
/* Finds a pseudo-item by name (case ignored, first 16 characters): found -1
 * and descriptor (5000 + slot, width, type, decimals, output width); else
 * found 0 and the descriptor untouched. */
QXF_API void tavpie_(const char *name, int32_t *descriptor, int32_t *found, size_t name_len);
/* Sets the value of pseudo-item slot: the text for type 2 (C), else the
 * number.  Status: 0 (also when the value is unchanged); -1 slot is not a
 * defined pseudo-item (nothing changes); -3 no constant slot is free ("**
 * Too many string constants **" or "** Too many numerical constants **"
 * while messages are on; the value stays as it was). */
QXF_API void tavpia_(const int32_t *slot, const double *number, const char *text, int32_t *status,
                     size_t text_len);
/* Reads the value of pseudo-item slot: type 2 (C) gives its text and number
 * 0; other types the number and a blank text; slot 9 ($OID) is derived
 * from $TILENO, $TILEMAX and $RECNO.  Status 0; -1 when slot is not a
 * defined pseudo-item (number 0, blank text). */
QXF_API void tavpiv_(const int32_t *slot, double *number, char *text, int32_t *status,
                     size_t text_len);
/* The names of the defined pseudo-items in slot order, each in an element of
 * name_len characters, at most maximum of them; count says how many. */
QXF_API void tavpil_(const int32_t *maximum, char *names, int32_t *count, size_t name_len);

/* Translator symbol tables. */
/* tavcle_(code in): takes the postfix code itself, the array of 80 (kind,
 * value) int32 pairs that tavtrn_ filled (not a slot number).  Releases
 * the constants, strings, items and lists the code holds, up to its first
 * kind-0 pair (at most 80 pairs).  A code is released once; counts already
 * at 0 and reserved slots are never lowered. */
QXF_API void tavcle_(const int32_t *code);
/* Sets the translator message switch to the complement of flag: -1 (true)
 * silences translator, pseudo-item and relate-opening messages, 0 lets them
 * show. */
QXF_API void tavgag_(const int32_t *flag);
/* Copies the five TRNDAT words out, in word order. */
QXF_API void gettrndat_(int32_t *length, int32_t *scan, int32_t *next_pair, int32_t *no_table,
                        int32_t *message_switch);
/* Copies the five TRNDAT words in, without any check. */
QXF_API void puttrndat_(const int32_t *length, const int32_t *scan, const int32_t *next_pair,
                        const int32_t *no_table, const int32_t *message_switch);
/* Copies ITMTAB (100 x 4 int32) and TBUSED (100 x 5 int32) out, row by row. */
QXF_API void getitmtab_(int32_t *items, int32_t *uses);
/* Copies ITMTAB and TBUSED in, row by row, without any check. */
QXF_API void putitmtab_(const int32_t *items, const int32_t *uses);
/* Copies list n of the list-constant table: 30 (low, high) pairs.  Status 0;
 * -1 when n is outside 1..100 (pairs untouched). */
QXF_API void itnlst_(const int32_t *list, int32_t *pairs, int32_t *status);
/* Copies constant n of the numeric-constant table.  Status 0; -1 when n is
 * outside 1..1000 or its slot is free (value untouched). */
QXF_API void itnnum_(const int32_t *slot, double *value, int32_t *status);
/* Converts a record buffer in place to the file byte order of the table open
 * on channel: its binary-integer and floating-point items, as registered for
 * the channel's conversions (base swptblfn_, kind 3). */
QXF_API void tavpib_(void *record, const int32_t *channel);

/* Dates. */
/* Converts a date text in the current date format (mesrdf_) to its number
 * yyyymmdd.  Status 0 with the value; -1 when the text is not a date under
 * the format (the value is left alone). */
QXF_API void trndte_(const char *text, double *value, int32_t *status, size_t text_len);

/* Value-argument twins. */
/* tavpic_ with numbers by value and NUL-terminated strings; the text goes into
 * a 320-character field only for type 2.  Returns the status. */
QXF_API int32_t tavpicC(const char *name, int32_t type, int32_t width, int32_t decimals,
                        int32_t output_width, double number, const char *text);
/* tavpie_ with a NUL-terminated name; returns 1 when found, else 0. */
QXF_API int32_t tavpieC(const char *name, int32_t *descriptor);
/* tavpiv_ into the library's text buffer: the text, trimmed and
 * NUL-terminated, stays there until the next call; its address goes through
 * text.  Returns the status. */
QXF_API int32_t tavpivC(int32_t slot, double *number, char **text);
/* itnnum_ with the slot by value; returns the status. */
QXF_API int32_t itnnumC(int32_t slot, double *value);
/* itnlst_ with the list number by value; pairs receives 60 int32.  Returns
 * the status. */
QXF_API int32_t itnlstC(int32_t list, int32_t *pairs);

/* ==== translation and evaluation ============================================ */

/* Translation: status 0, -1 failure (framed messages while the translator's
 * messages are on), -999 a relate selection ("^" and a non-blank). */
/* tavtrn_(channel, text, code, type, status): translates an expression.
 * channel: a table channel 0..30 (items are looked up on it with tavdci_),
 * or any other number for no-table mode (no items: bare words and texts
 * that are no number become string constants, "$" names pseudo-items).
 * code: out, 80 (kind, value) pairs in postfix order, kind 0 ending it;
 * type: out, 1 numeric, 2 logical, 3 character.
 * status: 0; -999 for a text beginning "^" and a non-blank (a relate
 * selection: type 2, empty code, nothing translated); -1 for every failure,
 * after its framed message while the translator's messages are on (token,
 * constant, list, item, syntax and type errors, full tables, an empty text
 * or a bare list: "** Not an expression **").  A failed translation holds
 * no slot and leaves an empty code.  The caller gives a successful code's
 * slots back with tavcle_. */
QXF_API void tavtrn_(const int32_t *channel, const char *text, int32_t *code, int32_t *type,
                     int32_t *status, size_t text_len);
/* Expression texts (tavtrn_, tavtrnC, tavres_, tavresC, and every routine
 * that takes an expression): tokens are separated by blanks, and only by
 * blanks.  An operator or a parenthesis written against its operand makes
 * one token with it: "(CLASS GE 2" looks up an item named "(CLASS" and
 * fails with "** Item "(CLASS" not found **"; write "( CLASS GE 2 )".
 * Blanks inside quotes or braces belong to the token ('NEW ROAD', {1 2
 * 3->9}).  A negative number is one token ("-5"); a lone "-" is always the
 * operator (there is no unary minus).  Keywords are taken in any case.
 * Operators from the tightest to the loosest:
 *   LN WD                      prefix, one operand
 *   **                         right-associative: A ** B ** C is A ** (B ** C)
 *   * /                        left-associative
 *   + -                        left-associative
 *   EQ NE GE LE GT LT CN NC IN LK (= <> >= <= > < ^=)
 *                              one level, left-associative
 *   NOT (^)                    prefix, over the whole relation after it:
 *                              NOT A EQ 1 is NOT (A EQ 1)
 *   AND OR XOR (& | ||)        one common level, left-associative:
 *                              A OR B AND C is (A OR B) AND C
 * so A OR B AND C is not A OR (B AND C): a mix of AND and OR needs its
 * parentheses. */
/* Evaluation against one record: status 0 or -1. */
/* tavevl_(code, record, record length, value, status): evaluates a
 * translated expression for one record.
 * code: a postfix code (80 pairs); record: a record buffer of record_length
 * bytes (reselection passes the channel's record length, CALCULATE 4096).
 * value: out; a number, 1.0 or 0.0 for a logical result, a date as
 * yyyymmdd, or for a one-element character code the STRCON slot that holds
 * the text (not marked in use: read it at once, with tavstr_).
 * status: 0; -1 after "** Attempted divide by zero **", "** Attempted
 * exponentiation of a negative number to a fractional power **" or "**
 * Attempted log of a non-positive number **" (while the translator's
 * messages are on), or without a message when an item cannot be read
 * (unreadable text, a failed related or pseudo-item value, a missing
 * related record except under NE, which is then true), when a one-element
 * character code finds no free STRCON slot, or when the code names a slot
 * outside its table.  An item of invalid type or width is fatal ("Illegal
 * item type.", tag TAVEVL), as is a stack overflow of a malformed code.
 * The value is left as it was on failure. */
QXF_API void tavevl_(const int32_t *code, const void *record, const int32_t *record_length,
                     double *value, int32_t *status);
/* Reads record n of the channel and evaluates a logical code on it: result
 * 1 when it holds, 0 otherwise. */
/* tavsel_(channel, record number, code, result): reads record n of the
 * channel (tavget_) and evaluates the logical code on it (tavevl_ with the
 * channel's record length).  result: 1 when the expression holds, 0 when
 * it does not, and 0 when the record cannot be read (a channel outside
 * 1..30 included) or the evaluation fails.  A value other than 0 or 1 (a
 * code that is not logical) is fatal: "Expression not of type Logical"
 * (tag TAVSEL); result is then 0. */
QXF_API void tavsel_(const int32_t *channel, const int32_t *record_number, const int32_t *code,
                     int32_t *result);

/* Value-argument twin: the status; code out 80 pairs, type out. */
/* tavtrnC(channel, text, code, type): tavtrn_ with the channel by value and
 * a NUL-terminated text; returns the status. */
QXF_API int32_t tavtrnC(int32_t channel, const char *text, int32_t *code, int32_t *type);

/* ==== reselection (call-table slot 76) ======================================= */

/* tavres_ / tavres2_(channel, text, mode, record count, selection set in/out,
 * selected out, status out): the records 1..record count that satisfy the
 * logical expression, combined with the set by mode: 1 select (the set
 * becomes exactly them on every way, whatever it held: a set passed in
 * with other bits is emptied first), 2 reselect (the others leave the
 * set), 3 add, 4 unselect.
 * "^relate [WHERE] clause" selects through a relate: the database behind it
 * names the qualifying keys, and the records whose relate item holds one of
 * them are selected through that item's index.  The set's handle may be
 * replaced by a new one; selected is the number of set bits among records
 * 1..record count.  Status, in the order of the checks: 0; -1 a mode outside
 * 1..4 or a text that does not translate (nothing evaluated); -2 the
 * expression is not logical; -3 "Relate "%1%" not found."; -4 "Item %1% from
 * Relate %2% is either not " + "found or is not indexed."; -5 the external
 * database selection failed (also while the relational interface is not
 * part of the library); -6 "Index is corrupted": the index did not map, or
 * an entry of it names a record outside the table's records 1..count (the
 * index way and the relate way map only those, so a forged record number
 * sizes no memory).  On every failure the set is unchanged.  tavresC: the same by value, the status as its result. */
QXF_API void tavres_(const int32_t *channel, const char *text, const int32_t *mode,
                     const int32_t *count, int32_t *set, int32_t *selected, int32_t *status,
                     size_t text_len);
QXF_API void tavres2_(const int32_t *channel, const char *text, const int32_t *mode,
                      const int32_t *count, int32_t *set, int32_t *selected, int32_t *status,
                      size_t text_len);
QXF_API int32_t tavresC(int32_t channel, const char *text, int32_t mode, int32_t count,
                        int32_t *set, int32_t *selected);
/* The selection set of tavres_ and tavresC is a base-library bit array
 * (qxbase/bits.h, which qxfeat/qxfeat.h includes): bit n stands for record
 * n.  The host makes it empty with bitcre_, hands its handle in, walks the
 * selected records with bitnxt_ (r = 0; while ((r = bitnxt_(&r, &set)) !=
 * 0 && r <= count) ...), counts them with bitcnt_ and frees it with
 * bitcls_.  When tavres_ replaces the handle by a new one (the index and
 * relate ways), it has released the array of the old handle itself: the
 * host frees only the handle it holds afterwards.  The text is an
 * expression text (see "Expression texts" after tavtrn_: tokens between
 * blanks, the operators' precedence), or "^relate [WHERE] clause". */

/* ==== the record sort ========================================================= */

/* tavsrt_(input channel, output channel, record length, key names (count
 * fields of the hidden length), descending flags (count int32; bit 0 set:
 * descending), key count, selection set (bit-array handle, 0: every
 * record), out status): orders the records by the keys, most significant
 * first, and writes the k-th record in sorted order at the k-th smallest
 * record number read, on the output channel (the input channel for a sort
 * in place, else a table of the same record length).  Only the records of
 * the selection set take part; a record deleted in the input's scratch is
 * neither read nor written.  Records that compare equal keep their order.
 * The record length is the input channel's (the argument is not used).
 * Status, in the order of the checks: fatal "Too many sort items" (tag
 * "TAVSRT") for more than ten keys; -1 "%1% not found." for a key that is
 * not an item of the input, nothing written; -2 when the output's record
 * length differs from the input's, nothing read; else 0.  A missing output
 * position or a failed write is the fatal "Unable to write TAVO file" (tag
 * "WRTSRT"); the records written before it stay written. */
QXF_API void tavsrt_(const int32_t *in_channel, const int32_t *out_channel,
                     const int32_t *record_length, const char *names, const int32_t *descending,
                     const int32_t *key_count, const int32_t *selection, int32_t *status,
                     size_t names_len);
/* tavsrt_'s selection is a bit array of qxbase/bits.h as for tavres_ (a
 * set tavres_ gave is the usual one), bounded by the input's record count;
 * the sort neither changes nor frees it. */
/* The callbacks of the sort, valid only while tavsrt_ runs.  rd1srt_
 * (context, out record, out status): the next record read (status -1 at
 * the end).  cp1srt_(record a, record b): 1 when a sorts before b, -1 when
 * after, 0 when every key is equal.  wt1srt_(context, record): writes the
 * record at the lowest record number read and not yet written. */
/* rd1srt_: the next record of the current sort into the buffer (the input
 * channel's record length); status -1 at the end. */
QXF_API void rd1srt_(const int32_t *context, int32_t *record, int32_t *status);
/* cp1srt_: 1 when a sorts before b, -1 when after, 0 when every key is
 * equal; each key decoded from both records. */
QXF_API int32_t cp1srt_(const int32_t *a, const int32_t *b);
/* wt1srt_: writes the record at the lowest record number read and not yet
 * written. */
QXF_API void wt1srt_(const int32_t *context, int32_t *record);
/* cmpitm_(text a, number a, text b, number b, item descriptor, out
 * result): 1 when a is less than b, 2 when greater, 3 when equal; C items
 * (type 2) by the collating comparison of the texts, every other type by
 * the numbers. */
/* cmpitm_: C items by the collating comparison of their texts, every other
 * type by number. */
QXF_API void cmpitm_(const char *text_a, const double *number_a, const char *text_b,
                     const double *number_b, const int32_t *descriptor, int32_t *result,
                     size_t text_a_len, size_t text_b_len);
/* tavsrtC: tavsrt_ by value; key names as NUL-terminated strings (16
 * characters used), descending flags as int32 (bit 0), the selection word
 * by value (0: every record).  More than 100 keys: the non-fatal
 * "tavsrtC: The number of sort items must be less than 100" and -1, nothing
 * called.  Afterwards the first flag holds its lowest bit.  Returns the
 * status of tavsrt_. */
/* tavsrtC: the key names copied into 16-character fields (at most 100), the
 * selection word handed on by reference; afterwards the first descending
 * flag is its lowest bit. */
QXF_API int32_t tavsrtC(int32_t in_channel, int32_t out_channel, int32_t record_length,
                        const char *const *names, int32_t *descending, int32_t key_count,
                        int32_t selection);

/* ==== the translator's, the evaluator's and the parser's steps ==============
 *
 * tavtrn_ and tavevl_ run these in order; a host may run them one at a time
 * on the translator state (gettrndat_/puttrndat_: text length, 1-based scan
 * position, next free pair of the code, no-table flag, message switch).
 * Every failure issues its framed message while the message switch is on.
 * A pair is two int32 (kind, value); a code is 80 pairs. */

/* Translation steps.
 * trnnxt_: the next blank-delimited token of text (quotes and a leading "{"
 *   keep blanks inside the token) from the scan position, which it
 *   advances; token out, a field of 320; end -1 when the text holds no more
 *   token (token blank), else 0.  Status 0; -1 "** Token too long **" (over
 *   320 characters) or "** Unmatched quote in token **".
 * trnval_: classifies one token (trailing blanks ignored) and appends its
 *   element at the next free pair of code, advancing it.  Status 0; -1 for
 *   a blank token, a next free pair below 1, "** Too many elements in
 *   expression **" (pair 80), or the failure of the constant, list or item
 *   step the token needs.
 * trnnum_: a number, else a date in the current date format, into the
 *   numeric-constant table (shared with an equal value); slot out, negated
 *   for a date.  Status 0; -1 for neither (with "** %1% is a bad date or
 *   numerical constant **" unless in no-table mode) or "** Too many
 *   numerical constants **".
 * trnquo_: a quoted token's text and its own length, trailing blanks
 *   included, into STRCON, sharing the slot of a constant of equal text and
 *   equal length; slot out.  Status 0; -1 "** Too many string constants **".
 * trnssc_: a bare word as a string constant of the token's length without
 *   trailing blanks; slot out; status as trnquo_.
 * trnlst_: a list constant "{...}" into the list-constant table; list out,
 *   negated for a list of quoted strings.  Status 0; -1 "** Too many lists
 *   **"; -2 "** Unclosed List **"; -3 "** More than 30 Elements in a List
 *   **"; -4 an element that cannot be decoded or stored (the list is given
 *   back).
 * trnitm_: an item of the channel's table, or a pseudo-item, into ITMTAB
 *   (shared with an equal entry); entry out.  Status 0; -1 "** Item "%1%"
 *   not found **", "** Item %1% is not of a supported type **" or "** Too
 *   many items **".
 * Outs are untouched on failure.  The slots taken stay in use until the
 * code that refers to them is given back (tavcle_). */
QXF_API void trnnxt_(const char *text, char *token, int32_t *end, int32_t *status, size_t text_len,
                     size_t token_len);
QXF_API void trnval_(const int32_t *channel, const char *token, int32_t *code, int32_t *status,
                     size_t token_len);
QXF_API void trnnum_(const char *token, int32_t *slot, int32_t *status, size_t token_len);
QXF_API void trnquo_(const char *token, int32_t *slot, int32_t *status, size_t token_len);
QXF_API void trnssc_(const char *token, int32_t *slot, int32_t *status, size_t token_len);
QXF_API void trnlst_(const char *token, int32_t *list, int32_t *status, size_t token_len);
QXF_API void trnitm_(const int32_t *channel, const char *name, int32_t *entry, int32_t *status,
                     size_t name_len);

/* Evaluation steps.  operands are two 8-byte floats, the left operand L then
 * the right R; a one-operand operator (LN, WD, NOT) takes R.  Results are
 * 1.0 (holds) or 0.0 for relations and logic.
 * trnsgl_: the value of a code of one element for the record (record_length
 *   bytes), as tavevl_ gives it; value untouched when it cannot be had.
 * trnnmo_: operator 1 +, 2 -, 3 /, 4 *, 5 **, 6 LN on numbers; status 0; -1
 *   "** Attempted divide by zero **", "** Attempted exponentiation of a
 *   negative number to a fractional power **", "** Attempted log of a
 *   non-positive number **", or another operator (result untouched).
 * trndto_: + and - with date marks (two int32, -1 for an operand that is a
 *   date yyyymmdd): a date and days give a date (date_flag -1), two dates
 *   their difference in days (date_flag 0); other operators as trnnmo_.
 * trnrlo_: operator 2 NE, 3 GE, 4 LE, 5 GT, 6 LT, anything else EQ; exact.
 * trnstr_: operator a pair: (2, 1..6) compares L and R blank-padded, case
 *   significant; (2, 7) CN and (2, 8) NC find R in L over their lengths
 *   (lengths: two int32); (2, 10) LK matches L against the wildcard pattern
 *   R; (1, 7) WD gives the length of R without trailing blanks; any other
 *   operator gives 0.0.  texts: L then R, each a field of text_len (320).
 * trninl_: IN: list_kind 4 a list of numbers (L is operands[0]) or 5 a list
 *   of quoted strings (L is the first text of texts); the list number is R;
 *   an unknown kind or list gives 0.0.
 * trnlog_: operator 1 AND, 2 OR, 3 XOR, 4 NOT. */
QXF_API void trnsgl_(const int32_t *code, const void *record, const int32_t *record_length,
                     double *value);
QXF_API void trnnmo_(const int32_t *op, const double *operands, double *result, int32_t *status);
QXF_API void trndto_(const int32_t *op, const double *operands, const int32_t *date_marks,
                     double *result, int32_t *date_flag, int32_t *status);
QXF_API void trnrlo_(const int32_t *op, const double *operands, double *result);
QXF_API void trnstr_(const int32_t *op, const char *texts, const int32_t *lengths, double *result,
                     size_t text_len);
QXF_API void trninl_(const int32_t *list_kind, const double *operands, const char *texts,
                     double *result, size_t text_len);
QXF_API void trnlog_(const int32_t *op, const double *operands, double *result);

/* Postfix conversion, type check and the operator stack TRNSTK (80 pairs).
 * trnpfx_: rewrites an infix code (parentheses as kinds -1 and -2, ended by
 *   kind 0) in postfix order in place; status 0; -1 "** Syntax error **".
 * trnrel_: the precedence relation of a stack top to an incoming element:
 *   -1 shift, 0 match, 1 reduce, 99 error.
 * trnchk_: type-checks a postfix code; type out 0 empty, 1 numeric, 2
 *   logical, 3 character, 4 a bare list (untouched on failure); status 0;
 *   -1 "** ERROR - Wrong Operand Type. Cannot perform operation. **"; -2
 *   "** Bad IN Syntax **".
 * trnsin_ empties TRNSTK; trnpsh_ pushes a pair (an 81st is the fatal
 *   "Translator stack overflow"); trnpop_ pops the top pair (an empty stack
 *   is the fatal "Translator stack underflow"); trntop_ reads the top pair
 *   without popping it ((0, 0) when empty). */
QXF_API void trnpfx_(int32_t *code, int32_t *status);
QXF_API void trnrel_(const int32_t *top, const int32_t *incoming, int32_t *relation);
QXF_API void trnchk_(const int32_t *code, int32_t *type, int32_t *status);
QXF_API void trnsin_(void);
QXF_API void trnpsh_(const int32_t *pair);
QXF_API void trnpop_(int32_t *pair);
QXF_API void trntop_(int32_t *pair);

#ifdef __cplusplus
}
#endif

#endif
