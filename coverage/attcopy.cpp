// Attribute-table copies by class: the copy of one coverage's attribute
// table of a class (AAT, PAT, NAT, RAT, SEC, TAT, a region subclass's PAT)
// into the table of the same class of another coverage, which is created
// with the source as template (tavcat_: standard items in the target's
// precision, then the source's further items).
//
// One frame serves every class: open the source read-only, create the
// target, move exactly the source's record count of records, close both.
// What differs per class is the record move (kMoves): the arc and polygon
// tables hold floating standard items whose width follows the coverage
// precision (4 bytes single, 8 double), so their records are rebuilt from
// the leading bytes, the converted floats and the rest of the record moved
// to its new place; the node, route and section tables are copied byte for
// byte while the largest value of one integer word is kept; the annotation
// table goes through the engine's copy.
//
// Failure rule: every table opened is closed on every path; a read that
// fails before the source's last record is a failed copy (-1), a write that
// fails is -4; the target created before a failure stays (the callers
// report), except the region subclass table whose number item is missing,
// which is erased before the fatal message.
//
// State: none.  Limits: a record of at most 4096 bytes (kRecordBytes), the
// largest a table holds.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxfeat/coverage.h"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"
#include "coverage/table_set.hpp"

namespace {

constexpr std::int32_t kRecordBytes = 4096;  // the largest table record
constexpr std::int32_t kReadOnly = 1;
constexpr std::int32_t kRecordLengthFact = 2;  // tavinf_: the record length
constexpr std::size_t kSubField = 32;          // a subclass name
constexpr std::size_t kItemField = 16;         // an item name

// Class types of the attribute tables copied here.
constexpr std::int32_t kArc = 2, kPolygon = 3, kNode = 4, kAnnotation = 6, kSection = 7,
                       kRoute = 8, kRegion = 11;

// Statuses of the copies, in the order of the checks.
constexpr std::int32_t kNoSource = -1;     // the source does not open, or a read failed
constexpr std::int32_t kNoTarget = -2;     // the target cannot be created (or no precision)
constexpr std::int32_t kNoEnumeration = -3;
constexpr std::int32_t kWriteFailed = -4;  // a record write failed

// How a record goes over: `lead` bytes unchanged, then `floats` floating
// items of 4p bytes converted, then the rest moved as one range.  A class
// copied byte for byte has no floats; `largest_word` (from 1, 0 none) names
// the 4-byte integer word whose largest value is kept.
struct Move {
  std::int32_t lead;
  std::int32_t floats;
  std::int32_t largest_word;
};
constexpr Move kArcMove{16, 1, 0};      // FNODE#, TNODE#, LPOLY#, RPOLY#; LENGTH
constexpr Move kPolygonMove{0, 2, 0};   // AREA, PERIMETER
constexpr Move kNodeMove{0, 0, 3};      // the ID item of a standard NAT
constexpr Move kRouteMove{0, 0, 2};
constexpr Move kSectionMove{0, 0, 8};

std::string_view view(const char *s, std::size_t n) { return qxb::trim_field(s, n); }

using Table = qxf::cov::TableChannel;

std::int32_t record_length(std::int32_t ch) { return tavinf_(&ch, &kRecordLengthFact); }
std::int32_t record_count(std::int32_t ch) {
  std::int32_t n = 0;
  tavrec_(&ch, &n);
  return n;
}

std::int32_t precision(std::string_view cover) {
  std::int32_t p = 0;
  ctype_(cover.data(), &p, cover.size());
  return p;
}

// Opens a coverage's attribute table read-only; 0 when it does not open.
std::int32_t open_table(std::string_view cover, std::int32_t type, std::string_view sub) {
  std::array<char, kSubField> s;
  qxb::put_field(s.data(), s.size(), sub);
  std::int32_t ch = 0, st = 0;
  tavoat_(&ch, cover.data(), &type, s.data(), &kReadOnly, &st, cover.size(), s.size());
  return st == 0 ? ch : 0;
}

std::int32_t create_table(std::string_view cover, std::int32_t type, std::string_view sub,
                          std::int32_t templ) {
  std::array<char, kSubField> s;
  qxb::put_field(s.data(), s.size(), sub);
  std::int32_t ch = 0, st = 0;
  tavcat_(&ch, cover.data(), &type, s.data(), &templ, &st, cover.size(), s.size());
  if (st != 0 && ch > 0) tavcls_(&ch);
  return st == 0 ? ch : 0;
}

// One floating item of `from` bytes into `to` bytes (4 or 8 each).
void convert_float(const char *in, std::int32_t from, char *out, std::int32_t to) {
  if (from == to) {
    std::memcpy(out, in, static_cast<std::size_t>(from));
  } else if (from == 8) {
    double d;
    std::memcpy(&d, in, sizeof d);
    const float f = static_cast<float>(d);
    std::memcpy(out, &f, sizeof f);
  } else {
    float f;
    std::memcpy(&f, in, sizeof f);
    const double d = f;
    std::memcpy(out, &d, sizeof d);
  }
}

// Builds the target record from the source record.  Returns false when the
// source record is too short to hold the converted items.
bool build_record(const Move &m, const char *in, std::int32_t in_len, std::int32_t pin,
                  char *out, std::int32_t out_len, std::int32_t pout) {
  const std::int32_t win = 4 * pin, wout = 4 * pout;
  const std::int32_t in_rest = m.lead + m.floats * win;
  const std::int32_t out_rest = m.lead + m.floats * wout;
  if (in_len < in_rest || out_len < out_rest) return false;
  std::memcpy(out, in, static_cast<std::size_t>(m.lead));
  for (std::int32_t k = 0; k < m.floats; ++k)
    convert_float(in + m.lead + k * win, win, out + m.lead + k * wout, wout);
  const std::int32_t rest = std::min(in_len - in_rest, out_len - out_rest);
  std::memcpy(out + out_rest, in + in_rest, static_cast<std::size_t>(rest));
  return true;
}

std::int32_t word_at(const char *rec, std::int32_t word) {
  std::int32_t v = 0;
  std::memcpy(&v, rec + 4 * (word - 1), sizeof v);
  return v;
}

// What a record copy needs beyond the two channels: the precisions (equal
// for a byte-for-byte copy), the first source record, and the item that
// gets the target record number (a region subclass made from the PAT).
struct Plan {
  Move move{0, 0, 0};
  std::int32_t pin = 1, pout = 1;
  std::int32_t first = 1;        // the first source record copied
  const std::int32_t *numbered = nullptr;  // descriptor of the numbered item
};

// Moves the source records first .. count to target records 1, 2, ...
// Status 0, kNoSource for a read that fails before the last record,
// kWriteFailed for a failed write.
std::int32_t move_records(std::int32_t src, std::int32_t dst, const Plan &p,
                          std::int32_t *largest) {
  const std::int32_t in_len = record_length(src);
  const std::int32_t out_len = record_length(dst);
  if (in_len <= 0 || in_len > kRecordBytes || out_len <= 0 || out_len > kRecordBytes)
    return kNoSource;
  const std::int32_t count = record_count(src);
  std::array<char, kRecordBytes> in{}, out{};
  if (largest != nullptr) *largest = 0;
  std::int32_t target = 1;
  for (std::int32_t n = p.first; n <= count; ++n, ++target) {
    std::int32_t st = 0;
    tavget_(&src, &n, in.data(), &st);
    if (st != 0) return kNoSource;
    char *rec = in.data();
    if (p.move.floats > 0) {
      out.fill(0);
      if (!build_record(p.move, in.data(), in_len, p.pin, out.data(), out_len, p.pout))
        return kNoSource;
      rec = out.data();
    }
    if (p.numbered != nullptr) {
      const double number = target;
      char blank = ' ';
      std::int32_t est = 0;
      tavenc_(p.numbered, &number, &blank, &out_len, rec, &est, 1);
    }
    if (largest != nullptr && p.move.largest_word > 0 && in_len >= 4 * p.move.largest_word)
      *largest = std::max(*largest, word_at(in.data(), p.move.largest_word));
    tavput_(&dst, &target, rec, &st);
    if (st != 0) return kWriteFailed;
  }
  return 0;
}

// The whole copy of one table: source and target classes and subclasses.
// Precisions are checked only for a copy that converts (Move.floats > 0):
// a missing source precision gives `no_from`, a missing target one -2.
struct Copy {
  std::string_view from, from_sub, to, to_sub;
  std::int32_t from_type, to_type;
  Move move;
  std::int32_t no_from = kNoTarget;  // the status of a source without precision
};

std::int32_t copy_table(const Copy &c, std::int32_t *largest) {
  Table src, dst;
  src.channel = open_table(c.from, c.from_type, c.from_sub);
  if (src.channel == 0) return kNoSource;
  dst.channel = create_table(c.to, c.to_type, c.to_sub, src.channel);
  if (dst.channel == 0) return kNoTarget;
  Plan p;
  p.move = c.move;
  if (c.move.floats > 0) {
    p.pin = precision(c.from);
    p.pout = precision(c.to);
    if (p.pin == 0) return c.no_from;
    if (p.pout == 0) return kNoTarget;
  }
  return move_records(src.channel, dst.channel, p, largest);
}

// The engine's copy (tavcpy_), checked to have moved every record.
std::int32_t engine_copy(std::string_view from, std::string_view from_sub, std::string_view to,
                         std::string_view to_sub, std::int32_t type) {
  Table src, dst;
  src.channel = open_table(from, type, from_sub);
  if (src.channel == 0) return kNoSource;
  dst.channel = create_table(to, type, to_sub, src.channel);
  if (dst.channel == 0) return kNoTarget;
  std::int32_t st = 0;
  tavcpy_(&src.channel, &dst.channel, &st);
  if (st != 0) return kWriteFailed;
  if (record_count(dst.channel) < record_count(src.channel)) return kNoSource;
  return 0;
}

// One subclass, or every subclass of the class that the source has with an
// attribute table ("*"), each to the same subclass name in the target.
template <class One>
std::int32_t by_subclass(std::string_view from, std::string_view from_sub, std::int32_t type,
                         std::string_view to_sub, One one) {
  if (from_sub != "*") return one(from_sub, to_sub);
  std::int32_t ch = 0, st = 0;
  copen_(&ch, from.data(), &type, &st, from.size());
  if (st != 0) return kNoEnumeration;
  std::int32_t result = 0;
  for (;;) {
    std::int32_t t = 0, found = 0;
    std::array<char, kSubField> sub;
    centry_(&ch, &t, sub.data(), &found, sub.size());
    if (t == 0) break;
    if (found == 1) continue;
    const std::string name(view(sub.data(), sub.size()));
    result = one(name, name);
    if (result != 0) break;
  }
  cclose_(&ch);
  return result;
}

void fatal_region_item() {
  const std::int32_t n = -1;
  mesrtn_("PATCPY2", 7);
  const char text[] = "Item definition error for region PAT";
  fatal_(text, &n, sizeof text - 1);
}

// Erases the attribute table just created in the target coverage.
void erase_created(std::string_view cover, std::int32_t type, std::string_view sub) {
  std::array<char, kSubField> s;
  qxb::put_field(s.data(), s.size(), sub);
  const std::int32_t keep_file = 0;
  std::int32_t st = 0;
  tavdat_(cover.data(), &type, s.data(), &keep_file, &st, cover.size(), s.size());
}

}  // namespace

