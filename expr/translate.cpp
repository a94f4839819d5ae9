// The expression translator: splits the text of an expression into
// blank-separated tokens, classifies each token into an element of the code
// (operators, parentheses, constants, strings, lists, items), then has the
// code rewritten in postfix order and type-checked (expr/postfix.cpp).
//
// State: the translator state (expr/trnstate.hpp).  TRNDAT words 1 to 4
// (length, scan position, next free pair, no-table flag) live only during
// a translation; word 5, the message switch, persists.  Constants, strings,
// items and lists go to the shared tables, whose use counts a successful
// translation raises; a failed one gives back every slot it took.
//
// Fixed limits: codes of 80 pairs (79 elements and the end), tokens of 320
// characters, keywords and item names compared in their first 128, lists of
// 30 elements; 1000 numeric constants, 100 strings, 100 items, 100 lists.
// Nothing allocates: tokens live in fixed buffers.
#include "expr/translate.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "expr/evaluate.hpp"
#include "expr/postfix.hpp"
#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/field.hpp"
#include "qxbase/strings.h"
#include "qxfeat/expr.h"
#include "qxfeat/tabledb.h"
#include "tabledb/hooks.hpp"

namespace qxf::trn {

namespace {

constexpr std::int32_t kMaxChannel = 30;  // table channels 1..30; 0 is a table channel too

constexpr std::string_view kUnable = "** Unable to evaluate expression **";
constexpr std::string_view kNotExpression = "** Not an expression **";
constexpr std::string_view kTooLong = "** Token too long **";
constexpr std::string_view kUnmatched = "** Unmatched quote in token **";
constexpr std::string_view kTooManyElements = "** Too many elements in expression **";
constexpr std::string_view kBadConstant = "** %1% is a bad date or numerical constant **";
constexpr std::string_view kTooManyNumbers = "** Too many numerical constants **";
constexpr std::string_view kTooManyStrings = "** Too many string constants **";
constexpr std::string_view kTooManyLists = "** Too many lists **";
constexpr std::string_view kListTooLong = "** More than 30 Elements in a List **";
constexpr std::string_view kUnclosedList = "** Unclosed List **";
constexpr std::string_view kItemNotFound = "** Item \"%1%\" not found **";
constexpr std::string_view kUnsupportedItem = "** Item %1% is not of a supported type **";

// The keyword rows of the classification, tried in this order.
struct Keyword {
  std::string_view word;
  Pair element;
};
constexpr std::array<Keyword, 7> kArithmeticWords{{{"+", {kArithmetic, kAdd}},
                                                   {"-", {kArithmetic, kSubtract}},
                                                   {"/", {kArithmetic, kDivide}},
                                                   {"*", {kArithmetic, kMultiply}},
                                                   {"**", {kArithmetic, kPower}},
                                                   {"LN", {kArithmetic, kLn}},
                                                   {"WD", {kArithmetic, kWd}}}};
constexpr std::array<Keyword, 10> kRelationalWords{{{"EQ", {kRelational, kEq}},
                                                    {"NE", {kRelational, kNe}},
                                                    {"GE", {kRelational, kGe}},
                                                    {"LE", {kRelational, kLe}},
                                                    {"GT", {kRelational, kGt}},
                                                    {"LT", {kRelational, kLt}},
                                                    {"CN", {kRelational, kCn}},
                                                    {"NC", {kRelational, kNc}},
                                                    {"IN", {kRelational, kIn}},
                                                    {"LK", {kRelational, kLk}}}};
// Compared with the token as written.
constexpr std::array<Keyword, 7> kRelationalSymbols{{{"=", {kRelational, kEq}},
                                                     {"<>", {kRelational, kNe}},
                                                     {">=", {kRelational, kGe}},
                                                     {"<=", {kRelational, kLe}},
                                                     {">", {kRelational, kGt}},
                                                     {"<", {kRelational, kLt}},
                                                     {"^=", {kRelational, kNe}}}};
constexpr std::array<Keyword, 4> kLogicalWords{{{"AND", {kLogical, kAnd}},
                                                {"OR", {kLogical, kOr}},
                                                {"XOR", {kLogical, kXor}},
                                                {"NOT", {kLogical, kNot}}}};
constexpr std::array<Keyword, 4> kLogicalSymbols{{{"&", {kLogical, kAnd}},
                                                  {"|", {kLogical, kOr}},
                                                  {"||", {kLogical, kXor}},
                                                  {"^", {kLogical, kNot}}}};
constexpr std::array<Keyword, 4> kOtherWords{{{"(", {kOpenParen, 0}},
                                              {")", {kCloseParen, 0}},
                                              {".FALSE.", {kLogicalConstant, 0}},
                                              {".TRUE.", {kLogicalConstant, 1}}}};

template <std::size_t N>
const Pair *match(const std::array<Keyword, N> &words, std::string_view token) {
  for (const Keyword &k : words)
    if (k.word == token) return &k.element;
  return nullptr;
}

// A fixed text buffer (no allocation per token).
template <std::size_t N>
struct Buffer {
  std::array<char, N> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.data(), size}; }
};

