// The conventions of the value-argument twins (the routines ending in "C"),
// written once for every family.
//
// A twin takes numbers by value, NUL-terminated strings and plain addresses,
// calls its by-reference routine once (through the call-table wrapper where
// the routine has a slot) and returns an int32:
// - a number goes to the routine as a reference to the twin's own copy, so
//   a change the routine makes to it is not seen by the caller;
// - a string goes as a text field of exactly the string's characters up to
//   the NUL: no padding, no trimming, no change of case; an empty string is
//   a field of length 0 (Text);
// - an output text is received in a blank-padded field of the routine's
//   length and copied to the caller's buffer, which holds at least that
//   length plus one, without trailing blanks and with a NUL (OutText);
// - the result: the status; for an open or create the handle or channel, or
//   the status when it is negative (handle_or_status); for an existence test
//   1 or 0 (exists_result).
//
// The adapters at the end of this file write these conventions once: a twin
// names its routine, passes its own arguments on in the routine's order and
// marks the routine's argument that is its result; the hidden lengths, the
// entry guard and the result follow from that.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "frame/entry.hpp"
#include "qxbase/field.hpp"

namespace qxf::twin {

// A NUL-terminated string as a text field of its own length.  A null
// address is an empty string.
struct Text {
  const char *data;
  std::size_t size;

  explicit Text(const char *s) : data(s != nullptr ? s : ""), size(std::strlen(data)) {}
  // The twins that skip the call for an empty string test this.
  bool empty() const { return size == 0; }
};

// An output text field of N characters, blank-filled, for the routine to
// write; copy_to() hands the text to the caller's buffer of N + 1 bytes.
template <std::size_t N>
class OutText {
 public:
  OutText() { field_.fill(' '); }
  char *data() { return field_.data(); }
  static constexpr std::size_t size() { return N; }
  // The field without trailing blanks, NUL-terminated, into out (at least
  // N + 1 bytes).  A null out receives nothing.
  void copy_to(char *out) const {
    if (out == nullptr) return;
    qxb::put_cstr(out, N + 1, qxb::trim_field(field_.data(), N));
  }

