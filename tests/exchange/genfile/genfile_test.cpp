// Generate (break) files: the codes and their words, record decoding, the
// channel table, the writers' layout, the readers' statuses and pieces,
// the extent scan, and random text read under a cap.
#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxbase/strings.h"
#include "qxfeat/exchange.h"
#include "qxfeat/frame.h"
#include "exchange/genfile/genfile_fixture.hpp"
#include "support/qxtest.hpp"
#include "tabledb/tables/tables_fixture.hpp"

namespace {

using gentest::kPiece;

// The tests write small generate files, either as literal text through put or through the gbfw
// calls, and read them back feature by feature through a channel. A channel is opened with
// gbfopenC or gbfcreC, used for any number of reads or writes, and given back with gbfclosC. The
// base fixture sets the missing z to 0 before each test; a test that needs another value calls
// gbfiniC again before it opens a file.
class GenerateFiles : public gentest::GenerateFixture {
 protected:
  std::string path(std::string_view name) { return tmp / name; }
  // The stream is a temporary, so the file is flushed and closed by the end of the statement and a
  // reader can open it at once.
  void put(std::string_view name, const std::string &text) { std::ofstream(path(name)) << text; }
  std::string text_of(std::string_view name) {
    std::ifstream f(path(name));
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Gives the newest message, or an empty string when nothing was logged, so it can be compared
  // without a check for an empty log.
  std::string last() {
    const auto &m = qxb::testing::messages();
    return m.empty() ? "" : m.back().text;
  }

  struct Feature {
    int32_t status, code, n;
    std::vector<double> xy;
    std::vector<float> z;
  };
  Feature read(int32_t ch) {
    // The buffers hold one vertex more than the 20,000 that a read delivers at most: 40,002
    // doubles and 20,001 floats.
    Feature f{0, 0, 0, std::vector<double>(2 * kPiece + 2), std::vector<float>(kPiece + 1)};
    f.status = gbfreadC(ch, &f.code, f.xy.data(), f.z.data(), &f.n);
    return f;
  }
};

TEST_F(GenerateFiles, CodeArgumentsWordsAndClasses) {
  struct Case {
    const char *arg;
    int32_t code;
    const char *after;
  };
  // 9998 stands for codes taken from the file itself, 9999 for an argument that is no code, which
  // gbfopenC then tries as a column of a code table. A number from the list is replaced by its
  // word in the caller's field, while other arguments stay as they were typed.
  const Case cases[] = {{"", 9998, ""},         {"#", 9998, "#"},        {"hardline", 3, "hardline"},
                        {"7", 7, "HARDCLIP"},   {"10", 10, "BARRIER"},   {"0", 9999, "0"},
                        {"SOFTREPLACEMENT", 4, "SOFTREPLACEMENT"},       {"ELEV", 9999, "ELEV"}};
  for (const Case &c : cases) {
    std::array<char, 16> f;
    qxb::put_field(f.data(), f.size(), c.arg);
    EXPECT_EQ(gbfcode_(f.data(), f.size()), c.code) << c.arg;
    EXPECT_EQ(qxb::trim_field(f.data(), f.size()), c.after) << c.arg;
  }
  // A negative code is the same feature type without z. It has a word only where a type may lack
  // z: -3 gives HARDLINE, but -1 and -10 give KERROR.
  const std::pair<int32_t, const char *> words[] = {
      {0, "IGNORE"}, {1, "MASS"}, {-3, "HARDLINE"}, {-1, "KERROR"}, {10, "BARRIER"}, {-10, "KERROR"}, {11, "KERROR"}};
  for (const auto &[code, word] : words) {
    std::array<char, 12> t;
    gcodebf_(t.data(), &code, t.size());
    EXPECT_EQ(qxb::trim_field(t.data(), t.size()), word) << code;
  }
  // Unlike the words, the classes do not look through the sign: -3 is as unknown here as 11.
  const std::pair<int32_t, int32_t> classes[] = {{0, 0}, {1, 1}, {4, 2}, {9, 3}, {10, 10}, {-3, 9999}, {11, 9999}};
  for (const auto &[code, cls] : classes) EXPECT_EQ(gbfbas_(&code), cls) << code;
}

TEST_F(GenerateFiles, RecordsDecodeWithTheirStatuses) {
  struct Case {
    const char *record;
    int32_t status;
    double x, y;
    float z;
  };
  // Status 0 is a decoded record, -1 the end mark, -2 a blank record and -4 a syntax error. The
  // end mark is recognised by its first three characters in column one, so "ENDX" ends a feature
  // while " END" is a bad number.
  const Case cases[] = {{"100.5,200.25,12", 0, 100.5, 200.25, 12}, {"1 2", 0, 1, 2, 0},
                        {"1\t2\t3\r", 0, 1, 2, 3},                  {"END", -1, 0, 0, 0},
                        {"ENDX", -1, 0, 0, 0},                      {" END", -4, 0, 0, 0},
                        {"   ", -2, 0, 0, 0},                       {"x 2 3", -4, 0, 0, 0}};
  for (const Case &c : cases) {
    std::array<char, 80> r;
    qxb::put_field(r.data(), r.size(), c.record);
    double x = 0, y = 0;
    // z and the status start at values that the call should not leave behind, so an output that
    // was never set shows up. For "1 2" the z must become 0, the missing value.
    float z = -1;
    int32_t st = 9;
    gbfxyz_(r.data(), &x, &y, &z, &st, r.size());
    EXPECT_EQ(st, c.status) << c.record;
    if (st == 0) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
      EXPECT_EQ(z, c.z) << c.record;
    }
  }
  // The last case, "x 2 3", is a syntax error, so its message is the newest one.
  EXPECT_EQ(last(), "Syntax error encountered in generate line file.");
  std::array<char, 80> r;
  qxb::put_field(r.data(), r.size(), "  17,5 6 7");
  int32_t id = 0, st = 9;
  double x = 0, y = 0;
  float z = 0;
  gbfixyz_(r.data(), &id, &x, &y, &z, &st, r.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(id, 17);
  EXPECT_EQ(z, 7.0f);
  // The first has an id but no coordinates, the second an id too large for 32 bits, and the third
  // an id that is not a number.
  for (const char *bad : {"17", "1e20 1 2", "A 1 2"}) {
    qxb::put_field(r.data(), r.size(), bad);
    gbfixyz_(r.data(), &id, &x, &y, &z, &st, r.size());
    EXPECT_EQ(st, -4) << bad;
  }
}

TEST_F(GenerateFiles, LinesAreWrittenInTheLayoutAndReadBack) {
  // With -1 as the missing z, the middle vertex below counts as having none.
  gbfiniC(-1.0f);
  const int32_t ch = gbfcreC(path("l.gen").c_str());
  ASSERT_EQ(ch, 1);
  gbfwtypC(ch, 1);
  const std::array<double, 6> xy = {1.5, 2.5, 3, 4, 5, 6};
  std::array<float, 3> z = {10, -1, 12};
  // The sign of the code is not written: -3 appears in the file as 3, and the reader works out the
  // sign again from the z values.
  const int32_t code = -3, n = 3;
  gbfwlin_(&ch, &code, xy.data(), z.data(), &n);
  EXPECT_EQ(z[1], -9999.0f);  // replaced in the caller's array
  gbfclosC(ch);
  const std::string text = text_of("l.gen");
  EXPECT_EQ(text.substr(0, text.find('\n')), "      3");
  // A vertex is two numbers 25 wide with 17 decimals and one 15 wide with 7 decimals, and the code
  // line above it is 7 wide.
  EXPECT_NE(text.find("      1.50000000000000000      2.50000000000000000     10.0000000"),
            std::string::npos);
  EXPECT_NE(text.find("  -9999.0000000"), std::string::npos);
  // The first END closes the line; the second ends the file and is added by the close.
  EXPECT_EQ(text.substr(text.size() - 8), "END\nEND\n");

  const int32_t rd = gbfopenC(path("l.gen").c_str(), 1, "", 0);
  ASSERT_EQ(rd, 1);
  Feature f = read(rd);
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.n, 3);
  // One vertex without z is enough to negate the code of the whole line, and its stored -9999
  // comes back as the current missing value, -1.
  EXPECT_EQ(f.code, -3);  // a vertex without z
  EXPECT_EQ(f.z[1], -1.0f);
  EXPECT_EQ(read(rd).status, -1);
  gbfclosC(rd);
  EXPECT_EQ(text_of("l.gen"), text);  // no END added to a file read
}

// The writer gathers its records in buffers of 1 MiB: a line longer than a
// buffer, and many small records across the buffers' edges, come out as
// the same bytes as records written one by one, and the name shows the
// file only once it is closed.
TEST_F(GenerateFiles, BufferedRecordsGiveTheSameBytesAcrossTheBufferEdges) {
  // This repeats the writer's format independently, so the expected text does not depend on the
  // code under test. A vertex takes 25 + 25 + 15 characters and a newline, 66 bytes.
  auto vertex = [](double x, double y, float z) {
    char b[80];
    std::snprintf(b, sizeof b, "%25.17f%25.17f%15.7f\n", x, y, static_cast<double>(z));
    return std::string(b);
  };
  // A line of 40,000 vertices (2.6 MB) and then 20,000 lines of two.
  const int32_t ch = gbfcreC(path("big.gen").c_str());
  ASSERT_EQ(ch, 1);
  gbfwtypC(ch, 1);
  std::string want;
  constexpr int32_t kLong = 40'000;
  std::vector<double> xy(2 * kLong);
  std::vector<float> z(kLong);
  want += "      3\n";
  for (int32_t i = 0; i < kLong; ++i) {
    // Multiples of 0.25 and 0.5 are exact in binary and need few decimals, so the comparisons
    // after reading back can be exact.
    xy[2 * i] = 0.25 * i;
    xy[2 * i + 1] = -0.5 * i;
    // z runs from 1 to 7 and never equals the missing value 0; otherwise the writer would replace
    // it with -9999 and the texts would differ.
    z[i] = static_cast<float>(i % 7) + 1;
    want += vertex(xy[2 * i], xy[2 * i + 1], z[i]);
  }
  want += "END\n";
  int32_t code = 3, n = kLong;
  gbfwlin_(&ch, &code, xy.data(), z.data(), &n);
  for (int32_t k = 0; k < 20'000; ++k) {
    const double two[4] = {1.0 * k, 2.0, 3.0, 4.0 * k};
    float zz[2] = {1, 2};
    // Codes 0 to 3 need no closed line, so two separate end points are accepted for each of them.
    code = k % 4;  // open types: a line of two is fine
    n = 2;
    gbfwlin_(&ch, &code, two, zz, &n);
    char id[16];
    std::snprintf(id, sizeof id, "%7d\n", code);
    want += id + vertex(two[0], two[1], 1) + vertex(two[2], two[3], 2) + "END\n";
  }
  want += "END\n";
  // The records written so far are in a work file or in memory, so no half-written file can be
  // seen under the final name.
  EXPECT_FALSE(std::filesystem::exists(path("big.gen"))) << "published before its close";
  gbfclosC(ch);
  EXPECT_TRUE(qxb::testing::messages().empty());
  EXPECT_EQ(text_of("big.gen"), want);
  // Read back whole: the long line in pieces that share their joining
  // vertex, then every short line.
  const int32_t rd = gbfopenC(path("big.gen").c_str(), 1, " ", 0);
  ASSERT_EQ(rd, 1);
  int32_t at = 0, lines = 0;
  // Counted from 0, the first piece holds vertices 0 to 19,999 and the second 19,999 to 39,998,
  // which leaves 39,998 and 39,999 for a third piece of two.
  for (int piece = 0; piece < 2; ++piece) {
    const Feature f = read(rd);
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.code, 3);
    EXPECT_EQ(f.n, kPiece);
    for (int32_t i = 0; i < f.n; ++i) {
      EXPECT_EQ(f.xy[2 * i], xy[2 * (at + i)]);
      EXPECT_EQ(f.z[i], z[at + i]);
    }
    // Moves on by one less than was delivered, because the next piece begins with the last vertex
    // of this one.
    at += f.n - 1;
  }
  Feature f = read(rd);
  EXPECT_EQ(f.n, 2) << "the last vertex and the one before it";
  EXPECT_EQ(f.xy[2], xy[2 * (kLong - 1)]);
  for (;;) {
    f = read(rd);
    if (f.status != 0) break;
    // xy[3] is the y of the second vertex, written as 4 x k, so a lost, repeated or reordered line
    // would show here.
    EXPECT_EQ(f.xy[3], 4.0 * lines) << lines;
    ++lines;
  }
  EXPECT_EQ(lines, 20'000);
  EXPECT_EQ(f.status, -1);
  gbfclosC(rd);
}

// A model of a vertex record's decoding, written from the format: fields
// separated by blanks (tabs, carriage returns, NULs) and commas, each cut to
// 30 characters; a plain decimal number (an optional "-", digits, an
// optional point and digits, an optional "E", sign and digits) is read as
// std::from_chars reads it, anything else by the base library's decstr_;
// x and y must decode, a z that does not is missing.  0 or -4 (-1 and -2
// for "END" and blank records).
int32_t model_xyz(std::string_view rec, double &x, double &y, float &z, float missing) {
  // Anything past the 80th character is not part of the record.
  std::string r(rec.substr(0, std::min<std::size_t>(rec.size(), 80)));
  for (char &c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The comma separates fields but does not count as blank in the test for an empty record below,
  // so a record of commas alone is an error (-4) and not blank (-2).
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0' || c == ','; };
  // The end mark is tested before any blanks are skipped, so only an END in the first column
  // counts.
  if (r.compare(0, 3, "END") == 0) return -1;
  if (std::all_of(r.begin(), r.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0'; }))
    return -2;
  std::size_t at = 0;
  // Each call takes the next field and moves the shared position on. When the record is used up it
  // returns an empty string, which decode does not take as a plain number.
  auto field = [&] {
    while (at < r.size() && blank(r[at])) ++at;
    const std::size_t from = at;
    while (at < r.size() && !blank(r[at])) ++at;
    // A field is cut after 30 characters, but the position has already passed all of it. Of the
    // 35-digit number in the test the last 5 digits are dropped, not read as the next field.
    return r.substr(from, std::min<std::size_t>(at - from, 30));
  };
  auto decode = [](std::string f, double &v) {
    std::size_t i = 0;
    // Skips a run of digits and tells whether there was at least one.
    auto digits = [&] {
      const std::size_t from = i;
      while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
      return i > from;
    };
    if (i < f.size() && f[i] == '-') ++i;
    bool plain = digits();
    // Digits after the point are optional, so "5." is plain; ".5" is not, because it has no digit
    // before the point, and goes to decstr_.
    if (plain && i < f.size() && f[i] == '.') ++i, digits();
    if (plain && i < f.size() && f[i] == 'E') {
      ++i;
      if (i < f.size() && (f[i] == '-' || f[i] == '+')) ++i;
      plain = digits();
    }
    if (plain && i == f.size()) {
      if (const auto e = f.find("E+"); e != std::string::npos) f.erase(e + 1, 1);
      const auto res = std::from_chars(f.data(), f.data() + f.size(), v);
      // A number out of range does not decode: 1e400 as x makes the record an error, and 1e-400 as
      // z counts as missing.
      return res.ec == std::errc() && res.ptr == f.data() + f.size() && std::isfinite(v);
    }
    int32_t st = 0;
    decstr_(f.data(), &v, &st, f.size());
    return st == 0 && std::isfinite(v);
  };
  // The order matters, since each call of field() consumes input; || evaluates x before y and
  // stops when x fails.
  if (!decode(field(), x) || !decode(field(), y)) return -4;
  double zv = 0;
  z = decode(field(), zv) ? static_cast<float>(zv) : missing;
  return 0;
}

// Vertex records are decoded where they lie in the file when their fields
// are plain numbers; every record must read as the model decodes it, and
// gbfxyz_ of the record as the readers take it must agree.
TEST_F(GenerateFiles, VertexRecordsReadAsTheirRecordsDecode) {
  // The list covers signed zeros, bare points, D exponents, hexadecimal and NaN spellings, empty
  // fields between commas, fields over 30 characters and text near the 80th column.
  std::vector<std::string> records = {
      "100.5,200.25,12", "1.5e3 2E+2 3", "1.5E-3 2e-2 3e0", "  -0.0 0.0", ".5 1 2", "-.5 1 2",
      "1 2 3 4", "1\t2\t3\r", "1 2 x", "1 2 NaN", "1 2 inf", "1e400 2", "1 2 1e-400",
      "1 2 1e40", "0x10 2", "1d5 2 3D1", "-5 -6 -7.25", "1,,2", "1 2,", ",1 2", "1.2.3 4",
      "12345678901234567890123456789012345 1 2", "1 2 3" + std::string(72, ' ') + "4",
      std::string(76, ' ') + "1 2", "7 8 9" + std::string(70, ' ') + "12345", "5. 6. 7.",
      "+1 2 3", "1 -2 -", "00012 -00.500 1E+005", "1 2 3x", "1-2 3 4"};
  // The seed is fixed, so each run tests the same records and a failure can be repeated.
  std::mt19937 rng(3);
  const std::string pieces[] = {"1", "-2.5", "0.125", "1e3", "3E-2", ",", " ", "\t", "x", ".", "-",
                                "E", "7", "123456789012", "D2"};
  for (int k = 0; k < 600; ++k) {
    std::string r;
    // Joins 1 to 9 pieces without adding separators, so most numbers run into each other and many
    // records are malformed.
    for (int m = 0, len = 1 + static_cast<int>(rng() % 9); m < len; ++m) r += pieces[rng() % std::size(pieces)];
    records.push_back(r);
  }
  // The records that decode go into one file, a feature each; those that
  // do not (-4) into another, each as the first vertex of a feature that
  // ends there (-2) and is followed by a feature of two vertices, which
  // reads whole only when the record was rejected.
  struct Decoded {
    std::string rec;
    double x, y;
    float z;
  };
  std::vector<Decoded> good;
  std::vector<std::string> bad;
  for (const std::string &rec : records) {
    SCOPED_TRACE(rec);
    Decoded d{rec, 0, 0, 0};
    // The missing value passed is 0, the one that the fixture set with gbfiniC.
    const int32_t st = model_xyz(rec, d.x, d.y, d.z, 0.0f);
    // gbfxyz_ on the record as the readers take it agrees with the model.
    std::array<char, 80> r;
    // The readers hand over records of 80 characters, in upper case and padded with blanks, so the
    // same form is built here.
    r.fill(' ');
    for (std::size_t i = 0; i < std::min(rec.size(), r.size()); ++i)
      r[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(rec[i])));
    double x = 0, y = 0;
    float z = 0;
    int32_t got = 9;
    gbfxyz_(r.data(), &x, &y, &z, &got, r.size());
    EXPECT_EQ(got, st);
    if (st == 0) {
      // Comparing bytes tells -0.0 from 0.0, which == would not, and demands the last bit of each
      // value.
      EXPECT_EQ(std::memcmp(&x, &d.x, sizeof x), 0) << x << " vs " << d.x;
      EXPECT_EQ(std::memcmp(&y, &d.y, sizeof y), 0) << y << " vs " << d.y;
      EXPECT_EQ(std::memcmp(&z, &d.z, sizeof z), 0) << z << " vs " << d.z;
      good.push_back(d);
    }
    // Blank records (-2) go into neither file, because they do not stand for a vertex.
    if (st == -4) bad.push_back(rec);
  }
  // Both groups must be well filled, or the file checks below would pass without testing much.
  EXPECT_GT(good.size(), 40u);
  EXPECT_GT(bad.size(), 60u);
  std::string text;
  // The record is written twice because a line needs two vertices; with only one, the reader would
  // log a message and double it.
  for (const Decoded &d : good) text += "1\n" + d.rec + "\n" + d.rec + "\nEND\n";
  put("good.gen", text + "END\n");
  text.clear();
  for (const std::string &rec : bad) text += "1\n" + rec + "\n2\n5 5 5\n5 5 5\nEND\n";
  put("bad.gen", text + "END\n");
  int32_t rd = gbfopenC(path("good.gen").c_str(), 1, " ", 0);
  ASSERT_EQ(rd, 1);
  for (const Decoded &d : good) {
    SCOPED_TRACE(d.rec);
    const Feature f = read(rd);
    ASSERT_EQ(f.status, 0);
    ASSERT_EQ(f.n, 2);
    EXPECT_EQ(std::memcmp(&f.xy[0], &d.x, sizeof d.x), 0) << f.xy[0] << " vs " << d.x;
    EXPECT_EQ(std::memcmp(&f.xy[1], &d.y, sizeof d.y), 0) << f.xy[1] << " vs " << d.y;
    EXPECT_EQ(std::memcmp(&f.z[0], &d.z, sizeof d.z), 0) << f.z[0] << " vs " << d.z;
  }
  EXPECT_EQ(read(rd).status, -1);
  gbfclosC(rd);
  rd = gbfopenC(path("bad.gen").c_str(), 1, " ", 0);
  ASSERT_EQ(rd, 1);
  for (const std::string &rec : bad) {
    SCOPED_TRACE(rec);
    // The record itself gives -4, but the reader reports the feature that it cuts off as -2.
    EXPECT_EQ(read(rd).status, -2);
    const Feature f = read(rd);
    ASSERT_EQ(f.status, 0);
    EXPECT_EQ(f.code, 2);
    EXPECT_EQ(f.n, 2);
  }
  gbfclosC(rd);
}

TEST_F(GenerateFiles, LineCodesAndChecksFollowTheirTypes) {
  put("c.gen",
      "6\n0 0 1\n1 0 1\n1 1 1\nEND\n"        // SOFTCLIP not closed
      "5\n0 0 1\n1 0 2\n0 0 1\nEND\n"        // HARDREPLACE: z of vertex 1
      "7\n0 0 1\n1 0 2\n0 0 3\nEND\n"        // HARDCLIP: end z differ
      "10\n0 0 5\n1 1 6\nEND\n"              // BARRIER: no z, code kept
      "1\n0 0 5\n1 1\nEND\n"                 // MASS without a z
      "4\n0 0\n1 1\n0 0\nEND\n"              // replace without z
      "12\n0 0 1\n1 1 1\nEND\n"              // no such code
      "2\n0 0 1\nEND\nEND\n");               // one vertex
  // With "#" each feature's code comes from its own first line, so every check below meets the
  // type written in the file. A feature that fails is passed over, and the next read starts at the
  // following one.
  const int32_t ch = gbfopenC(path("c.gen").c_str(), 1, "#", 0);
  ASSERT_GT(ch, 0);
  Feature f = read(ch);
  EXPECT_EQ(f.status, -5);
  EXPECT_EQ(last(), "Surface feature type 6 is not topologically closed (GBFRLIN).");
  f = read(ch);
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.code, 5);
  // A replace type gives all its vertices the z of the first one, so the 2 written for the second
  // vertex comes back as 1.
  EXPECT_EQ(f.z[1], 1.0f);
  f = read(ch);
  EXPECT_EQ(f.status, -13);
  EXPECT_EQ(last(), "Surface feature type 7has different starting and ending Z (GBFRLIN).");
  f = read(ch);
  // The z values 5 and 6 are dropped, yet the code stays positive: a barrier has no z by nature,
  // so the sign has nothing to tell.
  EXPECT_EQ(f.code, 10);
  EXPECT_EQ(f.z[0], 0.0f);  // the missing-z value
  f = read(ch);
  // The second vertex has no z, so the code 1 comes back as -1.
  EXPECT_EQ(f.code, -1);
  f = read(ch);
  EXPECT_EQ(f.status, -7);
  EXPECT_EQ(last(), "Surface feature type 4 replace must have Z");
  f = read(ch);
  EXPECT_EQ(f.status, -3);
  EXPECT_EQ(qxb::testing::messages().back().text,
            "Invalid SFTYPE (12) encountered in generate file (GBFSFTY).");
  f = read(ch);
  // A line with a single vertex is not refused: the vertex is doubled so that the caller gets two
  // equal points, and a message reports it.
  EXPECT_EQ(f.n, 2);
  EXPECT_EQ(f.xy[2], f.xy[0]);
  EXPECT_EQ(last(), "Break line with one point (GBFREAD): 0.0000, 0.0000, 1.000");
  EXPECT_EQ(read(ch).status, -1);
  gbfclosC(ch);
}

TEST_F(GenerateFiles, AFixedCodeGivesEveryFeatureThatCode) {
  // Neither code would do if it were used: 99 is not on the list and 0 is IGNORE. Both are passed
  // over for the fixed code 3, and it stays positive because every vertex has a z.
  put("h.gen", "99\n0 0 1\n1 1 1\nEND\n0\n0 0 1\n2 2 2\nEND\nEND\n");
  const int32_t ch = gbfopenC(path("h.gen").c_str(), 1, "hardline", 0);
  EXPECT_EQ(read(ch).code, 3);
  EXPECT_EQ(read(ch).code, 3);
  gbfclosC(ch);
}

// A plain file of arcs with their ids 1..5 (x y vertices, no z), as other
// programs write them: read with "#" the ids are taken as codes, so the
// first three come back as codes (negated: no z) and id 4, a closed type,
// stops the reading of that line; read with a fixed code every id is lost.
TEST_F(GenerateFiles, APlainArcFileDoesNotGiveItsIdsBack) {
  // Arc n runs from (0, n) through (5, n + 1) to (9, n), so it is open and its first y repeats the
  // id.
  std::string text;
  for (int id = 1; id <= 5; ++id)
    text += std::to_string(id) + "\n0 " + std::to_string(id) + "\n5 " + std::to_string(id + 1) +
            "\n9 " + std::to_string(id) + "\nEND\n";
  put("arcs.gen", text + "END\n");
  int32_t ch = gbfopenC(path("arcs.gen").c_str(), 1, "#", 0);
  ASSERT_GT(ch, 0);
  for (int32_t id = 1; id <= 3; ++id) {
    const Feature f = read(ch);
    EXPECT_EQ(f.status, 0) << id;
    EXPECT_EQ(f.code, -id) << "the id read as a code, negated for a line without z";
  }
  // Arc 4 starts at (0, 4) and ends at (9, 4), so it fails the test for a closed line.
  EXPECT_EQ(read(ch).status, -5) << "id 4 is SOFTREPLACE, a closed type";
  gbfclosC(ch);
  ch = gbfopenC(path("arcs.gen").c_str(), 1, "SOFTLINE", 0);
  ASSERT_GT(ch, 0);
  for (int id = 1; id <= 5; ++id) {
    const Feature f = read(ch);
    EXPECT_EQ(f.status, 0) << id;
    EXPECT_EQ(f.code, -2) << "the fixed code (negated: no z), never the id";
    EXPECT_EQ(f.xy[1], id) << "the vertices are read all the same";
  }
  EXPECT_EQ(read(ch).status, -1);
  gbfclosC(ch);
}

TEST_F(GenerateFiles, LongLinesComeInPiecesSharingTheirJoiningVertex) {
  // The two lengths are one vertex over a full piece and exactly one piece, the two sides of the
  // limit.
  for (int32_t total : {kPiece + 1, kPiece}) {
    std::string text = "3\n";
    for (int32_t i = 1; i <= total; ++i) text += std::to_string(i) + " 0 1\n";
    text += "END\nEND\n";
    put("long.gen", text);
    put("short.gen", "2\n7 7 1\n8 8 1\nEND\nEND\n");
    const int32_t a = gbfopenC(path("long.gen").c_str(), 1, "", 0);
    const int32_t b = gbfopenC(path("short.gen").c_str(), 1, "", 0);
    Feature f = read(a);
    EXPECT_EQ(f.n, kPiece);
    EXPECT_EQ(f.xy[2 * (kPiece - 1)], kPiece);
    // Reading the second channel between the two pieces shows that the vertex carried over is kept
    // for each channel.
    EXPECT_EQ(read(b).xy[0], 7);  // the other channel keeps its own vertices
    f = read(a);
    EXPECT_EQ(f.code, 3);
    EXPECT_EQ(f.n, 2);
    EXPECT_EQ(f.xy[0], kPiece);
    // With 20,001 vertices the second piece joins 20,000 to 20,001. With exactly 20,000 nothing is
    // left after the joining vertex, so it is delivered twice to make a line of two.
    EXPECT_EQ(f.xy[2], total == kPiece ? kPiece : kPiece + 1);
    EXPECT_EQ(read(a).status, -1);
    gbfclosC(a);
    gbfclosC(b);
  }
}

TEST_F(GenerateFiles, PointsReadWithTheirStatuses) {
  gbfiniC(-5.0f);
  const int32_t ch = gbfcreC(path("p.gen").c_str());
  gbfwtypC(ch, 3);
  const double xy[2] = {1, 2};
  gbfwpntC(ch, 0, xy, 7.0f);
  // The z equals the missing value set above, so it goes to the file as -9999 and the reader
  // refuses the point.
  gbfwpntC(ch, 1, xy, -5.0f);
  gbfclosC(ch);
  std::ofstream(path("p.gen"), std::ios::app) << "";
  std::string text = text_of("p.gen");
  // Cuts the closing "END" and its newline, 4 characters, and adds two points by hand: one whose z
  // of -9999.4 still counts as missing, and one with code 2, which is refused with -4.
  text = text.substr(0, text.size() - 4) + "1 3 4 -9999.4\n2 5 6 7\nEND\n";
  put("p.gen", text);
  const int32_t rd = gbfopenC(path("p.gen").c_str(), 2, "", 0);
  Feature f = read(rd);
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.n, 1);
  EXPECT_EQ(f.z[0], 7.0f);
  EXPECT_EQ(read(rd).status, -5);  // written as -9999.0
  EXPECT_EQ(read(rd).status, -5);
  EXPECT_EQ(last(), "Missing data value encountered in point generate file (GBFRPNT).");
  f = read(rd);
  EXPECT_EQ(f.status, -4);
  EXPECT_EQ(read(rd).status, -1);
  EXPECT_EQ(read(rd).status, -1);  // the end stays the end
  gbfclosC(rd);
}

TEST_F(GenerateFiles, ChannelsAreTakenLowestFirstAndFreedOnFailures) {
  put("a.gen", "END\n");
  EXPECT_EQ(gbfopenC(path("none.gen").c_str(), 1, "", 0), -1);
  // ELEV is no code word, so a table named after the file is looked for. The failure must give its
  // channel back, or the first channel opened below would not be 1.
  EXPECT_EQ(gbfopenC(path("a.gen").c_str(), 1, "ELEV", 0), -5);  // no code table
  EXPECT_EQ(last(), "Unable to open table " + path("a.code") + " (GBFOPEN).");
  std::vector<int32_t> open;
  // Twenty channels are all there are, so this fills the table.
  for (int k = 0; k < 20; ++k) open.push_back(gbfopenC(path("a.gen").c_str(), 1, "", 0));
  EXPECT_EQ(open.front(), 1);
  EXPECT_EQ(open.back(), 20);
  // Frees one channel in the middle; the next open must find this gap, and the one after it has
  // nowhere to go.
  gbfclosC(7);
  EXPECT_EQ(gbfopenC(path("a.gen").c_str(), 1, "", 0), 7);
  gbfopenC(path("a.gen").c_str(), 1, "", 0);
  EXPECT_TRUE(qxb_last_call_fatal());
  EXPECT_EQ(last(), "No more channels available (GBFOPEN).");
  for (int32_t k = 1; k <= 20; ++k) gbfclosC(k);
  // Numbers outside the table are accepted and do nothing.
  gbfclosC(0);
  gbfclosC(99);
  // The file was opened and closed many times for reading, and no close added an END to it.
  EXPECT_EQ(text_of("a.gen"), "END\n");
}

TEST_F(GenerateFiles, ChannelMisuseIsFatal) {
  put("a.gen", "END\n");
  const int32_t rd = gbfopenC(path("a.gen").c_str(), 1, "", 0);
  const double xy[4] = {0, 0, 1, 1};
  gbfwlinC(rd, 1, xy, 0.0f, 2);
  EXPECT_EQ(last(), "Attempt to write read only break file (GBFWLIN)");
  gbfwtypC(rd, 1);
  EXPECT_EQ(last(), "Break file is read only (GBFWTYP).");
  const int32_t wr = gbfcreC(path("w.gen").c_str());
  gbfwtypC(wr, 5);
  EXPECT_EQ(last(), "Invalid break file feature type (GBFWTYP).");
  int32_t code = 0, n = 0;
  // These buffers are far smaller than a read may fill, which is enough only because the read is
  // refused before it delivers anything.
  std::vector<double> buf(8);
  std::vector<float> z(4);
  gbfreadC(wr, &code, buf.data(), z.data(), &n);
  EXPECT_EQ(last(), "Attempt to read write only break file (GBFREAD)");
  // The earlier call with type 5 was refused, so a valid type is set before the write is tried.
  gbfwtypC(wr, 1);
  const int32_t one = 1;
  gbfwrit_(&wr, &code, xy, z.data(), &one);
  // The writer refuses a line of one vertex, while the reader would double it.
  EXPECT_EQ(last(), "Break line with one point (GBFWRIT).");
  gbfopenC(path("a.gen").c_str(), 3, "", 0);
  EXPECT_EQ(last(), "Invalid generate file type argument (GBFOPEN)");
}

TEST_F(GenerateFiles, SplitWritesAndFileRoutines) {
  gbfiniC(-1.0f);
  const int32_t ch = gbfcreC(path("s.gen").c_str());
  gbfwtypC(ch, 1);
  std::vector<double> xy = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
  std::vector<float> z = {10, -1, 12, 13, -1, 15};
  const int32_t code = 2, n = 6;
  // Vertices 2 and 5 have no z and split the line into runs of 1, 2 and 1 vertices. A run of one
  // is no line, so only vertices 3 and 4 are written.
  gbfwls_(&ch, &code, xy.data(), z.data(), &n);
  gbfclosC(ch);
  const int32_t rd = gbfopenC(path("s.gen").c_str(), 1, "", 0);
  Feature f = read(rd);
  EXPECT_EQ(f.n, 2);
  EXPECT_EQ(f.xy[0], 3);
  EXPECT_EQ(f.z[1], 13.0f);
  EXPECT_EQ(read(rd).status, -1);
  gbfclosC(rd);
  int32_t exists = 0, st = 0;
  const std::string p = path("s.gen"), q = path("gone.gen");
  gbfexi_(p.data(), &exists, p.size());
  // A file that exists is reported as -1 and a missing one as 0.
  EXPECT_EQ(exists, -1);
  gbfdel_(q.data(), &st, q.size());
  EXPECT_EQ(st, -1);
  EXPECT_EQ(last(), "Break file " + q + " does not exists (GBFDEL).");
  gbfdel_(p.data(), &st, p.size());
  EXPECT_EQ(st, 0);
  gbfexi_(p.data(), &exists, p.size());
  EXPECT_EQ(exists, 0);
}

TEST_F(GenerateFiles, TheExtentScanGivesBoxZRangeAndCount) {
  put("b.gen", "1\n0 0\n5 1\nEND\n2\n-2 3 4\n1 9 8\nEND\n3\n7 -1 2\n0 0 6\nEND\nEND\n");
  std::array<double, 4> box{};
  std::array<float, 2> zr{};
  int32_t count = 0, st = 9, type = 1;
  const std::string p = path("b.gen");
  bfbox_(p.data(), &type, box.data(), zr.data(), &count, &st, p.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(count, 3);
  // The box is x minimum, y minimum, x maximum, y maximum over all three lines: -2 comes from the
  // second line, -1 and 7 from the third and 9 from the second.
  EXPECT_EQ(box, (std::array<double, 4>{-2, -1, 7, 9}));
  // The first line has no z. It counts for the box and the number of features but not for the z
  // range, which would otherwise start at 0.
  EXPECT_EQ(zr, (std::array<float, 2>{2, 8}));
  put("noz.gen", "1\n0 0\n1 1\nEND\nEND\n");
  const std::string q = path("noz.gen"), r = path("none.gen");
  bfbox_(q.data(), &type, box.data(), zr.data(), &count, &st, q.size());
  // A file without any z gives -1, the same status as a file that cannot be opened.
  EXPECT_EQ(st, -1);
  bfbox_(r.data(), &type, box.data(), zr.data(), &count, &st, r.size());
  EXPECT_EQ(st, -1);
  put("cut.gen", "1\n0 0 1\n1 1 1\n");  // the end inside a line
  const std::string c = path("cut.gen");
  bfbox_(c.data(), &type, box.data(), zr.data(), &count, &st, c.size());
  EXPECT_EQ(st, -6);
  qxb::testing::clear_messages();
  // The invalid type 7 is used only to provoke a message, which shows that the scan turned message
  // output back on when it was done.
  gbfopenC(r.c_str(), 7, "", 0);  // messages are on again
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_FALSE(qxb::testing::messages().back().suppressed);
  // All 20 channels can be opened in order, so none of the scans, including those that failed,
  // kept one.
  for (int32_t k = 1; k <= 20; ++k) EXPECT_EQ(gbfopenC(p.c_str(), 1, "", 0), k);
}

// Random text: long lines, commas, tabs, CR-LF, huge numbers, missing ENDs.
TEST_F(GenerateFiles, RandomTextGivesOnlyTheTableStatusesAndFreesEveryChannel) {
  // These are the statuses that reading may give; any other one means that bad text led the reader
  // astray.
  const std::set<int32_t> allowed = {0, -1, -2, -3, -4, -5, -6, -7, -12, -13};
  const char *pieces[] = {"END", "1", "3", "12", "-4", "1e308", "9e99", "2.5", ",", " ", "\t",
                          "\r\n", "\n", "x", "-9999", "0", "10", "99999999999", "..", "5,6,7"};
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int len = static_cast<int>(rng() % 200);
    for (int k = 0; k < len; ++k) {
      text += pieces[rng() % std::size(pieces)];
      if (rng() % 3 == 0) text += ' ';
      // About once in 50 pieces a run of up to 299 digits is added, much longer than a record of
      // 80 characters.
      if (rng() % 50 == 0) text += std::string(rng() % 300, '7');
    }
    put("r.gen", text);
    for (int32_t type : {1, 2}) {
      for (const char *arg : {" ", "HARDLINE"}) {
        const int32_t ch = gbfopenC(path("r.gen").c_str(), type, arg, 0);
        // Getting channel 1 every time shows that the previous round gave its channel back.
        ASSERT_EQ(ch, 1);
        std::vector<double> xy(2 * kPiece + 2);
        std::vector<float> z(kPiece + 1);
        int32_t status = 0;
        // Reading goes on after a bad feature and stops only at the end (-1) or at a read error
        // (-6). The cap of 1000 reads ends the loop if a reader stops making progress.
        for (int reads = 0; reads < 1000 && status != -1 && status != -6; ++reads) {
          int32_t code = 0, n = 0;
          status = gbfreadC(ch, &code, xy.data(), z.data(), &n);
          ASSERT_TRUE(allowed.count(status)) << status << "\n" << text;
        }
        gbfclosC(ch);
      }
      std::array<double, 4> box{};
      std::array<float, 2> zr{};
      int32_t count = 0, st = 0;
      const std::string p = path("r.gen");
      bfbox_(p.data(), &type, box.data(), zr.data(), &count, &st, p.size());
      ASSERT_TRUE(allowed.count(st)) << st;
    }
  }
  // Creating 20 files takes channels 1 to 20 in order, which would fail if any of the rounds had
  // left one open.
  for (int32_t k = 1; k <= 20; ++k) ASSERT_EQ(gbfcreC(path("f" + std::to_string(k)).c_str()), k);
}

}  // namespace

