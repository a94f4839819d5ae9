// Start-up and shut-down of the library, reference-counted.
//
// State: feat_init_count, 0 at load.  Only the step from 0 to 1 (start-up)
// and the step from 1 to 0 (shut-down) do work; nested pairs are free.  The
// steps that other parts of the library supply are listed in
// frame/steps.hpp.
#include "frame/startup.hpp"

#include "frame/calltable.hpp"
#include "frame/entry.hpp"
#include "frame/steps.hpp"
#include "qxbase/startup.h"
#include "qxfeat/frame.h"

namespace qxf::frame {

int32_t feat_init_count = 0;

namespace {

// The first start-up: false when qxbase or the call registry refused, with
// the count still 0 so that the next start-up tries again.
bool start_library() {
  if (baseinitC() == 0) return false;
  if (CALL_CheckRegister(FEAT_Call()) == 0) return false;  // qxbase stays started
  feat_init_count = 1;
  // The feature handle tables of the families, in this order.
  annbd_();
  arcbd_();
  cntbd_();
  labbd_();
  lnkbd_();
  palbd_();
  ticbd_();
  // The tabular database, through its slot; its result is not looked at.
  tavint_();
  return true;
}

}  // namespace
}  // namespace qxf::frame

using qxf::frame::feat_init_count;

// featinitC: the result is read from the count after the guarded call, so
// a fatal error inside the tabular start-up still answers 1.
extern "C" int32_t featinitC(void) {
  qxf::entry([] {
    if (feat_init_count != 0) {
      ++feat_init_count;
      return;
    }
    qxf::frame::start_library();
  });
  return feat_init_count > 0 ? 1 : 0;
}

extern "C" void featinit_(int32_t *status) {
  qxf::entry([] { featinitC(); });
  *status = feat_init_count > 0 ? 0 : -1;
}

extern "C" int32_t featendC(void) {
  return qxf::entry(int32_t{0}, [] {
    if (feat_init_count == 0) return int32_t{1};
    if (--feat_init_count > 0) return int32_t{1};
    tavend_();
    tvxend_();
    return baseendC() != 0 ? int32_t{1} : int32_t{0};
  });
}

extern "C" void featend_(int32_t *status) {
  int32_t result = 0;
  qxf::entry([&] { result = featendC(); });
  *status = result != 0 ? 0 : -1;
}