 private:
  std::array<char, N> field_;
};

// An in-place output string: the caller's buffer of at least kInPlaceWidth
// + 1 bytes is the routine's field of kInPlaceWidth characters; after the
// call trim_in_place() removes its trailing blanks and puts a NUL behind the
// text.
constexpr std::size_t kInPlaceWidth = 255;
inline void trim_in_place(char *buffer) {
  buffer[kInPlaceWidth] = '\0';
  const std::string_view s = qxb::trim_field(buffer, kInPlaceWidth);
  buffer[s.size()] = '\0';
}

// Open and create: the status when it is negative, otherwise the handle.
inline int32_t handle_or_status(int32_t handle, int32_t status) {
  return status < 0 ? status : handle;
}

// Existence tests: the routines give a logical (-1 true); the twins 1 or 0.
inline int32_t exists_result(int32_t logical) {
  return qxb::is_true(logical) ? 1 : 0;
}

// ---- adapters ---------------------------------------------------------------
//
//   int32_t tavrniC(int32_t channel, const char *old_name, const char *new_name) {
//     return twin::result(-1, &tavrni_, channel, old_name, new_name, twin::out);
//   }
//
// Each argument of the twin becomes the routine's by-reference form, in order:
// - a number (int32_t, int16_t, double, float): the address of a copy of it;
// - a char: a text field of that one character (hidden length 1);
// - a const char *: a Text (hidden length its own);
// - Into<N>{buffer}: an OutText<N> for the routine, copied to buffer after
//   the call; an OutText<N> of the twin's own: its field (hidden length N);
// - InPlace{buffer}: buffer as a field of kInPlaceWidth, trimmed after;
// - any other pointer: as it is;
// - the markers out (an int32 starting at 0), Out{v} (a value starting at v)
//   and handle (an int32 starting at 0): the address of the adapter's own
//   variable.
// The hidden lengths follow the other arguments in the order of their texts.
// A plain char * is refused at compile time: it must say whether it is an
// output field or an in-place one.  A routine whose arguments do not match
// what the twin passes does not compile: the compiler checks every type and
// the count of the hidden lengths.

// The routine's argument that is the twin's result, with its start value.
template <class T>
struct Out {
  T initial;
};
template <class T>
Out(T) -> Out<T>;  // Out{v} takes v's type (compilers without aggregate deduction)
inline constexpr Out<int32_t> out{0};

// The handle (channel) an open or create gives back beside its status.
struct Handle {
  int32_t initial;
};
inline constexpr Handle handle{0};

// An output text field of N characters delivered to buffer (N + 1 bytes).
template <std::size_t N>
struct Into {
  static constexpr std::size_t kSize = N;
  char *buffer;
};

// The caller's buffer used as the routine's field in place (trim_in_place).
struct InPlace {
  char *buffer;
};

namespace detail {

template <class T>
struct IsOut : std::false_type {};
template <class T>
struct IsOut<Out<T>> : std::true_type {};
template <class T>
struct IsInto : std::false_type {};
template <std::size_t N>
struct IsInto<Into<N>> : std::true_type {};
template <class T>
struct IsOutText : std::false_type {};
template <std::size_t N>
struct IsOutText<OutText<N>> : std::true_type {};

template <class A>
using Arg = std::decay_t<A>;
template <class... Args>
constexpr int kOuts = (0 + ... + int{IsOut<Arg<Args>>::value});
template <class... Args>
constexpr int kHandles = (0 + ... + int{std::is_same_v<Arg<Args>, Handle>});

// The value type of the Out marker among Args.
template <class... Args>
struct OutOf {
  using type = void;
};
template <class A, class... Rest>
struct OutOf<A, Rest...> {
  using type = typename std::conditional_t<IsOut<Arg<A>>::value, std::type_identity<Arg<A>>,
                                           OutOf<Rest...>>::type;
};

// Where the markers point: the adapter's result and handle variables.
template <class T>
struct Results {
  T *out = nullptr;
  int32_t *handle = nullptr;
};
struct NoResults {};

// One argument in the routine's form: arg() for its place, lengths() for
// its hidden lengths, finish() after the call.
template <class P>
struct Pass {
  P p;
  P arg() const { return p; }
  std::tuple<> lengths() const { return {}; }
  void finish() {}
};
template <class T>
struct Number {
  T value;
  T *arg() { return &value; }
  std::tuple<> lengths() const { return {}; }
  void finish() {}
};
struct Char {
  char c;
  char *arg() { return &c; }
  std::tuple<std::size_t> lengths() const { return {1}; }
  void finish() {}
};
struct String {
  Text text;
  const char *arg() const { return text.data; }
  std::tuple<std::size_t> lengths() const { return {text.size}; }
  void finish() {}
};
template <std::size_t N>
struct Field {
  OutText<N> field;
  char *buffer;
  char *arg() { return field.data(); }
  std::tuple<std::size_t> lengths() const { return {N}; }
  void finish() { field.copy_to(buffer); }
};
template <std::size_t N>
struct FieldOf {
  OutText<N> *field;
  char *arg() { return field->data(); }
  std::tuple<std::size_t> lengths() const { return {N}; }
  void finish() {}
};
struct Buffer {
  char *buffer;
  char *arg() { return buffer; }
  std::tuple<std::size_t> lengths() const { return {kInPlaceWidth}; }
  void finish() { trim_in_place(buffer); }
};

template <class>
inline constexpr bool kNever = false;

template <class A, class R>
auto slot(A &&a, R &results) {
  using D = Arg<A>;
  if constexpr (IsOut<D>::value) {
    static_assert(!std::is_same_v<R, NoResults>, "a result marker needs an adapter with a result");
    return Pass<decltype(results.out)>{results.out};
  } else if constexpr (std::is_same_v<D, Handle>) {
    static_assert(!std::is_same_v<R, NoResults>, "a handle marker needs twin::opened");
    return Pass<int32_t *>{results.handle};
  } else if constexpr (std::is_same_v<D, char>) {
    return Char{a};
  } else if constexpr (std::is_arithmetic_v<D>) {
    return Number<D>{a};
  } else if constexpr (std::is_same_v<D, const char *>) {
    return String{Text(a)};
  } else if constexpr (IsInto<D>::value) {
    return Field<D::kSize>{OutText<D::kSize>{}, a.buffer};
  } else if constexpr (IsOutText<D>::value) {
    return FieldOf<D::size()>{&a};
  } else if constexpr (std::is_same_v<D, InPlace>) {
    return Buffer{a.buffer};
  } else if constexpr (std::is_same_v<D, char *>) {
    static_assert(kNever<D>, "an output string is passed as Into<N> or InPlace");
  } else if constexpr (std::is_pointer_v<D>) {
    return Pass<D>{a};
  } else {
    static_assert(kNever<D>, "no by-reference form for this argument");
  }
}

// Calls routine once with each argument in its by-reference form and the
// hidden lengths behind them; gives what the routine returns.
template <class R, class Routine, class... Args>
decltype(auto) call_with(R &results, Routine routine, Args &&...args) {
  auto slots = std::tuple{slot(std::forward<Args>(args), results)...};
  return std::apply(
      [&](auto &...s) -> decltype(auto) {
        auto all = std::tuple_cat(std::tuple<decltype(s.arg())...>(s.arg()...), s.lengths()...);
        if constexpr (std::is_void_v<decltype(std::apply(routine, all))>) {
          std::apply(routine, all);
          (s.finish(), ...);
        } else {
          auto r = std::apply(routine, all);
          (s.finish(), ...);
          return r;
        }
      },
      slots);
}

template <class M, class A>
void take_initial(M &m, const A &a) {
  if constexpr (std::is_same_v<Arg<A>, M>) m = a;
}

// The call with the marked out value as the result (no guard).
template <class Routine, class... Args>
auto marked(Routine routine, Args &&...args) {
  using M = typename OutOf<Args...>::type;
  M marker{};
  (take_initial(marker, args), ...);
  auto value = marker.initial;
  Results<decltype(value)> results{&value};
  call_with(results, routine, std::forward<Args>(args)...);
  return value;
}

}  // namespace detail

// The routine called once with the twin's arguments (no markers, no guard);
// what it returns.
template <class Routine, class... Args>
decltype(auto) call(Routine routine, Args &&...args) {
  detail::NoResults none;
  return detail::call_with(none, routine, std::forward<Args>(args)...);
}

// The guarded call of a twin that gives nothing back.
template <class Routine, class... Args>
void run(Routine routine, Args &&...args) {
  qxf::entry([&] { twin::call(routine, std::forward<Args>(args)...); });
}

// The guarded call of a twin whose result is the marked out value (out or
// Out{v}), else what the routine returns, else 0; on_fatal after a fatal
// error.
template <class Routine, class... Args>
auto result(auto on_fatal, Routine routine, Args &&...args) {
  static_assert(detail::kOuts<Args...> <= 1 && detail::kHandles<Args...> == 0);
  if constexpr (detail::kOuts<Args...> == 1) {
    using T = decltype(detail::OutOf<Args...>::type::initial);
    return qxf::entry(static_cast<T>(on_fatal),
                      [&] { return detail::marked(routine, std::forward<Args>(args)...); });
  } else {
    using T = decltype(twin::call(routine, std::forward<Args>(args)...));
    if constexpr (std::is_void_v<T>) {
      return qxf::entry(static_cast<int32_t>(on_fatal), [&] {
        twin::call(routine, std::forward<Args>(args)...);
        return int32_t{0};
      });
    } else {
      return qxf::entry(static_cast<T>(on_fatal),
                        [&] { return twin::call(routine, std::forward<Args>(args)...); });
    }
  }
}

// An existence test: 1 or 0 from the marked logical.
template <class Routine, class... Args>
int32_t exists(int32_t on_fatal, Routine routine, Args &&...args) {
  static_assert(detail::kOuts<Args...> == 1 && detail::kHandles<Args...> == 0);
  return qxf::entry(on_fatal, [&] {
    return exists_result(detail::marked(routine, std::forward<Args>(args)...));
  });
}

// An open or create: the marked handle, or the marked status when it is
// negative.
template <class Routine, class... Args>
int32_t opened(int32_t on_fatal, Routine routine, Args &&...args) {
  static_assert(detail::kOuts<Args...> == 1 && detail::kHandles<Args...> == 1);
  return qxf::entry(on_fatal, [&] {
    Out<int32_t> status{};
    Handle h{};
    (detail::take_initial(status, args), ...);
    (detail::take_initial(h, args), ...);
    int32_t value = status.initial, channel = h.initial;
    detail::Results<int32_t> results{&value, &channel};
    detail::call_with(results, routine, std::forward<Args>(args)...);
    return handle_or_status(channel, value);
  });
}

}  // namespace qxf::twin
