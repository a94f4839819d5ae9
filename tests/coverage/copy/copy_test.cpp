// The coverage copy: the whole-directory path and the class-by-class path
// (single into double precision), the collision check that creates
// nothing, exclusions, faults injected into the copy that leave the
// source as it was and no half-made target, and copies killed at every
// step of both paths, which leave no coverage under the target's name or a
// whole one.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "support/crash.hpp"
#include "support/snapshot.hpp"
#include "tabledb/attables/attables_fixture.hpp"

namespace copy_test {
namespace {

using namespace attables_test;

class CopyTest : public AttablesTest {
 protected:
  int32_t ccopy(const std::string &a, const std::string &b) {
    int32_t st = 9;
    ccopy_(a.data(), b.data(), &st, a.size(), b.size());
    return st;
  }
  int32_t ccopyex(const std::string &a, const std::string &b, std::string_view ex) {
    int32_t st = 9;
    ccopyex_(a.data(), b.data(), ex.data(), &st, a.size(), b.size(), ex.size());
    return st;
  }
  bool said(std::string_view text) {
    for (const std::string &t : qxb::testing::message_texts())
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> records_of(std::string_view table) {
    std::vector<std::string> out;
    const Opened o = open(table, 1);
    if (o.status != 0) return out;
    for (int32_t n = 1; n <= o.count; ++n) {
      std::string r(static_cast<size_t>(o.reclen), '\0');
      int32_t st = 0, ch = o.channel;
      tavget_(&ch, &n, r.data(), &st);
      out.push_back(r);
    }
    tavclsC(o.channel);
    return out;
  }
  // ROADS in single precision: its TIC and BND tables, a PAT with two
  // records (AREA 0.5, PERIMETER 2), an internal ROADS.CODE, and a link to
  // a file outside the coverage.
  std::string make_roads() {
    c32bitC();
    const std::string roads = ws + "/roads";
    EXPECT_EQ(ccreatC(roads.c_str()), 0);
    Made m = create(roads, 3);
    EXPECT_EQ(m.status, 0);
    for (int32_t n = 1; n <= 2; ++n) {
      std::vector<char> r(static_cast<size_t>(info(m.channel, 2)), 'x');
      const float area = 0.5f, perimeter = 2.0f;
      std::memcpy(r.data(), &area, 4);
      std::memcpy(r.data() + 4, &perimeter, 4);
      int32_t st = 0;
      tavput_(&m.channel, &n, r.data(), &st);
    }
    tavcls_(&m.channel);
    const int32_t ch = define("ROADS.CODE");
    add(ch, "ROADS#", 5, 4);
    put(ch, 1, 'c');
    int32_t c = ch;
    tavcls_(&c);
    std::ofstream(tmp / "outside").put('o');
    fs::create_symlink(tmp / "outside", roads + "/lnk");
    return roads;
  }
};

TEST_F(CopyTest, SamePrecisionCopiesTheDirectoryWhole) {
  const std::string roads = make_roads();
  const auto pat = records_of("ROADS.PAT"), code = records_of("ROADS.CODE");
  const std::string streets = ws + "/streets";
  ASSERT_EQ(ccopy(roads, streets), 0);
  EXPECT_EQ(records_of("STREETS.PAT"), pat);
  EXPECT_EQ(records_of("STREETS.CODE"), code);
  EXPECT_NE(exists("STREETS.TIC"), 0);
  EXPECT_TRUE(same_path(located("STREETS.PAT"), file_of_cover(streets, 18)));
  EXPECT_FALSE(fs::exists(streets + "/lnk"));  // links are never read
  EXPECT_EQ(records_of("ROADS.PAT"), pat);     // the source unchanged
  // Copying again: every table collides; nothing is created.
  const std::string other = ws + "/other";
  qxb::testing::clear_messages();
  EXPECT_EQ(ccopy(streets, roads), -1);
  EXPECT_TRUE(said("ROADS.PAT already exists in the output workspace.")) << qxb::testing::message_texts().size();
  EXPECT_TRUE(said("ROADS.CODE already exists in the output workspace."));
  // A source that is no coverage: -1 without a message.
  qxb::testing::clear_messages();
  EXPECT_EQ(ccopy(ws + "/none", other), -1);
  EXPECT_TRUE(qxb::testing::messages().empty());
  EXPECT_FALSE(fs::exists(other));
  // A bad target name: -2, nothing created.
  EXPECT_EQ(ccopy(roads, ws + "/bad name"), -2);
  EXPECT_FALSE(fs::exists(ws + "/bad name"));
}

TEST_F(CopyTest, SingleIntoDoubleCopiesClassByClass) {
  const std::string roads = make_roads();
  c64bitC();
  const std::string wide = ws + "/wide";
  const int32_t st = ccopy(roads, wide);
  ASSERT_GE(st, 0);
  int32_t prec = 0;
  ctype_(wide.data(), &prec, wide.size());
  EXPECT_EQ(prec, 2);
  const auto pat = records_of("WIDE.PAT");
  ASSERT_EQ(pat.size(), 2u);
  ASSERT_EQ(pat[0].size(), records_of("ROADS.PAT")[0].size() + 8);
  double area = 0;
  std::memcpy(&area, pat[0].data(), 8);
  EXPECT_EQ(area, 0.5);
  EXPECT_EQ(records_of("WIDE.CODE"), records_of("ROADS.CODE"));
  EXPECT_NE(exists("WIDE.TIC"), 0);
  EXPECT_FALSE(fs::exists(wide + "/lnk"));
}

TEST_F(CopyTest, ExcludedClassesStayBehind) {
  const std::string roads = make_roads();
  struct Case {
    const char *list;
    bool pat_copied;
  };
  const Case cases[] = {{"PATH", false}, {"PA", true}, {"ARC LAB", true}};
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.list);
    const std::string target = ws + "/ex" + std::to_string(++k);
    ASSERT_GE(ccopyex(roads, target, c.list), 0);
    EXPECT_EQ(fs::exists(file_of_cover(target, 18)), c.pat_copied);
  }
}

// Faults injected into the copy's file and table routines at every call
// number: a non-zero status; after a negative one no target coverage
// remains; the source is as before.
TEST_F(CopyTest, AFailingCopyLeavesTheSourceAndNoHalfTarget) {
  const std::string roads = make_roads();
  const auto pat = records_of("ROADS.PAT"), code = records_of("ROADS.CODE");
  int round = 0;
  for (const char *routine : {"mcopy_", "icreat_", "iwrite_", "dcreat_", "iopen_", "vopen_",
                              "vcreat_"}) {
    ++round;
    int quiet = 0;
    for (int nth = 1; nth < 150 && quiet < 5; ++nth) {
      SCOPED_TRACE(std::string(routine) + " " + std::to_string(nth));
      const std::string leaf = "t" + std::to_string(round) + "x" + std::to_string(nth);
      const std::string target = ws + "/" + leaf;
      const std::string name = upper(leaf);
      qxb::testing::fail_call(routine, nth, -1);
      qxb::testing::clear_messages();
      const int32_t st = ccopy(roads, target);
      qxb::testing::clear_faults();
      SCOPED_TRACE(std::to_string(st) + " " + (qxb::testing::message_texts().empty() ? std::string() : qxb::testing::message_texts().back()));
      if (st == 0) {
        ++quiet;
        EXPECT_EQ(records_of(name + ".PAT"), pat);
        EXPECT_EQ(records_of(name + ".CODE"), code);
      } else {
        quiet = 0;
        if (st < 0) {
          EXPECT_FALSE(fs::exists(target));
          EXPECT_EQ(exists(name + ".PAT"), 0);
          EXPECT_EQ(exists(name + ".CODE"), 0);
        }
      }
      EXPECT_EQ(records_of("ROADS.PAT"), pat);
      EXPECT_EQ(records_of("ROADS.CODE"), code);
      if (HasFailure()) return;
    }
  }
}

// ROADS as make_roads makes it with three arcs and an AAT of three
// records (a user item after the standard ones), for the kill sweeps.
class CopyKillTest : public CopyTest {
 protected:
  std::string make_roads_with_arcs() {
    const std::string roads = make_roads();
    int32_t h = 0, st = 0;
    const int32_t keep = 1, kfile = 1;
    arccre_(&h, roads.data(), &keep, &kfile, &st, roads.size());
    EXPECT_EQ(st, 0);
    for (int32_t a = 1; a <= 3; ++a) {
      std::vector<int32_t> r(6 + 4 * 2, 0);
      r[0] = a;
      r[1] = a;
      r[2] = a + 1;
      r[5] = 2;
      const double xy[4] = {double(a), 0.0, double(a), 1.0};
      std::memcpy(r.data() + 6, xy, sizeof xy);
      int32_t n = 0;
      arcwt_(&h, &n, r.data());
    }
    arccls_(&h);
    Made m = create(roads, 2);
    EXPECT_EQ(m.status, 0);
    add(m.channel, "ROAD-KIND", 2, 6);
    for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(put(m.channel, n, char('a' + n)), 0);
    tavcls_(&m.channel);
    return roads;
  }

