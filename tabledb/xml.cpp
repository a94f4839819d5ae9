// XML companions of TAVO tables: a file beside the table's files named from
// the owner field of the directory file and the table's directory record
// number - 1 in four digits ("vek0005.xml"), which the item commands keep
// across a rewrite of the table (save, restore) and a copy carries along.
//
// State: none.  The companion's content is never read.
#include <array>
#include <cstdio>
#include <string>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/scratch.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"
#include "tabledb/channels_storage.hpp"

using namespace qxf::tav;

namespace {

// The companion path of an open channel, "" for a channel outside 1..30 or
// free.
std::string companion(std::int32_t ch) {
  const Channel *c = open_channel(ch);
  // Callers take the empty string to mean "no companion"; the path is only put together here,
  // without asking whether the file is on disk.
  if (c == nullptr) return {};
  const std::string dirfile(c->directory_file());
  const std::string file = file_part(dirfile);
  char number[16];
  std::snprintf(number, sizeof number, "%04d", static_cast<int>(c->dir_record - 1));
  // With directory file "vek.dir" style names the first three characters are kept: owner part
  // "vek" and directory record 6 give "vek" + "0005" + ".xml", beside the directory file.
  return join(dir_part(dirfile),
              file.substr(0, std::min<std::size_t>(file.size(), 3)) + number + ".xml");
}

// aexist_ answers 0 for a file that is there; the test for an empty path comes first so that a
// free channel never reaches it.
bool exists(const std::string &path) {
  return !path.empty() && aexist_(path.data(), path.size()) == 0;
}

std::int32_t copy(const std::string &from, const std::string &to) {
  std::int32_t st = 0;
  acopy_(from.data(), to.data(), &st, from.size(), to.size());
  return st;
}

}  // namespace

void tavxml_nam_(const int32_t *channel, char *path, size_t path_len) {
  qxf::entry([&] { qxb::put_field(path, path_len, companion(*channel)); });
}

// Having nothing to carry along counts as success: status stays 0 when the source has no companion
// or the target channel is not open.
void tavxml_cpy_(const int32_t *from, const int32_t *to, int32_t *status) {
  qxf::entry([&] {
    *status = 0;
    const std::string source = companion(*from);
    const std::string target = companion(*to);
    if (!exists(source) || target.empty()) return;
    *status = copy(source, target);
  });
}

void tavxml_del_(const char *internal, const char *dir, size_t internal_len, size_t dir_len) {
  qxf::entry([&] {
    const std::string in(qxb::trim_field(internal, internal_len));
    // The file names below are built from this text, so a malformed internal name deletes nothing.
    if (!well_formed_internal(in)) return;
    const std::string tavo(qxb::trim_field(dir, dir_len));
    std::array<std::string, 2> names = {in + ".xml", std::string()};
    // companion() writes four digits, while a six-character internal name holds three: "vek005"
    // therefore also tries "vek0005.xml".
    if (in.size() == 6) names[1] = in.substr(0, 3) + "0" + in.substr(3) + ".xml";
    for (const std::string &n : names) {
      if (n.empty()) continue;
      const std::string path = join(tavo, n);
      std::int32_t st = 0;
      adelet_(path.data(), &st, path.size());
      // The lower-case spelling is tried as a second name, unless it is the same path. The delete
      // statuses are dropped, so an absent file is no error.
      const std::string lower = join(tavo, qxb::lower_copy(n));
      if (lower != path) adelet_(lower.data(), &st, lower.size());
    }
  });
}

void tavxml_sav_(const int32_t *channel, const char *dir, char *saved, int32_t *status,
                 size_t dir_len, size_t saved_len) {
  qxf::entry([&] {
    // Blanked before anything can fail: a blank name tells tavxml_rst_ that there is nothing to
    // put back.
    qxb::blank_field(saved, saved_len);
    const std::string source = companion(*channel);
    *status = source.empty() ? 1 : aexist_(source.data(), source.size());
    if (*status != 0) return;
    std::array<char, kPathLen> name;
    const char prefix = ' ';
    gennam2_(dir, &prefix, name.data(), status, dir_len, 1, name.size());
    if (*status != 0) return;
    const std::string target(qxb::trim_field(name.data(), name.size()));
    *status = copy(source, target);
    // The name is handed out only once the copy is complete.
    if (*status == 0) qxb::put_field(saved, saved_len, target);
  });
}

// Opens the table by name just to learn its present companion path, which depends on the directory
// record.
void tavxml_rst_(const char *name, const char *dir, const char *owner, const char *saved,
                 size_t name_len, size_t dir_len, size_t owner_len, size_t saved_len) {
  qxf::entry([&] {
    const std::int32_t mode = 1;
    std::int32_t ch = 0;
    std::int32_t count = 0;
    std::int32_t reclen = 0;
    std::int32_t st = 0;
    tavopn_(name, dir, owner, &mode, &ch, &count, &reclen, &st, name_len, dir_len, owner_len);
    if (st != 0) return;
    // Taken before the close, since companion() answers only for an open channel.
    const std::string target = companion(ch);
    tavcls_(&ch);
    const std::string source(qxb::trim_field(saved, saved_len));
    if (source.empty() || target.empty()) return;
    copy(source, target);
    std::int32_t dst = 0;
    adelet_(source.data(), &dst, source.size());
  });
}
