// The NAT builder: nodes renumbered in order of first appearance against a
// model map, input attributes carried, new nodes empty, and the statuses
// of the start.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "qxfeat/coverage.h"
#include "qxfeat/featurefiles.h"
#include "tabledb/attables/attables_fixture.hpp"
#include "tabledb/channels.hpp"

namespace nat_builder_test {
namespace {

using namespace attables_test;

// Builds an output node table from an input one while arcs are passed in one at a time, and
// compares it with a small model. natini_ opens both tables, natwrt_ replaces the two node numbers
// of an arc with new ones and writes a record at a node's first appearance, and natend_ closes the
// tables. The build is shared state between these calls, so output() can read the result properly
// only after natend_. The channel count shows whether the tables were let go.
constexpr int32_t kNodes = 20;  // input nodes 1..20

// input() writes the table to build from and output() reads the finished one back. Both go through
// the table channels, which they close before returning so that the counts of free channels stay
// meaningful.
class NatBuilderTest : public AttablesTest {
 protected:
  // A coverage with an ARC file and, when asked, a NAT of kNodes records:
  // ARC# = 1000 + n, IN# = n and a character item NAME = "N<n>".
  std::string input(const std::string &name, bool with_nat = true) {
    const std::string c = make_cover(name, 2);
    // The ARC file is made and closed without records; the builder is given the arc numbers by its
    // caller.
    const int32_t h = arccreC(c.c_str(), 1, 1);
    arcclsC(h);
    if (!with_nat) return c;
    const Made m = create(c, 4);
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(add(m.channel, "NAME", 2, 4), 0);
    // Closed after its items are defined and opened again for the records, so that the record
    // length asked for below includes NAME.
    tavcls_(&m.channel);
    const int32_t ch = open_at(c, 4);
    const int32_t len = info(ch, 2);
    for (int32_t n = 1; n <= kNodes; ++n) {
      // Blank-filled first, so bytes that no item sets are spaces and not zero bytes.
      std::vector<char> rec(static_cast<size_t>(len), ' ');
      set_number(ch, rec, 1, 1000 + n);
      set_number(ch, rec, 2, n);
      set_text(ch, rec, "NAME", "N" + std::to_string(n));
      int32_t st = 0;
      tavput_(&ch, &n, rec.data(), &st);
      EXPECT_EQ(st, 0);
    }
    tavcls_(&ch);
    return c;
  }
  std::array<int32_t, 5> desc_of(int32_t ch, int32_t n) {
    const ItmRec r = item(ch, n);
    return {r.start, r.width, r.type, r.decimals, r.output_width};
  }
  // Encodes a value into the record at the place the descriptor of item n gives. The text argument
  // is a dummy, as set_text in turn passes a dummy number: tavenc_ takes both and the item's type
  // decides.
  void set_number(int32_t ch, std::vector<char> &rec, int32_t n, double v) {
    const auto d = desc_of(ch, n);
    const int32_t len = static_cast<int32_t>(rec.size());
    int32_t st = 0;
    tavenc_(d.data(), &v, " ", &len, rec.data(), &st, 1);
    EXPECT_EQ(st, 0);
  }
  // Finds the item by name, so it does not depend on where NAME falls among the items.
  void set_text(int32_t ch, std::vector<char> &rec, const std::string &item, const std::string &v) {
    Item name(item);
    int32_t d[5] = {}, kind = 0, st = 0;
    tavexi_(&ch, name.data, d, &kind, name.size());
    const int32_t len = static_cast<int32_t>(rec.size());
    const double zero = 0;
    tavenc_(d, &zero, v.data(), &len, rec.data(), &st, v.size());
    EXPECT_EQ(st, 0);
  }
  struct Node {
    double arc = 0, number = 0;
    std::string name;
  };
  // Reads the records in order and gives them from index 0, so the node numbered n is found at n -
  // 1.
  std::vector<Node> output(const std::string &c) {
    std::vector<Node> out;
    const int32_t ch = open_at(c, 4, 1);
    EXPECT_GT(ch, 0);
    const int32_t len = info(ch, 2), count = info(ch, 6);
    const auto d1 = desc_of(ch, 1), d2 = desc_of(ch, 2);
    Item name("NAME");
    int32_t d3[5] = {}, kind = 0, st = 0;
    tavexi_(&ch, name.data, d3, &kind, name.size());
    for (int32_t n = 1; n <= count; ++n) {
      std::vector<char> rec(static_cast<size_t>(len));
      tavget_(&ch, &n, rec.data(), &st);
      EXPECT_EQ(st, 0);
      Node node;
      char text[4];
      double ignored = 0;
      tavdec_(rec.data(), &len, d1.data(), &node.arc, text, &st, 0);
      tavdec_(rec.data(), &len, d2.data(), &node.number, text, &st, 0);
      tavdec_(rec.data(), &len, d3, &ignored, text, &st, sizeof text);
      // The four characters carry no terminating zero, so the length is passed. Trailing blanks
      // are kept, and the expected names are padded to match.
      node.name = std::string(text, sizeof text);
      out.push_back(node);
    }
    tavcls_(&ch);
    return out;
  }
  static int32_t start(const std::string &in, const std::string &out) {
    // Starts at 9, which is none of the expected statuses, so a call that left the status alone
    // would be noticed.
    int32_t st = 9;
    natini_(in.data(), out.data(), &st, in.size(), out.size());
    return st;
  }
  // Counts the free entries of the channel table. Comparing the count before and after a build
  // reveals a table left open.
  static int free_channels() {
    int n = 0;
    for (const auto &c : qxf::tav::tavchn()) n += c.is_free() ? 1 : 0;
    return n;
  }
};

TEST_F(NatBuilderTest, StartingNeedsTheInputsNodeTable) {
  const std::string bare = input("bare", false);
  const std::string out = make_cover("out", 2);
  EXPECT_EQ(start(bare, out), -1);
  // The values 7, 8 and 5 are sentinels: after a failed start natwrt_ must leave the nodes and the
  // status as they were.
  int32_t a = 7, b = 8, st = 5;
  const float p = 0, value = 0;
  const int32_t arc = 1;
  natwrt_(&a, &p, &b, &value, &arc, &st);
  EXPECT_EQ(a, 7) << "no build: nothing renumbered";
  EXPECT_EQ(st, 5);
  EXPECT_EQ(start(ws + "/none", out), -1);
  const std::string in = input("in");
  // Here the input opens and the output fails, so the start has to close the input itself; the
  // free count of 30 shows that it did.
  EXPECT_EQ(start(in, ws + "/none"), -3);
  EXPECT_EQ(free_channels(), 30) << "the input is closed again";
  natend_();
}

TEST_F(NatBuilderTest, NodesAreRenumberedInOrderOfFirstAppearance) {
  const std::string in = input("in");
  const std::string out = make_cover("out", 2);
  std::mt19937 random(1114);
  // All rounds write to the same output coverage. The size check at the end therefore also shows
  // that records of an earlier round do not survive a new start.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const int before = free_channels();
    ASSERT_EQ(start(in, out), 0);
    if (round == 2) {
      ASSERT_EQ(start(in, out), 0) << "a second start ends the first build";
    }
    std::map<int32_t, int32_t> model;  // input node -> new number
    std::vector<Node> expected;
    bool missing = false;
    // The model of one end of an arc. An input node is an end at position 0 or 100 with a node
    // number of at least 1; it gets a number once and keeps it. Any other end gets a fresh number
    // and a blank name. Numbers are the position in the expected list plus one.
    const auto meet = [&](int32_t node, float position, int32_t arc) {
      const bool input_node = (position == 0.0f || position == 100.0f) && node >= 1;
      if (input_node) {
        if (auto f = model.find(node); f != model.end()) return f->second;
        const int32_t number = int32_t(expected.size()) + 1;
        model[node] = number;
        const bool exists = node <= kNodes;
        // Set at the first meeting only, since a known node returns above. Node 21 has no input
        // record: its first use gives a failed status but still a number and a blank record, and
        // later uses succeed.
        missing = missing || !exists;
        expected.push_back({double(arc), double(number),
                            exists ? "N" + std::to_string(node) + std::string(node < 10 ? 2 : 1, ' ')
                                   : "    "});
        return number;
      }
      const int32_t number = int32_t(expected.size()) + 1;
      expected.push_back({double(arc), double(number), "    "});
      return number;
    };
    for (int32_t arc = 1; arc <= 60; ++arc) {
      const float positions[] = {0.0f, 100.0f, 50.0f, 0.0f, 100.0f};
      // The range runs from -1 to 21, so it takes in numbers below 1 and the one node past the end
      // of the input.
      int32_t a = int32_t(random() % (kNodes + 3)) - 1;  // -1 .. kNodes + 1
      int32_t b = int32_t(random() % (kNodes + 3)) - 1;
      const float pa = positions[random() % 5], pb = positions[random() % 5];
      missing = false;
      // The first end is numbered before the second, and this order is part of the result: if both
      // ends are new, a gets the lower number.
      const int32_t want_a = meet(a, pa, arc);
      const int32_t want_b = meet(b, pb, arc);
      // Set again for every arc so that an earlier status cannot stand in for this one; a success
      // must write 0 over the 5.
      int32_t st = 5;
      natwrt_(&a, &pa, &b, &pb, &arc, &st);
      ASSERT_EQ(a, want_a) << arc;
      ASSERT_EQ(b, want_b) << arc;
      EXPECT_EQ(st != 0, missing) << "a node without an input record is a failed read";
    }
    natend_();
    EXPECT_EQ(free_channels(), before) << "both tables closed";
    const std::vector<Node> got = output(out);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].arc, expected[i].arc) << i;
      EXPECT_EQ(got[i].number, double(i + 1)) << i;
      EXPECT_EQ(got[i].name, expected[i].name) << i;
    }
  }
}

