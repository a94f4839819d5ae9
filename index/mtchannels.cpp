// MTREE channel table and its start-up reset (see mtchannels.hpp).
#include "index/mtchannels.hpp"

#include "frame/entry.hpp"
#include "index/mtcache.hpp"
#include "qxbase/lasting.hpp"
#include "qxfeat/index.h"

namespace qxf::mt {

std::array<Channel, kChannels> &channels() {
  static std::array<Channel, kChannels> &table = qxb::lasting<std::array<Channel, kChannels>>();
  return table;
}

Channel *channel(int n) {
  if (n < 1 || n > kChannels) return nullptr;
  return &channels()[n - 1];
}

bool is_open(int n) {
  const Channel *c = channel(n);
  return c != nullptr && c->handle != 0;
}

Channel *held_channel(int n) {
  Channel *c = channel(n);
  return c != nullptr && c->handle != 0 ? c : nullptr;
}

Channel *open_channel(int n) {
  Channel *c = held_channel(n);
  return c != nullptr && !c->damaged ? c : nullptr;
}

}  // namespace qxf::mt

// Marks all 30 MTREE channels free, without closing anything: the tabular
// start-up calls it once, when no channel can be open.
void mtinit_(void) {
  qxf::entry([] {
    for (qxf::mt::Channel &c : qxf::mt::channels()) c.handle = 0;
    qxf::mt::cache::drop_all();
  });
}
