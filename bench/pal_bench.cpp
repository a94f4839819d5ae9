// Polygon (PAL) records written and read, short ones (5-50 triples) and long
// ones (100,000 triples moved in blocks of 10,000), beside a baseline that
// moves the same bytes with plain buffered stdio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "qxfeat/frame.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/palrec.h"

namespace {

std::string bench_dir() {
  static const std::string d = [] {
    auto p = std::filesystem::temp_directory_path() / "qxfeat_pal_bench";
    std::filesystem::create_directories(p);
    return p.string();
  }();
  return d;
}

std::string padded(const std::string &s) { return s + std::string(255 - s.size(), ' '); }

struct Shape {
  int polygons;
  int min_triples, max_triples;
};

// Short: 100,000 polygons of 5-50 triples; long: 100 of 100,000 triples.
Shape shape_of(int64_t arg) { return arg == 0 ? Shape{100000, 5, 50} : Shape{100, 100000, 100000}; }

std::vector<int32_t> triple_counts(const Shape &s) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> pick(s.min_triples, s.max_triples);
  std::vector<int32_t> counts(static_cast<std::size_t>(s.polygons));
  for (auto &c : counts) c = pick(rng);
  return counts;
}

void fill_block(qxf_pal_record &rec, int32_t first, int32_t count) {
  const int32_t n = std::min<int32_t>(QXF_PAL_BLOCK_TRIPLES, count - first + 1);
  for (int32_t k = 0; k < n; ++k) {
    rec.triples[k][0] = first + k;
    rec.triples[k][1] = 1;
    rec.triples[k][2] = 2;
  }
}

void write_polygons(const std::string &path, const std::vector<int32_t> &counts,
                    qxf_pal_record &rec) {
  const std::string f = padded(path);
  int32_t h = 0, st = 0, keep = 1, kfile = 3;
  palcre_(&h, f.data(), &keep, &kfile, &st, f.size());
  if (st != 0) return;
  for (const int32_t n : counts) {
    rec.box[0] = rec.box[1] = 0;
    rec.box[2] = rec.box[3] = 1;
    rec.count = n;
    fill_block(rec, 1, n);
    int32_t recno = 0;
    palwt_(&h, &recno, &rec);
    for (int32_t first = QXF_PAL_BLOCK_TRIPLES + 1; first <= n; first += QXF_PAL_BLOCK_TRIPLES) {
      fill_block(rec, first, n);
      palwtm_(&h, &first, &rec);
    }
  }
  palcls_(&h);
}

void BM_PalWrite(benchmark::State &state) {
  const auto counts = triple_counts(shape_of(state.range(0)));
  static qxf_pal_record rec;
  featinitC();
  for (auto _ : state) write_polygons(bench_dir() + "/write", counts, rec);
  featendC();
}

void BM_PalRead(benchmark::State &state) {
  const auto counts = triple_counts(shape_of(state.range(0)));
  static qxf_pal_record rec;
  featinitC();
  write_polygons(bench_dir() + "/read", counts, rec);
  const std::string f = padded(bench_dir() + "/read");
  for (auto _ : state) {
    int32_t h = 0, st = 0, io = 1, kfile = 3;
    palopn_(&h, f.data(), &io, &kfile, &st, f.size());
    int64_t triples = 0;
    for (;;) {
      int32_t recno = 0;
      palrd_(&h, &recno, &rec, &st);
      if (st != 0) break;
      const int32_t n = rec.count;
      for (int32_t first = QXF_PAL_BLOCK_TRIPLES + 1; first <= n; first += QXF_PAL_BLOCK_TRIPLES)
        palrdm_(&h, &first, &rec, &st);
      triples += n;
    }
    palcls_(&h);
    benchmark::DoNotOptimize(triples);
  }
  featendC();
}

// The same bytes as a single-precision record: 4 floats, the count, 3n words.
void BM_PalWrite_Baseline(benchmark::State &state) {
  const auto counts = triple_counts(shape_of(state.range(0)));
  std::vector<int32_t> words;
  const std::string path = bench_dir() + "/baseline";
  for (auto _ : state) {
    FILE *f = std::fopen(path.c_str(), "wb");
    for (const int32_t n : counts) {
      words.assign(5 + 3 * static_cast<std::size_t>(n), 1);
      words[4] = n;
      std::fwrite(words.data(), 4, words.size(), f);
    }
    std::fclose(f);
  }
}

void BM_PalRead_Baseline(benchmark::State &state) {
  const auto counts = triple_counts(shape_of(state.range(0)));
  const std::string path = bench_dir() + "/baseline_read";
  {
    FILE *f = std::fopen(path.c_str(), "wb");
    std::vector<int32_t> words;
    for (const int32_t n : counts) {
      words.assign(5 + 3 * static_cast<std::size_t>(n), 1);
      words[4] = n;
      std::fwrite(words.data(), 4, words.size(), f);
    }
    std::fclose(f);
  }
  std::vector<int32_t> buf(3 * 100000 + 5);
  for (auto _ : state) {
    FILE *f = std::fopen(path.c_str(), "rb");
    int64_t triples = 0;
    while (std::fread(buf.data(), 4, 5, f) == 5) {
      const int32_t n = buf[4];
      if (std::fread(buf.data() + 5, 4, 3 * static_cast<std::size_t>(n), f) !=
          3 * static_cast<std::size_t>(n))
        break;
      triples += n;
    }
    std::fclose(f);
    benchmark::DoNotOptimize(triples);
  }
}

BENCHMARK(BM_PalWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PalWrite_Baseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PalRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PalRead_Baseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
