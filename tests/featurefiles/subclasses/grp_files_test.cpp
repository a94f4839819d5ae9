// GRP subclass files: the re-pointing of every record when a coverage is
// copied (grpcpy2_) or renamed (grprnm2_), as a table of records against
// what they must become; the "*" forms over the stand-in enumeration; the
// refusals; and a run of random field contents through the re-pointing.
#include <array>
#include <random>
#include <string>
#include <vector>

#include "subclasses_fixture.hpp"

namespace {

using namespace subtest;

// A record is five fields of 128 characters, 5 * 128 = 640 bytes, which is 160 words of 4 bytes.
// The two constants must change together, because the channel calls count words while the fields
// are cut by characters.
constexpr std::size_t kWidth = 128;
constexpr int32_t kWords = 160;

using Fields = std::array<std::string, 5>;

// Field i starts at character 128 * i, so the third field starts at 256; the routines under test
// find fields by position alone.
std::string record_of(const Fields &f) {
  std::string r;
  for (const std::string &s : f) r += pad(s, kWidth);
  return r;
}

// Undoes record_of except for outer blanks, which cannot be told from padding. The string must be
// long enough to hold the start of the fifth field, character 512, or substr throws.
Fields fields_of(const std::string &r) {
  Fields f;
  for (std::size_t i = 0; i < 5; ++i) f[i] = qxtest::trim(r.substr(i * kWidth, kWidth));
  return f;
}

// Each helper opens and closes its own channel, so a file is closed before the routine under test
// works on it, and a non-zero open file count afterwards points to that routine.
class GrpFilesTest : public SubclassTest {
 protected:
  // A GRP file of the records, with a fixed record length of `fixed` words.
  static void write_grp(const std::string &path, const std::vector<Fields> &records,
                        int32_t fixed = kWords) {
    int32_t ch = 0, st = 0;
    const int32_t type = kGrpCode, two = 2, keep = 1;
    vcreat_(&ch, path.data(), &type, &two, &keep, &two, &fixed, &st, path.size());
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(st, 0) << path;
    for (const Fields &f : records) {
      const std::string r = record_of(f);
      int32_t n = 0;
      vwrite_(&ch, &n, r.data(), &kWords);
    }
    vclose_(&ch);
  }
  // An unopenable file gives an empty vector, just as a file without records does. Reading stops
  // at the first non-zero status.
  static std::vector<Fields> read_grp(const std::string &path) {
    std::vector<Fields> out;
    int32_t ch = 0, type = 0, second = 0, st = 0;
    const int32_t one = 1, two = 2;
    vopen_(&ch, path.data(), &type, &one, &two, &second, &st, path.size());
    if (st != 0) return out;
    int32_t fixed = 0;
    vfixed_(&ch, &fixed);
    // Checked on the files that the copy creates too, so a target must get the fixed length of 160
    // words and the GRP type. Files written with another fixed length cannot be read back through
    // this helper.
    EXPECT_EQ(fixed, kWords);
    EXPECT_EQ(type, kGrpCode);
    for (;;) {
      // A fresh blank buffer for each record keeps the characters of the previous one out of a
      // short read.
      std::string r(4 * kWords, ' ');
      int32_t n = 0, len = 0;
      vread_(&ch, &n, r.data(), &len, &st);
      if (st != 0) break;
      EXPECT_EQ(len, kWords);
      out.push_back(fields_of(r));
    }
    vclose_(&ch);
    return out;
  }
  static int32_t copy2(const std::string &from, const std::string &fsub, const std::string &to,
                       const std::string &tsub) {
    // 9 is a status that no test expects, so a routine that returns without setting it is noticed.
    int32_t st = 9;
    // The lengths of the strings follow the other arguments by value, in the order of the strings,
    // since the character data itself carries no terminator that the routine could rely on.
    grpcpy2_(from.data(), fsub.data(), to.data(), tsub.data(), &st, from.size(), fsub.size(),
             to.size(), tsub.size());
    return st;
  }
  // The file that is rewritten lies under the target coverage; the source only tells which name
  // the records still carry.
  static int32_t rename2(const std::string &from, const std::string &fsub, const std::string &to,
                         const std::string &tsub) {
    int32_t st = 9;
    grprnm2_(from.data(), fsub.data(), to.data(), tsub.data(), &st, from.size(), fsub.size(),
             to.size(), tsub.size());
    return st;
  }
};

// A record before and after re-pointing from <ws>/src to <ws2>/dst.  "@"
// stands for the source workspace, "%" for the target's.
struct Case {
  // Printed when the record differs, to tell which row of the table failed.
  const char *what;
  Fields before;
  Fields after;
};

// With the workspace /t, "@/src" becomes "/t/src". The search restarts at the beginning after each
// replacement, so ws must not contain "@" nor ws2 "%", or the loop would not end.
std::string expand(std::string s, const std::string &ws, const std::string &ws2) {
  for (std::size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, ws);
  for (std::size_t p; (p = s.find('%')) != std::string::npos;) s.replace(p, 1, ws2);
  return s;
}

// Field 1 decides the whole record. If it names the source coverage, by path or as a bare name, it
// becomes the target's path and the exact items src# and src-ID in fields 3 to 5 become dst# and
// dst-ID. For another coverage the items stay, and at most the path is completed or its separators
// changed. Field 2 is carried in both cases, even when it reads src#.
const std::vector<Case> kCases = {
    {"the source coverage's path with its identifier items",
     {"@/src", "carried", "src#", "src-ID", "AREA"},
     {"%/dst", "carried", "dst#", "dst-ID", "AREA"}},
    {"the identifier items in any of fields 3 to 5",
     {"@/src", "src#", "AREA", "src-ID", "src#"},
     {"%/dst", "src#", "AREA", "dst-ID", "dst#"}},
    {"the source as a bare name", {"src", "", "src#", "", ""}, {"%/dst", "", "dst#", "", ""}},
    {"another coverage of the source's workspace keeps its items",
     {"@/roads", "x", "src-ID", "src#", ""},
     {"@/roads", "x", "src-ID", "src#", ""}},
    {"a coverage of another workspace with the source's name",
     {"/elsewhere/src", "", "src#", "", ""},
     {"/elsewhere/src", "", "src#", "", ""}},
    {"a bare name of another coverage gets the source's workspace",
     {"roads", "f2", "src#", "", ""},
     {"@/roads", "f2", "src#", "", ""}},
    {"the host's separators are stored as forward slashes",
     {"\\elsewhere\\roads", "a\\b", "", "", ""},
     {"/elsewhere/roads", "a\\b", "", "", ""}},
    {"item names compare exactly in case",
     {"@/src", "", "SRC#", "src-id", "src#x"},
     {"%/dst", "", "SRC#", "src-id", "src#x"}},
    {"a blank record", {"", "", "", "", ""}, {"", "", "", "", ""}},
};

// The records of kCases before and after, in the given workspaces.
void expand_cases(const std::string &ws, const std::string &ws2, std::vector<Fields> &before,
                  std::vector<Fields> &after) {
  // The results are appended in table order, so the vectors must come in empty for index i to
  // match kCases[i].
  for (const Case &c : kCases) {
    Fields b, a;
    for (std::size_t i = 0; i < 5; ++i) {
      b[i] = expand(c.before[i], ws, ws2);
      a[i] = expand(c.after[i], ws, ws2);
    }
    before.push_back(b);
    after.push_back(a);
  }
}

TEST_F(GrpFilesTest, CopyRepointsEveryRecordToTheTargetCoverage) {
  const std::string src = coverage("src", 1);
  fs::create_directories(tmp / "ws2");
  // The target lies in another workspace, so a record completed with the target's workspace
  // instead of the source's would show up as a difference.
  const std::string dst = coverage("ws2/dst", 1);
  std::vector<Fields> before, after;
  expand_cases(tmp.path(), tmp / "ws2", before, after);
  write_grp(sub_path(src, "links", kGrpCode), before);
  EXPECT_EQ(copy2(src, "links", dst, "links2"), 0);
  const std::vector<Fields> got = read_grp(sub_path(dst, "links2", kGrpCode));
  // Stops the test before the loop can index past the records that were read.
  ASSERT_EQ(got.size(), kCases.size());
  for (std::size_t i = 0; i < kCases.size(); ++i) EXPECT_EQ(got[i], after[i]) << kCases[i].what;
  EXPECT_EQ(read_grp(sub_path(src, "links", kGrpCode)), before) << "the source is unchanged";
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(GrpFilesTest, RewriteRepointsTheRecordsInPlace) {
  fs::create_directories(tmp / "ws2");
  const std::string dst = coverage("ws2/dst", 1);
  const std::string src = tmp / "src";  // the old name: the coverage has moved
  std::vector<Fields> before, after;
  expand_cases(tmp.path(), tmp / "ws2", before, after);
  // The file is written under the new coverage before the call, as it would lie after the move; no
  // coverage is created at the old path.
  const std::string path = sub_path(dst, "links", kGrpCode);
  write_grp(path, before);
  EXPECT_EQ(rename2(src, "links", dst, "links"), 0);
  const std::vector<Fields> got = read_grp(path);
  ASSERT_EQ(got.size(), kCases.size());
  for (std::size_t i = 0; i < kCases.size(); ++i) EXPECT_EQ(got[i], after[i]) << kCases[i].what;
}

TEST_F(GrpFilesTest, RewritePassesOverRecordNumbersWithoutARecord) {
  const std::string cov = coverage("cov", 1);
  const std::string path = sub_path(cov, "links", kGrpCode);
  write_grp(path, {{"cov", "", "cov#", "", ""}, {"cov", "", "", "", ""}});
  {
    int32_t ch = 0, type = 0, second = 0, st = 0;
    const int32_t two = 2, one = 1;
    vopen_(&ch, path.data(), &type, &two, &two, &second, &st, path.size());
    // Removing record 1 leaves record 2 as the only one, behind a gap in the numbering. A rewrite
    // that took the gap for the end of the file would leave "cov" as a bare name.
    vdelr_(&ch, &one, &st);
    ASSERT_EQ(st, 0);
    vclose_(&ch);
  }
  // Old and new coverage are the same here, so the visible change is the bare name turning into
  // the full path.
  EXPECT_EQ(rename2(cov, "links", cov, "links"), 0);
  const std::vector<Fields> got = read_grp(path);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][0], cov);
}

