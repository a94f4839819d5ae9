// Translator state: the process-wide tables that a translated expression
// refers to by index, and the small operations on them that the translator,
// the evaluator, the pseudo-items and the tabular engine share.
//
// A postfix code is 80 (kind, value) pairs; its constants, strings, items and
// lists live in the tables below and are shared between codes through use
// counts: 0 free, n > 0 held by n references, -1 reserved (the value of a
// pseudo-item, or a slot another component parks a text in, such as a table
// definition's pending data-file path).  Reserved slots are never shared with
// a translation, so setting a pseudo-item never changes a translated
// constant.  Lookups run linearly from slot 1, so equal values share a slot.
//
// Every table is numbered from 1 (slot n is element n - 1 of its array; use
// the accessors).  All sizes are fixed: the host saves and restores TRNDAT,
// ITMTAB and TBUSED as flat int32 arrays, so their layouts are part of the
// interface.  Nothing here allocates.
//
// One caller at a time: a translation or evaluation finishes before the next
// begins.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qxf::trn {

constexpr int kCodePairs = 80;     // pairs of a postfix code; a code holds at most 79 elements
constexpr int kItemEntries = 100;  // ITMTAB entries
constexpr int kNumbers = 1000;     // numeric-constant slots
constexpr int kStrings = 100;      // STRCON slots
constexpr int kStringWidth = 320;  // characters of a STRCON text (the longest character value)
constexpr int kLists = 100;        // lists of the list-constant table
constexpr int kListElements = 30;  // elements of one list
constexpr int kUsedRows = 100;     // TBUSED rows
constexpr int kEquations = 20;     // equation slots (descriptor start 6000 + slot)
constexpr int kPseudoItems = 100;  // pseudo-item slots (descriptor start 5000 + slot)
constexpr int kPseudoNameWidth = 16;

constexpr std::int32_t kReserved = -1;      // use count of a reserved slot
constexpr std::int32_t kPseudoBase = 5000;  // descriptor start of pseudo-item k is 5000 + k
constexpr std::int32_t kEquationBase = 6000;

// Element kinds of a postfix code.
enum Kind : std::int32_t {
  kEnd = 0,              // ends the code
  kArithmetic = 1,       // 1 +, 2 -, 3 /, 4 *, 5 **, 6 LN, 7 WD
  kRelational = 2,       // 1 EQ, 2 NE, 3 GE, 4 LE, 5 GT, 6 LT, 7 CN, 8 NC, 9 IN, 10 LK
  kLogical = 3,          // 1 AND, 2 OR, 3 XOR, 4 NOT
  kNumber = 4,           // numeric-constant slot; negative: a date, slot = magnitude
  kString = 5,           // STRCON slot
  kItem = 6,             // ITMTAB entry
  kList = 7,             // list; positive: numbers, negative: quoted strings
  kLogicalConstant = 8,  // 0 .FALSE., 1 .TRUE.
  kIntermediate = 9,     // only on TRNSTK while checking or evaluating
  kOpenParen = -1,       // only in the infix stage
  kCloseParen = -2,
};

// Result type of a translation.
enum ExprType : std::int32_t {
  kNoType = 0,
  kNumeric = 1,
  kLogicalType = 2,
  kCharacter = 3,
  kBareList = 4
};

struct Pair {
  std::int32_t kind;
  std::int32_t value;
};
using Code = std::array<Pair, kCodePairs>;
static_assert(sizeof(Code) == kCodePairs * 2 * sizeof(std::int32_t));

// TRNDAT: the five control words, in their word order.
struct Trndat {
  std::int32_t length;    // text length without trailing blanks
  std::int32_t scan;      // scan position, 1-based
  std::int32_t next;      // next free pair of the code, from 1
  std::int32_t no_table;  // -1 while translating for no table
  std::int32_t messages;  // -1 translator messages on, 0 off
};
static_assert(sizeof(Trndat) == 5 * sizeof(std::int32_t));

