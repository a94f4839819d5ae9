// The TIC family: the registration points of a coverage, kept as the
// records of its TIC table.
//
// The TIC table is a TAVO table named after the coverage (".TIC", or
// ".TIC_TMP" for the alternate copy) whose data file is the coverage's TIC
// file itself: code 3 in a single-precision coverage, 1003 in a double one,
// 10003 and 11003 for the alternate copy.  Its first items are IDTIC (B 4),
// XTIC and YTIC (F 4 or F 8); a table made from a template carries further
// items after YTIC, whose bytes are the tic's attribute bytes.
//
// A TIC record in memory: x (8-byte float, offset 0), y (8-byte float,
// offset 8), id (int32, offset 16).
//
// A feature handle (201..260, the model's handle table) names a table
// channel instead of a variable-record file: the slot's channel field holds
// the table channel, -1 while free.  Each handle keeps beside it the item
// descriptors of IDTIC, XTIC and YTIC, the record length, its own next
// record number and the record count it knows of.  The records go through
// the table engine (tavget_, tavput_) and their items through its encoder
// and decoder; the precision of a handle is the width of XTIC.
//
// A handle outside 201..260 or not open is never indexed: the routines
// with a status give -3 and touch no table, the count is 0, close and
// rewind do nothing.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "featurefiles/family_twins.hpp"
#include "featurefiles/model.hpp"
#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/ifile.h"
#include "qxbase/lasting.hpp"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"

namespace qxf::ff {
namespace {

constexpr int32_t kTicCode = 3;                 // the single-precision TIC file
constexpr int32_t kDoubleOffset = 1000;         // 1003: the double-precision one
constexpr int32_t kTableKind = 5;               // tavnam_: the TIC table
constexpr int32_t kAlternateKind = 10005;       // tavnam_: its "_TMP" form
constexpr int32_t kTicClass = 5;                // feature class type of tics
constexpr int32_t kSingleRecord = 12;           // IDTIC, XTIC, YTIC of 4 bytes
constexpr int32_t kDoubleRecord = 20;           // IDTIC 4, XTIC and YTIC of 8
constexpr int32_t kRecordMax = 4096;            // the largest table record
constexpr std::size_t kValueText = 320;         // the text of a value pair
constexpr std::size_t kNameField = 35;          // a table name with its qualifier
constexpr std::size_t kOwnerField = 8;
constexpr float kBoxStart = 9.99e25f;           // the starting box of ticmnx_
constexpr int32_t kCopyFailed = -3;             // ticcpy_: a tic not read or written

constexpr std::size_t kOffsetY = 8;   // y in a TIC record
constexpr std::size_t kOffsetId = 16; // id in a TIC record

const Family kTic{"TIC", kTicCode, false, false, false, 0, 0, "TICOPN", "TICCRE"};

using Descriptor = std::array<int32_t, 4>;

// What a TIC handle keeps beside its slot.
struct TicState {
  Descriptor id{};
  Descriptor x{};
  Descriptor y{};
  int32_t record_len = 0;
  int32_t next = 1;
  int32_t count = 0;

