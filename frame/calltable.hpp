// The call-table machinery: how a public routine of a slot finds its
// provider or runs its default.
//
// State: the FEAT call table (one static record: the slot count 154 and an
// array of 154 slot entries that only the call registry of qxbase fills) and
// feat_override_flag (0 at load; set once, for the rest of the process, when
// a provider serves the tabular start-up of slot 65).
//
// Every wrapper is generated from one row of frame/slot_table.def by the
// macros below; a row names the slot (its constant from qxfeat/slots.h), the
// public routine, its default and the argument types.  Kinds of rows:
//
//   QXF_SLOT(slot, name, default, ret, types...)
//       a wrapper with a default: while feat_override_flag is 0 it runs the
//       default at the cost of one test (without a guard of its own when the
//       default guards itself, kRunsOwnGuard); afterwards it asks the
//       registry and calls the provider when one is registered, else the
//       default.
//   QXF_HOOK(slot, name, types...)
//       a hook without a default: asks the registry on every call; without a
//       provider it returns 0 and touches no argument.
//   QXF_PATH_HOOK(slot, name, types...)
//       as QXF_HOOK, but without a provider it sets its eighth value (the
//       status) to -1.
//   QXF_START(slot, name, default)
//       the tabular start-up: asks on every call; a provider that was asked
//       sets feat_override_flag, even when it failed.
//   QXF_CHANNEL(slot, name)
//       channel mapping: the channel given, or what a provider makes of it.
//
// A provider is called with the wrapper's arguments unchanged and must take
// and return exactly what the slot's default takes and returns.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "frame/entry.hpp"
#include "qxbase/startup.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "qxfeat/slots.h"

namespace qxf::frame {

inline constexpr int32_t kSlotCount = QXF_SLOT_COUNT;  // slots 0..153

// 1 once a provider served slot 65; never cleared while the process lives.
extern int32_t feat_override_flag;

// The FEAT call table as the registry knows it.
void *feat_table();

template <class R, class... A>
using Routine = R (*)(A...);

// The provider registered for a slot, as a routine of the given type.
template <class R, class... A>
inline Routine<R, A...> provider(int32_t slot) {
  return reinterpret_cast<Routine<R, A...>>(CALL_GetCall(feat_table(), slot));
}

// A slot with a default.
template <int32_t Slot, class R, class... A>
inline R flagged(Routine<R, A...> def, std::type_identity_t<A>... a) {
  if (feat_override_flag != 0) {
    if (auto p = provider<R, A...>(Slot)) return p(a...);
  }
  return def(a...);
}

// Slot 65: asked on every call; serving it switches the other slots on.
template <int32_t Slot>
inline int32_t tabular_start(Routine<int32_t> def) {
  if (auto p = provider<int32_t>(Slot)) {
    struct SetFlag {
      ~SetFlag() { feat_override_flag = 1; }
    } set_flag;  // also when the provider ends the call with a fatal error
    return p();
  }
  return def();
}

// Slots 83 and 84.
template <int32_t Slot>
inline int32_t channel_map(const int32_t *channel) {
  if (feat_override_flag != 0) {
    if (auto p = provider<int32_t, const int32_t *>(Slot)) return p(channel);
  }
  return *channel;
}

// Defaults that run their whole body through their own entry guard and
// return nothing.  While no provider is switched on, the wrapper of such a
// slot passes the call straight on: the default's guard is then the
// outermost one and ends a fatal call exactly as the wrapper's would (a
// void routine has no failure value), so a second guard around it would
// only cost time.  Listed here for the record reads that hosts call once
// per record.
template <auto Default>
inline constexpr bool kRunsOwnGuard = false;
template <>
inline constexpr bool kRunsOwnGuard<&arcrd2_> = true;
template <>
inline constexpr bool kRunsOwnGuard<&arcrdr2_> = true;
template <>
inline constexpr bool kRunsOwnGuard<&labrd2_> = true;
template <>
inline constexpr bool kRunsOwnGuard<&labrdr2_> = true;
template <>
inline constexpr bool kRunsOwnGuard<&palrd2_> = true;
template <>
inline constexpr bool kRunsOwnGuard<&palrdr2_> = true;

// The entry guard of a generated wrapper, for void and value results.
template <class R, class F>
inline R guarded(F &&body) {
  if constexpr (std::is_void_v<R>) {
    qxf::entry(std::forward<F>(body));
  } else {
    return qxf::entry(R{}, std::forward<F>(body));
  }
}

// The guarded call of a slot whose wrapper passes calls straight to its
// default while no provider is switched on: out of line, so that the
// wrapper's own path saves no registers.
template <int32_t Slot, class R, class... A>
[[gnu::noinline]] R guarded_slot(Routine<R, A...> def, std::type_identity_t<A>... a) {
  return guarded<R>([&]() -> R { return flagged<Slot>(def, a...); });
}

}  // namespace qxf::frame

