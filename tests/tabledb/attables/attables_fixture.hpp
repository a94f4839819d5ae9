// Fixture of the attribute-table and archive tests: the table fixture's
// workspace with coverages made of plain files (a TIC file of the
// precision's code is what makes a directory a coverage), and helpers that
// create, open and read back attribute tables.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "qxbase/names.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "tabledb/tables/tables_fixture.hpp"

namespace attables_test {

using namespace tables_test;

class AttablesTest : public TablesTest {
 protected:
  // The path of a coverage file by file code.
  static std::string file_of_cover(const std::string &cover, int32_t code,
                                   std::string_view sub = "") {
    Path p;
    Field<32> s(sub);
    fname_(cover.data(), s.data, p.data, &code, cover.size(), sub.empty() ? 0 : s.size(),
           p.size());
    return p.str();
  }

  // A coverage of the precision (1 single, 2 double): its directory and
  // its TIC file.
  std::string make_cover(std::string_view name, int32_t precision = 1) {
    const std::string cover = ws + "/" + std::string(name);
    fs::create_directories(cover);
    make_empty(file_of_cover(cover, precision == 2 ? 1003 : 3), 12);
    return cover;
  }

  struct Made {
    int32_t channel = 0;
    int32_t status = 0;
  };
  Made create(const std::string &cover, int32_t type, std::string_view sub = "",
              int32_t templ = 0) {
    Field<32> s(sub);
    Made m;
    tavcat_(&m.channel, cover.data(), &type, s.data, &templ, &m.status, cover.size(),
            sub.empty() ? 0 : s.size());
    return m;
  }

  int32_t open_at(const std::string &cover, int32_t type, int32_t mode = 2,
                  std::string_view sub = "") {
    Field<32> s(sub);
    int32_t ch = 0, st = 0;
    tavoat_(&ch, cover.data(), &type, s.data, &mode, &st, cover.size(),
            sub.empty() ? 0 : s.size());
    return st == 0 ? ch : st;
  }

  // Writes record n filled with one byte value and reads it back.
  int32_t put(int32_t ch, int32_t n, char fill) {
    std::vector<char> rec(static_cast<size_t>(info(ch, 2)), fill);
    int32_t st = 0;
    tavput_(&ch, &n, rec.data(), &st);
    return st;
  }
  // The first byte of record n, or 0 when it cannot be read.
  char first_byte(int32_t ch, int32_t n) {
    std::vector<char> rec(static_cast<size_t>(info(ch, 2)) + 1, 0);
    int32_t st = 0;
    tavget_(&ch, &n, rec.data(), &st);
    return st == 0 ? rec[0] : 0;
  }

  // The real data path of a table (tavloc_), "" when it cannot be found.
  std::string located(std::string_view name) {
    Name n(name);
    Path d(tavo), p;
    Owner o("vek");
    int32_t st = 0;
    tavloc_(n.data, d.data, o.data, p.data, &st, n.size(), d.size(), o.size(), p.size());
    return st == 0 ? p.str() : std::string();
  }

  // The number of records of a fixed-record file (-1 when it cannot be
  // opened); the base layer finds the file whatever the case of the path.
  static int32_t records_in(const std::string &path, int32_t len) {
    int32_t unit = 0, st = 0, access = 1, count = -1;
    iopen_(&unit, path.data(), &len, &access, &st, path.size());
    if (st != 0) return -1;
    irecs_(&unit, &len, &count);
    iclose_(&unit);
    return count;
  }

  static std::string upper(std::string s) {
    for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  static bool same_path(const std::string &a, const std::string &b) {
    return upper(a) == upper(b);
  }
};

}  // namespace attables_test
