// The TAVO-side cursors (trv.hpp): each TRV channel holds a related table
// open on the second access path and finds the related records of a key by
// the relate's search method:
//
//   LINEAR   circular scan (tvxlin_), matches anywhere in the table
//   ORDERED  binary search of a table sorted on the key (tvxbin_); the
//            matches of a key lie next to each other
//   TABLE    as ORDERED, but a missing key takes the record where the
//            search ended (the nearest one)
//   LINK     the record whose number is the key
//   indexed  LINEAR through the key item's current index (tvxsix_)
//
// Positions: the current record (negated once deleted, so that the next
// read goes on after it), the first match of the current key (where a
// LINEAR scan that comes round again stops) and the resume record (the
// record current before an add, after which the next read goes on).  A
// write, delete or add may break the order or the index a method relies
// on, so the method then degrades to LINEAR and never rises again.
//
// The indexed search is the second access path's (tvxsix_, through the key
// item's current index).
//
// The LINEAR search answers as the second access path's circular scan
// (tvxlin_) does, from its one process-wide position, but without reading
// the table for every key: a channel keeps the record numbers of each key
// value (the readable records of 1..count, in order), built by one pass
// over the table at its first search, and answers a search from them: the
// first record of the key at or after the start, else the first before it.
// The record found goes into the buffer as the scan leaves it there: from a
// copy of the records the pass read when they fit the budget, else read
// again (and should it no longer hold the key, the scan answers).
// The keys are built again after any change to a table's records in this
// process (writes, deletes, commits, roll-backs: the engine's count of
// changes), when the channel's record count changes and when they are a
// second old, so that another process's change to the file is read again.
// While the related-record cache is on, the scan compares the keys it
// cached; those are the table's from the search that filled its slot until
// the next change, and the lookup answers for it only then (else the scan
// runs).  For a key that matches every value the scan runs too.  Memory:
// the keys of all channels together take at most kLinearBudget bytes; a
// table whose keys do not fit is scanned.
#include "dbi/trv.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "frame/internal_slots.hpp"
#include "qxbase/fatal.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"
#include "tabledb/hooks.hpp"

