// The SHOW command: dbshow_ answers questions about relates, databases,
// connections, tables, columns, cursors and the control verbs in one text;
// it routes the relate questions to relsho_ and the database questions to
// rdbsho_, and writes its own usage lines on the paged output.
//
// An answer is built in a text of 4096 characters and handed to the caller
// only when it fits the room the caller gives; otherwise the status is -1
// and the caller's text is left as it was.  Lists of names are read into
// 400 entries of 128 characters and joined by "," (no blanks); a list that
// would pass 4096 characters is refused with -1, never cut silently.
//
// SHOW DATABASE shows the lines of a database definition file, but the
// value of any "key=value" word whose key is PASSWORD, PWD or PASS (any
// case) is shown as "********": a definition file may hold a login.
//
// State: none.  Fixed tables: the keyword tables of dbshow_ (18 entries of
// 15 characters, 12 compared) and rdbsho_ (13 entries of 16, all compared)
// and the 18 usage lines of 80 characters; their order is their number.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbi/listing_hooks.hpp"
#include "dbi/listings.hpp"
#include "frame/entry.hpp"
#include "frame/internal_slots.hpp"
#include "qxbase/dialogue.h"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/strings.h"
#include "qxfeat/dbi.h"
#include "qxfeat/frame.h"
#include "qxfeat/relate.h"

