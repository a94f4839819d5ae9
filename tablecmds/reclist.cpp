// Record listings: the values of chosen items for chosen records of a
// table, on paged output or into a scratch text file paged later.
//
// tavhdr_ chooses the items once and keeps them in the listing state that
// tavdsp_ (paged output) and tavwrt_ (scratch file) read per record;
// tavlst2_ chooses its own items for one call and walks the records itself.
// Both choose alike (one routine here), lay lines out alike and write
// values alike; they differ only in the line length and in the number
// fix-ups, which tavlst2_ leaves out.
//
// State: the one process-wide listing state of tavhdr_ (one caller at a
// time).  Fixed limits: 500 items (more are refused, nothing listed); item
// names of 42 characters in the state's own list (a relate name, "//" and
// an item name); lines of 320 characters (tavdsp_, tavwrt_) and 370
// (tavlst2_), every value cut at the line's end; value texts of 320; record
// buffers of 4096 bytes; scratch lines read back of 512.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "frame/entry.hpp"
#include "qxbase/bits.h"
#include "qxbase/dates.h"
#include "qxbase/dialogue.h"
#include "qxbase/field.hpp"
#include "qxbase/files.h"
#include "qxbase/lasting.hpp"
#include "qxbase/names.h"
#include "qxbase/scratch.h"
#include "qxbase/strings.h"
#include "qxbase/textunit.h"
#include "qxfeat/dbi.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "qxfeat/relate.h"
#include "qxfeat/tablecmds.h"
#include "qxfeat/tabledb.h"
#include "tablecmds/itemrecs.hpp"
#include "tabledb/format.hpp"

using namespace qxf::cmds;