TEST_F(GrpFilesTest, APathTooLongForItsFieldLeavesTheRecordWithAWarning) {
  const std::string src = coverage("src", 1);
  const std::string deep = tmp / std::string(120, 'd');
  fs::create_directories(deep);
  // The target path is the temporary path plus 1 + 120 + 4 characters, for the slash, the
  // directory and "/dst". With a temporary path of 4 characters or more it passes the 128 of the
  // field.
  const std::string dst = coverage(std::string(120, 'd') + "/dst", 1);
  const Fields r{"src", "", "src#", "", ""};
  const Fields other{"roads", "", "", "", ""};
  write_grp(sub_path(src, "links", kGrpCode), {r, other});
  // The skipped record is only a warning, so the status is still 0.
  EXPECT_EQ(copy2(src, "links", dst, "links"), 0);
  const std::vector<Fields> got = read_grp(sub_path(dst, "links", kGrpCode));
  ASSERT_EQ(got.size(), 2u);
  // The whole record is compared: src# must stay as well, since an item of the target beside the
  // source's name would not match.
  EXPECT_EQ(got[0], r) << "the record is not stored with a cut path";
  EXPECT_EQ(got[1][0], tmp / "roads") << "the next record is re-pointed as usual";
  EXPECT_EQ(last_severity(), 2);
  EXPECT_EQ(last_template(), "Cannot re-point %1%: the path is longer than 128 characters");
}