namespace {

namespace hooks = qxf::dbi::hooks;

constexpr std::size_t kAnswer = hooks::kShowAnswer;         // 4096
constexpr std::int32_t kEntries = hooks::kShowEntries;      // 400
constexpr std::size_t kEntry = hooks::kShowEntry;           // 128
constexpr std::size_t kCommand = 320;                       // a command built for rdbsho_
constexpr std::size_t kVerbText = 32;                       // a control verb's shown value
constexpr std::size_t kRelateName = 8;                      // a relate name after "^"
constexpr std::int32_t kMostWords = 3;                      // words a command is split into
constexpr std::string_view kMask = "********";              // a secret value as shown

// dbshow_'s keywords, in their numbered order (15 characters, 12 compared).
constexpr std::size_t kShowKeyword = 15;
constexpr std::int32_t kShowCompared = 12;
constexpr std::array<std::string_view, 18> kShowKeywords{
    "RELATES", "RELATE",  "CONNECTS",     "CONNECT",     "DATABASES", "DATABASE",
    "TABLES",  "COLUMNS", "CURSORS",      "CURSOR",      "COMMITS",   "USAGE",
    "HELP",    "WHERECLAUSES", "WHERECLAUSE", "HASH",    "SHOWSQL",   "ZXSECURITY"};
enum ShowWord : std::int32_t {
  kRelates = 1, kRelate, kConnects, kConnect, kDatabases, kDatabase, kTables, kColumns, kCursors,
  kCursor, kCommits, kUsage, kHelp, kWhereClauses, kWhereClause, kHash, kShowSql, kZxSecurity
};

// The usage line of each dbshow_ keyword, in the same order.
constexpr std::size_t kUsageLine = 80;
constexpr std::array<std::string_view, 18> kUsageLines{
    "RELATES",
    "RELATE <relate_name>",
    "CONNECTS",
    "CONNECT <database>",
    "DATABASES",
    "DATABASE <database>",
    "TABLES <database> { * | <table> | <owner>.<table>}",
    "COLUMNS <database> <table>",
    "CURSORS",
    "CURSOR <cursor>",
    "COMMITS",
    "USAGE {template}",
    "HELP {template}",
    "WHERECLAUSES",
    "WHERECLAUSE <relate_name>",
    "HASH",
    "SHOWSQL",
    "ZXSECURITY"};

// rdbsho_'s keywords (16 characters, all compared).
constexpr std::size_t kSubKeyword = 16;
constexpr std::array<std::string_view, 13> kSubKeywords{
    "CONNECTS", "CONNECT", "DATABASES", "DATABASE",        "TABLES",  "COLUMNS",   "CURSORS",
    "CURSOR",   "COMMITS", "HASH",      "CASESENSITIVITY", "SHOWSQL", "ZXSECURITY"};
enum SubWord : std::int32_t {
  kSubConnects = 1, kSubConnect, kSubDatabases, kSubDatabase, kSubTables, kSubColumns,
  kSubCursors, kSubCursor, kSubCommits, kSubHash, kSubCase, kSubShowSql, kSubZxSecurity
};
// The control verb shown by COMMITS .. ZXSECURITY, in that order.
constexpr std::array<std::int32_t, 5> kVerbOf{1, 3, 4, 5, 6};

// The keys whose values a definition line never shows.
constexpr std::array<std::string_view, 3> kSecretKeys{"PASSWORD", "PWD", "PASS"};

// A keyword table as fndlst_ reads it: fixed entries side by side.
template <std::size_t N>
std::string keyword_list(const std::array<std::string_view, N> &words, std::size_t entry) {
  std::string list(N * entry, ' ');
  for (std::size_t i = 0; i < N; ++i) list.replace(i * entry, words[i].size(), words[i]);
  return list;
}

// A command split into at most three words.
struct Words {
  std::int32_t status = 0;  // 0, 4 too many words, 1 none
  std::vector<std::string_view> words;
};

Words split(const char *command, std::size_t command_len) {
  Words w;
  std::array<std::int32_t, kMostWords> first{}, last{};
  std::int32_t count = 0, st = 0;
  chrtkn_(command, &kMostWords, first.data(), last.data(), &count, &st, command_len);
  if (st == -1) {
    w.status = 4;
    return w;
  }
  for (std::int32_t i = 0; i < std::clamp(count, 0, kMostWords); ++i)
    w.words.emplace_back(command + first[i] - 1, static_cast<std::size_t>(last[i] - first[i] + 1));
  if (w.words.empty()) w.status = 1;
  return w;
}

template <std::size_t N>
std::int32_t keyword(std::string_view word, const std::array<std::string_view, N> &words,
                     std::size_t entry, std::int32_t compared) {
  static const std::string &list = qxb::lasting<std::string>(keyword_list(words, entry));
  const std::int32_t count = static_cast<std::int32_t>(N);
  return fndlst_(word.data(), list.data(), &count, &compared, nullptr, word.size(), entry);
}

// A blank-padded field made from a text (cut to its size).
template <std::size_t N>
std::array<char, N> field(std::string_view s) {
  std::array<char, N> f;
  qxb::put_field(f.data(), f.size(), s.substr(0, std::min(s.size(), N)));
  return f;
}

// Hands an answer back: -1 when it is longer than the room (the caller's
// text unchanged), else copied, the room set to its length, status 0.
void hand_back(std::string_view answer, char *out, std::int32_t *room, std::int32_t *status,
               std::size_t out_len) {
  const std::string_view text = qxb::trim_field(answer.data(), answer.size());
  const std::size_t space =
      std::min(static_cast<std::size_t>(std::max(*room, std::int32_t{0})), out_len);
  if (text.size() > space) {
    *status = -1;
    return;
  }
  qxb::put_field(out, space, text);
  *room = static_cast<std::int32_t>(text.size());
  *status = 0;
}

// Names of kEntry characters joined by ","; false when the list would pass
// the answer's size.
bool join(const std::vector<char> &names, std::int32_t count, std::string &answer) {
  answer.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string_view name =
        qxb::trim_field(names.data() + static_cast<std::size_t>(i) * kEntry, kEntry);
    if (answer.size() + name.size() + 1 > kAnswer) return false;
    answer.append(name).push_back(',');
  }
  if (!answer.empty()) answer.back() = ' ';
  return true;
}

// A definition line as SHOW DATABASE shows it: the value of a secret key
// replaced by the mask.  Words are separated by blanks, commas and
// semicolons, as connection texts write them.
std::string masked(std::string_view line) {
  constexpr std::string_view kSeparators = " ,;\t";
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t end = std::min(line.find_first_of(kSeparators, i), line.size());
    std::string_view word = line.substr(i, end - i);
    const std::size_t eq = word.find('=');
    const std::string key = qxb::upper_copy(qxb::trim_both(word.substr(0, std::min(eq, word.size()))));
    if (eq != std::string_view::npos &&
        std::find(kSecretKeys.begin(), kSecretKeys.end(), key) != kSecretKeys.end())
      out.append(word.substr(0, eq + 1)).append(kMask);
    else
      out.append(word);
    if (end < line.size()) out.push_back(line[end]);
    i = end + 1;
  }
  return out;
}

