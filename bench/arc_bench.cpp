// Arcs and label points appended, read in sequence and read by number, in
// single and double precision, on tmpfs and on the disk file system, beside
// plain buffered stdio moving the same bytes the same way (a new file
// renamed over the old one, a 1 MiB buffer), and beside a dd-like read of
// the cached ARC file in 1 MiB blocks.  Warm: every file is read after it
// was written, from the page cache.  ratio = stdio time / our time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxbase/testing.hpp"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"

namespace {

constexpr int kArcs = 100'000;        // about 45 MB single, 88 MB double
constexpr int kLabels = 1'000'000;    // 32 MB single, 56 MB double
constexpr int kRandomReads = 100'000; // reads by number per run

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

// The arcs are written straight from here: a write leaves a record as it
// found it.
std::vector<Arc> &arcs() {
  static std::vector<Arc> a = make_arcs(kArcs);
  return a;
}

std::string padded(const std::string &s) { return s + std::string(255 - s.size(), ' '); }

// The on-disk size of an arc: words in single or double precision.
std::size_t disk_bytes(const Arc &a, bool dbl) {
  const std::size_t pairs = (a.bytes.size() - 24) / 16;
  return 24 + pairs * (dbl ? 16 : 8);
}

struct Case {
  int place;
  bool dbl;
  std::string path(const char *what) const {
    return qxbench::bench_dir(place) + "/" + what + (dbl ? "_d" : "_s");
  }
  std::string label(const char *what) const {
    return std::string(what) + ", " + qxbench::place_name(place) + ", " + (dbl ? "double" : "single") +
           ", warm";
  }
};

Case case_of(const benchmark::State &state) { return {int(state.range(0)), state.range(1) != 0}; }

// ---- ARC -------------------------------------------------------------------

void write_arcs(const std::string &path, bool dbl) {
  const std::string f = padded(path);
  int32_t h = 0, st = 0, keep = 1, kfile = dbl ? 4 : 3;
  arccre_(&h, f.data(), &keep, &kfile, &st, f.size());
  if (st != 0) std::abort();
  for (auto &a : arcs()) {
    int32_t recno = 0;
    arcwt_(&h, &recno, a.bytes.data());
  }
  arccls_(&h);
}

void write_plain_arcs(const std::string &path, bool dbl) {
  auto f = qxbench::PlainFile::create(path);
  for (const auto &a : arcs()) f.write(a.bytes.data(), disk_bytes(a, dbl));
}

int64_t read_arcs(const std::string &path) {
  const std::string f = padded(path);
  std::vector<unsigned char> rec(24 + 16 * 200);
  int32_t h = 0, st = 0, io = 1, kfile = 3;
  arcopn_(&h, f.data(), &io, &kfile, &st, f.size());
  if (st != 0) std::abort();
  int32_t recno = 0;
  int64_t n = 0;
  for (;;) {
    arcrd_(&h, &recno, rec.data(), &st);
    if (st != 0) break;
    ++n;
  }
  arccls_(&h);
  return n;
}

int64_t read_plain_arcs(const std::string &path, bool dbl) {
  auto f = qxbench::PlainFile::open(path);
  std::vector<unsigned char> rec(24 + 16 * 200);
  int64_t n = 0;
  for (;;) {
    if (f.read(rec.data(), 24) != 24) break;
    int32_t nv;
    std::memcpy(&nv, rec.data() + 20, 4);
    const std::size_t body = static_cast<std::size_t>(nv) * (dbl ? 16 : 8);
    if (f.read(rec.data() + 24, body) != body) break;
    ++n;
  }
  return n;
}

void BM_ArcAppend(benchmark::State &state) {
  const Case c = case_of(state);
  featinitC();
  arcs();
  qxbench::side_by_side(
      state, [&] { write_arcs(c.path("ours"), c.dbl); }, [&] { write_plain_arcs(c.path("plain"), c.dbl); },
      kArcs, c.label("ARC append"));
  featendC();
}

void BM_ArcReadSequential(benchmark::State &state) {
  const Case c = case_of(state);
  featinitC();
  write_arcs(c.path("ours"), c.dbl);
  write_plain_arcs(c.path("plain"), c.dbl);
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(read_arcs(c.path("ours"))); },
      [&] { benchmark::DoNotOptimize(read_plain_arcs(c.path("plain"), c.dbl)); }, kArcs,
      c.label("ARC sequential read"));
  featendC();
}

// Our sequential read of the ARC file against dd bs=1M of the same cached
// file: the ratio is the share of the page-cache bandwidth we reach.
void BM_ArcReadSequentialVsDd(benchmark::State &state) {
  const Case c = case_of(state);
  featinitC();
  const std::string path = c.path("ours");
  write_arcs(path, c.dbl);
  std::vector<char> block(std::size_t(1) << 20);
  auto dd = [&] {
    const int fd = ::open(path.c_str(), O_RDONLY);
    int64_t total = 0;
    for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;) total += got;
    ::close(fd);
    benchmark::DoNotOptimize(total);
  };
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(read_arcs(path)); }, dd, kArcs,
      c.label("ARC sequential read against dd bs=1M"));
  featendC();
}

