// The fixture of the generate-file tests: the library started, generate
// files with a missing z of 0, the message log empty; the library ended
// after each case.
#pragma once

#include <cstdint>

#include "qxbase/testing.hpp"
#include "qxfeat/exchange.h"
#include "qxfeat/frame.h"
#include "support/qxtest.hpp"

namespace gentest {

constexpr int32_t kPiece = 20'000;  // vertices a read delivers at most

class GenerateFixture : public qxtest::Test {
 protected:
  void SetUp() override {
    qxtest::Test::SetUp();
    ASSERT_EQ(featinitC(), 1);
    gbfiniC(0.0f);
    qxb::testing::clear_messages();
  }
  void TearDown() override {
    featendC();
    qxtest::Test::TearDown();
  }
};

}  // namespace gentest
