// Reselection: the index way, the scan way and a direct evaluation in the
// test select the same records for every operator and mode on B, F, C, D, I
// and N items, from random starting sets; the simple comparison; the
// statuses and the sets they leave; the scratch selection and the relate
// way driven by a stand-in native selection.
#include <array>
#include <climits>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>

#include "qxbase/bits.h"
#include "qxbase/startup.h"
#include "qxfeat/frame.h"
#include "qxfeat/slots.h"
#include "qxfeat/expr.h"
#include "qxfeat/index.h"
#include "tabledb/trnstate.hpp"
#include "qxfeat/relate.h"
#include "relate/relenv.hpp"
#include "tabledb/records/records_fixture.hpp"
#include "tests/index/mtree/mtree_support.hpp"

// A stand-in provider of the native-selection hooks behind rdbnat_: the
// open answers the stand-in's status, the fetch hands out its keys and
// then "no more rows".
namespace standin {
// Keys that fetch_hook hands out in this order, one a call. A test fills the list before it
// selects.
std::vector<double> keys;
// Reaches the caller through *st of open_hook, whose return value stays 0, so a failing selection
// shows in *st alone.
int32_t status = 0;
// Counts opens, not fetches, which lets a test tell a selection that asked the database from one
// that replayed remembered keys.
int calls = 0;
std::size_t next = 0;

// The four trailing sizes answer to the four character arguments, passed by value after the others
// as in the Fortran calling convention. Opening rewinds the key list, so every selection gets the
// keys from the first one.
extern "C" int32_t open_hook(int32_t *handle, const char *, const char *, const char *,
                             const int32_t *, const char *, int32_t *st, size_t, size_t, size_t,
                             size_t) {
  ++calls;
  next = 0;
  *handle = 1;
  *st = status;
  return 0;
}
extern "C" int32_t fetch_hook(double *key, const int32_t *, int32_t *st, char *, size_t) {
  // At the end *key is left untouched and only the 100 in *st ends the loop of the caller.
  if (next >= keys.size()) {
    *st = 100;
    return 0;
  }
  *key = keys[next++];
  *st = 0;
  return 0;
}
extern "C" int32_t close_hook(const int32_t *) { return 0; }

// The slots take plain void pointers, so the compiler cannot check the hooks' signatures against
// what is called through them.
void serve() {
  CALL_SetCall(FEAT_Call(), QXF_SLOT_IDBNOP, reinterpret_cast<void *>(&open_hook));
  CALL_SetCall(FEAT_Call(), QXF_SLOT_IDBNFE, reinterpret_cast<void *>(&fetch_hook));
  CALL_SetCall(FEAT_Call(), QXF_SLOT_IDBNCL, reinterpret_cast<void *>(&close_hook));
}
}  // namespace standin

namespace {

using records_test::Desc;
using records_test::Field;
using records_test::Record;

// Only one member counts: text for the item NAME, number for the other items.
struct Value {
  double number = 0;
  std::string text;
};

// Keeps the rows written to the tables in rows_ as well, so that the tests can work out the
// expected sets without the library. Record n of either table is rows_[n - 1].
class Reselect : public records_test::RecordsTest {
 protected:
  // Serves as the number of records and as the count given to tavresC. Vectors of bits have kN + 1
  // places because place 0 is unused.
  static constexpr int32_t kN = 400;

