// The dBASE writer: one dBASE III table at a time, for the table transfers
// and the shapefile attribute files.  It creates the file with a header from
// declared counts, adds field descriptors under the naming and type rules of
// the format, formats values field by field into a record buffer, appends
// records and finishes the file by correcting the counts that turned out
// different.
//
// State: one writer per process (the file, the declared record count, the
// header's record length, the records written, the fields defined with
// their letter, width, decimals and final name, the running record length,
// the record buffer and the put position).
//
// The file is written beside its name, under a work name the base library
// reserves in the same directory, and renamed over the name only when
// dbsird_ has finished it (the ".cpg" companion the same way, just before
// it): until then a file of that name is the one that was there before, and
// a process killed on the way leaves that file (or none) and a work file.
// Records are gathered in a buffer of kFlushBytes and written a buffer at a
// time; a write that fails makes the file one that is never renamed into
// place: the dbsirw_ that wrote answers -1, and dbsird_ reports it.
//
// Fixed limits: 255 fields per file (a descriptor's field count and the
// per-field table); field widths and decimal counts of one byte; records
// longer than 4001 bytes are written but reported, since other programs may
// not read them.
#include "exchange/dbf_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "exchange/dbf_format.hpp"
#include "frame/entry.hpp"
#include "qxbase/codepage.h"
#include "qxbase/dates.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/lasting.hpp"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/scratch.h"
#include "qxbase/strings.h"
#include "qxfeat/exchange.h"

namespace {

using namespace qxf::dbf;

constexpr int kGrowth = 4;  // bytes per character a code-page conversion may need
constexpr std::size_t kFlushBytes = 64 << 10;  // records gathered before a write
constexpr char kWorkPrefix[] = ".qxdbf";      // the file while it is written
constexpr char kCompanionPrefix[] = ".qxcpg";  // its ".cpg" companion likewise
constexpr int32_t kWrite = 1;                 // mxferb_ direction

// The file being written: a plain channel of the base library on the work
// file, the bytes not yet written at its end, and whether a write failed.
struct File {
  int32_t channel = 0;    // 0: no file
  std::string target;     // the name it takes when finished
  std::string work;       // the work file beside it
  std::string companion;  // the companion's work file; empty when none
  int64_t written = 0;    // bytes in the work file
  std::string pending;    // bytes after them, not yet written
  bool failed = false;    // a write failed: the file is never renamed into place

  explicit operator bool() const { return channel != 0; }

