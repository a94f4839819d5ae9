// Pseudo-items and the small host operations on the translator's symbol
// tables.
//
// The pseudo-item table has 100 slots used in order from slot 1; a slot is
// in use while TBUSED column 4 of its row is not 0, and slots are only freed
// by the tabular start-up (which clears TBUSED).  The value of a pseudo-item
// lives in a reserved slot (use -1) of the numeric-constant table, or of
// STRCON for a character pseudo-item, so translations never share it and
// setting a pseudo-item never changes a translated constant.
//
// Slot 2 is $RECNO, which every record read sets; setting a value equal to
// the current one changes nothing, and a reserved value slot is overwritten
// in place, so that path costs no search.
#include "tabledb/pseudo.hpp"

#include <cmath>
#include <cstring>
#include <string>

#include "tabledb/trnstate.hpp"
#include "frame/entry.hpp"
#include "frame/twin.hpp"
#include "qxbase/byteorder.h"
#include "qxbase/field.hpp"
#include "qxfeat/expr.h"

namespace qxf::pseudo {

namespace {

using namespace qxf::trn;

constexpr std::string_view kTooManyPseudoItems = "** Too many pseudo-items **";
constexpr std::string_view kTooManyStrings = "** Too many string constants **";
constexpr std::string_view kTooManyNumbers = "** Too many numerical constants **";

std::array<char, kPseudoNameWidth> name_field(std::string_view name) {
  std::array<char, kPseudoNameWidth> f;
  qxb::put_field(f.data(), f.size(), qxb::upper_copy(qxb::trim_field(name.data(), name.size())));
  return f;
}

bool defined(int slot) {
  return slot >= 1 && slot <= kPseudoItems && pseudo_used(slot) != 0;
}

// Gives back the constant slot that held a value of the given type.
void release_value(std::int32_t type, std::int32_t slot) {
  if (type == kTypeCharacter) {
    if (slot < 1 || slot > kStrings) return;
    if (string_use(slot) == kReserved)
      string_use(slot) = 0;
    else
      drop_use(string_use(slot));
  } else {
    if (slot < 1 || slot > kNumbers) return;
    if (number(slot).use == kReserved)
      number(slot).use = 0;
    else
      drop_use(number(slot).use);
  }
}

double number_of(int slot) {
  const int v = pseudo_item(slot).value_slot;
  return (v >= 1 && v <= kNumbers) ? number(v).value : 0.0;
}

// Integer part of log10(v) for v > 0, exact for whole numbers.
int log10_integer_part(double v) {
  if (v < 1.0) return static_cast<int>(std::trunc(std::log10(v)));
  int digits = 0;
  for (double x = std::floor(v); x >= 10.0; x = std::floor(x / 10.0)) ++digits;
  return digits;
}

// $OID = $TILENO x 10^p + $RECNO with p = 8 - int(log10($TILEMAX)), when p
// is 1 or more and $TILEMAX is above 0; else $RECNO.
double object_id() {
  const double recno = number_of(kRecno);
  const double tilemax = number_of(kTilemax);
  if (tilemax <= 0.0) return recno;
  const int p = 8 - log10_integer_part(tilemax);
  if (p < 1) return recno;
  return number_of(kTileno) * std::pow(10.0, p) + recno;
}

}  // namespace

std::int32_t define(std::string_view name, std::int32_t type, std::int32_t width,
                    std::int32_t decimals, std::int32_t output_width, double value,
                    std::string_view text) {
  const auto field = name_field(name);
  int slot = 0;
  for (int n = 1; n <= kPseudoItems; ++n) {
    if (pseudo_used(n) == 0 || pseudo_item(n).name == field) {
      slot = n;
      break;
    }
  }
  if (slot == 0) {
    message(kTooManyPseudoItems);
    return kTableFull;
  }
  // The value's slot is taken before anything is stored, so a failure leaves
  // the pseudo-item (new or redefined) as it was.
  const bool character = type == kTypeCharacter;
  const int value_slot =
      character ? reserve_string(qxb::trim_field(text.data(), text.size())) : reserve_number(value);
  if (value_slot == 0) {
    message(character ? kTooManyStrings : kTooManyNumbers);
    return kNoConstant;
  }
  PseudoItem &p = pseudo_item(slot);
  if (pseudo_used(slot) != 0) release_value(p.type, p.value_slot);  // a redefinition
  p = PseudoItem{field, width, type, decimals, output_width, value_slot};
  ++pseudo_used(slot);
  return kOk;
}

int find(std::string_view name) {
  const auto field = name_field(name);
  for (int n = 1; n <= kPseudoItems && pseudo_used(n) != 0; ++n)
    if (pseudo_item(n).name == field) return n;
  return 0;
}

std::int32_t set(int slot, double value, std::string_view text) {
  if (!defined(slot)) return kNoSlot;
  PseudoItem &p = pseudo_item(slot);
  if (p.type == kTypeCharacter) {
    text = qxb::trim_field(text.data(), std::min<std::size_t>(text.size(), kStringWidth));
    const int old = p.value_slot;
    if (string(old).view() == text) return kOk;
    if (string_use(old) == kReserved) {
      qxb::put_field(string(old).text.data(), kStringWidth, text);
      string(old).length = static_cast<std::int32_t>(text.size());
      return kOk;
    }
    const std::int32_t old_use = string_use(old);
    drop_use(string_use(old));
    const int fresh = share_string(text);
    if (fresh == 0) {
      string_use(old) = old_use;  // unchanged on failure
      message(kTooManyStrings);
      return kNoConstant;
    }
    p.value_slot = fresh;
    return kOk;
  }
  const int old = p.value_slot;
  if (number(old).value == value) return kOk;
  if (number(old).use == kReserved) {
    number(old).value = value;
    return kOk;
  }
  const std::int32_t old_use = number(old).use;
  drop_use(number(old).use);
  const int fresh = share_number(value);
  if (fresh == 0) {
    number(old).use = old_use;
    message(kTooManyNumbers);
    return kNoConstant;
  }
  p.value_slot = fresh;
  return kOk;
}

std::int32_t read(int slot, double &value, std::string_view &text) {
  value = 0.0;
  text = {};
  if (!defined(slot)) return kNoSlot;
  const PseudoItem &p = pseudo_item(slot);
  if (p.type == kTypeCharacter) {
    text = string(p.value_slot).view();
  } else {
    value = slot == kOid ? object_id() : number_of(slot);
  }
  return kOk;
}

}  // namespace qxf::pseudo

