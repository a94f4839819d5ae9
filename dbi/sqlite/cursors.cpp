// The provider's cursors: the related rows of a key in a SQLite table, the
// relate test, the native selection and the buffered cursors of the relate
// optimisation.
//
// A cursor (ids 1..kCursors) holds a table of a connected database, its
// columns as items, the key column (or the row id when the relate names no
// key column), the key class (1 date, 2 character, 3 integer, 4 number), the
// access and the relate's WHERE clause.  A get runs one prepared statement,
//   SELECT rowid, "c1", ... FROM "table" WHERE "key" = ?1 [AND (where)]
//   ORDER BY rowid
// and keeps every matching row in memory, so that next, decode and encode
// never touch the database and a write made while reading cannot disturb a
// running statement.  The rows are in row-id order, the order of the table's
// records.  Encoding changes the current row in memory and marks its
// column; a put writes the marked columns (UPDATE ... WHERE rowid = ?), an
// insert adds a row of empty values (0 and blank) holding the key, a delete
// removes the current row and moves to the next row of the key.  Writes go
// into the connection's open transaction (begin_write).
//
// Reads: every statement a cursor runs reads inside the connection's read
// transaction (begin_read), begun by the first read after the open, a
// commit or a write, and ended when the last cursor on the connection
// closes, before a write, and at commit all, roll back all or one.  While a
// cursor is open it therefore does not see other connections' commits, and
// in rollback-journal mode its shared lock keeps them from committing.
//
// Buffered cursors: the relate optimisation hands a cursor every key that a
// selection will look up (idbbuf_).  The cursor then reads, in one statement,
// every row whose key lies between the smallest and the largest of them
// (only rows of a handed key are kept) or, when no keys are handed, every
// row of the table, and answers gets and joins of those keys from memory.
// The range is read through the key's index when the keys are few beside
// the table's rows, else by one pass over the table in row-id order (an
// index range in row-id order would be sorted).  A row that no lookup
// finds (a null key, a character key ending in blanks) is left out.
// The buffer is flat (class Buffer): an open-addressing table of keys, the
// rows' values in one array and their texts in one arena.
// A key outside the buffer is read from the table as before.  The buffer
// holds the rows of the read transaction it was read in and is let go in
// another one (after any write on the connection, a statement run through
// the interface, a commit), so the cursor never answers from stale rows;
// it is read only where the table read once below may be made (the keys
// compared by their bytes, a WHERE clause that reads alike), else the
// lookups go on key by key.
//
// The table read once: when the lookups a cursor has read from the table
// in one read transaction become many beside the table's rows (after
// kWholeFirst lookups, at least one for every kWholeShare rows), the cursor
// reads every row its lookups can find in one pass, into a buffer as above,
// and answers its further lookups in that transaction from it.  The answers
// are the per-key statement's: the transaction's snapshot does not change
// while it lasts (read_view), the pass runs the same WHERE clause and keeps
// row-id order, and it is made only where SQL's "key = ?1" compares as the
// buffer does (a number key holding only whole numbers up to 2^53, floats
// and nulls; a character key holding only texts and nulls, in a column of
// TEXT or no affinity, BINARY collation and UTF-8; an ordinary table) and
// where the WHERE clause reads the same rows on its own (its parentheses
// close only what it opens; no comment, no parameter; only functions that
// answer alike each time, no clock).
// Otherwise, or when such tables and the buffers above would hold more
// than kWholeMemory together, the cursor goes on reading each key.  A
// write, a statement the user runs or the end of the transaction ends it.
//
// Native selection (idbnop_, idbnfe_, idbncl_): SELECT DISTINCT "key" FROM
// "table" WHERE (selection), one key per fetch; at most kSelections at once.
//
// The relate's WHERE clause and the selection text are typed by the user
// and run as given, each inside parentheses and as one statement only.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string_view>

#include "provider.hpp"
#include "qxbase/bits.h"
#include "qxfeat/slots.h"

namespace qxdbi::sqlite {
namespace {

constexpr int kCursors = 30;     // the relational interface's cursor count
constexpr int kSelections = 8;   // native selections open at once
constexpr int kRowId = -1;       // key "column" of a relate without a key column
constexpr std::int32_t kCharacterClass = 2;
constexpr std::int32_t kNumberClass = 4;
constexpr std::size_t kHashEntry = 4096;  // widest hash entry a key can have
constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
// A table is read once for a cursor's lookups after kWholeFirst of them in
// one read transaction, when it has at most kWholeShare rows per lookup
// made; such tables and the buffers of the relate optimisation hold at
// most kWholeMemory bytes together.
constexpr std::uint64_t kWholeFirst = 64;
constexpr double kWholeShare = 8.0;
constexpr std::size_t kWholeMemory = std::size_t{64} << 20;

// Item type codes and key classes as classes: 1 date, 2 character, 3 numeric.
std::int32_t type_class(std::int32_t code) { return code >= 3 ? 3 : code; }

// Below 2^53 a number is whole when it survives the round trip through a
// 64-bit integer (NaN and the infinities are not below it).
bool integral(double v) {
  return std::fabs(v) < kExactIntegers &&
         static_cast<double>(static_cast<std::int64_t>(v)) == v;
}

struct Value {
  double number = 0.0;
  std::string text;
};

struct Row {
  sqlite3_int64 rowid = 0;
  std::vector<Value> values;
};

// A key as the buffer compares it: the text for a character key, the bytes
// of the number otherwise (0 and -0 alike); scratch holds a number's bytes.
std::string_view key_bytes(std::int32_t cls, double number, std::string_view text,
                           char (&scratch)[sizeof(double)]) {
  if (cls == kCharacterClass) return qxb::trim_field(text.data(), text.size());
  if (number == 0.0) number = 0.0;
  std::memcpy(scratch, &number, sizeof number);
  return {scratch, sizeof scratch};
}

// The rows of a buffered cursor, flat: the keys in an open-addressing
// table, each with the range of its rows, the values of every kept row in
// one array (a row's columns side by side, the rows of a key next to each
// other in row-id order) and their texts in one arena.  Building and
// freeing it costs a few allocations, however many rows it holds.
class Buffer {
 public:
  // The rows of a key: row(first) up to row(first + count - 1).
  struct Range {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  static constexpr std::uint32_t kNone = 0xffffffffU;

  // numbers: every key is a number's 8 bytes (else a text).
  Buffer() = default;
  explicit Buffer(bool numbers) : numbers_(numbers) {}