void aatcpy_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    *status = kNoTarget;  // what a fatal message inside leaves
    *status = copy_table({view(from, from_len), "", view(to, to_len), "", kArc, kArc, kArcMove},
                         nullptr);
  });
}

void patcpy_(const char *from, const char *to, int32_t *status, size_t from_len, size_t to_len) {
  qxf::entry([&] {
    *status = kNoTarget;  // what a fatal message inside leaves
    *status = copy_table({view(from, from_len), "", view(to, to_len), "", kPolygon, kPolygon,
                          kPolygonMove, kNoSource},
                         nullptr);
  });
}

// patcpy2_: the coverage PAT into a region subclass drops record 1 (the
// outside polygon) and numbers the subclass item of each record.
void patcpy2_(const char *from, const char *from_sub, const char *to, const char *to_sub,
              int32_t *status, size_t from_len, size_t from_sub_len, size_t to_len,
              size_t to_sub_len) {
  qxf::entry([&] {
    *status = kNoTarget;  // what a fatal message inside leaves
    const std::string_view f = view(from, from_len), fs = view(from_sub, from_sub_len);
    const std::string_view t = view(to, to_len), ts = view(to_sub, to_sub_len);
    const std::int32_t from_type = fs.empty() ? kPolygon : kRegion;
    const std::int32_t to_type = ts.empty() ? kPolygon : kRegion;
    const bool into_region = fs.empty() && !ts.empty();
    Table src, dst;
    src.channel = open_table(f, from_type, fs);
    if (src.channel == 0) {
      *status = kNoSource;
      return;
    }
    if (into_region) {
      std::array<char, kRecordBytes> rec;
      std::int32_t one = 1, st = 0;
      tavget_(&src.channel, &one, rec.data(), &st);
      if (st != 0) {
        *status = 0;  // an empty PAT makes no subclass table
        return;
      }
    }
    dst.channel = create_table(t, to_type, ts, src.channel);
    if (dst.channel == 0) {
      *status = kNoTarget;
      return;
    }
    Plan p;
    p.move = kPolygonMove;
    std::array<std::int32_t, 5> desc{};
    if (into_region) {
      std::string item(ts);
      item += '#';
      std::array<char, kItemField> name;
      qxb::put_field(name.data(), name.size(), item);
      std::int32_t kind = 0;
      tavexi_(&dst.channel, name.data(), desc.data(), &kind, name.size());
      if (kind == 0) {
        src.close();
        dst.close();
        erase_created(t, to_type, ts);
        *status = kNoTarget;
        fatal_region_item();
        return;
      }
      p.first = 2;
      p.numbered = desc.data();
    }
    p.pin = precision(f);
    p.pout = precision(t);
    if (p.pin == 0) {
      *status = kNoSource;
      return;
    }
    if (p.pout == 0) {
      *status = kNoTarget;
      return;
    }
    *status = move_records(src.channel, dst.channel, p, nullptr);
  });
}