namespace qxf::trn {

void define_standard_pseudo_items(double today) {
  struct Standard {
    std::string_view name;
    std::int32_t type, width, decimals, output_width;
    double value;
  };
  const Standard standard[] = {
      {"$TODAY", 1, 8, -1, 10, today},
      {"$RECNO", 5, 4, -1, 10, 0.0},
      {"$PI", 6, 8, 13, 18, 3.1415926535898},
      {"$E", 6, 8, 13, 18, 2.718281828459},
      {"$HIDDEN", 5, 4, -1, 11, -999999999.0},
      {"$DISCARD", 5, 4, -1, 11, -888888888.0},
      {"$TILENO", 5, 4, -1, 10, 0.0},
      {"$TILEMAX", 5, 4, -1, 10, 0.0},
      {"$OID", 5, 4, -1, 10, 0.0},
  };
  for (const Standard &s : standard)
    qxf::pseudo::define(s.name, s.type, s.width, s.decimals, s.output_width, s.value, " ");
}

}  // namespace qxf::trn

// ---- exported routines ---------------------------------------------------------

using namespace qxf::trn;

void tavpic_(const char *name, const int32_t *type, const int32_t *width, const int32_t *decimals,
             const int32_t *output_width, const double *number, const char *text, int32_t *status,
             size_t name_len, size_t text_len) {
  qxf::entry([&] {
    const std::string_view t = *type == qxf::pseudo::kTypeCharacter
                                   ? std::string_view(text, text ? text_len : 0)
                                   : std::string_view();
    *status = qxf::pseudo::define({name, name ? name_len : 0}, *type, *width, *decimals,
                                  *output_width, *number, t);
  });
}

void tavpie_(const char *name, int32_t *descriptor, int32_t *found, size_t name_len) {
  qxf::entry([&] {
    const int slot = qxf::pseudo::find({name, name ? name_len : 0});
    *found = qxb::logical(slot != 0);
    if (slot == 0) return;
    const PseudoItem &p = pseudo_item(slot);
    const int32_t d[5] = {kPseudoBase + slot, p.width, p.type, p.decimals, p.output_width};
    std::memcpy(descriptor, d, sizeof d);
  });
}

void tavpia_(const int32_t *slot, const double *number, const char *text, int32_t *status,
             size_t text_len) {
  qxf::entry([&] {
    *status = qxf::pseudo::set(*slot, *number, std::string_view(text, text ? text_len : 0));
  });
}

void tavpiv_(const int32_t *slot, double *number, char *text, int32_t *status, size_t text_len) {
  qxf::entry([&] {
    std::string_view t;
    *status = qxf::pseudo::read(*slot, *number, t);
    qxb::put_field(text, text_len, t);
  });
}

