/* The library frame: start-up and shut-down, the FEAT call table and its
 * hooks, the coverage precision state and coordinate washing.
 *
 * Start-up and shut-down are reference-counted: only the first featinitC and
 * the last featendC do work.  The FEAT call table (FEAT_Call) lets another
 * module replace the public table, feature-file and second-access-path
 * routines through the call registry of qxbase; the slot numbers are in
 * qxfeat/slots.h.  A wrapper takes exactly the arguments of its default
 * routine and returns what the routine that ran returned.  Hooks (slots 1 to
 * 64) have no default: without a provider they return 0 and touch no
 * argument (zx_tavpth_f_ sets its status to -1).
 *
 * Coverage precision: 1 single (4-byte floats on disk), 2 double.  The
 * process-wide state holds the current precision, the default precision and
 * the rule for new coverages (1 single, 2 double, 3 highest of the inputs,
 * 4 lowest); 1, 1 and 3 at load. */
#ifndef QXFEAT_FRAME_H
#define QXFEAT_FRAME_H

#include "qxfeat/export.h"
#include "qxfeat/slots.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- start-up, shut-down, the call table -------------------------------- */

/* The FEAT call table: the slot count (always 154) and the slot array, each
 * entry empty or the address of a provider routine.  The library never reads
 * or writes a slot itself; the call registry of qxbase does. */
typedef struct FEAT_CallTable {
  int32_t count;
  void **slots;
} FEAT_CallTable;

/* FEAT_Call: the address of the FEAT call table, the same on every call;
 * usable before featinitC. */
QXF_API FEAT_CallTable *FEAT_Call(void);
/* featinitC: starts the library, or counts one more start-up when it is
 * started already; comes before every other routine.  The first start-up
 * starts qxbase, registers the FEAT call table with the call registry,
 * resets the feature handle tables and starts the tabular database
 * (tavint_).  Result: 1 when the library is started (now or before); 0 when
 * qxbase's start-up or the call-table registration failed (no message, not
 * counted, so the next featinitC tries again).  A failure inside the tabular
 * start-up does not change the result.
 * featinit_: the same; status (out) 0 when the library is started, -1 when
 * the first start-up failed.
 * After any routine, qxb_last_call_fatal() (qxbase/messages.h) tells
 * whether a fatal error ended it: a fatal error leaves statuses and out
 * arguments as they were at that point, so they do not show it. */
QXF_API int32_t featinitC(void);
QXF_API void featinit_(int32_t *status);
/* featendC: ends one start-up; with no start-up to match it does nothing.
 * Only the last one does work: it ends the tabular database (tavend_), the
 * second access path (tvxend_) and qxbase, in this order.  Result: 1; 0
 * only when the last shut-down's qxbase end failed (the count is 0 all the
 * same).
 * featend_: the same; status (out) 0 when featendC gave 1, else -1. */
QXF_API int32_t featendC(void);
QXF_API void featend_(int32_t *status);

/* ---- hooks of slots 1 to 64 ---------------------------------------------- */

/* A value that a hook passes through to its provider unchanged.  The hooks of
 * the external-database interface forward what their callers in the
 * relational interface pass: the visible values first (each by reference),
 * then one size_t length per text argument. */
typedef const void *qxf_hook_arg;

/* Slot 1: resolves a table path containing "@".  Texts: the path, the
 * directory, owner and table outputs and three work fields; the eighth value
 * is the status (0 resolved). */
QXF_API int32_t zx_tavpth_f_(const char *path, char *dir, char *owner, char *table, char *work1,
                             char *work2, char *work3, int32_t *status, size_t path_len,
                             size_t dir_len, size_t owner_len, size_t table_len, size_t work1_len,
                             size_t work2_len, size_t work3_len);
/* Slots 2 to 4: selection state of the second access path. */
QXF_API int32_t valsel_(const int32_t *code);
QXF_API int32_t selsta_(const int32_t *state);
QXF_API int32_t selgib_(const char *table, const char *dir, const char *owner, int32_t *selection,
                        size_t table_len, size_t dir_len, size_t owner_len);
