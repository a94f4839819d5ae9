// The attribute filter of the conflict mode against a real table: polygon
// 3 stands in the gap; its table record (through the record-number file)
// holds K = 3 and NAME = "GAP".  A candidate whose value equals the filter's
// is never tested, so the join goes through; any other value, or a record
// that cannot be read, is tested and refuses the join.
#include <memory>

#include "join_support.hpp"
#include "tabledb/records/records_fixture.hpp"

namespace {

using gentest::List;
using namespace jointest;

class JoinFilterTest : public records_test::RecordsTest {
 protected:
  void SetUp() override {
    records_test::RecordsTest::SetUp();
    arcbd_();
    make_table({{1, "LEFT", 0.5}, {3, "GAP", 1.5}});
    const auto opened = open(1);
    ASSERT_EQ(opened.status, 0);
    call.table = opened.channel;
    call.arcs = write_arcs(tmp / "arc.adf", {gap_square()});
    call.numbers = write_records(tmp / "numbers.vrf", {{}, {}, {1}, {}});
    boxes = std::make_unique<List>(8);  // after the reset of qxbase
    fill_boxes(*boxes);
    call.boxes = boxes.get();
    call.npoly = 4;
    call.mode = 1;
  }
  void TearDown() override {
    tavcls_(&call.table);
    arccls_(&call.arcs);
    vclose_(&call.numbers);
    if (call.records > 0) vclose_(&call.records);
    boxes.reset();
    records_test::RecordsTest::TearDown();
  }
  Call call;
  std::unique_ptr<List> boxes;
};

TEST_F(JoinFilterTest, ACandidateMatchingTheFilterIsNotTested) {
  struct Case {
    const char *what;
    const char *item;
    std::string value;
    double number;
    bool readable;  // the record-number file has polygon 3's record
    int32_t joined;
  };
  const std::vector<Case> cases = {
      {"text equal", "NAME", "GAP", 0, true, -1},
      {"text differs", "NAME", "OTHER", 0, true, 0},
      {"number equal", "K", "", 3, true, -1},
      {"number differs", "K", "", 4, true, 0},
      {"record unreadable", "NAME", "GAP", 0, false, 0},
  };
  int run = 0;
  for (const Case &c : cases) {
    if (call.records > 0) vclose_(&call.records);
    call.records = write_records(tmp / ("records" + std::to_string(run++) + ".vrf"),
                                 c.readable ? std::vector<std::vector<int32_t>>{{1}, {1}, {2}, {1}}
                                            : std::vector<std::vector<int32_t>>{{1}, {1}});
    call.item = std::string(c.item) + std::string(16 - std::strlen(c.item), ' ');
    call.value = c.value + std::string(320 - c.value.size(), ' ');
    call.number = c.number;
    const auto d = desc(call.table, c.item);
    call.desc.assign(d.begin(), d.end());
    Polygon a(left_square(), 0.75), b(right_box(), 0.75);
    const Result r = join(a, b, call);
    EXPECT_EQ(r.joined, c.joined) << c.what;
    EXPECT_EQ(r.box1[2], 21) << c.what;
    expect_ring(a.list, r.np1, c.joined ? merged_pair() : left_square(), c.what);
  }
}

}  // namespace
