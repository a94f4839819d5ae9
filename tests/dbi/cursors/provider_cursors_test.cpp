// DBI cursors on an external database: without a provider nothing looks
// like success; with a stand-in provider registered for the cursor hooks,
// the arguments each hook receives (0-based columns, the join operations)
// and the translation of its answers (100 on a get, buffered cursors).
#include <gtest/gtest.h>

#include "cursors_fixture.hpp"
#include "dbi/dbicursors.hpp"
#include "qxbase/startup.h"
#include "qxfeat/frame.h"
#include "qxfeat/slots.h"

namespace {

using namespace cursors_test;

// What the stand-in provider answers and what it was given.
struct Provider {
  int32_t get_status = 0;
  int32_t next_status = 0;
  int32_t column = 0;  // idbexi_'s 0-based column
  int32_t decoded_column = -1;
  int32_t join_operation = 0;
  int32_t join_column = -1;
  int32_t buffer_status = 0;
  int gets = 0;
};
// The hooks are plain functions without a context argument, so their answers and recordings go
// through this one global. The fixture resets it before each of its tests.
Provider g;

// Gives out channel 77, a number that get_hook checks for, so a get that passed the cursor number
// instead of the provider's channel would fail there.
extern "C" int32_t open_hook(int32_t *channel, const char *, const char *, const char *,
                             const int32_t *, const int32_t *access, const char *, int32_t *status,
                             size_t, size_t, size_t, size_t) {
  *channel = 77;
  (void)access;
  *status = 0;
  return 0;
}
extern "C" int32_t get_hook(const double *, const int32_t *channel, int32_t *status,
                            const char *, size_t) {
  EXPECT_EQ(*channel, 77);
  ++g.gets;
  *status = g.get_status;
  return 0;
}
extern "C" int32_t next_hook(const int32_t *, int32_t *status) {
  *status = g.next_status;
  return 0;
}
// Fills the five descriptor elements, with the column in the first. The caller turns that 0-based
// number into the negative descriptor value that item() returns.
extern "C" int32_t exi_hook(const int32_t *, const char *, int32_t *d, int32_t *status, size_t) {
  d[0] = g.column;
  d[1] = 8;
  d[2] = 6;
  d[3] = 2;
  d[4] = 12;
  *status = 0;
  return 0;
}
// Answers a fixed 4.5 and records the column it was asked for, so a test can check both the value
// coming back and the number going out.
extern "C" int32_t dec_hook(double *number, const int32_t *, const int32_t *column,
                            int32_t *status, char *, size_t) {
  g.decoded_column = *column;
  *number = 4.5;
  *status = 0;
  return 0;
}
extern "C" int32_t join_hook(const int32_t *, const double *, const char *, const int32_t *d,
                             const int32_t *operation, int32_t *status, size_t) {
  g.join_operation = *operation;
  g.join_column = d[0];
  *status = 0;
  return 0;
}
extern "C" int32_t buf_hook(const int32_t *, const double *, const double *, const char *,
                            const char *, const int32_t *, const int32_t *, const int32_t *,
                            int32_t *status, size_t, size_t) {
  *status = g.buffer_status;
  return 0;
}
// Answers 3, which differs from the -1 of a buffered cursor, so the test can tell whether the
// provider was asked.
extern "C" int32_t opt_hook(const int32_t *, const int32_t *, const int32_t *, const int32_t *,
                            int32_t *status) {
  *status = 3;
  return 0;
}

class ProviderCursorTest : public CursorTest {
 protected:
  void SetUp() override {
    CursorTest::SetUp();
    g = Provider{};
  }
  // Empties the eight slots that serve() fills, so a following test that counts on having no
  // provider finds none. Slots filled elsewhere, such as those for native selection, must be
  // cleared by the test that sets them.
  void TearDown() override {
    for (int32_t slot : {QXF_SLOT_IDBOPN, QXF_SLOT_IDBGET, QXF_SLOT_IDBNXT, QXF_SLOT_IDBEXI,
                         QXF_SLOT_IDBDEC, QXF_SLOT_IDBJOIN, QXF_SLOT_IDBBUF, QXF_SLOT_IDBOPT})
      CALL_SetCall(FEAT_Call(), slot, nullptr);
    CursorTest::TearDown();
  }
  // Registers the hooks. The lambda takes any function pointer because the hooks differ in
  // signature while a slot holds an untyped pointer. A test calls this before its first open,
  // since without hooks the open answers -1.
  static void serve() {
    auto set = [](int32_t slot, auto *fn) {
      CALL_SetCall(FEAT_Call(), slot, reinterpret_cast<void *>(fn));
    };
    set(QXF_SLOT_IDBOPN, &open_hook);
    set(QXF_SLOT_IDBGET, &get_hook);
    set(QXF_SLOT_IDBNXT, &next_hook);
    set(QXF_SLOT_IDBEXI, &exi_hook);
    set(QXF_SLOT_IDBDEC, &dec_hook);
    set(QXF_SLOT_IDBJOIN, &join_hook);
    set(QXF_SLOT_IDBBUF, &buf_hook);
    set(QXF_SLOT_IDBOPT, &opt_hook);
  }
  Opened open_external() { return open_cursor("LINEAR", 1, "K", 5, "OTHERDB"); }
};

TEST_F(ProviderCursorTest, WithoutAProviderAnExternalOpenFailsAndLeavesTheCursorClosed) {
  const Opened o = open_external();
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(qxf::dbi::cursor(1)->channel, -1);
  // The LINK open needs a related table to succeed. That it receives cursor 1 shows the failed
  // external open did not keep that number.
  related({1, 2});
  EXPECT_EQ(open_cursor("LINK", 1).cursor, 1);
}

TEST_F(ProviderCursorTest, AProviderColumnIsCountedFromOneInTheDescriptorAndFromZeroInTheHook) {
  serve();
  Opened o;
  // Five opens without a close bring the cursor number to 5. Descriptor element 0 is then -(5 *
  // 1000000 + 0 + 1) = -5000001 for the provider's column 0, and decoding subtracts the one again.
  for (int i = 0; i < 5; ++i) o = open_external();
  ASSERT_EQ(o.status, 0);
  ASSERT_EQ(o.cursor, 5);
  const Desc d = item(5, "COL");
  EXPECT_EQ(d[0], -5000001);
  ASSERT_EQ(get(5, 1), 0);
  const Value v = decode(d);
  EXPECT_EQ(v.number, 4.5);
  EXPECT_EQ(g.decoded_column, 0);

  // Columns that do not fit beside the cursor number are not found.
  for (int32_t column : {999999, 1500000, -4}) {
    // 999999 plus one is 1000000, which would spill into the cursor's digits, and -4 gives no
    // positive column number. Both ends must answer -1.
    g.column = column;
    Field<16> n("WIDE");
    Desc wide{};
    int32_t st = 99, c = 5;
    rdbexi_(&c, n.data, wide.data(), &st, n.size());
    EXPECT_EQ(st, -1) << column;
  }
  // The largest column that fits: 999998 + 1 = 999999, giving -5999999 for cursor 5.
  g.column = 999998;
  EXPECT_EQ(item(5, "LAST")[0], -5999999);
}

TEST_F(ProviderCursorTest, NoRowsOnAGetIsMinusOneButANextPassesItOn) {
  serve();
  const Opened o = open_external();
  const Desc d = item(o.cursor, "COL");
  // The get turns the provider's 100 into -1, while the next further down returns 100 unchanged.
  // After either one the cursor has no row, so decoding answers -3.
  g.get_status = 100;
  EXPECT_EQ(get(o.cursor, 3), -1);
  EXPECT_EQ(decode(d).status, -3);
  g.get_status = 0;
  EXPECT_EQ(get(o.cursor, 3), 0);
  g.next_status = 100;
  EXPECT_EQ(next(o.cursor, 3), 100);
  EXPECT_EQ(decode(d).status, -3);
}

TEST_F(ProviderCursorTest, ABufferedCursorJoinsThroughTheProviderAndIsNotOptimised) {
  serve();
  const Opened o = open_external();
  const Desc d = item(o.cursor, "COL");
  Field<320> text, high, low;
  const double key = 2, top = 9, bottom = 1;
  int32_t c = o.cursor, join = 0, st = 99, size = 10, selected = 5, mode = 1, hash = 0,
          kind = 1, buffered = 0, hash_status = 0;
  // Not yet buffered, so the call reaches opt_hook and brings back its 3.
  rdbopt_(&c, &size, &selected, &mode, &st);
  EXPECT_EQ(st, 3);
  rdbjoin_(&c, &key, text.data, &join, d.data(), &st, text.size());
  EXPECT_EQ(g.gets, 1);  // a plain get while not buffered
  // A buffer call that the provider refuses must leave the cursor unbuffered, so the flag read
  // next is still 0.
  g.buffer_status = -2;
  rdbbuf_(&c, &top, &bottom, high.data, low.data, &hash, &kind, d.data(), &st, high.size(),
          low.size());
  rdbgoi_(&c, &hash_status, &buffered);
  EXPECT_EQ(buffered, 0);
  g.buffer_status = 0;
  rdbbuf_(&c, &top, &bottom, high.data, low.data, &hash, &kind, d.data(), &st, high.size(),
          low.size());
  rdbgoi_(&c, &hash_status, &buffered);
  EXPECT_EQ(buffered, 1);
  EXPECT_EQ(hash_status, 1);
  // Once buffered, the answer is -1 and the provider's 3 no longer comes through.
  rdbopt_(&c, &size, &selected, &mode, &st);
  EXPECT_EQ(st, -1);
  // With buffering on, the join goes to join_hook as operation 2 and the following one as
  // operation 4. Descriptor column 1 arrives as 0, and the get count stays at the 1 left by the
  // unbuffered join.
  rdbjoin_(&c, &key, text.data, &join, d.data(), &st, text.size());
  EXPECT_EQ(g.join_operation, 2);
  EXPECT_EQ(g.join_column, 0);
  rdbjnxt_(&c, &key, text.data, &join, d.data(), &st, text.size());
  EXPECT_EQ(g.join_operation, 4);
  EXPECT_EQ(g.gets, 1);
}

}  // namespace

