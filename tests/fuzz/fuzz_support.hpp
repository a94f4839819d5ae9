// Shared frame of the fuzz targets: a work folder made once per process,
// the library started once with its messages kept off standard error, input
// bytes written to files, and the check every target makes after every
// input: no file of the base library, table channel or translator slot
// taken that was not taken before the input (start-up and the target's own
// fixture take some for good).  A check that fails aborts, so that
// libFuzzer keeps the input that leaked.
//
// Inputs of several files are split by length prefixes (split()), so that
// one byte string drives a directory file, an items file and a data file,
// or a dBASE file and its code-page companion.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <map>

#include "index/mtchannels.hpp"
#include "tabledb/trnstate.hpp"
#include "qxbase/testing.hpp"
#include "qxfeat/frame.h"
#include "tabledb/channels.hpp"

namespace qxfuzz {

namespace fs = std::filesystem;

// The process's work folder, made at the first call.
inline const std::string &workdir() {
  static const std::string dir = [] {
    std::string t = (fs::temp_directory_path() / "qxfuzz.XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr) std::abort();
    return t;
  }();
  return dir;
}

inline void take_baseline();

// Starts the library once; messages go to the log only.
inline void start() {
  static const bool started = [] {
    qxb::testing::echo_messages(false);
    if (featinitC() != 1) std::abort();
    take_baseline();
    return true;
  }();
  (void)started;
}

inline void write_file(const std::string &path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits an input into n parts: n - 1 parts each led by a 16-bit length
// (little end first; a length past the end takes what is left), then the
// rest.  join() is its inverse, for the seed writer.
inline std::vector<std::string_view> split(std::string_view in, int n) {
  std::vector<std::string_view> parts;
  for (int i = 0; i + 1 < n; ++i) {
    std::size_t len = 0;
    if (in.size() >= 2) {
      len = static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8);
      in.remove_prefix(2);
    } else {
      in = {};
    }
    len = std::min(len, in.size());
    parts.push_back(in.substr(0, len));
    in.remove_prefix(len);
  }
  parts.push_back(in);
  return parts;
}

inline std::string join(const std::vector<std::string> &parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i + 1 < parts.size()) {
      const std::size_t len = std::min<std::size_t>(parts[i].size(), 0xFFFF);
      out += static_cast<char>(len & 0xFF);
      out += static_cast<char>(len >> 8);
      out += parts[i].substr(0, len);
    } else {
      out += parts[i];
    }
  }
  return out;
}

[[noreturn]] inline void leaked(const char *what) {
  std::fprintf(stderr, "fuzz: %s left taken after the input\n", what);
  std::abort();
}

// What is taken when no input runs: the files, table channels, MTREE
// channels, memory objects and translator slots of start-up (reserved
// constants of the standard pseudo-items) and of a target's own fixture (a
// table held open).
struct Taken {
  int files = 0;
  std::vector<bool> channels, mtrees;
  int lists_of_memory = 0, memory_channels = 0, bit_arrays = 0, hash_tables = 0;
  std::vector<std::int32_t> numbers, items, strings, lists;

  static Taken now() {
    Taken t;
    t.files = qxb::testing::open_file_count();
    for (const auto &c : qxf::tav::engine().channels) t.channels.push_back(!c.is_free());
    for (int i = 1; i <= qxf::mt::kChannels; ++i) t.mtrees.push_back(qxf::mt::is_open(i));
    t.lists_of_memory = qxb::testing::memory_lists_open();
    t.memory_channels = qxb::testing::memory_channels_open();
    t.bit_arrays = qxb::testing::bit_arrays_open();
    t.hash_tables = qxb::testing::hash_tables_open();
    const qxf::trn::State &s = qxf::trn::state();
    for (const auto &n : s.numbers) t.numbers.push_back(n.use);
    for (const auto &r : s.used) {
      t.items.push_back(r.item_use);
      t.strings.push_back(r.string_use);
      t.lists.push_back(r.list_used);
    }
    return t;
  }
};

inline Taken &baseline() {
  static Taken t;
  return t;
}

// Records what is taken now as the state every input must leave behind;
// start() does it, a target with a fixture does it again after making it.
inline void take_baseline() {
  baseline() = Taken::now();
}

// The check after every input.
inline void check_nothing_left_taken() {
  const Taken &b = baseline();
  const Taken t = Taken::now();
  if (t.files > b.files) leaked("a file of the base library");
  if (t.channels != b.channels) leaked("a table channel");
  if (t.mtrees != b.mtrees) leaked("an MTREE channel");
  if (t.lists_of_memory > b.lists_of_memory) leaked("a memory list");
  if (t.memory_channels > b.memory_channels) leaked("a memory channel");
  if (t.bit_arrays > b.bit_arrays) leaked("a bit array");
  if (t.hash_tables > b.hash_tables) leaked("a hash table");
  if (t.numbers != b.numbers) leaked("a numeric-constant slot");
  if (t.items != b.items) leaked("an item entry of the translator");
  if (t.strings != b.strings) leaked("a string-constant slot");
  if (t.lists != b.lists) leaked("a list of the translator");
}

