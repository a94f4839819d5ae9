// Date constants: date texts in the current format, and $TODAY at start-up.
#include <string>

#include "tabledb/pseudo.hpp"
#include "tabledb/trnstate.hpp"
#include "qxbase/testing_io.hpp"
#include "qxfeat/expr.h"
#include "support/qxtest.hpp"

namespace {

using DateConstants = qxtest::Test;

// A text must fit both the order of the parts and the separators of the format: 03/15/2026 is read
// under MDY with slashes but refused under YMD with dashes. Month 13 and a blank text are refused
// too.
TEST_F(DateConstants, DateTextsConvertUnderTheCurrentFormat) {
  const struct {
    const char *format;
    std::string text;
    int32_t status;
    double value;
  } rows[] = {
      {"MDY// ", "03/15/2026", 0, 20260315}, {"MDY// ", "3/5/2026  ", 0, 20260305},
      {"YMD-- ", "2026-03-15", 0, 20260315}, {"MDY// ", "13/45/2026", -1, -1},
      {"MDY// ", "          ", -1, -1},      {"YMD-- ", "03/15/2026", -1, -1},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.format + (" " + r.text));
    qxb::testing::set_date_format(r.format);
    double value = -1;
    int32_t status = 99;
    trndte_(r.text.data(), &value, &status, r.text.size());
    EXPECT_EQ(status, r.status);
    EXPECT_EQ(value, r.value);
  }
}

// The clock must be fixed before define_standard_pseudo_items() runs, since $TODAY gets its value
// there. The number is year * 10000 + month * 100 + day: 20260000 + 1200 + 26 = 20261226.
TEST_F(DateConstants, TodayIsTheBaseLibraryDateAsANumber) {
  qxb::testing::set_fixed_time(2026, 12, 26, 9, 30, 0);
  qxf::trn::clear_tables();
  qxf::trn::define_standard_pseudo_items();
  double number = -1;
  std::string_view text;
  EXPECT_EQ(qxf::pseudo::read(qxf::pseudo::kToday, number, text), 0);
  EXPECT_EQ(number, 20261226.0);
}

}  // namespace
