// Records of a table open on a channel: reading, writing and deleting them,
// through the channel's TQP scratch when it has one, and copying every
// record of one channel to another.  Each read sets the pseudo-item $RECNO
// and positions the channel's relates; each write positions them again and,
// on a channel opened for update in mode 2 or 12, the first write deletes
// the item indexes that it may spoil.
//
// The defaults of call-table slots 72/86 (tavget2_), 73/87 (tavput2_), 79
// (tavdel2_), 136 (tavgns2_) and 137 (tavpns2_) are here with their
// wrappers.
//
// State: none of its own (the channel table, the index state, the relate
// slot table and the pseudo-items are their owners').  Fixed limits:
// records of at most 4096 bytes.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tabledb/pseudo.hpp"
#include "tabledb/trnstate.hpp"
#include "frame/calltable.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/vfile.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"
#include "tabledb/access_path.hpp"
#include "tabledb/hooks.hpp"
#include "tabledb/tqp.hpp"

using namespace qxf::tav;

namespace {

constexpr std::int32_t kTableKind = 3;        // byte-order conversions of a table channel
constexpr std::int32_t kFixedRecordKind = 2;  // byte-order state of a fixed-record unit
constexpr std::int32_t kBadRecord = -1;       // pending data file or record number out of range
constexpr std::int32_t kDeletedRecord = -2;   // deleted under the scratch
constexpr std::int32_t kReadOnly = -3;        // write on a read-only channel without relates
constexpr std::int32_t kNoScratch = -5;       // the scratch of a first write cannot be made

void set_recno(std::int32_t n) {
  qxf::pseudo::set(qxf::pseudo::kRecno, static_cast<double>(n), {});
}

}  // namespace

namespace qxf::tav {

// Reads record n of channel ch; convert: data-file records to native order.
// The second path sets no $RECNO and positions no relates.
std::int32_t read_table_record(std::int32_t ch, std::int32_t n, void *buffer, bool convert,
                               bool relates, const AccessPath &path) {
  Channel *c = open_channel(ch);
  if (c == nullptr || c->pending() || n < 1) return kBadRecord;
  std::int32_t st = 0;
  bool from_data = true;
  if (const std::int32_t scratch = tqp::scratch_unit(ch, *c); scratch > 0) {
    switch (tqp::read_entry(scratch, n, c->record_len, buffer, st)) {
      case tqp::Entry::kDeleted:
        return kDeletedRecord;
      case tqp::Entry::kFailed:
        return st;
      case tqp::Entry::kRecord:
        from_data = false;
        break;
      case tqp::Entry::kAbsent:
        break;
    }
  }
  if (from_data) {
    iread_(&c->data_unit, buffer, &c->record_len, &n, &st);
    if (st != 0) return st;
    if (convert) swptbltn_(buffer, &kTableKind, &ch);
  }
  if (!path.engine) return 0;
  set_recno(n);
  if (relates) {
    std::int32_t rst = 0;
    hooks.read_relates(ch, buffer, c->record_len, &rst);
  }
  return 0;
}

}  // namespace qxf::tav

namespace {

// The first write of a table just defined creates its data file at the
// path parked in STRCON, and with the commit mode on a scratch as well.
// The channel stays pending (its path kept) when either cannot be made.
// The second path makes no scratch and registers no byte order.
std::int32_t create_pending(std::int32_t ch, Channel &c, const AccessPath &access) {
  const int slot = c.pending_slot();
  const std::string path(qxf::trn::string(slot).view());
  std::int32_t unit = 0;
  std::int32_t st = -1;
  if (!path.empty()) icreat_(&unit, path.data(), &c.record_len, &st, path.size());
  if (st != 0) return st;
  std::int32_t scratch = 0;
  if (access.engine && qxb::is_true(engine().commit_mode)) {
    scratch = create_scratch();
    if (scratch == 0) {
      iclose_(&unit);
      return kNoScratch;
    }
  }
  if (access.engine) {
    std::int32_t state = 0;
    getswpchn_(&kFixedRecordKind, &unit, &state);
    setswpchn_(&kTableKind, &ch, &state);
  }
  qxf::trn::release_reserved_string(slot);
  c.data_unit = unit;
  c.mode = kModeWrite;
  if (scratch > 0) c.scratch_unit = scratch;
  return 0;
}

}  // namespace