TEST_F(NatBuilderTest, ASharedInputNodeGetsOneNumberAndAMidLineNodeAlwaysANewOne) {
  const std::string in = input("in");
  const std::string out = make_cover("out", 2);
  ASSERT_EQ(start(in, out), 0);
  const float start_pos = 0.0f, end_pos = 100.0f, middle = 50.0f;
  // Nodes 3 and 7 are the first two met and become 1 and 2. The node arguments are both input and
  // output, so fresh variables holding 7 are needed for the later arcs.
  int32_t a = 3, b = 7, st = 0;
  const int32_t arc1 = 11, arc2 = 12, arc3 = 13;
  natwrt_(&a, &start_pos, &b, &end_pos, &arc1, &st);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  int32_t c = 7, d = 7;
  natwrt_(&c, &start_pos, &d, &middle, &arc2, &st);
  EXPECT_EQ(c, 2) << "node 7 keeps its number";
  EXPECT_EQ(d, 3) << "a position of 50 is a new node";
  int32_t e = 7, f = 0;
  natwrt_(&e, &middle, &f, &end_pos, &arc3, &st);
  EXPECT_EQ(e, 4);
  EXPECT_EQ(f, 5) << "a node number below 1 is a new node";
  EXPECT_EQ(st, 0);
  natend_();
  natend_();  // a second end does nothing
  const std::vector<Node> got = output(out);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].name, "N3  ");
  EXPECT_EQ(got[1].name, "N7  ");
  EXPECT_EQ(got[1].arc, 11.0) << "the arc at which node 7 was first met";
  EXPECT_EQ(got[2].name, "    ");
  EXPECT_EQ(got[2].arc, 12.0);
}

}  // namespace
}  // namespace nat_builder_test
