// The engine's hooks: once the library is loaded, the relate and index
// layers and the relational interface have filled every hook the engine
// calls, so that no call falls
// back to the default that stands for an absent layer.
#include <cstdint>

#include "support/qxtest.hpp"
#include "tabledb/hooks.hpp"

namespace {

using qxf::tav::Hooks;

TEST(EngineHooks, TheHigherLayersFillEveryHookAtLoad) {
  // A value-initialised Hooks holds the default functions. A hook counts as filled when the
  // library's table holds a different pointer from this one.
  const Hooks defaults{};
  const Hooks &h = qxf::tav::hooks;
  const struct {
    const char *name;
    // The comparison is made while the row is built and kept as a bool, since the hooks have
    // different signatures and could not share one pointer column. A hook without a row here is
    // not checked by this test.
    bool filled;
  } cases[] = {
      {"has_relates", h.has_relates != defaults.has_relates},
      {"relate_owner", h.relate_owner != defaults.relate_owner},
      {"save_relate_cursors", h.save_relate_cursors != defaults.save_relate_cursors},
      {"open_relate", h.open_relate != defaults.open_relate},
      {"position_relates", h.position_relates != defaults.position_relates},
      {"close_relates", h.close_relates != defaults.close_relates},
      {"cursor_item", h.cursor_item != defaults.cursor_item},
      {"index_opening", h.index_opening != defaults.index_opening},
      {"index_opened", h.index_opened != defaults.index_opened},
      {"index_closed", h.index_closed != defaults.index_closed},
      {"index_marks_lookups", h.index_marks_lookups != defaults.index_marks_lookups},
      {"index_mark_lookup", h.index_mark_lookup != defaults.index_mark_lookup},
      {"index_mark_related", h.index_mark_related != defaults.index_mark_related},
      {"index_mark_every_item", h.index_mark_every_item != defaults.index_mark_every_item},
      {"index_item_changed", h.index_item_changed != defaults.index_item_changed},
      {"index_first_write", h.index_first_write != defaults.index_first_write},
      {"index_end_first_write", h.index_end_first_write != defaults.index_end_first_write},
      {"index_close_redate", h.index_close_redate != defaults.index_close_redate},
  };
  for (const auto &c : cases) EXPECT_TRUE(c.filled) << c.name;
}

// The calls go through a local Hooks, so the answers are the defaults' own whatever the loaded
// layers have put into the library's table.
TEST(EngineHooks, TheDefaultsAnswerAsIfNoLayerWereThere) {
  const Hooks d{};
  EXPECT_FALSE(d.has_relates(1));
  EXPECT_EQ(d.relate_owner("ROADS"), 0);
  EXPECT_FALSE(d.index_marks_lookups(1));
  EXPECT_FALSE(d.index_item_changed(1, 1));
  EXPECT_FALSE(d.index_first_write(1));
  EXPECT_EQ(d.index_close_redate(1), qxf::tav::CloseRedate::kNothing);
  // Both seeds differ from what a failed open could be mistaken for: status has to change from 0
  // to -1, while cursor has to keep its 7.
  int32_t cursor = 7, status = 0;
  d.open_relate(1, "R1", 1, &cursor, &status);
  EXPECT_EQ(status, -1) << "no relate can be opened";
  EXPECT_EQ(cursor, 7);
  int32_t desc[5] = {};
  d.cursor_item(1, "ITEM", desc, &status);
  EXPECT_EQ(status, -1);
}

}  // namespace
