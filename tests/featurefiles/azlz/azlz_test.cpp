// The AZ and LZ word-record families: records of words written, read,
// rewritten, deleted, counted; the file variants, renames and copies; the
// parameter checks with their fatal texts.  Every case runs for both
// families, which differ only in file code and routine names.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "qxbase/byteorder.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/testing.hpp"
#include "qxbase/vfile.h"
#include "qxfeat/featurefiles.h"
#include "support/qxtest.hpp"

namespace {

namespace fs = std::filesystem;
using Words = std::vector<int32_t>;

// The routines of one family, so that every case runs for both.
struct Family {
  // Prefix of the routine names in the messages. The expected texts are built from it, so AZ leads
  // to AZOPN and LZ to LZOPN.
  const char *name;  // "AZ"
  // Code of the family's own file. The alternate copy has this code plus 10000, so 10065 for AZ
  // and 10066 for LZ.
  int32_t code;      // 65
  // The pointer types come from the AZ routines, so the table below compiles only while each LZ
  // routine has the same signature as its AZ counterpart.
  decltype(&azopn_) opn;
  decltype(&azcre_) cre;
  decltype(&azcls_) cls;
  decltype(&azrd_) rd;
  decltype(&azrdr_) rdr;
  decltype(&azwt_) wt;
  decltype(&azwtr_) wtr;
  decltype(&azdlr_) dlr;
  decltype(&azrec_) rec;
  decltype(&azsiz_) siz;
  decltype(&aznxt_) nxt;
  decltype(&azrew_) rew;
  decltype(&azfsh_) fsh;
  decltype(&azexi_) exi;
  decltype(&azdel_) del;
  decltype(&azren_) ren;
  decltype(&azcpy_) cpy;
};

// The entries are matched to the members of Family by position. Two routines with equal signatures
// could change places without a compile error, so the order here must follow the struct.
const Family kFamilies[] = {
    {"AZ", 65, azopn_, azcre_, azcls_, azrd_, azrdr_, azwt_, azwtr_, azdlr_, azrec_, azsiz_, aznxt_,
     azrew_, azfsh_, azexi_, azdel_, azren_, azcpy_},
    {"LZ", 66, lzopn_, lzcre_, lzcls_, lzrd_, lzrdr_, lzwt_, lzwtr_, lzdlr_, lzrec_, lzsiz_, lznxt_,
     lzrew_, lzfsh_, lzexi_, lzdel_, lzren_, lzcpy_},
};

// The helpers hide the calling convention of the routines: arguments go by address, and the
// lengths of names follow by value at the end. The tests loop over both families inside one body,
// so the second family runs in the directory the first one left behind. That works because the
// file codes differ.
class WordFilesTest : public qxtest::Test {
 protected:
  // Both coverages start as empty directories, so a create finds a place for its file while an
  // open finds nothing until a case has written something.
  void SetUp() override {
    qxtest::Test::SetUp();
    fs::create_directory(tmp / "roads");
    fs::create_directory(tmp / "rivers");
  }

  // The conversion from path to std::string is implicit, which needs a platform whose native path
  // characters are plain char.
  std::string cover(const char *name) const { return tmp / name; }