namespace {

constexpr std::int32_t kMostItems = 500;         // items one listing holds
constexpr std::size_t kListName = 42;            // entries of the state's own name list
constexpr std::size_t kFormatLen = 18;           // output format texts
constexpr std::size_t kValueLen = 320;           // value texts
constexpr std::size_t kStateLine = 320;          // lines of tavdsp_ and tavwrt_
constexpr std::size_t kCallLine = 370;           // lines of tavlst2_
constexpr std::size_t kScratchLine = 512;        // lines read back by p23scratch_
constexpr std::int32_t kRecordLen = kRecordBytes;  // record buffers (4096)
constexpr std::int32_t kWideFrom = 72;           // total width from which the layout is wide
constexpr std::size_t kFirstColumn = 9;          // narrow layout: first column position
constexpr std::size_t kWideName = 26;            // wide layout: characters of the name
constexpr std::size_t kStars = 80;               // most asterisks of an undecodable value
constexpr std::int32_t kAllLast = 999999;        // last record when none is given
constexpr std::size_t kPathLen = 255;            // scratch file names
constexpr std::int32_t kRelateName = 8;          // characters of a relate name after "^"

constexpr std::int32_t kTypeDate = 1, kTypeChar = 2, kTypeInt = 3, kTypeNum = 4, kTypeBin = 5,
                       kTypeFloat = 6;

struct Column {
  std::array<std::int32_t, 5> desc{};  // item descriptor
  std::int32_t width = 0;              // max(name length, output width)
  std::string format;                  // output format, or the date format
};

// The items of one listing and their layout.
struct Listing {
  bool from_caller = false;                // item i is the caller's i-th name
  std::vector<char> names;                 // own name list, entries of kListName
  std::vector<Column> columns;
  std::int32_t total = 0;                  // sum of (column width + 1)
  bool all_pseudo = false;                 // "$ALL"
  bool narrow() const { return total < kWideFrom; }
};

// The state tavhdr_ sets for tavdsp_ and tavwrt_.
struct State {
  Listing listing;
  bool header_wanted = false;
};
State &state() {
  static State &s = qxb::lasting<State>();
  return s;
}

// The name of item i (from 0) as the call table's slot 85 picks it.
std::string item_name(const Listing &l, std::size_t i, const char *names, std::size_t names_len) {
  std::array<char, kListName> out;
  const std::int32_t index = static_cast<std::int32_t>(i) + 1;
  const std::int32_t flag = qxb::logical(l.from_caller);
  const char *own = l.names.empty() ? "" : l.names.data();
  // An entry of an array that does not exist is never asked for.
  if ((l.from_caller && names == nullptr) || (!l.from_caller && l.names.size() < (i + 1) * kListName))
    return {};
  itemwchs_(&index, &flag, names, own, out.data(), names_len, kListName, out.size());
  return std::string(qxb::trim_field(out.data(), out.size()));
}

// Collects every item of the channel (-1: the pseudo-items) into the own
// list; false (with the message) when there are more than the listing holds.
bool collect_all(Listing &l, std::int32_t channel, std::string_view tag, std::int32_t &count) {
  std::int32_t wanted = kMostItems + 1;
  l.names.assign(static_cast<std::size_t>(wanted) * kListName, ' ');
  count = 0;
  itmall_(&channel, &wanted, l.names.data(), &count, kListName);
  if (count > kMostItems) {
    nonfatal(tag, "Too many items to list (at most 500).");
    return false;
  }
  count = std::max(count, 0);
  return true;
}

// The tavo directory of a table path (blank when the path names none).
std::array<char, kPathLen> tavo_dir_of(const std::string &path) {
  std::array<char, kPathLen> dir;
  std::array<char, 8> owner;
  std::array<char, 35> name;
  tavpth_(path.data(), dir.data(), owner.data(), name.data(), path.size(), dir.size(),
          owner.size(), name.size());
  return dir;
}

// The tavo directory of an open channel: the directory of its directory
// file.
std::string channel_tavo_dir(std::int32_t channel) {
  std::array<char, kPathLen> file, dir;
  std::array<std::int32_t, 3> lengths{};
  std::int32_t record = 0, unit = 0, items = 0, st = -1;
  file.fill(' ');
  tavfti_(&channel, file.data(), &record, &unit, &items, lengths.data(), &st, file.size());
  if (st != 0) return {};
  edir_(file.data(), dir.data(), file.size(), dir.size());
  return std::string(qxb::trim_field(dir.data(), dir.size()));
}

// The items of the table a relate names, into the own list as
// "REL//ITEM".  For tavhdr_ (header true) a TAVO table named without a
// directory ("!owner!table") lies in the tavo directory of the listed
// table.  The status of relget_ (with its message) or 0.
std::int32_t related_items(Listing &l, std::int32_t channel, const std::string &rel, bool header,
                           std::string_view tag, std::int32_t &count) {
  std::array<char, 255> table, database, item, column;
  std::array<char, 16> type, access;
  std::int32_t st = 0;
  relget_(rel.data(), table.data(), database.data(), item.data(), column.data(), type.data(),
          access.data(), &st, rel.size(), table.size(), database.size(), item.size(),
          column.size(), type.size(), access.size());
  if (st != 0) {
    nonfatal(tag, "Relate %1% not found.", rel);
    return st;
  }
  std::string path(qxb::trim_field(table.data(), table.size()));
  const std::string db = qxb::upper_copy(qxb::trim_field(database.data(), database.size()));
  if (header && !path.empty() && path[0] == '!' && db == "TAVO" &&
      qxb::trim_field(tavo_dir_of(path).data(), kPathLen).empty())
    path = channel_tavo_dir(channel) + path;
  // One name more than a listing holds tells whether there are too many.
  const std::int32_t most = kMostItems + 1;
  std::vector<char> columns(static_cast<std::size_t>(most) * kListName, ' ');
  std::int32_t found = 0;
  rdball_(database.data(), path.data(), &most, columns.data(), &found, database.size(),
          path.size(), kListName);
  if (found > kMostItems) {
    nonfatal(tag, "Too many items to list (at most 500).");
    return -1;
  }
  found = std::max(found, 0);
  l.names.assign(static_cast<std::size_t>(found) * kListName, ' ');
  for (std::int32_t i = 0; i < found; ++i) {
    const std::string_view name =
        qxb::trim_field(columns.data() + static_cast<std::size_t>(i) * kListName, kListName);
    qxb::put_field(l.names.data() + static_cast<std::size_t>(i) * kListName, kListName,
                   rel + "//" + std::string(name));
  }
  count = found;
  return 0;
}

// Chooses the items and lays them out.  The status: 0, -1 an item not
// found or too many, the status of relget_ or tavfmt2_.
std::int32_t choose(Listing &l, std::int32_t channel, const char *names, std::int32_t count,
                    std::size_t names_len, std::string_view tag, bool header) {
  l = Listing{};
  const std::string first =
      count >= 1 && names != nullptr ? qxb::upper_copy(qxb::trim_field(names, names_len)) : "";
  if (count > kMostItems) {
    nonfatal(tag, "Too many items to list (at most 500).");
    return -1;
  }
  std::int32_t n = count;
  if (count == 1 && !first.empty() && first[0] == '^') {
    const std::string rel(qxb::trim_field(first.data() + 1,
                                          std::min<std::size_t>(first.size() - 1, kRelateName)));
    const std::int32_t st = related_items(l, channel, rel, header, tag, n);
    if (st != 0) return st;
  } else if (count == 1 && first == "$ALL") {
    l.all_pseudo = true;
    if (!collect_all(l, -1, tag, n)) return -1;
  } else if (count <= 0) {
    if (!collect_all(l, channel, tag, n)) return -1;
  } else {
    l.from_caller = true;
  }
  for (std::int32_t i = 0; i < n; ++i) {
    const std::string name = item_name(l, static_cast<std::size_t>(i), names, names_len);
    Column c;
    std::int32_t kind = 0;
    tavex2_(&channel, name.data(), c.desc.data(), &kind, name.size());
    if (kind == 0) {
      nonfatal(tag, "%1% not found.", name);
      l.columns.clear();
      return -1;
    }
    c.width = std::max(static_cast<std::int32_t>(name.size()), c.desc[4]);
    std::array<char, kFormatLen> format;
    format.fill(' ');
    if (c.desc[2] == kTypeDate) {
      mesrdf_(format.data(), format.size());
    } else {
      std::int32_t st = 0;
      tavfmt2_(c.desc.data(), format.data(), &st, format.size());
      if (st != 0) {
        l.columns.clear();
        return st;
      }
    }
    // A date format keeps its six characters (the sixth is a blank).
    c.format = c.desc[2] == kTypeDate ? std::string(format.data(), 6)
                                      : std::string(qxb::trim_field(format.data(), format.size()));
    l.total += c.width + 1;
    l.columns.push_back(std::move(c));
  }
  return 0;
}

// The value text of one item of a record (kValueLen characters).
std::string value_text(const Column &c, const std::vector<char> &record, bool fixups) {
  std::string text(kValueLen, ' ');
  double number = 0;
  std::int32_t st = 0;
  tavdec_(record.data(), &kRecordLen, c.desc.data(), &number, text.data(), &st, text.size());
  const std::int32_t type = c.desc[2], w = c.desc[4];
  if (st != 0) {
    text.assign(kValueLen, ' ');
    text.replace(0, std::min<std::size_t>(static_cast<std::size_t>(std::max(w, 0)), kStars),
                 std::min<std::size_t>(static_cast<std::size_t>(std::max(w, 0)), kStars), '*');
    return text;
  }
  if (type == kTypeDate) {
    text.assign(kValueLen, ' ');
    dtechr_(&number, c.format.data(), &w, text.data(), c.format.size(), text.size());
    return text;
  }
  if (type == kTypeChar) return text;
  text.assign(kValueLen, ' ');
  const auto edit = qxf::fmt::parse_edit(c.format);
  if (!edit || edit->width < 1 || static_cast<std::size_t>(edit->width) > kValueLen) return text;
  const bool written = qxf::fmt::write_edit(*edit, number, text.data());
  if (fixups && written) {
    const std::size_t blank_point = text.find(" .");
    if (blank_point != std::string::npos) text[blank_point] = '0';
    const bool whole = type == kTypeInt || type == kTypeBin ||
                       ((type == kTypeNum || type == kTypeFloat) && c.desc[3] < 1);
    if (whole) {
      const std::size_t point = text.find('.');
      if (point != std::string::npos) std::fill(text.begin() + point, text.end(), ' ');
    }
  }
  return text;
}

// Writes text over the line from position `at` (from 1), cut at its end.
void place(std::string &line, std::size_t at, std::string_view text) {
  if (at < 1 || at > line.size()) return;
  const std::size_t n = std::min(text.size(), line.size() - (at - 1));
  line.replace(at - 1, n, text.substr(0, n));
}

std::string number_text(std::int32_t record) {
  std::array<char, 24> b;
  std::snprintf(b.data(), b.size(), "%6d", record);
  return b.data();
}

// The header line of the narrow layout.
std::string header_line(const Listing &l, const char *names, std::size_t names_len,
                        std::size_t length) {
  std::string line(length, ' ');
  place(line, 1, "Record");
  std::size_t at = kFirstColumn;
  for (std::size_t i = 0; i < l.columns.size(); ++i) {
    const Column &c = l.columns[i];
    std::string field(static_cast<std::size_t>(c.width), ' ');
    qxb::put_field(field.data(), field.size(), item_name(l, i, names, names_len));
    const std::int32_t mode = c.desc[2] == kTypeChar ? -1 : 1;
    chrjst_(field.data(), &mode, field.size());
    place(line, at, field);
    at += static_cast<std::size_t>(c.width) + 1;
  }
  return line;
}

// The lines of one record: one (narrow) or a number line and one per item
// (wide).  `whole_values` (tavdsp_, tavwrt_) appends each value at its
// column replacing the rest of the line; otherwise only its first
// output-width characters are placed.
std::vector<std::string> record_lines(const Listing &l, std::int32_t record,
                                      const std::vector<char> &buffer, const char *names,
                                      std::size_t names_len, std::size_t length,
                                      bool whole_values) {
  std::vector<std::string> lines;
  const auto shown = [&](const Column &c, const std::string &text) {
    if (whole_values) return std::string_view(text);
    return std::string_view(text).substr(
        0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(c.desc[4], 0))));
  };
  if (l.narrow()) {
    std::string line(length, ' ');
    place(line, 1, number_text(record).substr(0, 6));
    std::size_t at = kFirstColumn;
    for (const Column &c : l.columns) {
      const std::string text = value_text(c, buffer, whole_values);
      if (whole_values && at <= line.size()) line.resize(at - 1, ' '), line.resize(length, ' ');
      place(line, at, shown(c, text));
      at += static_cast<std::size_t>(c.width) + 1;
    }
    lines.push_back(std::move(line));
    return lines;
  }
  std::string first(length, ' ');
  place(first, 10, number_text(record).substr(0, 6));
  lines.push_back(std::move(first));
  for (std::size_t i = 0; i < l.columns.size(); ++i) {
    const Column &c = l.columns[i];
    std::string line(length, ' ');
    place(line, 1, item_name(l, i, names, names_len).substr(0, kWideName));
    place(line, kWideName + 1, " = ");
    const std::string text = value_text(c, buffer, whole_values);
    place(line, kWideName + 4, shown(c, text));
    lines.push_back(std::move(line));
  }
  return lines;
}

