// MIX sets: named sets of working copies of the item indexes of one table.
// The host creates a set from a table's current indexes (each copied into a
// member file the base library names), adds the keys of new records to
// every member, selects records through any member, rebuilds the indexes of
// another table for the same items, and closes the set (its member files
// deleted).
//
// State (process-wide, one caller at a time), initialised on the first call
// of any MIX routine: the table of 10 sets (tavo directory, owner, table
// name, the descriptors of up to 30 members), the current set, the working
// path, and the 6 open-member slots of the current set (member, MTREE
// channel, age).  Fixed limits, all of them behaviour: 10 sets, 30 members a
// set, 6 members open at once; a slot is reused by closing the oldest.
//
// Set numbers outside 1..10 or not in use, and member numbers outside
// 1..the set's member count, change nothing: routines with a status give -1,
// mixres_ reports "MIX file table is corrupted" and gives the count of the
// set as it is, the others do nothing.
#include <array>
#include <string>

#include "frame/entry.hpp"
#include "index/mtchannels.hpp"
#include "qxbase/bits.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/lasting.hpp"
#include "qxbase/names.h"
#include "qxbase/scratch.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"
#include "tabledb/records.hpp"

namespace {

namespace msg = qxf::tav::msg;

constexpr int kSets = 10;          // MIX sets 1..10
constexpr int kMembers = 30;       // members of one set
constexpr int kOpenSlots = 6;      // members of the current set open at once
constexpr std::size_t kPath = 255;
constexpr std::size_t kText = 320;
constexpr std::int32_t kRecordBytes = 4096;
constexpr std::int32_t kReadOnly = 1, kUpdate = 2;
constexpr std::int32_t kWorkingPathCode = -8;  // aname_ code of the working path

struct Set {
  std::string dir, owner, table;  // table blank: the set is free
  std::int32_t members = 0;
  std::array<std::array<std::int32_t, 4>, kMembers> descriptor{};
  bool in_use() const { return !table.empty(); }
};

struct Slot {
  std::int32_t member = 0;  // 0 free
  std::int32_t mtree = 0;
  std::int32_t age = 0;
};

struct Mix {
  bool initialised = false;
  std::array<Set, kSets> sets;
  std::array<Slot, kOpenSlots> slots;
  std::int32_t current = 0;
  std::string working_path = "*";
};

Mix &mix() {
  static Mix &m = qxb::lasting<Mix>();
  return m;
}

// The one-time initialisation, on the first call of any MIX routine.
Mix &state() {
  Mix &m = mix();
  if (!m.initialised) mixint_();
  return m;
}

Set *set_in_use(std::int32_t s) {
  if (s < 1 || s > kSets) return nullptr;
  Set &set = state().sets[s - 1];
  return set.in_use() ? &set : nullptr;
}

bool member_of(const Set &set, std::int32_t m) { return m >= 1 && m <= set.members; }

// A member file is the set's private copy of an index: its updates need no
// copy of their own beside it.
void write_in_place(std::int32_t mtree) {
  if (qxf::mt::Channel *c = qxf::mt::open_channel(mtree)) c->writes = qxf::mt::Writes::kInPlace;
}

std::string member_path(std::int32_t s, std::int32_t m) {
  std::array<char, kPath> p;
  mixxnm_(&s, &m, p.data(), p.size());
  return std::string(qxb::trim_field(p.data(), p.size()));
}

void close_members() {
  for (Slot &slot : state().slots) {
    if (slot.member != 0 && slot.mtree != 0) mtcls_(&slot.mtree);
    slot = Slot{};
  }
}

// Makes s current when it is not (its members open lazily).
void make_current(std::int32_t s) {
  if (state().current != s) mixset_(&s);
}

// An open read-only table channel, closed at the end of the scope.
struct Table {
  std::int32_t ch = 0;
  std::int32_t status = -1;
  Table(std::string_view name, std::string_view dir, std::string_view owner) {
    std::string n(name), d(dir), o(owner);
    std::int32_t count = 0, reclen = 0;
    tavopn2_(n.data(), d.data(), o.data(), &kReadOnly, &ch, &count, &reclen, &status, n.size(),
             d.size(), o.size());
    if (status != 0) ch = 0;
  }
  ~Table() {
    if (ch != 0) tavcls2_(&ch);
  }
};

std::int32_t create(std::string_view dir, std::string_view owner, std::string_view table,
                    std::string_view excluded, std::int32_t *set_out,
                    std::int32_t *count_out) {
  Mix &m = state();
  Table t(table, dir, owner);
  if (t.ch == 0) return -1;
  const qxf::tav::Channel *c = qxf::tav::open_channel(t.ch);
  if (c == nullptr) return -2;
  const std::string skip = qxb::upper_copy(excluded);
  std::int32_t s = 0;
  const std::int32_t items = qxf::tav::items_records(*c);
  for (std::int32_t k = 1; k <= items; ++k) {
    qxf::tav::ItmRec rec;
    if (!qxf::tav::read_item(*c, k, rec)) break;
    if (qxb::upper_copy(qxb::trim_field(rec.name, sizeof rec.name)) == skip && !skip.empty())
      continue;
    const std::array<std::int32_t, 4> d = {rec.start, rec.width, rec.type, rec.decimals};
    std::int32_t ordinal = 0;
    tavord_(&t.ch, d.data(), &ordinal);
    std::array<char, kPath> index;
    tavxnm_(&t.ch, &ordinal, index.data(), index.size());
    std::int32_t current = 0;
    tavxxf_(&t.ch, index.data(), &current, index.size());
    if (current != 1) continue;
    if (s == 0) {
      for (std::int32_t n = 1; n <= kSets && s == 0; ++n)
        if (!m.sets[n - 1].in_use()) s = n;
      if (s == 0) return -3;
      close_members();
      m.current = s;
      Set &set = m.sets[s - 1];
      set.dir = std::string(dir);
      set.owner = std::string(owner);
      set.table = std::string(table);
      set.members = 0;
    }
    Set &set = m.sets[s - 1];
    const auto fail = [&](std::int32_t status) {
      mixcls_(&s);
      return status;
    };
    const std::int32_t member = ++set.members;
    if (member > kMembers) {
      set.members = kMembers;
      return fail(-6);
    }
    const std::string file = member_path(s, member);
    const std::string_view from = qxb::trim_field(index.data(), index.size());
    std::int32_t st = 0;
    mcopy_(from.data(), file.data(), &st, from.size(), file.size());
    if (st != 0 || file.empty()) return fail(-10);
    std::int32_t mtree = 0;
    mtopen_(d.data(), file.data(), &kUpdate, &mtree, &st, file.size());
    if (st != 0) return fail(-4);
    write_in_place(mtree);
    std::int32_t slot = 0;
    mixget_(&slot);
    m.slots[slot - 1] = {member, mtree, 0};
    set.descriptor[member - 1] = d;
  }
  if (s == 0) return -5;
  *set_out = s;
  *count_out = m.sets[s - 1].members;
  return 0;
}

}  // namespace