// ITMTAB entry: the first four words of an item descriptor.
struct ItemRef {
  std::int32_t start;
  std::int32_t width;
  std::int32_t type;
  std::int32_t decimals;
  bool operator==(const ItemRef &) const = default;
};
static_assert(sizeof(ItemRef) == 4 * sizeof(std::int32_t));

struct NumberSlot {
  double value;
  std::int32_t use;
};

// STRCON slot; its use count is TBUSED column 2 of the same row.
struct StringSlot {
  std::array<char, kStringWidth> text;  // blank-padded
  std::int32_t length;                  // length: without trailing blanks, except
                                        // for a quoted constant (its own length)
  std::string_view view() const { return {text.data(), static_cast<std::size_t>(length)}; }
};

// List element: low is a constant slot (numeric or STRCON by the list's
// sign); high is -1 for a single value, else the upper bound's slot.  A low
// of 0 ends a list shorter than 30 elements.
struct ListElement {
  std::int32_t low;
  std::int32_t high;
};
using ListConstant = std::array<ListElement, kListElements>;
static_assert(sizeof(ListConstant) == kListElements * 2 * sizeof(std::int32_t));

// TBUSED row, in its column order.
struct UsedRow {
  std::int32_t item_use;     // (1) ITMTAB entry use count
  std::int32_t string_use;   // (2) STRCON slot use
  std::int32_t unused;       // (3) always 0
  std::int32_t pseudo_used;  // (4) pseudo-item slot in use while not 0
  std::int32_t list_used;    // (5) list in use (0 or 1)
};
static_assert(sizeof(UsedRow) == 5 * sizeof(std::int32_t));

// TRNSTK: the operator stack shared by the postfix conversion, the type
// check and the evaluator (never at the same time).
struct Stack {
  std::array<Pair, kCodePairs> pairs;
  std::int32_t top;  // 0 = empty; pairs[top - 1] is the top

  void clear() { top = 0; }
  // false when all 80 pairs are taken (nothing is pushed).
  bool push(Pair p) {
    if (top < 0 || top >= kCodePairs) return false;
    pairs[top++] = p;
    return true;
  }
  // false when empty (p untouched).
  bool pop(Pair &p) {
    if (top <= 0 || top > kCodePairs) return false;
    p = pairs[--top];
    return true;
  }
};

struct Equation {
  Code code;
  std::int32_t type;   // expression type
  std::int32_t owner;  // owning table channel, 0 = free
};

struct PseudoItem {
  std::array<char, kPseudoNameWidth> name;  // upper case, blank-padded
  std::int32_t width;
  std::int32_t type;
  std::int32_t decimals;
  std::int32_t output_width;
  std::int32_t value_slot;  // STRCON slot for type 2 (C), else numeric-constant slot
};

struct State {
  Trndat trndat;
  Stack stack;
  std::array<ItemRef, kItemEntries> items;
  std::array<NumberSlot, kNumbers> numbers;
  std::array<StringSlot, kStrings> strings;
  std::array<ListConstant, kLists> lists;
  std::array<UsedRow, kUsedRows> used;
  std::array<Equation, kEquations> equations;
  std::array<PseudoItem, kPseudoItems> pseudo;
};

// The one translator state of the process.
State &state();

// ---- 1-based accessors (no range check: callers check their numbers) ----
inline ItemRef &item(int n) {
  return state().items[n - 1];
}
inline std::int32_t &item_use(int n) {
  return state().used[n - 1].item_use;
}
inline NumberSlot &number(int n) {
  return state().numbers[n - 1];
}
inline StringSlot &string(int n) {
  return state().strings[n - 1];
}
inline std::int32_t &string_use(int n) {
  return state().used[n - 1].string_use;
}
inline ListConstant &list(int n) {
  return state().lists[n - 1];
}
inline std::int32_t &list_used(int n) {
  return state().used[n - 1].list_used;
}
inline Equation &equation(int n) {
  return state().equations[n - 1];
}
inline PseudoItem &pseudo_item(int n) {
  return state().pseudo[n - 1];
}
inline std::int32_t &pseudo_used(int n) {
  return state().used[n - 1].pseudo_used;
}