  // The key's number, kNone when it is not in the buffer (while rows are
  // added).
  std::uint32_t find(std::string_view key) const {
    if (!dense_.empty()) {
      const Range *d = dense_entry(key);
      return d != nullptr ? d->first : kNone;
    }
    const Slot *s = slot(key);
    return s != nullptr ? s->key - 1 : kNone;
  }
  // The key's number, the key added when it is new.
  std::uint32_t add(std::string_view key) {
    if (!dense_.empty()) {
      if (const std::size_t i = dense_index(key); i != kNoIndex) {
        Range &d = dense_[i];
        if (d.first == kNone) d.first = keys_++;
        return d.first;
      }
      hash_from_now_on();  // a key outside the range
    }
    if (const Slot *s = slot(key); s != nullptr) return s->key - 1;
    if ((keys_ + 1) * 2 > table_.size()) rehash(table_.empty() ? 16 : table_.size() * 2);
    const auto k = keys_++;
    if (!numbers_) {
      key_start_.push_back(texts_of_keys_.size());
      texts_of_keys_.append(key);
    }
    place({hash(key), k + 1, {}});
    return k;
  }
  // Whole-number keys from low to high, about n of them (low and high
  // among them), are found by their place in that range when it is not
  // much longer than n: no hashing, and neighbouring keys side by side.
  void expect_range(double low, double high, std::size_t n) {
    if (!numbers_ || keys_ != 0 || !integral(low) || !integral(high) || high < low ||
        high - low >= 4.0 * static_cast<double>(n) + 16.0)
      return;
    low_ = static_cast<std::int64_t>(low);
    dense_.assign(static_cast<std::size_t>(high - low) + 1, Range{kNone, 0});
  }
  // Room for n keys, and for n rows of the columns (a key has a row or a
  // few as a rule).
  void reserve(std::size_t n, std::size_t columns) {
    rowids_.reserve(n);
    row_key_.reserve(n);
    cells_.reserve(n * columns);
    if (!numbers_) key_start_.reserve(n);
    if (!dense_.empty()) return;
    std::size_t size = 16;
    while (size < 2 * n + 2) size *= 2;
    if (size > table_.size()) rehash(size);
  }
  // Adds a row of the key: its row id, then one value per column.
  void start_row(std::uint32_t key, sqlite3_int64 rowid) {
    row_key_.push_back(key);
    rowids_.push_back(rowid);
  }
  void add_number(double v) {
    Cell c;
    c.number = v;
    cells_.push_back(c);
  }
  void add_text(std::string_view t) {
    // The texts' places are 32-bit: more text than that is more memory
    // than the buffer may take.
    if (texts_.size() + t.size() > kMaxTexts) throw std::bad_alloc();
    Cell c;
    c.text = {static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(t.size())};
    cells_.push_back(c);
    texts_.append(t);
  }
  // Puts the rows of each key side by side, in the order they were added,
  // once every row is in.
  void group(std::size_t columns) {
    std::vector<std::uint32_t> first(keys_ + 1, 0);
    for (const std::uint32_t k : row_key_) ++first[k + 1];
    for (std::size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
    for (Slot &s : table_)
      if (s.key != 0) s.rows = {first[s.key - 1], first[s.key] - first[s.key - 1]};
    for (Range &d : dense_)
      if (d.first != kNone) d = {first[d.first], first[d.first + 1] - first[d.first]};
    std::vector<Cell> cells(cells_.size());
    std::vector<sqlite3_int64> rowids(rowids_.size());
    for (std::size_t r = 0; r < row_key_.size(); ++r) {
      const std::uint32_t to = first[row_key_[r]]++;
      rowids[to] = rowids_[r];
      std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(r * columns), columns,
                  cells.begin() + static_cast<std::ptrdiff_t>(to * columns));
    }
    cells_ = std::move(cells);
    rowids_ = std::move(rowids);
    row_key_ = {};
  }
  // The rows of the key (after group()); nullptr when it is not a key.
  const Range *rows_of(std::string_view key) const {
    if (!dense_.empty()) return dense_entry(key);
    const Slot *s = slot(key);
    return s != nullptr ? &s->rows : nullptr;
  }
  sqlite3_int64 rowid(std::uint32_t r) const { return rowids_[r]; }
  // The memory the buffer holds, about.
  std::size_t bytes() const {
    return dense_.capacity() * sizeof(Range) + texts_of_keys_.capacity() +
           key_start_.capacity() * sizeof(std::size_t) + table_.capacity() * sizeof(Slot) +
           rowids_.capacity() * sizeof(sqlite3_int64) + cells_.capacity() * sizeof(Cell) +
           texts_.capacity() + row_key_.capacity() * sizeof(std::uint32_t);
  }
  // A cell of a number column, and one of a text column.
  double number(std::uint32_t r, std::size_t columns, std::size_t col) const {
    return cells_[r * columns + col].number;
  }
  std::string_view text(std::uint32_t r, std::size_t columns, std::size_t col) const {
    const Cell &c = cells_[r * columns + col];
    return {texts_.data() + c.text.offset, c.text.size};
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t key = 0;  // key number + 1; 0: a free slot
    Range rows;
  };
  static constexpr std::size_t kMaxTexts = 0xffffffffU;
  // A number column's value, or a text column's text as its place in
  // texts_.
  struct Text {
    std::uint32_t offset, size;
  };
  union Cell {
    double number;
    Text text;
  };

  // A number's bytes are mixed one to one, so that equal hashes are equal
  // numbers.
  std::uint64_t hash(std::string_view key) const {
    if (!numbers_) return std::hash<std::string_view>{}(key);
    std::uint64_t x;
    std::memcpy(&x, key.data(), sizeof x);
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
  }
  std::string_view key_text(std::uint32_t k) const {
    const std::size_t end =
        k + 1 < key_start_.size() ? key_start_[k + 1] : texts_of_keys_.size();
    return std::string_view(texts_of_keys_).substr(key_start_[k], end - key_start_[k]);
  }
  static constexpr std::size_t kNoIndex = ~std::size_t{0};
  // A number key's place in the range of a dense table; kNoIndex outside.
  std::size_t dense_index(std::string_view key) const {
    double v;
    if (key.size() != sizeof v) return kNoIndex;
    std::memcpy(&v, key.data(), sizeof v);
    if (!integral(v)) return kNoIndex;
    const std::int64_t i = static_cast<std::int64_t>(v) - low_;
    return i >= 0 && static_cast<std::uint64_t>(i) < dense_.size() ? static_cast<std::size_t>(i)
                                                                   : kNoIndex;
  }
  // The key's entry of a dense table; nullptr when it is not a key.
  const Range *dense_entry(std::string_view key) const {
    const std::size_t i = dense_index(key);
    return i != kNoIndex && dense_[i].first != kNone ? &dense_[i] : nullptr;
  }
  // Moves the keys of a dense table into the hash table.
  void hash_from_now_on() {
    std::size_t size = 16;
    while (size < 2 * (keys_ + 1)) size *= 2;
    table_.assign(size, Slot{});
    char bytes[sizeof(double)];
    for (std::size_t i = 0; i < dense_.size(); ++i)
      if (dense_[i].first != kNone)
        place({hash(key_bytes(kNumberClass, static_cast<double>(low_ + static_cast<std::int64_t>(i)),
                              {}, bytes)),
               dense_[i].first + 1,
               {}});
    dense_ = {};
  }
  const Slot *slot(std::string_view key) const {
    if (table_.empty() || (numbers_ && key.size() != sizeof(std::uint64_t))) return nullptr;
    const std::uint64_t h = hash(key);
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot &s = table_[i];
      if (s.key == 0) return nullptr;
      if (s.hash == h && (numbers_ || key_text(s.key - 1) == key)) return &s;
    }
  }
  void place(const Slot &s) {
    const std::size_t mask = table_.size() - 1;
    std::size_t i = s.hash & mask;
    while (table_[i].key != 0) i = (i + 1) & mask;
    table_[i] = s;
  }
  void rehash(std::size_t size) {
    std::vector<Slot> old(size);
    std::swap(old, table_);
    for (const Slot &s : old)
      if (s.key != 0) place(s);
  }

