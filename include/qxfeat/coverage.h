/* Coverage management: boxes, the coverage's table set.
 *
 * A box is four doubles xmin, ymin, xmax, ymax; it is valid when
 * xmax >= xmin and ymax >= ymin, and every test is on closed intervals.  The
 * empty box (9.999e35, 9.999e35, -9.999e35, -9.999e35) is inverted so that a
 * union with any valid box yields that box.  Routines ending in "_" take every
 * argument by pointer (logicals -1 true, 0 false); the "C" twins take the
 * numbers named below by value and return the result as an int32. */
#ifndef QXFEAT_COVERAGE_H
#define QXFEAT_COVERAGE_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- box arithmetic ----------------------------------------------------------
 * Every box argument is four doubles (in: read only; out: written whole).
 * Nothing validates a box: an inverted one (the empty box among them) takes
 * part in the comparisons as it stands.  An out box may be one of the in
 * boxes.  No status, no message, no state. */

/* box (out): the empty box (9.999e35, 9.999e35, -9.999e35, -9.999e35). */
QXF_API void boxemp_(double *box);
/* b (in/out) becomes the union of a and b: each bound of b moves only where
 * a lies beyond it.  maxbx2_ is the same routine. */
QXF_API void boxmax_(const double *a, double *b);
QXF_API void maxbx2_(const double *a, double *b);
/* c (out) := the union of a and b; a and b unchanged. */
QXF_API void maxbox_(const double *a, const double *b, double *c);
/* b (in/out) becomes the intersection of a and b: each bound of b moves only
 * where a lies inside it; disjoint boxes give an inverted box. */
QXF_API void boxmin_(const double *a, double *b);
/* The intersection with a test: status -1 when the boxes are disjoint (c
 * untouched); else 0 and c (out) the intersection (boxes sharing only an
 * edge give a degenerate box). */
QXF_API void boxint_(const double *a, const double *b, double *c, int32_t *status);
/* relation (out) of b to a: 2 disjoint; else 1 when b is not inside a; else
 * 0 (b inside a, touching its border, or equal). */
QXF_API void boxcmp_(const double *a, const double *b, int32_t *relation);
/* out := box scaled about its centre by factor: each side moves out by half
 * of (factor - 1) times the width or height (a factor below 1 shrinks it). */
QXF_API void boxsca_(const double *box, const double *factor, double *out);
/* box (out) := the bounding box of n interleaved (x, y) pairs (xy holds 2 x
 * max(n, 1) doubles).  The first pair is always read: n below 2 gives the
 * box of that pair. */
QXF_API void boxfd2_(const double *xy, const int32_t *n, double *box);
/* box (out) := the bounding box of n points in separate x and y arrays
 * (max(n, 1) doubles each).  (x[0], y[0]) is always read: n below 1 gives
 * that point. */
QXF_API void boxfnd_(const double *x, const double *y, const int32_t *n, double *box);
/* Logical result: -1 when xmin <= x <= xmax and ymin <= y <= ymax (closed
 * intervals: a point on an edge is inside), else 0. */
QXF_API int32_t inbox_(const double *box, const double *x, const double *y);
/* result (out) -1 as soon as one of the n points (x, y: n doubles each) is
 * inside the box as for inbox_, else 0; 0 for n below 1. */
QXF_API void boxin_(const int32_t *n, const double *x, const double *y, const double *box,
                    int32_t *result);

/* Value-argument twins: each calls its by-reference routine with the
 * numbers by value.  boxintC returns boxint_'s status (-1 after a fatal
 * end), boxcmpC boxcmp_'s relation (2 after a fatal end), inboxC and boxinC
 * 1 for inside, else 0. */
QXF_API void boxempC(double *box);
QXF_API void boxmaxC(const double *a, double *b);
QXF_API void boxminC(const double *a, double *b);
QXF_API void maxbx2C(const double *a, double *b);
QXF_API void maxboxC(const double *a, const double *b, double *c);
QXF_API int32_t boxintC(const double *a, const double *b, double *c);
QXF_API int32_t boxcmpC(const double *a, const double *b);
QXF_API void boxscaC(const double *box, double factor, double *out);
QXF_API void boxfd2C(const double *xy, int32_t n, double *box);
QXF_API void boxfndC(const double *x, const double *y, int32_t n, double *box);
QXF_API int32_t inboxC(const double *box, const double *x, const double *y);
QXF_API int32_t boxinC(const int32_t *n, const double *x, const double *y, const double *box);

/* ---- the BND file and extents ---------------------------------------------------- */

/* The BND file: one box as record 1, code 7 (four 4-byte floats, 16 bytes)
 * in a single-precision coverage, 1007 (four 8-byte floats, 32 bytes) in a
 * double one, in the file byte order; a coverage with both is read from the
 * 16-byte one.  Sentinels (inverted, so never valid): the empty box
 * 9.999e35, the missing-BND box 9.999999680285692e37 and the missing-extent
 * box 8.999999970144369e27 (xmin, ymin the value, xmax, ymax its negation).
 * A box with a NaN bound is never valid.  Routines with a status: 0 success. */

/* Reads the BND box.  Status: the open's (no BND file; the missing-BND
 * box); 0 with the missing-BND box when the record cannot be read (short or
 * empty file); 0 with the stored box. */
QXF_API void boxget_(const char *cover, double *box, int32_t *status, size_t cover_len);
/* Writes the box in the coverage's precision (rounded to 4-byte floats in
 * a single one) beside the old file and renames it over, so a failure
 * leaves the old box.  Status -1 no coverage; else the create's, write's or
 * rename's.  The caller's box is unchanged. */
QXF_API void boxset_(const char *cover, const double *box, int32_t *status, size_t cover_len);
/* boxget_ on from, boxset_ on to: -1 source, -2 target, 0. */
QXF_API void boxcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* The best available extent: a valid BND box, else the box of the tics,
 * else of the line points of every annotation subclass; status -1 and the
 * missing-extent box when none is valid. */
QXF_API void bndget_(const char *cover, double *box, int32_t *status, size_t cover_len);
/* The union of the arcs' vertex boxes (the empty box for no arcs); the
 * open's status, the box then untouched. */
QXF_API void boxarc_(const char *cover, double *box, int32_t *status, size_t cover_len);
/* The box of the label points; the open's status. */
QXF_API void boxlb_(const char *cover, double *box, int32_t *status, size_t cover_len);
/* The stored box of polygon n (PAL, else PFF): -1 no polygon file, -2 no
 * such record. */
QXF_API void boxpol_(const char *cover, const int32_t *polygon, double *box, int32_t *status,
                     size_t cover_len);
/* The box of the line points of an annotation subclass, or of all of them
 * for "*".  A coverage that cannot be listed: "Cannot open %1% for
 * scanning." and the enumeration's status; a subclass that does not open:
 * "Cannot open %1% ANNO subclass %2% file." and the open's status
 * (non-fatal). */