  // First byte of the attribute bytes (after YTIC) and their number.
  int32_t attr_start() const { return y[0] + y[1]; }
  int32_t attr_len() const { return std::max(0, record_len - attr_start() + 1); }
};

HandleTable &table() {
  static HandleTable &t = qxb::lasting<HandleTable>();
  return t;
}
std::array<TicState, kHandleCount> &states() {
  static std::array<TicState, kHandleCount> &s = qxb::lasting<std::array<TicState, kHandleCount>>();
  return s;
}
TicState &state(int32_t handle) {
  return states()[HandleTable::index(handle)];
}

// Tavo directory, owner and the table name of a kind for a coverage.
struct TableName {
  std::array<char, kPathLength> dir;
  std::array<char, kOwnerField> owner;
  std::array<char, kNameField> name;
};

TableName table_name(Name cover, int32_t kind) {
  TableName t;
  std::array<char, kPathLength> cname;
  tavarc_(cover.text, t.dir.data(), t.owner.data(), cname.data(), cover.length, t.dir.size(),
          t.owner.size(), cname.size());
  tavnam_(cname.data(), &kind, t.name.data(), cname.size(), t.name.size());
  return t;
}

bool path_exists(const Path &p) {
  return iexist_(p.data(), p.size()) == 0;
}

// The descriptor of an item of the channel; false when it is no item.
bool describe(int32_t ch, const char *item, Descriptor &d) {
  int32_t kind = 0;
  d.fill(0);
  tavexi_(&ch, item, d.data(), &kind, std::strlen(item));
  return kind != 0;
}

void describe_all(int32_t ch, TicState &s) {
  describe(ch, "IDTIC", s.id);
  describe(ch, "XTIC", s.x);
  describe(ch, "YTIC", s.y);
}

double decode(const std::vector<char> &rec, int32_t len, const Descriptor &d, int32_t &status) {
  double v = 0;
  char text[kValueText];
  tavdec_(rec.data(), &len, d.data(), &v, text, &status, sizeof text);
  return v;
}

int32_t encode(std::vector<char> &rec, int32_t len, const Descriptor &d, double v) {
  char text[kValueText];
  std::memset(text, ' ', sizeof text);
  int32_t st = 0;
  tavenc_(d.data(), &v, text, &len, rec.data(), &st, sizeof text);
  return st;
}

// Reads record n into a TIC record; the status of tavget_, then of the
// last decode.
int32_t read_tic(Slot &slot, TicState &s, int32_t n, void *tic) {
  std::vector<char> rec(static_cast<std::size_t>(std::max(s.record_len, 1)));
  int32_t st = 0;
  tavget_(&slot.channel, &n, rec.data(), &st);
  if (st != 0) return st;
  s.next = n + 1;
  const double id = decode(rec, s.record_len, s.id, st);
  const double x = decode(rec, s.record_len, s.x, st);
  const double y = decode(rec, s.record_len, s.y, st);
  const int32_t whole = static_cast<int32_t>(std::trunc(id));
  auto *out = static_cast<unsigned char *>(tic);
  std::memcpy(out, &x, sizeof x);
  std::memcpy(out + kOffsetY, &y, sizeof y);
  std::memcpy(out + kOffsetId, &whole, sizeof whole);
  return st;
}

// Writes a TIC record as record n, keeping the other bytes of an existing
// record; the count is raised only once the write succeeded.
int32_t write_tic(Slot &slot, TicState &s, int32_t n, const void *tic) {
  std::vector<char> rec(static_cast<std::size_t>(std::max(s.record_len, 1)), 0);
  int32_t st = 0;
  if (n <= s.count) {
    tavget_(&slot.channel, &n, rec.data(), &st);
    if (st != 0) return st;
  } else {
    tavibf_(&slot.channel, rec.data(), &s.record_len, &st);
  }
  const auto *in = static_cast<const unsigned char *>(tic);
  double x = 0, y = 0;
  int32_t id = 0;
  std::memcpy(&x, in, sizeof x);
  std::memcpy(&y, in + kOffsetY, sizeof y);
  std::memcpy(&id, in + kOffsetId, sizeof id);
  encode(rec, s.record_len, s.id, static_cast<double>(id));
  encode(rec, s.record_len, s.x, x);
  encode(rec, s.record_len, s.y, y);
  tavput_(&slot.channel, &n, rec.data(), &st);
  if (st != 0) return st;
  if (n > s.count) s.count = n;
  s.next = n + 1;
  return 0;
}

void close_handle(int32_t handle) {
  Slot &slot = table().slot(handle);
  if (!slot.open()) return;
  tavcls_(&slot.channel);
  slot.channel = kNoChannel;
}

}  // namespace
}  // namespace qxf::ff

using namespace qxf::ff;

void ticbd_(void) {
  qxf::entry([] { table().reset(); });
}

