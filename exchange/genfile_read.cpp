// Generate files: the readers and the extent scan (doc/
// generate_files.md).  This file opens a generate file for reading
// (gbfopen_, with the code table its code argument names), returns its
// lines, in pieces of at most 20,000 vertices, and its points (gbfread_,
// gbfrlin_, gbfrpnt_), and finds the extent of a whole file (bfbox_), with
// their value-argument twins.
//
// State: none of its own beyond the channel table of genfile_write.cpp;
// per channel, the reading state of a line being returned in pieces (its
// carry-over vertex, its code and whether it was selected) and whether the
// line being read has a vertex without z.  Fixed limits: records of 80
// characters, line pieces of 20,000 vertices.
//
// The code tables of files whose code argument names an item are lookup
// tables of the table commands (opntbl_, seatbl_, clstbl_).
//
// The readers take the physical end of the file anywhere before its final
// "END" (inside a line, or where a feature or the final "END" is expected)
// as a read error, -6, so that a file cut short (its writer died or its
// disk filled) is never read as a whole one.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/messages.h"
#include "qxbase/strings.h"
#include "qxbase/textunit.h"
#include "qxfeat/exchange.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/tablecmds.h"
#include "exchange/genfile.hpp"

namespace qxf::genfile {
namespace {

// A record as it is examined: 80 characters, upper case, tabs, carriage
// returns and NULs as blanks.
using Record = std::array<char, kRecordLen>;

// A character as a record holds it: upper case, a tab, carriage return or
// NUL as a blank (in arithmetic, so that a line is converted a vector at a
// time).
constexpr char normal(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  const auto up = static_cast<unsigned char>(c - 'a') < 26u ? static_cast<unsigned char>(c - 32) : c;
  return is_blank(static_cast<char>(up)) ? ' ' : static_cast<char>(up);
}

// The next line as the text unit holds it: 0, -1 at the physical end, -6 a
// read error.
int32_t read_text(const Channel &c, const char *&line, std::size_t &n) {
  const int32_t st = qxb_lun_read_view(c.unit, &line, &n);
  return st == 0 || st == -1 ? st : -6;
}

// A line as a record: cut or padded to 80 characters and normalised.
void to_record(const char *line, std::size_t n, Record &r) {
  n = std::min(n, r.size());
  std::memcpy(r.data(), line, n);
  std::fill(r.begin() + static_cast<std::ptrdiff_t>(n), r.end(), ' ');
  for (char &c : r) c = normal(c);  // the whole record: a vector at a time
}

// Reads the next record: 0, -1 at the physical end, -6 a read error.
int32_t read_record(const Channel &c, Record &r) {
  const char *line = nullptr;
  std::size_t n = 0;
  const int32_t st = read_text(c, line, n);
  if (st == 0) to_record(line, n, r);
  else r.fill(' ');
  return st;
}

// The code table's name and key item from the file-name part of the path,
// in its directory.
void code_table(std::string_view path, std::string &table, std::string &key) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view dir = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.find('.');
  table = std::string(dir) + (dot == std::string_view::npos ? std::string(file) + "." : std::string(file.substr(0, dot + 1))) + "code";
  key = std::string(file.substr(0, dot)) + "-ID";
}

// ---- readers ---------------------------------------------------------------

// The physical end of the file before the final "END" was read: a file cut
// short (its writer died or its disk filled), which the readers report as a
// read error rather than take for a whole file.
int32_t cut_short(int32_t &n, std::string_view routine, std::string_view text) {
  tag(routine);
  nonfatal(text);
  n = 0;
  return -6;
}

int32_t read_line(int32_t ch, int32_t &code, double *xy, float *z, int32_t &n, bool &keep) {
  Channel &c = channel(ch);
  if (c.kind != kLineFile || c.unit == 0) fatal("Feature type is not line (GBFRLIN).");
  if (!c.read) fatal("Attempt to read write only break file (GBFRLIN)");
  n = 1;
  keep = true;
  int32_t status = 0;
  Record r;
  if (!c.fresh) {
    code = c.saved_code;
    keep = c.saved_keep;
    status = c.saved_status;
    xy[0] = c.carry.x;
    xy[1] = c.carry.y;
    z[0] = c.carry.z;
    n = 2;
  } else {
    c.missing_z = false;
    const int32_t st = read_record(c, r);
    if (st == -6) {
      tag("GBFRLIN");
      nonfatal("Error while reading generate file (GBFRLIN)");
      n = 0;
      return -6;
    }
    const std::string_view rec(r.data(), r.size());
    if (st == -1 && !c.ended)
      return cut_short(n, "GBFRLIN", "Error while reading generate file (GBFRLIN)");
    if (st == -1 || is_end(rec)) {
      c.ended = true;
      n = 0;
      return -1;
    }
    std::size_t at = 0;
    double v = 0;
    int32_t id = 0;
    if (!decode(next_field(rec, at), v) || !to_int(v, id)) {
      n = 0;
      return -2;
    }
    code = id;
    if (surface_type(c, code, keep) != 0) status = -3;
    c.saved_code = code;
    c.saved_keep = keep;
    c.saved_status = status;
  }
  for (;;) {
    const char *line = nullptr;
    std::size_t length = 0;
    if (read_text(c, line, length) != 0) {
      tag("GBFRLIN");
      nonfatal("Error while reading generate file (GBFRLIN)");
      c.fresh = true;
      keep = true;
      return -6;
    }
    double x = 0, y = 0;
    float zv = 0;
    // Most vertex records decode as they lie; the rest (and "END") as
    // records.
    if (!quick_vertex(line, length, x, y, zv)) {
      to_record(line, length, r);
      if (is_end(std::string_view(r.data(), r.size()))) break;
      if (decode_xyz(r.data(), r.size(), x, y, zv, true) != 0) {
        tag("GBFRLIN");
        nonfatal("Unable to decode generate file (GBFRLIN)");
        c.fresh = true;
        keep = true;
        return -2;
      }
    }
    const auto i = static_cast<std::size_t>(n - 1);
    xy[2 * i] = x;
    xy[2 * i + 1] = y;
    if (zv == kNoZ || code == kBarrier) zv = missing_value;
    z[i] = zv;
    if (code != kBarrier && zv == missing_value) c.missing_z = true;
    ++n;
    if (n > kPiece) {
      c.fresh = false;
      c.carry = {xy[2 * (kPiece - 1)], xy[2 * (kPiece - 1) + 1], z[kPiece - 1]};
      n = kPiece;
      if (status == 0 && closed_type(code)) {
        tag("GBFRLIN");
        nonfatal_int("Surface feature type %1%must be in one arc (GBFRLIN).", std::abs(code));
        keep = true;
        return -12;
      }
      return status;
    }
  }
  c.fresh = true;
  n -= 1;
  const bool missing = c.missing_z;
  c.missing_z = false;
  if (status != 0) {
    keep = true;
    return status;
  }
  if (closed_type(code) && n >= 1) {
    const auto last = static_cast<std::size_t>(n - 1);
    if (xy[0] != xy[2 * last] || xy[1] != xy[2 * last + 1]) {
      tag("GBFRLIN");
      nonfatal_int("Surface feature type %1% is not topologically closed (GBFRLIN).", code);
      keep = true;
      return -5;
    }
    if (z[0] != z[last]) {
      tag("GBFRLIN");
      nonfatal_int("Surface feature type %1%has different starting and ending Z (GBFRLIN).", code);
      keep = true;
      return -13;
    }
  }
  if (missing) {
    if (replace_type(code)) {
      tag("GBFRLIN");
      nonfatal_int("Surface feature type %1% replace must have Z", code);
      keep = true;
      return -7;
    }
    code = -code;
  }
  if (replace_type(code))
    for (int32_t i = 1; i < n; ++i) z[i] = z[0];
  return 0;
}

int32_t read_point(int32_t ch, int32_t &code, double *xy, float &z, bool &keep) {
  Channel &c = channel(ch);
  if (c.kind != kPointFile || c.unit == 0) fatal("Feature type is not point (GBFRPNT).");
  if (!c.read) fatal("Attempt to read write only break file (GBFRPNT)");
  keep = true;
  Record r;
  const int32_t st = read_record(c, r);
  if (st == -6) {
    tag("GBFRPNT");
    nonfatal("Error while reading generate file (GBFRPNT).");
    return -6;
  }
  if (st == -1 && !c.ended) {
    int32_t none = 0;
    return cut_short(none, "GBFRPNT", "Error while reading generate file (GBFRPNT).");
  }
  if (st == -1 || is_end(std::string_view(r.data(), r.size()))) {
    c.ended = true;
    return -1;
  }
  int32_t id = 0;
  double x = 0, y = 0;
  float zv = 0;
  if (decode_ixyz(r.data(), r.size(), id, x, y, zv) != 0) {
    tag("GBFRPNT");
    nonfatal("Unable to decode generate file (GBFRPNT).");
    return -2;
  }
  int32_t status = 0;
  code = id;
  if (surface_type(c, code, keep) != 0) status = -3;
  if (code != 0 && code != 1) {
    tag("GBFRPNT");
    nonfatal_int("Invalid surface feature type %1% encountered in point generate file (GBFRPNT).",
                 code);
    status = -4;
  }
  xy[0] = x;
  xy[1] = y;
  z = zv;
  if (std::trunc(static_cast<double>(zv)) == -9999.0 || zv == missing_value) {
    tag("GBFRPNT");
    nonfatal("Missing data value encountered in point generate file (GBFRPNT).");
    status = -5;
  }
  return status;
}

int32_t read_any(int32_t ch, int32_t &code, double *xy, float *z, int32_t &n) {
  Channel &c = channel(ch);
  if (!c.read || c.unit == 0) fatal("Attempt to read write only break file (GBFREAD)");
  for (;;) {
    bool keep = true;
    int32_t status = 0;
    if (c.kind == kLineFile) {
      status = read_line(ch, code, xy, z, n, keep);
      if (n == 1) {
        tag("GBFREAD");
        const int32_t four = 4, three = 3;
        mesdbl_(&xy[0], &four);
        mesdbl_(&xy[1], &four);
        mesrl_(&z[0], &three);
        const std::string_view t = "Break line with one point (GBFREAD): %1%, %2%, %3%";
        const int32_t number = -1;
        warn_(t.data(), &number, t.size());
        n = 2;
        xy[2] = xy[0];
        xy[3] = xy[1];
        z[1] = z[0];
        return status;
      }
    } else if (c.kind == kPointFile) {
      status = read_point(ch, code, xy, z[0], keep);
      n = 1;
    } else {
      fatal("Bad KINDBF value (GBFREAD).");
    }
    if (keep) return status;
  }
}

int32_t open_file(const char *name, std::size_t name_len, int32_t type, char *code_text,
                  std::size_t code_len, int32_t mask, int32_t &out) {
  if (type != kLineFile && type != kPointFile) fatal("Invalid generate file type argument (GBFOPEN)");
  const int32_t ch = free_channel("No more channels available (GBFOPEN).");
  Channel &c = channel(ch);
  int32_t unit = 0, st = 0;
  afopnr_(&unit, name, &st, name_len);
  if (st != 0) return st;
  c = Channel{};
  c.unit = unit;
  c.mask = mask;
  c.code = file_code(code_text, code_len);
  if (c.code == kCodeTable) {
    std::string table, key;
    code_table(qxb::trim_both(qxb::trim_field(name, name_len)), table, key);
    std::array<char, kPathLen> t;
    std::array<char, kKeyItemLen> k;
    qxb::put_field(t.data(), t.size(), table);
    qxb::put_field(k.data(), k.size(), key);
    int32_t slot = 0;
    st = -1;
    opntbl_(&slot, t.data(), k.data(), code_text, &st, t.size(), k.size(), code_len);
    if (st != 0) {
      afcls_(&c.unit);
      c = Channel{};
      meschrC(table.c_str());
      tag("GBFOPEN");
      nonfatal("Unable to open table %1% (GBFOPEN).");
      return -5;
    }
    c.slot = slot;
    c.table = true;
  } else if (c.code >= 0 && c.code <= kBarrier) {
    c.fixed = true;
  }
  c.kind = type;
  c.fresh = true;
  c.read = true;
  out = ch;
  return 0;
}

int32_t scan_box(const char *name, std::size_t name_len, int32_t type, double *box, float *zrange,
                 int32_t &count) {
  count = 0;
  const int32_t one = 1;
  mesoff_(&one);
  scanning = true;
  std::vector<double> xy(2 * kPiece + 4);
  std::vector<float> z(kPiece + 2);
  int32_t ch = 0;
  auto finish = [&](int32_t status) {
    if (ch > 0) close_channel(ch);
    scanning = false;
    const int32_t zero = 0;
    messet_(&zero);
    meson_();
    return status;
  };
  char blank = ' ';
  int32_t st = open_file(name, name_len, type, &blank, 1, 0, ch);
  if (st != 0) {
    ch = 0;
    return finish(st);
  }
  int32_t code = 0, n = 0;
  for (;;) {
    st = read_any(ch, code, xy.data(), z.data(), n);
    if (st < 0 && st != -3 && st != -4) return finish(st);
    if (n >= 1 && z[0] != missing_value) break;
  }
  box[0] = box[2] = xy[0];
  box[1] = box[3] = xy[1];
  zrange[0] = zrange[1] = z[0];
  close_channel(ch);
  ch = 0;
  st = open_file(name, name_len, type, &blank, 1, 0, ch);
  if (st != 0) {
    ch = 0;
    return finish(st);
  }
  for (;;) {
    st = read_any(ch, code, xy.data(), z.data(), n);
    if (st == -6) return finish(st);
    if (st < 0 && st != -3 && st != -4) break;
    for (int32_t i = 0; i < n; ++i) {
      const double x = xy[2 * static_cast<std::size_t>(i)], y = xy[2 * static_cast<std::size_t>(i) + 1];
      if (x < box[0]) box[0] = x; else if (x > box[2]) box[2] = x;
      if (y < box[1]) box[1] = y; else if (y > box[3]) box[3] = y;
      const float zi = z[static_cast<std::size_t>(i)];
      if (zi != missing_value) {
        if (zi < zrange[0]) zrange[0] = zi; else if (zi > zrange[1]) zrange[1] = zi;
      }
    }
    ++count;
  }
  return finish(0);
}

}  // namespace
}  // namespace qxf::genfile

