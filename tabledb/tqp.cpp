// The TQP scratch: the uncommitted changes of a table, shared by every
// channel that opened the table with a scratch, and their commit into the
// data file or their roll-back.
//
// A scratch is a variable-record file keyed by record number: entry n is
// the current content of record n in native order, padded to whole words;
// an entry of length 0 marks record n deleted; no entry leaves record n as
// in the data file.  Entries may lie past the end of the data file, also
// past a gap.
//
// A commit never writes into the data file in place.  The table's records
// (the data file's, overlaid by the scratch's entries) are written into a
// new file beside the data file, which is then renamed over it, so that a
// failing write, create or rename leaves the data file, the scratch and
// every channel as they were.  Without deletions every record keeps its
// number; with deletions the records after a deleted one move down, and
// entries past a gap follow in record order.  Every channel open on the
// data file is opened again on the new file.
//
// State: none of its own (scratch units and the deletions-pending flag are
// fields of the channel table).  Fixed limits: records of at most 4096
// bytes.
#include "tabledb/tqp.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "frame/entry.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/ifile.h"
#include "qxbase/scratch.h"
#include "qxbase/vfile.h"
#include "qxfeat/tabledb.h"
#include "tabledb/access_path.hpp"
#include "tabledb/hooks.hpp"

namespace qxf::tav::tqp {

namespace {

constexpr std::int32_t kTableKind = 3;      // byte-order conversions of a table channel
constexpr std::int32_t kVfileMissing = -1;  // vreadr_: past the highest record
constexpr std::int32_t kVfileNoEntry = -2;  // vreadr_: no entry for the number
constexpr char kTempPrefix[] = "TQP";       // new data files are named TQPnnnnn

std::string trimmed(const char *p, std::size_t n) {
  return std::string(qxb::trim_field(p, n));
}

bool same_file(const Channel &a, const Channel &b) {
  if (a.dir_record != b.dir_record || a.records_file_kind() != b.records_file_kind()) return false;
  const std::string pa(a.directory_file());
  const std::string pb(b.directory_file());
  return kmpfnm_(pa.data(), pb.data(), pa.size(), pb.size()) == 0;
}

void remove_file(const std::string &path) {
  std::int32_t st = 0;
  idelet_(path.data(), &st, path.size());
}

}  // namespace

std::int32_t scratch_owner(std::int32_t ch, const Channel &c) {
  if (c.scratch_unit > 0) return ch;
  if (c.scratch_unit < 0) {
    const Channel *o = open_channel(-c.scratch_unit);
    return (o != nullptr && o->scratch_unit > 0) ? -c.scratch_unit : 0;
  }
  return 0;
}

std::int32_t scratch_unit(std::int32_t ch, const Channel &c) {
  const std::int32_t owner = scratch_owner(ch, c);
  return owner == 0 ? 0 : engine().channels[owner - 1].scratch_unit;
}

Entry read_entry(std::int32_t unit, std::int32_t n, std::int32_t record_len, void *buffer,
                 std::int32_t &status) {
  std::array<std::int32_t, kEntryWords> words;
  std::vector<std::int32_t> long_words;  // a record longer than the format allows
  std::int32_t *into = words.data();
  if (entry_words(record_len) > kEntryWords) {
    long_words.resize(static_cast<std::size_t>(entry_words(record_len)));
    into = long_words.data();
  }
  std::int32_t length = 0;
  status = 0;
  vreadr_(&unit, &n, into, &length, &status);
  if (status == kVfileMissing || status == kVfileNoEntry) {
    status = 0;
    return Entry::kAbsent;
  }
  if (status != 0) return Entry::kFailed;
  if (length == 0) return Entry::kDeleted;
  const std::size_t bytes = std::min<std::size_t>(static_cast<std::size_t>(length) * 4,
                                                  static_cast<std::size_t>(record_len));
  std::memcpy(buffer, into, bytes);
  return Entry::kRecord;
}

void write_entry(std::int32_t unit, std::int32_t n, std::int32_t record_len, const void *buffer) {
  note_records_changed();
  if (buffer == nullptr) {
    const std::int32_t none = 0;
    vwritr_(&unit, &n, nullptr, &none);
    return;
  }
  const std::int32_t words = entry_words(record_len);
  if (record_len % 4 == 0) {
    vwritr_(&unit, &n, buffer, &words);
    return;
  }
  std::array<std::int32_t, kEntryWords> padded;
  std::vector<std::int32_t> long_padded;  // a record longer than the format allows
  std::int32_t *from = padded.data();
  if (words > kEntryWords) {
    long_padded.resize(static_cast<std::size_t>(words));
    from = long_padded.data();
  }
  from[words - 1] = 0;
  std::memcpy(from, buffer, static_cast<std::size_t>(record_len));
  vwritr_(&unit, &n, from, &words);
}

Rewrite replace_data_file(std::int32_t ch, Channel &c,
                          const std::function<std::int32_t(std::int32_t unit)> &fill,
                          std::int32_t &status) {
  std::array<char, kPathLen> field;
  const std::int32_t kind = c.records_file_kind();
  status = 0;
  tavgf0_(&ch, &kind, field.data(), &status, field.size());
  const std::string raw = trimmed(field.data(), field.size());
  const std::string path = raw.empty() ? raw : normalised(raw, -17);
  if (status != 0 || path.empty()) {
    if (status == 0) status = -1;
    return Rewrite::kNoPath;
  }

  std::array<char, kPathLen> name;
  gennam2_(path.data(), kTempPrefix, name.data(), &status, path.size(), sizeof kTempPrefix - 1,
           name.size());
  const std::string temp = trimmed(name.data(), name.size());
  if (status != 0 || temp.empty()) {
    if (status == 0) status = -1;
    return Rewrite::kNoTemporary;
  }
  {
    Unit aside;
    icreat_(aside.out(), temp.data(), &c.record_len, &status, temp.size());
    if (status != 0) {
      remove_file(temp);
      return Rewrite::kNoTemporary;
    }
    status = fill(aside.get());
    if (status != 0) {
      aside.close();
      remove_file(temp);
      return Rewrite::kWriteFailed;
    }
  }
  irenam_(temp.data(), path.data(), &status, temp.size(), path.size());
  if (status != 0) {
    remove_file(temp);
    return Rewrite::kRenameFailed;
  }

  // Every channel on the replaced file reads the new one from now on.
  const Channel self = c;
  Rewrite result = Rewrite::kDone;
  for (Channel &o : tavchn()) {
    if (o.is_free() || o.pending() || o.data_unit <= 0 || !same_file(o, self)) continue;
    const std::int32_t access = o.mode == kModeRead ? 1 : 2;
    iclose_(&o.data_unit);
    o.data_unit = 0;
    Unit reopened;
    const std::int32_t st = open_table_file(path, o.record_len, access, reopened);
    if (st != 0) {
      status = st;
      result = Rewrite::kReopenFailed;
      continue;
    }
    o.data_unit = reopened.release();
  }
  return result;
}

}  // namespace qxf::tav::tqp

