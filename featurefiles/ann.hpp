// The annotation record in memory and the fixed limits of the annotation
// files and of placement along lines, shared by the ANN family
// (featurefiles/ann.cpp), its subclass-wide routines (ann_subclasses.cpp)
// and placement (ann_place.cpp).
//
// An annotation in memory is always double precision, one fixed array of
// fields: four carried header words, the line point count n, the piece
// count, the text length, the signed extra point count m, 20 piece starts
// and 20 piece codes (16-bit), the text height and the two offsets, the
// 320-character text, 5 extra points, a trailing and a reserved word, and up
// to 520 line points.  Every field up to the line points has a fixed place;
// the struct below is that layout (the offsets are checked), so that code
// reading a caller's record names fields instead of byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qxf::ff::ann {

inline constexpr int32_t kMaxText = 320;     // characters of the text field
inline constexpr int32_t kMaxExtra = 5;      // extra points in memory and the new format
inline constexpr int32_t kMaxOldExtra = 3;   // extra points the old format stores
inline constexpr int32_t kMaxPoints = 520;   // line points in memory and the new format
inline constexpr int32_t kMaxOldStored = 4;  // line points 2..5 that the old format stores
inline constexpr int32_t kMaxPieces = 20;    // piece starts and codes of a record

// Fields 1 to 13: everything before the text.
struct Head {
  int32_t word1;               // carried; the old format has no place for it
  int32_t word2;               // carried
  float word3;                 // carried, converted as a 4-byte float
  int32_t word4;               // carried
  int32_t points;              // n, line points used
  int32_t pieces;              // 0: the whole text is one piece
  int32_t text_length;         // characters of text that count, 0..320
  int32_t extra_count;         // m: abs(m) extra points are used; the sign is carried
  int16_t starts[kMaxPieces];  // first line point of each piece (negative: not placed)
  int16_t codes[kMaxPieces];   // placement code of each piece
  double height;               // text height, also the width of a character
  double offset_v;             // gap between the line and the text
  double offset_h;             // shift of the text along the line
};

struct Record {
  Head head;
  char text[kMaxText];
  double extra[2 * kMaxExtra];  // (x, y) pairs
  int32_t trailing;             // carried by the new format only
  int32_t reserved;             // every read sets it to 0
  double line[2 * kMaxPoints];  // (x, y) pairs
};

static_assert(offsetof(Head, points) == 16);
static_assert(offsetof(Head, starts) == 32);
static_assert(offsetof(Head, codes) == 72);
static_assert(offsetof(Head, height) == 112);
static_assert(sizeof(Head) == 136);
static_assert(offsetof(Record, text) == 136);
static_assert(offsetof(Record, extra) == 456);
static_assert(offsetof(Record, trailing) == 536);
static_assert(offsetof(Record, line) == 544);
static_assert(sizeof(Record) == 8864);

// The record in 4-byte words: also the largest new-format record (320
// characters, 5 extra points, 520 line points, double precision, with its
// trailing and pad words), so a work area of this size holds any record
// that the limits allow.
inline constexpr int32_t kRecordWords = static_cast<int32_t>(sizeof(Record) / 4);

// File codes of annotation files, for fname_.
inline constexpr int32_t kAnnCode = 16;          // the subclass file
inline constexpr int32_t kAnnAlternate = 10016;  // its alternate copy
inline constexpr int32_t kAnnVariant5 = 100016;  // KFILE 5
inline constexpr int32_t kAnnVariant6 = 110016;  // KFILE 6

// The file code that a delete uses for KFILE: 2 the alternate copy, 3 a
// path, 5 and 6 the variants, any other value (4 included) the subclass file.
int32_t delete_code(int32_t kfile);

// Resets the annotation handle table on its first call in the process.
void reset_once();

}  // namespace qxf::ff::ann
