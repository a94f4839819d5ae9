// Relate optimisation and hash join: before a selection is evaluated
// record by record, the relate chains open on the table channel hand every
// key value the selection will look up to the DBI cursors of the levels the
// external-database provider agrees to optimise, so that it can fetch the
// related rows for all of them together.
//
// tavopt2_ (default of slot 81) asks the relational interface, level by
// level, whether a level is to be joined (rdbopt_: only 0 is yes; TAVO
// cursors always refuse) and keeps the answer as the level's optimisation
// flag; then tavjoin_ walks the selected records once per hashed level,
// collects the level's keys in a hash table of the base library with the
// smallest and largest key, and hands them to the level's cursor (rdbbuf_),
// which from then on is a buffered cursor.  A level after an optimised one
// is not hashed (the optimised level feeds it); the kinds handed over say
// which case it is:
//   1 not hashed, the level before is optimised (this level's descriptor)
//   2 hashed (the descriptor of level 1)
//   3, 4 as 1 and 2 when the next level is optimised too (its descriptor)
//
// State: the optimisation flags, one per level (1..3), relate slot (1..30)
// and table channel (1..30); set by tavopt2_'s first pass, cleared by a
// join for the levels whose hand-over failed, read by tavjoin_.  Hash
// tables live only within one level's join.  Optimisation only improves:
// every failure leaves the relates working unbuffered, with one notice at
// most.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/bits.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/messages.h"
#include "qxbase/scratch.h"
#include "qxfeat/dbi.h"
#include "qxfeat/relate.h"
#include "qxfeat/tabledb.h"
#include "relate/relslots.hpp"

namespace {

using qxf::rel::ChannelRelates;
using qxf::rel::kChannels;
using qxf::rel::kLevels;
using qxf::rel::kSlots;
using qxf::rel::Slot;

constexpr std::int32_t kMapWords = 1;       // a channel's relate map
constexpr std::int32_t kDataUnit = 1;       // tavinf_ fact: the data file's unit
constexpr std::int32_t kRecordLength = 2;   // tavinf_ fact: the record length
constexpr std::int32_t kCharacter = 2;      // item type code of a character key
constexpr std::int32_t kNumberKey = 8;      // key width of any other key (8-byte float)
constexpr std::int32_t kBlockUnit = 31;     // bytes per hash block
constexpr std::int32_t kBlockRound = 1024;  // blocks rounded down to a multiple of this...
constexpr std::int32_t kBlockExtra = 2048;  // ...and this added
constexpr std::int32_t kHashKind = 1;       // the only hash table kind
constexpr std::size_t kTextWidth = 320;     // key texts
constexpr std::size_t kNameWidth = 255;     // scratch file names
constexpr std::int32_t kReadEnd = -1;       // tvxget_: the table cannot be read
constexpr std::int32_t kNotHashed = 1, kHashed = 2;  // kinds; + 2 when the next level joins
constexpr std::int32_t kWalkAll = 2;        // the mode that follows every related row

using Flags = std::array<std::array<std::array<std::int32_t, kLevels>, kSlots>, kChannels>;
Flags &flags() {
  static Flags f{};
  return f;
}
std::int32_t &flag(std::int32_t ch, std::int32_t slot, std::int32_t level) {
  return flags()[static_cast<std::size_t>(ch - 1)][static_cast<std::size_t>(slot - 1)]
                [static_cast<std::size_t>(level - 1)];
}

// The key item descriptor of a level as five words.
using Desc = std::array<std::int32_t, 5>;
Desc key_descriptor(const ChannelRelates &c, std::int32_t slot, std::int32_t level) {
  const auto &d = c.keys[static_cast<std::size_t>(level - 1)][static_cast<std::size_t>(slot - 1)];
  return {d[0], d[1], d[2], d[3], 0};
}

// The hash key width of a level: the key's width for a character key, 8
// for any other.
std::int32_t key_width(const Desc &d) { return d[2] == kCharacter ? d[1] : kNumberKey; }

struct Key {
  double number = 0.0;
  std::array<char, kTextWidth> text{};
  Key() { text.fill(' '); }
};

// Decodes a key (of the record, or of a related row through a related item
// descriptor); 0 when it decoded.
std::int32_t decode(const std::vector<char> &record, std::int32_t reclen, const Desc &d, Key &k) {
  std::int32_t st = 0;
  tavdec_(record.data(), &reclen, d.data(), &k.number, k.text.data(), &st, k.text.size());
  return st;
}

// The smallest and largest key of a level, by text for a character key,
// by number otherwise; the first key sets both.
struct Range {
  bool any = false;
  Key low, high;
  void add(const Key &k, bool character) {
    auto less = [&](const Key &a, const Key &b) {
      return character ? std::string_view(a.text.data(), a.text.size()) <
                             std::string_view(b.text.data(), b.text.size())
                       : a.number < b.number;
    };
    if (!any || less(k, low)) low = k;
    if (!any || less(high, k)) high = k;
    any = true;
  }
};

// A level's hash table in a fresh scratch file, sized from the selection.
class HashTable {
 public:
  // status: 0 or the open's failure.
  HashTable(std::int32_t width, std::int32_t selected, std::int32_t *status) {
    name_.fill(' ');
    scrnam_(name_.data(), name_.size());
    // 1.25 entries a selected record, the product in single precision.
    std::int32_t expected = static_cast<std::int32_t>(1.25F * static_cast<float>(selected));
    const std::int32_t prime = hprime_(&expected);
    const std::int64_t t = static_cast<std::int64_t>(width) * prime / kBlockUnit;
    const std::int64_t blocks64 = t / kBlockRound * kBlockRound + kBlockExtra;
    const std::int32_t blocks = static_cast<std::int32_t>(
        std::min<std::int64_t>(blocks64, INT32_MAX / kBlockUnit));
    const std::int32_t memory = blocks * kBlockUnit;
    if (hmemchk_(&memory) == 0) hshlimit_(&kBlockUnit, &blocks);
    hshopn_(name_.data(), &kHashKind, &width, &width, &expected, &handle_, status, name_.size());
    if (*status != 0) close();
  }
  HashTable(const HashTable &) = delete;
  HashTable &operator=(const HashTable &) = delete;
  ~HashTable() { close(); }