// Quote tracking through the base library (single and double quotes).
void quote_reset() {
  const std::int32_t mode = 0;
  aquote_(&mode, " ", 1);
}
bool inside_quotes(char c) {
  const std::int32_t mode = 1;
  return qxb::is_true(aquote_(&mode, &c, 1));
}
bool quote_left_open() {
  const std::int32_t mode = 9;
  return qxb::is_true(aquote_(&mode, " ", 1));
}

// One translation, or one step of it: the exported steps (trnnxt_, trnval_,
// trnnum_, trnquo_, trnssc_, trnlst_, trnitm_) each run one of the public
// members on the translator state as it stands.
class Translator {
 public:
  Translator(std::int32_t channel, std::string_view text, Pair *code)
      : channel_(channel), text_(text), code_(code) {}

  std::int32_t run(std::int32_t &type);

  std::int32_t next_token(Buffer<kTokenWidth> &token, bool &end);
  std::int32_t classify(std::string_view token);

  // Constants: 0 stored (slot, date flag); 1 not a number or date (nothing
  // stored, no message); -1 the table is full (message issued).
  std::int32_t number_constant(std::string_view token, int &slot, bool &date);
  std::int32_t quoted_constant(std::string_view token, int &slot);
  // A word of no-table mode, and an item: 0 stored, -1 after the message.
  std::int32_t bare_string(std::string_view token, int &slot);
  std::int32_t list_constant(std::string_view token, std::int32_t &list);
  std::int32_t item_entry(std::string_view token, int &entry);

 private:
  Trndat &dat() { return state().trndat; }
  bool no_table() { return dat().no_table != 0; }

  void append(Pair p) {
    code_[dat().next - 1] = p;
    ++dat().next;
  }
  std::int32_t list_element(std::string_view element, bool quoted, ListElement &e);

  std::int32_t channel_;
  std::string_view text_;
  Pair *code_;
};

// The next blank-delimited token from the scan position.  A blank ends a
// token only outside quotes and, for a token that begins with "{", after the
// first "}".
std::int32_t Translator::next_token(Buffer<kTokenWidth> &token, bool &end) {
  Trndat &d = dat();
  // The scan stays inside the text whatever the state says (the exported
  // trnnxt_ runs on a length and scan position the host may have set).
  const std::int32_t length =
      std::min<std::int32_t>(d.length, static_cast<std::int32_t>(std::min<std::size_t>(text_.size(), INT32_MAX)));
  std::int32_t pos = std::max<std::int32_t>(d.scan, 1);
  while (pos <= length && text_[pos - 1] == ' ') ++pos;
  end = pos > length;
  token.size = 0;
  if (end) {
    d.scan = pos;
    return 0;
  }
  quote_reset();
  bool brace = text_[pos - 1] == '{';
  for (; pos <= length; ++pos) {
    const char c = text_[pos - 1];
    const bool quoted = inside_quotes(c);
    if (c == ' ' && !quoted && !brace) break;
    if (token.size == kTokenWidth) {
      d.scan = pos;
      message(kTooLong);
      return -1;
    }
    token.data[token.size++] = c;
    if (brace && c == '}') brace = false;
  }
  d.scan = pos;
  if (quote_left_open() || brace) {
    quote_reset();
    message(kUnmatched);
    return -1;
  }
  return 0;
}

std::int32_t Translator::number_constant(std::string_view token, int &slot, bool &date) {
  double value = 0.0;
  std::int32_t st = 1;
  decstr_(token.data(), &value, &st, token.size());
  date = false;
  if (st != 0) {
    trndte_(token.data(), &value, &st, token.size());
    if (st != 0) return 1;
    date = true;
  }
  slot = share_number(value);
  if (slot == 0) {
    message(kTooManyNumbers);
    return -1;
  }
  return 0;
}