namespace qxf::tav {

// Writes record n of channel ch.  The second path lets the file layer
// answer a write on a read-only channel and positions no relates.
std::int32_t write_table_record(std::int32_t ch, std::int32_t n, void *buffer, bool convert,
                                const AccessPath &path) {
  Channel *c = open_channel(ch);
  if (c == nullptr) return kBadRecord;
  if (c->pending()) {
    if (const std::int32_t st = create_pending(ch, *c, path); st != 0) return st;
  }
  if (path.engine && c->mode == kModeRead) {
    if (!hooks.has_relates(ch)) return kReadOnly;
    std::int32_t rst = 0;
    hooks.position_relates(ch, buffer, c->record_len, &rst);
    return 0;
  }
  std::int32_t status = 0;
  if (n < 1) {
    status = kBadRecord;
  } else if (const std::int32_t scratch = tqp::scratch_unit(ch, *c); scratch > 0) {
    tqp::write_entry(scratch, n, c->record_len, buffer);
  } else {
    if (convert) swptblfn_(buffer, &kTableKind, &ch);
    note_records_changed();
    iwrite_(&c->data_unit, buffer, &c->record_len, &n, &status);
    if (convert) swptbltn_(buffer, &kTableKind, &ch);
  }
  if (status == 0 && path.engine) {
    std::int32_t rst = 0;
    hooks.position_relates(ch, buffer, c->record_len, &rst);
  }
  if (hooks.index_first_write(ch)) {
    const std::int32_t every[5] = {0, 0, 0, 0, 0};
    hooks.index_delete_files(ch, every);
    hooks.index_end_first_write(ch);
  }
  return status;
}

}  // namespace qxf::tav

namespace {

// Marks every item record of the table changed in the channel's
// changed-items bits, when it has them.
void mark_every_item(std::int32_t ch, const Channel &c) {
  hooks.index_mark_every_item(ch, items_records(c));
}

// Deletes record n from the data file at once: the other records are
// written aside, in order, and the new file renamed over the data file.
void delete_from_data_file(std::int32_t ch, Channel &c, std::int32_t n, std::int32_t count,
                           int32_t *status) {
  note_records_changed();
  std::int32_t st = 0;
  const tqp::Rewrite r = tqp::replace_data_file(
      ch, c,
      [&](std::int32_t aside) -> std::int32_t {
        std::vector<char> record(tqp::record_buffer_bytes(c.record_len));
        std::int32_t out = 0;
        for (std::int32_t k = 1; k <= count; ++k) {
          if (k == n) continue;
          std::int32_t rs = 0;
          iread_(&c.data_unit, record.data(), &c.record_len, &k, &rs);
          if (rs != 0) return rs;
          ++out;
          iwrite_(&aside, record.data(), &c.record_len, &out, &rs);
          if (rs != 0) return rs;
        }
        return 0;
      },
      st);
  if (r != tqp::Rewrite::kDone) {
    *status = st != 0 ? st : kBadRecord;
    msg::tag("TAVDEL");
    switch (r) {
      case tqp::Rewrite::kRenameFailed:
        msg::fatal("Unable to rename temporary file.");
      case tqp::Rewrite::kReopenFailed:
        msg::fatal("Unable to reopen data file.");
      default:
        msg::fatal("Unable to create temporary file.");
    }
  }
  tavup0_(&ch, &st);
  if (st != 0) {
    *status = st;
    msg::tag("TAVDEL");
    msg::fatal("Unable to update directory record count.");
  }
}

}  // namespace

