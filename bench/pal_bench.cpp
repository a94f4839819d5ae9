// Polygon (PAL) records written and read, short ones (5-50 triples) and long
// ones (100,000 triples moved in blocks of 10,000), in single and double
// precision on tmpfs and on the disk file system, beside plain buffered
// stdio moving the same bytes the same way (a new file renamed over the old
// one, a 1 MiB buffer).  Warm: the files are read from the page cache.
// ratio = stdio time / our time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxfeat/frame.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/palrec.h"

namespace {

// Blank-fills a path to the 255 characters whose length goes along with each pal call. A path
// longer than 255 would wrap the unsigned subtraction and make the string constructor throw.
std::string padded(const std::string &s) { return s + std::string(255 - s.size(), ' '); }

struct Shape {
  int polygons;
  int min_triples, max_triples;
};

// Short: 100,000 polygons of 5-50 triples; long: 100 of 100,000 triples.
Shape shape_of(int64_t arg) { return arg == 0 ? Shape{100000, 5, 50} : Shape{100, 100000, 100000}; }

// The fixed seed gives the write and read cases the same counts for a shape. With equal bounds, as
// in the long shape, every count is 100,000.
std::vector<int32_t> triple_counts(const Shape &s) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> pick(s.min_triples, s.max_triples);
  std::vector<int32_t> counts(static_cast<std::size_t>(s.polygons));
  for (auto &c : counts) c = pick(rng);
  return counts;
}

// `first` is the 1-based number of the block's first triple and `count` the size of the whole
// polygon, so the last block may be partial: with blocks of 10,000, a count of 25,000 and first
// 20,001 fill 5,000 triples.
void fill_block(qxf_pal_record &rec, int32_t first, int32_t count) {
  const int32_t n = std::min<int32_t>(QXF_PAL_BLOCK_TRIPLES, count - first + 1);
  for (int32_t k = 0; k < n; ++k) {
    rec.triples[k][0] = first + k;
    rec.triples[k][1] = 1;
    rec.triples[k][2] = 2;
  }
}

void write_polygons(const std::string &path, const std::vector<int32_t> &counts,
                    qxf_pal_record &rec, bool dbl) {
  const std::string f = padded(path);
  int32_t h = 0, st = 0, keep = 1, kfile = dbl ? 4 : 3;
  palcre_(&h, f.data(), &keep, &kfile, &st, f.size());
  if (st != 0) std::abort();
  for (const int32_t n : counts) {
    rec.box[0] = rec.box[1] = 0;
    rec.box[2] = rec.box[3] = 1;
    // The count is that of the whole polygon, even when the record carries just its first block of
    // triples.
    rec.count = n;
    fill_block(rec, 1, n);
    int32_t recno = 0;
    palwt_(&h, &recno, &rec);
    // Sends what the first block left over, refilling the same record each time. 50 triples never
    // enter the loop; 100,000 pass through it nine times, with first running from 10,001 to
    // 90,001.
    for (int32_t first = QXF_PAL_BLOCK_TRIPLES + 1; first <= n; first += QXF_PAL_BLOCK_TRIPLES) {
      fill_block(rec, first, n);
      palwtm_(&h, &first, &rec);
    }
  }
  palcls_(&h);
}

// The same bytes as a plain record: the box in the file's precision, the
// count, 3n words.
void write_plain(const std::string &path, const std::vector<int32_t> &counts, bool dbl) {
  std::vector<int32_t> words;
  // Header size in 4-byte words: four box coordinates take 4 words in single or 8 in double
  // precision, and the count takes the last one.
  const std::size_t head = dbl ? 9 : 5;
  auto f = qxbench::PlainFile::create(path);
  for (const int32_t n : counts) {
    // The box and triples are filler ones, since only the number of bytes matters here.
    words.assign(head + 3 * static_cast<std::size_t>(n), 1);
    words[head - 1] = n;
    f.write(words.data(), 4 * words.size());
  }
}