TEST_F(GrpFilesTest, StatusesOfTheCopyAndTheRewrite) {
  const std::string src = coverage("src", 1);
  const std::string dst = coverage("dst", 1);
  EXPECT_EQ(copy2(src, "none", dst, "links"), -1) << "no source file";
  // The one file is what the coverage had from the start, so the failed copy added nothing.
  EXPECT_EQ(files_in(dst).size(), 1u);
  EXPECT_EQ(rename2(src, "none", dst, "none"), -1) << "no file to rewrite";

  write_grp(sub_path(src, "links", kGrpCode), {{"src", "", "", "", ""}});
  EXPECT_EQ(copy2(src, "links", tmp / "gone", "links"), -2) << "the target is not created";
  EXPECT_EQ(copy2(src, "links", dst, "../src/x"), -2) << "a refused target subclass";
  EXPECT_EQ(qxb::testing::open_file_count(), 0) << "the source is closed";

  // The record is again 160 words long, but the file has no fixed length of 160; that alone makes
  // both routines refuse it.
  write_grp(sub_path(src, "wide", kGrpCode), {{"src", "", "", "", ""}}, 0);
  EXPECT_EQ(copy2(src, "wide", dst, "wide"), -1) << "records not of 160 words";
  EXPECT_EQ(rename2(src, "wide", src, "wide"), -1);
  EXPECT_FALSE(exists(sub_path(dst, "wide", kGrpCode)));

  write_grp(sub_path(src, "three", kGrpCode),
            {{"src", "", "", "", ""}, {"src", "", "", "", ""}, {"src", "", "", "", ""}});
  // The second vread_ inside the copy fails with -4. Record 1 has been written by then, so the
  // target keeps one of three records, and the copy answers with its own status -3 rather than the
  // -4.
  qxb::testing::fail_call("vread_", 2, -4);
  EXPECT_EQ(copy2(src, "three", dst, "three"), -3) << "a read failed before the end";
  EXPECT_EQ(read_grp(sub_path(dst, "three", kGrpCode)).size(), 1u);
  EXPECT_EQ(last_template(), "Unable to read the %1% file of %2%; the copy is incomplete.");
  EXPECT_EQ(qxb::testing::open_file_count(), 0) << "both files are closed";
}

