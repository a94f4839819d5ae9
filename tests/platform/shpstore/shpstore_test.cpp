// Variable-record files of type code 0 named ".shp" are shapefiles in the
// published layout with their index file: the bytes of both files, reopening
// with and without the index, rewrites, gaps, deletion, damaged files, and
// the partners that travel with a file by name.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "qxbase/testing.hpp"
#include "qxbase/vfile.h"
#include "support/files.hpp"
#include "support/qxtest.hpp"

namespace {

namespace fs = std::filesystem;
using qxtest::Bytes;
using qxtest::read_bytes;
using qxtest::write_bytes;

// Each byte is widened to uint32_t before it is shifted, since a byte of 128 or more moved up by
// 24 would not fit a signed int. Nothing checks the range: at + 3 must lie inside b.
int32_t be32(const Bytes &b, std::size_t at) {
  return static_cast<int32_t>(uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 |
                              uint32_t{b[at + 2]} << 8 | uint32_t{b[at + 3]});
}
// The least significant byte comes first here. The tests use it from byte 28 on, for the user
// header and the record contents, while lengths, offsets and record numbers are read with be32.
int32_t le32(const Bytes &b, std::size_t at) {
  return static_cast<int32_t>(uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 |
                              uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24);
}

// Overwrites four bytes in place to forge index entries and record headers, so b must already
// reach past at + 3. The shifts work on the unsigned copy, which keeps them plain for a negative
// v.
void put_be32(Bytes &b, std::size_t at, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  b[at] = static_cast<unsigned char>(u >> 24);
  b[at + 1] = static_cast<unsigned char>(u >> 16);
  b[at + 2] = static_cast<unsigned char>(u >> 8);
  b[at + 3] = static_cast<unsigned char>(u);
}

// Little-endian words of a record (this machine is little-endian; the words
// are written as they are).
std::vector<int32_t> words(std::initializer_list<int32_t> w) {
  // The braces in a call such as words({}) give an empty record, which is a valid one here.
  return std::vector<int32_t>(w);
}

// Wraps the channel calls, which take their arguments by address and the length of a path as a
// trailing value. The tests look at the bytes of a file after vclose_, because until then records
// may lie out of order.
class ShpStore : public qxtest::Test {
 protected:
  // Type 0 is what makes a ".shp" name a shapefile; any test that wants another kind passes its
  // own code. A failed create is reported here, yet the channel is still returned and the test
  // goes on.
  int32_t create(const std::string &path, int32_t type = 0) {
    int32_t ch = 0, st = 0;
    const int32_t access = 1, keep = 1, constant = 2, fixed = 0;
    vcreat_(&ch, path.data(), &type, &access, &keep, &constant, &fixed, &st, path.size());
    EXPECT_EQ(st, 0) << path;
    return ch;
  }
  // The status goes back to the caller unjudged, because the damage tests expect a refusal. Access
  // 1 is used for reading and 2 where records are added afterwards.
  int32_t open(const std::string &path, int32_t access, int32_t *status) {
    int32_t ch = 0, type = 0, second = 0;
    const int32_t constant = 2;
    vopen_(&ch, path.data(), &type, &access, &constant, &second, status, path.size());
    return ch;
  }
  // The length is counted in 32-bit words, and no status comes back: a write that went wrong shows
  // in a later get or in the bytes of the file.
  void put(int32_t ch, int32_t n, const std::vector<int32_t> &w) {
    const int32_t len = static_cast<int32_t>(w.size());
    vwritr_(&ch, &n, w.data(), &len);
  }
  // vreadr_ is not told the size of the buffer, so test records have to stay within 4096 words. A
  // failed read gives an empty vector, just as an empty record does; only the status tells the two
  // apart.
  std::vector<int32_t> get(int32_t ch, int32_t n, int32_t *status) {
    std::vector<int32_t> out(4096);
    int32_t len = 0;
    vreadr_(&ch, &n, out.data(), &len, status);
    out.resize(*status == 0 ? std::size_t(len) : 0);
    return out;
  }
  // The ten words fill bytes 28 to 67 of the file, with the version at 28 and the type at 32. The
  // eight words after them are zero.
  void header(int32_t ch, int32_t version, int32_t type) {
    std::vector<int32_t> h(10, 0);
    h[0] = version;
    h[1] = type;
    const int32_t n = 10;
    vheadw_(&ch, h.data(), &n);
  }
  // The records of a main file walked from record header to record header:
  // (number, content length in 16-bit words) each.
  static std::vector<std::pair<int32_t, int32_t>> walk(const Bytes &shp) {
    // Starts behind the 100-byte header and steps over 8 bytes of record header plus twice the
    // content length: a length of 10 at byte 100 leads to the next record at 128. Numbers come out
    // in physical order, so the walk also shows how the records are arranged.
    std::vector<std::pair<int32_t, int32_t>> out;
    for (std::size_t pos = 100; pos + 8 <= shp.size();) {
      out.emplace_back(be32(shp, pos), be32(shp, pos + 4));
      pos += 8 + std::size_t(be32(shp, pos + 4)) * 2;
    }
    return out;
  }
};

// Five words make 20 bytes, or 10 units of 16 bits, and 22 words make 88 bytes, or 44 units.
// Lengths and offsets in both files are counted in these units, sizes in bytes.
TEST_F(ShpStore, MainAndIndexFilesHaveThePublishedBytes) {
  const std::string shp = tmp / "roads.shp";
  int32_t ch = create(shp);
  header(ch, 1000, 1);
  put(ch, 1, words({1, 0, 0, 0, 0}));
  std::vector<int32_t> multi(22, 7);
  put(ch, 2, multi);
  vclose_(&ch);

  const Bytes m = read_bytes(shp), x = read_bytes(tmp / "roads.shx");
  ASSERT_EQ(m.size(), 100u + (8 + 20) + (8 + 88));
  EXPECT_EQ(be32(m, 0), 9994);
  for (std::size_t at = 4; at < 24; at += 4) EXPECT_EQ(be32(m, at), 0);
  // The file length field counts the header too: 224 bytes give 112.
  EXPECT_EQ(be32(m, 24), static_cast<int32_t>(m.size() / 2));
  EXPECT_EQ(le32(m, 28), 1000);
  EXPECT_EQ(le32(m, 32), 1);
  for (std::size_t at = 68; at < 100; ++at) EXPECT_EQ(m[at], 0) << at;
  EXPECT_EQ(be32(m, 100), 1);
  EXPECT_EQ(be32(m, 104), 10);
  EXPECT_EQ(le32(m, 108), 1);
  EXPECT_EQ(be32(m, 128), 2);
  EXPECT_EQ(be32(m, 132), 44);

  // The index has the same 100-byte header and 8 bytes for each record, so two records make 116
  // bytes and a length field of 58.
  ASSERT_EQ(x.size(), 116u);
  EXPECT_EQ(be32(x, 0), 9994);
  EXPECT_EQ(be32(x, 24), 58);
  EXPECT_TRUE(std::equal(m.begin() + 28, m.begin() + 68, x.begin() + 28))
      << "user header in both files";
  // Entries are an offset and a content length. The first record starts at byte 100, hence 50; the
  // second at 100 + 28 = 128, hence 64.
  EXPECT_EQ(be32(x, 100), 50);
  EXPECT_EQ(be32(x, 104), 10);
  EXPECT_EQ(be32(x, 108), 64);
  EXPECT_EQ(be32(x, 112), 44);
}

TEST_F(ShpStore, ReopenedFileGivesItsRecordsHeaderAndCounts) {
  const std::string shp = tmp / "a.shp";
  int32_t ch = create(shp);
  header(ch, 1000, 3);
  put(ch, 1, words({3, 1, 2, 3}));
  put(ch, 2, words({}));
  put(ch, 3, words({9, 8}));
  vclose_(&ch);

  // The second pass removes the index, so the same counts and contents must then be found by way
  // of the main file alone.
  for (bool with_index : {true, false}) {
    if (!with_index) fs::remove(tmp / "a.shx");
    int32_t st = 0;
    ch = open(shp, 1, &st);
    ASSERT_EQ(st, 0);
    int32_t n = 0, size = 0;
    vnrec_(&ch, &n);
    vsize_(&ch, &size);
    EXPECT_EQ(n, 3);
    // The size is the sum of the contents in words, 4 + 0 + 2, without record headers.
    EXPECT_EQ(size, 6);
    EXPECT_EQ(get(ch, 1, &st), words({3, 1, 2, 3}));
    EXPECT_EQ(get(ch, 2, &st), words({}));
    // Without this check a failed read of record 2 would pass, since get returns an empty vector
    // for it as well.
    EXPECT_EQ(st, 0);
    EXPECT_EQ(get(ch, 3, &st), words({9, 8}));
    (void)get(ch, 4, &st);
    // One past the last record is answered with -1, unlike the -4 of a damaged file.
    EXPECT_EQ(st, -1);
    std::vector<int32_t> h(10);
    const int32_t ten = 10;
    vheadr_(&ch, h.data(), &ten);
    EXPECT_EQ(h[0], 1000);
    EXPECT_EQ(h[1], 3);
    vclose_(&ch);
  }
}

TEST_F(ShpStore, WritableOpenWithoutIndexWritesAFreshOne) {
  const std::string shp = tmp / "a.shp";
  int32_t ch = create(shp);
  put(ch, 1, words({1, 2}));
  vclose_(&ch);
  fs::remove(tmp / "a.shx");
  int32_t st = 0;
  ch = open(shp, 2, &st);
  ASSERT_EQ(st, 0);
  // The new record must be indexed together with the one found at open; an index holding just this
  // one would be 108 bytes.
  put(ch, 2, words({5}));
  vclose_(&ch);
  const Bytes x = read_bytes(tmp / "a.shx");
  ASSERT_EQ(x.size(), 116u);
  EXPECT_EQ(be32(x, 100), 50);
  // Record 1 takes 8 bytes of header and 8 of content, so record 2 starts at byte 116, which is 58
  // in 16-bit units.
  EXPECT_EQ(be32(x, 108), 50 + (8 + 8) / 2);
}

TEST_F(ShpStore, RewriteOfAnotherLengthLeavesRecordsInOrderAfterClose) {
  const std::string shp = tmp / "a.shp";
  int32_t ch = create(shp);
  put(ch, 1, words({1}));
  put(ch, 2, words({2, 2}));
  put(ch, 3, words({3, 3, 3}));
  put(ch, 1, words({4, 4, 4, 4}));  // longer: moves to the end until close
  put(ch, 3, words({5}));           // the physically last record shrinks in place
  int32_t st = 0;
  // Reads before the close must already see the new contents, wherever the records lie at that
  // moment.
  EXPECT_EQ(get(ch, 1, &st), words({4, 4, 4, 4}));
  EXPECT_EQ(get(ch, 3, &st), words({5}));
  vclose_(&ch);

  const Bytes m = read_bytes(shp);
  const auto recs = walk(m);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0], std::make_pair(1, 8));
  EXPECT_EQ(recs[1], std::make_pair(2, 4));
  EXPECT_EQ(recs[2], std::make_pair(3, 2));
  // Three headers and 4 + 2 + 1 words give 152 bytes. Space left behind by the old, shorter record
  // 1 would make the file longer.
  EXPECT_EQ(m.size(), 100u + 8 * 3 + 4 * (4 + 2 + 1));
  EXPECT_EQ(be32(m, 24), static_cast<int32_t>(m.size() / 2));
  ch = open(shp, 1, &st);
  EXPECT_EQ(get(ch, 2, &st), words({2, 2}));
  EXPECT_EQ(get(ch, 1, &st), words({4, 4, 4, 4}));
  vclose_(&ch);
}

