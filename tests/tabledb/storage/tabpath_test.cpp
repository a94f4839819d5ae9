// Table paths in every form, the storage-manager hook for "@" paths, the
// tavo directory of a coverage and table paths made from their parts.
#include <filesystem>

#include "qxbase/names.h"
#include "qxbase/startup.h"
#include "qxfeat/frame.h"
#include "storage_fixture.hpp"

namespace storage_test {
namespace {

struct Parts {
  std::string dir, owner, table;
  bool operator==(const Parts &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Parts &p) {
  return os << "[" << p.dir << "] [" << p.owner << "] [" << p.table << "]";
}

// Each out field starts as "junk", so one that the routine leaves unwritten shows up as a mismatch
// instead of passing as blank. The four lengths follow all the pointers, in the same order as the
// strings; the path goes in by pointer and length and needs no terminator.
Parts split(std::string_view path) {
  Path dir("junk");
  Owner owner("junk");
  Name table("junk");
  tavpth_(path.data(), dir.data, owner.data, table.data, path.size(), dir.size(), owner.size(),
          table.size());
  return {dir.str(), owner.str(), table.str()};
}

// The expected paths are built from the process's directory at run time, whose letters keep their
// case in the results.
std::string cwd() {
  return std::filesystem::current_path().string();
}

class TablePathTest : public StorageTest {
 protected:
  // The hook set by one test sits in the table behind FEAT_Call(), outside the fixture, so it is
  // cleared after each test; otherwise path_provider would still be asked in the tests that
  // follow.
  void TearDown() override {
    CALL_ClearAll(FEAT_Call());
    StorageTest::TearDown();
  }
};

TEST_F(TablePathTest, EveryFormOfATablePathGivesDirectoryOwnerAndTable) {
  struct Case {
    const char *path;
    Parts expected;
  };
  // Two separators split directory, owner and table; with one, the text before it is a workspace,
  // which gets "/tavo", and the owner is vek. Only the given text is upper-cased: "c:\ws!roads"
  // becomes "C:/WS" plus a lower-case "/tavo". An empty text before the separator stays an empty
  // directory, with nothing appended.
  const Case cases[] = {
      {"c:\\ws\\tavo!abc!roads", {"C:/WS/TAVO", "ABC", "ROADS"}},
      {"c:\\ws\\tavo:abc:roads", {"C:/WS/TAVO", "ABC", "ROADS"}},
      {"/data/ws/tavo!abc!roads.pat", {"/DATA/WS/TAVO", "ABC", "ROADS.PAT"}},
      {"/data/ws/tavo:abc:roads", {"/DATA/WS/TAVO", "ABC", "ROADS"}},
      {"c:\\ws!roads", {"C:/WS/tavo", "vek", "ROADS"}},
      {"/data/ws:roads.aat", {"/DATA/WS/tavo", "vek", "ROADS.AAT"}},
      {"!abc!roads", {"", "ABC", "ROADS"}},
      {"!roads", {"", "vek", "ROADS"}},
      {"/data/ws/roads.pat", {"/DATA/WS/tavo", "vek", "ROADS.PAT"}},
      {"/data/ws/../ws2/roads", {"/DATA/WS2/tavo", "vek", "ROADS"}},
      // "@" without a provider for slot 1 is parsed like any other text.
      {"db@srv!own!t", {"DB@SRV", "OWN", "T"}},
  };
  for (const Case &c : cases) EXPECT_EQ(split(c.path), c.expected) << c.path;
}

TEST_F(TablePathTest, APlainNameOrPathLiesInTheNormalisedTavoDirectory) {
  EXPECT_EQ(split("roads"), (Parts{cwd() + "/tavo", "vek", "ROADS"}));
  EXPECT_EQ(split("ws/roads.pat"), (Parts{cwd() + "/WS/tavo", "vek", "ROADS.PAT"}));
  // Without a separator, a drive path counts as relative because it does not begin with a slash,
  // so the current directory goes in front. The same drive with "!" in the cases above stays as it
  // is.
  EXPECT_EQ(split("c:\\ws\\roads"), (Parts{cwd() + "/C:/WS/tavo", "vek", "ROADS"}));
  EXPECT_EQ(split(""), (Parts{cwd() + "/tavo", "vek", ""}));
}

// The return value is 0 on both ways out, so only status tells the caller whether the out strings
// hold an answer.
int32_t path_provider(const char *path, char *dir, char *owner, char *table, char *, char *, char *,
                      int32_t *status, size_t path_len, size_t dir_len, size_t owner_len,
                      size_t table_len, size_t, size_t, size_t) {
  const std::string_view p = qxb::trim_field(path, path_len);
  if (p != "T@STORE") {
    *status = -1;
    return 0;
  }
  // The lower-case values come back from split unchanged, which shows that the hook's answer is
  // not upper-cased afterwards.
  qxb::put_field(dir, dir_len, "/sm/tavo");
  qxb::put_field(owner, owner_len, "smo");
  qxb::put_field(table, table_len, "MANAGED");
  *status = 0;
  return 0;
}

TEST_F(TablePathTest, AnAtPathGoesToTheStorageManagerHookFirst) {
  // The cast drops the signature, so the compiler cannot check path_provider's parameters against
  // the call made through the slot.
  ASSERT_EQ(
      CALL_SetCall(FEAT_Call(), QXF_SLOT_ZX_TAVPTH_F, reinterpret_cast<void *>(&path_provider)), 0);
  // The hook sees the upper-cased text; its answer with status 0 stands.
  EXPECT_EQ(split("t@store"), (Parts{"/sm/tavo", "smo", "MANAGED"}));
  // Another status: the text is parsed as usual.
  EXPECT_EQ(split("x@y!o!t"), (Parts{"X@Y", "O", "T"}));
  // No "@": the hook is not asked.
  EXPECT_EQ(split("/a!o!t"), (Parts{"/A", "O", "T"}));
}

TEST_F(TablePathTest, ACoveragesTablesLieInTheTavoDirectoryOfItsWorkspace) {
  Path dir("junk"), name("junk");
  Owner owner("junk");
  const std::string cover = "/data/ws/roads";
  // Unlike tavpth_, this routine keeps the case of the workspace and appends an upper-case
  // "/TAVO"; only the last part of the path, the table name, is upper-cased.
  tavarc_(cover.data(), dir.data, owner.data, name.data, cover.size(), dir.size(), owner.size(),
          name.size());
  EXPECT_EQ(dir.str(), "/data/ws/TAVO");
  EXPECT_EQ(owner.str(), "vek");
  EXPECT_EQ(name.str(), "ROADS");

  // The fields still hold the previous answer, so the empty name below must have been written by
  // this call. A blank coverage falls back to the lower-case "/tavo" of the current directory.
  tavarc_("  ", dir.data, owner.data, name.data, 2, dir.size(), owner.size(), name.size());
  EXPECT_EQ(dir.str(), cwd() + "/tavo");
  EXPECT_EQ(owner.str(), "vek");
  EXPECT_EQ(name.str(), "");

  const std::string rel = "ws/x/../roads";
  tavarc_(rel.data(), dir.data, owner.data, name.data, rel.size(), dir.size(), owner.size(),
          name.size());
  EXPECT_EQ(dir.str(), cwd() + "/ws/TAVO");
  EXPECT_EQ(name.str(), "ROADS");
}

TEST_F(TablePathTest, ATablePathIsMadeFromItsPartsAndSplitsBackIntoThem) {
  // Directory and table keep their case here; upper-casing happens only when split takes the path
  // apart again. An empty owner becomes vek, while an empty directory becomes the current one
  // without "/tavo". The last case needs 1 + 250 + 6 = 257 characters.
  auto full = [](std::string_view dir, std::string_view owner, std::string_view table) {
    Path out("junk");
    tavful_(dir.data(), owner.data(), table.data(), out.data, dir.size(), owner.size(),
            table.size(), out.size());
    return out.str();
  };
  EXPECT_EQ(full("/data/ws/tavo", "abc", "ROADS"), "/data/ws/tavo!abc!ROADS");
  EXPECT_EQ(full("/data/ws/x/../tavo", "", "ROADS"), "/data/ws/tavo!vek!ROADS");
  EXPECT_EQ(full("", "abc", "T"), cwd() + "!abc!T");
  EXPECT_EQ(split(full("/data/ws/tavo", "abc", "roads")), (Parts{"/DATA/WS/TAVO", "ABC", "ROADS"}));
  // A result that does not fit is left blank.
  EXPECT_EQ(full("/" + std::string(250, 'd'), "abc", "T"), "");
}

}  // namespace
}  // namespace storage_test