void tavget3_(const int32_t *flag, const int32_t *channel, const int32_t *record, void *buffer,
              int32_t *status) {
  qxf::entry([&] {
    *status =
        read_table_record(*channel, *record, buffer, true, !qxb::is_true(*flag), kEnginePath);
  });
}

void tavget2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status) {
  qxf::entry(
      [&] { *status = read_table_record(*channel, *record, buffer, true, true, kEnginePath); });
}

void tavgns2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status) {
  qxf::entry(
      [&] { *status = read_table_record(*channel, *record, buffer, false, true, kEnginePath); });
}

void tavput2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status) {
  qxf::entry([&] { *status = write_table_record(*channel, *record, buffer, true, kEnginePath); });
}

void tavpns2_(const int32_t *channel, const int32_t *record, void *buffer, int32_t *status) {
  qxf::entry([&] { *status = write_table_record(*channel, *record, buffer, false, kEnginePath); });
}

void tavdel2_(const int32_t *channel, const int32_t *record, int32_t *status) {
  qxf::entry([&] {
    const std::int32_t ch = *channel;
    const std::int32_t n = *record;
    Channel *c = open_channel(ch);
    if (c != nullptr && !c->pending() && c->mode == kModeRead) {
      *status = kBadRecord;
      msg::tag("TAVDEL");
      msg::fatal("Attempted deletion of a record from a read-onlytable.");
    }
    std::int32_t count = 0;
    if (c != nullptr) tavrec_(&ch, &count);
    if (c == nullptr || c->pending() || n < 1 || n > count) {
      *status = kBadRecord;
      return;
    }
    if (const std::int32_t owner = tqp::scratch_owner(ch, *c); owner > 0) {
      Channel &o = tavchn()[owner - 1];
      o.deletions_pending = 1;
      tqp::write_entry(o.scratch_unit, n, c->record_len, nullptr);
    } else {
      delete_from_data_file(ch, *c, n, count, status);
    }
    mark_every_item(ch, *c);
    set_recno(0);
    *status = 0;
  });
}

void tavcpy_(const int32_t *from, const int32_t *to, int32_t *status) {
  qxf::entry([&] {
    const std::int32_t source = tavchn2_(from);
    const std::int32_t target = tavchn2_(to);
    const Channel *s = channel(source);
    Channel *t = channel(target);
    if (s != nullptr && t != nullptr) t->record_len = s->record_len;
    std::vector<char> record(tqp::record_buffer_bytes(s != nullptr ? s->record_len : 0));
    *status = 0;
    for (std::int32_t n = 1;; ++n) {
      std::int32_t st = 0;
      tavget_(from, &n, record.data(), &st);
      if (st != 0) return;
      tavput_(to, &n, record.data(), &st);
      if (st != 0) {
        *status = st;
        return;
      }
    }
  });
}

// The wrappers: a provider of the slot once providers are on, else the
// default.  Slots 72 and 86 share tavget2_, 73 and 87 tavput2_.
QXF_SLOT(QXF_SLOT_TAVGET, tavget_, tavget2_, void, const int32_t *, const int32_t *, void *,
         int32_t *)
QXF_SLOT(QXF_SLOT_TAVGT2, tavgt2_, tavget2_, void, const int32_t *, const int32_t *, void *,
         int32_t *)
QXF_SLOT(QXF_SLOT_TAVPUT, tavput_, tavput2_, void, const int32_t *, const int32_t *, void *,
         int32_t *)
QXF_SLOT(QXF_SLOT_TAVPT2, tavpt2_, tavput2_, void, const int32_t *, const int32_t *, void *,
         int32_t *)
QXF_SLOT(QXF_SLOT_TAVDEL, tavdel_, tavdel2_, void, const int32_t *, const int32_t *, int32_t *)
QXF_SLOT(QXF_SLOT_TAVGNS, tavgns_, tavgns2_, void, const int32_t *, const int32_t *, void *,
         int32_t *)
QXF_SLOT(QXF_SLOT_TAVPNS, tavpns_, tavpns2_, void, const int32_t *, const int32_t *, void *,
         int32_t *)