  int32_t open(const Family &f, const std::string &cov, int32_t iotype, int32_t kfile,
               int32_t &channel) {
    // 99 is no status that a case expects, so a routine that forgets to set its status cannot pass
    // for a success.
    int32_t status = 99;
    f.opn(&channel, cov.data(), &iotype, &kfile, &status, cov.size());
    return status;
  }
  int32_t create(const Family &f, const std::string &cov, int32_t keep, int32_t kfile,
                 int32_t &channel) {
    // KEEP 1 starts an existing file afresh, which the cases that write the same coverage twice
    // rely on. KEEP 2 refuses when the file is there.
    int32_t status = 99;
    f.cre(&channel, cov.data(), &keep, &kfile, &status, cov.size());
    return status;
  }
  // The words are taken by value, so the routine gets a writable buffer even when the caller holds
  // constant records. The result is the record number that the routine reported.
  int32_t append(const Family &f, int32_t channel, Words words) {
    int32_t record = 0;
    const int32_t count = static_cast<int32_t>(words.size());
    // An empty record goes out with count 0, and data() of an empty vector may be null, so nothing
    // may be read through the pointer then.
    f.wt(&channel, &record, words.data(), &count);
    return record;
  }
  // Reads the next record; status out.
  Words read_next(const Family &f, int32_t channel, int32_t &record, int32_t &status) {
    // The call passes no capacity, so the buffer must be larger than the longest record of the
    // cases, which is 1200 words. A longer record than 2000 words would be written past its end.
    Words buffer(2000, -7);
    int32_t count = -1;
    f.rd(&channel, &record, buffer.data(), &count, &status);
    // The count is used only after a success. Left at -1 it would turn into an enormous size in
    // the cast below.
    if (status != 0) return {};
    buffer.resize(static_cast<std::size_t>(count));
    return buffer;
  }
  // Here the record number is an input and is passed by value, while read_next hands back the
  // number of the record it met.
  Words read_number(const Family &f, int32_t channel, int32_t record, int32_t &status) {
    Words buffer(2000, -7);
    int32_t count = -1;
    f.rdr(&channel, &record, buffer.data(), &count, &status);
    if (status != 0) return {};
    buffer.resize(static_cast<std::size_t>(count));
    return buffer;
  }
  // Every record of the coverage's file, in sequence.
  std::vector<Words> all_records(const Family &f, const std::string &cov, int32_t kfile = 1) {
    int32_t channel = 0;
    // A check that returns at once needs a void function, so a failed open is only noted here and
    // the loop still runs.
    EXPECT_EQ(open(f, cov, 1, kfile, channel), 0);
    std::vector<Words> out;
    for (;;) {
      int32_t record = 0, status = 0;
      Words w = read_next(f, channel, record, status);
      // Any nonzero status ends the list, whether it is the end of the file or a failed read. A
      // caller notices a read failure because the list comes out shorter than expected.
      if (status != 0) break;
      out.push_back(w);
    }
    f.cls(&channel);
    return out;
  }
  void write_file(const Family &f, const std::string &cov, const std::vector<Words> &records,
                  int32_t kfile = 1) {
    int32_t channel = 0;
    // A failed create leaves only this helper, and the calling test goes on.
    ASSERT_EQ(create(f, cov, 1, kfile, channel), 0);
    for (const Words &w : records) append(f, channel, w);
    f.cls(&channel);
  }
  bool exists(const Family &f, const std::string &cov) {
    // The routine answers with -1 for yes and 0 for no. The start value 99 exposes a routine that
    // leaves its argument alone.
    int32_t e = 99;
    f.exi(cov.data(), &e, cov.size());
    EXPECT_TRUE(e == -1 || e == 0);
    return e == -1;
  }
  // The path of a file code of the coverage and the stored type code there.
  std::string path_of(const std::string &cov, int32_t code) {
    // The result keeps all 255 characters, including whatever follows the name, so it suits calls
    // that take a length but not a comparison with a plain path.
    char path[255];
    aname_(cov.data(), path, &code, cov.size(), sizeof path);
    return std::string(path, sizeof path);
  }
  int32_t stored_type(const std::string &cov, int32_t code) {
    const std::string path = path_of(cov, code);
    int32_t channel = 0, type = 0, second = 0, status = 0;
    const int32_t access = 1, constant = 2;
    // The file is opened below the family routines, so the type comes from the file itself and not
    // from what a family routine assumes.
    vopen_(&channel, path.data(), &type, &access, &constant, &second, &status, path.size());
    EXPECT_EQ(status, 0);
    vclose_(&channel);
    return type;
  }
};

TEST_F(WordFilesTest, RecordsReadBackInSequenceAndByNumber) {
  for (const Family &f : kFamilies) {
    // An ordinary record, an empty one, and one with both ends of the 32-bit range. The smallest
    // value is written as a difference because 2147483648 does not fit an int literal.
    const std::vector<Words> records = {{1, 2, 3}, {}, {-5, 2147483647, -2147483647 - 1, 0, 9}};
    write_file(f, cover("roads"), records);

    int32_t ch = 0;
    ASSERT_EQ(open(f, cover("roads"), 2, 1, ch), 0) << f.name;
    int32_t count = -1, size = -1, next = -1;
    f.rec(&ch, &count);
    f.siz(&ch, &size);
    EXPECT_EQ(count, 3) << f.name;
    // The size is the sum of the data words, 3 + 0 + 5, so the empty record adds to the count but
    // not to the size.
    EXPECT_EQ(size, 8) << f.name;

    for (int32_t n = 1; n <= 3; ++n) {
      int32_t record = 0, status = 99;
      EXPECT_EQ(read_next(f, ch, record, status), records[n - 1]) << f.name << n;
      EXPECT_EQ(status, 0);
      EXPECT_EQ(record, n);
    }
    int32_t record = 0, status = 0;
    read_next(f, ch, record, status);
    EXPECT_NE(status, 0) << "read past the end";

    // The failed read at the end does not spoil the channel: a read by number works straight after
    // it.
    EXPECT_EQ(read_number(f, ch, 3, status), records[2]);
    EXPECT_EQ(status, 0);
    read_number(f, ch, 4, status);
    EXPECT_NE(status, 0) << "missing record";

    f.rew(&ch);
    EXPECT_EQ(read_next(f, ch, record, status), records[0]);
    EXPECT_EQ(record, 1);
    // The next number depends on the highest record and not on the reading position, which stands
    // behind record 1 at this point.
    f.nxt(&ch, &next);
    EXPECT_EQ(next, 4) << f.name;
    f.fsh(&ch);
    f.cls(&ch);
    EXPECT_EQ(qxb::testing::open_file_count(), 0);
  }
  // Reading past the end and asking for a missing record are reported by status alone, without a
  // message.
  EXPECT_TRUE(qxb::testing::messages().empty());
}

TEST_F(WordFilesTest, WritesConvertToTheFileOrderAndLeaveTheCallersWordsUnchanged) {
  for (auto order : {qxb::testing::FileOrder::little, qxb::testing::FileOrder::big}) {
    // The order is set before the create, so each pass writes and reads a new file in that order.
    qxb::testing::set_file_order(order);
    for (const Family &f : kFamilies) {
      int32_t ch = 0;
      ASSERT_EQ(create(f, cover("roads"), 1, 1, ch), 0);
      Words words = {0x01020304, -2, 77};
      // If the routine converts the words in the caller's buffer, it has to convert them back
      // before it returns. This copy shows whether it did.
      const Words original = words;
      int32_t record = 0;
      const int32_t count = 3;
      f.wt(&ch, &record, words.data(), &count);
      EXPECT_EQ(words, original) << f.name;
      EXPECT_EQ(record, 1);
      const int32_t two = 2;
      // Record 2 does not exist yet, so a write by number just behind the last record extends the
      // file. The list read back below has two records for that reason.
      f.wtr(&ch, &two, words.data(), &count);
      EXPECT_EQ(words, original) << f.name;

      // The stored words are in the file's order: raw, they match the
      // caller's words converted to it.
      Words raw(3), expected = original;
      int32_t length = 0, status = 0;
      const int32_t kind = 1;
      // This read goes past the family routine and does no conversion, so raw holds the words as
      // they are stored.
      vreadr_(&ch, &two, raw.data(), &length, &status);
      ASSERT_EQ(status, 0);
      swi4fn_(expected.data(), &count, &kind, &ch);
      EXPECT_EQ(raw, expected) << f.name;
      // 0x01020304 with its bytes reversed, which is how a big-endian word looks on a
      // little-endian host. Without this line, a conversion that did nothing would pass the
      // comparison above in both orders.
      if (order == qxb::testing::FileOrder::big) { EXPECT_EQ(raw[0], 0x04030201); }
      f.cls(&ch);

      const std::vector<Words> back = all_records(f, cover("roads"));
      EXPECT_EQ(back, (std::vector<Words>{original, original})) << f.name;
    }
  }
}

TEST_F(WordFilesTest, RewriteAndDeleteChangeSingleRecords) {
  for (const Family &f : kFamilies) {
    write_file(f, cover("roads"), {{1}, {2, 2}, {3, 3, 3}});
    int32_t ch = 0;
    ASSERT_EQ(open(f, cover("roads"), 2, 1, ch), 0);
    Words longer = {20, 21, 22, 23};
    const int32_t two = 2, four = 4, one = 1;
    // The record grows from two words to four. Record 3 behind it must stay whole, which the final
    // list confirms.
    f.wtr(&ch, &two, longer.data(), &four);
    int32_t status = 99;
    f.dlr(&ch, &one, &status);
    EXPECT_EQ(status, 0);
    read_number(f, ch, 1, status);
    EXPECT_NE(status, 0) << "a deleted record cannot be read";
    // Deleting record 1 does not renumber the rest: the rewritten record is still number 2.
    EXPECT_EQ(read_number(f, ch, 2, status), longer);
    int32_t count = 0, size = 0;
    f.rec(&ch, &count);
    f.siz(&ch, &size);
    // Four words of the rewritten record plus three of the last one. The single word of the
    // deleted record no longer counts.
    EXPECT_EQ(size, 7) << f.name;
    f.cls(&ch);
    // A read in sequence passes over the deleted record without ending there.
    EXPECT_EQ(all_records(f, cover("roads")), (std::vector<Words>{longer, {3, 3, 3}}));
  }
}

TEST_F(WordFilesTest, BadParametersAreFatalWithTheRoutineNamedInTheText) {
  struct Case {
    const char *routine;
    // The del and ren routines take one option only, so their rows leave the second value unused.
    int32_t first, second;  // the two checked values, in the order checked
    const char *message;    // with "XX" for the family
  };
  const Case cases[] = {
      {"opn", 0, 1, "Bad IOTYPE parameter 0 (XXOPN)"},
      {"opn", 3, 7, "Bad IOTYPE parameter 3 (XXOPN)"},  // IOTYPE before KFILE
      {"opn", 1, 3, "Bad KFILE parameter 3 (XXOPN)"},
      {"opn", 2, -1, "Bad KFILE parameter -1 (XXOPN)"},
      {"cre", 3, 1, "Bad KEEP parameter 3 (XXCRE)"},
      {"cre", 0, 0, "Bad KEEP parameter 0 (XXCRE)"},  // KEEP before KFILE
      {"cre", 1, 4, "Bad KFILE parameter 4 (XXCRE)"},
      {"del", 3, 0, "Bad KFILE parameter 3 (XXDEL)"},
      {"ren", 3, 0, "Bad KOPT parameter 3 (XXREN)"},
      {"ren", 0, 0, "Bad KOPT parameter 0 (XXREN)"},
  };
  for (const Family &f : kFamilies) {
    // Both variants exist beforehand with different contents, so a delete or rename that went
    // ahead despite the bad parameter would show in the lists at the end.
    write_file(f, cover("roads"), {{1}});
    write_file(f, cover("roads"), {{2}}, 2);
    for (const Case &c : cases) {
      qxb::testing::clear_messages();
      const std::string cov = cover("roads");
      const std::string r = c.routine;
      // A fatal call must return without touching its outputs, and -99 in both lets the checks
      // below see that.
      int32_t channel = -99, status = -99;
      if (r == "opn") f.opn(&channel, cov.data(), &c.first, &c.second, &status, cov.size());
      if (r == "cre") f.cre(&channel, cov.data(), &c.first, &c.second, &status, cov.size());
      if (r == "del") f.del(cov.data(), &c.first, &status, cov.size());
      if (r == "ren") f.ren(cov.data(), &c.first, &status, cov.size());
      std::string expected = c.message;
      expected.replace(expected.find("XX"), 2, f.name);
      const auto &log = qxb::testing::messages();
      // Exactly one message means the routine stopped at the first bad value. IOTYPE 3 with KFILE
      // 7 reports the IOTYPE and never gets to the KFILE.
      ASSERT_EQ(log.size(), 1u) << expected;
      EXPECT_EQ(log[0].severity, QXB_FATAL);
      EXPECT_EQ(log[0].tag, "");
      EXPECT_EQ(log[0].text, expected);
      EXPECT_TRUE(qxb_last_call_fatal());
      EXPECT_EQ(channel, -99) << expected;
      EXPECT_EQ(status, -99) << expected;
    }
    // Nothing was opened, created, deleted or renamed.
    EXPECT_EQ(qxb::testing::open_file_count(), 0);
    EXPECT_EQ(all_records(f, cover("roads")), (std::vector<Words>{{1}}));
    EXPECT_EQ(all_records(f, cover("roads"), 2), (std::vector<Words>{{2}}));
  }
}

TEST_F(WordFilesTest, TheAlternateCopyKeepsItsFileCodeAsTypeAndRenamesBothWays) {
  for (const Family &f : kFamilies) {
    const std::string cov = cover("roads");
    write_file(f, cov, {{10, 65}}, 2);
    EXPECT_EQ(stored_type(cov, f.code + 10000), f.code + 10000);
    EXPECT_FALSE(exists(f, cov)) << "only the alternate copy is there";
    EXPECT_EQ(all_records(f, cov, 2), (std::vector<Words>{{10, 65}}));

    int32_t status = 99;
    const int32_t to_own = 1, to_alternate = 2;
    f.ren(cov.data(), &to_own, &status, cov.size());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exists(f, cov));
    // The rename moves the file without rewriting it, so after it the own AZ file still carries
    // type 10065.
    EXPECT_EQ(stored_type(cov, f.code), f.code + 10000) << "the open does not look at it";
    EXPECT_EQ(all_records(f, cov, 1), (std::vector<Words>{{10, 65}}));
    int32_t ch = 0;
    EXPECT_NE(open(f, cov, 1, 2, ch), 0) << "the alternate copy is gone";

    f.ren(cov.data(), &to_alternate, &status, cov.size());
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(exists(f, cov));
    EXPECT_EQ(all_records(f, cov, 2), (std::vector<Words>{{10, 65}}));

    // The own file has just become the alternate copy, so this rename has no source.
    f.ren(cov.data(), &to_alternate, &status, cov.size());
    EXPECT_NE(status, 0) << "no file to rename";

    write_file(f, cov, {{1}}, 1);
    EXPECT_EQ(stored_type(cov, f.code), f.code);
  }
}