void ticopn2_(int32_t *handle, const char *cover, const int32_t *iotype, const int32_t *kfile,
              int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    const int32_t h = table().allocate(kTic.open_tag);
    *handle = h;
    Slot &slot = table().slot(h);
    TicState &s = state(h);
    slot.precision = kFlagSingle;
    const int32_t kind = *kfile == kKfileAlternate ? kAlternateKind : kTableKind;
    TableName t = table_name(name(cover, cover_len), kind);
    int32_t ch = 0, count = 0, reclen = 0, st = 0;
    tavopn_(t.name.data(), t.dir.data(), t.owner.data(), iotype, &ch, &count, &reclen, &st,
            t.name.size(), t.dir.size(), t.owner.size());
    if (st != 0) {
      slot.channel = kNoChannel;
      *status = st;
      return;
    }
    slot.channel = ch;
    if (!describe(ch, "IDTIC", s.id) || !describe(ch, "XTIC", s.x) ||
        !describe(ch, "YTIC", s.y)) {
      close_handle(h);
      const int32_t flag = 0;
      const std::string_view n = qxb::trim_field(t.name.data(), t.name.size());
      mesrtn_(kTic.open_tag, std::strlen(kTic.open_tag));
      meschr_(n.data(), &flag, n.size());
      fatal_text("%1% is a Badly Formed Tic file.");
    }
    slot.precision = s.x[1] == 8 ? kFlagDouble : kFlagSingle;
    s.next = 1;
    s.record_len = reclen;
    s.count = count;
    *status = 0;
  });
}

void ticcre_(int32_t *handle, const char *cover, const int32_t *precision, const int32_t *kfile,
             const int32_t *templ, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    const int32_t h = table().allocate(kTic.create_tag);
    *handle = h;
    Slot &slot = table().slot(h);
    TicState &s = state(h);
    const Name cov = name(cover, cover_len);
    const bool alternate = *kfile == kKfileAlternate;
    int32_t code = kTicCode + (alternate ? kAlternateOffset : 0);
    int32_t reclen = kSingleRecord;
    if (*precision == kDoublePrecision) {
      code += kDoubleOffset;
      reclen = kDoubleRecord;
    }
    if (*kfile == kKfileOwn) {
      // Only the file of the requested precision stays, so that ctype_
      // gives that precision from now on.
      for (const int32_t c : {kTicCode, kTicCode + kDoubleOffset}) {
        const Path p = file_path(cov, c);
        int32_t ignored = 0;
        idelet_(p.data(), &ignored, p.size());
      }
      const int32_t type = kTicClass, none = 0;
      int32_t ignored = 0;
      tavdat_(cover, &type, " ", &none, &ignored, cover_len, 1);
    }
    const Path data = file_path(cov, code);
    {
      int32_t unit = 0, st = -1;
      icreat_(&unit, data.data(), &reclen, &st, data.size());
      if (st != 0) {
        slot.channel = kNoChannel;
        *status = st;
        return;
      }
      iclose_(&unit);
    }
    int32_t template_channel = 0;
    if (*templ != 0) {
      const Slot *ts = table().find_open(templ);
      if (ts != nullptr) template_channel = ts->channel;
    }
    const int32_t type = kTicClass;
    int32_t ch = 0, st = 0;
    if (!alternate) {
      tavcat_(&ch, cover, &type, " ", &template_channel, &st, cover_len, 1);
    } else {
      char work[32];
      tavcst_(&ch, work, cover, &type, " ", &template_channel, &st, sizeof work, cover_len, 1);
      if (st == 0) {
        TableName t = table_name(cov, kAlternateKind);
        tavrnf_(work, t.name.data(), t.dir.data(), t.owner.data(), &st, sizeof work,
                t.name.size(), t.dir.size(), t.owner.size());
        const char *now = work;  // the name the table has when a later step fails
        size_t now_len = sizeof work;
        if (st == 0) {
          now = t.name.data();
          now_len = t.name.size();
          std::array<char, kPathLength> former;
          int32_t lst = 0;
          tavloc_(t.name.data(), t.dir.data(), t.owner.data(), former.data(), &lst,
                  t.name.size(), t.dir.size(), t.owner.size(), former.size());
          tavxtn_(&ch, data.data(), &st, data.size());
          if (lst == 0) {
            int32_t ignored = 0;
            idelet_(former.data(), &ignored, former.size());
          }
        }
        if (st != 0) {
          tavcls_(&ch);
          const int32_t keep_real = 0;
          int32_t ignored = 0;
          tavers_(now, t.dir.data(), t.owner.data(), &keep_real, &ignored, now_len,
                  t.dir.size(), t.owner.size());
        }
      }
    }
    if (st != 0) {
      slot.channel = kNoChannel;
      *status = st;
      return;
    }
    slot.channel = ch;
    describe_all(ch, s);
    slot.precision = *precision == kDoublePrecision ? kFlagDouble : kFlagSingle;
    s.next = 1;
    const int32_t kode = 2;
    s.record_len = tavinf_(&ch, &kode);
    s.count = 0;
    *status = 0;
  });
}