// A line of paged output; false once the output was told to stop.
bool page(std::string_view line, std::int32_t &quit) {
  std::int32_t stop = 0;
  p23wrt_(line.data(), &stop, line.size());
  if (qxb::is_true(stop)) {
    quit |= 1;
    return false;
  }
  return true;
}

std::int32_t mapped(const std::int32_t *channel) {
  const std::int32_t m = tavchn_(channel);
  return tavchn2_(&m);
}

// tavdsp_ and tavwrt_: one record through `out` (false: stop).
template <class Out>
void state_record(std::int32_t channel, std::int32_t record, const char *names,
                  std::size_t names_len, bool header, Out &&out) {
  State &s = state();
  const Listing &l = s.listing;
  if (header && l.narrow())
    if (!out(header_line(l, names, names_len, kStateLine))) return;
  s.header_wanted = false;
  std::vector<char> buffer(static_cast<std::size_t>(kRecordLen), ' ');
  std::int32_t st = 0;
  tavgt2_(&channel, &record, buffer.data(), &st);
  if (st != 0) return;
  for (const std::string &line :
       record_lines(l, record, buffer, names, names_len, kStateLine, true))
    if (!out(line)) return;
}

}  // namespace

void tavhdr_(const int32_t *channel, const char *names, const int32_t *count, int32_t *status,
             size_t names_len) {
  qxf::entry([&] {
    State &s = state();
    s.header_wanted = *status != 0;
    *status = 0;
    const std::int32_t ch = tavchn_(channel);
    *status = choose(s.listing, ch, names, *count, names_len, "TAVHDR", true);
  });
}