  bool numbers_ = false;
  // Or, while not empty, dense_[key - low_] instead of the hash table; while
  // rows are added an entry's first is its key's number (kNone: no key).
  std::vector<Range> dense_;
  std::int64_t low_ = 0;
  std::uint32_t keys_ = 0;                // keys added
  std::string texts_of_keys_;             // text keys' bytes, one after another
  std::vector<std::size_t> key_start_;    // where text key k starts
  std::vector<Slot> table_;               // open addressing, a power of 2 long
  std::vector<sqlite3_int64> rowids_;     // by row
  std::vector<Cell> cells_;               // row r's column i at r * columns + i
  std::string texts_;                     // the texts of the cells
  std::vector<std::uint32_t> row_key_;    // each row's key, until group()
};

struct Cursor {
  sqlite3 *db = nullptr;  // nullptr: the cursor is free
  std::string table;
  std::string where;
  std::vector<Column> cols;
  int key = kRowId;
  std::int32_t key_class = 0;
  std::int32_t access = 1;
  std::string rowid_name;  // the name that reaches the row id
  Statement select;        // the rows of one key
  std::vector<Row> own;    // the rows of the last key, when read from the table
  std::vector<Row> spare;  // Row objects kept for the next read of a key
  // Or a buffer's rows of the key (buffer or table_rows): its rows
  // shared_first + i, i below shared_count.
  const Buffer *sharing = nullptr;
  std::uint32_t shared_first = 0;
  std::uint32_t shared_count = 0;
  std::size_t at = 0;      // current row; size(): none
  std::vector<char> changed;  // by column: encoded since the last put, get or next
  bool positioned = false;  // a get was made since the open
  double last_number = 0.0;
  std::string last_text;
  // Buffered rows by key; whole: every row of the table is in the buffer;
  // buffer_view: the read transaction they were read in (read_view), the
  // only one in which they are the table's.
  bool buffered = false;
  bool whole = false;
  std::uint64_t buffer_view = 0;
  Buffer buffer;
  // The table's rows read once for the lookups of one read transaction
  // (read_table_rows): the transaction's number (read_view), the lookups
  // read from the table in it, the count of lookups at which to think of
  // reading the table whole, and whether table_rows holds the table.
  std::uint64_t view = 0;
  std::uint64_t lookups = 0;
  std::uint64_t try_at = 0;
  bool table_read = false;
  Buffer table_rows;

  std::size_t size() const { return sharing ? shared_count : own.size(); }
  bool current() const { return at < size(); }
  sqlite3_int64 rowid(std::size_t i) const {
    return sharing ? sharing->rowid(shared_row(i)) : own[i].rowid;
  }
  // A value of row i: a text column's number is 0, another's text blank.
  double number(std::size_t i, std::size_t col) const {
    if (!sharing) return own[i].values[col].number;
    return cols[col].type == kCharacterClass ? 0.0
                                             : sharing->number(shared_row(i), cols.size(), col);
  }
  std::string_view text(std::size_t i, std::size_t col) const {
    if (!sharing) return own[i].values[col].text;
    return cols[col].type == kCharacterClass ? sharing->text(shared_row(i), cols.size(), col)
                                             : std::string_view();
  }
  // The rows of the key as the cursor's own, to be changed.
  std::vector<Row> &owned() {
    if (sharing) {
      own.resize(shared_count);
      for (std::size_t i = 0; i < shared_count; ++i) {
        own[i].rowid = rowid(i);
        own[i].values.resize(cols.size());
        for (std::size_t k = 0; k < cols.size(); ++k) {
          own[i].values[k].number = number(i, k);
          own[i].values[k].text.assign(text(i, k));
        }
      }
    }
    sharing = nullptr;
    return own;
  }

