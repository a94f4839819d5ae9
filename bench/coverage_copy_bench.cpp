// The coverage copy through both paths beside `cp -r` of the same coverage
// directory and tavo directory, in the same run: a coverage with an AAT and
// a PAT of 1,000,000 records each, 100 further files of 1 MiB and 20
// internal tables of 10,000 records (about 230 MB; scaled down from the
// 1 GB of a large coverage so that it fits tmpfs beside its copies).  The
// whole-directory path copies into the same precision; the class-by-class
// path into double precision (LENGTH, AREA and PERIMETER widened).  Each
// side removes its previous copy inside the timing.  Warm, tmpfs.  The
// ratio is cp time / ours.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/tavo_workspace.hpp"
#include "qxfeat/coverage.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"

namespace {

constexpr int32_t kRecords = 1'000'000;
constexpr int kFiles = 100;
constexpr std::size_t kFileBytes = std::size_t(1) << 20;
constexpr int kTables = 20;
constexpr int32_t kTableRecords = 10'000;

using qxbench::Field;

struct Workspace : qxbench::TavoWorkspace {
  std::string ws, big;
  Workspace() : TavoWorkspace("ccopy/tavo") {
    ws = std::filesystem::path(tavo).parent_path().string();
    big = ws + "/big";
    c32bitC();
    ccreatC(big.c_str());
    for (int32_t type : {2, 3}) {
      int32_t ch = 0, st = 0, templ = 0;
      Field<32> blank;
      tavcat_(&ch, big.data(), &type, blank.data, &templ, &st, big.size(), 32);
      add(ch, "NAME", 2, 36);
      fill(ch, kRecords);
    }
    const std::string block(kFileBytes, 'b');
    for (int k = 0; k < kFiles; ++k)
      std::ofstream(big + "/F" + std::to_string(k) + "qxg", std::ios::binary) << block;
    for (int k = 0; k < kTables; ++k) {
      Field<32> n("BIG.T" + std::to_string(k));
      Field<255> d(tavo);
      Field<8> o("vek");
      int32_t templ = 0, ch = 0, st = 0;
      tavdef_(n.data, d.data, o.data, &templ, &ch, &st, 32, 255, 8);
      add(ch, "K", 5, 4);
      add(ch, "NAME", 2, 60);
      fill(ch, kTableRecords);
    }
  }
  static void add(int32_t ch, const char *name, int32_t type, int32_t width) {
    Field<16> item(name), a, f;
    const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
    int32_t mode = 0, start = 0, outw = width, decimals = -1, st = 0;
    tavadi_(&ch, &mode, item.data, a.data, f.data, &type, &width, &outw, &decimals, &c1, &c2, &c3,
            &c4, &c5, &c6, &start, &st, 16, 16, 16);
  }
  static void fill(int32_t ch, int32_t n) {
    int32_t len = tavinfC(ch, 2), st = 0;
    std::vector<char> rec(static_cast<std::size_t>(len), 'x');
    for (int32_t r = 1; r <= n; ++r) {
      std::memcpy(rec.data(), &r, 4);
      tavput_(&ch, &r, rec.data(), &st);
    }
    tavcls_(&ch);
  }
  // Our copy into "copy": the same precision (whole directory) or double.
  int32_t ours(bool whole) {
    const std::string copy = ws + "/copy";
    int32_t mode = 2, st = 0;
    kltavo_(copy.data(), &mode, &st, copy.size());
    std::filesystem::remove_all(copy);
    if (whole)
      c32bitC();
    else
      c64bitC();
    const int32_t result = ccopyC(big.c_str(), copy.c_str());
    if (result != 0) std::abort();  // a benchmark of a failed copy measures nothing
    return result;
  }
  void cp() {
    const std::string out = ws + "/cp";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    const std::string cmd = "cp -r '" + big + "' '" + tavo + "' '" + out + "/'";
    if (std::system(cmd.c_str()) != 0) std::abort();
  }
};

Workspace &workspace() {
  static Workspace w;
  return w;
}

void CoverageCopy(benchmark::State &state) {
  const bool whole = state.range(0) == 0;
  Workspace &w = workspace();
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(w.ours(whole)); }, [&] { w.cp(); }, kRecords,
      whole ? "ccopy_ whole directory (same precision) vs cp -r, warm (tmpfs)"
            : "ccopy_ class by class (single into double) vs cp -r, warm (tmpfs)");
}

BENCHMARK(CoverageCopy)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
