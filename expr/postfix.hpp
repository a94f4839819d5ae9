// Postfix conversion and type check of a translated expression, and the
// operations on the translator's operator stack TRNSTK that the conversion,
// the type check and the evaluator share.
//
// The conversion is operator-precedence parsing over TRNSTK: the infix
// elements (parentheses included) are rewritten in place into postfix order.
// The type check is a dry run of the evaluation over operand types and
// yields the expression type.  Both are one pass without allocation; a code
// of at most 79 elements never overflows the 80 pairs of TRNSTK.
#pragma once

#include <cstdint>

#include "tabledb/trnstate.hpp"

namespace qxf::trn {

// Relations of the precedence relation.
enum Relation : std::int32_t { kShift = -1, kMatch = 0, kReduce = 1, kSyntaxError = 99 };

// Operand types of the type check (1 to 3 are also expression types).
enum OperandType : std::int32_t {
  kTypeNumeric = 1,
  kTypeLogical = 2,
  kTypeCharacter = 3,
  kTypeNumberList = 4,
  kTypeTextList = 5,
  kTypeDate = 6,
};

// Operator values of the kinds 1 (arithmetic), 2 (relational), 3 (logical).
enum Arithmetic : std::int32_t { kAdd = 1, kSubtract, kDivide, kMultiply, kPower, kLn, kWd };
enum RelationalOp : std::int32_t { kEq = 1, kNe, kGe, kLe, kGt, kLt, kCn, kNc, kIn, kLk };
enum LogicalOp : std::int32_t { kAnd = 1, kOr, kXor, kNot };

// Item type codes the translator and the evaluator look at.
constexpr std::int32_t kItemDate = 1;
constexpr std::int32_t kItemCharacter = 2;
constexpr std::int32_t kItemTypes = 6;  // codes 1..6 (D C I N B F) are supported

// TRNSTK: empty it; push (fatal "Translator stack overflow", tag TRNPSH, on
// an 81st pair); pop (fatal "Translator stack underflow", tag TRNPOP, when
// empty); read the top without popping (a bottom marker when empty).
void stack_clear();
void stack_push(Pair p);
Pair stack_pop();
Pair stack_top();

// The precedence relation of the stack top to the incoming element.
Relation relation(Pair top, Pair incoming);

// Rewrites the infix code (ended by a kind-0 pair) in postfix order without
// parentheses, ended by a kind-0 pair.  0, or -1 after "** Syntax error **".
std::int32_t to_postfix(Pair *code);

// Type-checks a postfix code; type gets the expression type (0 for an empty
// code, 4 for a bare list).  0; -1 after "** ERROR - Wrong Operand Type.
// Cannot perform operation. **"; -2 after "** Bad IN Syntax **".
std::int32_t check_types(const Pair *code, std::int32_t &type);

// The operand type of one element (kinds 4 to 9) as the type check sees it.
std::int32_t operand_type(Pair p);

}  // namespace qxf::trn
