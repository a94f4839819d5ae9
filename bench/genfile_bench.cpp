// Generate files: writing a line file of 1,000,000 vertices (50 lines of
// 20,000, gbfwlin_), reading it back (gbfread_) and the extent scan
// (bfbox_), side by side with plain code over the same file: the reads
// beside a std::from_chars line parser (every record, every number), the
// write beside a std::to_chars writer of the same layout through an
// ofstream.  Warm, tmpfs.  The ratio is peer time / ours (aim: above 0.5).
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "qxfeat/exchange.h"
#include "qxfeat/frame.h"

namespace {

constexpr int32_t kLines = 50;
constexpr int32_t kVertices = 20'000;  // per line

const std::string &file() {
  static const std::string f = qxbench::bench_dir(qxbench::kTmpfs) + "/lines.gen";
  return f;
}

void write_file() {
  std::vector<double> xy(2 * kVertices);
  std::vector<float> z(kVertices);
  const int32_t ch = gbfcreC(file().c_str());
  gbfwtypC(ch, 1);
  for (int32_t l = 0; l < kLines; ++l) {
    for (int32_t i = 0; i < kVertices; ++i) {
      xy[2 * i] = l * 1000.0 + i * 0.25;
      xy[2 * i + 1] = i * 0.5 - l;
      z[i] = static_cast<float>(i % 100);
    }
    const int32_t code = 3;
    gbfwlin_(&ch, &code, xy.data(), z.data(), &kVertices);
  }
  gbfclosC(ch);
}

int64_t read_file() {
  std::vector<double> xy(2 * kVertices + 2);
  std::vector<float> z(kVertices + 1);
  const int32_t ch = gbfopenC(file().c_str(), 1, " ", 0);
  int64_t total = 0;
  for (;;) {
    int32_t code = 0, n = 0;
    if (gbfreadC(ch, &code, xy.data(), z.data(), &n) != 0) break;
    total += n;
  }
  gbfclosC(ch);
  return total;
}

int32_t scan() {
  double box[4];
  float zr[2];
  int32_t count = 0, st = 0, type = 1;
  bfbox_(file().data(), &type, box, zr, &count, &st, file().size());
  return count;
}

// The plain parser: every line, every number through std::from_chars.
double parse_plain() {
  std::ifstream in(file());
  std::string line;
  double sum = 0;
  while (std::getline(in, line)) {
    const char *p = line.data(), *end = p + line.size();
    while (p < end) {
      while (p < end && *p == ' ') ++p;
      double v = 0;
      auto r = std::from_chars(p, end, v);
      if (r.ec != std::errc()) break;
      sum += v;
      p = r.ptr;
    }
  }
  return sum;
}

// The plain writer: the same records through std::to_chars and an ofstream.
void write_plain() {
  std::ofstream out(qxbench::bench_dir(qxbench::kTmpfs) + "/plain.gen");
  std::array<char, 512> b;
  auto put = [&](std::string &line, double v, int width, int digits) {
    auto r = std::to_chars(b.data(), b.data() + b.size(), v, std::chars_format::fixed, digits);
    const auto n = static_cast<std::size_t>(r.ptr - b.data());
    if (n < static_cast<std::size_t>(width)) line.append(static_cast<std::size_t>(width) - n, ' ');
    line.append(b.data(), n);
  };
  std::string line;
  for (int32_t l = 0; l < kLines; ++l) {
    out << "      3\n";
    for (int32_t i = 0; i < kVertices; ++i) {
      line.clear();
      put(line, l * 1000.0 + i * 0.25, 25, 17);
      put(line, i * 0.5 - l, 25, 17);
      put(line, static_cast<float>(i % 100), 15, 7);
      line += '\n';
      out << line;
    }
    out << "END\n";
  }
  out << "END\n";
}

struct Started {
  Started() {
    featinitC();
    write_file();
  }
};

void Started_once() { static Started s; }

// range(0): 0 write, 1 read, 2 extent scan (two reads).
void GenerateFile(benchmark::State &state) {
  Started_once();
  const int what = static_cast<int>(state.range(0));
  const char *names[] = {"gbfwlin_ write", "gbfread_ read", "bfbox_ scan (two passes)"};
  auto ours = [&] {
    if (what == 0) write_file();
    if (what == 1) benchmark::DoNotOptimize(read_file());
    if (what == 2) benchmark::DoNotOptimize(scan());
  };
  auto peer = [&] {
    if (what == 0) return write_plain();
    benchmark::DoNotOptimize(parse_plain());
    if (what == 2) benchmark::DoNotOptimize(parse_plain());
  };
  qxbench::side_by_side(state, ours, peer, int64_t{kLines} * kVertices,
                        std::string(names[what]) + " of 1,000,000 vertices vs a plain std::" +
                            (what == 0 ? "to_chars writer" : "from_chars line parser") +
                            ", warm (tmpfs)");
}

BENCHMARK(GenerateFile)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
