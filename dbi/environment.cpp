// The DBI environment's routines beyond the start and end
// (dbicursors.cpp): connections from database definition files, the
// control verbs as read, commit and roll-back across the interface, and
// the DBI records of the environment hand-over.
//
// A database definition file "<name>.DBS" lies in the definition directory
// of the base library (aname_ code -21, the setting VEKDBSDIR); it holds 2
// to 8 lines of up to 320 characters whose meaning is the provider's.  Its
// lines and the connection texts are handed on, and carried in the
// hand-over stream, but never shown in a message.
//
// Fixed limits: 8 definition lines a connection (a definition list of 9),
// 5 connection slots, 6 verbs; connection texts of 128 characters.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "dbi/dbicursors.hpp"
#include "dbi/trv.hpp"
#include "frame/entry.hpp"
#include "frame/internal_slots.hpp"
#include "qxbase/dates.h"
#include "qxbase/fatal.hpp"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/messages.h"
#include "qxbase/names.h"
#include "qxbase/startup.h"
#include "qxbase/strings.h"
#include "qxbase/textunit.h"
#include "qxfeat/dbi.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/relate.h"
#include "qxfeat/frame.h"

namespace {

using namespace qxf::dbi;

constexpr std::int32_t kDefinitionCode = -21;  // aname_: a database definition file
constexpr std::int32_t kConnectLines = 8;      // definition lines a connection reads
constexpr std::size_t kFileLine = 320;         // a definition file line
constexpr std::size_t kConnectWidth = 128;     // a definition line kept for a connection
constexpr std::size_t kListWidth = 320;        // a line of the definition list
constexpr std::size_t kNameWidth = 32;         // a database name
constexpr std::size_t kHandedName = 16;        // a database name in the hand-over
constexpr std::int32_t kSlotWords = 36;        // a connection slot in the hand-over

struct VerbName {
  std::string_view name;
  std::string_view on, off;  // value text for a value above 0 / else
};
// Verbs 1..6 as rdbrct_ shows them; verb 2 cannot be read.
constexpr std::array<VerbName, kVerbs> kVerbNames{{
    {"DEFAULT_COMMIT_BEHAVIOR", "OFF", "AUTOMATIC"},
    {"", "", ""},
    {"DEFAULT_HASH_STATUS", "ON", "OFF"},
    {"CASE_SENSITIVITY", "ON", "OFF"},
    {"SHOW_SQL", "ON", "OFF"},
    {"ZX_SECURITY", "ON", "OFF"},
}};

std::string upper_name(const char *name, std::size_t len) {
  std::string s = qxb::upper_copy(qxb::trim_field(name, len));
  if (s.size() > kNameWidth) s.resize(kNameWidth);
  return s;
}

void message(std::string_view tag, std::string_view text, void (*severity)(const char *,
                                                                          const int32_t *, size_t),
             std::string_view param = {}, bool with_param = false) {
  if (!tag.empty()) mesrtn_(tag.data(), tag.size());
  if (with_param) {
    const std::int32_t flag = 0;
    meschr_(param.data(), &flag, param.size());
  }
  const std::int32_t number = -1;
  severity(text.data(), &number, text.size());
}

// A database name that may become part of a path: a plain name.
bool plain_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  return name.find("..") == std::string_view::npos;
}

// The path of a database's definition file, found whatever the case of its
// name and extension; empty when there is none.
std::string definition_path(std::string_view name) {
  if (!plain_name(name)) return {};
  std::array<char, 512> path;
  aname_(name.data(), path.data(), &kDefinitionCode, name.size(), path.size());
  const std::string p(qxb::trim_field(path.data(), path.size()));
  if (p.empty()) return {};
  return aexist_(p.data(), p.size()) == 0 ? p : std::string();
}

// Reads a definition file into count lines of width len; status as rdbrdf_.
std::int32_t read_definition(const std::string &path, char *lines, std::int32_t maximum,
                             std::size_t len, std::int32_t *count) {
  std::int32_t unit = 0, st = 0;
  afopnr_(&unit, path.data(), &st, path.size());
  if (st != 0) return -3;
  std::array<char, kFileLine> line;
  std::int32_t n = 0, last = 0;
  for (;;) {
    std::int32_t rs = 0;
    lunrdl_(&unit, line.data(), &rs, line.size());
    if (rs != 0 && rs != 1) break;
    if (++n > maximum) {
      *count = maximum + 1;
      afcls_(&unit);
      return -2;
    }
    const std::string_view text = qxb::trim_field(line.data(), line.size());
    qxb::put_field(lines + (n - 1) * len, len, text);
    if (!text.empty()) last = n;
  }
  afcls_(&unit);
  *count = last;
  return 0;
}

}  // namespace

