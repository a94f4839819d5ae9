// The standard tables of a coverage built from nothing (bldexs_), a table
// defined from a template with its floating standard items in another
// precision (fatdf2_), and the tests of a coverage's attribute tables:
// present, the same user items, more than the standard items.
//
// Floating standard items take the output coverage's precision: F 4 12 3
// single, F 8 18 5 double; binary items are B 4 5 (GRID-CODE B 4 8); the
// identifier items are named after the input coverage (fatitm_).
//
// State: none.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxfeat/coverage.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"
#include "tabledb/records.hpp"
#include "tabledb/storage_routines.hpp"

namespace {

using qxf::tav::ItmRec;
using qxf::tav::kItmRecLen;

constexpr std::size_t kPath = 255;
// Table, item and path names travel in fixed-width character buffers with explicit lengths and no
// terminating null. The helpers below pad them on the way into a call and trim them on the way
// out.
constexpr std::size_t kTable = 35;
constexpr std::size_t kItem = 16;
constexpr int32_t kBinary = 5;
constexpr int32_t kFloat = 6;
constexpr int32_t kLowestCode = 1;
constexpr int32_t kHighestCode = 15;
constexpr int32_t kOnlyTicAndBnd = 4;   // bldexs_: no attribute table of its own
constexpr int32_t kPatKind = 1, kAatKind = 2, kBndKind = 4, kTicKind = 5;
constexpr int32_t kPrfKind = 7, kArfKind = 8;

// An item to add: a name (empty: an identifier item), a type and widths.
struct Item {
  std::string_view name;
  int32_t type;
  int32_t width;
  int32_t output;
  int32_t decimals;
};

struct FloatForm {
  int32_t width, output, decimals;
};
// Anything other than 1 gets the double form. bldexs_ rejects precisions outside 1 and 2
// beforehand, whereas fatdf2_ passes its argument straight in, so a 0 there also yields F 8 18 5.
FloatForm float_form(int32_t precision) {
  return precision == 1 ? FloatForm{4, 12, 3} : FloatForm{8, 18, 5};
}

std::string text(const char *f, std::size_t n) {
  return std::string(qxb::trim_field(f, n));
}

// Entry 0 holds the item that fatitm_ returns for code 1 and entry 1 the one for code 2. The
// callers add them in this order and rely on it when they pick a name by index.
std::array<std::string, 2> identifiers(std::string_view cover) {
  std::array<std::string, 2> r;
  for (int32_t code = 1; code <= 2; ++code) {
    char item[kItem];
    fatitm_(cover.data(), &code, item, cover.size(), sizeof item);
    r[code - 1] = text(item, sizeof item);
  }
  return r;
}

// The single route to tavadi_ for both new and copied items. The names are copied into
// 16-character fields first, because their lengths are passed as the full field size. mode and
// start are 0 for an item appended in sequence; fatdf2_ uses mode 1 with an explicit start for the
// items past the template's item count.
int32_t add_item(int32_t ch, int32_t mode, std::string_view name, std::string_view alternate,
                 int32_t type, int32_t width, int32_t output, int32_t decimals,
                 const qxf::tav::Carried &carried, int32_t start) {
  char n[kItem], a[kItem], f[kItem];
  qxb::put_field(n, sizeof n, name);
  qxb::put_field(a, sizeof a, alternate);
  qxb::blank_field(f, sizeof f);
  int32_t st = 0;
  tavadi_(&ch, &mode, n, a, f, &type, &width, &output, &decimals, &carried[0], &carried[1],
          &carried[2], &carried[3], &carried[4], &carried[5], &start, &st, sizeof n, sizeof a,
          sizeof f);
  return st;
}

int32_t add_new(int32_t ch, std::string_view name, int32_t type, int32_t width, int32_t output,
                int32_t decimals) {
  return add_item(ch, 0, name, {}, type, width, output, decimals, qxf::tav::kNewItemCarried, 0);
}

// The parts of a coverage path as tavarc_ delivers them, still at full field width. Run dir and
// owner through text() before using them as strings; table_name takes the untrimmed name with its
// full length.
struct Place {
  std::array<char, kPath> dir;
  std::array<char, 8> owner;
  std::array<char, kPath> name;
};
Place place_of(std::string_view cover) {
  Place p;
  tavarc_(cover.data(), p.dir.data(), p.owner.data(), p.name.data(), cover.size(), p.dir.size(),
          p.owner.size(), p.name.size());
  return p;
}

std::string table_name(const Place &p, int32_t kind) {
  char name[kTable];
  tavnam_(p.name.data(), &kind, name, p.name.size(), sizeof name);
  return text(name, sizeof name);
}

// Defines the table afresh (an old definition erased, its class file
// kept); the channel, or the definition's failing status (negative).
int32_t define_fresh(const Place &p, const std::string &name, bool erase) {
  const int32_t keep_file = 0, none = 0;
  const std::string dir = text(p.dir.data(), p.dir.size());
  const std::string owner = text(p.owner.data(), p.owner.size());
  int32_t st = 0;
  if (erase)
    tavers_(name.data(), dir.data(), owner.data(), &keep_file, &st, name.size(), dir.size(),
            owner.size());
  int32_t ch = 0;
  tavdef_(name.data(), dir.data(), owner.data(), &none, &ch, &st, name.size(), dir.size(),
          owner.size());
  // A channel and a status share one return value, so a failing status is forced negative: 5 and
  // -5 both come back as -5. Callers need to test only for a value below zero.
  return st != 0 ? (st < 0 ? st : -st) : ch;
}

// Closes the channel whether or not tavxtn_ succeeded, so a caller must have added all items
// beforehand and must not use ch afterwards. The returned status is that of tavxtn_ alone.
int32_t external_on(int32_t ch, std::string_view cover, int32_t code) {
  char path[kPath];
  aname_(cover.data(), path, &code, cover.size(), sizeof path);
  const std::string p = text(path, sizeof path);
  int32_t st = 0;
  tavxtn_(&ch, p.data(), &st, p.size());
  tavcls_(&ch);
  return st;
}

// The attribute tables of the table type codes.
struct Code {
  int32_t kind;       // tavnam_ kind of the table
  int32_t file_code;  // its data file
  bool arcs;          // the arc items, else the point items
  Item extra;         // a further item after the identifiers (name empty: none)
};
// Code 4 has no case of its own and would fall into the default with DATA-CODE, so callers must
// test for kOnlyTicAndBnd first, as bldexs_ does in both places. Within the accepted range 1 to
// 15, that leaves code 15 as the one meant for the default.
Code code_table(int32_t code) {
  const Item none{{}, 0, 0, 0, 0};
  auto extra = [](std::string_view name, int32_t output = 5) {
    return Item{name, kBinary, 4, output, -1};
  };
  switch (code) {
    case 1: case 3: return {kPatKind, 18, false, none};
    case 2: return {kAatKind, 19, true, none};
    case 5: case 7: return {kPrfKind, 12, false, extra("NULL")};
    case 6: return {kArfKind, 15, true, none};
    case 8: return {kPatKind, 18, false, extra("INSIDE")};
    case 9: return {kPatKind, 18, false, extra("GRID-CODE", 8)};
    case 10: return {kPatKind, 18, false, extra("SLOPE-CODE")};
    case 11: return {kPatKind, 18, false, extra("ASPECT-CODE")};
    case 12: return {kPatKind, 18, false, extra("RANGE-CODE")};
    case 13: return {kPatKind, 18, false, extra("VISIBLE-CODE")};
    case 14: return {kPatKind, 18, false, extra("CF-CODE")};
    default: return {kPatKind, 18, false, extra("DATA-CODE")};
  }
}

// The item comparison's class tables, by feature class type 0..11.
struct ClassFacts {
  // One floating item stands for the class: its width tells whether the whole table is in double
  // precision.
  const char *floating;  // the floating standard item looked up, or null
  // Covers all floating standard items of the class, not just the one looked up. AREA and
  // PERIMETER each grow from 4 to 8 bytes, giving 8; LENGTH alone gives 4.
  int32_t double_bytes;  // bytes double precision adds
  // For arcs this is four 4-byte binary items, LENGTH at 4 and two identifiers at 4, making 28.
  // itmts2_ also divides it by 4 to get the number of standard items.
  int32_t standard;      // single-precision length of the standard items
};
constexpr std::array<ClassFacts, 12> kClasses{{{nullptr, 0, 0},
                                               {"AREA", 8, 16},
                                               {"LENGTH", 4, 28},
                                               {"AREA", 8, 16},
                                               {nullptr, 0, 12},
                                               {"XTIC", 8, 12},
                                               {nullptr, 0, 8},
                                               {nullptr, 0, 32},
                                               {nullptr, 0, 8},
                                               {nullptr, 0, 0},
                                               {nullptr, 0, 0},
                                               {"AREA", 8, 16}}};
constexpr std::array<const char *, 12> kClassNames{
    "", "POINT", "ARC", "POLYGON", "NODE", "TIC", "ANNOTATION", "SECTION", "ROUTE", "LINK", "",
    "REGION"};
// jntest_: the standard record length of classes 1..8.
constexpr std::array<int32_t, 8> kJoinStandard{16, 28, 16, 0, 0, 0, 0, 0};
constexpr int32_t kLinkClass = 9;

// status starts at -1, so the facts count as unusable until tavfti_ reports otherwise.
struct Facts {
  int32_t items_unit = 0;
  int32_t item_count = 0;
  int32_t status = -1;
};
Facts facts_of(int32_t ch) {
  Facts f;
  char path[kPath];
  int32_t dir_record = 0, lengths[3] = {0, 0, 0};
  tavfti_(&ch, path, &dir_record, &f.items_unit, &f.item_count, lengths, &f.status,
          sizeof path);
  return f;
}

// Returns false for an item number that cannot be read, which the open-ended loops in fatdf2_ and
// itmts2_ use as their end condition.
bool read_item(int32_t unit, int32_t n, ItmRec &r) {
  int32_t st = -1;
  irditm_(&unit, &r, &kItmRecLen, &n, &st);
  return st == 0;
}

}  // namespace