void ticcls2_(const int32_t *handle) {
  qxf::entry([&] {
    if (table().find_open(handle) != nullptr) close_handle(*handle);
  });
}

void ticrew2_(const int32_t *handle) {
  qxf::entry([&] {
    if (table().find_open(handle) != nullptr) state(*handle).next = 1;
  });
}

void ticrd2_(const int32_t *handle, int32_t *recno, void *tic, int32_t *status) {
  qxf::entry([&] {
    Slot *slot = table().find_open(handle, status);
    if (slot == nullptr) return;
    TicState &s = state(*handle);
    const int32_t n = s.next;
    const int32_t st = read_tic(*slot, s, n, tic);
    if (s.next == n + 1) *recno = n;
    *status = st;
  });
}

void ticrdr_(const int32_t *handle, const int32_t *recno, void *tic, int32_t *status) {
  qxf::entry([&] {
    Slot *slot = table().find_open(handle, status);
    if (slot == nullptr) return;
    *status = read_tic(*slot, state(*handle), *recno, tic);
  });
}

void ticwt_(const int32_t *handle, int32_t *recno, const void *tic, int32_t *status) {
  qxf::entry([&] {
    Slot *slot = table().find_open(handle, status);
    if (slot == nullptr) return;
    TicState &s = state(*handle);
    const int32_t n = s.next;
    *status = write_tic(*slot, s, n, tic);
    if (*status == 0) *recno = n;
  });
}

void ticwtr_(const int32_t *handle, const int32_t *recno, const void *tic, int32_t *status) {
  qxf::entry([&] {
    Slot *slot = table().find_open(handle, status);
    if (slot == nullptr) return;
    *status = write_tic(*slot, state(*handle), *recno, tic);
  });
}

void ticgeta_(const int32_t *handle, const int32_t *recno, void *bytes, int32_t *status) {
  qxf::entry([&] {
    Slot *slot = table().find_open(handle, status);
    if (slot == nullptr) return;
    const TicState &s = state(*handle);
    std::vector<char> rec(static_cast<std::size_t>(std::max(s.record_len, 1)));
    int32_t n = *recno;
    tavget_(&slot->channel, &n, rec.data(), status);
    if (*status == 0 && s.attr_len() > 0)
      std::memcpy(bytes, rec.data() + s.attr_start() - 1, static_cast<std::size_t>(s.attr_len()));
  });
}

void ticputa_(const int32_t *handle, const int32_t *recno, const void *bytes, int32_t *status) {
  qxf::entry([&] {
    Slot *slot = table().find_open(handle, status);
    if (slot == nullptr) return;
    TicState &s = state(*handle);
    int32_t n = *recno;
    if (n > s.count + 1) {
      *status = -1;
      return;
    }
    if (n == s.count + 1) {
      std::vector<char> rec(static_cast<std::size_t>(std::max(s.record_len, 1)));
      std::memcpy(rec.data(), bytes, static_cast<std::size_t>(s.record_len));
      tavput_(&slot->channel, &n, rec.data(), status);
      if (*status == 0) s.count = n;
      return;
    }
    if (s.id[1] + s.x[1] + s.y[1] == s.record_len) {
      *status = 0;
      return;
    }
    std::vector<char> stored(static_cast<std::size_t>(std::max(s.record_len, 1)));
    tavget_(&slot->channel, &n, stored.data(), status);
    if (*status != 0) return;
    std::vector<char> rec(stored.size(), 0);
    std::memcpy(rec.data() + s.attr_start() - 1, bytes, static_cast<std::size_t>(s.attr_len()));
    for (const Descriptor *d : {&s.x, &s.y, &s.id})
      std::memcpy(rec.data() + (*d)[0] - 1, stored.data() + (*d)[0] - 1,
                  static_cast<std::size_t>((*d)[1]));
    tavput_(&slot->channel, &n, rec.data(), status);
  });
}

void ticrec_(const int32_t *handle, int32_t *count) {
  qxf::entry([&] {
    *count = 0;
    Slot *slot = table().find_open(handle);
    if (slot != nullptr) tavrec_(&slot->channel, count);
  });
}

