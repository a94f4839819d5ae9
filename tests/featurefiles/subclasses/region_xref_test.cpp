// The cross-reference files of region subclasses (RXP, RXL, LXP): records
// by number in the file's byte order, the refusal of subclass names that
// would leave the coverage directory, the copy of a subclass's files, the
// existence tests with "*" over the stand-in enumeration, the topology
// level and the value-argument twins.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "qxbase/testing_files.hpp"
#include "subclasses_fixture.hpp"
#include "support/files.hpp"

namespace {

using namespace subtest;

// One kind of cross-reference file as the tests drive it.
struct Kind {
  const char *name;
  int32_t code;
  // Record length in 4-byte words. The tests pass a two-word buffer for every kind; for LXP only
  // its first word reaches the file.
  int32_t words;
  // The two size_t arguments at the end are the lengths of the two names, in the same order. The
  // names go in without a terminating zero, so each length must match its own string.
  void (*open)(int32_t *, const char *, const char *, const int32_t *, int32_t *, size_t, size_t);
  void (*create)(int32_t *, const char *, const char *, int32_t *, size_t, size_t);
  void (*read)(const int32_t *, int32_t *, const int32_t *, int32_t *);
  void (*write)(const int32_t *, const int32_t *, const int32_t *, int32_t *);
  void (*close)(int32_t *);
};

// The tests pick kinds by position: kKinds[0] is RXP, kKinds[1] is RXL and kKinds[2] is LXP.
// Reordering the rows would silently make them test another kind of file.
const std::array<Kind, 3> kKinds{{
    {"RXP", kRxpCode, 2, &rxpopn_, &rxpcre_, &rxprd_, &rxpwt_, &rxpcls_},
    {"RXL", kRxlCode, 2, &rxlopn_, &rxlcre_, &rxlrd_, &rxlwt_, &rxlcls_},
    {"LXP", kLxpCode, 1, &lxpopn_, &lxpcre_, &lxprd_, &lxpwt_, &lxpcls_},
}};

// The helpers take a Kind and call through its pointers, so one test body can run over all three
// kinds of file. They are static and keep no state; channels they hand back must be closed by the
// caller.
class RegionXrefTest : public SubclassTest {
 protected:
  static int32_t create(const Kind &k, const std::string &cover, const std::string &sub,
                        int32_t *status) {
    // Starts at 0, so a refused call, which leaves the channel argument alone, returns 0 to the
    // caller.
    int32_t ch = 0;
    k.create(&ch, cover.data(), sub.data(), status, cover.size(), sub.size());
    return ch;
  }
  static int32_t open(const Kind &k, const std::string &cover, const std::string &sub,
                      int32_t access, int32_t *status) {
    int32_t ch = 0;
    k.open(&ch, cover.data(), sub.data(), &access, status, cover.size(), sub.size());
    return ch;
  }
  // A file of the kind holding records 1..n with words (n * 10 + w).
  static void make(const Kind &k, const std::string &cover, const std::string &sub, int32_t n) {
    // The function must return void because ASSERT_EQ leaves it with a plain return. With n = 0
    // the loop is skipped and an empty file remains, which several tests rely on.
    int32_t st = 0;
    int32_t ch = create(k, cover, sub, &st);
    ASSERT_EQ(st, 0);
    for (int32_t r = 1; r <= n; ++r) {
      // Record 2, for example, is {21, 22}; an LXP file keeps just the 21.
      const int32_t rec[2] = {r * 10 + 1, r * 10 + 2};
      k.write(&ch, rec, &r, &st);
      ASSERT_EQ(st, 0);
    }
    k.close(&ch);
  }
  static std::vector<int32_t> words_of(const Kind &k, const std::string &cover,
                                       const std::string &sub) {
    int32_t st = 0;
    int32_t ch = open(k, cover, sub, kRead, &st);
    std::vector<int32_t> out;
    // A file that cannot be opened gives the same empty vector as a file without records.
    if (st != 0) return out;
    // The loop has no bound of its own: it ends when the read past the last record returns a
    // nonzero status.
    for (int32_t r = 1;; ++r) {
      int32_t rec[2] = {0, 0};
      k.read(&ch, rec, &r, &st);
      if (st != 0) break;
      // Takes only the words the kind stores, so two LXP records give {11, 21} and two RXL records
      // give {11, 12, 21, 22}.
      out.insert(out.end(), rec, rec + k.words);
    }
    k.close(&ch);
    return out;
  }
  static int32_t exists_flag(void (*routine)(const char *, const char *, int32_t *, size_t, size_t),
                        const std::string &cover, const std::string &sub) {
    // The tests expect 0 or -1, so a routine that never sets its argument shows up as 5.
    int32_t e = 5;
    routine(cover.data(), sub.data(), &e, cover.size(), sub.size());
    return e;
  }
};

// The stored word as the process file order keeps it.
int32_t stored_word(const std::string &bytes, std::size_t i) {
  // Word i counts from 0 and starts at byte 4 * i. The bytes are taken as unsigned so that one
  // above 127 is not sign-extended when it is shifted.
  const auto *b = reinterpret_cast<const unsigned char *>(bytes.data() + 4 * i);
  const bool big = qxb::testing::file_order() == qxb::testing::FileOrder::big;
  // Building the value by shifts makes the result independent of the byte order of the machine
  // running the test. The bytes 01 02 03 04 give 0x01020304 in big order and 0x04030201 in the
  // other.
  uint32_t v = big ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                   : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
  return int32_t(v);
}

TEST_F(RegionXrefTest, RecordsAreWrittenAndReadByNumberInTheFileByteOrder) {
  const std::string cover = coverage("cov", 1);
  for (const Kind &k : kKinds) {
    SCOPED_TRACE(k.name);
    int32_t st = 9;
    int32_t ch = create(k, cover, "zones", &st);
    ASSERT_EQ(st, 0);
    // Four different bytes make a wrong byte order visible, and -7 checks that a negative word
    // keeps its sign.
    const int32_t rec[2] = {0x01020304, -7};
    const int32_t three = 3;
    // The file is still empty, so writing record 3 first must also bring records 1 and 2 into
    // being.
    k.write(&ch, rec, &three, &st);
    EXPECT_EQ(st, 0);
    // A write that swapped bytes in place, in the caller's own buffer, would be caught here.
    EXPECT_EQ(rec[0], 0x01020304) << "the caller's record is unchanged";
    EXPECT_EQ(rec[1], -7);
    k.close(&ch);
    EXPECT_EQ(ch, 0) << "the close sets the caller's channel to 0";

    const std::string bytes = qxtest::read_file(sub_path(cover, "zones", k.code));
    // Three records take 24 bytes for RXP and RXL and 12 for LXP. The raw bytes are read after the
    // close, so this checks the file itself and not what the read routine makes of it.
    ASSERT_EQ(bytes.size(), std::size_t(3 * 4 * k.words)) << "records 1 and 2 are the gap";
    // Record 3 starts after two whole records: word 4 in a two-word file, word 2 in an LXP file.
    EXPECT_EQ(stored_word(bytes, std::size_t(2 * k.words)), 0x01020304);
    if (k.words == 2) {
      EXPECT_EQ(stored_word(bytes, 5), -7);
    }

    ch = open(k, cover, "zones", kReadWrite, &st);
    ASSERT_EQ(st, 0);
    int32_t got[2] = {99, 99};
    const int32_t one = 1, four = 4;
    k.read(&ch, got, &three, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(got[0], 0x01020304);
    // got[0] still holds 0x01020304 from the read before, so the 0 expected next can only come
    // from this read.
    k.read(&ch, got, &one, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(got[0], 0) << "the gap reads as zero words";
    got[0] = 42;
    k.read(&ch, got, &four, &st);
    EXPECT_EQ(st, -1) << "past the last record";
    EXPECT_EQ(got[0], 42) << "a failed read leaves the record";
    k.close(&ch);
  }
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(RegionXrefTest, RecordCountOfAnRxpFile) {
  const std::string cover = coverage("cov", 1);
  make(kKinds[0], cover, "zones", 4);
  int32_t st = 0;
  int32_t ch = open(kKinds[0], cover, "zones", kRead, &st);
  int32_t count = -1;
  rxprec_(&ch, &count);
  EXPECT_EQ(count, 4);
  rxpcls_(&ch);
  // 0 is also the value a close leaves in the caller's channel.
  const int32_t closed = 0;
  rxprec_(&closed, &count);
  EXPECT_EQ(count, 0) << "a channel not open has no records";
}

TEST_F(RegionXrefTest, SubclassNamesThatLeaveTheCoverageAreRefusedWithNothingTouched) {
  const std::string cover = coverage("cov", 1);
  make(kKinds[0], cover, "zones", 1);
  // A sibling coverage whose RXP file a path outside the coverage would reach.
  const std::string other = coverage("other", 1);
  // The sibling needs a real file here. Without it, "../other/zones" would fail merely because
  // nothing is there, and the test would not show that the name itself is refused.
  make(kKinds[0], other, "zones", 1);
  const std::vector<std::string> before = files_in(cover);
  // The explicit length 6 keeps the zero byte and what follows it; built from the bare literal,
  // the string would end at "zo".
  const std::vector<std::string> refused = {
      "../other/zones", "a/b", "a\\b", std::string("zo\0nes", 6), "zo\x01nes",
      "fourteen_chars", "", "..",
  };
  for (const std::string &sub : refused) {
    SCOPED_TRACE(sub);
    for (const Kind &k : kKinds) {
      // 77 and 0 are values a refusal must not produce, so both the untouched channel and the
      // status that was set can be told apart.
      int32_t ch = 77, st = 0;
      const int32_t access = kReadWrite;
      k.open(&ch, cover.data(), sub.data(), &access, &st, cover.size(), sub.size());
      EXPECT_EQ(st, -1);
      EXPECT_EQ(ch, 77) << "the channel argument is untouched";
    }
    int32_t st = 0;
    // The delete is the call that could do damage: with "../other/zones" it would remove the
    // sibling's file, which is looked for after the loop.
    rxpdel_(cover.data(), sub.data(), &st, cover.size(), sub.size());
    EXPECT_EQ(st, -1);
    EXPECT_EQ(exists_flag(&rxpexi_, cover, sub), 0);
    EXPECT_EQ(exists_flag(&regexi_, cover, sub), 0);
    // Earlier calls may have left messages; clearing them ties the template and severity below to
    // this create.
    qxb::testing::clear_messages();
    int32_t ch = 77;
    rxpcre_(&ch, cover.data(), sub.data(), &st, cover.size(), sub.size());
    EXPECT_EQ(st, -1);
    EXPECT_EQ(ch, 77);
    EXPECT_EQ(last_template(), "Invalid subclass name %1%");
    EXPECT_EQ(last_severity(), 4);
  }
  // Compares file names only, so it catches files added or removed but not changed contents.
  EXPECT_EQ(files_in(cover), before);
  EXPECT_TRUE(exists(sub_path(other, "zones", kRxpCode))) << "the sibling's file survives";
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(RegionXrefTest, CreateRefusesNamesTheSubclassRuleRejects) {
  const std::string cover = coverage("cov", 1);
  int32_t st = 0;
  create(kKinds[0], cover, "has space", &st);
  EXPECT_EQ(st, -1);
  EXPECT_EQ(last_template(), "Invalid subclass name %1%");
  // The template holds only the placeholder %1%; the finished text must contain the refused name.
  EXPECT_NE(qxb::testing::messages().back().text.find("has space"), std::string::npos);
  EXPECT_TRUE(files_in(cover).size() == 1) << "only the TIC file";
}

TEST_F(RegionXrefTest, CopyTakesTheRxpFileAndWhicheverOthersTheSourceHas) {
  const std::string from = coverage("from", 1);
  const std::string to = coverage("to", 1);
  make(kKinds[0], from, "zones", 3);
  make(kKinds[2], from, "zones", 2);
  int32_t st = 9;
  // The four lengths follow the status in the order of the names; each 5 is the length of "zones"
  // or "areas".
  rxpcpy_(from.data(), "zones", to.data(), "areas", &st, from.size(), 5, to.size(), 5);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(words_of(kKinds[0], to, "areas"), words_of(kKinds[0], from, "zones"));
  EXPECT_EQ(words_of(kKinds[2], to, "areas"), (std::vector<int32_t>{11, 21}));
  EXPECT_FALSE(exists(sub_path(to, "areas", kRxlCode))) << "no RXL file in the source";

  make(kKinds[1], from, "zones", 2);
  // The second copy runs onto an "areas" that already has RXP and LXP files, so existing target
  // files must not make it fail.
  rxpcpy_(from.data(), "zones", to.data(), "areas", &st, from.size(), 5, to.size(), 5);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(words_of(kKinds[1], to, "areas"), (std::vector<int32_t>{11, 12, 21, 22}));
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(RegionXrefTest, CopyStatusesSayWhichSideFailed) {
  const std::string from = coverage("from", 1);
  const std::string to = coverage("to", 1);
  int32_t st = 0;
  rxpcpy_(from.data(), "none", to.data(), "areas", &st, from.size(), 4, to.size(), 5);
  EXPECT_EQ(st, -1) << "no RXP file in the source";
  // The one file is what coverage() itself puts there, so the failed copy has added nothing.
  EXPECT_EQ(files_in(to).size(), 1u) << "nothing is created";

  make(kKinds[0], from, "zones", 1);
  rxpcpy_(from.data(), "zones", to.data(), "a/b", &st, from.size(), 5, to.size(), 3);
  EXPECT_EQ(st, -2) << "the target is not created";
  // This directory is never created, so the failure comes from the target coverage and not from a
  // subclass name.
  const std::string gone = tmp / "gone";
  rxpcpy_(from.data(), "zones", gone.data(), "areas", &st, from.size(), 5, gone.size(), 5);
  EXPECT_EQ(st, -2) << "no target coverage directory";

  make(kKinds[2], from, "zones", 1);
  // The fault is tied to the target's LXP file, which the source has something to copy into only
  // since the make above. A failure there must give the same -2 as a target that cannot be
  // created.
  qxb::testing::fail_call("iwrite_", 1, -4, 1, sub_path(to, "areas", kLxpCode));
  rxpcpy_(from.data(), "zones", to.data(), "areas", &st, from.size(), 5, to.size(), 5);
  EXPECT_EQ(st, -2) << "a failing write";
  EXPECT_EQ(qxb::testing::open_file_count(), 0) << "both files are closed";
}

TEST_F(RegionXrefTest, ExistenceOfOneSubclassAndOfAnyAgreeInBothRoutines) {
  const std::string cover = coverage("cov", 1);
  // The three routines share one signature and must agree, so each expectation runs over all of
  // them.
  for (auto routine : {&rxpexi_, &regexi_, &regexi2_}) {
    EXPECT_EQ(exists_flag(routine, cover, "zones"), 0);
    EXPECT_EQ(exists_flag(routine, cover, "*"), 0) << "no region subclass";
  }
  make(kKinds[0], cover, "zones", 0);
  for (auto routine : {&rxpexi_, &regexi_, &regexi2_}) {
    EXPECT_EQ(exists_flag(routine, cover, "zones"), -1) << "an empty RXP file is a subclass";
    EXPECT_EQ(exists_flag(routine, cover, "zones   "), -1) << "trailing blanks are ignored";
    EXPECT_EQ(exists_flag(routine, cover, "*"), -1);
  }
  EXPECT_TRUE(qxtest::enumeration_channels_free(cover));
  // Searches that find nothing are no error: up to here no message was issued, so the one checked
  // below comes from the missing directory.
  EXPECT_TRUE(qxb::testing::messages().empty());

  const std::string missing = tmp / "missing";
  EXPECT_EQ(exists_flag(&regexi_, missing, "*"), 0);
  EXPECT_EQ(last_template(), "Cannot open %1% for scanning");
  EXPECT_EQ(last_severity(), 4);
}

// Topology levels: a workspace with a tavo directory holds the region
// attribute tables.
class TopologyLevelTest : public RegionXrefTest {
 protected:
  void SetUp() override {
    RegionXrefTest::SetUp();
    // The base SetUp has to run first because tmp is used below. TearDown undoes the steps in
    // reverse, calling featendC before the base class.
    ASSERT_NE(featinitC(), 0);
    tavo = tmp / "tavo";
    fs::create_directories(tavo);
    int32_t unit = 0, st = 0;
    const std::string dir = tavo + "/vekdr9";
    const int32_t len = 380;
    // This file has to be in place before table() defines a table in the tavo directory.
    icreat_(&unit, dir.data(), &len, &st, dir.size());
    ASSERT_EQ(st, 0);
    iclose_(&unit);
    cover = coverage("cov", 1);
  }
  void TearDown() override {
    featendC();
    RegionXrefTest::TearDown();
  }
  // The region PAL file with n regions.
  void regions(int32_t n) {
    int32_t h = 0, st = 0;
    palcre3_(&h, cover.data(), "zones", &kKeep, &st, cover.size(), 5);
    ASSERT_EQ(st, 0);
    std::vector<double> rec(16, 0.0);
    for (int32_t i = 0; i < n; ++i) {
      // Reset for each region, so every palwt_ call starts from 0. With n = 0 the PAL file is
      // created and left without regions.
      int32_t number = 0;
      palwt_(&h, &number, rec.data());
    }
    palcls_(&h);
  }
  // The region attribute table with n records.
  void table(int32_t n) {
    const int32_t type = 11;
    char name[35];
    const std::string cname = "COV";
    // The name comes back as a fixed field of 35 characters without a terminating zero, so it is
    // passed on with sizeof name.
    tavcov_(cname.data(), &type, "zones", name, cname.size(), 5, sizeof name);
    const std::string dir = pad(tavo), owner = pad("vek", 8);
    const int32_t templ = 0;
    int32_t ch = 0, st = 0;
    tavdef_(name, dir.data(), owner.data(), &templ, &ch, &st, sizeof name, dir.size(),
            owner.size());
    ASSERT_EQ(st, 0) << qxtest::trim(std::string(name, sizeof name));
    // The table gets this single item, 4 bytes wide, so of the two words in each record written
    // below the first one is its value.
    const std::string item = pad("ZONES#", 16), blank = pad("", 16);
    const int32_t mode = 0, itype = 5, width = 4, outw = 5, dec = -1, start = 0;
    const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
    tavadi_(&ch, &mode, item.data(), blank.data(), blank.data(), &itype, &width, &outw, &dec, &c1,
            &c2, &c3, &c4, &c5, &c6, &start, &st, 16, 16, 16);
    ASSERT_EQ(st, 0);
    for (int32_t r = 1; r <= n; ++r) {
      int32_t rec[2] = {r, 0};
      tavput_(&ch, &r, rec, &st);
      ASSERT_EQ(st, 0);
    }
    tavcls_(&ch);
  }
  int32_t level() {
    // The tests expect 1 or 2, so 0 would mean that rxpprl_ set nothing.
    int32_t l = 0;
    rxpprl_(cover.data(), "zones", &l, cover.size(), 5);
    return l;
  }
  std::string tavo, cover;
};

TEST_F(TopologyLevelTest, CrossReferencesAndAnAttributeTableGiveLevelTwo) {
  make(kKinds[0], cover, "zones", 2);
  regions(2);
  table(2);
  // A second, empty subclass in the same coverage must not change the level of "zones".
  make(kKinds[0], cover, "other", 0);
  EXPECT_EQ(level(), 2);
  EXPECT_TRUE(qxtest::enumeration_channels_free(cover));
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(TopologyLevelTest, EmptyFilesAndAnEmptyTableGiveLevelTwo) {
  make(kKinds[0], cover, "zones", 0);
  regions(0);
  table(0);
  EXPECT_EQ(level(), 2);
}

TEST_F(TopologyLevelTest, RegionsWithoutCrossReferencesGiveLevelOne) {
  make(kKinds[0], cover, "zones", 0);
  regions(3);
  table(0);
  EXPECT_EQ(level(), 1) << "regions in the PAL file";
}

TEST_F(TopologyLevelTest, AttributeRecordsWithoutCrossReferencesGiveLevelOne) {
  make(kKinds[0], cover, "zones", 0);
  regions(0);
  table(1);
  EXPECT_EQ(level(), 1);
}

TEST_F(TopologyLevelTest, AMissingPieceGivesLevelOne) {
  // Each step adds one piece and asks again, so the order matters: every 1 is due to the next
  // piece still being absent, and only the last table brings 2.
  EXPECT_EQ(level(), 1) << "no RXP file";
  make(kKinds[0], cover, "zones", 2);
  EXPECT_EQ(level(), 1) << "no region PAL file";
  regions(2);
  EXPECT_EQ(level(), 1) << "no attribute table";
  table(2);
  EXPECT_EQ(level(), 2);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(RegionXrefTest, TwinsReturnChannelsStatusesAndOneOrZero) {
  const std::string cover = coverage("cov", 1);
  // The twins take zero-terminated names and plain values, and return the channel or status
  // instead of storing it through a pointer.
  const int32_t ch = rxpcreC(cover.c_str(), "zones");
  ASSERT_GT(ch, 0);
  const int32_t rec[2] = {5, 6};
  EXPECT_EQ(rxpwtC(ch, rec, 1), 0);
  EXPECT_EQ(rxprecC(ch), 1);
  EXPECT_EQ(rxpclsC(ch), 0);
  EXPECT_LT(rxpopnC(cover.c_str(), "nothing", 1), 0);
  EXPECT_LT(rxlcreC(cover.c_str(), "bad name"), 0);
  const int32_t r = rxpopnC(cover.c_str(), "zones", 1);
  ASSERT_GT(r, 0);
  int32_t got[2] = {0, 0};
  EXPECT_EQ(rxprdC(r, got, 1), 0);
  EXPECT_EQ(got[1], 6);
  EXPECT_EQ(rxprdC(r, got, 2), -1);
  rxpclsC(r);
  // The twin answers 1 where rxpexi_ stores -1 for the same subclass.
  EXPECT_EQ(rxpexiC(cover.c_str(), "zones"), 1);
  EXPECT_EQ(rxpexiC(cover.c_str(), "other"), 0);
  const std::string to = coverage("to", 1);
  EXPECT_EQ(rxpcpyC(cover.c_str(), "zones", to.c_str(), "zones"), 0);
  EXPECT_EQ(rxpdelC(to.c_str(), "zones"), 0);
  EXPECT_EQ(rxpexiC(to.c_str(), "zones"), 0);
  const int32_t l = rxlcreC(cover.c_str(), "zones");
  ASSERT_GT(l, 0);
  EXPECT_EQ(rxlwtC(l, rec, 2), 0);
  EXPECT_EQ(rxlrdC(l, got, 2), 0);
  EXPECT_EQ(rxlclsC(l), 0);
  const int32_t lo = rxlopnC(cover.c_str(), "zones", 1);
  EXPECT_GT(lo, 0);
  rxlclsC(lo);
}

}  // namespace
