// Fuzz target: reselection (tavres_) of the table ROADS with one of its
// files replaced: the index of an item, or the history file read through
// "ROADS{H}".  An input is
//   byte 0: bit 0 clear the index of item (byte 1 % 6 + 1) is replaced,
//           set the history file is;
//   byte 1: the item the expression compares;
//   byte 2: the operator (EQ NE GE LE GT LT), byte 3 the mode (1..4),
//   byte 4: which records start in the set (modes 2..4), bit r % 8 for r,
//   bytes 5-6: the constant,
// then the replacement file.  Every input starts from the same workspace
// (an indexed table with a history file, made once and copied back).
//
// The answer is held against a record-by-record evaluation of the same
// expression (tavsel_ on every record 1..count, combined with the starting
// set by the mode) whenever the answer cannot come from an index that lies
// about the records: on the history file (no index there: the records are
// scanned) the two agree on records 1..count; through an index whose leaves
// hold only entries the library wrote for these records, no record is
// selected that does not satisfy the expression (a damaged inner node may
// lead a seek past records, which the index alone cannot tell), and when
// its walk from the first entry is the library's own too, LE and LT agree
// exactly.
// Selected counts the set.  A failing status leaves the set as it was,
// whatever the file.
#include <array>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "fuzz_tables.hpp"
#include "qxbase/bits.h"
#include "qxfeat/expr.h"
#include "qxfeat/index.h"

