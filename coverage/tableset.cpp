// The table set of a coverage: the live tables of its owner's directory
// file whose names, up to their last dot, are the coverage name, and the
// routines that carry those tables over to another coverage: the new name,
// the data path relocated into the new coverage directory, the external
// table pointed at it, the identifier items renamed, the subclass tables
// recognised, and the message of a table that does not open.
//
// The external table is pointed at its relocated data path by the engine's
// rextrn_ (tabledb/storage_external.cpp).  A relocated data path keeps only
// the file name of the stored one, so it always lies in the coverage
// directory.
//
// State: none.
#include <algorithm>
#include <cstdint>
#include <array>
#include <string>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/strings.h"
#include "qxfeat/coverage.h"
#include "qxfeat/tabledb.h"
#include "tabledb/records.hpp"
#include "tabledb/storage.hpp"
#include "tabledb/storage_base.hpp"
#include "tabledb/storage_routines.hpp"

namespace tav = qxf::tav;
namespace store = qxf::tav::store;

// ---- the table set: listing, naming, relocating, identifier items ------------------

namespace {

constexpr std::size_t kPathField = 255;
constexpr std::size_t kItemField = 16;
constexpr int32_t kNotInUse = 0;            // DirRec word 70 of an entry that counts
constexpr std::string_view kVkx = ".VKX";   // the extension of 8.3-style class files
constexpr int32_t kReadWrite = 2;
constexpr int32_t kItemsUnitFact = 3;       // tavinf_: the items unit

std::string field(const char *f, std::size_t n) {
  return std::string(qxb::trim_field(f, n));
}

std::string part(void (*routine)(const char *, char *, size_t, size_t), std::string_view s) {
  char out[kPathField];
  routine(s.data(), out, s.size(), sizeof out);
  return field(out, sizeof out);
}

std::array<std::string, 2> identifiers(std::string_view cover) {
  std::array<std::string, 2> r;
  for (int32_t code = 1; code <= 2; ++code) {
    char item[kItemField];
    fatitm_(cover.data(), &code, item, cover.size(), sizeof item);
    r[code - 1] = field(item, sizeof item);
  }
  return r;
}

// Item numbers of the identifier items by the kinds of rnitms_.
constexpr std::array<std::array<int32_t, 2>, 6> kIdentifierItems{
    {{3, 4}, {6, 7}, {3, 4}, {2, 3}, {7, 8}, {1, 2}}};

struct SubclassKind {
  std::string_view letters;
  int32_t type;
};
constexpr std::array<SubclassKind, 4> kSubclassKinds{{{"TAT", 6}, {"SEC", 7}, {"RAT", 8}, {"PAT", 11}}};

}  // namespace

// tavmat_: never reads past a 380-byte record; names without a dot are
// skipped; the scan stops silently at the capacity.
void tavmat_(const char *cover, const char *tavo_dir, const char *owner, const int32_t *capacity,
             char *names, int32_t *flags, int32_t *count, int32_t *status, size_t cover_len,
             size_t tavo_dir_len, size_t owner_len, size_t names_len) {
  qxf::entry([&] {
    *count = 0;
    store::DirFile dfile(
        store::dir_file_path(qxb::trim_field(tavo_dir, tavo_dir_len), qxb::trim_field(owner, owner_len)),
        store::kRead);
    if (!dfile.ok()) {
      *status = -1;
      return;
    }
    const std::string_view wanted = qxb::trim_field(cover, cover_len);
    for (int32_t n = 1; *count < *capacity; ++n) {
      tav::DirRec rec;
      if (dfile.read(n, rec) != 0) break;
      if (rec.is_free() || rec.file_kind != kNotInUse) continue;
      const std::string_view name = rec.table_name();
      const std::size_t dot = name.rfind('.');
      if (dot == std::string_view::npos || name.substr(0, dot) != wanted) continue;
      qxb::put_field(names + static_cast<std::size_t>(*count) * names_len, names_len, name);
      flags[*count] = rec.is_external() ? -1 : 0;
      ++*count;
    }
    *status = 0;
  });
}

void cpynam_(const char *table, const char *cover, char *new_name, size_t table_len,
             size_t cover_len, size_t new_len) {
  qxf::entry([&] {
    const std::string_view t = qxb::trim_field(table, table_len);
    const std::size_t dot = t.rfind('.');
    std::string r(qxb::trim_field(cover, cover_len));
    if (dot != std::string_view::npos) r += t.substr(dot);
    qxb::put_field(new_name, new_len, r);
  });
}

// cpypth_: only the file name of the stored path is taken, so the result
// always lies in the coverage directory whatever the stored path held.
void cpypth_(const char *path, const char *cover, char *new_path, size_t path_len,
             size_t cover_len, size_t new_len) {
  qxf::entry([&] {
    std::string p = qxb::upper_copy(qxb::trim_field(path, path_len));
    for (char &c : p)
      if (c == '\\') c = '/';
    const std::size_t slash = p.find_last_of("/:");
    const std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
    const std::string ext = part(eextsn_, file);
    const std::string name = part(ename_, file);
    const std::string_view cov = qxb::trim_field(cover, cover_len);
    std::array<char, kPathField> dirf;
    const int32_t code = 0;
    aname_(cov.data(), dirf.data(), &code, cov.size(), dirf.size());
    const std::string dir = field(dirf.data(), dirf.size());
    std::string leaf;
    if (qxb::is_true(is83workspace_(cov.data(), cov.size())))
      leaf = ext.empty() ? name + std::string(kVkx) : name + ext;
    else
      leaf = ext == kVkx ? name : name + ext;
    qxb::blank_field(new_path, new_len);
    if (name.empty() || name == "." || name == "..") return;
    std::array<char, kPathField> joined;
    ejoin_(dir.data(), leaf.data(), joined.data(), dir.size(), leaf.size(), joined.size());
    qxb::put_field(new_path, new_len, field(joined.data(), joined.size()));
  });
}

