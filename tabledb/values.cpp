// Item values: every value that crosses between a record buffer and the rest
// of the system passes through here.  tavdec_/tavde2_ read one item of a
// record into a value pair (number, text), tavenc_ writes a pair into one
// item, taveiv_ gives the value of an equation item, tavfmt_/tavfmt2_ the
// output format texts with which an item is printed.
//
// State: only the two seams of values.hpp (the registered relational
// interface and evaluator).  The routines work on the caller's buffer and
// fixed local fields (16 characters for number texts read, 17 for number
// texts written) and touch only the item's bytes.
//
// Limits, by type (what the value routines accept; anything else is -1
// rather than a read or write past those fields or past the record):
//   D width 8, C 1..320, I and N 1..16, B 2 or 4, F 4 or 8,
// and a record item must lie wholly inside the record length it comes with.
// A D or I value too wide for its item, NaN for a numeric item and values
// out of the integer ranges give -1 and leave the item as it was: no row of
// "*" is ever stored, and no double outside the int32 range reaches an
// integer conversion.
#include "tabledb/values.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "tabledb/trnstate.hpp"
#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/field.hpp"
#include "qxbase/messages.h"
#include "qxfeat/expr.h"
#include "qxfeat/tabledb.h"
#include "tabledb/access_path.hpp"
#include "tabledb/format.hpp"
#include "tabledb/records.hpp"

