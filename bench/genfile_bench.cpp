// Generate files: writing a line file of 1,000,000 vertices (100 lines of
// 10,000, gbfwlin_), reading it back (gbfread_) and the extent scan
// (bfbox_), side by side with plain code doing the same job over the same
// bytes through bench_support's PlainFile (stdio, a 1 MiB buffer, a new file
// beside the name renamed over it at close): the writer formats the same
// records with std::to_chars, the reader splits the lines and decodes
// every id, x, y and z with std::from_chars and keeps the box (the scan's
// first pass reads only the first feature, so the peer reads the file
// once for it too).  Before timing, the plain writer's file must equal ours
// byte for byte and the plain reader must find the values ours returns.
// Warm, tmpfs.  The ratio is peer time / ours (aim: above 0.67).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxfeat/exchange.h"
#include "qxfeat/frame.h"

namespace {

constexpr int32_t kLines = 100;
constexpr int32_t kVertices = 10'000;  // per line: one piece each
constexpr int32_t kCode = 3;

const std::string &ours_file() {
  static const std::string f = qxbench::bench_dir(qxbench::kTmpfs) + "/lines.gen";
  return f;
}
const std::string &plain_file() {
  static const std::string f = qxbench::bench_dir(qxbench::kTmpfs) + "/plain.gen";
  return f;
}

double x_of(int32_t l, int32_t i) { return l * 1000.0 + i * 0.25; }
double y_of(int32_t l, int32_t i) { return i * 0.5 - l; }
float z_of(int32_t i) { return static_cast<float>(i % 100) + 0.5f; }  // never the missing z, 0

// What a read found: the vertices and the sum of every value, and its box.
struct Found {
  int64_t vertices = 0;
  double sum = 0;
  double box[4] = {1e300, 1e300, -1e300, -1e300};
  bool operator==(const Found &o) const {
    return vertices == o.vertices && sum == o.sum && std::equal(box, box + 4, o.box);
  }
  void take(double x, double y, float z) {
    ++vertices;
    sum += x + y + z;
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
  }
};

// ---- ours ----------------------------------------------------------------------

void write_ours() {
  std::vector<double> xy(2 * kVertices);
  std::vector<float> z(kVertices);
  const int32_t ch = gbfcreC(ours_file().c_str());
  gbfwtypC(ch, 1);
  for (int32_t l = 0; l < kLines; ++l) {
    for (int32_t i = 0; i < kVertices; ++i) {
      xy[2 * i] = x_of(l, i);
      xy[2 * i + 1] = y_of(l, i);
      z[i] = z_of(i);
    }
    gbfwlin_(&ch, &kCode, xy.data(), z.data(), &kVertices);
  }
  gbfclosC(ch);
}

Found read_ours() {
  std::vector<double> xy(2 * 20'000 + 2);
  std::vector<float> z(20'000 + 1);
  const int32_t ch = gbfopenC(ours_file().c_str(), 1, " ", 0);
  Found f;
  for (;;) {
    int32_t code = 0, n = 0;
    if (gbfreadC(ch, &code, xy.data(), z.data(), &n) != 0) break;
    for (int32_t i = 0; i < n; ++i) f.take(xy[2 * i], xy[2 * i + 1], z[i]);
  }
  gbfclosC(ch);
  return f;
}

int32_t scan_ours(double *box) {
  float zr[2];
  int32_t count = 0, st = 0, type = 1;
  bfbox_(ours_file().data(), &type, box, zr, &count, &st, ours_file().size());
  return count;
}

// ---- the plain peer --------------------------------------------------------------

// The plain writer: the same records, formatted with std::to_chars into a
// line and written through PlainFile.
void write_plain() {
  auto out = qxbench::PlainFile::create(plain_file());
  std::array<char, 512> b;
  std::string line;
  auto put = [&](double v, int width, int digits) {
    const auto r = std::to_chars(b.data(), b.data() + b.size(), v, std::chars_format::fixed, digits);
    const auto n = static_cast<std::size_t>(r.ptr - b.data());
    if (n < static_cast<std::size_t>(width)) line.append(static_cast<std::size_t>(width) - n, ' ');
    line.append(b.data(), n);
  };
  for (int32_t l = 0; l < kLines; ++l) {
    out.write("      3\n", 8);
    for (int32_t i = 0; i < kVertices; ++i) {
      line.clear();
      put(x_of(l, i), 25, 17);
      put(y_of(l, i), 25, 17);
      put(z_of(i), 15, 7);
      line += '\n';
      out.write(line.data(), line.size());
    }
    out.write("END\n", 4);
  }
  out.write("END\n", 4);
  out.close();
}

// The plain reader: blocks of 1 MiB through PlainFile, split into lines;
// each line an id, "END" or a vertex of x, y and an optional z.
Found read_plain() {
  auto in = qxbench::PlainFile::open(ours_file());
  std::vector<char> block(std::size_t(1) << 20);
  std::string carry;
  Found f;
  bool want_id = true;
  auto line = [&](const char *p, const char *end) {
    if (end - p >= 3 && std::memcmp(p, "END", 3) == 0) {
      want_id = true;
      return;
    }
    double v[3] = {0, 0, 0};
    int k = 0;
    for (; k < (want_id ? 1 : 3) && p < end; ++k) {
      while (p < end && *p == ' ') ++p;
      const auto r = std::from_chars(p, end, v[k]);
      if (r.ec != std::errc()) break;
      p = r.ptr;
    }
    if (want_id) {
      want_id = false;
      return;
    }
    f.take(v[0], v[1], static_cast<float>(v[2]));
  };
  for (;;) {
    const std::size_t got = in.read(block.data(), block.size());
    if (got == 0) break;
    const char *p = block.data(), *end = p + got;
    if (!carry.empty()) {
      const char *nl = static_cast<const char *>(std::memchr(p, '\n', got));
      if (nl == nullptr) {
        carry.append(p, end);
        continue;
      }
      carry.append(p, nl);
      line(carry.data(), carry.data() + carry.size());
      carry.clear();
      p = nl + 1;
    }
    for (;;) {
      const char *nl = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (nl == nullptr) break;
      line(p, nl);
      p = nl + 1;
    }
    carry.assign(p, end);
  }
  if (!carry.empty()) line(carry.data(), carry.data() + carry.size());
  return f;
}

std::string contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Started {
  Started() {
    featinitC();
    write_ours();
    write_plain();
    if (contents(ours_file()) != contents(plain_file())) {
      std::fprintf(stderr, "the plain writer's file differs from ours\n");
      std::abort();
    }
    const Found a = read_ours(), b = read_plain();
    double box[4];
    if (!(a == b) || a.vertices != int64_t{kLines} * kVertices || scan_ours(box) != kLines ||
        !std::equal(box, box + 4, a.box)) {
      std::fprintf(stderr, "the plain reader found other values than ours\n");
      std::abort();
    }
  }
};

void started_once() { static Started s; }

// range(0): 0 write, 1 read, 2 extent scan.
void GenerateFile(benchmark::State &state) {
  started_once();
  const int what = static_cast<int>(state.range(0));
  const char *names[] = {"gbfwlin_ write", "gbfread_ read", "bfbox_ scan (a first feature, then the file)"};
  auto ours = [&] {
    double box[4];
    if (what == 0) write_ours();
    if (what == 1) benchmark::DoNotOptimize(read_ours());
    if (what == 2) benchmark::DoNotOptimize(scan_ours(box));
  };
  auto peer = [&] {
    if (what == 0) return write_plain();
    benchmark::DoNotOptimize(read_plain());
  };
  qxbench::side_by_side(state, ours, peer, int64_t{kLines} * kVertices,
                        std::string(names[what]) + " of 1,000,000 vertices vs a plain " +
                            (what == 0 ? "std::to_chars writer" : "std::from_chars line parser") +
                            " through a 1 MiB stdio buffer, warm (tmpfs)");
}

BENCHMARK(GenerateFile)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
