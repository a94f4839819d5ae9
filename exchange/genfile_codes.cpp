// Generate files: the records and the surface-feature codes (doc/
// generate_files.md).  This file decodes a record's x, y and z (and a
// point's id), turns a code argument into a file code, names the codes by
// their words ("IGNORE" .. "BARRIER"), and gives a feature its code from
// the channel's fixed code, its id or its code table (gbfsfty_).
//
// State: none of its own; gbfsfty_ reads the channel table and the
// missing-z value of genfile_write.cpp.  Fixed limits: decoded fields of
// 30 characters, code arguments compared in 11.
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

// ---- records -------------------------------------------------------------

bool is_end(std::string_view r) {
  return r.size() >= 3 && qxb::upper(r[0]) == 'E' && qxb::upper(r[1]) == 'N' &&
         qxb::upper(r[2]) == 'D';
}

namespace {

// Whether a field is a plain decimal number: an optional "-", digits, an
// optional point with digits, an optional exponent "E" with a sign and
// digits.  Such a field decodes the same way through std::from_chars,
// which takes no "+" after the E.  kNotPlain, kPlain, or kPlainWithPlus
// (the exponent has a "+" sign, at `plus`).
enum Plain { kNotPlain, kPlain, kPlainWithPlus };

Plain plain_number(std::string_view f, std::size_t &plus) {
  std::size_t i = 0;
  if (i < f.size() && f[i] == '-') ++i;
  const std::size_t digits = i;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
  if (i == digits) return kNotPlain;
  if (i < f.size() && f[i] == '.') {
    ++i;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
  }
  Plain kind = kPlain;
  if (i < f.size() && f[i] == 'E') {
    ++i;
    if (i < f.size() && f[i] == '+') {
      kind = kPlainWithPlus;
      plus = i;
    }
    if (i < f.size() && (f[i] == '-' || f[i] == '+')) ++i;
    const std::size_t e = i;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
    if (i == e) return kNotPlain;
  }
  return i == f.size() ? kind : kNotPlain;
}

// The characters that end a field: the blanks and the comma.
constexpr std::array<bool, 256> kSeparator = [] {
  std::array<bool, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = is_blank(static_cast<char>(i)) || i == ',';
  return t;
}();

bool separates(char c) { return kSeparator[static_cast<unsigned char>(c)]; }

// A plain number that std::from_chars reads whole from b to the next
// separator or to end: its length, or 0 (the field then goes through
// decode()).  A field that starts with a digit (after a "-"), fits 30
// characters and is read to its end is plain, and decode() would give it
// the value read; a lower-case "e" is the caller's to exclude.
std::size_t quick_number(const char *b, const char *end, double &v) {
  const char *d = b + (b < end && *b == '-' ? 1 : 0);
  if (d >= end || *d < '0' || *d > '9') return 0;
  const auto r = std::from_chars(b, end, v);
  const auto n = static_cast<std::size_t>(r.ptr - b);
  if (r.ec != std::errc() || (r.ptr != end && !separates(*r.ptr)) || n > kFieldLen ||
      !std::isfinite(v))
    return 0;
  return n;
}

}  // namespace

// A number of a field, at most 30 characters; false when it does not decode.
bool decode(std::string_view field, double &v) {
  field = field.substr(0, kFieldLen);
  // Most fields are plain numbers that quick_number reads whole; one with
  // no lower-case "e" then decodes to what the steps below give it.
  if (!field.empty() && std::memchr(field.data(), 'e', field.size()) == nullptr &&
      quick_number(field.data(), field.data() + field.size(), v) == field.size())
    return true;
  std::size_t plus = 0;
  const Plain kind = plain_number(field, plus);
  if (kind != kNotPlain) {
    std::string_view f = field;
    std::array<char, kFieldLen> copy;
    if (kind == kPlainWithPlus) {  // the number without the exponent's "+"
      std::memcpy(copy.data(), f.data(), plus);
      std::memcpy(copy.data() + plus, f.data() + plus + 1, f.size() - plus - 1);
      f = std::string_view(copy.data(), f.size() - 1);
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

bool quick_vertex(const char *line, std::size_t n, double &x, double &y, float &z) {
  const char *p = line, *end = line + std::min(n, kRecordLen);
  auto skip = [&] {
    while (p < end && separates(*p)) ++p;
  };
  double v[3];
  for (int k = 0; k < 2; ++k) {
    skip();
    const std::size_t m = quick_number(p, end, v[k]);
    if (m == 0) return false;
    p += m;
  }
  skip();
  float zv = missing_value;
  if (p < end) {
    if (quick_number(p, end, v[2]) == 0) return false;
    zv = static_cast<float>(v[2]);
  }
  x = v[0];
  y = v[1];
  z = zv;
  return true;
}

// gbfxyz_'s decoding of x, y and optionally z.  Commas count as blanks and
// each becomes one in the caller's text; the fields are taken in the same
// pass.  A record with no character but blanks gives -2 (one with commas
// among them has an empty x).
int32_t decode_xyz(char *text, std::size_t len, double &x, double &y, float &z, bool upper) {
  const std::string_view whole = qxb::trim_field(text, len);
  if (is_end(whole)) return -1;
  const std::size_t size = whole.size();
  const char *end = text + size;
  std::size_t at = 0;
  bool comma = false;
  // The next field decoded into v: 1, 0 when it does not decode, -1 when
  // there is none.
  auto number = [&](double &v) {
    while (at < size && separates(text[at])) {
      if (text[at] == ',') {
        text[at] = ' ';
        comma = true;
      }
      ++at;
    }
    if (at >= size) return decode({}, v) ? 1 : -1;
    const char *b = text + at;
    if (const std::size_t n = quick_number(b, end, v);
        n != 0 && (upper || std::memchr(b, 'e', n) == nullptr)) {
      at += n;
      return 1;
    }
    const std::size_t from = at;
    while (at < size && !separates(text[at])) ++at;
    return decode(std::string_view(b, at - from), v) ? 1 : 0;
  };
  auto rest = [&] {  // the commas after the fields read
    for (std::size_t i = at; i < size; ++i)
      if (text[i] == ',') text[i] = ' ';
  };
  double v[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const int got = number(v[k]);
    if (got < 0 && k == 0 && !comma) return -2;
    if (got != 1) {
      rest();
      tag("GBFXYZ");
      nonfatal("Syntax error encountered in generate line file.");
      return -4;
    }
  }
  x = v[0];
  y = v[1];
  double zv = 0;
  z = number(zv) == 1 ? static_cast<float>(zv) : missing_value;
  rest();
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

namespace {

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

}  // namespace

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

}  // namespace qxf::genfile

using namespace qxf::genfile;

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