QXF_API void boxann_(const char *cover, const char *subclass, double *box, int32_t *status,
                     size_t cover_len, size_t subclass_len);
/* The extent from polygon 1 (else the arcs) and the labels; -1 when nothing
 * was found (the empty box). */
QXF_API void boxcov_(const char *cover, double *box, int32_t *status, size_t cover_len);
/* Keeps the tics inside the BND box grown by a tenth of its width and
 * height on each side, and the four nearest its centre, with their further
 * items.  A coverage without a valid BND box keeps its tics.  Fatal: "Cannot
 * Open tic file (BOXCOV).", "Cannot create tic file (BOXCOV).".  When the
 * thinned tics cannot be written or put in place the tics stay as they were
 * (error under BOXTIC naming the coverage). */
QXF_API void boxtic_(const char *cover, size_t cover_len);

/* Value-argument twins: the cover (and subclass, target) as C strings, the
 * box and polygon through pointers as above; each returns the status of
 * its routine, -1 after a fatal end. */
QXF_API int32_t boxgetC(const char *cover, double *box);
QXF_API int32_t boxsetC(const char *cover, double *box);
QXF_API int32_t bndgetC(const char *cover, double *box);
QXF_API int32_t boxarcC(const char *cover, double *box);
QXF_API int32_t boxlbC(const char *cover, double *box);
QXF_API int32_t boxcovC(const char *cover, double *box);
QXF_API int32_t boxannC(const char *cover, const char *subclass, double *box);
QXF_API int32_t boxcpyC(const char *from, const char *to);
QXF_API int32_t boxpolC(const char *cover, const int32_t *polygon, double *box);
QXF_API void boxticC(const char *cover);

/* ---- tolerances ------------------------------------------------------------------- */

/* Tolerance codes: 1 Fuzzy, 4 Dangle, 5 Tic Match, 6 Edit, 7 Node Snap, 8
 * Weed, 9 Grain, 10 Snap, 11 Database ID, 12 Transaction ID (the standard
 * list); status 1 verified, 2 not.  The TOL file: code 40 (variable-record,
 * 4-word records: code, status, 8-byte value) or, read when that is
 * missing, code 22 (12-byte fixed records with a 4-byte value); a new file
 * is the 12-byte form in a single-precision coverage. */

/* The n tolerances of the codes, stored or default (status 2): code 1 kept
 * when non-zero, 6..10 when verified, the others when found.  Defaults from
 * the extent E of bndget_ (2 when there is none): fuzzy 0.002 for 1 < E <
 * 100, else E / 10,000; edit E / 100; 7..10 E / 1,000; the others 0.
 * Status 0 (n below 1: nothing done). */
QXF_API void tolget_(const char *cover, const int32_t *n, const int32_t *codes,
                     int32_t *statuses, double *values, int32_t *status, size_t cover_len);
/* Writes the n tolerances: a stored code takes the value, and status 1
 * when verified is asked, else 2 when the value grows, else its own; new
 * codes are appended.  Status: the create's failure, else the first
 * failing rewrite's or append's; 0.  The caller's arrays are unchanged; n
 * below 1 does nothing.  Codes and statuses are not checked: any code is
 * stored (tolget_ reads it back; tollst_ and tolcpy_ use only the standard
 * list), a new code's status is stored as given, and a status other than 1
 * counts as not verified when a stored code is rewritten. */
QXF_API void tolset_(const char *cover, const int32_t *n, const int32_t *codes,
                     const int32_t *statuses, const double *values, int32_t *status,
                     size_t cover_len);
/* The ten standard tolerances (defaults included) into the target; -2 when
 * it cannot be written. */
QXF_API void tolcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* Paged listing: "Tolerance       Value", "--------------- ---------------",
 * then "%1% %2,-15% %3%" per code (name, value, "Verified"). */
QXF_API void tollst_(const char *cover, size_t cover_len);
/* Kept values of codes 1..16: action 1 stores value, 2 returns it (a code
 * outside 1..16: nothing).  Another action: fatal "%1% is an illegal KACT
 * code." (TOLKEE). */
QXF_API void tolkee_(double *value, const int32_t *code, const int32_t *action);
QXF_API int32_t tolgetC(const char *cover, int32_t n, const int32_t *codes, int32_t *statuses,
                        double *values);
QXF_API int32_t tolsetC(const char *cover, int32_t n, const int32_t *codes,
                        const int32_t *statuses, const double *values);
QXF_API int32_t tolcpyC(const char *from, const char *to);

/* ---- coverages: existence and class presence ----------------------------------- */

/* A coverage exists exactly when its TIC file (code 3, else 1003) exists:
 * exists -1, else 0 (ticexi_). */
QXF_API void cexist_(const char *cover, int32_t *exists, size_t cover_len);
/* Class presence of a feature class type (and subclass): -1 no coverage; 0
 * absent; 1 its files present, its attribute table not; 2 both.  Point:
 * LAB without PAL or PFF; arc: ARC (AAT); polygon: PAL or PFF (PAT); node:
 * ARC (NAT); tic and bnd: always 2; annotation: the subclass file (TAT);
 * section and route: only their table, 2 or 0; link: LNK, 1 at most;
 * region: the RXP file (PAT of the subclass); 20 GRP: the GRP file, 2 or 0;
 * any other type 0.  Reports nothing. */
QXF_API void cfcexi_(const char *cover, const int32_t *type, const char *subclass,
                     int32_t *result, size_t cover_len, size_t subclass_len);
/* The features of a class (type 0: the records of the table path): 1 LAB,
 * 2 ARC, 3 PAL, 4 the NAT or else the largest node number of the arcs (an
 * arc with node 0 stops it: "Node numbers not sequential", status 0), 5, 7,
 * 8, 12, 102, 103 the attribute table's records, 6 the annotation subclass,
 * 11 the region PAL.  Status 0, or the open's (a read's for the nodes) with
 * count 0 and a non-fatal message (tag LSLCOUNT): "Unable to open LAB
 * file." and the rest.  Another type: fatal "%1% is not a recognized
 * feature class code" (LSLCOUNT). */
QXF_API void cfcnrec_(const char *cover, const int32_t *type, const char *subclass,
                      int32_t *count, int32_t *status, size_t cover_len, size_t subclass_len);
/* -1 when the path is a directory whose tavo directory has the directory
 * file of owner VEK, else 0. */
QXF_API void wrkexi_(const char *path, int32_t *result, size_t path_len);
/* 1 the coverage's polygon attribute table carries the storage-manager
 * marker, 0 not, -1 no such table, -3 the directory file cannot be read. */
QXF_API void cov_is_zxp_(const char *cover, int32_t *result, size_t cover_len);

