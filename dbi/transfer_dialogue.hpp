// What the table transfers share: one message at a time under a tag, the
// line dialogues of the mapping prompts (the "> " prompt, lines of 1024
// characters split into words, "END", the two closing questions), the
// split of a table path and the adding of an item after the last one.
//
// The dBASE transfers (dbase_transfer.cpp) and the DBMS transfers
// (dbms_transfer.cpp) both speak through these, so the dialogues behave
// alike word for word.
//
// State: none.  Fixed limits: dialogue lines of 1024 characters; the
// parts of a table path as tavpth_ gives them (128, 8 and 32 characters).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qxf::dbi {

inline constexpr std::size_t kLine = 1024;  // dialogue lines
inline constexpr std::size_t kDirLen = 128, kOwnerLen = 8, kTableLen = 32;  // tavpth_'s parts
inline constexpr std::string_view kItemLetters = "DCINBF";  // item type codes 1..6
inline constexpr std::string_view kEndHint = "(Enter \"END\" or a blank line when finished.)";

// An item descriptor as the routines pass it: five int32.
struct Descriptor {
  std::int32_t start, width, type, decimals, output_width;
};
static_assert(sizeof(Descriptor) == 5 * sizeof(std::int32_t));

// One message: the tag, the parameters (texts or numbers), the severity.
class Message {
 public:
  explicit Message(std::string_view tag);
  Message &text(std::string_view s);
  Message &number(std::int32_t v);
  void error(std::string_view t);   // non-fatal
  void warn(std::string_view t);
  void inform(std::string_view t);
};

// A notice line of a dialogue's title or usage (a blank line for "").
void show(std::string_view tag, std::string_view line);

// One line of a dialogue: the line as read and its words with the
// positions of their first characters (from 0).  No words at the end of
// input or for a blank line.
struct Line {
  std::string text;
  std::vector<std::string> words;
  std::vector<std::size_t> starts;
  bool empty() const { return words.empty(); }
  std::size_t size() const { return words.size(); }
  const std::string &operator[](std::size_t i) const { return words[i]; }
  // The line from word i on, as typed, without trailing blanks.
  std::string rest(std::size_t i) const;
};

// Prompts "> " and reads one line of 1024 characters, split into at most
// max_words words (blanks, tabs and commas separate).  With keep_commas a
// comma separates nothing: the line's commas are made semicolons for the
// split and every semicolon of the line is a comma afterwards.
Line read_line(int max_words, bool keep_commas = false);

// The index (from 0) of the first of count fields of the given width whose
// first `keep` characters, without trailing blanks, are `name`; -1 when
// none is.
std::int32_t find_field(const char *fields, std::size_t width, std::int32_t count,
                        std::string_view name, std::size_t keep);

// A whole number in a word; false (value untouched) otherwise.
bool integer(const std::string &word, std::int32_t &value);

// Asks a yes/no question.
bool yes(std::string_view question);

// The frame of the mapping dialogues: the title and usage lines, then one
// line at a time: "END" alone ends at once with status 0, another single
// word shows the usage again, a blank line or the end of input asks "Are
// you done entering the definitions" and "Do you wish to use these
// definitions" (0 use them; -1 and "*** No definitions entered ***"
// declined), and any other line goes to on_line(line, first word upper-
// cased), which answers whether the questions are to be asked now.
template <class OnLine>
std::int32_t run_dialogue(std::string_view tag, std::string_view title,
                          std::initializer_list<std::string_view> usage, int max_words,
                          bool keep_commas, OnLine on_line);

// The two closing questions: 0 use the definitions, -1 declined, 1 go on.
std::int32_t closing_questions(std::string_view tag);

std::string upper(std::string_view s);

// A table path split by tavpth_.
struct TablePath {
  std::array<char, kDirLen> dir;
  std::array<char, kOwnerLen> owner;
  std::array<char, kTableLen> table;
  explicit TablePath(std::string_view path);
};

// tavexf_ of the path: 0 the table does not exist.
std::int32_t table_exists(const TablePath &where);
// tavdef_ without a template; the status, the channel in ch.
std::int32_t define_table(const TablePath &where, std::int32_t &ch);
// tavopn_ in the mode; the status, the channel and record count out.
std::int32_t open_table(const TablePath &where, std::int32_t mode, std::int32_t &ch,
                        std::int32_t *records = nullptr);
// tavers_ with the flag (0 the table, 1 an external table's real file too).
void erase_table(const TablePath &where, std::int32_t flag);

// Adds a regular item after the last one (tavadi_ mode 0, the carried
// values 4, 0, -1, -1, -1, -1); the status.  name and alternate are cut to
// their item-name field.
std::int32_t add_item(std::int32_t ch, std::string_view name, std::string_view alternate,
                      std::int32_t type, std::int32_t width, std::int32_t output_width,
                      std::int32_t decimals);

// ---- template definitions ----------------------------------------------------

template <class OnLine>
std::int32_t run_dialogue(std::string_view tag, std::string_view title,
                          std::initializer_list<std::string_view> usage, int max_words,
                          bool keep_commas, OnLine on_line) {
  auto show_usage = [&] {
    for (std::string_view u : usage) show(tag, u);
    show(tag, kEndHint);
  };
  show(tag, "");
  show(tag, title);
  show_usage();
  for (;;) {
    const Line line = read_line(max_words, keep_commas);
    bool ask = line.empty();
    if (!ask) {
      const std::string first = upper(line[0]);
      if (line.size() == 1) {
        if (first == "END") return 0;
        show_usage();
        continue;
      }
      ask = on_line(line, first);
    }
    if (!ask) continue;
    const std::int32_t answer = closing_questions(tag);
    if (answer != 1) return answer;
  }
}

}  // namespace qxf::dbi