// ---- variable-record files -------------------------------------------------
// The open of a variable-record file refuses a header or frame whose check
// word does not match, so nearly every mutation of one would stop there.
// repair_vfile() makes a mutated file consistent again: it walks the frames
// from the header to the committed end (cut to the bytes there are), gives
// each its check word, ends the log before the first frame the open would
// refuse for what it says (a number below 1, a length below -1 or not the
// fixed length, a frame past the end, a deletion mark of nothing), and puts
// the end, the highest record number present and the header's check word
// into the header.  What the frames carry stays as mutated.  Offsets and
// words as doc/vfile_format.md gives them.
namespace vfile {
constexpr std::size_t kHeader = 192, kFrame = 12;
constexpr std::size_t kAtFixed = 24, kAtEnd = 32, kAtHighest = 40, kAtCheck = 44;
inline std::uint32_t get32(const std::string &b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
inline void put32(std::string &b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
}  // namespace vfile

inline void repair_vfile(std::string &b) {
  using namespace vfile;
  if (b.size() < kHeader) return;
  const auto fixed = static_cast<std::int32_t>(get32(b, kAtFixed));
  std::uint64_t end = get32(b, kAtEnd) | static_cast<std::uint64_t>(get32(b, kAtEnd + 4)) << 32;
  end = std::min<std::uint64_t>(std::max<std::uint64_t>(end, kHeader), b.size());
  std::map<std::int32_t, bool> present;
  std::size_t pos = kHeader;
  while (pos + kFrame <= end) {
    const auto n = static_cast<std::int32_t>(get32(b, pos));
    const auto len = static_cast<std::int32_t>(get32(b, pos + 4));
    if (n < 1 || len < -1 || (fixed > 0 && len != -1 && len != fixed)) break;
    const std::uint64_t next = pos + kFrame + (len < 0 ? 0 : std::uint64_t(len) * 4);
    if (next > end) break;
    if (len < 0 && !present[n]) break;
    present[n] = len >= 0;
    put32(b, pos + 8, static_cast<std::uint32_t>(n) * 0x9E3779B1u ^ static_cast<std::uint32_t>(len) ^ 0x5A17C0DEu);
    pos = static_cast<std::size_t>(next);
  }
  std::int32_t highest = 0;
  for (const auto &[n, here] : present)
    if (here) highest = n;
  put32(b, kAtEnd, static_cast<std::uint32_t>(pos));
  put32(b, kAtEnd + 4, 0);
  put32(b, kAtHighest, static_cast<std::uint32_t>(highest));
  std::uint32_t x = 2166136261u;
  for (std::size_t i = 0; i < kHeader; ++i) {
    const unsigned char c = (i >= kAtCheck && i < kAtCheck + 4) ? 0 : static_cast<unsigned char>(b[i]);
    x = (x ^ c) * 16777619u;
  }
  put32(b, kAtCheck, x);
}

// ---- MTREE files -------------------------------------------------------------------
// Every entry of every node of an MTREE file that reads as a leaf (leftmost
// child 0, an entry count within the capacity for keys of `width` bytes),
// whether or not the tree reaches it: fn(record number, key bytes as
// stored).  Node words are in the process file order (doc/mtree_format.md).
template <class F>
void for_each_leaf_entry(const std::string &file, int width, F &&fn) {
  int max = 508 / ((width + 3) / 4 + 1) - 1;
  if (max % 2 == 0) --max;
  const bool big = qxb::testing::file_order() == qxb::testing::FileOrder::big;
  const auto word = [&](std::size_t at) {
    std::uint32_t v = vfile::get32(file, at);
    if (big) v = (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
    return static_cast<std::int32_t>(v);
  };
  const std::size_t keys = 4 * static_cast<std::size_t>(max) + 16;
  for (std::size_t node = 0; node + 2048 <= file.size(); node += 2048) {
    const std::int32_t n = word(node + 4);
    if (word(node + 8) != 0 || n < 0 || n > max) continue;
    for (std::int32_t i = 0; i < n; ++i)
      fn(word(node + 12 + 4 * i),
         std::string_view(file).substr(node + keys + static_cast<std::size_t>(i * width),
                                       static_cast<std::size_t>(width)));
  }
}

// The largest record number any leaf of the file could hand out (0 for
// none).  A mapping sets a bit per record number, so the targets keep
// record numbers far beyond any table out of the mappings they make.
inline std::int64_t mtree_largest_record(const std::string &file, int width) {
  std::int64_t largest = 0;
  for_each_leaf_entry(file, width, [&](std::int32_t r, std::string_view) {
    largest = std::max<std::int64_t>(largest, r);
  });
  return largest;
}

// ---- folders -------------------------------------------------------------------
// A target whose inputs change a whole workspace restores it from a copy
// taken once after its fixture is made, so that every input starts from the
// same files.  The copy keeps the files' times, by which an index file is
// judged current.
inline void copy_tree(const std::string &from, const std::string &to) {
  std::error_code ec;
  fs::remove_all(to, ec);
  fs::copy(from, to, fs::copy_options::recursive, ec);
  if (ec) std::abort();
  for (const auto &e : fs::recursive_directory_iterator(from)) {
    const fs::path there = fs::path(to) / fs::relative(e.path(), from);
    fs::last_write_time(there, fs::last_write_time(e.path()), ec);
  }
}

}  // namespace qxfuzz
