// The relate environment (relenv.hpp): emptied at the tabular start-up,
// defined relate by relate after a test of the definition, looked up by
// name by the relate chains, the commit and rollback of table channels and
// the listings, listed, answered to SHOW, and handed over to another
// process with the DBI environment.  Relate names are compared in one
// form everywhere, the stored one (upper-cased, cut to 8), so that "abc"
// and "ABC" name one relate.
#include "relate/relenv.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "frame/entry.hpp"
#include "qxbase/dates.h"
#include "qxbase/dialogue.h"
#include "qxbase/fatal.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxbase/strings.h"
#include "qxfeat/dbi.h"
#include "qxfeat/relate.h"

namespace qxf::rel {

// One environment serves the whole process and is built on first use. Entries 0 to count - 1 are
// the defined relates, without gaps; whatever lies beyond count is leftover data and must not be
// read.
Environment &environment() {
  static Environment e;
  return e;
}

// The name is cut to 8 characters before it is trimmed and upper-cased, so "customers" becomes
// "CUSTOMER" and names the same relate as "Customer". The result is a full field, which lets find
// compare whole arrays.
std::array<char, 8> stored_name(const char *name, std::size_t name_len) {
  std::array<char, 8> n;
  qxb::put_field(n.data(), n.size(),
                 qxb::upper_copy(qxb::trim_field(name, std::min<std::size_t>(name_len, 8))));
  return n;
}

// Linear search by the stored form of the name. When nothing matches the answer is null and *index
// is left as it was, which is why callers set it to -1 beforehand. The pointer leads into the
// environment itself: after reldel_ closes a gap, the same address can hold a different relate.
const Relate *find(const char *name, std::size_t name_len, std::int32_t *index) {
  const std::array<char, 8> key = stored_name(name, name_len);
  const Environment &e = environment();
  for (std::int32_t i = 0; i < e.count && i < kRelates; ++i) {
    const Relate &r = e.relates[i];
    if (r.name != key) continue;
    if (index != nullptr) *index = i;
    return &r;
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

// Resetting the count is enough to forget every relate. The entries keep their old contents, and
// tavreldel_ is not called for them as it is in reldel_.
void relini_(void) {
  qxf::entry([] { qxf::rel::environment().count = 0; });
}

// Copies a relate's whole definition out to the caller's fields, each by its own length. For an
// unknown name only *status is set (-1); the other outputs keep what they held.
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

// The short form of relgt2_: the two integers and the WHERE clause are fetched into locals and
// dropped, so the lookup and its status exist in one place.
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

namespace {

using qxf::rel::Relate;

// Longer answers are cut to this size before they are compared with the caller's room.
constexpr std::size_t kAnswerWidth = 1024;  // a SHOW answer before it is copied out
constexpr std::size_t kListLine = 128;      // a line of the relate listing
// 556 bytes of text are 139 words, and zxdbase and zxlckid add 2, which makes 141.
constexpr std::int32_t kRelateWords = 141;  // one relate in the hand-over stream
// Has to agree with the widths of the eight text fields of a relate: relsnd_ strings them together
// and relrcv_ takes them apart by field size, so widths adding up to more would read past its
// buffer.
constexpr std::size_t kRelateText = 556;    // its text part

// Parameters are queued with meschr_ first, in the order of %1%, %2%, and the message call then
// uses them. A numeric parameter has to be queued by the caller with mesint_ before calling this,
// with params left empty.
void say(void (*severity)(const char *, const int32_t *, size_t), std::string_view text,
         std::initializer_list<std::string_view> params = {}) {
  const std::int32_t flag = 0;
  for (std::string_view p : params) meschr_(p.data(), &flag, p.size());
  const std::int32_t number = -1;
  severity(text.data(), &number, text.size());
}

// The view points into the field, so it holds only as long as the relate is neither changed nor
// moved.
template <std::size_t N>
std::string_view trimmed(const std::array<char, N> &f) {
  return qxb::trim_field(f.data(), N);
}

template <std::size_t N>
void store(std::array<char, N> &field, const char *text, std::size_t len) {
  qxb::put_field(field.data(), N, qxb::trim_field(text, len));
}

// The messages of a failed relate test, by its answer.
void report_failed_test(const Relate &r, std::string_view type_as_passed, std::int32_t answer) {
  // The headline comes out for every failure; an answer without a case below adds nothing to it.
  say(&error_, "Relate %1% Failed Test -", {trimmed(r.name)});
  const std::string_view db = trimmed(r.database), table = trimmed(r.table);
  switch (answer) {
    case -1: say(&error_, "%1% is not a recognized database.", {db}); break;
    case -2: say(&error_, "%1% not found.", {table}); break;
    case -3:
      // The WHERE clause is named as a possible cause only when there is one and the database is
      // not TAVO; otherwise the column alone can be at fault.
      if (qxb::upper_copy(db) != "TAVO" && !trimmed(r.where).empty())
        say(&error_, "%1% is not present in %2% or WHERE clause is invalid",
            {trimmed(r.column), table});
      else
        say(&error_, "%1% is not present in %2%", {trimmed(r.column), table});
      break;
    case -4: say(&error_, "%1% is not a legal relate type for %2%", {type_as_passed, db}); break;
    case -5: say(&error_, "Table or Column does not exist"); break;
    case -6: say(&error_, "%1% is not a legal relate access for %2%", {trimmed(r.access), db}); break;
    case -7:
      say(&error_, "%1% is not a legal relate access for %2%", {trimmed(r.access), table});
      break;
    default: break;
  }
}

// The relate test of rdbtst_ on a definition; type is the type to test.
std::int32_t test(const Relate &r, std::string_view type) {
  // The type is a separate argument, not r.type, because relsct_ tests with a type of its own. It
  // is copied into a 16-character field, as rdbtst_ takes fixed-width text with its length.
  std::array<char, 16> t;
  qxb::put_field(t.data(), t.size(), type);
  std::int32_t st = 0;
  rdbtst_(r.database.data(), r.table.data(), r.column.data(), t.data(), r.access.data(),
          r.where.data(), &st, r.database.size(), r.table.size(), r.column.size(), t.size(),
          r.access.size(), r.where.size());
  return st;
}

}  // namespace

// relpt2_: see qxfeat/relate.h.
void relpt2_(const char *name, const char *table, const char *database, const char *item,
             const char *column, const char *type, const char *access, const int32_t *zxdbase,
             const int32_t *zxlckid, const char *where, int32_t *status, size_t name_len,
             size_t table_len, size_t database_len, size_t item_len, size_t column_len,
             size_t type_len, size_t access_len, size_t where_len) {
  // The new definition is built and tested in a local relate and reaches the environment only at
  // the end. A failed redefinition therefore leaves the earlier relate of that name in force.
  qxf::entry([&] {
    qxf::rel::Environment &e = qxf::rel::environment();
    std::int32_t at = -1;
    qxf::rel::find(name, name_len, &at);
    // The limit applies only to new names: with a full table an existing relate can still be
    // redefined. The status -5 is also a possible answer of the test, so the message tells the two
    // apart.
    if (at < 0 && e.count >= qxf::rel::kRelates) {
      mesrtn_("RELPUT", 6);
      const std::int32_t limit = qxf::rel::kRelates;
      mesint_(&limit);
      say(&error_, "Too many relates, maximum # of relates = %1%");
      *status = -5;
      return;
    }
    Relate r;
    r.name = qxf::rel::stored_name(name, name_len);
    store(r.table, table, table_len);
    store(r.database, database, database_len);
    store(r.item, item, item_len);
    store(r.column, column, column_len);
    // The type is stored in upper case, while database and access are stored as given; code that
    // compares those two upper-cases them first.
    qxb::put_field(r.type.data(), r.type.size(), qxb::upper_copy(qxb::trim_field(type, type_len)));
    store(r.access, access, access_len);
    r.zxdbase = *zxdbase;
    r.zxlckid = *zxlckid;
    store(r.where, where, where_len);

    std::int32_t answer = test(r, trimmed(r.type));
    mesrtn_("RELPUT", 6);
    // Answer 1 is a pass with a reservation: the clause is blanked and the relate is stored
    // without it, so the caller gets status 0 and two warnings.
    if (answer == 1) {
      say(&warn_, "Relate %1% will not use WHERE clause -", {trimmed(r.name)});
      mesrtn_("RELPUT", 6);
      say(&warn_, "WHERE clause is only legal for non TAVO relate with ro access.");
      r.where.fill(' ');
      answer = 0;
    }
    if (answer != 0) {
      report_failed_test(r, qxb::trim_field(type, type_len), answer);
      *status = answer;
      return;
    }
    mesclr_();
    // A new relate goes to the end and raises the count; a redefined one keeps its place, and with
    // it its position in the listings.
    if (at < 0) at = e.count++;
    e.relates[at] = r;
    *status = 0;
  });
}

// relput_: see qxfeat/relate.h.
void relput_(const char *name, const char *table, const char *database, const char *item,
             const char *column, const char *type, const char *access, int32_t *status,
             size_t name_len, size_t table_len, size_t database_len, size_t item_len,
             size_t column_len, size_t type_len, size_t access_len) {
  // Defines a relate with both integers 0 and a blank WHERE clause. Redefining an existing relate
  // this way thus also removes the clause and integers it had.
  qxf::entry([&] {
    const std::int32_t zero = 0;
    const char blank = ' ';
    relpt2_(name, table, database, item, column, type, access, &zero, &zero, &blank, status,
            name_len, table_len, database_len, item_len, column_len, type_len, access_len, 1);
  });
}

// relsct_: see qxfeat/relate.h.
void relsct_(const int32_t *flag, const char *name, const char *where, int32_t *status,
             size_t name_len, size_t where_len) {
  qxf::entry([&] {
    mesrtn_("RELSCT", 6);
    std::int32_t at = -1;
    qxf::rel::find(name, name_len, &at);
    if (at < 0) {
      say(&error_, "Relate can not be found.");
      *status = -1;
      return;
    }
    // find hands out a const relate, so the index is used to get one that can be changed in place.
    Relate &r = qxf::rel::environment().relates[at];
    if (qxb::upper_copy(trimmed(r.database)) == "TAVO") {
      say(&error_, "Database can not be TAVO.");
      *status = -2;
      return;
    }
    if (qxb::upper_copy(trimmed(r.access)) == "RW") {
      say(&error_, "Relate access is RW.");
      *status = -3;
      return;
    }
    *status = 0;
    // Flag 0 removes the clause and needs no test, but it comes after the refusals above, so a
    // TAVO or RW relate is turned away here too.
    if (*flag == 0) {
      mesclr_();
      r.where.fill(' ');
      return;
    }
    // The clause is tried on a copy, so one that fails leaves the clause in force unchanged.
    Relate trial = r;
    store(trial.where, where, where_len);
    // The test runs with type FIRST whatever type the relate has. Any answer but 0 is a failure,
    // including the 1 that relpt2_ accepts by dropping the clause: here the clause is the whole
    // point of the call.
    const std::int32_t answer = test(trial, "FIRST");
    if (answer != 0) {
      mesrtn_("RELSCT", 6);
      say(&error_, "WHERE clause failed test with %1%", {trimmed(r.name)});
      *status = answer;
      return;
    }
    mesclr_();
    r.where = trial.where;
  });
}

// rellst_: see qxfeat/relate.h.
void rellst_(char *name, size_t name_len) {
  // The name is upper-cased in the caller's own buffer to match the stored form. A blank name
  // lists all relates.
  qxf::entry([&] {
    for (std::size_t i = 0; i < name_len; ++i) name[i] = qxb::upper(name[i]);
    const std::string_view want = qxb::trim_field(name, name_len);
    static constexpr std::array<std::string_view, 7> kLines{
        "Relate Name:        %1%", "Table:              %1%", "Database:           %1%",
        "Item:               %1%", "Column:             %1%", "Relate Type:        %1%",
        "Relate Access:      %1%"};
    p23ini_();
    const qxf::rel::Environment &e = qxf::rel::environment();
    // p23wrt_ sets stop to end the listing early; both loops watch it, and p23end_ still runs to
    // close what p23ini_ began.
    std::int32_t stop = 0;
    for (std::int32_t i = 0; i < e.count && stop == 0; ++i) {
      const Relate &r = e.relates[i];
      if (!want.empty() && trimmed(r.name) != want) continue;
      const std::array<std::string_view, 7> values{trimmed(r.name),   trimmed(r.table),
                                                   trimmed(r.database), trimmed(r.item),
                                                   trimmed(r.column), trimmed(r.type),
                                                   trimmed(r.access)};
      std::array<char, kListLine> line;
      for (std::size_t k = 0; k < kLines.size() && stop == 0; ++k) {
        const std::int32_t flag = 0;
        // Each value is queued as %1% and used up by the messub_ that follows, so the two calls
        // must stay paired.
        meschr_(values[k].data(), &flag, values[k].size());
        messub_(kLines[k].data(), line.data(), kLines[k].size(), line.size());
        p23wrt_(line.data(), &stop, line.size());
      }
      if (stop != 0) break;
      line.fill(' ');
      p23wrt_(line.data(), &stop, line.size());
    }
    p23end_();
  });
}

// relsho_: see qxfeat/relate.h.
void relsho_(const char *command, char *out, int32_t *length, int32_t *status, size_t command_len,
             size_t out_len) {
  // On entry *length is the room the caller has, on success the length of the answer. Status 1
  // means no keyword or an unknown one, 2 a wrong number of words or an unknown relate.
  qxf::entry([&] {
    std::array<std::int32_t, 2> first{}, last{};
    std::int32_t count = 0, st = 0;
    const std::int32_t limit = 2;
    chrtkn_(command, &limit, first.data(), last.data(), &count, &st, command_len);
    if (st == -1) {
      *status = 3;
      return;
    }
    if (count == 0) {
      *status = 1;
      return;
    }
    // Token positions count from 1 and include both ends: first 1 and last 7 give offset 0 and
    // length 7.
    auto token = [&](int k) {
      return std::string_view(command + first[k] - 1, static_cast<std::size_t>(last[k] - first[k] + 1));
    };
    // Four entries of 12 characters each; WHERECLAUSES fills its entry, so no blank follows it.
    // The position found, from 1, is the keyword number: 2 and 4 are the singular forms, which
    // need a relate name as second word.
    static constexpr char kKeywords[] = "RELATES     RELATE      WHERECLAUSESWHERECLAUSE ";
    const std::int32_t keywords = 4, significant = 0;
    const std::string_view t0 = token(0);
    const std::int32_t kw =
        fndlst_(t0.data(), kKeywords, &keywords, &significant, nullptr, t0.size(), 12);
    if (kw == 0) {
      *status = 1;
      return;
    }
    const qxf::rel::Environment &e = qxf::rel::environment();
    const bool named = kw == 2 || kw == 4;
    if (count != (named ? 2 : 1)) {
      *status = 2;
      return;
    }
    std::string answer;
    if (!named) {
      for (std::int32_t i = 0; i < e.count; ++i) {
        const Relate &r = e.relates[i];
        if (kw == 3 && trimmed(r.where).empty()) continue;
        answer += std::string(trimmed(r.name)) + ",";
      }
      // An answer over the limit is cut and may end inside a name; a shorter one only loses its
      // closing comma.
      if (answer.size() > kAnswerWidth) answer.resize(kAnswerWidth);
      else if (!answer.empty()) answer.pop_back();
    } else {
      // The stored names are laid end to end, 8 characters each, as the list fndlst_ searches.
      // Room for at least one name keeps the buffer from being empty when no relate is defined.
      std::vector<char> names(static_cast<std::size_t>(std::max(e.count, 1)) * 8, ' ');
      for (std::int32_t i = 0; i < e.count; ++i)
        std::copy(e.relates[i].name.begin(), e.relates[i].name.end(), names.begin() + i * 8);
      const std::string_view t1 = token(1);
      const std::int32_t at =
          fndlst_(t1.data(), names.data(), &e.count, &significant, nullptr, t1.size(), 8);
      if (at == 0) {
        *status = 2;
        return;
      }
      const Relate &r = e.relates[at - 1];
      if (kw == 2) {
        for (std::string_view v : {trimmed(r.table), trimmed(r.database), trimmed(r.item),
                                   trimmed(r.column), trimmed(r.type), trimmed(r.access)})
          answer += std::string(v) + ",";
        // Only the last comma goes. Empty values keep theirs, so the six values can be told apart
        // by position.
        answer.pop_back();
      } else {
        answer = std::string(trimmed(r.where));
      }
      if (answer.size() > kAnswerWidth) answer.resize(kAnswerWidth);
    }
    while (!answer.empty() && answer.back() == ' ') answer.pop_back();
    // Trailing blanks are already gone and do not count against the room. An answer that does not
    // fit is refused whole, with out and *length untouched.
    if (static_cast<std::int64_t>(answer.size()) > *length) {
      *status = -1;
      return;
    }
    qxb::put_field(out, out_len, answer);
    *length = static_cast<std::int32_t>(answer.size());
    *status = 0;
  });
}

// relsnd_: see qxfeat/relate.h.
void relsnd_(void) {
  // Writes the count, then one 141-word record per relate, then the DBI environment. relrcv_ reads
  // in exactly this order, so the two must change together.
  qxf::entry([] {
    const qxf::rel::Environment &e = qxf::rel::environment();
    const std::int32_t one = 1;
    swrite_(&one, &e.count);
    for (std::int32_t i = 0; i < e.count; ++i) {
      const Relate &r = e.relates[i];
      std::array<std::int32_t, kRelateWords> rec{};
      std::string text;
      text.append(r.name.data(), r.name.size()).append(r.table.data(), r.table.size());
      text.append(r.database.data(), r.database.size()).append(r.item.data(), r.item.size());
      text.append(r.column.data(), r.column.size()).append(r.type.data(), r.type.size());
      text.append(r.access.data(), r.access.size()).append(r.where.data(), r.where.size());
      const std::int32_t n = static_cast<std::int32_t>(kRelateText);
      chrstr_(text.data(), &n, rec.data(), text.size());
      // 556 / 4 = 139, so the text fills words 0 to 138 and the two integers take words 139 and
      // 140.
      rec[kRelateText / 4] = r.zxdbase;
      rec[kRelateText / 4 + 1] = r.zxlckid;
      swrite_(&kRelateWords, rec.data());
    }
    rdbsnd_();
  });
}

// relrcv_: see qxfeat/relate.h.
void relrcv_(void) {
  qxf::entry([] {
    mesrtn_("RELRCV", 6);
    auto fail = [](std::string_view text) {
      const std::int32_t number = -1;
      fatal_(text.data(), &number, text.size());
      throw qxb::Fatal("RELRCV", std::string(text));  // not reached
    };
    std::int32_t count = 0, st = 0;
    const std::int32_t one = 1;
    sread_(&one, &count, &st);
    // The count is checked before it sizes anything, since the relates end up in an array of
    // kRelates entries. A set low bit in st marks a failed read.
    if ((st & 1) != 0 || count < 0 || count > qxf::rel::kRelates)
      fail("Unable to restore Relate Environment.");
    // All records are read here first, so a failure midway leaves the present environment as it
    // was.
    std::vector<Relate> read(static_cast<std::size_t>(count));
    for (Relate &r : read) {
      std::array<std::int32_t, kRelateWords> rec{};
      sread_(&kRelateWords, rec.data(), &st);
      if ((st & 1) != 0) fail("Error while restoring Relate Environment");
      std::array<char, kRelateText> text;
      const std::int32_t n = static_cast<std::int32_t>(kRelateText);
      strch_(rec.data(), &n, text.data(), text.size());
      std::size_t at = 0;
      // Takes the next field.size() characters and moves on, so the calls below must follow the
      // order in which relsnd_ appends the fields.
      auto take = [&](auto &field) {
        std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(at), field.size(), field.begin());
        at += field.size();
      };
      take(r.name);
      take(r.table);
      take(r.database);
      take(r.item);
      take(r.column);
      take(r.type);
      take(r.access);
      take(r.where);
      r.zxdbase = rec[kRelateText / 4];
      r.zxlckid = rec[kRelateText / 4 + 1];
    }
    qxf::rel::Environment &e = qxf::rel::environment();
    std::copy(read.begin(), read.end(), e.relates.begin());
    e.count = count;
    mesclr_();
    rdbrcv_();
  });
}

// reldel_: see qxfeat/relate.h.
void reldel_(const char *name, int32_t *status, size_t name_len) {
  qxf::entry([&] {
    qxf::rel::Environment &e = qxf::rel::environment();
    // Checked before the name is looked at, so $ALL on an empty environment also answers -2.
    if (e.count == 0) {
      say(&inform_, "No more relates to drop.");
      *status = -2;
      return;
    }
    if (qxb::upper_copy(qxb::trim_field(name, name_len)) == "$ALL") {
      // tavreldel_ gets each name while the environment is still complete; the count drops to 0
      // only afterwards.
      for (std::int32_t i = 0; i < e.count; ++i)
        tavreldel_(e.relates[i].name.data(), e.relates[i].name.size());
      e.count = 0;
      say(&inform_, "Dropped all current relates.");
      *status = 0;
      return;
    }
    std::int32_t at = -1;
    qxf::rel::find(name, name_len, &at);
    if (at < 0) {
      say(&error_, "Relate %1% not found.", {qxb::trim_field(name, name_len)});
      *status = -1;
      return;
    }
    // This has to come before the shift, because the name passed is the entry's own storage, which
    // the shift overwrites.
    tavreldel_(e.relates[at].name.data(), e.relates[at].name.size());
    // Closes the gap and keeps the order: with 5 relates and at = 1, entries 2 to 4 move to 1 to 3
    // and the count becomes 4.
    std::copy(e.relates.begin() + at + 1, e.relates.begin() + e.count, e.relates.begin() + at);
    --e.count;
    *status = 0;
  });
}