/* Value-argument entries: cexistC 1 or 0; cfcexiC and cov_is_zxpC the
 * result; cfcnrecC the status when negative, else the count; ctypeC the
 * precision through the pointer; copenC the channel, or the negative
 * status; centryC the type, the subclass NUL-terminated in the caller's 128
 * bytes (at most 127 characters; a longer one is skipped with a warning),
 * the found code through the pointer; cvalC the value of cval_.  ccloseC,
 * c32bitC, c64bitC, cmode1C and cmodecC call cclose_, c32bit_, c64bit_,
 * cmode1_ and cmodec_ (qxfeat/frame.h).  After a fatal end cexistC,
 * centryC and cvalC return 0, cfcexiC, cfcnrecC, cov_is_zxpC and copenC
 * -1. */
QXF_API int32_t cexistC(const char *cover);
QXF_API int32_t cfcexiC(const char *cover, int32_t type, const char *subclass);
QXF_API int32_t cfcnrecC(const char *cover, int32_t type, const char *subclass);
QXF_API int32_t cov_is_zxpC(const char *cover);
QXF_API void ctypeC(const char *cover, int32_t *precision);
QXF_API int32_t copenC(const char *cover, int32_t filter);
QXF_API int32_t centryC(int32_t channel, char *subclass, int32_t *found);
QXF_API void ccloseC(int32_t channel);
QXF_API void c32bitC(void);
QXF_API void c64bitC(void);
QXF_API void cmode1C(const char *cover);
QXF_API void cmodecC(const char *cover);
QXF_API int32_t cvalC(int32_t kinfo);

/* ---- coverage creation and standard tables ------------------------------------- */

/* Creates a coverage in the current precision: the tavo directory and its
 * empty directory file when missing (creift_), the coverage directory, its
 * TIC table and the empty box as its BND file (crecvt_).  Status, in the
 * order of the checks: -1 the coverage exists (no message); -2 its name is
 * longer than 13 characters ("Coverage name %1% is too long") or not a
 * plain name of letters, digits, "_" and "-" ("Coverage name %1% is not a
 * supported name"), nothing created; creift_'s -1; crecvt_'s status. */
QXF_API void ccreat_(const char *cover, int32_t *status, size_t cover_len);
/* The coverage directory with its TIC table and empty BND file.  Status -1
 * the directory exists ("Directory %1% already exists."); else the failing
 * step's (the directory then stays).  Blank name: fatal "Blank coverage
 * name" (CRECVT). */
QXF_API void crecvt_(const char *cover, int32_t *status, size_t cover_len);
/* bldexs_ with the coverage as input and output; any failure -1. */
QXF_API void extcov_(const char *cover, const int32_t *code, int32_t *status, size_t cover_len);
/* Builds the standard tables of the output coverage for a table type code
 * 1..15 (1, 3, 8-15 a point table, 2 arcs, 5 and 7 .prf, 6 .arf, 4 none of
 * its own), always the TIC table (kept when it exists) and the BND table,
 * external on their class files, the identifier items named after the
 * input coverage.  table (32): the code's table; at_table (32): the input
 * coverage's attribute table name (kind 1, 2, or the BND table for code 4);
 * id_item (16): the ID item.  Status 0, the first failing definition's or
 * tavxtn_'s; -1 for a code outside 1..15 or an output coverage without
 * precision (nothing touched). */
QXF_API void bldexs_(const char *in_cover, const char *out_cover, const int32_t *code, char *table,
                     char *at_table, char *id_item, int32_t *status, size_t in_len,
                     size_t out_len, size_t table_len, size_t at_len, size_t id_len);
/* Defines a table (on *channel) and, with a template channel, gives it the
 * template's items with the floating standard items of class |cls| in the
 * precision (1 single, else double) and the redefined items shifted by the
 * change; a negative class renames the identifier items after the table's
 * coverage (class 9: the cover).  Status: tavdef_'s, tavfti_'s or the first
 * failing item addition's; 0.  fatdef_ is fatdf2_ with a blank cover. */
QXF_API void fatdf2_(const char *table, const char *dir, const char *owner, const char *cover,
                     const int32_t *templ, const int32_t *cls, const int32_t *precision,
                     int32_t *channel, int32_t *status, size_t table_len, size_t dir_len,
                     size_t owner_len, size_t cover_len);
QXF_API void fatdef_(const char *table, const char *dir, const char *owner, const int32_t *templ,
                     const int32_t *cls, const int32_t *precision, int32_t *channel,
                     int32_t *status, size_t table_len, size_t dir_len, size_t owner_len);
/* -1 when the coverage has the attribute table of the type (types 4 and
 * above: the PAT and the AAT), else 0. */
QXF_API void attexi_(const char *cover, const int32_t *type, int32_t *status, size_t cover_len);
/* same -1 when the two open attribute tables of the class have the same
 * user items (names, widths, output widths, decimals, types), else 0;
 * status 0. */
QXF_API void itmts2_(const int32_t *channel1, const int32_t *channel2, const int32_t *cls,
                     int32_t *same, int32_t *status);
/* itmts2_ on the two coverages' attribute tables.  Status -1 / -2 the first
 * / second table does not open ("Coverage %1% has no feature class
 * %3%.%2%"). */
QXF_API void itmtst_(const char *cover1, const char *cover2, const int32_t *cls,
                     const char *subclass, int32_t *same, int32_t *status, size_t cover1_len,
                     size_t cover2_len, size_t subclass_len);
/* -1 when the table opens and its record length is not the standard one of
 * class 1..8; else 0 (also for another class). */
QXF_API void jntest_(const char *table, const int32_t *cls, const char *dir, const char *owner,
                     int32_t *result, size_t table_len, size_t dir_len, size_t owner_len);

/* The live tables of the directory whose names up to their last dot are
 * the coverage name: names (capacity fields of names_len, 32), flags (-1
 * external, 0 internal), count; at most capacity.  Status 0, -1 no
 * directory file. */
QXF_API void tavmat_(const char *cover, const char *tavo_dir, const char *owner,
                     const int32_t *capacity, char *names, int32_t *flags, int32_t *count,
                     int32_t *status, size_t cover_len, size_t tavo_dir_len, size_t owner_len,
                     size_t names_len);
/* The coverage name followed by the table name from its last dot on. */
QXF_API void cpynam_(const char *table, const char *cover, char *new_name, size_t table_len,
                     size_t cover_len, size_t new_len);
/* The data path's file name in the coverage directory, in the coverage's
 * naming style (8.3: name.ext, ".VKX" added when there is none; long: a
 * ".VKX" dropped); blank when it names no file. */
QXF_API void cpypth_(const char *path, const char *cover, char *new_path, size_t path_len,
                     size_t cover_len, size_t new_len);
/* Renames the identifier items of the table on the channel from the first
 * coverage's to the second's; -1 when a new name and its old one both
 * exist (nothing renamed); 0. */