namespace qxf::values {
namespace {

constexpr std::int32_t kDateWidth = 8;        // D items: yyyymmdd
constexpr std::int32_t kMaxCharWidth = 320;   // longest C item (and character value)
constexpr std::int32_t kMaxNumberWidth = 16;  // longest I and N item
constexpr std::size_t kReadField = 16;        // number texts are read in 16 positions
constexpr int kWriteField = 17;               // whole numbers are written F17.0
constexpr std::int32_t kLastRecordStart = 5000;

// Range checks of binary items and one-digit N items.
constexpr double kInt16Low = -32768.0, kInt16High = 32767.0;
constexpr double kInt32Low = -2147483648.0, kInt32High = 2147483647.0;
constexpr double kFloatLimit = 3.4028230607370965e+38;  // F width 4
constexpr double kOneDigitLow = 0.0, kOneDigitHigh = 9.0;
// D values: whole numbers of at most 8 characters.
constexpr double kDateLow = -9999999.0, kDateHigh = 99999999.0;

constexpr std::int32_t kMessageNumber = -1;

RelatedDecoder g_related_decode = nullptr;
RelatedEncoder g_related_encode = nullptr;
EquationEvaluator g_evaluate = nullptr;

// The first four words of a descriptor (several callers keep only these).
struct Item {
  std::int32_t start, width, type, decimals;
};
Item item_of(const std::int32_t *d) {
  return {d[0], d[1], d[2], d[3]};
}

// True when bytes start .. start + width - 1 lie inside a record of reclen.
bool inside(const Item &it, std::int32_t reclen) {
  return it.start >= 1 && it.width >= 1 &&
         std::int64_t(it.start) - 1 + it.width <= std::int64_t(reclen);
}

bool numeric_type(std::int32_t type) {
  return type == tav::kTypeDate || type == tav::kTypeInt || type == tav::kTypeNum ||
         type == tav::kTypeBinary || type == tav::kTypeFloat;
}

// ---- reading ----------------------------------------------------------------

// second_path: a D item of any width up to 16, read from the first 8
// characters of a 16-character field, a point in it taken as part of a
// number (the second access path's reading of dates).
std::int32_t decode_record_item(const void *record, std::int32_t reclen, const Item &it,
                                double &number, char *text, std::size_t text_len,
                                bool second_path = false) {
  const auto *bytes = static_cast<const unsigned char *>(record);
  if (!inside(it, reclen)) return -1;
  switch (it.type) {
    case tav::kTypeDate: {
      if (second_path) {
        if (it.width > static_cast<std::int32_t>(kReadField)) return -1;
        std::array<char, kReadField> field;
        field.fill(' ');
        bytchr_(record, &reclen, &it.start, &it.width, field.data(),
                static_cast<std::size_t>(it.width));
        const auto v = fmt::read_f({field.data(), static_cast<std::size_t>(kDateWidth)});
        if (!v) return -2;
        number = *v;
        return 0;
      }
      if (it.width != kDateWidth) return -1;
      std::array<char, kReadField> field;
      bytchr_(record, &reclen, &it.start, &it.width, field.data(), field.size());
      const std::string_view digits(field.data(), kDateWidth);
      if (digits.find('.') != std::string_view::npos) return -2;
      const auto v = fmt::read_f(digits);
      if (!v) return -2;
      number = *v;
      return 0;
    }
    case tav::kTypeChar:
      if (it.width > kMaxCharWidth) return -1;
      bytchr_(record, &reclen, &it.start, &it.width, text, text_len);
      return 0;
    case tav::kTypeInt:
    case tav::kTypeNum: {
      if (it.width > kMaxNumberWidth) return -1;
      // A plain fixed-point text is read where it stands; anything else
      // through the 16-character field.
      if (fmt::read_plain_fixed({reinterpret_cast<const char *>(bytes) + it.start - 1,
                                 static_cast<std::size_t>(it.width)},
                                number))
        return 0;
      std::array<char, kReadField> field;
      field.fill(' ');
      bytchr_(record, &reclen, &it.start, &it.width, field.data() + (kReadField - it.width),
              static_cast<std::size_t>(it.width));
      const auto v = fmt::read_f({field.data(), field.size()});
      if (!v) return -2;
      number = *v;
      return 0;
    }
    case tav::kTypeBinary:
      if (it.width == 4) {
        std::int32_t v;
        std::memcpy(&v, bytes + it.start - 1, sizeof v);
        number = v;
        return 0;
      }
      if (it.width == 2) {
        std::int16_t v;
        std::memcpy(&v, bytes + it.start - 1, sizeof v);
        number = v;
        return 0;
      }
      return -1;
    case tav::kTypeFloat:
      if (it.width == 4) {
        float v;
        std::memcpy(&v, bytes + it.start - 1, sizeof v);
        number = v;
        return 0;
      }
      if (it.width == 8) {
        double v;
        std::memcpy(&v, bytes + it.start - 1, sizeof v);
        number = v;
        return 0;
      }
      return -1;
    default:
      return -1;
  }
}

void decode_no_equations(const void *record, const std::int32_t *record_length,
                         const std::int32_t *descriptor, double *number, char *text,
                         std::int32_t *status, std::size_t text_len) {
  const Item it = item_of(descriptor);
  if (it.start < 0) {
    std::int32_t st = -3;
    if (g_related_decode != nullptr) {
      g_related_decode(descriptor, number, text, &st, text_len);
    } else {
      *number = 0.0;
      qxb::blank_field(text, text_len);
    }
    if (st != 0 && st != -3) {
      st = -2;
      *number = 0.0;
    }
    *status = st;
    return;
  }
  if (it.start > kLastRecordStart) {
    const std::int32_t slot = it.start - trn::kPseudoBase;
    std::int32_t st = -1;
    tavpiv_(&slot, number, text, &st, text_len);
    if (st != 0) {
      st = -2;
      *number = 0.0;
    }
    *status = st;
    return;
  }
  const std::int32_t st = decode_record_item(record, *record_length, it, *number, text, text_len);
  if (st != 0) *number = 0.0;
  *status = st;
}

// ---- writing ----------------------------------------------------------------

// The range checks that hold whatever the start: -1 when the number cannot
// be stored in an item of this type and width.
bool in_range(const Item &it, double v, bool one_digit_test = true) {
  if (numeric_type(it.type) && std::isnan(v)) return false;
  if (it.type == tav::kTypeBinary && it.width == 2) return fmt::within(v, kInt16Low, kInt16High);
  if (it.type == tav::kTypeBinary && it.width == 4) return fmt::within(v, kInt32Low, kInt32High);
  if (it.type == tav::kTypeFloat && it.width == 4) return fmt::within(v, -kFloatLimit, kFloatLimit);
  if (it.type == tav::kTypeNum && it.width == 1 && one_digit_test)
    return fmt::within(v, kOneDigitLow, kOneDigitHigh);
  return true;
}

std::int32_t encode_record_item(const Item &it, double v, const char *text, std::size_t text_len,
                                std::int32_t reclen, void *record) {
  auto *bytes = static_cast<unsigned char *>(record);
  if (!inside(it, reclen)) return -1;
  switch (it.type) {
    case tav::kTypeDate: {
      if (it.width != kDateWidth) return -1;
      const double r = fmt::round_half_away(v);
      if (!fmt::within(r, kDateLow, kDateHigh)) return -1;
      std::array<char, kDateWidth> field;
      fmt::edit_i(static_cast<std::int64_t>(r), kDateWidth, field.data());
      chrbyt_(field.data(), record, &reclen, &it.start, &it.width, field.size());
      return 0;
    }
    case tav::kTypeChar:
      if (it.width > kMaxCharWidth) return -1;
      chrbyt_(text, record, &reclen, &it.start, &it.width, text_len);
      return 0;
    case tav::kTypeInt:
    case tav::kTypeNum: {
      if (it.width > kMaxNumberWidth) return -1;
      std::array<char, kWriteField> field;
      if (it.type == tav::kTypeNum && it.decimals > 0 && it.width != 1) {
        // (Fw.d) into the 17-character field; its first w characters.
        if (!fmt::edit_f(v, it.width, it.decimals, field.data())) return -1;
        chrbyt_(field.data(), record, &reclen, &it.start, &it.width,
                static_cast<std::size_t>(it.width));
        return 0;
      }
      // F17.0: the digits end at position 16, the point is at 17.
      if (!fmt::edit_f(v, kWriteField, 0, field.data())) return -1;
      const std::int32_t first = kWriteField - it.width;  // position 17 - w, from 1
      if (it.width < kMaxNumberWidth && field[static_cast<std::size_t>(first - 2)] != ' ')
        return -1;
      chrbyt_(field.data() + first - 1, record, &reclen, &it.start, &it.width,
              static_cast<std::size_t>(it.width));
      return 0;
    }
    case tav::kTypeBinary:
      if (it.width == 2) {
        const auto b = static_cast<std::int16_t>(std::trunc(v));
        std::memcpy(bytes + it.start - 1, &b, sizeof b);
        return 0;
      }
      if (it.width == 4) {
        const auto b = static_cast<std::int32_t>(std::trunc(v));
        std::memcpy(bytes + it.start - 1, &b, sizeof b);
        return 0;
      }
      return -1;
    case tav::kTypeFloat:
      if (it.width == 4) {
        const auto f = static_cast<float>(v);
        std::memcpy(bytes + it.start - 1, &f, sizeof f);
        return 0;
      }
      if (it.width == 8) {
        std::memcpy(bytes + it.start - 1, &v, sizeof v);
        return 0;
      }
      return -1;
    default:
      return -1;
  }
}

// ---- output formats -----------------------------------------------------------

// Appends n in two positions (wider when it needs more).
char *put2(char *p, std::int64_t n) {
  return p + fmt::put_int(p, n, 2);
}

void report(const char *text) {
  nonftl_(text, &kMessageNumber, std::strlen(text));
}

// The output format text of an item for the host (listings == false) or
// the listings; writes it and returns 0, or reports and returns -1..-5.
std::int32_t output_format(const std::int32_t *d, bool listings, char *format,
                           std::size_t format_len) {
  const std::int32_t width = d[1], type = d[2], decimals = d[3], w = d[4];
  if (type > tav::kTypeFloat) {
    report("Only Item Types D, C, I, N, B and F are Supported.");
    return -1;
  }
  std::array<char, 48> text;
  char *p = text.data();
  auto fixed = [&](std::int64_t ww, std::int64_t dd) {
    *p++ = '(';
    *p++ = 'F';
    p = put2(p, ww);
    *p++ = '.';
    p = put2(p, dd);
    *p++ = ')';
  };
  auto whole = [&](std::int64_t ww) {
    *p++ = '(';
    *p++ = 'I';
    p = put2(p, ww);
    *p++ = ')';
  };
  // The listings print integers as F (w + 2).1 so that every column is read
  // alike.
  auto listed = [&] {
    *p++ = '(';
    *p++ = 'F';
    p = put2(p, std::int64_t(w) + 2);
    for (const char c : std::string_view(".1)")) *p++ = c;
  };

  if (type < tav::kTypeChar) {  // D, and codes below 1
    std::string_view t;
    if (w == 5)
      t = "(I2,'/',I2)";
    else if (w == 8)
      t = "(I2,'/',I2,'/',I2)";
    else if (w == 10)
      t = "(I2,'/',I2,'/',I4)";
    else {
      report("Only output widths of 5, 8 or 10 are supported for Dates.");
      return -2;
    }
    qxb::put_field(format, format_len, t);
    return 0;
  }
  switch (type) {
    case tav::kTypeChar:
      if (w > kMaxCharWidth) {
        report("Character lengths > 320 are not supported.");
        return -3;
      }
      *p++ = '(';
      *p++ = 'A';
      p += fmt::put_int(p, w, 3);
      *p++ = ')';
      break;
    case tav::kTypeInt:
      listings ? listed() : whole(w);
      break;
    case tav::kTypeNum:
      if (!listings && w == 1)
        whole(w);
      else if (!listings || decimals > 0)
        fixed(w, decimals);
      else
        listed();
      break;
    case tav::kTypeBinary:
      if (width != 2 && width != 4) {
        report("Lengths other than 2 and 4 are not supported for B items.");
        return -4;
      }
      listings ? listed() : whole(w);
      break;
    default:  // F
      if (width != 4 && width != 8) {
        report("Lengths other than 4 and 8 are not supported for F items.");
        return -5;
      }
      if (!listings || decimals > 0)
        fixed(w, decimals);
      else
        listed();
      break;
  }
  qxb::put_field(format, format_len, {text.data(), static_cast<std::size_t>(p - text.data())});
  return 0;
}

}  // namespace

}  // namespace qxf::values

