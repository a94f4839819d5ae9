// The shared pieces of the SQLite provider (provider.hpp): registration in
// the FEAT call table, messages, the control verbs, statements, quoting and
// the description of a table's columns as items.
//
// State: the verb values the interface sent (six int32).
#include "provider.hpp"

#include <charconv>

#include "qxbase/messages.h"
#include "qxbase/startup.h"
#include "qxfeat/frame.h"

namespace qxdbi::sqlite {

bool serve(std::int32_t slot, void *routine) {
  return CALL_SetCall(FEAT_Call(), slot, routine) == 0;
}

bool register_core() {
  bool ok = register_connections();
  // The call stands to the left of && so that the cursor hooks are registered even when a
  // connection hook was refused; ok still ends false if either failed.
  ok = register_cursors() && ok;
  return ok;
}

std::int32_t fail(std::string_view tag, std::string_view text) {
  // The tag goes out before the text. An empty tag skips this call, so the message is sent without
  // setting one.
  if (!tag.empty()) mesrtn_(tag.data(), tag.size());
  const std::int32_t n = -1;
  nonftl_(text.data(), &n, text.size());
  return kFailed;
}

std::int32_t fail(sqlite3 *db, std::string_view tag) {
  // SQLite's own error text names neither the database file nor any
  // connection text.
  std::string text = "SQLite: ";
  // sqlite3_errmsg describes the most recent call on the connection, so callers report a failure
  // before they use db again. A null db stands for a connection SQLite could not allocate.
  text += db != nullptr ? sqlite3_errmsg(db) : "out of memory";
  return fail(tag, text);
}

namespace {
std::array<std::int32_t, kVerbs> &verbs() {
  // Until set_verb changes them, verbs 3 and 6 read 1 and the others 0.
  static std::array<std::int32_t, kVerbs> v{0, 0, 1, 0, 0, 1};
  return v;
}
}  // namespace

std::int32_t verb(std::int32_t number) {
  return number >= 1 && number <= kVerbs ? verbs()[number - 1] : 0;
}
void set_verb(std::int32_t number, std::int32_t value) {
  // Numbers count from 1 and the array from 0; a number outside 1..kVerbs is dropped silently,
  // just as verb() answers 0 for it.
  if (number >= 1 && number <= kVerbs) verbs()[number - 1] = value;
}

std::string quote(std::string_view identifier) {
  std::string q;
  q.reserve(identifier.size() + 2);
  q += '"';
  for (char c : identifier) {
    q += c;
    // Doubling keeps an embedded quote from ending the identifier: a"b becomes "a""b".
    if (c == '"') q += '"';
  }
  q += '"';
  return q;
}

Statement::Statement(sqlite3 *db, std::string_view sql) {
  const char *tail = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail) !=
      SQLITE_OK) {
    finalize();
    return;
  }
  // One statement only: a second one behind it is not run.
  const char *end = sql.data() + sql.size();
  // tail points just past the first statement. Blanks and semicolons may follow, so "SELECT 1; "
  // is kept, while "SELECT 1; SELECT 2" stops at the second S and leaves ok() false.
  for (; tail != nullptr && tail < end; ++tail) {
    if (*tail == ' ' || *tail == '\t' || *tail == '\n' || *tail == '\r' || *tail == ';') continue;
    finalize();
    return;
  }
  if (stmt_ == nullptr) return;  // an empty text compiles to nothing
}

std::int32_t execute(sqlite3 *db, std::string_view sql, std::string_view tag) {
  Statement s(db, sql);
  if (!s.ok()) return fail(db, tag);
  const int rc = s.step();
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) return fail(db, tag);
  return 0;
}

namespace {

// The numbers inside the first "(...)" of a declared type: (p) or (p, s).
std::pair<int, int> size_of(std::string_view t) {
  // -1 marks a missing number: "DECIMAL(10, 2)" gives {10, 2}, "VARCHAR(20)" gives {20, -1} and
  // "VARCHAR(MAX)" gives {-1, -1}.
  int p = -1, s = -1;
  const auto open = t.find('(');
  if (open == std::string_view::npos) return {p, s};
  std::string_view rest = t.substr(open + 1);
  auto number = [&](int &out) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // from_chars does not skip blanks, hence the trimming before it. A number too large for int is
    // an error as well and counts as missing.
    const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), out);
    if (r.ec != std::errc()) return false;
    rest.remove_prefix(static_cast<std::size_t>(r.ptr - rest.data()));
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return true;
  };
  if (!number(p)) return {-1, -1};
  if (!rest.empty() && rest.front() == ',') {
    rest.remove_prefix(1);
    if (!number(s)) s = -1;
  }
  return {p, s};
}