TEST_F(GrpFilesTest, SubclassNamesThatLeaveTheCoverageAreRefused) {
  const std::string src = coverage("src", 1);
  const std::string dst = coverage("dst", 1);
  write_grp(sub_path(src, "links", kGrpCode), {{"src", "", "", "", ""}});
  const std::vector<std::string> before = files_in(src);
  // The explicit length 5 keeps the zero byte and what follows it; built from the literal alone,
  // the string would end after "l".
  for (const std::string &sub :
       {std::string("../dst/links"), std::string("a\\b"), std::string("l\0nks", 5),
        std::string("fourteen_chars"), std::string("")}) {
    SCOPED_TRACE(sub);
    int32_t e = 5;
    grpexi_(src.data(), sub.data(), &e, src.size(), sub.size());
    EXPECT_EQ(e, 0);
    EXPECT_EQ(copy2(src, sub, dst, "links"), -1);
    EXPECT_EQ(rename2(src, sub, src, "links"), -1);
    // The rewrite answers -1 for a refused name on either side, whereas the copy answers -2 when
    // the target's subclass is refused.
    EXPECT_EQ(rename2(src, "links", src, sub), -1);
  }
  EXPECT_EQ(files_in(src), before);
  EXPECT_EQ(files_in(dst).size(), 1u);
}