QXF_API void cnitem_(const int32_t *channel, const char *from, const char *to, int32_t *status,
                     size_t from_len, size_t to_len);
/* Names the identifier items at the kind's item numbers (1: 3, 4; 2: 6, 7;
 * 3: 3, 4; 4: 2, 3; 5: 7, 8; 6: 1, 2) after the coverage.  Another kind:
 * a warning, nothing done; a table that does not open: cantms_ level 1. */
QXF_API void rnitms_(const char *table, const char *cover, const char *tavo_dir,
                     const char *owner, const int32_t *kind, size_t table_len, size_t cover_len,
                     size_t tavo_dir_len, size_t owner_len);
/* Type 6, 7, 8 or 11 and the subclass when the table (extension TAT, SEC,
 * RAT, PAT + subclass) is a subclass table of a subclass the coverage has;
 * else type 0 and a blank subclass.  Status 0, -1 no coverage. */
QXF_API void ruscls_(const char *cover, const char *table, char *subclass, int32_t *type,
                     int32_t *status, size_t cover_len, size_t table_len, size_t subclass_len);
/* "** Could not open "%1%" **": level 1 non-fatal, 2 error, 3 fatal; any
 * other level the fatal "ILLEGAL ERROR LEVEL" (CANTMS). */
QXF_API void cantms_(const char *name, const int32_t *level, size_t name_len);

/* Value-argument twins: ccreatC and extcovC return the status of ccreat_
 * and extcov_ (-1 after a fatal end); creiftC 1 when creift_ succeeded,
 * else -1. */
QXF_API int32_t ccreatC(const char *cover);
QXF_API int32_t creiftC(const char *cover);
QXF_API int32_t extcovC(const char *cover, int32_t code);

/* ---- coverage: the tavo directory of a new coverage ------------------------- */

/* creift_(cover in, status out): makes sure the coverage's workspace has a
 * tavo directory and the directory file of owner "vek" (an empty file of
 * 380-byte records); call it before the first table is defined there
 * (tavdef_ gives -2 without the directory file).  Status 0 when both exist
 * afterwards, -1 otherwise: "Unable to create TAVO directory %1%" when the
 * directory cannot be made, "Unable to create directory file %1%" when the
 * file cannot be (both non-fatal).  A blank cover is fatal "Blank coverage
 * name" (tag CREIFT). */
QXF_API void creift_(const char *cover, int32_t *status, size_t cover_len);

/* ---- the coverage's table set ---------------------------------------------------- */

/* Points the external table (name, 32) of the tavo directory and owner at
 * the data path: record 1 of the table's own data file, 80 bytes, becomes
 * the path relative to the tavo directory.  Status 0; -1 when the directory
 * file cannot be opened, the table is not there, it is not external (no
 * "XX" mark), it carries the storage-manager marker while the override is
 * off, the relative path is longer than 80 characters, or its own data
 * file cannot be opened or written (nothing is written in the first
 * cases). */
QXF_API void rextrn_(const char *table, const char *path, const char *tavo_dir,
                     const char *owner, int32_t *status, size_t table_len, size_t path_len,
                     size_t tavo_dir_len, size_t owner_len);

/* ---- attribute-table copies by class ------------------------------------------- */

/* Each copy opens the source coverage's attribute table of its class
 * read-only, creates the target coverage's table of the class with it as
 * template (tavcat_: the standard items in the target's precision, then the
 * source's further items) and copies exactly the source's record count of
 * records, each under the same record number.  Coverages are paths (255),
 * subclasses names (32).  Statuses, in the order of the checks: -1 the
 * source table does not open; -2 the target table cannot be created (a
 * table of its name exists, no free channel); the precision checks below;
 * -1 a record read that fails before the last record; -4 a record write
 * that fails; 0 copied.  Every table opened is closed on every path; a
 * target created before a later failure stays (the caller reports it).
 * No messages except the fatal one of patcpy2_.
 *
 * aatcpy_: the AAT; bytes 1-16 unchanged, LENGTH (4 bytes in a single-,
 * 8 in a double-precision coverage) narrowed or widened, the rest of the
 * record moved to its new place (a record grows by 4 bytes single ->
 * double).  -2 also when either coverage has no precision (after the
 * create). */
QXF_API void aatcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* patcpy_: the PAT; AREA and PERIMETER at byte 1 converted as LENGTH, the
 * rest moved (a record shrinks by 8 bytes double -> single).  -1 when the
 * source coverage has no precision, -2 when the target has none. */
QXF_API void patcpy_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* patcpy2_: a blank subclass means the coverage's PAT (class 3), another
 * the region subclass's (class 11); records as patcpy_.  From the coverage
 * PAT into a region subclass, record 1 (the outside polygon) is dropped:
 * the target's records are the source's 2, 3, ... numbered 1, 2, ..., and
 * the subclass number item (the subclass followed by "#") of each holds
 * its record number; an empty PAT creates nothing and gives 0.  A target
 * without that item is erased again, both tables are closed and the fatal
 * "Item definition error for region PAT" (PATCPY2) follows (status -2).
 * Precision failures as patcpy_. */
QXF_API void patcpy2_(const char *from, const char *from_sub, const char *to, const char *to_sub,
                      int32_t *status, size_t from_len, size_t from_sub_len, size_t to_len,
                      size_t to_sub_len);
/* natcpy_: the NAT byte for byte; *largest the largest third word (bytes
 * 9-12) of the records copied, 0 for none. */
QXF_API void natcpy_(const char *from, const char *to, int32_t *largest, int32_t *status,
                     size_t from_len, size_t to_len);
/* ratcpy_, seccpy_, tatcpy_: the route, section and annotation subclass
 * tables; a subclass "*" copies every subclass of the class that the
 * source has with an attribute table to the same subclass of the target,
 * stopping at the first failure (-3 when the source cannot be enumerated).
 * ratcpy_ and seccpy_ copy byte for byte and give the largest second word
 * (bytes 5-8) and eighth word (bytes 29-32) of the records copied (with
 * "*", of the last subclass copied; 0 for none); tatcpy_ copies through the
 * engine (tavcpy_). */
QXF_API void ratcpy_(const char *from, const char *from_sub, const char *to, const char *to_sub,
                     int32_t *largest, int32_t *status, size_t from_len, size_t from_sub_len,
                     size_t to_len, size_t to_sub_len);
QXF_API void seccpy_(const char *from, const char *from_sub, const char *to, const char *to_sub,
                     int32_t *largest, int32_t *status, size_t from_len, size_t from_sub_len,
                     size_t to_len, size_t to_sub_len);
QXF_API void tatcpy_(const char *from, const char *from_sub, const char *to, const char *to_sub,
                     int32_t *status, size_t from_len, size_t from_sub_len, size_t to_len,
                     size_t to_sub_len);

/* ---- copying a coverage's tables ---------------------------------------------------- */