void mixint_(void) {
  qxf::entry([] {
    Mix &m = mix();
    if (m.initialised) return;
    m = Mix{};
    m.initialised = true;
  });
}

void mixcwd_(void) {
  qxf::entry([] {
    Mix &m = state();
    std::array<char, kPath> path;
    const char *star = "*";
    aname_(star, path.data(), &kWorkingPathCode, 1, path.size());
    m.working_path = std::string(qxb::trim_field(path.data(), path.size()));
  });
}

void mixget_(int32_t *slot) {
  qxf::entry([&] {
    Mix &m = state();
    for (int i = 0; i < kOpenSlots; ++i)
      if (m.slots[i].member == 0) {
        *slot = i + 1;
        return;
      }
    int oldest = 0;
    for (int i = 1; i < kOpenSlots; ++i)
      if (m.slots[i].age > m.slots[oldest].age) oldest = i;
    Slot &s = m.slots[oldest];
    if (s.mtree != 0) mtcls_(&s.mtree);
    s = Slot{};
    *slot = oldest + 1;
  });
}

void mixset_(const int32_t *set) {
  qxf::entry([&] {
    Mix &m = state();
    if (*set != 0 && set_in_use(*set) == nullptr) return;
    close_members();
    m.current = *set;
  });
}

void mixxfn_(const int32_t *set, const int32_t *member, int32_t *mtree) {
  qxf::entry([&] {
    *mtree = 0;
    Set *s = set_in_use(*set);
    if (s == nullptr || !member_of(*s, *member)) return;
    make_current(*set);
    Mix &m = state();
    std::int32_t found = 0;
    for (Slot &slot : m.slots) {
      if (slot.member == *member) found = slot.mtree;
      else if (slot.member != 0) ++slot.age;
    }
    if (found != 0) {
      *mtree = found;
      return;
    }
    std::int32_t slot = 0;
    mixget_(&slot);
    const std::string file = member_path(*set, *member);
    std::int32_t channel = 0, st = 0;
    mtopen_(s->descriptor[*member - 1].data(), file.data(), &kUpdate, &channel, &st, file.size());
    if (st != 0) {
      msg::tag("MIXXFN");
      msg::error("MTREE open error");
      return;  // the slot stays free
    }
    write_in_place(channel);
    m.slots[slot - 1] = {*member, channel, 0};
    *mtree = channel;
  });
}