// Parameter lists from a list of types: QXF_PP_PARAMS(int *, size_t) is
// "int * a1, size_t a2" and QXF_PP_ARGS(int *, size_t) is "a1, a2".  Up to 32
// types (the longest argument list of a slot, zx_tavpth_f_, has 15); a row
// with more would lose its tail and fail the signature check of QXF_SLOT.
#define QXF_PP_PARAMS(...) __VA_OPT__(QXF_PP_P1(__VA_ARGS__))
#define QXF_PP_ARGS(...) __VA_OPT__(QXF_PP_A1(__VA_ARGS__))
#define QXF_PP_P1(t, ...) t a1 __VA_OPT__(, QXF_PP_P2(__VA_ARGS__))
#define QXF_PP_P2(t, ...) t a2 __VA_OPT__(, QXF_PP_P3(__VA_ARGS__))
#define QXF_PP_P3(t, ...) t a3 __VA_OPT__(, QXF_PP_P4(__VA_ARGS__))
#define QXF_PP_P4(t, ...) t a4 __VA_OPT__(, QXF_PP_P5(__VA_ARGS__))
#define QXF_PP_P5(t, ...) t a5 __VA_OPT__(, QXF_PP_P6(__VA_ARGS__))
#define QXF_PP_P6(t, ...) t a6 __VA_OPT__(, QXF_PP_P7(__VA_ARGS__))
#define QXF_PP_P7(t, ...) t a7 __VA_OPT__(, QXF_PP_P8(__VA_ARGS__))
#define QXF_PP_P8(t, ...) t a8 __VA_OPT__(, QXF_PP_P9(__VA_ARGS__))
#define QXF_PP_P9(t, ...) t a9 __VA_OPT__(, QXF_PP_P10(__VA_ARGS__))
#define QXF_PP_P10(t, ...) t a10 __VA_OPT__(, QXF_PP_P11(__VA_ARGS__))
#define QXF_PP_P11(t, ...) t a11 __VA_OPT__(, QXF_PP_P12(__VA_ARGS__))
#define QXF_PP_P12(t, ...) t a12 __VA_OPT__(, QXF_PP_P13(__VA_ARGS__))
#define QXF_PP_P13(t, ...) t a13 __VA_OPT__(, QXF_PP_P14(__VA_ARGS__))
#define QXF_PP_P14(t, ...) t a14 __VA_OPT__(, QXF_PP_P15(__VA_ARGS__))
#define QXF_PP_P15(t, ...) t a15 __VA_OPT__(, QXF_PP_P16(__VA_ARGS__))
#define QXF_PP_P16(t, ...) t a16 __VA_OPT__(, QXF_PP_P17(__VA_ARGS__))
#define QXF_PP_P17(t, ...) t a17 __VA_OPT__(, QXF_PP_P18(__VA_ARGS__))
#define QXF_PP_P18(t, ...) t a18 __VA_OPT__(, QXF_PP_P19(__VA_ARGS__))
#define QXF_PP_P19(t, ...) t a19 __VA_OPT__(, QXF_PP_P20(__VA_ARGS__))
#define QXF_PP_P20(t, ...) t a20 __VA_OPT__(, QXF_PP_P21(__VA_ARGS__))
#define QXF_PP_P21(t, ...) t a21 __VA_OPT__(, QXF_PP_P22(__VA_ARGS__))
#define QXF_PP_P22(t, ...) t a22 __VA_OPT__(, QXF_PP_P23(__VA_ARGS__))
#define QXF_PP_P23(t, ...) t a23 __VA_OPT__(, QXF_PP_P24(__VA_ARGS__))
#define QXF_PP_P24(t, ...) t a24 __VA_OPT__(, QXF_PP_P25(__VA_ARGS__))
#define QXF_PP_P25(t, ...) t a25 __VA_OPT__(, QXF_PP_P26(__VA_ARGS__))
#define QXF_PP_P26(t, ...) t a26 __VA_OPT__(, QXF_PP_P27(__VA_ARGS__))
#define QXF_PP_P27(t, ...) t a27 __VA_OPT__(, QXF_PP_P28(__VA_ARGS__))
#define QXF_PP_P28(t, ...) t a28 __VA_OPT__(, QXF_PP_P29(__VA_ARGS__))
#define QXF_PP_P29(t, ...) t a29 __VA_OPT__(, QXF_PP_P30(__VA_ARGS__))
#define QXF_PP_P30(t, ...) t a30 __VA_OPT__(, QXF_PP_P31(__VA_ARGS__))
#define QXF_PP_P31(t, ...) t a31 __VA_OPT__(, QXF_PP_P32(__VA_ARGS__))
#define QXF_PP_P32(t, ...) t a32
#define QXF_PP_A1(t, ...) a1 __VA_OPT__(, QXF_PP_A2(__VA_ARGS__))
#define QXF_PP_A2(t, ...) a2 __VA_OPT__(, QXF_PP_A3(__VA_ARGS__))
#define QXF_PP_A3(t, ...) a3 __VA_OPT__(, QXF_PP_A4(__VA_ARGS__))
#define QXF_PP_A4(t, ...) a4 __VA_OPT__(, QXF_PP_A5(__VA_ARGS__))
#define QXF_PP_A5(t, ...) a5 __VA_OPT__(, QXF_PP_A6(__VA_ARGS__))
#define QXF_PP_A6(t, ...) a6 __VA_OPT__(, QXF_PP_A7(__VA_ARGS__))
#define QXF_PP_A7(t, ...) a7 __VA_OPT__(, QXF_PP_A8(__VA_ARGS__))
#define QXF_PP_A8(t, ...) a8 __VA_OPT__(, QXF_PP_A9(__VA_ARGS__))
#define QXF_PP_A9(t, ...) a9 __VA_OPT__(, QXF_PP_A10(__VA_ARGS__))
#define QXF_PP_A10(t, ...) a10 __VA_OPT__(, QXF_PP_A11(__VA_ARGS__))
#define QXF_PP_A11(t, ...) a11 __VA_OPT__(, QXF_PP_A12(__VA_ARGS__))
#define QXF_PP_A12(t, ...) a12 __VA_OPT__(, QXF_PP_A13(__VA_ARGS__))
#define QXF_PP_A13(t, ...) a13 __VA_OPT__(, QXF_PP_A14(__VA_ARGS__))
#define QXF_PP_A14(t, ...) a14 __VA_OPT__(, QXF_PP_A15(__VA_ARGS__))
#define QXF_PP_A15(t, ...) a15 __VA_OPT__(, QXF_PP_A16(__VA_ARGS__))
#define QXF_PP_A16(t, ...) a16 __VA_OPT__(, QXF_PP_A17(__VA_ARGS__))
#define QXF_PP_A17(t, ...) a17 __VA_OPT__(, QXF_PP_A18(__VA_ARGS__))
#define QXF_PP_A18(t, ...) a18 __VA_OPT__(, QXF_PP_A19(__VA_ARGS__))
#define QXF_PP_A19(t, ...) a19 __VA_OPT__(, QXF_PP_A20(__VA_ARGS__))
#define QXF_PP_A20(t, ...) a20 __VA_OPT__(, QXF_PP_A21(__VA_ARGS__))
#define QXF_PP_A21(t, ...) a21 __VA_OPT__(, QXF_PP_A22(__VA_ARGS__))
#define QXF_PP_A22(t, ...) a22 __VA_OPT__(, QXF_PP_A23(__VA_ARGS__))
#define QXF_PP_A23(t, ...) a23 __VA_OPT__(, QXF_PP_A24(__VA_ARGS__))
#define QXF_PP_A24(t, ...) a24 __VA_OPT__(, QXF_PP_A25(__VA_ARGS__))
#define QXF_PP_A25(t, ...) a25 __VA_OPT__(, QXF_PP_A26(__VA_ARGS__))
#define QXF_PP_A26(t, ...) a26 __VA_OPT__(, QXF_PP_A27(__VA_ARGS__))
#define QXF_PP_A27(t, ...) a27 __VA_OPT__(, QXF_PP_A28(__VA_ARGS__))
#define QXF_PP_A28(t, ...) a28 __VA_OPT__(, QXF_PP_A29(__VA_ARGS__))
#define QXF_PP_A29(t, ...) a29 __VA_OPT__(, QXF_PP_A30(__VA_ARGS__))
#define QXF_PP_A30(t, ...) a30 __VA_OPT__(, QXF_PP_A31(__VA_ARGS__))
#define QXF_PP_A31(t, ...) a31 __VA_OPT__(, QXF_PP_A32(__VA_ARGS__))
#define QXF_PP_A32(t, ...) a32

