// The value-argument twins of the table channel, definition and item
// routines: numbers by value, NUL-terminated strings, the status
// (or the channel, the kind, the fact) as the result.  Each calls its
// routine once, through the call-table wrapper where the routine has a
// slot; they keep no state and test nothing of their own.
#include <array>
#include <cstdint>

#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"

using qxf::twin::OutText;
using qxf::twin::Text;

int32_t tavintC(void) {
  return qxf::entry(int32_t{0}, [] { return tavint_(); });
}

int32_t tavendC(void) {
  return qxf::entry(int32_t{0}, [] {
    tavend_();
    return int32_t{0};
  });
}

int32_t tavclsC(int32_t channel) {
  return qxf::entry(int32_t{0}, [&] {
    tavcls_(&channel);
    return int32_t{0};
  });
}

int32_t tavopnC(const char *name, const char *dir, const char *owner, int32_t mode,
                int32_t *channel, int32_t *count, int32_t *reclen) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text n(name), d(dir), o(owner);
    int32_t status = 0;
    tavopn_(n.data, d.data, o.data, &mode, channel, count, reclen, &status, n.size, d.size, o.size);
    return status;
  });
}

int32_t tavdefC(const char *name, const char *dir, const char *owner, int32_t templ,
                int32_t *channel) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text n(name), d(dir), o(owner);
    int32_t status = 0;
    tavdef_(n.data, d.data, o.data, &templ, channel, &status, n.size, d.size, o.size);
    return status;
  });
}

int32_t tavoatC(const char *cover, int32_t type, const char *sub, int32_t mode) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text c(cover), s(sub);
    int32_t channel = 0;
    int32_t status = 0;
    tavoat_(&channel, c.data, &type, s.data, &mode, &status, c.size, s.size);
    return qxf::twin::handle_or_status(channel, status);
  });
}

int32_t tavadiC(int32_t channel, int32_t mode, const char *name, const char *alternate,
                const char *follow, int32_t type, int32_t width, int32_t output_width,
                int32_t decimals, int32_t carried1, int32_t carried2, int32_t carried3,
                int32_t carried4, int32_t carried5, int32_t carried6, int32_t start) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text n(name), a(alternate), f(follow);
    const std::array<int16_t, 6> c{static_cast<int16_t>(carried1), static_cast<int16_t>(carried2),
                                   static_cast<int16_t>(carried3), static_cast<int16_t>(carried4),
                                   static_cast<int16_t>(carried5), static_cast<int16_t>(carried6)};
    int32_t status = 0;
    tavadi_(&channel, &mode, n.data, a.data, f.data, &type, &width, &output_width, &decimals, &c[0],
            &c[1], &c[2], &c[3], &c[4], &c[5], &start, &status, n.size, a.size, f.size);
    return status;
  });
}

int32_t tavex2C(int32_t channel, const char *name, int32_t *descriptor) {
  return qxf::entry(int32_t{0}, [&] {
    const Text n(name);
    int32_t kind = 0;
    tavex2_(&channel, n.data, descriptor, &kind, n.size);
    return kind;
  });
}

int32_t tavexiC(int32_t channel, const char *name, int32_t *descriptor) {
  return qxf::entry(int32_t{0}, [&] {
    const Text n(name);
    int32_t kind = 0;
    tavexi_(&channel, n.data, descriptor, &kind, n.size);
    return kind;
  });
}

int32_t tavrniC(int32_t channel, const char *old_name, const char *new_name) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text o(old_name), n(new_name);
    int32_t status = 0;
    tavrni_(&channel, o.data, n.data, &status, o.size, n.size);
    return status;
  });
}

void tavordC(int32_t channel, const int32_t *descriptor, int32_t *ordinal) {
  qxf::entry([&] { tavord_(&channel, descriptor, ordinal); });
}

int32_t tavxtnC(int32_t channel, const char *path) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text p(path);
    int32_t status = 0;
    tavxtn_(&channel, p.data, &status, p.size);
    return status;
  });
}

int32_t taversC(const char *name, const char *dir, const char *owner, int32_t flag) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text n(name), d(dir), o(owner);
    int32_t status = 0;
    tavers_(n.data, d.data, o.data, &flag, &status, n.size, d.size, o.size);
    return status;
  });
}

int32_t tavrnfC(const char *old_name, const char *new_name, const char *dir, const char *owner) {
  return qxf::entry(int32_t{-1}, [&] {
    const Text a(old_name), b(new_name), d(dir), o(owner);
    int32_t status = 0;
    tavrnf_(a.data, b.data, d.data, o.data, &status, a.size, b.size, d.size, o.size);
    return status;
  });
}

int32_t tavgf0C(int32_t channel, int32_t kind, char *path) {
  return qxf::entry(int32_t{-1}, [&] {
    OutText<255> out;
    int32_t status = 0;
    tavgf0_(&channel, &kind, out.data(), &status, out.size());
    out.copy_to(path);
    return status;
  });
}

int32_t tavftiC(int32_t channel, char *path, int32_t *dir_record, int32_t *items_unit,
                int32_t *item_count, int32_t *lengths) {
  return qxf::entry(int32_t{-1}, [&] {
    int32_t status = 0;
    tavfti_(&channel, path, dir_record, items_unit, item_count, lengths, &status,
            qxf::twin::kInPlaceWidth);
    qxf::twin::trim_in_place(path);
    return status;
  });
}

int32_t tavinfC(int32_t channel, int32_t kode) {
  return qxf::entry(int32_t{0}, [&] { return tavinf_(&channel, &kode); });
}

void tavwooC(int32_t first, int32_t second) {
  qxf::entry([&] { tavwoo_(&first, &second); });
}

int32_t tavasmC(int32_t iact) {
  return qxf::entry(int32_t{0}, [&] {
    tavasm_(&iact);
    return int32_t{0};
  });
}

int32_t tavaspC(int32_t iact) {
  return qxf::entry(int32_t{0}, [&] {
    tavasp_(&iact);
    return int32_t{0};
  });
}