  // What a reader finds of the target: whether the coverage exists, its
  // arc count, and the records of each of its tables that open (empty for
  // one that does not).
  struct Seen {
    bool exists = false;
    int32_t arcs = 0;
    std::map<std::string, std::vector<std::string>> tables;
    std::map<std::string, int32_t> open_status;
  };
  Seen seen(const std::string &cover, const std::string &name) {
    Seen s;
    s.exists = cexistC(cover.c_str()) == 1;
    if (s.exists) s.arcs = cfcnrecC(cover.c_str(), 2, " ");
    for (const char *kind : {".PAT", ".AAT", ".TIC", ".BND", ".CODE"}) {
      const std::string table = name + kind;
      const Opened o = open(table, 1);
      s.open_status[kind] = o.status;
      if (o.status != 0) continue;
      tavclsC(o.channel);
      s.tables[kind] = records_of(table);
    }
    return s;
  }

  // Every table of the target that opens holds what the completed copy
  // gave it: none opens with part of its records.
  static void only_whole_tables(const Seen &now, const Seen &done) {
    for (const auto &[kind, records] : now.tables) {
      const auto whole = done.tables.find(kind);
      ASSERT_NE(whole, done.tables.end()) << kind << " opens, yet the copy has none";
      EXPECT_EQ(records, whole->second) << kind << " opens with part of the copy";
    }
  }