extern "C" {

void rdbrdf_(const char *database, char *lines, const int32_t *maximum, int32_t *count,
             const int32_t *unused, int32_t *status, size_t database_len, size_t lines_len) {
  qxf::entry([&] {
    (void)unused;
    *count = 0;
    if (*maximum < 1) {
      *status = -1;
      return;
    }
    for (std::int32_t i = 0; i < *maximum; ++i) qxb::blank_field(lines + i * lines_len, lines_len);
    if (upper_name(database, database_len) == "TAVO") {
      *status = 0;
      return;
    }
    const std::string_view name = qxb::trim_both(std::string_view(database, database_len));
    const std::string path = definition_path(name);
    if (path.empty()) {
      if (!plain_name(name)) message("", "Unknown database: %1%", &nonftl_, name, true);
      *status = -1;
      return;
    }
    *status = read_definition(path, lines, *maximum, lines_len, count);
  });
}

void rdbgci_(const char *database, const char *text, const int32_t *maximum, char *list,
             int32_t *count, int32_t *status, size_t database_len, size_t text_len,
             size_t list_len) {
  qxf::entry([&] {
    *count = 0;
    *status = 0;
    const std::int32_t max = std::max<std::int32_t>(*maximum, 0);
    for (std::int32_t i = 0; i < max; ++i) qxb::blank_field(list + i * list_len, list_len);
    if (upper_name(database, database_len) == "TAVO") return;
    const std::string_view name = qxb::trim_field(database, database_len);
    const std::string path = definition_path(qxb::trim_both(name));
    if (path.empty()) {
      message("", "Unknown database: %1%", &nonftl_, name, true);
      *status = -1;
      return;
    }
    std::vector<char> lines(static_cast<std::size_t>(std::max(max, 1)) * kConnectWidth, ' ');
    std::int32_t n = 0;
    const std::int32_t st =
        max < 1 ? -1 : read_definition(path, lines.data(), max, kConnectWidth, &n);
    if (st != 0 || n < 2) {
      message("", "Error reading database definition file: %1%.", &nonftl_, path, true);
      *status = -3;
      return;
    }
    auto file_line = [&](std::int32_t k) {
      return qxb::trim_field(lines.data() + (k - 1) * kConnectWidth, kConnectWidth);
    };
    qxb::put_field(list, list_len, name);
    qxb::put_field(list + list_len, list_len, file_line(2));
    qxb::put_field(list + 2 * list_len, list_len, qxb::trim_field(text, text_len));
    for (std::int32_t k = 3; k <= n; ++k)
      qxb::put_field(list + k * list_len, list_len, file_line(k));
    *count = n + 1;
  });
}

void rdbcon_(const char *database, const char *text, int32_t *status, size_t database_len,
             size_t text_len) {
  qxf::entry([&] {
    std::array<char, (kConnectLines + 1) * kListWidth> list;
    std::int32_t count = 0;
    rdbgci_(database, text, &kConnectLines, list.data(), &count, status, database_len, text_len,
            kListWidth);
    if (*status != 0) return;
    const std::string up = upper_name(database, database_len);
    if (up == "TAVO") return;  // the TAVO side connects without a slot
    std::array<char, kNameWidth> name;
    qxb::put_field(name.data(), name.size(), up);
    idbcon_(list.data(), &count, status, kListWidth);
    if (*status != 0) return;
    message("", "Connection to %1% successful.", &inform_, up, true);
    Environment &e = environment();
    for (std::int32_t v = 1; v <= kVerbs; ++v) {
      const std::int32_t value = e.verbs[v - 1];
      if (value <= 0) continue;
      std::int32_t ignored = 0;
      idbsct_(name.data(), &v, &value, &ignored, name.size());
    }
    for (Connection &c : e.connections) {
      if (!qxb::trim_field(c.database.data(), c.database.size()).empty()) continue;
      qxb::put_field(c.database.data(), c.database.size(), qxb::trim_field(database, database_len));
      qxb::put_field(c.text.data(), c.text.size(), qxb::trim_field(text, text_len));
      break;
    }
    *status = 0;
  });
}

void rdbgcn_(const char *database, char *text, int32_t *status, size_t database_len,
             size_t text_len) {
  qxf::entry([&] {
    const std::string want = upper_name(database, database_len);
    for (const Connection &c : environment().connections) {
      if (upper_name(c.database.data(), c.database.size()) != want) continue;
      if (want.empty()) continue;
      qxb::put_field(text, text_len, qxb::trim_field(c.text.data(), c.text.size()));
      *status = 0;
      return;
    }
    qxb::blank_field(text, text_len);
    *status = -1;
  });
}

int32_t rdbgcnC(const char *database, char *text) {
  return qxf::entry(int32_t{-1}, [&] {
    const std::string_view name = database != nullptr ? std::string_view(database) : "";
    std::array<char, kConnectWidth> field;
    std::int32_t st = 0;
    rdbgcn_(name.data(), field.data(), &st, name.size(), field.size());
    if (text != nullptr) qxb::put_cstr(text, field.size() + 1, qxb::trim_field(field.data(), field.size()));
    return st;
  });
}

void rdbrct_(const int32_t *verb, int32_t *value, char *name, char *text, int32_t *status,
             size_t name_len, size_t text_len) {
  qxf::entry([&] {
    const std::int32_t v = *verb;
    if (v < 1 || v > kVerbs || v == 2) {
      message("RDBRCT", "Invalid DBI control verb.", &nonftl_);
      *value = 0;
      qxb::blank_field(name, name_len);
      qxb::blank_field(text, text_len);
      *status = -1;
      return;
    }
    const VerbName &n = kVerbNames[v - 1];
    *value = environment().verbs[v - 1];
    qxb::put_field(name, name_len, n.name);
    // Verb 1 shows "OFF" only for the value 1; the others "ON" for any value
    // but 0.
    const bool on = v == 1 ? *value == 1 : *value != 0;
    qxb::put_field(text, text_len, on ? n.on : n.off);
    *status = 0;
  });
}

void rdbsos_(const int32_t *value) {
  qxf::entry([&] { environment().hash_status = *value; });
}

void rdbcma_(const int32_t *flag) {
  qxf::entry([&] {
    const bool commit = qxb::is_true(*flag);
    qxf::dbi::trv::commit_all(commit);
    if (commit) {
      if (environment().verbs[0] == 0) idbcma_();
    } else {
      idbrba_();
    }
  });
}

void rdbsav_(const char *database, const int32_t *flag, size_t database_len) {
  qxf::entry([&] {
    if (upper_name(database, database_len) == "TAVO")
      qxf::dbi::trv::commit_all(qxb::is_true(*flag));
  });
}

void rdbsnd_(void) {
  qxf::entry([] {
    Environment &e = environment();
    if (qxb::trim_field(e.process_id.data(), e.process_id.size()).empty())
      qxb::put_field(e.process_id.data(), e.process_id.size(), std::to_string(getpidf_()));
    const std::int32_t pid_words = 3, verb_words = kVerbs;
    swrite_(&pid_words, e.process_id.data());
    swrite_(&verb_words, e.verbs.data());
    for (const Connection &c : e.connections) {
      std::array<char, kSlotWords * 4> rec;
      qxb::put_field(rec.data(), kHandedName,
                     qxb::trim_field(c.database.data(), std::min(c.database.size(), kHandedName)));
      std::copy(c.text.begin(), c.text.end(), rec.begin() + kHandedName);
      swrite_(&kSlotWords, rec.data());
    }
  });
}

void rdbrcv_(void) {
  qxf::entry([] {
    mesrtn_("RDBRCV", 6);
    // Everything is read before anything is stored: a short stream leaves
    // the environment as it was.
    std::array<char, 12> pid;
    std::array<std::int32_t, kVerbs> verbs{};
    std::array<std::array<char, kSlotWords * 4>, kConnections> slots;
    const std::int32_t pid_words = 3, verb_words = kVerbs;
    std::int32_t st = 0;
    auto fail = [] {
      const std::string_view t = "Unable to restore DBI Environment.";
      const std::int32_t number = -1;
      fatal_(t.data(), &number, t.size());
      throw qxb::Fatal("RDBRCV", std::string(t));  // not reached
    };
    sread_(&pid_words, pid.data(), &st);
    if (st & 1) fail();
    sread_(&verb_words, verbs.data(), &st);
    if (st & 1) fail();
    for (auto &s : slots) {
      sread_(&kSlotWords, s.data(), &st);
      if (st & 1) fail();
    }
    mesclr_();
    Environment &e = environment();
    e.process_id = pid;
    e.verbs = verbs;
    rdbsos_(&e.verbs[2]);
    for (int i = 0; i < kConnections; ++i) {
      Connection &c = e.connections[i];
      qxb::put_field(c.database.data(), c.database.size(),
                     qxb::trim_field(slots[i].data(), kHandedName));
      std::copy(slots[i].begin() + kHandedName, slots[i].end(), c.text.begin());
    }
    idbpid_(e.process_id.data(), e.process_id.size());
  });
}

}  // extern "C"

