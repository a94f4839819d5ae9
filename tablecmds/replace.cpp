// Creating and replacing the output table of the item commands: opnadd_ and
// opnout_ define the new output itself, or a work table ("$$TEMP" and four
// digits) when a table of the output name exists; cpyout_ (through
// replace_output) then makes the work table the output.
//
// The replacement never erases the old output before its successor is
// complete: the work table is closed and checked to hold every record, the
// old output is renamed to a backup name, the work table is renamed to the
// output name, and only then is the backup erased.  An external output
// whose real data file exists stays external on the same data-file path:
// the old data file is renamed aside, a new external table on that path
// receives the records, and the aside copy is deleted at the end.  Any
// failed step undoes the steps before it, in reverse order.
//
// State: none.
#include <array>
#include <cstring>
#include <string>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/messages.h"
#include "qxbase/scratch.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"
#include "tablecmds/itemrecs.hpp"
#include "tablecmds/rewrite.hpp"
#include "tabledb/channels.hpp"

namespace qxf::cmds {
namespace {

constexpr std::int32_t kCountFact = 6;         // tavinf_: record count
constexpr std::int32_t kExternalWithData = 2;  // tavexf_: external table, data file present
constexpr std::int32_t kReadOnly = 1;
constexpr char kAsidePrefix[] = "old";         // the old real data file while it is replaced
constexpr std::string_view kTag = "CPYOUT";

TableRef named(const TableRef &t, std::string_view name) { return {std::string(name), t.dir, t.owner}; }

std::int32_t rename_table(const TableRef &t, std::string_view to) {
  const Fields f(t);
  std::array<char, 32> n;
  qxb::put_field(n.data(), n.size(), to);
  std::int32_t st = 0;
  tavrnf_(f.name.data(), n.data(), f.dir.data(), f.owner.data(), &st, f.name.size(), n.size(),
          f.dir.size(), f.owner.size());
  return st;
}

std::int32_t erase_with(const TableRef &t, std::int32_t flag) {
  const Fields f(t);
  std::int32_t st = 0;
  tavers_(f.name.data(), f.dir.data(), f.owner.data(), &flag, &st, f.name.size(), f.dir.size(),
          f.owner.size());
  return st;
}

// The record count of a table opened afresh; -1 when it does not open.
std::int32_t stored_count(const TableRef &t) {
  const Fields f(t);
  std::int32_t ch = 0, count = 0, reclen = 0, st = 0;
  tavopn_(f.name.data(), f.dir.data(), f.owner.data(), &kReadOnly, &ch, &count, &reclen, &st,
          f.name.size(), f.dir.size(), f.owner.size());
  if (st != 0) return -1;
  tavcls_(&ch);
  return count;
}

std::string backup_name(const TableRef &t) {
  const Fields f(t);
  std::array<char, 32> n;
  tavtmp_(f.dir.data(), f.owner.data(), n.data(), f.dir.size(), f.owner.size(), n.size());
  return std::string(qxb::trim_field(n.data(), n.size()));
}

// The work table on a closed channel takes the place of an internal output.
bool swap_in(const TableRef &out, const TableRef &work) {
  const std::string backup = backup_name(out);
  if (backup.empty() || rename_table(out, backup) != 0) return false;
  if (rename_table(work, out.name) != 0) {
    rename_table(named(out, backup), out.name);
    return false;
  }
  if (erase_with(named(out, backup), 0) != 0) {
    rename_table(out, work.name);
    rename_table(named(out, backup), out.name);
    return false;
  }
  return true;
}

// A new external output on the old one's real data file, from the records
// of the open work channel.
bool replace_external(std::int32_t channel, const TableRef &out, const TableRef &work,
                      std::int32_t expected) {
  const Fields f(out);
  std::array<char, 255> real;
  std::int32_t st = 0;
  tavloc_(f.name.data(), f.dir.data(), f.owner.data(), real.data(), &st, f.name.size(),
          f.dir.size(), f.owner.size(), real.size());
  const std::string path(qxb::trim_field(real.data(), real.size()));
  if (st != 0 || path.empty()) return false;
  std::array<char, 256> aside{};
  if (gennam2C(path.c_str(), kAsidePrefix, aside.data()) != 0) return false;
  const std::string backup = backup_name(out);
  if (backup.empty() || rename_table(out, backup) != 0) {
    mdelet_(aside.data(), &st, std::strlen(aside.data()));
    return false;
  }
  const TableRef old = named(out, backup);
  if (mrenamC(path.c_str(), aside.data()) != 0) {
    mdelet_(aside.data(), &st, std::strlen(aside.data()));
    rename_table(old, out.name);
    return false;
  }
  bool defined = false;
  auto undo = [&] {
    if (defined) erase_with(out, 1);
    mrenamC(aside.data(), path.c_str());
    rename_table(old, out.name);
    return false;
  };
  std::int32_t ch = 0;
  tavdef_(f.name.data(), f.dir.data(), f.owner.data(), &channel, &ch, &st, f.name.size(),
          f.dir.size(), f.owner.size());
  if (st != 0) return undo();
  defined = true;
  tavxtn_(&ch, path.data(), &st, path.size());
  if (st == 0) tavcpy_(&channel, &ch, &st);
  tavcls_(&ch);
  if (st != 0 || stored_count(out) != expected) return undo();
  tavcls_(&channel);
  if (erase_with(work, 0) != 0) return undo();
  if (erase_with(old, 0) != 0) return undo();
  // The new output is complete: an aside copy that cannot be deleted is
  // only reported.
  mdelet_(aside.data(), &st, std::strlen(aside.data()));
  if (st != 0) {
    mesrtn_(kTag.data(), kTag.size());
    tav::msg::text(aside.data());
    tav::msg::warn("Unable to delete external file %1%.");
  }
  return true;
}

}  // namespace

void erase_table(const TableRef &t) { erase_with(t, 0); }

void unable_to_create(std::string_view tag, std::string_view table, std::string_view reason) {
  mesrtn_(tag.data(), tag.size());
  tav::msg::text(table);
  tav::msg::text(reason);
  tav::msg::nonfatal("Unable to create output file %1% - %2%.");
}

std::int32_t replace_output(std::int32_t channel, const TableRef &out, bool replaced,
                            std::string_view work) {
  const std::int32_t expected = tav::open_channel(channel) != nullptr
                                    ? tavinf_(&channel, &kCountFact)
                                    : -1;
  const TableRef work_table = named(out, work);
  const TableRef &made = replaced ? work_table : out;
  bool done = false;
  if (expected < 0) {
    done = false;
  } else if (replaced) {
    const Fields f(out);
    std::int32_t kind = 0;
    tavexf_(f.name.data(), f.dir.data(), f.owner.data(), &kind, f.name.size(), f.dir.size(),
            f.owner.size());
    if (kind == kExternalWithData) {
      done = replace_external(channel, out, work_table, expected);
    } else {
      tavcls_(&channel);
      done = stored_count(work_table) == expected && swap_in(out, work_table);
    }
  } else {
    tavcls_(&channel);
    done = stored_count(out) == expected;
  }
  if (done) return 0;
  if (tav::open_channel(channel) != nullptr) tavcls_(&channel);
  erase_table(made);
  unable_to_create(kTag, out.name, "Can't open TAVO Directory");
  return kReplaceFailed;
}

}  // namespace qxf::cmds

