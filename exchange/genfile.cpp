// Generate (break) files: plain text files of break lines or mass points
// with elevations, each feature with a surface-feature code (doc/
// generate_files.md).  This file holds the record layout and its decoding,
// the codes and their words, the 20-channel table, the writers, the
// readers and the extent scan.
//
// State: the channel table (20 entries, channels 1..20; a channel number
// outside that range is never indexed and counts as a free channel), the
// process-wide missing-z value (0.0 until gbfini_), and, per channel, the
// reading state of a line being returned in pieces (its carry-over vertex,
// its code and whether it was selected) and whether the line being read
// has a vertex without z.  Fixed limits: records of 80 characters, decoded
// fields of 30, line pieces of 20,000 vertices.
//
// The code tables of files whose code argument names an item are lookup
// tables of the table commands (opntbl_, seatbl_, clstbl_).
//
// A written file is whole or reported: every line is written through to
// the file on its own (the base library's text units), so a process that
// dies, or a disk that fills, leaves whole lines only, and the file ends
// with its final "END" only once gbfclos_ has written it.  The readers take
// the physical end of the file anywhere before that "END" (inside a line,
// or where a feature or the final "END" is expected) as a read error, -6,
// so that a file cut short is never read as a whole one.  A line that
// cannot be written is reported by the call that wrote it.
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

namespace {

constexpr int32_t kChannels = 20;           // channels 1..20
constexpr std::size_t kRecordLen = 80;      // a record as it is examined
constexpr std::size_t kFieldLen = 30;       // characters of a decoded number
constexpr int32_t kPiece = 20'000;          // vertices per line piece
constexpr float kNoZ = -9999.0f;            // z written for a missing one
constexpr int32_t kIdAsCode = 9998;         // each feature's id is its code
constexpr int32_t kCodeTable = 9999;        // codes from a code table
constexpr int32_t kLineFile = 1;
constexpr int32_t kPointFile = 2;
constexpr int32_t kBarrier = 10;
constexpr std::size_t kWordLen = 11;        // code arguments compared in 11 characters
constexpr std::size_t kKeyItemLen = 42;     // the code table's key item name
constexpr std::size_t kPathLen = 255;
constexpr double kInt32Max = 2147483647.0;

constexpr std::array<std::string_view, 11> kWords = {
    "IGNORE",    "MASS",     "SOFTLINE",  "HARDLINE",  "SOFTREPLACE", "HARDREPLACE",
    "SOFTCLIP",  "HARDCLIP", "SOFTERASE", "HARDERASE", "BARRIER"};

struct Vertex {
  double x = 0, y = 0;
  float z = 0;
};

struct Channel {
  int32_t unit = 0;     // UNITBF: 0 free
  int32_t kind = 0;     // KINDBF
  bool read = false;    // READBF
  int32_t code = 0;     // CODEBF
  bool fixed = false;   // FIXBF
  bool table = false;   // TABBF
  int32_t slot = 0;     // SLOTBF
  int32_t mask = 0;     // MASKBF
  bool fresh = false;   // NEWBF: the next line read starts a new feature
  // The line being returned in pieces.
  Vertex carry;
  int32_t saved_code = 0;
  int32_t saved_status = 0;  // -3 when the line's code was not established
  bool saved_keep = true;
  bool missing_z = false;
  bool ended = false;  // the final "END" has been read: the end stays the end
};

std::array<Channel, kChannels> channels;
float missing_value = 0.0f;
bool scanning = false;  // bfbox_ runs: messages stay off

Channel &channel(int32_t ch) {
  static Channel outside;  // every number outside 1..20: a free channel
  if (ch < 1 || ch > kChannels) {
    outside = Channel{};
    return outside;
  }
  return channels[static_cast<std::size_t>(ch - 1)];
}

// ---- messages ------------------------------------------------------------

void tag(std::string_view t) { mesrtn_(t.data(), t.size()); }

void fatal(std::string_view text) {
  const int32_t number = -1;
  fatal_(text.data(), &number, text.size());
}

void nonfatal(std::string_view text) {
  if (!scanning) meson_();
  const int32_t number = -1;
  nonftl_(text.data(), &number, text.size());
}

void nonfatal_int(std::string_view text, int32_t v) {
  mesint_(&v);
  nonfatal(text);
}

// ---- records -------------------------------------------------------------

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0'; }

// A record as it is examined: 80 characters, upper case, tabs and carriage
// returns as blanks.
using Record = std::array<char, kRecordLen>;

void normalise(Record &r) {
  for (char &c : r) c = is_blank(c) ? ' ' : qxb::upper(c);
}

bool is_end(std::string_view r) {
  return r.size() >= 3 && qxb::upper(r[0]) == 'E' && qxb::upper(r[1]) == 'N' &&
         qxb::upper(r[2]) == 'D';
}

// Reads the next record: 0, -1 at the physical end, -6 a read error.
int32_t read_record(const Channel &c, Record &r) {
  r.fill(' ');
  int32_t st = 0;
  lunrdl_(&c.unit, r.data(), &st, r.size());
  if (st == -1) return -1;
  if (st != 0 && st != 1) return -6;  // 1: a longer line, cut
  normalise(r);
  return 0;
}

bool write_line(const Channel &c, std::string_view line) {
  int32_t st = 0;
  lunwrl_(&c.unit, line.data(), &st, line.size());
  return st == 0;
}

// The lines of one call, each written through to the file: a line that
// cannot be written (a full disk) is reported once by the call that lost
// it, "Error while writing generate file (TAG)", and the file keeps the
// whole lines written before (the base library takes no more after a
// failed write).
class LineWriter {
 public:
  LineWriter(const Channel &c, std::string_view tag) : c_(c), tag_(tag) {}
  void operator()(std::string_view line) {
    if (ok_ && !write_line(c_, line)) {
      ok_ = false;
      tag(tag_);
      const std::string text = "Error while writing generate file (" + std::string(tag_) + ")";
      nonfatal(text);
    }
  }