TEST_F(ShpStore, WritingPastTheEndFillsTheGapWithNullShapes) {
  const std::string shp = tmp / "a.shp";
  int32_t ch = create(shp);
  put(ch, 1, words({1, 1}));
  // Records 2 and 3 do not exist yet. Each is made with a single word of 0, so the count jumps
  // from 1 to 4.
  put(ch, 4, words({3, 3}));
  int32_t n = 0, st = 0;
  vnrec_(&ch, &n);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(get(ch, 2, &st), words({0}));
  EXPECT_EQ(get(ch, 3, &st), words({0}));
  vclose_(&ch);
  const auto recs = walk(read_bytes(shp));
  ASSERT_EQ(recs.size(), 4u);
  // One word of content is 2 units of 16 bits.
  EXPECT_EQ(recs[1], std::make_pair(2, 2));
}

TEST_F(ShpStore, OnlyTheLastRecordCanBeDeleted) {
  const std::string shp = tmp / "a.shp";
  int32_t ch = create(shp);
  put(ch, 1, words({1}));
  put(ch, 2, words({2}));
  int32_t st = 0, n = 1;
  // Record 2 still follows record 1, so this must be refused and leave both in place.
  vdelr_(&ch, &n, &st);
  EXPECT_NE(st, 0);
  n = 2;
  vdelr_(&ch, &n, &st);
  EXPECT_EQ(st, 0);
  vnrec_(&ch, &n);
  EXPECT_EQ(n, 1);
  vclose_(&ch);
  // One entry is left behind the index header, 100 + 8, and one record of one word in the main
  // file, 100 + 8 + 4: the deleted record's bytes are gone from both.
  EXPECT_EQ(read_bytes(tmp / "a.shx").size(), 108u);
  EXPECT_EQ(read_bytes(shp).size(), 112u);
}

