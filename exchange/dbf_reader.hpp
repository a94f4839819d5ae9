// The dBASE reader's routines that stay inside the library: opening a table,
// the paged field listing, the field names and the list of the dBASE files
// of the current directory.  The table transfers and the shapefile reader
// call them; the record-level routines are exported (qxfeat/exchange.h).
//
// By-reference conventions: every argument by pointer, each text argument a
// blank-padded field whose length follows the visible arguments.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// dbsrop_(name, status): opens the table for the one reader of the process
// (closing a table it still holds) and its ".cpg" companion when there is
// one.  A name without an extension gets ".dbf".  Status 0, or -1 when the
// table cannot be opened.
void dbsrop_(const char *name, int32_t *status, size_t name_len);

// dbsrls_(name): the paged listing of the table's fields: a blank line, the
// two heading lines, then one line per field.  Leaves the reader closed.
void dbsrls_(const char *name, size_t name_len);

// dbsral_(name, names out, count out): the names of the table's fields in
// order, at most 255, into consecutive fields of names_len characters.
// Leaves the reader closed; count 0 after an error.
void dbsral_(const char *name, char *names, int32_t *count, size_t name_len, size_t names_len);

// dbsrtb_(wildcard, list out, count out, status out): the dBASE files of
// the current directory whose names match the wildcard, joined by ",";
// status 0, or -1 when the directory cannot be read.
void dbsrtb_(const char *wildcard, char *list, int32_t *count, int32_t *status, size_t wildcard_len,
             size_t list_len);

}  // extern "C"

namespace qxf::dbf {

// The fixed limits of the reader, which callers size their tables by.
constexpr int kReaderFields = 256;        // per-field tables
constexpr int kReaderRecordBytes = 5120;  // longest record read
constexpr int kFieldNamesListed = 255;    // names dbsral_ returns at most

// The number of the reader's latest table open (it counts every successful
// dbsrop_): a caller that opened the reader remembers it, and ends the
// reader (dbsrie_) at its own close only while no one has opened it since.
std::uint32_t reader_opens();

}  // namespace qxf::dbf