/* Slots 5 to 64: the external-database provider interface. */
QXF_API int32_t idbini_(void);
QXF_API int32_t idbpid_(const char *, size_t);
QXF_API int32_t idbend_(void);
QXF_API int32_t idbcon_(const char *, const int32_t *, int32_t *, size_t);
QXF_API int32_t idbdcn_(const char *, size_t);
QXF_API int32_t idbrba_(void);
QXF_API int32_t idbrbk_(const char *, int32_t *, size_t);
QXF_API int32_t idbcmt_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbsca_(const int32_t *, const int32_t *, int32_t *);
QXF_API int32_t idbsct_(const char *, const int32_t *, const int32_t *, int32_t *, size_t);
QXF_API int32_t idbrii_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                        size_t, size_t);
QXF_API int32_t idbrim_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, size_t);
QXF_API int32_t idbsmi_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                        size_t);
QXF_API int32_t idbrix_(qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbrid_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                        size_t);
QXF_API int32_t idbrie_(qxf_hook_arg);
QXF_API int32_t idbir1_(qxf_hook_arg, qxf_hook_arg, size_t);
QXF_API int32_t idbir2_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                        qxf_hook_arg, qxf_hook_arg, size_t, size_t, size_t, size_t);
QXF_API int32_t idbir3_(qxf_hook_arg, size_t);
QXF_API int32_t idbirc_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, size_t, size_t);
QXF_API int32_t idbird_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, size_t, size_t);
QXF_API int32_t idbiri_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, size_t, size_t);
QXF_API int32_t idbire_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                        size_t);
QXF_API int32_t idbirp_(qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbirf_(qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbtst_(const char *, const char *, const char *, const char *, const char *,
                        int32_t *, size_t, size_t, size_t, size_t, size_t);
QXF_API int32_t idbexo_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                        qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbexg_(qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbexp_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, size_t);
QXF_API int32_t idbexe_(qxf_hook_arg);
QXF_API int32_t idbiti_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                        qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbitm_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, size_t);
QXF_API int32_t idbite_(qxf_hook_arg);
QXF_API int32_t idbexm_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                        qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, size_t);
QXF_API int32_t idbal1_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                        qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbal2_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbal3_(qxf_hook_arg);
QXF_API int32_t idbscn_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, size_t, size_t);
QXF_API int32_t idbstb_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                        qxf_hook_arg, qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbopn_(int32_t *, const char *, const char *, const char *, const int32_t *,
                        const int32_t *, const char *, int32_t *, size_t, size_t, size_t, size_t);
QXF_API int32_t idbexi_(const int32_t *, const char *, int32_t *, int32_t *, size_t);
QXF_API int32_t idbmtd_(const int32_t *, const double *, const char *, const int32_t *, char *,
                        int32_t *, size_t, size_t);
QXF_API int32_t idbopt_(const int32_t *, const int32_t *, const int32_t *, const int32_t *,
                        int32_t *);
QXF_API int32_t idbjoin_(const int32_t *, const double *, const char *, const int32_t *,
                         const int32_t *, int32_t *, size_t);
QXF_API int32_t idbbuf_(const int32_t *, const double *, const double *, const char *, const char *,
                        const int32_t *, const int32_t *, const int32_t *, int32_t *, size_t,
                        size_t);
QXF_API int32_t idbget_(const double *, const int32_t *, int32_t *, const char *, size_t);
QXF_API int32_t idbnxt_(const int32_t *, int32_t *);
QXF_API int32_t idbput_(const int32_t *, int32_t *);
QXF_API int32_t idbdel_(const int32_t *, int32_t *);
QXF_API int32_t idbins_(const int32_t *, const double *, const char *, int32_t *, size_t);
QXF_API int32_t idbdec_(double *, const int32_t *, const int32_t *, int32_t *, char *, size_t);
QXF_API int32_t idbenc_(const double *, const int32_t *, const int32_t *, int32_t *, const char *,
                        size_t);
QXF_API int32_t idbcls_(const int32_t *);

/* ---- tabular start-up and channel mapping (slots 65, 83, 84) -------------- */