  // Writes n bytes at byte offset `at` through the base library; false (and
  // failed set) when the write fails.
  bool write_at(int64_t at, const void *data, std::size_t n) {
    if (failed) return false;
    const int32_t pos = static_cast<int32_t>(at + 1), count = static_cast<int32_t>(n);
    int32_t st = 0;
    mxferb_(&channel, &kWrite, &pos, &count, const_cast<void *>(data), &st);
    failed = st != 0;
    return !failed;
  }
  // Appends n bytes: gathered, and written once kFlushBytes are.
  bool append(const void *data, std::size_t n) {
    if (failed) return false;
    pending.append(static_cast<const char *>(data), n);
    return pending.size() < kFlushBytes || flush();
  }
  bool flush() {
    if (pending.empty()) return !failed;
    const bool ok = write_at(written, pending.data(), pending.size());
    written += static_cast<int64_t>(pending.size());
    pending.clear();
    return ok;
  }
  // Overwrites n bytes at `at`, in the file or among the bytes gathered.
  bool patch(int64_t at, const void *data, std::size_t n) {
    if (at >= written) {
      const auto from = static_cast<std::size_t>(at - written);
      if (from + n > pending.size()) pending.resize(from + n, '\0');
      std::memcpy(pending.data() + from, data, n);
      return !failed;
    }
    return write_at(at, data, n);
  }
};

// Removes a file by name through the base library, ignoring the status.
void remove_file(const std::string &path) {
  if (path.empty()) return;
  int32_t st = 0;
  adelet_(path.data(), &st, path.size());
}

// Closes the work file and removes it (and the companion's): the name keeps
// the file it had.
void discard(File &f) {
  if (f.channel != 0) mclose_(&f.channel);
  remove_file(f.work);
  remove_file(f.companion);
  f = File{};
}

// A fresh work file beside `target` (reserved by the base library); empty
// when none can be made.
std::string work_beside(const std::string &target, const char *prefix) {
  char name[QXB_PATH_BUFFER] = {};
  return gennam2C(target.c_str(), prefix, name) == 0 ? std::string(name) : std::string();
}

struct FieldDef {
  char letter = ' ';
  int32_t width = 0;
  int32_t decimals = 0;
  std::string name;
};

struct Writer {
  File file;
  int32_t declared_records = 0;
  int32_t record_length = 0;  // as in the header: declared + 1, then the fields' sum
  int32_t written = 0;
  int32_t fields = 0;
  std::array<FieldDef, kWriterFields> field;
  int32_t running = 1;       // the deletion flag plus each defined field's width
  std::vector<char> buffer;  // empty until the first value is put
  int32_t put = 0;           // put position in the buffer (flag at 0)
};

Writer &writer() {
  static Writer &w = qxb::lasting<Writer>();
  return w;
}

// Back to idle: no file, no fields, no buffer.  A file not finished is
// abandoned: its work file goes, the name keeps what it had.
void reset_file() {
  Writer &w = writer();
  discard(w.file);
  w.fields = 0;
  w.running = 1;
  w.buffer.clear();
  w.buffer.shrink_to_fit();
}

// The file finished: its work files take the names, the companion first.
// False when the file cannot be finished or renamed into place (its work
// files are then removed).
bool publish(File &f) {
  const bool written = f.flush();
  mclose_(&f.channel);
  f.channel = 0;
  bool ok = written;
  if (ok && !f.companion.empty()) {
    const std::string cpg = companion_path(f.target);
    ok = !cpg.empty() && mrenamC(f.companion.c_str(), cpg.c_str()) == 0;
    if (ok) f.companion.clear();
  }
  ok = ok && mrenamC(f.work.c_str(), f.target.c_str()) == 0;
  if (ok) f.work.clear();
  discard(f);
  return ok;
}

// Today's date from the base library's clock: month, day, year.
void today(int32_t &year, int32_t &month, int32_t &day) {
  char text[20];
  chrday_(text, sizeof text);
  int32_t st = 0;
  decint_(text, &month, &st, 2);
  decint_(text + 3, &day, &st, 2);
  decint_(text + 6, &year, &st, 4);
}

// The language-driver id of the current code page, which becomes the
// conversion code page for writing; with id 0 the code page's name goes
// into the ".cpg" companion instead, written beside `path` under a work
// name that comes back in `companion` (skipped when it cannot be created).
int32_t select_code_page(const std::string &path, std::string &companion) {
  int32_t id = 0;
  char name[QXB_PATH_BUFFER] = {};
  if (LoadDBSMAT() != 0) {
    id = GetLDID(name);
    if (name[0] != '\0') SetSourceCPG(name, 0);
  }
  if (id != 0) return id;
  char page[QXB_PATH_BUFFER] = {};
  GetCodePageC(page, 1);
  if (page[0] == '\0') return 0;
  // The companion names the code page the text is written in.
  SetSourceCPG(page, 0);
  companion = work_beside(path, kCompanionPrefix);
  if (!companion.empty() &&
      writecpgtofile_(companion.data(), page, companion.size(), std::strlen(page)) != 0) {
    remove_file(companion);
    companion.clear();
  }
  return 0;
}

std::string stars(int32_t w) {
  return std::string(static_cast<std::size_t>(std::max(w, 0)), '*');
}

std::string right_aligned(std::string s, int32_t w) {
  if (static_cast<int32_t>(s.size()) < w) s.insert(0, static_cast<std::size_t>(w) - s.size(), ' ');
  return s;
}

// v printed with a fixed number of decimals, as "%.*f" does in the C
// locale (a negative count means 6).
std::string fixed(double v, int32_t decimals) {
  if (decimals < 0) decimals = 6;
  std::vector<char> buf(static_cast<std::size_t>(decimals) + 400);
  const auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return {};
  return std::string(buf.data(), r.ptr);
}

// v in exponent notation with p digits after the point, as "%.*E" does.
std::string exponent(double v, int32_t p) {
  std::vector<char> buf(static_cast<std::size_t>(p) + 64);
  const auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific, p);
  if (r.ec != std::errc()) return {};
  std::string s(buf.data(), r.ptr);
  for (char &c : s)
    if (c == 'e') c = 'E';
  return s;
}

