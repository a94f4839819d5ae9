// The storage-manager override held on for one step of the library's own.
// A table that a copy builds under a work name is the copy's, yet a
// definition made while the storage-manager mode is 2 marks it, and the
// marker refuses its rename, its external path and its erasure; the copy
// takes those steps with the override on and puts the flag back however
// the step ends (a fatal message included).
#pragma once

#include <cstdint>

#include "qxfeat/tabledb.h"

namespace qxf::tav {

template <class Step>
auto overriding(Step step) {
  constexpr std::int32_t kOverrideFact = 14;  // tavinf_: the override (1/0)
  struct Restore {
    bool was_on;
    ~Restore() {
      const std::int32_t off = 0;
      if (!was_on) tavasp_(&off);
    }
  };
  const std::int32_t none = 0, on = 1;
  const Restore r{tavinf_(&none, &kOverrideFact) != 0};
  if (!r.was_on) tavasp_(&on);
  return step();
}

}  // namespace qxf::tav
