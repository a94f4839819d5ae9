// The dBASE writer's routine that stays inside the library: appending the
// record buffer.  The table transfers and the shapefile attribute files call
// it after putting every field with dbsire_; the other writer routines are
// exported (qxfeat/exchange.h).
#pragma once

#include <cstdint>

extern "C" {

// dbsirw_(status out): writes the record buffer as the next record and
// counts it.  Status 0; -1 when no file is being written, no value has been
// put since the file was created (there is no buffer), or the write fails
// (the record is then not counted).
void dbsirw_(int32_t *status);

}  // extern "C"

namespace qxf::dbf {

constexpr int kWriterFields = 255;       // fields one file may define
constexpr int kWarnRecordLength = 4001;  // longer records get status 2

// The letter of field k (from 0) of the file being written; a blank when no
// file is open or k is not a field defined.
char writer_letter(int32_t field);

}  // namespace qxf::dbf