constexpr std::int32_t kIntWidth = 16;    // I items: up to 16 digits
constexpr std::int32_t kFloatWidth = 8;   // F items: 8-byte floats
constexpr std::int32_t kFloatOutput = 18; // shown with...
constexpr std::int32_t kFloatDecimals = 5;  // ...five decimals
constexpr std::int32_t kDateWidth = 8;    // yyyymmdd
constexpr std::int32_t kNumberMax = 16;   // N items: up to 16 characters

}  // namespace

Column describe(std::string_view name, std::string_view declared_type) {
  Column c;
  c.name = std::string(name);
  const std::string t = upper(declared_type);
  const auto has = [&](std::string_view w) { return t.find(w) != std::string::npos; };
  const auto [p, s] = size_of(t);
  // The order decides when several words match: "FLOATING POINT" contains INT and so is 'I'.
  // Affinity is worked out apart from the item type below, and the two can differ: DATE has
  // affinity 'N' but becomes a date item.
  if (has("INT")) c.affinity = 'I';
  else if (has("CHAR") || has("CLOB") || has("TEXT")) c.affinity = 'T';
  else if (t.empty() || has("BLOB")) c.affinity = 'B';
  else if (has("REAL") || has("FLOA") || has("DOUB")) c.affinity = 'R';
  else c.affinity = 'N';
  auto text = [&](int width) {
    c.type = 2;
    // VARCHAR(20) gives 20; a missing length (-1), zero or one above the limit, such as
    // VARCHAR(500), gives 320.
    c.width = width > 0 && width <= kMaxTextWidth ? width : kMaxTextWidth;
    c.output_width = c.width;
  };
  auto floating = [&] {
    c.type = 6;
    c.width = kFloatWidth;
    c.decimals = kFloatDecimals;
    c.output_width = kFloatOutput;
  };
  if (has("INT")) {
    c.type = 3;
    c.width = kIntWidth;
    c.output_width = kIntWidth;
  } else if (has("CHAR") || has("CLOB") || has("TEXT")) {
    text(p);
  } else if (has("REAL") || has("FLOA") || has("DOUB")) {
    floating();
  } else if (has("DATE")) {
    c.type = 1;
    c.width = kDateWidth;
    c.output_width = kDateWidth;
  } else if ((has("NUMERIC") || has("DECIMAL")) && p > 0 && p <= kNumberMax) {
    c.type = 4;
    c.width = p;
    // The scale is kept only from 1 to p - 1: DECIMAL(10,2) has 2 decimals, DECIMAL(10) has 0.
    c.decimals = s > 0 && s < p ? s : 0;
    c.output_width = p;
  } else if (has("NUMERIC") || has("DECIMAL")) {
    // Reached when the precision is missing or above kNumberMax, as in NUMERIC(20,4).
    floating();
  } else {
    text(-1);
  }
  return c;
}

std::vector<Column> columns(sqlite3 *db, std::string_view table, std::int32_t *status,
                            std::string_view tag) {
  std::vector<Column> cols;
  *status = 0;
  Statement s(db, "SELECT name, type, pk FROM pragma_table_info(?)");
  if (!s.ok() || !s.bind(1, table)) {
    *status = fail(db, tag);
    return cols;
  }
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) {
    // The text views last only until the next step; describe() copies the name, so the column
    // outlives the row.
    cols.push_back(describe(s.text(0), s.text(1)));
    // pk is 0 outside the key and otherwise the column's position in it, so each column of a
    // composite key is marked.
    cols.back().primary = s.integer(2) > 0;
  }
  if (rc != SQLITE_DONE) {
    *status = fail(db, tag);
    // Columns read before the error are dropped, so a caller never takes part of a table for the
    // whole.
    cols.clear();
  }
  return cols;
}

int find_column(const std::vector<Column> &cols, std::string_view name) {
  for (std::size_t i = 0; i < cols.size(); ++i)
    if (qxb::same_text_nocase(cols[i].name, name)) return static_cast<int>(i);
  return -1;
}

}  // namespace qxdbi::sqlite