TEST_F(WordFilesTest, DeleteRemovesTheChosenVariantOnly) {
  for (const Family &f : kFamilies) {
    const std::string cov = cover("roads");
    write_file(f, cov, {{1}}, 1);
    write_file(f, cov, {{2}}, 2);
    int32_t status = 99;
    const int32_t own = 1, alternate = 2;
    f.del(cov.data(), &alternate, &status, cov.size());
    EXPECT_EQ(status, 0);
    // The own file must outlive the deletion of the alternate copy, which has the same coverage
    // and differs only in its code.
    EXPECT_TRUE(exists(f, cov));
    int32_t ch = 0;
    EXPECT_NE(open(f, cov, 1, 2, ch), 0);
    f.del(cov.data(), &own, &status, cov.size());
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(exists(f, cov));
    f.del(cov.data(), &own, &status, cov.size());
    EXPECT_NE(status, 0) << "deleting a missing file";
  }
}

TEST_F(WordFilesTest, OpenAndCreateFailuresPassTheBaseLibraryStatusOn) {
  for (const Family &f : kFamilies) {
    int32_t ch = -99;
    // In the second pass the AZ file is already there, but the LZ open still fails because it
    // looks for another code.
    EXPECT_LT(open(f, cover("roads"), 1, 1, ch), 0);
    EXPECT_EQ(ch, -99);
    EXPECT_LT(create(f, cover("nowhere"), 1, 1, ch), 0) << "no coverage directory";
    write_file(f, cover("roads"), {{4}});
    // The refused create must also leave the contents alone, so the list below still has the one
    // record.
    EXPECT_LT(create(f, cover("roads"), 2, 1, ch), 0) << "KEEP 2 keeps an existing file";
    EXPECT_EQ(all_records(f, cover("roads")), (std::vector<Words>{{4}}));
    EXPECT_EQ(qxb::testing::open_file_count(), 0);
  }
}

