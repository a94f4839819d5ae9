// The NAT builder: while the host writes the arcs of a coverage derived
// from another, it renumbers the nodes in the order in which they are met
// and keeps the output coverage's node attribute table in step: a node of
// the input coverage takes its input record, a new node an empty one; item
// 1 of each record is the value of the arc at which the node was first met,
// item 2 the node's new number (the record's own number).
//
// State: one build for the process: the input and output table channels,
// the record counter (the newest node number), the new number of every
// input node renumbered so far, the empty record and the descriptors of the
// output's first two items.  A node position of exactly 0.0 or 100.0 says
// that the node is an input node of that number; any other position, or a
// node number below 1, a node without an input record.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/entry.hpp"
#include "qxbase/lasting.hpp"
#include "qxfeat/coverage.h"
#include "qxfeat/tabledb.h"
#include "tabledb/channels.hpp"

namespace {

constexpr int32_t kNodeType = 4;        // the node attribute table's type
constexpr int32_t kClassPresent = 2;    // cfcexi_: the class and its table
constexpr int32_t kRead = 1;
constexpr int32_t kEraseRealFile = 1;   // tavdat_: the external table's data file too
constexpr int32_t kRecordLength = 2;    // tavinf_: the record length
constexpr float kStart = 0.0f;          // node positions of an input node
constexpr float kEnd = 100.0f;

struct Build {
  bool active = false;
  int32_t in = 0, out = 0;
  int32_t counter = 0;
  std::unordered_map<int32_t, int32_t> renumbered;  // input node -> new number
  std::vector<char> empty, work;
  int32_t item1[5] = {}, item2[5] = {};
};

Build &build() {
  static Build &b = qxb::lasting<Build>();
  return b;
}

void end(Build &b) {
  if (!b.active) return;
  tavcls_(&b.in);
  tavcls_(&b.out);
  b.renumbered.clear();
  b.active = false;
}

// The descriptor of item n (from 1) of the table on the channel; false when
// the table has no such item.
bool descriptor(int32_t channel, int32_t n, int32_t *d) {
  const qxf::tav::Channel *c = qxf::tav::open_channel(channel);
  qxf::tav::ItmRec r{};
  if (c == nullptr || n > c->item_count || !qxf::tav::read_item(*c, n, r)) return false;
  d[0] = r.start;
  d[1] = r.width;
  d[2] = r.type;
  d[3] = r.decimals;
  d[4] = r.output_width;
  return true;
}

// Writes the work record as the next node: its arc value and number; the
// first failing encode's or the write's status.
int32_t write_node(Build &b, int32_t arc_value) {
  ++b.counter;
  const int32_t len = static_cast<int32_t>(b.empty.size());
  int32_t st = 0, first = 0;
  const double values[2] = {double(arc_value), double(b.counter)};
  for (int k = 0; k < 2; ++k) {
    tavenc_(k == 0 ? b.item1 : b.item2, &values[k], " ", &len, b.work.data(), &st, 1);
    if (first == 0) first = st;
  }
  tavput_(&b.out, &b.counter, b.work.data(), &st);
  return first != 0 ? first : st;
}

// The new number of one node; status the first failing step's.
int32_t renumber(Build &b, int32_t node, float position, int32_t arc_value, int32_t &status) {
  const auto keep = [&](int32_t st) {
    if (status == 0) status = st;
  };
  const bool input_node = (position == kStart || position == kEnd) && node >= 1;
  if (!input_node) {
    b.work = b.empty;
    keep(write_node(b, arc_value));
    return b.counter;
  }
  if (const auto seen = b.renumbered.find(node); seen != b.renumbered.end()) return seen->second;
  std::fill(b.work.begin(), b.work.end(), 0);
  int32_t st = 0;
  tavget_(&b.in, &node, b.work.data(), &st);
  if (st != 0) {
    keep(st);
    b.work = b.empty;  // never another node's attributes
  }
  b.work.resize(b.empty.size());
  keep(write_node(b, arc_value));
  b.renumbered[node] = b.counter;
  return b.counter;
}

}  // namespace

void natini_(const char *in_cover, const char *out_cover, int32_t *status, size_t in_len,
             size_t out_len) {
  qxf::entry([&] {
    Build &b = build();
    end(b);
    int32_t present = 0;
    cfcexi_(in_cover, &kNodeType, " ", &present, in_len, 1);
    if (present != kClassPresent) {
      *status = -1;
      return;
    }
    b.in = b.out = b.counter = 0;
    b.renumbered.clear();
    int32_t st = 0;
    tavoat_(&b.in, in_cover, &kNodeType, " ", &kRead, &st, in_len, 1);
    if (st != 0) {
      *status = -2;
      return;
    }
    tavdat_(out_cover, &kNodeType, " ", &kEraseRealFile, &st, out_len, 1);
    tavcat_(&b.out, out_cover, &kNodeType, " ", &b.in, &st, out_len, 1);
    if (st != 0) {
      tavcls_(&b.in);
      *status = -3;
      return;
    }
    const int32_t in_length = tavinf_(&b.in, &kRecordLength);
    int32_t length = tavinf_(&b.out, &kRecordLength);
    b.empty.assign(static_cast<std::size_t>(std::max({length, in_length, 0})), 0);
    tavibf_(&b.out, b.empty.data(), &length, &st);
    if (st != 0 || !descriptor(b.out, 1, b.item1) || !descriptor(b.out, 2, b.item2)) {
      tavcls_(&b.in);
      tavcls_(&b.out);
      *status = -4;
      return;
    }
    b.work = b.empty;
    b.active = true;
    *status = 0;
  });
}

void natwrt_(int32_t *node1, const float *position1, int32_t *node2, const float *position2,
             const int32_t *arc_value, int32_t *status) {
  qxf::entry([&] {
    Build &b = build();
    if (!b.active) return;
    *status = 0;
    *node1 = renumber(b, *node1, *position1, *arc_value, *status);
    *node2 = renumber(b, *node2, *position2, *arc_value, *status);
  });
}

void natend_(void) {
  qxf::entry([&] { end(build()); });
}
