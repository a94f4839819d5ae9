// Code pages: the process code page, the storage encoding (UTF-8), the two
// conversion slots of dBASE files, the language-driver table, and the
// conversions between them through the C library's iconv.
//
// State: the process code page name, the reading and writing slots (empty:
// the process code page), and a cache of open iconv descriptors per pair of
// code pages (kept for the process; iconv descriptors are reusable).
//
// Fixed table: the language-driver ids of dBASE headers (kDrivers).  Names
// are canonical (see canonical()); a name iconv does not know is refused.
#include "codepage.hpp"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "fault.hpp"
#include "lifecycle.hpp"
#include "paths.hpp"
#include "qxbase/codepage.h"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/testing.hpp"

namespace qxb::codepage {
namespace {

constexpr std::string_view kStorage = "UTF-8";  // encoding of stored texts
constexpr std::size_t kCompanionLine = 31;      // characters read of a .cpg line

struct Driver {
  int32_t id;
  std::string_view page;
};
// Language-driver ids of dBASE headers; where several ids name one code
// page the first is the one written.
constexpr std::array<Driver, 29> kDrivers{{
    {0x57, "CP1252"}, {0x03, "CP1252"}, {0x01, "CP437"},  {0x02, "CP850"},  {0x64, "CP852"},
    {0x65, "CP866"},  {0x26, "CP866"},  {0x66, "CP865"},  {0x08, "CP865"},  {0x67, "CP861"},
    {0x6A, "CP737"},  {0x6B, "CP857"},  {0x13, "CP932"},  {0x7B, "CP932"},  {0x7A, "CP936"},
    {0x4D, "CP936"},  {0x79, "CP949"},  {0x4E, "CP949"},  {0x78, "CP950"},  {0x4F, "CP950"},
    {0x7C, "CP874"},  {0x50, "CP874"},  {0x7D, "CP1255"}, {0x7E, "CP1256"}, {0xC8, "CP1250"},
    {0xC9, "CP1251"}, {0xCA, "CP1254"}, {0xCB, "CP1253"}, {0xCC, "CP1257"},
}};

struct Iconv {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  Iconv() = default;
  explicit Iconv(iconv_t c) : cd(c) {}
  Iconv(Iconv &&o) noexcept : cd(std::exchange(o.cd, reinterpret_cast<iconv_t>(-1))) {}
  Iconv &operator=(Iconv &&) = delete;
  ~Iconv() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

struct State {
  std::string process{"UTF-8"};
  std::string reading;  // empty: the process code page
  std::string writing;
};

State &st() {
  static State &s = qxb::lasting<State>();
  return s;
}

std::map<std::pair<std::string, std::string>, Iconv> &cache() {
  static std::map<std::pair<std::string, std::string>, Iconv> &c = qxb::lasting<std::map<std::pair<std::string, std::string>, Iconv>>();
  return c;
}

// The iconv descriptor for from -> to, or -1 when iconv knows neither.
iconv_t converter(const std::string &from, const std::string &to) {
  auto &c = cache();
  auto key = std::make_pair(from, to);
  auto it = c.find(key);
  if (it != c.end()) return it->second.cd;
  // Only pairs iconv knows are kept: names read from files are arbitrary.
  const iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd != reinterpret_cast<iconv_t>(-1)) c.emplace(key, Iconv(cd));
  return cd;
}

bool is_utf8(std::string_view page) {
  return page == "UTF-8";
}

// Class of a double-byte code page (see codepage.hpp), 0 otherwise.
int32_t dbcs_class(std::string_view p) {
  if (p == "CP932" || p == "SHIFT_JIS" || p == "SJIS") return 11;
  if (p == "EUC-JP") return 12;
  if (p == "CP949" || p == "EUC-KR" || p == "UHC") return 13;
  if (p == "CP936" || p == "GBK" || p == "GB2312" || p == "GB18030") return 21;
  if (p == "CP950" || p == "BIG5") return 22;
  return 0;
}

// Bytes of the character starting at s[0] in code page `page`.
std::size_t char_length_in(std::string_view page, std::string_view s) {
  if (s.empty()) return 0;
  const auto b = static_cast<unsigned char>(s[0]);
  std::size_t n = 1;
  if (is_utf8(page)) {
    n = b >= 0xF0 && b <= 0xF7 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (b >= 0xF8) n = 1;
  } else {
    switch (dbcs_class(page)) {
      case 11:
        n = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
        break;
      case 12:
        n = b == 0x8F ? 3 : (b == 0x8E || (b >= 0xA1 && b <= 0xFE)) ? 2 : 1;
        break;
      case 13:
      case 21:
      case 22:
        n = (b >= 0x81 && b <= 0xFE) ? 2 : 1;
        break;
      default:
        n = 1;
    }
  }
  return std::min(n, s.size());
}

// The longest prefix of s of at most cap bytes that ends at a character
// boundary of `page`.
std::size_t cut_at_boundary(std::string_view page, std::string_view s, std::size_t cap) {
  if (s.size() <= cap) return s.size();
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t n = char_length_in(page, s.substr(at));
    if (at + n > cap) break;
    at += n;
  }
  return at;
}

// Converts s from one code page to another; characters that cannot be
// converted become "?".  Equal pages (or an unknown pair) copy.
std::string convert(std::string_view s, const std::string &from, const std::string &to) {
  if (from == to || s.empty()) return std::string(s);
  iconv_t cd = converter(from, to);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(s);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  std::string buf(s.size() * 4 + 16, '\0');
  char *in = const_cast<char *>(s.data());
  std::size_t in_left = s.size();
  while (in_left > 0) {
    char *o = buf.data();
    std::size_t o_left = buf.size();
    const std::size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buf.data(), buf.size() - o_left);
    if (r != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // Not a character of the source (EILSEQ), or cut short at the end
    // (EINVAL), or not representable in the target: one "?" for it.
    const std::size_t skip =
        std::max<std::size_t>(1, char_length_in(from, std::string_view(in, in_left)));
    out += '?';
    in += std::min(skip, in_left);
    in_left -= std::min(skip, in_left);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char *o = buf.data();
  std::size_t o_left = buf.size();
  iconv(cd, nullptr, nullptr, &o, &o_left);  // shift sequence back to the initial state
  out.append(buf.data(), buf.size() - o_left);
  return out;
}

bool known(const std::string &page) {
  if (is_utf8(page)) return true;
  return converter(page, std::string(kStorage)) != reinterpret_cast<iconv_t>(-1) &&
         converter(std::string(kStorage), page) != reinterpret_cast<iconv_t>(-1);
}

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// The canonical name of a code page written in one of the usual ways, or
// empty when it names none that iconv knows.
std::string canonical(std::string_view text) {
  std::string t = upper_copy(trim_both(text));
  for (const std::string_view prefix :
       {"ANSI ", "OEM ", "WINDOWS-", "WINDOWS ", "CP ", "CP-", "IBM"})
    if (t.size() > prefix.size() && t.compare(0, prefix.size(), prefix) == 0 &&
        all_digits(std::string_view(t).substr(prefix.size()))) {
      t = t.substr(prefix.size());
      break;
    }
  if (t == "UTF8" || t == "UTF-8" || t == "65001") return "UTF-8";
  if (t == "LATIN1" || t == "LATIN-1" || t == "ISO8859-1" || t == "ISO_8859-1" || t == "88591" ||
      t == "8859-1" || t == "ISO-8859-1" || t == "ISO 88591" || t == "28591")
    return known("ISO-8859-1") ? "ISO-8859-1" : "";
  if (t == "SHIFT_JIS" || t == "SJIS") t = "932";
  if (t == "BIG5") t = "950";
  if (t == "GBK") t = "936";
  std::string name = all_digits(t) ? "CP" + t : t;
  if (name.size() > 32) return {};
  return known(name) ? name : std::string();
}

const std::string &slot(bool reading) {
  const auto &s = st();
  const std::string &p = reading ? s.reading : s.writing;
  return p.empty() ? s.process : p;
}

// Converts the first `length` characters of a field in place, cutting the
// result at `cap` characters at a character boundary of `to`; the freed
// part of the old text is blanked.  Returns (old length, new length, cut).
struct Change {
  std::size_t before, after;
  bool cut;
};
Change convert_field(char *text, std::size_t text_len, int32_t length, std::size_t cap,
                     const std::string &from, const std::string &to) {
  const std::size_t n = text == nullptr || length <= 0
                            ? 0
                            : std::min<std::size_t>(static_cast<std::size_t>(length), text_len);
  if (n == 0) return {0, 0, false};
  std::string out = convert(std::string_view(text, n), from, to);
  cap = std::min(cap, text_len);
  const std::size_t keep = cut_at_boundary(to, out, cap);
  const bool cut = keep < out.size();
  out.resize(keep);
  std::memcpy(text, out.data(), out.size());
  if (out.size() < n) std::memset(text + out.size(), ' ', n - out.size());
  return {n, out.size(), cut};
}

// Converts a NUL-terminated or n-byte text in place (see codepage.h).
int32_t convert_buffer(char *buffer, int32_t n, const std::string &from, const std::string &to) {
  if (buffer == nullptr || n <= 0) return -1;
  const std::size_t size = static_cast<std::size_t>(n);
  const char *nul = static_cast<const char *>(std::memchr(buffer, '\0', size));
  const std::size_t len = nul ? static_cast<std::size_t>(nul - buffer) : size;
  std::string out = convert(std::string_view(buffer, len), from, to);
  const std::size_t cap = nul ? size - 1 : size;
  out.resize(cut_at_boundary(to, out, cap));
  std::memcpy(buffer, out.data(), out.size());
  if (out.size() < size) std::memset(buffer + out.size(), '\0', size - out.size());
  return static_cast<int32_t>(out.size());
}

int32_t driver_id(std::string_view page) {
  for (const auto &d : kDrivers)
    if (d.page == page) return d.id;
  return 0;
}

std::string_view driver_page(int32_t id) {
  for (const auto &d : kDrivers)
    if (d.id == id) return d.page;
  return "";
}

int32_t set_slot(std::string_view name, bool reading) {
  if (fault::check("setsrccpg_")) return -1;
  const std::string page = canonical(name);
  if (page.empty()) return -1;
  (reading ? st().reading : st().writing) = page;
  return 0;
}

void reset() {
  st() = State{};
}
const bool registered = lifecycle::add("codepage", nullptr, nullptr, &reset);

}  // namespace

int32_t double_byte_class() {
  return dbcs_class(st().process);
}
std::size_t char_length(std::string_view s) {
  return char_length_in(st().process, s);
}
const std::string &process() {
  return st().process;
}

}  // namespace qxb::codepage