void cnitem_(const int32_t *channel, const char *from, const char *to, int32_t *status,
             size_t from_len, size_t to_len) {
  qxf::entry([&] {
    auto name_of = [](const char *c, size_t n) {
      char dir[kPathField], owner[8], name[kPathField];
      tavarc_(c, dir, owner, name, n, sizeof dir, sizeof owner, sizeof name);
      return field(name, sizeof name);
    };
    const auto olds = identifiers(name_of(from, from_len));
    const auto news = identifiers(name_of(to, to_len));
    auto has = [&](const std::string &item) {
      char n[kItemField];
      qxb::put_field(n, sizeof n, item);
      std::array<int32_t, 4> d{};
      int32_t kind = 0;
      tavexi_(channel, n, d.data(), &kind, sizeof n);
      return kind != 0;
    };
    for (int k = 0; k < 2; ++k)
      if (has(news[k]) && has(olds[k])) {
        *status = -1;
        return;
      }
    const std::int32_t unit = tavinf_(channel, &kItemsUnitFact);
    for (int32_t n = 1;; ++n) {
      tav::ItmRec r;
      int32_t st = 0;
      irditm_(&unit, &r, &tav::kItmRecLen, &n, &st);
      if (st != 0) break;
      const std::string_view name = r.item_name();
      int which = -1;
      if (name == olds[1]) which = 1;
      else if (name == olds[0]) which = 0;
      if (which < 0) continue;
      qxb::put_field(r.name, sizeof r.name, news[static_cast<std::size_t>(which)]);
      iwtitm_(&unit, &r, &tav::kItmRecLen, &n, &st);
    }
    *status = 0;
  });
}

void rnitms_(const char *table, const char *cover, const char *tavo_dir, const char *owner,
             const int32_t *kind, size_t table_len, size_t cover_len, size_t tavo_dir_len,
             size_t owner_len) {
  qxf::entry([&] {
    const std::string name(qxb::trim_field(table, table_len));
    if (*kind < 1 || *kind > static_cast<int32_t>(kIdentifierItems.size())) {
      const int32_t n = -1, flag = 0;
      mesrtn_("RNITMS", 6);
      mesint_(kind);
      meschr_(name.data(), &flag, name.size());
      const char text[] = "%1% is not a kind of identifier items; %2% left as it is";
      warn_(text, &n, sizeof text - 1);
      return;
    }
    int32_t ch = 0, count = 0, reclen = 0, st = 0;
    tavopn_(table, tavo_dir, owner, &kReadWrite, &ch, &count, &reclen, &st, table_len,
            tavo_dir_len, owner_len);
    if (st != 0) {
      const int32_t level = 1;
      cantms_(table, &level, table_len);
      return;
    }
    const auto ids = identifiers(qxb::trim_field(cover, cover_len));
    const std::int32_t unit = tavinf_(&ch, &kItemsUnitFact);
    const auto &numbers = kIdentifierItems[static_cast<std::size_t>(*kind - 1)];
    for (int k = 0; k < 2; ++k) {
      tav::ItmRec r;
      int32_t n = numbers[static_cast<std::size_t>(k)], rst = 0;
      irditm_(&unit, &r, &tav::kItmRecLen, &n, &rst);
      if (rst != 0) continue;
      qxb::put_field(r.name, sizeof r.name, ids[static_cast<std::size_t>(k)]);
      iwtitm_(&unit, &r, &tav::kItmRecLen, &n, &rst);
    }
    tavcls_(&ch);
  });
}

void ruscls_(const char *cover, const char *table, char *subclass, int32_t *type,
             int32_t *status, size_t cover_len, size_t table_len, size_t subclass_len) {
  qxf::entry([&] {
    *status = 0;
    *type = 0;
    qxb::blank_field(subclass, subclass_len);
    char ext[128];
    eextsns_(table, ext, table_len, sizeof ext);
    std::string e = field(ext, sizeof ext);
    if (e.size() <= 4) return;
    if (e[0] == '.') e.erase(0, 1);
    const std::string letters = qxb::upper_copy(e.substr(0, 3));
    const std::string sub = e.substr(3);
    int32_t t = 0;
    for (const SubclassKind &k : kSubclassKinds)
      if (letters == k.letters) t = k.type;
    if (t == 0) return;
    if ((t == 6 || t == 11) && qxb::trim_field(sub.data(), sub.size()).empty()) return;
    int32_t result = 0;
    cfcexi_(cover, &t, sub.data(), &result, cover_len, sub.size());
    if (result == 1 || result == 2) {
      *type = t;
      qxb::put_field(subclass, subclass_len, sub);
      return;
    }
    if (result < 0) *status = -1;
  });
}

void cantms_(const char *name, const int32_t *level, size_t name_len) {
  qxf::entry([&] {
    const int32_t n = -1, flag = 0;
    const char text[] = "** Could not open \"%1%\" **";
    auto with_name = [&] {
      const std::string s(qxb::trim_field(name, name_len));
      meschr_(s.data(), &flag, s.size());
    };
    switch (*level) {
      case 1:
        with_name();
        nonftl_(text, &n, sizeof text - 1);
        break;
      case 2:
        with_name();
        error_(text, &n, sizeof text - 1);
        break;
      case 3:
        with_name();
        fatal_(text, &n, sizeof text - 1);
        break;
      default: {
        mesrtn_("CANTMS", 6);
        const char bad[] = "ILLEGAL ERROR LEVEL";
        fatal_(bad, &n, sizeof bad - 1);
      }
    }
  });
}