  std::int32_t handle() const { return handle_; }
  // Closes the table and removes its scratch file.
  void close() {
    if (handle_ != 0) hshcls_(&handle_);
    handle_ = 0;
    if (!qxb::trim_field(name_.data(), name_.size()).empty()) {
      std::int32_t st = 0;
      adelet_(name_.data(), &st, name_.size());
      name_.fill(' ');
    }
  }
  // Inserts a key: its text of the key width, or its number's 8 bytes.
  std::int32_t insert(const Key &k, std::int32_t width, bool character) {
    std::vector<char> entry(static_cast<std::size_t>(width), ' ');
    if (character) std::copy_n(k.text.begin(), std::min<std::size_t>(entry.size(), kTextWidth),
                               entry.begin());
    else std::memcpy(entry.data(), &k.number, sizeof k.number);
    const std::int32_t insert_op = 0;
    return hshfun_(&handle_, &insert_op, entry.data());
  }

 private:
  std::array<char, kNameWidth> name_{};
  std::int32_t handle_ = 0;
};

void notice(std::string_view text) {
  const std::int32_t n = -1;
  inform_(text.data(), &n, text.size());
}

}  // namespace

extern "C" {

// tavjoin_: see qxfeat/relate.h.
void tavjoin_(const int32_t *channel, const int32_t *slot, const int32_t *deepest,
              const int32_t *set, const int32_t *record_count, const int32_t *selected,
              const int32_t *mode, int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    const std::int32_t ch = *channel, s = *slot, depth = *deepest;
    ChannelRelates *c = qxf::rel::channel_relates(ch);
    if (c == nullptr || s < 1 || s > kSlots || depth < 1 || depth > kLevels) return;
    const Slot &sl = qxf::rel::slot_table().slots[static_cast<std::size_t>(s - 1)];
    auto cursor = [&](std::int32_t level) {
      return sl.level[static_cast<std::size_t>(level - 1)].cursor;
    };
    std::int32_t reclen = tavinf_(&ch, &kRecordLength);
    std::vector<char> record(static_cast<std::size_t>(std::max<std::int32_t>(reclen, 1)));
    Range range;  // of the last level hashed in this call
    // Ends the join at level l with a status: the flags of the levels from
    // l (from l + 1 when the status is 1) to the deepest become 0.
    auto end = [&](std::int32_t l, std::int32_t st) {
      for (std::int32_t k = st == 1 ? l + 1 : l; k <= depth; ++k) flag(ch, s, k) = 0;
      *status = st;
    };
    for (std::int32_t l = 1; l <= depth; ++l) {
      if (flag(ch, s, l) == 0) continue;
      Desc handed = key_descriptor(*c, s, l);
      std::int32_t kind = kNotHashed;
      std::int32_t st = 0;
      HashTable *table = nullptr;
      std::unique_ptr<HashTable> owned;
      if (l == 1 || flag(ch, s, l - 1) != 1) {
        const Desc mine = key_descriptor(*c, s, l);
        const bool character = mine[2] == kCharacter;
        const std::int32_t width = key_width(mine);
        owned = std::make_unique<HashTable>(width, *selected, &st);
        if (st != 0) return end(l, st);
        table = owned.get();
        range = Range{};
        // Inserts a key of the level; false when the table failed (st set).
        auto take = [&](const Key &k) {
          const std::int32_t r = table->insert(k, width, character);
          if (r < 0) {
            st = r;
            return false;
          }
          range.add(k, character);
          return true;
        };
        const Desc first = key_descriptor(*c, s, 1);
        const std::int32_t zero = 0;
        std::int32_t r = *set == 0 ? 1 : bitnxt_(&zero, set);
        const std::int32_t last = *set == 0 ? *selected : *record_count;
        for (; r != 0 && r <= last; r = *set == 0 ? r + 1 : bitnxt_(&r, set)) {
          std::int32_t rs = 0;
          tvxget_(&ch, &r, record.data(), &rs);
          if (rs == kReadEnd) return end(l, kReadEnd);
          if (rs != 0) continue;
          Key key;
          if (decode(record, reclen, first, key) != 0) continue;
          // Follow the chain down to this level; every level's key is
          // decoded from the row its cursor stands on.
          bool reached = true;
          Key above;  // the key that positioned the level above this one
          for (std::int32_t k = 1; k < l && reached; ++k) {
            above = key;
            const Desc next = key_descriptor(*c, s, k + 1);
            const std::int32_t ck = cursor(k);
            std::int32_t js = 0;
            rdbjoin_(&ck, &key.number, key.text.data(), &flag(ch, s, k), next.data(), &js,
                     key.text.size());
            reached = js == 0 && decode(record, reclen, next, key) == 0;
          }
          if (!reached) continue;
          if (!take(key)) break;
          // Mode 2 follows every related row of the level above.
          if (*mode != kWalkAll || l == 1) continue;
          const std::int32_t up = cursor(l - 1);
          for (;;) {
            std::int32_t js = 0;
            rdbjnxt_(&up, &above.number, above.text.data(), &flag(ch, s, l - 1), mine.data(),
                     &js, above.text.size());
            if (js != 0 || decode(record, reclen, mine, key) != 0) break;
            if (!take(key)) break;
          }
          if (st < 0) break;
        }
        if (st < 0) return end(l, st);
        kind = kHashed;
        handed = first;
      }
      if (l < depth && flag(ch, s, l + 1) == 1) {
        handed = key_descriptor(*c, s, l + 1);
        kind += 2;
      }
      const std::int32_t cl = cursor(l), hash = table ? table->handle() : 0;
      std::int32_t bs = 0;
      rdbbuf_(&cl, &range.high.number, &range.low.number, range.high.text.data(),
              range.low.text.data(), &hash, &kind, handed.data(), &bs, range.high.text.size(),
              range.low.text.size());
      if (owned) owned->close();
      if (bs != 0) return end(l, bs);
    }
  });
}

