// Pseudo-items: the standard set, definition, lookup, values and listing.
#include <cmath>
#include <cstring>
#include <string>

#include "tabledb/pseudo.hpp"
#include "tabledb/trnstate.hpp"
#include "qxfeat/expr.h"
#include "support/qxtest.hpp"

namespace {

using namespace qxf::trn;

constexpr double kToday = 20261226.0;

// Starts each test with just the standard items defined, so slot numbers can be written as
// literals: 1 to 9 are taken and 10 is the next free one. The helpers wrap the by-reference
// entries and preset the outputs to impossible values, so an output that was not written shows up.
class PseudoItems : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    clear_tables();
    free_equations();
    // The date is passed in, so $TODAY does not depend on the clock here.
    define_standard_pseudo_items(kToday);
    // 0 lets messages through and -1 silences them. The switch is set for each test because one of
    // them ends with it at -1.
    const int32_t on = 0;
    tavgag_(&on);
  }

  // Defines a pseudo-item through the by-reference entry; returns the status.
  static int32_t define(const std::string &name, int32_t type, double number,
                        const std::string &text = " ", int32_t width = 4) {
    const int32_t decimals = -1, outw = 10;
    int32_t status = 99;
    std::string field = text;
    // The text travels as a field of 320 characters padded with blanks, and its length follows as
    // a separate argument.
    field.resize(320, ' ');
    tavpic_(name.data(), &type, &width, &decimals, &outw, &number, field.data(), &status,
            name.size(), field.size());
    return status;
  }

  struct Found {
    int32_t found;
    std::array<int32_t, 5> desc;
  };
  // found is -1 for a hit and 0 for a miss; the -7 fill shows whether the descriptor was written.
  static Found lookup(const std::string &name) {
    Found f{7, {-7, -7, -7, -7, -7}};
    tavpie_(name.data(), f.desc.data(), &f.found, name.size());
    return f;
  }

  struct Value {
    int32_t status;
    double number;
    std::string text;
  };
  static Value value(int32_t slot) {
    Value v{99, -1.0, std::string(320, 'x')};
    tavpiv_(&slot, &v.number, v.text.data(), &v.status, v.text.size());
    // For an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // text is erased.
    v.text.erase(v.text.find_last_not_of(' ') + 1);
    return v;
  }

  static int32_t set(int32_t slot, double number, const std::string &text = "") {
    int32_t status = 99;
    std::string field = text;
    field.resize(320, ' ');
    tavpia_(&slot, &number, field.data(), &status, field.size());
    return status;
  }

  // Counts the slots owned by pseudo-items. For translated constants the same use field holds a
  // reference count such as 1 or 2, so a test for nonzero would count both kinds.
  static int reserved_numbers() {
    int n = 0;
    for (const auto &s : state().numbers) n += s.use == kReserved;
    return n;
  }

  static std::vector<std::string> message_texts(int severity) {
    std::vector<std::string> r;
    for (const auto &m : qxb::testing::messages())
      if (m.severity == severity) r.push_back(m.text);
    return r;
  }
};

TEST_F(PseudoItems, StandardPseudoItemsTakeSlotsOneToNineWithTheirDescriptorsAndValues) {
  struct Row {
    const char *name;
    int32_t slot, type, width, decimals, outw;
    double value;
  };
  const Row rows[] = {
      {"$TODAY", 1, 1, 8, -1, 10, kToday},
      {"$RECNO", 2, 5, 4, -1, 10, 0},
      {"$PI", 3, 6, 8, 13, 18, 3.1415926535898},
      {"$E", 4, 6, 8, 13, 18, 2.718281828459},
      {"$HIDDEN", 5, 5, 4, -1, 11, -999999999},
      {"$DISCARD", 6, 5, 4, -1, 11, -888888888},
      {"$TILENO", 7, 5, 4, -1, 10, 0},
      {"$TILEMAX", 8, 5, 4, -1, 10, 0},
      {"$OID", 9, 5, 4, -1, 10, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    const Found f = lookup(r.name);
    EXPECT_EQ(f.found, -1);
    // The descriptor runs address, width, type, decimals, output width, while the rows above list
    // type before width. The address is 5000 plus the slot, so $OID in slot 9 has 5009.
    EXPECT_EQ(f.desc, (std::array<int32_t, 5>{5000 + r.slot, r.width, r.type, r.decimals, r.outw}));
    const Value v = value(r.slot);
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.number, r.value);
    EXPECT_EQ(v.text, "");
  }
  EXPECT_EQ(reserved_numbers(), 9);
}