namespace {

// These counters lie outside Provider, so the fixture does not reset them. The totals checked
// below count from the zeros set here.
int g_fetched = 0, g_closed = 0;
extern "C" int32_t nop_hook(int32_t *handle, const char *, const char *, const char *,
                            const int32_t *, const char *, int32_t *status, size_t, size_t, size_t,
                            size_t) {
  *handle = 9;
  *status = 0;
  return 0;
}
// Delivers two rows with keys 1 and 2 and answers 100 on the third call. The handle must be the 9
// that nop_hook gave out.
extern "C" int32_t nfe_hook(double *key, const int32_t *handle, int32_t *status, char *, size_t) {
  EXPECT_EQ(*handle, 9);
  *key = ++g_fetched;
  *status = g_fetched <= 2 ? 0 : 100;
  return 0;
}
extern "C" int32_t ncl_hook(const int32_t *) {
  ++g_closed;
  return 0;
}

TEST_F(ProviderCursorTest, NativeSelectionFetchesRowsUntilTheProviderHasNoMore) {
  Field<32> db("OTHERDB"), column("ID"), type("LINEAR");
  Field<128> table("ORDERS");
  Field<1024> text("ID > 3");
  const int32_t key_class = 3;
  int32_t st = 99;
  rdbnat_(db.data, table.data, column.data, &key_class, type.data, text.data, &st, db.size(),
          table.size(), column.size(), type.size(), text.size());
  EXPECT_EQ(st, -1) << "no provider";
  CALL_SetCall(FEAT_Call(), QXF_SLOT_IDBNOP, reinterpret_cast<void *>(&nop_hook));
  CALL_SetCall(FEAT_Call(), QXF_SLOT_IDBNFE, reinterpret_cast<void *>(&nfe_hook));
  CALL_SetCall(FEAT_Call(), QXF_SLOT_IDBNCL, reinterpret_cast<void *>(&ncl_hook));
  rdbnat_(db.data, table.data, column.data, &key_class, type.data, text.data, &st, db.size(),
          table.size(), column.size(), type.size(), text.size());
  EXPECT_EQ(st, 0);
  // Two rows plus the call that answers 100 make three fetches. The selection is then closed once.
  EXPECT_EQ(g_fetched, 3);
  EXPECT_EQ(g_closed, 1);
  // TearDown does not cover these three slots, so they are emptied here.
  for (int32_t slot : {QXF_SLOT_IDBNOP, QXF_SLOT_IDBNFE, QXF_SLOT_IDBNCL})
    CALL_SetCall(FEAT_Call(), slot, nullptr);
}

}  // namespace