std::int32_t Translator::quoted_constant(std::string_view token, int &slot) {
  std::array<char, kStringWidth> text;
  std::int32_t length = 0;
  chrunq_(token.data(), text.data(), &length, token.size(), text.size());
  length = std::clamp<std::int32_t>(length, 0, kStringWidth);
  slot = share_constant({text.data(), static_cast<std::size_t>(length)});
  if (slot == 0) {
    message(kTooManyStrings);
    return -1;
  }
  return 0;
}

// A word of no-table mode stored as written, without trailing blanks.
std::int32_t Translator::bare_string(std::string_view token, int &slot) {
  slot = share_string(qxb::trim_field(token.data(), token.size()));
  if (slot == 0) {
    message(kTooManyStrings);
    return -1;
  }
  return 0;
}

// One element of a list: a single value, or a range low->high split at the
// last "->" outside quotes.  The element is stored as soon as its low part
// is, so that releasing the list gives back what it took.  0, or -4.
std::int32_t Translator::list_element(std::string_view element, bool quoted, ListElement &e) {
  std::size_t arrow = std::string_view::npos;
  quote_reset();
  for (std::size_t i = 0; i < element.size(); ++i) {
    const bool in = inside_quotes(element[i]);
    if (!in && element[i] == '-' && i + 1 < element.size() && element[i + 1] == '>') arrow = i;
  }
  quote_reset();
  const std::string_view low = element.substr(0, arrow);
  const std::string_view high =
      arrow == std::string_view::npos ? std::string_view{} : element.substr(arrow + 2);
  auto store = [&](std::string_view part, std::int32_t &slot_out) -> bool {
    int slot = 0;
    if (quoted) {
      if (quoted_constant(part, slot) != 0) return false;
    } else {
      bool date = false;
      const std::int32_t st = part.empty() ? 1 : number_constant(part, slot, date);
      if (st == 1 && !no_table()) message(kBadConstant, part);
      if (st != 0) return false;  // a date keeps its slot alone in a list of numbers
    }
    slot_out = slot;
    return true;
  };
  if (!store(low, e.low)) return -4;
  e.high = -1;
  if (arrow != std::string_view::npos && !store(high, e.high)) {
    e.high = -1;
    return -4;
  }
  return 0;
}

// A list constant in braces.  0 with list (negated for a quoted list); -1
// no free list; -2 no closing brace; -3 a 31st element; -4 a constant that
// cannot be decoded or stored.  A failure gives the list back.
std::int32_t Translator::list_constant(std::string_view token, std::int32_t &list) {
  const int n = take_list();
  if (n == 0) {
    message(kTooManyLists);
    return -1;
  }
  const bool quoted = token.size() > 1 && (token[1] == '\'' || token[1] == '"');
  const std::int32_t signed_list = quoted ? -n : n;
  ListConstant &l = trn::list(n);
  int count = 0;
  std::size_t pos = 1;
  auto fail = [&](std::int32_t st) {
    release_list(signed_list);
    return st;
  };
  while (true) {
    while (pos < token.size() && (token[pos] == ' ' || token[pos] == ',')) ++pos;
    if (pos >= token.size()) {
      message(kUnclosedList);
      return fail(-2);
    }
    if (token[pos] == '}') break;
    const std::size_t start = pos;
    quote_reset();
    for (; pos < token.size(); ++pos) {
      const char c = token[pos];
      const bool in = inside_quotes(c);
      if (!in && (c == ' ' || c == ',' || c == '}')) break;
    }
    quote_reset();
    if (count == kListElements) {
      message(kListTooLong);
      return fail(-3);
    }
    // A failing element keeps what it stored, so the release finds it.
    if (list_element(token.substr(start, pos - start), quoted, l[count]) != 0) return fail(-4);
    ++count;
  }
  // Elements after the last keep low 0 from the list's clearing.
  list = signed_list;
  return 0;
}

