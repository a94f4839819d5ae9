// The typed form of selections against the stack machine: random
// comparisons of every record item type joined by AND, OR, XOR and NOT,
// over random records (unreadable I and N texts among them), give the same
// value and status both ways.
#include <algorithm>
#include <random>
#include <string>

#include "expr/evaluate.hpp"
#include "translator_fixture.hpp"

namespace {

using trn_test::TranslatorTest;

class TypedFormTest : public TranslatorTest {
 protected:
  std::mt19937 rng{2027};

  std::string pick(std::initializer_list<const char *> from) {
    auto it = from.begin();
    std::advance(it, rng() % from.size());
    return *it;
  }

  std::string comparison() {
    const std::string rel = pick({"EQ", "NE", "GE", "LE", "GT", "LT"});
    switch (rng() % 4) {
      case 0:
        return "NAME " + rel + " " + pick({"'ROAD'", "'RIVER'", "'A '", "''", "'ROADWAY'", "NAME"});
      case 1:
        return pick({"AREA", "CODE", "PRICE", "COUNT"}) + " " + rel + " " +
               pick({"AREA", "CODE", "PRICE", "COUNT"});
      default:
        return pick({"AREA", "CODE", "PRICE", "COUNT"}) + " " + rel + " " +
               pick({"0", "7", "-3", "12.5", "500", "0.25", "99999"});
    }
  }

  std::string expression(int depth) {
    std::string e = depth > 2 || rng() % 3 ? comparison() : "( " + expression(depth + 1) + " )";
    if (rng() % 5 == 0) e = "NOT " + e;
    for (int k = static_cast<int>(rng() % 4); k > 0; --k)
      e += " " + pick({"AND", "OR", "XOR", "AND", "OR"}) + " " +
           (depth > 2 || rng() % 3 ? comparison() : "( " + expression(depth + 1) + " )");
    return e;
  }

  // A record of random values; now and then an I or N item holds a text that
  // needs the general reading or cannot be read at all.
  void random_record() {
    const double areas[] = {0, 500, 500.25, 12.5, -3, 1e6};
    set("AREA", areas[rng() % 6]);
    set("NAME", 0, pick({"ROAD", "RIVER", "A", "", "ROADWAY", "ZZZ"}));
    set("COUNT", static_cast<double>(static_cast<int>(rng() % 21) - 3));
    set("CODE", static_cast<double>(rng() % 100));
    set("PRICE", (rng() % 2000) / 100.0);
    if (rng() % 6 == 0) {
      const auto d = descriptor(pick({"CODE", "PRICE"}));
      const std::string odd = pick({"1E2", "12-", "x", " . ", "1 2", "+", "-0", "0001"});
      std::string field(static_cast<std::size_t>(d[1]), ' ');
      field.replace(0, std::min(field.size(), odd.size()), odd.substr(0, field.size()));
      std::copy(field.begin(), field.end(), record.begin() + (d[0] - 1));
    }
  }
};

TEST_F(TypedFormTest, RandomSelectionsGiveTheStackMachinesValueAndStatus) {
  int compared = 0, failures = 0;
  for (int e = 0; e < 400; ++e) {
    std::string text = expression(0);
    while (std::count(text.begin(), text.end(), ' ') > 50) text = expression(0);  // fits a code
    SCOPED_TRACE(text);
    trn_test::Translation t = translate(text);
    ASSERT_EQ(t.status, 0) << last_message();
    const auto *code = reinterpret_cast<const qxf::trn::Pair *>(t.code.data());
    for (int r = 0; r < 40; ++r) {
      random_record();
      const Value typed = evaluate(t.code);
      double reference = -12345.0;
      const int32_t status = qxf::trn::evaluate_on_stack(code, record.data(), record_length, reference);
      ASSERT_EQ(typed.status, status) << "record " << r;
      if (status == 0) {
        ASSERT_EQ(typed.value, reference) << "record " << r;
      }
      failures += status != 0;
      ++compared;
    }
    tavcle_(t.code.data());
  }
  EXPECT_GT(failures, 0);  // the unreadable texts were reached
  EXPECT_EQ(compared, 400 * 40);
}

// A code kept in the cache is made again when its item entry changes: the
// same code array translated for another table reads that table's items.
TEST_F(TypedFormTest, ACachedCodeFollowsItsItemEntries) {
  set("COUNT", 7);
  set("CODE", 7);
  trn_test::Translation t = translate("COUNT EQ 7 AND CODE EQ 7");
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(evaluate(t.code).value, 1.0);
  const int32_t entry = t.code[2 * 0 + 1];
  auto &items = qxf::trn::state().items;
  const qxf::trn::ItemRef kept = items[static_cast<std::size_t>(entry - 1)];
  // The entry now names the CODE item (I 4): the text "7" reads as 7, and a
  // text that cannot be read fails as the stack machine fails.
  items[static_cast<std::size_t>(entry - 1)] = items[static_cast<std::size_t>(t.code[2 * 3 + 1] - 1)];
  EXPECT_EQ(evaluate(t.code).value, 1.0);
  const auto d = descriptor("CODE");
  std::copy_n("  x ", 4, record.begin() + (d[0] - 1));
  EXPECT_EQ(evaluate(t.code).status, -1);
  items[static_cast<std::size_t>(entry - 1)] = kept;
  tavcle_(t.code.data());
}

}  // namespace