TEST_F(WordFilesTest, AzAndLzFilesOfOneCoverageAreSeparate) {
  const Family &az = kFamilies[0], &lz = kFamilies[1];
  write_file(az, cover("roads"), {{1, 1}});
  write_file(lz, cover("roads"), {{2, 2, 2}});
  EXPECT_EQ(all_records(az, cover("roads")), (std::vector<Words>{{1, 1}}));
  EXPECT_EQ(all_records(lz, cover("roads")), (std::vector<Words>{{2, 2, 2}}));
}

TEST_F(WordFilesTest, CopyCarriesEveryRecordWholeWhateverItsLength) {
  for (const Family &f : kFamilies) {
    Words long_record(1200);
    // The arithmetic is unsigned, so the first 43 values wrap around and the cast brings them back
    // to -300, -293 and so on. The values all differ, so a block copied twice or left out would
    // show.
    for (std::size_t i = 0; i < long_record.size(); ++i)
      long_record[i] = static_cast<int32_t>(i * 7 - 300);
    const std::vector<Words> records = {
        {1, 2}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, long_record, {-1}};
    write_file(f, cover("roads"), records);
    write_file(f, cover("rivers"), {{99}});  // replaced by the copy

    qxb::testing::clear_messages();
    const std::string from = cover("roads"), to = cover("rivers");
    int32_t status = 99;
    // Both names come first as pointers, and their lengths follow the status in the same order.
    f.cpy(from.data(), to.data(), &status, from.size(), to.size());
    EXPECT_EQ(status, 0) << f.name;
    EXPECT_TRUE(qxb::testing::messages().empty());
    EXPECT_EQ(all_records(f, cover("rivers")), records) << f.name;
    EXPECT_EQ(stored_type(to, f.code), f.code);
    EXPECT_EQ(qxb::testing::open_file_count(), 0);
  }
}

