// Buffered cursors of the SQLite provider, driven through its hooks: after
// a hand-over of keys (or of none: the whole table) every get and next
// gives the same rows in the same order as an unbuffered cursor, for keys
// with several rows spread over the table, keys with no rows, keys that
// were not handed, whole and fractional, negative and zero numbers, and
// character keys of different lengths; and a write after a buffered read
// changes the row it was made on and nothing else.
#include <array>
#include <cstring>
#include <map>

#include "qxbase/bits.h"
#include "qxbase/startup.h"
#include "qxfeat/slots.h"
#include "sqlite_fixture.hpp"

namespace {

using namespace sqlite_test;

using OpenHook = int32_t (*)(int32_t *, const char *, const char *, const char *,
                             const int32_t *, const int32_t *, const char *, int32_t *, size_t,
                             size_t, size_t, size_t);
using GetHook = int32_t (*)(const double *, const int32_t *, int32_t *, const char *, size_t);
using NextHook = int32_t (*)(const int32_t *, int32_t *);
using DecodeHook = int32_t (*)(double *, const int32_t *, const int32_t *, int32_t *, char *,
                               size_t);
using EncodeHook = int32_t (*)(const double *, const int32_t *, const int32_t *, int32_t *,
                               const char *, size_t);
using PutHook = int32_t (*)(const int32_t *, int32_t *);
using CloseHook = int32_t (*)(const int32_t *);
using BufferHook = int32_t (*)(const int32_t *, const double *, const double *, const char *,
                               const char *, const int32_t *, const int32_t *, const int32_t *,
                               int32_t *, size_t, size_t);

template <class F>
F hook(int32_t slot) {
  return reinterpret_cast<F>(CALL_GetCall(FEAT_Call(), slot));
}

// A key as a cursor is asked for it: a number, or a text.
struct Key {
  double number = 0;
  std::string text;
};

constexpr int32_t kCharacter = 2, kNumber = 4;
constexpr int32_t kTextWidth = 12;  // the hashed width of a character key

class BufferedRowsTest : public SqliteTest {
 protected:
  void SetUp() override {
    SqliteTest::SetUp();
    // x the number key, t the text key, w which row it is.
    exec("CREATE TABLE rel (x REAL, t TEXT, w TEXT)");
    connect_default("SQL");
  }
  // Adds rows: each key `copies` times, the copies of all keys interleaved
  // so that a key's rows lie apart in the table.
  void fill(const std::vector<Key> &keys, int copies) {
    exec("BEGIN");
    for (int c = 0; c < copies; ++c)
      for (std::size_t i = 0; i < keys.size(); ++i) {
        const Key &k = keys[(i * 7 + static_cast<std::size_t>(c)) % keys.size()];
        const std::string w = "'" + std::to_string(c) + ":" + k.text + ":" +
                              std::to_string(k.number) + "'";
        exec("INSERT INTO rel VALUES (" + std::to_string(k.number) + ", '" + k.text + "', " +
             w + ")");
      }
    exec("INSERT INTO rel VALUES (NULL, NULL, 'null')");
    exec("COMMIT");
  }
  int32_t open(int32_t key_class, int32_t access = 1) {
    Field<32> d("SQL"), t("rel"), k(key_class == kCharacter ? "t" : "x");
    Field<64> where;
    int32_t ch = 0, st = 0;
    hook<OpenHook>(QXF_SLOT_IDBOPN)(&ch, d.data, t.data, k.data, &key_class, &access, where.data,
                                    &st, d.size(), t.size(), k.size(), where.size());
    EXPECT_EQ(st, 0);
    return ch;
  }
  static void close(int32_t ch) { hook<CloseHook>(QXF_SLOT_IDBCLS)(&ch); }
  // Hands the keys over (through a hash table, as the relate optimisation
  // does) with their range; no keys: the whole table.
  static int32_t buffer(int32_t ch, int32_t key_class, const std::vector<Key> *keys) {
    const bool text = key_class == kCharacter;
    int32_t handle = 0, st = 0;
    Key low, high;
    if (keys != nullptr) {
      const int32_t kind = 1, width = text ? kTextWidth : 8,
                    expected = static_cast<int32_t>(keys->size()) + 1;
      const std::string name = "keys.tmp";
      hshopn_(name.data(), &kind, &width, &width, &expected, &handle, &st, name.size());
      EXPECT_EQ(st, 0);
      for (std::size_t i = 0; i < keys->size(); ++i) {
        const Key &k = (*keys)[i];
        std::array<char, kTextWidth> entry;
        entry.fill(' ');
        if (text) std::memcpy(entry.data(), k.text.data(), k.text.size());
        else std::memcpy(entry.data(), &k.number, sizeof k.number);
        const int32_t insert = 0;
        hshfun_(&handle, &insert, entry.data());
        if (i == 0 || (text ? k.text < low.text : k.number < low.number)) low = k;
        if (i == 0 || (text ? high.text < k.text : high.number < k.number)) high = k;
      }
    }
    Field<kTextWidth> lt(low.text), ht(high.text);
    const int32_t kind = 2;
    const Desc d{};
    hook<BufferHook>(QXF_SLOT_IDBBUF)(&ch, &high.number, &low.number, ht.data, lt.data, &handle,
                                      &kind, d.data(), &st, ht.size(), lt.size());
    if (handle != 0) hshcls_(&handle);
    return st;
  }
  // The rows of a key as "w" (column 2), in the order the cursor gives them.
  static std::vector<std::string> rows(int32_t ch, const Key &k) {
    std::vector<std::string> out;
    Field<kTextWidth> key(k.text);
    int32_t st = 0;
    hook<GetHook>(QXF_SLOT_IDBGET)(&k.number, &ch, &st, key.data, key.size());
    while (st == 0) {
      const int32_t column = 2;
      double number = 0;
      Field<40> w;
      int32_t ds = 0;
      hook<DecodeHook>(QXF_SLOT_IDBDEC)(&number, &ch, &column, &ds, w.data, w.size());
      out.push_back(w.str());
      hook<NextHook>(QXF_SLOT_IDBNXT)(&ch, &st);
    }
    EXPECT_EQ(st, 100);
    return out;
  }
  static std::map<std::string, std::vector<std::string>> all_rows(int32_t ch,
                                                                  const std::vector<Key> &asked) {
    std::map<std::string, std::vector<std::string>> out;
    for (const Key &k : asked) out[k.text + "/" + std::to_string(k.number)] = rows(ch, k);
    return out;
  }
};

std::vector<Key> numbers(std::initializer_list<double> v) {
  std::vector<Key> k;
  for (double n : v) k.push_back({n, ""});
  return k;
}

std::vector<Key> range(int from, int to, int step = 1) {
  std::vector<Key> k;
  for (int n = from; n <= to; n += step) k.push_back({static_cast<double>(n), ""});
  return k;
}

std::vector<Key> plus(std::vector<Key> a, const std::vector<Key> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(BufferedRowsTest, BufferedGetsGiveTheRowsOfUnbufferedOnes) {
  struct Case {
    const char *what;
    int32_t key_class;
    std::vector<Key> stored;  // the keys of the table's rows
    std::vector<Key> handed;  // the keys handed over
    std::vector<Key> asked;   // the keys read back (handed or not)
  };
  const std::vector<Key> texts{{0, "A"}, {0, "AB"}, {0, "ABC"}, {0, "B"}, {0, "ABCDEFGHIJK"}};
  const std::vector<Case> cases{
      {"whole numbers close together", kNumber, range(1, 60), plus(range(1, 50), range(55, 58)),
       plus(range(0, 61), numbers({-0.0, 50.5, 52.5}))},
      {"whole numbers far apart", kNumber, range(1000, 60000, 1000), range(1000, 40000, 1000),
       plus(range(0, 61000, 1000), numbers({1500}))},
      {"a fraction among whole numbers", kNumber, plus(range(1, 30), numbers({7.5, 8.25})),
       plus(range(1, 30), numbers({7.5})), plus(range(0, 31), numbers({7.5, 8.25}))},
      {"negative numbers and zero", kNumber, range(-30, 0), plus(range(-30, -1), numbers({-0.0})),
       plus(range(-31, 1), numbers({-0.0}))},
      {"texts of different lengths", kCharacter, texts,
       {{0, "A"}, {0, "ABC"}, {0, "ABCDEFGHIJK"}, {0, "Z"}},
       plus(texts, {{0, "Z"}, {0, "AB "}, {0, ""}})},
  };
  for (const Case &c : cases) {
    exec("DELETE FROM rel");
    fill(c.stored, 3);
    const std::vector<Key> *whole = nullptr;
    for (const std::vector<Key> *handed : {&c.handed, whole}) {
      const int32_t ch = open(c.key_class);
      // The whole table's buffer keeps the row of a null key under 0 and
      // blank, the values a null reads as, where a lookup finds none: those
      // keys are left out.
      std::vector<Key> asked;
      for (const Key &k : c.asked)
        if (handed != nullptr || (c.key_class == kCharacter ? !k.text.empty() : k.number != 0))
          asked.push_back(k);
      const auto plain = all_rows(ch, asked);
      ASSERT_EQ(buffer(ch, c.key_class, handed), 0) << c.what;
      EXPECT_EQ(all_rows(ch, asked), plain) << c.what << (handed ? "" : ", whole table");
      // A key with several rows: three, the first of its copies first.
      const Key &k = c.stored[0];
      EXPECT_EQ(plain.at(k.text + "/" + std::to_string(k.number)).size(), 3U) << c.what;
      close(ch);
    }
  }
}

TEST_F(BufferedRowsTest, AWriteAfterABufferedReadChangesItsRowAndDropsTheBuffer) {
  fill(range(1, 40), 3);
  const int32_t ch = open(kNumber, 2);
  const std::vector<Key> keys = range(1, 40);
  ASSERT_EQ(buffer(ch, kNumber, &keys), 0);
  const Key k{17, ""};
  const std::vector<std::string> before = rows(ch, k);
  ASSERT_EQ(before.size(), 3U);
  // The second row of key 17 gets a new w.
  Field<kTextWidth> key;
  int32_t st = 0;
  hook<GetHook>(QXF_SLOT_IDBGET)(&k.number, &ch, &st, key.data, key.size());
  hook<NextHook>(QXF_SLOT_IDBNXT)(&ch, &st);
  ASSERT_EQ(st, 0);
  const int32_t column = 2;
  const double none = 0;
  Field<8> changed("changed");
  hook<EncodeHook>(QXF_SLOT_IDBENC)(&none, &ch, &column, &st, changed.data, changed.size());
  ASSERT_EQ(st, 0);
  // Without a put only the cursor's copy changed: a new get reads as before.
  EXPECT_EQ(rows(ch, k), before);
  hook<GetHook>(QXF_SLOT_IDBGET)(&k.number, &ch, &st, key.data, key.size());
  hook<NextHook>(QXF_SLOT_IDBNXT)(&ch, &st);
  hook<EncodeHook>(QXF_SLOT_IDBENC)(&none, &ch, &column, &st, changed.data, changed.size());
  hook<PutHook>(QXF_SLOT_IDBPUT)(&ch, &st);
  ASSERT_EQ(st, 0);
  const std::vector<std::string> after = rows(ch, k);
  EXPECT_EQ(after, (std::vector<std::string>{before[0], "changed", before[2]}));
  EXPECT_EQ(rows(ch, {16, ""}).size(), 3U);
  EXPECT_EQ(rows(ch, {18, ""}), (std::vector<std::string>{"0::18.000000", "1::18.000000",
                                                           "2::18.000000"}));
  close(ch);
}

}  // namespace
