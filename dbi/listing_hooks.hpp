// How the relational interface and a provider pass values through the
// listing hooks of the call table (slots 32-44, 63, 64).
//
// Those slots carry every value as a qxf_hook_arg (qxfeat/frame.h): the
// visible values by reference first, then one length per text argument.
// Where a slot's row types a length as a qxf_hook_arg too (idbal1_,
// idbal2_, idbexo_, idbiti_, idbstb_), the length travels as the pointer's
// bits; length() and length_of() are the two halves of that convention, so
// that the caller here and the provider module agree on it in one place.
// The argument order of each hook is stated beside the listing routines in
// qxfeat/dbi.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qxfeat/frame.h"

namespace qxf::dbi::hooks {

// A text length as a hook value.
inline qxf_hook_arg length(std::size_t n) {
  return reinterpret_cast<qxf_hook_arg>(static_cast<std::uintptr_t>(n));
}
// The text length a hook value carries.
inline std::size_t length_of(qxf_hook_arg a) {
  return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(a));
}

// The fixed sizes of the SHOW and listing exchanges.
inline constexpr std::int32_t kShowEntries = 400;    // entries of a SHOW list
inline constexpr std::size_t kShowEntry = 128;       // characters of one entry
inline constexpr std::size_t kShowAnswer = 4096;     // a SHOW answer
inline constexpr std::size_t kListingLine = 128;     // a line of idbitm_
inline constexpr std::size_t kColumnName = 128;      // a column name of idbexm_
inline constexpr std::size_t kValueText = 2048;      // a value of idbexp_
inline constexpr std::size_t kCursorWord = 128;      // the cursor word of idbsh2_

}  // namespace qxf::dbi::hooks
