// The dBASE writer's routines that stay inside the library: appending the
// record buffer, finishing with an outcome and giving a file up.  The table transfers and the shapefile attribute files call
// it after putting every field with dbsire_; the other writer routines are
// exported (qxfeat/exchange.h).
#pragma once

#include <cstdint>

extern "C" {

// dbsirw_(status out): writes the record buffer as the next record and
// counts it.  Records are written to the file a buffer of them at a time.
// Status 0; -1 when no file is being written, no value has been put since
// the file was created (there is no buffer), or a write of the file has
// failed, by this call or before (the record is then not counted, and
// dbsird_ will not give the file its name).
void dbsirw_(int32_t *status);

}  // extern "C"

namespace qxf::dbf {

constexpr int kWriterFields = 255;       // fields one file may define
constexpr int kWarnRecordLength = 4001;  // longer records get status 2

// dbsird_ with its outcome: true when the file was finished and now has
// its name (or no file was being written); false when a write or the
// rename failed: the message "Unable to write dBASE file %1%" (non-fatal,
// tag "DBSIRD") has been given and the name keeps the file it had before.
bool finish_file();

// Gives up the file being written (a caller that cannot define its fields):
// its work file is removed and the name keeps the file it had before.
void abandon_file();

// The letter of field k (from 0) of the file being written; a blank when no
// file is open or k is not a field defined.
char writer_letter(int32_t field);

}  // namespace qxf::dbf