namespace {

// Code tables: roads.gen beside the table roads.code (ROADS-ID, SFT).
class CodeTables : public tables_test::TablesTest {
 protected:
  void SetUp() override {
    // The base class prepares the table workspace that define and ws rely on, so it runs first.
    TablesTest::SetUp();
    gbfiniC(0.0f);
    const int32_t ch = define("ROADS.CODE");
    ASSERT_GT(ch, 0);
    ASSERT_EQ(add(ch, "ROADS-ID", 5, 4), 0);
    ASSERT_EQ(add(ch, "SFT", 5, 4), 0);
    // Each row is an id and its code. Id 3 has no row and id 4 maps to 12, which is no valid code,
    // so both ways for a lookup to fail are covered.
    const int32_t rows[][2] = {{1, 3}, {2, 6}, {4, 12}};
    for (int32_t r = 1; r <= 3; ++r) {
      std::string rec(8, '\0');
      // A record is two 4-byte integers side by side, matching the two columns defined above, so a
      // row can be copied as it is.
      std::memcpy(rec.data(), rows[r - 1], 8);
      int32_t st = 0;
      tavput_(&ch, &r, rec.data(), &st);
      ASSERT_EQ(st, 0);
    }
    // The table is closed before gbfopenC looks it up by the name of the generate file.
    tavcls_(&ch);
    std::ofstream(ws + "/roads.gen")
        << "1\n0 0 1\n1 1 1\nEND\n2\n0 0 1\n1 0 1\n0 0 1\nEND\n3\n0 0 1\n1 1 1\nEND\n"
           "4\n0 0 1\n1 1 1\nEND\nEND\n";
  }
  // Reads one feature for its status and code only and drops the vertices.
  int32_t read(int32_t ch, int32_t &code) {
    std::vector<double> xy(2 * kPiece + 2);
    std::vector<float> z(kPiece + 1);
    int32_t n = 0;
    return gbfreadC(ch, &code, xy.data(), z.data(), &n);
  }
};

TEST_F(CodeTables, CodesComeFromTheTableBesideTheFile) {
  const int32_t ch = gbfopenC((ws + "/roads.gen").c_str(), 1, "SFT", 0);
  ASSERT_EQ(ch, 1);
  int32_t code = 0;
  EXPECT_EQ(read(ch, code), 0);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(read(ch, code), 0);
  // Id 2 maps to 6, a closed type, and its line in roads.gen returns to its start with the same z,
  // so it passes the checks.
  EXPECT_EQ(code, 6);
  EXPECT_EQ(read(ch, code), -3);  // id 3 has no record
  EXPECT_EQ(qxb::testing::messages().back().text,
            "Failed searching surface feature type forcode 3 (GBFSFTY).");
  EXPECT_EQ(read(ch, code), -3);  // code 12 is no code
  EXPECT_EQ(read(ch, code), -1);
  gbfclosC(ch);
  // The table exists but has no such column, which gives the same -5 as a missing table.
  EXPECT_EQ(gbfopenC((ws + "/roads.gen").c_str(), 1, "NOPE", 0), -5);
  EXPECT_EQ(gbfopenC((ws + "/roads.gen").c_str(), 1, " ", 0), 1);  // the channel is free again
  gbfclosC(1);
}

TEST_F(CodeTables, ASelectionMaskSkipsFeaturesWhoseRecordBitIsClear) {
  // Bit 0 of the mask stands for record 1, so the value 1 selects that record and leaves out
  // records 2 and 3.
  const int32_t ch = gbfopenC((ws + "/roads.gen").c_str(), 1, "SFT", 1);  // record 1 only
  int32_t code = 0;
  EXPECT_EQ(read(ch, code), 0);
  EXPECT_EQ(code, 3);
  // A feature that is left out by the mask gives no status of its own: this one read passes over
  // feature 2 and reports feature 3.
  EXPECT_EQ(read(ch, code), -3);  // record 2 skipped; id 3 not found
  gbfclosC(ch);
}

}  // namespace