void bldexs_(const char *in_cover, const char *out_cover, const int32_t *code, char *table,
             char *at_table, char *id_item, int32_t *status, size_t in_len, size_t out_len,
             size_t table_len, size_t at_len, size_t id_len) {
  // A return inside the body leaves only this lambda, so status has to be set before each early
  // return.
  qxf::entry([&] {
    const std::string_view in(in_cover, in_len), out(out_cover, out_len);
    int32_t precision = 0;
    ctype_(out_cover, &precision, out_len);
    // Tested before any table is touched, so a bad code or precision leaves the output coverage as
    // it was.
    if (*code < kLowestCode || *code > kHighestCode || (precision != 1 && precision != 2)) {
      *status = -1;
      return;
    }
    const FloatForm f = float_form(precision);
    const Place pin = place_of(in), pout = place_of(out);
    // Code 4 skips this block, and then table and id_item are not written.
    if (*code != kOnlyTicAndBnd) {
      const Code c = code_table(*code);
      const std::string name = table_name(pout, c.kind);
      qxb::put_field(table, table_len, name);
      const int32_t ch = define_fresh(pout, name, true);
      if (ch < 0) {
        *status = ch;
        return;
      }
      // The identifiers come from the input coverage's name, though the table belongs to the
      // output coverage. The second one is also handed back in id_item.
      const auto ids = identifiers(text(pin.name.data(), pin.name.size()));
      qxb::put_field(id_item, id_len, ids[1]);
      if (c.arcs) {
        // The order of the items matters: other code here finds them by position. In an arc table
        // the identifiers land at items 6 and 7, in a point table at 3 and 4, which is where
        // fatdf2_ renames them. itmts2_ likewise expects user items to start right after them.
        for (const char *n : {"FNODE#", "TNODE#", "LPOLY#", "RPOLY#"}) add_new(ch, n, kBinary, 4, 5, -1);
        add_new(ch, "LENGTH", kFloat, f.width, f.output, f.decimals);
      } else {
        add_new(ch, "AREA", kFloat, f.width, f.output, f.decimals);
        add_new(ch, "PERIMETER", kFloat, f.width, f.output, f.decimals);
      }
      for (const std::string &id : ids) add_new(ch, id, kBinary, 4, 5, -1);
      if (!c.extra.name.empty())
        add_new(ch, c.extra.name, c.extra.type, c.extra.width, c.extra.output, c.extra.decimals);
      // Must follow the last add_new, since external_on closes the channel.
      const int32_t st = external_on(ch, out, c.file_code);
      if (st != 0) {
        *status = st;
        return;
      }
    }

    // The TIC table: kept with its records when it exists.
    {
      const std::string name = table_name(pout, kTicKind);
      const std::string dir = text(pout.dir.data(), pout.dir.size());
      const std::string owner = text(pout.owner.data(), pout.owner.size());
      int32_t flag = 0;
      tavexf_(name.data(), dir.data(), owner.data(), &flag, name.size(), dir.size(), owner.size());
      int32_t ch = 0;
      if (flag > 0) {
        const int32_t mode = 2;
        int32_t count = 0, reclen = 0, st = 0;
        tavopn_(name.data(), dir.data(), owner.data(), &mode, &ch, &count, &reclen, &st,
                name.size(), dir.size(), owner.size());
        // An existing table that cannot be opened does not stop the build: with ch at 0 the
        // external step below is skipped and the BND table is still made.
        if (st != 0) ch = 0;
      } else {
        // No erase is needed, as the lookup has just found no table of this name.
        ch = define_fresh(pout, name, false);
        if (ch < 0) {
          *status = ch;
          return;
        }
        add_new(ch, "IDTIC", kBinary, 4, 5, -1);
        add_new(ch, "XTIC", kFloat, f.width, f.output, f.decimals);
        add_new(ch, "YTIC", kFloat, f.width, f.output, f.decimals);
      }
      // The data file code is 1000 higher for double precision, here 1003 against 3. The BND table
      // follows the same pattern by arithmetic: (1 - 1) * 1000 + 7 is 7 and (2 - 1) * 1000 + 7 is
      // 1007.
      if (ch > 0) external_on(ch, out, precision == 2 ? 1003 : 3);
    }

    // The BND table, defined afresh.
    const std::string bnd = table_name(pout, kBndKind);
    const int32_t ch = define_fresh(pout, bnd, true);
    if (ch < 0) {
      *status = ch;
      return;
    }
    for (const char *n : {"XMIN", "YMIN", "XMAX", "YMAX"}) add_new(ch, n, kFloat, f.width, f.output, f.decimals);
    const int32_t st = external_on(ch, out, (precision - 1) * 1000 + 7);
    if (st != 0) {
      *status = st;
      return;
    }
    // at_table names the attribute table of the input coverage, unlike table, which names the
    // output's. Code 4 is answered with the BND table before code_table is asked. Of the other
    // codes, those with arc items give the AAT kind and the rest the PAT kind.
    int32_t kind = *code == kOnlyTicAndBnd ? kBndKind : code_table(*code).arcs ? kAatKind : kPatKind;
    qxb::put_field(at_table, at_len, table_name(pin, kind));
    *status = 0;
  });
}

