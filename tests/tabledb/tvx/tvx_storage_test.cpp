// The second access path's opens of external tables and the failures of
// the later open steps (items file, scratch, a full channel table), its
// existence test of external tables, and its storage routines.
#include <functional>

#include "tvx_fixture.hpp"

namespace {

using namespace tvx_test;

// Exercises the storage side of opening a table by rearranging its files and directory records and
// then opening it through tvx_open. The helpers build on one another: edit patches a record in the
// directory under tavo, table_file uses edit to fetch an internal name and turns it into a path,
// and make_external uses both. Where an open fails, the tests also look at the count of open files
// or at the channel's info, because a refused open has to give back what it had taken. The last
// test needs no table and calls the path routines on literal names.
class TvxStorageTest : public TvxTest {
 protected:
  // Edits the table's directory record in place.
  void edit(std::string_view name, const std::function<void(qxf::tav::DirRec &)> &change) {
    const std::string dir = tavo + "/vekdr9";
    int32_t unit = 0, st = 0, len = qxf::tav::kDirRecLen, access = 2;
    iopen_(&unit, dir.data(), &len, &access, &st, dir.size());
    ASSERT_EQ(st, 0);
    qxf::tav::DirRec rec;
    // Records are numbered from 1. The loop has no end test of its own: for an absent name it goes
    // on until irddir_ gives a nonzero status, and the ASSERT then returns from this helper only,
    // not from the test.
    for (int32_t n = 1;; ++n) {
      irddir_(&unit, &rec, &len, &n, &st);
      ASSERT_EQ(st, 0);
      if (qxb::trim_field(rec.name, sizeof rec.name) != name) continue;
      change(rec);
      // Written back under the same number, so the record keeps its place in the directory.
      iwtdir_(&unit, &rec, &len, &n, &st);
      break;
    }
    iclose_(&unit);
  }
  // The path of a file of the table (kind 1 data, 2 items).
  std::string table_file(std::string_view name, int32_t kind) {
    std::string internal;
    // Used as a read: the lambda only copies the name out, and the record goes back unchanged.
    edit(name, [&](qxf::tav::DirRec &r) { internal = std::string(r.internal()); });
    Field<255> path;
    tvxbf0_(internal.data(), tavo.data(), &kind, path.data, internal.size(), tavo.size(),
            path.size());
    return path.str();
  }
  // Makes KEYS an external table whose records lie in ws/cov/keys.dat,
  // stored as "../cov/keys.dat".
  void make_external() {
    make_table(rows({1, 2, 3}));
    const std::string own = table_file("KEYS", 1);
    fs::create_directories(tmp / "ws/cov");
    int32_t st = 0;
    const std::string real = tmp / "ws/cov/keys.dat";
    // The records move away first, which frees the table's own file name for the one-record file
    // that holds the path.
    irenam_(own.data(), real.data(), &st, own.size(), real.size());
    ASSERT_EQ(st, 0);
    int32_t unit = 0;
    const int32_t len = 80, one = 1;
    icreat_(&unit, own.data(), &len, &st, own.size());
    Field<80> stored("../cov/keys.dat");
    iwrite_(&unit, stored.data, &len, &one, &st);
    iclose_(&unit);
    edit("KEYS", [](qxf::tav::DirRec &r) { std::memcpy(r.external_mark, "XX", 2); });
  }
  int32_t exists(std::string_view name) {
    Field<32> n(name);
    Field<255> d(tavo);
    Field<8> o("vek");
    // 9 is no expected answer, so a call that leaves the flag unset shows.
    int32_t flag = 9;
    tvxexf_(n.data, d.data, o.data, &flag, n.size(), d.size(), o.size());
    return flag;
  }
};

TEST_F(TvxStorageTest, AnExternalTableOpensThroughItsStoredPath) {
  make_external();
  EXPECT_EQ(exists("KEYS"), 2);
  Opened r = tvx_open(12);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.count, 3);
  ASSERT_EQ(tvx_put(r.channel, 4, rows({4})[0]), 0);
  tvxcls_(&r.channel);
  EXPECT_EQ(table_rows(), rows({1, 2, 3, 4}));
  EXPECT_TRUE(fs::exists(tmp / "ws/cov/keys.dat"));

  // The marker is blanked again below, so that the later failures come from the files and not from
  // it.
  edit("KEYS", [](qxf::tav::DirRec &r) { std::memcpy(r.marker, "VARDOMEX", 8); });
  qxb::testing::clear_messages();
  EXPECT_EQ(tvx_open(2).status, -3) << "a storage-manager external table for writing";
  EXPECT_EQ(qxb::testing::messages().size(), 1u);
  edit("KEYS", [](qxf::tav::DirRec &r) { std::memcpy(r.marker, "        ", 8); });

