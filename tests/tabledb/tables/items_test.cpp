// Items: adding regular and redefined items, lookups and item kinds,
// renaming, dropping redefined items, related names.
#include <gtest/gtest.h>

#include "tables_fixture.hpp"
#include "tabledb/storage_routines.hpp"

namespace tables_test {
namespace {

using ItemsTest = TablesTest;

// The parts of an item record that an insertion can shift. A redefined item has ordinal -1, a
// regular one its place among the regular items.
struct Layout {
  std::string name;
  int32_t start;
  int32_t width;
  int32_t ordinal;
};

class ItemLayoutTest : public TablesTest {
 protected:
  // Walks the item records in stored order. The bound is info 11, which counts redefined items
  // too, where info 4 counts regular ones: with A, B and the redefined BR they give 3 and 2.
  std::vector<Layout> layout(int32_t ch) {
    std::vector<Layout> r;
    const int32_t n = info(ch, 11);
    for (int32_t k = 1; k <= n; ++k) {
      const ItmRec it = item(ch, k);
      r.push_back({std::string(it.item_name()), it.start, it.width, it.ordinal});
    }
    return r;
  }
  // Reads the directory record from the file itself on a unit of its own, so a test can tell what
  // was stored from what the channel holds in memory. It reads record 1, so the table under test
  // must be the first one in the directory.
  DirRec dir_record() {
    int32_t unit = 0, st = 0, access = 1, one = 1;
    const std::string p = tavo + "/vekdr9";
    tavod0_(p.data(), &access, &unit, &st, p.size());
    DirRec r{};
    irddir_(&unit, &r, &qxf::tav::kDirRecLen, &one, &st);
    iclose_(&unit);
    return r;
  }
};

bool operator==(const Layout &a, const Layout &b) {
  return a.name == b.name && a.start == b.start && a.width == b.width && a.ordinal == b.ordinal;
}
// Lets a failed comparison print its layouts readably: {"A", 1, 3, 1} comes out as A@1+3#1.
std::ostream &operator<<(std::ostream &os, const Layout &l) {
  return os << l.name << "@" << l.start << "+" << l.width << "#" << l.ordinal;
}

TEST_F(ItemLayoutTest, FirstItemStartsAtByteOneAndTheLengthIsEven) {
  const int32_t ch = define("T");
  ASSERT_EQ(add(ch, "A", 2, 3), 0);
  // The one item fills 3 bytes and the record length is rounded up to 4.
  EXPECT_EQ(info(ch, 2), 4);
  EXPECT_EQ(info(ch, 4), 1);
  EXPECT_EQ(dir_record().record_len, 4);
  EXPECT_EQ(dir_record().item_count, 1);
  EXPECT_EQ(layout(ch), (std::vector<Layout>{{"A", 1, 3, 1}}));
}

TEST_F(ItemLayoutTest, ItemsAreReplacedBehindAnInsertedItem) {
  const int32_t ch = define("T");
  ASSERT_EQ(add(ch, "A", 2, 3), 0);
  ASSERT_EQ(add(ch, "B", 5, 4), 0);
  // A redefined item over B's bytes.
  ASSERT_EQ(add(ch, "BR", 2, 2, "", 1, 4), 0);
  // Items are packed without alignment: A takes bytes 1 to 3, so B starts at 4. BR adds no bytes,
  // since it lies over the first two of B.
  EXPECT_EQ(layout(ch), (std::vector<Layout>{{"A", 1, 3, 1}, {"B", 4, 4, 2}, {"BR", 4, 2, -1}}));
  // After $RECNO: first; every regular item and the redefined one move by 6.
  ASSERT_EQ(add(ch, "Z", 2, 6, "$RECNO"), 0);
  // The redefined item has to move with the bytes it covers: B goes from 4 to 10 and BR with it.
  // The data now fills 6 + 3 + 4 = 13 bytes, rounded to 14.
  EXPECT_EQ(layout(ch), (std::vector<Layout>{
                            {"Z", 1, 6, 1}, {"A", 7, 3, 2}, {"B", 10, 4, 3}, {"BR", 10, 2, -1}}));
  EXPECT_EQ(info(ch, 2), 14);
  // After A: between A and B.
  ASSERT_EQ(add(ch, "M", 2, 2, "A"), 0);
  // Z and A lie ahead of the new item and keep their starts; B and BR move by M's 2 bytes, from 10
  // to 12. The 15 bytes round to 16.
  EXPECT_EQ(
      layout(ch),
      (std::vector<Layout>{
          {"Z", 1, 6, 1}, {"A", 7, 3, 2}, {"M", 10, 2, 3}, {"B", 12, 4, 4}, {"BR", 12, 2, -1}}));
  EXPECT_EQ(info(ch, 2), 16);
  // An item to follow that is no regular item: after the last regular item,
  // before the redefined ones.
  ASSERT_EQ(add(ch, "E", 2, 2, "BR"), 0);
  // E starts behind B, at 12 + 4 = 16. Its record goes in before BR's, but BR keeps start 12
  // because no byte ahead of it has moved. The data ends at byte 17, which gives the record length
  // of 18.
  EXPECT_EQ(layout(ch), (std::vector<Layout>{{"Z", 1, 6, 1},
                                             {"A", 7, 3, 2},
                                             {"M", 10, 2, 3},
                                             {"B", 12, 4, 4},
                                             {"E", 16, 2, 5},
                                             {"BR", 12, 2, -1}}));
  EXPECT_EQ(info(ch, 4), 5);
  EXPECT_EQ(dir_record().item_count, 5);
  EXPECT_EQ(dir_record().record_len, 18);
}

// Twelve items of 320 bytes make 3840. The refusal must leave the record length, both item counts
// and the stored directory record as they were, so that the next add still works from true values.
TEST_F(ItemLayoutTest, RecordBeyond4096BytesIsRefusedAndChangesNothing) {
  const int32_t ch = define("T");
  ASSERT_EQ(add(ch, "A", 2, 320), 0);
  for (int i = 0; i < 11; ++i) ASSERT_EQ(add(ch, "C" + std::to_string(i), 2, 320), 0);
  ASSERT_EQ(info(ch, 2), 3840);
  EXPECT_EQ(add(ch, "TOOBIG", 2, 257), -3);  // 4097 rounds to 4098
  EXPECT_EQ(info(ch, 2), 3840);
  EXPECT_EQ(info(ch, 4), 12);
  EXPECT_EQ(info(ch, 11), 12);
  EXPECT_EQ(dir_record().item_count, 12);
  // 3840 + 256 is exactly 4096, so the limit itself is allowed.
  EXPECT_EQ(add(ch, "FITS", 2, 256), 0);  // 4096
  EXPECT_EQ(info(ch, 2), 4096);
}

// The add asks for 3 decimals on a type 5 item, and the record must hold -1 instead.
TEST_F(ItemsTest, BinaryItemsHaveNoDecimalsAndCarriedValuesAreStored) {
  const int32_t ch = define("T");
  ASSERT_EQ(add(ch, "N", 5, 4, "", 0, 0, 3), 0);
  const ItmRec r = item(ch, 1);
  EXPECT_EQ(r.decimals, -1);
  EXPECT_EQ(r.type, 5);
  EXPECT_EQ(r.carried1, 4);
  EXPECT_EQ(r.carried2, 0);
  EXPECT_EQ(r.carried3, -1);
  EXPECT_EQ(r.minus24, -1);
}

TEST_F(ItemsTest, AddingAnExistingNameOrAPseudoItemIsRefused) {
  const int32_t ch = define("T");
  ASSERT_EQ(add(ch, "A", 2, 3), 0);
  // Names are compared without regard to case, so "a" collides with A.
  EXPECT_EQ(add(ch, "a", 2, 3), -1);
  EXPECT_EQ(add(ch, "$RECNO", 5, 4), -1);
  EXPECT_EQ(add(29, "X", 2, 3), -1);  // a free channel
  EXPECT_EQ(info(ch, 4), 1);
  tavcls_(&ch);
  // A read-only channel cannot take an item: nothing changes.
  const Opened r = open("T", 1);
  EXPECT_EQ(add(r.channel, "X", 2, 3), -1);
  EXPECT_EQ(info(r.channel, 4), 1);
  tavcls_(&r.channel);
  // A fresh open gives the length of A alone, 3 rounded to 4, so the refused add left no trace in
  // the table's files.
  EXPECT_EQ(open("T", 1).reclen, 4);
}

// A lookup answers 1 for a regular item, by its own or its alternate name, 2 for a redefined item,
// 4 for a pseudo-item and 0 when nothing matches.
TEST_F(ItemsTest, LookupsGiveKindAndDescriptor) {
  const int32_t ch = define("T");
  ASSERT_EQ(add(ch, "SIXTEENCHARSNAME", 4, 8, "", 0, 0, 2, "ALTNAME"), 0);
  ASSERT_EQ(add(ch, "R", 2, 4, "", 1, 1), 0);
  struct Case {
    const char *name;
    int32_t kind;
    int32_t start;
  } cases[] = {
      {"sixteencharsname", 1, 1}, {"SIXTEENCHARSNAMEANDMORE", 1, 1},  // the first 16 characters
      {"altname", 1, 1},          {"R", 2, 1},
      {"$PI", 4, 5003},
  };
  for (const Case &c : cases) {
    const Found f = lookup(ch, c.name);
    EXPECT_EQ(f.kind, c.kind) << c.name;
    EXPECT_EQ(f.desc[0], c.start) << c.name;
  }
  const Found n = lookup(ch, "SIXTEENCHARSNAME");
  // The descriptor holds start, width, type and decimals in that order, here 1, 8, 4 and 2.
  EXPECT_EQ(n.desc[1], 8);
  EXPECT_EQ(n.desc[2], 4);
  EXPECT_EQ(n.desc[3], 2);
  // Not found: word 1 is the number of item records.
  const Found missing = lookup(ch, "NOPE");
  EXPECT_EQ(missing.kind, 0);
  EXPECT_EQ(missing.desc[0], 2);
  // A closed channel or a blank name gives -1 in word 1, which tells it from a plain miss, where
  // the word is a record count of 0 or more.
  EXPECT_EQ(lookup(12, "A").desc[0], -1);
  EXPECT_EQ(lookup(ch, "").desc[0], -1);
  int32_t desc[4] = {0, 0, 0, 0};
  EXPECT_EQ(tavexiC(ch, "R", desc), 2);
  int32_t ordinal = 0;
  // tavordC works from the descriptor that tavexiC has just filled, so the two calls must keep
  // this order. R is the second item record, and the answer is 2 although a redefined item's
  // stored ordinal is -1.
  tavordC(ch, desc, &ordinal);
  EXPECT_EQ(ordinal, 2);
}

// A separator with nothing before or after it is malformed and gives one message. A well-formed
// name whose relate is unknown gives another message, with the relate in upper case. The lookup
// finds nothing in either case.
TEST_F(ItemsTest, MalformedRelatedNamesAreReportedAndUnknownRelatesNotFound) {
  const int32_t ch = define("T");
  ASSERT_EQ(add(ch, "A", 2, 3), 0);
  for (const char *name : {"//X", "X//"}) {
    qxb::testing::clear_messages();
    EXPECT_EQ(lookup(ch, name).kind, 0) << name;
    ASSERT_EQ(qxb::testing::messages().size(), 1u) << name;
    EXPECT_EQ(qxb::testing::messages()[0].text,
              std::string(name) + " is not a well formed related item.");
  }
  qxb::testing::clear_messages();
  EXPECT_EQ(lookup(ch, "rel//a").kind, 0);
  ASSERT_FALSE(qxb::testing::messages().empty());
  EXPECT_EQ(qxb::testing::messages()[0].text, "Relate \"REL\" not found.");
}

TEST_F(ItemsTest, RelatedNamesSplitAtTheirLastOrFirstSeparator) {
  struct Case {
    const char *name;
    const char *relate;
    const char *item;
    int32_t flag;
  } cases[] = {{"A//B//C", "A//B", "C", -1},
               {"REL//ITEM", "REL", "ITEM", -1},
               {"ITEM", "", "ITEM", 0},
               {"//X", "", "//X", 0}};
  // The last separator splits A//B//C into relate A//B and item C, and the flag is -1 when a split
  // was made. A separator at the very start does not split: //X stays whole as the item, with flag
  // 0. Flag and status start at 7 so that each has to be written.
  for (const Case &c : cases) {
    Field<128> n(c.name);
    Field<128> rel;
    Field<128> it;
    int32_t flag = 7, st = 7;
    tavinm_(n.data, rel.data, it.data, &flag, &st, n.size(), rel.size(), it.size());
    EXPECT_EQ(st, 0) << c.name;
    EXPECT_EQ(rel.str(), c.relate) << c.name;
    EXPECT_EQ(it.str(), c.item) << c.name;
    EXPECT_EQ(flag, c.flag) << c.name;
  }
  Field<128> blank;
  Field<128> rel, it;
  int32_t flag = 0, st = 0;
  tavinm_(blank.data, rel.data, it.data, &flag, &st, blank.size(), rel.size(), it.size());
  EXPECT_EQ(st, -1);
  // Without any relate open no channel has the relate of a related name.
  Field<128> n("A//B//C");
  int32_t ch = 0;
  tavech_(n.data, &ch, &st, n.size());
  EXPECT_EQ(st, -1);
}

TEST_F(ItemsTest, RenamingItemsAndAlternateNames) {
  const int32_t ch = define("T");
  ASSERT_EQ(add(ch, "A", 2, 3, "", 0, 0, -1, "ALT"), 0);
  ASSERT_EQ(add(ch, "B", 2, 3), 0);
  EXPECT_EQ(tavrniC(ch, "a", "newa"), 0);
  EXPECT_EQ(lookup(ch, "NEWA").kind, 1);
  EXPECT_EQ(lookup(ch, "A").kind, 0);
  // A match on the alternate name changes that name alone; the item name stays NEWA.
  EXPECT_EQ(tavrniC(ch, "alt", "alt2"), 0);
  EXPECT_EQ(std::string(item(ch, 1).alternate_name()), "ALT2");
  EXPECT_EQ(std::string(item(ch, 1).item_name()), "NEWA");
  // The codes tell the refusals apart: -1 for an unknown item, -2 for a pseudo-item, -3 for a new
  // name already in use.
  EXPECT_EQ(tavrniC(ch, "nope", "x"), -1);
  EXPECT_EQ(tavrniC(ch, "$PI", "x"), -2);
  EXPECT_EQ(tavrniC(ch, "B", "NEWA"), -3);
  tavcls_(&ch);
  const Opened r = open("T", 1);
  qxb::testing::clear_messages();
  EXPECT_EQ(tavrniC(r.channel, "B", "C"), -1);  // a fatal message ends the call
  EXPECT_EQ(qxb::testing::messages().back().text, "Channel 1 is open Read-Only.");
  // The return value is not looked at here or for channel 40; the message is what tells a closed
  // channel from a number out of range.
  tavrniC(12, "B", "C");
  EXPECT_EQ(qxb::testing::messages().back().text, "Channel 12 is not open.");
  tavrniC(40, "B", "C");
  EXPECT_EQ(qxb::testing::messages().back().text, "Illegal channel number: 40");
}

TEST_F(ItemLayoutTest, DroppingRedefinedItemsKeepsTheRegularOnes) {
  const int32_t ch = define("T");
  ASSERT_EQ(add(ch, "A", 2, 4), 0);
  ASSERT_EQ(add(ch, "R1", 2, 2, "", 1, 1), 0);
  ASSERT_EQ(add(ch, "R2", 2, 2, "", 1, 3), 0);
  ASSERT_EQ(add(ch, "A", 2, 2, "", 1, 1), -1);  // the name is taken
  Item n("R1");
  int32_t st = 5;
  tavdri_(&ch, n.data, &st, n.size());
  EXPECT_EQ(st, 0);
  // R2 keeps start 3 after R1 is gone, as a redefined item takes no room of its own and its
  // removal shifts nothing.
  EXPECT_EQ(layout(ch), (std::vector<Layout>{{"A", 1, 4, 1}, {"R2", 3, 2, -1}}));
  Item a("A");
  // The call names a regular item, which must stay: A and R2 are both still there.
  tavdri_(&ch, a.data, &st, a.size());
  EXPECT_EQ(layout(ch).size(), 2u);
  EXPECT_EQ(lookup(ch, "R2").kind, 2);
}

}  // namespace
}  // namespace tables_test
