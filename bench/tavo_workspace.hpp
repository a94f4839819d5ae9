// What the table benchmarks of the index layer share: blank-padded fields
// for the by-reference routines and a workspace on tmpfs with a tavo
// directory and the directory file of owner vek, the library started for
// the life of the process.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench/bench_support.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"

namespace qxbench {

template <std::size_t N>
struct Field {
  char data[N];
  explicit Field(std::string_view s = {}) { qxb::put_field(data, N, s); }
};

// A tavo directory below the benchmark directory, with the directory file
// of owner vek (long style); the library runs from construction to
// destruction.
struct TavoWorkspace {
  std::string tavo;
  explicit TavoWorkspace(std::string_view name)
      : tavo(bench_dir(kTmpfs) + "/" + std::string(name)) {
    featinitC();
    std::filesystem::create_directories(tavo);
    const std::string d = tavo + "/vekdr9";
    int32_t unit = 0, st = 0, len = 380;
    icreat_(&unit, d.data(), &len, &st, d.size());
    iclose_(&unit);
  }
  ~TavoWorkspace() { featendC(); }
  TavoWorkspace(const TavoWorkspace &) = delete;
  TavoWorkspace &operator=(const TavoWorkspace &) = delete;
};

// An item as tavadi_ defines it: start, width, item type code, decimals,
// output width (the start is chosen by tavadi_).
using ItemDesc = std::array<int32_t, 5>;

inline void add_item(int32_t ch, const char *name, const ItemDesc &d) {
  Field<16> n(name), a, f;
  const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
  int32_t mode = 0, start = 0, st = 0, type = d[2], width = d[1], outw = d[4], dec = d[3];
  tavadi_(&ch, &mode, n.data, a.data, f.data, &type, &width, &outw, &dec, &c1, &c2, &c3, &c4, &c5,
          &c6, &start, &st, 16, 16, 16);
}

// The items K (binary key, 4 bytes) and V (float value, 8 bytes) of the
// key-value tables below.
inline constexpr ItemDesc kKeyItem{1, 4, 5, -1, 10};
inline constexpr ItemDesc kValueItem{5, 8, 6, 3, 18};

// Defines the workspace's table `name` of items K and V with `rows`
// records: record r holds the key key_of(r) and the value r / 4.
template <class KeyOf>
void define_key_value_table(const TavoWorkspace &w, const char *name, int32_t rows,
                            KeyOf key_of) {
  Field<32> n(name);
  Field<255> d(w.tavo);
  Field<8> o("vek");
  int32_t templ = 0, ch = 0, st = 0;
  tavdef_(n.data, d.data, o.data, &templ, &ch, &st, 32, 255, 8);
  add_item(ch, "K", kKeyItem);
  add_item(ch, "V", kValueItem);
  std::array<char, 12> rec{};
  const int32_t len = 12;
  for (int32_t r = 1; r <= rows; ++r) {
    const double k = key_of(r), v = r * 0.25;
    tavenc_(kKeyItem.data(), &k, n.data, &len, rec.data(), &st, 32);
    tavenc_(kValueItem.data(), &v, n.data, &len, rec.data(), &st, 32);
    tavput_(&ch, &r, rec.data(), &st);
  }
  tavcls_(&ch);
}

// Reads every record of the workspace's table and sums the values of the
// item (a related item through its relate, say); before(channel) runs once,
// after the item is looked up and before the first read.
template <class Before>
double read_summing(const TavoWorkspace &w, const std::string &table, const char *item,
                    Before before) {
  Field<35> n(table);
  Field<255> d(w.tavo);
  Field<8> o("vek");
  int32_t ch = 0, count = 0, reclen = 0, st = 0;
  const int32_t mode = 1;
  tavopn_(n.data, d.data, o.data, &mode, &ch, &count, &reclen, &st, 35, 255, 8);
  Field<64> name(item);
  ItemDesc desc{};
  int32_t kind = 0;
  tavdci_(&ch, name.data, desc.data(), &kind, 64);
  before(ch);
  std::array<char, 4096> rec{};
  Field<320> text;
  double sum = 0;
  for (int32_t r = 1; r <= count; ++r) {
    tavget_(&ch, &r, rec.data(), &st);
    double v = 0;
    tavdec_(rec.data(), &reclen, desc.data(), &v, text.data, &st, 320);
    sum += v;
  }
  tavcls_(&ch);
  return sum;
}

}  // namespace qxbench
