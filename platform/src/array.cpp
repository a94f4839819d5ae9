// Growable arrays of int32 and of 8-byte floats (see memory.h).
//
// State: one handle table for both element types (one kind of handle);
// each array remembers its type, and a routine of the other type is misuse.
// Entries are numbered from 1 and the array grows to the highest index set.
// Limits: none beyond memory and the int32 index.
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "fault.hpp"
#include "lifecycle.hpp"
#include "memory_handles.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/memory.h"
#include "qxbase/testing_memory.hpp"

namespace qxb::mem {
namespace {

using Array = std::variant<std::vector<int32_t>, std::vector<double>>;

HandleTable<Array> &arrays() {
  static HandleTable<Array> &t = qxb::lasting<HandleTable<Array>>();
  return t;
}

template <class T>
void create(const char *routine, int32_t *handle, int32_t *status) {
  *handle = 0;
  if (auto injected = fault::check(routine)) {
    *status = *injected;
    return;
  }
  try {
    *handle = arrays().add(std::make_unique<Array>(std::in_place_type<std::vector<T>>));
    *status = 0;
  } catch (const std::bad_alloc &) {
    *status = -1;
  }
}

template <class T>
std::vector<T> &typed(const char *tag, int32_t handle) {
  Array *a = arrays().find(handle);
  if (a == nullptr) fatal(tag, "Invalid array %1%", {std::to_string(handle)});
  auto *v = std::get_if<std::vector<T>>(a);
  if (v == nullptr) fatal(tag, "Array %1% holds entries of another type", {std::to_string(handle)});
  return *v;
}

template <class T>
void put(const char *tag, int32_t handle, int32_t index, T value) {
  auto &v = typed<T>(tag, handle);
  if (index < 1) fatal(tag, "Invalid array index %1%", {std::to_string(index)});
  const auto at = static_cast<std::size_t>(index - 1);
  try {
    if (v.size() <= at) v.resize(at + 1, T{});
  } catch (const std::exception &) {
    fatal(tag, "Not enough memory to set entry %1%", {std::to_string(index)});
  }
  v[at] = value;
}

template <class T>
T get(const char *tag, int32_t handle, int32_t index) {
  const auto &v = typed<T>(tag, handle);
  if (index < 1 || static_cast<std::size_t>(index) > v.size()) return T{};
  return v[static_cast<std::size_t>(index - 1)];
}

void reset_hook() { arrays().clear(true); }
void end_hook() { arrays().clear(false); }

const bool registered = lifecycle::add("arrays", nullptr, &end_hook, &reset_hook);

}  // namespace
}  // namespace qxb::mem

using namespace qxb::mem;

extern "C" {

// arraycreint_ / arraycredble_(handle out, status out): status 0, an
// injected status, or -1 for exhausted memory; handle 0 on failure.
void arraycreint_(int32_t *handle, int32_t *status) {
  create<int32_t>("arraycreint_", handle, status);
}
void arraycredble_(int32_t *handle, int32_t *status) {
  create<double>("arraycredble_", handle, status);
}

// arrayput*_(handle, index, value): grows the array to index entries.
void arrayputint_(const int32_t *handle, const int32_t *index, const int32_t *value) {
  put<int32_t>("ARRAYPUTINT", *handle, *index, *value);
}
void arrayputdble_(const int32_t *handle, const int32_t *index, const double *value) {
  put<double>("ARRAYPUTDBLE", *handle, *index, *value);
}

// arrayget*_(handle, index, value out): 0 for an entry never set.
void arraygetint_(const int32_t *handle, const int32_t *index, int32_t *value) {
  *value = get<int32_t>("ARRAYGETINT", *handle, *index);
}
void arraygetdble_(const int32_t *handle, const int32_t *index, double *value) {
  *value = get<double>("ARRAYGETDBLE", *handle, *index);
}

// arrayclose*_(handle): releases the array (of either type); an unknown
// handle does nothing.
void arraycloseint_(const int32_t *handle) { arrays().take(*handle); }
void arrayclosedble_(const int32_t *handle) { arrays().take(*handle); }

}  // extern "C"

namespace qxb::testing {
int growable_arrays_open() { return static_cast<int>(arrays().size()); }
}  // namespace qxb::testing
