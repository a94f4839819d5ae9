// The merge's searches of a join table against tavbin_ and tavsix_
// themselves.  Binary search: on ordered tables with runs of equal keys,
// unordered tables, deleted records and counts beyond the table, by number
// and by text, every search gives the same found flag, record number and,
// when found, record bytes.  Indexed search: on indexes of binary, floating
// and character items, with and without equal keys, for keys held, between
// and beyond them, infinite and NaN, the same found flag, record number and
// buffer after every search.  JOINITEM itself: its output with the
// merge's own reads and searches is byte for byte the output through
// tavget_, tavbin_ and tavsix_.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include "frame/calltable.hpp"
#include "qxfeat/index.h"
#include "qxfeat/tablecmds.h"
#include "tablecmds/joinsearch.hpp"
#include "tabledb/records/records_fixture.hpp"

namespace records_test {
namespace {

class JoinSearch : public RecordsTest {
 protected:
  // One row per key: K the key, NAME "R<key>", V half the key.
  static std::vector<Row> rows_of(const std::vector<int32_t> &keys) {
    std::vector<Row> rows;
    for (int32_t k : keys) rows.push_back({k, "R" + std::to_string(k), k * 0.5});
    return rows;
  }

  // Keys held by the table and their neighbours, keys beyond both ends
  // and random ones, each searched by both and compared.
  void agree(int32_t ch, const char *item, int32_t count, const std::vector<int32_t> &keys,
             std::mt19937 &rng) {
    SCOPED_TRACE(item);
    const Desc d = desc(ch, item);
    for (const bool kept : {false, true}) {
      SCOPED_TRACE(kept ? "records kept" : "records read");
      qxf::cmds::JoinRecords records(ch, count, kept ? count : -1);
      agree(records, d, count, keys, rng);
    }
  }