 private:
  const Channel &c_;
  std::string_view tag_;
  bool ok_ = true;
};

// Whether a field is a plain decimal number: an optional "-", digits, an
// optional point with digits, an optional exponent "E" with a sign and
// digits.  Such a field decodes the same way through std::from_chars.
bool plain_number(std::string_view f) {
  std::size_t i = 0;
  if (i < f.size() && f[i] == '-') ++i;
  const std::size_t digits = i;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
  if (i == digits) return false;
  if (i < f.size() && f[i] == '.') {
    ++i;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
  }
  if (i < f.size() && f[i] == 'E') {
    ++i;
    if (i < f.size() && (f[i] == '-' || f[i] == '+')) ++i;
    const std::size_t e = i;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
    if (i == e) return false;
  }
  return i == f.size();
}

// A number of a field, at most 30 characters; false when it does not decode.
bool decode(std::string_view field, double &v) {
  field = field.substr(0, kFieldLen);
  if (plain_number(field)) {
    std::string_view f = field;
    std::string copy;
    if (f.find("E+") != std::string_view::npos) {  // from_chars takes no "+" after E
      copy.assign(f);
      copy.erase(copy.find("E+") + 1, 1);
      f = copy;
    }
    const auto r = std::from_chars(f.data(), f.data() + f.size(), v);
    return r.ec == std::errc() && r.ptr == f.data() + f.size() && std::isfinite(v);
  }
  int32_t st = 0;
  decstr_(field.data(), &v, &st, field.size());
  return st == 0 && std::isfinite(v);
}

// The next blank-separated field from `at`; empty past the end.
std::string_view next_field(std::string_view r, std::size_t &at) {
  while (at < r.size() && is_blank(r[at])) ++at;
  const std::size_t from = at;
  while (at < r.size() && !is_blank(r[at])) ++at;
  return r.substr(std::min(from, r.size()), at - std::min(from, at));
}

// An id or code as an int32; false for NaN or a value outside int32.
bool to_int(double v, int32_t &out) {
  if (!std::isfinite(v) || std::trunc(v) > kInt32Max || std::trunc(v) < -kInt32Max - 1)
    return false;
  out = static_cast<int32_t>(std::trunc(v));
  return true;
}

// gbfxyz_'s decoding of x, y and optionally z.
int32_t decode_xyz(char *text, std::size_t len, double &x, double &y, float &z) {
  const std::string_view whole = qxb::trim_field(text, len);
  bool blank = true;
  for (char c : whole) blank = blank && is_blank(c);
  if (blank) return -2;
  if (is_end(whole)) return -1;
  for (std::size_t i = 0; i < whole.size(); ++i)
    if (text[i] == ',') text[i] = ' ';
  const std::string_view r(text, whole.size());
  std::size_t at = 0;
  double v[2] = {0, 0};
  for (double &d : v) {
    if (!decode(next_field(r, at), d)) {
      tag("GBFXYZ");
      nonfatal("Syntax error encountered in generate line file.");
      return -4;
    }
  }
  x = v[0];
  y = v[1];
  double zv = 0;
  z = decode(next_field(r, at), zv) ? static_cast<float>(zv) : missing_value;
  return 0;
}

int32_t decode_ixyz(char *text, std::size_t len, int32_t &id, double &x, double &y, float &z) {
  const std::string_view whole = qxb::trim_field(text, len);
  bool blank = true;
  for (char c : whole) blank = blank && is_blank(c);
  if (blank) return -2;
  if (is_end(whole)) return -1;
  std::size_t at = 0;
  while (at < whole.size() && is_blank(whole[at])) ++at;
  const std::size_t from = at;
  while (at < whole.size() && !is_blank(whole[at]) && whole[at] != ',') ++at;
  if (at >= whole.size()) {
    tag("GBFIXYZ");
    nonfatal("Syntax error in Point generate file.");
    return -4;
  }
  double v = 0;
  if (!decode(whole.substr(from, at - from), v) || !to_int(v, id)) {
    tag("GBFIXYZ");
    nonfatal("Syntax error encountered in generate point file.");
    return -4;
  }
  return decode_xyz(text + at, whole.size() - at, x, y, z);
}

// ---- codes ---------------------------------------------------------------

int32_t file_code(char *text, std::size_t len) {
  const std::string word = qxb::upper_copy(qxb::trim_both(qxb::trim_field(text, std::min(len, kWordLen))));
  if (word.empty() || word == "#") return kIdAsCode;
  for (std::size_t k = 0; k < kWords.size(); ++k)
    if (word == kWords[k]) return static_cast<int32_t>(k);
  for (int32_t k = 1; k <= 10; ++k) {
    if (word == std::to_string(k)) {
      qxb::put_field(text, len, kWords[static_cast<std::size_t>(k)]);
      return k;
    }
  }
  return kCodeTable;
}

std::string_view word_of(int32_t code) {
  if (code == 0 || code == 1 || code == kBarrier) return kWords[static_cast<std::size_t>(code)];
  if (std::abs(code) >= 2 && std::abs(code) <= 9) return kWords[static_cast<std::size_t>(std::abs(code))];
  return "KERROR";
}

int32_t line_class(int32_t code) {
  if (code == 0 || code == 1 || code == kBarrier) return code;
  if (code >= 2 && code <= 9) return code % 2 == 0 ? 2 : 3;
  return 9999;
}

bool closed_type(int32_t code) { return code >= 4 && code <= 9; }
bool replace_type(int32_t code) { return code == 4 || code == 5; }

// gbfsfty_: the id in `code` becomes the feature's code.
int32_t surface_type(Channel &c, int32_t &code, bool &keep) {
  keep = true;
  if (c.fixed) {
    code = c.code;
  } else if (c.table) {
    const double key = code;
    std::array<char, 320> key_text, text;
    const std::string k = std::to_string(code);
    qxb::put_field(key_text.data(), key_text.size(), k);
    double value = 0;
    int32_t record = 0, st = -1;
    seatbl_(&c.slot, &key, key_text.data(), &value, text.data(), &record, &st, key_text.size(),
              text.size());
    int32_t found = 0;
    if (st != 0 || !to_int(value, found)) {
      tag("GBFSFTY");
      nonfatal_int("Failed searching surface feature type forcode %1% (GBFSFTY).", code);
      return -1;
    }
    // A record past bit 32 has no bit of the mask: not selected.
    if (c.mask > 0)
      keep = record >= 1 && record <= 32 &&
             ((static_cast<uint32_t>(c.mask) >> static_cast<uint32_t>(record - 1)) & 1u) != 0;
    code = found;
  }
  if (code < 0 || code > kBarrier) {
    tag("GBFSFTY");
    nonfatal_int("Invalid SFTYPE (%1%) encountered in generate file (GBFSFTY).", code);
    return -2;
  }
  return 0;
}

// ---- channels --------------------------------------------------------------

int32_t free_channel(std::string_view full_message) {
  for (int32_t k = 1; k <= kChannels; ++k)
    if (channels[static_cast<std::size_t>(k - 1)].unit == 0) return k;
  fatal(full_message);
  return 0;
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

void close_channel(int32_t ch) {
  Channel &c = channel(ch);
  if (c.unit == 0 || ch < 1 || ch > kChannels) return;
  if (c.read) {
    if (c.table) clstbl_(&c.slot);
    c.table = false;
    c.fixed = false;
  } else {
    LineWriter(c, "GBFCLOS")("END");
  }
  afcls_(&c.unit);
  c = Channel{};
}

// ---- writers ---------------------------------------------------------------

// v right-aligned in `width` characters with `digits` decimals; the
// exponent form when the fixed one does not fit.
void append_number(std::string &out, double v, int width, int digits) {
  std::array<char, 400> b;
  auto r = std::to_chars(b.data(), b.data() + b.size(), v, std::chars_format::fixed, digits);
  if (r.ec != std::errc() || r.ptr - b.data() > width)
    r = std::to_chars(b.data(), b.data() + b.size(), v, std::chars_format::scientific,
                      std::max(0, width - 8));
  const auto n = static_cast<std::size_t>(r.ptr - b.data());
  if (n < static_cast<std::size_t>(width)) out.append(static_cast<std::size_t>(width) - n, ' ');
  out.append(b.data(), n);
}

std::string vertex_line(double x, double y, float z) {
  std::string line;
  line.reserve(65);
  append_number(line, x, 25, 17);
  append_number(line, y, 25, 17);
  append_number(line, z, 15, 7);
  return line;
}

std::string code_field(int32_t code) {
  std::array<char, 16> b;
  const int n = std::snprintf(b.data(), b.size(), "%7d", code);
  return std::string(b.data(), static_cast<std::size_t>(n));
}

void write_lin(int32_t ch, int32_t code, const double *xy, float *z, int32_t n) {
  Channel &c = channel(ch);
  if (c.read) fatal("Attempt to write read only break file (GBFWLIN)");
  if (c.kind != kLineFile || c.unit == 0) fatal("Feature type is not line (GBFWLIN).");
  LineWriter write(c, "GBFWLIN");
  write(code_field(code == INT32_MIN ? INT32_MAX : std::abs(code)));
  for (int32_t i = 0; i < n; ++i) {
    if (z[i] == missing_value) z[i] = kNoZ;
    write(vertex_line(xy[2 * i], xy[2 * i + 1], z[i]));
  }
  write("END");
}

void write_pnt(int32_t ch, int32_t code, const double *xy, float &z) {
  Channel &c = channel(ch);
  if (c.read) fatal("Attempt to write read only break file (GBFWPNT)");
  if (c.kind != kPointFile || c.unit == 0) fatal("Feature type is not point (GBFWPNT).");
  if (z == missing_value) z = kNoZ;
  LineWriter(c, "GBFWPNT")(code_field(code) + vertex_line(xy[0], xy[1], z));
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
    const int32_t st = read_record(c, r);
    if (st != 0) {
      tag("GBFRLIN");
      nonfatal("Error while reading generate file (GBFRLIN)");
      c.fresh = true;
      keep = true;
      return -6;
    }
    if (is_end(std::string_view(r.data(), r.size()))) break;
    double x = 0, y = 0;
    float zv = 0;
    if (decode_xyz(r.data(), r.size(), x, y, zv) != 0) {
      tag("GBFRLIN");
      nonfatal("Unable to decode generate file (GBFRLIN)");
      c.fresh = true;
      keep = true;
      return -2;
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

// ---- exported routines ---------------------------------------------------------

int32_t gbfcode_(char *text, size_t text_len) {
  return qxf::entry(int32_t{kCodeTable}, [&] { return file_code(text, text_len); });
}

void gcodebf_(char *text, const int32_t *code, size_t text_len) {
  qxf::entry([&] { qxb::put_field(text, text_len, word_of(*code)); });
}

int32_t gbfbas_(const int32_t *code) {
  return qxf::entry(int32_t{9999}, [&] { return line_class(*code); });
}

void gbfxyz_(char *text, double *x, double *y, float *z, int32_t *status, size_t text_len) {
  qxf::entry([&] { *status = decode_xyz(text, text_len, *x, *y, *z); });
}

void gbfixyz_(char *text, int32_t *id, double *x, double *y, float *z, int32_t *status,
              size_t text_len) {
  qxf::entry([&] { *status = decode_ixyz(text, text_len, *id, *x, *y, *z); });
}

void gbfsfty_(const int32_t *ch, int32_t *code, int32_t *keep, int32_t *status) {
  qxf::entry([&] {
    bool k = true;
    *status = surface_type(channel(*ch), *code, k);
    *keep = qxb::logical(k);
  });
}

void gbfini_(const float *missing) {
  qxf::entry([&] {
    for (Channel &c : channels) c = Channel{};
    missing_value = *missing;
  });
}

void gbfopen_(int32_t *ch, const char *name, const int32_t *type, char *code, const int32_t *mask,
              int32_t *status, size_t name_len, size_t code_len) {
  qxf::entry([&] { *status = open_file(name, name_len, *type, code, code_len, *mask, *ch); });
}

void gbfcre_(int32_t *ch, const char *name, int32_t *status, size_t name_len) {
  qxf::entry([&] {
    const int32_t k = free_channel("No more channels available (GBFCRE).");
    int32_t unit = 0, st = 0;
    afcre_(&unit, name, &st, name_len);
    *status = st;
    if (st != 0) return;
    Channel &c = channel(k);
    c = Channel{};
    c.unit = unit;
    c.read = false;
    *ch = k;
  });
}

void gbfwtyp_(const int32_t *ch, const int32_t *type) {
  qxf::entry([&] {
    if (*type < 1 || *type > 4) fatal("Invalid break file feature type (GBFWTYP).");
    Channel &c = channel(*ch);
    if (c.read) fatal("Break file is read only (GBFWTYP).");
    c.kind = *type == 1 ? kLineFile : kPointFile;
  });
}

void gbfwrit_(const int32_t *ch, const int32_t *code, const double *xy, float *z,
              const int32_t *n) {
  qxf::entry([&] {
    Channel &c = channel(*ch);
    if (c.read) fatal("Attempt to write read only break file (GBFWRIT)");
    if (c.kind == kLineFile) {
      if (*n == 1) fatal("Break line with one point (GBFWRIT).");
      write_lin(*ch, *code, xy, z, *n);
    } else if (c.kind == kPointFile) {
      write_pnt(*ch, *code, xy, z[0]);
    } else {
      fatal("Invalid feature type (GBFWRIT).");
    }
  });
}

void gbfwlin_(const int32_t *ch, const int32_t *code, const double *xy, float *z,
              const int32_t *n) {
  qxf::entry([&] { write_lin(*ch, *code, xy, z, *n); });
}

void gbfwpnt_(const int32_t *ch, const int32_t *code, const double *xy, float *z) {
  qxf::entry([&] { write_pnt(*ch, *code, xy, *z); });
}

void gbfwls_(const int32_t *ch, const int32_t *code, double *xy, float *z, const int32_t *n) {
  qxf::entry([&] {
    int32_t i = 0;
    while (i < *n) {
      while (i < *n && z[i] == missing_value) ++i;
      int32_t run = 0;
      while (i + run < *n && z[i + run] != missing_value) ++run;
      if (run >= 2) {
        std::memmove(xy, xy + 2 * i, sizeof(double) * 2 * static_cast<std::size_t>(run));
        std::memmove(z, z + i, sizeof(float) * static_cast<std::size_t>(run));
        write_lin(*ch, *code, xy, z, run);
      }
      i += run;
    }
  });
}

void gbfclos_(const int32_t *ch) {
  qxf::entry([&] { close_channel(*ch); });
}

void gbfexi_(const char *name, int32_t *exists, size_t name_len) {
  qxf::entry([&] { *exists = qxb::logical(aexist_(name, name_len) == 0); });
}

void gbfdel_(const char *name, int32_t *status, size_t name_len) {
  qxf::entry([&] {
    if (aexist_(name, name_len) != 0) {
      meschrC(std::string(qxb::trim_field(name, name_len)).c_str());
      tag("GBFDEL");
      const std::string_view t = "Break file %1% does not exists (GBFDEL).";
      const int32_t number = -1;
      warn_(t.data(), &number, t.size());
      *status = -1;
      return;
    }
    adelet_(name, status, name_len);
  });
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

void gbfiniC(float missing) {
  qxf::entry([&] { gbfini_(&missing); });
}

int32_t gbfopenC(const char *name, int32_t type, const char *code, int32_t mask) {
  return qxf::entry(int32_t{-1}, [&] {
    const qxf::twin::Text n(name), c(code);
    std::string text(c.data, c.size);  // gbfcode_ may rewrite the argument
    int32_t ch = 0, status = 0;
    gbfopen_(&ch, n.data, &type, text.data(), &mask, &status, n.size, text.size());
    return status != 0 ? status : ch;
  });
}

int32_t gbfcreC(const char *name) {
  return qxf::entry(int32_t{-1}, [&] {
    const qxf::twin::Text n(name);
    int32_t ch = 0, status = 0;
    gbfcre_(&ch, n.data, &status, n.size);
    return status != 0 ? status : ch;
  });
}

int32_t gbfwtypC(int32_t ch, int32_t type) {
  return qxf::entry(int32_t{0}, [&] {
    gbfwtyp_(&ch, &type);
    return int32_t{0};
  });
}

int32_t gbfwlinC(int32_t ch, int32_t code, const double *xy, float z, int32_t n) {
  return qxf::entry(int32_t{0}, [&] {
    std::vector<float> zs(static_cast<std::size_t>(std::max(n, 0)), z);  // every vertex that z
    gbfwlin_(&ch, &code, xy, zs.data(), &n);
    return int32_t{0};
  });
}

int32_t gbfwpntC(int32_t ch, int32_t code, const double *xy, float z) {
  return qxf::entry(int32_t{0}, [&] {
    gbfwpnt_(&ch, &code, xy, &z);
    return int32_t{0};
  });
}

int32_t gbfclosC(int32_t ch) {
  return qxf::entry(int32_t{0}, [&] {
    gbfclos_(&ch);
    return int32_t{0};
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
