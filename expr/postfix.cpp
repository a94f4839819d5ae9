// Postfix conversion and type check of translated expressions, and the
// operator stack TRNSTK (see postfix.hpp).
//
// State: none of its own; TRNSTK (80 pairs, part of the translator state)
// holds nothing between calls, every user empties it first and pushes a
// bottom marker (kind 0).
//
// Precedence, from tightest: LN and WD (prefix), ** (right-associative),
// * and /, + and - (left-associative), the ten relational operators (one
// level), NOT (prefix over the whole relation after it), then AND, OR and
// XOR on one common level, left-associative.
#include "expr/postfix.hpp"

#include <string>
#include <string_view>

#include "frame/entry.hpp"
#include "qxbase/fatal.hpp"
#include "qxbase/messages.h"
#include "qxfeat/expr.h"

namespace qxf::trn {

namespace {

constexpr std::string_view kSyntax = "** Syntax error **";
constexpr std::string_view kWrongType =
    "** ERROR - Wrong Operand Type. Cannot perform operation. **";
constexpr std::string_view kBadIn = "** Bad IN Syntax **";

[[noreturn]] void stack_fatal(std::string_view tag, std::string_view text) {
  mesrtn_(tag.data(), tag.size());
  const std::int32_t number = 0;
  fatal_(text.data(), &number, text.size());
  throw qxb::Fatal(std::string(tag), std::string(text));  // fatal_ has thrown already
}

bool is_operand(Pair p) {
  return p.kind >= kNumber && p.kind <= kLogicalConstant;
}

bool is_prefix(Pair p) {
  return p.kind == kArithmetic && (p.value == kLn || p.value == kWd);
}

// Relation of an arithmetic operator on the stack to an incoming one.
Relation arithmetic_pair(std::int32_t top, std::int32_t in) {
  switch (top) {
    case kAdd:
    case kSubtract:
      return (in == kAdd || in == kSubtract) ? kReduce : kShift;
    case kDivide:
    case kMultiply:
    case kPower:
      return (in == kPower || in == kLn || in == kWd) ? kShift : kReduce;
    default:  // LN, WD
      return (in == kLn || in == kWd) ? kShift : kReduce;
  }
}

}  // namespace

void stack_clear() {
  state().stack.clear();
}

void stack_push(Pair p) {
  if (!state().stack.push(p)) stack_fatal("TRNPSH", "Translator stack overflow");
}

Pair stack_pop() {
  Pair p{};
  if (!state().stack.pop(p)) stack_fatal("TRNPOP", "Translator stack underflow");
  return p;
}

Pair stack_top() {
  const Stack &s = state().stack;
  if (s.top <= 0 || s.top > kCodePairs) return Pair{kEnd, 0};
  return s.pairs[s.top - 1];
}

Relation relation(Pair top, Pair in) {
  switch (top.kind) {
    case kOpenParen:
      if (in.kind == kCloseParen) return kMatch;
      return in.kind == kEnd ? kSyntaxError : kShift;
    case kEnd:  // the bottom marker
      return in.kind == kCloseParen ? kSyntaxError : kShift;
    case kArithmetic:
      if (in.kind == kArithmetic) return arithmetic_pair(top.value, in.value);
      if (in.kind == kOpenParen || is_operand(in)) return kShift;
      return kReduce;  // ")", relational, logical or end
    case kRelational:
      if (in.kind == kOpenParen || in.kind == kArithmetic || is_operand(in)) return kShift;
      return kReduce;
    case kLogical:
      if (in.kind == kLogical && in.value == kNot) return kShift;
      if (in.kind == kCloseParen || in.kind == kLogical || in.kind == kEnd) return kReduce;
      return kShift;
    case kNumber:
    case kString:
    case kItem:
    case kList:
      if (is_operand(in) || in.kind == kOpenParen || is_prefix(in)) return kSyntaxError;
      return kReduce;
    default:  // ")" and the logical constants
      if (in.kind == kOpenParen || is_operand(in)) return kSyntaxError;
      return kReduce;
  }
}

// Operator-precedence parsing in place: the output position never overtakes
// the input position, since every element is read before it is written.
std::int32_t to_postfix(Pair *code) {
  stack_clear();
  stack_push(Pair{kEnd, 0});
  int in = 0;
  int out = 0;
  while (true) {
    const Pair incoming = in < kCodePairs ? code[in] : Pair{kEnd, 0};
    if (stack_top().kind == kEnd && state().stack.top == 1 && incoming.kind == kEnd) break;
    const Relation r = relation(stack_top(), incoming);
    if (r == kSyntaxError) {
      message(kSyntax);
      return -1;
    }
    if (r == kShift || r == kMatch) {
      stack_push(incoming);
      ++in;
      continue;
    }
    while (true) {  // reduce
      const Pair popped = stack_pop();
      if (popped.kind > 0) code[out++] = popped;
      const Relation next = relation(stack_top(), popped);
      if (next == kSyntaxError) {
        message(kSyntax);
        return -1;
      }
      if (next == kShift) break;
    }
  }
  if (out < kCodePairs) code[out] = Pair{kEnd, 0};
  return 0;
}

std::int32_t operand_type(Pair p) {
  switch (p.kind) {
    case kNumber:
      return p.value < 0 ? kTypeDate : kTypeNumeric;
    case kString:
      return kTypeCharacter;
    case kItem: {
      if (p.value < 1 || p.value > kItemEntries) return kTypeNumeric;
      const std::int32_t t = item(p.value).type;
      return t == kItemCharacter ? kTypeCharacter : t == kItemDate ? kTypeDate : kTypeNumeric;
    }
    case kList:
      return p.value < 0 ? kTypeTextList : kTypeNumberList;
    case kLogicalConstant:
      return kTypeLogical;
    case kIntermediate:
      return p.value;
    default:
      return 0;  // the bottom marker or an operator: no operand
  }
}

namespace {

// The result type of a two-operand operator, 0 when the operand types are
// wrong, -2 for a list on the wrong side of IN.
std::int32_t binary_result(Pair op, std::int32_t l, std::int32_t r) {
  if (l == 0 || r == 0) return 0;  // a missing operand
  if (op.kind == kArithmetic) {
    switch (op.value) {
      case kAdd:
        if (l == kTypeNumeric && r == kTypeNumeric) return kTypeNumeric;
        if ((l == kTypeNumeric && r == kTypeDate) || (l == kTypeDate && r == kTypeNumeric))
          return kTypeDate;
        return 0;
      case kSubtract:
        if ((l == kTypeNumeric && r == kTypeNumeric) || (l == kTypeDate && r == kTypeDate))
          return kTypeNumeric;
        if (l == kTypeDate && r == kTypeNumeric) return kTypeDate;
        return 0;
      default:  // / * **
        return (l == kTypeNumeric && r == kTypeNumeric) ? kTypeNumeric : 0;
    }
  }
  if (op.kind == kRelational) {
    switch (op.value) {
      case kCn:
      case kNc:
        return (l == kTypeCharacter && r == kTypeCharacter) ? kTypeLogical : 0;
      case kIn:
        if ((l == kTypeNumeric && r == kTypeNumberList) ||
            (l == kTypeCharacter && r == kTypeTextList))
          return kTypeLogical;
        if ((l == kTypeNumberList && r == kTypeNumeric) ||
            (l == kTypeTextList && r == kTypeCharacter))
          return -2;
        return 0;
      case kLk:
        return kTypeLogical;
      default: {  // EQ NE GE LE GT LT
        const bool numeric_date =
            (l == kTypeNumeric && r == kTypeDate) || (l == kTypeDate && r == kTypeNumeric);
        if (l != r && !numeric_date) return 0;
        if (l == kTypeLogical && op.value != kEq && op.value != kNe) return 0;
        return kTypeLogical;
      }
    }
  }
  // AND OR XOR
  return (l == kTypeLogical && r == kTypeLogical) ? kTypeLogical : 0;
}

bool is_unary(Pair op) {
  return is_prefix(op) || (op.kind == kLogical && op.value == kNot);
}

}  // namespace

std::int32_t check_types(const Pair *code, std::int32_t &type) {
  stack_clear();
  stack_push(Pair{kEnd, 0});
  std::int32_t current = kNoType;
  int elements = 0;
  for (int i = 0; i < kCodePairs && code[i].kind != kEnd; ++i, ++elements) {
    const Pair p = code[i];
    if (is_operand(p)) {
      stack_push(p);
      continue;
    }
    std::int32_t result = 0;
    if (is_unary(p)) {
      const std::int32_t r = operand_type(stack_pop());
      if (p.kind == kLogical)
        result = r == kTypeLogical ? kTypeLogical : 0;
      else if (p.value == kLn)
        result = r == kTypeNumeric ? kTypeNumeric : 0;
      else
        result = r == kTypeCharacter ? kTypeNumeric : 0;
    } else {
      // The bottom marker is never popped for a left operand: it stays as the
      // marker and the operator has a missing operand.
      const std::int32_t r = operand_type(stack_pop());
      std::int32_t l = 0;
      if (stack_top().kind != kEnd || state().stack.top > 1) l = operand_type(stack_pop());
      result = binary_result(p, l, r);
    }
    if (result == -2) {
      message(kBadIn);
      return -2;
    }
    if (result == 0) {
      message(kWrongType);
      return -1;
    }
    current = result;
    stack_push(Pair{kIntermediate, result});
  }
  if (elements == 1) {
    const std::int32_t t = operand_type(code[0]);
    type = t == kTypeDate ? kTypeNumeric : t == kTypeTextList ? kBareList : t;
  } else {
    type = current == kTypeDate ? kTypeNumeric : current;
  }
  return 0;
}

}  // namespace qxf::trn

