// What the table engine asks of the relates of a table channel besides
// positioning them (tavrig_, tavrip_): committing or rolling back the TAVO
// cursors that the channel's relate chains hold when the channel's scratch
// is committed or rolled back.
#pragma once

#include <cstdint>

namespace qxf::rel {

// For every relate chain open on table channel ch whose relate is defined,
// commits (commit true) or rolls back the TAVO cursors of its database.
void save_cursors(std::int32_t ch, bool commit);

}  // namespace qxf::rel
