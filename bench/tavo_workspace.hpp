// What the table benchmarks of the index layer share: blank-padded fields
// for the by-reference routines and a workspace on tmpfs with a tavo
// directory and the directory file of owner vek, the library started for
// the life of the process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench/bench_support.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxfeat/frame.h"

namespace qxbench {

template <std::size_t N>
struct Field {
  char data[N];
  explicit Field(std::string_view s = {}) { qxb::put_field(data, N, s); }
};

// A tavo directory below the benchmark directory, with the directory file
// of owner vek (long style); the library runs from construction to
// destruction.
struct TavoWorkspace {
  std::string tavo;
  explicit TavoWorkspace(std::string_view name)
      : tavo(bench_dir(kTmpfs) + "/" + std::string(name)) {
    featinitC();
    std::filesystem::create_directories(tavo);
    const std::string d = tavo + "/vekdr9";
    int32_t unit = 0, st = 0, len = 380;
    icreat_(&unit, d.data(), &len, &st, d.size());
    iclose_(&unit);
  }
  ~TavoWorkspace() { featendC(); }
  TavoWorkspace(const TavoWorkspace &) = delete;
  TavoWorkspace &operator=(const TavoWorkspace &) = delete;
};

}  // namespace qxbench
