// Translator state: the one instance of the process-wide translator tables
// and the shared-slot operations over them (see trnstate.hpp for the tables,
// their limits and the use-count rules).
//
// Slots are searched linearly from 1, so equal values share a slot and a
// code costs only its new slots.  Reserved slots (use -1) are skipped by
// every sharing search and by every release.
#include "tabledb/trnstate.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "qxbase/field.hpp"
#include "qxbase/messages.h"

namespace qxf::trn {

namespace {

State make_initial_state() {
  State s{};
  s.trndat.messages = -1;
  for (auto &str : s.strings) str.text.fill(' ');
  for (auto &p : s.pseudo) p.name.fill(' ');
  return s;
}

// Stores text blank-padded into a STRCON slot, with its trimmed length.
void store_string(StringSlot &slot, std::string_view text) {
  text = text.substr(0, kStringWidth);
  qxb::put_field(slot.text.data(), slot.text.size(), text);
  slot.length =
      static_cast<std::int32_t>(qxb::trim_field(slot.text.data(), slot.text.size()).size());
}

bool same_string(const StringSlot &slot, std::string_view text) {
  text = qxb::trim_field(text.data(), std::min<std::size_t>(text.size(), kStringWidth));
  return slot.view() == text;
}

// A constant keeps its length: text and length must both be equal.
bool same_constant(const StringSlot &slot, std::string_view text) {
  return slot.view() == text.substr(0, kStringWidth);
}

template <class Same, class Store>
int share_slot(std::string_view text, Same same, Store store) {
  for (int n = 1; n <= kStrings; ++n) {
    std::int32_t &use = string_use(n);
    if (use == 0 || (use > 0 && same(string(n), text))) {
      if (use == 0) store(string(n), text);
      ++use;
      return n;
    }
  }
  return 0;
}

}  // namespace

State &state() {
  static State s = make_initial_state();
  return s;
}

void clear_tables() {
  State &s = state();
  for (auto &row : s.used) row = UsedRow{};
  for (auto &n : s.numbers) n.use = 0;
}

void free_equations() {
  for (auto &e : state().equations) e.owner = 0;
}

bool messages_on() {
  return qxb::is_true(state().trndat.messages);
}

void message(std::string_view text) {
  if (!messages_on()) return;
  const std::int32_t number = 0;
  nonftl_(text.data(), &number, text.size());
}

void message(std::string_view text, std::string_view param) {
  if (!messages_on()) return;
  const std::int32_t flag = 0;
  meschr_(param.data(), &flag, param.size());
  const std::int32_t number = 0;
  nonftl_(text.data(), &number, text.size());
}

int share_number(double value) {
  for (int n = 1; n <= kNumbers; ++n) {
    NumberSlot &slot = number(n);
    if (slot.use == 0 || (slot.use > 0 && slot.value == value)) {
      slot.value = value;
      ++slot.use;
      return n;
    }
  }
  return 0;
}

int share_string(std::string_view text) {
  return share_slot(text, same_string, store_string);
}

int share_constant(std::string_view text) {
  return share_slot(text, same_constant, [](StringSlot &slot, std::string_view t) {
    t = t.substr(0, kStringWidth);
    qxb::put_field(slot.text.data(), slot.text.size(), t);
    slot.length = static_cast<std::int32_t>(t.size());
  });
}

int share_item(const ItemRef &ref) {
  for (int n = 1; n <= kItemEntries; ++n) {
    std::int32_t &use = item_use(n);
    if (use == 0 || (use > 0 && item(n) == ref)) {
      item(n) = ref;
      ++use;
      return n;
    }
  }
  return 0;
}

int take_list() {
  for (int n = 1; n <= kLists; ++n) {
    if (list_used(n) != 0) continue;
    list(n).fill(ListElement{0, -1});
    list_used(n) = 1;
    return n;
  }
  return 0;
}

int reserve_number(double value) {
  for (int n = 1; n <= kNumbers; ++n) {
    if (number(n).use != 0) continue;
    number(n) = NumberSlot{value, kReserved};
    return n;
  }
  return 0;
}

int reserve_string(std::string_view text) {
  for (int n = 1; n <= kStrings; ++n) {
    if (string_use(n) != 0) continue;
    store_string(string(n), text);
    string_use(n) = kReserved;
    return n;
  }
  return 0;
}

void release_reserved_number(int slot) {
  if (slot >= 1 && slot <= kNumbers && number(slot).use == kReserved) number(slot).use = 0;
}

void release_reserved_string(int slot) {
  if (slot >= 1 && slot <= kStrings && string_use(slot) == kReserved) string_use(slot) = 0;
}

namespace {

void drop_number(std::int32_t slot) {
  if (slot >= 1 && slot <= kNumbers) drop_use(number(slot).use);
}

void drop_string(std::int32_t slot) {
  if (slot >= 1 && slot <= kStrings) drop_use(string_use(slot));
}

}  // namespace

void release_list(std::int32_t signed_list) {
  const std::int32_t n = signed_list < 0 ? -signed_list : signed_list;
  if (n < 1 || n > kLists || list_used(n) == 0) return;  // a free list holds nothing
  list_used(n) = 0;
  const bool quoted = signed_list < 0;
  for (const ListElement &e : list(n)) {
    if (e.low == 0) break;
    if (quoted) {
      drop_string(e.low);
      if (e.high > 0) drop_string(e.high);
    } else {
      drop_number(e.low);
      if (e.high > 0) drop_number(e.high);
    }
  }
}

void release_code(const Pair *code) {
  if (code == nullptr) return;
  for (int i = 0; i < kCodePairs && code[i].kind != kEnd; ++i) {
    const std::int32_t v = code[i].value;
    switch (code[i].kind) {
      case kNumber:
        drop_number(v < 0 ? -v : v);  // a date constant holds the slot of its magnitude
        break;
      case kString:
        drop_string(v);
        break;
      case kItem:
        if (v >= 1 && v <= kItemEntries) drop_use(item_use(v));
        break;
      case kList:
        release_list(v);
        break;
      default:  // operators, parentheses and logical constants hold nothing
        break;
    }
  }
}

void release_equations(std::int32_t channel) {
  if (channel == 0) return;  // owner 0 marks a free slot
  for (int n = 1; n <= kEquations; ++n) {
    Equation &e = equation(n);
    if (e.owner != channel) continue;
    release_code(e.code.data());
    e.code[0] = Pair{kEnd, 0};
    e.owner = 0;
  }
}

}  // namespace qxf::trn