void mixcre_(const char *dir, const char *owner, const char *table, const char *excluded,
             int32_t *set, int32_t *members, int32_t *status, size_t dir_len, size_t owner_len,
             size_t table_len, size_t excluded_len) {
  qxf::entry([&] {
    *status = -1;
    *status = create(qxb::trim_field(dir, dir_len), qxb::trim_field(owner, owner_len),
                     qxb::trim_field(table, table_len),
                     qxb::trim_field(excluded, excluded_len), set, members);
  });
}

// Stops at the first member that fails: status -1 for a bad set, else the
// decoding's or the insertion's status after its message.
void mixadd_(const int32_t *set, const void *record, const int32_t *record_number,
             int32_t *status) {
  qxf::entry([&] {
    *status = -1;
    Set *s = set_in_use(*set);
    if (s == nullptr) return;
    make_current(*set);
    *status = 0;
    for (std::int32_t m = 1; m <= s->members; ++m) {
      const auto &d = s->descriptor[m - 1];
      double number = 0.0;
      std::array<char, kText> text;
      text.fill(' ');
      std::int32_t st = 0;
      tavdec_(record, &kRecordBytes, d.data(), &number, text.data(), &st, text.size());
      if (st != 0) {
        msg::tag("MIXADD");
        msg::error("Decode error ");
        *status = st;
        return;
      }
      std::int32_t mtree = 0;
      mixxfn_(set, &m, &mtree);
      const std::int32_t no = 0;
      st = -1;
      if (mtree != 0) mtadd2_(&mtree, &number, text.data(), record_number, &no, &st, text.size());
      if (st != 0) {
        msg::tag("MIXADD");
        msg::error("MTREE add error ");
        *status = st;
        return;
      }
    }
  });
}

void mixxex_(const int32_t *set, const int32_t *code, int32_t *member, double *number,
             char *text, int32_t *op, int32_t *status, size_t text_len) {
  qxf::entry([&] {
    *status = -1;
    const Set *s = set_in_use(*set);
    if (s == nullptr) return;
    std::array<std::int32_t, 4> d{};
    std::int32_t st = 0;
    tavxex_(code, d.data(), number, text, op, &st, text_len);
    if (st != 0) return;
    *status = -2;
    for (std::int32_t m = 1; m <= s->members; ++m)
      if (s->descriptor[m - 1] == d) {
        *member = m;
        *status = 0;
        return;
      }
  });
}

