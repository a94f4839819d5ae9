// Start-up and shut-down of the layer, the family hooks, and the call
// registry.
//
// The registry answers CALL_GetCall on every wrapped call of qxfeat, so it is
// one vector per table with a cached last table: a slot lookup is an index.
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "fault.hpp"
#include "lifecycle.hpp"
#include "openfiles.hpp"
#include "qxbase/lasting.hpp"
#include "qxbase/startup.h"
#include "qxbase/testing.hpp"

namespace qxb::lifecycle {
namespace {

struct Family {
  const char *name;
  Hook start, end, reset;
};

// Built on first use, because other source files call add from initializers of namespace-scope
// constants, which may run before this file's own statics are set up.
std::vector<Family> &families() {
  static std::vector<Family> &f = qxb::lasting<std::vector<Family>>();
  return f;
}

}  // namespace

// Returns true so that a constant's initializer can make the call. The name pointer is stored as
// given, so it must outlive the registry; a null hook is skipped by the runs below.
bool add(const char *family, Hook start, Hook end, Hook reset) {
  families().push_back({family, start, end, reset});
  return true;
}

void run_start() {
  for (const auto &f : families())
    if (f.start) f.start();
}

void run_end() {
  // Shut down in the reverse order of registration.
  auto &fs = families();
  for (auto it = fs.rbegin(); it != fs.rend(); ++it)
    if (it->end) it->end();
}

void run_reset() {
  for (const auto &f : families())
    if (f.reset) f.reset();
}

}  // namespace qxb::lifecycle

namespace {

bool started = false;

struct Registry {
  std::unordered_map<void *, std::vector<void *>> tables;
  void *last_table = nullptr;
  // Stays valid while tables are added, since rehashing an unordered_map does not move its
  // elements, and no table is erased here. Erasing one would require clearing this cache.
  std::vector<void *> *last_slots = nullptr;

  std::vector<void *> *find(void *table) {
    // The second test matters before the first lookup, when a null table would equal the initial
    // last_table.
    if (table == last_table && last_slots != nullptr) return last_slots;
    auto it = tables.find(table);
    if (it == tables.end()) return nullptr;
    last_table = table;
    last_slots = &it->second;
    return last_slots;
  }
  std::vector<void *> &get(void *table) {
    auto &v = tables[table];
    last_table = table;
    last_slots = &v;
    return v;
  }
};

Registry &registry() {
  static Registry &r = qxb::lasting<Registry>();
  return r;
}

}  // namespace

extern "C" {

int32_t baseinitC(void) {
  if (qxb::fault::check("baseinitC")) return 0;
  // A repeated call succeeds without running the start hooks again; the flag is cleared by
  // baseendC.
  if (!started) {
    qxb::lifecycle::run_start();
    started = true;
  }
  return 1;
}

int32_t baseendC(void) {
  if (qxb::fault::check("baseendC")) return 0;
  // Open files are closed before the end hooks take down the state their close routines use.
  qxb::openfiles::close_all();
  qxb::lifecycle::run_end();
  started = false;
  return 1;
}

int32_t qxb_started(void) { return started ? 1 : 0; }

int32_t CALL_CheckRegister(void *table) {
  if (qxb::fault::check("CALL_CheckRegister")) return 0;
  if (table == nullptr) return 0;
  // Creates an empty slot vector for a new table; a known table keeps its routines.
  registry().get(table);
  return 1;
}

void *CALL_GetCall(void *table, int32_t slot) {
  auto *slots = registry().find(table);
  if (slots == nullptr || slot < 0 || static_cast<std::size_t>(slot) >= slots->size())
    return nullptr;
  return (*slots)[static_cast<std::size_t>(slot)];
}

int32_t CALL_SetCall(void *table, int32_t slot, void *routine) {
  if (slot < 0) return -1;
  auto &slots = registry().get(table);
  // Setting slot 5 of an empty table grows it to 6 slots, with 0 to 4 null.
  if (static_cast<std::size_t>(slot) >= slots.size()) slots.resize(static_cast<std::size_t>(slot) + 1);
  slots[static_cast<std::size_t>(slot)] = routine;
  return 0;
}

void CALL_ClearAll(void *table) {
  // The size is kept, and an unknown table is not created.
  if (auto *slots = registry().find(table)) slots->assign(slots->size(), nullptr);
}

}  // extern "C"

namespace qxb::testing {

void reset_all() {
  fault::reset();
  stop_crash_points();
  for (auto &[table, slots] : registry().tables) slots.assign(slots.size(), nullptr);
  lifecycle::run_reset();
}

}  // namespace qxb::testing