  // Tables IDX (indexed on every item) and PLAIN (no index) with the same
  // records: K B4, NAME C12, V F8, DAY D8, CNT I6, AMT N8.2.
  void make_tables() {
    // The fixed seed repeats the same rows from run to run; the tests take their expectations from
    // rows_, not from known values.
    std::mt19937 rng(77);
    rows_.clear();
    for (int32_t i = 0; i < kN; ++i) {
      Row6 r;
      // Gives -10 to 9, so a constant of 12 equals no K and lies above each of them.
      r.k = static_cast<int32_t>(rng() % 20) - 10;
      r.name = std::string(1, static_cast<char>('A' + rng() % 6)) + (rng() % 2 ? "X" : "");
      // Steps of 0.5 from 0 to 7.5 are exact in binary. The constant 7.25 falls between two steps,
      // so EQ finds nothing while GT finds the rows of 7.5.
      r.v = (rng() % 16) * 0.5;
      r.day = 20260101 + rng() % 12;
      r.cnt = static_cast<int32_t>(rng() % 9);
      // Quarters from 0 to 2.75 survive the two decimals of N8.2 unchanged; the constant 0.3
      // equals none of them.
      r.amt = (rng() % 12) * 0.25;
      rows_.push_back(r);
    }
    for (const char *name : {"IDX", "PLAIN"}) {
      const int32_t ch = define(name);
      add(ch, "DAY", 1, 8, 8);
      add(ch, "CNT", 3, 6, 6);
      add(ch, "AMT", 4, 8, 8, 2);
      // Read after the three adds, since tavenc_ gets it as the length of a record that holds all
      // six items.
      const int32_t len = info(ch, 2);
      for (int32_t i = 0; i < kN; ++i) {
        const Row6 &r = rows_[i];
        // Fills K, NAME and V; the three tavenc_ calls then put the remaining items into the same
        // buffer before it is written.
        Record rec = encode(ch, {r.k, r.name, r.v});
        int32_t st = 0;
        const double day = r.day, cnt = r.cnt, amt = r.amt;
        tavenc_(desc(ch, "DAY").data(), &day, "", &len, rec.data(), &st, 0);
        tavenc_(desc(ch, "CNT").data(), &cnt, "", &len, rec.data(), &st, 0);
        tavenc_(desc(ch, "AMT").data(), &amt, "", &len, rec.data(), &st, 0);
        const int32_t n = i + 1;
        tavput_(&ch, &n, rec.data(), &st);
        ASSERT_EQ(st, 0);
      }
      tavcls_(&ch);
    }
    // Only IDX gets indexes, built after its records are written and the channel is closed. PLAIN
    // stays without, which makes tavresC take the scan way there.
    for (const char *item : {"K", "NAME", "V", "DAY", "CNT", "AMT"})
      ASSERT_EQ(tvxit2C("IDX", tavo.c_str(), "vek", item), 0) << item;
  }

  // The relate R1 from the item K to a table of another database, planted
  // in the environment (the relate definitions are the relate layer's),
  // with the stand-in native selection behind it.
  static void plant_relate() {
  // The environment is shared by the process, and slot 0 is overwritten whatever it held.
  qxf::rel::Environment &env = qxf::rel::environment();
  qxf::rel::Relate &rel = env.relates[0];
  const auto put = [](auto &field, std::string_view v) { qxb::put_field(field.data(), field.size(), v); };
  put(rel.name, "R1");
  put(rel.table, "OTHER");
  put(rel.database, "DBASE");
  put(rel.item, "K");
  put(rel.column, "KEY");
  put(rel.type, "LINEAR");
  put(rel.access, "RO");
  put(rel.where, "");
  env.count = 1;
  standin::serve();
  }

  struct Row6 {
    int32_t k;
    std::string name;
    double v;
    int32_t day, cnt;
    double amt;
  };
  std::vector<Row6> rows_;

  // A name that matches none of the five tests is taken as AMT.
  Value value_of(const Row6 &r, const std::string &item) const {
    if (item == "K") return {double(r.k), ""};
    if (item == "NAME") return {0, r.name};
    if (item == "V") return {r.v, ""};
    if (item == "DAY") return {double(r.day), ""};
    if (item == "CNT") return {double(r.cnt), ""};
    return {r.amt, ""};
  }

  // Whether item op constant holds for a row, evaluated here.
  bool holds(const Row6 &r, const std::string &item, int op, const Value &c) const {
    const Value v = value_of(r, item);
    int cmp;
    // Both sides are filled with blanks to the 12 characters of the item, so a shorter text
    // compares as the stored field does: "B" comes before "BX" because a blank sorts below 'X'.
    if (item == "NAME") {
      std::string a = v.text, b = c.text;
      a.resize(12, ' ');
      b.resize(12, ' ');
      cmp = a < b ? -1 : a > b ? 1 : 0;
    } else {
      cmp = v.number < c.number ? -1 : v.number > c.number ? 1 : 0;
    }
    // The numbers are the places in kOps: 1 EQ, 2 NE, 3 GE, 4 LE, 5 GT, 6 LT.
    switch (op) {
      case 1: return cmp == 0;
      case 2: return cmp != 0;
      case 3: return cmp >= 0;
      case 4: return cmp <= 0;
      case 5: return cmp > 0;
      default: return cmp < 0;
    }
  }

