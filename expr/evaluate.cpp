// The expression evaluator: runs a postfix code against one record buffer
// and gives its value (a number; 1.0 or 0.0 for a logical result; a date as
// yyyymmdd; for a one-element character code the number of the STRCON slot
// holding the text).
//
// State: none between calls.  The operand stack (80 pairs, as TRNSTK) and
// the intermediate results (8-byte floats used as a stack: a postfix code
// consumes its results in the reverse order of their making) are local to
// each evaluation, so an evaluation never disturbs a translation's TRNSTK.
// The only lasting trace is the text of a character item that a
// one-element code copies into a free STRCON slot (not marked in use: the
// caller reads it at once).
//
// B, F, I and N items of the record are read in place, and C items are
// compared where they stand; every other item (dates, pseudo-items, related
// items, texts that need the general number reading) is read through
// tavde2_, which gives the same values.  The evaluator allocates nothing.  It becomes the
// evaluator of equation items (taveiv_) with the first translation, which
// is how every equation slot gets its code.
#include "expr/evaluate.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "expr/postfix.hpp"
#include "frame/entry.hpp"
#include "qxbase/codepage.h"
#include "qxbase/fatal.hpp"
#include "qxbase/field.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/messages.h"
#include "qxbase/strings.h"
#include "qxfeat/tabledb.h"
#include "qxfeat/expr.h"
#include "tabledb/caldates.hpp"
#include "tabledb/format.hpp"
#include "tabledb/values.hpp"

