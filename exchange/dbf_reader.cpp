// The dBASE reader: one dBASE III table at a time, for the table transfers
// and the shapefile attribute routines.  It reads the header (and selects
// the file's code page), the field descriptors as item descriptors, the
// records one after the other and the current record's values field by
// field, and it lists a table's fields and the dBASE files of the current
// directory.
//
// State: one reader per process (the open table and its ".cpg" companion,
// the header length, the field count, per field its letter, width and
// decimal count, the current record and the read position in it).
//
// Fixed limits: 256 fields (the per-field tables; descriptors past them are
// refused), records of at most 5120 bytes, numeric text of at most 47
// characters converted, at most 255 names listed.  The callers size their
// own tables by these.
#include "exchange/dbf_reader.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exchange/dbf_format.hpp"
#include "frame/entry.hpp"
#include "qxbase/codepage.h"
#include "qxbase/dialogue.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/lasting.hpp"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/strings.h"
#include "qxfeat/exchange.h"

namespace {

using namespace qxf::dbf;

constexpr int kNumberChars = 47;     // longest numeric text converted
constexpr int kCompanionChars = 31;  // first line of a ".cpg" companion read
constexpr int kGrowth = 4;           // bytes per character a conversion may need

constexpr int32_t kRead = 2;  // mxferb_ direction

// The table open on a plain channel of the base library, read from a byte
// position that moves on with each read.
struct File {
  int32_t channel = 0;  // 0: not open
  int64_t position = 0;

