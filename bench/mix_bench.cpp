// MIX sets: mixadd_ of 100,000 records into a set of 4 members and into a
// set of 8 members (B4 items).  With 8 members every record visits more
// members than the six that stay open, so each add reopens members: the
// second case shows the cost of the six-file limit, which is behaviour and
// kept.  No peer; the rate is records per second.  Warm, on tmpfs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/tavo_workspace.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxfeat/frame.h"
#include "qxfeat/index.h"
#include "qxfeat/tabledb.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kAdded = 100'000;
constexpr int32_t kBaseRecords = 1000;
constexpr int kMaxItems = 8;

using qxbench::Field;

// A table T<n> of n B4 items with kBaseRecords records, every item indexed.
struct Workspace : qxbench::TavoWorkspace {
  Workspace() : TavoWorkspace("mixtavo") {
    for (int n : {4, 8}) make(n);
  }

  static std::string name(int n) { return "T" + std::to_string(n); }

  void make(int n) {
    Field<32> tn(name(n));
    Field<255> d(tavo);
    Field<8> o("vek");
    int32_t templ = 0, ch = 0, st = 0;
    tavdef_(tn.data, d.data, o.data, &templ, &ch, &st, 32, 255, 8);
    for (int i = 1; i <= n; ++i) {
      Field<16> item("I" + std::to_string(i)), a, f;
      const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
      int32_t mode = 0, start = 0, type = 5, width = 4, outw = 8, decimals = -1;
      tavadi_(&ch, &mode, item.data, a.data, f.data, &type, &width, &outw, &decimals, &c1, &c2,
              &c3, &c4, &c5, &c6, &start, &st, 16, 16, 16);
    }
    std::mt19937 rng(n);
    std::vector<int32_t> rec(kMaxItems);
    for (int32_t r = 1; r <= kBaseRecords; ++r) {
      for (int32_t &v : rec) v = static_cast<int32_t>(rng() % 100000);
      tavput_(&ch, &r, rec.data(), &st);
    }
    tavcls_(&ch);
    for (int i = 1; i <= n; ++i)
      tvxit2C(name(n).c_str(), tavo.c_str(), "vek", ("I" + std::to_string(i)).c_str());
  }
};

Workspace &workspace() {
  static Workspace w;
  return w;
}

void MixAdd(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  Workspace &w = workspace();
  // Distinct random keys per record (a few equal keys per value, as in a
  // real table; the walk over equal keys is linear in their number).
  std::mt19937 rng(77);
  std::vector<int32_t> keys(static_cast<std::size_t>(kAdded) * kMaxItems);
  for (int32_t &v : keys) v = static_cast<int32_t>(rng() % 1'000'000);
  std::array<int32_t, 1024> record{};
  for (auto _ : state) {
    state.PauseTiming();
    Field<255> d(w.tavo);
    Field<8> o("vek");
    Field<32> t(Workspace::name(n));
    Field<16> none;
    int32_t set = 0, members = 0, st = 0;
    mixcre_(d.data, o.data, t.data, none.data, &set, &members, &st, 255, 8, 32, 16);
    state.ResumeTiming();
    for (int32_t r = 1; r <= kAdded; ++r) {
      const int32_t number = kBaseRecords + r;
      std::copy_n(keys.begin() + static_cast<std::ptrdiff_t>(r - 1) * kMaxItems, kMaxItems,
                  record.begin());
      mixadd_(&set, record.data(), &number, &st);
    }
    state.PauseTiming();
    mixcls_(&set);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAdded);
  state.SetLabel(std::to_string(n) + " members, records per second");
}

BENCHMARK(MixAdd)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
