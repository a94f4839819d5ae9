// Finding a table in a directory file of 5,000 tables: the directory search
// is a linear scan by design, so opening a table late in a large directory
// reads every record before it.  These figures guard against regressions of
// that scan (record reads and their byte-order conversions).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxfeat/tabledb.h"
#include "tabledb/records.hpp"
#include "tabledb/storage_routines.hpp"

namespace {

constexpr int kTables = 5000;

struct Directory {
  std::string root, tavo, dir_file;

  Directory() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavscd.XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    root = tmpl;
    tavo = root + "/tavo";
    std::filesystem::create_directories(tavo);
    dir_file = tavo + "/vek.dir";
    int32_t unit = 0, st = 0;
    icreat_(&unit, dir_file.data(), &qxf::tav::kDirRecLen, &st, dir_file.size());
    for (int32_t n = 1; n <= kTables; ++n) {
      qxf::tav::DirRec r = qxf::tav::blank_dirrec();
      char name[32], internal[16];
      std::snprintf(name, sizeof name, "TABLE%05d", n);
      std::snprintf(internal, sizeof internal, "VEK%04d", n - 1);
      qxb::put_field(r.name, sizeof r.name, name);
      qxb::put_field(r.internal_name, sizeof r.internal_name, internal);
      iwtdir_(&unit, &r, &qxf::tav::kDirRecLen, &n, &st);
    }
    iclose_(&unit);
  }
  ~Directory() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

Directory &directory() {
  static Directory d;
  return d;
}

// Open the directory file, find one table, close: what every table open does.
void search(benchmark::State &state, const char *name) {
  Directory &d = directory();
  const int32_t access = 1;
  qxf::tav::DirRec rec;
  for (auto _ : state) {
    int32_t unit = 0, st = 0, recno = 0;
    tavod0_(d.dir_file.data(), &access, &unit, &st, d.dir_file.size());
    tavscd_(&unit, name, &rec, &recno, std::char_traits<char>::length(name));
    iclose_(&unit);
    benchmark::DoNotOptimize(recno);
  }
}

void BM_FindTheLastOf5000Tables(benchmark::State &state) {
  search(state, "TABLE05000");
}
void BM_FindNoneOf5000Tables(benchmark::State &state) {
  search(state, "MISSING");
}
// A lower-case name scans on after a folded match, to the end.
void BM_FindAFoldedNameAmong5000Tables(benchmark::State &state) {
  search(state, "table00001");
}

// The existence test by name: path, style (cached), open, search, close.
void BM_TableExistsAmong5000Tables(benchmark::State &state) {
  Directory &d = directory();
  for (auto _ : state) {
    int32_t flag = 0;
    tavexf2_("TABLE05000", d.tavo.data(), "vek", &flag, 10, d.tavo.size(), 3);
    benchmark::DoNotOptimize(flag);
  }
}

BENCHMARK(BM_FindTheLastOf5000Tables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindNoneOf5000Tables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindAFoldedNameAmong5000Tables)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableExistsAmong5000Tables)->Unit(benchmark::kMicrosecond);

}  // namespace
