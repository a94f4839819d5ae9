// Fault injection over the whole multi-step rewrite of every item command:
// the n-th create, write, rename, copy or delete of the layer fails, for n
// = 1, 2, ... until the command succeeds.  After every failed run the
// status is negative, every file that existed before holds the same bytes,
// the same tables exist, and no work table or saved index copy is left.
#include <functional>

#include "tablecmds/rewrite_fixture.hpp"

namespace rewrite_test {
namespace {

constexpr int kMaxCalls = 400;  // far more calls than any command makes

const char *const kRoutines[] = {"icreat_", "iwrite_", "irenam_", "mrenam_", "icopy_", "mcopy_",
                                 "idelet_", "mdelet_", "adelet_", "mcreat_", "vcreat_"};

class RewriteFaults : public RewriteTest {
 protected:
  void SetUp() override {
    RewriteTest::SetUp();
    make_input("IN", {{"ab", 5, 1.5}, {"cd", 7, 2.5}, {"ef", 9, 3.0}});
    index("IN", "N");
    Opened t = open("IN", 1);
    Path p;
    tavxml_nam_(&t.channel, p.data, p.size());
    tavcls_(&t.channel);
    std::ofstream(p.str()) << "<meta/>";
    make_join("J", {3, 1, 2});
    index("J", "NAME");
    make_join("OUT", {4});
    const std::string real = ws + "/ext.dat";
    const int32_t ch = define("EXT");
    add(ch, "A", 2, 4);
    int32_t st = 0;
    tavxtn_(&ch, real.data(), &st, real.size());
    put_record(ch, 1, "zzzz");
    tavcls_(&ch);
  }

  // Files that are no work table's and no saved copy's.
  bool leftovers() {
    for (const auto &e : fs::recursive_directory_iterator(ws)) {
      const std::string f = e.path().filename().string();
      if (f.rfind("sav", 0) == 0 || f.rfind("old", 0) == 0) {
        ADD_FAILURE() << "left: " << e.path();
        return true;
      }
    }
    for (const std::string &t : tables())
      if (t.rfind("$$TEMP", 0) == 0) {
        ADD_FAILURE() << "left: " << t;
        return true;
      }
    return false;
  }

  // Sweeps every routine over the command; returns after each routine's
  // first successful run (the state then changed), setting up again.
  void sweep(const std::function<int32_t()> &command) {
    for (const char *routine : kRoutines) {
      const Snapshot before = snapshot();
      int n = 1;
      for (; n <= kMaxCalls; ++n) {
        qxb::testing::fail_call(routine, n, -9);
        const int32_t st = command();
        qxb::testing::clear_faults();
        if (st == 0) break;
        const Snapshot after = snapshot();
        for (const auto &[path, bytes] : before) {
          const auto it = after.find(path);
          if (it == after.end()) {
            std::string listing;
            for (const auto &[p2, b2] : after) listing += p2 + "\n";
            for (const auto &m : texts()) listing += m + "\n";
            FAIL() << routine << " #" << n << " lost " << path << "\n" << listing;
          }
          ASSERT_EQ(it->second, bytes) << routine << " #" << n << " changed " << path;
        }
        ASSERT_EQ(tables(), std::vector<std::string>({"IN", "J", "OUT", "EXT"}))
            << routine << " #" << n;
        ASSERT_FALSE(leftovers()) << routine << " #" << n;
      }
      ASSERT_LE(n, kMaxCalls) << routine << " never succeeded";
      // A successful run leaves no work table; the aside copy of a replaced
      // external data file may stay (with a warning) when its deletion
      // fails after the replacement.
      for (const std::string &t : tables()) ASSERT_NE(t.rfind("$$TEMP", 0), 0u) << routine;
      // Back to the starting tables for the next routine.
      TearDown();
      fs::remove_all(ws);
      SetUp();
    }
  }
};

TEST_F(RewriteFaults, AddItemOntoTheInputLosesNothing) {
  sweep([&] { return additem("IN", "IN", "NEW", 4, "C", "$RECNO"); });
}

TEST_F(RewriteFaults, AddItemIntoAnExternalOutputLosesNothing) {
  sweep([&] { return additem("IN", "EXT", "NEW", 4, "C", ""); });
}

TEST_F(RewriteFaults, DropItemOntoTheInputLosesNothing) {
  sweep([&] { return dropitem("IN", "IN", {"A"}); });
}

TEST_F(RewriteFaults, JoinItemIntoAnExistingOutputLosesNothing) {
  sweep([&] { return joinitem(3, "IN", "J", "OUT", "N"); });
}

TEST_F(RewriteFaults, PullItemsIntoAnExistingOutputLosesNothing) {
  sweep([&] { return pullitems("IN", "OUT", {"V", "N"}); });
}

}  // namespace
}  // namespace rewrite_test