/* cpycov_: every table of the source's table set (at most 1000) gets a twin
 * named after the target (cpynam_) in the target's tavo directory, defined
 * with the source as template: an internal table's records are copied; an
 * external twin is pointed at the source data file's name in the target
 * coverage directory.  Unless the twin is a subclass table of a subclass
 * the target has, and when the coverage names differ, the identifier items
 * are renamed after the target.  The twin is then reopened read-only and
 * receives the item index files, the history archive and the XML
 * companion.  Goes on past failures; non-fatal messages (CPYCOV):
 *   "Unable to Access %1% from %2%" a table that does not open (skipped:
 *     it did not go over), or a twin that cannot be defined while no table
 *     of its name exists, or whose records or path do not go over (the
 *     twin erased): -4;
 *   " Item %1% or %2% already exists in %3%": -2;
 *   "Unable to reopen copy of TAVO file %1%.": -4;
 *   "Unable to copy VarDOMEX history for %1% ": -3.
 * A twin that exists already (the class copy made it) is skipped in
 * silence and left as it is.  Status: -1 the source's directory file does
 * not open; the code of the last failure met; 0.  No tables: the
 * information "** No TAVO files associated with Coverage **", 0.  Each
 * twin is built under a work table name ("$$TEMP" and four digits) and
 * renamed to its own name last, so a copy stopped part-way (a kill too)
 * never leaves a twin of its name with part of its records or items; a
 * kill can leave the work table.  cpygrd_ builds its twins the same way. */