// fatdf2_: the first failing item addition ends it with its status, so
// that a table missing items is never used as the template's layout.
void fatdf2_(const char *table, const char *dir, const char *owner, const char *cover,
             const int32_t *templ, const int32_t *cls, const int32_t *precision, int32_t *channel,
             int32_t *status, size_t table_len, size_t dir_len, size_t owner_len,
             size_t cover_len) {
  qxf::entry([&] {
    // The sign of cls is a flag: negative asks for the identifier items to be renamed, and the
    // magnitude is the class. So -2 copies an arc layout with new identifiers, while 2 keeps the
    // template's names.
    const int32_t c = std::abs(*cls);
    const bool rename = *cls < 0;
    const int32_t none = 0;
    int32_t st = 0;
    tavdef_(table, dir, owner, &none, channel, &st, table_len, dir_len, owner_len);
    // A template channel of 0 is valid: the table stays defined without items, the channel is
    // returned open and status is 0.
    if (st != 0 || *templ == 0) {
      *status = st;
      return;
    }
    std::string from;
    // Only the link class takes the identifier names from cover. For other classes they derive
    // from the table's own name, which is why fatdef_ can pass a blank there.
    if (c == kLinkClass) {
      from = text(cover, cover_len);
    } else {
      char name[kPath];
      ename_(table, name, table_len, sizeof name);
      from = text(name, sizeof name);
    }
    const auto ids = identifiers(from);
    const Facts tf = facts_of(*templ);
    if (tf.status != 0) {
      *status = tf.status;
      return;
    }
    const FloatForm f = float_form(*precision);
    int32_t shift = 0;
    // Maps a 1-based item number to an index into ids, or -1 to keep the name. The class numbers
    // are grouped differently from kClasses: here 5 shares the arc layout and 7 and 8 carry XTIC
    // and YTIC, so the two sets of numbers must not be mixed.
    auto renamed_at = [&](int32_t k) -> int {
      if (!rename) return -1;
      if (c == 2 || c == 5) return k == 6 ? 0 : k == 7 ? 1 : -1;
      if (c == 1 || c == 3 || c == 4 || c == 6) return k == 3 ? 0 : k == 4 ? 1 : -1;
      if (c == kLinkClass) return k == 1 ? 0 : k == 2 ? 1 : -1;
      return -1;
    };
    // Matches by name rather than position, and exactly, so the name must arrive without padding.
    auto converted = [&](std::string_view n) {
      if (c == 2 || c == 5) return n == "LENGTH";
      if (c == 1 || c == 3 || c == 4 || c == 6) return n == "AREA" || n == "PERIMETER";
      if (c == 7 || c == 8) return n == "XTIC" || n == "YTIC";
      return false;
    };
    for (int32_t k = 1; k <= tf.item_count; ++k) {
      ItmRec r;
      if (!read_item(tf.items_unit, k, r)) continue;
      std::string name(r.item_name());
      const int which = renamed_at(k);
      if (which >= 0) name = ids[static_cast<std::size_t>(which)];
      int32_t width = r.width, output = r.output_width, decimals = r.decimals;
      if (converted(name)) {
        // Accumulates the growth of the record. Going from single to double, AREA adds 8 - 4 = 4
        // and PERIMETER another 4, leaving 8; going from double to single, the total is -8.
        shift += f.width - width;
        width = f.width;
        output = f.output;
        decimals = f.decimals;
      }
      st = add_item(*channel, 0, name, r.alternate_name(), r.type, width, output, decimals,
                    qxf::tav::carried(r), 0);
      if (st != 0) {
        *status = st;
        return;
      }
    }
    // Items numbered past item_count are added with mode 1 and an explicit start, so they must
    // come after the loop above, when shift has its final value. With a shift of 8, a template
    // start of 17 is passed on as 25. The loop ends at the first number that cannot be read.
    for (int32_t k = tf.item_count + 1;; ++k) {
      ItmRec r;
      if (!read_item(tf.items_unit, k, r)) break;
      st = add_item(*channel, 1, r.item_name(), r.alternate_name(), r.type, r.width,
                    r.output_width, r.decimals, qxf::tav::carried(r), r.start + shift);
      if (st != 0) {
        *status = st;
        return;
      }
    }
    *status = 0;
  });
}

