// State that lives as long as the process.
//
//   State &state() {
//     static State &s = qxb::lasting<State>();
//     return s;
//   }
//
// The object is made on first use and never destroyed.  A host may call
// the library from a static destructor or an atexit handler (featendC
// while the process exits); the process's static objects are destroyed by
// then in the reverse order of their making, so state that a function-local
// static held would be gone, and the call would touch freed memory.  What
// lasting() makes is still whole, and the system takes it back at exit.
#pragma once

#include <utility>

namespace qxb {

template <class T, class... Args>
T &lasting(Args &&...args) {
  return *new T(std::forward<Args>(args)...);
}

}  // namespace qxb
