// Shared fixture of the database-listing tests: the table fixture's
// workspace, a stand-in provider for the listing hooks that records what it
// was asked and answers what a test sets, the captured paged output and
// short forms of the listing routines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbi/listing_hooks.hpp"
#include "qxbase/startup.h"
#include "qxbase/testing.hpp"
#include "qxbase/testing_io.hpp"
#include "qxfeat/dbi.h"
#include "qxfeat/frame.h"
#include "qxfeat/slots.h"
#include "tabledb/tables/tables_fixture.hpp"

namespace listings_test {

using namespace tables_test;
namespace qt = qxb::testing;
namespace hooks = qxf::dbi::hooks;

// What the stand-in provider answers and what it saw.
struct Stand {
  std::vector<std::string> columns;  // idbal2_ / idbitm_ answers
  int32_t begin_status = 0;          // idbal1_ / idbiti_ / idbexo_ status
  int32_t ends = 0;                  // idbal3_ / idbite_ / idbexe_ calls
  std::string database, table;       // as the begin hooks received them
};
// The hooks are plain functions without a context argument, so they share their state through this
// object. SetUp replaces it before each test.
inline Stand stand;

// Hook lengths arrive as untyped arguments and go through length_of. The blanks that pad the field
// are dropped, so tests can compare with plain strings.
inline std::string text_of(qxf_hook_arg p, qxf_hook_arg len) {
  return std::string(qxb::trim_field(static_cast<const char *>(p), hooks::length_of(len)));
}

// Hook arguments are pointers to const, even those meant for answers. The constness is cast away
// so that a hook can both read and set the integer; the argument must point to an int32_t.
inline int32_t &int_at(qxf_hook_arg p) { return *static_cast<int32_t *>(const_cast<void *>(p)); }

// Begins a listing: it hands out handle 5, which stand_al2 and stand_end expect back, and notes
// the database and table asked for. The count is filled in even when begin_status reports a
// failure, so the caller must look at the status first.
extern "C" inline int32_t stand_al1(qxf_hook_arg handle, qxf_hook_arg db, qxf_hook_arg table,
                                    qxf_hook_arg count, qxf_hook_arg status, qxf_hook_arg db_len,
                                    qxf_hook_arg table_len) {
  int_at(handle) = 5;
  stand.database = text_of(db, db_len);
  stand.table = text_of(table, table_len);
  int_at(count) = static_cast<int32_t>(stand.columns.size());
  int_at(status) = stand.begin_status;
  return 0;
}
extern "C" inline int32_t stand_al2(qxf_hook_arg handle, qxf_hook_arg k, qxf_hook_arg name,
                                    qxf_hook_arg name_len) {
  EXPECT_EQ(*static_cast<const int32_t *>(handle), 5);
  // Columns are asked for from 1 here, so k = 1 reads columns[0]. An index outside the list makes
  // at() throw instead of reading past it.
  const int32_t i = *static_cast<const int32_t *>(k);
  qxb::put_field(static_cast<char *>(const_cast<void *>(name)), hooks::length_of(name_len),
                 stand.columns.at(static_cast<std::size_t>(i - 1)));
  return 0;
}
// Serves as the end hook of the column, definition and statement listings alike, so ends counts
// all of them together. Tests use it to see that each listing begun with success is ended once.
extern "C" inline int32_t stand_end(qxf_hook_arg handle) {
  EXPECT_EQ(*static_cast<const int32_t *>(handle), 5);
  ++stand.ends;
  return 0;
}

// A result of a statement for the stand-in: column names with display
// widths, then rows of values; what the listing asked is recorded.
struct Result {
  std::vector<std::pair<std::string, int32_t>> columns;
  std::vector<std::vector<std::string>> rows;
  // The number of fetches so far; the current row is the one at next - 1.
  std::size_t next = 0;
  int32_t exec_status = 1;  // rows follow
  int32_t described = 0;    // idbexm_ calls
  int32_t tabular = -5;     // the flag idbexp_ received
  std::string statement;
};
// Shared by the statement hooks in the same way as stand, and also replaced in SetUp.
inline Result result;

// Executes a statement: it notes the text, hands out handle 5 and answers the number of columns
// and the status a test has set.
extern "C" inline int32_t stand_exo(qxf_hook_arg handle, qxf_hook_arg db, qxf_hook_arg statement,
                                    qxf_hook_arg columns, qxf_hook_arg status, qxf_hook_arg db_len,
                                    qxf_hook_arg statement_len) {
  int_at(handle) = 5;
  stand.database = text_of(db, db_len);
  result.statement = text_of(statement, statement_len);
  int_at(columns) = static_cast<int32_t>(result.columns.size());
  int_at(status) = result.exec_status;
  return 0;
}
// Describes one column, counted from 0, unlike in stand_al2. The length of the name and the
// display width are separate answers, which lets a test make a heading wider than its values. The
// unnamed arguments are left as the caller had them.
extern "C" inline int32_t stand_exm(qxf_hook_arg handle, qxf_hook_arg column, qxf_hook_arg name,
                                    qxf_hook_arg name_length, qxf_hook_arg, qxf_hook_arg,
                                    qxf_hook_arg, qxf_hook_arg width, qxf_hook_arg status,
                                    size_t name_len) {
  EXPECT_EQ(int_at(handle), 5);
  ++result.described;
  const auto &c = result.columns.at(static_cast<std::size_t>(int_at(column)));
  qxb::put_field(static_cast<char *>(const_cast<void *>(name)), name_len, c.first);
  int_at(name_length) = static_cast<int32_t>(c.first.size());
  int_at(width) = c.second;
  int_at(status) = 0;
  return 0;
}
// Fetches the next row: 0 while there is one, then 100. With two rows the answers are 0, 0, 100.
// The position moves on before the values are read.
extern "C" inline int32_t stand_exg(qxf_hook_arg handle, qxf_hook_arg status) {
  int_at(status) = result.next < result.rows.size() ? 0 : 100;
  ++result.next;
  return 0;
}
// Gives a value of the row fetched last, so it needs a successful stand_exg first: with next still
// 0 the index wraps round and at() throws. The layout flag is kept for the test to check.
extern "C" inline int32_t stand_exp(qxf_hook_arg handle, qxf_hook_arg column, qxf_hook_arg tabular,
                                    qxf_hook_arg value, size_t value_len) {
  result.tabular = int_at(tabular);
  qxb::put_field(static_cast<char *>(const_cast<void *>(value)), value_len,
                 result.rows.at(result.next - 1).at(static_cast<std::size_t>(int_at(column))));
  return 0;
}
// The definition listing begins with the same arguments as the column listing; here the count is
// the number of lines.
extern "C" inline int32_t stand_iti(qxf_hook_arg handle, qxf_hook_arg db, qxf_hook_arg table,
                                    qxf_hook_arg count, qxf_hook_arg status, qxf_hook_arg db_len,
                                    qxf_hook_arg table_len) {
  return stand_al1(handle, db, table, count, status, db_len, table_len);
}
extern "C" inline int32_t stand_itm(qxf_hook_arg handle, qxf_hook_arg k, qxf_hook_arg line,
                                    size_t line_len) {
  // Lines are counted from 0 here, while stand_al2 counts the same vector from 1.
  qxb::put_field(static_cast<char *>(const_cast<void *>(line)), line_len,
                 stand.columns.at(static_cast<std::size_t>(int_at(k))));
  return 0;
}

// Base of the listing tests. It starts without a provider: a test installs the hooks it needs with
// one of the serve functions, sets the answers in stand or result, and calls a listing through the
// short forms below.
class ListingTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    stand = Stand{};
    result = Result{};
    qt::clear_page_lines();
  }
  void TearDown() override {
    for (int32_t slot = QXF_SLOT_IDBEXO; slot <= QXF_SLOT_IDBSTB; ++slot)
      CALL_SetCall(FEAT_Call(), slot, nullptr);
    CALL_SetCall(FEAT_Call(), QXF_SLOT_IDBSH1, nullptr);
    CALL_SetCall(FEAT_Call(), QXF_SLOT_IDBSH2, nullptr);
    TablesTest::TearDown();
  }
  template <class F>
  static void serve(int32_t slot, F *fn) {
    // The slot takes a bare pointer, so the compiler cannot compare the hook's parameters with
    // those the caller passes. Check them by hand when a hook changes.
    CALL_SetCall(FEAT_Call(), slot, reinterpret_cast<void *>(fn));
  }
  static void serve_results() {
    serve(QXF_SLOT_IDBEXO, &stand_exo);
    serve(QXF_SLOT_IDBEXM, &stand_exm);
    serve(QXF_SLOT_IDBEXG, &stand_exg);
    serve(QXF_SLOT_IDBEXP, &stand_exp);
    serve(QXF_SLOT_IDBEXE, &stand_end);
  }
  static void serve_definitions() {
    serve(QXF_SLOT_IDBITI, &stand_iti);
    serve(QXF_SLOT_IDBITM, &stand_itm);
    serve(QXF_SLOT_IDBITE, &stand_end);
  }
  static void serve_columns() {
    serve(QXF_SLOT_IDBAL1, &stand_al1);
    serve(QXF_SLOT_IDBAL2, &stand_al2);
    serve(QXF_SLOT_IDBAL3, &stand_end);
  }

  // rdball_ into entries of N characters; the names without blanks.
  template <std::size_t N = 42>
  static std::vector<std::string> all_names(std::string_view database, std::string_view table,
                                            int32_t maximum, int32_t *count_out = nullptr) {
    Field<32> db(database);
    Field<255> t(table);
    // Holds one entry beyond the maximum as a guard, and a negative maximum counts as zero: -3
    // still gives one entry, which must stay untouched.
    std::vector<char> names(static_cast<std::size_t>(std::max(maximum, 0) + 1) * N, '#');
    int32_t count = -7;
    rdball_(db.data, t.data, &maximum, names.data(), &count, db.size(), t.size(), N);
    if (count_out != nullptr) *count_out = count;
    std::vector<std::string> r;
    for (int32_t i = 0; i < count; ++i)
      r.emplace_back(qxb::trim_field(names.data() + static_cast<std::size_t>(i) * N, N));
    // The entry after the count is never touched.
    if (count >= 0) {
      EXPECT_EQ(names[static_cast<std::size_t>(std::min(count, std::max(maximum, 0))) * N], '#');
    }
    return r;
  }

  // A SHOW answer: its status, text and the room given back.
  struct Answer {
    int32_t status = 99;
    std::string text;
    int32_t room = 0;
  };
  using Show = void (*)(const char *, char *, int32_t *, int32_t *, size_t, size_t);
  // The text buffer always has 4096 characters; room only tells the routine how many it may use.
  // dbshow_ and rdbsho_ take the same arguments, so one helper drives both.
  static Answer show(std::string_view command, int32_t room = 4096, Show routine = &dbshow_) {
    Answer a;
    std::string out(4096, '#');
    const std::string c(command);
    a.room = room;
    routine(c.data(), out.data(), &a.room, &a.status, c.size(), out.size());
    // On success the routine has set room to the length of the answer, so HASH with "ON" leaves 2
    // and exactly those characters are taken.
    a.text = out.substr(0, static_cast<std::size_t>(std::max(a.room, 0)));
    // After a failure the first eight characters are returned whatever the room says, so an
    // untouched buffer reads "########".
    if (a.status != 0) a.text = out.substr(0, 8);
    return a;
  }
  static Answer sub(std::string_view command, int32_t room = 4096) {
    return show(command, room, &rdbsho_);
  }

  std::string path(std::string_view table) const { return tavo + "!vek!" + std::string(table); }

  // A table of items of type C named after the strings, closed again.
  void make_items(std::string_view name, const std::vector<std::string> &items) {
    const int32_t ch = define(name);
    // A fatal check in a helper leaves only the helper; the calling test goes on.
    ASSERT_GT(ch, 0);
    for (const auto &i : items) ASSERT_EQ(add(ch, i, 2, 4), 0);
    // Closed again so that the listing under test has to open the table itself.
    tavcls_(&ch);
  }

  // Trailing blanks are removed from a copy of each line, so expected lines can be written without
  // their padding.
  static std::vector<std::string> lines() {
    std::vector<std::string> r;
    for (auto l : qt::page_lines()) {
      while (!l.empty() && l.back() == ' ') l.pop_back();
      r.push_back(l);
    }
    return r;
  }
  static bool said(std::string_view text) {
    for (const auto &m : qt::messages())
      if (m.text == text) return true;
    return false;
  }
};

}  // namespace listings_test