namespace {

using qxfuzz::kIndexedItems;

struct Fixture {
  std::string tavo, clean;
  qxfuzz::IndexedFiles files;
  std::array<std::string, kIndexedItems + 1> walks;  // the library's own index entries, as text
  std::array<std::set<std::string>, kIndexedItems + 1> entries;  // and as stored in its leaves
};

// The entries of an index file, walked from the first, as one text; empty
// when the file does not open or the walk does not end normally.
std::string walk_of(const std::string &path, int32_t item) {
  // The key is the item's bytes, whatever its start in the record.
  const qxfuzz::ItemSpec &it = qxfuzz::kItems[static_cast<std::size_t>(item - 1)];
  const std::array<int32_t, 4> desc{1, it.width, it.type, it.decimals};
  const int32_t read_only = 1;
  int32_t ch = 0, st = 0;
  mtopen_(desc.data(), path.data(), &read_only, &ch, &st, path.size());
  if (st != 0) return {};
  std::string out;
  bool whole = false;
  mttop_(&ch);
  for (int i = 0; i < 100000; ++i) {
    double number = 0;
    std::array<char, 320> text;
    text.fill(' ');
    int32_t record = 0;
    mtnext_(&ch, &number, text.data(), &record, &st, text.size());
    if (st == -2) break;
    out.append(reinterpret_cast<const char *>(&number), sizeof number);
    out.append(text.data(), text.size());
    out.append(reinterpret_cast<const char *>(&record), sizeof record);
    if (st == -1) {
      whole = true;
      break;
    }
  }
  for (const auto &m : qxb::testing::messages())
    if (m.severity == 5) whole = false;
  mtcls_(&ch);
  qxb::testing::clear_messages();
  return whole ? out : std::string();
}

// Every (record, key) pair the leaves of an index file hold, as stored.
std::set<std::string> leaf_entries(const std::string &file, int32_t item) {
  std::set<std::string> out;
  qxfuzz::for_each_leaf_entry(
      file, qxfuzz::kItems[static_cast<std::size_t>(item - 1)].width,
      [&](int32_t r, std::string_view key) {
        out.insert(std::string(reinterpret_cast<const char *>(&r), sizeof r) + std::string(key));
      });
  return out;
}

const Fixture &fixture() {
  static const Fixture f = [] {
    Fixture x;
    x.tavo = qxfuzz::workdir() + "/tavo";
    x.clean = qxfuzz::workdir() + "/tavo.clean";
    if (!qxfuzz::make_indexed_table(x.tavo, x.files)) std::abort();
    for (int32_t k = 1; k <= kIndexedItems; ++k) {
      const auto i = static_cast<std::size_t>(k);
      x.walks[i] = walk_of(x.files.index[i], k);
      x.entries[i] = leaf_entries(qxfuzz::read_file(x.files.index[i]), k);
    }
    qxfuzz::copy_tree(x.tavo, x.clean);
    resettavo83_();
    qxfuzz::take_baseline();
    return x;
  }();
  return f;
}

const char *const kOps[] = {"EQ", "NE", "GE", "LE", "GT", "LT"};

// The expression: the item against a constant of its kind.
std::string expression(const qxfuzz::ItemSpec &it, int op, int16_t c) {
  char text[96];
  if (it.type == 2) {
    std::snprintf(text, sizeof text, "%s %s 'ROAD %d'", it.name, kOps[op], (c & 0x7fff) % 16);
  } else if (it.type == 1) {
    std::snprintf(text, sizeof text, "%s %s 03/%02d/2000", it.name, kOps[op],
                  1 + (c & 0x7fff) % 28);
  } else {
    std::snprintf(text, sizeof text, "%s %s %g", it.name, kOps[op], c / 4.0);
  }
  return text;
}

[[noreturn]] void wrong(const char *what, const std::string &text) {
  std::fprintf(stderr, "fuzz: %s (%s)\n", what, text.c_str());
  std::abort();
}

std::vector<bool> members(int32_t set, int32_t count) {
  std::vector<bool> m(static_cast<std::size_t>(count) + 1, false);
  for (int32_t r = 1; r <= count; ++r) m[static_cast<std::size_t>(r)] = bitget_(&r, &set) != 0;
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  qxfuzz::start();
  const Fixture &f = fixture();
  if (size < 7) return 0;
  const bool history = (data[0] & 1) != 0;
  const int32_t item = data[1] % kIndexedItems + 1;
  const int op = data[2] % 6;
  const int32_t mode = data[3] % 4 + 1;
  const uint8_t pattern = data[4];
  const auto c = static_cast<int16_t>(data[5] | (data[6] << 8));
  const std::string file(reinterpret_cast<const char *>(data) + 7, size - 7);

  qxfuzz::copy_tree(f.clean, f.tavo);
  resettavo83_();
  const std::string &replaced =
      history ? f.files.history : f.files.index[static_cast<std::size_t>(item)];
  qxfuzz::write_file(replaced, file);
  // Only an index whose leaves hold nothing but the library's own entries
  // may answer for the records; the answer by LE and LT, read from the
  // first entry, is whole when the walk from there is the library's too.
  bool trusted = history, walked = history;
  if (!history) {
    const auto i = static_cast<std::size_t>(item);
    trusted = true;
    for (const std::string &e : leaf_entries(file, item))
      if (f.entries[i].count(e) == 0) trusted = false;
    walked = trusted && !f.walks[i].empty() && walk_of(replaced, item) == f.walks[i];
  }

  int32_t count = 0;
  qxfuzz::Fields names(f.tavo, history ? "ROADS{H}" : "ROADS");
  const int32_t open_mode = 1;
  int32_t ch = 0, reclen = 0, st = 0;
  tavopn_(names.name.data(), names.dir.data(), names.owner.data(), &open_mode, &ch, &count, &reclen,
          &st, names.name.size(), names.dir.size(), names.owner.size());
  if (st == 0) {
    const std::string text = expression(qxfuzz::kItems[static_cast<std::size_t>(item - 1)], op, c);
    int32_t set = 0;
    bitcre_(&set);
    if (mode != 1)
      for (int32_t r = 1; r <= count; ++r) {
        const int32_t v = (pattern >> (r % 8)) & 1;
        bitset_(&r, &v, &set);
      }
    const std::vector<bool> start = members(set, count);

    // The record-by-record answer: which records satisfy the expression.
    std::array<int32_t, 160> code{};
    int32_t type = 0, tst = 0;
    tavtrn_(&ch, text.data(), code.data(), &type, &tst, text.size());
    std::vector<bool> satisfies(static_cast<std::size_t>(count) + 1, false);
    if (tst == 0 && type == 2)
      for (int32_t r = 1; r <= count; ++r) {
        int32_t holds = 0;
        tavsel_(&ch, &r, code.data(), &holds);
        satisfies[static_cast<std::size_t>(r)] = holds == 1;
      }
    if (tst == 0) tavcle_(code.data());

    int32_t selected = -1, rst = 0;
    tavres_(&ch, text.data(), &mode, &count, &set, &selected, &rst, text.size());
    const std::vector<bool> got = members(set, count);
    if (rst != 0) {
      if (got != start) wrong("a failed reselection changed the set", text);
    } else if (trusted && tst == 0 && type == 2) {
      int32_t n = 0;
      for (int32_t r = 1; r <= count; ++r) {
        const auto i = static_cast<std::size_t>(r);
        // The records found, at least and at most: exact by a scan and,
        // through an index whose walk is whole, by the mapping from the
        // first entry (LE, LT); otherwise (EQ, GE, GT, and NE as the
        // complement of EQ) an index may miss records a damaged node led
        // past, but never finds one that does not satisfy.
        bool least = satisfies[i], most = satisfies[i];
        const bool whole = history || (walked && (op == 3 || op == 5));
        if (!whole && op != 1) least = false;
        if (!whole && op == 1) most = true;
        const bool s0 = start[i];
        bool lo = false, hi = false;
        switch (mode) {
          case 1:
            lo = least, hi = most;
            break;
          case 2:
            lo = s0 && least, hi = s0 && most;
            break;
          case 3:
            lo = s0 || least, hi = s0 || most;
            break;
          default:
            lo = s0 && !most, hi = s0 && !least;
            break;
        }
        if (got[i] && !hi)
          wrong("the reselection selected a record that does not satisfy it", text);
        if (!got[i] && lo) wrong("the reselection left out a record that satisfies it", text);
        n += got[i] ? 1 : 0;
      }
      if (selected != n) wrong("selected does not count the set", text);
    }
    bitcls_(&set);
    tavcls_(&ch);
  }
  qxb::testing::clear_messages();
  qxfuzz::check_nothing_left_taken();
  return 0;
}