  // Looks at bits 1 to kN only; whatever the set holds beyond the last record is not compared.
  static std::vector<bool> bits(int32_t set) {
    std::vector<bool> out(kN + 1);
    for (int32_t r = 1; r <= kN; ++r) out[r] = bitget_(&r, &set) != 0;
    return out;
  }

  // Creates a new bit array on each call; the caller must close it with bitcls_.
  static int32_t make_set(const std::vector<bool> &b) {
    int32_t s = 0;
    bitcre_(&s);
    const int32_t one = 1;
    for (int32_t r = 1; r <= kN; ++r)
      if (b[r]) bitset_(&r, &one, &s);
    return s;
  }
};

const char *kOps[] = {"", "EQ", "NE", "GE", "LE", "GT", "LT"};

TEST_F(Reselect, TheIndexWayTheScanWayAndADirectEvaluationSelectTheSameRecords) {
  make_tables();
  const Opened idx = open(1, "IDX"), plain = open(1, "PLAIN");
  std::mt19937 rng(5);
  const struct {
    const char *item;
    std::vector<Value> constants;
  } items[] = {
      {"K", {{-3, ""}, {0, ""}, {12, ""}}},
      {"NAME", {{0, "C"}, {0, "BX"}, {0, "Z"}}},
      {"V", {{2.5, ""}, {0, ""}, {7.25, ""}}},
      {"DAY", {{20260105, ""}, {20260101, ""}}},
      {"CNT", {{4, ""}, {9, ""}}},
      {"AMT", {{1.25, ""}, {0.3, ""}}},
  };
  for (const auto &it : items) {
    for (const Value &c : it.constants) {
      for (int op = 1; op <= 6; ++op) {
        for (int32_t mode = 1; mode <= 4; ++mode) {
          for (bool constant_first : {false, true}) {
            const std::string k = it.constants.empty() ? "" :
                (std::string(it.item) == "NAME" ? "'" + c.text + "'" : [&] {
                  std::ostringstream o;
                  // The default of 6 digits would print 20260105 as 2.02601e+07 and change the
                  // constant; 15 digits keep it whole.
                  o << std::setprecision(15) << c.number;
                  return o.str();
                }());
            // The operator that keeps the meaning when the sides are swapped: "K GE 0" becomes "0
            // LE K". EQ and NE stay as they are.
            static const char *mirror[] = {"", "EQ", "NE", "LE", "GE", "LT", "GT"};
            const std::string text = constant_first
                                         ? k + " " + mirror[op] + " " + it.item
                                         : std::string(it.item) + " " + kOps[op] + " " + k;
            SCOPED_TRACE(text + " mode " + std::to_string(mode));
            // Mode 1 starts from an empty set and from one with bits: the
            // set becomes the records that hold either way.
            std::vector<bool> start(kN + 1);
            if (mode != 1 || constant_first)
              for (int32_t r = 1; r <= kN; ++r) start[r] = rng() % 2;
            std::vector<bool> want = start;
            for (int32_t r = 1; r <= kN; ++r) {
              const bool h = holds(rows_[r - 1], it.item, op, c);
              // For a record in the start set that does not hold, modes 1 and 2 give 0, modes 3
              // and 4 give 1. Outside the start set, modes 2 and 4 can never add a record.
              if (mode == 1) want[r] = h;
              if (mode == 2) want[r] = start[r] && h;
              if (mode == 3) want[r] = start[r] || h;
              if (mode == 4) want[r] = start[r] && !h;
            }
            // Each way needs a set of its own, because tavresC puts its result in the one it is
            // given.
            int32_t by_index = make_set(start), by_scan = make_set(start);
            // A count of -1 cannot be a result, so a call that leaves it unwritten is noticed.
            int32_t sel_index = -1, sel_scan = -1;
            ASSERT_EQ(tavresC(idx.channel, text.c_str(), mode, kN, &by_index, &sel_index), 0);
            ASSERT_EQ(tavresC(plain.channel, text.c_str(), mode, kN, &by_scan, &sel_scan), 0);
            EXPECT_EQ(bits(by_index), want);
            EXPECT_EQ(bits(by_scan), want);
            const int32_t count = static_cast<int32_t>(std::count(want.begin() + 1, want.end(), true));
            EXPECT_EQ(sel_index, count);
            EXPECT_EQ(sel_scan, count);
            bitcls_(&by_index);
            bitcls_(&by_scan);
          }
        }
      }
    }
  }
  // Checked before tavcls_, while the channel still holds its index: after walks over six items
  // just one index is open.
  EXPECT_EQ(mtest::open_mtree_channels(), 1) << "the channel's cached index only";
  tavcls_(&idx.channel);
  tavcls_(&plain.channel);
}

TEST_F(Reselect, SimpleComparisonsAreRecognisedInEitherOrder) {
  make_tables();
  const Opened r = open(1, "IDX");
  const struct {
    const char *text;
    // Status 0 marks a simple comparison and -1 anything else. The operator is reported as if the
    // item stood first, so "5 GE K" gives 4, the LE of "K LE 5".
    int32_t status, op;
  } rows[] = {
      {"K GT 5", 0, 5},        {"5 LT K", 0, 5},           {"K LT 5", 0, 6},
      {"5 GE K", 0, 4},        {"NAME EQ 'C'", 0, 1},      {"K GT 5 AND K LT 8", -1, 0},
      {"K GT V", -1, 0},       {"K + 1 GT 5", -1, 0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.text);
    qxf::trn::Code code{};
    int32_t type = 0;
    ASSERT_EQ(tavtrnC(r.channel, row.text, reinterpret_cast<int32_t *>(code.data()), &type), 0);
    std::array<int32_t, 4> d{};
    double number = 0;
    char text[320];
    // Starts at 9, which is neither expected status, so an unset status fails the check.
    int32_t op = 0, st = 9;
    tavxex_(reinterpret_cast<int32_t *>(code.data()), d.data(), &number, text, &op, &st, 320);
    EXPECT_EQ(st, row.status);
    if (row.status == 0) {
      EXPECT_EQ(op, row.op);
    }
    tavcle_(reinterpret_cast<int32_t *>(code.data()));
  }
}

TEST_F(Reselect, FailuresGiveTheirStatusAndLeaveTheSetAsItWas) {
  make_tables();
  const Opened r = open(1, "IDX");
  // Status -1 covers both a mode outside 1 to 4 and a text that does not translate, -2 an
  // expression that is no condition, -3 an unknown relate.
  const struct {
    const char *text;
    int32_t mode, status;
  } rows[] = {
      {"K GT 5", 0, -1},      {"K GT 5", 5, -1},         {"K GT", 1, -1},
      {"K + 1", 1, -2},       {"^NOREL WHERE X = 1", 1, -3},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.text);
    int32_t set = make_set(std::vector<bool>(kN + 1, true)), selected = -7;
    const int32_t before = set;
    EXPECT_EQ(tavresC(r.channel, row.text, row.mode, kN, &set, &selected), row.status);
    // The handle alone would not show a change of contents, so the bits are counted as well.
    EXPECT_EQ(set, before);
    EXPECT_EQ(bitcnt_(&set, &kN), kN);
    bitcls_(&set);
  }
  // Relies on the ^NOREL row being the last in the table above, as only the latest message is
  // looked at.
  EXPECT_EQ(qxb::testing::message_texts().back(), "TAVRES: Relate \"NOREL\" not found.");
}