 private:
  std::uint32_t shared_row(std::size_t i) const {
    return shared_first + static_cast<std::uint32_t>(i);
  }
};

std::array<Cursor, kCursors> &cursors() {
  static std::array<Cursor, kCursors> c;
  return c;
}

std::array<Statement, kSelections> &selections() {
  static std::array<Statement, kSelections> s;
  return s;
}

Cursor *cursor_of(std::int32_t id) {
  if (id < 1 || id > kCursors) return nullptr;
  Cursor &c = cursors()[static_cast<std::size_t>(id - 1)];
  return c.db != nullptr ? &c : nullptr;
}

void close_cursor(Cursor &c) { c = Cursor{}; }

// Finalises what the cursors and selections hold on a connection that is
// about to close; those cursors are free afterwards.
void release(sqlite3 *db) {
  for (Cursor &c : cursors())
    if (c.db == db) close_cursor(c);
  for (Statement &s : selections())
    if (s.ok() && sqlite3_db_handle(s.get()) == db) s.finalize();
}

// Binds a key: a character key as its text without trailing blanks, any
// other as a whole number when it is one (so that it also matches a key
// stored as text), else as a float.
bool bind_key(Statement &s, int i, std::int32_t cls, double number, std::string_view text) {
  if (cls == kCharacterClass) return s.bind(i, text);
  if (integral(number)) return s.bind(i, static_cast<std::int64_t>(number));
  return s.bind(i, number);
}

// The columns in SQL: rowid, "c1", "c2", ...
std::string select_list(const Cursor &c) {
  std::string s = c.rowid_name;
  for (const Column &col : c.cols) s += ", " + quote(col.name);
  return s;
}

std::string key_sql(const Cursor &c) {
  return c.key == kRowId ? c.rowid_name : quote(c.cols[static_cast<std::size_t>(c.key)].name);
}

std::string where_sql(const Cursor &c, bool first) {
  if (c.where.empty()) return {};
  return std::string(first ? " WHERE (" : " AND (") + c.where + ")";
}

// A row as items: a character column's text, any other column's number
// (a null reads as 0 and blank, as SQLite reads a null as a number or a
// text), into r (its memory reused).
void read_row(const Statement &s, const std::vector<Column> &cols, Row &r) {
  r.rowid = s.integer(0);
  r.values.resize(cols.size());
  for (std::size_t i = 0; i < cols.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    Value &v = r.values[i];
    if (cols[i].type == kCharacterClass) {
      v.number = 0.0;
      v.text.assign(s.text(k));
    } else {
      v.number = s.number(k);
      v.text.clear();
    }
  }
}

void remember(Cursor &c, double number, std::string_view text) {
  c.last_number = number;
  text = qxb::trim_field(text.data(), text.size());
  if (c.last_text != text) c.last_text.assign(text);
}

bool same_key(const Cursor &c, double number, std::string_view text) {
  if (!c.positioned) return false;
  if (c.key_class == kCharacterClass)
    return qxb::trim_field(text.data(), text.size()) == c.last_text;
  return number == c.last_number;
}

// ---- the table read once --------------------------------------------------

std::uint64_t &tables_read() {
  static std::uint64_t n = 0;
  return n;
}

// Lets the table read once go, and the relate optimisation's buffer; the
// current key's rows stay, as the cursor's own.
void drop_table_rows(Cursor &c) {
  if (c.sharing == &c.table_rows) c.owned();
  c.table_read = false;
  c.table_rows = Buffer{};
}
void drop_handed_rows(Cursor &c) {
  if (c.sharing == &c.buffer) c.owned();
  c.buffered = false;
  c.whole = false;
  c.buffer_view = 0;
  c.buffer = Buffer{};
}
void drop_buffer(Cursor &c) {
  drop_handed_rows(c);
  drop_table_rows(c);
}

// The memory that the tables read once and the buffers hold, all cursors
// together, besides the cursor's own; those of a read transaction that has
// ended are let go here.
std::size_t buffers_held(const Cursor &self) {
  std::size_t held = 0;
  for (Cursor &o : cursors()) {
    if (&o == &self) continue;
    const std::uint64_t view = read_view(o.db);
    if (o.table_read && o.view != view) drop_table_rows(o);
    if (o.buffered && o.buffer_view != view) drop_handed_rows(o);
    if (o.table_read) held += o.table_rows.bytes();
    if (o.buffered) held += o.buffer.bytes();
  }
  return held;
}

// Whether SQL's "key = ?1" compares the cursor's keys as the buffer does
// (by the bytes of a number, or of a text): a character key in a column of
// TEXT or no affinity, compared by bytes in UTF-8; a number key in a column
// of any other affinity, or the row id; an ordinary table.
bool compared_as_buffered(const Cursor &c) {
  {
    Statement s(c.db, "SELECT count(*), min(type = 'table') FROM pragma_table_list(?1)");
    if (!s.ok() || !s.bind(1, std::string_view(c.table)) || s.step() != SQLITE_ROW ||
        s.integer(0) == 0 || s.integer(1) != 1)
      return false;
  }
  if (c.key == kRowId) return true;
  const Column &col = c.cols[static_cast<std::size_t>(c.key)];
  if (c.key_class != kCharacterClass) return col.affinity != 'T';
  if (col.affinity != 'T' && col.affinity != 'B') return false;
  const char *collation = nullptr;
  if (sqlite3_table_column_metadata(c.db, nullptr, c.table.c_str(), col.name.c_str(), nullptr,
                                    &collation, nullptr, nullptr, nullptr) != SQLITE_OK ||
      collation == nullptr || !qxb::same_text_nocase(collation, "BINARY"))
    return false;
  Statement e(c.db, "PRAGMA encoding");
  return e.ok() && e.step() == SQLITE_ROW && e.text(0) == "UTF-8";
}

// Whether the relate's WHERE clause chooses the same rows in a statement
// that reads the table whole as in the per-key statement's "AND (...)":
// its parentheses close only what it opens, and it holds no comment (which
// may hide what follows it) and no parameter (which the per-key statement
// binds to its key).  Quoted texts and names are skipped; a doubled quote
// reads as two quoted pieces side by side.
bool where_stands_alone(std::string_view w) {
  int depth = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const char ch = w[i];
    const char after = i + 1 < w.size() ? w[i + 1] : '\0';
    if (ch == '\'' || ch == '"' || ch == '`' || ch == '[') {
      i = w.find(ch == '[' ? ']' : ch, i + 1);
      if (i == std::string_view::npos) return false;
    } else if (ch == '(') {
      ++depth;
    } else if (ch == ')') {
      if (--depth < 0) return false;
    } else if (ch == '?' || ch == ':' || ch == '@' || ch == '$' ||
               (ch == '-' && after == '-') || (ch == '/' && after == '*')) {
      return false;
    }
  }
  return depth == 0;
}

int note_function(void *names, int action, const char *, const char *function, const char *,
                  const char *) {
  if (action == SQLITE_FUNCTION && function != nullptr)
    static_cast<std::vector<std::string> *>(names)->emplace_back(function);
  return SQLITE_OK;
}

// Prepares a statement that reads the cursor's table whole; not ok() when
// its WHERE clause may choose other rows than the per-key statement's (see
// where_stands_alone) or calls a function that may answer otherwise from
// one statement to the next: one that SQLite does not know as
// deterministic, or a date and time function, which reads the clock for
// 'now'.
Statement whole_table_statement(const Cursor &c, const std::string &sql) {
  if (!where_stands_alone(c.where)) return {};
  std::vector<std::string> functions;
  sqlite3_set_authorizer(c.db, &note_function, &functions);
  Statement s(c.db, sql);
  sqlite3_set_authorizer(c.db, nullptr, nullptr);
  for (const std::string &f : functions) {
    for (std::string_view clock :
         {"date", "time", "datetime", "julianday", "unixepoch", "strftime", "timediff"})
      if (qxb::same_text_nocase(f, clock)) return {};
    Statement known(c.db,
                    "SELECT count(*), min(flags & ?2) FROM pragma_function_list "
                    "WHERE name = ?1 COLLATE NOCASE");
    if (!known.ok() || !known.bind(1, std::string_view(f)) ||
        !known.bind(2, std::int64_t{SQLITE_DETERMINISTIC}) || known.step() != SQLITE_ROW ||
        known.integer(0) == 0 || known.integer(1) == 0)
      return {};
  }
  return s;
}

// The key of the statement's row as a lookup of the key finds it: kept
// (its bytes in key), never found (a null, or a text that ends in blanks,
// which a lookup's text never does), or odd (a value that SQL would compare
// with a looked-up key otherwise than the buffer does).
enum class RowKey { kKept, kNever, kOdd };
RowKey exact_row_key(const Cursor &c, const Statement &s, std::string_view &key,
                     char (&scratch)[sizeof(double)]) {
  const int k = c.key == kRowId ? 0 : c.key + 1;
  const int type = s.type(k);
  if (type == SQLITE_NULL) return RowKey::kNever;
  if (c.key_class == kCharacterClass) {
    if (type != SQLITE_TEXT) return RowKey::kOdd;
    const std::string_view t = s.text(k);
    if (qxb::trim_field(t.data(), t.size()).size() != t.size()) return RowKey::kNever;
    key = t;
    return RowKey::kKept;
  }
  if (type == SQLITE_INTEGER) {
    // A whole number beyond 2^53 has no double of its own.
    const std::int64_t i = s.integer(k);
    if (i > static_cast<std::int64_t>(kExactIntegers) ||
        i < -static_cast<std::int64_t>(kExactIntegers))
      return RowKey::kOdd;
    key = key_bytes(c.key_class, static_cast<double>(i), {}, scratch);
    return RowKey::kKept;
  }
  if (type != SQLITE_FLOAT) return RowKey::kOdd;
  key = key_bytes(c.key_class, s.number(k), {}, scratch);
  return RowKey::kKept;
}

// Adds the statement's row (row id, then the columns) to the buffer under
// key number k: a character column's text, any other column's number (a
// null reads as 0 and blank).
void add_row(Buffer &b, const Cursor &c, const Statement &s, std::uint32_t k) {
  b.start_row(k, s.integer(0));
  for (std::size_t i = 0; i < c.cols.size(); ++i) {
    const int col = static_cast<int>(i) + 1;
    const bool null = s.type(col) == SQLITE_NULL;
    if (c.cols[i].type == kCharacterClass) b.add_text(null ? "" : s.text(col));
    else b.add_number(null ? 0.0 : s.number(col));
  }
}

// The largest row id of the cursor's table into largest (none for an empty
// table); false after a SQLite error.
bool largest_rowid(const Cursor &c, std::optional<double> &largest) {
  Statement s(c.db, "SELECT max(" + c.rowid_name + ") FROM " + quote(c.table));
  if (!s.ok() || s.step() != SQLITE_ROW) return false;
  largest.reset();
  if (s.type(0) != SQLITE_NULL) largest = static_cast<double>(s.integer(0));
  return true;
}

// read_table_rows, but for running out of memory.
bool try_table_rows(Cursor &c) {
  const auto most_rows = static_cast<double>(c.lookups) * kWholeShare;
  std::optional<double> largest;
  if (!largest_rowid(c, largest)) return false;
  if (largest && *largest > most_rows) {
    c.try_at = static_cast<std::uint64_t>(*largest / kWholeShare) + 1;
    return false;
  }
  if (!compared_as_buffered(c)) return false;
  const std::size_t others = buffers_held(c);
  if (others >= kWholeMemory) return false;
  Statement s = whole_table_statement(c, "SELECT " + select_list(c) + " FROM " +
                                             quote(c.table) + where_sql(c, true) +
                                             " ORDER BY " + c.rowid_name);
  if (!s.ok()) return false;
  Buffer b(c.key_class != kCharacterClass);
  std::uint64_t rows = 0;
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) {
    // Every row read counts towards the bound, kept or not.
    if (static_cast<double>(++rows) > most_rows) return false;
    char scratch[sizeof(double)];
    std::string_view key;
    const RowKey fate = exact_row_key(c, s, key, scratch);
    if (fate == RowKey::kOdd) return false;
    if (fate == RowKey::kNever) continue;
    add_row(b, c, s, b.add(key));
    // The grouping below copies the rows once more.
    if (others + 2 * b.bytes() > kWholeMemory) return false;
  }
  if (rc != SQLITE_DONE) return false;
  b.group(c.cols.size());
  c.table_rows = std::move(b);
  c.table_read = true;
  ++tables_read();
  return true;
}