namespace qxf::trn {

namespace {

constexpr std::string_view kDivideByZero = "** Attempted divide by zero **";
constexpr std::string_view kFractionalPower =
    "** Attempted exponentiation of a negative number to a fractional power **";
constexpr std::string_view kLogNonPositive = "** Attempted log of a non-positive number **";

constexpr std::int32_t kRelatedMissing = -3;  // tavde2_: the related record does not exist
constexpr std::int32_t kBadItem = -1;         // tavde2_: invalid item type or width

[[noreturn]] void fatal(std::string_view tag, std::string_view text) {
  mesrtn_(tag.data(), tag.size());
  const std::int32_t number = 0;
  fatal_(text.data(), &number, text.size());
  throw qxb::Fatal(std::string(tag), std::string(text));  // fatal_ has thrown already
}

// One item of the record; status as tavde2_ gives it, -1 fatal here.  The
// text field is as wide as the item (a C item fills it whole, blank-padded;
// other items leave it alone), so no more than the item's bytes are moved.
// The bytes of an item that lies wholly inside the record (not a related,
// pseudo- or equation item); empty otherwise.
std::string_view record_bytes(const ItemRef &ref, const void *record, std::int32_t reclen) {
  if (ref.start < 1 || ref.start > kPseudoBase || ref.width < 1 ||
      std::int64_t(ref.start) - 1 + ref.width > std::int64_t(reclen))
    return {};
  return {static_cast<const char *>(record) + ref.start - 1, static_cast<std::size_t>(ref.width)};
}

// The number of a B, F, I or N item of the record, read in place as tavde2_
// reads it; false for any other item, or a text that needs the general
// reading, which tavde2_ then gives with its status.
bool number_in_place(const ItemRef &ref, const void *record, std::int32_t reclen, double &number) {
  constexpr std::int32_t kItemInteger = 3, kItemNumeric = 4, kItemBinary = 5, kItemFloat = 6;
  constexpr std::int32_t kLongestNumberText = 16;
  const std::string_view bytes = record_bytes(ref, record, reclen);
  if (bytes.empty()) return false;
  switch (ref.type) {
    case kItemBinary:
      if (ref.width == 4) {
        std::int32_t v;
        std::memcpy(&v, bytes.data(), sizeof v);
        number = v;
        return true;
      }
      if (ref.width == 2) {
        std::int16_t v;
        std::memcpy(&v, bytes.data(), sizeof v);
        number = v;
        return true;
      }
      return false;
    case kItemFloat:
      if (ref.width == 8) {
        std::memcpy(&number, bytes.data(), sizeof number);
        return true;
      }
      if (ref.width == 4) {
        float v;
        std::memcpy(&v, bytes.data(), sizeof v);
        number = v;
        return true;
      }
      return false;
    case kItemInteger:
    case kItemNumeric:
      return ref.width <= kLongestNumberText && qxf::fmt::read_plain_fixed(bytes, number);
    default:
      return false;
  }
}

std::int32_t decode(const ItemRef &ref, const void *record, std::int32_t reclen, double &number,
                    char *text, std::size_t text_len) {
  if (number_in_place(ref, record, reclen, number)) return 0;
  std::int32_t st = 0;
  number = 0.0;
  tavde2_(record, &reclen, &ref.start, &number, text, &st, text_len);
  if (st == kBadItem) fatal("TAVEVL", "Illegal item type.");
  return st;
}

// A text operand: a view of a STRCON slot or of a decoded item, or a list.
struct TextOperand {
  std::string_view text;
  std::int32_t list = 0;
};

// A numeric operand with its date mark.
struct NumberOperand {
  double value = 0.0;
  bool date = false;
};

// Compares two texts as blank-padded fields of equal length, byte by byte
// in the character code order: -1, 0 or 1.
int compare_padded(std::string_view l, std::string_view r) {
  const std::size_t n = std::max(l.size(), r.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(i < l.size() ? l[i] : ' ');
    const auto b = static_cast<unsigned char>(i < r.size() ? r[i] : ' ');
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

bool holds(std::int32_t op, int c) {
  switch (op) {
    case kNe:
      return c != 0;
    case kGe:
      return c >= 0;
    case kLe:
      return c <= 0;
    case kGt:
      return c > 0;
    case kLt:
      return c < 0;
    default:  // EQ, and any code outside 2..6
      return c == 0;
  }
}

// Exact comparison of numbers, no tolerance; a code outside 2..6 (LK on
// numbers) compares as EQ.
bool relate_numbers(std::int32_t op, double l, double r) {
  switch (op) {
    case kNe:
      return l != r;
    case kGe:
      return l >= r;
    case kLe:
      return l <= r;
    case kGt:
      return l > r;
    case kLt:
      return l < r;
    default:
      return l == r;
  }
}

bool contains(std::string_view l, std::string_view r) {
  if (r.empty()) return true;
  if (eucchk_() > 0) return mbidx_(l.data(), r.data(), l.size(), r.size()) > 0;
  return l.find(r) != std::string_view::npos;
}

bool wildcard_match(std::string_view pattern, std::string_view text) {
  std::array<char, kStringWidth> p;
  std::array<char, kStringWidth> t;
  qxb::put_field(p.data(), p.size(), pattern);
  qxb::put_field(t.data(), t.size(), text);
  std::int32_t flag = 1;
  chrmwd_(p.data(), t.data(), &flag, p.size(), t.size());
  return flag == 0;
}

bool valid_list(std::int32_t n) {
  return n >= 1 && n <= kLists;
}

// IN over the list of quoted strings.
bool text_in(std::int32_t list_number, std::string_view l) {
  const std::int32_t n = list_number < 0 ? -list_number : list_number;
  if (!valid_list(n)) return false;
  for (const ListElement &e : list(n)) {
    if (e.low < 1 || e.low > kStrings) break;  // low 0 ends the list
    const int lo = compare_padded(l, string(e.low).view());
    if (e.high < 1 || e.high > kStrings) {
      if (lo == 0) return true;
    } else if (lo >= 0 && compare_padded(l, string(e.high).view()) <= 0) {
      return true;
    }
  }
  return false;
}

// IN over a list of numbers.
bool number_in(std::int32_t list_number, double l) {
  const std::int32_t n = list_number < 0 ? -list_number : list_number;
  if (!valid_list(n)) return false;
  for (const ListElement &e : list(n)) {
    if (e.low < 1 || e.low > kNumbers) break;
    const double lo = number(e.low).value;
    if (e.high < 1 || e.high > kNumbers) {
      if (l == lo) return true;
    } else if (lo <= l && l <= number(e.high).value) {
      return true;
    }
  }
  return false;
}

class Evaluator {
 public:
  Evaluator(const void *record, std::int32_t reclen)
      : s_(state()), record_(record), reclen_(reclen) {}
  std::int32_t run(const Pair *code, double &value);
  // The value of a code of one element (also trnsgl_).
  std::int32_t single(Pair p, double &value);

 private:
  // The stack keeps kinds and values apart: each is written and read as one
  // word, so a pop right after a push is served from the pending store.
  void push(Pair p) {
    if (top_ >= kCodePairs) fatal("TRNPSH", "Translator stack overflow");
    kinds_[top_] = p.kind;
    values_[top_] = p.value;
    ++top_;
  }
  Pair pop() {
    if (top_ <= 1) fatal("TRNPOP", "Translator stack underflow");  // below the bottom marker
    --top_;
    return Pair{kinds_[top_], values_[top_]};
  }
  bool text_operation() const;
  // Operand fetches: 0, or the decoding status of an item.
  std::int32_t fetch_text(Pair p, TextOperand &t, char *buffer);
  std::int32_t fetch_number(Pair p, NumberOperand &n);
  std::int32_t operate(Pair op, double &result, bool &date);

  State &s_;
  const void *record_;
  std::int32_t reclen_;
  std::array<std::int32_t, kCodePairs> kinds_;
  std::array<std::int32_t, kCodePairs> values_;
  int top_ = 0;
  std::array<double, kCodePairs> results_;                 // intermediate slots 1..n
  std::array<std::array<char, kStringWidth>, 2> scratch_;  // texts of the right and left items
  int results_used_ = 0;
};

bool Evaluator::text_operation() const {
  const std::int32_t kind = kinds_[top_ - 1];
  const std::int32_t v = values_[top_ - 1];
  if (kind == kString) return true;
  if (kind == kList) return v < 0;
  if (kind == kItem) {
    return v >= 1 && v <= kItemEntries && s_.items[v - 1].type == kItemCharacter;
  }
  return false;
}

std::int32_t Evaluator::fetch_text(Pair p, TextOperand &t, char *buffer) {
  switch (p.kind) {
    case kString:
      if (p.value < 1 || p.value > kStrings) return -2;
      t.text = s_.strings[p.value - 1].view();
      return 0;
    case kList:
      t.list = p.value;
      return 0;
    case kItem: {
      if (p.value < 1 || p.value > kItemEntries) return -2;
      const ItemRef &ref = s_.items[p.value - 1];
      if (ref.type == kItemCharacter && ref.width <= kStringWidth) {
        // A C item of the record is its own bytes: no copy.
        if (const std::string_view bytes = record_bytes(ref, record_, reclen_); !bytes.empty()) {
          t.text = bytes;
          return 0;
        }
      }
      double number = 0.0;
      const auto width =
          static_cast<std::size_t>(std::clamp<std::int32_t>(ref.width, 0, kStringWidth));
      const std::int32_t st = decode(ref, record_, reclen_, number, buffer, width);
      t.text = std::string_view(buffer, width);
      return st;
    }
    default:  // a number, logical or intermediate in a text operation (LK): no text
      t.text = {};
      return 0;
  }
}

std::int32_t Evaluator::fetch_number(Pair p, NumberOperand &n) {
  switch (p.kind) {
    case kNumber: {
      const std::int32_t slot = p.value < 0 ? -p.value : p.value;
      if (slot < 1 || slot > kNumbers) return -2;
      n.value = s_.numbers[slot - 1].value;
      n.date = p.value < 0;
      return 0;
    }
    case kItem: {
      if (p.value < 1 || p.value > kItemEntries) return -2;
      const ItemRef &ref = s_.items[p.value - 1];
      // A numeric item writes no text; a character item here (LK with a
      // number on the right) is read as a number of 0.
      const std::int32_t st = decode(ref, record_, reclen_, n.value, scratch_[0].data(),
                                     ref.type == kItemCharacter ? kStringWidth : 0);
      n.date = ref.type == kItemDate;
      return st;
    }
    case kIntermediate: {
      const std::int32_t slot = p.value < 0 ? -p.value : p.value;
      if (slot < 1 || slot > results_used_) return -2;
      n.value = results_[slot - 1];
      n.date = p.value < 0;
      return 0;
    }
    default:  // a list or a logical constant gives its number
      n.value = p.value;
      n.date = false;
      return 0;
  }
}

// Numbers (+ - / * ** LN).
std::int32_t numeric(std::int32_t op, double l, double r, double &result) {
  switch (op) {
    case kAdd:
      result = l + r;
      return 0;
    case kSubtract:
      result = l - r;
      return 0;
    case kMultiply:
      result = l * r;
      return 0;
    case kDivide:
      if (r == 0.0) {
        message(kDivideByZero);
        return -1;
      }
      result = l / r;
      return 0;
    case kPower:
      if (l < 0.0 && std::trunc(r) != r) {
        message(kFractionalPower);
        return -1;
      }
      cpow_(&l, &r, &result);
      return 0;
    case kLn:
      if (!(r > 0.0)) {
        message(kLogNonPositive);
        return -1;
      }
      result = std::log(r);
      return 0;
    default:
      result = 0.0;
      return -1;
  }
}

// + and - with a date operand: dates as day numbers; a date and days give a
// date, two dates their difference in days.
std::int32_t dates(std::int32_t op, const NumberOperand &l, const NumberOperand &r, double &result,
                   bool &date) {
  if (op != kAdd && op != kSubtract) return numeric(op, l.value, r.value, result);
  double a = l.value;
  double b = r.value;
  if (l.date) datjul_(&l.value, &a);
  if (r.date) datjul_(&r.value, &b);
  const double days = op == kAdd ? a + b : a - b;
  if (l.date && r.date) {
    result = days;
    date = false;
    return 0;
  }
  juldat_(&days, &result);
  date = true;
  return 0;
}

double truth(bool b) {
  return b ? 1.0 : 0.0;
}

// A text operation on fetched operands: WD (its one operand is r) and the
// relational operators but IN's numbers.  0, or -1 for an operator of
// another kind.
std::int32_t text_result(Pair op, const TextOperand &l, const TextOperand &r, double &result) {
  if (op.kind == kArithmetic && op.value == kWd) {
    result = static_cast<double>(qxb::trim_field(r.text.data(), r.text.size()).size());
    return 0;
  }
  if (op.kind != kRelational) {
    result = 0.0;
    return -1;
  }
  switch (op.value) {
    case kIn:
      result = truth(text_in(r.list, l.text));
      return 0;
    case kCn:
      result = truth(contains(l.text, r.text));
      return 0;
    case kNc:
      result = truth(!contains(l.text, r.text));
      return 0;
    case kLk:
      result = truth(wildcard_match(r.text, l.text));
      return 0;
    default:
      result = truth(holds(op.value, compare_padded(l.text, r.text)));
      return 0;
  }
}

// AND, OR, XOR and NOT (whose one operand is r) on values 1.0 and 0.0.
double logical_result(std::int32_t op, double l, double r) {
  switch (op) {
    case kAnd:
      return truth(l == 1.0 && r == 1.0);
    case kOr:
      return truth(l == 1.0 || r == 1.0);
    case kXor:
      return truth(l != r);
    default:  // NOT
      return truth(r == 0.0);
  }
}

std::int32_t Evaluator::operate(Pair op, double &result, bool &date) {
  date = false;
  const bool unary = (op.kind == kArithmetic && (op.value == kLn || op.value == kWd)) ||
                     (op.kind == kLogical && op.value == kNot);
  const bool ne = op.kind == kRelational && op.value == kNe;
  const bool text = text_operation();
  const Pair rp = pop();
  const Pair lp = unary ? Pair{kEnd, 0} : pop();
  // The intermediates among the operands are the newest results; they are
  // read first and then freed.
  const int intermediates = (rp.kind == kIntermediate) + (lp.kind == kIntermediate);
  const int remaining = std::max(0, results_used_ - intermediates);
  // An item without its related record makes NE true at once; any other
  // failure to read an item ends the evaluation.
  auto failed = [](std::int32_t st) { return st != 0; };

  if (text) {
    TextOperand r;
    TextOperand l;
    std::int32_t st = fetch_text(rp, r, scratch_[0].data());
    if (st == 0 && !unary) st = fetch_text(lp, l, scratch_[1].data());
    results_used_ = remaining;
    if (failed(st)) {
      if (st == kRelatedMissing && ne) {
        result = 1.0;
        return 0;
      }
      return -1;
    }
    // A one-operand operator on a text is WD (the type check lets no other
    // reach a text): the length of its text without trailing blanks.
    if (unary) return text_result(Pair{kArithmetic, kWd}, l, r, result);
    return text_result(op, l, r, result);
  }

  NumberOperand r;
  NumberOperand l;
  std::int32_t st = fetch_number(rp, r);
  if (st == 0 && !unary) st = fetch_number(lp, l);
  results_used_ = remaining;
  if (failed(st)) {
    if (st == kRelatedMissing && ne) {
      result = 1.0;
      return 0;
    }
    return -1;
  }
  switch (op.kind) {
    case kRelational:
      if (op.value == kIn) {
        result = truth(number_in(rp.kind == kList ? rp.value : 0, l.value));
        return 0;
      }
      result = truth(relate_numbers(op.value, l.value, r.value));
      return 0;
    case kLogical:
      result = logical_result(op.value, l.value, r.value);
      return 0;
    default:
      if (!unary && (l.date || r.date)) return dates(op.value, l, r, result, date);
      return numeric(op.value, l.value, r.value, result);
  }
}

// The value of a code of one element.
std::int32_t Evaluator::single(Pair p, double &value) {
  switch (p.kind) {
    case kNumber: {
      const std::int32_t slot = p.value < 0 ? -p.value : p.value;
      if (slot < 1 || slot > kNumbers) return -1;
      value = number(slot).value;
      return 0;
    }
    case kString:
    case kList:
    case kLogicalConstant:
      value = p.value;
      return 0;
    case kItem: {
      if (p.value < 1 || p.value > kItemEntries) return -1;
      const ItemRef &ref = item(p.value);
      std::array<char, kStringWidth> text;
      text.fill(' ');
      double number = 0.0;
      if (decode(ref, record_, reclen_, number, text.data(), text.size()) != 0) return -1;
      if (ref.type != kItemCharacter) {
        value = number;
        return 0;
      }
      // A character item's text goes to the first free STRCON slot, left
      // free: the caller reads it before anything else can take the slot.
      // With every slot in use there is no room: a failure.
      for (int n = 1; n <= kStrings; ++n) {
        if (string_use(n) != 0) continue;
        StringSlot &s = string(n);
        const auto width =
            static_cast<std::size_t>(std::clamp<std::int32_t>(ref.width, 0, kStringWidth));
        qxb::put_field(s.text.data(), s.text.size(), {text.data(), width});
        s.length = static_cast<std::int32_t>(qxb::trim_field(s.text.data(), width).size());
        value = n;
        return 0;
      }
      return -1;
    }
    default:
      return -1;
  }
}

std::int32_t Evaluator::run(const Pair *code, double &value) {
  top_ = 0;
  results_used_ = 0;
  push(Pair{kEnd, 0});  // the bottom marker
  if (code[0].kind != kEnd && code[1].kind == kEnd) return single(code[0], value);
  bool produced = false;
  for (int i = 0; i < kCodePairs && code[i].kind != kEnd; ++i) {
    const Pair p = code[i];
    if (p.kind >= kNumber && p.kind <= kLogicalConstant) {
      push(p);
      continue;
    }
    if (p.kind < kArithmetic || p.kind > kLogical) return -1;  // no element of a postfix code
    double result = 0.0;
    bool date = false;
    if (operate(p, result, date) != 0) return -1;
    results_[results_used_++] = result;
    push(Pair{kIntermediate, date ? -results_used_ : results_used_});
    value = result;
    produced = true;
  }
  return produced ? 0 : -1;
}

// ---- the typed form -----------------------------------------------------------
//
// Most selections compare items of the record with constants (or with each
// other) and join the comparisons with AND, OR, XOR and NOT.  Such a code is
// translated once into a tree whose item offsets, widths and readers are
// resolved, and kept in a small cache keyed by the code itself; each
// record then costs the item reads and the comparisons alone.  Any other
// code runs on the stack machine above.
//
// The tree gives what the stack machine gives, status included:
// - It reads only B, F, I, N and C items lying wholly inside the record
//   (checked once per call against the record length), compares only with
//   EQ, NE, GE, LE, GT and LT, numbers with numbers and texts with texts,
//   and makes no message.
// - An I or N item whose text needs the general reading (or may be
//   unreadable) ends the tree's work: the record is evaluated again by the
//   stack machine, which gives the value or the status.
// - AND and OR skip their right side once the left decides, but only when
//   the right side holds no I or N item: a part that cannot fail changes
//   neither the value nor the status by being skipped.
// - Constants are read from their slots at each evaluation, as the stack
//   machine reads them; an item entry that differs from the one the tree
//   was made with makes a new tree.

struct TypedOperand {
  enum Kind : std::uint8_t { kNumberItem, kTextItem, kNumberConstant, kTextConstant } kind;
  std::int32_t slot;  // ITMTAB entry, numeric-constant or STRCON slot, from 0
  ItemRef ref;        // items: the entry the reader was resolved from
};

struct TypedNode {
  enum Kind : std::uint8_t { kCompare, kAnd, kOr, kXor, kNot } kind;
  bool text = false;      // a comparison of texts
  bool can_fail = false;  // holds an I or N item
  std::int32_t op = 0;    // a comparison's relational code
  TypedOperand left{}, right{};
  int a = -1, b = -1;     // operand nodes of a logical operator (NOT: b)
};

struct TypedCode {
  std::array<Pair, kCodePairs> code{};  // the code it was made from, through its end pair
  int pairs = 0;
  bool usable = false;  // false: the code runs on the stack machine
  std::vector<TypedNode> nodes;
  std::vector<TypedOperand> items;  // every item operand, to revalidate
  std::int64_t record_end = 0;      // bytes of the record the items need
};

constexpr std::size_t kTypedCodes = 8;  // codes kept; a host alternates few selections

bool is_number_item(const ItemRef &r) {
  constexpr std::int32_t kItemInteger = 3, kItemNumeric = 4, kItemBinary = 5, kItemFloat = 6;
  switch (r.type) {
    case kItemBinary:
      return r.width == 2 || r.width == 4;
    case kItemFloat:
      return r.width == 4 || r.width == 8;
    case kItemInteger:
    case kItemNumeric:
      return r.width >= 1 && r.width <= 16;
    default:
      return false;
  }
}

bool in_record_range(const ItemRef &r) { return r.start >= 1 && r.start <= kPseudoBase && r.width >= 1; }

// Translates a postfix code into a tree; usable stays false for a code of
// any other shape.
void make_typed(const State &s, const Pair *code, TypedCode &t) {
  t.usable = false;
  t.nodes.clear();
  t.items.clear();
  t.record_end = 0;
  struct Entry {
    bool node;
    int index;  // node index, or the code position of an operand
  };
  std::array<Entry, kCodePairs> stack;
  std::array<TypedOperand, kCodePairs> operands;
  int top = 0;
  auto operand = [&](Pair p, TypedOperand &o) {
    switch (p.kind) {
      case kNumber: {
        const std::int32_t slot = p.value < 0 ? -p.value : p.value;
        if (slot < 1 || slot > kNumbers) return false;
        o = {TypedOperand::kNumberConstant, slot - 1, {}};
        return true;
      }
      case kString:
        if (p.value < 1 || p.value > kStrings) return false;
        o = {TypedOperand::kTextConstant, p.value - 1, {}};
        return true;
      case kItem: {
        if (p.value < 1 || p.value > kItemEntries) return false;
        const ItemRef &r = s.items[p.value - 1];
        if (!in_record_range(r)) return false;
        if (r.type == kItemCharacter && r.width <= kStringWidth)
          o = {TypedOperand::kTextItem, p.value - 1, r};
        else if (is_number_item(r))
          o = {TypedOperand::kNumberItem, p.value - 1, r};
        else
          return false;
        t.items.push_back(o);
        t.record_end = std::max<std::int64_t>(t.record_end, std::int64_t(r.start) - 1 + r.width);
        return true;
      }
      default:
        return false;
    }
  };
  auto fails = [](const TypedOperand &o) {
    return o.kind == TypedOperand::kNumberItem && (o.ref.type == 3 || o.ref.type == 4);
  };
  for (int i = 0; i < kCodePairs && code[i].kind != kEnd; ++i) {
    const Pair p = code[i];
    if (p.kind >= kNumber && p.kind <= kLogicalConstant) {
      if (!operand(p, operands[top])) return;
      stack[top] = {false, top};
      ++top;
      continue;
    }
    TypedNode n;
    if (p.kind == kRelational) {
      if (top < 2 || stack[top - 1].node || stack[top - 2].node) return;
      if (p.value < kEq || p.value > kLt) return;
      n.kind = TypedNode::kCompare;
      n.op = p.value;
      n.left = operands[stack[top - 2].index];
      n.right = operands[stack[top - 1].index];
      const auto is_text = [](const TypedOperand &o) {
        return o.kind == TypedOperand::kTextItem || o.kind == TypedOperand::kTextConstant;
      };
      n.text = is_text(n.right);
      if (is_text(n.left) != n.text) return;
      n.can_fail = fails(n.left) || fails(n.right);
      top -= 2;
    } else if (p.kind == kLogical && p.value >= kAnd && p.value <= kXor) {
      if (top < 2 || !stack[top - 1].node || !stack[top - 2].node) return;
      n.kind = p.value == kAnd ? TypedNode::kAnd : p.value == kOr ? TypedNode::kOr : TypedNode::kXor;
      n.a = stack[top - 2].index;
      n.b = stack[top - 1].index;
      n.can_fail = t.nodes[std::size_t(n.a)].can_fail || t.nodes[std::size_t(n.b)].can_fail;
      top -= 2;
    } else if (p.kind == kLogical && p.value == kNot) {
      if (top < 1 || !stack[top - 1].node) return;
      n.kind = TypedNode::kNot;
      n.b = stack[top - 1].index;
      n.can_fail = t.nodes[std::size_t(n.b)].can_fail;
      top -= 1;
    } else {
      return;
    }
    t.nodes.push_back(n);
    stack[top++] = {true, static_cast<int>(t.nodes.size()) - 1};
  }
  t.usable = top == 1 && stack[0].node;
}

// The cached tree of a code: found by the code's pairs, remade when an item
// entry it read has changed.
const TypedCode &typed_code(const State &s, const Pair *code) {
  static std::array<TypedCode, kTypedCodes> &cache = qxb::lasting<std::array<TypedCode, kTypedCodes>>();
  static std::size_t next = 0, last = 0;
  // A kept code equal through its end pair is this code; the one used last
  // is tried first.
  auto matches = [&](const TypedCode &t) {
    return t.pairs > 0 && std::memcmp(t.code.data(), code, std::size_t(t.pairs) * sizeof(Pair)) == 0;
  };
  auto checked = [&](TypedCode &t) -> const TypedCode & {
    bool same = true;
    for (const TypedOperand &o : t.items) same = same && s.items[std::size_t(o.slot)] == o.ref;
    if (!same) make_typed(s, code, t);
    return t;
  };
  if (matches(cache[last])) return checked(cache[last]);
  for (std::size_t i = 0; i < kTypedCodes; ++i) {
    if (!matches(cache[i])) continue;
    last = i;
    return checked(cache[i]);
  }
  int pairs = 0;
  while (pairs < kCodePairs && code[pairs].kind != kEnd) ++pairs;
  pairs = std::min(pairs + 1, kCodePairs);  // with its end pair
  const std::size_t bytes = static_cast<std::size_t>(pairs) * sizeof(Pair);
  last = next;
  TypedCode &t = cache[next];
  next = (next + 1) % kTypedCodes;
  std::memcpy(t.code.data(), code, bytes);
  t.pairs = pairs;
  make_typed(s, code, t);
  return t;
}

class TypedEvaluator {
 public:
  TypedEvaluator(const State &s, const TypedCode &t, const void *record, std::int32_t reclen)
      : s_(s), t_(t), record_(static_cast<const char *>(record)), reclen_(reclen) {}

  // The tree's value; false when a text needs the general reading.
  bool run(bool &result) { return node(t_.nodes.size() - 1, result); }

 private:
  bool number(const TypedOperand &o, double &v) const {
    if (o.kind == TypedOperand::kNumberConstant) {
      v = s_.numbers[std::size_t(o.slot)].value;
      return true;
    }
    return number_in_place(o.ref, record_, reclen_, v);
  }
  std::string_view text(const TypedOperand &o) const {
    if (o.kind == TypedOperand::kTextConstant) return s_.strings[std::size_t(o.slot)].view();
    return {record_ + o.ref.start - 1, static_cast<std::size_t>(o.ref.width)};
  }
  bool node(std::size_t i, bool &result) {
    const TypedNode &n = t_.nodes[i];
    switch (n.kind) {
      case TypedNode::kCompare: {
        if (n.text) {
          result = holds(n.op, compare_padded(text(n.left), text(n.right)));
          return true;
        }
        double l = 0.0, r = 0.0;
        if (!number(n.left, l) || !number(n.right, r)) return false;
        result = relate_numbers(n.op, l, r);
        return true;
      }
      case TypedNode::kNot:
        if (!node(std::size_t(n.b), result)) return false;
        result = !result;
        return true;
      default: {
        bool l = false, r = false;
        if (!node(std::size_t(n.a), l)) return false;
        const TypedNode &right = t_.nodes[std::size_t(n.b)];
        if (!right.can_fail && ((n.kind == TypedNode::kAnd && !l) || (n.kind == TypedNode::kOr && l))) {
          result = l;
          return true;
        }
        if (!node(std::size_t(n.b), r)) return false;
        result = n.kind == TypedNode::kAnd ? (l && r) : n.kind == TypedNode::kOr ? (l || r) : l != r;
        return true;
      }
    }
  }

  const State &s_;
  const TypedCode &t_;
  const char *record_;
  std::int32_t reclen_;
};

// The value of a code by its tree: true when the tree answers for this
// record (the code has a usable tree, the record holds its items and the
// run does not fail); false leaves the code to the stack machine.
bool typed_value(const State &s, const TypedCode &t, const void *record,
                 std::int32_t record_length, double &value) {
  if (!t.usable || t.record_end > record_length) return false;
  bool result = false;
  if (!TypedEvaluator(s, t, record, record_length).run(result)) return false;
  value = truth(result);
  return true;
}

}  // namespace

std::int32_t evaluate(const Pair *code, const void *record, std::int32_t record_length,
                      double &value) {
  const State &s = state();
  if (typed_value(s, typed_code(s, code), record, record_length, value)) return 0;
  return evaluate_on_stack(code, record, record_length, value);
}

struct PreparedCode::Tree {
  TypedCode typed;
};

PreparedCode::PreparedCode(const Pair *code) : code_(code) {
  const State &s = state();
  const TypedCode &t = typed_code(s, code);
  if (t.usable) tree_ = std::make_unique<Tree>(Tree{t});
}

PreparedCode::~PreparedCode() = default;

std::int32_t PreparedCode::evaluate(const void *record, std::int32_t record_length,
                                    double &value) const {
  if (tree_ != nullptr && typed_value(state(), tree_->typed, record, record_length, value))
    return 0;
  return evaluate_on_stack(code_, record, record_length, value);
}

std::int32_t evaluate_on_stack(const Pair *code, const void *record, std::int32_t record_length,
                               double &value) {
  Evaluator e(record, record_length);
  return e.run(code, value);
}

std::int32_t channel_record_length(std::int32_t channel) {
  const std::int32_t kode = 2;
  return tavinf_(&channel, &kode);
}

void register_equation_evaluator() {
  static const bool registered = (qxf::values::set_equation_evaluator(tavevl_), true);
  (void)registered;
}

}  // namespace qxf::trn

void tavevl_(const int32_t *code, const void *record, const int32_t *record_length, double *value,
             int32_t *status) {
  *status = -1;
  qxf::entry([&] {
    double v = 0.0;
    const std::int32_t st = qxf::trn::evaluate(reinterpret_cast<const qxf::trn::Pair *>(code),
                                               record, *record_length, v);
    if (st == 0) *value = v;
    *status = st;
  });
}

// ---- the evaluator's steps, one routine each ---------------------------------

namespace {

using qxf::trn::NumberOperand;
using qxf::trn::Pair;
using qxf::trn::TextOperand;

constexpr std::int32_t kNumberListType = 4;  // trninl_: a list of numbers
constexpr std::int32_t kTextListType = 5;    // trninl_: a list of quoted strings

// The two texts of trnstr_ and trninl_: L then R, each a field of text_len.
std::string_view text_of(const char *texts, size_t text_len, int which, std::int32_t length) {
  const auto n = static_cast<std::size_t>(
      std::clamp<std::int64_t>(length, 0, static_cast<std::int64_t>(text_len)));
  return {texts + which * text_len, n};
}

}  // namespace

void trnsgl_(const int32_t *code, const void *record, const int32_t *record_length, double *value) {
  qxf::entry([&] {
    const Pair p = *reinterpret_cast<const Pair *>(code);
    double v = 0.0;
    if (qxf::trn::Evaluator(record, *record_length).single(p, v) == 0) *value = v;
  });
}

void trnnmo_(const int32_t *op, const double *operands, double *result, int32_t *status) {
  *status = -1;
  qxf::entry([&] {
    double r = 0.0;
    *status = qxf::trn::numeric(*op, operands[0], operands[1], r);
    if (*status == 0) *result = r;
  });
}

void trndto_(const int32_t *op, const double *operands, const int32_t *date_marks, double *result,
             int32_t *date_flag, int32_t *status) {
  *status = -1;
  qxf::entry([&] {
    const NumberOperand l{operands[0], qxb::is_true(date_marks[0])};
    const NumberOperand r{operands[1], qxb::is_true(date_marks[1])};
    double v = 0.0;
    bool date = false;
    *status = qxf::trn::dates(*op, l, r, v, date);
    if (*status != 0) return;
    *result = v;
    *date_flag = qxb::logical(date);
  });
}

void trnrlo_(const int32_t *op, const double *operands, double *result) {
  qxf::entry([&] { *result = qxf::trn::truth(qxf::trn::relate_numbers(*op, operands[0], operands[1])); });
}

void trnstr_(const int32_t *op, const char *texts, const int32_t *lengths, double *result,
             size_t text_len) {
  qxf::entry([&] {
    TextOperand l;
    TextOperand r;
    l.text = text_of(texts, text_len, 0, lengths[0]);
    r.text = text_of(texts, text_len, 1, lengths[1]);
    const Pair p{op[0], op[1]};
    double v = 0.0;
    // IN has its own routine (trninl_): here it finds no list and is false.
    if (qxf::trn::text_result(p, l, r, v) != 0) v = 0.0;
    *result = v;
  });
}

void trninl_(const int32_t *list_kind, const double *operands, const char *texts, double *result,
             size_t text_len) {
  qxf::entry([&] {
    // The list number is R; anything outside the lists' numbers finds none.
    constexpr double kNoList = 1.0e6;
    const double n = operands[1];
    const std::int32_t list = (n > -kNoList && n < kNoList) ? static_cast<std::int32_t>(n) : 0;
    bool in = false;
    if (*list_kind == kTextListType) {
      in = qxf::trn::text_in(list, text_of(texts, text_len, 0, static_cast<std::int32_t>(
                                                                    std::min<size_t>(text_len, INT32_MAX))));
    } else if (*list_kind == kNumberListType) {
      in = qxf::trn::number_in(list, operands[0]);
    }
    *result = qxf::trn::truth(in);
  });
}

void trnlog_(const int32_t *op, const double *operands, double *result) {
  qxf::entry([&] { *result = qxf::trn::logical_result(*op, operands[0], operands[1]); });
}
