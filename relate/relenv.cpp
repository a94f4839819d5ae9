// The relate environment (relenv.hpp): emptied at the tabular start-up and
// looked up by name by the relate chains, the commit and rollback of table
// channels and the listings.
#include "relate/relenv.hpp"

#include <string>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxfeat/relate.h"

namespace qxf::rel {

Environment &environment() {
  static Environment e;
  return e;
}

const Relate *find(const char *name, std::size_t name_len) {
  const std::string key =
      qxb::upper_copy(qxb::trim_field(name, std::min<std::size_t>(name_len, 8)));
  const Environment &e = environment();
  for (std::int32_t i = 0; i < e.count && i < kRelates; ++i) {
    const Relate &r = e.relates[i];
    if (qxb::trim_field(r.name.data(), r.name.size()) == key) return &r;
  }
  return nullptr;
}

}  // namespace qxf::rel

namespace {

template <std::size_t N>
void copy_out(char *out, std::size_t out_len, const std::array<char, N> &field) {
  qxb::put_field(out, out_len, qxb::trim_field(field.data(), N));
}

}  // namespace

// relini_(): empties the relate environment (count 0).  Open relate chains
// are not touched.
void relini_(void) {
  qxf::entry([] { qxf::rel::environment().count = 0; });
}

// relgt2_(name, out table, database, item, column, type, access, out
// ZXDBASE#, out ZXLCKID#, out WHERE clause, out status): the whole
// definition of the relate named by the first 8 characters of name,
// upper-cased; each text is cut or blank-padded to the caller's field.
// Status 0 found, -1 not found (no message; the outputs are untouched).
void relgt2_(const char *name, char *table, char *database, char *item, char *column, char *type,
             char *access, int32_t *zxdbase, int32_t *zxlckid, char *where, int32_t *status,
             size_t name_len, size_t table_len, size_t database_len, size_t item_len,
             size_t column_len, size_t type_len, size_t access_len, size_t where_len) {
  qxf::entry([&] {
    const qxf::rel::Relate *r = qxf::rel::find(name, name_len);
    if (r == nullptr) {
      *status = -1;
      return;
    }
    copy_out(table, table_len, r->table);
    copy_out(database, database_len, r->database);
    copy_out(item, item_len, r->item);
    copy_out(column, column_len, r->column);
    copy_out(type, type_len, r->type);
    copy_out(access, access_len, r->access);
    *zxdbase = r->zxdbase;
    *zxlckid = r->zxlckid;
    copy_out(where, where_len, r->where);
    *status = 0;
  });
}

// relget_(name, out table, database, item, column, type, access, out
// status): as relgt2_ without the ids and the WHERE clause.  Status 0
// found, -1 not found.  A chain path ("A//B") is not a relate name.
void relget_(const char *name, char *table, char *database, char *item, char *column, char *type,
             char *access, int32_t *status, size_t name_len, size_t table_len, size_t database_len,
             size_t item_len, size_t column_len, size_t type_len, size_t access_len) {
  qxf::entry([&] {
    int32_t zxdbase = 0;
    int32_t zxlckid = 0;
    char where[320];
    relgt2_(name, table, database, item, column, type, access, &zxdbase, &zxlckid, where, status,
            name_len, table_len, database_len, item_len, column_len, type_len, access_len,
            sizeof where);
  });
}
