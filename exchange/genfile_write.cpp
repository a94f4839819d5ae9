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
// codes in 7; per channel created for writing a buffer of 1 MiB (20 MiB at
// most for the 20 channels), released at the close.
//
// A written file publishes whole: gbfcre_ creates it beside its name,
// under a work name the base library reserves in the same directory, and
// gbfclos_ renames it over the name once its final "END" is written.  Until
// then the name keeps the file it had (or none); a process killed on the
// way leaves that file and a work file.  The records of a channel are
// gathered in a buffer of kFlushBytes and written a buffer at a time, so
// that no record costs a system call.  A buffer that cannot be written (a
// full disk) is reported by the call whose record filled it, "Error while
// writing generate file (TAG)", and by every later write and the close of
// the channel; nothing more is written, and gbfclos_ removes the work file
// instead of renaming it, leaving the name as it was.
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
#include "qxbase/names.h"
#include "qxbase/scratch.h"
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

constexpr std::size_t kFlushBytes = std::size_t(1) << 20;  // records gathered before a write
constexpr char kWorkPrefix[] = ".qxgen";  // the file while it is written
constexpr int32_t kNameIsPath = -17;      // aname_ file code: the name is itself a path

// The write failed: said under the routine's tag once per call.
void report_write_failure(std::string_view routine) {
  tag(routine);
  const std::string text = "Error while writing generate file (" + std::string(routine) + ")";
  nonfatal(text);
}

// The gathered records go to the file; false (and the channel failed) when
// they cannot be written.
bool flush(Channel &c) {
  if (!c.failed && !c.out.empty())
    c.failed = qxb_lun_write_text(c.unit, c.out.data(), c.out.size()) != 0;
  c.out.clear();
  return !c.failed;
}

// The records of one call: each gathered in the channel's buffer, which is
// written once it holds kFlushBytes.  On a channel whose writes failed the
// records are dropped at each flush, and the call says so once.
class LineWriter {
 public:
  LineWriter(Channel &c, std::string_view tag) : c_(c), tag_(tag) {}
  ~LineWriter() {
    if (c_.failed) report_write_failure(tag_);
  }
  LineWriter(const LineWriter &) = delete;
  LineWriter &operator=(const LineWriter &) = delete;
  // The buffer to append a record to; end() ends it.
  std::string &out() { return c_.out; }
  void end() {
    c_.out += '\n';
    if (c_.out.size() >= kFlushBytes) flush(c_);
  }
  void operator()(std::string_view line) {
    c_.out.append(line);
    end();
  }

 private:
  Channel &c_;
  std::string_view tag_;
};

// The path of a text file as the base library's text files take it: the
// name as a path, lower-cased.
std::string text_path(const char *name, std::size_t name_len) {
  std::array<char, kPathLen> path;
  aname_(name, path.data(), &kNameIsPath, name_len, path.size());
  chrlow_(path.data(), path.size());
  return std::string(qxb::trim_field(path.data(), path.size()));
}

void remove_file(const std::string &path) {
  if (path.empty()) return;
  int32_t st = 0;
  adelet_(path.data(), &st, path.size());
}

// Creates the work file beside `target` on a text unit: 0, or -1 (nothing
// left behind).
int32_t create_beside(const std::string &target, int32_t &unit, std::string &work) {
  if (target.empty() || dexist_(target.data(), target.size()) == 0) return -1;
  char name[QXB_PATH_BUFFER] = {};
  if (gennam2C(target.c_str(), kWorkPrefix, name) != 0) return -1;
  work = name;
  int32_t st = 0;
  afcre_(&unit, work.data(), &st, work.size());
  if (st != 0) {
    remove_file(work);
    return -1;
  }
  std::array<char, kPathLen> real;
  lunnam_(&unit, real.data(), &st, real.size());
  if (st == 0) work = std::string(qxb::trim_field(real.data(), real.size()));
  return 0;
}

// The written channel's end: the final "END", the last buffer, and the work
// file renamed over the name; when a write failed (or the rename), the work
// file is removed instead and the close says so.
void publish(Channel &c) {
  if (!c.failed) {
    c.out += "END\n";
    flush(c);
  }
  afcls_(&c.unit);
  if (c.failed || mrenamC(c.work.c_str(), c.target.c_str()) != 0) {
    remove_file(c.work);
    report_write_failure("GBFCLOS");
  }
}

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
    afcls_(&c.unit);
  } else {
    publish(c);
  }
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

void append_vertex(std::string &out, double x, double y, float z) {
  append_number(out, x, 25, 17);
  append_number(out, y, 25, 17);
  append_number(out, z, 15, 7);
}

void append_code(std::string &out, int32_t code) {
  std::array<char, 16> b;
  const int n = std::snprintf(b.data(), b.size(), "%7d", code);
  out.append(b.data(), static_cast<std::size_t>(n));
}

void write_lin(int32_t ch, int32_t code, const double *xy, float *z, int32_t n) {
  Channel &c = channel(ch);
  if (c.read) fatal("Attempt to write read only break file (GBFWLIN)");
  if (c.kind != kLineFile || c.unit == 0) fatal("Feature type is not line (GBFWLIN).");
  LineWriter write(c, "GBFWLIN");
  append_code(write.out(), code == INT32_MIN ? INT32_MAX : std::abs(code));
  write.end();
  for (int32_t i = 0; i < n; ++i) {
    if (z[i] == missing_value) z[i] = kNoZ;
    append_vertex(write.out(), xy[2 * i], xy[2 * i + 1], z[i]);
    write.end();
  }
  write("END");
}

void write_pnt(int32_t ch, int32_t code, const double *xy, float &z) {
  Channel &c = channel(ch);
  if (c.read) fatal("Attempt to write read only break file (GBFWPNT)");
  if (c.kind != kPointFile || c.unit == 0) fatal("Feature type is not point (GBFWPNT).");
  if (z == missing_value) z = kNoZ;
  LineWriter write(c, "GBFWPNT");
  append_code(write.out(), code);
  append_vertex(write.out(), xy[0], xy[1], z);
  write.end();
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
    std::string target = text_path(name, name_len), work;
    int32_t unit = 0;
    *status = create_beside(target, unit, work);
    if (*status != 0) return;
    Channel &c = channel(k);
    c = Channel{};
    c.unit = unit;
    c.read = false;
    c.target = std::move(target);
    c.work = std::move(work);
    c.out.reserve(kFlushBytes + 2 * kRecordLen);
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
