// Arcs appended, read in sequence and read by number, in single and double
// precision, beside a baseline that moves the same bytes with plain buffered
// stdio (fwrite, fread, fseek+fread).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "qxbase/testing.hpp"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"

namespace {

constexpr int kArcs = 1'000'000;

// One ARC record in memory: six int32 words, then n (x, y) doubles.
struct Arc {
  std::vector<unsigned char> bytes;
};

std::vector<Arc> make_arcs(int count) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> nv(10, 100);
  std::vector<Arc> arcs(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int n = nv(rng);
    auto &b = arcs[static_cast<std::size_t>(i)].bytes;
    b.resize(24 + 16 * static_cast<std::size_t>(n));
    const int32_t head[6] = {i + 1, 1, 2, 1, 2, n};
    std::memcpy(b.data(), head, sizeof head);
    for (int k = 0; k < 2 * n; ++k) {
      const double v = 1000.0 * i + k;
      std::memcpy(b.data() + 24 + 8 * k, &v, 8);
    }
  }
  return arcs;
}

const std::vector<Arc> &arcs() {
  static const std::vector<Arc> a = make_arcs(kArcs);
  return a;
}

std::string bench_dir() {
  static const std::string d = [] {
    auto p = std::filesystem::temp_directory_path() / "qxfeat_arc_bench";
    std::filesystem::create_directories(p);
    return p.string();
  }();
  return d;
}

std::string padded(const std::string &s) { return s + std::string(255 - s.size(), ' '); }

// The on-disk size of an arc: words in single or double precision.
std::size_t disk_bytes(const Arc &a, bool dbl) {
  const std::size_t pairs = (a.bytes.size() - 24) / 16;
  return 24 + pairs * (dbl ? 16 : 8);
}

void write_arcs(const std::string &path, bool dbl) {
  const std::string f = padded(path);
  int32_t h = 0, st = 0, keep = 1, kfile = dbl ? 4 : 3;
  arccre_(&h, f.data(), &keep, &kfile, &st, f.size());
  if (st != 0) return;
  std::vector<unsigned char> rec;
  for (const auto &a : arcs()) {
    rec = a.bytes;
    int32_t recno = 0;
    arcwt_(&h, &recno, rec.data());
  }
  arccls_(&h);
}

void BM_ArcAppend(benchmark::State &state) {
  const bool dbl = state.range(0) != 0;
  featinitC();
  const std::string path = bench_dir() + (dbl ? "/append_d" : "/append_s");
  for (auto _ : state) write_arcs(path, dbl);
  featendC();
  state.SetItemsProcessed(state.iterations() * kArcs);
}

void BM_ArcAppend_Baseline(benchmark::State &state) {
  const bool dbl = state.range(0) != 0;
  const std::string path = bench_dir() + "/baseline_append";
  std::vector<unsigned char> out;
  for (auto _ : state) {
    FILE *f = std::fopen(path.c_str(), "wb");
    for (const auto &a : arcs()) {
      const std::size_t n = disk_bytes(a, dbl);
      std::fwrite(a.bytes.data(), 1, n, f);
    }
    std::fclose(f);
  }
  state.SetItemsProcessed(state.iterations() * kArcs);
}

void BM_ArcReadSequential(benchmark::State &state) {
  const bool dbl = state.range(0) != 0;
  featinitC();
  const std::string path = bench_dir() + (dbl ? "/read_d" : "/read_s");
  write_arcs(path, dbl);
  const std::string f = padded(path);
  std::vector<unsigned char> rec(24 + 16 * 200);
  for (auto _ : state) {
    int32_t h = 0, st = 0, io = 1, kfile = 3;
    arcopn_(&h, f.data(), &io, &kfile, &st, f.size());
    int32_t recno = 0, n = 0;
    for (;;) {
      arcrd_(&h, &recno, rec.data(), &st);
      if (st != 0) break;
      ++n;
    }
    arccls_(&h);
    benchmark::DoNotOptimize(n);
  }
  featendC();
  state.SetItemsProcessed(state.iterations() * kArcs);
}

void BM_ArcReadSequential_Baseline(benchmark::State &state) {
  const bool dbl = state.range(0) != 0;
  const std::string path = bench_dir() + "/baseline_read";
  {
    FILE *f = std::fopen(path.c_str(), "wb");
    for (const auto &a : arcs()) std::fwrite(a.bytes.data(), 1, disk_bytes(a, dbl), f);
    std::fclose(f);
  }
  std::vector<unsigned char> rec(24 + 16 * 200);
  for (auto _ : state) {
    FILE *f = std::fopen(path.c_str(), "rb");
    int n = 0;
    for (;;) {
      if (std::fread(rec.data(), 1, 24, f) != 24) break;
      int32_t nv;
      std::memcpy(&nv, rec.data() + 20, 4);
      const std::size_t body = static_cast<std::size_t>(nv) * (dbl ? 16 : 8);
      if (std::fread(rec.data() + 24, 1, body, f) != body) break;
      ++n;
    }
    std::fclose(f);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kArcs);
}

void BM_ArcReadByNumber(benchmark::State &state) {
  const bool dbl = state.range(0) != 0;
  featinitC();
  const std::string path = bench_dir() + (dbl ? "/random_d" : "/random_s");
  write_arcs(path, dbl);
  const std::string f = padded(path);
  int32_t h = 0, st = 0, io = 1, kfile = 3;
  arcopn_(&h, f.data(), &io, &kfile, &st, f.size());
  std::mt19937 rng(9);
  std::uniform_int_distribution<int32_t> pick(1, kArcs);
  std::vector<unsigned char> rec(24 + 16 * 200);
  for (auto _ : state) {
    const int32_t r = pick(rng);
    arcrdr_(&h, &r, rec.data(), &st);
    benchmark::DoNotOptimize(st);
  }
  arccls_(&h);
  featendC();
}

void BM_ArcReadByNumber_Baseline(benchmark::State &state) {
  const bool dbl = state.range(0) != 0;
  const std::string path = bench_dir() + "/baseline_random";
  std::vector<long> offsets;
  {
    FILE *f = std::fopen(path.c_str(), "wb");
    long off = 0;
    for (const auto &a : arcs()) {
      offsets.push_back(off);
      const std::size_t n = disk_bytes(a, dbl);
      std::fwrite(a.bytes.data(), 1, n, f);
      off += static_cast<long>(n);
    }
    std::fclose(f);
  }
  FILE *f = std::fopen(path.c_str(), "rb");
  std::mt19937 rng(9);
  std::uniform_int_distribution<int32_t> pick(1, kArcs);
  std::vector<unsigned char> rec(24 + 16 * 200);
  for (auto _ : state) {
    const int32_t r = pick(rng);
    std::fseek(f, offsets[static_cast<std::size_t>(r - 1)], SEEK_SET);
    std::fread(rec.data(), 1, 24, f);
    int32_t nv;
    std::memcpy(&nv, rec.data() + 20, 4);
    std::fread(rec.data() + 24, 1, static_cast<std::size_t>(nv) * (dbl ? 16 : 8), f);
    benchmark::DoNotOptimize(rec.data());
  }
  std::fclose(f);
}

BENCHMARK(BM_ArcAppend)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArcAppend_Baseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArcReadSequential)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArcReadSequential_Baseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArcReadByNumber)->Arg(0)->Arg(1);
BENCHMARK(BM_ArcReadByNumber_Baseline)->Arg(0)->Arg(1);

}  // namespace