// A floating item in an N or F field of width w: the exponent form with as
// many digits after the point as fit, or asterisks.
std::string exponent_field(double v, int32_t w) {
  if (!std::isfinite(v)) return stars(w);
  const int32_t neg = v < 0 ? 1 : 0;
  const int32_t e = v == 0 ? 0 : static_cast<int32_t>(std::floor(std::log10(std::fabs(v))));
  const int32_t x =
      std::abs(e) >= 10 ? 1 + static_cast<int32_t>(std::floor(std::log10(std::abs(e)))) : 1;
  const int32_t p = w - 4 - neg - x;
  for (int32_t q = p; q >= 1; --q) {
    const std::string s = exponent(v, q);
    if (s.empty()) break;
    if (static_cast<int32_t>(s.size()) <= w) return right_aligned(s, w);
  }
  return stars(w);
}

// Any other item in an N or F field: the number with the field's decimals,
// right-aligned; asterisks when the printed number is wider than the field.
std::string number_field(double v, int32_t w, int32_t decimals) {
  if (!std::isfinite(v)) return stars(w);
  const std::string s = fixed(v, decimals);
  if (s.empty() || static_cast<int32_t>(s.size()) > w) return stars(w);
  return right_aligned(s, w);
}

bool all_blank(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}
bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The text of value (t, d, v, s) for field f; a non-zero status leaves the
// field blank.
int32_t format_value(const FieldDef &f, int32_t t, int32_t d, double v, std::string_view s,
                     std::string &out) {
  const int32_t w = f.width;
  switch (f.letter) {
    case 'D':
      if (t == kDate) {
        if (v == 0) return 0;
        char buf[16];
        if (const int32_t rc = dtechrC(v, "YMD-- ", 10, buf); rc != 0) return rc;
        const std::string_view txt(buf);
        if (txt.size() < 10) return 1;
        out = std::string(txt.substr(0, 4)) + std::string(txt.substr(5, 2)) +
              std::string(txt.substr(8, 2));
      } else if (t == kCharacter) {
        std::string eight(s.substr(0, std::min<std::size_t>(8, s.size())));
        eight.resize(8, ' ');
        if (all_blank(eight)) return 0;  // no date: the field stays blank
        if (!all_digits(eight)) return -1;
        out = eight;
      }
      return 0;
    case 'F':
    case 'N':
      out = t == kFloat ? exponent_field(v, w) : number_field(v, w, f.decimals);
      return 0;
    case 'C':
    case 'M':
      if (t == kCharacter) {
        const std::string_view text = qxb::trim_field(s.data(), s.size());
        std::vector<char> buf(text.size() * kGrowth + 1, '\0');
        std::memcpy(buf.data(), text.data(), text.size());
        cpgcnvtnsC(buf.data(), static_cast<int32_t>(buf.size() - 1));
        out.assign(buf.data(), strnlen(buf.data(), buf.size() - 1));
      } else if (t == kDate) {
        char format[16] = {};
        mesrdfC(format);
        if (format[0] == '\0' || v == 0) return 0;  // no format, or no date: blank
        char buf[16];
        if (const int32_t rc = dtechrC(v, format, 11, buf); rc != 0) return rc;
        out = buf;
      } else if (t == kInteger || (t == kNumber && d == 0)) {
        out = fixed(std::trunc(v) + 0.0, 0);
      } else {
        out = fixed(v, d);
      }
      return 0;
    case 'L':
      if (t == kCharacter) {
        const char c = s.empty() ? ' ' : s.front();
        if (std::strchr("TtFfYyNn", c) == nullptr || c == '\0') return -1;
        out.assign(1, c);
      } else {
        out = v == 0 ? "F" : "T";
      }
      return 0;
    default:
      return -1;
  }
}

}  // namespace

