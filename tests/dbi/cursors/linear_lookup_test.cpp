// LINEAR relates to TAVO tables answer from a key lookup built once per
// table and cursor.  Its answers must be the circular scan's: the same
// records in the same order (duplicates, the wrap past the last record, the
// -1/-10 of a scan that comes back round), the same process-wide scan
// position, and fresh answers after any write to the related table.
//
// The differential test runs one script of gets, nexts, counts, adds,
// deletes, key changes, writes through another channel, commits and
// reopens twice on equal tables: once with the lookup, once with the scan
// itself (the related-record cache switched on with every slot taken, so
// that the second access path scans without it), and compares every step.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <sstream>

#include "cursors_fixture.hpp"
#include "dbi/dbicursors.hpp"
#include "dbi/trv.hpp"
#include "qxfeat/relate.h"
#include "qxfeat/tabledb.h"

namespace {

using namespace cursors_test;

constexpr double kMissing = -999;  // a key no record holds

class LinearLookupTest : public CursorTest {
 protected:
  static qxf::dbi::trv::Channel &trv_of(int32_t cursor) {
    return *qxf::dbi::trv::channel(qxf::dbi::cursor(cursor)->channel);
  }
  // A second-path channel on the table, to see and set the scan position.
  int32_t tvx_open(std::string_view table) {
    Field<35> n(table);
    Field<255> d(tavo);
    Field<8> o("vek");
    int32_t ch = 0, count = 0, reclen = 0, st = 0, mode = 1;
    tvxopn_(n.data, d.data, o.data, &mode, &ch, &count, &reclen, &st, n.size(), d.size(),
            o.size());
    EXPECT_EQ(st, 0);
    return ch;
  }
  // The scan position: a search for a missing key from position 0 ends
  // where it started.  With `to`, the position is set first (a search that
  // starts there and finds nothing stays there).
  int32_t position(int32_t ch, int32_t to = 0) {
    Desc d = desc(ch, "K");
    Record rec{};
    Field<320> text;
    int32_t count = 1000, found = 0, record = to;
    tvxlin_(&ch, &kMissing, text.data, d.data(), &count, &found, &record, rec.data(),
            text.size());
    return record;
  }
  // Writes record r of the table through an engine channel.
  void write_record(std::string_view table, int32_t r, int32_t key) {
    const RecordsTest::Opened o = open(2, table);
    ASSERT_EQ(o.status, 0);
    EXPECT_EQ(RecordsTest::put(o.channel, r, Row{key, "N" + std::to_string(r), key * 0.5}), 0);
    tavcls_(&o.channel);
  }
  static std::string count_of(int32_t c, double key) {
    Field<320> text;
    Field<32> out;
    int32_t mode = 3, st = 99;
    rdbmtd_(&c, &key, text.data, &mode, out.data, &st, text.size(), out.size());
    return std::to_string(st) + ":" + out.str();
  }
  static std::string text_get(int32_t c, std::string_view key, bool next) {
    Field<320> text(key);
    const double number = 0;
    int32_t st = 99;
    (next ? rdbnxt_ : rdbget_)(&c, &number, text.data, &st, text.size());
    return std::to_string(st);
  }

  // The related-record cache's three slots taken by channels no table here
  // uses, so that every search scans the table itself.
  static void take_every_cache_slot() {
    for (int32_t id : {28, 29, 30}) {
      int32_t count = 10, width = 8, list = 0, entries = 0, fresh = 0;
      ASSERT_EQ(rqsearch_(&id, &count, &width, &list, &entries, &fresh), 1);
    }
  }