void fatdef_(const char *table, const char *dir, const char *owner, const int32_t *templ,
             const int32_t *cls, const int32_t *precision, int32_t *channel, int32_t *status,
             size_t table_len, size_t dir_len, size_t owner_len) {
  qxf::entry([&] {
    fatdf2_(table, dir, owner, " ", templ, cls, precision, channel, status, table_len, dir_len,
            owner_len, 1);
  });
}

// Sets status to -1 when the tables that the type needs exist, else 0. Type 2 needs the AAT, other
// types below 4 the PAT, and types from 4 up need both: type 5 with a PAT but no AAT gives 0.
void attexi_(const char *cover, const int32_t *type, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    const Place p = place_of(std::string_view(cover, cover_len));
    const std::string dir = text(p.dir.data(), p.dir.size());
    const std::string owner = text(p.owner.data(), p.owner.size());
    auto has = [&](int32_t kind) {
      const std::string name = table_name(p, kind);
      int32_t flag = 0;
      tavexf_(name.data(), dir.data(), owner.data(), &flag, name.size(), dir.size(), owner.size());
      return flag > 0;
    };
    *status = 0;
    if (!has(*type == 2 ? kAatKind : kPatKind)) return;
    if (*type < 4 || has(kAatKind)) *status = -1;
  });
}