  explicit operator bool() const { return channel != 0; }
  void reset() {
    if (channel != 0) mclose_(&channel);
    channel = 0;
    position = 0;
  }
  // Reads exactly n bytes at the position, which moves past them; false
  // (the position unchanged) when fewer are left or the read fails.
  bool read(void *out, std::size_t n) {
    if (channel == 0) return false;
    if (n == 0) return true;
    const int32_t pos = static_cast<int32_t>(position + 1), count = static_cast<int32_t>(n);
    int32_t st = 0;
    mxferb_(&channel, &kRead, &pos, &count, out, &st);
    if (st != 0) return false;
    position += static_cast<int64_t>(n);
    return true;
  }
};

struct Reader {
  File table;
  std::string companion;  // the ".cpg" beside the table; empty when none
  int32_t header_length = 0;
  int32_t fields = 0;
  std::array<char, kReaderFields> letter{};
  std::array<int16_t, kReaderFields> width{};
  std::array<int16_t, kReaderFields> decimals{};
  std::array<unsigned char, kReaderRecordBytes> record{};
  int32_t record_bytes = 0;  // bytes of the current record actually read
  int32_t position = 0;      // next field's offset in the record (flag at 0)
};

Reader &reader() {
  static Reader &r = qxb::lasting<Reader>();
  return r;
}

std::uint32_t g_reader_opens = 0;  // successful table opens so far

void close_files() {
  reader().table.reset();
  reader().companion.clear();
}

int32_t open_table(std::string_view name) {
  Reader &r = reader();
  close_files();
  const std::string path = file_path(name, ".dbf");
  if (path.empty()) return -1;
  const int32_t read_only = 1;
  int32_t st = 0;
  mopen_(&r.table.channel, path.data(), &read_only, &st, path.size());
  if (st != 0) {
    r.table.channel = 0;
    return -1;
  }
  const std::string cpg = companion_path(path);
  if (!cpg.empty() && mexist_(cpg.data(), cpg.size()) == 0) r.companion = cpg;
  r.fields = 0;
  r.record_bytes = 0;
  r.position = 0;
  ++g_reader_opens;
  return 0;
}

// The code page a header names through its language-driver byte, else the
// first line of the companion; empty when neither names one.
std::string code_page_of(const Header &h) {
  Reader &r = reader();
  char name[QXB_PATH_BUFFER] = {};
  const int32_t id = h[kLanguageDriverAt];
  if (id != 0 && LoadDBSMAT() != 0 && GetNativeCPG(id, name) == 0 && name[0] != '\0') return name;
  if (!r.companion.empty()) {
    char page[kCompanionChars + 1];
    if (readcpgfromfile_(r.companion.data(), page, r.companion.size(), sizeof page) == 0)
      return std::string(qxb::trim_field(page, sizeof page));
  }
  return {};
}

// Reads the header; 1, or -2 (both files closed).
int32_t read_header(int32_t &records, int32_t &header_length, int32_t &record_length) {
  Reader &r = reader();
  Header h;
  r.table.position = 0;
  if (!r.table.read(h.data(), h.size())) {
    close_files();
    return -2;
  }
  records = get_i32(&h[kRecordCountAt]);
  header_length = get_i16(&h[kHeaderLengthAt]);
  record_length = get_i16(&h[kRecordLengthAt]);
  r.header_length = header_length;
  r.fields = field_count(header_length);
  if (const std::string cp = code_page_of(h); !cp.empty()) SetSourceCPG(cp.c_str(), 1);
  return 1;
}

struct Field {
  std::string name;
  char letter = ' ';
  int32_t width = 0;
  int32_t decimals = 0;
};

// Reads the next descriptor as field k; 1, or -2 (both files closed) when
// it cannot be read or k lies outside the per-field tables.
int32_t read_descriptor(int32_t k, Field &f) {
  Reader &r = reader();
  Descriptor d;
  if (k < 0 || k >= kReaderFields || !r.table.read(d.data(), d.size())) {
    close_files();
    return -2;
  }
  // The name up to its first NUL within 11 bytes, converted from the file's
  // code page with room for characters that grow.
  std::array<char, kNameBytes * kGrowth + 1> buf{};
  std::memcpy(buf.data(), d.data(), kNameBytes);
  cpgcnvtsnC(buf.data(), static_cast<int32_t>(buf.size() - 1));
  f.name.assign(buf.data(), strnlen(buf.data(), buf.size() - 1));
  f.letter = static_cast<char>(d[kTypeAt]);
  f.width = d[kWidthAt];
  f.decimals = d[kDecimalsAt];
  r.letter[k] = f.letter;
  r.width[k] = static_cast<int16_t>(f.width);
  r.decimals[k] = static_cast<int16_t>(f.decimals);
  // After the last descriptor the records follow at the header length,
  // whatever lies between.
  if (k + 1 == r.fields && r.header_length >= 0) r.table.position = r.header_length;
  return 1;
}

void unknown_type() {
  mesrtn_("DBSRID", 6);
  informC("Unknown Data Type", -1);
}

// A number from the start of a field's text: leading blanks skipped, at
// most 47 characters; 0 when there is none or it is out of range.
double number_of(std::string_view text) {
  if (text.size() > kNumberChars) text = text.substr(0, kNumberChars);
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  double v = 0;
  const auto [ptr, ec] =
      std::from_chars(text.data() + i, text.data() + text.size(), v, std::chars_format::general);
  if (ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

// Reads up to `width` characters of an optionally signed integer after
// blanks, as the date fields of a D field are read; false when none.
bool scan_int(std::string_view s, std::size_t &i, int width, int32_t &out) {
  while (i < s.size() && s[i] == ' ') ++i;
  const std::size_t start = i;
  bool neg = false;
  int taken = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i;
    ++taken;
  }
  int32_t v = 0;
  int digits = 0;
  while (i < s.size() && taken < width && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i] - '0');
    ++i;
    ++taken;
    ++digits;
  }
  if (digits == 0) {
    i = start;
    return false;
  }
  out = neg ? -v : v;
  return true;
}

// yyyymmdd of a D field's text; each missing part counts 0.
double date_number(std::string_view text) {
  int32_t year = 0, month = 0, day = 0;
  std::size_t i = 0;
  if (scan_int(text, i, 4, year) && scan_int(text, i, 2, month)) scan_int(text, i, 2, day);
  const double v = std::abs(static_cast<double>(year)) * 10000.0 + month * 100.0 + day;
  return year < 0 ? -v : v;
}

void error_on_file(const char *tag, const char *templ, std::string_view name) {
  mesrtn_(tag, std::strlen(tag));
  meschrC(std::string(name).c_str());
  nonftlC(templ, -1);
}

}  // namespace