void dbsirc_(const char *name, const int32_t *records, const int32_t *record_length,
             const int32_t *fields, int32_t *status, size_t name_len) {
  qxf::entry([&] {
    Writer &w = writer();
    reset_file();
    const std::string path = file_path(qxb::trim_field(name, name_len));
    if (path.empty() || dexist_(path.data(), path.size()) == 0) {
      *status = -1;
      return;
    }
    File f;
    f.target = path;
    f.work = work_beside(path, kWorkPrefix);
    int32_t st = -1;
    const int32_t update = 2;
    if (!f.work.empty()) mopen_(&f.channel, f.work.data(), &update, &st, f.work.size());
    if (st != 0) {
      f.channel = 0;
      discard(f);
      *status = -1;
      return;
    }
    Header h{};
    h[0] = kVersion;
    int32_t year = 0, month = 0, day = 0;
    today(year, month, day);
    h[kYearAt] = static_cast<unsigned char>((year - 1900) & 0xFF);
    h[kMonthAt] = static_cast<unsigned char>(month);
    h[kDayAt] = static_cast<unsigned char>(day);
    put_i32(&h[kRecordCountAt], *records);
    put_i16(&h[kHeaderLengthAt], header_length(*fields));
    put_i16(&h[kRecordLengthAt], *record_length + 1);
    h[kLanguageDriverAt] = static_cast<unsigned char>(select_code_page(path, f.companion) & 0xFF);
    if (!f.write_at(0, h.data(), h.size())) {
      discard(f);
      *status = -2;
      return;
    }
    f.written = kHeaderBytes;
    w.file = std::move(f);
    w.declared_records = *records;
    w.record_length = *record_length + 1;
    w.written = 0;
    w.fields = 0;
    w.running = 1;
    w.put = 0;
    *status = 0;
  });
}

void dbsirm_(const char *item, const int32_t *item_type, const int32_t *decimals,
             const int32_t *item_width, const char *alias, const char *letter,
             const int32_t *field_width, const int32_t *field_decimals, char *final_name,
             int32_t *status, size_t item_len, size_t alias_len, size_t letter_len,
             size_t final_name_len) {
  qxf::entry([&] {
    Writer &w = writer();
    qxb::blank_field(final_name, final_name_len);
    if (w.fields >= kWriterFields) {
      *status = -3;
      return;
    }
    const FieldName fn =
        field_name_for(std::string_view(alias, alias_len), std::string_view(item, item_len));
    if (fn.modified) qxb::put_field(final_name, final_name_len, fn.name);
    for (int32_t i = 0; i < w.fields; ++i) {
      if (w.field[i].name == fn.name) {
        *status = -2;
        return;
      }
    }
    const auto shape =
        shape_for_item(*item_type, *item_width, *decimals, std::string_view(letter, letter_len),
                       *field_width, *field_decimals);
    if (!w.file || !shape) {
      reset_file();
      *status = -1;
      return;
    }
    Descriptor d{};
    std::memcpy(d.data(), fn.name.data(), std::min<std::size_t>(fn.name.size(), kMaxNameChars));
    d[kTypeAt] = static_cast<unsigned char>(shape->letter);
    d[kWidthAt] = static_cast<unsigned char>(shape->width);
    if (shape->letter == 'N' || shape->letter == 'F')
      d[kDecimalsAt] = static_cast<unsigned char>(shape->decimals);
    if (!w.file.flush() || !w.file.append(d.data(), d.size()) || !w.file.flush()) {
      reset_file();
      *status = -1;
      return;
    }
    w.field[w.fields] = FieldDef{shape->letter, shape->width, shape->decimals, fn.name};
    ++w.fields;
    w.running += shape->width;
    *status = w.running > kWarnRecordLength ? 2 : (shape->cut ? 1 : 0);
  });
}