int64_t read_polygons(const std::string &path, qxf_pal_record &rec) {
  const std::string f = padded(path);
  int32_t h = 0, st = 0, io = 1, kfile = 3;
  palopn_(&h, f.data(), &io, &kfile, &st, f.size());
  if (st != 0) std::abort();
  int64_t triples = 0;
  // A nonzero status from palrd_ is the only way out of this loop.
  for (;;) {
    int32_t recno = 0;
    palrd_(&h, &recno, &rec, &st);
    if (st != 0) break;
    // Later blocks land in the same record, so the count is copied out before they are read.
    const int32_t n = rec.count;
    for (int32_t first = QXF_PAL_BLOCK_TRIPLES + 1; first <= n; first += QXF_PAL_BLOCK_TRIPLES)
      palrdm_(&h, &first, &rec, &st);
    triples += n;
  }
  palcls_(&h);
  return triples;
}

int64_t read_plain(const std::string &path, bool dbl) {
  // Sized for the longest polygon of shape_of plus the larger header; a longer shape needs a
  // larger buffer.
  static std::vector<int32_t> buf(3 * 100000 + 9);
  const std::size_t head = dbl ? 9 : 5;
  auto f = qxbench::PlainFile::open(path);
  int64_t triples = 0;
  while (f.read(buf.data(), 4 * head) == 4 * head) {
    const int32_t n = buf[head - 1];
    // Three 4-byte words per triple: 50 triples make 600 bytes.
    const std::size_t body = 12 * static_cast<std::size_t>(n);
    if (f.read(buf.data() + head, body) != body) break;
    triples += n;
  }
  return triples;
}

struct Case {
  int64_t shape;
  int place;
  bool dbl;
  // The shape is not part of the name, so short and long runs overwrite each other's files.
  std::string path(const char *what) const {
    return qxbench::bench_dir(place) + "/pal_" + what + (dbl ? "_d" : "_s");
  }
  std::string label(const char *what) const {
    return std::string(what) + (shape == 0 ? " short, " : " long, ") + qxbench::place_name(place) +
           (dbl ? ", double" : ", single") + ", warm";
  }
};

// The argument order must match the one in which cases() registers them.
Case case_of(const benchmark::State &state) {
  return {state.range(0), int(state.range(1)), state.range(2) != 0};
}

void BM_PalWrite(benchmark::State &state) {
  const Case c = case_of(state);
  const auto counts = triple_counts(shape_of(c.shape));
  // Static, because a record with room for a whole block is large for the stack.
  static qxf_pal_record rec;
  featinitC();
  qxbench::side_by_side(
      state, [&] { write_polygons(c.path("ours"), counts, rec, c.dbl); },
      [&] { write_plain(c.path("plain"), counts, c.dbl); }, int64_t(counts.size()), c.label("PAL write"));
  featendC();
}

void BM_PalRead(benchmark::State &state) {
  const Case c = case_of(state);
  const auto counts = triple_counts(shape_of(c.shape));
  static qxf_pal_record rec;
  featinitC();
  // Both files are rewritten from the same counts before timing, so the reads find this case's
  // shape and not one left by an earlier case.
  write_polygons(c.path("ours"), counts, rec, c.dbl);
  write_plain(c.path("plain"), counts, c.dbl);
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(read_polygons(c.path("ours"), rec)); },
      [&] { benchmark::DoNotOptimize(read_plain(c.path("plain"), c.dbl)); }, int64_t(counts.size()),
      c.label("PAL read"));
  featendC();
}

void cases(benchmark::internal::Benchmark *b) {
  for (int shape : {0, 1})
    for (int place : {qxbench::kTmpfs, qxbench::kDisk})
      for (int dbl : {0, 1}) b->Args({shape, place, dbl});
  b->ArgNames({"long", "disk", "double"})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}

BENCHMARK(BM_PalWrite)->Apply(cases);
BENCHMARK(BM_PalRead)->Apply(cases);

}  // namespace