  // The order matters: the own file must still be readable for the open to get as far as the
  // missing real file (-4). Deleting the own file first would give -3 in both steps.
  fs::remove(tmp / "ws/cov/keys.dat");
  EXPECT_EQ(exists("KEYS"), -1);
  EXPECT_EQ(tvx_open(1).status, -4) << "the real data file is missing";
  const std::string own = table_file("KEYS", 1);
  int32_t st = 0;
  idelet_(own.data(), &st, own.size());
  EXPECT_EQ(tvx_open(1).status, -3) << "the stored path cannot be read";
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(TvxStorageTest, LaterOpenFailuresLeaveNoChannelTaken) {
  make_table(rows({1, 2}));
  // The injected status is -3 but the open must report -5: the caller learns which step failed,
  // not the code of the call inside it.
  qxb::testing::fail_call("vcreat_", 1, -3);
  Opened r = tvx_open(12);
  qxb::testing::clear_faults();
  EXPECT_EQ(r.status, -5) << "no scratch";
  EXPECT_EQ(info(1, 7), 0);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);

  const std::string items = table_file("KEYS", 2);
  int32_t st = 0;
  idelet_(items.data(), &st, items.size());
  r = tvx_open(1);
  EXPECT_EQ(r.status, -3) << "no items file";
  EXPECT_EQ(info(1, 7), 0);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(TvxStorageTest, AFullChannelTableIsFatal) {
  make_table(rows({1}));
  std::vector<int32_t> channels;
  for (int i = 0; i < 30; ++i) {
    const Opened r = tvx_open(1);
    ASSERT_EQ(r.status, 0);
    channels.push_back(r.channel);
  }
  // Thirty channels are now held. Clearing here makes the last message belong to the refused
  // thirty-first open.
  qxb::testing::clear_messages();
  tvx_open(1);
  EXPECT_TRUE(fatal_logged("FILE TABLE FULL"));
  EXPECT_EQ(qxb::testing::messages().back().tag, "TVXOPN");
  for (int32_t ch : channels) tvxcls_(&ch);
  EXPECT_EQ(qxb::testing::open_file_count(), 0);
}

TEST_F(TvxStorageTest, StoredPathsResolveAndAreMadeAsThePathSays) {
  struct Resolve {
    const char *tavo, *stored, *expected;
  };
  // Each ".." takes one name off the directory: "/ws/tavo" with "../cov/pat.dat" gives
  // "/ws/cov/pat.dat". An absolute path ignores the directory.
  for (const Resolve &c : {Resolve{"/ws/tavo", "../cov/pat.dat", "/ws/cov/pat.dat"},
                           Resolve{"/ws/tavo", "x.dat", "/ws/tavo/x.dat"},
                           Resolve{"/ws/tavo", "/abs/x.dat", "/abs/x.dat"},
                           Resolve{"tavo", "../cov/pat.dat", "cov/pat.dat"},
                           Resolve{"TAVO", "x.dat", "x.dat"}}) {
    // The field is both input and output, so it must be refilled for each case.
    Field<255> p(c.stored);
    tvxnp0_(c.tavo, p.data, std::strlen(c.tavo), p.size());
    EXPECT_EQ(p.str(), c.expected) << c.tavo << " " << c.stored;
  }
  struct Relative {
    const char *from, *to, *expected;
  };
  // The reverse direction: "WS" and "ws" count as the same parent and the result is in lower case.
  // With a different parent the path stays absolute.
  for (const Relative &c :
       {Relative{"/WS/tavo", "/ws/COV/PAT.DAT", "../cov/pat.dat"},
        Relative{"/ws/tavo", "/other/cov/pat.dat", "/other/cov/pat.dat"}}) {
    Field<80> out;
    tvxxn0_(c.from, c.to, out.data, std::strlen(c.from), std::strlen(c.to), out.size());
    EXPECT_EQ(out.str(), c.expected) << c.to;
  }
  struct Internal {
    int32_t number;
    const char *expected;
  };
  // The number takes exactly three digits, so 1000 turns into stars and not into a longer name.
  for (const Internal &c : {Internal{0, "VEK000"}, Internal{42, "VEK042"},
                            Internal{999, "VEK999"}, Internal{1000, "VEK***"}}) {
    Field<8> out;
    tvxbp0_("vek", &c.number, out.data, 3, out.size());
    EXPECT_EQ(out.str(), c.expected) << c.number;
  }
  Field<255> a, b;
  const std::string dir = "/ws/tavo";
  // Both access paths must build the same directory file name, or they would not see the same
  // tables.
  tvxbd0_(dir.data(), "vek", a.data, dir.size(), 3, a.size());
  tavbd0_(dir.data(), "vek", b.data, dir.size(), 3, b.size());
  EXPECT_EQ(a.str(), b.str());
  const int32_t data = 1, other = 7;
  tvxbf0_("VEK001", dir.data(), &data, a.data, 6, dir.size(), a.size());
  tvxbf0_("VEK001", dir.data(), &other, b.data, 6, dir.size(), b.size());
  EXPECT_NE(a.str(), b.str()) << "data and items files";
  EXPECT_FALSE(b.str().empty()) << "any kind but 1 is the items file";
  tvxbf0_("../x01", dir.data(), &data, a.data, 6, dir.size(), a.size());
  EXPECT_EQ(a.str(), "") << "an internal name that could leave the directory";
}

}  // namespace