// dbsrop_(name, status): see dbf_reader.hpp.  Status 0; -1 when the table
// cannot be opened (nothing is open then).
void dbsrop_(const char *name, int32_t *status, size_t name_len) {
  *status = open_table(qxb::trim_field(name, name_len));
}

void dbsrhd_(int32_t *records, int32_t *header_length, int32_t *record_length, int32_t *status) {
  qxf::entry([&] {
    int32_t n = 0, h = 0, l = 0;
    *status = read_header(n, h, l);
    if (*status < 0) return;
    *records = n;
    *header_length = h;
    *record_length = l;
  });
}

void dbsrim_(const int32_t *k, char *name, int32_t *descriptor, int32_t *status, size_t name_len) {
  qxf::entry([&] {
    Field f;
    *status = read_descriptor(*k, f);
    if (*status < 0) return;
    qxb::put_field(name, name_len, f.name);
    if (const auto d = item_for_field(f.letter, f.width, f.decimals, *k)) {
      std::copy(d->begin(), d->end(), descriptor);
    } else {
      mesrtn_("DBSRIM", 6);
      informC("Unknown Data Type", -1);
    }
  });
}

void dbsrix_(const int32_t *record_length, int32_t *status) {
  qxf::entry([&] {
    Reader &r = reader();
    const int32_t l = *record_length;
    if (l < 1 || l > kReaderRecordBytes) {
      *status = -3;
      return;
    }
    if (!r.table.read(r.record.data(), static_cast<std::size_t>(l))) {
      *status = -2;
      return;
    }
    r.record_bytes = l;
    if (r.record[0] != kLiveFlag) {
      *status = -1;
      return;
    }
    r.position = 1;
    *status = 1;
  });
}

