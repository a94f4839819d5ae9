// Shared fixture of the translator tests: the library started, a table
// ROADS open on its channel with one item of every type, a record buffer
// filled item by item, and helpers that translate, render a postfix code as
// text and evaluate.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tabledb/trnstate.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/testing.hpp"
#include "qxfeat/expr.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"
#include "support/qxtest.hpp"
#include "support/roads_items.hpp"

namespace trn_test {

using Code = std::array<int32_t, 2 * qxf::trn::kCodePairs>;

// Both numbers start at 99, so a test that expects 0 fails if tavtrn_ leaves them unset.
struct Translation {
  int32_t status = 99;
  int32_t type = 99;
  // Flat form of the postfix code: pair i has its kind at index 2 * i and its value at 2 * i + 1.
  Code code{};
};

// The items of ROADS: name, type code, width, decimals.
using qxtest::ItemSpec;
inline constexpr const auto &kItems = qxtest::kRoadsItems;

// Translated codes name their constants, strings, items and lists by slot number in shared tables.
// A code from translate() therefore holds those slots until tavcle_ gives them back; value_of()
// does this itself, other callers must do it.
class TranslatorTest : public qxtest::Test {
 protected:
  static constexpr int32_t kNoTable = -1;

  void SetUp() override {
    qxtest::Test::SetUp();
    // The library has to be started before the file and table calls below; each ASSERT ends SetUp
    // at the first step that fails.
    ASSERT_EQ(featinitC(), 1);
    const std::string tavo = tmp / "tavo";
    std::filesystem::create_directories(tavo);
    const std::string dir = tavo + "/vekdr9";
    int32_t unit = 0, st = 0, len = 380;
    icreat_(&unit, dir.data(), &len, &st, dir.size());
    ASSERT_EQ(st, 0);
    iclose_(&unit);
    // The routines take fixed-width text fields without a terminator. Their sizes follow at the
    // end of the argument list, in the order of the texts.
    char name[32], path[255], owner[8];
    qxb::put_field(name, sizeof name, "ROADS");
    qxb::put_field(path, sizeof path, tavo);
    qxb::put_field(owner, sizeof owner, "vek");
    const int32_t templ = 0;
    tavdef_(name, path, owner, &templ, &channel, &st, sizeof name, sizeof path, sizeof owner);
    ASSERT_EQ(st, 0);
    for (const ItemSpec &it : kItems) {
      char n[16], a[16], f[16];
      qxb::put_field(n, 16, it.name);
      qxb::put_field(a, 16, "");
      qxb::put_field(f, 16, "");
      const int32_t mode = 0, start = 0;
      const int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
      tavadi_(&channel, &mode, n, a, f, &it.type, &it.width, &it.width, &it.decimals, &c1, &c2, &c3,
              &c4, &c5, &c6, &start, &st, 16, 16, 16);
      ASSERT_EQ(st, 0) << it.name;
      const auto d = descriptor(it.name);
      // Keyed by the item's start in the record, because a translated item carries its start and
      // not its name; render() looks the name up here.
      starts[d[0]] = it.name;
    }
    // Asked for after the last item is added, so that the length covers the whole record.
    record_length = tavinf_(&channel, &kRecordLengthKode);
    record.fill(' ');
    // Drops what the set-up reported, so last_message() sees the test's own messages.
    qxb::testing::clear_messages();
  }

  void TearDown() override {
    // The channel is still 0 when SetUp stopped before the table was defined. An open one is
    // closed while the library is still running.
    if (channel > 0) tavcls_(&channel);
    featendC();
    qxtest::Test::TearDown();
  }

  std::array<int32_t, 5> descriptor(const std::string &name) {
    char field[128];
    qxb::put_field(field, sizeof field, name);
    std::array<int32_t, 5> d{};
    int32_t kind = 0;
    tavdci_(&channel, field, d.data(), &kind, sizeof field);
    // A kind of 0 means the name was not found. EXPECT is used since ASSERT cannot stand in a
    // function that returns a value; the caller then gets what is in d.
    EXPECT_NE(kind, 0) << name;
    return d;
  }

  // Stores a value into the record buffer.
  void set(const std::string &name, double number, const std::string &text = "") {
    const auto d = descriptor(name);
    std::string t = text;
    // Number and text are both passed whatever the item's type, so a caller setting NAME gives 0
    // as the number. The text is padded with blanks, or cut, to 320 characters.
    t.resize(320, ' ');
    int32_t st = 0;
    tavenc_(d.data(), &number, t.data(), &record_length, record.data(), &st, t.size());
    ASSERT_EQ(st, 0) << name;
  }

