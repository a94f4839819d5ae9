// The seed writer of the fuzz targets: every seed is made by the library's
// own writers (feature-class files, dBASE files, shapefiles, TAVO tables,
// encoded item values), so that the fuzzers start from well-formed inputs
// of every kind they read.  Usage: fuzz_seeds <corpus folder>; it writes
// <corpus folder>/<target>/seed-<n> for each target.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/dbf_writer.hpp"
#include "fuzz_coverage.hpp"
#include "fuzz_relates.hpp"
#include "fuzz_tables.hpp"
#include "qxfeat/coverage.h"
#include "qxfeat/exchange.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/index.h"
#include "qxfeat/dbi.h"
#include "qxfeat/relate.h"
#include "qxfeat/tabledb.h"
#include "qxfeat/palrec.h"
#include "qxbase/field.hpp"
#include "qxbase/names.h"

namespace {

using qxfuzz::fs::path;

// Writes the starting corpus, one section for each kind of input. A section either lets the
// library write a file or stream and takes its bytes back, or spells the input out by hand; it
// then puts the selector bytes in front and passes the whole to seed, which numbers it below root.
// main must set root and call qxfuzz::start before the first section. A section whose file can't
// be made is cut short or skips that seed, and the remaining ones still run.
std::string root;

// Numbers the seeds of each target separately from 1: the third call for "expr" finds the count 2
// and writes expr/seed-3. The counts live for one run, so a second run into the same folder writes
// over the same names.
void seed(const std::string &target, const std::string &bytes) {
  static std::vector<std::pair<std::string, int>> counts;
  int n = 0;
  for (auto &c : counts)
    if (c.first == target) n = ++c.second;
  // n is still 0 only when the target was not in the list; the assignment in the argument sets
  // both the new entry and the file number to 1.
  if (n == 0) counts.emplace_back(target, n = 1);
  const std::string dir = root + "/" + target;
  qxfuzz::fs::create_directories(dir);
  qxfuzz::write_file(dir + "/seed-" + std::to_string(n), bytes);
}

std::string tmp(const std::string &name) {
  return qxfuzz::workdir() + "/" + name;
}

// at counts 32-bit words, not doubles: a value takes words at and at + 1, so neighbouring doubles
// are two apart.
void put_double(std::vector<int32_t> &w, std::size_t at, double v) {
  std::memcpy(&w[at], &v, sizeof v);
}

// ---- feature-class files -----------------------------------------------------

using Create = void (*)(int32_t *, const char *, const int32_t *, const int32_t *, int32_t *,
                        size_t);
using Write = void (*)(const int32_t *, int32_t *, void *);
using Close = void (*)(const int32_t *);

// Writes the records through one family's routines, then makes the file's bytes a seed behind the
// family byte. The bytes 0 to 5 are their own remainder modulo 6 and leave the top bit clear, so
// the target picks that family and repairs the check words.
void feature_file(char family, Create create, Write write, Close close, int32_t kfile,
                  const std::vector<std::vector<int32_t>> &records) {
  const std::string p = tmp(std::string("ff") + family + std::to_string(kfile));
  int32_t h = 0, st = 0;
  const int32_t keep = 1;
  create(&h, p.data(), &keep, &kfile, &st, p.size());
  if (st != 0) return;
  // Each record is copied because the writers take a pointer to data they may change.
  for (auto r : records) {
    int32_t recno = 0;
    write(&h, &recno, r.data());
  }
  // The handle is closed before the file is read back by its path, so that the seed is the
  // finished file.
  close(&h);
  seed("feature_files", std::string(1, family) + qxfuzz::read_file(p));
}

// anncre_ takes a further name and its length; giving it an empty one here brings it to the common
// Create signature.
void ann_create(int32_t *h, const char *p, const int32_t *keep, const int32_t *kfile,
                int32_t *st, size_t len) {
  anncre_(h, p, "", keep, kfile, st, len, 0);
}
void lab_write(const int32_t *h, int32_t *recno, void *rec) {
  labwt_(h, recno, rec);
}
// The record arrives as untyped words; this one is four doubles laid over eight of them.
void lnk_write(const int32_t *h, int32_t *recno, void *rec) {
  lnkwt_(h, recno, static_cast<double *>(rec));
}

void feature_files() {
  std::vector<int32_t> arc(6 + 4 * 3, 0);
  arc[0] = 7;
  arc[5] = 3;
  for (int i = 0; i < 3; ++i) {
    // Point i has its x at word 6 + 4i and its y at 8 + 4i, so the third point fills words 18 to
    // 21 less the four of the header count: words 14 to 17.
    put_double(arc, 6 + 4 * i, 10.0 * i);
    put_double(arc, 8 + 4 * i, 5.0 - i);
  }
  std::vector<int32_t> lab(14, 0);
  lab[0] = 3;
  put_double(lab, 2, 1.5);
  put_double(lab, 4, 2.5);
  put_double(lab, 6, 1.0);
  // Two doubles in words 0 to 3, a count in word 4, then as many numbers as the count says; the
  // size must grow with the count.
  std::vector<int32_t> cnt(4 + 1 + 2, 0);
  put_double(cnt, 0, 4.0);
  put_double(cnt, 2, 6.0);
  cnt[4] = 2;
  cnt[5] = 1;
  cnt[6] = 2;
  std::vector<int32_t> lnk(8, 0);
  for (int i = 0; i < 4; ++i) put_double(lnk, 2 * i, i + 0.25);
  // The buffer spans the whole record structure although three triples are used. The box fills
  // words 0 to 7, the count is word 8, and the triples begin at words 9, 12 and 15.
  std::vector<int32_t> pal(sizeof(qxf_pal_record) / 4, 0);
  put_double(pal, 0, 0.0);
  put_double(pal, 2, 0.0);
  put_double(pal, 4, 10.0);
  put_double(pal, 6, 10.0);
  pal[8] = 3;
  pal[9] = 1;
  pal[12] = -2;
  pal[15] = 3;
  const std::vector<int32_t> ann(8192, 0);
  // Family bytes as the target picks them: 0 ARC, 1 PAL, 2 ANN, 3 LAB, 4 CNT, 5 LNK.
  for (int32_t kfile : {3, 4}) {
    feature_file(0, arccre_, arcwt_, arccls_, kfile, {arc, arc});
    feature_file(1, palcre_, palwt_, palcls_, kfile, {pal});
    feature_file(2, ann_create, annwt_, anncls_, kfile, {ann});
    feature_file(3, labcre_, lab_write, labcls_, kfile, {lab, lab});
    feature_file(4, cntcre_, cntwt_, cntcls_, kfile, {cnt});
    feature_file(5, lnkcre_, lnk_write, lnkcls_, kfile, {lnk, lnk});
  }
}

// ---- dBASE files -------------------------------------------------------------

void dbase() {
  const std::string p = tmp("seed.dbf");
  // The record length is declared before the fields are: one byte for the deletion flag plus
  // widths 10, 8 and 8 make 27. A changed width in defs has to be carried over here, as does a
  // changed number of fields.
  int32_t st = 0, records = 2, length = 27, fields = 3;
  dbsirc_(p.data(), &records, &length, &fields, &st, p.size());
  if (st != 0) return;
  const struct {
    const char *name;
    int32_t type, decimals, width;
  } defs[] = {{"NAME", 2, 0, 10}, {"VALUE", 4, 2, 8}, {"WHEN", 1, 0, 8}};
  for (const auto &d : defs) {
    char final_name[10];
    const int32_t minus = -1;
    dbsirm_(d.name, &d.type, &d.decimals, &d.width, "", " ", &minus, &minus, final_name, &st,
            std::strlen(d.name), 0, 1, sizeof final_name);
  }
  // Comes after the last field definition and before the first value.
  dbsirt_();
  for (int r = 0; r < 2; ++r) {
    for (int32_t k = 0; k < 3; ++k) {
      // The descriptor numbers the fields from 1, while dbsire_ itself is given k from 0.
      const int32_t desc[5] = {k + 1, 0, defs[k].type, defs[k].type == 4 ? 2 : -1, 0};
      // Type 1 is a date packed into one number as year, month and day; the others get 1.5 in the
      // first row and 3.0 in the second. Number and text are both passed for each field, whatever
      // its type.
      const double v = defs[k].type == 1 ? 20260102.0 : 1.5 * (r + 1);
      std::string text = "row " + std::to_string(r);
      text.resize(qxfuzz::kValueChars, ' ');
      dbsire_(&k, desc, &v, text.data(), &st, text.size());
    }
    dbsirw_(&st);
  }
  dbsird_();
  const std::string dbf = qxfuzz::read_file(p);
  const std::string cpg = qxfuzz::read_file(tmp("seed.cpg"));
  for (char route : {0, 1}) {
    // The order is the one in which the target splits its input: companion first, then table. The
    // next seed has an empty companion, which makes the target remove the file.
    seed("dbase", std::string(1, route) + qxfuzz::join({cpg, dbf}));
    seed("dbase", std::string(1, route) + qxfuzz::join({"", dbf}));
  }
}

// ---- shapefiles ----------------------------------------------------------------

void shapefile(int32_t type, const std::vector<std::vector<std::vector<int32_t>>> &shapes) {
  // Gives each call its own base name, so one shapefile's files are not mixed with those of the
  // call before.
  static int made = 0;
  const std::string base = tmp("shape" + std::to_string(++made));
  const std::string p = base + ".shp";
  int32_t unit = 0, st = 0;
  const int32_t none = 0;
  shpcre_(&unit, p.data(), &type, &none, &none, &none, &st, p.size());
  if (st != 0) return;
  for (const auto &shape : shapes) {
    // Parts are numbered from 1 again in each shape; shpwrtgeo_ then writes the parts gathered
    // since the last one as a single shape.
    int32_t part = 0;
    for (auto rec : shape) {
      ++part;
      shpputgeo_(&unit, &type, &part, rec.data(), &st);
    }
    shpwrtgeo_(&unit, &st);
  }
  shpcls_(&unit);
  seed("shapefile", qxfuzz::join({qxfuzz::read_file(base + ".shx"), qxfuzz::read_file(p)}));
}

std::vector<int32_t> lab_at(double x, double y) {
  std::vector<int32_t> w(14, 0);
  put_double(w, 2, x);
  put_double(w, 4, y);
  return w;
}

// Lays points out as an arc record: the count in word 5 and four words a point from word 6, so two
// points need 14 words. The other leading words stay zero.
std::vector<int32_t> arc_of(const std::vector<std::pair<double, double>> &pts) {
  std::vector<int32_t> w(6 + 4 * pts.size(), 0);
  w[5] = static_cast<int32_t>(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    put_double(w, 6 + 4 * i, pts[i].first);
    put_double(w, 8 + 4 * i, pts[i].second);
  }
  return w;
}

void shapefiles() {
  shapefile(1, {{lab_at(1, 2)}, {lab_at(3, 4)}});
  // A multipoint: one shape of three parts, where the point file above has two shapes of one part
  // each.
  shapefile(8, {{lab_at(1, 2), lab_at(5, 6), lab_at(7, 8)}});
  shapefile(3, {{arc_of({{0, 0}, {1, 1}, {2, 0}})}, {arc_of({{5, 5}, {6, 6}}), arc_of({{7, 7}, {8, 9}})}});
  // The ring is clockwise, as shapefiles want an outer ring, and repeats its first point to close.
  std::vector<std::pair<double, double>> ring{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  std::vector<std::pair<double, double>> long_line;
  // 1200 points exceed two pieces of 500, so the line is read back as 500, 500 and 200.
  for (int i = 0; i < 1200; ++i) long_line.emplace_back(i, i % 7);
  shapefile(5, {{arc_of(ring)}});
  shapefile(3, {{arc_of(long_line)}});  // pieces of at most 500 points
}

// ---- TAVO tables, expressions and item values -----------------------------------

void tables() {
  for (int records : {0, 1, 4}) {
    const std::string tavo = tmp("tavo" + std::to_string(records));
    if (!qxfuzz::make_table(tavo, records)) continue;
    const qxfuzz::TableFiles f = qxfuzz::table_files(tavo);
    const std::string data = qxfuzz::read_file(f.data);
    seed("tavo", qxfuzz::join({qxfuzz::read_file(f.dir), qxfuzz::read_file(f.items), data}));
    // Expressions and item values need just one record to work on, so the empty table and the one
    // of four give only the table seed.
    if (records != 1) continue;

    // Expressions over a record the encoder wrote.
    const char *texts[] = {"AREA GT 1000 AND NAME CN 'ROAD '",
                           "CODE * 2 + PRICE",
                           "DAY - LAST",
                           "NAME IN {'A'->'M' 'ROAD 1'}",
                           "CODE IN {1 5->7} OR NOT COUNT LT 0",
                           "WD NAME + LN 2.5",
                           "$RECNO GT 0",
                           "NAME LK 'R*'",
                           "( AREA - 1 ) / 2 ** 3",
                           "02/29/2000 + 1",
                           "'A ' CN 'A'",
                           "^ROADS",
                           "RIVER"};
    for (const char *t : texts) {
      // Each text is seeded with bit 0 clear and set, that is, with the table and in no-table
      // mode, where item names have no table behind them.
      for (char mode : {0, 1}) seed("expr", std::string(1, mode) + qxfuzz::join({t, data}));
    }

    // Item values: the descriptors of the table's items over its record.
    const int32_t channel = qxfuzz::open_table(tavo);
    if (channel == 0) continue;
    for (const qxfuzz::ItemSpec &it : qxfuzz::kItems) {
      const auto d = qxfuzz::descriptor(channel, it.name);
      // No length goes in front of the descriptor: its size is fixed, so the record simply follows
      // it.
      seed("values", std::string(reinterpret_cast<const char *>(d.data()), sizeof d) + data);
    }
    tavcls_(&channel);
  }
}

// ---- masks -----------------------------------------------------------------------

void masks() {
  const std::string cover = tmp("maskcover");
  qxfuzz::fs::create_directories(cover);
  const int32_t code = 21;
  int32_t st = 0;
  mskrd_(cover.data(), &code, &st, cover.size());  // no extent: the unit grid
  const double a[4] = {-0.5, -0.5, 0.25, 0.5}, b[4] = {0, 0, 0.75, 0.75};
  mskadd_(a);
  char path[255];
  aname_(cover.data(), path, &code, cover.size(), sizeof path);
  const std::string file(qxb::trim_field(path, sizeof path));
  // Two boxes of four doubles, 64 bytes in all, which end the structured seeds below.
  std::string boxes(reinterpret_cast<const char *>(a), sizeof a);
  boxes.append(reinterpret_cast<const char *>(b), sizeof b);
  // The first pass writes the mask with box a alone. The second adds b to the mask still in memory
  // and writes the same file again, so the file must be read inside the loop.
  for (const bool second : {false, true}) {
    if (second) mskad2_(b);
    mskwrt_(cover.data(), &code, &st, cover.size());
    if (st == 0) seed("mask", std::string(1, '\0') + qxfuzz::read_file(file));
  }
  // The structured form: type word, header, records of word counts.
  const int32_t type = -code;
  std::string s(1, '\1');
  s.append(reinterpret_cast<const char *>(&type), sizeof type);
  // The last value is a cell size: the area 1000 by 500 shared among 262144 cells gives 1.9073,
  // whose square root is 1.3811. Dividing 1000 and 500 by it and dropping the fraction gives the
  // 724 and 362 of counts, so the three must change together.
  const double header[5] = {0, 0, 1000, 500, 1.3810679320049757};
  const int32_t counts[2] = {724, 362};
  s.append(reinterpret_cast<const char *>(header), sizeof header);
  s.append(reinterpret_cast<const char *>(counts), sizeof counts);
  // The number of records that follow, each led by its word count in two bytes; it must match the
  // list in the loop.
  s += static_cast<char>(2);
  for (const uint16_t words : {uint16_t{8192}, uint16_t{8192}}) {
    s.append(reinterpret_cast<const char *>(&words), sizeof words);
    std::vector<int32_t> w(words);
    // Fills each 97th word and leaves the rest zero; word 97 becomes 0x61616161.
    for (std::size_t i = 0; i < w.size(); i += 97) w[i] = static_cast<int32_t>(0x01010101u * i);
    s.append(reinterpret_cast<const char *>(w.data()), w.size() * 4);
  }
  seed("mask", s + boxes);
  // A file of boxes of another kind (type 42).
  const int32_t other = 42;
  std::string t(1, '\1');
  t.append(reinterpret_cast<const char *>(&other), sizeof other);
  // Stands for the header and counts of the form above: five doubles and two 32-bit words are 48
  // bytes.
  t.append(48, '\0');
  t += static_cast<char>(1);
  // Counts words, not bytes: the four floats of the box take 16 bytes.
  const uint16_t four = 4;
  const float box[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
  t.append(reinterpret_cast<const char *>(&four), sizeof four);
  t.append(reinterpret_cast<const char *>(box), sizeof box);
  seed("mask", t + boxes);
}

}  // namespace

// ---- relate files and database definition files ---------------------------------

void relates() {
  seed("relate", std::string(1, '\0') + "ignored\nhost=a\n\nopt\n\n");
  seed("relate", std::string(1, '\0') + "1\n2\n3\n4\n5\n6\n7\n8\n9\n");
  // The two text seeds above need no relate file and are written even when it can't be made.
  if (!qxfuzz::make_relate_file()) return;
  const qxfuzz::TableFiles f = qxfuzz::table_files(qxfuzz::relate_tavo());
  seed("relate", std::string(1, '\1') + qxfuzz::join({qxfuzz::read_file(f.dir),
                                                       qxfuzz::read_file(f.items),
                                                       qxfuzz::read_file(f.data)}));
}

// ---- generate files -----------------------------------------------------------------

void generate_files() {
  const std::string lines = tmp("seed.gen");
  const int32_t ch = gbfcreC(lines.c_str());
  gbfwtypC(ch, 1);
  const double xy[8] = {0, 0, 10, 0, 10, 10, 0, 0};
  // The last argument counts points, not numbers: the eight values of xy are four points, the last
  // equal to the first.
  gbfwlinC(ch, 3, xy, 5.0f, 4);
  gbfwlinC(ch, 6, xy, 2.0f, 4);
  gbfclosC(ch);
  seed("genfile", std::string(1, '\0') + qxfuzz::read_file(lines));
  // Mixes commas, tabs, blanks and both kinds of line end in one file, so that the separators are
  // there from the start.
  seed("genfile", std::string(1, '\2') + "12\n1,2,3\n4\t5\t6\r\nEND\n1\n7 8\nEND\nEND\n");
  seed("genfile", std::string(1, '\1') + "1 0 0 5\n0 1 1 -9999\n3 2 2\nEND\n");
}

// ---- MTREE files and reselection -------------------------------------------------

// An index of each kind the MTREE target picks (its first byte), filled by
// the insertion routines: small (one leaf), split into levels, and thinned
// by deletions so that dead nodes are left for the compression.
void mtrees() {
  struct Kind {
    int32_t desc[4];
    int count;
  };
  const Kind kinds[] = {{{1, 4, 5, -1}, 700},  {{1, 2, 5, -1}, 400}, {{1, 8, 6, -1}, 400},
                        {{1, 4, 6, -1}, 300},  {{1, 12, 2, -1}, 300}, {{1, 320, 2, -1}, 40},
                        {{1, 8, 1, -1}, 200},  {{1, 6, 3, -1}, 200},  {{1, 8, 4, 2}, 200}};
  // Numbers the kinds in table order from 0. It is raised outside the inner loop, so an index that
  // can't be created doesn't shift the numbers of the kinds after it; reordering the table changes
  // what each number means.
  char byte = 0;
  for (const Kind &k : kinds) {
    for (const int n : {3, k.count}) {
      const std::string p = tmp("seed.mt");
      int32_t ch = 0, st = 0;
      mtcre_(k.desc, p.data(), &ch, &st, p.size());
      if (st != 0) continue;
      // Dates stay within days 1 to 28, valid in any month. Other numbers go in a scattered order,
      // 18.5 for 1 and 37 for 2, and repeat after 101 entries, so the larger indexes also hold
      // equal keys with different record numbers.
      const auto value = [&](int i) { return k.desc[2] == 1 ? 20000101.0 + i % 28 : (i * 37 % 101) * 0.5; };
      const auto text = [&](int i) {
        std::string t = "KEY " + std::to_string(i * 37 % 101);
        // 320 is the widest key in the table of kinds; narrower ones are given the same padded
        // text.
        t.resize(320, ' ');
        return t;
      };
      for (int i = 1; i <= n; ++i) {
        const double v = value(i);
        const std::string t = text(i);
        mtadd_(&ch, &v, t.data(), &i, t.size());
      }
      // Deletes entries 2, 5, 8 and so on, in the larger index only. The key is worked out again
      // from i, so value and text must give the same result as at insertion.
      for (int i = 2; i <= n && n > 3; i += 3) {
        const double v = value(i);
        const std::string t = text(i);
        mtdel_(&ch, &v, t.data(), &i, &st, t.size());
      }
      mtcls_(&ch);
      const double probe = value(n / 2);
      std::string head(1, byte);
      // Eight characters or one double: the head is nine bytes with the kind byte either way.
      if (k.desc[2] == 2) head += text(n / 2).substr(0, 8);
      else head.append(reinterpret_cast<const char *>(&probe), sizeof probe);
      seed("mtree", head + qxfuzz::read_file(p));
    }
    ++byte;
  }
  // A root without entries that names a child: every reader takes it for
  // the empty index, and so must the compression.
  std::string nodes(2 * 2048, '\0');
  nodes[2048 + 8] = 1;  // the root's leftmost child (little-endian files)
  // Nine zero bytes are the head of the other seeds: kind 0 and the probe 0.0.
  seed("mtree", std::string(9, '\0') + nodes);
}

void reselections() {
  const std::string tavo = tmp("indexed");
  qxfuzz::IndexedFiles files;
  if (!qxfuzz::make_indexed_table(tavo, files)) return;
  for (int item = 1; item <= qxfuzz::kIndexedItems; ++item) {
    for (const char history : {0, 1}) {
      // The history file is seeded for the first two items only.
      if (history && item > 2) continue;
      // 30.5, the AREA and PRICE of record 3; 'ROAD 10'; 03/11/2000.
      const int16_t constant = 122;
      for (const char op : {0, 2, 3}) {
        // Five single bytes, then the constant in two. The item is stored counting from 0, while
        // files.index below is read with the item number from 1.
        std::string head = {history, static_cast<char>(item - 1), op, static_cast<char>(op % 4),
                            static_cast<char>(0x5a)};
        head.append(reinterpret_cast<const char *>(&constant), sizeof constant);
        seed("reselect", head + qxfuzz::read_file(history ? files.history
                                                          : files.index[static_cast<std::size_t>(item)]));
      }
    }
  }
}

// ---- a coverage: each of its files as written, and each removed ------------------

void coverages() {
  const std::string cover = qxfuzz::make_coverage(tmp("covws"));
  if (cover.empty()) return;
  const std::vector<std::string> files = qxfuzz::files_in(cover);
  // The selector has five bits for the file, so an index of 32 or more could not be told from a
  // smaller one.
  for (std::size_t i = 0; i < files.size() && i < 32; ++i) {
    const std::string file = qxfuzz::read_file(cover + "/" + files[i]);
    // The index fits because files_in sorts the same way here and in the target. File 3 gives the
    // selectors 0x03 and 0x83, the second asking for the coverage routines too.
    for (const int routines : {0, 0x80}) seed("coverage", std::string(1, static_cast<char>(i | routines)) + file);
    seed("coverage", std::string(1, static_cast<char>(i | 0x20 | 0x80)));  // removed
  }
}

// ---- the hand-over stream: what the senders write for a few states ---------------

void handovers() {
  // The records of the senders the selector byte names (bit 0 csnd_, 1
  // tqpsnd_, 2 relsnd_, 3 rdbsnd_), led by that byte.
  const auto stream = [](char senders) {
    // Throws away records sent earlier, which would otherwise lead the seed.
    qxb::testing::take_stream();
    if (senders & 1) csnd_();
    if (senders & 2) tqpsnd_();
    if (senders & 4) relsnd_();
    if (senders & 8) rdbsnd_();
    std::string out(1, senders);
    for (const auto &r : qxb::testing::take_stream()) {
      // The length counts words of four bytes and is stored in two bytes, low one first. Cutting n
      // itself keeps the length and the bytes that follow in agreement.
      const std::size_t n = std::min<std::size_t>(r.size(), 0xFFFF);
      out += static_cast<char>(n & 0xFF);
      out += static_cast<char>(n >> 8);
      out.append(reinterpret_cast<const char *>(r.data()), n * 4);
    }
    return out;
  };
  // 7 is the first three senders together, 4 and 8 are relsnd_ and rdbsnd_ alone.
  for (const char senders : {7, 4, 8}) seed("handover", stream(senders));
  // The second round sends a changed state: the other precision and one relate. The precision is
  // put back at the end.
  c64bitC();
  int32_t st = 0;
  // The names are passed as fixed-width fields, so each is filled with blanks to its width.
  const auto f = [](const char *t, std::size_t n) {
    std::string s(t);
    s.resize(n, ' ');
    return s;
  };
  const std::string name = f("RIVERS", 8), table = f("RIVERS.PAT", 32), db = f("TAVO", 32),
                    item = f("RIVERS-ID", 16), column = f("RIVERS-ID", 16), type = f("LINEAR", 8),
                    access = f("RO", 2);
  relput_(name.data(), table.data(), db.data(), item.data(), column.data(), type.data(), access.data(),
          &st, name.size(), table.size(), db.size(), item.size(), column.size(), type.size(),
          access.size());
  for (const char senders : {7, 4, 1}) seed("handover", stream(senders));
  c32bitC();
}

// ---- the transfer dialogues: selector byte, then typed lines ---------------

void dialogues() {
  // The byte modulo 3 picks the dialogue and its third part the maximum: 3 is the column mapping
  // with room for two items, while the 0 of the next seed leaves room for one.
  seed("dialogue", std::string(1, '\3') + "elev height float not null\nname # # default 0\nEND\n");
  seed("dialogue", std::string(1, '\0') + "na;me x\nzzz\n\nn\n\ny\ny\n");
  seed("dialogue", std::string(1, '\1') + "elev h 8 10 N 2\ncode # # # # # BLOBLOC/a b\n"
                                            "name # x\nname # 4 4 q\n\ny\nn\n");
  seed("dialogue", std::string(1, '\2') + "select a,\n  b from t\nend\n");
  // Four lines of 1024 characters come to 4096, the full length of the statement text the target
  // hands over.
  seed("dialogue", std::string(1, '\2') + std::string(1024, 'x') + "\n" + std::string(1024, 'y') +
                       "\n" + std::string(1024, 'z') + "\n" + std::string(1024, 'w') + "\n");
}

// ---- SQLite lookups: declared type, WHERE clause, then tagged values --------

void sqlite_lookups() {
  // A value is a tag byte and its data: tag 1 has one byte, tag 4 a length byte and the
  // characters, so a text can't exceed 255.
  auto small = [](int n) { return std::string{'\1', static_cast<char>(n)}; };
  auto text = [](std::string_view t) {
    return std::string{'\4', static_cast<char>(t.size())} + std::string(t);
  };
  std::string numbers, texts;
  // Runs from -3 to 29; the negative ones are stored as a single two's complement byte.
  for (int n = -3; n < 30; ++n) numbers += small(n);
  numbers += std::string{'\0'} + std::string{'\6', '\1'} + small(7);
  for (std::string_view t : {"A", "a", "AB", "AB ", "", " A", "b", "Z", "5", "5.0"})
    texts += text(t) + text(t);
  for (char type = 0; type < 12; ++type)
    for (char where = 0; where < 4; ++where)
      seed("sqlite_lookup", std::string{type, where} + (type >= 4 && type <= 9 ? texts : numbers));
  // Follows the 48 seeds of twelve types by four clauses, in which types 4 to 9 get the texts and
  // the others the numbers.
  seed("sqlite_lookup", std::string{'\0', '\x10'} + numbers);  // by the row id
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
    return 2;
  }
  // seed builds its paths from root, so this comes before any section.
  root = argv[1];
  qxfuzz::start();
  feature_files();
  dbase();
  shapefiles();
  tables();
  masks();
  relates();
  generate_files();
  dialogues();
  mtrees();
  reselections();
  coverages();
  handovers();
  sqlite_lookups();
  featendC();
  return 0;
}