namespace qxf::tav {

std::int32_t decode_item(const void *record, std::int32_t reclen, const std::int32_t *descriptor,
                         double &number, char *text, std::size_t text_len,
                         const AccessPath &path) {
  const values::Item it = values::item_of(descriptor);
  const std::int32_t st = values::decode_record_item(record, reclen, it, number, text, text_len,
                                                     !path.engine);
  if (st != 0) number = 0.0;
  return st;
}

std::int32_t encode_item(const std::int32_t *descriptor, double number, const char *text,
                         std::size_t text_len, std::int32_t reclen, void *record,
                         const AccessPath &path) {
  const values::Item it = values::item_of(descriptor);
  if (!values::in_range(it, number, path.engine)) return -1;
  return values::encode_record_item(it, number, text, text_len, reclen, record);
}

}  // namespace qxf::tav

namespace qxf::values {

void set_related_routines(RelatedDecoder decode, RelatedEncoder encode) {
  g_related_decode = decode;
  g_related_encode = encode;
}

void set_equation_evaluator(EquationEvaluator evaluate) {
  g_evaluate = evaluate;
}

}  // namespace qxf::values

void tavdec_(const void *record, const int32_t *record_length, const int32_t *descriptor,
             double *number, char *text, int32_t *status, size_t text_len) {
  qxf::entry([&] {
    if (descriptor[0] > qxf::trn::kEquationBase) {
      const int32_t slot = descriptor[0] - qxf::trn::kEquationBase;
      taveiv_(&slot, record, record_length, number, text, status, text_len);
      return;
    }
    qxf::values::decode_no_equations(record, record_length, descriptor, number, text, status,
                                     text_len);
  });
}