TEST_F(PseudoItems, LookupUpperCasesTheNameAndAMissingNameIsNotFound) {
  Found f = lookup("$recno");
  EXPECT_EQ(f.found, -1);
  EXPECT_EQ(f.desc[0], 5002);

  f = lookup("$NOSUCH");
  EXPECT_EQ(f.found, 0);
  EXPECT_EQ(f.desc[0], -7) << "the descriptor is left alone when nothing is found";

  // The C twin returns 1 for a hit, where the by-reference entry reports -1.
  int32_t desc[5] = {};
  EXPECT_EQ(tavpieC("$oid", desc), 1);
  EXPECT_EQ(desc[0], 5009);
  EXPECT_EQ(tavpieC("$NOSUCH", desc), 0);
}

TEST_F(PseudoItems, ANewPseudoItemTakesSlotTenAndRedefiningItKeepsTheSlot) {
  EXPECT_EQ(define("$level", 5, 3.0), 0);
  EXPECT_EQ(lookup("$LEVEL").desc[0], 5010);
  const int before = reserved_numbers();

  // Type, width and value all change, but the address 5010 must stay, since descriptors handed out
  // earlier refer to the item by it.
  EXPECT_EQ(define("$LEVEL", 6, 4.5, " ", 8), 0);
  const Found f = lookup("$LEVEL");
  EXPECT_EQ(f.desc[0], 5010);
  EXPECT_EQ(f.desc[1], 8);
  EXPECT_EQ(f.desc[2], 6);
  EXPECT_EQ(value(10).number, 4.5);
  EXPECT_EQ(reserved_numbers(), before) << "the former value's slot is given back";

  EXPECT_EQ(define("$NEXT", 5, 1.0), 0);
  EXPECT_EQ(lookup("$NEXT").desc[0], 5011);
}

TEST_F(PseudoItems, ACharacterPseudoItemKeepsItsTextInAReservedStringSlot) {
  ASSERT_EQ(define("$NAME", 2, 0.0, "RIVER"), 0);
  const int slot = pseudo_item(10).value_slot;
  EXPECT_EQ(string_use(slot), kReserved);
  // The padding of the 320-character field is not part of the stored text, so RIVER has length 5.
  EXPECT_EQ(string(slot).length, 5);
  Value v = value(10);
  EXPECT_EQ(v.text, "RIVER");
  EXPECT_EQ(v.number, 0.0);

  EXPECT_EQ(set(10, 0.0, "LAKE"), 0);
  EXPECT_EQ(pseudo_item(10).value_slot, slot) << "a reserved slot is overwritten in place";
  EXPECT_EQ(value(10).text, "LAKE");
  EXPECT_EQ(string(slot).length, 4);

  // The reserved slot holds LAKE at this point, so a search by text alone would find it, and a
  // later set(10, ...) would then change the translated constant as well.
  const int translated = share_string("LAKE");
  EXPECT_NE(translated, slot) << "a translation never shares a pseudo-item's slot";
}