TEST_F(ShpStore, PiecewiseRecordsAreWrittenAndReadByWord) {
  const std::string shp = tmp / "a.shp";
  int32_t ch = create(shp);
  int32_t n = 1, len = 6, st = 0;
  // The record gets its full length of 6 words first; vwrtr4_ then fills parts of it, with
  // positions counted from 1.
  vwrtr3_(&ch, &n, &len, &st);
  ASSERT_EQ(st, 0);
  const int32_t a[2] = {11, 12}, b[2] = {15, 16};
  int32_t first = 1, count = 2;
  vwrtr4_(&ch, &first, &count, a, &st);
  first = 5;
  vwrtr4_(&ch, &first, &count, b, &st);
  // Words 3 and 4 were never written and read as zero.
  EXPECT_EQ(get(ch, 1, &st), words({11, 12, 0, 0, 15, 16}));
  vclose_(&ch);
  ch = open(shp, 1, &st);
  // vrdr3_ picks the record and reports its length, and vrdr4_ then reads from that record without
  // naming it again.
  vrdr3_(&ch, &n, &len, &st);
  EXPECT_EQ(len, 6);
  int32_t got[2] = {};
  first = 5;
  vrdr4_(&ch, &first, &count, got, &st);
  EXPECT_EQ(got[0], 15);
  EXPECT_EQ(got[1], 16);
  vclose_(&ch);
}