// After "MIX file table is corrupted" or "Index is corrupted" the caller's
// set is left as it is and its count given (going on would wipe a mode-1
// selection with no status to tell).
void mixres_(const int32_t *set, const int32_t *member, const double *number, const char *text,
             const int32_t *mode, const int32_t *op, const int32_t *count, const int32_t *selection,
             int32_t *selected, size_t text_len) {
  qxf::entry([&] {
    *selected = bitcnt_(selection, count);
    const auto corrupted = [&](std::string_view what) {
      msg::tag("MIXRES");
      msg::error(what);
    };
    Set *s = set_in_use(*set);
    if (s == nullptr || !member_of(*s, *member)) return corrupted("MIX file table is corrupted");
    make_current(*set);
    std::int32_t mtree = 0;
    mixxfn_(set, member, &mtree);
    if (mtree == 0) return corrupted("MIX file table is corrupted");
    std::int32_t b = 0;
    bitcre_(&b);
    struct Release {
      std::int32_t &h;
      ~Release() { bitcls_(&h); }
    } release{b};
    std::int32_t st = 0;
    mtmap_(&mtree, number, text, op, &b, &st, text_len);
    if (st != 0) return corrupted("Index is corrupted");
    const std::int32_t one = 1, zero = 0;
    for (std::int32_t r = 1; r <= *count; ++r) {
      const bool in_s = bitget_(&r, selection) != 0, in_b = bitget_(&r, &b) != 0;
      switch (*mode) {
        case 1:
          if (in_s != in_b) bitset_(&r, in_b ? &one : &zero, selection);
          break;
        case 2:
          if (in_s && !in_b) bitset_(&r, &zero, selection);
          break;
        case 3:
          if (!in_s && in_b) bitset_(&r, &one, selection);
          break;
        case 4:
          if (in_s && in_b) bitset_(&r, &zero, selection);
          break;
        default:
          break;
      }
    }
    *selected = bitcnt_(selection, count);
  });
}

// A member whose table did not open is skipped after "Cannot open output
// TAVO file" (building on a channel that is not open would fail anyway).
void mixmrg_(const int32_t *set, const char *dir, const char *owner, const char *table,
             size_t dir_len, size_t owner_len, size_t table_len) {
  qxf::entry([&] {
    Set *s = set_in_use(*set);
    if (s == nullptr) return;
    make_current(*set);
    for (std::int32_t m = 1; m <= s->members; ++m) {
      Table t(qxb::trim_field(table, table_len), qxb::trim_field(dir, dir_len),
              qxb::trim_field(owner, owner_len));
      if (t.ch == 0) {
        msg::tag("MIXMRG");
        msg::error("Cannot open output TAVO file");
        continue;
      }
      const auto &d = s->descriptor[m - 1];
      std::int32_t ordinal = 0;
      tavord_(&t.ch, d.data(), &ordinal);
      std::array<char, kPath> path;
      tavxnm_(&t.ch, &ordinal, path.data(), path.size());
      const std::string_view p = qxb::trim_field(path.data(), path.size());
      std::int32_t st = 0;
      tvxitm_(p.data(), &t.ch, d.data(), &st, p.size());
    }
  });
}

void mixcls_(const int32_t *set) {
  qxf::entry([&] {
    Set *s = set_in_use(*set);
    if (s == nullptr) return;
    if (state().current == *set) {
      const std::int32_t none = 0;
      mixset_(&none);
    }
    for (std::int32_t m = 1; m <= s->members; ++m) {
      const std::string file = member_path(*set, m);
      std::int32_t st = 0;
      if (!file.empty()) mdelet_(file.data(), &st, file.size());
    }
    *s = Set{};
  });
}