int32_t ticval_(const int32_t *handle, const int32_t *kind) {
  return qxf::entry(int32_t{0}, [&]() -> int32_t {
    const char tag[] = "TICVAL";
    if (!HandleTable::in_range(*handle)) {
      mesrtn_(tag, sizeof tag - 1);
      mesint_(handle);
      fatal_text("Bad channel number (%1%).");
    }
    const Slot &slot = table().slot(*handle);
    if (!slot.open()) {
      mesrtn_(tag, sizeof tag - 1);
      mesint_(handle);
      fatal_text("Channel %1% is not open!");
    }
    const TicState &s = state(*handle);
    switch (*kind) {
      case 1:
        return slot.channel;
      case 2:
        return slot.is_double() ? kDoublePrecision : kSinglePrecision;
      case 3:
        return s.record_len;
      case 4:
        return s.count;
      default:
        mesrtn_(tag, sizeof tag - 1);
        mesint_(kind);
        fatal_text("(%1%) is not a legal kind value.");
    }
  });
}

void ticmnx_(const int32_t *handle, double *box, int32_t *status) {
  qxf::entry([&] {
    if (table().find_open(handle, status) == nullptr) return;
    ticrew_(handle);
    const double start = kBoxStart;
    double b[4] = {start, start, -start, -start};
    unsigned char tic[24];
    int32_t recno = 0, st = 0;
    for (;;) {
      ticrd_(handle, &recno, tic, &st);
      if (st != 0) break;
      double x = 0, y = 0;
      std::memcpy(&x, tic, sizeof x);
      std::memcpy(&y, tic + kOffsetY, sizeof y);
      b[0] = std::min(b[0], x);
      b[1] = std::min(b[1], y);
      b[2] = std::max(b[2], x);
      b[3] = std::max(b[3], y);
    }
    ticrew_(handle);
    std::copy(std::begin(b), std::end(b), box);
    *status = b[0] > b[2] ? -1 : 0;
  });
}

void ticexi_(const char *cover, int32_t *exists, size_t cover_len) {
  qxf::entry([&] {
    const Name cov = name(cover, cover_len);
    *exists = path_exists(file_path(cov, kTicCode)) ||
                      path_exists(file_path(cov, kTicCode + kDoubleOffset))
                  ? -1
                  : 0;
  });
}

void ticdel_(const char *cover, const int32_t *kfile, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    const int32_t kind = *kfile == kKfileAlternate ? kAlternateKind : kTableKind;
    TableName t = table_name(name(cover, cover_len), kind);
    const int32_t with_data = 1;
    tavers_(t.name.data(), t.dir.data(), t.owner.data(), &with_data, status, t.name.size(),
            t.dir.size(), t.owner.size());
  });
}

// ticren_: the file moves first; when the table cannot follow it (rename
// or path record), the file moves back so that file and table agree.
void ticren_(const char *cover, const int32_t *kopt, int32_t *status, size_t cover_len) {
  qxf::entry([&] {
    const Name cov = name(cover, cover_len);
    const bool to_own = *kopt == kKoptAlternateToOwn;
    int32_t from_code = to_own ? kTicCode + kAlternateOffset : kTicCode;
    int32_t to_code = to_own ? kTicCode : kTicCode + kAlternateOffset;
    if (!path_exists(file_path(cov, from_code))) {
      from_code += kDoubleOffset;
      to_code += kDoubleOffset;
    }
    const Path from = file_path(cov, from_code);
    const Path to = file_path(cov, to_code);
    irenam_(from.data(), to.data(), status, from.size(), to.size());
    if (*status != 0) return;
    TableName a = table_name(cov, to_own ? kAlternateKind : kTableKind);
    TableName b = table_name(cov, to_own ? kTableKind : kAlternateKind);
    tavrnf_(a.name.data(), b.name.data(), a.dir.data(), a.owner.data(), status, a.name.size(),
            b.name.size(), a.dir.size(), a.owner.size());
    if (*status == 0) {
      rextrn_(b.name.data(), to.data(), b.dir.data(), b.owner.data(), status, b.name.size(),
              to.size(), b.dir.size(), b.owner.size());
      if (*status != 0) {
        int32_t ignored = 0;
        tavrnf_(b.name.data(), a.name.data(), a.dir.data(), a.owner.data(), &ignored,
                b.name.size(), a.name.size(), a.dir.size(), a.owner.size());
      }
    }
    if (*status != 0) {
      int32_t ignored = 0;
      irenam_(to.data(), from.data(), &ignored, to.size(), from.size());
    }
  });
}