/* tavint_: the tabular start-up (featinitC calls it): a provider of slot 65
 * when one is registered (and then the channel mapping of slots 83 and 84
 * is switched on, even when the provider failed), else the engine's own
 * start-up, which frees every table channel, resets the relate, index and
 * relational-interface state and defines the standard pseudo-items; it
 * returns 0.  Result: what the routine that ran returned.
 * tavchn_, tavchn2_: channel (in) mapped by the provider of slot 83 or 84
 * once a tabular provider ran; otherwise the channel itself. */
QXF_API int32_t tavint_(void);
QXF_API int32_t tavchn_(const int32_t *channel);
QXF_API int32_t tavchn2_(const int32_t *channel);

/* ---- coverage precision --------------------------------------------------- */

/* The precision routines set or read the process-wide state; each first
 * makes sure it is initialised (cbd_).  A precision is 1 single or 2 double;
 * the rule NEWRUL 1 single, 2 double, 3 highest of the inputs, 4 lowest.  A
 * coverage's precision comes from its TIC file: 1 with the TIC file of
 * file code 3 (also when it has both), 2 with only that of code 1003.
 * Host order: set the rule and the default; before creating an output
 * coverage set the current precision from the inputs (cmode1_, cmode2_,
 * cmodem_, cmodec_); afterwards return it to the default (cmoder_).  Every
 * failure below is fatal and leaves the state unchanged, except in crcv_.
 *
 * cbd_: the once-only initialisation: current and default 1, NEWRUL 3.
 *   Later calls do nothing.
 * c32bit_, c64bit_: default and current precision 1 (single) or 2 (double).
 * crule_: rule (in) becomes NEWRUL, 1..4; any other value is fatal
 *   "Invalid NEWRUL (CRULE)".
 * cval_: kinfo (in) 1 gives the current precision, 2 the default, 3 NEWRUL;
 *   any other value is fatal "Invalid KINFO (CVAL)".
 * cmode1_: cover (in, path) the one input.  Rules 1 and 2 set the rule's
 *   precision whatever the input; rules 3 and 4 (and a NEWRUL outside 1..4,
 *   which only crcv_ can store) the input's: the names "1" and "2" stand
 *   for themselves, any other name is a coverage.  A coverage
 *   without a TIC file is fatal "Attempt to set precision based upon
 *   non-existent coverage (CMODE1)".
 * cmode2_: cover1, cover2 (in, paths).  Rules 1 and 2 as above; otherwise
 *   the first input as in cmode1_ ("1", "2" or a coverage), the second
 *   always a coverage; rule 3 takes the higher, rule 4 (and a NEWRUL
 *   outside 1..4) the lower.  A missing
 *   coverage is fatal "Attempt to set precision
 *   based upon non-existent coverage (CMODE2)".
 * cmodem_: covers (in) count fields of cover_len bytes one after the
 *   other, each a coverage ("1" and "2" are coverage names here).  Rules 1
 *   and 2 as above; otherwise the highest (3) or lowest (4, and a NEWRUL
 *   outside 1..4).  A count below
 *   1 leaves the current precision as it was; the first coverage without a
 *   TIC file is fatal "Attempt to set precision
 *   based upon non-existent coverage (CMODEM)".
 * cmodec_: the current precision becomes cover's (in, path), whatever NEWRUL
 *   says; a coverage without a TIC file is fatal "Attempt to set precision
 *   based upon non-existent coverage (CMODEC)".
 * cmoder_: the current precision becomes the default.
 * csnd_: writes the state to the hand-over stream, three records of one
 *   word: current precision, default precision, NEWRUL.
 * crcv_: reads them back in that order and keeps each word as read,
 *   unchecked; the first failed read is fatal "Unable to restore CSYS
 *   environment." (tag CRCV), and the words read before it stay restored.
 *   A restored NEWRUL outside 1..4 acts as described under cmode1_,
 *   cmode2_ and cmodem_.  No routine indexes a table by a precision, so a
 *   restored precision outside 1..2 is refused nowhere: cval_ hands it out
 *   as it is, cmoder_ copies the default into the current precision, the
 *   coverage creation makes a single-precision TIC file for any current
 *   precision but 2, and the coverage copy finds it equal to no input's
 *   precision and copies class by class into the single-precision coverage
 *   it creates.
 * ctype_: precision (out) of cover (in, path): 1, 2, or 0 when it has no
 *   TIC file (or there is no such coverage). */
