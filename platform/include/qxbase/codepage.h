/* Code pages and text conversion between them.
 *
 * Three encodings meet here:
 *  - the storage encoding of texts the library keeps in its own files
 *    (annotation text, stored external paths): UTF-8;
 *  - the process code page, in which the host hands texts over: UTF-8
 *    (a process setting, so that single-byte code pages can be used);
 *  - the conversion code page of dBASE files, one slot for reading and one
 *    for writing (set by SetSourceCPG/setsrccpg_ with 1 and 0); an unset
 *    slot means the process code page.
 * Code-page names are canonical upper-case names such as "UTF-8",
 * "ISO-8859-1", "CP1252", "CP850".  Characters that the target cannot
 * represent, and bytes that are not characters of the source, become "?".
 * Converted texts that no longer fit are cut at a character boundary.
 *
 * The language-driver table maps the id of a dBASE header (byte 29) to a
 * code page: the common DOS and Windows code pages.  UTF-8 and the ISO code
 * pages have no id (0); their name goes into the ".cpg" companion. */
#ifndef QXBASE_CODEPAGE_H
#define QXBASE_CODEPAGE_H

#include "qxbase/api.h"

QXB_BEGIN_DECLS

/* In place, over the first length characters of the field: cpgcnvtiun_ from
 * the storage encoding to the process code page, answering by how many
 * characters the text became shorter; cpgcnvtinu_ from the process code page
 * to the storage encoding within capacity characters (and the field),
 * answering by how many it became longer.  Bytes freed by a shorter text
 * become blanks. */
QXB_API int32_t cpgcnvtiun_(char *text, const int32_t *length, size_t text_len);
QXB_API int32_t cpgcnvtinu_(char *text, const int32_t *length, const int32_t *capacity,
                            size_t text_len);
/* A stored path over its first length characters: cpgcnvtun_ storage to
 * process (reading), cpgcnvtnu_ process to storage (storing).  0, or -1 when
 * the converted path was cut to fit. */
QXB_API int32_t cpgcnvtun_(char *path, const int32_t *length, size_t path_len);
QXB_API int32_t cpgcnvtnu_(char *path, const int32_t *length, size_t path_len);

/* Above 0 (the class of codepage.hpp: 11, 12, 13, 21, 22) when the process
 * code page is a double-byte one; 0 otherwise (UTF-8 included). */
QXB_API int32_t eucchk_(void);
QXB_API int32_t ceucchk(void);

/* In place over n bytes: the text up to the first NUL (or all n bytes) is
 * converted from the reading slot to the process code page (cpgcnvtsnC) or
 * from the process code page to the writing slot (cpgcnvtnsC).  A text that
 * ended with a NUL inside the n bytes stays NUL-terminated; the bytes after
 * the result are NUL.  Result: the converted length in bytes, -1 for no
 * buffer. */
QXB_API int32_t cpgcnvtsnC(char *buffer, int32_t n);
QXB_API int32_t cpgcnvtnsC(char *buffer, int32_t n);

/* Non-zero when the language-driver table is available (always, unless a
 * test makes it fail). */
QXB_API int32_t LoadDBSMAT(void);
QXB_API int32_t dbsmatload_(void);

/* The code page of a language-driver id: GetNativeCPG writes it
 * NUL-terminated (buffer of at least 32 bytes) and answers 0, or an empty
 * name and -1 for an unknown id; getntvcpg_ blank-pads it (blank when
 * unknown). */
QXB_API int32_t GetNativeCPG(int32_t id, char *name);
QXB_API void getntvcpg_(const int32_t *id, char *name, size_t name_len);

/* The language-driver id of the process code page (0 when it has none) and
 * its name: GetLDID answers the id and writes the name (buffer of at least
 * 32 bytes); ldidget_ gives both by reference. */
QXB_API int32_t GetLDID(char *name);
QXB_API void ldidget_(int32_t *id, char *name, size_t name_len);

/* The process code page's name: GetCodePageC (buffer of at least 32 bytes;
 * the second argument is not used, callers pass 1) answers 0; getcpg_
 * blank-pads it. */
QXB_API int32_t GetCodePageC(char *name, int32_t form);
QXB_API void getcpg_(char *name, size_t name_len);

/* The code page named by a text such as the first line of a ".cpg"
 * companion ("UTF-8", "1252", "ANSI 1252", "OEM 850", "CP1252",
 * "ISO-8859-1"...): 0 and its canonical name (buffer of at least 32 bytes),
 * or -1 and an empty name. */
QXB_API int32_t GetCpgFromString(const char *line, char *name);

/* Makes the named code page the conversion code page for reading
 * (reading non-zero) or writing.  0, or -1 for an unknown name (the slot
 * stays as it was). */
QXB_API int32_t SetSourceCPG(const char *name, int32_t reading);
QXB_API int32_t setsrccpg_(const char *name, const int32_t *reading, size_t name_len);

/* The ".cpg" companion: readcpgfromfile_ reads its first line (at most 31
 * characters) and gives the code page it names (blank-padded; blank when
 * none): 0, -1 when the file cannot be read, -2 when it names no known code
 * page.  writecpgtofile_ writes the name alone, without a line end: 0, or -1
 * when the file cannot be created. */
QXB_API int32_t readcpgfromfile_(const char *path, char *name, size_t path_len, size_t name_len);
QXB_API int32_t writecpgtofile_(const char *path, const char *name, size_t path_len,
                                size_t name_len);

QXB_END_DECLS

#endif