  // Kills the copy of roads into target before its steps (the first and
  // last ten and a spread between; the last ten hold the tables' renames
  // and the directory's): either the target is no coverage and every table
  // of its name that opens is whole, or it is a coverage with everything
  // the completed copy has.
  void sweep_copy(const std::string &roads, const std::string &target) {
    const std::string name = upper(fs::path(target).filename().string());
    const Seen source = seen(roads, "ROADS");
    const std::string snap = tmp / "snap";
    qxtest::copy_tree_with_times(ws, snap);
    Seen done;
    int absent = 0, named = 0;
    qxtest::CrashSweep sweep;
    sweep.max_points = 60;
    sweep.prepare = [&] { qxtest::copy_tree_with_times(snap, ws); };
    sweep.write = [&] { return ccopy(roads, target) == 0; };
    sweep.check = [&](const qxtest::CrashRun &run) {
      SCOPED_TRACE("step " + std::to_string(run.k) + " of " + std::to_string(run.steps));
      const Seen src = seen(roads, "ROADS");
      EXPECT_EQ(src.tables, source.tables);
      EXPECT_EQ(src.arcs, source.arcs);
      const Seen now = seen(target, name);
      if (run.completed) {
        ASSERT_TRUE(now.exists);
        EXPECT_EQ(now.arcs, 3);
        for (const char *kind : {".PAT", ".AAT", ".TIC", ".CODE"})
          EXPECT_EQ(now.open_status.at(kind), 0) << kind;
        EXPECT_EQ(now.tables.at(".CODE"), source.tables.at(".CODE"));
        EXPECT_EQ(now.tables.at(".AAT").size(), 3u);
        EXPECT_EQ(now.tables.at(".PAT").size(), 2u);
        done = now;
        return;
      }
      if (now.exists) {
        EXPECT_EQ(now.arcs, done.arcs);
        EXPECT_EQ(now.tables, done.tables);
        return;
      }
      ++absent;
      if (!now.open_status.empty() && now.open_status.at(".CODE") == 0) ++named;
      EXPECT_FALSE(fs::exists(target));
      only_whole_tables(now, done);
    };
    qxtest::run_crash_sweep(sweep);
    EXPECT_GT(absent, 0);
    // Kills between the tables' renames and the directory's were met.
    EXPECT_GT(named, 0);
  }
};

TEST_F(CopyKillTest, AWholeDirectoryCopyKilledAtAnyStepLeavesNoCoverageOrAWholeOne) {
  const std::string roads = make_roads_with_arcs();
  sweep_copy(roads, ws + "/streets");
}

TEST_F(CopyKillTest, AClassByClassCopyKilledAtAnyStepLeavesNoCoverageOrAWholeOne) {
  const std::string roads = make_roads_with_arcs();
  c64bitC();
  sweep_copy(roads, ws + "/wide");
}

// The tables alone copied into a coverage that exists, killed before each
// step: every twin either does not open or is whole.
TEST_F(CopyKillTest, ATableSetCopyKilledAtAnyStepShowsNoTwinPartlyMade) {
  const std::string roads = make_roads_with_arcs();
  const std::string streets = ws + "/streets";
  ASSERT_EQ(ccreatC(streets.c_str()), 0);
  const auto code = records_of("ROADS.CODE");
  const std::string snap = tmp / "snap";
  qxtest::copy_tree_with_times(ws, snap);
  Seen done;
  int missing = 0;
  qxtest::CrashSweep sweep;
  sweep.prepare = [&] { qxtest::copy_tree_with_times(snap, ws); };
  sweep.write = [&] {
    int32_t st = 0;
    cpycov_(roads.data(), streets.data(), &st, roads.size(), streets.size());
    return st == 0;
  };
  sweep.check = [&](const qxtest::CrashRun &run) {
    SCOPED_TRACE("step " + std::to_string(run.k) + " of " + std::to_string(run.steps));
    const Seen now = seen(streets, "STREETS");
    if (run.completed) {
      EXPECT_EQ(now.tables.at(".CODE"), code);
      done = now;
      return;
    }
    if (now.tables.count(".CODE") == 0) ++missing;
    only_whole_tables(now, done);
  };
  qxtest::run_crash_sweep(sweep);
  EXPECT_GT(missing, 0);
}

}  // namespace
}  // namespace copy_test