void tavdsp_(const int32_t *channel, const int32_t *record, const char *names,
             const int32_t *unused, int32_t *quit, size_t names_len) {
  qxf::entry([&] {
    *quit = 0;
    const std::int32_t ch = mapped(channel);
    const std::int32_t top = 0;
    const bool header = state().listing.narrow() && p23pos_(&top) == 0;
    state_record(ch, *record, names, names_len, header,
                 [&](const std::string &line) { return page(line, *quit); });
  });
}

void tavwrt_(const int32_t *channel, const int32_t *record, const char *names,
             const int32_t *unused, int32_t *create, int32_t *unit, char *file, size_t names_len,
             size_t file_len) {
  qxf::entry([&] {
    if (qxb::is_true(*create)) {
      std::array<char, kPathLen> name;
      scrnam_(name.data(), name.size());
      qxb::put_field(file, file_len, qxb::trim_field(name.data(), name.size()));
      std::int32_t st = -1;
      if (!qxb::trim_field(name.data(), name.size()).empty())
        afcre_(unit, name.data(), &st, name.size());
      if (st != 0) {
        nonfatal("TAVWRT", "Unable to create scratch file (TAVWRT).");
        return;
      }
      *create = 0;
    }
    if (*unit == 0) {
      inform("TAVWRT", "Invalid output file handler.");
      return;
    }
    const std::int32_t ch = mapped(channel);
    const std::int32_t u = *unit;
    state_record(ch, *record, names, names_len, state().header_wanted,
                 [&](const std::string &line) {
                   std::int32_t st = 0;
                   lunwrl_(&u, line.data(), &st, line.size());
                   return true;
                 });
  });
}