TEST_F(ShpStore, AFileNamedShpOfAnotherTypeCodeStaysARecordLog) {
  const std::string shp = tmp / "odd.shp";
  int32_t ch = create(shp, 1);
  put(ch, 1, words({1, 2, 3}));
  vclose_(&ch);
  // The name alone does not choose the layout: with type 1 there is no index, and the file does
  // not start with 9994.
  EXPECT_FALSE(fs::exists(tmp / "odd.shx"));
  EXPECT_NE(be32(read_bytes(shp), 0), 9994);
  int32_t st = 0;
  ch = open(shp, 1, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(get(ch, 1, &st), words({1, 2, 3}));
  vclose_(&ch);
}

TEST_F(ShpStore, IndexFileFollowsTheCaseOfTheMainFile) {
  const std::string shp = tmp / "BIG.SHP";
  int32_t ch = create(shp);
  put(ch, 1, words({1}));
  vclose_(&ch);
  EXPECT_TRUE(fs::exists(tmp / "BIG.SHX"));
  // An index spelt in another case is found and used.
  fs::rename(tmp / "BIG.SHX", tmp / "big.shx");
  Bytes x = read_bytes(tmp / "big.shx");
  // The main file's own record header still says one word, so a length of 2 can only have come
  // from the index.
  put_be32(x, 104, 4);  // says the record is 2 words long, which the index decides
  Bytes m = read_bytes(shp);
  // Four more bytes let the content claimed by the index, bytes 108 to 115, lie inside the file.
  m.push_back(0);
  m.push_back(0);
  m.push_back(0);
  m.push_back(0);
  write_bytes(shp, m);
  write_bytes(tmp / "big.shx", x);
  int32_t st = 0;
  // The main file is still named BIG.SHP, so it too has to be found ignoring case.
  ch = open(tmp / "big.shp", 1, &st);
  ASSERT_EQ(st, 0);
  int32_t len = 0, n = 1;
  vrdr3_(&ch, &n, &len, &st);
  EXPECT_EQ(len, 2);
  vclose_(&ch);
}

TEST_F(ShpStore, DamagedFilesGiveAStatusNeverACrash) {
  const std::string shp = tmp / "a.shp";
  int32_t ch = create(shp);
  header(ch, 1000, 5);
  // Record n holds 3n words of value n. That is 45 words in all, so the main file has 320 bytes
  // and the index 140, and each record can be told by its length and its value.
  for (int32_t n = 1; n <= 5; ++n) put(ch, n, std::vector<int32_t>(std::size_t(n) * 3, n));
  vclose_(&ch);
  const Bytes m = read_bytes(shp), x = read_bytes(tmp / "a.shx");

  struct Case {
    const char *what;
    Bytes main, index;
  };
  std::vector<Case> cases;
  {
    Bytes t(m.begin(), m.end() - 4);
    cases.push_back({"main file cut inside the last record", t, x});
  }
  {
    Bytes t = x;
    put_be32(t, 100 + 8 * 2, 1 << 28);
    // The main file is cut as well, because a bad index over a sound main file is not an error:
    // the records would be found without it.
    Bytes cut(m.begin(), m.end() - 4);
    cases.push_back({"index entry beyond the main file, which is cut", cut, t});
  }
  {
    Bytes t = m;
    // Three units are 6 bytes, which is not a whole number of 32-bit words. The empty index in
    // this case makes the main file decide.
    put_be32(t, 100 + 4, 3);
    cases.push_back({"content length of an odd number of 16-bit words", t, {}});
  }
  {
    Bytes t = m;
    put_be32(t, 100 + 4, 1 << 20);
    cases.push_back({"record header beyond the file and no index", t, {}});
  }
  {
    Bytes t(m.begin(), m.begin() + 60);
    cases.push_back({"main file shorter than its header", t, x});
  }
  for (const Case &c : cases) {
    write_bytes(shp, c.main);
    // An empty index in a case stands for no index file; the one left by the case before has to
    // go.
    if (c.index.empty())
      fs::remove(tmp / "a.shx");
    else
      write_bytes(tmp / "a.shx", c.index);
    int32_t st = 0;
    ch = open(shp, 1, &st);
    EXPECT_EQ(st, -4) << c.what;
    // If a damaged file is accepted after all, its channel is closed so that the next case can
    // overwrite the file.
    if (st == 0) vclose_(&ch);
  }

  // A damaged index file over a sound main file: the records are found
  // from the main file.
  for (int32_t bad : {1 << 28, 3}) {
    Bytes t = x;
    // The third entry starts at byte 116. The huge value goes into its offset there, the odd
    // length 3 into its length at byte 120.
    put_be32(t, 100 + 8 * 2 + (bad == 3 ? 4 : 0), bad);
    write_bytes(shp, m);
    write_bytes(tmp / "a.shx", t);
    int32_t st = 0;
    ch = open(shp, 1, &st);
    ASSERT_EQ(st, 0);
    for (int32_t n = 1; n <= 5; ++n)
      EXPECT_EQ(get(ch, n, &st), std::vector<int32_t>(std::size_t(n) * 3, n));
    vclose_(&ch);
  }

  // Random damage: every open either fails or reads what the index says.
  std::mt19937 rng(7);
  // The fixed seed makes a failing round repeatable. Each round starts from sound copies, so
  // damage does not pile up.
  for (int round = 0; round < 300; ++round) {
    Bytes a = m, b = x;
    for (int k = 0; k < 4; ++k) {
      Bytes &t = (rng() & 1) ? a : b;
      t[rng() % t.size()] = static_cast<unsigned char>(rng());
    }
    // About one round in four also cuts the main file, to between 0 and 319 bytes.
    if (rng() % 4 == 0) a.resize(rng() % a.size());
    write_bytes(shp, a);
    write_bytes(tmp / "a.shx", b);
    int32_t st = 0;
    ch = open(shp, 1, &st);
    if (st != 0) continue;
    int32_t n = 0;
    vnrec_(&ch, &n);
    // What is read is dropped, as damaged contents have no expected value.
    for (int32_t r = 1; r <= n; ++r) (void)get(ch, r, &st);
    vclose_(&ch);
  }
}

TEST_F(ShpStore, ByNameAShapefileTakesItsIndexAndASpatialIndexItsPartner) {
  const std::string shp = tmp / "a.shp";
  int32_t ch = create(shp);
  put(ch, 1, words({1}));
  vclose_(&ch);
  // The contents are mere filler: the calls below go by the names, and the different fill bytes
  // show which file was copied.
  write_bytes(tmp / "a.sbn", Bytes(40, 1));
  write_bytes(tmp / "a.sbx", Bytes(20, 2));

  int32_t st = 0;
  const std::string b = tmp / "b.shp", c = tmp / "c.shp";
  vcopy_(shp.data(), b.data(), &st, shp.size(), b.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(read_bytes(tmp / "b.shx"), read_bytes(tmp / "a.shx"));
  vrenam_(b.data(), c.data(), &st, b.size(), c.size());
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(fs::exists(tmp / "b.shx"));
  EXPECT_TRUE(fs::exists(tmp / "c.shx"));
  vdelet_(c.data(), &st, c.size());
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(fs::exists(tmp / "c.shx"));

  // The partner's extension takes its case from the new name, so a.sbx becomes z.SBX.
  const std::string sbn = tmp / "a.sbn", sbn2 = tmp / "z.SBN";
  vcopy_(sbn.data(), sbn2.data(), &st, sbn.size(), sbn2.size());
  EXPECT_EQ(st, 0);
  EXPECT_EQ(read_bytes(tmp / "z.SBX"), Bytes(20, 2));
  vdelet_(sbn2.data(), &st, sbn2.size());
  EXPECT_FALSE(fs::exists(tmp / "z.SBX"));
  // A spatial index without a partner goes alone.
  fs::remove(tmp / "a.sbx");
  vdelet_(sbn.data(), &st, sbn.size());
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(fs::exists(tmp / "a.sbn"));
}

}  // namespace
