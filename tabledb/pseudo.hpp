// Pseudo-items: named values usable as items of every table.  The engine's
// record routines set and read them through these internal forms (the
// exported tavpic_/tavpie_/tavpia_/tavpiv_ run the same code).
#pragma once

#include <cstdint>
#include <string_view>

namespace qxf::pseudo {

// Fixed slots of the standard pseudo-items (defined in this order at start-up).
constexpr int kToday = 1;
constexpr int kRecno = 2;
constexpr int kPi = 3;
constexpr int kE = 4;
constexpr int kHidden = 5;
constexpr int kDiscard = 6;
constexpr int kTileno = 7;
constexpr int kTilemax = 8;
constexpr int kOid = 9;

constexpr std::int32_t kTypeCharacter = 2;  // item type code C: the value is a text

// Status values.
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kTableFull = -1;   // "** Too many pseudo-items **"
constexpr std::int32_t kNoSlot = -1;      // set/read: not a defined pseudo-item slot
constexpr std::int32_t kNoConstant = -3;  // no free constant slot for the value

// Defines (or redefines) a pseudo-item; returns the status.
std::int32_t define(std::string_view name, std::int32_t type, std::int32_t width,
                    std::int32_t decimals, std::int32_t output_width, double number,
                    std::string_view text);
// The pseudo-item slot of name (case ignored, first 16 characters), 0 when none.
int find(std::string_view name);
// Sets the value of a slot (text for type C, else number); returns the status.
std::int32_t set(int slot, double number, std::string_view text);
// Reads the value of a slot; text views the STRCON slot of a type C item and
// is empty otherwise.  $OID (slot 9) is derived from $TILENO, $TILEMAX and
// $RECNO.  Returns the status.
std::int32_t read(int slot, double &number, std::string_view &text);

}  // namespace qxf::pseudo
