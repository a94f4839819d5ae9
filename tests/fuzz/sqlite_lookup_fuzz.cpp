// Fuzz target: the SQLite provider's lookups against SQL's own answers.
// The input makes a table t (k <declared type>, v REAL, w TEXT) in a SQLite
// database file and a list of keys; a relate cursor on t looks each key up
// three times over, 80 lookups at least (enough for the cursor to read the
// table once), and every answer, the rows' v and w in order (w numbers the
// row), must be what
//   SELECT v, w FROM t WHERE k = ?1 [AND (where)] ORDER BY rowid
// gives through a connection of the target's own, the key bound as the
// provider binds it.  A difference aborts.
//
// Input: byte 0 picks the declared type, byte 1 the WHERE clause and
// whether the cursor follows the row id, then values until the end, each a
// tag byte and its bytes: 0 null, 1 a small whole number (1 byte), 2 a
// 64-bit whole number (8 bytes), 3 a double (8 bytes), 4 a text (a length
// byte, at most 24, and its bytes), 5 a blob (likewise), 6 a double's
// neighbour of 2^53.  Values with an even position are stored as keys (each
// twice), every value is also looked up.
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "qxbase/field.hpp"
#include "qxdbi/sqlite.h"
#include "qxfeat/dbi.h"
#include "qxfeat/frame.h"
#include "qxfeat/relate.h"
#include "qxfeat/slots.h"
#include "support/sqlite_provider.hpp"