// Reads every row the cursor's lookups can find into table_rows, in row-id
// order, as SELECT ... WHERE key = ?1 [AND (where)] ORDER BY rowid gives
// them; true when it holds them.  Not when the table has more rows than
// kWholeShare times the lookups made (its largest row id tells; a table
// with more rows than that stops the read), when the tables read once
// would hold more than kWholeMemory, or when SQL compares the keys
// otherwise than the buffer does.  try_at is where to think of it again.
bool read_table_rows(Cursor &c) {
  c.try_at = ~std::uint64_t{0};
  try {
    return try_table_rows(c);
  } catch (const std::bad_alloc &) {
    return false;  // the lookups go on key by key
  }
}

// Whether the key's rows come from the table read once in the connection's
// read transaction (the cursor then shares them); reads the table when the
// lookups have become many beside its rows.
bool from_table_rows(Cursor &c, double number, std::string_view text) {
  const std::uint64_t view = read_view(c.db);
  if (view == 0) return false;
  if (view != c.view) {
    c.view = view;
    c.lookups = 0;
    c.try_at = kWholeFirst;
    drop_table_rows(c);
  }
  if (!c.table_read && (++c.lookups < c.try_at || !read_table_rows(c))) return false;
  char scratch[sizeof(double)];
  const std::string_view key = key_bytes(c.key_class, number, text, scratch);
  if (const Buffer::Range *r = c.table_rows.rows_of(key)) {
    c.sharing = &c.table_rows;
    c.shared_first = r->first;
    c.shared_count = r->count;
  }
  return true;
}

// Positions the cursor on the first row of the key: 0, 100 when no row has
// it, or -1 after a SQLite error.
std::int32_t position(Cursor &c, double number, std::string_view text, std::string_view tag) {
  // Only a character key has a text.
  text = c.key_class == kCharacterClass ? qxb::trim_field(text.data(), text.size())
                                        : std::string_view();
  remember(c, number, text);
  c.positioned = true;
  if (c.spare.size() < c.own.size()) std::swap(c.spare, c.own);
  c.own.clear();
  c.sharing = nullptr;
  c.at = 0;
  c.changed.assign(c.cols.size(), false);
  if (c.buffered && (c.buffer_view == 0 || c.buffer_view != read_view(c.db))) drop_buffer(c);
  if (c.buffered) {
    char scratch[sizeof(double)];
    const Buffer::Range *r = c.buffer.rows_of(key_bytes(c.key_class, number, text, scratch));
    if (r != nullptr || c.whole) {
      if (r != nullptr) {
        c.sharing = &c.buffer;
        c.shared_first = r->first;
        c.shared_count = r->count;
      }
      return c.size() == 0 ? kNoRows : 0;
    }
  }
  if (const std::int32_t st = begin_read(c.db, tag); st != 0) return st;
  if (from_table_rows(c, number, text)) return c.size() == 0 ? kNoRows : 0;
  // The statement's one parameter is bound afresh for every key; another
  // one of the WHERE clause is never bound and stays null.
  c.select.rewind();
  if (!bind_key(c.select, 1, c.key_class, number, text)) return fail(c.db, tag);
  // The rows go into the Row objects of the last key, so that a lookup
  // allocates nothing while its key has no more rows than the last.
  std::vector<Row> &rows = c.spare;
  std::size_t n = 0;
  int rc;
  while ((rc = c.select.step()) == SQLITE_ROW) {
    if (n == rows.size()) rows.emplace_back();
    read_row(c.select, c.cols, rows[n++]);
  }
  sqlite3_reset(c.select.get());
  if (rc != SQLITE_DONE) return fail(c.db, tag);
  std::swap(c.own, rows);
  c.own.resize(n);
  return c.own.empty() ? kNoRows : 0;
}

std::int32_t step_next(Cursor &c) {
  if (c.current()) ++c.at;
  c.changed.assign(c.cols.size(), false);
  return c.current() ? 0 : kNoRows;
}

// Whether n keys are many beside the rows of the cursor's table (a sixteenth
// of its largest row id or more): they are then read by a pass over the
// table.
bool many_keys(const Cursor &c, std::int32_t n) {
  std::optional<double> largest;
  if (!largest_rowid(c, largest) || !largest) return true;
  return static_cast<double>(n) * 16.0 >= *largest;
}

// Binds a value of column col for a write: text for a character column, a
// whole number for I, D and binary columns, else the number.
bool bind_value(Statement &s, int i, const Column &col, const Value &v) {
  if (col.type == kCharacterClass) return s.bind(i, std::string_view(v.text));
  if (col.type != 4 && col.type != 6 && integral(v.number))
    return s.bind(i, static_cast<std::int64_t>(v.number));
  return s.bind(i, v.number);
}

// ---- hooks ---------------------------------------------------------------

int32_t open_hook(int32_t *channel, const char *database, const char *table,
                             const char *key_column, const int32_t *key_class,
                             const int32_t *access, const char *where, int32_t *status,
                             size_t database_len, size_t table_len, size_t key_len,
                             size_t where_len) {
  return guarded(status, [&] {
    sqlite3 *db = connection(field(database, database_len));
    if (db == nullptr) {
      *status = -1;
      return;
    }
    Cursor *free_cursor = nullptr;
    int id = 0;
    for (int k = 1; k <= kCursors && free_cursor == nullptr; ++k)
      if (cursors()[static_cast<std::size_t>(k - 1)].db == nullptr) {
        free_cursor = &cursors()[static_cast<std::size_t>(k - 1)];
        id = k;
      }
    if (free_cursor == nullptr) {
      *status = -7;
      return;
    }
    Cursor c;
    c.db = db;
    c.table = std::string(field(table, table_len));
    c.where = std::string(field(where, where_len));
    c.key_class = *key_class;
    c.access = *access == 2 ? 2 : 1;
    std::int32_t st = 0;
    c.cols = columns(db, c.table, &st, "IDBOPN");
    if (st != 0) {
      *status = st;
      return;
    }
    if (c.cols.empty()) {
      *status = -2;
      return;
    }
    const std::string_view key = field(key_column, key_len);
    std::int32_t key_type = 3;  // the row id is a whole number
    if (!key.empty()) {
      c.key = find_column(c.cols, key);
      if (c.key < 0) {
        *status = -4;
        return;
      }
      key_type = c.cols[static_cast<std::size_t>(c.key)].type;
    }
    if (type_class(key_type) != type_class(c.key_class)) {
      *status = -5;
      return;
    }
    for (std::string_view name : {"rowid", "_rowid_", "oid"})
      if (find_column(c.cols, name) < 0) {
        c.rowid_name = std::string(name);
        break;
      }
    if (c.rowid_name.empty()) {
      *status = fail("IDBOPN", "Table " + c.table + " has no row id.");
      return;
    }
    c.select = Statement(db, "SELECT " + select_list(c) + " FROM " + quote(c.table) + " WHERE " +
                                 key_sql(c) + " = ?1" + where_sql(c, false) + " ORDER BY " +
                                 c.rowid_name);
    if (!c.select.ok()) {
      *status = fail(db, "IDBOPN");
      return;
    }
    c.changed.assign(c.cols.size(), false);
    *free_cursor = std::move(c);
    *channel = id;
    *status = 0;
  });
}