// ---- setting control verbs and disconnecting ------------------------------------

extern "C" {

void rdbsct_(const int32_t *verb, const int32_t *value, const char *name, const char *where,
             int32_t *status, size_t name_len, size_t where_len) {
  qxf::entry([&] {
    const std::int32_t v = *verb;
    if (v < 1 || v > kVerbs) {
      message("RDBSCT", "Invalid DBI control verb.", &nonftl_);
      *status = -1;
      return;
    }
    if (v == 2) {
      // The relate layer's answer decides; the value is kept only on success.
      relsct_(value, name, where, status, name_len, where_len);
      if (*status == 0) environment().verbs[1] = *value;
      return;
    }
    if (v == 3) rdbsos_(value);
    else idbsca_(verb, value, status);
    environment().verbs[v - 1] = *value;
    *status = 0;
  });
}

void rdbdcn_(const char *database, size_t database_len) {
  qxf::entry([&] {
    tavdcn_(database, database_len);
    std::array<char, kNameWidth> name;
    qxb::put_field(name.data(), name.size(), qxb::trim_field(database, database_len));
    if (environment().verbs[0] == 1) {
      std::int32_t ignored = 0;
      idbrbk_(name.data(), &ignored, name.size());
    }
    idbdcn_(name.data(), name.size());
    for (Connection &c : environment().connections) {
      if (c.database != name) continue;
      c.database.fill(' ');
      c.text.fill(' ');
      break;
    }
  });
}

}  // extern "C"
