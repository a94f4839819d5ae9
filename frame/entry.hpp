// The guard every exported routine of qxfeat runs its body through.
//
//   void arcopn_(...) { qxf::entry([&] { ... }); }
//   int32_t arcopnC(...) { return qxf::entry(int32_t{-1}, [&] { ...; return h; }); }
//
// A fatal error raised anywhere inside ends the host's whole call: only the
// outermost entry catches it, and returns normally (the given failure value
// for a function).  See qxbase/fatal.hpp.
#pragma once

#include "qxbase/fatal.hpp"

namespace qxf {

template <class R, class F>
R entry(R on_fatal, F &&body) {
  return qxb::guarded(on_fatal, std::forward<F>(body));
}

template <class F>
void entry(F &&body) {
  qxb::guarded(std::forward<F>(body));
}

}  // namespace qxf