using namespace qxf::tav;
using namespace qxf::tav::tqp;

namespace {

// Replaces the scratch of owner channel c by the new, empty one.
void install_scratch(Channel &c, std::int32_t fresh) {
  if (c.scratch_unit > 0) vclose_(&c.scratch_unit);
  c.scratch_unit = fresh;
  c.deletions_pending = 0;
}

// "<text> <scratch> <rest>": the commit's messages name the path's scratch
// (TQP or TQX) and the path's commit routine.
[[noreturn]] void commit_fatal(const AccessPath &path, std::string_view before,
                               std::string_view after, bool tagged = true) {
  std::string text(before);
  text += path.scratch;
  text += after;
  if (tagged) {
    text += " (";
    text += path.commit_tag;
    text += ")";
  }
  msg::fatal(text);
}

// A new, empty scratch, or the fatal "CANNOT RE-CREATE TQP SCRATCH FILE"
// (TQX on the second path).
std::int32_t fresh_scratch(const AccessPath &path) {
  const std::int32_t unit = create_scratch();
  if (unit == 0) commit_fatal(path, "CANNOT RE-CREATE ", " SCRATCH FILE", false);
  return unit;
}

// Writes the table of channel ch (its data records overlaid by the scratch
// entries) into the file aside.  Without deletions record r goes to number
// r; with deletions the deleted records are dropped and the others written
// as 1, 2, ... in record order, entries past a gap included.
std::int32_t write_committed(std::int32_t ch, const Channel &c, std::int32_t scratch,
                             bool deletions, std::int32_t aside) {
  const std::int32_t len = c.record_len;
  const std::int32_t data_count = data_records(c);
  std::int32_t highest = 0;
  vnrec_(&scratch, &highest);
  const std::int32_t last = std::max(data_count, highest);
  std::vector<char> record(record_buffer_bytes(len));
  std::int32_t out = 0;
  for (std::int32_t r = 1; r <= last; ++r) {
    std::int32_t st = 0;
    Entry e = r <= highest ? read_entry(scratch, r, len, record.data(), st) : Entry::kAbsent;
    if (e == Entry::kFailed) return st;
    if (e == Entry::kDeleted) {
      if (deletions) continue;
      e = Entry::kAbsent;  // a deletion mark without pending deletions changes nothing
    }
    if (e == Entry::kRecord) {
      swptblfn_(record.data(), &kTableKind, &ch);
    } else {
      if (r > data_count) continue;  // a gap past the end of the data file
      iread_(&c.data_unit, record.data(), &len, &r, &st);
      if (st != 0) return st;
    }
    const std::int32_t target = deletions ? ++out : r;
    iwrite_(&aside, record.data(), &len, &target, &st);
    if (st != 0) return st;
  }
  return 0;
}

}  // namespace

