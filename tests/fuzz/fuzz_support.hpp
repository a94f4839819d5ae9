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

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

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

// What is taken when no input runs: the files, table channels and
// translator slots of start-up (reserved constants of the standard
// pseudo-items) and of a target's own fixture (a table held open).
struct Taken {
  int files = 0;
  std::vector<bool> channels;
  std::vector<std::int32_t> numbers, items, strings, lists;

  static Taken now() {
    Taken t;
    t.files = qxb::testing::open_file_count();
    for (const auto &c : qxf::tav::engine().channels) t.channels.push_back(!c.is_free());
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
  if (t.numbers != b.numbers) leaked("a numeric-constant slot");
  if (t.items != b.items) leaked("an item entry of the translator");
  if (t.strings != b.strings) leaked("a string-constant slot");
  if (t.lists != b.lists) leaked("a list of the translator");
}

}  // namespace qxfuzz