void tavde2_(const void *record, const int32_t *record_length, const int32_t *descriptor,
             double *number, char *text, int32_t *status, size_t text_len) {
  qxf::entry([&] {
    qxf::values::decode_no_equations(record, record_length, descriptor, number, text, status,
                                     text_len);
  });
}

void taveiv_(const int32_t *slot, const void *record, const int32_t *record_length, double *number,
             char *text, int32_t *status, size_t text_len) {
  qxf::entry([&] {
    using namespace qxf::trn;
    if (*slot < 1 || *slot > kEquations || qxf::values::g_evaluate == nullptr) {
      *number = 0.0;
      *status = -1;
      return;
    }
    const Equation &eq = equation(*slot);
    int32_t st = 0;
    qxf::values::g_evaluate(reinterpret_cast<const int32_t *>(eq.code.data()), record,
                            record_length, number, &st);
    *status = st;
    if (st != 0) return;
    if (eq.type == kLogicalType) {
      qxb::put_field(text, text_len, *number == 1.0 ? "T" : "F");
    } else if (eq.type == kCharacter) {
      tavstr_(number, text, text_len);
    }
  });
}

void tavstr_(const double *number, char *text, size_t text_len) {
  qxf::entry([&] {
    using namespace qxf::trn;
    const double n = std::trunc(*number + 0.1);
    if (!qxf::fmt::within(n, 1.0, kStrings)) {
      qxb::blank_field(text, text_len);
      return;
    }
    const StringSlot &s = string(static_cast<int>(n));
    qxb::put_field(text, text_len, {s.text.data(), s.text.size()});
  });
}

