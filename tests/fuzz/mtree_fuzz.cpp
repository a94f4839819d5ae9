// Fuzz target: an MTREE index file through the open, the check, the walk
// along the leaves, the seek, scan, comparison and mapping routines, and
// the compression.  The first byte of an input picks the item the file
// indexes (kItems); the next 8 bytes are a search value (the number as a
// double, the text as bytes); the rest is the file.
//
// Besides what every target checks, the answers are held against the walk
// from the first entry (mttop_, mtnext_) whenever the walk ends normally,
// finds its keys in order (mtcheck_ status 0) and holds no NaN: mapping LT
// and LE, which read the leaves from the first entry, mark exactly the
// records of the walk whose keys stand in the relation; EQ, GE and GT,
// which start where a seek leads, never mark a record outside those of the
// walk from there (mtseek_, mtnext_) whose keys stand in it (in a damaged
// file a seek may reach leaves that the walk from the first never does);
// and a compression that succeeds keeps the walk as it was.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "qxbase/bits.h"
#include "qxfeat/index.h"

namespace {

using Desc = std::array<int32_t, 4>;  // start, width, type, decimals

const std::array<Desc, 9> kItems{{{1, 4, 5, -1},    // B 4
                                  {1, 2, 5, -1},    // B 2
                                  {1, 8, 6, -1},    // F 8
                                  {1, 4, 6, -1},    // F 4
                                  {1, 12, 2, -1},   // C 12
                                  {1, 320, 2, -1},  // C 320
                                  {1, 8, 1, -1},    // D 8
                                  {1, 6, 3, -1},    // I 6
                                  {1, 8, 4, 2}}};   // N 8.2

constexpr int kText = 320;                // text fields of values and keys
constexpr int kMostEntries = 1 << 20;     // entries walked per input, far above what 64 KiB holds
constexpr int64_t kMostRecord = 1 << 20;  // records a mapping may name here (a bit each)

struct Key {
  double number = 0;
  std::string text;  // blank-padded to kText
  int32_t record = 0;
};

bool fatal_logged() {
  for (const auto &m : qxb::testing::messages())
    if (m.severity == 5) return true;
  return false;
}

struct Walk {
  std::vector<Key> keys;
  bool whole = false;  // ended at the last entry, nothing fatal on the way
};

// The entries from the first (from null) or from where a seek for the value
// leads.
Walk walk(int32_t ch, const Key *from = nullptr) {
  Walk w;
  qxb::testing::clear_messages();
  if (from == nullptr) {
    mttop_(&ch);
  } else {
    int32_t st = 0;
    const int32_t first = 1;
    mtseek_(&ch, &from->number, from->text.data(), &first, &st, from->text.size());
  }
  for (int i = 0; i < kMostEntries; ++i) {
    Key k;
    k.text.assign(kText, ' ');
    int32_t st = 0;
    mtnext_(&ch, &k.number, k.text.data(), &k.record, &st, k.text.size());
    if (st == -2) {
      w.whole = i == 0;  // an empty index
      break;
    }
    w.keys.push_back(k);
    if (st == -1) {
      w.whole = true;
      break;
    }
  }
  if (fatal_logged()) w.whole = false;
  return w;
}

bool same(const Walk &a, const Walk &b) {
  if (a.keys.size() != b.keys.size()) return false;
  for (std::size_t i = 0; i < a.keys.size(); ++i) {
    const Key &x = a.keys[i], &y = b.keys[i];
    if (x.record != y.record || x.text != y.text) return false;
    if (std::memcmp(&x.number, &y.number, sizeof x.number) != 0) return false;
  }
  return true;
}

// -1 key before the value, 0 equal, 1 after: blank-padded unsigned bytes for
// text, the numbers otherwise.
int order(bool text, const Key &k, const Key &v) {
  if (text) {
    const int c = std::memcmp(k.text.data(), v.text.data(), kText);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  return k.number < v.number ? -1 : k.number > v.number ? 1 : 0;
}

bool holds(int op, int cmp) {
  switch (op) {
    case 1:
      return cmp == 0;
    case 3:
      return cmp >= 0;
    case 4:
      return cmp <= 0;
    case 5:
      return cmp > 0;
    case 6:
      return cmp < 0;
    default:
      return false;
  }
}

[[noreturn]] void wrong(const char *what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// Every query: seek, scan, compare and step; then the mapping by every
// operator, checked against the walk when it is sound.
void query(int32_t ch, bool text, const Key &v, const Walk &w, bool sound, bool map) {
  int32_t st = 0, result = 0;
  const int32_t first = 1;
  qxb::testing::clear_messages();
  mtseek_(&ch, &v.number, v.text.data(), &first, &st, v.text.size());
  // After a seek that ended fatally on a damaged node the channel answers
  // as on a damaged file: the scan reads nothing from the rejected node.
  mtscan_(&ch, &v.number, v.text.data(), &first, &st, v.text.size());
  mtcmp_(&ch, &v.number, v.text.data(), &result, v.text.size());
  for (int i = 0; i < 3; ++i) {
    Key k;
    k.text.assign(kText, ' ');
    mtnext_(&ch, &k.number, k.text.data(), &k.record, &st, k.text.size());
    if (st != 0) break;
  }
  for (int32_t op = 1; op <= 6 && map; ++op) {
    int32_t bits = 0;
    bitcre_(&bits);
    qxb::testing::clear_messages();
    mtmap_(&ch, &v.number, v.text.data(), &op, &bits, &st, v.text.size());
    if (sound && st == 0 && !fatal_logged() && op != 2) {
      // LE and LT read from the first entry, the others from the seek.
      const bool exact = op == 4 || op == 6;
      const Walk from_seek = exact ? Walk{} : walk(ch, &v);
      if (exact || from_seek.whole) {
        std::set<int32_t> truth;
        for (const Key &k : exact ? w.keys : from_seek.keys)
          if (holds(op, order(text, k, v))) truth.insert(k.record);
        for (int32_t r = 0; (r = bitnxt_(&r, &bits)) != 0;) {
          if (truth.count(r) == 0) wrong("mtmap_ marked a record whose key is not in the relation");
          if (exact) truth.erase(r);
        }
        for (int32_t r : truth)
          if (exact && r > 0) wrong("mtmap_ missed a record of the walk");
      }
    }
    bitcls_(&bits);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qxfuzz::start();
  if (size < 9) return 0;
  const Desc &d = kItems[data[0] % kItems.size()];
  const bool text = d[2] == 2;
  Key value;
  std::memcpy(&value.number, data + 1, sizeof value.number);
  value.text.assign(reinterpret_cast<const char *>(data + 1), 8);
  value.text.resize(kText, ' ');
  const std::string path = qxfuzz::workdir() + "/index.mt";
  const std::string file(reinterpret_cast<const char *>(data) + 9, size - 9);
  qxfuzz::write_file(path, file);
  // The mapping sets a bit per record number: a file whose leaves name
  // records far beyond any table is not mapped.
  const bool map = qxfuzz::mtree_largest_record(file, d[1]) <= kMostRecord;

  const int32_t read_only = 1;
  int32_t ch = 0, st = 0;
  mtopen_(d.data(), path.data(), &read_only, &ch, &st, path.size());
  Walk before;
  if (st == 0) {
    qxb::testing::clear_messages();
    int32_t check = 0;
    mtcheck_(&ch, &check);
    const bool ordered = check == 0 && !fatal_logged();
    if (!ordered && fatal_logged()) {
      // The check's fatal read error leaves the channel damaged, answering
      // nothing more: the walk takes the file on a fresh channel.
      mtcls_(&ch);
      mtopen_(d.data(), path.data(), &read_only, &ch, &st, path.size());
      if (st != 0) wrong("an MTREE that opened once does not open again");
    }
    before = walk(ch);
    bool sound = ordered && before.whole && !std::isnan(value.number);
    for (const Key &k : before.keys)
      if (std::isnan(k.number)) sound = false;
    query(ch, text, value, before, sound, map);
    if (!before.keys.empty()) {
      query(ch, text, before.keys.front(), before, sound, map);
      query(ch, text, before.keys[before.keys.size() / 2], before, sound, map);
    }
    mtcls_(&ch);
  }

  qxb::testing::clear_messages();
  mtcompress_(path.data(), &st, path.size());
  if (st == 0 && !fatal_logged() && before.whole) {
    int32_t again = 0;
    mtopen_(d.data(), path.data(), &read_only, &again, &st, path.size());
    if (st != 0) wrong("a compressed MTREE does not open");
    const Walk after = walk(again);
    mtcls_(&again);
    if (!same(before, after)) wrong("the compression changed the entries of the walk");
  }
  qxb::testing::clear_messages();
  qxfuzz::check_nothing_left_taken();
  return 0;
}
