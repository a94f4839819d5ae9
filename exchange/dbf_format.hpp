// The dBASE III table layout shared by the dBASE reader, the dBASE writer and
// the dBASE channel routines: header and field-descriptor offsets, the
// terminator and end mark, little-endian words, the mapping between field
// letters and item types in both directions, the field-naming rules of the
// writer and the paths of a file and its ".cpg" code-page companion.
//
// A file is a 32-byte header, one 32-byte descriptor per field, the
// terminator 0x0D, then fixed-length records (a deletion-flag byte and the
// fields as text) and the end mark 0x1A.  Multi-byte integers are
// little-endian whatever the host (doc/dbase_files.md).
//
// Nothing here keeps state.  Fixed limits: a field's width and decimal
// count are one byte each; a written field name has at most 10 characters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qxf::dbf {

constexpr int kHeaderBytes = 32;             // the header at offset 0
constexpr int kDescriptorBytes = 32;         // one per field, from offset 32
constexpr unsigned char kTerminator = 0x0D;  // directly after the last descriptor
constexpr unsigned char kEndMark = 0x1A;     // directly after the last record
constexpr unsigned char kLiveFlag = ' ';     // deletion flag of a live record
constexpr unsigned char kVersion = 3;        // header byte 0 as written here

// Header offsets.
constexpr int kYearAt = 1;  // year - 1900, then month and day
constexpr int kMonthAt = 2;
constexpr int kDayAt = 3;
constexpr int kRecordCountAt = 4;    // int32
constexpr int kHeaderLengthAt = 8;   // int16
constexpr int kRecordLengthAt = 10;  // int16, deletion flag included
constexpr int kLanguageDriverAt = 29;

// Descriptor offsets.
constexpr int kNameBytes = 11;  // NUL-padded
constexpr int kTypeAt = 11;
constexpr int kWidthAt = 16;
constexpr int kDecimalsAt = 17;

constexpr int kMaxNameChars = 10;  // characters of a field name written here

using Header = std::array<unsigned char, kHeaderBytes>;
using Descriptor = std::array<unsigned char, kDescriptorBytes>;

// The header length of a file with n fields: header, descriptors, terminator.
constexpr int32_t header_length(int32_t fields) {
  return kHeaderBytes + kDescriptorBytes * fields + 1;
}
// The field count a header length announces, truncated toward zero, so the
// terminator's byte (and any byte after it) does not count.
constexpr int32_t field_count(int32_t header_length) {
  return (header_length - kHeaderBytes) / kDescriptorBytes;
}

// Little-endian words at p, through the base library's byte-order routines.
int32_t get_i32(const unsigned char *p);
int32_t get_i16(const unsigned char *p);  // sign-extended
void put_i32(unsigned char *p, int32_t v);
void put_i16(unsigned char *p, int32_t v);  // the low 16 bits

// The five words of an item descriptor: start (here a field index or
// number), width in bytes, item type code, decimals or -1, output width.
using ItemDescriptor = std::array<int32_t, 5>;

enum ItemType : int32_t {
  kDate = 1,
  kCharacter = 2,
  kInteger = 3,
  kNumber = 4,
  kBinary = 5,
  kFloat = 6
};

// The reader's view of a field (letter, width w, decimals d) as an item of
// the tabular database, with word 1 the field index; nullopt for a letter
// the reader does not know.
std::optional<ItemDescriptor> item_for_field(char letter, int32_t width, int32_t decimals,
                                             int32_t index);

// The writer's choice of letter, width and decimals for an item (type,
// width, decimals) and the caller's optional letter (blank: from the item),
// field width and field decimals (-1: from the item).  `cut` is set when a
// character width above 254 was cut.  nullopt for a letter or width the
// file cannot hold (letters other than C, D, F, L, M, N; widths outside
// 1..255).
struct FieldShape {
  char letter = ' ';
  int32_t width = 0;
  int32_t decimals = 0;  // stored for N and F fields only
  bool cut = false;
};
std::optional<FieldShape> shape_for_item(int32_t item_type, int32_t item_width,
                                         int32_t item_decimals, std::string_view letter,
                                         int32_t field_width, int32_t field_decimals);

// The field name the writer makes of an alias or item name: cut to 10
// characters, converted to the file's code page, characters outside letters,
// digits and "_" made "_", a first character that is not a letter made "A".
struct FieldName {
  std::string name;  // at most 10 bytes, in the file's code page
  bool modified = false;
};
FieldName field_name_for(std::string_view alias, std::string_view item_name);

// The channel routines' view of a field letter as a text-record item type
// (C, L, M and any other letter: 2; D: 1; F, N: 4), and back from an item
// type to a letter ('\0' for a type that has none).
int32_t text_item_type(char letter);
char letter_for_item_type(int32_t item_type);

// The path of a file named by the caller: the name taken as a path (with
// `default_ext`, such as ".dbf", added when it has no extension), then its
// spelling on disk when a file of that name exists in another letter case
// (or, for a new file, the entry a create would reuse).  Empty when the name
// is blank or does not fit a path.
std::string file_path(std::string_view name, std::string_view default_ext = {});
// The ".cpg" companion beside a path (its extension replaced), spelled as
// on disk.
std::string companion_path(std::string_view path);

}  // namespace qxf::dbf
