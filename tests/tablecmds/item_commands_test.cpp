// ADDITEM, DROPITEM, JOINITEM and PULLITEMS over whole tables: layouts,
// values, the merge types, the statuses and messages of their failure
// tables, index keeping and the XML companion, and the twins' name limits.
#include <cmath>
#include <limits>

#include "tablecmds/rewrite_fixture.hpp"

namespace rewrite_test {
namespace {

// Tests run each command from an input table to an output table and then check the status, the
// last or a matching message, and the layout, values and index state of the result. The output may
// be the input itself, in which case the table is rewritten in place and no working table may stay
// behind. Calls that must fail are mostly framed by two equal snapshots. The later tests leave the
// command helpers and call the C entry points, the merge on open channels and the index functions
// directly.
class ItemCommands : public RewriteTest {};

TEST_F(ItemCommands, AddItemAtRecnoPutsTheNewItemFirstAndKeepsEveryValue) {
  make_default_input();
  // With $RECNO as the start item the new item goes to the front: NEW takes bytes 1 to 4, and the
  // old items move up by 4, A from 1 to 5.
  ASSERT_EQ(additem("IN", "IN", "NEW", 4, "C", "$RECNO"), 0);
  const std::vector<Itm> want = {{"NEW", 1, 4, 2}, {"A", 5, 4, 2}, {"N", 9, 4, 5}, {"V", 13, 8, 6}};
  EXPECT_EQ(layout_of("IN"), want);
  EXPECT_EQ(texts_of("IN", "NEW"), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(texts_of("IN", "A"), (std::vector<std::string>{"ab", "cd", "ef"}));
  EXPECT_EQ(texts_of("IN", "N"), (std::vector<std::string>{"1.000000", "2.000000", "3.000000"}));
  // Input and output are the same table here, so a second name in the directory would be a
  // leftover of the rewrite.
  EXPECT_EQ(tables(), (std::vector<std::string>{"IN"}));
}

TEST_F(ItemCommands, AddItemWithABlankStartPutsANumericItemLastWithZeros) {
  make_default_input();
  ASSERT_EQ(additem("IN", "OUT", "CNT", 4, "B", ""), 0);
  // The input record is 4 + 4 + 8 = 16 bytes long, so an item added at the end starts at 17.
  EXPECT_EQ(layout_of("OUT").back(), (Itm{"CNT", 17, 4, 5}));
  EXPECT_EQ(texts_of("OUT", "CNT"), (std::vector<std::string>{"0.000000", "0.000000", "0.000000"}));
  EXPECT_EQ(texts_of("OUT", "V"), texts_of("IN", "V"));
  EXPECT_EQ(layout_of("IN").size(), 3u);  // the input is untouched
}

TEST_F(ItemCommands, AddItemOfAnExistingItemOnTheSameTableChangesNothing) {
  make_default_input();
  const Snapshot before = snapshot();
  // The status is 0 although nothing is added; only the message tells the caller that the item was
  // there before.
  EXPECT_EQ(additem("IN", "IN", "N", 4, "B", ""), 0);
  EXPECT_TRUE(said("Item already exists."));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ItemCommands, AddItemOfAnExistingItemIntoAnotherTableCopiesTheInput) {
  make_default_input();
  EXPECT_EQ(additem("IN", "OUT", "N", 4, "B", ""), 0);
  EXPECT_TRUE(said("Item already exists."));
  // With another output name the table is still created, so a caller that goes on with OUT finds
  // all the records.
  EXPECT_EQ(records("OUT"), records("IN"));
}

struct AddFailure {
  const char *item;
  int32_t width;
  const char *type;
  const char *start;
  int32_t status;
  const char *message;
};

TEST_F(ItemCommands, AddItemFailuresGiveTheirStatusesAndChangeNothing) {
  make_default_input();
  // The last row is one byte over the limit: 16 bytes of input and 4081 of the new item make 4097.
  const AddFailure cases[] = {
      {"X", 4, "C", "NOPE", -3, "ADDIT2: Start item NOPE not found."},
      {"X", 4, "L", "", -2, "ADDIT2: ** Error in creating new items template **"},
      {"X", 4081, "C", "", -4,
       "ADDIT2: ** <out_tavo_file> Record length 4097 exceed max record length of 4096 bytes **"},
  };
  const Snapshot before = snapshot();
  for (const AddFailure &c : cases) {
    qxb::testing::clear_messages();
    EXPECT_EQ(additem("IN", "IN", c.item, c.width, c.type, c.start), c.status) << c.message;
    EXPECT_EQ(texts().back(), c.message);
    EXPECT_EQ(snapshot(), before) << c.message;
  }
  EXPECT_EQ(additem("MISSING", "IN", "X", 4, "C", ""), -1);
  EXPECT_EQ(texts().back(), "ADDIT2: ** Error in opening input file **");
}

TEST_F(ItemCommands, AddItemNamingARedefinedStartItemIsRefused) {
  make_default_input();
  {
    Opened t = open("IN", 3);
    ASSERT_EQ(add(t.channel, "RD", 2, 2, "", 1, 1), 0);
    tavcls_(&t.channel);
  }
  // A redefined item lies over the bytes of another and has no place of its own in the record
  // order, so it gives the same status as a start item that is not found.
  EXPECT_EQ(additem("IN", "IN", "X", 4, "C", "RD"), -3);
}

TEST_F(ItemCommands, AnOutputOfMoreThan1024ItemsIsRefused) {
  const int32_t ch = define("WIDE");
  // The 1024 items of 2 bytes take 2048 bytes, well below the record limit of 4096, so it is the
  // number of items that refuses one more.
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(add(ch, "I" + std::to_string(i), 5, 2), 0);
  tavcls_(&ch);
  const Snapshot before = snapshot();
  EXPECT_EQ(additem("WIDE", "WIDE", "LAST", 2, "B", ""), -2);
  EXPECT_EQ(texts().back(), "ADDIT2: Failed to add item.");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ItemCommands, IndexesSurviveTheRewriteAndFindTheSameRecords) {
  // The keys 5, 7 and 9 differ from the record numbers, so finding key 7 in record 2 cannot be
  // confused with a direct read by number.
  make_input("IN", {{"ab", 5, 0}, {"cd", 7, 0}, {"ef", 9, 0}});
  index("IN", "N");
  ASSERT_GE(kind_of("IN", "N"), 100);
  ASSERT_EQ(additem("IN", "IN", "NEW", 6, "C", "$RECNO"), 0);
  EXPECT_GE(kind_of("IN", "N"), 100);  // current under the new layout
  EXPECT_LT(kind_of("IN", "A"), 100);
  Opened t = open("IN", 1);
  const Found f = lookup(t.channel, "N");
  const double key = 7;
  Field<320> text;
  int32_t found = 0, rec = 0;
  std::vector<char> buf(4100);
  tavsix_(&t.channel, &key, text.data, f.desc.data(), &t.count, &found, &rec, buf.data(),
          text.size());
  // tavsix_ sets found to -1 for a hit and gives the record number separately.
  EXPECT_EQ(found, -1);
  EXPECT_EQ(rec, 2);
  tavcls_(&t.channel);
  for (const auto &e : fs::directory_iterator(tavo))  // no saved copy is left
    EXPECT_EQ(e.path().filename().string().rfind("sav", 0), std::string::npos) << e.path();
}

TEST_F(ItemCommands, ARedefinedItemsIndexIsRebuiltUnderItsNewBytes) {
  make_input("IN", {{"ab", 5, 0}, {"cd", 7, 0}});
  {
    Opened t = open("IN", 3);
    ASSERT_EQ(add(t.channel, "RD", 2, 2, "", 1, 1), 0);  // over the first bytes of A
    tavcls_(&t.channel);
  }
  index("IN", "RD");
  ASSERT_GE(kind_of("IN", "RD"), 100);
  ASSERT_EQ(additem("IN", "IN", "NEW", 6, "C", "$RECNO"), 0);
  // RD stays tied to the bytes of A. With 6 bytes put in front, A starts at 7, and RD moves with
  // it from 1 to 7.
  EXPECT_EQ(layout_of("IN").back(), (Itm{"RD", 7, 2, 2}));
  EXPECT_GE(kind_of("IN", "RD"), 100);
  EXPECT_EQ(texts_of("IN", "RD"), (std::vector<std::string>{"ab", "cd"}));
}

TEST_F(ItemCommands, AnIndexedItemOfTheJoinTableIsRebuiltInTheOutput) {
  // The N values run 2, 1, so the output takes the join records in reverse order. An index copied
  // unchanged from J would name the wrong records.
  make_input("IN", {{"ab", 2, 0}, {"cd", 1, 0}});
  make_join("J", {1, 2});
  index("J", "NAME");
  ASSERT_EQ(joinitem(3, "IN", "J", "OUT", "N"), 0);
  EXPECT_GE(kind_of("OUT", "NAME"), 100);
  EXPECT_EQ(texts_of("OUT", "NAME"), (std::vector<std::string>{"R2", "R1"}));
}

TEST_F(ItemCommands, TheXmlCompanionTravelsWithAddDropAndPull) {
  make_default_input();
  auto companion = [&](std::string_view table) {
    Opened t = open(table, 1);
    Path p;
    tavxml_nam_(&t.channel, p.data, p.size());
    tavcls_(&t.channel);
    return p.str();
  };
  { std::ofstream(companion("IN")) << "<meta/>"; }
  // The order matters: OUT is made from the first IN, IN is then rewritten in place, and P is
  // pulled from the rewritten IN. The companion of P thus also depends on the one that the drop
  // kept.
  ASSERT_EQ(additem("IN", "OUT", "X", 2, "C", ""), 0);
  ASSERT_EQ(dropitem("IN", "IN", {"V"}), 0);
  ASSERT_EQ(pullitems("IN", "P", {"N"}), 0);
  for (const char *t : {"OUT", "IN", "P"}) {
    std::ifstream f(companion(t));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "<meta/>") << t;
  }
}

TEST_F(ItemCommands, AReplacedExternalOutputStaysExternalOnTheSameDataFile) {
  make_default_input();
  const std::string real = ws + "/real.dat";
  {
    const int32_t ch = define("EXT");
    ASSERT_EQ(add(ch, "A", 2, 4), 0);
    int32_t st = 0;
    // This makes EXT external, with its records in the file named by real, before any record is
    // written.
    tavxtn_(&ch, real.data(), &st, real.size());
    ASSERT_EQ(st, 0);
    put_record(ch, 1, "zzzz");
    tavcls_(&ch);
  }
  // Asks the directory for the data file of EXT, so that its location can be compared before and
  // after the table is replaced.
  auto located = [&] {
    Name n("EXT");
    Path d(tavo), loc;
    Owner o("vek");
    int32_t st = 0;
    tavloc_(n.data, d.data, o.data, loc.data, &st, n.size(), d.size(), o.size(), loc.size());
    return loc.str();
  };
  const std::string before = located();
  ASSERT_EQ(additem("IN", "EXT", "X", 2, "C", ""), 0);
  // exists gives 2 for an external table, so a plain table of the same name would fail here.
  EXPECT_EQ(exists("EXT"), 2);
  EXPECT_EQ(located(), before);
  EXPECT_TRUE(fs::exists(real));
  EXPECT_EQ(texts_of("EXT", "A"), (std::vector<std::string>{"ab", "cd", "ef"}));
  EXPECT_EQ(tables(), (std::vector<std::string>{"IN", "EXT"}));
}

TEST_F(ItemCommands, DropItemFailuresLeaveTheTableAsItWas) {
  make_default_input();
  const Snapshot before = snapshot();
  EXPECT_EQ(dropitem("IN", "IN", {"A", "N", "V"}), -2);
  EXPECT_TRUE(said("Attempted dropping all items in file."));
  // A is a valid name, yet one unknown name refuses the whole list, and the snapshot below shows
  // that A was not dropped.
  EXPECT_EQ(dropitem("IN", "IN", {"A", "NOPE"}), -2);
  EXPECT_TRUE(said("Item NOPE does not exist"));
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(dropitem("NONE", "IN", {"A"}), -1);
  EXPECT_EQ(texts().back(), "DROPIT: Error opening NONE");
}

TEST_F(ItemCommands, DropItemMovesTheRemainingItemsDown) {
  make_default_input();
  // The name is given in lower case and still finds item A.
  ASSERT_EQ(dropitem("IN", "IN", {"a"}), 0);
  EXPECT_EQ(layout_of("IN"), (std::vector<Itm>{{"N", 1, 4, 5}, {"V", 5, 8, 6}}));
  EXPECT_EQ(texts_of("IN", "V"), (std::vector<std::string>{"2.950000", "0.920000", "-3.000000"}));
}

TEST_F(ItemCommands, PullItemsKeepsTheGivenOrder) {
  make_default_input();
  ASSERT_EQ(pullitems("IN", "P", {"V", "A"}), 0);
  // Positions follow the order of the list and not that of the input: V takes bytes 1 to 8, so A
  // starts at 9.
  EXPECT_EQ(layout_of("P"), (std::vector<Itm>{{"V", 1, 8, 6}, {"A", 9, 4, 2}}));
  EXPECT_EQ(texts_of("P", "A"), (std::vector<std::string>{"ab", "cd", "ef"}));
  EXPECT_EQ(texts_of("P", "V"), texts_of("IN", "V"));
}

TEST_F(ItemCommands, PullItemsOfAMissingOrDuplicatedNameCreatesNothing) {
  make_default_input();
  EXPECT_EQ(pullitems("IN", "P", {"A", "NOPE"}), -1);
  EXPECT_EQ(texts().back(), "IFOUT: NOPE not found.");
  // A repeated name has its own status, -2, apart from the -1 of a missing one. Neither call may
  // leave a table P.
  EXPECT_EQ(pullitems("IN", "P", {"A", "A"}), -2);
  EXPECT_EQ(tables(), (std::vector<std::string>{"IN"}));
}

// Merge type 3: relate values 2.95, 0.92, -3, 3e9, the join count, one more,
// NaN and infinity.
TEST_F(ItemCommands, MergeTypeThreeFindsRecordsByTheTruncatedValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Infinity, NaN and 3e9 do not fit a 32-bit integer, and converting such a value is undefined in
  // C++, so these rows need a range check before any conversion.
  make_input("IN", {{"a", 0, 2.95}, {"b", 0, 0.92}, {"c", 0, -3}, {"d", 0, 3e9}, {"e", 0, 3},
                    {"f", 0, 4}, {"g", 0, nan}, {"h", 0, inf}});
  make_join("J", {10, 20, 30});
  ASSERT_EQ(joinitem(3, "IN", "J", "OUT", "V"), 0);
  // 2.95 finds record 3 and 0.92 finds record 1, the nearest whole numbers. The values outside 1
  // to 3 match nothing and leave the text blank.
  EXPECT_EQ(texts_of("OUT", "NAME"),
            (std::vector<std::string>{"R3", "R1", "", "", "R3", "", "", ""}));
  EXPECT_EQ(texts_of("OUT", "K")[0], "30.000000");
  // A record without a match still gets the joined items, with numbers set to zero; K is 0 for the
  // relate value -3.
  EXPECT_EQ(texts_of("OUT", "K")[2], "0.000000");
}

TEST_F(ItemCommands, MergeTypesOneAndTwoFindTheSameRecordsWithOrWithoutAnIndex) {
  make_input("IN", {{"a", 20, 0}, {"b", 99, 0}, {"c", 10, 0}, {"d", 30, 0}});
  make_join("J", {10, 20, 30});
  for (int32_t type : {1, 2}) {
    // Types 1 and 2 look for the value in an item of the join table with the same name, whereas
    // type 3 takes the value as a record number and needs no such item.
    erase("OUT");
    ASSERT_EQ(joinitem(type, "IN", "J", "OUT", "N"), -3);  // the join table has no N
  }
  // Join on K: rename the input's relate item through a table of its own.
  const int32_t ch = define("IN2");
  ASSERT_EQ(add(ch, "K", 5, 4), 0);
  for (int32_t k : {20, 99, 10, 30}) {
    std::string rec(4, ' ');
    std::memcpy(rec.data(), &k, 4);
    // info(ch, 6) gives the current number of records, so adding 1 appends. The keys are out of
    // order on purpose, and 99 has no partner in J.
    put_record(ch, info(ch, 6) + 1, rec);
  }
  tavcls_(&ch);
  const std::vector<std::string> want = {"R2", "", "R1", "R3"};
  for (int32_t type : {1, 2}) {
    erase("OUT");
    ASSERT_EQ(joinitem(type, "IN2", "J", "OUT", "K"), 0) << type;
    EXPECT_EQ(texts_of("OUT", "NAME"), want) << type;
  }
  // Type 2 runs once more with an index on the join key, which may change how a record is found
  // but not which one.
  index("J", "K");
  erase("OUT");
  ASSERT_EQ(joinitem(2, "IN2", "J", "OUT", "K"), 0);
  EXPECT_EQ(texts_of("OUT", "NAME"), want);
}

TEST_F(ItemCommands, JoinItemWithOnlyDuplicateItemsStillCompletes) {
  make_default_input();
  const int32_t ch = define("J");
  ASSERT_EQ(add(ch, "N", 5, 4), 0);
  ASSERT_EQ(add(ch, "A", 2, 4), 0);
  tavcls_(&ch);
  // Both items of J exist in IN, so there is nothing to add. The call still succeeds and the
  // output holds the same record bytes as the input.
  ASSERT_EQ(joinitem(3, "IN", "J", "OUT", "N"), 0);
  EXPECT_TRUE(said("** No non-duplicate items in join file **"));
  EXPECT_EQ(records("OUT"), records("IN"));
}

TEST_F(ItemCommands, JoinItemFailuresGiveTheirStatuses) {
  make_default_input();
  make_join("J", {1, 2, 3});
  const Snapshot before = snapshot();
  EXPECT_EQ(joinitem(3, "NONE", "J", "OUT", "N"), -1);
  EXPECT_EQ(texts().back(), "JOINIT: Error opening NONE");
  EXPECT_EQ(joinitem(3, "IN", "NONE", "OUT", "N"), -2);
  EXPECT_EQ(texts().back(), "JOINIT: Error opening NONE");
  EXPECT_EQ(joinitem(3, "IN", "J", "OUT", "NOPE"), -3);
  // Here the relate item is valid and the start item is missing, which gives the same status as a
  // missing relate item.
  EXPECT_EQ(joinitem(3, "IN", "J", "OUT", "N", "NOPE"), -3);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ItemCommands, AnIllegalMergeTypeIsFatalOnlyWithJoinRecords) {
  make_input("IN", {{"a", 1, 0}});
  make_join("J", {1});
  const int32_t ch = define("N2");
  ASSERT_EQ(add(ch, "N", 5, 4), 0);
  tavcls_(&ch);
  const Snapshot before = snapshot();
  joinitem(7, "IN", "J", "OUT", "K");  // K missing in the input: refused first
  EXPECT_EQ(snapshot(), before);
  Opened in = open("IN", 1), j = open("J", 1), out = open("N2", 3);
  tavmrgC(7, in.channel, j.channel, out.channel, "N", 0);  // no join records: no search
  // The fatal flag tells of the last call only, so it has to be read right after each merge.
  EXPECT_FALSE(qxb_last_call_fatal());
  // With one join record the search is reached, and only there is merge type 7 rejected.
  tavmrgC(7, in.channel, j.channel, out.channel, "N", 1);
  EXPECT_TRUE(qxb_last_call_fatal());
  EXPECT_EQ(qxb::testing::messages().back().text, "Illegal merge type");
  EXPECT_EQ(qxb::testing::messages().back().tag, "TAVMRG");
}

TEST_F(ItemCommands, TheTwinsAcceptAHundredNamesAndRefuseMore) {
  make_default_input();
  std::vector<std::string> store(101, "NOPE");
  std::vector<const char *> names;
  // The pointers refer to the strings in store, which must therefore stay alive and unchanged
  // until the last call that uses names.
  for (const auto &s : store) names.push_back(s.c_str());
  // A hundred names pass the limit, and the call fails later with -2 because NOPE is no item. One
  // more name is refused at once with -1.
  EXPECT_EQ(dropitC("IN", tavo.c_str(), "vek", "IN", tavo.c_str(), "vek", names.data(), 100), -2);
  EXPECT_EQ(dropitC("IN", tavo.c_str(), "vek", "IN", tavo.c_str(), "vek", names.data(), 101), -1);
  EXPECT_EQ(texts().back(), "dropitC: The number of drop items must be less than 100");
  EXPECT_EQ(pullitC("IN", tavo.c_str(), "vek", "P", tavo.c_str(), "vek", 101, names.data()), -1);
  EXPECT_EQ(texts().back(), "pullitC: The number of items must be less than 100");
  const char *pulled[] = {"A"};
  EXPECT_EQ(pullitC("IN", tavo.c_str(), "vek", "P", tavo.c_str(), "vek", 1, pulled), 0);
  EXPECT_EQ(additC("IN", tavo.c_str(), "vek", "IN", tavo.c_str(), "vek", "Q", 2, 2, 'C', -1, ""),
            0);
  // P was pulled just before with item A alone, so this join depends on the earlier call. Its
  // relate item N is needed only in IN, since type 3 uses it as a record number.
  EXPECT_EQ(joinitC(3, "IN", tavo.c_str(), "vek", "P", tavo.c_str(), "vek", "J3", tavo.c_str(),
                    "vek", "N", ""),
            0);
  EXPECT_EQ(layout_of("IN").back().name, "Q");
}

TEST_F(ItemCommands, TavddxDeletesIndexFilesWithItsStatuses) {
  make_default_input();
  index("IN", "A");
  index("IN", "N");
  // The table may be named with exclamation marks or with colons between directory, owner and
  // name. A missing table gives -1 and a missing item -2.
  EXPECT_EQ(tavddxC((tavo + "!vek!NONE").c_str(), ""), -1);
  EXPECT_EQ(tavddxC((tavo + ":vek:IN").c_str(), "NOPE"), -2);
  EXPECT_EQ(tavddxC((tavo + ":vek:IN").c_str(), "A"), 0);
  EXPECT_LT(kind_of("IN", "A"), 100);
  EXPECT_GE(kind_of("IN", "N"), 100);
  // An empty item name covers the whole table, so the index of N, which the call for A left alone,
  // goes too.
  EXPECT_EQ(tavddxC((tavo + ":vek:IN").c_str(), ""), 0);
  EXPECT_LT(kind_of("IN", "N"), 100);
}

TEST_F(ItemCommands, RestoreWithAnEmptyListDoesNotOpenTheTable) {
  // The saved indexes are a list kept between calls. Once it is emptied, the restore returns 0
  // even for a table that does not exist, which an attempt to open it would not allow.
  FreeSavedIndexes();
  EXPECT_EQ(RestoreIndexes("NOSUCH", tavo.c_str(), "vek"), 0);
}

}  // namespace
}  // namespace rewrite_test
