// Coverage precision: the CSYS state that decides in which precision the
// next coverage is created.
//
// State (one static block for the process, see frame/csys.hpp): the current
// precision, the default precision and the rule NEWRUL (1, 1 and 3 at load),
// and the three coverage enumeration channels.  The once-only
// initialisation cbd_ sets the same values on its first call; every routine
// here calls it first, so a restore by crcv_ counts as the first call and its
// values stay.  Shut-down and start-up leave the state as it is.
//
// The host sets the rule and the default; before it creates an output
// coverage it sets the current precision from the inputs (cmode1_, cmode2_,
// cmodem_, cmodec_), and afterwards returns it to the default (cmoder_).
#include "frame/csys.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "frame/entry.hpp"
#include "qxbase/dates.h"
#include "qxbase/fatal.hpp"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxfeat/frame.h"

namespace qxf::csys {
namespace {

constinit Block csys_block{};
bool initialised = false;  // cbd_ has run

// A fatal message that carries its routine's tag in its own text.
[[noreturn]] void fail(std::string_view text) {
  const int32_t number = -1;
  fatal_(text.data(), &number, text.size());
  throw qxb::Fatal("", std::string(text));  // not reached: fatal_ ends the call
}

// Rules 1 and 2 decide the precision whatever the inputs: makes sure CSYS
// is initialised and answers true when the rule has set the current
// precision.
bool rule_decides() {
  cbd_();
  if (csys_block.newrul != kRuleSingle && csys_block.newrul != kRuleDouble) return false;
  csys_block.current = csys_block.newrul;
  return true;
}

// The precision of an input named by a field: "1" and "2" stand for
// themselves, any other name is a coverage.
int32_t named_precision(const char *cover, std::size_t len) {
  const std::string_view name = qxb::trim_field(cover, len);
  if (name == "1") return kSingle;
  if (name == "2") return kDouble;
  return coverage_precision(cover, len);
}

}  // namespace

Block &block() {
  return csys_block;
}

}  // namespace qxf::csys

using qxf::csys::block;
using qxf::csys::fail;

// cbd_: the enumeration channels are free from load; a channel already in
// use keeps its enumeration.
extern "C" void cbd_(void) {
  qxf::entry([] {
    if (qxf::csys::initialised) return;
    qxf::csys::initialised = true;
    auto &b = block();
    b.current = qxf::csys::kSingle;
    b.default_ = qxf::csys::kSingle;
    b.newrul = qxf::csys::kRuleHighest;
  });
}

extern "C" void c32bit_(void) {
  qxf::entry([] {
    cbd_();
    block().default_ = block().current = qxf::csys::kSingle;
  });
}

extern "C" void c64bit_(void) {
  qxf::entry([] {
    cbd_();
    block().default_ = block().current = qxf::csys::kDouble;
  });
}

extern "C" void crule_(const int32_t *rule) {
  qxf::entry([&] {
    cbd_();
    if (*rule < qxf::csys::kRuleSingle || *rule > qxf::csys::kRuleLowest)
      fail("Invalid NEWRUL (CRULE)");
    block().newrul = *rule;
  });
}

extern "C" int32_t cval_(const int32_t *kinfo) {
  return qxf::entry(int32_t{0}, [&] {
    cbd_();
    switch (*kinfo) {
      case 1:
        return block().current;
      case 2:
        return block().default_;
      case 3:
        return block().newrul;
      default:
        fail("Invalid KINFO (CVAL)");
    }
  });
}

// cmode1_: the names "1" and "2" are compared ignoring trailing blanks.
extern "C" void cmode1_(const char *cover, size_t cover_len) {
  qxf::entry([&] {
    if (qxf::csys::rule_decides()) return;
    auto &b = block();
    const int32_t p = qxf::csys::named_precision(cover, cover_len);
    if (p == 0) fail("Attempt to set precision based upon non-existent coverage (CMODE1)");
    b.current = p;
  });
}

// cmode1_ takes the input's precision under every rule but 1 and 2; cmode2_
// and cmodem_ take the highest under rule 3 and the lowest under any other
// (rule 4, or a NEWRUL outside 1..4 that crcv_ restored).
extern "C" void cmode2_(const char *cover1, const char *cover2, size_t cover1_len,
                        size_t cover2_len) {
  qxf::entry([&] {
    if (qxf::csys::rule_decides()) return;
    auto &b = block();
    const int32_t p1 = qxf::csys::named_precision(cover1, cover1_len);
    const int32_t p2 = qxf::csys::coverage_precision(cover2, cover2_len);
    if (p1 == 0 || p2 == 0)
      fail("Attempt to set precision based upon non-existent coverage (CMODE2)");
    b.current = b.newrul == qxf::csys::kRuleHighest ? std::max(p1, p2) : std::min(p1, p2);
  });
}

// cmodem_: the result is kept only once every input has a precision.
extern "C" void cmodem_(const char *covers, const int32_t *count, size_t cover_len) {
  qxf::entry([&] {
    if (qxf::csys::rule_decides()) return;
    auto &b = block();
    if (*count < 1) return;
    const bool highest = b.newrul == qxf::csys::kRuleHighest;
    int32_t result = highest ? 0 : 9999;
    for (int32_t i = 0; i < *count; ++i) {
      const int32_t p = qxf::csys::coverage_precision(
          covers + static_cast<std::size_t>(i) * cover_len, cover_len);
      if (p == 0) fail("Attempt to set precision based upon non-existent coverage (CMODEM)");
      result = highest ? std::max(result, p) : std::min(result, p);
    }
    b.current = result;
  });
}

extern "C" void cmodec_(const char *cover, size_t cover_len) {
  qxf::entry([&] {
    cbd_();
    const int32_t p = qxf::csys::coverage_precision(cover, cover_len);
    if (p == 0) fail("Attempt to set precision based upon non-existent coverage (CMODEC)");
    block().current = p;
  });
}

extern "C" void cmoder_(void) {
  qxf::entry([] {
    cbd_();
    block().current = block().default_;
  });
}

extern "C" void csnd_(void) {
  qxf::entry([] {
    cbd_();
    const int32_t one = 1;
    const auto &b = block();
    swrite_(&one, &b.current);
    swrite_(&one, &b.default_);
    swrite_(&one, &b.newrul);
  });
}

// crcv_: the three words are kept as read, unchecked: the state is the one
// another process of the same library handed over.  A read fails when its
// status is odd; the words read before it stay.
extern "C" void crcv_(void) {
  qxf::entry([] {
    cbd_();
    auto &b = block();
    const int32_t one = 1;
    for (int32_t *target : {&b.current, &b.default_, &b.newrul}) {
      int32_t value = 0;
      int32_t status = 0;
      sread_(&one, &value, &status);
      if ((status & 1) != 0) {
        const std::string_view tag = "CRCV";
        mesrtn_(tag.data(), tag.size());
        fail("Unable to restore CSYS environment.");
      }
      *target = value;
    }
  });
}
