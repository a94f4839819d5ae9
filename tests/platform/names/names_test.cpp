// Names and paths: coverage file names of every file code in both styles
// (read back by the class derivation of the coverage routines), the style
// of a workspace, path parts, joins and extensions, fields too short for a
// result, names that may not become paths, the history qualifier.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "qxbase/field.hpp"
#include "qxbase/names.h"
#include "qxbase/testing.hpp"
#include "support/fields.hpp"
#include "support/qxtest.hpp"

namespace {

namespace qt = qxb::testing;

using qxtest::pad;
using qxtest::trim;

// Calls aname_ with a blank-padded name and returns the trimmed result. The output starts full of
// '#', so any position the call fails to blank stays visible in the comparison. A blank field, the
// sign of a refused name, comes back as an empty string.
std::string aname(std::string_view name, int32_t code, std::size_t field = 255) {
  std::string in = pad(name), out(field, '#');
  aname_(in.data(), out.data(), &code, in.size(), out.size());
  return trim(out);
}

// As aname, with a subclass in a field of 32 characters; the three lengths follow the arguments in
// the order of their fields.
std::string fname(std::string_view cover, std::string_view sub, int32_t code) {
  std::string c = pad(cover), s = pad(sub, 32), out(255, '#');
  fname_(c.data(), s.data(), out.data(), &code, c.size(), s.size(), out.size());
  return trim(out);
}

// Creates the file if needed but not its directory; with the directory missing, nothing is made
// and no error is raised.
void touch(const std::string &path) { std::ofstream(path).put('x'); }

// The class and subclass that the coverage routines derive from a file
// name as a directory listing delivers it (upper case).
struct Derived {
  std::string cls, sub;
};
// In the 8.3 style "roads.pat" gives class PAT and subclass ROADS, while "dbltic.vkx" gives class
// DBLTIC and none. In the long style the last three letters are the class, so "dbltic" gives TIC
// and DBL.
Derived derive(std::string name, bool style83) {
  name = qxb::upper_copy(name);
  const auto dot = name.find('.');
  if (style83) {
    const std::string stem = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    // The extension is the class unless it is .VKX or the stem is one of two fixed names. The
    // leading dot is dropped, and the test for an empty extension matters because substr(1) on an
    // empty string throws.
    if (ext != ".VKX" && stem != "LOG" && stem != "METADATA") return {ext.substr(ext.empty() ? 0 : 1), stem};
    return {stem, ""};
  }
  // Everything from the first dot on is ignored here too, so "metadata.xml" becomes METADATA and
  // splits into class ATA and subclass METAD.
  const std::string stem = name.substr(0, dot);
  if (stem.size() > 3) return {stem.substr(stem.size() - 3), stem.substr(0, stem.size() - 3)};
  // Three letters or fewer are the class alone.
  return {stem, ""};
}

class NamesTest : public qxtest::Test {
 protected:
  // A workspace with one coverage marked in the given style.
  std::string coverage(bool style83) {
    // Each style gets its own workspace, because the files of one coverage can decide the style of
    // another beside it.
    const std::string ws = tmp / (style83 ? "ws83" : "wslong");
    ::mkdir(ws.c_str(), 0755);
    const std::string cov = ws + "/roads";
    ::mkdir(cov.c_str(), 0755);
    // This marker file is what tells the style: tic.vkx for 8.3, tic without extension for long.
    touch(cov + (style83 ? "/tic.vkx" : "/tic"));
    return cov;
  }
};

// One file code with its expected name and the class and subclass read back, in both styles. The
// same code can give two names: 16 gives "txt.vkx" with a blank subclass and "roads.txt" with
// ROADS. Names are expected in lower case and classes in upper case.
struct CodeCase {
  int32_t code;
  const char *sub;
  const char *name83, *name_long;  // expected file names
  const char *cls83, *sub83;       // read back in the 8.3 style
  const char *cls_long, *sub_long;  // read back in the long style
};

// The file codes with the names and classes the coverage routines expect.
const CodeCase kCodes[] = {
    {1, "", "arc.vkx", "arc", "ARC", "", "ARC", ""},
    {10001, "", "arx.vkx", "arx", "ARX", "", "ARX", ""},
    {2, "", "lab.vkx", "lab", "LAB", "", "LAB", ""},
    {3, "", "tic.vkx", "tic", "TIC", "", "TIC", ""},
    {1003, "", "dbltic.vkx", "dbltic", "DBLTIC", "", "TIC", "DBL"},
    {7, "", "bnd.vkx", "bnd", "BND", "", "BND", ""},
    {1007, "", "dblbnd.vkx", "dblbnd", "DBLBND", "", "BND", "DBL"},
    {11, "", "pal.vkx", "pal", "PAL", "", "PAL", ""},
    {29, "", "pff.vkx", "pff", "PFF", "", "PFF", ""},
    {14, "", "cnt.vkx", "cnt", "CNT", "", "CNT", ""},
    {10014, "", "cnx.vkx", "cnx", "CNX", "", "CNX", ""},
    {18, "", "pat.vkx", "pat", "PAT", "", "PAT", ""},
    {19, "", "aat.vkx", "aat", "AAT", "", "AAT", ""},
    {20, "", "nat.vkx", "nat", "NAT", "", "NAT", ""},
    {21, "", "msk.vkx", "msk", "MSK", "", "MSK", ""},
    {22, "", "par.vkx", "par", "PAR", "", "PAR", ""},
    {40, "", "tol.vkx", "tol", "TOL", "", "TOL", ""},
    {28, "", "prj.vkx", "prj", "PRJ", "", "PRJ", ""},
    {31, "", "log", "log", "LOG", "", "LOG", ""},
    {36, "", "lnk.vkx", "lnk", "LNK", "", "LNK", ""},
    {42, "", "adp.vkx", "adp", "ADP", "", "ADP", ""},
    {43, "", "add.vkx", "add", "ADD", "", "ADD", ""},
    {44, "", "adi.vkx", "adi", "ADI", "", "ADI", ""},
    {45, "", "rej.vkx", "rej", "REJ", "", "REJ", ""},
    {46, "", "xbn.vkx", "xbn", "XBN", "", "XBN", ""},
    {47, "", "abn.vkx", "abn", "ABN", "", "ABN", ""},
    {48, "", "pbn.vkx", "pbn", "PBN", "", "PBN", ""},
    {79, "", "nal.vkx", "nal", "NAL", "", "NAL", ""},
    {104, "", "metadata.xml", "metadata.xml", "METADATA", "", "ATA", "METAD"},
    {16, "", "txt.vkx", "txt", "TXT", "", "TXT", ""},
    {16, "ROADS", "roads.txt", "roadstxt", "TXT", "ROADS", "TXT", "ROADS"},
    {72, "ROUTE1", "route1.sec", "route1sec", "SEC", "ROUTE1", "SEC", "ROUTE1"},
    {73, "route1", "route1.rat", "route1rat", "RAT", "ROUTE1", "RAT", "ROUTE1"},
    {76, "ROADS", "roads.tat", "roadstat", "TAT", "ROADS", "TAT", "ROADS"},
    {89, "LAKES", "lakes.rxp", "lakesrxp", "RXP", "LAKES", "RXP", "LAKES"},
    {90, "LAKES", "lakes.pal", "lakespal", "PAL", "LAKES", "PAL", "LAKES"},
    {91, "LAKES", "lakes.pat", "lakespat", "PAT", "LAKES", "PAT", "LAKES"},
    {94, "GROUPS", "groups.grp", "groupsgrp", "GRP", "GROUPS", "GRP", "GROUPS"},
    {96, "LAKES", "lakes.rxl", "lakesrxl", "RXL", "LAKES", "RXL", "LAKES"},
    {97, "LAKES", "lakes.lxp", "lakeslxp", "LXP", "LAKES", "LXP", "LAKES"},
    {49, "ROADS", "roads.tbn", "roadstbn", "TBN", "ROADS", "TBN", "ROADS"},
    {93, "ROUTE1", "route1.rbn", "route1rbn", "RBN", "ROUTE1", "RBN", "ROUTE1"},
    // A long subclass is never shortened to eight plus three characters.
    {73, "ROADSLINES01", "roadslines01.rat", "roadslines01rat", "RAT", "ROADSLINES01", "RAT",
     "ROADSLINES01"},
};

TEST_F(NamesTest, FileCodesNameTheFilesTheClassDerivationReadsBack) {
  for (bool style83 : {true, false}) {
    const std::string cov = coverage(style83);
    for (const auto &c : kCodes) {
      SCOPED_TRACE(testing::Message() << "code " << c.code << " sub '" << c.sub << "' 8.3 " << style83);
      const std::string expected = style83 ? c.name83 : c.name_long;
      EXPECT_EQ(fname(cov, c.sub, c.code), cov + "/" + expected);
      // aname_ takes no subclass, so it is compared with fname_ just for the codes tested with a
      // blank one.
      if (*c.sub == '\0') {
        EXPECT_EQ(aname(cov, c.code), cov + "/" + expected);
      }
      // Works from the expected name; the path check above ties that name to what the functions
      // return.
      const Derived d = derive(expected, style83);
      EXPECT_EQ(d.cls, style83 ? c.cls83 : c.cls_long);
      EXPECT_EQ(d.sub, style83 ? c.sub83 : c.sub_long);
    }
  }
}

TEST_F(NamesTest, NamesOfCodesNoCallerTiesToAClassDoNotCollideWithKnownClasses) {
  const std::string cov = coverage(false);
  const std::pair<int32_t, const char *> cases[] = {
      {10002, "lax"}, {10036, "lnx"}, {10003, "tix"}, {11003, "dbltix"}, {12, "prf"}, {15, "arf"},
      {65, "az"},     {10065, "azx"}, {66, "lz"},     {10066, "lzx"},    {71, "vat"}, {100001, "arc5"},
      {110011, "pal6"},
  };
  // The variants follow a pattern: adding 10000 turns the last letter into x, as in 10003 "tix",
  // or appends it to a two-letter name, as in 10065 "azx". Adding 100000 appends 5 (100001 is
  // "arc5") and adding 110000 appends 6.
  for (const auto &[code, name] : cases) EXPECT_EQ(aname(cov, code), cov + "/" + name) << code;
  // The same endings apply after a subclass: code 16 gives "roadstxt", 10016 "roadstxx" and 100016
  // "roadstxt5".
  EXPECT_EQ(fname(cov, "ROADS", 10016), cov + "/roadstxx");
  EXPECT_EQ(fname(cov, "ROADS", 100016), cov + "/roadstxt5");
  EXPECT_EQ(aname(cov, 9999), "");  // unknown code: blank, never a guess
  EXPECT_EQ(aname(cov, -99), "");
}

TEST_F(NamesTest, WorkspaceStyleComesFromItsCoveragesThenTheDefault) {
  const std::string ws = tmp / "ws";
  ::mkdir(ws.c_str(), 0755);
  const std::string fresh = ws + "/fresh";
  ::mkdir(fresh.c_str(), 0755);
  std::string f = pad(fresh);
  // Nothing tells: the system default, long unless set.
  EXPECT_EQ(is83workspace_(f.data(), f.size()), 0);
  EXPECT_EQ(yes83ison_(), 0);
  qt::set_default_83(true);
  // This call answers 1 for yes, while is83workspace_ answers -1, so the two results can't be
  // compared with each other.
  EXPECT_EQ(yes83ison_(), 1);
  EXPECT_EQ(is83workspace_(f.data(), f.size()), -1);
  // Another coverage of the workspace in the long style decides.
  ::mkdir((ws + "/older").c_str(), 0755);
  // The marker is found in upper case too. It outweighs the 8.3 default set above, so names in the
  // still empty coverage turn long.
  touch(ws + "/older/TIC");
  EXPECT_EQ(is83workspace_(f.data(), f.size()), 0);
  EXPECT_EQ(aname(fresh, 1), fresh + "/arc");
  // The coverage's own files come first.
  touch(fresh + "/TIC.VKX");
  // The neighbour is still long, yet the coverage's own TIC.VKX wins. The order is own files, then
  // other coverages, then the default.
  EXPECT_EQ(is83workspace_(f.data(), f.size()), -1);
  EXPECT_EQ(aname(fresh, 1), fresh + "/arc.vkx");
}

TEST_F(NamesTest, DirectoryAndNameCodesNormaliseToAbsolutePaths) {
  // Relative names are completed with the current directory, so it is read at run time and not
  // written into the expectations.
  const std::string cwd = std::filesystem::current_path().string();
  // The ".." removes "b", the "." disappears, and doubled or trailing slashes are dropped.
  EXPECT_EQ(aname("/a/b/../c/./d//", 0), "/a/c/d");
  EXPECT_EQ(aname("\\a\\B\\c", -17), "/a/B/c");
  EXPECT_EQ(aname("rel/x", -17), cwd + "/rel/x");
  // A blank name means something different for each code: 0 gives "tavo" in the current directory,
  // -38 and -8 give the directory itself, and -17 stays blank.
  EXPECT_EQ(aname("", 0), cwd + "/tavo");
  EXPECT_EQ(aname("tavo", 0), cwd + "/tavo");
  EXPECT_EQ(aname("", -38), cwd);
  EXPECT_EQ(aname("", -8), cwd);
  EXPECT_EQ(aname("*", -8), cwd);
  EXPECT_EQ(aname("", -17), "");
  // The history qualifier passes through path handling unchanged.
  EXPECT_EQ(aname("/ws/roads{H}", -38), "/ws/roads{H}");
  // Code -35 normalises separators only and keeps a leading "../".
  EXPECT_EQ(aname("..\\cov\\\\roads.dat", -35), "../cov/roads.dat");
}

TEST_F(NamesTest, DefinitionFilesComeFromTheSettingAndRefuseSeparators) {
  qt::set_definition_directory(tmp.path());
  // Code -21 puts the name into the definition directory and adds ".DBS", keeping the case. A bare
  // "*" is accepted, so a pattern for a listing can be built the same way.
  EXPECT_EQ(aname("ORADB", -21), tmp / "ORADB.DBS");
  EXPECT_EQ(aname("*", -21), tmp / "*.DBS");
  EXPECT_EQ(aname("../etc/passwd", -21), "");
  EXPECT_EQ(aname("a/b", -21), "");
  EXPECT_EQ(aname("a\\b", -21), "");
  qt::set_definition_directory("");
  ::setenv("VEKDBSDIR", "/defs", 1);
  // The directory now comes from the environment. A failed EXPECT doesn't leave the test, so the
  // variable is still removed afterwards and can't reach later tests in the same process.
  EXPECT_EQ(aname("X", -21), "/defs/X.DBS");
  ::unsetenv("VEKDBSDIR");
}

TEST_F(NamesTest, DbaseChannelPathsAreOnePathForEverySpelling) {
  touch(tmp / "Roads.dbf");
  // The file on disk settles the spelling, so both variants give "Roads.dbf". A name that matches
  // no entry, such as "new.dbf", keeps the case it was given.
  EXPECT_EQ(aname(tmp / "ROADS.DBF", -5), tmp / "Roads.dbf");
  EXPECT_EQ(aname(tmp / "roads.dbf", -5), tmp / "Roads.dbf");
  EXPECT_EQ(aname(tmp / "new.dbf", -5), tmp / "new.dbf");
}

TEST_F(NamesTest, UnsafeSubclassNamesGiveNoPath) {
  const std::string cov = coverage(true);
  // Code 73 builds its file name from the subclass. A parent reference, either separator or a
  // control character in it makes the whole result blank, not a cleaned-up name.
  for (const char *bad : {"../x", "..", "a/b", "a\\b", "x\x01y"}) EXPECT_EQ(fname(cov, bad, 73), "") << bad;
}

TEST_F(NamesTest, ResultsThatDoNotFitTheFieldAreBlankNotCut) {
  // The path has 26 characters and the field 10. A cut path could name some other file, which a
  // blank one can't.
  EXPECT_EQ(aname("/a/very/long/coverage/path", 0, 10), "");
  // "/dir/name" has nine characters: a field of 8 is too short by one, and the field of 9 used
  // next is filled to the last position.
  std::string d = pad("/dir"), n = pad("name"), out(8, '#');
  ejoin_(d.data(), n.data(), out.data(), d.size(), n.size(), out.size());
  EXPECT_EQ(trim(out), "");
  out.assign(9, '#');
  ejoin_(d.data(), n.data(), out.data(), d.size(), n.size(), out.size());
  EXPECT_EQ(trim(out), "/dir/name");
  char big[QXB_PATH_BUFFER];
  // The C form returns 0 on success and ends its result with a zero byte, so it needs no length
  // arguments but a buffer of QXB_PATH_BUFFER characters.
  EXPECT_EQ(ejoinC("/dir", "name", big), 0);
  EXPECT_STREQ(big, "/dir/name");
  std::string p = pad("/a/b/roads.pat"), e(3, '#');
  eextsn_(p.data(), e.data(), p.size(), e.size());
  EXPECT_EQ(trim(e), "");  // ".PAT" needs four characters
}

// Expected parts of a path. The extension includes its dot, so "DENV." has the name "DENV" and the
// extension ".".
struct PartCase {
  const char *path, *dir, *file, *name, *ext;
};

TEST_F(NamesTest, PartsOfAPathAcceptBothSeparatorsAndWriteSlashes) {
  const PartCase cases[] = {
      {"/ws/roads/roads.pat", "/ws/roads", "roads.pat", "roads", ".pat"},
      {"C:\\ws\\ROADS.DBF", "C:/ws", "ROADS.DBF", "ROADS", ".DBF"},
      {"roads", "", "roads", "roads", ""},
      {"/ws/roads/", "/ws", "roads", "roads", ""},
      {"/roads", "/", "roads", "roads", ""},
      {"a/b.c/d", "a/b.c", "d", "d", ""},
      {"DENV.", "", "DENV.", "DENV", "."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    std::string p = pad(c.path), out(64, '#');
    // The directory loses its trailing slash except at the root, where "/roads" gives "/". A
    // trailing slash on the input is ignored, so "/ws/roads/" still has "roads" as its file.
    edir_(p.data(), out.data(), p.size(), out.size());
    EXPECT_EQ(trim(out), c.dir);
    efile_(p.data(), out.data(), p.size(), out.size());
    EXPECT_EQ(trim(out), c.file);
    // The output field is reused without a refill, so each call must blank the rest of it: after
    // "roads.pat" the shorter "roads" may leave no ".pat" behind.
    ename_(p.data(), out.data(), p.size(), out.size());
    EXPECT_EQ(trim(out), c.name);
    // A dot counts in the last part alone: "a/b.c/d" has no extension.
    eextsn_(p.data(), out.data(), p.size(), out.size());
    EXPECT_EQ(trim(out), c.ext);
    char buf[QXB_PATH_BUFFER];
    // An empty part is still a success, so the C forms return 0 for "roads" although it has no
    // directory.
    EXPECT_EQ(edirC(c.path, buf), 0);
    EXPECT_STREQ(buf, c.dir);
    EXPECT_EQ(efileC(c.path, buf), 0);
    EXPECT_STREQ(buf, c.file);
    EXPECT_EQ(enameC(c.path, buf), 0);
    EXPECT_STREQ(buf, c.name);
    EXPECT_EQ(eextsnC(c.path, buf), 0);
    EXPECT_STREQ(buf, c.ext);
  }
}

TEST_F(NamesTest, ExtensionsAreReplacedOrAddedWithOneDot) {
  const std::tuple<const char *, const char *, const char *> cases[] = {
      {"/ws/roads", "SHP", "/ws/roads.SHP"},     {"/ws/roads.shp", ".dbf", "/ws/roads.dbf"},
      {"roads.dbf", "cpg", "roads.cpg"},         {"a.b/roads", ".cpg", "a.b/roads.cpg"},
      {"\\ws\\roads.x", "DBF", "/ws/roads.DBF"}, {"/ws/roads.shp", "", "/ws/roads"},
  };
  for (const auto &[path, ext, want] : cases) {
    std::string p = pad(path), e = pad(ext, 8), out(64, '#');
    // The new extension may come with or without its dot and keeps its case. A dot in a directory
    // is left alone, so "a.b/roads" becomes "a.b/roads.cpg", and an empty extension removes the
    // old one.
    eextnd_(p.data(), e.data(), out.data(), p.size(), e.size(), out.size());
    EXPECT_EQ(trim(out), want) << path << " + " << ext;
    char buf[QXB_PATH_BUFFER];
    EXPECT_EQ(eextndC(path, ext, buf), 0);
    EXPECT_STREQ(buf, want);
  }
}

TEST_F(NamesTest, JoiningWithAnAbsoluteNameGivesTheName) {
  const std::tuple<const char *, const char *, const char *> cases[] = {
      {"/ws", "tavo", "/ws/tavo"}, {"/ws/", "tavo", "/ws/tavo"}, {"\\ws", "a\\b", "/ws/a/b"},
      {"/ws", "/abs/x", "/abs/x"}, {"", "x", "x"},               {"/", "x", "/x"},
  };
  for (const auto &[dir, name, want] : cases) {
    std::string d = pad(dir), n = pad(name), out(64, '#');
    // One slash joins the parts whether or not the directory ends in one. An empty directory adds
    // none, so "x" stays relative, while "/" with "x" gives "/x".
    ejoin_(d.data(), n.data(), out.data(), d.size(), n.size(), out.size());
    EXPECT_EQ(trim(out), want);
    esub_(d.data(), n.data(), out.data(), d.size(), n.size(), out.size());
    EXPECT_EQ(trim(out), want);
  }
  std::string ws = pad("/ws"), out(64, '#');
  // For kind 1 the call gives the "tavo" entry of the workspace, the same path as the first join
  // above.
  const int32_t kind = 1;
  mlname_(ws.data(), &kind, out.data(), ws.size(), out.size());
  EXPECT_EQ(trim(out), "/ws/tavo");
}

TEST_F(NamesTest, OnlyPlainNamesPassTheNameGate) {
  // The kind changes the rules: a dot is refused for kind 1 but accepted for kind 3, which still
  // refuses "..". For kind 5 a name of 13 characters passes and one of 14 doesn't.
  const std::tuple<const char *, int32_t, bool> cases[] = {
      {"ROADS", 1, true},        {"roads_2-b", 1, true},     {"", 1, false},
      {"../x", 1, false},        {"a/b", 1, false},          {"a\\b", 1, false},
      {"a.b", 1, false},         {"a*", 1, false},           {"a b", 1, false},
      {"ROADS{H}", 1, false},    {"SUB13CHARSXYZ", 5, true}, {"SUB14CHARSXYZW", 5, false},
      {"x\x7f", 5, false},       {"ROADS.PAT", 3, true},     {"..", 3, false},
  };
  for (const auto &[name, kind, ok] : cases) {
    std::string n = pad(name, 32);
    // The answer is -1 for yes and 0 for no. The padding after the name doesn't count as part of
    // it, although a blank inside, as in "a b", is refused.
    EXPECT_EQ(qnamok_(n.data(), &kind, n.size()), ok ? -1 : 0) << name << " kind " << kind;
  }
}

TEST_F(NamesTest, HistoryQualifierIsStrippedAndPutBack) {
  // The field must have room for the qualifier: "ROADS.PAT" takes 9 of the 35 characters and "{H}"
  // adds 3.
  std::string n = pad("ROADS.PAT", 35);
  EXPECT_EQ(qhstnam_f_(n.data(), n.size()), 0);
  // The flag reads the other way round from what one may expect: 0 adds the qualifier and 1
  // removes it.
  const int32_t on = 0, off = 1;
  hstnam_f_(n.data(), &on, n.size());
  EXPECT_EQ(trim(n), "ROADS.PAT{H}");
  EXPECT_EQ(qhstnam_f_(n.data(), n.size()), -1);
  hstnam_f_(n.data(), &on, n.size());  // once only
  EXPECT_EQ(trim(n), "ROADS.PAT{H}");
  hstnam_f_(n.data(), &off, n.size());
  EXPECT_EQ(trim(n), "ROADS.PAT");
  // All 32 positions are taken, so the three characters of the qualifier have no room and the name
  // must not be overwritten.
  std::string full(32, 'X');
  hstnam_f_(full.data(), &on, full.size());  // does not fit: unchanged
  EXPECT_EQ(full, std::string(32, 'X'));
}

TEST_F(NamesTest, SeparatorsAndIdentifierItems) {
  std::string in = pad("a\\b/c", 16);
  unix2win_(in.data(), in.data(), in.size(), in.size());  // in place
  EXPECT_EQ(trim(in), "a/b/c");
  std::string c = pad("/"), s = pad("/", 1);
  // Both lengths are passed as 1, so one character is compared with one; -1 means they match and 0
  // that they don't.
  EXPECT_EQ(wchk_(c.data(), s.data(), 1, 1), -1);
  std::string x = pad("x", 1);
  EXPECT_EQ(wchk_(x.data(), s.data(), 1, 1), 0);
  std::string cov = pad("/ws/roads"), item(16, '#');
  // The item name is the last part of the coverage path in upper case, followed by "#" for code 1
  // or "-ID" for code 2. Another code, here 3, gives a blank item.
  for (auto [code, want] : {std::pair{1, "ROADS#"}, {2, "ROADS-ID"}, {3, ""}}) {
    const int32_t k = code;
    fatitm_(cov.data(), &k, item.data(), cov.size(), item.size());
    EXPECT_EQ(trim(item), want);
  }
  // The name has 17 characters, 20 with "-ID", and the item field holds 16, so the result is blank
  // and not a shortened name.
  std::string longcov = pad("/ws/averyverylongname");
  const int32_t k = 2;
  fatitm_(longcov.data(), &k, item.data(), longcov.size(), item.size());
  EXPECT_EQ(trim(item), "");
}

}  // namespace
