// Start-up and shut-down of the tabular engine.
//
// The start-up puts every static table of the engine and of its neighbours
// (translator tables, relate layer, index state, relational interface,
// relate environment, second access path, MTREE channels) into a known empty
// state in a fixed order and defines the nine standard pseudo-items in
// their fixed slots ($RECNO is slot 2: the record routines rely on it).
// The shut-down closes every channel the host left open, reporting each.
//
// State: none of its own.
#include <cstdint>

#include "tabledb/trnstate.hpp"
#include "frame/entry.hpp"
#include "frame/steps.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/vfile.h"
#include "qxfeat/expr.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"
#include "tabledb/hooks.hpp"
#include "tabledb/tabnames.hpp"

int32_t tavint2_(void) {
  return qxf::entry(int32_t{0}, [] {
    qxf::tav::Engine &e = qxf::tav::engine();
    for (qxf::tav::Channel &c : e.channels) c = qxf::tav::Channel{};
    e.channel_map[0] = 0;
    qxf::trn::clear_tables();
    const int32_t off = 0;
    tavscm_(&off);
    qxf::tav::reset_temp_counter();
    qxf::tav::hooks.start_relate_items();
    qxf::tav::hooks.start_index();
    tavasp_(&off);
    const int32_t one = 1;
    tavasm_(&one);
    qxf::tav::hooks.start_dbi();
    qxf::tav::hooks.start_relates();
    tvxint_();
    vinit_();
    qxf::tav::hooks.start_mtree();
    const int32_t tables = 3;
    swpini_(&tables);
    qxf::trn::define_standard_pseudo_items();
    qxf::trn::free_equations();
    tavgag_(&off);
    tavwoo_(&off, &off);
    return int32_t{0};
  });
}

void tavend_(void) {
  qxf::entry([] {
    for (int32_t ch = 1; ch <= qxf::tav::kChannels; ++ch) {
      if (qxf::tav::engine().channels[ch - 1].is_free()) continue;
      tavcls_(&ch);
      qxf::tav::msg::tag("TAVEND");
      qxf::tav::msg::number(ch);
      qxf::tav::msg::nonfatal("TQP channel# %1% was not properly closed");
    }
    qxf::tav::hooks.end_dbi();
  });
}