void p23scratch_(const char *file, const int32_t *unit, int32_t *status, size_t file_len) {
  qxf::entry([&] {
    lunrew_(unit);
    p23ini_();
    std::array<char, kScratchLine> line;
    for (;;) {
      std::int32_t st = 0;
      lunrdl_(unit, line.data(), &st, line.size());
      if (st < 0) break;
      std::int32_t stop = 0;
      const std::string_view text = qxb::trim_field(line.data(), line.size());
      p23wrt_(text.empty() ? " " : text.data(), &stop, text.empty() ? 1 : text.size());
      if (qxb::is_true(stop)) break;
    }
    afcls_(unit);
    adelet_(file, status, file_len);
    p23end_();
  });
}

void tavlst2_(const int32_t *channel, const char *names, const int32_t *count,
              const int32_t *first, const int32_t *last, const int32_t *selection,
              qxf_record_walker walker, int32_t *quit, size_t names_len) {
  qxf::entry([&] {
    *quit = 0;
    const std::int32_t ch = tavchn_(channel);
    Listing l;
    if (choose(l, ch, names, *count, names_len, "TAVLST", false) != 0) return;
    p23ini_();
    const auto out = [&](std::string_view line) {
      return page(line, *quit) && qbreak_() == 0;
    };
    const std::int32_t top = 0;
    bool going = true;
    if (l.narrow() && p23pos_(&top) == 0) going = out(header_line(l, names, names_len, kCallLine));
    std::int32_t from = *first < 1 ? 1 : *first;
    std::int32_t to = *last == 0 ? kAllLast : *last;
    if (l.all_pseudo) from = to = 1;
    std::vector<char> buffer(static_cast<std::size_t>(kRecordLen), ' ');
    std::int32_t current = 0;
    const std::int32_t none = 0;
    const std::int32_t *set = selection != nullptr ? selection : &none;
    while (going && walker != nullptr) {
      walker(&from, &to, &current, set);
      // The walker may offer a selected record beyond the range: none is
      // listed past the last record.
      if (current <= 0 || current > to) break;
      std::int32_t st = 0;
      tavgt2_(&ch, &current, buffer.data(), &st);
      if (st == -1) break;
      if (st != 0) continue;
      for (const std::string &line :
           record_lines(l, current, buffer, names, names_len, kCallLine, false))
        if (!(going = out(line))) break;
    }
    p23end_();
  });
}

void tavlst_(const int32_t *channel, const char *names, const int32_t *count,
             const int32_t *first, const int32_t *last, const int32_t *selection, int32_t *quit,
             size_t names_len) {
  qxf::entry(
      [&] { tavlst2_(channel, names, count, first, last, selection, nxtrec_, quit, names_len); });
}

void nxtrec_(const int32_t *first, const int32_t *last, int32_t *current,
             const int32_t *selection) {
  qxf::entry([&] {
    *current = *current < *first ? *first : *current + 1;
    if (*current > *last) {
      *current = 0;
      return;
    }
    if (selection != nullptr && *selection != 0) {
      const std::int32_t from = *current - 1;
      *current = bitnxt_(&from, selection);
    }
  });
}