// The names list of the SHOW listings: 400 entries of 128 characters.
std::vector<char> name_list() {
  return std::vector<char>(static_cast<std::size_t>(kEntries) * kEntry, ' ');
}

// rdbsho_'s answer to one keyword; the status as the table of the
// sub-commands gives it.
std::int32_t answer_sub(std::int32_t kw, const Words &w, std::string &answer) {
  const std::size_t n = w.words.size();
  // The word count a keyword takes: exactly `want`, with `fewer` and `more`
  // the statuses of the other counts.
  const auto words_are = [&](std::size_t want, std::int32_t fewer, std::int32_t more) {
    return n < want ? fewer : n > want ? more : 0;
  };
  answer.assign(kAnswer, ' ');
  switch (kw) {
    case kSubConnects:
    case kSubConnect: {
      if (kw == kSubConnect)
        if (const std::int32_t st = words_are(2, 2, 3); st != 0) return st;
      const auto name = field<kEntry>(kw == kSubConnect ? w.words[1] : std::string_view("*"));
      const std::size_t name_len = kw == kSubConnect ? kEntry : 1;
      std::int32_t count = 0, st = 0;
      idbscn_(name.data(), answer.data(), &count, &st, name_len, answer.size());
      if (count > kEntries) return -1;
      if (st != 0) return 2;
      if (count <= 0) answer.assign(kAnswer, ' ');
      return 0;
    }
    case kSubDatabases: {
      if (n > 1) return 2;
      std::vector<char> names = name_list();
      std::int32_t count = 0, unused = 0;
      const auto all = field<1>("*");
      rdbdir_(all.data(), names.data(), &kEntries, &count, &unused, &unused, all.size(), kEntry);
      if (count > kEntries) return -1;
      return join(names, count, answer) ? 0 : -1;
    }
    case kSubDatabase: {
      if (const std::int32_t st = words_are(2, 2, 3); st != 0) return st;
      std::vector<char> lines = name_list();
      const auto db = field<qxf::dbi::kDatabaseName>(w.words[1]);
      std::int32_t count = 0, unused = 0, st = 0;
      rdbrdf_(db.data(), lines.data(), &kEntries, &count, &unused, &st, db.size(), kEntry);
      if (count > kEntries) return -1;
      if (st != 0) return 2;
      for (std::int32_t i = 0; i < count; ++i) {
        char *line = lines.data() + static_cast<std::size_t>(i) * kEntry;
        qxb::put_field(line, kEntry, masked(qxb::trim_field(line, kEntry)));
      }
      return join(lines, count, answer) ? 0 : -1;
    }
    case kSubTables: {
      if (n < 2) return 2;
      const auto db = field<kEntry>(w.words[1]);
      const auto pattern = field<kEntry>(n > 2 ? w.words[2] : std::string_view("*"));
      std::int32_t count = 0, st = 0;
      rdbstb_(db.data(), pattern.data(), answer.data(), &count, &st, db.size(), pattern.size(),
              answer.size());
      return st != 0 ? 3 : 0;
    }
    case kSubColumns: {
      if (const std::int32_t st = words_are(3, n == 1 ? 2 : 3, 4); st != 0) return st;
      std::vector<char> names = name_list();
      const auto db = field<kEntry>(w.words[1]);
      const auto table = field<kEntry>(w.words[2]);
      std::int32_t count = 0;
      rdball_(db.data(), table.data(), &kEntries, names.data(), &count, db.size(), table.size(),
              kEntry);
      if (count <= 0) return 3;
      if (count > kEntries) return -1;
      return join(names, count, answer) ? 0 : -1;
    }
    case kSubCursors: {
      if (n > 1) return 2;
      std::int32_t count = 0;
      idbsh1_(answer.data(), &count, answer.size());
      return count > kEntries ? -1 : 0;
    }
    case kSubCursor: {
      if (const std::int32_t st = words_are(2, 2, 3); st != 0) return st;
      const auto word = field<hooks::kCursorWord>(w.words[1]);
      std::int32_t count = 0;
      idbsh2_(word.data(), answer.data(), &count, answer.size());
      return count > kEntries ? -1 : 0;
    }
    default: {  // COMMITS, HASH, CASESENSITIVITY, SHOWSQL, ZXSECURITY
      if (n > 1) return 2;
      const std::int32_t verb = kVerbOf[static_cast<std::size_t>(kw - kSubCommits)];
      std::int32_t value = 0, st = 0;
      std::array<char, kVerbText> name, text;
      rdbrct_(&verb, &value, name.data(), text.data(), &st, name.size(), text.size());
      answer.assign(qxb::trim_field(text.data(), text.size()));
      return 0;
    }
  }
}

