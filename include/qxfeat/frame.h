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

QXF_API FEAT_CallTable *FEAT_Call(void);
QXF_API int32_t featinitC(void);
QXF_API void featinit_(int32_t *status);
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
QXF_API int32_t idbdcn_(qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbrba_(void);
QXF_API int32_t idbrbk_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbcmt_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbsca_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbsct_(const char *, const int32_t *, const int32_t *, int32_t *, size_t);
QXF_API int32_t idbrii_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                        qxf_hook_arg, size_t);
QXF_API int32_t idbrim_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, size_t);
QXF_API int32_t idbsmi_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                        size_t);
QXF_API int32_t idbrix_(qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbrid_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                        size_t);
QXF_API int32_t idbrie_(qxf_hook_arg);
QXF_API int32_t idbir1_(qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbir2_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg,
                        qxf_hook_arg, qxf_hook_arg, size_t, size_t, size_t, size_t);
QXF_API int32_t idbir3_(qxf_hook_arg, size_t);
QXF_API int32_t idbirc_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbird_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg);
QXF_API int32_t idbiri_(qxf_hook_arg, qxf_hook_arg, qxf_hook_arg, qxf_hook_arg);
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

QXF_API int32_t tavint_(void);
QXF_API int32_t tavchn_(const int32_t *channel);
QXF_API int32_t tavchn2_(const int32_t *channel);

/* ---- coverage precision --------------------------------------------------- */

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
 * SUBCLASSES (TAVSCR)". */
QXF_API void copen_(int32_t *channel, const char *cover, const int32_t *filter, int32_t *status,
                    size_t cover_len);
QXF_API void centry_(const int32_t *channel, int32_t *type, char *subclass, int32_t *found,
                     size_t subclass_len);
QXF_API void cclose_(const int32_t *channel);
QXF_API void scrsub_(const char *cover, const int32_t *type, char *subclass, int32_t *status,
                     size_t cover_len, size_t subclass_len);

/* ---- coordinate washing --------------------------------------------------- */

QXF_API void wash_start_(const double *xmin, const double *ymin, const double *xmax,
                         const double *ymax);
QXF_API void wash_stop_(void);

#ifdef __cplusplus
}
#endif

#endif
