// For tests and fuzz targets that drive the SQLite provider directly: the
// cursor hooks of the relational interface as a provider serves them in the
// FEAT call table (the routine types and hook<F>(slot), the routine in a
// slot), and a key bound as the provider binds it for its per-key SELECT.
#pragma once

#include <sqlite3.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qxbase/field.hpp"

#include "qxbase/startup.h"
#include "qxfeat/frame.h"

namespace qxtest::hooks {

using OpenHook = int32_t (*)(int32_t *, const char *, const char *, const char *,
                             const int32_t *, const int32_t *, const char *, int32_t *, size_t,
                             size_t, size_t, size_t);
using GetHook = int32_t (*)(const double *, const int32_t *, int32_t *, const char *, size_t);
using NextHook = int32_t (*)(const int32_t *, int32_t *);
using DecodeHook = int32_t (*)(double *, const int32_t *, const int32_t *, int32_t *, char *,
                               size_t);
using EncodeHook = int32_t (*)(const double *, const int32_t *, const int32_t *, int32_t *,
                               const char *, size_t);
using PutHook = int32_t (*)(const int32_t *, int32_t *);
using CloseHook = int32_t (*)(const int32_t *);

template <class F>
F hook(int32_t slot) {
  return reinterpret_cast<F>(CALL_GetCall(FEAT_Call(), slot));
}

// Binds parameter i to a key as the SQLite provider binds it: a character
// key (key class 2) as its text without trailing blanks and NULs, a whole
// number below 2^53 as an integer, any other number as a float.
inline void bind_key_as_provider(sqlite3_stmt *s, int i, int32_t key_class, double number,
                                 std::string_view text) {
  if (key_class == 2) {
    const std::string_view t = qxb::trim_field(text.data(), text.size());
    sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  } else if (std::floor(number) == number && std::fabs(number) < 9007199254740992.0) {
    sqlite3_bind_int64(s, i, static_cast<sqlite3_int64>(number));
  } else {
    sqlite3_bind_double(s, i, number);
  }
}

}  // namespace qxtest::hooks
