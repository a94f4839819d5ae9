/* Names and paths: coverage file names from file codes, the parts of a path,
 * joins, extensions, the naming style of a workspace, the history qualifier
 * of table names and the gate for names that become file names.
 *
 * Every routine accepts "\" and "/" as separators and writes "/".  The part
 * routines (edir_, efile_, ename_, eextsn_, eextnd_, ejoin_, esub_ and their
 * variants) work on the text only; aname_ and fname_ make absolute,
 * normalised paths ("." and ".." resolved textually) with the caller's case.
 * A result that does not fit the caller's field is never cut: the field is
 * left blank (the value forms return -1 and an empty string), which every
 * caller treats as "not found".
 *
 * Value forms take NUL-terminated strings and write NUL-terminated results
 * into buffers of at least QXB_PATH_BUFFER bytes; they return 0, or -1 when
 * the result is empty, refused or too long. */
#ifndef QXBASE_NAMES_H
#define QXBASE_NAMES_H

#include "qxbase/api.h"

#define QXB_PATH_BUFFER 256 /* output buffers of the value forms */

QXB_BEGIN_DECLS

/* The path of a coverage file (code > 0), the coverage directory (0, -38;
 * a blank name gives the directory "tavo" of the current directory with code
 * 0 and the current directory with -38),
 * the name taken as a path (-17), the current directory for a blank name or
 * "*" (-8), separators only normalised with a leading "../" kept (-35), a
 * database definition file (-21: name + ".DBS" in the definition directory;
 * "*" gives the directory and the pattern "*.DBS"), or the real path of a
 * dBASE channel file (-5: one path for every spelling of one file). */
QXB_API void aname_(const char *name, char *path, const int32_t *code, size_t name_len,
                    size_t path_len);
QXB_API int32_t anameC(const char *name, char *path, int32_t code);
/* The path of a subclass file of a coverage (codes 16, 72, 73, 76, 89, 90,
 * 91, 94, 96, 97, 49, 93, 10016 and the variants); codes of coverage-wide
 * files give the aname_ path.  A subclass that is not a plain name (a
 * separator, "..", a control character) gives a blank path. */
QXB_API void fname_(const char *cover, const char *sub, char *path, const int32_t *code,
                    size_t cover_len, size_t sub_len, size_t path_len);

/* Directory part (blank for a bare name; "/" for a file in the root). */
QXB_API void edir_(const char *path, char *dir, size_t path_len, size_t dir_len);
QXB_API void edirs_(const char *path, char *dir, size_t path_len, size_t dir_len);
QXB_API int32_t edirC(const char *path, char *dir);
/* Last component with its extension. */
QXB_API void efile_(const char *path, char *file, size_t path_len, size_t file_len);
QXB_API int32_t efileC(const char *path, char *file);
/* Last component without its extension. */
QXB_API void ename_(const char *path, char *name, size_t path_len, size_t name_len);
QXB_API void enames_(const char *path, char *name, size_t path_len, size_t name_len);
QXB_API int32_t enameC(const char *path, char *name);
/* Extension of the last component with its dot (".DBF"); blank when none. */
QXB_API void eextsn_(const char *path, char *ext, size_t path_len, size_t ext_len);
QXB_API void eextsns_(const char *path, char *ext, size_t path_len, size_t ext_len);
QXB_API int32_t eextsnC(const char *path, char *ext);
/* The path with its extension replaced or added; the extension may be given
 * with or without its dot ("SHP", ".dbf"); a blank one removes it. */
QXB_API void eextnd_(const char *path, const char *ext, char *result, size_t path_len,
                     size_t ext_len, size_t result_len);
QXB_API void eextnds_(const char *path, const char *ext, char *result, size_t path_len,
                      size_t ext_len, size_t result_len);
QXB_API int32_t eextndC(const char *path, const char *ext, char *result);
/* Directory and name joined with "/"; an absolute name stands alone, a
 * blank directory gives the name. */
QXB_API void ejoin_(const char *dir, const char *name, char *path, size_t dir_len,
                    size_t name_len, size_t path_len);
QXB_API void ejoins_(const char *dir, const char *name, char *path, size_t dir_len,
                     size_t name_len, size_t path_len);
QXB_API int32_t ejoinC(const char *dir, const char *name, char *path);
/* The subdirectory join ("tavo" below a workspace). */
QXB_API void esub_(const char *dir, const char *sub, char *path, size_t dir_len, size_t sub_len,
                   size_t path_len);

/* Logical: true when the workspace of the coverage uses 8.3 file names.
 * The coverage's own files decide first ("*.vkx" files: 8.3; class files
 * without an extension: long), then the other coverages of its workspace in
 * name order, and when none tells, yes83ison_. */
QXB_API int32_t is83workspace_(const char *cover, size_t cover_len);
/* The system default style: 1 = 8.3 style, 0 = long style (the default). */
QXB_API int32_t yes83ison_(void);
/* Kind 1: the tavo directory of the workspace given as name (blank: the
 * current directory).  Other kinds give a blank path. */
QXB_API void mlname_(const char *name, const int32_t *kind, char *path, size_t name_len,
                     size_t path_len);

/* Logical: whether the name may become a file name.  Kind 1 (coverage) and
 * kind 5 (subclass, at most 13 characters): letters, digits, "_" and "-"
 * only.  Other kinds: no separator, "..", wildcard, control character or
 * blank inside. */
QXB_API int32_t qnamok_(const char *name, const int32_t *kind, size_t name_len);

/* Separators into the host form and into the stored form; on this system
 * both are "/".  In place is allowed. */
QXB_API void unix2win_(const char *in, char *out, size_t in_len, size_t out_len);
QXB_API void win2unix_(const char *in, char *out, size_t in_len, size_t out_len);
/* Logical: whether the first character of ch is one of the characters of
 * set. */
QXB_API int32_t wchk_(const char *ch, const char *set, size_t ch_len, size_t set_len);

/* The history qualifier of a table name: the suffix "{H}".  qhstnam_f_
 * answers whether the name carries it; hstnam_f_ strips it (flag 1) or puts
 * it on (flag 0; nothing when it is already there or does not fit). */
QXB_API int32_t qhstnam_f_(const char *name, size_t name_len);
QXB_API void hstnam_f_(char *name, const int32_t *flag, size_t name_len);

/* The identifier items of a coverage: the upper-cased coverage name (last
 * component of the path) followed by "#" (code 1) or "-ID" (code 2);
 * blank when it does not fit or the code is another. */
QXB_API void fatitm_(const char *cover, const int32_t *code, char *item, size_t cover_len,
                     size_t item_len);

QXB_END_DECLS

#endif
