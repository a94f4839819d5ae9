// The relate layer's answers to the engine's hooks (tabledb/hooks.hpp):
// whether a table channel has relate chains attached, which channel owns
// an open chain of a given path, the commit or roll-back of the cursors a
// channel's chains hold, and, through the layer's exported routines, the
// opening of a chain (tavrio_), the positioning of a channel's chains on a
// record (tavrip_) and their release at the close (tavric_, then tavrse_).
//
// State: none of its own; the table is filled when the library is loaded.
#include <string_view>

#include "qxbase/field.hpp"
#include "qxfeat/relate.h"
#include "qxfeat/tabledb.h"
#include "relate/relpos.hpp"
#include "relate/relslots.hpp"
#include "relate/rqs.hpp"
#include "tabledb/hooks.hpp"

namespace {

std::int32_t relate_owner(std::string_view relate_path) {
  for (const qxf::rel::Slot &s : qxf::rel::slot_table().slots) {
    if (s.use == 0) continue;
    if (qxb::trim_field(s.path.data(), s.path.size()) != relate_path) continue;
    if (!qxf::rel::has_relates(s.owner)) continue;
    return s.owner;
  }
  return 0;
}

const bool kFilled = [] {
  qxf::tav::Hooks &h = qxf::tav::hooks;
  h.has_relates = [](std::int32_t ch) { return qxf::rel::has_relates(ch); };
  h.relate_owner = &relate_owner;
  h.save_relate_cursors = [](std::int32_t ch, bool commit) { qxf::rel::save_cursors(ch, commit); };
  h.open_relate = [](std::int32_t ch, std::string_view path, std::int32_t access,
                     std::int32_t *cursor, std::int32_t *status) {
    tavrio_(&ch, path.data(), &access, cursor, status, path.size());
  };
  h.position_relates = [](std::int32_t ch, const void *record, std::int32_t record_len,
                          std::int32_t *status) { tavrip_(&ch, record, &record_len, status); };
  h.close_relates = [](std::int32_t ch) {
    tavric_(&ch);
    tavrse_(&ch);
  };
  h.read_relates = [](std::int32_t ch, const void *record, std::int32_t record_len,
                      std::int32_t *status) { tavrig_(&ch, record, &record_len, status); };
  h.cache_search = [](std::int32_t ch, std::int32_t count, std::int32_t entry_length,
                      std::int32_t *list, std::int32_t *entries, std::int32_t *fresh) {
    return rqsearch_(&ch, &count, &entry_length, list, entries, fresh);
  };
  h.cache_off = [] { disable_rqs_(); };
  h.cache_on = [] { return qxf::rel::rqs_on(); };
  h.cache_holds = [](std::int32_t ch) { return qxf::rel::rqs_holds(ch); };
  h.start_relate_items = [] { tavrii_(); };
  h.start_relates = [] { relini_(); };
  return true;
}();

}  // namespace