  void agree(qxf::cmds::JoinRecords &records, const Desc &d, int32_t count,
             const std::vector<int32_t> &keys, std::mt19937 &rng) {
    int32_t ch = records.channel();
    const std::array<int32_t, 4> d4{d[0], d[1], d[2], d[3]};
    const int32_t reclen = info(ch, 2);
    Record ours{}, theirs{};
    qxf::cmds::JoinBinarySearch search(records, d4, count, ours.data());
    const int32_t lo = *std::min_element(keys.begin(), keys.end());
    const int32_t hi = *std::max_element(keys.begin(), keys.end());
    std::vector<int32_t> probes = {lo - 2, lo - 1, hi + 1, hi + 2};
    for (int i = 0; i < 400; ++i) {
      const int32_t k = keys[rng() % keys.size()];
      probes.insert(probes.end(), {k - 1, k, k + 1});
      probes.push_back(lo + static_cast<int32_t>(rng() % (static_cast<uint32_t>(hi - lo) + 1)));
    }
    for (const int32_t k : probes) {
      const double key = k;
      Field<320> text("R" + std::to_string(k));
      int32_t found = 9, record = -9, n = -9;
      tavbin_(&ch, &key, text.data, d.data(), &count, &found, &record, theirs.data(), text.size());
      const bool hit = search.find(key, text.data, text.size(), n);
      ASSERT_EQ(hit, found == -1) << "key " << k;
      ASSERT_EQ(n, record) << "key " << k;
      if (hit) {
        ASSERT_TRUE(std::equal(ours.begin(), ours.begin() + reclen, theirs.begin())) << "key " << k;
      }
    }
  }
};

TEST_F(JoinSearch, FindsWhatTheBinarySearchFinds) {
  std::mt19937 rng(5);
  struct Case {
    const char *what;
    int32_t records;
    bool ordered;
    int32_t spread;    // keys drawn from 0 .. spread - 1
    int32_t deleted;   // records deleted under the scratch
    int32_t past_end;  // searched count beyond the record count
  };
  const Case cases[] = {
      {"one record", 1, true, 3, 0, 0},
      {"two records", 2, true, 5, 0, 0},
      {"runs of equal keys", 200, true, 40, 0, 0},
      {"distinct keys", 1000, true, 100000, 0, 0},
      {"one key throughout", 50, true, 1, 0, 0},
      {"unordered", 300, false, 500, 0, 0},
      {"deleted records", 400, true, 800, 60, 0},
      {"a count past the end", 100, true, 300, 0, 40},
      {"deeper than the kept keys of texts", 20000, true, 1 << 30, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> keys(static_cast<std::size_t>(c.records));
    for (int32_t &k : keys) k = static_cast<int32_t>(rng() % static_cast<uint32_t>(c.spread));
    // Ordered by number; the texts "R<key>" are then not all in order,
    // which the text searches must treat as tavbin_ does.
    if (c.ordered) std::sort(keys.begin(), keys.end());
    make_table(rows_of(keys));
    const Opened r = open(12);
    ASSERT_EQ(r.status, 0);
    for (int32_t i = 0; i < c.deleted; ++i) {
      int32_t n = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(c.records)), st = 0;
      tavdel_(&r.channel, &n, &st);
    }
    const int32_t count = r.count + c.past_end;
    agree(r.channel, "K", count, keys, rng);
    agree(r.channel, "NAME", count, keys, rng);
    int32_t ch = r.channel;
    tavcls_(&ch);
    ASSERT_EQ(taversC("KEYS", tavo.c_str(), "vek", 0), 0);
  }
}

TEST_F(JoinSearch, FindsWhatTheIndexedSearchFinds) {
  std::mt19937 rng(11);
  struct Case {
    const char *what;
    int32_t records;
    int32_t spread;  // keys drawn from 0 .. spread - 1, distinct unless duplicates
    bool duplicates;
  };
  const Case cases[] = {
      {"one record", 1, 10, false},
      {"distinct keys with gaps", 3000, 20000, false},
      {"equal keys", 500, 60, true},
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> keys;
    if (c.duplicates) {
      for (int32_t i = 0; i < c.records; ++i)
        keys.push_back(static_cast<int32_t>(rng() % static_cast<uint32_t>(c.spread)));
    } else {
      std::vector<int32_t> all(static_cast<std::size_t>(c.spread));
      std::iota(all.begin(), all.end(), 0);
      std::shuffle(all.begin(), all.end(), rng);
      keys.assign(all.begin(), all.begin() + c.records);
    }
    make_table(rows_of(keys));
    for (const char *item : {"K", "V", "NAME"})
      ASSERT_EQ(tvxit2C("KEYS", tavo.c_str(), "vek", item), 0) << item;
    const Opened r = open(1);
    ASSERT_EQ(r.status, 0);
    for (const char *item : {"K", "V", "NAME"}) {
      SCOPED_TRACE(item);
      int32_t ch = r.channel, kind = 0;
      Field<16> name(item);
      Desc d{};
      tavdci_(&ch, name.data, d.data(), &kind, name.size());
      ASSERT_GE(kind, 100);
      const std::array<int32_t, 4> d4{d[0], d[1], d[2], d[3]};
      const double scale = std::string_view(item) == "V" ? 0.5 : 1.0;
      for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "records kept" : "records read");
        qxf::cmds::JoinRecords records(ch, r.count, kept ? r.count : -1);
        Record ours{}, theirs{};
        qxf::cmds::JoinIndexSearch search(records, d4, r.count, ours.data());
        std::vector<double> probes = {-inf, inf, std::nan(""), -1, c.spread * scale + 1};
        for (int i = 0; i < 600; ++i) {
          const double k = keys[rng() % keys.size()] * scale;
          probes.insert(probes.end(), {k, k - 0.25, k + 0.25, std::nextafter(k, inf)});
        }
        for (const double key : probes) {
          Field<320> text("R" + std::to_string(static_cast<int64_t>(std::isfinite(key) ? key : 0)));
          int32_t found = 9, record = -9, n = -9, count = r.count;
          tavsix_(&ch, &key, text.data, d.data(), &count, &found, &record, theirs.data(),
                  text.size());
          const bool hit = search.find(key, text.data, text.size(), n);
          ASSERT_EQ(hit, found == -1) << "key " << key;
          ASSERT_EQ(n, record) << "key " << key;
          ASSERT_TRUE(ours == theirs) << "key " << key;
        }
      }
    }
    int32_t ch = r.channel;
    tavcls_(&ch);
    ASSERT_EQ(taversC("KEYS", tavo.c_str(), "vek", 0), 0);
  }
}

