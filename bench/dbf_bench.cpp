// dBASE tables written and read through the library's dBASE writer and
// reader, beside shapelib's DBF routines on the same 100,000 records of
// mixed fields (a 12-character name, an integer, two fixed-point numbers
// and a date), side by side, alternating which runs first, on tmpfs and on
// the disk file system.  Warm: the files are read from the page cache.
// ratio = shapelib time / ours.
//
// Both sides define the same fields (names, letters, widths, decimals) and
// write the same values, and before the timing the two files are compared:
// the same field descriptors and the same record bytes; both readers then
// give the same sum of the values read back.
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

// The fields of both files: name, letter, width, decimals; and the item
// type and width our writer is given for them (a number item prints with
// the field's decimals, as shapelib prints its doubles).
struct FieldSpec {
  const char *name;
  char letter;
  int width, decimals;
  int32_t item_type, item_width;
};
constexpr FieldSpec kSpec[kFields] = {
    {"NAME", 'C', 12, 0, 2, 12},    {"COUNT", 'N', 11, 0, 4, 11}, {"AREA", 'N', 10, 2, 4, 10},
    {"ELEV", 'N', 20, 12, 4, 20},   {"SURVEYED", 'D', 8, 0, 1, 8},
};

DBFFieldType shapelib_type(const FieldSpec &f) {
  switch (f.letter) {
    case 'C':
      return FTString;
    case 'D':
      return FTDate;
    default:
      return f.decimals > 0 ? FTDouble : FTInteger;
  }
}

void qx_write(const std::string &path) {
  std::remove(path.c_str());
  int32_t st = 0, records = kRecords, length = 0, fields = kFields;
  dbsirc_(path.data(), &records, &length, &fields, &st, path.size());
  if (st != 0) std::abort();
  for (const FieldSpec &f : kSpec) {
    const std::string item = f.name, alias, letter(1, f.letter);
    char final_name[10];
    const int32_t fw = f.width, fd = f.decimals;
    dbsirm_(item.data(), &f.item_type, &fd, &f.item_width, alias.data(), letter.data(), &fw, &fd,
            final_name, &st, item.size(), alias.size(), letter.size(), sizeof final_name);
    if (st != 0) std::abort();
  }
  dbsirt_();
  std::string text(320, ' ');
  for (const Row &r : rows()) {
    const double values[kFields] = {0, double(r.count), r.area, r.elev, r.date};
    for (int32_t k = 0; k < kFields; ++k) {
      const int32_t desc[5] = {k + 1, 0, kSpec[k].item_type, kSpec[k].decimals, 0};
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
      sum += kSpec[k].letter == 'C' ? text[0] : v;  // a name's first letter, else the number
    }
  }
  dbsrie_();
  return sum;
}

void sl_write(const std::string &path) {
  DBFHandle h = DBFCreate(path.c_str());
  if (h == nullptr) std::abort();
  for (const FieldSpec &f : kSpec)
    if (DBFAddField(h, f.name, shapelib_type(f), f.width, f.decimals) < 0) std::abort();
  int i = 0;
  for (const Row &r : rows()) {
    DBFWriteStringAttribute(h, i, 0, r.name.c_str());
    DBFWriteIntegerAttribute(h, i, 1, r.count);
    DBFWriteDoubleAttribute(h, i, 2, r.area);
    DBFWriteDoubleAttribute(h, i, 3, r.elev);
    DBFWriteIntegerAttribute(h, i, 4, int(r.date));  // a D field takes a number: yyyymmdd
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
    sum += DBFReadDoubleAttribute(h, i, 4);  // yyyymmdd
  }
  DBFClose(h);
  return sum;
}

std::vector<unsigned char> file_bytes(const std::string &path) {
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) std::abort();
  std::vector<unsigned char> b;
  unsigned char buf[1 << 16];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.insert(b.end(), buf, buf + n);
  std::fclose(f);
  return b;
}

// The two files hold the same table: the same record count, header and
// record lengths, field descriptors (name, letter, width, decimals) and
// record bytes.  The rest of the header (the date of the last update,
// reserved bytes) and the end-of-file mark may differ.
void check_same_table(const std::string &ours, const std::string &theirs) {
  const auto a = file_bytes(ours), b = file_bytes(theirs);
  auto u16 = [](const std::vector<unsigned char> &f, std::size_t at) { return f[at] | f[at + 1] << 8; };
  const std::size_t header = std::size_t(u16(a, 8)), record = std::size_t(u16(a, 10));
  const std::size_t end = header + record * kRecords;
  bool same = a.size() >= end && b.size() >= end && std::equal(a.begin() + 4, a.begin() + 12, b.begin() + 4);
  for (std::size_t at = 32; same && at + 32 <= header - 1; at += 32)
    same = std::equal(a.begin() + long(at), a.begin() + long(at) + 12, b.begin() + long(at)) &&
           a[at + 16] == b[at + 16] && a[at + 17] == b[at + 17];
  same = same && std::equal(a.begin() + long(header), a.begin() + long(end), b.begin() + long(header));
  if (!same) {
    std::fprintf(stderr, "dbf_bench: %s and %s hold different tables\n", ours.c_str(), theirs.c_str());
    std::abort();
  }
}

std::string label(const char *what, int place) {
  return std::string(what) + ", " + qxbench::place_name(place) + ", warm";
}

void BM_DbfWriteAgainstShapelib(benchmark::State &state) {
  const int place = int(state.range(0));
  featinitC();
  rows();
  const std::string ours = qxbench::bench_dir(place) + "/qx.dbf", theirs = qxbench::bench_dir(place) + "/sl.dbf";
  qx_write(ours);
  sl_write(theirs);
  check_same_table(ours, theirs);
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
  check_same_table(ours, theirs);
  if (qx_read(ours) != sl_read(theirs)) {
    std::fprintf(stderr, "dbf_bench: the readers read back different values\n");
    std::abort();
  }
  qxbench::side_by_side(
      state, [&] { benchmark::DoNotOptimize(qx_read(ours)); }, [&] { benchmark::DoNotOptimize(sl_read(theirs)); },
      kRecords, label("dBASE read of 100,000 mixed records against shapelib", place));
  featendC();
}

BENCHMARK(BM_DbfWriteAgainstShapelib)->Apply(qxbench::on_both_places)->Iterations(5);
BENCHMARK(BM_DbfReadAgainstShapelib)->Apply(qxbench::on_both_places)->Iterations(5);

}  // namespace
