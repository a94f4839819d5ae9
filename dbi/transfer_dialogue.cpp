// The pieces every table transfer shares (transfer_dialogue.hpp): messages
// under a tag, the line reading and word split of the mapping dialogues,
// the closing questions, table paths and the adding of items.
//
// State: none.  Fixed limits: lines of 1024 characters.
#include "dbi/transfer_dialogue.hpp"

#include <algorithm>

#include "qxbase/dialogue.h"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxbase/strings.h"
#include "qxfeat/tabledb.h"

namespace qxf::dbi {

namespace {
constexpr std::string_view kDone = "Are you done entering the definitions";
constexpr std::string_view kUse = "Do you wish to use these definitions";
constexpr std::size_t kItemName = 16;  // item names and alternate names

// Takes the severity routine as a pointer because the three share one signature. The text goes as
// pointer and length, so it need not end in a null character.
void issue(void (*severity)(const char *, const int32_t *, size_t), std::string_view t) {
  const std::int32_t number = -1;
  severity(t.data(), &number, t.size());
}
}  // namespace

// The object holds nothing: tag, parameters and severity each go straight to the message routines.
// The calls must therefore come in that order, and one message has to be finished by error, warn
// or inform before the next is begun.
Message::Message(std::string_view tag) { mesrtn_(tag.data(), tag.size()); }
Message &Message::text(std::string_view s) {
  const std::int32_t flag = 0;
  meschr_(s.data(), &flag, s.size());
  return *this;
}
Message &Message::number(std::int32_t v) {
  mesint_(&v);
  return *this;
}
void Message::error(std::string_view t) { issue(nonftl_, t); }
void Message::warn(std::string_view t) { issue(warn_, t); }
void Message::inform(std::string_view t) { issue(inform_, t); }

void show(std::string_view tag, std::string_view line) {
  Message(tag).inform(line.empty() ? std::string_view(" ") : line);
}

std::string upper(std::string_view s) { return qxb::upper_copy(s); }

// Cuts from the line, not from the words, so the spacing and separators between words survive: for
// "A  b,  c", rest(1) is "b,  c". An index past the last word gives an empty string.
std::string Line::rest(std::size_t i) const {
  if (i >= starts.size()) return {};
  return std::string(qxb::trim_field(text.data() + starts[i], text.size() - starts[i]));
}

Line read_line(int max_words, bool keep_commas) {
  Line out;
  amlprm_("> ", 2);
  std::string line(kLine, ' ');
  std::int32_t eof = 0;
  rdline_(line.data(), &eof, line.size());
  // Text and words are still empty here, so run_dialogue treats the end of input as a blank line
  // and asks its closing questions.
  if (qxb::is_true(eof)) return out;
  // One character replaces one character, so the positions chrtkn_ finds still hold once the
  // commas are put back. The 7 is the length of the edit string and must change with it.
  if (keep_commas) chredt_(line.data(), "c/,/;/g", line.size(), 7);
  const std::int32_t limit = -max_words;
  std::vector<std::int32_t> first(static_cast<std::size_t>(max_words)),
      last(static_cast<std::size_t>(max_words));
  std::int32_t count = 0, status = 0;
  chrtkn_(line.data(), &limit, first.data(), last.data(), &count, &status, line.size());
  if (keep_commas) chredt_(line.data(), "c/;/,/g", line.size(), 7);
  // first and last have room for max_words entries only, so a larger count must not be followed.
  for (std::int32_t i = 0; i < std::min(count, max_words); ++i) {
    const auto f = static_cast<std::size_t>(first[static_cast<std::size_t>(i)]);
    const auto l = static_cast<std::size_t>(last[static_cast<std::size_t>(i)]);
    // Positions count from 1 and include the last character: first 3 and last 5 give substr(2, 3)
    // and start 2. A zero, reversed or overlong pair is skipped, which also keeps f - 1 from
    // wrapping.
    if (f >= 1 && l >= f && l <= line.size()) {
      out.words.push_back(line.substr(f - 1, l - f + 1));
      out.starts.push_back(f - 1);
    }
  }
  out.text = std::move(line);
  return out;
}

// The fields lie end to end without terminators: with width 16 and keep 8, field 2 is compared on
// characters 32 to 39. Case matters, and a name longer than keep never matches.
std::int32_t find_field(const char *fields, std::size_t width, std::int32_t count,
                        std::string_view name, std::size_t keep) {
  for (std::int32_t i = 0; i < count; ++i)
    if (qxb::trim_field(fields + static_cast<std::size_t>(i) * width, std::min(width, keep)) ==
        name)
      return i;
  return -1;
}

bool integer(const std::string &word, std::int32_t &value) {
  // Starts as a failure, so only a status of 0 set by decint_ counts as a number.
  std::int32_t status = 1;
  decint_(word.data(), &value, &status, word.size());
  return status == 0;
}

bool yes(std::string_view question) {
  std::int32_t answer = 0;
  return qxb::is_true(yesno_(question.data(), &answer, question.size()));
}

std::int32_t closing_questions(std::string_view tag) {
  // A "no" here returns before the second question, and run_dialogue goes on reading lines.
  if (!yes(kDone)) return 1;
  if (yes(kUse)) return 0;
  Message(tag).error("*** No definitions entered ***");
  return -1;
}

// The parts are fixed-length fields, not C strings, so they are passed on with their array sizes.
TablePath::TablePath(std::string_view path) {
  tavpth_(path.data(), dir.data(), owner.data(), table.data(), path.size(), dir.size(),
          owner.size(), table.size());
}

std::int32_t table_exists(const TablePath &where) {
  std::int32_t flag = 0;
  tavexf_(where.table.data(), where.dir.data(), where.owner.data(), &flag, where.table.size(),
          where.dir.size(), where.owner.size());
  return flag;
}

std::int32_t define_table(const TablePath &where, std::int32_t &ch) {
  const std::int32_t no_template = 0;
  std::int32_t status = 0;
  ch = 0;
  tavdef_(where.table.data(), where.dir.data(), where.owner.data(), &no_template, &ch, &status,
          where.table.size(), where.dir.size(), where.owner.size());
  return status;
}

std::int32_t open_table(const TablePath &where, std::int32_t mode, std::int32_t &ch,
                        std::int32_t *records) {
  std::int32_t count = 0, record_len = 0, status = 0;
  ch = 0;
  tavopn_(where.table.data(), where.dir.data(), where.owner.data(), &mode, &ch, &count,
          &record_len, &status, where.table.size(), where.dir.size(), where.owner.size());
  // Copied whatever the status, so the count means something only after a successful open.
  if (records != nullptr) *records = count;
  return status;
}

// The status is not handed back; a caller that depends on the result can ask table_exists.
void erase_table(const TablePath &where, std::int32_t flag) {
  std::int32_t status = 0;
  tavers_(where.table.data(), where.dir.data(), where.owner.data(), &flag, &status,
          where.table.size(), where.dir.size(), where.owner.size());
}

std::int32_t add_item(std::int32_t ch, std::string_view name, std::string_view alternate,
                      std::int32_t type, std::int32_t width, std::int32_t output_width,
                      std::int32_t decimals) {
  // Names are copied into full-length fields because tavadi_ takes them with that size; two names
  // alike in their first 16 characters arrive the same.
  std::array<char, kItemName> n, a, follow;
  qxb::put_field(n.data(), n.size(), name);
  qxb::put_field(a.data(), a.size(), alternate);
  qxb::blank_field(follow.data(), follow.size());
  const std::int32_t mode = 0, start = 0;
  // These are passed by address, so their 16-bit type must match what tavadi_ expects.
  const std::int16_t c1 = 4, c2 = 0, c3 = -1, c4 = -1, c5 = -1, c6 = -1;
  std::int32_t status = 0;
  tavadi_(&ch, &mode, n.data(), a.data(), follow.data(), &type, &width, &output_width, &decimals,
          &c1, &c2, &c3, &c4, &c5, &c6, &start, &status, n.size(), a.size(), follow.size());
  return status;
}

}  // namespace qxf::dbi