// Every record of a table as bytes, each followed by its read's outcome.
std::vector<std::string> table_bytes(int32_t ch, int32_t count, int32_t reclen) {
  std::vector<std::string> out;
  for (int32_t n = 1; n <= count; ++n) {
    Record rec{};
    int32_t st = 0;
    tavget_(&ch, &n, rec.data(), &st);
    out.emplace_back(rec.data(), static_cast<std::size_t>(reclen));
    out.back() += static_cast<char>('0' + (st == 0));
  }
  return out;
}

TEST_F(JoinSearch, JoinItemGivesTheSameOutputAsThroughTheTableSearches) {
  std::mt19937 rng(3);
  // J: keys in order with runs of equal ones and gaps; JU: distinct keys
  // in order with gaps; their texts "R<key>"; both indexed on both.  IN:
  // keys drawn from a wider range (misses on both sides), its own NAME and
  // an F item X.
  for (const bool distinct : {false, true}) {
    std::vector<int32_t> jkeys;
    for (int32_t k = 1; k <= 900; ++k)
      if (rng() % 4 != 0) jkeys.push_back(k);
    if (!distinct)
      for (int32_t &k : jkeys) k = 1 + static_cast<int32_t>(rng() % 900);
    std::sort(jkeys.begin(), jkeys.end());
    const char *name = distinct ? "JU" : "J";
    make_table(rows_of(jkeys), name);
    for (const char *item : {"K", "NAME"})
      ASSERT_EQ(tvxit2C(name, tavo.c_str(), "vek", item), 0) << item;
  }
  {
    Field<32> n("IN");
    Field<255> d(tavo);
    Field<8> o("vek");
    int32_t templ = 0, ch = 0, st = 0;
    tavdef_(n.data, d.data, o.data, &templ, &ch, &st, n.size(), d.size(), o.size());
    ASSERT_EQ(st, 0);
    add(ch, "K", 5, 4, 10);
    add(ch, "NAME", 2, 12, 12);
    add(ch, "X", 6, 8, 18, 3);
    const Desc dk = desc(ch, "K"), dn = desc(ch, "NAME"), dx = desc(ch, "X");
    const int32_t len = info(ch, 2);
    for (int32_t r = 1; r <= 2000; ++r) {
      Record rec{};
      const double k = static_cast<double>(rng() % 1100) - 50, x = r * 0.25;
      Field<320> text("R" + std::to_string(static_cast<int32_t>(k)));
      tavenc_(dk.data(), &k, text.data, &len, rec.data(), &st, text.size());
      tavenc_(dn.data(), &k, text.data, &len, rec.data(), &st, text.size());
      tavenc_(dx.data(), &x, text.data, &len, rec.data(), &st, text.size());
      tavput_(&ch, &r, rec.data(), &st);
      ASSERT_EQ(st, 0);
    }
    tavcls_(&ch);
  }
  for (const char *join : {"J", "JU"})
    for (const int32_t type : {1, 2, 3}) {
      for (const char *relate : {"K", "NAME"}) {
        if (type == 3 && std::string_view(relate) == "NAME") continue;
        SCOPED_TRACE(std::string(join) + " " + std::to_string(type) + " " + relate);
        std::vector<std::string> outputs[2];
        for (const int32_t provided : {0, 1}) {
          // With the override flag on and no provider registered, the merge
          // reads and searches through tavget_, tavbin_ and tavsix_.
          qxf::frame::feat_override_flag = provided;
          const int32_t st = joinitC(type, "IN", tavo.c_str(), "vek", join, tavo.c_str(), "vek",
                                     "OUT", tavo.c_str(), "vek", relate, "");
          qxf::frame::feat_override_flag = 0;
          ASSERT_EQ(st, 0);
          const Opened r = open(1, "OUT");
          ASSERT_EQ(r.status, 0);
          ASSERT_EQ(r.count, 2000);
          outputs[provided] = table_bytes(r.channel, r.count, r.reclen);
          int32_t ch = r.channel;
          tavcls_(&ch);
          ASSERT_EQ(taversC("OUT", tavo.c_str(), "vek", 0), 0);
        }
        for (std::size_t i = 0; i < outputs[0].size(); ++i)
          ASSERT_EQ(outputs[0][i], outputs[1][i]) << "record " << i + 1;
      }
    }
}

}  // namespace
}  // namespace records_test