std::int32_t Translator::item_entry(std::string_view token, int &entry) {
  std::array<char, kKeywordWidth> name;
  qxb::put_field(name.data(), name.size(), token.substr(0, kKeywordWidth));
  chrfcs_(name.data(), name.size());
  std::int32_t desc[5] = {0, 0, 0, 0, 0};
  std::int32_t kind = 0;
  qxf::tav::hooks.index_marking(false);
  tavdci_(&channel_, name.data(), desc, &kind, name.size());
  qxf::tav::hooks.index_marking(true);
  const std::string_view upper = qxb::trim_field(name.data(), name.size());
  if (kind == 0) {
    message(kItemNotFound, upper);
    return -1;
  }
  if (desc[2] > kItemTypes) {
    message(kUnsupportedItem, upper);
    return -1;
  }
  entry = share_item(ItemRef{desc[0], desc[1], desc[2], desc[3]});
  if (entry == 0) {
    message("** Too many items **");
    return -1;
  }
  return 0;
}

std::int32_t Translator::classify(std::string_view token) {
  if (dat().next >= kCodePairs) {
    message(kTooManyElements);
    return -1;
  }
  std::array<char, kKeywordWidth> upper_buf;
  const std::size_t n = std::min<std::size_t>(token.size(), kKeywordWidth);
  for (std::size_t i = 0; i < n; ++i) upper_buf[i] = qxb::upper(token[i]);
  const std::string_view upper(upper_buf.data(), n);
  const Pair *p = match(kArithmeticWords, upper);
  if (!p) p = match(kRelationalWords, upper);
  if (!p) p = match(kRelationalSymbols, token);
  if (!p) p = match(kLogicalWords, upper);
  if (!p) p = match(kLogicalSymbols, token);
  if (!p) p = match(kOtherWords, upper);
  if (p) {
    append(*p);
    return 0;
  }
  const char first = token.front();
  const bool numeric_start =
      std::string_view("0123456789-.+").find(first) != std::string_view::npos;
  if (numeric_start && token.find(',') == std::string_view::npos && token != ".") {
    int slot = 0;
    bool date = false;
    const std::int32_t st = number_constant(token, slot, date);
    if (st == 0) {
      append(Pair{kNumber, date ? -slot : slot});
      return 0;
    }
    if (st < 0) return -1;
    if (!no_table()) {
      message(kBadConstant, token);
      return -1;
    }
    if (bare_string(token, slot) != 0) return -1;
    append(Pair{kString, slot});
    return 0;
  }
  if (first == '\'' || first == '"') {
    int slot = 0;
    if (quoted_constant(token, slot) != 0) return -1;
    append(Pair{kString, slot});
    return 0;
  }
  if (first == '{') {
    std::int32_t list = 0;
    if (list_constant(token, list) != 0) return -1;
    append(Pair{kList, list});
    return 0;
  }
  if (!no_table()) {
    int entry = 0;
    if (item_entry(token, entry) != 0) return -1;
    append(Pair{kItem, entry});
    return 0;
  }
  if (first == '$') {
    std::array<char, kKeywordWidth> name;
    qxb::put_field(name.data(), name.size(), token.substr(0, kKeywordWidth));
    std::int32_t desc[5] = {0, 0, 0, 0, 0};
    std::int32_t found = 0;
    const std::int32_t saved = dat().messages;
    dat().messages = 0;
    tavpie_(name.data(), desc, &found, name.size());
    dat().messages = saved;
    if (qxb::is_true(found)) {
      const int entry = share_item(ItemRef{desc[0], desc[1], desc[2], desc[3]});
      if (entry == 0) {
        message("** Too many items **");
        return -1;
      }
      append(Pair{kItem, entry});
      return 0;
    }
  }
  int slot = 0;
  if (bare_string(token, slot) != 0) return -1;
  append(Pair{kString, slot});
  return 0;
}

std::int32_t Translator::run(std::int32_t &type) {
  // Every slot a token takes is in the code before the next failure can
  // happen, so the guard gives all of them back unless the code is kept.
  CodeGuard guard(code_);
  Buffer<kTokenWidth> token;
  while (true) {
    bool end = false;
    if (next_token(token, end) != 0) {
      message(kUnable);
      return -1;
    }
    if (end) break;
    if (classify(token.view()) != 0) return -1;
  }
  code_[dat().next - 1] = Pair{kEnd, 0};
  if (to_postfix(code_) != 0) return -1;
  if (check_types(code_, type) != 0) return -1;
  if (type == kNoType || type == kBareList) {
    message(kNotExpression);
    return -1;
  }
  guard.keep();
  return 0;
}

}  // namespace

