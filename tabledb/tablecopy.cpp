// The table copy: one table whole under another table path (another name,
// tavo directory or owner): its items and directory record values (the
// definition from the source as template), its records, item index files,
// history archive and XML companion.
//
// The copy is built under a work name ("$$TEMP" and four digits, tavtmp_)
// in the target's tavo directory and owner, and takes the target's name
// only when it is whole: records, index files, archive and companion are
// all in place first, and the rename of its directory entry is the last
// write.  So a copy stopped at any moment (a failure, or a kill that runs
// no clean-up) leaves no table under the target's name, at most a work
// table that no caller names; every file of a table is named after its
// directory record, not its name, so the rename moves nothing else.
//
// The copy counts as whole only when every record arrived: a failed record
// copy, or a work table that after its close does not hold the source's
// record count, is erased again and reported as not created.  A failure of
// an index file, archive or companion copy keeps the copy (its indexes can
// be rebuilt).
//
// State: none.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxfeat/tabledb.h"
#include "tabledb/hooks.hpp"
#include "tabledb/override.hpp"

namespace {

constexpr std::size_t kDirField = 255;
constexpr std::size_t kOwnerField = 8;
constexpr std::size_t kTableField = 32;
constexpr std::int32_t kReadOnly = 1;
constexpr std::int32_t kRecordCountFact = 6;  // tavinf_: the record count

struct TablePath {
  std::array<char, kDirField> dir;
  std::array<char, kOwnerField> owner;
  std::array<char, kTableField> table;
};

TablePath parse(const char *path, std::size_t len) {
  TablePath p;
  tavpth_(path, p.dir.data(), p.owner.data(), p.table.data(), len, p.dir.size(), p.owner.size(),
          p.table.size());
  return p;
}

std::int32_t open_read(TablePath &p) {
  std::int32_t ch = 0, count = 0, reclen = 0, st = 0;
  tavopn_(p.table.data(), p.dir.data(), p.owner.data(), &kReadOnly, &ch, &count, &reclen, &st,
          p.table.size(), p.dir.size(), p.owner.size());
  return st == 0 ? ch : 0;
}

void close(std::int32_t &ch) {
  if (ch > 0) tavcls_(&ch);
  ch = 0;
}

// A non-fatal message with the path as the caller wrote it.
void report(std::string_view text, const char *path, std::size_t len) {
  const std::int32_t n = -1, flag = 0;
  const std::string_view p = qxb::trim_field(path, len);
  meschr_(p.data(), &flag, p.size());
  nonftl_(text.data(), &n, text.size());
}

}  // namespace

void cpytav_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    *status = -3;  // what a fatal message inside leaves
    TablePath src = parse(from, from_len), dst = parse(to, to_len);
    std::int32_t in = open_read(src);
    if (in == 0) {
      report("** Could not open \"%1%\" **", from, from_len);
      *status = -1;
      return;
    }
    std::int32_t flag = 0;
    tavexf_(dst.table.data(), dst.dir.data(), dst.owner.data(), &flag, dst.table.size(),
            dst.dir.size(), dst.owner.size());
    if (flag != 0) {
      close(in);
      report("** %1% Already Exists **", to, to_len);
      *status = -2;
      return;
    }
    // The work table: a name tavtmp_ found free in the target's directory.
    TablePath work = dst;
    tavtmp_(work.dir.data(), work.owner.data(), work.table.data(), work.dir.size(),
            work.owner.size(), work.table.size());
    std::int32_t out = 0, st = 0;
    if (qxb::trim_field(work.table.data(), work.table.size()).empty()) {
      st = -1;
    } else {
      tavdef_(work.table.data(), work.dir.data(), work.owner.data(), &in, &out, &st,
              work.table.size(), work.dir.size(), work.owner.size());
    }
    if (st != 0) {
      close(out);
      close(in);
      report("** Unable to Create %1% **", to, to_len);
      *status = -3;
      return;
    }
    tavcpy_(&in, &out, &st);
    close(out);  // writes the records and creates the data file
    out = st == 0 ? open_read(work) : 0;
    bool whole = out != 0 && tavinf_(&out, &kRecordCountFact) == tavinf_(&in, &kRecordCountFact);
    if (whole) {
      qxf::tav::hooks.index_copy(in, out);
      tavhcp_(&in, &out, &st);
      tavxml_cpy_(&in, &out, &st);
    }
    close(out);
    close(in);
    if (whole) {
      // The one write that makes the copy visible under its name.
      qxf::tav::overriding([&] {
        tavrnf_(work.table.data(), dst.table.data(), dst.dir.data(), dst.owner.data(), &st,
                work.table.size(), dst.table.size(), dst.dir.size(), dst.owner.size());
      });
      whole = st == 0;
    }
    if (!whole) {
      // The records did not all arrive, or the name could not be taken:
      // the work table goes.
      const std::int32_t keep_file = 0;
      std::int32_t est = 0;
      qxf::tav::overriding([&] {
        tavers_(work.table.data(), work.dir.data(), work.owner.data(), &keep_file, &est,
                work.table.size(), work.dir.size(), work.owner.size());
      });
      report("** Unable to Create %1% **", to, to_len);
      *status = -3;
      return;
    }
    *status = 0;
  });
}

int32_t cpytavC(const char *from, const char *to) {
  const qxf::twin::Text f(from), t(to);
  int32_t st = 0;
  cpytav_(f.data, t.data, &st, f.size, t.size);
  return st;
}