void ticcpy_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    int32_t source = 0, st = 0;
    ticopn_(&source, from, &kReadOnly, &kKfileOwn, &st, from_len);
    if (st != 0) {
      *status = kCopyNoSource;
      return;
    }
    const int32_t precision = coverage_precision(name(to, to_len));
    if (precision == 0) {
      ticcls_(&source);
      fatal_text("Output TIC file does not exist (TICCPY)");
    }
    int32_t target = 0;
    ticcre_(&target, to, &precision, &kKfileOwn, &source, &st, to_len);
    if (st != 0) {
      ticcls_(&source);
      *status = kCopyNoTarget;
      return;
    }
    int32_t expected = 0;
    ticrec_(&source, &expected);
    std::vector<char> bytes(static_cast<std::size_t>(kRecordMax));
    unsigned char tic[24];
    int32_t result = 0, read = 0;
    for (;;) {
      int32_t recno = 0;
      ticrd_(&source, &recno, tic, &st);
      if (st != 0) {
        if (read < expected) result = kCopyFailed;
        break;
      }
      ++read;
      int32_t written = 0;
      ticwt_(&target, &written, tic, &st);
      int32_t ast = 0;
      if (st == 0) ticgeta_(&source, &recno, bytes.data(), &ast);
      if (st == 0 && ast == 0) ticputa_(&target, &written, bytes.data(), &ast);
      if (st != 0 || ast != 0) {
        result = kCopyFailed;
        break;
      }
    }
    ticcls_(&source);
    ticcls_(&target);
    *status = result;
  });
}

// ---- value-argument twins ------------------------------------------------------

namespace tw = qxf::ff::twins;

int32_t ticclsC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::handle_only(&ticcls_, h); });
}
int32_t ticrewC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::handle_only(&ticrew_, h); });
}
// An empty cover is passed on: the routine is asked about a text of length 0.
int32_t ticexiC(const char *cover) {
  return qxf::entry(int32_t{0}, [&] { return tw::exists(&ticexi_, cover, false); });
}
int32_t ticopnC(const char *cover, int32_t iotype, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::open(&ticopn_, cover, iotype, kfile); });
}
int32_t ticcreC(const char *cover, int32_t precision, int32_t kfile, int32_t templ) {
  return qxf::entry(int32_t{-1}, [&] {
    const qxf::twin::Text c(cover);
    int32_t handle = 0, status = 0;
    ticcre_(&handle, c.data, &precision, &kfile, &templ, &status, c.size);
    return qxf::twin::handle_or_status(handle, status);
  });
}
int32_t ticrdC(int32_t h, int32_t *recno, void *tic) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_next(&ticrd_, h, recno, tic); });
}
int32_t ticrdrC(int32_t h, int32_t n, void *tic) {
  return qxf::entry(int32_t{-1}, [&] { return tw::read_number(&ticrdr_, h, n, tic); });
}
int32_t ticwtC(int32_t h, int32_t *recno, const void *tic) {
  return qxf::entry(int32_t{-1}, [&] {
    int32_t status = 0;
    ticwt_(&h, recno, tic, &status);
    return status;
  });
}
int32_t ticwtrC(int32_t h, int32_t n, const void *tic) {
  return qxf::entry(int32_t{-1}, [&] {
    int32_t status = 0;
    ticwtr_(&h, &n, tic, &status);
    return status;
  });
}
int32_t ticrecC(int32_t h) {
  return qxf::entry(int32_t{0}, [&] { return tw::value(&ticrec_, h); });
}
int32_t ticmnxC(int32_t h, double *box) {
  return qxf::entry(int32_t{-1}, [&] {
    int32_t status = 0;
    ticmnx_(&h, box, &status);
    return status;
  });
}
int32_t ticdelC(const char *cover, int32_t kfile) {
  return qxf::entry(int32_t{-1}, [&] { return tw::cover_number(&ticdel_, cover, kfile); });
}
int32_t ticrenC(const char *cover, int32_t kopt) {
  return qxf::entry(int32_t{-1}, [&] { return tw::cover_number(&ticren_, cover, kopt); });
}
int32_t ticcpyC(const char *from, const char *to) {
  return qxf::entry(int32_t{-1}, [&] { return tw::copy(&ticcpy_, from, to); });
}