void natcpy_(const char *from, const char *to, int32_t *largest, int32_t *status,
             size_t from_len, size_t to_len) {
  qxf::entry([&] {
    *status = kNoTarget;  // what a fatal message inside leaves
    *status = copy_table({view(from, from_len), "", view(to, to_len), "", kNode, kNode, kNodeMove},
                         largest);
  });
}

namespace {

std::int32_t word_copies(const char *from, const char *from_sub, const char *to,
                         const char *to_sub, int32_t *largest, size_t from_len,
                         size_t from_sub_len, size_t to_len, size_t to_sub_len,
                         std::int32_t type, const Move &move) {
  const std::string_view f = view(from, from_len), t = view(to, to_len);
  *largest = 0;
  return by_subclass(f, view(from_sub, from_sub_len), type, view(to_sub, to_sub_len),
                     [&](std::string_view fs, std::string_view ts) {
                       return copy_table({f, fs, t, ts, type, type, move}, largest);
                     });
}

}  // namespace

void ratcpy_(const char *from, const char *from_sub, const char *to, const char *to_sub,
             int32_t *largest, int32_t *status, size_t from_len, size_t from_sub_len,
             size_t to_len, size_t to_sub_len) {
  qxf::entry([&] {
    *status = kNoTarget;  // what a fatal message inside leaves
    *status = word_copies(from, from_sub, to, to_sub, largest, from_len, from_sub_len, to_len,
                          to_sub_len, kRoute, kRouteMove);
  });
}

void seccpy_(const char *from, const char *from_sub, const char *to, const char *to_sub,
             int32_t *largest, int32_t *status, size_t from_len, size_t from_sub_len,
             size_t to_len, size_t to_sub_len) {
  qxf::entry([&] {
    *status = kNoTarget;  // what a fatal message inside leaves
    *status = word_copies(from, from_sub, to, to_sub, largest, from_len, from_sub_len, to_len,
                          to_sub_len, kSection, kSectionMove);
  });
}

void tatcpy_(const char *from, const char *from_sub, const char *to, const char *to_sub,
             int32_t *status, size_t from_len, size_t from_sub_len, size_t to_len,
             size_t to_sub_len) {
  qxf::entry([&] {
    *status = kNoTarget;  // what a fatal message inside leaves
    const std::string_view f = view(from, from_len), t = view(to, to_len);
    *status = by_subclass(f, view(from_sub, from_sub_len), kAnnotation, view(to_sub, to_sub_len),
                          [&](std::string_view fs, std::string_view ts) {
                            return engine_copy(f, fs, t, ts, kAnnotation);
                          });
  });
}