namespace qxf::dbi::trv {

namespace {

constexpr double kNoKey = -10000000.0;                           // last key after an open
constexpr std::string_view kNoKeyText = "*T*H*I*S* *B*A*D* *D*A*T*A*";
constexpr std::array<std::string_view, 4> kRelateTypes{"LINEAR", "ORDERED", "TABLE", "LINK"};
constexpr std::int32_t kEqual = 3;     // tvxcmp_: the key equals the value
constexpr std::int32_t kNoMore = -10;  // next: no further related record
constexpr std::int32_t kItemCount = 4;  // tavinf_ fact: number of items

std::array<Channel, kChannels> &channels() {
  static std::array<Channel, kChannels> t;
  return t;
}

std::int32_t number_of(const Channel &c) {
  return static_cast<std::int32_t>(&c - channels().data()) + 1;
}

void message(std::string_view tag) { mesrtn_(tag.data(), tag.size()); }

[[noreturn]] void fatal(std::string_view tag, std::string_view text) {
  message(tag);
  const std::int32_t number = -1;
  fatal_(text.data(), &number, text.size());
  throw qxb::Fatal(std::string(tag), std::string(text));  // not reached
}

void nonfatal(std::string_view tag, std::string_view text, std::string_view param = {}) {
  message(tag);
  if (!param.empty()) {
    const std::int32_t flag = 0;
    meschr_(param.data(), &flag, param.size());
  }
  const std::int32_t number = -1;
  nonftl_(text.data(), &number, text.size());
}

// The channel check of every routine given a TRV channel.
Channel &checked(std::int32_t ch, std::string_view tag) {
  Channel *c = channel(ch);
  if (c == nullptr) fatal(tag, "Bad Channel Number.");
  if (c->table == -1) fatal(tag, "Channel Not Open.");
  return *c;
}

std::int32_t type_class(std::int32_t type) { return type < 3 ? type : 3; }

bool same_key(const Channel &c, const Key &k) {
  if (c.method != kLink && c.key[2] == 2)
    return qxb::trim_field(c.last_text.data(), c.last_text.size()) ==
           qxb::trim_field(k.text, k.text_len);
  return c.last_key == k.number;
}

void remember(Channel &c, const Key &k) {
  c.last_key = k.number;
  qxb::put_field(c.last_text.data(), c.last_text.size(), qxb::trim_field(k.text, k.text_len));
}

// The record a LINK key names: the key cut to an integer; a key that is not
// finite or lies outside the int32 range names no record (0).
std::int32_t link_record(double key) {
  if (!std::isfinite(key)) return 0;
  const double t = std::trunc(key);
  if (t < 1.0 || t > 2147483647.0) return 0;
  return static_cast<std::int32_t>(t);
}

std::int32_t read(const Channel &c, std::int32_t record, char *buffer) {
  std::int32_t st = 0;
  tvxget_(&c.table, &record, buffer, &st);
  return st;
}

// ---- the LINEAR key lookup ---------------------------------------------------

using Clock = std::chrono::steady_clock;
constexpr std::size_t kLinearBudget = std::size_t(64) << 20;  // bytes, all channels together
constexpr auto kLinearLife = std::chrono::seconds(1);  // keys older than this are read again
constexpr std::size_t kKeyBytes = 128;   // a key value's share: node, list and key
constexpr std::int32_t kDecodeLen = 4096;  // the record length the scan decodes with

struct LinearKeys {
  bool built = false;
  bool refused = false;          // the keys do not fit the budget
  std::uint64_t changes = 0;     // the engine's count of changes when built
  std::int32_t count = 0;        // the record count built for
  Clock::time_point at{};        // when built
  std::size_t bytes = 0;         // its share of the budget
  std::unordered_map<std::string, std::vector<std::int32_t>> records;  // ascending
  std::vector<std::int32_t> any;  // records whose value equals every key (not a number)
  std::size_t length = 0;         // record length of the copies; 0: none kept
  std::vector<char> copies;       // record n at (n - 1) x length, as the pass read it
};

std::array<LinearKeys, kChannels> &linear_keys() {
  static std::array<LinearKeys, kChannels> k;
  return k;
}

// Per channel: whether the related-record cache's slot of its table was
// filled by one of its searches, and the engine's count of changes then.
struct CacheFill {
  bool filled = false;
  std::uint64_t changes = 0;
};

std::array<CacheFill, kChannels> &cache_fills() {
  static std::array<CacheFill, kChannels> f;
  return f;
}

std::size_t &linear_bytes() {
  static std::size_t used = 0;
  return used;
}

void drop_keys(LinearKeys &l) {
  linear_bytes() -= l.bytes;
  l = LinearKeys{};
}

bool text_key(const Channel &c) { return c.key[2] == 2; }

// A key value as the lookup holds it: a text without its trailing blanks
// (the scan compares texts padded with blanks), a number's bytes (0 and -0
// alike).  False for a number that equals every value in the scan's
// comparison (not a number).
bool lookup_key(const Channel &c, double number, const char *text, std::size_t len,
                std::string *out) {
  if (text_key(c)) {
    while (len > 0 && text[len - 1] == ' ') --len;
    out->assign(text, len);
    return true;
  }
  if (std::isnan(number)) return false;
  if (number == 0.0) number = 0.0;
  out->assign(reinterpret_cast<const char *>(&number), sizeof number);
  return true;
}

// What the keys were built for: the engine's count of changes, the
// channel's record count and the time now.
void stamp(LinearKeys &l, const Channel &c) {
  l.changes = qxf::tav::engine().records_changed;
  l.count = c.count;
  l.at = Clock::now();
}

// Reads records 1..count and keeps the records of each key value; false
// (and nothing kept) when they do not fit the budget.
bool build_keys(const Channel &c, LinearKeys &l) {
  drop_keys(l);
  stamp(l, c);
  std::array<char, kRecordBytes> record{};
  std::array<char, kKeyText> text{};
  std::string key;
  const std::size_t room = kLinearBudget - linear_bytes();
  std::size_t bytes = 0;
  const std::int32_t kode = 2;  // the record length
  const std::int32_t length = tvxinf_(&c.table, &kode);
  if (length > 0 && length <= kRecordBytes && c.count > 0 &&
      static_cast<std::size_t>(length) * static_cast<std::size_t>(c.count) <= room / 2) {
    l.length = static_cast<std::size_t>(length);
    l.copies.resize(l.length * static_cast<std::size_t>(c.count));
    bytes += l.copies.size();
  }
  for (std::int32_t r = 1; r <= c.count; ++r) {
    if (read(c, r, record.data()) != 0) continue;
    if (l.length > 0)
      std::memcpy(l.copies.data() + static_cast<std::size_t>(r - 1) * l.length, record.data(),
                  l.length);
    double number = 0.0;
    text.fill(' ');
    std::int32_t st = 0;
    tavdec_(record.data(), &kDecodeLen, c.key.data(), &number, text.data(), &st, text.size());
    bytes += 2 * sizeof(std::int32_t);  // a record number, with the list's room to grow
    if (!lookup_key(c, number, text.data(), text.size(), &key)) {
      l.any.push_back(r);
    } else {
      auto [it, fresh] = l.records.try_emplace(key);
      if (fresh) bytes += kKeyBytes + key.size();
      it->second.push_back(r);
    }
    if (bytes > room) {
      drop_keys(l);
      l.refused = true;
      stamp(l, c);
      return false;
    }
  }
  l.bytes = bytes;
  linear_bytes() += bytes;
  l.built = true;
  return true;
}

// The channel's keys when they stand (built anew when they do not), or
// nullptr when the scan must run.
LinearKeys *keys_of(const Channel &c, std::int32_t ch) {
  if (qxf::tav::hooks.cache_on()) {
    const CacheFill &f = cache_fills()[static_cast<std::size_t>(ch - 1)];
    if (!f.filled || f.changes != qxf::tav::engine().records_changed ||
        !qxf::tav::hooks.cache_holds(c.table))
      return nullptr;
  }
  LinearKeys &l = linear_keys()[static_cast<std::size_t>(ch - 1)];
  const bool stands = (l.built || l.refused) && l.changes == qxf::tav::engine().records_changed &&
                      l.count == c.count && Clock::now() - l.at < kLinearLife;
  if (stands) return l.built ? &l : nullptr;
  return build_keys(c, l) ? &l : nullptr;
}

// The first record of the list at or after start, else the first one.
std::int32_t circular_first(const std::vector<std::int32_t> &list, std::int32_t start) {
  if (list.empty()) return 0;
  const auto it = std::lower_bound(list.begin(), list.end(), start);
  return it != list.end() ? *it : list.front();
}

// Reads record r into the buffer and compares its key as the scan does (an
// item the decode cannot reach compares as blanks): whether it holds k.
bool scan_holds(const Channel &c, std::int32_t r, const Key &k, char *buffer) {
  if (read(c, r, buffer) != 0) return false;
  std::array<char, kKeyText> text;
  text.fill(' ');
  double number = 0.0;
  std::int32_t st = 0, cmp = 0;
  tavdec_(buffer, &kDecodeLen, c.key.data(), &number, text.data(), &st, text.size());
  tavcmp_(k.text, &k.number, text.data(), &number, c.key.data(), &cmp, k.text_len, text.size());
  return cmp == kEqual;
}

// The LINEAR search of channel ch, as tvxlin_(table, key, key item, count,
// found, record, buffer) answers it: record in is the start (0: the path's
// position, outside 1..count: 1); found -1 with the record (which becomes
// the position) in the buffer, else found 0, the start as record and as
// the position.
void linear_search(Channel &c, std::int32_t ch, const Key &k, std::int32_t *found,
                   std::int32_t *record, char *buffer) {
  LinearKeys *l = keys_of(c, ch);
  std::string key;
  if (l == nullptr || !lookup_key(c, k.number, k.text, k.text_len, &key)) {
    // A slot the scan takes and fills now holds the table's keys.
    const bool on = qxf::tav::hooks.cache_on();
    const bool held = on && qxf::tav::hooks.cache_holds(c.table);
    tvxlin_(&c.table, &k.number, k.text, c.key.data(), &c.count, found, record, buffer,
            k.text_len);
    if (on && !held && qxf::tav::hooks.cache_holds(c.table))
      cache_fills()[static_cast<std::size_t>(ch - 1)] = {true, qxf::tav::engine().records_changed};
    return;
  }
  std::int32_t &position = qxf::tav::linear_search_position();
  if (*record != 0) position = *record;
  if (position < 1 || position > c.count) position = 1;
  const std::int32_t start = position;
  *found = 0;
  *record = start;
  if (c.count < 1) return;
  const auto it = l->records.find(key);
  std::int32_t r = it != l->records.end() ? circular_first(it->second, start) : 0;
  if (const std::int32_t a = circular_first(l->any, start); a != 0) {
    const auto from_start = [&](std::int32_t n) { return (n - start + c.count) % c.count; };
    if (r == 0 || from_start(a) < from_start(r)) r = a;
  }
  if (r == 0) return;
  if (l->length > 0) {
    std::memcpy(buffer, l->copies.data() + static_cast<std::size_t>(r - 1) * l->length,
                l->length);
  } else if (!scan_holds(c, r, k, buffer)) {
    // A change the count of changes did not see: the scan answers.
    drop_keys(*l);
    *record = start;
    tvxlin_(&c.table, &k.number, k.text, c.key.data(), &c.count, found, record, buffer,
            k.text_len);
    return;
  }
  *found = -1;
  *record = r;
  position = r;
}

// A channel opened or closed keeps nothing of the lookup before.
void forget_lookup(std::int32_t ch) {
  drop_keys(linear_keys()[static_cast<std::size_t>(ch - 1)]);
  cache_fills()[static_cast<std::size_t>(ch - 1)] = {};
}

void empty_buffer(Channel &c) {
  const std::int32_t len = kRecordBytes;
  std::int32_t st = 0;
  tavibf_(&c.table, c.buffer.data(), &len, &st);
}

struct Found {
  std::int32_t status = -1;
  std::int32_t record = 0;
  bool exact = false;  // TABLE: the key itself was found
};

// The search of a key by the channel's method into buffer; start is the
// record a LINEAR scan starts at (0: the path's own position) and restart
// whether an indexed search starts at the first entry of the key.
Found search(Channel &c, const Key &k, std::int32_t start, char *buffer) {
  Found f;
  std::int32_t found = 0;
  switch (c.method) {
    case kLinear: {
      std::int32_t r = start;
      linear_search(c, number_of(c), k, &found, &r, buffer);
      if (found != 0) f = {0, r, true};
      break;
    }
    case kOrdered:
    case kTable: {
      if (c.count < 1) break;
      std::int32_t r = 0;
      tvxbin_(&c.table, &k.number, k.text, c.key.data(), &c.count, &found, &r, buffer,
              k.text_len);
      if (found != 0) {
        f = {0, r, true};
      } else if (c.method == kTable) {
        // A TABLE relate takes the record where the search ended.
        r = std::max(1, std::min(r, c.count));
        f = {read(c, r, buffer), r, false};
      }
      break;
    }
    case kLink: {
      const std::int32_t r = link_record(k.number);
      f = {read(c, r, buffer), r, false};
      break;
    }
    case kIndexed: {
      std::int32_t r = 0;
      tvxsix_(&c.table, &k.number, k.text, c.key.data(), &c.count, &found, &r, buffer,
              k.text_len);
      if (found != 0) f = {0, r, true};
      break;
    }
  }
  if (f.status != 0) f.record = (c.method == kLink || c.method == kTable) ? f.record : 0;
  return f;
}

// The end of every positioning: found state, buffer and record number.
std::int32_t settle(Channel &c, std::int32_t status, std::int32_t *record) {
  if (status == 0) {
    c.found = 1;
  } else {
    c.found = 0;
    empty_buffer(c);
    *record = 0;
  }
  return status;
}

// TABLE and LINK write and delete the record their search names (the
// nearest, the numbered one) even when it could not be read.
bool names_record(const Channel &c) { return c.method == kTable || c.method == kLink; }

void degrade_index(Channel &c) {
  if (c.method == kIndexed) c.method = kLinear;
}

bool refuse_read_only(const Channel &c, std::string_view tag) {
  if (c.access != 1) return false;
  nonfatal(tag, "Cannot perform write. Related file is opened Read Only.");
  return true;
}

// The record a write or delete of key k acts on: the current record for
// the same key, else the one the channel's search names (-1 none).  The
// search reads into a scratch record: the buffer is what a write writes.
std::int32_t target_of(Channel &c, const Key &k, std::int32_t *target) {
  if (c.current != 0 && same_key(c, k)) {
    *target = std::abs(c.current);
    return 0;
  }
  std::array<char, kRecordBytes> scratch{};
  const Found f = search(c, k, 0, scratch.data());
  *target = f.record;
  return (f.status != 0 && !(names_record(c) && f.record > 0)) ? -1 : 0;
}

// Whether the record in buffer holds key k in the key item; a decode
// failure is its status.
std::int32_t holds_key(const Channel &c, const char *buffer, const Key &k, bool *equal) {
  const std::int32_t len = kRecordBytes;
  double value = 0.0;
  std::array<char, kKeyText> text{};
  std::int32_t st = 0, cmp = 0;
  tvxdec_(buffer, &len, c.key.data(), &value, text.data(), &st, text.size());
  if (st != 0) return st;
  tvxcmp_(k.text, &k.number, text.data(), &value, c.key.data(), &cmp, k.text_len, text.size());
  *equal = cmp == kEqual;
  return 0;
}

struct Split {
  std::array<char, 255> dir;
  std::array<char, 8> owner;
  std::array<char, 35> name;
  bool blank_dir() const { return qxb::trim_field(dir.data(), dir.size()).empty(); }
};

Split split(std::string_view path) {
  Split s;
  std::string p(path);
  tavpth_(p.data(), s.dir.data(), s.owner.data(), s.name.data(), p.size(), s.dir.size(),
          s.owner.size(), s.name.size());
  return s;
}

std::int32_t tvx_open(const Split &s, std::int32_t mode, std::int32_t *table, std::int32_t *count) {
  std::int32_t reclen = 0, st = 0;
  tvxopn_(s.name.data(), s.dir.data(), s.owner.data(), &mode, table, count, &reclen, &st,
          s.name.size(), s.dir.size(), s.owner.size());
  return st;
}

std::int32_t relate_method(std::string_view type) {
  const std::string_view t = qxb::trim_both(type);
  for (std::size_t i = 0; i < kRelateTypes.size(); ++i)
    if (t == kRelateTypes[i]) return static_cast<std::int32_t>(i + 1);
  return 0;
}

std::int32_t tavo_open(std::string_view path, std::int32_t *ch) {
  Split s = split(path);
  const std::int32_t mode = 1;
  std::int32_t count = 0, reclen = 0, st = 0;
  tavopn_(s.name.data(), s.dir.data(), s.owner.data(), &mode, ch, &count, &reclen, &st,
          s.name.size(), s.dir.size(), s.owner.size());
  return st;
}

}  // namespace

Channel *channel(std::int32_t ch) {
  if (ch < 1 || ch > kChannels) return nullptr;
  return &channels()[ch - 1];
}

void init() {
  for (Channel &c : channels()) c.table = -1;
  for (LinearKeys &l : linear_keys()) drop_keys(l);
  cache_fills().fill({});
}

std::int32_t open(std::int32_t *out, std::string_view table_path, std::string_view key_item,
                  std::int32_t key_type, std::string_view relate_type, std::int32_t access) {
  if (access != 1 && access != 2) fatal("TRVOPN", "Illegal Access Type.");
  std::int32_t method = relate_method(relate_type);
  if (method == 0) return -6;
  std::int32_t ch = 0;
  for (std::int32_t i = 1; i <= kChannels && ch == 0; ++i)
    if (channels()[i - 1].table == -1) ch = i;
  if (ch == 0) return -7;

  Channel c;
  const std::int32_t st = tvx_open(split(table_path), access == 1 ? 1 : 12, &c.table, &c.count);
  if (st != 0) return st == -1 ? -2 : -3;
  if (method != kLink) {
    std::string item(key_item);
    std::int32_t kind = 0;
    tvxexi_(&c.table, item.data(), c.key.data(), &kind, item.size());
    const std::int32_t failure = kind <= 0 ? -4 : (type_class(c.key[2]) != type_class(key_type) ? -5 : 0);
    if (failure != 0) {
      tvxcls_(&c.table);
      return failure;
    }
    if (kind > 100 && method == kLinear) method = kIndexed;
  }
  c.method = method;
  c.access = access;
  c.found = -1;
  c.current = c.first = c.resume = 0;
  c.last_key = kNoKey;
  qxb::put_field(c.last_text.data(), c.last_text.size(), kNoKeyText);
  channels()[ch - 1] = c;
  forget_lookup(ch);
  *out = ch;
  return 0;
}

void close(std::int32_t ch) {
  Channel &c = checked(ch, "TRVCLS");
  tvxcls_(&c.table);
  c.table = -1;
  forget_lookup(ch);
}

std::int32_t get(std::int32_t ch, const Key &k, std::int32_t *record) {
  Channel &c = checked(ch, "TRVGET");
  const Found f = search(c, k, 1, c.buffer.data());
  *record = f.record;
  const std::int32_t st = settle(c, f.status, record);
  remember(c, k);
  c.current = *record;
  c.first = (c.method == kTable && !f.exact) ? 0 : *record;
  c.resume = 0;
  return st;
}

std::int32_t next(std::int32_t ch, const Key &k, std::int32_t *record) {
  Channel &c = checked(ch, "TRVNXT");
  if (!same_key(c, k)) return get(ch, k, record);
  if (c.current == 0) {
    *record = 0;
    return kNoMore;
  }
  const std::int32_t from = (c.resume != 0 ? c.resume : std::abs(c.current)) + 1;
  std::int32_t st = 0;
  tvxgnrec_(&c.table, &c.count, &st);
  std::int32_t status = kNoMore;
  *record = 0;
  switch (c.method) {
    case kLinear: {
      std::int32_t found = 0, r = from;
      linear_search(c, ch, k, &found, &r, c.buffer.data());
      // Coming back to the first match ends the scan, except right after
      // the first match itself was deleted: the delete made the next match
      // the first one, and reaching it without wrapping is its first visit.
      const bool first_visit = c.current < 0 && r == c.first && r > -c.current;
      if (found == 0) {
        status = -1;
      } else if (r != c.first || first_visit) {
        status = 0;
        *record = r;
      }
      break;
    }
    case kOrdered:
    case kTable: {
      if (c.method == kTable && c.first == 0) break;
      for (std::int32_t r = from; r <= c.count; ++r) {
        const std::int32_t rs = read(c, r, c.buffer.data());
        if (rs != 0) continue;  // deleted, outside the selection or unreadable
        bool equal = false;
        status = holds_key(c, c.buffer.data(), k, &equal);
        if (status == 0 && equal) {
          *record = r;
        } else if (status == 0) {
          status = kNoMore;
        }
        break;
      }
      break;
    }
    case kLink:
      break;
    case kIndexed: {
      std::int32_t found = 0, r = std::abs(c.current);
      tvxsix_(&c.table, &k.number, k.text, c.key.data(), &c.count, &found, &r, c.buffer.data(),
              k.text_len);
      if (found != 0) {
        status = 0;
        *record = r;
      }
      break;
    }
  }
  settle(c, status, record);
  c.current = *record;
  c.resume = 0;
  remember(c, k);
  return status;
}

std::int32_t put(std::int32_t ch, const Key &k) {
  Channel &c = checked(ch, "TRVPUT");
  if (refuse_read_only(c, "TRVPUT")) return -2;
  std::int32_t target = 0;
  std::int32_t status = target_of(c, k, &target);
  if (status == 0) {
    std::int32_t ws = 0;
    tvxput_(&c.table, &target, c.buffer.data(), &ws);
    if (ws != 0) status = -2;
    else degrade_index(c);
  }
  remember(c, k);
  c.current = target;
  return status;
}

std::int32_t add(std::int32_t ch, const Key &k) {
  Channel &c = checked(ch, "TRVADD");
  if (refuse_read_only(c, "TRVADD")) return -2;
  std::int32_t n = c.count + 1, st = 0;
  const std::int32_t len = kRecordBytes;
  tvxibf_(&c.table, c.buffer.data(), &len, &st);
  if (c.method != kLink)
    tvxenc_(c.key.data(), &k.number, k.text, &len, c.buffer.data(), &st, k.text_len);
  tvxput_(&c.table, &n, c.buffer.data(), &st);
  if (st == 0) {
    c.count = n;
    if (c.method != kOrdered) c.method = kLinear;
    remember(c, k);
    c.resume = c.current;
    c.current = n;
    c.found = 1;
  } else if (c.current != 0) {
    read(c, std::abs(c.current), c.buffer.data());
  }
  return st;
}

std::int32_t del(std::int32_t ch, const Key &k) {
  Channel &c = checked(ch, "TRVDEL");
  if (refuse_read_only(c, "TRVDEL")) return -2;
  if (c.current < 0) return 0;
  const std::int32_t before = c.current;
  std::int32_t target = 0;
  std::int32_t status = target_of(c, k, &target);
  if (status == 0) {
    std::int32_t ds = 0;
    tvxdel_(&c.table, &target, &ds);
    if (ds != 0) status = -2;
  }
  degrade_index(c);
  if (status == 0 && before != 0 && before == c.first) {
    // The first match is gone: the first remaining one takes its place.
    const std::int32_t resume = c.resume;
    std::int32_t r = 0;
    get(ch, k, &r);
    c.resume = resume;
  }
  remember(c, k);
  c.current = -before;
  if (status == 0) empty_buffer(c);
  return status;
}

std::int32_t decode(const std::int32_t *d, double *number, char *text, std::size_t text_len) {
  const std::int32_t ch = -(d[0] / kChannelFactor);
  Channel &c = checked(ch, "TRVDEC");
  if (c.found == -1) fatal("TRVDEC", "No PUT has been done - Memory not set");
  if (c.found == 0) {
    *number = 0.0;
    qxb::blank_field(text, text_len);
    return -3;
  }
  const std::array<std::int32_t, 4> item{-d[0] - ch * kChannelFactor, d[1], d[2], d[3]};
  const std::int32_t len = kRecordBytes;
  std::int32_t st = 0;
  tvxdec_(c.buffer.data(), &len, item.data(), number, text, &st, text_len);
  return st;
}

std::int32_t encode(const std::int32_t *d, double number, const char *text, std::size_t text_len) {
  const std::int32_t ch = -(d[0] / kChannelFactor);
  Channel &c = checked(ch, "TRVENC");
  const std::array<std::int32_t, 4> item{-d[0] - ch * kChannelFactor, d[1], d[2], d[3]};
  const std::int32_t len = kRecordBytes;
  std::int32_t st = 0;
  tvxenc_(item.data(), &number, text, &len, c.buffer.data(), &st, text_len);
  return st;
}

std::int32_t lookup(std::int32_t ch, std::string_view name, std::int32_t *d) {
  Channel *c = channel(ch);
  if (c == nullptr || c->table == -1) fatal("TRVEXI", "Channel Not Open.");
  std::string n(name);
  std::int32_t kind = 0;
  tvxex2_(&c->table, n.data(), d, &kind, n.size());
  // Kind -1 (a blank name) is no item either.
  if (kind <= 0) return -1;
  d[0] = -(ch * kChannelFactor + d[0]);
  return 0;
}

std::int32_t match(std::int32_t ch, const Key &k, std::int32_t mode, char *out,
                   std::size_t out_len) {
  Channel &c = checked(ch, "TRVMTD");
  std::int32_t r = 0, status = 0;
  if (!same_key(c, k)) get(ch, k, &r);
  const std::int32_t current = c.current, resume = c.resume;
  std::string answer;
  switch (mode) {
    case 1:
      answer = current > 0 ? ".TRUE." : ".FALSE.";
      break;
    case 2:
      answer = std::to_string(tavinf_(&c.table, &kItemCount));
      break;
    case 3: {
      get(ch, k, &r);
      if (c.first == 0) {
        answer = "0";
        break;
      }
      std::int32_t n = 1;
      std::array<char, kRecordBytes> scratch{};
      if (c.method == kLinear) {
        std::int32_t pos = c.first;
        for (;;) {
          std::int32_t found = 0, at = pos + 1;
          linear_search(c, ch, k, &found, &at, scratch.data());
          if (found == 0 || at == c.first || at <= pos) break;
          ++n;
          pos = at;
        }
      } else if (c.method == kOrdered || c.method == kTable) {
        for (std::int32_t at = c.first + 1; at <= c.count; ++at) {
          bool equal = false;
          if (read(c, at, scratch.data()) != 0 || holds_key(c, scratch.data(), k, &equal) != 0 ||
              !equal)
            break;
          ++n;
        }
      } else if (c.method == kIndexed) {
        std::int32_t at = c.first;
        for (;;) {
          std::int32_t found = 0;
          tvxsix_(&c.table, &k.number, k.text, c.key.data(), &c.count, &found, &at,
                  scratch.data(), k.text_len);
          if (found == 0) break;
          ++n;
        }
      }
      answer = std::to_string(n);
      break;
    }
    default:
      status = -1;
      break;
  }
  c.current = current;
  c.resume = resume;
  if (c.current > 0) status = read(c, c.current, c.buffer.data());
  remember(c, k);
  qxb::put_field(out, out_len, answer);
  return status;
}

void reset_count(std::int32_t ch) {
  Channel &c = checked(ch, "TRVRSET");
  tvxrset_(&c.table, &c.count);
}

void commit_all(bool commit) {
  for (Channel &c : channels()) {
    if (c.table == -1) continue;
    std::int32_t n = c.count;
    if (commit) tvxcmt_(&c.table, &n);
    else tvxrbk_(&c.table, &n);
    c.count = n;
  }
}

std::int32_t test(std::string_view table_path, std::string_view key_item,
                  std::string_view relate_type) {
  const Split s = split(table_path);
  const std::int32_t method = relate_method(relate_type);
  if (!s.blank_dir()) {
    std::int32_t table = 0, count = 0;
    if (tvx_open(s, 1, &table, &count) != 0) return -2;
    std::string item(key_item);
    std::array<std::int32_t, 4> d{};
    std::int32_t kind = 0;
    tvxexi_(&table, item.data(), d.data(), &kind, item.size());
    tvxcls_(&table);
    if (kind <= 0 && method != kLink) return -3;
  }
  return method == 0 ? -4 : 0;
}

void item_names(std::string_view table_path, std::int32_t maximum, char *names,
                std::int32_t *count, std::size_t names_len) {
  std::int32_t ch = 0;
  if (tavo_open(table_path, &ch) != 0) {
    nonfatal("TRVALL", "Unable to open %1%.", qxb::trim_field(split(table_path).name.data(), 35));
    *count = 0;
    return;
  }
  itmall2_(&ch, &maximum, names, count, names_len);
  tavcls_(&ch);
}

void list_items(std::string_view table_path) {
  std::int32_t ch = 0;
  const std::int32_t st = tavo_open(table_path, &ch);
  const std::string_view path = qxb::trim_both(table_path);
  if (st == -1) return nonfatal("TRVITM", "%1% Not Found.", path);
  if (st != 0) return nonfatal("TRVITM", "Unable to Access %1%", path);
  lstitm_(&ch);
  tavcls_(&ch);
}

}  // namespace qxf::dbi::trv