TEST_F(Reselect, ARelateSelectionSetsTheRecordsOfTheKeysTheDatabaseNames) {
  make_tables();
  plant_relate();
  const Opened r = open(1, "IDX");
  // No row has K 99, so that key must add nothing and cause no error.
  standin::keys = {-3, 4, 99};
  standin::status = 0;
  standin::calls = 0;
  std::vector<bool> want(kN + 1);
  for (int32_t i = 1; i <= kN; ++i) want[i] = rows_[i - 1].k == -3 || rows_[i - 1].k == 4;
  int32_t set = make_set(std::vector<bool>(kN + 1)), selected = 0;
  ASSERT_EQ(tavresC(r.channel, "^R1 WHERE KEY < 5", 1, kN, &set, &selected), 0);
  EXPECT_EQ(bits(set), want);
  EXPECT_EQ(standin::calls, 1);
  // With the remembered-key switch on, the second selection replays.
  const int32_t on = 1;
  tavrnq_(&on);
  int32_t s2 = make_set(std::vector<bool>(kN + 1)), s3 = make_set(std::vector<bool>(kN + 1));
  ASSERT_EQ(tavresC(r.channel, "^R1 WHERE KEY < 5", 1, kN, &s2, &selected), 0);
  // With no keys left to fetch, the right answer can only come from the remembered ones. The
  // different text after the relate name shows that the replay does not depend on the condition.
  standin::keys = {};
  ASSERT_EQ(tavresC(r.channel, "^R1 anything", 1, kN, &s3, &selected), 0);
  EXPECT_EQ(standin::calls, 2) << "the database is asked once";
  EXPECT_EQ(bits(s3), want);
  // Must be off before the failure below, or the selection could replay and never reach the
  // failing open.
  const int32_t off = 2;
  tavrnq_(&off);
  // A failing database selection: -5, the set unchanged.
  standin::status = -1;
  const int32_t before = s3;
  EXPECT_EQ(tavresC(r.channel, "^R1 WHERE KEY < 5", 2, kN, &s3, &selected), -5);
  EXPECT_EQ(s3, before);
  for (int32_t *s : {&set, &s2, &s3}) bitcls_(s);
  tavcls_(&r.channel);
}