std::int32_t translate(std::int32_t channel, std::string_view text, Pair *code,
                       std::int32_t &type) {
  register_equation_evaluator();
  Trndat &d = state().trndat;
  text = qxb::trim_field(text.data(), text.size());
  d.length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  d.scan = 1;
  d.next = 1;
  for (int i = 0; i < kCodePairs; ++i) code[i].kind = kEnd;
  d.no_table = (channel < 0 || channel > kMaxChannel) ? -1 : 0;
  type = kNoType;

  std::int32_t status = 0;
  if (text.size() >= 2 && text[0] == '^' && text[1] != ' ') {
    type = kLogicalType;
    status = kRelateSelection;
  } else {
    status = Translator(channel, text, code).run(type);
    if (status != 0) code[0] = Pair{kEnd, 0};  // its slots are given back already
  }
  d.no_table = 0;
  return status;
}

}  // namespace qxf::trn

void tavtrn_(const int32_t *channel, const char *text, int32_t *code, int32_t *type,
             int32_t *status, size_t text_len) {
  *status = -1;
  qxf::entry([&] {
    *status = qxf::trn::translate(*channel, {text, text ? text_len : 0},
                                  reinterpret_cast<qxf::trn::Pair *>(code), *type);
  });
}

int32_t tavtrnC(int32_t channel, const char *text, int32_t *code, int32_t *type) {
  return qxf::twin::result(-1, &tavtrn_, channel, text, code, type, qxf::twin::Out{-1});
}

// ---- the translator's steps, one routine each -------------------------------

namespace {

using qxf::trn::Translator;

std::string_view field(const char *text, size_t len) {
  return qxb::trim_field(text != nullptr ? text : "", text != nullptr ? len : 0);
}

}  // namespace

void trnnxt_(const char *text, char *token, int32_t *end, int32_t *status, size_t text_len,
             size_t token_len) {
  *status = -1;
  qxf::entry([&] {
    qxf::trn::Buffer<qxf::trn::kTokenWidth> t;
    bool at_end = false;
    *status = Translator(0, {text != nullptr ? text : "", text != nullptr ? text_len : 0}, nullptr)
                  .next_token(t, at_end);
    *end = qxb::logical(at_end);
    qxb::put_field(token, token_len, t.view());
  });
}

void trnval_(const int32_t *channel, const char *token, int32_t *code, int32_t *status,
             size_t token_len) {
  *status = -1;
  qxf::entry([&] {
    const std::string_view t = field(token, token_len);
    if (t.empty() || qxf::trn::state().trndat.next < 1) return;
    *status = Translator(*channel, {}, reinterpret_cast<qxf::trn::Pair *>(code)).classify(t);
  });
}

void trnnum_(const char *token, int32_t *slot, int32_t *status, size_t token_len) {
  *status = -1;
  qxf::entry([&] {
    const std::string_view t = field(token, token_len);
    int s = 0;
    bool date = false;
    const std::int32_t st = Translator(0, {}, nullptr).number_constant(t, s, date);
    if (st == 1 && qxf::trn::state().trndat.no_table == 0) qxf::trn::message(qxf::trn::kBadConstant, t);
    if (st != 0) return;
    *slot = date ? -s : s;
    *status = 0;
  });
}

void trnquo_(const char *token, int32_t *slot, int32_t *status, size_t token_len) {
  *status = -1;
  qxf::entry([&] {
    int s = 0;
    if (Translator(0, {}, nullptr).quoted_constant(field(token, token_len), s) != 0) return;
    *slot = s;
    *status = 0;
  });
}

void trnssc_(const char *token, int32_t *slot, int32_t *status, size_t token_len) {
  *status = -1;
  qxf::entry([&] {
    int s = 0;
    if (Translator(0, {}, nullptr).bare_string(field(token, token_len), s) != 0) return;
    *slot = s;
    *status = 0;
  });
}

void trnlst_(const char *token, int32_t *list, int32_t *status, size_t token_len) {
  *status = -1;
  qxf::entry([&] {
    std::int32_t l = 0;
    *status = Translator(0, {}, nullptr).list_constant(field(token, token_len), l);
    if (*status == 0) *list = l;
  });
}

void trnitm_(const int32_t *channel, const char *name, int32_t *entry, int32_t *status,
             size_t name_len) {
  *status = -1;
  qxf::entry([&] {
    int e = 0;
    if (Translator(*channel, {}, nullptr).item_entry(field(name, name_len), e) != 0) return;
    *entry = e;
    *status = 0;
  });
}
