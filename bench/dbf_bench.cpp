// dBASE tables written and read through the library's dBASE writer and
// reader, beside shapelib's DBF routines on the same 100,000 records of
// mixed fields (a 12-character name, an integer, a fixed-point number, a
// float and a date), side by side, alternating which runs first, on tmpfs
// and on the disk file system.  Warm: the files are read from the page
// cache.  ratio = shapelib time / ours.
#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "exchange/dbf_reader.hpp"
#include "exchange/dbf_writer.hpp"
#include "qxfeat/exchange.h"
#include "qxfeat/frame.h"

namespace {

constexpr int kRecords = 100'000;
constexpr int kFields = 5;

struct Row {
  std::string name;
  int32_t count;
  double area, elev, date;
};

const std::vector<Row> &rows() {
  static const std::vector<Row> r = [] {
    std::vector<Row> out(kRecords);
    for (int i = 0; i < kRecords; ++i)
      out[std::size_t(i)] = {"ROAD " + std::to_string(i * 7919 % 100003), i % 5000 - 2500, (i % 100000) * 0.25,
                             i * 1.5e-3, double(20000101 + (i % 28))};
    return out;
  }();
  return r;
}

// The field layout of both sides: type codes of the library's writer and
// the widths shapelib is given.
struct FieldSpec {
  const char *name;
  int32_t type, decimals, width;  // writer: item type, decimals, item width
  DBFFieldType sl_type;
  int sl_width, sl_decimals;
};
constexpr FieldSpec kSpec[kFields] = {
    {"NAME", 2, -1, 12, FTString, 12, 0},   {"COUNT", 5, -1, 4, FTInteger, 11, 0},
    {"AREA", 4, 2, 10, FTDouble, 10, 2},    {"ELEV", 6, 0, 8, FTDouble, 20, 12},
    {"SURVEYED", 1, -1, 8, FTDate, 8, 0},
};

void qx_write(const std::string &path) {
  std::remove(path.c_str());
  int32_t st = 0, records = kRecords, length = 0, fields = kFields;
  dbsirc_(path.data(), &records, &length, &fields, &st, path.size());
  if (st != 0) std::abort();
  for (const FieldSpec &f : kSpec) {
    const std::string item = f.name, alias, letter = " ";
    char final_name[10];
    int32_t fw = -1, fd = -1;
    dbsirm_(item.data(), &f.type, &f.decimals, &f.width, alias.data(), letter.data(), &fw, &fd, final_name, &st,
            item.size(), alias.size(), letter.size(), sizeof final_name);
  }
  dbsirt_();
  std::string text(320, ' ');
  for (const Row &r : rows()) {
    const double values[kFields] = {0, double(r.count), r.area, r.elev, r.date};
    for (int32_t k = 0; k < kFields; ++k) {
      const int32_t desc[5] = {k + 1, 0, kSpec[k].type, kSpec[k].decimals, 0};
      if (k == 0) {
        std::fill(text.begin(), text.end(), ' ');
        text.replace(0, r.name.size(), r.name);
      }
      dbsire_(&k, desc, &values[k], text.data(), &st, text.size());
    }
    dbsirw_(&st);
  }
  dbsird_();
}

double qx_read(const std::string &path) {
  int32_t st = 0;
  dbsrop_(path.data(), &st, path.size());
  if (st != 0) std::abort();
  int32_t records = 0, header = 0, length = 0;
  dbsrhd_(&records, &header, &length, &st);
  int32_t desc[kFields][5];
  for (int32_t k = 0; k < kFields; ++k) {
    char name[32];
    dbsrim_(&k, name, desc[k], &st, sizeof name);
  }
  char text[335];
  double sum = 0;
  for (int32_t n = 0; n < records; ++n) {
    dbsrix_(&length, &st);
    for (int32_t k = 0; k < kFields; ++k) {
      double v = 0;
      dbsrid_(&k, desc[k], &v, text, sizeof text);
      sum += v + text[0];
    }
  }
  dbsrie_();
  return sum;
}

void sl_write(const std::string &path) {
  DBFHandle h = DBFCreate(path.c_str());
  if (h == nullptr) std::abort();
  for (const FieldSpec &f : kSpec) DBFAddField(h, f.name, f.sl_type, f.sl_width, f.sl_decimals);
  int i = 0;
  char date[9];
  for (const Row &r : rows()) {
    DBFWriteStringAttribute(h, i, 0, r.name.c_str());
    DBFWriteIntegerAttribute(h, i, 1, r.count);
    DBFWriteDoubleAttribute(h, i, 2, r.area);
    DBFWriteDoubleAttribute(h, i, 3, r.elev);
    std::snprintf(date, sizeof date, "%08d", int(r.date));
    DBFWriteStringAttribute(h, i, 4, date);
    ++i;
  }
  DBFClose(h);
}

double sl_read(const std::string &path) {
  DBFHandle h = DBFOpen(path.c_str(), "rb");
  if (h == nullptr) std::abort();
  const int n = DBFGetRecordCount(h);
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    sum += DBFReadStringAttribute(h, i, 0)[0];
    sum += DBFReadIntegerAttribute(h, i, 1);
    sum += DBFReadDoubleAttribute(h, i, 2);
    sum += DBFReadDoubleAttribute(h, i, 3);
    sum += DBFReadStringAttribute(h, i, 4)[0];
  }
  DBFClose(h);
  return sum;
}

std::string label(const char *what, int place) {
  return std::string(what) + ", " + qxbench::place_name(place) + ", warm";
}

void BM_DbfWriteAgainstShapelib(benchmark::State &state) {
  const int place = int(state.range(0));
  featinitC();
  rows();
  const std::string ours = qxbench::bench_dir(place) + "/qx.dbf", theirs = qxbench::bench_dir(place) + "/sl.dbf";
  qxbench::side_by_side(
      state, [&] { qx_write(ours); }, [&] { sl_write(theirs); }, kRecords,
      label("dBASE write of 100,000 mixed records against shapelib", place));
  featendC();
}

void BM_DbfReadAgainstShapelib(benchmark::State &state) {
  const int place = int(state.range(0));
  featinitC();
  const std::string ours = qxbench::bench_dir(place) + "/qxr.dbf", theirs = qxbench::bench_dir(place) + "/slr.dbf";
  qx_write(ours);
  sl_write(theirs);
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(qx_read(ours)); }, [&] { benchmark::DoNotOptimize(sl_read(theirs)); },
      kRecords, label("dBASE read of 100,000 mixed records against shapelib", place));
  featendC();
}

BENCHMARK(BM_DbfWriteAgainstShapelib)->Apply(qxbench::on_both_places)->Iterations(5);
BENCHMARK(BM_DbfReadAgainstShapelib)->Apply(qxbench::on_both_places)->Iterations(5);

}  // namespace