TEST_F(WordFilesTest, CopyOfAnEmptyFileWarnsAndSucceeds) {
  for (const Family &f : kFamilies) {
    write_file(f, cover("roads"), {});
    qxb::testing::clear_messages();
    const std::string from = cover("roads"), to = cover("rivers");
    int32_t status = 99;
    f.cpy(from.data(), to.data(), &status, from.size(), to.size());
    EXPECT_EQ(status, 0);
    const auto &log = qxb::testing::messages();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].severity, QXB_NONFTL);
    EXPECT_EQ(log[0].tag, "");
    // The template keeps its %1% placeholder while the text has the number filled in, so the two
    // are checked separately.
    EXPECT_EQ(log[0].templ, std::string("*WARNING* %1% records copied (") + f.name + "CPY).");
    EXPECT_EQ(log[0].text, std::string("*WARNING* 0 records copied (") + f.name + "CPY).");
    EXPECT_TRUE(exists(f, to));
    EXPECT_TRUE(all_records(f, to).empty());
  }
}

TEST_F(WordFilesTest, CopyFailuresGiveTheirStatusesAndLeaveNothingOpen) {
  for (const Family &f : kFamilies) {
    const std::string from = cover("roads"), to = cover("rivers"), nowhere = cover("nowhere/x");
    int32_t status = 99;
    f.cpy(from.data(), to.data(), &status, from.size(), to.size());
    // The source is opened before the target is created, so a missing source leaves no empty
    // target behind.
    EXPECT_EQ(status, -1) << "no source";
    EXPECT_FALSE(exists(f, to)) << "nothing created";

    write_file(f, from, {{1}});
    f.cpy(from.data(), nowhere.data(), &status, from.size(), nowhere.size());
    EXPECT_EQ(status, -2) << "no target";
    EXPECT_EQ(qxb::testing::open_file_count(), 0);
    EXPECT_TRUE(qxb::testing::messages().empty());
  }
}