namespace cp = qxb::codepage;

extern "C" {

// cpgcnvtiun_(text, length): storage encoding to process code page in place
// over the first length characters; the result is by how many characters the
// text became shorter (negative when longer; a longer text is cut at the
// field).
int32_t cpgcnvtiun_(char *text, const int32_t *length, size_t text_len) {
  const auto c = cp::convert_field(text, text_len, length ? *length : 0, text_len,
                                   std::string(cp::kStorage), cp::st().process);
  return static_cast<int32_t>(c.before) - static_cast<int32_t>(c.after);
}

// cpgcnvtinu_(text, length, capacity): process code page to storage
// encoding in place, within capacity characters and the field, cut at a
// character boundary; the result is by how many characters it became longer.
int32_t cpgcnvtinu_(char *text, const int32_t *length, const int32_t *capacity, size_t text_len) {
  const std::size_t cap =
      capacity && *capacity > 0 ? static_cast<std::size_t>(*capacity) : text_len;
  const auto c = cp::convert_field(text, text_len, length ? *length : 0, cap, cp::st().process,
                                   std::string(cp::kStorage));
  return static_cast<int32_t>(c.after) - static_cast<int32_t>(c.before);
}

// cpgcnvtun_(path, length): a stored path, storage to process, in place;
// 0, or -1 when it was cut to fit.
int32_t cpgcnvtun_(char *path, const int32_t *length, size_t path_len) {
  const int32_t n = length ? *length : 0;
  return cp::convert_field(path, path_len, n, n > 0 ? static_cast<std::size_t>(n) : 0,
                           std::string(cp::kStorage), cp::st().process)
                 .cut
             ? -1
             : 0;
}

// cpgcnvtnu_(path, length): a path to be stored, process to storage, in
// place; 0, or -1 when it was cut to fit.
int32_t cpgcnvtnu_(char *path, const int32_t *length, size_t path_len) {
  const int32_t n = length ? *length : 0;
  return cp::convert_field(path, path_len, n, n > 0 ? static_cast<std::size_t>(n) : 0,
                           cp::st().process, std::string(cp::kStorage))
                 .cut
             ? -1
             : 0;
}

// eucchk_ / ceucchk: the double-byte class of the process code page, 0 when
// it is not a double-byte one.
int32_t eucchk_(void) {
  return cp::double_byte_class();
}
int32_t ceucchk(void) {
  return cp::double_byte_class();
}

// cpgcnvtsnC(buffer, n): reading slot to process code page, in place.
int32_t cpgcnvtsnC(char *buffer, int32_t n) {
  return cp::convert_buffer(buffer, n, cp::slot(true), cp::st().process);
}

// cpgcnvtnsC(buffer, n): process code page to writing slot, in place.
int32_t cpgcnvtnsC(char *buffer, int32_t n) {
  return cp::convert_buffer(buffer, n, cp::st().process, cp::slot(false));
}

// LoadDBSMAT / dbsmatload_: 1, the table is built in; 0 when a test makes
// the load fail.
int32_t LoadDBSMAT(void) {
  return qxb::fault::check("LoadDBSMAT") ? 0 : 1;
}
int32_t dbsmatload_(void) {
  return qxb::fault::check("dbsmatload_") ? 0 : 1;
}

// GetNativeCPG(id, name): 0 and the code page of the id, or -1 and "".
int32_t GetNativeCPG(int32_t id, char *name) {
  const std::string_view page = id != 0 ? cp::driver_page(id) : std::string_view("");
  qxb::put_cstr(name, 32, page);
  return page.empty() ? -1 : 0;
}

// getntvcpg_(id, name): the code page of the id, blank when unknown.
void getntvcpg_(const int32_t *id, char *name, size_t name_len) {
  const std::string_view page = id && *id != 0 ? cp::driver_page(*id) : std::string_view("");
  qxb::put_field(name, name_len, page.size() <= name_len ? page : std::string_view(""));
}

// GetLDID(name): the id of the process code page (0 when none); its name.
int32_t GetLDID(char *name) {
  qxb::put_cstr(name, 32, cp::st().process);
  return cp::driver_id(cp::st().process);
}

// ldidget_(id, name): as GetLDID, by reference.
void ldidget_(int32_t *id, char *name, size_t name_len) {
  if (id) *id = cp::driver_id(cp::st().process);
  qxb::put_field(name, name_len, cp::st().process);
}

// GetCodePageC(name, form): 0 and the process code page's name.
int32_t GetCodePageC(char *name, int32_t) {
  return qxb::put_cstr(name, 32, cp::st().process) ? 0 : -1;
}

// getcpg_(name): the process code page's name, blank-padded.
void getcpg_(char *name, size_t name_len) {
  qxb::put_field(name, name_len, cp::st().process);
}

// GetCpgFromString(line, name): see codepage.h.
int32_t GetCpgFromString(const char *line, char *name) {
  std::string_view t = qxb::cstr(line);
  t = t.substr(0, std::min(t.size(), t.find_first_of("\r\n")));
  const std::string page = cp::canonical(t);
  qxb::put_cstr(name, 32, page);
  return page.empty() ? -1 : 0;
}

// SetSourceCPG(name, reading) / setsrccpg_(name, reading): 0, or -1 for an
// unknown name (slot unchanged) or an injected failure.
int32_t SetSourceCPG(const char *name, int32_t reading) {
  return cp::set_slot(qxb::cstr(name), reading != 0);
}
int32_t setsrccpg_(const char *name, const int32_t *reading, size_t name_len) {
  return cp::set_slot(qxb::trim_field(name, name_len), reading != nullptr && *reading != 0);
}

// readcpgfromfile_(path, name): statuses in order: an injected failure;
// -1 the file is missing or unreadable; -2 its first line names no known
// code page; 0 and the name.  The name is blank unless 0.
int32_t readcpgfromfile_(const char *path, char *name, size_t path_len, size_t name_len) {
  qxb::blank_field(name, name_len);
  const std::string_view p = qxb::trim_field(path, path_len);
  if (auto f = qxb::fault::check("readcpgfromfile_", p)) return *f;
  std::string real;
  if (qxb::paths::resolve_existing(p, real) != qxb::paths::kResolved) return -1;
  std::FILE *fp = std::fopen(real.c_str(), "rb");
  if (fp == nullptr) return -1;
  char buf[cp::kCompanionLine + 1] = {};
  const std::size_t got = std::fread(buf, 1, cp::kCompanionLine, fp);
  std::fclose(fp);
  std::string_view line(buf, got);
  line = line.substr(0, std::min(line.size(), line.find_first_of("\r\n")));
  const std::string page = cp::canonical(line);
  if (page.empty() || page.size() > name_len) return -2;
  qxb::put_field(name, name_len, page);
  return 0;
}

// writecpgtofile_(path, name): statuses in order: an injected failure; -1
// the name is blank or the file cannot be created; 0 written.
int32_t writecpgtofile_(const char *path, const char *name, size_t path_len, size_t name_len) {
  const std::string_view p = qxb::trim_field(path, path_len);
  if (auto f = qxb::fault::check("writecpgtofile_", p)) return *f;
  const std::string_view n = qxb::trim_both(qxb::trim_field(name, name_len));
  std::string real;
  if (n.empty() || qxb::paths::resolve_for_create(p, real) != qxb::paths::kResolved) return -1;
  qxb::fault::crash_point();
  std::FILE *fp = std::fopen(real.c_str(), "wb");
  if (fp == nullptr) return -1;
  const bool ok = std::fwrite(n.data(), 1, n.size(), fp) == n.size();
  return (std::fclose(fp) == 0 && ok) ? 0 : -1;
}

}  // extern "C"

namespace qxb::testing {

bool set_process_code_page(std::string_view name) {
  const std::string page = codepage::canonical(name);
  if (page.empty()) return false;
  codepage::st().process = page;
  return true;
}

std::string source_code_page(bool reading) {
  return reading ? codepage::st().reading : codepage::st().writing;
}

}  // namespace qxb::testing