using namespace qxf::genfile;

// ---- exported routines ---------------------------------------------------------

void gbfopen_(int32_t *ch, const char *name, const int32_t *type, char *code, const int32_t *mask,
              int32_t *status, size_t name_len, size_t code_len) {
  qxf::entry([&] { *status = open_file(name, name_len, *type, code, code_len, *mask, *ch); });
}
void gbfread_(const int32_t *ch, int32_t *code, double *xy, float *z, int32_t *n,
              int32_t *status) {
  qxf::entry([&] { *status = read_any(*ch, *code, xy, z, *n); });
}

void gbfrlin_(const int32_t *ch, int32_t *code, double *xy, float *z, int32_t *n, int32_t *keep,
              int32_t *status) {
  qxf::entry([&] {
    bool k = true;
    *status = read_line(*ch, *code, xy, z, *n, k);
    *keep = qxb::logical(k);
  });
}

void gbfrpnt_(const int32_t *ch, int32_t *code, double *xy, float *z, int32_t *keep,
              int32_t *status) {
  qxf::entry([&] {
    bool k = true;
    *status = read_point(*ch, *code, xy, *z, k);
    *keep = qxb::logical(k);
  });
}

void bfbox_(const char *name, const int32_t *type, double *box, float *zrange, int32_t *count,
            int32_t *status, size_t name_len) {
  qxf::entry([&] { *status = scan_box(name, name_len, *type, box, zrange, *count); });
}

