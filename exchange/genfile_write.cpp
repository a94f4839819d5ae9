// Generate files: the channel table and the writers (doc/
// generate_files.md).  This file keeps the state every generate-file
// routine shares, finds and closes channels, and writes lines and points
// (gbfcre_, gbfwtyp_, gbfwrit_, gbfwlin_, gbfwpnt_, gbfwls_, gbfclos_), with
// gbfini_, gbfexi_, gbfdel_ and their value-argument twins.
//
// State: the channel table (20 entries, channels 1..20; a channel number
// outside that range is never indexed and counts as a free channel), the
// process-wide missing-z value (0.0 until gbfini_) and whether bfbox_ runs.
// Fixed limits: x and y in 25 characters with 17 decimals, z in 15 with 7,
// codes in 7.
//
// A written file is whole or reported: every line is written through to
// the file on its own (the base library's text units), so a process that
// dies, or a disk that fills, leaves whole lines only, and the file ends
// with its final "END" only once gbfclos_ has written it.  A line that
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
#include "exchange/genfile.hpp"

namespace qxf::genfile {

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

namespace {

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

}  // namespace

// ---- channels --------------------------------------------------------------

int32_t free_channel(std::string_view full_message) {
  for (int32_t k = 1; k <= kChannels; ++k)
    if (channels[static_cast<std::size_t>(k - 1)].unit == 0) return k;
  fatal(full_message);
  return 0;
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

namespace {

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

}  // namespace

}  // namespace qxf::genfile

using namespace qxf::genfile;

// ---- exported routines ---------------------------------------------------------

void gbfini_(const float *missing) {
  qxf::entry([&] {
    for (Channel &c : channels) c = Channel{};
    missing_value = *missing;
  });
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
// ---- value-argument twins ----------------------------------------------------------

void gbfiniC(float missing) {
  qxf::entry([&] { gbfini_(&missing); });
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