// Reads the resident size in kB from the Linux status file, or gives -1 if the line is absent.
// From "VmRSS:   5120 kB" the first 6 characters are dropped, and stol skips the blanks and stops
// at the unit, giving 5120.
long resident_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// One entry of record 2,147,483,647 in a current index: the library's own
// mappings take only the table's records, so it is a damaged index, not a
// 256 MiB bit array; the caller's set stays as it was.
TEST_F(Reselect, AnIndexEntryBeyondTheTablesRecordsIsADamagedIndex) {
  make_tables();
  const Opened r = open(1, "IDX");
  std::array<char, 255> path;
  const int32_t k_item = 1;
  tavxnm_(&r.channel, &k_item, path.data(), path.size());
  const std::string index(qxb::trim_field(path.data(), path.size()));
  const int32_t mt = mtopenC(mtest::b4().data(), index.c_str(), 2);
  ASSERT_GT(mt, 0);
  // Adds the entry under K -3, a key that real records have too, so walks meet it among good
  // entries.
  ASSERT_EQ(mtadd2C(mt, -3, "", INT32_MAX), 1);
  mtclsC(mt);
  plant_relate();
  // The good key comes first, so records may already have been found when -3 leads to the bad
  // entry; the set must still be unchanged.
  standin::keys = {4, -3};
  standin::status = 0;
  const long before = resident_kb();
  // Even "K NE -3", which the entry's own key does not satisfy, must report the damage.
  for (const char *text : {"K EQ -3", "K LE -3", "K GE -5", "K NE -3", "^R1 WHERE KEY < 5"}) {
    for (const int32_t mode : {1, 2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << text << ", mode " << mode);
      qxb::testing::clear_messages();
      // Mode 1 starts from an empty set and the others from a full one, so a wrongly written
      // result would show in either direction.
      int32_t set = make_set(std::vector<bool>(kN + 1, mode != 1)), selected = -7;
      const int32_t held = set;
      const std::vector<bool> was = bits(set);
      EXPECT_EQ(tavresC(r.channel, text, mode, kN, &set, &selected), -6);
      EXPECT_EQ(set, held);
      EXPECT_EQ(bits(set), was) << "the set as it was";
      ASSERT_FALSE(qxb::testing::message_texts().empty());
      EXPECT_EQ(qxb::testing::message_texts().back(), "TAVRES: Index is corrupted");
      bitcls_(&set);
    }
  }
  // The limit is 32 MiB, well below the 256 MiB that 2,147,483,647 bits would take.
  EXPECT_LT(resident_kb() - before, 32 * 1024) << "no array sized by the forged number";
  // A comparison whose walk never meets the entry still uses the index.
  int32_t set = make_set(std::vector<bool>(kN + 1)), selected = 0;
  // The damaged entry is still in the index here; status 0 shows that the damage is reported only
  // by a selection that comes across it.
  EXPECT_EQ(tavresC(r.channel, "K EQ 4", 1, kN, &set, &selected), 0);
  std::vector<bool> want(kN + 1);
  for (int32_t i = 1; i <= kN; ++i) want[i] = rows_[i - 1].k == 4;
  EXPECT_EQ(bits(set), want);
  bitcls_(&set);
  tavcls_(&r.channel);
}

}  // namespace
