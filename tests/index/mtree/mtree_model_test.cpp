// An MTREE against a reference model: random insertions with many
// duplicates into an index and into an ordered multiset of (key, record
// number), compared after every batch by a full scan and by seeks of
// present and absent keys, and again after a close and reopen.  The first
// difference is reported.
#include <random>
#include <set>

#include "tests/index/mtree/mtree_support.hpp"

#include "qxbase/bits.h"

namespace {

using namespace mtest;

// A key as the model orders it: the number for numeric items, the text
// padded to the width for C items (unsigned bytes, like the collating
// comparison).
struct Key {
  double number = 0.0;
  std::string text;
  bool operator<(const Key &o) const { return text != o.text ? text < o.text : number < o.number; }
  bool operator==(const Key &o) const { return number == o.number && text == o.text; }
};

using Model = std::multiset<std::pair<Key, int32_t>>;

class MtreeModel : public Fixture {
 protected:
  struct Case {
    const char *name;
    Desc desc;
    int distinct;  // distinct keys: few of them make many duplicates
  };

  Key random_key(const Case &c, std::mt19937 &rng) {
    std::uniform_int_distribution<int> pick(0, c.distinct - 1);
    const int k = pick(rng);
    Key key;
    if (is_text(c.desc)) {
      // Keys of varying length from a small alphabet, so that blank
      // padding decides some comparisons.
      std::string t;
      int v = k;
      do {
        t.push_back(static_cast<char>('a' + v % 5));
        v /= 5;
      } while (v > 0 && static_cast<int>(t.size()) < c.desc[1]);
      key.text = t;
      key.text.resize(c.desc[1], ' ');
    } else if (c.desc[1] == 8) {
      key.number = (k - c.distinct / 2) * 0.25;
    } else if (c.desc[1] == 2) {
      key.number = (k - c.distinct / 2) * 97;
    } else {
      key.number = k - c.distinct / 2;
    }
    return key;
  }

  static std::string trimmed(const std::string &s) {
    const auto end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
  }

  // The first difference between the index's scan and the model, "" when
  // none.
  std::string compare_scan(int32_t ch, const Case &c, const Model &model) {
    const std::vector<Entry> got = scan_all(ch);
    auto it = model.begin();
    for (std::size_t i = 0; i < got.size(); ++i, ++it) {
      if (it == model.end()) return "extra entry " + std::to_string(i);
      const Key &k = it->first;
      const bool same = is_text(c.desc) ? got[i].text == trimmed(k.text) : got[i].number == k.number;
      if (!same || got[i].record != it->second)
        return "entry " + std::to_string(i) + ": got record " + std::to_string(got[i].record) +
               ", expected " + std::to_string(it->second);
    }
    if (it != model.end()) return "scan ended after " + std::to_string(got.size()) + " entries";
    return "";
  }

  // Mappings by all six operators against the model's brute force over
  // records 1..records (NE: the equal records are the unmarked ones).
  std::string compare_maps(int32_t ch, const Case &c, const Model &model, std::mt19937 &rng,
                           int32_t records) {
    for (int i = 0; i < 6; ++i) {
      const Key k = random_key(c, rng);
      for (int32_t op = 1; op <= 6; ++op) {
        std::vector<bool> want(records + 1, false);
        for (const auto &[key, r] : model) {
          const bool less = key < k, more = k < key;
          const bool holds = op == 1 ? !less && !more
                             : op == 2 ? !less && !more
                             : op == 3 ? !less
                             : op == 4 ? !more
                             : op == 5 ? more
                                       : less;
          if (holds) want[r] = true;
        }
        if (op == 2) want.flip();
        int32_t a = 0;
        bitcre_(&a);
        if (mtmapC(ch, k.number, trimmed(k.text).c_str(), op, a) != 0) return "map status";
        for (int32_t r = 1; r <= records; ++r)
          if ((bitget_(&r, &a) != 0) != want[r]) {
            bitcls_(&a);
            return "map op " + std::to_string(op) + " differs at record " + std::to_string(r);
          }
        bitcls_(&a);
      }
    }
    return "";
  }

