// History archives: creation and opening of both archive types, deletion,
// the archive flags by name, by channel and by attribute table, copies
// between tables, and the messages of each failure.
#include <gtest/gtest.h>

#include "attables_fixture.hpp"
#include "support/files.hpp"

namespace attables_test {
namespace {

// Exercises the archives that a table can have beside its data file: type 1 is the history archive
// and type 2 the save archive. Each test starts with a plain table ROADS, makes an archive through
// create_archive, writes to it by its channel and closes it. The results are then read back in two
// ways, as flags from the library and as record counts of the files that table_file finds, so that
// a flag without its file, or the reverse, shows up.
class HistoryTest : public AttablesTest {
 protected:
  void SetUp() override {
    AttablesTest::SetUp();
    make_table("ROADS");
  }
  // The C form returns a channel or a negative status; this folds it into 0 or the status. Pass
  // channel when the archive has to be written or closed, and note that it receives the negative
  // status on failure.
  int32_t create_archive(std::string_view name, int32_t type, int32_t *channel = nullptr) {
    const int32_t r = tavhfaC(std::string(name).c_str(), tavo.c_str(), "vek", type);
    if (channel != nullptr) *channel = r;
    return r < 0 ? r : 0;
  }
  // The result adds 1 for a history archive and 2 for a save archive, so 3 means both; a missing
  // table also gives 0.
  int32_t flags(std::string_view name) {
    return tavhfeC(std::string(name).c_str(), tavo.c_str(), "vek");
  }
  // A file of a table by kind (1 data, 4 history, 5 save).
  std::string table_file(std::string_view name, int32_t kind) {
    const Opened o = open(name, 1);
    const std::string p = file_of(o.channel, kind);
    int32_t ch = o.channel;
    tavcls_(&ch);
    return p;
  }
  std::string last_text() {
    const auto texts = qxb::testing::message_texts();
    return texts.empty() ? std::string() : texts.back();
  }
};

TEST_F(HistoryTest, EachArchiveTypeOpensOnItsOwnFile) {
  for (const int32_t type : {1, 2}) {
    SCOPED_TRACE(type);
    int32_t ch = 0;
    ASSERT_EQ(create_archive("roads", type, &ch), 0);
    ASSERT_GT(ch, 0);
    EXPECT_EQ(info(ch, 13), 1);
    ASSERT_EQ(put(ch, 1, type == 1 ? 'h' : 's'), 0);
    tavclsC(ch);
    const std::string archive = table_file("ROADS", type == 1 ? 4 : 5);
    EXPECT_EQ(records_in(archive, 8), 1) << archive;
    // The archive's record must not reach the data file, which stays empty.
    EXPECT_EQ(records_in(table_file("ROADS", 1), 8), 0);
  }
  EXPECT_EQ(flags("ROADS"), 3);
  // The history-qualified name reads the history file again.
  const Opened o = open("ROADS{H}", 1);
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(first_byte(o.channel, 1), 'h');
  EXPECT_EQ(tavhffC(o.channel), 3);
  tavclsC(o.channel);
}

TEST_F(HistoryTest, SaveArchiveKeepsItsRecordsThroughACommitWithDeletions) {
  // Mode 12 writes through a scratch that the close commits, and this channel stays open while the
  // archive is made and changed.
  const int32_t table = open("ROADS", 12).channel;
  ASSERT_GT(table, 0);
  ASSERT_EQ(put(table, 1, 't'), 0);
  int32_t save = 0;
  ASSERT_EQ(create_archive("ROADS", 2, &save), 0);
  ASSERT_EQ(put(save, 1, 'a'), 0);
  ASSERT_EQ(put(save, 2, 'b'), 0);
  int32_t one = 1, st = 0;
  tavdel_(&save, &one, &st);
  ASSERT_EQ(st, 0);
  tavclsC(save);
  tavclsC(table);
  // Two records went into the archive and one was deleted, which leaves 1. The deletion must touch
  // neither the table's own record nor create a history file.
  EXPECT_EQ(records_in(table_file("ROADS", 5), 8), 1);
  EXPECT_EQ(records_in(table_file("ROADS", 1), 8), 1);
  EXPECT_FALSE(file_exists(table_file("ROADS", 4)));
  const Opened o = open("ROADS", 1);
  EXPECT_EQ(first_byte(o.channel, 1), 't');
  tavclsC(o.channel);
}

struct FailureCase {
  const char *what;
  std::string_view name;
  int32_t type;
  int32_t status;
  std::string message;
};

TEST_F(HistoryTest, FailuresGiveTheirStatusAndMessage) {
  ASSERT_EQ(create_archive("ROADS", 1), 0);
  const std::vector<FailureCase> cases = {
      {"twice", "ROADS", 1, -3, "TAVHFA: History archive already exists for file ROADS."},
      {"bad type", "ROADS", 3, -5, "TAVHFA: Bad archive file type code."},
      {"no table", "Nothing", 1, -2, "TAVHFA: File Nothing not found."},
  };
  for (const FailureCase &c : cases) {
    SCOPED_TRACE(c.what);
    qxb::testing::clear_messages();
    // The channel starts at 5 so that the -1 expected below can only come from the routine.
    int32_t ch = 5, st = 0;
    Name n(c.name);
    Path d(tavo);
    Owner o("vek");
    tavhfa_(&ch, n.data, d.data, o.data, &c.type, &st, n.size(), d.size(), o.size());
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(ch, -1);
    EXPECT_EQ(last_text(), c.message);
  }
  Path missing(ws + "/nowhere");
  Name n("ROADS");
  Owner o("vek");
  int32_t ch = 0, st = 0, type = 1;
  tavhfa_(&ch, n.data, missing.data, o.data, &type, &st, n.size(), missing.size(), o.size());
  EXPECT_EQ(st, -1);
  // Only the start is compared, because the directory path follows it.
  EXPECT_TRUE(last_text().starts_with("TAVHFA: Unable to access TAVO directory ")) << last_text();
}

TEST_F(HistoryTest, ArchiveNotOpenedIsDeletedAgain) {
  // The open fails after the archive is asked for, and the flags must return to 0 so that no
  // half-made archive remains. Status -5 is also that of a bad type code, so the message tells the
  // two apart.
  qxb::testing::fail_call("iopen_", 1, -1, 1, "HIS");
  EXPECT_EQ(create_archive("ROADS", 1), -5);
  EXPECT_EQ(last_text(), "TAVHFA: Unable to open history archive for file ROADS.");
  EXPECT_EQ(flags("ROADS"), 0);
}

TEST_F(HistoryTest, DeletingAndTestingArchives) {
  EXPECT_EQ(tavhfdC("ROADS", tavo.c_str(), "vek", 1), 0);  // never made
  EXPECT_EQ(tavhfdC("NONE", tavo.c_str(), "vek", 1), -2);
  EXPECT_EQ(flags("NONE"), 0);
  int32_t ch = 0;
  ASSERT_EQ(create_archive("ROADS", 2, &ch), 0);
  tavclsC(ch);
  EXPECT_EQ(flags("ROADS"), 2);
  // Only the type named is erased: asking for the absent history archive succeeds and leaves the
  // save archive.
  EXPECT_EQ(tavhfdC("ROADS", tavo.c_str(), "vek", 1), 0);
  EXPECT_EQ(flags("ROADS"), 2);
  EXPECT_EQ(tavhfdC("ROADS", tavo.c_str(), "vek", 2), 0);
  EXPECT_EQ(flags("ROADS"), 0);
}

TEST_F(HistoryTest, CopiesGoFromTableToTable) {
  make_table("COPY");
  const int32_t a = open("ROADS", 1).channel;
  const int32_t b = open("COPY", 2).channel;
  EXPECT_EQ(tavhcpC(a, b), 0);  // nothing to copy
  EXPECT_EQ(flags("COPY"), 0);
  int32_t h = 0;
  // The archive is made while ROADS is already open on channel a, and the copy through that older
  // channel must still find it.
  ASSERT_EQ(create_archive("ROADS", 1, &h), 0);
  ASSERT_EQ(put(h, 1, 'h'), 0);
  tavclsC(h);
  EXPECT_EQ(tavhcpC(a, b), 0);
  EXPECT_EQ(flags("COPY"), 1);
  EXPECT_EQ(records_in(table_file("COPY", 4), 8), 1);
  // Channels end at 30, so 31 is out of range.
  EXPECT_EQ(tavhcpC(a, 31), -1);
  tavclsC(a);
  tavclsC(b);
}

TEST_F(HistoryTest, AttributeTableFormsCheckTheType) {
  const std::string cover = make_cover("roads");
  const int32_t at = tavcatC(cover.c_str(), 3, "", 0);
  ASSERT_GT(at, 0);
  tavclsC(at);
  EXPECT_EQ(tavhaaC(cover.c_str(), 9, "", 1), -1);
  EXPECT_EQ(last_text(), "TAVHAA: Invalid type 9.");
  int32_t ch = 7, st = 0, type = 9, archive = 1;
  tavhaa_(&ch, cover.data(), &type, "", &archive, &st, cover.size(), 0);
  // An invalid type sets the channel to 0 here, whereas a failed tavhfa_ sets it to -1.
  EXPECT_EQ(ch, 0);
  EXPECT_EQ(tavhadC(cover.c_str(), 9, "", 1), -1);
  EXPECT_EQ(last_text(), "TAVHAD: Invalid type 9");
  EXPECT_EQ(tavhaeC(cover.c_str(), 9, ""), 0);

  ch = tavhaaC(cover.c_str(), 3, "", 1);
  ASSERT_GT(ch, 0);
  tavclsC(ch);
  EXPECT_EQ(tavhaeC(cover.c_str(), 3, ""), 1);
  // A second archive of the same type gives -2 in this form, but -3 from tavhfaC.
  EXPECT_EQ(tavhaaC(cover.c_str(), 3, "", 1), -2);
  EXPECT_EQ(tavhadC(cover.c_str(), 3, "", 1), 0);
  EXPECT_EQ(tavhaeC(cover.c_str(), 3, ""), 0);
}

}  // namespace
}  // namespace attables_test