int32_t close_hook(const int32_t *channel) {
  return guarded(nullptr, [&] {
    Cursor *c = cursor_of(*channel);
    if (c == nullptr) return;
    sqlite3 *db = c->db;
    close_cursor(*c);
    // The last cursor on the connection gives its read transaction up.
    for (const Cursor &o : cursors())
      if (o.db == db) return;
    end_read(db, "IDBCLS");
  });
}

int32_t get_hook(const double *key, const int32_t *channel, int32_t *status,
                            const char *key_text, size_t key_len) {
  return guarded(status, [&] {
    Cursor *c = cursor_of(*channel);
    *status = c ? position(*c, *key, {key_text, key_len}, "IDBGET") : kFailed;
  });
}

int32_t next_hook(const int32_t *channel, int32_t *status) {
  return guarded(status, [&] {
    Cursor *c = cursor_of(*channel);
    *status = c ? step_next(*c) : kFailed;
  });
}

int32_t join_hook(const int32_t *channel, const double *key, const char *key_text,
                             const int32_t *, const int32_t *operation, int32_t *status,
                             size_t key_len) {
  constexpr std::int32_t kFirst = 2, kNext = 4;  // the join's operations
  return guarded(status, [&] {
    Cursor *c = cursor_of(*channel);
    if (c == nullptr) *status = kFailed;
    else if (*operation == kFirst) *status = position(*c, *key, {key_text, key_len}, "IDBJOIN");
    else if (*operation == kNext) *status = step_next(*c);
    else *status = kFailed;
  });
}

int32_t decode_hook(double *number, const int32_t *channel, const int32_t *column,
                               int32_t *status, char *text, size_t text_len) {
  return guarded(status, [&] {
    Cursor *c = cursor_of(*channel);
    if (c == nullptr || *column < 0 || *column >= static_cast<std::int32_t>(c->cols.size())) {
      *status = kFailed;
      return;
    }
    if (!c->current()) {
      *number = 0.0;
      qxb::blank_field(text, text_len);
      *status = -3;
      return;
    }
    const Column &col = c->cols[static_cast<std::size_t>(*column)];
    const auto k = static_cast<std::size_t>(*column);
    // As an item of the table: a character column gives its text, any other
    // its number.
    if (col.type == kCharacterClass) put(text, text_len, c->text(c->at, k));
    else *number = c->number(c->at, k);
    *status = 0;
  });
}

int32_t encode_hook(const double *number, const int32_t *channel,
                               const int32_t *column, int32_t *status, const char *text,
                               size_t text_len) {
  return guarded(status, [&] {
    Cursor *c = cursor_of(*channel);
    if (c == nullptr || *column < 0 || *column >= static_cast<std::int32_t>(c->cols.size())) {
      *status = kFailed;
      return;
    }
    if (!c->current()) {
      *status = -3;
      return;
    }
    const auto k = static_cast<std::size_t>(*column);
    Value &v = c->owned()[c->at].values[k];
    if (c->cols[k].type == kCharacterClass) v.text = std::string(qxb::trim_field(text, text_len));
    else v.number = *number;
    c->changed[k] = true;
    *status = 0;
  });
}

std::int32_t refuse_read_only(const Cursor &c, std::string_view tag) {
  if (c.access == 2) return 0;
  fail(tag, "Cannot perform write. Related file is opened Read Only.");
  return -2;
}

int32_t put_hook(const int32_t *channel, int32_t *status) {
  return guarded(status, [&] {
    Cursor *c = cursor_of(*channel);
    if (c == nullptr || !c->current()) {
      *status = kFailed;
      return;
    }
    if ((*status = refuse_read_only(*c, "IDBPUT")) != 0) return;
    std::string set;
    for (std::size_t i = 0; i < c->cols.size(); ++i)
      if (c->changed[i]) set += (set.empty() ? "" : ", ") + quote(c->cols[i].name) + " = ?";
    if (set.empty()) {
      *status = 0;
      return;
    }
    if ((*status = begin_write(c->db, "IDBPUT")) != 0) return;
    Statement s(c->db, "UPDATE " + quote(c->table) + " SET " + set + " WHERE " + c->rowid_name +
                           " = ?");
    if (!s.ok()) {
      *status = fail(c->db, "IDBPUT");
      return;
    }
    const Row r = c->owned()[c->at];
    int i = 0;
    for (std::size_t k = 0; k < c->cols.size(); ++k)
      if (c->changed[k]) bind_value(s, ++i, c->cols[k], r.values[k]);
    s.bind(++i, static_cast<std::int64_t>(r.rowid));
    if (s.step() != SQLITE_DONE) {
      *status = fail(c->db, "IDBPUT");
      return;
    }
    drop_buffer(*c);
    c->changed.assign(c->cols.size(), false);
    *status = 0;
  });
}

int32_t insert_hook(const int32_t *channel, const double *key, const char *key_text,
                               int32_t *status, size_t key_len) {
  return guarded(status, [&] {
    Cursor *c = cursor_of(*channel);
    if (c == nullptr) {
      *status = kFailed;
      return;
    }
    if ((*status = refuse_read_only(*c, "IDBINS")) != 0) return;
    // A row of empty values holding the key; primary-key columns other than
    // the key are left to the table (a row id alias numbers itself).
    Row r;
    r.values.resize(c->cols.size());
    const std::string_view text = qxb::trim_field(key_text, key_len);
    if (c->key != kRowId) {
      Value &v = r.values[static_cast<std::size_t>(c->key)];
      v.number = *key;
      v.text = c->key_class == kCharacterClass ? std::string(text) : std::string();
    }
    std::string names, marks;
    std::vector<std::size_t> bound;
    for (std::size_t k = 0; k < c->cols.size(); ++k) {
      if (c->cols[k].primary && static_cast<int>(k) != c->key) continue;
      names += (names.empty() ? "" : ", ") + quote(c->cols[k].name);
      marks += marks.empty() ? "?" : ", ?";
      bound.push_back(k);
    }
    if ((*status = begin_write(c->db, "IDBINS")) != 0) return;
    Statement s(c->db, names.empty() ? "INSERT INTO " + quote(c->table) + " DEFAULT VALUES"
                                     : "INSERT INTO " + quote(c->table) + " (" + names +
                                           ") VALUES (" + marks + ")");
    if (!s.ok()) {
      *status = fail(c->db, "IDBINS");
      return;
    }
    for (std::size_t i = 0; i < bound.size(); ++i)
      bind_value(s, static_cast<int>(i) + 1, c->cols[bound[i]], r.values[bound[i]]);
    if (s.step() != SQLITE_DONE) {
      *status = fail(c->db, "IDBINS");
      return;
    }
    r.rowid = sqlite3_last_insert_rowid(c->db);
    drop_buffer(*c);
    // The new row becomes current; a next goes on after the row that was
    // current before.
    std::vector<Row> &rows = c->owned();
    const std::size_t place = c->current() ? c->at + 1 : rows.size();
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(place), std::move(r));
    c->at = place;
    c->changed.assign(c->cols.size(), false);
    if (!c->positioned) remember(*c, *key, text);
    c->positioned = true;
    *status = 0;
  });
}

