// The value-argument twins of the table channel, definition and item
// routines: numbers by value, NUL-terminated strings, the status
// (or the channel, the kind, the fact) as the result.  Each calls its
// routine once, through the call-table wrapper where the routine has a
// slot; they keep no state and test nothing of their own.
#include <cstdint>

#include "frame/twin.hpp"
#include "qxfeat/frame.h"
#include "qxfeat/tabledb.h"

namespace twin = qxf::twin;
using twin::out;

int32_t tavintC(void) {
  return twin::result(0, &tavint_);
}

// Channels still in use are closed here one by one, each with a non-fatal "not properly closed"
// message, so a host that wants a quiet shut-down calls tavclsC first. tavend_ returns nothing and
// has no status argument: the 0 does not tell whether channels were left open.
int32_t tavendC(void) {
  return twin::result(0, &tavend_);
}

int32_t tavclsC(int32_t channel) {
  return twin::result(0, &tavcls_, channel);
}

int32_t tavopnC(const char *name, const char *dir, const char *owner, int32_t mode,
                int32_t *channel, int32_t *count, int32_t *reclen) {
  // The channel number, count and record length come back through the caller's pointers; out
  // stands in the place of the routine's last argument, whose value becomes the result.
  return twin::result(-1, &tavopn_, name, dir, owner, mode, channel, count, reclen, out);
}

int32_t tavdefC(const char *name, const char *dir, const char *owner, int32_t templ,
                int32_t *channel) {
  return twin::result(-1, &tavdef_, name, dir, owner, templ, channel, out);
}

int32_t tavoatC(const char *cover, int32_t type, const char *sub, int32_t mode) {
  // The routine yields both a handle, its first argument, and a status, its last; the C caller has
  // no pointer for the handle, so one return value must serve for both.
  return twin::opened(-1, &tavoat_, twin::handle, cover, type, sub, mode, out);
}

// The six carried values go to the routine as 16-bit numbers.
int32_t tavadiC(int32_t channel, int32_t mode, const char *name, const char *alternate,
                const char *follow, int32_t type, int32_t width, int32_t output_width,
                int32_t decimals, int32_t carried1, int32_t carried2, int32_t carried3,
                int32_t carried4, int32_t carried5, int32_t carried6, int32_t start) {
  // Only the low 16 bits survive: 32767 passes unchanged, but 40000 arrives as -25536. The widths,
  // decimals and start stay 32-bit.
  const auto c = [](int32_t v) { return static_cast<int16_t>(v); };
  return twin::result(-1, &tavadi_, channel, mode, name, alternate, follow, type, width,
                      output_width, decimals, c(carried1), c(carried2), c(carried3), c(carried4),
                      c(carried5), c(carried6), start, out);
}

int32_t tavex2C(int32_t channel, const char *name, int32_t *descriptor) {
  return twin::result(0, &tavex2_, channel, name, descriptor, out);
}

int32_t tavexiC(int32_t channel, const char *name, int32_t *descriptor) {
  return twin::result(0, &tavexi_, channel, name, descriptor, out);
}

int32_t tavrniC(int32_t channel, const char *old_name, const char *new_name) {
  return twin::result(-1, &tavrni_, channel, old_name, new_name, out);
}

void tavordC(int32_t channel, const int32_t *descriptor, int32_t *ordinal) {
  twin::run(&tavord_, channel, descriptor, ordinal);
}

int32_t tavxtnC(int32_t channel, const char *path) {
  return twin::result(-1, &tavxtn_, channel, path, out);
}

int32_t taversC(const char *name, const char *dir, const char *owner, int32_t flag) {
  return twin::result(-1, &tavers_, name, dir, owner, flag, out);
}

int32_t tavrnfC(const char *old_name, const char *new_name, const char *dir, const char *owner) {
  return twin::result(-1, &tavrnf_, old_name, new_name, dir, owner, out);
}

int32_t tavgf0C(int32_t channel, int32_t kind, char *path) {
  // Paths run to 255 characters, so the caller's buffer needs 256 bytes to hold the longest with
  // its NUL.
  return twin::result(-1, &tavgf0_, channel, kind, twin::Into<255>{path}, out);
}

int32_t tavftiC(int32_t channel, char *path, int32_t *dir_record, int32_t *items_unit,
                int32_t *item_count, int32_t *lengths) {
  return twin::result(-1, &tavfti_, channel, twin::InPlace{path}, dir_record, items_unit,
                      item_count, lengths, out);
}

int32_t tavinfC(int32_t channel, int32_t kode) {
  // No out is passed, so the answer is the routine's own function value, not a status argument.
  return twin::result(0, &tavinf_, channel, kode);
}

void tavwooC(int32_t first, int32_t second) {
  // Start-up calls tavwoo_ with 0 and 0, so wait values must be set after it to last.
  twin::run(&tavwoo_, first, second);
}

int32_t tavasmC(int32_t iact) {
  // Start-up calls tavasm_ with 1, replacing a mode chosen earlier.
  return twin::result(0, &tavasm_, iact);
}

int32_t tavaspC(int32_t iact) {
  return twin::result(0, &tavasp_, iact);
}