// ---- start-up ---------------------------------------------------------------
// Clears TBUSED and the use counts of the numeric-constant table (the first
// step of the tabular start-up).  Pseudo-items, strings and lists become free.
void clear_tables();
// Marks the 20 equation slots free (owner 0).
void free_equations();
// Defines the nine standard pseudo-items in their fixed slots 1..9, $TODAY
// with the given date number (yyyymmdd).  Statuses are not examined.
void define_standard_pseudo_items(double today);
// The same with today's date from the base library (chrday_ through trndte_).
void define_standard_pseudo_items();
// Today's date as the number yyyymmdd (0 when the base library's date does
// not convert under the current date format).
double today_date();

// ---- messages ---------------------------------------------------------------
bool messages_on();
// Issues a framed translator message ("** ... **") through nonftl_ while the
// message switch is on; nothing otherwise.  param fills "%1%" when given.
void message(std::string_view text);
void message(std::string_view text, std::string_view param);

// ---- shared slots -------------------------------------------------------------
// Each returns the slot taken (1-based) or 0 when the table is full; none
// issues a message (the caller knows which "Too many" text applies).

// A translation's numeric constant: the first slot that is free or in use
// (count > 0) with an exactly equal value; its use count is raised.
int share_number(double value);
// A translation's string: the first STRCON slot that is free or in use with
// equal text and equal length; text is stored blank-padded, cut at 320, its
// trailing blanks not counted.
int share_string(std::string_view text);
// A quoted string constant: as share_string, but the constant keeps its own
// length, trailing blanks included ('A ' is two characters long), and
// shares a slot only with a constant of equal text and equal length.
int share_constant(std::string_view text);
// An item reference: the first ITMTAB entry that is free or holds the same
// four words; its use count is raised.
int share_item(const ItemRef &ref);
// The first list whose TBUSED column 5 is 0, marked in use and cleared
// (every element low 0, high -1).
int take_list();

// A reserved numeric slot (use -1) holding value: the first slot whose use
// count is 0.
int reserve_number(double value);
// A reserved STRCON slot (use -1) holding text: the first slot whose use is
// 0.  The tabular engine parks a pending data-file path this way.
int reserve_string(std::string_view text);
// Gives a reserved slot back (use 0); a slot not reserved is left alone.
void release_reserved_number(int slot);
void release_reserved_string(int slot);

// Lowers a use count held by one reference; a count that is not above 0
// (free or reserved) is left alone, so a stray release never frees or
// reserves a slot that other codes or a pseudo-item hold.
inline void drop_use(std::int32_t &use) {
  if (use > 0) --use;
}

// Gives back everything a code holds: constants, strings, items and lists,
// up to its first kind-0 pair (at most 80 pairs).  Also right for a partly
// built infix code: parentheses hold nothing.
void release_code(const Pair *code);
// Gives back one list (signed as in a code: negative a quoted list) and the
// constants its elements hold.  For a translator that fails inside a list.
void release_list(std::int32_t signed_list);
// Releases the code of every equation slot owned by channel and frees them.
void release_equations(std::int32_t channel);

// Holds what a translation in progress has put into its code: unless kept,
// everything the code holds is given back when the guard ends, so a failed
// translation leaks no slot (the tables are process-wide and other calls
// would run out).  The code must end with a kind-0 pair after its last
// element, which a translation keeps true by clearing the code first.
class CodeGuard {
 public:
  explicit CodeGuard(const Pair *code) : code_(code) {}
  ~CodeGuard() {
    if (!kept_) release_code(code_);
  }
  CodeGuard(const CodeGuard &) = delete;
  CodeGuard &operator=(const CodeGuard &) = delete;
  // The translation succeeded: the code keeps its slots.
  void keep() { kept_ = true; }

 private:
  const Pair *code_;
  bool kept_ = false;
};

}  // namespace qxf::trn