// ---- value-argument twins ----------------------------------------------------------
int32_t gbfopenC(const char *name, int32_t type, const char *code, int32_t mask) {
  return qxf::entry(int32_t{-1}, [&] {
    const qxf::twin::Text n(name), c(code);
    std::string text(c.data, c.size);  // gbfcode_ may rewrite the argument
    int32_t ch = 0, status = 0;
    gbfopen_(&ch, n.data, &type, text.data(), &mask, &status, n.size, text.size());
    return status != 0 ? status : ch;
  });
}
int32_t gbfreadC(int32_t ch, int32_t *code, double *xy, float *z, int32_t *n) {
  return qxf::entry(int32_t{-6}, [&] {
    int32_t status = 0;
    gbfread_(&ch, code, xy, z, n, &status);
    return status;
  });
}

int32_t gbfrlinC(int32_t ch, int32_t *code, double *xy, float *z, int32_t *n, int32_t *keep) {
  return qxf::entry(int32_t{-6}, [&] {
    int32_t status = 0, k = 0;
    gbfrlin_(&ch, code, xy, z, n, &k, &status);
    if (keep != nullptr) *keep = qxb::is_true(k) ? 1 : 0;
    return status;
  });
}

int32_t gbfrpntC(int32_t ch, int32_t *code, double *xy, float *z, int32_t *keep) {
  return qxf::entry(int32_t{-6}, [&] {
    int32_t status = 0, k = 0;
    gbfrpnt_(&ch, code, xy, z, &k, &status);
    if (keep != nullptr) *keep = qxb::is_true(k) ? 1 : 0;
    return status;
  });
}
