// The value-argument twins of the coverage attribute tables and the history
// archives: numbers by value, NUL-terminated strings, the status (the
// channel, the flag) as the result.  Each calls its routine once, through
// the call-table wrapper where the routine has a slot; they keep no state.
#include <cstdint>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxfeat/tabledb.h"

using qxf::twin::handle_or_status;
using qxf::twin::OutText;
using qxf::twin::Text;

namespace {

constexpr std::size_t kTableNameField = 32;  // the temporary table's name

}  // namespace

int32_t tavcatC(const char *cover, int32_t type, const char *subclass, int32_t templ) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text c(cover), s(subclass);
    int32_t channel = 0, status = 0;
    tavcat_(&channel, c.data, &type, s.data, &templ, &status, c.size, s.size);
    return handle_or_status(channel, status);
  });
}

int32_t tavcstC(char *name, const char *cover, int32_t type, const char *subclass,
                int32_t templ) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text c(cover), s(subclass);
    OutText<kTableNameField> table;
    int32_t channel = 0, status = 0;
    tavcst_(&channel, table.data(), c.data, &type, s.data, &templ, &status, table.size(), c.size,
            s.size);
    table.copy_to(name);
    return handle_or_status(channel, status);
  });
}

int32_t tavdatC(const char *cover, int32_t type, const char *subclass, int32_t flag) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text c(cover), s(subclass);
    int32_t status = 0;
    tavdat_(c.data, &type, s.data, &flag, &status, c.size, s.size);
    return status;
  });
}

int32_t taveatC(const char *cover, int32_t type, const char *subclass) {
  return qxf::entry(int32_t{0}, [&] {
    const Text c(cover), s(subclass);
    int32_t flag = 0;
    taveat_(c.data, &type, s.data, &flag, c.size, s.size);
    return flag;
  });
}

int32_t tavrstC(const char *name, const char *cover, int32_t type, const char *subclass) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text n(name), c(cover), s(subclass);
    int32_t status = 0;
    tavrst_(n.data, c.data, &type, s.data, &status, n.size, c.size, s.size);
    return status;
  });
}

int32_t tavhaaC(const char *cover, int32_t type, const char *subclass, int32_t archive) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text c(cover), s(subclass);
    int32_t channel = 0, status = 0;
    tavhaa_(&channel, c.data, &type, s.data, &archive, &status, c.size, s.size);
    return handle_or_status(channel, status);
  });
}

int32_t tavhadC(const char *cover, int32_t type, const char *subclass, int32_t archive) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text c(cover), s(subclass);
    int32_t status = 0;
    tavhad_(c.data, &type, s.data, &archive, &status, c.size, s.size);
    return status;
  });
}

int32_t tavhaeC(const char *cover, int32_t type, const char *subclass) {
  return qxf::entry(int32_t{0}, [&] {
    const Text c(cover), s(subclass);
    int32_t flags = 0;
    tavhae_(c.data, &type, s.data, &flags, c.size, s.size);
    return flags;
  });
}

int32_t tavhcpC(int32_t from, int32_t to) {
  return qxf::entry(int32_t{-1}, [&] {
    int32_t status = 0;
    tavhcp_(&from, &to, &status);
    return status;
  });
}

int32_t tavhfaC(const char *name, const char *dir, const char *owner, int32_t archive) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text n(name), d(dir), o(owner);
    int32_t channel = 0, status = 0;
    tavhfa_(&channel, n.data, d.data, o.data, &archive, &status, n.size, d.size, o.size);
    return handle_or_status(channel, status);
  });
}

int32_t tavhfdC(const char *name, const char *dir, const char *owner, int32_t archive) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text n(name), d(dir), o(owner);
    int32_t status = 0;
    tavhfd_(n.data, d.data, o.data, &archive, &status, n.size, d.size, o.size);
    return status;
  });
}

int32_t tavhfeC(const char *name, const char *dir, const char *owner) {
  return qxf::entry(int32_t{0}, [&] {
    const Text n(name), d(dir), o(owner);
    int32_t flags = 0;
    tavhfe_(n.data, d.data, o.data, &flags, n.size, d.size, o.size);
    return flags;
  });
}

int32_t tavhffC(int32_t channel) {
  return qxf::entry(int32_t{0}, [&] {
    int32_t flags = 0;
    tavhff_(&channel, &flags);
    return flags;
  });
}