void tavpil_(const int32_t *maximum, char *names, int32_t *count, size_t name_len) {
  qxf::entry([&] {
    *count = 0;
    for (int n = 1; n <= kPseudoItems && pseudo_used(n) != 0 && *count < *maximum; ++n) {
      const auto &f = pseudo_item(n).name;
      qxb::put_field(names + static_cast<size_t>(*count) * name_len, name_len,
                     qxb::trim_field(f.data(), f.size()));
      ++*count;
    }
  });
}

void tavcle_(const int32_t *code) {
  qxf::entry([&] {
    if (code == nullptr) return;
    Code local{};
    for (int i = 0; i < kCodePairs; ++i) {
      local[i] = Pair{code[2 * i], code[2 * i + 1]};
      if (local[i].kind == kEnd) break;
    }
    release_code(local.data());
  });
}

void tavgag_(const int32_t *flag) {
  qxf::entry([&] { state().trndat.messages = qxb::is_true(*flag) ? 0 : -1; });
}

void gettrndat_(int32_t *length, int32_t *scan, int32_t *next_pair, int32_t *no_table,
                int32_t *message_switch) {
  qxf::entry([&] {
    const Trndat &t = state().trndat;
    *length = t.length;
    *scan = t.scan;
    *next_pair = t.next;
    *no_table = t.no_table;
    *message_switch = t.messages;
  });
}

void puttrndat_(const int32_t *length, const int32_t *scan, const int32_t *next_pair,
                const int32_t *no_table, const int32_t *message_switch) {
  qxf::entry([&] {
    state().trndat = Trndat{*length, *scan, *next_pair, *no_table, *message_switch};
  });
}

void getitmtab_(int32_t *items, int32_t *uses) {
  qxf::entry([&] {
    std::memcpy(items, state().items.data(), sizeof state().items);
    std::memcpy(uses, state().used.data(), sizeof state().used);
  });
}

void putitmtab_(const int32_t *items, const int32_t *uses) {
  qxf::entry([&] {
    std::memcpy(state().items.data(), items, sizeof state().items);
    std::memcpy(state().used.data(), uses, sizeof state().used);
  });
}

void itnlst_(const int32_t *list_number, int32_t *pairs, int32_t *status) {
  qxf::entry([&] {
    const int n = *list_number;
    if (n < 1 || n > kLists) {
      *status = -1;
      return;
    }
    std::memcpy(pairs, list(n).data(), sizeof(ListConstant));
    *status = 0;
  });
}

void itnnum_(const int32_t *slot, double *value, int32_t *status) {
  qxf::entry([&] {
    const int n = *slot;
    if (n < 1 || n > kNumbers || number(n).use == 0) {
      *status = -1;
      return;
    }
    *value = number(n).value;
    *status = 0;
  });
}

void tavpib_(void *record, const int32_t *channel) {
  qxf::entry([&] {
    const int32_t table_channel_kind = 3;
    swptblfn_(record, &table_channel_kind, channel);
  });
}

// ---- value-argument twins ------------------------------------------------------

// By hand: the text goes only for a character item, blank-padded to the
// full string width.
int32_t tavpicC(const char *name, int32_t type, int32_t width, int32_t decimals,
                int32_t output_width, double number, const char *text) {
  return qxf::entry(int32_t{-1}, [&] {
    char field[kStringWidth];
    qxb::blank_field(field, sizeof field);
    if (type == qxf::pseudo::kTypeCharacter) qxb::put_field(field, sizeof field, qxb::cstr(text));
    int32_t status = 0;
    const std::string_view n = qxb::cstr(name);
    tavpic_(n.data(), &type, &width, &decimals, &output_width, &number, field, &status, n.size(),
            sizeof field);
    return status;
  });
}

int32_t tavpieC(const char *name, int32_t *descriptor) {
  return qxf::twin::exists(0, &tavpie_, name, descriptor, qxf::twin::out);
}

// By hand: the text comes back through a pointer to the twin's own buffer.
int32_t tavpivC(int32_t slot, double *number, char **text) {
  static char buffer[kStringWidth + 1];
  return qxf::entry(int32_t{-1}, [&] {
    int32_t status = 0;
    tavpiv_(&slot, number, buffer, &status, kStringWidth);
    buffer[qxb::trim_field(buffer, kStringWidth).size()] = '\0';
    if (text) *text = buffer;
    return status;
  });
}

int32_t itnnumC(int32_t slot, double *value) {
  return qxf::twin::result(-1, &itnnum_, slot, value, qxf::twin::out);
}

int32_t itnlstC(int32_t list_number, int32_t *pairs) {
  return qxf::twin::result(-1, &itnlst_, list_number, pairs, qxf::twin::out);
}
