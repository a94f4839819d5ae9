// What every side-by-side benchmark shares: where its files lie (tmpfs and
// the disk file system), a plain buffered-I/O baseline that opens and
// replaces files the way the record stores do, and one runner that times
// our side and the peer's alternately and reports the ratio.
//
// The ratio is peer time / our time (medians of the rounds): above 1 means
// we are faster.  Every comparison says whether it runs warm (the files in
// the page cache, which is what these benchmarks measure) or cold.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qxbench {

// ---- where the files lie ---------------------------------------------------

// Benchmark argument 0: tmpfs (/dev/shm); 1: the disk file system (TMPDIR,
// else /tmp).  Both are warm: every file is read after it was written.
inline constexpr int kTmpfs = 0;
inline constexpr int kDisk = 1;

inline const char *place_name(int place) { return place == kTmpfs ? "tmpfs" : "disk"; }

// Registers a side-by-side benchmark (side_by_side below) on both places.
inline void on_both_places(benchmark::internal::Benchmark *b) {
  b->Arg(kTmpfs)->Arg(kDisk)->ArgName("disk")->UseManualTime()->Unit(benchmark::kMillisecond);
}

// A fresh directory of this process on tmpfs or the disk, removed at exit.
inline const std::string &bench_dir(int place) {
  struct Dir {
    std::string path;
    explicit Dir(const std::filesystem::path &root) {
      std::string t = (root / "qxbench.XXXXXX").string();
      if (::mkdtemp(t.data()) == nullptr) std::abort();
      path = t;
    }
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Dir tmpfs(std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                             : std::filesystem::temp_directory_path());
  static const Dir disk(std::filesystem::temp_directory_path());
  return place == kTmpfs ? tmpfs.path : disk.path;
}

// ---- the plain buffered-I/O baseline ---------------------------------------

inline constexpr std::size_t kStdioBuffer = std::size_t(1) << 20;  // the stores' buffer size

// A stdio file with a 1 MiB buffer.  A file opened for writing is a new file
// beside the target renamed over it at close, as the stores create files.
class PlainFile {
 public:
  static PlainFile create(const std::string &path) { return PlainFile(path, true); }
  static PlainFile open(const std::string &path) { return PlainFile(path, false); }
  PlainFile(PlainFile &&o) noexcept
      : f_(std::exchange(o.f_, nullptr)), target_(std::move(o.target_)), tmp_(std::move(o.tmp_)),
        buf_(std::move(o.buf_)) {}
  ~PlainFile() { close(); }

  std::size_t write(const void *p, std::size_t n) { return std::fwrite(p, 1, n, f_); }
  std::size_t read(void *p, std::size_t n) { return std::fread(p, 1, n, f_); }
  void seek(long at) { std::fseek(f_, at, SEEK_SET); }
  void close() {
    if (f_ == nullptr) return;
    std::fclose(f_);
    f_ = nullptr;
    if (!tmp_.empty()) std::rename(tmp_.c_str(), target_.c_str());
  }

 private:
  PlainFile(const std::string &path, bool writing) : target_(path), buf_(kStdioBuffer) {
    if (writing) {
      tmp_ = path + ".XXXXXX";
      const int fd = ::mkstemp(tmp_.data());
      f_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    } else {
      f_ = std::fopen(path.c_str(), "rb");
    }
    if (f_ == nullptr) std::abort();
    std::setvbuf(f_, buf_.data(), _IOFBF, buf_.size());
  }
  FILE *f_ = nullptr;
  std::string target_, tmp_;
  std::vector<char> buf_;
};

// ---- side by side ----------------------------------------------------------

using Clock = std::chrono::steady_clock;

template <class Work>
double seconds_of(Work &work) {
  const auto t0 = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Runs `ours` and `peer` once per iteration, the first side alternating,
// reports our time as the iteration time (register with UseManualTime())
// and the counters ours_ms, peer_ms and ratio = peer / ours (medians).
// `items` per run gives the rates; `label` says what is compared, warm or
// cold.
template <class Ours, class Peer>
void side_by_side(benchmark::State &state, Ours ours, Peer peer, int64_t items, const std::string &label) {
  std::vector<double> mine, theirs;
  bool ours_first = true;
  for (auto _ : state) {
    double a = 0, b = 0;
    if (ours_first) {
      a = seconds_of(ours);
      b = seconds_of(peer);
    } else {
      b = seconds_of(peer);
      a = seconds_of(ours);
    }
    ours_first = !ours_first;
    mine.push_back(a);
    theirs.push_back(b);
    state.SetIterationTime(a);
  }
  if (mine.empty()) return;
  const double m = median(mine), t = median(theirs);
  state.counters["ours_ms"] = m * 1e3;
  state.counters["peer_ms"] = t * 1e3;
  state.counters["ratio"] = t / m;
  if (items > 0) state.counters["ours_per_s"] = double(items) / m;
  state.SetLabel(label);
  state.SetItemsProcessed(state.iterations() * items);
}

}  // namespace qxbench