int32_t delete_hook(const int32_t *channel, int32_t *status) {
  return guarded(status, [&] {
    Cursor *c = cursor_of(*channel);
    if (c == nullptr || !c->current()) {
      *status = kFailed;
      return;
    }
    if ((*status = refuse_read_only(*c, "IDBDEL")) != 0) return;
    if ((*status = begin_write(c->db, "IDBDEL")) != 0) return;
    Statement s(c->db, "DELETE FROM " + quote(c->table) + " WHERE " + c->rowid_name + " = ?");
    if (!s.ok() || !s.bind(1, static_cast<std::int64_t>(c->rowid(c->at))) ||
        s.step() != SQLITE_DONE) {
      *status = fail(c->db, "IDBDEL");
      return;
    }
    drop_buffer(*c);
    // The next row of the key becomes current.
    std::vector<Row> &rows = c->owned();
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(c->at));
    c->changed.assign(c->cols.size(), false);
    *status = 0;
  });
}

int32_t lookup_hook(const int32_t *channel, const char *name, int32_t *descriptor,
                               int32_t *status, size_t name_len) {
  return guarded(status, [&] {
    Cursor *c = cursor_of(*channel);
    const int k = c ? find_column(c->cols, field(name, name_len)) : -1;
    if (k < 0) {
      *status = kFailed;
      return;
    }
    const Column &col = c->cols[static_cast<std::size_t>(k)];
    descriptor[0] = k;
    descriptor[1] = col.width;
    descriptor[2] = col.type;
    descriptor[3] = col.decimals;
    descriptor[4] = col.output_width;
    *status = 0;
  });
}

int32_t match_hook(const int32_t *channel, const double *key, const char *key_text,
                              const int32_t *mode, char *out, int32_t *status, size_t key_len,
                              size_t out_len) {
  constexpr std::int32_t kTest = 1, kItems = 2, kMatches = 3;  // the modes
  return guarded(status, [&] {
    Cursor *c = cursor_of(*channel);
    if (c == nullptr) {
      *status = kFailed;
      return;
    }
    const std::string_view text(key_text, key_len);
    if (*mode == kTest) {
      if (!same_key(*c, *key, text)) position(*c, *key, text, "IDBMTD");
      put(out, out_len, c->current() ? ".TRUE." : ".FALSE.");
      *status = 0;
    } else if (*mode == kItems) {
      put(out, out_len, std::to_string(c->cols.size()));
      *status = 0;
    } else if (*mode == kMatches) {
      if ((*status = begin_read(c->db, "IDBMTD")) != 0) return;
      Statement s(c->db, "SELECT count(*) FROM " + quote(c->table) + " WHERE " + key_sql(*c) +
                             " = ?1" + where_sql(*c, false));
      if (!s.ok() || !bind_key(s, 1, c->key_class, *key, qxb::trim_field(key_text, key_len)) ||
          s.step() != SQLITE_ROW) {
        *status = fail(c->db, "IDBMTD");
        return;
      }
      put(out, out_len, std::to_string(s.integer(0)));
      *status = 0;
    } else {
      *status = kFailed;
    }
  });
}

int32_t test_hook(const char *database, const char *table, const char *key_item,
                             const char *access, const char *where, int32_t *status,
                             size_t database_len, size_t table_len, size_t key_len,
                             size_t access_len, size_t where_len) {
  return guarded(status, [&] {
    sqlite3 *db = connection(field(database, database_len));
    if (db == nullptr) {
      *status = -1;  // not a database this provider has connected
      return;
    }
    const std::string t(field(table, table_len));
    std::int32_t st = 0;
    const std::vector<Column> cols = columns(db, t, &st, "IDBTST");
    if (st != 0 || cols.empty()) {
      *status = -2;
      return;
    }
    const std::string_view key = field(key_item, key_len);
    if (!key.empty() && find_column(cols, key) < 0) {
      *status = -3;
      return;
    }
    const std::string_view w = field(where, where_len);
    if (!w.empty()) {
      Statement s(db, "SELECT 1 FROM " + quote(t) + " WHERE (" + std::string(w) + ")");
      if (!s.ok()) {
        fail(db, "IDBTST");
        *status = -3;
        return;
      }
      // A WHERE clause limits what a relate reads; it is kept only for
      // read-only relates, which never write rows it might not show.
      if (qxb::same_text_nocase(field(access, access_len), "RW")) {
        *status = 1;
        return;
      }
    }
    *status = 0;
  });
}

int32_t optimise_hook(const int32_t *channel, const int32_t *, const int32_t *,
                                 const int32_t *, int32_t *status) {
  return guarded(status, [&] { *status = cursor_of(*channel) != nullptr ? 0 : -1; });
}