  // Seeks of keys present and absent: the entry delivered is the model's
  // first entry not below the key; with insertions only the found flag is
  // exact.
  std::string compare_seeks(int32_t ch, const Case &c, const Model &model, std::mt19937 &rng,
                            bool exact_found = true) {
    for (int i = 0; i < 40; ++i) {
      Key k = random_key(c, rng);
      if (i % 2 == 1 && !is_text(c.desc)) k.number += 0.125;  // absent between keys
      if (i % 2 == 1 && is_text(c.desc)) k.text[0] = 'c', k.text[c.desc[1] - 1] = 'z';
      const auto lb = model.lower_bound({k, INT32_MIN});
      const bool present = lb != model.end() && lb->first == k;
      const int32_t found = mtseekC(ch, k.number, trimmed(k.text).c_str(), 1);
      if (exact_found && found != (present ? 1 : 0)) return "seek found flag differs";
      double v = 0;
      char text[320];
      int32_t rec = -1;
      const int32_t r = mtnextC(ch, &v, text, &rec);
      if (lb == model.end()) {
        if (r != 0 || rec != 0) return "seek past the end delivered a record";
      } else if (rec != lb->second) {
        return "seek delivered record " + std::to_string(rec) + ", expected " +
               std::to_string(lb->second);
      }
    }
    return "";
  }
};

TEST_F(MtreeModel, RandomInsertionsScanAndSeekLikeAnOrderedMultiset) {
  const Case cases[] = {
      {"B4", b4(), 300}, {"F8", f8(), 200}, {"C10", chars(10), 150}, {"C320", chars(320), 60}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(20260127);
    Model model;
    int32_t ch = mtcreC(c.desc.data(), path().c_str());
    ASSERT_GT(ch, 0);
    int32_t next_record = 1;
    const int batches = is_text(c.desc) && c.desc[1] == 320 ? 6 : 10;
    for (int batch = 0; batch < batches; ++batch) {
      for (int i = 0; i < 250; ++i) {
        const Key k = random_key(c, rng);
        // Records in random order, with an occasional exact duplicate pair.
        std::uniform_int_distribution<int32_t> rec(1, 100000);
        const int32_t r = i % 50 == 0 && !model.empty() ? model.begin()->second : rec(rng);
        const Key stored = model.empty() || i % 50 != 0 ? k : model.begin()->first;
        ASSERT_EQ(mtadd2C(ch, stored.number, trimmed(stored.text).c_str(), r), 1);
        model.insert({stored, r});
        ++next_record;
      }
      ASSERT_EQ(compare_scan(ch, c, model), "") << "batch " << batch;
      ASSERT_EQ(compare_seeks(ch, c, model, rng), "") << "batch " << batch;
    }
    mtclsC(ch);
    ch = mtopenC(c.desc.data(), path().c_str(), 1);
    ASSERT_GT(ch, 0);
    ASSERT_EQ(compare_scan(ch, c, model), "") << "after reopening";
    ASSERT_EQ(compare_seeks(ch, c, model, rng), "") << "after reopening";
    mtclsC(ch);
  }
}

TEST_F(MtreeModel, RandomInsertionsAndDeletionsMapCheckAndCompressLikeTheModel) {
  const Case cases[] = {{"B2", b2(), 120},        {"B4", b4(), 300},
                        {"F8", f8(), 200},        {"C10", chars(10), 150},
                        {"C320", chars(320), 60}};
  constexpr int32_t kRecords = 2000;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(4099);
    Model model;
    int32_t ch = mtcreC(c.desc.data(), path().c_str());
    ASSERT_GT(ch, 0);
    std::uniform_int_distribution<int32_t> rec(1, kRecords);
    const int batches = c.desc[1] == 320 ? 5 : 8;
    for (int batch = 0; batch < batches; ++batch) {
      // Growing first, then shrinking, so that refills, merges and root
      // shrinks all happen.
      const int adds = batch < batches / 2 ? 400 : 60;
      const int dels = batch < batches / 2 ? 150 : 350;
      for (int i = 0; i < adds; ++i) {
        const Key k = random_key(c, rng);
        const int32_t r = rec(rng);
        ASSERT_EQ(mtadd2C(ch, k.number, trimmed(k.text).c_str(), r), 1);
        model.insert({k, r});
      }
      for (int i = 0; i < dels && !model.empty(); ++i) {
        auto it = model.begin();
        std::advance(it, std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(rng));
        const Key k = it->first;
        const int32_t r = it->second;
        ASSERT_EQ(mtdelC(ch, k.number, trimmed(k.text).c_str(), r), 1) << "batch " << batch;
        model.erase(it);
        if (i % 25 == 0) {
          const Key absent = random_key(c, rng);
          if (model.find({absent, kRecords + 1}) == model.end()) {
            ASSERT_EQ(mtdelC(ch, absent.number, trimmed(absent.text).c_str(), kRecords + 1), 0);
          }
        }
      }
      ASSERT_EQ(compare_scan(ch, c, model), "") << "batch " << batch;
      ASSERT_EQ(compare_seeks(ch, c, model, rng, false), "") << "batch " << batch;
      ASSERT_EQ(compare_maps(ch, c, model, rng, kRecords), "") << "batch " << batch;
      int32_t st = 9;
      mtcheck_(&ch, &st);
      ASSERT_EQ(st, 0) << "batch " << batch;
    }
    mtclsC(ch);
    ASSERT_EQ(mtcompressC(path().c_str()), 0);
    ch = mtopenC(c.desc.data(), path().c_str(), 2);
    ASSERT_GT(ch, 0);
    ASSERT_EQ(compare_scan(ch, c, model), "") << "after compression";
    ASSERT_EQ(compare_maps(ch, c, model, rng, kRecords), "") << "after compression";
    // The compressed file takes insertions and deletions like any other.
    for (int i = 0; i < 100; ++i) {
      const Key k = random_key(c, rng);
      const int32_t r = rec(rng);
      ASSERT_EQ(mtadd2C(ch, k.number, trimmed(k.text).c_str(), r), 1);
      model.insert({k, r});
    }
    ASSERT_EQ(compare_scan(ch, c, model), "") << "after compression and insertions";
    mtclsC(ch);
  }
}

}  // namespace
