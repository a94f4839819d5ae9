// The record-read wrappers whose defaults guard themselves (ARC, LAB and PAL
// reads): without a provider the call goes straight to the default, whose
// own guard then ends a fatal call; with one, a provider that raises a fatal
// error still ends the host's call normally, marked fatal, and the guard
// depth is back to zero either way.
#include <cstdint>
#include <string_view>

#include "frame/calltable.hpp"
#include "qxbase/messages.h"
#include "qxbase/startup.h"
#include "qxfeat/featurefiles.h"
#include "qxfeat/frame.h"
#include "support/qxtest.hpp"

namespace {

class ReadWrappersTest : public qxtest::Test {};

using Read = void (*)(const int32_t *, int32_t *, void *, int32_t *);
using ReadNumber = void (*)(const int32_t *, const int32_t *, void *, int32_t *);

int provider_calls = 0;

void fatal_provider(const int32_t *, const void *, void *, int32_t *) {
  ++provider_calls;
  static constexpr std::string_view text = "Provider gave up";
  const int32_t number = -1;
  fatal_(text.data(), &number, text.size());
}

int32_t serve_start() {
  return 0;
}

struct Wrapper {
  const char *name;
  int32_t slot;
  Read sequential;  // one of the two is set
  ReadNumber by_number;
};

constexpr Wrapper kWrappers[] = {
    {"arcrd_", QXF_SLOT_ARCRD, &arcrd_, nullptr}, {"arcrdr_", QXF_SLOT_ARCRDR, nullptr, &arcrdr_},
    {"labrd_", QXF_SLOT_LABRD, &labrd_, nullptr}, {"labrdr_", QXF_SLOT_LABRDR, nullptr, &labrdr_},
    {"palrd_", QXF_SLOT_PALRD, &palrd_, nullptr}, {"palrdr_", QXF_SLOT_PALRDR, nullptr, &palrdr_},
};

void call(const Wrapper &w, int32_t handle, int32_t *status) {
  int32_t recno = 1;
  double record[16] = {};
  if (w.sequential != nullptr)
    w.sequential(&handle, &recno, record, status);
  else
    w.by_number(&handle, &recno, record, status);
}

TEST_F(ReadWrappersTest, WithoutAProviderTheDefaultAnswersAndTheGuardDepthIsBackToZero) {
  for (const Wrapper &w : kWrappers) {
    SCOPED_TRACE(w.name);
    int32_t status = 99;
    call(w, 260, &status);  // a handle that is not open
    EXPECT_EQ(status, -3);
    EXPECT_EQ(qxb_guard_state.depth, 0);
    EXPECT_EQ(qxb_last_call_fatal(), 0);
  }
}

TEST_F(ReadWrappersTest, AProviderThatRaisesAFatalErrorEndsTheCallNormallyMarkedFatal) {
  ASSERT_EQ(CALL_SetCall(FEAT_Call(), QXF_SLOT_TAVINT, reinterpret_cast<void *>(&serve_start)), 0);
  ASSERT_EQ(tavint_(), 0);
  ASSERT_EQ(qxf::frame::feat_override_flag, 1);
  for (const Wrapper &w : kWrappers) {
    SCOPED_TRACE(w.name);
    ASSERT_EQ(CALL_SetCall(FEAT_Call(), w.slot, reinterpret_cast<void *>(&fatal_provider)), 0);
    provider_calls = 0;
    int32_t status = 99;
    call(w, 260, &status);
    EXPECT_EQ(provider_calls, 1);
    EXPECT_EQ(status, 99) << "the provider set nothing";
    EXPECT_EQ(qxb_guard_state.depth, 0);
    EXPECT_EQ(qxb_last_call_fatal(), 1);
    ASSERT_EQ(CALL_SetCall(FEAT_Call(), w.slot, nullptr), 0);
  }
}

}  // namespace