#define QXF_SLOT(slot, name, def, ret, ...)                                            \
  static_assert(std::is_same_v<decltype(&def), ret (*)(__VA_ARGS__)>,                  \
                #name " must take and return what its default " #def " does");         \
  extern "C" ret name(QXF_PP_PARAMS(__VA_ARGS__)) {                                    \
    if constexpr (std::is_void_v<ret> && ::qxf::frame::kRunsOwnGuard<&def>) {          \
      if (::qxf::frame::feat_override_flag == 0) [[likely]]                            \
        return def(QXF_PP_ARGS(__VA_ARGS__));                                          \
      return ::qxf::frame::guarded_slot<slot, ret __VA_OPT__(, ) __VA_ARGS__>(         \
          &def __VA_OPT__(, QXF_PP_ARGS(__VA_ARGS__)));                                \
    }                                                                                  \
    return ::qxf::frame::guarded<ret>([&]() -> ret {                                   \
      return ::qxf::frame::flagged<slot>(&def __VA_OPT__(, QXF_PP_ARGS(__VA_ARGS__))); \
    });                                                                                \
  }

#define QXF_HOOK(slot, name, ...)                                                    \
  extern "C" int32_t name(QXF_PP_PARAMS(__VA_ARGS__)) {                              \
    return ::qxf::entry(int32_t{0}, [&]() -> int32_t {                               \
      if (auto p = ::qxf::frame::provider<int32_t __VA_OPT__(, ) __VA_ARGS__>(slot)) \
        return p(QXF_PP_ARGS(__VA_ARGS__));                                          \
      return 0;                                                                      \
    });                                                                              \
  }

#define QXF_PATH_HOOK(slot, name, ...)                                               \
  extern "C" int32_t name(QXF_PP_PARAMS(__VA_ARGS__)) {                              \
    return ::qxf::entry(int32_t{0}, [&]() -> int32_t {                               \
      if (auto p = ::qxf::frame::provider<int32_t __VA_OPT__(, ) __VA_ARGS__>(slot)) \
        return p(QXF_PP_ARGS(__VA_ARGS__));                                          \
      *a8 = -1;                                                                      \
      return 0;                                                                      \
    });                                                                              \
  }

#define QXF_START(slot, name, def)                                                           \
  static_assert(std::is_same_v<decltype(&def), int32_t (*)()>);                              \
  extern "C" int32_t name(void) {                                                            \
    return ::qxf::entry(int32_t{0}, [] { return ::qxf::frame::tabular_start<slot>(&def); }); \
  }

#define QXF_CHANNEL(slot, name)                                                                \
  extern "C" int32_t name(const int32_t *channel) {                                            \
    return ::qxf::entry(int32_t{0}, [&] { return ::qxf::frame::channel_map<slot>(channel); }); \
  }