void BM_ArcReadByNumber(benchmark::State &state) {
  const Case c = case_of(state);
  featinitC();
  const std::string ours = c.path("ours"), plain = c.path("plain");
  write_arcs(ours, c.dbl);
  std::vector<off_t> offsets;
  std::vector<std::size_t> sizes;
  {
    auto f = qxbench::PlainFile::create(plain);
    off_t off = 0;
    for (const auto &a : arcs()) {
      offsets.push_back(off);
      const std::size_t n = disk_bytes(a, c.dbl);
      sizes.push_back(n);
      f.write(a.bytes.data(), n);
      off += static_cast<off_t>(n);
    }
  }
  std::vector<int32_t> picks(kRandomReads);
  std::mt19937 rng(9);
  std::uniform_int_distribution<int32_t> pick(1, kArcs);
  for (auto &p : picks) p = pick(rng);
  std::vector<unsigned char> rec(24 + 16 * 200);
  const std::string f = padded(ours);
  int32_t h = 0, st = 0, io = 1, kfile = 3;
  arcopn_(&h, f.data(), &io, &kfile, &st, f.size());
  // The plain side reads a record with one pread, knowing its offset and
  // size as the store knows its frame: stdio's seek would refill a 1 MiB
  // buffer for every record.
  const int fd = ::open(plain.c_str(), O_RDONLY);
  qxbench::side_by_side(
      state,
      [&] {
        for (const int32_t r : picks) arcrdr_(&h, &r, rec.data(), &st);
        benchmark::DoNotOptimize(rec.data());
      },
      [&] {
        for (const int32_t r : picks) {
          const auto k = static_cast<std::size_t>(r - 1);
          if (::pread(fd, rec.data(), sizes[k], offsets[k]) != static_cast<ssize_t>(sizes[k])) std::abort();
        }
        benchmark::DoNotOptimize(rec.data());
      },
      kRandomReads, c.label("ARC read by number (plain side: pread)"));
  ::close(fd);
  arccls_(&h);
  featendC();
}

// ---- LAB -------------------------------------------------------------------

// A label in memory: user id, second value, x, y and the box as doubles;
// on disk 8 words single, 14 double.
struct Label {
  int32_t id, second;
  double v[6];
};

std::vector<Label> &labels() {
  static std::vector<Label> l = [] {
    std::vector<Label> out(kLabels);
    for (int i = 0; i < kLabels; ++i) {
      const double x = i * 0.5, y = i * 0.25;
      out[std::size_t(i)] = {i + 1, 0, {x, y, x - 1, y - 1, x + 1, y + 1}};
    }
    return out;
  }();
  return l;
}

std::size_t label_disk_bytes(bool dbl) { return dbl ? 56 : 32; }

void write_labels(const std::string &path, bool dbl) {
  const std::string f = padded(path);
  int32_t h = 0, st = 0, keep = 1, kfile = dbl ? 4 : 3;
  labcre_(&h, f.data(), &keep, &kfile, &st, f.size());
  if (st != 0) std::abort();
  for (const auto &l : labels()) {
    int32_t recno = 0;
    labwt_(&h, &recno, &l);
  }
  labcls_(&h);
}

void write_plain_labels(const std::string &path, bool dbl) {
  auto f = qxbench::PlainFile::create(path);
  for (const auto &l : labels()) f.write(&l, label_disk_bytes(dbl));
}

void BM_LabAppend(benchmark::State &state) {
  const Case c = case_of(state);
  featinitC();
  labels();
  qxbench::side_by_side(
      state, [&] { write_labels(c.path("lab"), c.dbl); }, [&] { write_plain_labels(c.path("plainlab"), c.dbl); },
      kLabels, c.label("LAB append"));
  featendC();
}

void BM_LabReadSequential(benchmark::State &state) {
  const Case c = case_of(state);
  featinitC();
  write_labels(c.path("lab"), c.dbl);
  write_plain_labels(c.path("plainlab"), c.dbl);
  Label rec{};
  qxbench::side_by_side(
      state,
      [&] {
        const std::string f = padded(c.path("lab"));
        int32_t h = 0, st = 0, io = 1, kfile = 3, recno = 0;
        int64_t n = 0;
        labopn_(&h, f.data(), &io, &kfile, &st, f.size());
        while (labrd_(&h, &recno, &rec, &st), st == 0) ++n;
        labcls_(&h);
        benchmark::DoNotOptimize(n);
      },
      [&] {
        auto pf = qxbench::PlainFile::open(c.path("plainlab"));
        int64_t n = 0;
        while (pf.read(&rec, label_disk_bytes(c.dbl)) == label_disk_bytes(c.dbl)) ++n;
        benchmark::DoNotOptimize(n);
      },
      kLabels, c.label("LAB sequential read"));
  featendC();
}

void cases(benchmark::internal::Benchmark *b) {
  for (int place : {qxbench::kTmpfs, qxbench::kDisk})
    for (int dbl : {0, 1}) b->Args({place, dbl});
  b->ArgNames({"disk", "double"})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}

BENCHMARK(BM_ArcAppend)->Apply(cases);
BENCHMARK(BM_ArcReadSequential)->Apply(cases);
BENCHMARK(BM_ArcReadSequentialVsDd)->Apply(cases);
BENCHMARK(BM_ArcReadByNumber)->Apply(cases);
BENCHMARK(BM_LabAppend)->Apply(cases);
BENCHMARK(BM_LabReadSequential)->Apply(cases);

}  // namespace