// tavopt2_: see qxfeat/relate.h.
void tavopt2_(const int32_t *channel, const int32_t *set, const int32_t *mode) {
  qxf::entry([&] {
    const std::int32_t ch = *channel;
    ChannelRelates *c = qxf::rel::channel_relates(ch);
    if (c == nullptr || c->map[0] == 0) return;
    const std::int32_t none = 0;
    std::int32_t hash = 0, buffered = 0;
    rdbgoi_(&none, &hash, &buffered);
    if (hash == 0) return;
    std::int32_t unit = tavinf_(&ch, &kDataUnit), reclen = tavinf_(&ch, &kRecordLength);
    std::int32_t records = 0;
    irecs_(&unit, &reclen, &records);
    const std::int32_t selected = *set != 0 ? bitcnt_(set, &records) : records;
    if (selected == 0) return;

    std::vector<std::int32_t> slots;
    std::int32_t s = 0;
    while ((s = nxtmap_(c->map, &kMapWords, &s)) != 0)
      if (!qxb::is_true(qxf::rel::slot_table().slots[static_cast<std::size_t>(s - 1)].suspended))
        slots.push_back(s);

    // First pass: which levels the relational interface agrees to join.
    bool refused = false;
    for (std::size_t i = 0; i < slots.size() && !refused; ++i) {
      const Slot &sl = qxf::rel::slot_table().slots[static_cast<std::size_t>(slots[i] - 1)];
      for (std::int32_t l = 1; l <= sl.levels && l <= kLevels; ++l) {
        const Desc d = key_descriptor(*c, slots[i], l);
        std::int32_t size = static_cast<std::int32_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(selected) * key_width(d), INT32_MAX));
        std::int32_t answer = -1;
        const std::int32_t cursor = sl.level[static_cast<std::size_t>(l - 1)].cursor;
        rdbopt_(&cursor, &size, &selected, mode, &answer);
        if (answer == 0 || answer == -1) {
          flag(ch, slots[i], l) = answer == 0 ? 1 : 0;
          continue;
        }
        for (std::int32_t k = l; k <= kLevels; ++k) flag(ch, slots[i], k) = 0;
        refused = true;
        break;
      }
    }

    // Second pass: join each slot down to its deepest optimised level.
    std::int32_t status = 0;
    for (std::int32_t slot : slots) {
      const Slot &sl = qxf::rel::slot_table().slots[static_cast<std::size_t>(slot - 1)];
      std::int32_t deepest = 0;
      for (std::int32_t l = 1; l <= sl.levels && l <= kLevels; ++l)
        if (flag(ch, slot, l) == 1) deepest = l;
      if (deepest == 0) continue;
      tavjoin_(&ch, &slot, &deepest, set, &records, &selected, mode, &status);
      if (status != 0) break;
    }
    if (status == -1) notice("Not enough disk space. Relate is not optimized.");
    else if (status == -2) notice("Cannot open table channel. Relate is not optimized.");
    else if (status == -3) notice("Error fetching data. Relate is not optimized.");
  });
}

int32_t tavoptC(int32_t channel, int32_t set, int32_t mode) {
  return qxf::twin::result(0, &tavopt_, channel, set, mode);
}

}  // extern "C"