// Answers in same, with -1 for yes and 0 for no. Record lengths are first brought to single
// precision, so tables that differ only in the precision of their standard items can match; the
// user items are compared one by one only if the lengths agree and exceed the standard.
void itmts2_(const int32_t *ch1, const int32_t *ch2, const int32_t *cls, int32_t *same,
             int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    *same = 0;
    const int32_t c = *cls;
    if (c == kLinkClass) {
      *same = -1;
      return;
    }
    // A class outside 0 to 11 gets zeros: no length correction, and the comparison starts at item
    // 1.
    const ClassFacts facts = c >= 0 && c < static_cast<int32_t>(kClasses.size())
                                 ? kClasses[static_cast<std::size_t>(c)]
                                 : ClassFacts{nullptr, 0, 0};
    auto normalised = [&](int32_t ch) {
      const int32_t kode = 2;
      int32_t len = tavinf_(&ch, &kode);
      if (facts.floating != nullptr) {
        std::array<int32_t, 4> d{};
        int32_t kind = 0;
        tavexi_(&ch, facts.floating, d.data(), &kind, std::strlen(facts.floating));
        // Take a polygon table with one 4-byte user item. In double precision it is 8 + 8 + 4 + 4
        // + 4 = 28 bytes, and 28 - 8 = 20 equals the length of its single-precision twin.
        if (kind != 0 && d[1] == 8) len -= facts.double_bytes;
      }
      return len;
    };
    const int32_t l1 = normalised(*ch1), l2 = normalised(*ch2);
    if (l1 != l2) return;
    // Both tables hold nothing beyond the standard items, so there is nothing left to compare.
    if (l1 == facts.standard) {
      *same = -1;
      return;
    }
    const Facts f1 = facts_of(*ch1), f2 = facts_of(*ch2);
    if (f1.item_count != f2.item_count) return;
    // Each standard item is 4 bytes in single precision, so standard / 4 is their count: 16 starts
    // the comparison at item 5, 28 at item 8. The standard items are skipped because their
    // identifier names and floating widths may rightly differ.
    for (int32_t k = facts.standard / 4 + 1;; ++k) {
      ItmRec a, b;
      // The item counts are already known to be equal, so the end of the first table ends the
      // comparison with a match, while an item readable only in the first means a mismatch.
      if (!read_item(f1.items_unit, k, a)) break;
      if (!read_item(f2.items_unit, k, b)) return;
      // The names are compared over the whole field, padding included. Alternate names and start
      // positions do not count.
      if (std::memcmp(a.name, b.name, sizeof a.name) != 0 || a.width != b.width ||
          a.output_width != b.output_width || a.decimals != b.decimals || a.type != b.type)
        return;
    }
    *same = -1;
  });
}