TEST_F(WordFilesTest, ARecordThatCannotBeReadFailsTheCopyInsteadOfShorteningItSilently) {
  for (const Family &f : kFamilies) {
    write_file(f, cover("roads"), {{1, 1}, {2, 2}, {3, 3}});
    qxb::testing::clear_messages();
    // The second call of vrdr4_ fails with -4. The first record is therefore copied, and the
    // failure falls in the middle of the file.
    qxb::testing::fail_call("vrdr4_", 2, -4);
    const std::string from = cover("roads"), to = cover("rivers");
    int32_t status = 99;
    f.cpy(from.data(), to.data(), &status, from.size(), to.size());
    // The fault is removed before the target is read back, so that the check itself runs
    // undisturbed.
    qxb::testing::clear_faults();
    // The copy reports its own -3 and not the -4 of the failed read.
    EXPECT_EQ(status, -3) << f.name;
    const auto &log = qxb::testing::messages();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].severity, QXB_NONFTL);
    EXPECT_EQ(log[0].text, std::string("Unable to read the ") + f.name + " file of " + from +
                               "; the copy is incomplete (" + f.name + "CPY).");
    // The partial target is kept: it holds what was copied before the failure.
    EXPECT_EQ(all_records(f, to), (std::vector<Words>{{1, 1}}));
    EXPECT_EQ(qxb::testing::open_file_count(), 0);
  }
}

}  // namespace