  static Translation translate(int32_t ch, const std::string &text) {
    Translation t;
    tavtrn_(&ch, text.data(), t.code.data(), &t.type, &t.status, text.size());
    return t;
  }
  Translation translate(const std::string &text) { return translate(channel, text); }

  struct Value {
    int32_t status = 99;
    double value = -12345.0;
  };
  Value evaluate(const Code &code) {
    Value v;
    tavevl_(code.data(), record.data(), &record_length, &v.value, &v.status);
    return v;
  }
  // Translates on the table, evaluates against the record, releases the code.
  Value value_of(const std::string &text) {
    Translation t = translate(text);
    EXPECT_EQ(t.status, 0) << text << ": " << last_message();
    const Value v = evaluate(t.code);
    // The release comes after the evaluation, which still reads the constants through their slots.
    tavcle_(t.code.data());
    return v;
  }

  // The postfix code as text: operators by name, numbers as %g (dates with
  // a leading "d:"), strings quoted, items by name, lists as "{n}".
  std::string render(const Code &code) const {
    using namespace qxf::trn;
    // Indexed by the operator number of the pair; numbering starts at 1, hence the empty first
    // names. A relational 5 gives "GT".
    static const char *arith[] = {"", "+", "-", "/", "*", "**", "LN", "WD"};
    static const char *rel[] = {"", "EQ", "NE", "GE", "LE", "GT", "LT", "CN", "NC", "IN", "LK"};
    static const char *logic[] = {"", "AND", "OR", "XOR", "NOT"};
    std::string out;
    for (int i = 0; i < kCodePairs && code[2 * i] != kEnd; ++i) {
      const int32_t k = code[2 * i], v = code[2 * i + 1];
      std::string e;
      char buf[64];
      switch (k) {
        case kArithmetic:
          e = arith[v];
          break;
        case kRelational:
          e = rel[v];
          break;
        case kLogical:
          e = logic[v];
          break;
        case kNumber:
          // A negative value marks a date and its absolute value is the slot: -12 prints number 12
          // with "d:" in front.
          std::snprintf(buf, sizeof buf, "%s%g", v < 0 ? "d:" : "", number(v < 0 ? -v : v).value);
          e = buf;
          break;
        case kString:
          e = "'" + std::string(string(v).view()) + "'";
          break;
        case kItem: {
          const int32_t start = item(v).start;
          // Pseudo items have starts above kPseudoBase, and the distance from it is their number.
          // Other starts are looked up among the items of ROADS, and an unknown one such as 17
          // prints as "@17".
          if (start > kPseudoBase && start <= kPseudoBase + kPseudoItems) {
            const auto &n = pseudo_item(start - kPseudoBase).name;
            e = std::string(qxb::trim_field(n.data(), n.size()));
          } else {
            auto it = starts.find(start);
            e = it != starts.end() ? it->second : "@" + std::to_string(start);
          }
          break;
        }
        case kList:
          e = "{" + std::to_string(v) + "}";
          break;
        case kLogicalConstant:
          e = v ? ".TRUE." : ".FALSE.";
          break;
        default:
          e = "?" + std::to_string(k);
          break;
      }
      if (!out.empty()) out += ' ';
      out += e;
    }
    return out;
  }

  static std::string last_message() {
    const auto texts = qxb::testing::message_texts();
    return texts.empty() ? std::string() : texts.back();
  }
  static std::vector<std::string> messages() { return qxb::testing::message_texts(); }

  // Use counts of every shared table, to compare before and after.
  struct Usage {
    // One count for each number slot, then three for each row of the used table, in a fixed order,
    // so two snapshots compare element by element.
    std::vector<int32_t> counts;
    bool operator==(const Usage &) const = default;
  };
  static Usage usage() {
    using namespace qxf::trn;
    Usage u;
    const State &s = state();
    for (const auto &n : s.numbers) u.counts.push_back(n.use);
    for (const auto &r : s.used) {
      u.counts.push_back(r.item_use);
      u.counts.push_back(r.string_use);
      u.counts.push_back(r.list_used);
    }
    return u;
  }

  static constexpr int32_t kRecordLengthKode = 2;
  int32_t channel = 0;
  int32_t record_length = 0;
  std::array<char, 4096> record{};
  std::map<int32_t, std::string> starts;
};

}  // namespace trn_test