void dbsirt_(void) {
  qxf::entry([] {
    Writer &w = writer();
    if (!w.file) return;
    if (w.running != w.record_length) {
      unsigned char b[2];
      put_i16(b, w.running);
      w.file.patch(kRecordLengthAt, b, 2);
      w.record_length = w.running;
    }
    w.file.append(&kTerminator, 1);
  });
}

void dbsire_(const int32_t *field, const int32_t *descriptor, const double *number,
             const char *text, int32_t *status, size_t text_len) {
  qxf::entry([&] {
    Writer &w = writer();
    *status = 0;
    const int32_t k = *field;
    if (k < 0 || k >= w.fields) {
      *status = -1;
      return;
    }
    if (w.buffer.empty()) {
      try {
        w.buffer.assign(static_cast<std::size_t>(std::max(w.record_length, w.running)), ' ');
      } catch (const std::bad_alloc &) {
        mesrtn_("DBSIRE", 6);
        nonftlC("Error allocating record buffer", -1);
        *status = -1;
        return;
      }
      w.put = 1;
    }
    if (k == 0) {
      std::fill(w.buffer.begin(), w.buffer.end(), ' ');
      w.put = 1;
    }
    const FieldDef &f = w.field[k];
    std::string out;
    *status = format_value(
        f, descriptor[2], descriptor[3], *number,
        std::string_view(text != nullptr ? text : "", text != nullptr ? text_len : 0), out);
    if (*status == 0) {
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(f.width), out.size());
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = static_cast<std::size_t>(w.put) + i;
        if (at < w.buffer.size()) w.buffer[at] = out[i];
      }
    }
    w.put += f.width;
  });
}

// dbsirw_(status out): see dbf_writer.hpp.
void dbsirw_(int32_t *status) {
  Writer &w = writer();
  if (!w.file || w.buffer.empty()) {
    *status = -1;
    return;
  }
  if (static_cast<int32_t>(w.buffer.size()) < w.record_length)
    w.buffer.resize(static_cast<std::size_t>(w.record_length), ' ');
  const auto n = static_cast<std::size_t>(std::max(w.record_length, 0));
  if (!w.file.append(w.buffer.data(), n)) {
    *status = -1;
    return;
  }
  ++w.written;
  *status = 0;
}

void dbsird_(void) {
  qxf::entry([] {
    Writer &w = writer();
    if (!w.file) return;
    finish_file();
  });
}

namespace qxf::dbf {

bool finish_file() {
  Writer &w = writer();
  if (!w.file) return true;
  if (w.written != w.declared_records) {
    unsigned char b[4];
    put_i32(b, w.written);
    w.file.patch(kRecordCountAt, b, 4);
  }
  w.file.append(&kEndMark, 1);
  const std::string name = w.file.target;
  const bool ok = publish(w.file);
  reset_file();
  if (!ok) {
    mesrtn_("DBSIRD", 6);
    meschrC(name.c_str());
    nonftlC("Unable to write dBASE file %1%", -1);
  }
  return ok;
}

void abandon_file() { reset_file(); }

char writer_letter(int32_t field) {
  const Writer &w = writer();
  return w.file && field >= 0 && field < w.fields ? w.field[std::size_t(field)].letter : ' ';
}

}  // namespace qxf::dbf
