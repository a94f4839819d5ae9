// MTREE search and scan: seeks, top, next along the right brothers of the
// leaves, the node search and the key comparison of an MTREE channel.
//
// State: the channel's level, path, position and current node, which
// survive between calls so that a scan can be continued.  A seek's status
// describes only the leaf it reaches.  Reading past the end is no failure:
// status -2 and record number 0, however often it is asked.  A scan crosses
// at most as many right brothers as the file has nodes (a loop in a
// damaged file is a read error, not a hang).
#include <algorithm>
#include <cstring>

#include "frame/entry.hpp"
#include "index/mtnode.hpp"
#include "qxbase/field.hpp"
#include "qxfeat/index.h"

namespace qxf::mt {

std::int32_t next_entry(Channel &c, Entry &e, std::string_view tag) {
  e.pointer = 0;
  if (c.level < 1 || (c.level > 1 && c.current == 0)) return -2;
  c.position = std::max(c.position, 1);
  const unsigned char *b = level_node(c);
  if (c.level == 1) {
    if (c.position > count(b)) return -2;
  } else {
    while (c.position > count(b)) {
      const std::int32_t br = brother(b);
      if (br == 0) return -2;
      b = move_to_brother(c, br, tag);
      c.position = 1;
    }
  }
  std::memcpy(e.key.data(), key(c, b, c.position), width(c));
  e.pointer = child(b, c.position);
  e.node = c.level == 1 ? c.root : c.current;
  e.index = c.position;
  ++c.position;
  if (c.position <= count(b)) return 0;
  if (c.level == 1) return -1;
  const std::int32_t br = brother(b);
  if (br == 0) return -1;
  move_to_brother(c, br, tag);
  c.position = 1;
  return 0;
}

std::int32_t deliver(Channel &c, Entry &e, double &number) {
  const std::int32_t st = next_entry(c, e, "MTNEXT");
  if (st != -2 && c.key_kind != kKindText)
    number = key_number(c, e.key.data(), e.pointer, e.node, "MTNEXT");
  return st;
}

}  // namespace qxf::mt

using namespace qxf::mt;

void mtseek_(const int32_t *channel, const double *number, const char *text, const int32_t *first,
             int32_t *status, size_t text_len) {
  qxf::entry([&] {
    Channel *c = open_channel(*channel);
    if (c == nullptr) {
      *status = -1;
      return;
    }
    *status = -1;
    *status = seek(*c, Value{*number, text, text_len}, *first, "MTSEEK");
  });
}

void mttop_(const int32_t *channel) {
  qxf::entry([&] {
    if (Channel *c = open_channel(*channel)) top(*c, "MTTOP");
  });
}

// The entry's key goes out by kind: B and F of width 4 as the number
// widened, C as its bytes blank-padded to the text field (cut when the
// field is shorter), the other kinds as the decoded number.
void mtnext_(const int32_t *channel, double *number, char *text, int32_t *record, int32_t *status,
             size_t text_len) {
  qxf::entry([&] {
    *record = 0;
    *status = -2;
    Channel *c = open_channel(*channel);
    if (c == nullptr) return;
    Entry e;
    const std::int32_t st = deliver(*c, e, *number);
    if (st != -2 && c->key_kind == kKindText)
      qxb::put_field(text, text_len,
                     std::string_view(reinterpret_cast<const char *>(e.key.data()), width(*c)));
    *record = e.pointer;
    *status = st;
  });
}

void mtscan_(const int32_t *channel, const double *number, const char *text, const int32_t *first,
             int32_t *status, size_t text_len) {
  qxf::entry([&] {
    Channel *c = open_channel(*channel);
    *status = -1;
    if (c == nullptr || (c->level > 1 && c->current == 0)) return;
    *status = scan(*c, Value{*number, text, text_len}, *first, "MTSCAN");
  });
}

void mtcmp_(const int32_t *channel, const double *number, const char *text, int32_t *result,
            size_t text_len) {
  qxf::entry([&] {
    Channel *c = open_channel(*channel);
    if (c == nullptr || c->level < 1 || (c->level > 1 && c->current == 0)) return;
    const unsigned char *b = level_node(*c);
    if (c->position < 1 || c->position > count(b)) return;
    const std::int32_t node = c->level == 1 ? c->root : c->current;
    *result = compare(*c, b, c->position, Value{*number, text, text_len}, node, "MTCMP");
  });
}
