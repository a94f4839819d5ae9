// Item values: the seams through which the value routines (tavdec_,
// tavde2_, taveiv_, tavenc_; qxfeat/tabledb_values.h) reach the subsystems
// that own related items and equation items.
//
// - Related items (descriptor start below 0) are decoded and encoded by the
//   relational interface.  Until it registers its routines, the no-relate
//   path holds: no relate has a current row, so a related item decodes to
//   status -3 with a blank value (number 0, text blank) and encodes with
//   status -3, touching nothing.
// - Equation items (start 6001..6020) are evaluated by the translator's
//   evaluator.  Until it registers itself, evaluation fails: status -1,
//   number 0.
//
// The registered routines have the by-reference forms of the routines that
// serve them (rdbdec_, rdbenc_, tavevl_), so those register themselves
// directly, for example at load:
//   static const bool kRegistered = (qxf::values::set_equation_evaluator(tavevl_), true);
#pragma once

#include <cstddef>
#include <cstdint>

namespace qxf::values {

// rdbdec_(related item descriptor, out number, out text, out status).
using RelatedDecoder = void (*)(const std::int32_t *descriptor, double *number, char *text,
                                std::int32_t *status, std::size_t text_len);
// rdbenc_(related item descriptor, number, text, out status).
using RelatedEncoder = void (*)(const std::int32_t *descriptor, const double *number,
                                const char *text, std::int32_t *status, std::size_t text_len);
// tavevl_(postfix code of 80 int32 pairs, record, record length, out value,
// out status).
using EquationEvaluator = void (*)(const std::int32_t *code, const void *record,
                                   const std::int32_t *record_length, double *value,
                                   std::int32_t *status);

// Registers the relational interface's routines; null restores the
// no-relate path for that direction.
void set_related_routines(RelatedDecoder decode, RelatedEncoder encode);
// Registers the evaluator of equation items; null removes it.
void set_equation_evaluator(EquationEvaluator evaluate);

}  // namespace qxf::values
