// The FEAT call table and every wrapper of its slots.
//
// The table is one static record set at load: the slot count and an array of
// 154 entries, empty at load, that only the call registry of qxbase fills
// (the library passes the table to CALL_CheckRegister at start-up and asks
// CALL_GetCall with it and a slot number).  The wrappers are generated here
// from the rows of frame/slot_table.def.
#include "frame/calltable.hpp"

#include <array>

#include "frame/internal_slots.hpp"
#include "frame/steps.hpp"
#include "qxfeat/qxfeat.h"

namespace qxf::frame {

int32_t feat_override_flag = 0;

namespace {

constinit std::array<void *, kSlotCount> slot_array{};
constinit FEAT_CallTable call_table{kSlotCount, slot_array.data()};

}  // namespace

void *feat_table() {
  return &call_table;
}

}  // namespace qxf::frame

extern "C" FEAT_CallTable *FEAT_Call(void) {
  return qxf::entry(static_cast<FEAT_CallTable *>(nullptr),
                    [] { return static_cast<FEAT_CallTable *>(qxf::frame::feat_table()); });
}

#include "frame/slot_table.def"