namespace {

using namespace qxtest::hooks;

constexpr int32_t kDate = 1, kCharacter = 2, kNumber = 4;
constexpr std::size_t kKeyWidth = 32;  // the key text field a lookup hands over
constexpr int kRounds = 3;

struct DeclaredType {
  const char *sql;
  int32_t key_class;
};
constexpr std::array<DeclaredType, 12> kTypes{{{"INTEGER", kNumber},
                                               {"REAL", kNumber},
                                               {"NUMERIC(8,2)", kNumber},
                                               {"DATE", kDate},
                                               {"TEXT", kCharacter},
                                               {"TEXT COLLATE NOCASE", kCharacter},
                                               {"VARCHAR(8) COLLATE RTRIM", kCharacter},
                                               {"", kCharacter},
                                               {"STRING", kCharacter},
                                               {"BLOB", kCharacter},
                                               {"INTEGER PRIMARY KEY", kNumber},
                                               {"DOUBLE NOT NULL", kNumber}}};
constexpr std::array<const char *, 4> kWheres{"", "v > 0", "w NOT LIKE '0:%'", "v < ?1"};

// A value of the input: its SQLite type and contents.
struct Value {
  int type = SQLITE_NULL;
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;
};

std::vector<Value> values_of(std::string_view in) {
  std::vector<Value> out;
  auto take = [&](std::size_t n) {
    const std::string_view b = in.substr(0, std::min(n, in.size()));
    in.remove_prefix(b.size());
    return std::string(b) + std::string(n - b.size(), '\0');
  };
  while (!in.empty() && out.size() < 48) {
    const auto tag = static_cast<unsigned char>(in[0]) % 7;
    in.remove_prefix(1);
    Value v;
    if (tag == 1) {
      v.type = SQLITE_INTEGER;
      v.integer = static_cast<signed char>(take(1)[0]);
    } else if (tag == 2) {
      v.type = SQLITE_INTEGER;
      std::memcpy(&v.integer, take(8).data(), 8);
    } else if (tag == 3 || tag == 6) {
      v.type = SQLITE_FLOAT;
      std::memcpy(&v.real, take(8).data(), 8);
      if (tag == 6) v.real = 9007199254740992.0 + static_cast<double>(v.real > 0 ? 2 : -1);
    } else if (tag == 4 || tag == 5) {
      v.type = tag == 4 ? SQLITE_TEXT : SQLITE_BLOB;
      const std::size_t n = in.empty() ? 0 : static_cast<unsigned char>(take(1)[0]) % 25;
      v.bytes = take(n);
    }
    out.push_back(v);
  }
  return out;
}

void bind(sqlite3_stmt *s, int i, const Value &v) {
  if (v.type == SQLITE_INTEGER) sqlite3_bind_int64(s, i, v.integer);
  else if (v.type == SQLITE_FLOAT) sqlite3_bind_double(s, i, v.real);
  else if (v.type == SQLITE_TEXT)
    sqlite3_bind_text(s, i, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
  else if (v.type == SQLITE_BLOB)
    sqlite3_bind_blob(s, i, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
  else sqlite3_bind_null(s, i);
}

// A key as a lookup hands it over: a number, or a text field.
struct Key {
  double number = 0;
  std::array<char, kKeyWidth> text{};
};

Key key_of(const Value &v, int32_t key_class) {
  Key k;
  k.text.fill(' ');
  if (key_class == kCharacter) {
    std::string t = v.type == SQLITE_TEXT || v.type == SQLITE_BLOB ? v.bytes
                    : v.type == SQLITE_INTEGER                     ? std::to_string(v.integer)
                                                                   : std::string();
    std::memcpy(k.text.data(), t.data(), std::min(t.size(), k.text.size()));
  } else {
    k.number = v.type == SQLITE_INTEGER ? static_cast<double>(v.integer)
               : v.type == SQLITE_FLOAT ? v.real
                                        : 0.0;
  }
  return k;
}

// One row of an answer.
struct Row {
  double v = 0;
  std::string w;
  bool operator==(const Row &o) const = default;
};

struct Fixture {
  sqlite3 *db = nullptr;
  std::string file;
};

const Fixture &fixture() {
  static const Fixture f = [] {
    qxfuzz::start();
    if (qxdbi_sqlite_register() != 1) std::abort();
    Fixture x;
    x.file = qxfuzz::workdir() + "/lookup.sqlite";
    if (sqlite3_open(x.file.c_str(), &x.db) != SQLITE_OK) std::abort();
    ::setenv("VEKDBSDIR", qxfuzz::workdir().c_str(), 1);
    std::ofstream(qxfuzz::workdir() + "/FZ.DBS") << "lookups\nSQLITE\n" << x.file << "\n";
    char name[] = "FZ";
    std::array<char, 128> text;
    text.fill(' ');
    int32_t st = 0;
    rdbcon_(name, text.data(), &st, 2, text.size());
    if (st != 0) std::abort();
    // Both connections close before the provider's registry goes at exit.
    std::atexit([] {
      char db[] = "FZ";
      rdbdcn_(db, 2);
      sqlite3_close(fixture().db);
    });
    qxfuzz::take_baseline();
    return x;
  }();
  return f;
}

void exec(sqlite3 *db, const std::string &sql) {
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// What SQL's per-key statement gives for the key, bound as the provider
// binds it: a character key's text without trailing blanks and NULs, a
// whole number below 2^53 as an integer, any other as a float.
std::vector<Row> expected(sqlite3 *db, const std::string &key_sql, const char *where,
                          const Key &k, int32_t key_class) {
  std::string sql = "SELECT v, w FROM t WHERE " + key_sql + " = ?1";
  if (*where != '\0') sql += std::string(" AND (") + where + ")";
  sql += " ORDER BY rowid";
  sqlite3_stmt *s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) std::abort();
  bind_key_as_provider(s, 1, key_class, k.number, {k.text.data(), k.text.size()});
  std::vector<Row> out;
  while (sqlite3_step(s) == SQLITE_ROW) {
    Row r;
    r.v = sqlite3_column_double(s, 0);
    const auto *w = reinterpret_cast<const char *>(sqlite3_column_text(s, 1));
    r.w = std::string(qxb::trim_field(w ? w : "", w ? std::strlen(w) : 0));
    out.push_back(r);
  }
  sqlite3_finalize(s);
  return out;
}

// What the cursor gives for the key: its rows' v and w, decoded as items.
std::vector<Row> looked_up(int32_t ch, const Key &k) {
  std::vector<Row> out;
  int32_t st = 0;
  hook<GetHook>(QXF_SLOT_IDBGET)(&k.number, &ch, &st, k.text.data(), k.text.size());
  while (st == 0) {
    Row r;
    const int32_t v_column = 1, w_column = 2;
    std::array<char, 320> w;
    double unused = 0;
    int32_t ds = 0;
    hook<DecodeHook>(QXF_SLOT_IDBDEC)(&r.v, &ch, &v_column, &ds, w.data(), w.size());
    hook<DecodeHook>(QXF_SLOT_IDBDEC)(&unused, &ch, &w_column, &ds, w.data(), w.size());
    r.w = std::string(qxb::trim_field(w.data(), w.size()));
    out.push_back(r);
    hook<NextHook>(QXF_SLOT_IDBNXT)(&ch, &st);
  }
  if (st != 100) std::abort();  // a failure where SQL answers
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const Fixture &f = fixture();
  if (size < 2) return 0;
  const DeclaredType &type = kTypes[data[0] % kTypes.size()];
  const char *where = kWheres[data[1] % kWheres.size()];
  const bool by_rowid = (data[1] / kWheres.size()) % 5 == 4 && type.key_class != kCharacter;
  const std::vector<Value> values =
      values_of({reinterpret_cast<const char *>(data) + 2, size - 2});

  exec(f.db, "DROP TABLE IF EXISTS t");
  exec(f.db, std::string("CREATE TABLE t (k ") + type.sql + ", v REAL, w TEXT)");
  exec(f.db, "BEGIN");
  sqlite3_stmt *ins = nullptr;
  sqlite3_prepare_v2(f.db, "INSERT INTO t (k, v, w) VALUES (?1, ?2, ?3)", -1, &ins, nullptr);
  int row = 0;
  for (int copy = 0; copy < 2; ++copy)
    for (std::size_t i = 0; i < values.size(); i += 2) {
      bind(ins, 1, values[i]);
      sqlite3_bind_double(ins, 2, static_cast<double>(row % 3) - 1.0);
      const std::string w = std::to_string(copy) + ":" + std::to_string(row++);
      sqlite3_bind_text(ins, 3, w.data(), static_cast<int>(w.size()), SQLITE_TRANSIENT);
      sqlite3_step(ins);  // a value the column refuses leaves the row out
      sqlite3_reset(ins);
    }
  sqlite3_finalize(ins);
  exec(f.db, "COMMIT");

  std::array<char, 32> database, table, key_column, where_field;
  for (auto *a : {&database, &table, &key_column, &where_field}) a->fill(' ');
  std::memcpy(database.data(), "FZ", 2);
  table[0] = 't';
  if (!by_rowid) key_column[0] = 'k';
  std::memcpy(where_field.data(), where, std::strlen(where));
  int32_t ch = 0, st = 0;
  const int32_t access = 1;
  hook<OpenHook>(QXF_SLOT_IDBOPN)(&ch, database.data(), table.data(), key_column.data(),
                                  &type.key_class, &access, where_field.data(), &st,
                                  database.size(), table.size(), key_column.size(),
                                  where_field.size());
  if (st != 0) {
    qxfuzz::check_nothing_left_taken();
    return 0;
  }
  const std::string key_sql = by_rowid ? "rowid" : "k";
  std::vector<Key> keys;
  for (const Value &v : values) keys.push_back(key_of(v, type.key_class));
  if (keys.empty()) keys.push_back(Key{});
  std::size_t lookups = 0;
  for (int round = 0; round < kRounds || lookups < 80; ++round)
    for (const Key &k : keys) {
      ++lookups;
      if (looked_up(ch, k) != expected(f.db, key_sql, where, k, type.key_class)) std::abort();
    }
  hook<CloseHook>(QXF_SLOT_IDBCLS)(&ch);
  qxfuzz::check_nothing_left_taken();
  return 0;
}
