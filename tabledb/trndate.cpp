// Date constants of the translator: a date text in the current date format
// to its number yyyymmdd, and today's date for $TODAY.  The format and the
// conversion are the base library's (mesrdf_, dtenum_, chrday_); the date
// format has 6 characters and today's date text 20, of which the first 10
// are the date.
#include <array>
#include <cstdint>

#include "tabledb/trnstate.hpp"
#include "frame/entry.hpp"
#include "qxbase/dates.h"
#include "qxfeat/expr.h"

namespace {

constexpr std::size_t kFormatWidth = 6;  // a date format: order, two separators, year width
constexpr std::size_t kDayWidth = 20;    // chrday_: "MM/DD/YYYY hh:mm:ss"
constexpr std::size_t kDateWidth = 10;   // the date part of it

// The date text under the current format; false when it is no date.
bool convert(const char *text, std::size_t len, double &value) {
  std::array<char, kFormatWidth> format;
  mesrdf_(format.data(), format.size());
  double v = 0.0;
  std::int32_t status = 1;
  dtenum_(text, format.data(), &v, &status, len, format.size());
  if (status != 0) return false;
  value = v;
  return true;
}

}  // namespace

namespace qxf::trn {

double today_date() {
  std::array<char, kDayWidth> day;
  chrday_(day.data(), day.size());
  double value = 0.0;
  return convert(day.data(), kDateWidth, value) ? value : 0.0;
}

void define_standard_pseudo_items() {
  define_standard_pseudo_items(today_date());
}

}  // namespace qxf::trn

void trndte_(const char *text, double *value, int32_t *status, size_t text_len) {
  qxf::entry([&] { *status = convert(text, text ? text_len : 0, *value) ? 0 : -1; });
}
