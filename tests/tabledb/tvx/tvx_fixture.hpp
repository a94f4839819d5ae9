// Shared fixture of the second access path's tests: the record tests'
// workspace and table KEYS (B item K, C item NAME, F item V), opened and
// driven through the tvx routines, and a stand-in provider of the
// selection hook (slot 4) that gives every channel opened while it is set
// a selection set of the record numbers a test names.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "qxbase/bits.h"
#include "qxbase/startup.h"
#include "qxfeat/frame.h"
#include "qxfeat/slots.h"
#include "qxfeat/tabledb.h"
#include "tabledb/records/records_fixture.hpp"

namespace tvx_test {

using namespace records_test;

// The records the stand-in selection provider puts into the set.
inline std::set<int32_t> g_selection;
inline int g_selection_calls = 0;

extern "C" inline int32_t selection_provider(const char *, const char *, const char *,
                                             int32_t *selection, size_t, size_t, size_t) {
  ++g_selection_calls;
  bitcre_(selection);
  const int32_t on = 1;
  for (int32_t n : g_selection) bitset_(&n, &on, selection);
  return 0;
}

class TvxTest : public RecordsTest {
 protected:
  void TearDown() override {
    CALL_SetCall(FEAT_Call(), QXF_SLOT_SELGIB, nullptr);
    g_selection.clear();
    RecordsTest::TearDown();
  }
  // Channels opened from now on get the selection set of these records.
  static void select_records(std::set<int32_t> records) {
    g_selection = std::move(records);
    CALL_SetCall(FEAT_Call(), QXF_SLOT_SELGIB, reinterpret_cast<void *>(&selection_provider));
  }

  Opened tvx_open(int32_t mode, std::string_view name = "KEYS") {
    Field<32> n(name);
    Field<255> d(tavo);
    Field<8> o("vek");
    Opened r;
    tvxopn_(n.data, d.data, o.data, &mode, &r.channel, &r.count, &r.reclen, &r.status, n.size(),
            d.size(), o.size());
    return r;
  }
  int32_t tvx_put(int32_t ch, int32_t n, const Row &row) { return put(ch, n, row, &tvxput_); }
  // A record outside the selection set (-3) is delivered all the same.
  int32_t tvx_get(int32_t ch, int32_t n, Row *row = nullptr) {
    return get(ch, n, row, &tvxget_, -3);
  }
  static int32_t tvx_del(int32_t ch, int32_t n) {
    int32_t st = 0;
    tvxdel_(&ch, &n, &st);
    return st;
  }
  static int32_t tvx_commit(int32_t ch, int32_t start = 77) {
    int32_t n = start;
    tvxcmt_(&ch, &n);
    return n;
  }
  static int32_t tvx_rollback(int32_t ch, int32_t start = 77) {
    int32_t n = start;
    tvxrbk_(&ch, &n);
    return n;
  }
  static int32_t tvx_count(int32_t ch) {
    int32_t n = 0, st = 0;
    tvxgnrec_(&ch, &n, &st);
    return n;
  }
};

}  // namespace tvx_test