void dbsrid_(const int32_t *k, const int32_t *descriptor, double *number, char *text,
             size_t text_len) {
  qxf::entry([&] {
    Reader &r = reader();
    const int32_t idx = *k;
    if (idx < 0 || idx >= kReaderFields) {
      qxb::blank_field(text, text_len);
      return;
    }
    const int32_t w = r.width[idx];
    const char letter = r.letter[idx];
    auto bytes = [&](int32_t n) {
      std::string s(static_cast<std::size_t>(n), ' ');
      for (int32_t i = 0; i < n; ++i) {
        const int64_t at = int64_t{r.position} + i;
        if (at >= 0 && at < r.record_bytes)
          s[static_cast<std::size_t>(i)] = static_cast<char>(r.record[at]);
      }
      return s;
    };
    std::string result;
    switch (letter) {
      case 'C': {
        std::vector<char> buf(static_cast<std::size_t>(w) * kGrowth + 1, '\0');
        const std::string raw = bytes(w);
        std::memcpy(buf.data(), raw.data(), raw.size());
        cpgcnvtsnC(buf.data(), static_cast<int32_t>(buf.size() - 1));
        result.assign(buf.data(), strnlen(buf.data(), buf.size() - 1));
        break;
      }
      case 'B':
      case 'G':
      case 'M':
        result = bytes(w);
        break;
      case 'D':
        result = bytes(8);
        break;
      case 'N':
      case 'F':
        *number = number_of(bytes(w));
        break;
      case 'L': {
        const char c = w > 0 ? bytes(1)[0] : ' ';
        *number = (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? 1.0 : 0.0;
        break;
      }
      default:
        unknown_type();
        break;
    }
    r.position += w;
    if (descriptor[2] == kDate && letter == 'D') *number = date_number(result);
    qxb::put_field(text, text_len, result);
  });
}

void dbsrie_(void) {
  qxf::entry([] { close_files(); });
}

// dbsrls_(name): see dbf_reader.hpp.  "Error opening database file %1%."
// and "Error reading database file %1%." (non-fatal, name as given) end it;
// a stop request of the paged output ends it too.
void dbsrls_(const char *name, size_t name_len) {
  const std::string_view given = qxb::trim_field(name, name_len);
  if (open_table(given) != 0) {
    error_on_file("DBSRLS", "Error opening database file %1%.", given);
    return;
  }
  int32_t n = 0, h = 0, l = 0;
  if (read_header(n, h, l) < 0) {
    error_on_file("DBSRLS", "Error reading database file %1%.", given);
    return;
  }
  const int32_t fields = reader().fields;
  p23iniC();
  bool stop = p23wrtC(" ") != 0 || p23wrtC("FIELD      WIDTH TYPE N.DEC") != 0 ||
              p23wrtC("---------- ----- ---- -----") != 0;
  for (int32_t k = 0; !stop && k < fields; ++k) {
    Field f;
    if (read_descriptor(k, f) < 0) {
      error_on_file("DBSRLS", "Error reading database file %1%.", given);
      break;
    }
    char line[96];
    if (f.letter == 'N' || f.letter == 'F')
      std::snprintf(line, sizeof line, "%-10s %5d   %c  %5d", f.name.c_str(), f.width, f.letter,
                    f.decimals);
    else
      std::snprintf(line, sizeof line, "%-10s %5d   %c      -", f.name.c_str(), f.width, f.letter);
    stop = p23wrtC(line) != 0;
  }
  close_files();
  p23endC();
}

// dbsral_(name, names out, count out): see dbf_reader.hpp.  The messages of
// dbsrls_; a table of more than 255 fields gives its first 255 names.
void dbsral_(const char *name, char *names, int32_t *count, size_t name_len, size_t names_len) {
  *count = 0;
  const std::string_view given = qxb::trim_field(name, name_len);
  if (open_table(given) != 0) {
    error_on_file("DBSRAL", "Error opening database file %1%.", given);
    return;
  }
  int32_t n = 0, h = 0, l = 0;
  if (read_header(n, h, l) < 0) {
    error_on_file("DBSRAL", "Error reading database file %1%.", given);
    return;
  }
  const int32_t fields = std::min<int32_t>(reader().fields, kFieldNamesListed);
  std::vector<std::string> found;
  for (int32_t k = 0; k < fields; ++k) {
    Field f;
    if (read_descriptor(k, f) < 0) {
      error_on_file("DBSRAL", "Error reading database file %1%.", given);
      return;
    }
    found.push_back(std::move(f.name));
  }
  close_files();
  for (std::size_t i = 0; i < found.size(); ++i)
    qxb::put_field(names + i * names_len, names_len, found[i]);
  *count = static_cast<int32_t>(found.size());
}

// dbsrtb_(wildcard, list out, count out, status out): see dbf_reader.hpp.
// An entry is listed when it is not a directory, its extension is ".dbf" in
// any case and its name without the extension matches the wildcard (names
// compare ignoring case, as the host's file names do).  When the next name
// and two characters more do not fit what is left of the list field, the
// list ends, with ",..." when at least five characters are left.
void dbsrtb_(const char *wildcard, char *list, int32_t *count, int32_t *status, size_t wildcard_len,
             size_t list_len) {
  *count = 0;
  qxb::blank_field(list, list_len);
  char cwd[QXB_PATH_BUFFER];
  const int32_t handle = dgetC(cwd) == 0 ? dopenC(cwd) : -1;
  if (handle < 0) {
    *status = -1;
    return;
  }
  const std::string pattern = qxb::upper_copy(qxb::trim_field(wildcard, wildcard_len));
  const std::size_t capacity = list_len;
  std::string out;
  char entry[QXB_PATH_BUFFER];
  int32_t kind = 0;
  while (dentscC(handle, entry, &kind) == 0) {
    if (kind == 2) continue;
    char ext[QXB_PATH_BUFFER] = {};
    eextsnC(entry, ext);
    chrlowC(ext);
    if (std::strcmp(ext, ".dbf") != 0) continue;
    char stem[QXB_PATH_BUFFER] = {};
    enameC(entry, stem);
    if (chrmwdC(pattern.c_str(), qxb::upper_copy(stem).c_str()) != 0) continue;
    const std::size_t len = std::strlen(entry);
    const std::size_t left = capacity - std::min(capacity, out.size());
    if (len + 2 > left) {
      if (left >= 5) out += ",...";
      break;
    }
    if (!out.empty()) out += ',';
    out += entry;
    ++*count;
  }
  dcloseC(handle);
  qxb::put_field(list, list_len, out);
  *status = 0;
}

std::uint32_t qxf::dbf::reader_opens() { return g_reader_opens; }