void tavenc_(const int32_t *descriptor, const double *number, const char *text,
             const int32_t *record_length, void *record, int32_t *status, size_t text_len) {
  qxf::entry([&] {
    using namespace qxf::values;
    const Item it = item_of(descriptor);
    const double v = *number;
    if (!in_range(it, v) || it.start > qxf::trn::kEquationBase) {
      *status = -1;
      return;
    }
    if (it.start < 0) {
      int32_t st = -3;
      if (g_related_encode != nullptr) g_related_encode(descriptor, number, text, &st, text_len);
      *status = st;
      return;
    }
    if (it.start > kLastRecordStart) {
      const int32_t slot = it.start - qxf::trn::kPseudoBase;
      int32_t st = -1;
      tavpia_(&slot, number, text, &st, text_len);
      *status = st;
      return;
    }
    *status = encode_record_item(it, v, text, text_len, *record_length, record);
  });
}

void tavfmt_(const int32_t *descriptor, char *format, int32_t *status, size_t format_len) {
  qxf::entry([&] { *status = qxf::values::output_format(descriptor, false, format, format_len); });
}

void tavfmt2_(const int32_t *descriptor, char *format, int32_t *status, size_t format_len) {
  qxf::entry([&] { *status = qxf::values::output_format(descriptor, true, format, format_len); });
}

int32_t tavdecC(const void *record, int32_t record_length, const int32_t *descriptor,
                double *number, char *text) {
  return qxf::entry(int32_t{-1}, [&] {
    qxf::twin::OutText<qxf::values::kMaxCharWidth> field;
    int32_t status = -1;
    tavdec_(record, &record_length, descriptor, number, field.data(), &status, field.size());
    if (descriptor[2] == qxf::tav::kTypeChar) field.copy_to(text);
    return status;
  });
}

int32_t tavencC(const int32_t *descriptor, double number, const char *text, int32_t record_length,
                void *record) {
  return qxf::entry(int32_t{-1}, [&] {
    std::array<char, qxf::values::kMaxCharWidth> field;
    field.fill(' ');
    if (descriptor[2] == qxf::tav::kTypeChar)
      qxb::put_field(field.data(), field.size(), qxb::cstr(text));
    int32_t status = -1;
    tavenc_(descriptor, &number, field.data(), &record_length, record, &status, field.size());
    return status;
  });
}