namespace qxf::tav {

// The commit of both paths; see tavcmt_ and tvxcmt2_.
void commit_scratch(std::int32_t ch, const AccessPath &path, std::int32_t *count) {
  note_records_changed();
  if (path.engine) *count = -1;
  Channel *cp = open_channel(ch);
  if (cp == nullptr || cp->pending() || cp->mode != kModeWrite || cp->scratch_unit == 0) return;
  Channel &c = *cp;
  if (c.scratch_unit < 0) {
    *count = data_records(c);
    return;
  }
  if (path.engine) hooks.save_relate_cursors(ch, true);

  const bool deletions = c.deletions_pending == 1;
  std::int32_t highest = 0;
  vnrec_(&c.scratch_unit, &highest);
  const std::int32_t fresh = fresh_scratch(path);
  if (highest > 0 || deletions) {
    std::int32_t st = 0;
    const std::int32_t scratch = c.scratch_unit;
    const Rewrite r = replace_data_file(
        ch, c,
        [&](std::int32_t aside) { return write_committed(ch, c, scratch, deletions, aside); }, st);
    switch (r) {
      case Rewrite::kDone:
        break;
      case Rewrite::kNoPath:
        vclose_(&fresh);
        commit_fatal(path, "CANNOT GET ", " FILENAME");
      case Rewrite::kWriteFailed:
        vclose_(&fresh);
        commit_fatal(path, "CANNOT WRITE TO ", " FILE");
      case Rewrite::kReopenFailed:
        install_scratch(c, fresh);  // the data file holds the entries now
        commit_fatal(path, "CANNOT RECREATE ", " FILE");
      case Rewrite::kNoTemporary:
      case Rewrite::kRenameFailed:
        vclose_(&fresh);
        commit_fatal(path, "CANNOT RECREATE ", " FILE");
    }
  }
  install_scratch(c, fresh);
  std::int32_t st = 0;
  tavup0_(&ch, &st);
  if (st != 0) {
    std::string text = "CANNOT UPDATE RECORD COUNT (";
    text += path.commit_tag;
    text += ")";
    msg::fatal(text);
  }
  *count = data_records(c);
}

// The roll-back of both paths; see tavrbk_ and tvxrbk2_.
void roll_back_scratch(std::int32_t ch, const AccessPath &path, std::int32_t *count) {
  note_records_changed();
  if (path.engine) *count = -1;
  Channel *c = open_channel(ch);
  if (c == nullptr || c->pending() || c->scratch_unit == 0) return;
  if (c->scratch_unit > 0) {
    if (path.engine) hooks.save_relate_cursors(ch, false);
    install_scratch(*c, fresh_scratch(path));
  }
  *count = data_records(*c);
}

}  // namespace qxf::tav

void tavcmt_(const int32_t *channel, int32_t *count) {
  qxf::entry([&] { commit_scratch(*channel, kEnginePath, count); });
}

void tavrbk_(const int32_t *channel, int32_t *count) {
  qxf::entry([&] { roll_back_scratch(*channel, kEnginePath, count); });
}

void tavfsh_(const int32_t *channel) {
  qxf::entry([&] {
    std::int32_t count = 0;
    tavcmt_(channel, &count);
    const Channel *c = open_channel(*channel);
    if (c != nullptr && !c->pending() && c->data_unit > 0) iflush_(&c->data_unit);
  });
}