void itmtst_(const char *cover1, const char *cover2, const int32_t *cls, const char *subclass,
             int32_t *same, int32_t *status, size_t cover1_len, size_t cover2_len,
             size_t subclass_len) {
  qxf::entry([&] {
    *status = 0;
    if (*cls == kLinkClass) {
      *same = -1;
      return;
    }
    // Reports that a coverage lacks the feature class. The order of the meschr_ calls fixes the
    // numbers in the message: the coverage is 1, the subclass 2 and the class name 3. A class
    // outside 0 to 11 is reported with an empty name, which keeps the array index in range.
    auto missing = [&](const char *cover, size_t len) {
      const int32_t flag = 0, n = -1;
      const std::string c = text(cover, len), s = text(subclass, subclass_len);
      const std::string cls_name =
          *cls >= 0 && *cls < 12 ? kClassNames[static_cast<std::size_t>(*cls)] : "";
      meschr_(c.data(), &flag, c.size());
      meschr_(s.data(), &flag, s.size());
      meschr_(cls_name.data(), &flag, cls_name.size());
      const char msg[] = "Coverage %1% has no feature class %3%.%2%";
      nonftl_(msg, &n, sizeof msg - 1);
    };
    const int32_t mode = 1;
    int32_t a = 0, b = 0, st = 0;
    tavoat_(&a, cover1, cls, subclass, &mode, &st, cover1_len, subclass_len);
    if (st != 0) {
      missing(cover1, cover1_len);
      *status = -1;
      return;
    }
    tavoat_(&b, cover2, cls, subclass, &mode, &st, cover2_len, subclass_len);
    if (st != 0) {
      // The first table is already open here and must be closed before leaving. The statuses -1
      // and -2 tell the caller which coverage failed.
      tavcls_(&a);
      missing(cover2, cover2_len);
      *status = -2;
      return;
    }
    itmts2_(&a, &b, cls, same, &st);
    tavcls_(&a);
    tavcls_(&b);
  });
}

// Sets result to -1 when the table's record length differs from the standard for its class, as
// with a polygon table of 20 bytes against 16. For classes 4 to 8 the standard is 0, so any
// nonzero length gives -1. A class outside 1 to 8, or a table that cannot be opened, gives 0.
void jntest_(const char *table, const int32_t *cls, const char *dir, const char *owner,
             int32_t *result, size_t table_len, size_t dir_len, size_t owner_len) {
  qxf::entry([&] {
    *result = 0;
    if (*cls < 1 || *cls > static_cast<int32_t>(kJoinStandard.size())) return;
    const int32_t mode = 1;
    int32_t ch = 0, count = 0, reclen = 0, st = 0;
    tavopn_(table, dir, owner, &mode, &ch, &count, &reclen, &st, table_len, dir_len, owner_len);
    if (st != 0) return;
    // The open call has already returned the record length, so the channel can be closed before
    // the comparison.
    tavcls_(&ch);
    if (reclen != kJoinStandard[static_cast<std::size_t>(*cls - 1)]) *result = -1;
  });
}
