// Every row of the slot table, checked generically: each public routine asks
// its own slot, forwards exactly its values unchanged to the provider and
// returns the provider's result; a hook without a provider answers 0 and
// touches no argument.
#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "frame/calltable.hpp"
#include "frame/internal_slots.hpp"
#include "qxbase/startup.h"
#include "qxfeat/qxfeat.h"
#include "support/qxtest.hpp"

// The rows are expanded here into checks instead of wrappers.
#undef QXF_HOOK
#undef QXF_PATH_HOOK
#undef QXF_START
#undef QXF_CHANNEL
#undef QXF_SLOT

namespace {

class SlotTableTest : public qxtest::Test {};

struct Call {
  int32_t slot = -1;
  std::vector<std::uintptr_t> values;
};
Call last_call;

template <class T>
std::uintptr_t bits(T v) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<std::uintptr_t>(v);
  else
    return static_cast<std::uintptr_t>(v);
}

// A provider for any slot and signature: records what it received.
template <int32_t Slot, class R, class... A>
R recorder(A... a) {
  last_call = {Slot, {bits(a)...}};
  if constexpr (!std::is_void_v<R>) return static_cast<R>(1000 + Slot);
}

// Cells that pointer arguments point into; each holds 77 until written.
using Cells = std::array<int32_t, 40>;

template <class T>
T make_arg(std::size_t i, Cells &cells) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<T>(cells.data() + i);
  else
    return static_cast<T>(40 + i);  // a text length
}

template <class... A>
std::tuple<A...> make_args(Cells &cells) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::tuple<A...>{make_arg<A>(I, cells)...};
  }
  (std::index_sequence_for<A...>{});
}

template <class... A>
std::vector<std::uintptr_t> values_of(const std::tuple<A...> &args) {
  return std::apply([](auto... a) { return std::vector<std::uintptr_t>{bits(a)...}; }, args);
}

void set_provider(int32_t slot, void *routine) {
  ASSERT_EQ(CALL_SetCall(FEAT_Call(), slot, routine), 0);
}

// A hook: without a provider 0 and the arguments untouched (the path hook
// sets its eighth value to -1); with one, the provider's result.
template <int32_t Slot, class... A>
void check_hook(int32_t (*hook)(A...), const char *name, bool path_hook) {
  SCOPED_TRACE(std::string(name) + " (slot " + std::to_string(Slot) + ")");
  Cells cells;
  cells.fill(77);
  const auto args = make_args<A...>(cells);

  set_provider(Slot, nullptr);
  EXPECT_EQ(std::apply(hook, args), 0);
  Cells expected;
  expected.fill(77);
  if (path_hook) expected[7] = -1;
  EXPECT_EQ(cells, expected);

  last_call = {};
  set_provider(Slot, reinterpret_cast<void *>(&recorder<Slot, int32_t, A...>));
  EXPECT_EQ(std::apply(hook, args), 1000 + Slot);
  EXPECT_EQ(last_call.slot, Slot);
  EXPECT_EQ(last_call.values, values_of(args));
  set_provider(Slot, nullptr);
}

// A wrapper with a default, once the flag is set: the provider receives the
// wrapper's values unchanged and its result comes back.
template <int32_t Slot, class R, class... A>
void check_provided(R (*wrapper)(A...), const char *name) {
  SCOPED_TRACE(std::string(name) + " (slot " + std::to_string(Slot) + ")");
  Cells cells;
  cells.fill(77);
  const auto args = make_args<A...>(cells);
  last_call = {};
  set_provider(Slot, reinterpret_cast<void *>(&recorder<Slot, R, A...>));
  if constexpr (std::is_void_v<R>) {
    std::apply(wrapper, args);
  } else {
    EXPECT_EQ(std::apply(wrapper, args), static_cast<R>(1000 + Slot));
  }
  EXPECT_EQ(last_call.slot, Slot);
  EXPECT_EQ(last_call.values, values_of(args));
  set_provider(Slot, nullptr);
}

int32_t serve_start() {
  return 5;
}

TEST_F(SlotTableTest, EveryHookAsksItsOwnSlotAndForwardsItsValuesUnchanged) {
#define QXF_HOOK(slot, name, ...) check_hook<slot>(&name, #name, false);
#define QXF_PATH_HOOK(slot, name, ...) check_hook<slot>(&name, #name, true);
#define QXF_START(slot, name, def)
#define QXF_CHANNEL(slot, name)
#define QXF_SLOT(slot, name, def, ret, ...)
#include "frame/slot_table.def"
#undef QXF_HOOK
#undef QXF_PATH_HOOK
#undef QXF_START
#undef QXF_CHANNEL
#undef QXF_SLOT
}

TEST_F(SlotTableTest, EveryWrapperWithADefaultCallsItsProviderOnceTheFlagIsSet) {
  set_provider(QXF_SLOT_TAVINT, reinterpret_cast<void *>(&serve_start));
  ASSERT_EQ(tavint_(), 5);
  ASSERT_EQ(qxf::frame::feat_override_flag, 1);
#define QXF_HOOK(slot, name, ...)
#define QXF_PATH_HOOK(slot, name, ...)
#define QXF_START(slot, name, def)
#define QXF_CHANNEL(slot, name) check_provided<slot>(&name, #name);
#define QXF_SLOT(slot, name, def, ret, ...) check_provided<slot>(&name, #name);
#include "frame/slot_table.def"
#undef QXF_HOOK
#undef QXF_PATH_HOOK
#undef QXF_START
#undef QXF_CHANNEL
#undef QXF_SLOT
}

}  // namespace
