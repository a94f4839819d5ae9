// Tolerances: defaults from the extent, the keep and merge rules, both
// file forms, the copy, the listing, the kept values, and damaged files.
#include <gtest/gtest.h>

#include <random>

#include "qxbase/dialogue.h"
#include "qxfeat/coverage.h"
#include "support/files.hpp"
#include "tabledb/attables/attables_fixture.hpp"

namespace tol_test {
namespace {

using namespace attables_test;

// Checks how a coverage's tolerances are read, written, copied and listed. The fixture does the
// plumbing: bnd stores an extent, set writes codes with parallel statuses and values, and get
// reads them back in the order of the codes asked for. Defaults are worked out from the extent, so
// a test that wants them for a given size must call bnd before get. In the statuses, 1 marks a
// verified value and 2 one that is not, defaults included.
const std::vector<int32_t> kStandard = {1, 4, 5, 6, 7, 8, 9, 10, 11, 12};

struct Got {
  std::vector<int32_t> statuses;
  std::vector<double> values;
};

class TolTest : public AttablesTest {
 protected:
  Got get(const std::string &c, const std::vector<int32_t> &codes = kStandard) {
    // The presets, status 0 and value -5, are results that no exact comparison here expects, so an
    // entry the call leaves unwritten shows up.
    Got g{std::vector<int32_t>(codes.size(), 0), std::vector<double>(codes.size(), -5)};
    EXPECT_EQ(tolgetC(c.c_str(), static_cast<int32_t>(codes.size()), codes.data(),
                      g.statuses.data(), g.values.data()),
              0);
    return g;
  }
  // The count comes from codes alone, so the three vectors must be equally long. They are copies:
  // whatever the call does to them is lost to the caller.
  int32_t set(const std::string &c, std::vector<int32_t> codes, std::vector<int32_t> statuses,
              std::vector<double> values) {
    return tolsetC(c.c_str(), static_cast<int32_t>(codes.size()), codes.data(), statuses.data(),
                   values.data());
  }
  // Returns void because ASSERT_EQ leaves with a plain return; a failure ends this helper, not the
  // test that called it.
  void bnd(const std::string &c, double w, double h) {
    double b[4] = {0, 0, w, h};
    ASSERT_EQ(boxsetC(c.c_str(), b), 0);
  }
};

TEST_F(TolTest, DefaultsComeFromTheExtent) {
  struct Case {
    double w, h;  // 0, 0: no extent at all
    double fuzzy, edit, rest;
  };
  int n = 0;
  // Edit is a hundredth of the width and rest a thousandth: 5 and 0.5 for 500, 0.5 and 0.05 for
  // 50. Fuzzy does not follow one ratio: 500 gives 0.05, but 50 gives 0.002, the same as no
  // extent, and not 0.005.
  for (const Case &k : {Case{500, 200, 0.05, 5, 0.5}, Case{50, 20, 0.002, 0.5, 0.05},
                        Case{0, 0, 0.002, 0.02, 0.002}}) {
    SCOPED_TRACE(k.w);
    const std::string c = make_cover("c" + std::to_string(n++));
    if (k.w > 0) bnd(c, k.w, k.h);
    const Got g = get(c);
    EXPECT_EQ(g.statuses, std::vector<int32_t>(10, 2));
    EXPECT_DOUBLE_EQ(g.values[0], k.fuzzy);
    // Indexes are positions in kStandard, not codes: 3 is code 6, 4 to 7 are codes 7 to 10, and 8
    // and 9 are codes 11 and 12.
    EXPECT_DOUBLE_EQ(g.values[3], k.edit);
    for (int i : {4, 5, 6, 7}) EXPECT_DOUBLE_EQ(g.values[i], k.rest);
    for (int i : {1, 2, 8, 9}) EXPECT_EQ(g.values[i], 0.0);
  }
}

TEST_F(TolTest, StoredValuesAreKeptByTheirRules) {
  const std::string c = make_cover("c", 2);
  bnd(c, 500, 200);
  // The fuzzy goes in as verified, yet its 0 is replaced by the default for a width of 500 and
  // comes back with status 2.
  ASSERT_EQ(set(c, {1, 8, 9, 4}, {1, 2, 1, 2}, {0.0, 0.3, 0.7, 3.0}), 0);
  const Got g = get(c, {1, 8, 9, 4});
  EXPECT_EQ(g.statuses, (std::vector<int32_t>{2, 2, 1, 2}));
  EXPECT_DOUBLE_EQ(g.values[0], 0.05) << "a fuzzy of 0 is replaced";
  EXPECT_DOUBLE_EQ(g.values[1], 0.5) << "an unverified weed is replaced";
  EXPECT_DOUBLE_EQ(g.values[2], 0.7) << "a verified grain is kept";
  EXPECT_DOUBLE_EQ(g.values[3], 3.0) << "a dangle found is kept";
}

TEST_F(TolTest, WritingMergesStatusesAndValues) {
  struct Case {
    double stored;
    int32_t stored_status;
    int32_t status;
    double value;
    int32_t expect_status;
  };
  int n = 0;
  // The new value wins each time; the status depends on both. A verified 0.3 overwritten by an
  // unverified 0.5 becomes unverified, but a verified 0.8 lowered to 0.5 stays verified. Writing a
  // verified value over an unverified one makes it verified.
  for (const Case &k : {Case{0.3, 1, 2, 0.5, 2}, Case{0.8, 1, 2, 0.5, 1}, Case{0.8, 2, 1, 0.5, 1}}) {
    SCOPED_TRACE(n);
    const std::string c = make_cover("c" + std::to_string(n++), 2);
    ASSERT_EQ(set(c, {4}, {k.stored_status}, {k.stored}), 0);
    std::vector<int32_t> codes = {4}, statuses = {k.status};
    std::vector<double> values = {k.value};
    ASSERT_EQ(tolsetC(c.c_str(), 1, codes.data(), statuses.data(), values.data()), 0);
    EXPECT_EQ(statuses[0], k.status) << "the caller's arrays are as given";
    const Got g = get(c, {4});  // a dangle found is read back as stored
    EXPECT_EQ(g.values[0], 0.5);
    EXPECT_EQ(g.statuses[0], k.expect_status);
  }
}

TEST_F(TolTest, FormsFollowThePrecisionAndTheOldFormRounds) {
  const std::string s = make_cover("s", 1);
  const std::string d = make_cover("d", 2);
  ASSERT_EQ(set(s, {4}, {1}, {0.1}), 0);
  ASSERT_EQ(set(d, {4}, {1}, {0.1}), 0);
  EXPECT_EQ(qxtest::read_file(file_of_cover(s, 22)).size(), 12u);
  EXPECT_FALSE(file_exists(file_of_cover(s, 40)));
  EXPECT_TRUE(file_exists(file_of_cover(d, 40)));
  // The single-precision form stores a float, so 0.1 returns as the double nearest to 0.1f, which
  // differs from 0.1.
  EXPECT_EQ(get(s, {4}).values[0], double(0.1f));
  EXPECT_EQ(get(d, {4}).values[0], 0.1);
  // The copy writes all ten codes into a coverage without a TOL file.
  const std::string t = make_cover("t", 1);
  EXPECT_EQ(tolcpyC(d.c_str(), t.c_str()), 0);
  // One stored entry took 12 bytes above, so ten take 120.
  EXPECT_EQ(qxtest::read_file(file_of_cover(t, 22)).size(), 120u);
  EXPECT_EQ(get(t, {4}).statuses[0], 1);
  EXPECT_EQ(tolcpyC(d.c_str(), (ws + "/none/x").c_str()), -2);
  // n below 1 does nothing.
  EXPECT_EQ(tolsetC(t.c_str(), 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(tolgetC(t.c_str(), -1, nullptr, nullptr, nullptr), 0);
}

TEST_F(TolTest, AFailingAppendIsTheStatus) {
  const std::string c = make_cover("c", 1);
  ASSERT_EQ(set(c, {4}, {1}, {1.0}), 0);
  // Armed only after the first set has succeeded, so the fault hits the write of code 5, and its
  // -7 must come back unchanged.
  qxb::testing::fail_call("iwrite_", 1, -7);
  EXPECT_EQ(set(c, {5}, {1}, {2.0}), -7);
  qxb::testing::clear_faults();
}

TEST_F(TolTest, RandomBytesInEitherFormGiveValuesOrDefaults) {
  std::mt19937 random(11);
  const std::string c = make_cover("c", 1);
  for (int round = 0; round < 200; ++round) {
    // Both forms are removed so that each round reads only the one it writes. Lengths run from 0
    // to 99, which includes files ending inside an entry, such as 30 bytes in the 12-byte form.
    fs::remove(file_of_cover(c, 22));
    fs::remove(file_of_cover(c, 40));
    std::string bytes(random() % 100, '\0');
    for (char &b : bytes) b = static_cast<char>(random());
    qxtest::write_file(file_of_cover(c, round % 2 == 0 ? 22 : 40), bytes);
    const Got g = get(c);
    for (int32_t s : g.statuses) EXPECT_NE(s, -1);
  }
}

TEST_F(TolTest, ListingShowsTheTenTolerances) {
  const std::string c = make_cover("c", 2);
  // 12.7 is stored to show that an identifier is cut, not rounded: the listing must say 12, not
  // 13.
  ASSERT_EQ(set(c, {1, 12}, {1, 2}, {0.25, 12.7}), 0);
  std::vector<std::string> lines;
  qxb_set_output_handler(
      [](const char *line, void *ctx) {
        static_cast<std::vector<std::string> *>(ctx)->push_back(line);
      },
      &lines);
  tollst_(c.data(), c.size());
  // Reset before the assertions: a failing ASSERT_EQ returns at once and would leave the handler
  // pointing at a vector that no longer exists.
  qxb_set_output_handler(nullptr, nullptr);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "Tolerance       Value");
  EXPECT_EQ(lines[1], "--------------- ---------------");
  EXPECT_EQ(lines[2], "Fuzzy           0.25            Verified");
  EXPECT_EQ(lines[11], "Transaction ID  12") << "an identifier is shown whole";
}

TEST_F(TolTest, KeptValues) {
  double v = 4.5;
  int32_t code = 3, store = 1, fetch = 2;
  tolkee_(&v, &code, &store);
  // Cleared so that the 4.5 can only come from the kept value.
  v = 0;
  tolkee_(&v, &code, &fetch);
  EXPECT_EQ(v, 4.5);
  code = 17;
  v = 9;
  tolkee_(&v, &code, &fetch);
  EXPECT_EQ(v, 9) << "a code outside 1..16 leaves the value";
  int32_t bad = 3;
  // The code is put back in range so that the action, 3, is the only illegal argument.
  code = 1;
  tolkee_(&v, &code, &bad);
  EXPECT_EQ(qxb::testing::message_texts().back(), "TOLKEE: 3 is an illegal KACT code.");
}

}  // namespace
}  // namespace tol_test