int32_t buffer_hook(const int32_t *channel, const double *high, const double *low,
                               const char *, const char *, const int32_t *hash,
                               const int32_t *, const int32_t *, int32_t *status, size_t,
                               size_t) {
  return guarded(status, [&] {
    Cursor *c = cursor_of(*channel);
    if (c == nullptr) {
      *status = kFailed;
      return;
    }
    drop_buffer(*c);
    if ((*status = begin_read(c->db, "IDBBUF")) != 0) return;
    // The buffer holds the rows of one read transaction, with keys that
    // SQL compares by their bytes; otherwise the lookups go on key by key.
    if (read_view(c->db) == 0 || !compared_as_buffered(*c)) return;
    // Beyond the bound of the buffers the lookups go on key by key (the
    // grouping below copies the rows once more).
    const std::size_t others = buffers_held(*c);
    auto too_large = [&] { return others + 2 * c->buffer.bytes() > kWholeMemory; };
    c->buffer = Buffer(c->key_class != kCharacterClass);
    std::string sql = "SELECT " + select_list(*c) + " FROM " + quote(c->table);
    const bool keyed = *hash != 0 && hshcnt_(hash) >= 0;
    // The range of the handed keys as SQL orders them, whatever range was
    // handed with them: a text without its trailing blanks by its bytes, a
    // number by its value (a NaN finds no row).
    bool any = false;
    double low_number = 0.0, high_number = 0.0;
    std::string low_key, high_key;
    if (keyed) {
      // Every handed key, each with no rows yet; then the rows of the range.
      const auto n = static_cast<std::size_t>(hshcnt_(hash));
      // Room for the keys and a row of each (its cells, row id and key) in
      // half of what the bound leaves, the rows being copied once more when
      // grouped.
      const std::size_t row_bytes = c->cols.size() * sizeof(double) + 16;
      const std::size_t left = kWholeMemory - std::min(others, kWholeMemory);
      if (n * 4 * sizeof(Buffer::Range) < left / 4) c->buffer.expect_range(*low, *high, n);
      c->buffer.reserve(std::min(n, left / (4 * row_bytes)), c->cols.size());
      // Every entry of the table has its one length: the blanks after it
      // stay as they are from one entry to the next.
      std::vector<char> entry(kHashEntry, ' ');
      for (std::int32_t i = 1; i <= static_cast<std::int32_t>(n); ++i) {
        if (too_large()) {
          drop_buffer(*c);
          return;
        }
        std::int32_t st = 0;
        hshget_(hash, &i, entry.data(), &st);
        if (st != 0) continue;
        double number = 0.0;
        if (c->key_class != kCharacterClass) std::memcpy(&number, entry.data(), sizeof number);
        char scratch[sizeof(double)];
        const std::string_view key =
            key_bytes(c->key_class, number, {entry.data(), entry.size()}, scratch);
        c->buffer.add(key);
        if (c->key_class == kCharacterClass) {
          if (!any || key < low_key) low_key = key;
          if (!any || high_key < key) high_key = key;
        } else if (!std::isnan(number)) {
          low_number = any ? std::min(low_number, number) : number;
          high_number = any ? std::max(high_number, number) : number;
        } else {
          continue;
        }
        any = true;
      }
      // "+" keeps SQLite off the key's index: the pass over the table is
      // already in row-id order.
      const bool pass = many_keys(*c, static_cast<std::int32_t>(n));
      sql += " WHERE " + std::string(pass ? "+" : "") + key_sql(*c) + " BETWEEN ?1 AND ?2" +
             where_sql(*c, false);
    } else {
      c->whole = true;
      sql += where_sql(*c, true);
    }
    sql += " ORDER BY " + c->rowid_name;
    Statement s = whole_table_statement(*c, sql);
    if (!s.ok()) {
      drop_buffer(*c);
      // A WHERE clause that may read otherwise here than in the per-key
      // statement leaves the lookups key by key; SQL in error fails.
      if (!Statement(c->db, sql).ok()) *status = fail(c->db, "IDBBUF");
      return;
    }
    if (keyed && any) {
      bind_key(s, 1, c->key_class, low_number, low_key);
      bind_key(s, 2, c->key_class, high_number, high_key);
    }
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
      char scratch[sizeof(double)];
      // A row no lookup finds (a null key, a text ending in blanks) is not
      // kept; a key SQL would compare otherwise leaves the lookups key by
      // key.
      std::string_view key;
      const RowKey fate = exact_row_key(*c, s, key, scratch);
      if (fate == RowKey::kNever) continue;
      if (fate == RowKey::kOdd) {
        drop_buffer(*c);
        return;
      }
      const std::uint32_t k = keyed ? c->buffer.find(key) : c->buffer.add(key);
      if (k == Buffer::kNone) continue;  // a key of the range that was not handed
      add_row(c->buffer, *c, s, k);
      if (too_large()) {
        drop_buffer(*c);
        return;
      }
    }
    if (rc != SQLITE_DONE) {
      drop_buffer(*c);
      *status = fail(c->db, "IDBBUF");
      return;
    }
    c->buffer.group(c->cols.size());
    c->buffered = true;
    c->buffer_view = read_view(c->db);
    *status = 0;
  });
}

int32_t select_open_hook(int32_t *handle, const char *database, const char *table,
                                    const char *key_column, const int32_t *,
                                    const char *selection, int32_t *status, size_t database_len,
                                    size_t table_len, size_t key_len, size_t selection_len) {
  return guarded(status, [&] {
    sqlite3 *db = connection(field(database, database_len));
    if (db == nullptr) {
      *status = kFailed;
      return;
    }
    auto &open = selections();
    std::size_t k = 0;
    while (k < open.size() && open[k].ok()) ++k;
    if (k == open.size()) {
      *status = fail("IDBNOP", "Too many native selections open.");
      return;
    }
    std::string sql = "SELECT DISTINCT " + quote(field(key_column, key_len)) + " FROM " +
                      quote(field(table, table_len));
    const std::string_view text = field(selection, selection_len);
    if (!text.empty()) sql += " WHERE (" + std::string(text) + ")";
    Statement s(db, sql);
    if (!s.ok()) {
      *status = fail(db, "IDBNOP");
      return;
    }
    open[k] = std::move(s);
    *handle = static_cast<std::int32_t>(k) + 1;
    *status = 0;
  });
}

Statement *selection_of(std::int32_t handle) {
  if (handle < 1 || handle > kSelections) return nullptr;
  Statement &s = selections()[static_cast<std::size_t>(handle - 1)];
  return s.ok() ? &s : nullptr;
}

int32_t select_fetch_hook(double *number, const int32_t *handle, int32_t *status,
                                     char *text, size_t text_len) {
  return guarded(status, [&] {
    Statement *s = selection_of(*handle);
    if (s == nullptr) {
      *status = kFailed;
      return;
    }
    const int rc = s->step();
    if (rc == SQLITE_DONE) {
      *status = kNoRows;
      return;
    }
    if (rc != SQLITE_ROW) {
      // The interface closes a selection only at its end: a failed one is
      // released here.
      *status = fail(sqlite3_db_handle(s->get()), "IDBNFE");
      s->finalize();
      return;
    }
    *number = s->number(0);
    put(text, text_len, s->text(0));
    *status = 0;
  });
}

int32_t select_close_hook(const int32_t *handle) {
  return guarded(nullptr, [&] {
    if (Statement *s = selection_of(*handle)) s->finalize();
  });
}

}  // namespace

std::uint64_t table_reads() { return tables_read(); }

std::size_t buffers_bytes() {
  const Cursor none;
  return buffers_held(none);
}

std::vector<CursorView> open_cursors() {
  std::vector<CursorView> open;
  for (std::int32_t id = 1; id <= kCursors; ++id)
    if (const Cursor *c = cursor_of(id)) open.push_back({id, c->table, c->access});
  return open;
}

bool register_cursors() {
  at_disconnect(&release);
  bool ok = true;
  auto add = [&](std::int32_t slot, auto *routine) { ok = serve(slot, routine) && ok; };
  add(QXF_SLOT_IDBOPN, &open_hook);
  add(QXF_SLOT_IDBCLS, &close_hook);
  add(QXF_SLOT_IDBGET, &get_hook);
  add(QXF_SLOT_IDBNXT, &next_hook);
  add(QXF_SLOT_IDBJOIN, &join_hook);
  add(QXF_SLOT_IDBDEC, &decode_hook);
  add(QXF_SLOT_IDBENC, &encode_hook);
  add(QXF_SLOT_IDBPUT, &put_hook);
  add(QXF_SLOT_IDBINS, &insert_hook);
  add(QXF_SLOT_IDBDEL, &delete_hook);
  add(QXF_SLOT_IDBEXI, &lookup_hook);
  add(QXF_SLOT_IDBMTD, &match_hook);
  add(QXF_SLOT_IDBTST, &test_hook);
  add(QXF_SLOT_IDBOPT, &optimise_hook);
  add(QXF_SLOT_IDBBUF, &buffer_hook);
  add(QXF_SLOT_IDBNOP, &select_open_hook);
  add(QXF_SLOT_IDBNFE, &select_fetch_hook);
  add(QXF_SLOT_IDBNCL, &select_close_hook);
  return ok;
}

}  // namespace qxdbi::sqlite
