// Routing of the wrappers: when a slot's provider is asked, the tabular
// start-up that switches providers on, the channel mapping and the slots
// that share a default.  Wrappers of test slots are made here from rows of
// the same kind as the slot table's, with defaults that count their calls.
#include <cstdint>

#include "frame/calltable.hpp"
#include "qxbase/startup.h"
#include "qxfeat/frame.h"
#include "support/qxtest.hpp"

namespace {

int default_calls = 0;
int provider_calls = 0;

// A default of the shape of a table open: channel out, name, status out.
void open_default(int32_t *channel, const char *name, int32_t *status, size_t name_len) {
  ++default_calls;
  *channel = static_cast<int32_t>(name_len);
  *status = 0;
}
void open_provider(int32_t *channel, const char *name, int32_t *status, size_t name_len) {
  ++provider_calls;
  *channel = 30;
  *status = -7;
}

// One default behind two slots, as tavinf2_ is behind slots 77 and 153.
int32_t shared_default(const int32_t *channel, const int32_t *kode) {
  return 100 + *kode;
}
int32_t info_provider(const int32_t *channel, const int32_t *kode) {
  return -1;
}

int32_t start_provider() {
  return 42;
}
int32_t failing_start_provider() {
  return -1;
}
int32_t channel_provider(const int32_t *channel) {
  return *channel + 10;
}

}  // namespace

QXF_SLOT(QXF_SLOT_TAVOPN, fake_open_, open_default, void, int32_t *, const char *, int32_t *,
         size_t)
QXF_SLOT(QXF_SLOT_TAVINF, fake_info_, shared_default, int32_t, const int32_t *, const int32_t *)
QXF_SLOT(QXF_SLOT_TVXINF, fake_path_info_, shared_default, int32_t, const int32_t *,
         const int32_t *)

namespace {

class RoutingTest : public qxtest::Test {};

void set_provider(int32_t slot, void *routine) {
  ASSERT_EQ(CALL_SetCall(FEAT_Call(), slot, routine), 0);
}

void serve_tabular_start() {
  set_provider(QXF_SLOT_TAVINT, reinterpret_cast<void *>(&start_provider));
  ASSERT_EQ(tavint_(), 42);
  ASSERT_EQ(qxf::frame::feat_override_flag, 1);
}

TEST_F(RoutingTest, CallTableHasItsSlotsAndStaysTheSame) {
  FEAT_CallTable *table = FEAT_Call();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table, FEAT_Call());
  EXPECT_EQ(table->count, 154);
  ASSERT_NE(table->slots, nullptr);
  for (int i = 0; i < table->count; ++i) EXPECT_EQ(table->slots[i], nullptr) << "slot " << i;
}

TEST_F(RoutingTest, ProviderIsNotAskedBeforeTheTabularStartUpWasServed) {
  set_provider(QXF_SLOT_TAVOPN, reinterpret_cast<void *>(&open_provider));
  int32_t channel = 0, status = 99;
  fake_open_(&channel, "ROADS", &status, 5);
  EXPECT_EQ(default_calls, 1);
  EXPECT_EQ(provider_calls, 0);
  EXPECT_EQ(channel, 5);
  EXPECT_EQ(status, 0);

  serve_tabular_start();
  fake_open_(&channel, "ROADS", &status, 5);
  EXPECT_EQ(provider_calls, 1);
  EXPECT_EQ(default_calls, 1);
  EXPECT_EQ(channel, 30);
  EXPECT_EQ(status, -7);

  set_provider(QXF_SLOT_TAVOPN, nullptr);  // an empty slot runs the default
  fake_open_(&channel, "ROADS", &status, 5);
  EXPECT_EQ(default_calls, 2);
  EXPECT_EQ(provider_calls, 1);
}

TEST_F(RoutingTest, TabularStartUpWithoutAProviderRunsTheDefaultAndLeavesTheFlag) {
  EXPECT_EQ(tavint_(), 0);
  EXPECT_EQ(qxf::frame::feat_override_flag, 0);
}

TEST_F(RoutingTest, TabularStartUpSetsTheFlagEvenWhenItsProviderFails) {
  set_provider(QXF_SLOT_TAVINT, reinterpret_cast<void *>(&failing_start_provider));
  EXPECT_EQ(tavint_(), -1);
  EXPECT_EQ(qxf::frame::feat_override_flag, 1);
  set_provider(QXF_SLOT_TAVINT, nullptr);
  EXPECT_EQ(tavint_(), 0);  // the default again; the flag stays
  EXPECT_EQ(qxf::frame::feat_override_flag, 1);
}

TEST_F(RoutingTest, ChannelMappingReturnsTheChannelGivenUnlessAProviderServesIt) {
  set_provider(QXF_SLOT_TAVCHN, reinterpret_cast<void *>(&channel_provider));
  const int32_t seven = 7;
  EXPECT_EQ(tavchn_(&seven), 7);  // flag not set: the provider is not asked
  EXPECT_EQ(tavchn2_(&seven), 7);

  serve_tabular_start();
  EXPECT_EQ(tavchn_(&seven), 17);
  EXPECT_EQ(tavchn2_(&seven), 7);  // its own slot is empty
}

TEST_F(RoutingTest, SlotsSharingADefaultHaveProvidersOfTheirOwn) {
  serve_tabular_start();
  set_provider(QXF_SLOT_TAVINF, reinterpret_cast<void *>(&info_provider));
  const int32_t channel = 1, kode = 3;
  EXPECT_EQ(fake_info_(&channel, &kode), -1);
  EXPECT_EQ(fake_path_info_(&channel, &kode), 103);  // still the shared default

  set_provider(QXF_SLOT_TAVINF, nullptr);
  set_provider(QXF_SLOT_TVXINF, reinterpret_cast<void *>(&info_provider));
  EXPECT_EQ(fake_info_(&channel, &kode), 103);
  EXPECT_EQ(fake_path_info_(&channel, &kode), -1);
}

}  // namespace
