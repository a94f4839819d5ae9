/* The relational database interface: the DBI environment and the DBI
 * cursors through which relates reach TAVO tables and, through a provider
 * registered in the call table, external databases.
 *
 * Routines ending in "_" take every argument by pointer; text arguments are
 * blank-padded fields whose lengths follow all visible arguments as size_t,
 * in order.  Contracts are given where the routines are defined. */
#ifndef QXFEAT_DBI_H
#define QXFEAT_DBI_H

#include "qxfeat/export.h"

#ifdef __cplusplus
extern "C" {
#endif

QXF_API void rdbini_(void);
QXF_API void rdbend_(void);
QXF_API void rdbexi_(const int32_t *cursor, const char *name, int32_t *descriptor, int32_t *status,
                     size_t name_len);

/* ---- dBASE transfers ------------------------------------------------------------
 * They use the one dBASE reader and the one dBASE writer of the process and
 * hold their files only within the call.  Dialogues read lines from the
 * base library's input with the prompt "> ": words separated by blanks or
 * commas, "#" keeps a value, "END" alone ends the dialogue at once (status
 * 0), a blank line or the end of input asks "Are you done entering the
 * definitions" and then "Do you wish to use these definitions" (no: "***
 * No definitions entered ***", status -1).  Errors are non-fatal messages.
 *
 * rdbdti_(dBASE file, table path, prompt flag, out status): a new TAVO
 *   table with one item per field (the reader's mapping of the field type,
 *   each definition checked with chkitm_) and one record per live record.
 *   Prompt flag 1 runs rdbpm4_ first.  Status: 0 copied (notices "dBASE
 *   table %1% copied to TAVO table %2%" and "Items: %1%, Records: %2%", and
 *   "Number of records transfered is incomplete according to the header of
 *   %1%" when fewer live records came than the header says); the
 *   dialogue's status when it declined; -4 the file does not open, its
 *   header is unreadable or declares fewer than 1 or more than 255 fields,
 *   a field definition is unreadable or of an unknown type (no table made),
 *   the table cannot be defined, an item is not valid, or a value or record
 *   cannot be written: the table made is erased again ("TAVO table %1% not
 *   created").
 * rdbpm4_(field names (32 used), item names in/out (16), item definitions
 *   in/out (five int32 each), field count, out status): "<field_name>
 *   {item_name} {item_width} {output_width} {item_type} {decimal_places}".
 *   A new item name is kept at once; the definition is kept only when the
 *   whole line is valid (chkitm_).  Status 0 or -1.
 * rdbitd_(table path, dBASE file, prompt flag, out status): a new dBASE
 *   file with one field per item (the first 255) and one record per table
 *   record.  The file name takes ".dbf" when it has no extension; any other
 *   extension than ".dbf" (any case) is -1 before anything is opened.
 *   Prompt flag 1 runs rdbpm3_ first (when the table has items).  Status: 0
 *   copied ("TAVO table %1% copied to dBASE database %2%", "Fields: %1%,
 *   Records: %2%"); tavopn_'s status when the table does not open; the
 *   dialogue's status when it declined (no file made); -1 when the file
 *   cannot be created or a field cannot be defined (duplicate names in
 *   their first 10 characters, unsupported types, ...): the partial file
 *   and its ".cpg" are removed; the writer's non-zero status after "Error
 *   encoding data" or "Unable to insert record into dBASE file", the file
 *   then finished with the records written so far.
 * rdbpm3_(out item names, out field names, out field types, out field
 *   widths, out decimal places, out count, maximum, item list, item count,
 *   out status): "<item_name> {field_name} {field_width} {field_type}
 *   {decimal_places}", one definition per item, a later line replacing the
 *   whole definition; types D, C, N, L, F, M; widths and decimals -1 and
 *   types blank when not given; at most maximum definitions.  The item must
 *   be in the item list when the list is not empty.  Status 0 or -1. */
QXF_API void rdbdti_(const char *dbf, const char *table, const int32_t *prompt, int32_t *status,
                     size_t dbf_len, size_t table_len);
QXF_API void rdbpm4_(const char *field_names, char *item_names, int32_t *definitions,
                     const int32_t *count, int32_t *status, size_t field_names_len,
                     size_t item_names_len);
QXF_API void rdbitd_(const char *table, const char *dbf, const int32_t *prompt, int32_t *status,
                     size_t table_len, size_t dbf_len);
QXF_API void rdbpm3_(char *item_names, char *field_names, char *field_types,
                     int32_t *field_widths, int32_t *decimals, int32_t *count,
                     const int32_t *maximum, const char *item_list, const int32_t *item_count,
                     int32_t *status, size_t item_names_len, size_t field_names_len,
                     size_t field_types_len, size_t item_list_len);

#ifdef __cplusplus
}
#endif

#endif
