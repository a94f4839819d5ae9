// The expression evaluator: the value of a postfix code for one record.
// tavevl_ (qxfeat/translator.h) runs this; it is also the evaluator of
// equation items behind taveiv_.
#pragma once

#include <cstdint>
#include <memory>

#include "tabledb/trnstate.hpp"

namespace qxf::trn {

// Evaluates code against the record (record_length bytes) into value.
// Returns 0, or -1 (arithmetic failure after its message, or an item that
// cannot be read).  An item of invalid type or width is fatal.
// A code of comparisons joined by logical operators runs as a tree
// translated once and cached (evaluate.cpp); any other on the stack
// machine.  Both give the same value and status.
std::int32_t evaluate(const Pair *code, const void *record, std::int32_t record_length,
                      double &value);
// The same evaluation always on the stack machine (the reference the tree
// is checked against).
std::int32_t evaluate_on_stack(const Pair *code, const void *record, std::int32_t record_length,
                               double &value);

// A code evaluated over many records of one table, one after the other,
// with nothing translated in between (reselection's scan): the tree of a
// code that has one is resolved once, not looked up for every record.
// evaluate() gives what the free evaluate() gives for the same record.
class PreparedCode {
 public:
  explicit PreparedCode(const Pair *code);
  ~PreparedCode();
  PreparedCode(const PreparedCode &) = delete;
  PreparedCode &operator=(const PreparedCode &) = delete;
  std::int32_t evaluate(const void *record, std::int32_t record_length, double &value) const;

 private:
  const Pair *code_;
  struct Tree;
  std::unique_ptr<Tree> tree_;  // a copy of the cached tree; null: the stack machine
};

// Whether a record is selected by an evaluation of status st and value v:
// 1 for a true value, 0 for a false one or a failed evaluation; any other
// value is fatal ("Expression not of type Logical" under the tag TAVSEL).
std::int32_t selection_result(std::int32_t st, double value);

// Makes tavevl_ the evaluator of equation items (taveiv_); done once, by the
// first translation: an equation slot only ever holds a translated code.
void register_equation_evaluator();

// The record length of an open table channel (tavinf_ KODE 2).
std::int32_t channel_record_length(std::int32_t channel);

}  // namespace qxf::trn
