// Attribute-table copies by class: the arc and polygon tables converted
// between the precisions against a model of their record layout, the byte
// copies with their largest values, the subclass copies over "*", the
// region subclass made from the coverage PAT, and the failures that leave
// the source as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

#include "qxfeat/coverage.h"
#include "support/enumeration.hpp"
#include "tabledb/attables/attables_fixture.hpp"

namespace tablecopy_test {
namespace {

using namespace attables_test;

using Record = std::vector<char>;

class ClassCopyTest : public AttablesTest {
 protected:
  // Every record of a coverage's table of the class, as read.
  std::vector<Record> records_of(const std::string &cover, int32_t type,
                                 std::string_view sub = "") {
    const int32_t ch = open_at(cover, type, 1, sub);
    EXPECT_GT(ch, 0) << cover;
    std::vector<Record> out;
    if (ch <= 0) return out;
    const int32_t len = info(ch, 2);
    for (int32_t n = 1;; ++n) {
      Record r(static_cast<size_t>(len));
      int32_t st = 0;
      tavget_(&ch, &n, r.data(), &st);
      if (st != 0) break;
      out.push_back(r);
    }
    int32_t c = ch;
    tavcls_(&c);
    return out;
  }
  struct UserItem {
    std::string name;
    int32_t start, width;
  };
  // The items after the first `standard` ones of the table on the channel.
  std::vector<UserItem> user_items(int32_t ch, int32_t standard) {
    std::vector<UserItem> out;
    for (int32_t k = standard + 1; k <= info(ch, 4); ++k) {
      const ItmRec r = item(ch, k);
      out.push_back({std::string(r.item_name()), r.start, r.width});
    }
    return out;
  }
  int32_t copy(int32_t (*routine)(const std::string &, const std::string &),
               const std::string &a, const std::string &b) {
    return routine(a, b);
  }
};

int32_t aat(const std::string &a, const std::string &b) {
  int32_t st = 9;
  aatcpy_(a.data(), b.data(), &st, a.size(), b.size());
  return st;
}
int32_t pat(const std::string &a, const std::string &b) {
  int32_t st = 9;
  patcpy_(a.data(), b.data(), &st, a.size(), b.size());
  return st;
}

// The floating standard items of the two converting copies.
struct Shape {
  const char *what;
  int32_t type;
  int32_t lead;     // bytes before the floats
  int32_t floats;   // floating items
  int32_t standard; // standard items
  int32_t (*copy)(const std::string &, const std::string &);
};
constexpr Shape kShapes[] = {{"AAT", 2, 16, 1, 7, aat}, {"PAT", 3, 0, 2, 4, pat}};

double float_at(const Record &r, int32_t at, int32_t width) {
  if (width == 4) {
    float f;
    std::memcpy(&f, r.data() + at, 4);
    return f;
  }
  double d;
  std::memcpy(&d, r.data() + at, 8);
  return d;
}

// Random attribute tables in every precision direction: the standard
// floats hold the source's value converted, every other standard byte and
// every user item keeps its bytes, and the record length follows.
TEST_F(ClassCopyTest, ConvertingCopiesMatchTheLayoutModel) {
  std::mt19937 rng(4321);
  struct Kind {
    int32_t type, width, decimals;
  };
  constexpr Kind kKinds[] = {{1, 8, -1}, {2, 1, -1}, {2, 40, -1}, {3, 6, -1}, {4, 10, 2},
                             {5, 2, -1}, {5, 4, -1}, {6, 4, 3},   {6, 8, 5}};
  int round = 0;
  for (const Shape &s : kShapes)
    for (int32_t pin = 1; pin <= 2; ++pin)
      for (int32_t pout = 1; pout <= 2; ++pout) {
        SCOPED_TRACE(std::string(s.what) + " " + std::to_string(pin) + "->" +
                     std::to_string(pout));
        ++round;
        const std::string a = make_cover("a" + std::to_string(round), pin);
        const std::string b = make_cover("b" + std::to_string(round), pout);
        Made m = create(a, s.type);
        ASSERT_EQ(m.status, 0);
        const int users = static_cast<int>(rng() % 21);
        for (int u = 0; u < users; ++u) {
          const Kind &k = kKinds[rng() % std::size(kKinds)];
          ASSERT_EQ(add(m.channel, "U" + std::to_string(u), k.type, k.width, "", 0, 0, k.decimals),
                    0);
        }
        const int32_t len = info(m.channel, 2);
        const int records = round == 1 ? 0 : static_cast<int>(rng() % 501);
        for (int32_t n = 1; n <= records; ++n) {
          Record r(static_cast<size_t>(len));
          for (char &c : r) c = static_cast<char>(rng() % 95 + 32);
          for (int32_t f = 0; f < s.floats; ++f) {
            const double v = n == 1 ? 0.1 : std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
            const int32_t at = s.lead + f * 4 * pin;
            if (pin == 1) {
              const float x = static_cast<float>(v);
              std::memcpy(r.data() + at, &x, 4);
            } else {
              std::memcpy(r.data() + at, &v, 8);
            }
          }
          int32_t st = 0;
          tavput_(&m.channel, &n, r.data(), &st);
          ASSERT_EQ(st, 0);
        }
        const auto items_in = user_items(m.channel, s.standard);
        tavcls_(&m.channel);
        const auto before = records_of(a, s.type);

        ASSERT_EQ(s.copy(a, b), 0);
        const auto after = records_of(b, s.type);
        ASSERT_EQ(after.size(), before.size());
        const int32_t ch = open_at(b, s.type, 1);
        ASSERT_GT(ch, 0);
        EXPECT_EQ(info(ch, 2), len + s.floats * 4 * (pout - pin));
        const auto items_out = user_items(ch, s.standard);
        int32_t c = ch;
        tavcls_(&c);
        ASSERT_EQ(items_out.size(), items_in.size());
        for (size_t n = 0; n < before.size(); ++n) {
          const Record &x = before[n], &y = after[n];
          ASSERT_EQ(std::memcmp(x.data(), y.data(), static_cast<size_t>(s.lead)), 0) << n;
          for (int32_t f = 0; f < s.floats; ++f) {
            const double v = float_at(x, s.lead + f * 4 * pin, 4 * pin);
            const double want = pout == 1 ? static_cast<double>(static_cast<float>(v)) : v;
            ASSERT_EQ(float_at(y, s.lead + f * 4 * pout, 4 * pout), want) << n;
          }
          if (n == 0 && pin == 2 && pout == 2 && before.size() > 0) {
            EXPECT_EQ(float_at(y, s.lead, 8), 0.1);
          }
          if (n == 0 && pin == 1 && pout == 2 && before.size() > 0) {
            EXPECT_EQ(float_at(y, s.lead, 8), 0.10000000149011612);
          }
          // The rest of the standard items (identifiers) moved with the rest.
          const int32_t rest_in = s.lead + s.floats * 4 * pin;
          const int32_t rest_out = s.lead + s.floats * 4 * pout;
          ASSERT_EQ(std::memcmp(x.data() + rest_in, y.data() + rest_out,
                                static_cast<size_t>(len - rest_in)),
                    0)
              << n;
          for (size_t k = 0; k < items_in.size(); ++k) {
            ASSERT_EQ(items_in[k].name, items_out[k].name);
            ASSERT_EQ(items_in[k].width, items_out[k].width);
            ASSERT_EQ(std::memcmp(x.data() + items_in[k].start - 1,
                                  y.data() + items_out[k].start - 1,
                                  static_cast<size_t>(items_in[k].width)),
                      0)
                << items_in[k].name;
          }
        }
      }
}

int32_t put_words(AttablesTest *, int32_t ch, int32_t len, int32_t n, int32_t word, int32_t value) {
  std::vector<char> r(static_cast<size_t>(len), 0);
  for (int32_t k = 0; k + 4 <= len; k += 4) std::memcpy(r.data() + k, &n, 4);
  if (word * 4 <= len) std::memcpy(r.data() + (word - 1) * 4, &value, 4);
  int32_t st = 0;
  tavput_(&ch, &n, r.data(), &st);
  return st;
}

// The byte copies keep every byte and give the largest value of their
// word; an empty source gives an empty target and 0.
TEST_F(ClassCopyTest, ByteCopiesKeepRecordsAndTheirLargestWord) {
  struct Case {
    const char *what;
    int32_t type;
    std::string_view sub;
    int32_t word;
    int records;
  };
  const Case cases[] = {{"NAT", 4, "", 3, 5}, {"RAT", 8, "BUS", 2, 4}, {"SEC", 7, "BUS", 8, 3},
                        {"empty NAT", 4, "", 3, 0}};
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ++k;
    const std::string a = make_cover("na" + std::to_string(k), 2);
    const std::string b = make_cover("nb" + std::to_string(k), 1);
    Made m = create(a, c.type, c.sub);
    ASSERT_EQ(m.status, 0);
    const int32_t len = info(m.channel, 2);
    const int32_t values[] = {7, 90, -3, 12, 44};
    for (int32_t n = 1; n <= c.records; ++n)
      ASSERT_EQ(put_words(this, m.channel, len, n, c.word, values[n - 1]), 0);
    tavcls_(&m.channel);
    int32_t largest = -5, st = 9;
    Field<32> sub(c.sub);
    if (c.type == 4)
      natcpy_(a.data(), b.data(), &largest, &st, a.size(), b.size());
    else if (c.type == 8)
      ratcpy_(a.data(), sub.data, b.data(), sub.data, &largest, &st, a.size(), sub.size(),
              b.size(), sub.size());
    else
      seccpy_(a.data(), sub.data, b.data(), sub.data, &largest, &st, a.size(), sub.size(),
              b.size(), sub.size());
    EXPECT_EQ(st, 0);
    EXPECT_EQ(largest, c.records == 0 ? 0 : 90);
    EXPECT_EQ(records_of(b, c.type, c.sub), records_of(a, c.type, c.sub));
  }
}

// "*" copies every subclass with a table; a subclass without one is passed
// over, and the annotation tables go through the engine copy.
TEST_F(ClassCopyTest, EverySubclassWithATableGoesOver) {
  const std::string a = make_cover("anno", 1);
  const std::string b = make_cover("copy", 1);
  // Subclasses are listed from their class files; BARE has no table.
  for (std::string_view s : {"ROADS", "RIVERS", "BARE"}) std::ofstream(a + "/" + std::string(s) + "TXT");
  for (std::string_view s : {"ROADS", "RIVERS"}) {
    Made m = create(a, 6, s);
    ASSERT_EQ(m.status, 0);
    ASSERT_EQ(put(m.channel, 1, s[1]), 0);
    ASSERT_EQ(put(m.channel, 2, 'z'), 0);
    tavcls_(&m.channel);
  }
  Field<32> all("*");
  int32_t st = 9;
  tatcpy_(a.data(), all.data, b.data(), all.data, &st, a.size(), all.size(), b.size(), all.size());
  ASSERT_EQ(st, 0);
  for (std::string_view s : {"ROADS", "RIVERS"}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(records_of(b, 6, s), records_of(a, 6, s));
    EXPECT_EQ(records_of(b, 6, s).size(), 2u);
  }
  // A coverage that cannot be enumerated.
  const std::string none = ws + "/none";
  tatcpy_(none.data(), all.data, b.data(), all.data, &st, none.size(), all.size(), b.size(),
          all.size());
  EXPECT_EQ(st, -3);
  EXPECT_LT(open_at(b, 6, 1, "BARE"), 0);
  EXPECT_TRUE(qxtest::enumeration_channels_free(a));
}

// The coverage PAT into a region subclass: record 1 dropped, the rest
// numbered from 1 in the subclass number item; an empty PAT makes nothing.
TEST_F(ClassCopyTest, RegionSubclassFromTheCoveragePatIsNumberedFromOne) {
  const std::string a = make_cover("polys", 1);
  const std::string b = make_cover("regs", 1);
  Made m = create(a, 3);
  ASSERT_EQ(m.status, 0);
  for (int32_t n = 1; n <= 4; ++n) ASSERT_EQ(put(m.channel, n, static_cast<char>('a' + n)), 0);
  tavcls_(&m.channel);
  // The region subclass needs its table's items; the fixture coverage has
  // the subclass by its table alone.
  Field<32> blank(""), sub("LAKES");
  int32_t st = 9;
  patcpy2_(a.data(), blank.data, b.data(), sub.data, &st, a.size(), blank.size(), b.size(),
           sub.size());
  ASSERT_EQ(st, 0);
  const auto src = records_of(a, 3);
  const auto dst = records_of(b, 11, "LAKES");
  ASSERT_EQ(dst.size(), 3u);
  const int32_t ch = open_at(b, 11, 1, "LAKES");
  ASSERT_GT(ch, 0);
  const Found f = lookup(ch, "LAKES#");
  ASSERT_NE(f.kind, 0);
  for (int32_t n = 1; n <= 3; ++n) {
    std::vector<char> r(static_cast<size_t>(info(ch, 2)));
    int32_t rst = 0;
    tavget_(&ch, &n, r.data(), &rst);
    ASSERT_EQ(rst, 0);
    double v = 0;
    char text[8];
    int32_t dst2 = 0;
    const int32_t rl = info(ch, 2);
    tavdec_(r.data(), &rl, f.desc.data(), &v, text, &dst2, sizeof text);
    EXPECT_EQ(v, n);
    // AREA and PERIMETER come from the source record after it.
    EXPECT_EQ(std::memcmp(r.data(), src[static_cast<size_t>(n)].data(), 8), 0);
  }
  int32_t c = ch;
  tavcls_(&c);

  const std::string empty = make_cover("empty", 1);
  Made e = create(empty, 3);
  tavcls_(&e.channel);
  Field<32> other("PONDS");
  patcpy2_(empty.data(), blank.data, b.data(), other.data, &st, empty.size(), blank.size(),
           b.size(), other.size());
  EXPECT_EQ(st, 0);
  EXPECT_LT(open_at(b, 11, 1, "PONDS"), 0);
}

// Failures: no source, a target that exists, a write that fails and a read
// that fails before the end; the source stays as it was and both tables are
// closed (the channels are free again).
TEST_F(ClassCopyTest, FailuresGiveTheirStatusAndLeaveTheSource) {
  const std::string a = make_cover("src", 1);
  Made m = create(a, 2);
  for (int32_t n = 1; n <= 5; ++n) ASSERT_EQ(put(m.channel, n, 'q'), 0);
  tavcls_(&m.channel);
  const auto before = records_of(a, 2);
  struct Case {
    const char *what;
    const char *fault;  // routine that fails, "" none
    int nth;
    bool target_exists;
    int32_t status;
  };
  const Case cases[] = {{"target exists", "", 0, true, -2},
                        {"a write fails", "iwrite_", 3, false, -4},
                        {"a read fails before the end", "iread_", 3, false, -1}};
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string b = make_cover("dst" + std::to_string(++k), 2);
    if (c.target_exists) {
      Made t = create(b, 2);
      tavcls_(&t.channel);
    }
    if (*c.fault != 0) qxb::testing::fail_call(c.fault, c.nth, -1, 1, "dst");
    if (std::string_view(c.fault) == "iread_") {
      qxb::testing::clear_faults();
      qxb::testing::fail_call("iread_", 3, -1, 1, "src");
    }
    EXPECT_EQ(aat(a, b), c.status);
    qxb::testing::clear_faults();
    EXPECT_EQ(records_of(a, 2), before);
    // Every channel free again: 30 opens succeed.
    std::vector<int32_t> chans;
    for (int i = 0; i < 30; ++i) {
      const int32_t ch = open_at(a, 2, 1);
      EXPECT_GT(ch, 0);
      chans.push_back(ch);
    }
    for (int32_t ch : chans)
      if (ch > 0) tavcls_(&ch);
  }
  EXPECT_EQ(aat(ws + "/nothing", ws + "/dst1"), -1);
}

}  // namespace
}  // namespace tablecopy_test