  // Runs the script on table `name` and returns what every step saw;
  // without `writes` the steps that change the table are left out.
  std::vector<std::string> run(std::string_view name, bool writes = true) {
    std::vector<Row> rows;
    const int32_t keys[] = {20, 10, 20, 30, 20, 10, 40, 20, 30};
    for (int32_t i = 0; i < 9; ++i)
      rows.push_back({keys[i], "N" + std::to_string(i + 1), keys[i] * 0.5});
    make_table(rows, name);
    const int32_t probe = tvx_open(name);
    position(probe, 1);
    Opened a = open_cursor("LINEAR", 2, "K", 5, "TAVO", name);
    Opened b = open_cursor("LINEAR", 1, "K", 5, "TAVO", name);
    Opened t = open_cursor("LINEAR", 1, "NAME", 2, "TAVO", name);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(t.status, 0);
    std::mt19937 random(2027);
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
    const double key_values[] = {10, 20, 30, 40, 50};
    std::vector<std::string> seen;
    for (int step = 0; step < 400; ++step) {
      int32_t op = pick(12);
      if (!writes && op >= 6 && op <= 10) op = 11;
      const int32_t cursor = pick(2) == 0 ? a.cursor : b.cursor;
      const double key = key_values[pick(5)];
      std::ostringstream s;
      s << step << " op " << op << " key " << key << ": ";
      switch (op) {
        case 0:
        case 1:
          s << get(cursor, key);
          break;
        case 2:
        case 3:
        case 4:
          s << next(cursor, key);
          break;
        case 5:
          s << count_of(cursor, key);
          break;
        case 6:
          s << add(a.cursor, key);
          break;
        case 7:
          s << del(a.cursor, key);
          break;
        case 8: {  // the current record of a gets a new key
          const Desc k = item(a.cursor, "K");
          s << encode(k, key_values[pick(5)]) << " " << put(a.cursor, key);
          break;
        }
        case 9:
          write_record(name, 1 + pick(10), static_cast<int32_t>(key));
          break;
        case 10: {
          const int32_t commit = pick(2) == 0 ? -1 : 0;
          rdbcma_(&commit);
          break;
        }
        case 11: {
          const char *texts[] = {"N1", "N3", "N9  ", "X"};
          const char *text = texts[pick(4)];
          s << text_get(t.cursor, text, false) << " " << text_get(t.cursor, text, true);
          if (pick(4) == 0) {
            rdbcls_(&b.cursor);
            b = open_cursor("LINEAR", 1, "K", 5, "TAVO", name);
            s << " reopened " << b.status;
          }
          break;
        }
      }
      for (int32_t c : {a.cursor, b.cursor, t.cursor}) {
        const auto &ch = trv_of(c);
        s << " | " << ch.found << " " << ch.current << " " << ch.first << " " << ch.resume << " "
          << ch.count << " " << ch.method;
      }
      s << " | at " << position(probe);
      seen.push_back(s.str());
    }
    for (int32_t c : {a.cursor, b.cursor, t.cursor}) rdbcls_(&c);
    tvxcls_(&probe);
    return seen;
  }
};

TEST_F(LinearLookupTest, AnswersEveryStepAsTheScanDoes) {
  const std::vector<std::string> lookup = run("LOOKUP");
  // The scan: the cache on with every slot taken.
  enable_rqs_();
  ASSERT_NO_FATAL_FAILURE(take_every_cache_slot());
  const std::vector<std::string> scan = run("SCAN");
  disable_rqs_();
  ASSERT_EQ(lookup.size(), scan.size());
  for (std::size_t i = 0; i < lookup.size(); ++i) ASSERT_EQ(lookup[i], scan[i]);
}

TEST_F(LinearLookupTest, WhileTheCacheIsOnItAnswersAsTheScanOfTheCachedKeys) {
  // Without writes the cached keys are the table's, and the cached scan
  // answers as the plain one.
  enable_rqs_();
  const std::vector<std::string> lookup = run("LOOKUP", false);
  disable_rqs_();
  enable_rqs_();
  ASSERT_NO_FATAL_FAILURE(take_every_cache_slot());
  const std::vector<std::string> scan = run("SCAN", false);
  disable_rqs_();
  ASSERT_EQ(lookup.size(), scan.size());
  for (std::size_t i = 0; i < lookup.size(); ++i) ASSERT_EQ(lookup[i], scan[i]);
}

TEST_F(LinearLookupTest, AWriteBetweenTwoReadsIsSeenByTheNextRead) {
  related({20, 10, 20, 30});
  const Opened o = open_cursor("LINEAR", 1);
  ASSERT_EQ(o.status, 0);
  ASSERT_EQ(get(o.cursor, 20), 0);
  EXPECT_EQ(trv_of(o.cursor).current, 1);
  write_record("KEYS", 1, 30);  // record 1 no longer holds 20, record 4 does
  write_record("KEYS", 4, 20);
  ASSERT_EQ(get(o.cursor, 20), 0);
  EXPECT_EQ(trv_of(o.cursor).current, 3);
  ASSERT_EQ(next(o.cursor, 20), 0);
  EXPECT_EQ(trv_of(o.cursor).current, 4);
  EXPECT_EQ(next(o.cursor, 20), -10);  // back round at record 3
  ASSERT_EQ(get(o.cursor, 30), 0);
  EXPECT_EQ(trv_of(o.cursor).current, 1);
}

TEST_F(LinearLookupTest, ACharacterKeyMatchesWithoutTrailingBlanksAndTwoRelatesKeepTheirOwn) {
  related({20, 10, 20, 30});
  const Opened names = open_cursor("LINEAR", 1, "NAME", 2);
  const Opened keys = open_cursor("LINEAR", 1);
  ASSERT_EQ(names.status, 0);
  ASSERT_EQ(keys.status, 0);
  EXPECT_EQ(text_get(names.cursor, "N3", false), "0");
  EXPECT_EQ(trv_of(names.cursor).current, 3);
  EXPECT_EQ(get(keys.cursor, 10), 0);
  EXPECT_EQ(trv_of(keys.cursor).current, 2);
  EXPECT_EQ(text_get(names.cursor, "N3      ", false), "0");
  EXPECT_EQ(trv_of(names.cursor).current, 3);
  EXPECT_EQ(text_get(names.cursor, " N3", false), "-1");  // a leading blank counts
  EXPECT_EQ(text_get(names.cursor, "N", false), "-1");
}

TEST_F(LinearLookupTest, AValueThatIsNotANumberMatchesEveryKeyAsInTheScan) {
  // The scan's comparison finds neither sorting before the other, so such
  // a value is equal to every key, and such a key to every value.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  make_table({{1, "N1", 5.0}, {2, "N2", 7.0}, {3, "N3", 0.0}, {4, "N4", 5.0}});
  {  // the encoder refuses a NaN: its bytes go into record 3 directly
    const RecordsTest::Opened w = open(2);
    Record rec = RecordsTest::encode(w.channel, Row{3, "N3", 0.0});
    const Desc v = desc(w.channel, "V");
    std::memcpy(rec.data() + v[0] - 1, &nan, sizeof nan);
    int32_t r = 3, st = 99;
    tavput_(&w.channel, &r, rec.data(), &st);
    ASSERT_EQ(st, 0);
    tavcls_(&w.channel);
  }
  const Opened o = open_cursor("LINEAR", 1, "V", 6);
  ASSERT_EQ(o.status, 0);
  ASSERT_EQ(get(o.cursor, 7.0), 0);
  EXPECT_EQ(trv_of(o.cursor).current, 2);
  ASSERT_EQ(next(o.cursor, 7.0), 0);
  EXPECT_EQ(trv_of(o.cursor).current, 3);
  EXPECT_EQ(next(o.cursor, 7.0), -10);
  ASSERT_EQ(get(o.cursor, 5.0), 0);
  EXPECT_EQ(trv_of(o.cursor).current, 1);
  ASSERT_EQ(next(o.cursor, 5.0), 0);
  EXPECT_EQ(trv_of(o.cursor).current, 3);
  ASSERT_EQ(next(o.cursor, 5.0), 0);
  EXPECT_EQ(trv_of(o.cursor).current, 4);
  ASSERT_EQ(get(o.cursor, 9.0), 0);
  EXPECT_EQ(trv_of(o.cursor).current, 3);
  ASSERT_EQ(get(o.cursor, nan), 0);
  EXPECT_EQ(trv_of(o.cursor).current, 1);
}

TEST_F(LinearLookupTest, AReopenedCursorSeesTheTableAsItIsNow) {
  related({20, 10, 20, 30});
  Opened o = open_cursor("LINEAR", 1);
  ASSERT_EQ(get(o.cursor, 40), -1);
  rdbcls_(&o.cursor);
  write_record("KEYS", 5, 40);
  o = open_cursor("LINEAR", 1);
  ASSERT_EQ(get(o.cursor, 40), 0);
  EXPECT_EQ(trv_of(o.cursor).current, 5);
  EXPECT_EQ(trv_of(o.cursor).count, 5);
}

}  // namespace
