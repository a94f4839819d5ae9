// The value-argument twins of the coverage attribute tables and the history
// archives: numbers by value, NUL-terminated strings, the status (the
// channel, the flag) as the result.  Each calls its routine once, through
// the call-table wrapper where the routine has a slot; they keep no state.
#include <cstdint>

#include "frame/twin.hpp"
#include "qxfeat/tabledb.h"

namespace twin = qxf::twin;
using twin::handle;
using twin::out;

namespace {

constexpr std::size_t kTableNameField = 32;  // the temporary table's name

}  // namespace

int32_t tavcatC(const char *cover, int32_t type, const char *subclass, int32_t templ) {
  return twin::opened(-1, &tavcat_, handle, cover, type, subclass, templ, out);
}

int32_t tavcstC(char *name, const char *cover, int32_t type, const char *subclass,
                int32_t templ) {
  return twin::opened(-1, &tavcst_, handle, twin::Into<kTableNameField>{name}, cover, type,
                      subclass, templ, out);
}

int32_t tavdatC(const char *cover, int32_t type, const char *subclass, int32_t flag) {
  return twin::result(-1, &tavdat_, cover, type, subclass, flag, out);
}

int32_t taveatC(const char *cover, int32_t type, const char *subclass) {
  return twin::result(0, &taveat_, cover, type, subclass, out);
}

int32_t tavrstC(const char *name, const char *cover, int32_t type, const char *subclass) {
  return twin::result(-1, &tavrst_, name, cover, type, subclass, out);
}

int32_t tavhaaC(const char *cover, int32_t type, const char *subclass, int32_t archive) {
  return twin::opened(-1, &tavhaa_, handle, cover, type, subclass, archive, out);
}

int32_t tavhadC(const char *cover, int32_t type, const char *subclass, int32_t archive) {
  return twin::result(-1, &tavhad_, cover, type, subclass, archive, out);
}

int32_t tavhaeC(const char *cover, int32_t type, const char *subclass) {
  return twin::result(0, &tavhae_, cover, type, subclass, out);
}

int32_t tavhcpC(int32_t from, int32_t to) {
  return twin::result(-1, &tavhcp_, from, to, out);
}

int32_t tavhfaC(const char *name, const char *dir, const char *owner, int32_t archive) {
  return twin::opened(-1, &tavhfa_, handle, name, dir, owner, archive, out);
}

int32_t tavhfdC(const char *name, const char *dir, const char *owner, int32_t archive) {
  return twin::result(-1, &tavhfd_, name, dir, owner, archive, out);
}

int32_t tavhfeC(const char *name, const char *dir, const char *owner) {
  return twin::result(0, &tavhfe_, name, dir, owner, out);
}

int32_t tavhffC(int32_t channel) {
  return twin::result(0, &tavhff_, channel, out);
}