QXF_API void cbd_(void);
QXF_API void c32bit_(void);
QXF_API void c64bit_(void);
QXF_API void crule_(const int32_t *rule);
QXF_API int32_t cval_(const int32_t *kinfo);
QXF_API void cmode1_(const char *cover, size_t cover_len);
QXF_API void cmode2_(const char *cover1, const char *cover2, size_t cover1_len, size_t cover2_len);
QXF_API void cmodem_(const char *covers, const int32_t *count, size_t cover_len);
QXF_API void cmodec_(const char *cover, size_t cover_len);
QXF_API void cmoder_(void);
QXF_API void csnd_(void);
QXF_API void crcv_(void);
QXF_API void ctype_(const char *cover, int32_t *precision, size_t cover_len);

/* ---- coverage enumeration ---------------------------------------------------- */

/* The feature classes and subclasses of a coverage, one entry per centry_
 * call, on one of three channels (1..3) for the whole process.  Entries in
 * order: point, arc, polygon, node, tic (each when present), every
 * annotation subclass (TXT), section subclass (SEC), route subclass (RAT),
 * link, every region subclass (RXP); GRP subclass files only with filter
 * 20.  Filter 0 lists all; 6, 7, 8, 11, 20 that class's subclasses; 9 link;
 * 1..5 from that class through tic, then the annotation subclasses.
 * Subclasses are read from the coverage directory in the workspace's naming
 * style (8.3: SUB.TXT, the coverage-wide annotation TXT.ext; long:
 * SUBTXT); symbolic links are never listed.
 *
 * copen_: status 0 and the channel; -1 the coverage does not exist; -2 its
 * directory cannot be opened (no channel taken).  Fatal (COPEN): "No free
 * channels.", "%1% is not a legal value for type!".
 * centry_: the type (0 at the end, and again on every later call; 0 also on
 * a channel that is not open), the subclass (blank for coverage-wide
 * classes; a subclass longer than the field is skipped with a warning
 * naming its file) and the found code (1 present, 2 with its attribute
 * table, 0 a listed subclass not confirmed).  Fatal (CENTRY): "Coverage %1%
 * has disappeared!", "Coverage %1%'s directory has disappeared!".
 * cclose_: frees the channel (nothing for one not open).
 * scrsub_: the first subclass xx000..xx999 of the class that the coverage
 * does not have; status 0, -2 no coverage; all taken: fatal "NO FREE
 * SUBCLASSES (TAVSCR)".  The class is not checked; presence is cfcexi_'s
 * answer, so a class without subclasses gives xx000 when the coverage
 * lacks it and the fatal when it has it, and an unknown class xx000. */
QXF_API void copen_(int32_t *channel, const char *cover, const int32_t *filter, int32_t *status,
                    size_t cover_len);
QXF_API void centry_(const int32_t *channel, int32_t *type, char *subclass, int32_t *found,
                     size_t subclass_len);
QXF_API void cclose_(const int32_t *channel);
QXF_API void scrsub_(const char *cover, const int32_t *type, char *subclass, int32_t *status,
                     size_t cover_len, size_t subclass_len);

/* ---- coordinate washing --------------------------------------------------- */

/* Washing never changes a coordinate in this library: no reader of a
 * feature-class file alters what it read.
 * wash_start_: xmin, ymin, xmax, ymax (in) the box; checks it and keeps its
 *   snapping grid, washing stays off.  Checks in order: xmax - xmin not
 *   above 0 is fatal "XMin >= XMax", then y: "YMin >= YMax" (a NaN edge
 *   fails too); on failure the kept grid is unchanged.
 * wash_stop_: washing off. */
QXF_API void wash_start_(const double *xmin, const double *ymin, const double *xmax,
                         const double *ymax);
QXF_API void wash_stop_(void);

#ifdef __cplusplus
}
#endif

#endif