QXF_API void cpycov_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* cpygrd_: the same for a table set of at most 100, all or nothing per
 * table: at the first failure the failing twin is erased (an external
 * twin's data file kept), the twins before it stay, status -99.  Every
 * twin gets its records (an external one on its relocated data file),
 * index files and XML companion ("Unable to copy metadata files" when that
 * fails; the twin stays).  -1 the directory file does not open; 0. */
QXF_API void cpygrd_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* cpyadd_: the ADD table (COVER.ADD), external on the target's ADD file
 * (file code 43), its records and identifier items; cpytrn_: the TRN table
 * (COVER.TRN), an ordinary table with its records.  Status: -1 the source
 * does not open; -2 the target cannot be defined; the status of making the
 * target external or of the record copy (both closed, the target stays);
 * -1 the target does not reopen; else that of the index copy (tavxcp_). */
QXF_API void cpyadd_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
QXF_API void cpytrn_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* cpyxmltab_: for every table of the target coverage whose source table
 * has an XML companion while it has none, copies the companion.  A target
 * table that does not open: "Unable to Access %1% from %2%" (CPYXMLTAB,
 * non-fatal), the next one.  Status 0, -1 the target's directory file does
 * not open. */
QXF_API void cpyxmltab_(const char *from, const char *to, int32_t *status, size_t from_len,
                        size_t to_len);

/* ---- the coverage copy ----------------------------------------------------------- */

/* ccopy_(from coverage, to coverage, status): a new coverage with every file
 * and every table of the source, named after the target: the directory's
 * regular files copied whole when the source precision equals the current
 * one, both workspaces use the same naming style and the source has no GRP
 * file, else class by class (cmovec_); then the TIC and BND tables built
 * anew (precisions differ) or the fresh TIC table erased; then the tables
 * (cpycov_).  Symbolic links and other non-regular entries of the source
 * are never read.  The source is never changed.  Status, in the order of the
 * checks: -1 the source is no coverage (silent); -1 a table of the source
 * has a twin in the target workspace (copychk_'s notices; nothing created);
 * the status of the target's creation, ccreat_'s: -1 the target exists, -2
 * a bad or too long name (nothing created for either), -1 its tavo
 * directory or directory file cannot be made (creift_'s messages), then
 * the status of the step of crecvt_ that failed: the coverage directory's
 * (dcreat_: -2 its parent is missing or ambiguous, -3 the system refused,
 * as on a read-only file system), the TIC table's (ticcre_) or the BND
 * file's (boxset_); -1 the source directory cannot be read; the status of
 * building (extcov_: -1) or erasing (tavdat_) the TIC table; -1 the tables
 * did not go over ("**
 * Unable to copy attribute files **").  After a negative status past the
 * creation, the target coverage and the tables it received are removed.
 * 1: every step done but some files did not go over (each named by "Error
 * in copying "%1%" file."); the target stays.  0 copied.
 * The copy is built as a coverage of its own under a work name in the
 * target's workspace ("_COPY" and four digits) and takes the target's name
 * only when whole, its directory renamed last: a copy stopped at any moment
 * (a kill too) leaves no coverage under the target's name; a kill can leave
 * the work coverage, and in the last steps tables of the target's name
 * whose data file is not there (their opens fail). */
QXF_API void ccopy_(const char *from, const char *to, int32_t *status, size_t from_len,
                    size_t to_len);
/* ccopyex_: ccopy_ always class by class, skipping the classes whose word
 * occurs in the exclusion list (see cmovec_). */
QXF_API void ccopyex_(const char *from, const char *to, const char *exclude, int32_t *status,
                      size_t from_len, size_t to_len, size_t exclude_len);
/* cmovec_(from directory, to directory, exclusion list, status): each
 * regular file of the source coverage directory goes to the routine of its
 * class (ARC, LAB, TIC, BND, PAL, CNT, TXT, TAT, PAT, AAT, NAT, NAL, RAT,
 * SEC, MSK, TOL, PFF, TRN, PRJ, LOG, LNK, ADP, ADD, ADI, XBN, ABN, PBN, TBN,
 * RBN, REJ, RXP, GRP, METADATA.XML and their partners ARX, DBLTIC, DBLBND,
 * PAX, CNX, NAX, PAR, PFX; QXG files as bytes); any other file is skipped.
 * A list of 3 or more characters skips the classes whose word it contains
 * (exact case, substring).  A file that fails: "Error in copying "%1%"
 * file." (the class, non-fatal), the scan goes on.  Status 0; 1 a file
 * failed; -1 the source directory cannot be read. */
QXF_API void cmovec_(const char *from, const char *to, const char *exclude, int32_t *status,
                     size_t from_len, size_t to_len, size_t exclude_len);
/* copychk_: every table of the source whose twin exists in the target's
 * workspace: the notice "%1% already exists in the output workspace."; -1
 * when any, else 0 (also when the source has no tables). */
QXF_API void copychk_(const char *from, const char *to, int32_t *status, size_t from_len,
                      size_t to_len);
/* cpyxml_: copies the METADATA file (code 104) when the target lacks it and
 * the tables' XML companions the target lacks; -1 the source is no
 * coverage; 0. */
QXF_API void cpyxml_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* Value forms: the status; cmovecC consults the list by its string length. */
QXF_API int32_t ccopyC(const char *from, const char *to);
QXF_API int32_t cmovecC(const char *from, const char *to, const char *exclude);

/* ---- renaming and deleting a coverage, the upkeep of its tables ------------------- */

/* crenam_(from coverage, to coverage, status): renames the coverage
 * directory, rewrites its GRP subclass files (grprnm_ "*") and makes every
 * table of its table set follow (rntavo_'s steps).  All or nothing; the
 * checks, in this order, before anything moves:
 *   -4 the new name part is not an acceptable coverage name ("Coverage name
 *      %1% is not a supported name");
 *   -2 the target directory exists ("%1% already exists", the argument);
 *   -3 the target lies in another workspace or tavo directory ("%1% is not
 *      in the workspace of %2%"), or the table set cannot be listed ("**
 *      Unable to rename attribute files **");
 *   -2 a table's new name is taken (" Name conflict %1%" for each).
 * Then -2 when the directory rename finds the target, -3 when it fails
 * otherwise (nothing changed).  A failure after the directory moved (a
 * table rename, re-pointing or identifier item rename) is undone: the
 * directory moved back, the GRP files rewritten under the old name, every
 * table renamed back and re-pointed; what cannot be undone is named in a
 * message; status -3.  All messages non-fatal (CRENAM, RNTAVO). */
QXF_API void crenam_(const char *from, const char *to, int32_t *status, size_t from_len,
                     size_t to_len);
/* cdelet_(coverage, status): erases the coverage's external tables whose
 * data lie in it (kltavo_ mode 1; data files kept), then deletes the
 * directory (never following a link).  Status -1: a blank argument, a name
 * part that is not a plain coverage name, a symbolic link, no coverage (no
 * TIC file), or a directory in use ("Cannot delete %1%" with the path,
 * then "Insufficient rights or someone using it."; non-fatal); then
 * kltavo_'s non-zero status (the directory and the tables not yet erased
 * stay); then the directory delete's status (ddelet_); 0 deleted.
 * Internal tables named after the coverage stay. */
QXF_API void cdelet_(const char *cover, int32_t *status, size_t cover_len);
/* Value forms: the status. */
QXF_API int32_t crenamC(const char *from, const char *to);
QXF_API int32_t cdeletC(const char *cover);

/* rntavo_(old coverage, new coverage, status): the tables of the old
 * coverage name follow the new coverage (same tavo directory): each is
 * renamed (cpynam_), an external one pointed at its data file's name in
 * the new directory (a section, route or region subclass table is then
 * done), then opened read-write and its identifier items renamed.  Goes on
 * past failures; non-fatal messages (RNTAVO): " Name conflict %1%" (-2);
 * by the open's status " Data file %1% not found.", " Unable to open TAVO
 * directory file.", " Unable to open items file or data file - possible
 * file permission problems.", " Unable to open external data file -
 * possible file permission problems.", " Error accessing %1%." (-4);
 * " Item %1% or %2% already exists in %3%" (-3).  Status -1 the directory
 * file does not open; the code of the last failure; 0 (also for no tables,
 * with the information "** No TAVO files associated with Coverage **"). */
QXF_API void rntavo_(const char *old_cover, const char *new_cover, int32_t *status,
                     size_t old_len, size_t new_len);
/* kltavo_(coverage, mode, status): mode 1 erases the external tables whose
 * data file lies in the coverage directory (a table whose recorded file
 * exists elsewhere while the coverage has none stays), any other mode
 * every table of the coverage; data files are always kept.  Mode + 10:
 * notices "No TAVO files found for %1%" (no tables) and, for mode 2,
 * "Killed TAVO files for %1%".  A table that cannot be located or erased:
 * "Unable to Delete %1%" (non-fatal), the next one.  Status -1 a blank
 * coverage or no directory file; -2 an erasure failed; 0 (a table whose
 * data file cannot be located only gives the message). */
QXF_API void kltavo_(const char *cover, const int32_t *mode, int32_t *status, size_t cover_len);
/* extavo_(coverage, status): points every external table at its data
 * file's name in the coverage directory.  "%1% is missing - coverage may
 * be corrupt" (the path) when that file is missing (status -1 for it),
 * "Unable to EXTERNAL %1%" when the pointing fails (its status).  Status -1
 * no directory file; 0 no tables ("** No TAVO files associated with
 * Coverage **"); else that of the last external table. */
QXF_API void extavo_(const char *cover, int32_t *status, size_t cover_len);
/* frffat_(table, coverage, kind, status): installs the table as the
 * coverage's PAT (kind 1 or 3, and any kind other than 2; its data file,
 * code 12, becomes the file of code 18) or AAT (kind 2; code 15 becomes
 * 19).  -1 when the table or its
 * data file does not exist (nothing changed).  The old attribute table and
 * data file are kept aside until the new ones are in place and restored on
 * any failure (its status; nothing changed); 0. */
QXF_API void frffat_(const char *table, const char *cover, const int32_t *kind, int32_t *status,
                     size_t table_len, size_t cover_len);
/* cmpwrk_(coverage, work coverage, status): for each table of the coverage
 * and the work copy's table of the same name part after the coverage name,
 * brings the work table's index files up to date (tavxtu_); a table without
 * a partner is skipped, one that does not open gives "Unable to Access %1%
 * from %2%".  Status -1 a directory file does not open; -2 an update
 * failed (at once); 0 (also when either has no tables, with "** No TAVO
 * files associated with Coverage **"). */
QXF_API void cmpwrk_(const char *cover, const char *work, int32_t *status, size_t cover_len,
                     size_t work_len);
/* rbdinx_(coverage, status): rebuilds the item index files of every table
 * (tavxbd_, opened in mode 3).  A table that does not open: "Unable to
 * Access %1% from %2%"; an empty table: "File %1% contains no records";
 * both go on with the next table.  Status -1 no directory file; -2 a
 * rebuild failed (at once); 0. */
QXF_API void rbdinx_(const char *cover, int32_t *status, size_t cover_len);

/* ---- the mask ----------------------------------------------------------------------- */

/* One mask for the process: a raster of square cells over an extent, at
 * most 262,144 cells (ncols x nrows), with two layers of 8,192 words:
 * layer 1 the occupied cells, layer 2 the cells marked twice (mskad2_).
 * Cell (row, column) from 1, rows from ymin up, columns from xmin right, is
 * bit (row - 1) x ncols + column of a layer.  The MSK file (file code of
 * the caller's choice, 21 in a coverage copy) is a variable-record file of
 * type word -code, fixed records of 8,192 words, a 12-word user header
 * (xmin, ymin, xmax, ymax, cell size as doubles, ncols, nrows as int32)
 * and layer 1 as record 1, layer 2 as record 2 when it is defined.  Boxes
 * are xmin, ymin, xmax, ymax.  Before the first mskrd_ the mask has no
 * cells: marking does nothing, tests give 1, mskxyc_ gives 0s, mskbxx_ the
 * empty mask's box and msksiz_ 0.0. */

/* Builds the mask from the coverage file of the code.  Both layers are
 * cleared first.  An MSK file (type word below 1) whose header has ncols
 * and nrows of at least 1, ncols x nrows <= 262,144, a finite extent and a
 * positive finite cell size is read back: header, layer 1 from record 1,
 * layer 2 from record 2 (at most 8,192 words each; the layer-2 flag set
 * exactly when record 2 was read); status 0.  Otherwise the mask is laid
 * over the coverage's best extent (bndget_; (-1, -1, 1, 1) when it has
 * none, which also clears the layer-2 flag), grown by 1.0 on each side
 * when its area is below 1.0: cell size sqrt(area / 262,144) (never below
 * a 262,144th of either side), ncols = width / cell size and nrows =
 * height / cell size truncated, then ncols + 1 and after it nrows + 1 where
 * the cells still fit.  A file of another kind (type word 1 or more) then
 * marks the box of four 4-byte floats at the start of each record (shorter
 * records are skipped), status 0; no file, an unreadable one or an MSK file
 * with a header outside those bounds: status -1 with the empty mask. */
QXF_API void mskrd_(const char *cover, const int32_t *code, int32_t *status, size_t cover_len);
/* Writes the mask as the MSK file of the code: a new file beside the old
 * one, renamed over it, so a failure leaves the old file.  Status -1 when
 * a file is there that is not an MSK file (not a variable-record file, or
 * its type word is 1 or more: another class file of the coverage), nothing
 * written; else the create's, a record write's or the rename's; 0.  The
 * mask itself is unchanged. */
QXF_API void mskwrt_(const char *cover, const int32_t *code, int32_t *status, size_t cover_len);
/* The cell range of a box: each end 1 at or below the mask's minimum (and
 * for NaN), ncols - 1 / nrows - 1 at or above its maximum, else the cell
 * holding the coordinate (high ends) or the one before it (low ends),
 * always within 1 .. ncols - 1 and 1 .. nrows - 1 (1 for a mask one cell
 * wide).  Ends are not put in order. */
QXF_API void mskxyc_(const double *box, int32_t *low_row, int32_t *low_col, int32_t *high_row,
                     int32_t *high_col);
/* Marks every cell of the box's range (ends put in order) in layer 1. */
QXF_API void mskadd_(const double *box);
/* Marks the cells of the range grown by one cell on each side (up to row
 * nrows and column ncols): a cell marked in layer 1 is marked in layer 2,
 * others in layer 1; sets the layer-2 flag. */
QXF_API void mskad2_(const double *box);
/* result 2 when a cell of the box's range is marked in layer 1, else 1. */
QXF_API void msktst_(const double *box, int32_t *result);
/* result 2 when a cell of the range is marked in both layers, else 1.  No
 * layer 2 defined: fatal "Only on layer defined (MSKTS2)", result
 * untouched. */
QXF_API void mskts2_(const double *box, int32_t *result);
/* The extent of the cells marked in layer 1 (rows 1 .. nrows - 1, columns
 * 1 .. ncols - 1) grown by one cell; a side at the mask's edge is -9.9e8
 * (low) or 9.9e8 (high), so an empty mask gives (-9.9e8, -9.9e8, 9.9e8,
 * 9.9e8). */
QXF_API void mskbxx_(double *box);
/* The cells marked in layer 1 times the cell area. */
QXF_API void msksiz_(double *area);
/* Parameters: valmskd_ 1 xmin, 2 ymin, 3 xmax, 4 ymax, 5 cell size, else
 * 0.0; valmski_ 1 ncols, 2 nrows, 3 the layer size 8,192, else 0; valmsk_
 * word i (1..8,192) of layer 1, else 0. */
QXF_API double valmskd_(const int32_t *code);
QXF_API int32_t valmski_(const int32_t *code);
QXF_API int32_t valmsk_(const int32_t *i);

/* Value-argument forms: mskrdC and mskwrtC return the status, msktstC and
 * mskts2C the result (1 after a fatal end), msksizC the area. */
QXF_API int32_t mskrdC(const char *cover, int32_t code);
QXF_API int32_t mskwrtC(const char *cover, int32_t code);
QXF_API void mskaddC(const double *box);
QXF_API void mskad2C(const double *box);
QXF_API int32_t msktstC(const double *box);
QXF_API int32_t mskts2C(const double *box);
QXF_API double msksizC(void);
QXF_API void mskxycC(const double *box, int32_t *low_row, int32_t *low_col, int32_t *high_row,
                     int32_t *high_col);

/* ---- the current coverage: one-coverage host routines ----------------------------- */

/* One current coverage for the process, read and written without feature
 * handles.  Its ARC, LAB and annotation files (of the subclass covcla_
 * selects) are opened for update on first use, or created when they do
 * not open; when neither works: "Cannot create ARC for %1%", "Cannot
 * create LAB for %1%" or "Cannot create TXT for %2% of %1%" (non-fatal,
 * tagged with the routine; %1% the coverage, %2% the subclass) and that
 * family's calls return at once from then on (gettxt_ with status -1,
 * getlin_ and getpnt_ without touching their status, the put routines
 * silently), as they do after covcls_, until the next covopn_ or covcre_.
 * covopn_ and covcre_ close nothing: close the previous coverage first.
 * Points are (x, y) doubles; the coordinate array of getlin_ and putlin_
 * holds interleaved x, y pairs. */

/* Makes an existing coverage current (mode 2): the box from its BND file
 * (the empty box when it has none), the tics present when four or more can
 * be read, the centroids opened for getcnt_.  Status 0; -1 no such
 * coverage, nothing changed. */
QXF_API void covopn_(const char *cover, int32_t *status, size_t cover_len);
/* Makes a coverage current for writing (mode 1): the empty box, no tics,
 * no centroids; no file is touched.  Status 0. */
QXF_API void covcre_(const char *cover, int32_t *status, size_t cover_len);
/* Closes the files the current coverage holds; when it had fewer than four
 * tics and its box is valid, appends the tics 1 (xmax, ymin), 4 (xmax,
 * ymax), 2 (xmin, ymin), 3 (xmin, ymax) to the TIC table of cover; then
 * writes the box as the BND of cover (statuses not reported). */
QXF_API void covcls_(const char *cover, size_t cover_len);
/* Selects the annotation subclass of gettxt_ and puttxt_; another one than
 * the current closes the open annotation file. */
QXF_API void covcla_(const char *subclass, size_t subclass_len);
/* 1 the ARC handle, 2 the LAB handle, 3 the CNT handle, 4 the mode, 5 the
 * annotation handle (0 unused, -1 failed; after covcls_ the closed
 * handle).  Another code: fatal "Illegal KVAL code (COVINF).", 0. */
QXF_API int32_t covinf_(const int32_t *code);
/* Sets whether the tics count as present (a logical, -1 true). */
QXF_API void covsetqtics_(const int32_t *flag);
/* The next ARC record: user id, vertex count and the pairs, whole (xy must
 * hold the longest ARC record of the file; 500 vertices for the lines
 * putlin_ writes).  Status 0, or the open's, create's or read's (end of
 * file -1). */
QXF_API void getlin_(int32_t *id, int32_t *n, double *xy, int32_t *status);
/* Appends a line of n vertices as ARC records of at most 500 vertices, each
 * after the first starting at the last vertex of the one before (1,000
 * vertices: 1-500, 500-999, 999-1,000); nodes and polygons 0; n below 1
 * writes nothing.  Every vertex widens the box. */
QXF_API void putlin_(const int32_t *id, const int32_t *n, const double *xy);
/* The next label point by the label counter (record 1, 2, ...).  Status 0,
 * or the open's, create's or read's. */
QXF_API void getpnt_(int32_t *id, double *xy, int32_t *status);
/* Appends the LAB record (id, second, x, y, box1, box2, 0, 0) as record
 * count + 1; the point widens the box. */
QXF_API void putlab_(const int32_t *id, const int32_t *second, const double *xy,
                     const double *box2, const double *box1);
/* putlab_ with second 0 and the placeholder box (1, 0, 0, 0), which the
 * LAB family stores as (x, y, x, y). */
QXF_API void putpnt_(const int32_t *id, const double *xy);
/* The next centroid with the user id of its first label (through the LAB
 * file, opened on first use), or id 0 and (0, 0) for a centroid without
 * labels.  Status 0; -9 no centroids were opened (always after covcre_);
 * the read's status; -1 the LAB file cannot be had; a failed label read's
 * status. */
QXF_API void getcnt_(int32_t *id, double *xy, int32_t *status);
/* The next annotation of the subclass: id (word 1), text length and text
 * (blank-padded into text_len), point count n and the points into x and y
 * (room for 520), word 4, the angle from the first to the last point in
 * radians 0 .. 2 pi (0 when they coincide), height, word 3, word 2.
 * Status -1 when the file cannot be had, the read's, or 0. */
QXF_API void gettxt_(int32_t *id, int32_t *text_length, char *text, int32_t *n, double *x,
                     double *y, int32_t *word4, double *angle, double *height, float *word3,
                     int32_t *word2, int32_t *status, size_t text_len);
/* Appends an annotation: nothing for word 2 of 0, a point count below 1 or
 * a text whose first text_length characters are blank.  Points: n of them
 * (at most 500) after a copy of the first; one point with angle 0 stored
 * twice; one point with an angle (degrees) stored twice and followed by
 * the point text_length x height along the angle. */
QXF_API void puttxt_(const int32_t *id, const int32_t *text_length, const char *text,
                     const int32_t *n, const double *x, const double *y, const int32_t *word4,
                     const double *angle, const double *height, const float *word3,
                     const int32_t *word2, size_t text_len);

/* ---- the NAT builder ------------------------------------------------------------------ */

/* Starts the build of the output coverage's node attribute table from the
 * input's, ending a build still open.  Status, in the order of the checks:
 * -1 the input has no node attribute table; -2 it does not open; -3 the
 * output's cannot be created (after the old one is erased); -4 no empty
 * record; 0. */
QXF_API void natini_(const char *in_cover, const char *out_cover, int32_t *status, size_t in_len,
                     size_t out_len);
/* Renumbers the two end nodes of an arc in order of first appearance: a
 * node of position exactly 0.0 or 100.0 and number 1 or more is an input
 * node, written once with its input record (the empty record when that
 * cannot be read); any other is a new node with the empty record.  Item 1
 * gets the arc value, item 2 the new number, which replaces the node
 * argument.  Status: the first failing read or write, else 0.  Nothing
 * while no build is open. */
QXF_API void natwrt_(int32_t *node1, const float *position1, int32_t *node2,
                     const float *position2, const int32_t *arc_value, int32_t *status);
/* Ends the build, closing both tables. */
QXF_API void natend_(void);

/* ---- feature counts ------------------------------------------------------------ */

/* cntarc_(cover, out arcs, out segments (sum of n - 1), out highest node
 * number, out status): reads every ARC record.  Status 0; the open's
 * status (counts 0); -1 for a coverage without precision (no TIC file;
 * counts 0).  Fatal (tag "CNTARC"): "Inconsistent arc count (CNTARC)" when
 * the records read differ from the file's record count, "Inconsistent arc
 * segment count (CNTARC)" when the segments differ from (size in words -
 * 6 x arcs) / (2 x precision) - arcs. */
QXF_API void cntarc_(const char *cover, int32_t *arcs, int32_t *segments, int32_t *highest_node,
                     int32_t *status, size_t cover_len);
/* qkcnta_(cover, out arcs, out segments): the same two counts from the
 * ARC file's record count and size alone; both 0 when the arcs do not open
 * or the coverage has no precision. */
QXF_API void qkcnta_(const char *cover, int32_t *arcs, int32_t *segments, size_t cover_len);
/* cntlab_(cover, out labels, out status): the LAB file's record count;
 * status 0 or the open's (count 0). */
QXF_API void cntlab_(const char *cover, int32_t *labels, int32_t *status, size_t cover_len);
/* cntvrt_(cover, feature class type (2 arcs, 3 polygons), out status):
 * stores per feature VERTICES (arcs: n; polygons: the sum of the listed
 * arcs' n - the arc entries + the 0 entries + 1, one less for polygon 1),
 * and for polygons ARCS (the list length) and ISLANDS (its 0 entries) in
 * the attribute table, adding each missing item (B 4, output width 6) last
 * through addit_; an existing one gets the notice "Item %1% already
 * exists. Reinitializing values." and is overwritten.  Table record r
 * receives the counts of the r-th ARC or PAL record.  Statuses (tag
 * "CNTVRT", non-fatal messages), in order: -1 a class other than 2 or 3
 * (nothing changed); the open's, "Input coverage %1% does not exist";
 * addit_'s, "Unable to add VERTICES to FAT" (ARCS, ISLANDS); 0 for a table
 * without records; the open's, "Unable to open FAT for updating", "Unable
 * to open the ARC file", "Unable to open the PAL file"; a failed read ends
 * the loop with its status ("Unable to read record %1% of the FAT",
 * "Unable to read the ARC record of feature %1%", "Unable to read the PAL
 * record of feature %1%"; a PAL entry naming no arc of the file gives -1)
 * and a failed write with "Unable to write record %1% of the FAT"; the
 * records before it keep their new counts.  Every file is closed. */
QXF_API void cntvrt_(const char *cover, const int32_t *feature_class, int32_t *status,
                     size_t cover_len);
/* cntvrt_ by value; returns the status. */
QXF_API int32_t cntvrtC(const char *cover, const int32_t *feature_class);

#ifdef __cplusplus
}
#endif

#endif