using namespace qxf::cmds;

namespace {

// opnadd_ and opnout_: the output itself when no table of its name exists,
// else the work table; a failed definition gives opnadd_'s message.
void open_output(const char *table, const char *dir, const char *owner, const char *work,
                 std::int32_t templ, int32_t *channel, int32_t *replaced, int32_t *status,
                 size_t table_len, size_t dir_len, size_t owner_len, size_t work_len,
                 std::string_view tag) {
  std::int32_t kind = 0;
  tavexf_(table, dir, owner, &kind, table_len, dir_len, owner_len);
  std::int32_t st = 0;
  if (kind == 0) {
    *replaced = 0;
    tavdef_(table, dir, owner, &templ, channel, &st, table_len, dir_len, owner_len);
  } else {
    *replaced = -1;
    const std::int32_t keep = 0;
    std::int32_t ers = 0;
    tavers_(work, dir, owner, &keep, &ers, work_len, dir_len, owner_len);
    tavdef_(work, dir, owner, &templ, channel, &st, work_len, dir_len, owner_len);
  }
  *status = st;
  if (st != 0) {
    unable_to_create(tag, qxb::trim_field(table, table_len),
                     st == -1 ? "Insufficient Access" : "Can't open TAVO Directory");
  }
}

}  // namespace

void opnadd_(const char *table, const char *dir, const char *owner, const char *work,
             const int32_t *template_channel, int32_t *channel, int32_t *replaced,
             int32_t *status, size_t table_len, size_t dir_len, size_t owner_len,
             size_t work_len) {
  qxf::entry([&] {
    open_output(table, dir, owner, work, *template_channel, channel, replaced, status, table_len,
                dir_len, owner_len, work_len, "OPNADD");
  });
}

void opnout_(const char *table, const char *dir, const char *owner, const char *work,
             int32_t *channel, int32_t *replaced, int32_t *status, size_t table_len,
             size_t dir_len, size_t owner_len, size_t work_len) {
  qxf::entry([&] {
    open_output(table, dir, owner, work, 0, channel, replaced, status, table_len, dir_len,
                owner_len, work_len, "OPNOUT");
  });
}

void cpyout_(const int32_t *channel, const char *table, const char *dir, const char *owner,
             const int32_t *replaced, const char *work, size_t table_len, size_t dir_len,
             size_t owner_len, size_t work_len) {
  qxf::entry([&] {
    replace_output(*channel, ref_of(table, dir, owner, table_len, dir_len, owner_len),
                   qxb::is_true(*replaced), qxb::upper_copy(qxb::trim_field(work, work_len)));
  });
}
