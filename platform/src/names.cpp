// Names and paths: the file names of a coverage's files from their file
// codes, the parts of a path, joins and extensions, the naming style of a
// workspace, the history qualifier and the gate for names that become file
// names.
//
// State: two settings that tests drive (the default style answered by
// yes83ison_, the directory of database definition files); nothing else is
// kept between calls, so a workspace's style is decided anew on every call.
//
// File names follow the two styles that the class derivation of the
// coverage routines reads back:
//   8.3 style:  coverage-wide class  arc.vkx    subclass  roads.rat
//   long style: coverage-wide class  arc        subclass  roadsrat
// The class letters of each file code are the fixed tables below; the log
// (code 31) has no extension in either style and the metadata companion
// (code 104) is metadata.xml in both.  Names are never shortened to eight
// plus three characters: "8.3" is a naming form here, not a length limit.
#include "names.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

#include "fault.hpp"
#include "lifecycle.hpp"
#include "paths.hpp"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/names.h"
#include "qxbase/testing_names.hpp"

namespace qxb::names {

std::string slashes(std::string_view p) {
  std::string r;
  r.reserve(p.size());
  for (char c : p) {
    if (c == '\\') c = '/';
    if (c == '/' && !r.empty() && r.back() == '/') continue;
    r += c;
  }
  return r;
}

namespace {

// Trailing separators dropped, the root kept.
std::string_view strip_trailing(std::string_view p) {
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  return p;
}

}  // namespace

std::string dir_part(std::string_view p) {
  const std::string s = slashes(p);
  const std::string_view v = strip_trailing(s);
  const auto pos = v.find_last_of('/');
  if (pos == std::string_view::npos) return {};
  if (pos == 0) return "/";
  return std::string(v.substr(0, pos));
}

std::string last_part(std::string_view p) {
  const std::string s = slashes(p);
  const std::string_view v = strip_trailing(s);
  if (v == "/") return {};
  const auto pos = v.find_last_of('/');
  return std::string(pos == std::string_view::npos ? v : v.substr(pos + 1));
}

void split_ext(std::string_view last, std::string &stem, std::string &ext) {
  const auto pos = last.find_last_of('.');
  if (pos == std::string_view::npos || pos == 0) {
    stem = std::string(last);
    ext.clear();
    return;
  }
  stem = std::string(last.substr(0, pos));
  ext = std::string(last.substr(pos));
}

std::string join(std::string_view dir, std::string_view name) {
  std::string d = slashes(dir);
  std::string n = slashes(name);
  if (n.empty()) return d;
  if (n.front() == '/' || d.empty()) return n;
  if (d.back() != '/') d += '/';
  return d + n;
}

bool plain_name(std::string_view s) {
  if (s.empty() || s == "." || s.find("..") != std::string_view::npos) return false;
  for (unsigned char c : s)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

std::string current_dir() {
  std::vector<char> buf(4096);
  if (::getcwd(buf.data(), buf.size()) == nullptr) return {};
  return buf.data();
}

}  // namespace qxb::names

namespace {

using qxb::names::join;
using qxb::names::last_part;
using qxb::names::plain_name;
using qxb::names::slashes;

// Class letters of the files of a coverage, by file code.
struct CodeName {
  int32_t code;
  const char *letters;
};

// Coverage-wide files: letters + ".vkx" (8.3) or the letters alone (long).
constexpr std::array<CodeName, 40> kCoverageFiles{{
    {1, "arc"},      {10001, "arx"},  {2, "lab"},     {10002, "lax"},    {3, "tic"},
    {1003, "dbltic"}, {10003, "tix"}, {11003, "dbltix"}, {7, "bnd"},     {1007, "dblbnd"},
    {11, "pal"},     {29, "pff"},     {14, "cnt"},    {10014, "cnx"},    {18, "pat"},
    {19, "aat"},     {20, "nat"},     {12, "prf"},    {15, "arf"},       {21, "msk"},
    {22, "par"},     {40, "tol"},     {28, "prj"},    {31, "log"},       {36, "lnk"},
    {10036, "lnx"},  {42, "adp"},     {43, "add"},    {44, "adi"},       {45, "rej"},
    {46, "xbn"},     {47, "abn"},     {48, "pbn"},    {65, "az"},        {10065, "azx"},
    {66, "lz"},      {10066, "lzx"},  {71, "vat"},    {79, "nal"},       {104, "metadata"},
}};

// Subclass files: sub + "." + letters (8.3) or sub + letters (long); with a
// blank subclass the coverage-wide form of the letters.
constexpr std::array<CodeName, 13> kSubclassFiles{{
    {16, "txt"},
    {10016, "txx"},
    {72, "sec"},
    {73, "rat"},
    {76, "tat"},
    {89, "rxp"},
    {90, "pal"},
    {91, "pat"},
    {94, "grp"},
    {96, "rxl"},
    {97, "lxp"},
    {49, "tbn"},
    {93, "rbn"},
}};

constexpr int32_t kLogCode = 31;        // "log" in both styles
constexpr int32_t kMetadataCode = 104;  // "metadata.xml" in both styles
constexpr int32_t kVariant5 = 100000;   // KFILE 5 variant: letters + "5"
constexpr int32_t kVariant6 = 110000;   // KFILE 6 variant: letters + "6"

// Coverage-wide class files without extension that mark a long-style
// coverage (the files every coverage or feature class has).
constexpr std::array<std::string_view, 10> kLongMarkers{
    "TIC", "DBLTIC", "BND", "DBLBND", "ARC", "LAB", "PAL", "PFF", "CNT", "LNK"};

constexpr std::string_view kHistory = "{H}";  // the history qualifier of table names
constexpr std::size_t kSubclassMax = 13;      // longest subclass name accepted
constexpr const char *kDefinitionEnv = "VEKDBSDIR";  // definition directory

struct Settings {
  bool default_83 = false;
  std::string definition_dir;
};

Settings &settings() {
  static Settings &s = qxb::lasting<Settings>();
  return s;
}

void reset_settings() { settings() = Settings{}; }

const bool registered = qxb::lifecycle::add("names", nullptr, nullptr, &reset_settings);

const char *find_code(const auto &table, int32_t code) {
  for (const auto &e : table)
    if (e.code == code) return e.letters;
  return nullptr;
}

std::optional<std::string> as_result(std::string s) { return s; }

// Writes the result into the field, or blanks the field when there is none
// or it does not fit.
void put_or_blank(char *field, std::size_t len, const std::optional<std::string> &s) {
  if (!s || s->size() > len) {
    qxb::blank_field(field, len);
    return;
  }
  qxb::put_field(field, len, *s);
}

int32_t put_c(char *out, const std::optional<std::string> &s) {
  if (!s) {
    if (out) out[0] = '\0';
    return -1;
  }
  return qxb::put_cstr(out, QXB_PATH_BUFFER, *s) ? 0 : -1;
}

std::string_view field(const char *p, std::size_t len) { return qxb::trim_both(qxb::trim_field(p, len)); }

// The style a coverage directory's own files show: 8.3 (true), long
// (false), or none.
std::optional<bool> style_of(const std::string &dir) {
  DIR *d = ::opendir(dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<bool> style;
  while (dirent *e = ::readdir(d)) {
    const std::string up = qxb::upper_copy(e->d_name);
    if (up.size() > 4 && up.compare(up.size() - 4, 4, ".VKX") == 0) {
      style = true;
      break;
    }
    if (std::find(kLongMarkers.begin(), kLongMarkers.end(), up) != kLongMarkers.end()) style = false;
  }
  ::closedir(d);
  return style;
}

bool is_dir(const std::string &p) {
  struct stat sb;
  return ::stat(p.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

bool workspace_is_83(std::string_view cover) {
  const std::string norm = qxb::paths::normalize(cover);
  std::string real;
  if (!norm.empty() && qxb::paths::resolve_existing(norm, real) == qxb::paths::kResolved &&
      is_dir(real)) {
    if (auto s = style_of(real)) return *s;
  }
  std::string ws;
  if (qxb::paths::resolve_existing(qxb::names::dir_part(norm), ws) == qxb::paths::kResolved) {
    std::vector<std::string> subdirs;
    if (DIR *d = ::opendir(ws.c_str())) {
      while (dirent *e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        subdirs.emplace_back(n);
      }
      ::closedir(d);
    }
    std::sort(subdirs.begin(), subdirs.end(),
              [](const std::string &a, const std::string &b) { return qxb::upper_copy(a) < qxb::upper_copy(b); });
    for (const auto &n : subdirs) {
      const std::string p = join(ws, n);
      if (p == real || !is_dir(p)) continue;
      if (auto s = style_of(p)) return *s;
    }
  }
  return settings().default_83;
}

// The file name of a file code in the given style; nullopt for an unknown
// code or a subclass that is not a plain name.
std::optional<std::string> file_name(std::string_view sub, int32_t code, bool style83) {
  std::string suffix;
  int32_t base = code;
  if (code >= kVariant6) {
    base = code - kVariant6;
    suffix = "6";
  } else if (code >= kVariant5) {
    base = code - kVariant5;
    suffix = "5";
  }
  if (base == kLogCode && suffix.empty()) return std::string("log");
  if (base == kMetadataCode && suffix.empty()) return std::string("metadata.xml");
  if (const char *letters = find_code(kCoverageFiles, base)) {
    const std::string cls = letters + suffix;
    return style83 ? cls + ".vkx" : cls;
  }
  if (const char *letters = find_code(kSubclassFiles, base)) {
    const std::string cls = letters + suffix;
    if (sub.empty()) return style83 ? cls + ".vkx" : cls;
    if (!plain_name(sub)) return std::nullopt;
    const std::string s = qxb::lower_copy(sub);
    return style83 ? s + "." + cls : s + cls;
  }
  return std::nullopt;
}

std::string definition_dir() {
  if (!settings().definition_dir.empty()) return qxb::paths::normalize(settings().definition_dir);
  if (const char *env = std::getenv(kDefinitionEnv); env != nullptr && *env != '\0')
    return qxb::paths::normalize(env);
  return qxb::names::current_dir();
}

std::optional<std::string> make_name(std::string_view name, std::string_view sub, int32_t code) {
  switch (code) {
    case 0:
      // A blank name is the relative default tavo directory, made absolute.
      return qxb::paths::normalize(name.empty() ? std::string_view("tavo") : name);
    case -38:
      return name.empty() ? qxb::names::current_dir() : qxb::paths::normalize(name);
    case -17:
      if (name.empty()) return std::nullopt;
      return qxb::paths::normalize(name);
    case -8:
      if (name.empty() || name == "*") return qxb::names::current_dir();
      return qxb::paths::normalize(name);
    case -35:
      if (name.empty()) return std::nullopt;
      return slashes(name);
    case -21: {
      if (name == "*") return join(definition_dir(), "*.DBS");
      if (!plain_name(name) || name.find_first_of("*? ") != std::string_view::npos) return std::nullopt;
      return join(definition_dir(), std::string(name) + ".DBS");
    }
    case -5: {
      if (name.empty()) return std::nullopt;
      std::string real;
      if (qxb::paths::resolve_existing(name, real) == qxb::paths::kResolved) return real;
      if (qxb::paths::resolve_for_create(name, real) == qxb::paths::kResolved) return real;
      return qxb::paths::normalize(name);
    }
    default:
      break;
  }
  if (code < 0 || name.empty()) return std::nullopt;
  const std::string dir = qxb::paths::normalize(name);
  auto file = file_name(sub, code, workspace_is_83(dir));
  if (!file) return std::nullopt;
  return join(dir, *file);
}

// Extension replaced or added; the extension given with or without its dot.
std::string with_extension(std::string_view path, std::string_view ext) {
  const std::string p = slashes(path);
  const std::string dir = qxb::names::dir_part(p);
  std::string stem, old;
  qxb::names::split_ext(last_part(p), stem, old);
  if (!ext.empty() && ext.front() != '.') stem += '.';
  stem += ext;
  if (dir.empty()) return stem;
  return join(dir, stem);
}

std::string without_extension(std::string_view path) {
  std::string stem, ext;
  qxb::names::split_ext(last_part(path), stem, ext);
  return stem;
}

std::string extension(std::string_view path) {
  std::string stem, ext;
  qxb::names::split_ext(last_part(path), stem, ext);
  return ext;
}

bool name_ok(std::string_view name, int32_t kind) {
  if (name.empty()) return false;
  if (kind == 1 || kind == 5) {
    if (kind == 5 && name.size() > kSubclassMax) return false;
    for (char c : name) {
      const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
      if (!ok) return false;
    }
    return true;
  }
  return plain_name(name) && name.find_first_of("*? ") == std::string_view::npos;
}

bool has_history(std::string_view name) {
  return name.size() >= kHistory.size() &&
         qxb::upper_copy(name.substr(name.size() - kHistory.size())) == kHistory;
}

std::string host_form(std::string_view in) {
  std::string r(in);
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

}  // namespace

namespace qxb::testing {

void set_default_83(bool on) { settings().default_83 = on; }
void set_definition_directory(std::string_view dir) { settings().definition_dir = std::string(dir); }

}  // namespace qxb::testing

using namespace qxb;

extern "C" {

// aname_(name, path out, code): the path for the file code (see names.h).
// No status: an unknown code, a name that may not become a path (code -21)
// or a result longer than the field leaves the field blank.
void aname_(const char *name, char *path, const int32_t *code, size_t name_len, size_t path_len) {
  put_or_blank(path, path_len, make_name(field(name, name_len), {}, code ? *code : 0));
}

// anameC(name, path out, code): 0, or -1 with an empty path.
int32_t anameC(const char *name, char *path, int32_t code) {
  return put_c(path, make_name(trim_both(cstr(name)), {}, code));
}

// fname_(cover, sub, path out, code): the path of a subclass file; blank as
// aname_, and for a subclass that is not a plain name.
void fname_(const char *cover, const char *sub, char *path, const int32_t *code, size_t cover_len,
            size_t sub_len, size_t path_len) {
  put_or_blank(path, path_len, make_name(field(cover, cover_len), field(sub, sub_len), code ? *code : 0));
}

// edir_(path, dir out): the directory part; blank for a bare name or when
// it does not fit.  edirs_ is the same routine.
void edir_(const char *path, char *dir, size_t path_len, size_t dir_len) {
  put_or_blank(dir, dir_len, names::dir_part(field(path, path_len)));
}
void edirs_(const char *path, char *dir, size_t path_len, size_t dir_len) {
  edir_(path, dir, path_len, dir_len);
}
// The value forms below: 0, or -1 with an empty result when the result does
// not fit QXB_PATH_BUFFER bytes.
int32_t edirC(const char *path, char *dir) { return put_c(dir, names::dir_part(trim_both(cstr(path)))); }

// efile_(path, file out): the last component with its extension.
void efile_(const char *path, char *file, size_t path_len, size_t file_len) {
  put_or_blank(file, file_len, last_part(field(path, path_len)));
}
int32_t efileC(const char *path, char *file) { return put_c(file, last_part(trim_both(cstr(path)))); }

// ename_(path, name out): the last component without its extension.
// enames_ is the same routine.
void ename_(const char *path, char *name, size_t path_len, size_t name_len) {
  put_or_blank(name, name_len, without_extension(field(path, path_len)));
}
void enames_(const char *path, char *name, size_t path_len, size_t name_len) {
  ename_(path, name, path_len, name_len);
}
int32_t enameC(const char *path, char *name) {
  return put_c(name, without_extension(trim_both(cstr(path))));
}

// eextsn_(path, ext out): the extension with its dot, blank when there is
// none or it does not fit.  eextsns_ is the same routine.
void eextsn_(const char *path, char *ext, size_t path_len, size_t ext_len) {
  put_or_blank(ext, ext_len, extension(field(path, path_len)));
}
void eextsns_(const char *path, char *ext, size_t path_len, size_t ext_len) {
  eextsn_(path, ext, path_len, ext_len);
}
int32_t eextsnC(const char *path, char *ext) { return put_c(ext, extension(trim_both(cstr(path)))); }

// eextnd_(path, ext, result out): the extension replaced or added (given
// with or without its dot; blank removes it); blank for a blank path or a
// result that does not fit.  eextnds_ is the same routine.
void eextnd_(const char *path, const char *ext, char *result, size_t path_len, size_t ext_len,
             size_t result_len) {
  const auto p = field(path, path_len);
  put_or_blank(result, result_len,
               p.empty() ? std::nullopt : as_result(with_extension(p, field(ext, ext_len))));
}
void eextnds_(const char *path, const char *ext, char *result, size_t path_len, size_t ext_len,
              size_t result_len) {
  eextnd_(path, ext, result, path_len, ext_len, result_len);
}
int32_t eextndC(const char *path, const char *ext, char *result) {
  const auto p = trim_both(cstr(path));
  return put_c(result, p.empty() ? std::nullopt : as_result(with_extension(p, trim_both(cstr(ext)))));
}

// ejoin_(dir, name, path out): joined with "/"; an absolute name stands
// alone.  ejoins_ and esub_ are the same routine.
void ejoin_(const char *dir, const char *name, char *path, size_t dir_len, size_t name_len,
            size_t path_len) {
  put_or_blank(path, path_len, join(field(dir, dir_len), field(name, name_len)));
}
void ejoins_(const char *dir, const char *name, char *path, size_t dir_len, size_t name_len,
             size_t path_len) {
  ejoin_(dir, name, path, dir_len, name_len, path_len);
}
int32_t ejoinC(const char *dir, const char *name, char *path) {
  return put_c(path, join(trim_both(cstr(dir)), trim_both(cstr(name))));
}
void esub_(const char *dir, const char *sub, char *path, size_t dir_len, size_t sub_len,
           size_t path_len) {
  ejoin_(dir, sub, path, dir_len, sub_len, path_len);
}

// is83workspace_(cover): logical, see names.h.
int32_t is83workspace_(const char *cover, size_t cover_len) {
  const auto c = field(cover, cover_len);
  return logical(workspace_is_83(c.empty() ? names::current_dir() : std::string(c)));
}

// yes83ison_(): 1 when the system default is the 8.3 style, else 0.
int32_t yes83ison_(void) { return settings().default_83 ? 1 : 0; }

// mlname_(name, kind, path out): kind 1 gives the workspace's tavo
// directory; any other kind a blank path.
void mlname_(const char *name, const int32_t *kind, char *path, size_t name_len, size_t path_len) {
  if (kind == nullptr || *kind != 1) {
    blank_field(path, path_len);
    return;
  }
  const auto n = field(name, name_len);
  const std::string ws = n.empty() ? names::current_dir() : paths::normalize(n);
  put_or_blank(path, path_len, join(ws, "tavo"));
}

// qnamok_(name, kind): logical, true when the name may become a file name
// (rules in names.h).
int32_t qnamok_(const char *name, const int32_t *kind, size_t name_len) {
  return logical(name_ok(field(name, name_len), kind ? *kind : 0));
}

// unix2win_(in, out), win2unix_(in, out): every "\" turned into "/" (the
// host form and the stored form are the same here); blank when the text
// does not fit the output field.
void unix2win_(const char *in, char *out, size_t in_len, size_t out_len) {
  put_or_blank(out, out_len, host_form(trim_field(in, in_len)));
}
void win2unix_(const char *in, char *out, size_t in_len, size_t out_len) {
  put_or_blank(out, out_len, host_form(trim_field(in, in_len)));
}

// wchk_(ch, set): logical, whether the first character of ch is in set.
int32_t wchk_(const char *ch, const char *set, size_t ch_len, size_t set_len) {
  if (ch == nullptr || ch_len == 0) return 0;
  const std::string_view s = trim_field(set, set_len);
  return logical(s.find(ch[0]) != std::string_view::npos);
}

// qhstnam_f_(name): logical, whether the name ends with the qualifier.
int32_t qhstnam_f_(const char *name, size_t name_len) {
  return logical(has_history(trim_field(name, name_len)));
}

// hstnam_f_(name in/out, flag): 1 strips the qualifier, 0 puts it on (when
// absent and when it fits).
void hstnam_f_(char *name, const int32_t *flag, size_t name_len) {
  const std::string n(trim_field(name, name_len));
  if (flag != nullptr && *flag == 1) {
    if (has_history(n)) put_field(name, name_len, std::string_view(n).substr(0, n.size() - kHistory.size()));
    return;
  }
  if (!has_history(n) && n.size() + kHistory.size() <= name_len) put_field(name, name_len, n + std::string(kHistory));
}

// fatitm_(cover, code, item out): "COVER#" (1) or "COVER-ID" (2) from the
// last component of the coverage path; blank for another code or when it
// does not fit the item field.
void fatitm_(const char *cover, const int32_t *code, char *item, size_t cover_len, size_t item_len) {
  const std::string n = upper_copy(last_part(field(cover, cover_len)));
  std::optional<std::string> r;
  if (!n.empty() && code != nullptr && *code == 1) r = n + "#";
  if (!n.empty() && code != nullptr && *code == 2) r = n + "-ID";
  put_or_blank(item, item_len, r);
}

}  // extern "C"
