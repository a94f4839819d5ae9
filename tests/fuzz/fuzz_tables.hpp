// A TAVO table made by the library for the fuzz targets and their seeds: a
// tavo folder with an empty directory file, the table ROADS with one item
// of every type, and records whose values the item encoder wrote.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"
#include "support/roads_items.hpp"

namespace qxfuzz {

constexpr int32_t kDirRecordLength = 380;  // a directory file's records
constexpr int kValueChars = 320;           // an item value's text

using qxtest::ItemSpec;
inline constexpr const auto &kItems = qxtest::kRoadsItems;

struct Fields {
  std::array<char, 32> name;
  std::array<char, 255> dir;
  std::array<char, 8> owner;
  Fields(const std::string &tavo, const std::string &table) {
    qxb::put_field(name.data(), name.size(), table);
    qxb::put_field(dir.data(), dir.size(), tavo);
    qxb::put_field(owner.data(), owner.size(), "vek");
  }
};

inline std::array<int32_t, 5> descriptor(int32_t channel, const char *item) {
  std::array<char, 16> n;
  qxb::put_field(n.data(), n.size(), item);
  std::array<int32_t, 5> d{};
  int32_t kind = 0;
  tavex2_(&channel, n.data(), d.data(), &kind, n.size());
  return d;
}

// Makes tavo/ with the table ROADS of `records` records; false on failure.
inline bool make_table(const std::string &tavo, int records) {
  fs::create_directories(tavo);
  const std::string dir = tavo + "/vekdr9";
  int32_t unit = 0, st = 0, len = kDirRecordLength;
  icreat_(&unit, dir.data(), &len, &st, dir.size());
  if (st != 0) return false;
  iclose_(&unit);
  Fields f(tavo, "ROADS");
  int32_t channel = 0;
  const int32_t templ = 0;
  tavdef_(f.name.data(), f.dir.data(), f.owner.data(), &templ, &channel, &st, f.name.size(),
          f.dir.size(), f.owner.size());
  if (st != 0) return false;
  for (const ItemSpec &it : kItems) {
    std::array<char, 16> n, a, w;
    qxb::put_field(n.data(), n.size(), it.name);
    qxb::put_field(a.data(), a.size(), "");
    qxb::put_field(w.data(), w.size(), "");
    const int32_t mode = 0, start = 0;
    const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
    tavadi_(&channel, &mode, n.data(), a.data(), w.data(), &it.type, &it.width, &it.width,
            &it.decimals, &c1, &c2, &c3, &c4, &c5, &c6, &start, &st, n.size(), a.size(), w.size());
    if (st != 0) return false;
  }
  const int32_t kode = 2;
  int32_t reclen = tavinf_(&channel, &kode);
  std::vector<char> record(static_cast<std::size_t>(reclen) + 8, ' ');
  for (int32_t r = 1; r <= records; ++r) {
    for (const ItemSpec &it : kItems) {
      const auto d = descriptor(channel, it.name);
      const double number = it.type == 1 ? 20000301.0 + r : r * 12.5 - 7;
      std::string text = std::string("ROAD ") + std::to_string(r);
      text.resize(kValueChars, ' ');
      tavenc_(d.data(), &number, text.data(), &reclen, record.data(), &st, text.size());
    }
    tavput_(&channel, &r, record.data(), &st);
  }
  tavcls_(&channel);
  return true;
}

// Opens ROADS read-only: the channel, or 0.
inline int32_t open_table(const std::string &tavo, int32_t *count = nullptr) {
  Fields f(tavo, "ROADS");
  const int32_t mode = 1;
  int32_t channel = 0, n = 0, reclen = 0, st = 0;
  tavopn_(f.name.data(), f.dir.data(), f.owner.data(), &mode, &channel, &n, &reclen, &st,
          f.name.size(), f.dir.size(), f.owner.size());
  if (count != nullptr) *count = n;
  return st == 0 ? channel : 0;
}

// The files of a tavo folder holding ROADS: the directory file, the items
// file and the data file, by their names on disk.
struct TableFiles {
  std::string dir, items, data;
};
inline TableFiles table_files(const std::string &tavo) {
  TableFiles t;
  for (const auto &e : fs::directory_iterator(tavo)) {
    std::string n = e.path().filename().string();
    for (char &c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto ends = [&](const char *s) {
      const std::string x(s);
      return n.size() >= x.size() && n.compare(n.size() - x.size(), x.size(), x) == 0;
    };
    if (ends("dr9")) t.dir = e.path().string();
    else if (ends("nit")) t.items = e.path().string();
    else if (ends("dat")) t.data = e.path().string();
  }
  return t;
}

// ---- an indexed table with a history archive -------------------------------------
// ROADS of kIndexedRecords records with an index on every item but LAST and
// a history file holding the same records, for the reselection target and
// its seeds.  The index of item k (its ordinal, from 1) and the history
// file by their paths.
constexpr int kIndexedRecords = 12;
constexpr int kIndexedItems = 6;  // AREA .. DAY, kItems' first six

struct IndexedFiles {
  std::array<std::string, kIndexedItems + 1> index;  // [k] for item k
  std::string history;
};

inline std::string channel_file(int32_t channel, int32_t kind) {
  std::array<char, 255> p;
  int32_t st = 0;
  tavgf0_(&channel, &kind, p.data(), &st, p.size());
  return st == 0 ? std::string(qxb::trim_field(p.data(), p.size())) : std::string();
}

inline bool make_indexed_table(const std::string &tavo, IndexedFiles &out) {
  if (!make_table(tavo, kIndexedRecords)) return false;
  for (int k = 0; k < kIndexedItems; ++k)
    if (tvxit2C("ROADS", tavo.c_str(), "vek", kItems[k].name) != 0) return false;
  const int32_t table = open_table(tavo);
  if (table == 0) return false;
  const int32_t history = tavhfaC("ROADS", tavo.c_str(), "vek", 1);
  const int32_t kode = 2;
  int32_t reclen = tavinf_(&table, &kode);
  std::vector<char> record(static_cast<std::size_t>(reclen) + 8);
  int32_t st = history > 0 ? 0 : -1;
  for (int32_t r = 1; r <= kIndexedRecords && st == 0; ++r) {
    tavget_(&table, &r, record.data(), &st);
    if (st == 0) tavput_(&history, &r, record.data(), &st);
  }
  out.history = history > 0 ? channel_file(history, 4) : std::string();
  if (history > 0) tavclsC(history);
  for (int32_t k = 1; k <= kIndexedItems; ++k) {
    std::array<char, 255> p;
    tavxnm_(&table, &k, p.data(), p.size());
    out.index[static_cast<std::size_t>(k)] = std::string(qxb::trim_field(p.data(), p.size()));
  }
  tavclsC(table);
  return st == 0 && !out.history.empty();
}

}  // namespace qxfuzz