TEST_F(GrpFilesTest, AllSubclassesAreCopiedRewrittenAndTestedThroughTheEnumeration) {
  const std::string src = coverage("src", 1);
  const std::string dst = coverage("dst", 1);
  int32_t e = 5, st = 9;
  grpexi_(src.data(), "*", &e, src.size(), 1);
  EXPECT_EQ(e, 0) << "no GRP subclass";
  // With "*" the target's subclass argument has no effect: the copies take the names of the
  // source's subclasses, which the later call with "ignored" shows.
  grpcpy_(src.data(), "*", dst.data(), "", &st, src.size(), 1, dst.size(), 0);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(files_in(dst).size(), 1u) << "nothing is created";

  write_grp(sub_path(src, "a", kGrpCode), {{"src", "", "src#", "", ""}});
  write_grp(sub_path(src, "b", kGrpCode), {{"roads", "", "", "", ""}});
  grpexi_(src.data(), "*", &e, src.size(), 1);
  EXPECT_EQ(e, -1);
  grpexi_(src.data(), "a", &e, src.size(), 1);
  EXPECT_EQ(e, -1);
  grpcpy_(src.data(), "*", dst.data(), "ignored", &st, src.size(), 1, dst.size(), 7);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(read_grp(sub_path(dst, "a", kGrpCode))[0], (Fields{dst, "", "dst#", "", ""}));
  // The bare name is completed with the source's workspace and does not become the target, because
  // it names another coverage.
  EXPECT_EQ(read_grp(sub_path(dst, "b", kGrpCode))[0][0], tmp / "roads");

  // The rename of the coverage: the files now lie under the new cover.
  write_grp(sub_path(dst, "a", kGrpCode), {{"src", "", "src-ID", "", ""}});
  grprnm_(src.data(), "*", dst.data(), "*", &st, src.size(), 1, dst.size(), 1);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(read_grp(sub_path(dst, "a", kGrpCode))[0], (Fields{dst, "", "dst-ID", "", ""}));
  EXPECT_TRUE(qxtest::enumeration_channels_free(src));

  const std::string missing = tmp / "missing";
  grpcpy_(missing.data(), "*", dst.data(), "", &st, missing.size(), 1, dst.size(), 0);
  EXPECT_NE(st, 0);
  EXPECT_EQ(last_template(), "Cannot open %1% for copying");
  // The rename lists the files of the new coverage, so here the missing one is passed as the
  // target.
  grprnm_(src.data(), "*", missing.data(), "*", &st, src.size(), 1, missing.size(), 1);
  EXPECT_NE(st, 0);
  EXPECT_EQ(last_template(), "Cannot open %1% for copying");
  grpexi_(missing.data(), "*", &e, missing.size(), 1);
  // The variable still held -1 from the earlier call, so 0 shows that the routine sets it even
  // when the listing fails.
  EXPECT_EQ(e, 0);
  EXPECT_EQ(last_template(), "Cannot open %1% for scanning");
}

// Random fields through the copy: field 2 is carried, field 1 comes out with
// forward slashes and within its field, fields 3 to 5 either stay or become
// the target's identifier item of the same kind.
TEST_F(GrpFilesTest, RandomFieldsRepointWithinTheirFields) {
  const std::string src = coverage("src", 1);
  const std::string dst = coverage("dst", 1);
  // The seed is fixed and the numbers are taken with % directly, not through a distribution, whose
  // results may differ between standard libraries; a failing record can thus be reproduced.
  std::mt19937 rng(20261227);
  const std::vector<std::string> pieces = {"src", "dst", "/", "\\", "#", "-ID", " ", "..",
                                           "roads", tmp.path(), "x", "\x01", "\x7f", "\xe9"};
  auto random_field = [&] {
    std::string s;
    const int parts = int(rng() % 8);
    for (int i = 0; i < parts; ++i) s += pieces[rng() % pieces.size()];
    // Several pieces together, above all the temporary path, can pass 128 characters; the cut
    // keeps the fields that follow at their positions.
    if (s.size() > kWidth) s.resize(kWidth);
    return s;
  };
  std::vector<Fields> records(300);
  for (Fields &f : records) {
    for (std::string &s : f) s = random_field();
    // Chance alone seldom builds an item: exactly two parts, "src" then "#", come up once in 8 *
    // 14 * 14 = 1568 fields. Planting them in a quarter of the records makes the renaming happen
    // often enough to test.
    if (rng() % 4 == 0) f[2] = "src#";
    if (rng() % 4 == 0) f[3] = "src-ID";
  }
  write_grp(sub_path(src, "fuzz", kGrpCode), records);
  EXPECT_EQ(copy2(src, "fuzz", dst, "fuzz"), 0);
  const std::vector<Fields> got = read_grp(sub_path(dst, "fuzz", kGrpCode));
  ASSERT_EQ(got.size(), records.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    // The input takes the same padding and trimming as the file's records, so outer blanks lost on
    // the way do not count as differences.
    const Fields in = fields_of(record_of(records[i]));
    EXPECT_EQ(got[i][1], in[1]);
    EXPECT_EQ(got[i][0].find('\\'), std::string::npos);
    EXPECT_LE(got[i][0].size(), kWidth);
    for (std::size_t k = 2; k < 5; ++k) {
      if (got[i][k] == in[k]) continue;
      EXPECT_TRUE((in[k] == "src#" && got[i][k] == "dst#") ||
                  (in[k] == "src-ID" && got[i][k] == "dst-ID"))
          << in[k] << " -> " << got[i][k];
      EXPECT_EQ(got[i][0], dst) << "items change only for the source coverage";
    }
  }
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

}  // namespace
