// The DBI environment and cursors (dbicursors.hpp): the start and end of
// the relational interface, which the tabular start-up and shut-down call,
// and the cursor routines.  Every cursor routine checks its cursor and hands
// the work on by the cursor's database kind: to the TAVO-side cursors
// (dbi/trv.hpp) for "TAVO", to the provider's hook of the same name for any
// other database.  Before each hook whose status decides the outcome the
// status is preset to a failure (-1), so that a database without a
// registered provider never looks like a success.
#include "dbi/dbicursors.hpp"

#include <string_view>

#include "frame/entry.hpp"
#include "qxbase/fatal.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "dbi/trv.hpp"
#include "qxfeat/dbi.h"
#include "qxfeat/frame.h"

namespace qxf::dbi {

namespace {

// The control verb values after the start: DEFAULT_COMMIT_BEHAVIOR 0
// (automatic), the relate WHERE clause 0, DEFAULT_HASH_STATUS 1, the case
// sensitivity 0, SHOW_SQL 0, ZX_SECURITY 1.
constexpr std::array<std::int32_t, kVerbs> kVerbDefaults{0, 0, 1, 0, 0, 1};

}  // namespace

[[noreturn]] void fatal(std::string_view tag, std::string_view text) {
  mesrtn_(tag.data(), tag.size());
  const std::int32_t number = -1;
  fatal_(text.data(), &number, text.size());
  throw qxb::Fatal(std::string(tag), std::string(text));  // not reached
}

// The cursor check of the cursor routines: a number outside 1..30 is the
// fatal "Bad Channel Number.", a closed cursor "Channel not Open.", both
// under the routine's tag.
Cursor &checked(std::int32_t k, std::string_view tag) {
  Cursor *c = cursor(k);
  if (c == nullptr) fatal(tag, "Bad Channel Number.");
  if (c->channel == -1) fatal(tag, "Channel not Open.");
  return *c;
}

Environment &environment() {
  static Environment e;
  return e;
}

Cursor *cursor(std::int32_t k) {
  if (k < 1 || k > kCursors) return nullptr;
  return &environment().cursors[k - 1];
}

void close_cursor(std::int32_t k) {
  Cursor *c = cursor(k);
  if (c == nullptr || c->channel == -1) return;
  c->channel = -1;
  c->warned = 0;
}

}  // namespace qxf::dbi

using namespace qxf::dbi;

void rdbini_(void) {
  qxf::entry([] {
    Environment &e = environment();
    for (Cursor &c : e.cursors) c = Cursor{};
    e.verbs = kVerbDefaults;
    e.hash_status = 1;
    e.positioning = 0;
    idbini_();
    qxf::dbi::trv::init();
    e.process_id.fill(' ');
    for (Connection &c : e.connections) {
      c.database.fill(' ');
      c.text.fill(' ');
    }
  });
}

void rdbend_(void) {
  qxf::entry([] { idbend_(); });
}