// ---- the conversion, the type check and TRNSTK, one routine each ------------

namespace {

qxf::trn::Pair *pairs(int32_t *p) {
  return reinterpret_cast<qxf::trn::Pair *>(p);
}
const qxf::trn::Pair &pair(const int32_t *p) {
  return *reinterpret_cast<const qxf::trn::Pair *>(p);
}

}  // namespace

void trnpfx_(int32_t *code, int32_t *status) {
  *status = -1;
  qxf::entry([&] { *status = qxf::trn::to_postfix(pairs(code)); });
}

void trnrel_(const int32_t *top, const int32_t *incoming, int32_t *relation) {
  qxf::entry([&] { *relation = qxf::trn::relation(pair(top), pair(incoming)); });
}

void trnchk_(const int32_t *code, int32_t *type, int32_t *status) {
  *status = -1;
  qxf::entry([&] {
    std::int32_t t = 0;
    *status = qxf::trn::check_types(reinterpret_cast<const qxf::trn::Pair *>(code), t);
    if (*status == 0) *type = t;
  });
}

void trnsin_(void) {
  qxf::entry([] { qxf::trn::stack_clear(); });
}

void trnpsh_(const int32_t *p) {
  qxf::entry([&] { qxf::trn::stack_push(pair(p)); });
}

void trnpop_(int32_t *p) {
  qxf::entry([&] { *pairs(p) = qxf::trn::stack_pop(); });
}

void trntop_(int32_t *p) {
  qxf::entry([&] { *pairs(p) = qxf::trn::stack_top(); });
}