TEST_F(PseudoItems, SettingRecnoOverwritesItsReservedSlotAndLeavesTranslatedConstantsAlone) {
  const int constant = share_number(42.0);
  const int recno_slot = pseudo_item(2).value_slot;
  ASSERT_NE(constant, recno_slot);

  // 42 equals the translated constant. If set() looked for an equal number to share, the count of
  // that constant would rise above 1, and setting 7 afterwards could alter a value inside a
  // translation.
  EXPECT_EQ(set(2, 42.0), 0);
  EXPECT_EQ(set(2, 42.0), 0);
  EXPECT_EQ(pseudo_item(2).value_slot, recno_slot);
  EXPECT_EQ(value(2).number, 42.0);
  EXPECT_EQ(number(constant).use, 1);
  EXPECT_EQ(number(constant).value, 42.0);

  EXPECT_EQ(set(2, 7.0), 0);
  EXPECT_EQ(number(constant).value, 42.0);
  EXPECT_EQ(value(2).number, 7.0);
}

// With p = 8 - floor(log10(tilemax)), the id is tileno * 10^p + recno while p is above 0. For 250
// tiles log10 is about 2.4, so p = 6, and tile 3 with record 17 gives 3000017. At p = 0 the tile
// is dropped, so 1e8 tiles give 9 and not 4 + 9.
TEST_F(PseudoItems, ObjectIdIsDerivedFromTheTileValuesAndTheRecordNumber) {
  struct Row {
    double tilemax, tileno, recno, oid;
  };
  const Row rows[] = {
      {0, 5, 7, 7},            // no tiles: the record number
      {-3, 2, 7, 7},           // a negative tile count counts as none
      {5, 2, 7, 2e8 + 7},      // one digit of tiles: p = 8
      {250, 3, 17, 3e6 + 17},  // three digits: p = 6
      {1000, 4, 9, 4e5 + 9},   // exact power of ten: log10 = 3, p = 5
      {1e7, 4, 9, 49},         // p = 1
      {1e8, 4, 9, 9},          // p = 0: the record number
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.tilemax);
    ASSERT_EQ(set(8, r.tilemax), 0);
    ASSERT_EQ(set(7, r.tileno), 0);
    ASSERT_EQ(set(2, r.recno), 0);
    // Slot 9 is not set in this test: reading it computes the id from slots 8, 7 and 2.
    EXPECT_EQ(value(9).number, r.oid);
  }
}

TEST_F(PseudoItems, TheHundredAndFirstPseudoItemIsRefusedWithItsMessageWhileMessagesAreOn) {
  // The nine standard items and these 91 fill the table of 100.
  for (int n = 10; n <= 100; ++n) ASSERT_EQ(define("$P" + std::to_string(n), 5, n), 0);
  qxb::testing::clear_messages();

  EXPECT_EQ(define("$ONEMORE", 5, 1.0), -1);
  EXPECT_EQ(message_texts(4), std::vector<std::string>{"** Too many pseudo-items **"});
  EXPECT_EQ(define("$P50", 5, 2.0), 0) << "redefining keeps working when the table is full";

  const int32_t silence = -1;
  tavgag_(&silence);
  qxb::testing::clear_messages();
  EXPECT_EQ(define("$ONEMORE", 5, 1.0), -1);
  EXPECT_TRUE(qxb::testing::messages().empty());
}

TEST_F(PseudoItems, WithoutAFreeConstantSlotADefinitionFailsAndChangesNothing) {
  // The values must differ because equal numbers share a slot: with one repeated value the table
  // would not fill and the loop would not end. A result of 0 means that no slot is left.
  for (int v = 0; share_number(1000.0 + v) != 0; ++v) {
  }
  for (int v = 0; share_string("S" + std::to_string(v)) != 0; ++v) {
  }
  qxb::testing::clear_messages();

  EXPECT_EQ(define("$NUM", 5, 1.0), -3);
  EXPECT_EQ(lookup("$NUM").found, 0);
  // $PI already owns a slot, yet its redefinition needs a free one, so it fails like a new
  // definition.
  EXPECT_EQ(define("$PI", 5, 3.0), -3);
  EXPECT_EQ(lookup("$PI").desc[2], 6) << "a failed redefinition keeps the former definition";
  EXPECT_EQ(value(3).number, 3.1415926535898);
  EXPECT_EQ(define("$STR", 2, 0.0, "X"), -3);
  EXPECT_EQ(lookup("$STR").found, 0);
  EXPECT_EQ(message_texts(4), (std::vector<std::string>{"** Too many numerical constants **",
                                                        "** Too many numerical constants **",
                                                        "** Too many string constants **"}));
}