// USAGE and HELP: the usage lines whose keyword the template matches.
void usage(std::string_view templ) {
  p23ini_();
  const std::string pattern(templ);
  for (std::size_t i = 0; i < kShowKeywords.size(); ++i) {
    std::int32_t flag = 1;
    const std::string_view k = kShowKeywords[i];
    chrmwd_(pattern.data(), k.data(), &flag, pattern.size(), k.size());
    if (flag != 0) continue;
    std::string line(kUsageLines[i]);
    line.resize(kUsageLine, ' ');
    std::int32_t stop = 0;
    p23wrt_(line.data(), &stop, line.size());
    if (qxb::is_true(stop)) break;
  }
  p23end_();
}

}  // namespace

void rdbsho_(const char *command, char *out, int32_t *room, int32_t *status, size_t command_len,
             size_t out_len) {
  qxf::entry([&] {
    const Words w = split(command, command_len);
    if (w.status != 0) {
      *status = w.status;
      return;
    }
    const std::int32_t kw = keyword(w.words[0], kSubKeywords, kSubKeyword, 0);
    if (kw == 0) {
      *status = 1;
      return;
    }
    std::string answer;
    if (const std::int32_t st = answer_sub(kw, w, answer); st != 0) {
      *status = st;
      return;
    }
    hand_back(answer, out, room, status, out_len);
  });
}

void dbshow_(const char *command, char *out, int32_t *room, int32_t *status, size_t command_len,
             size_t out_len) {
  qxf::entry([&] {
    const Words w = split(command, command_len);
    if (w.status != 0) {
      *status = w.status;
      return;
    }
    const std::int32_t kw = keyword(w.words[0], kShowKeywords, kShowKeyword, kShowCompared);
    if (kw == 0) {
      *status = 1;
      return;
    }
    std::string answer(kAnswer, ' ');
    std::int32_t length = static_cast<std::int32_t>(kAnswer), st = 0;
    const auto pass_on = [&](const char *text, std::size_t text_len, auto routine) {
      routine(text, answer.data(), &length, &st, text_len, answer.size());
    };
    switch (kw) {
      case kRelates:
      case kRelate:
      case kWhereClauses:
      case kWhereClause:
        pass_on(command, command_len, relsho_);
        break;
      case kColumns: {
        if (w.words.size() == 1) {
          st = 2;
          break;
        }
        if (w.words[1].find('^') == std::string_view::npos) {
          pass_on(command, command_len, rdbsho_);
          break;
        }
        if (w.words.size() > 2) {
          st = 3;
          break;
        }
        // "^rel": the columns of the relate's table in its database.
        const std::string_view rest = w.words[1].substr(1);
        const auto name = field<kRelateName>(rest);
        std::array<char, 255> table, database, item, column;
        std::array<char, 16> type, access;
        std::int32_t found = -1;
        relget_(name.data(), table.data(), database.data(), item.data(), column.data(),
                type.data(), access.data(), &found, name.size(), table.size(), database.size(),
                item.size(), column.size(), type.size(), access.size());
        if (found != 0) {
          st = 2;  // no such relate: nothing is built from what it did not set
          break;
        }
        const std::string again = std::string(w.words[0]) + " " +
                                  std::string(qxb::trim_field(database.data(), database.size())) +
                                  " " + std::string(qxb::trim_field(table.data(), table.size()));
        const auto built = field<kCommand>(again);
        pass_on(built.data(), built.size(), rdbsho_);
        break;
      }
      case kUsage:
      case kHelp:
        if (w.words.size() > 2) {
          st = 3;
          break;
        }
        usage(w.words.size() == 2 ? w.words[1] : std::string_view("*"));
        break;
      default:  // the database questions
        pass_on(command, command_len, rdbsho_);
        break;
    }
    if (st != 0) {
      *status = st;
      return;
    }
    hand_back(answer, out, room, status, out_len);
  });
}