TEST_F(PseudoItems, SettingAValueThatNeedsAFreshSlotFailsCleanlyWhenNoneIsFree) {
  // A host restore can leave a pseudo-item's value in a shared slot; setting
  // it then looks for a fresh slot and must leave everything as it was when
  // there is none.
  const int shared = share_number(5.0);
  // The second call finds the equal number and raises the slot's use count to 2.
  share_number(5.0);
  pseudo_item(7).value_slot = shared;
  for (int v = 0; share_number(2000.0 + v) != 0; ++v) {
  }
  qxb::testing::clear_messages();

  // Writing 6 into the shared slot would change the constant for its other users, so a separate
  // slot is needed and none is left.
  EXPECT_EQ(set(7, 6.0), -3);
  EXPECT_EQ(pseudo_item(7).value_slot, shared);
  EXPECT_EQ(number(shared).use, 2);
  EXPECT_EQ(value(7).number, 5.0);
  EXPECT_EQ(message_texts(4), std::vector<std::string>{"** Too many numerical constants **"});

  EXPECT_EQ(set(7, 5.0), 0) << "an equal value needs no slot";
}

TEST_F(PseudoItems, SlotsThatHoldNoPseudoItemAreRefused) {
  // 0 and -5 lie below the table and 101 above it; 10 is inside but not yet defined.
  for (int32_t slot : {0, 10, 101, -5}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(set(slot, 1.0), -1);
    const Value v = value(slot);
    EXPECT_EQ(v.status, -1);
    EXPECT_EQ(v.number, 0.0);
    EXPECT_EQ(v.text, "");
  }
}

TEST_F(PseudoItems, ListingReturnsTheNamesInSlotOrderUpToTheMaximum) {
  std::string names(16 * 20, '?');
  int32_t max = 3, count = -1;
  tavpil_(&max, names.data(), &count, 16);
  EXPECT_EQ(count, 3);
  // Names are packed without terminators, each padded to the length given as the last argument, so
  // three names of 16 fill 48 characters.
  EXPECT_EQ(names.substr(0, 48), "$TODAY          $RECNO          $PI             ");
  EXPECT_EQ(names[48], '?') << "nothing is written past the maximum";

  max = 20;
  std::string narrow(8 * 20, '?');
  tavpil_(&max, narrow.data(), &count, 8);
  EXPECT_EQ(count, 9);
  // $TILEMAX has exactly 8 characters, so no blank separates it from the next field.
  EXPECT_EQ(narrow.substr(7 * 8, 16), "$TILEMAX$OID    ");

  max = 0;
  tavpil_(&max, names.data(), &count, 16);
  EXPECT_EQ(count, 0);
}

TEST_F(PseudoItems, ValueTwinsConvertTheirArguments) {
  // The order of these two definitions gives them slots 10 and 11. A numeric item may come with a
  // null text.
  EXPECT_EQ(tavpicC("$word", 2, 10, -1, 10, 0.0, "HELLO"), 0);
  EXPECT_EQ(tavpicC("$count", 5, 4, -1, 10, 12.0, nullptr), 0);

  double number = -1;
  char *first = nullptr;
  EXPECT_EQ(tavpivC(10, &number, &first), 0);
  ASSERT_NE(first, nullptr);
  // The text has to be checked before the next tavpivC call, which overwrites it.
  EXPECT_STREQ(first, "HELLO");
  EXPECT_EQ(number, 0.0);

  char *second = nullptr;
  EXPECT_EQ(tavpivC(11, &number, &second), 0);
  EXPECT_EQ(second, first) << "the text lives in the library's one buffer";
  EXPECT_STREQ(second, "");
  EXPECT_EQ(number, 12.0);
}

}  // namespace
