// The dBASE III layout helpers: little-endian words, the field-type mappings
// in both directions, the writer's field-naming rules and the file and
// companion paths.  Stateless; see dbf_format.hpp.
#include "exchange/dbf_format.hpp"

#include <cstring>

#include "qxbase/byteorder.h"
#include "qxbase/codepage.h"
#include "qxbase/field.hpp"
#include "qxbase/names.h"

namespace qxf::dbf {

namespace {

constexpr int32_t kMaxCharacterWidth = 254;  // widest C field the writer makes
constexpr int32_t kMaxByteValue = 255;       // width and decimals are one byte each

// Plain ASCII ranges, so the C locale has no influence as it would with isalpha.
bool is_ascii_letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_ascii_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// The double-byte classes of the base library's code-page check.
bool double_byte_code_page() {
  switch (ceucchk()) {
    case 11:
    case 12:
    case 13:
    case 21:
    case 22:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Copying through memcpy lets p have any alignment. Bytes 01 02 00 00 give 513.
int32_t get_i32(const unsigned char *p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  const int32_t one = 1;
  swi4ln_(&v, &one);
  return v;
}

// The int16_t widens with its sign, so bytes FF FF give -1, and a stored length above 32767 comes
// back negative.
int32_t get_i16(const unsigned char *p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  const int32_t one = 1;
  swi2ln_(&v, &one);
  return v;
}

// v is a by-value copy, so reordering its bytes in place leaves the caller's number alone.
void put_i32(unsigned char *p, int32_t v) {
  const int32_t one = 1;
  swi4nl_(&v, &one);
  std::memcpy(p, &v, 4);
}

void put_i16(unsigned char *p, int32_t v) {
  // Higher bits are dropped without notice: 40000 is stored as 0x9C40, which get_i16 reads back as
  // -25536.
  auto s = static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
  const int32_t one = 1;
  swi2nl_(&s, &one);
  std::memcpy(p, &s, 2);
}

std::optional<ItemDescriptor> item_for_field(char letter, int32_t w, int32_t d, int32_t index) {
  switch (letter) {
    case 'C':
      return ItemDescriptor{index, w, kCharacter, -1, w};
    case 'D':
      return ItemDescriptor{index, 8, kDate, -1, 10};
    case 'N':
      // The width test comes first, so decimals matter only up to width 7: N 10,0 becomes an
      // 8-byte float, N 5,2 a 4-byte float and N 5,0 a 4-byte binary integer.
      if (w > 7) return ItemDescriptor{index, 8, kFloat, d, w};
      if (d > 0) return ItemDescriptor{index, 4, kFloat, d, w};
      return ItemDescriptor{index, 4, kBinary, -1, w};
    case 'F':
      // 13 is also the width shape_for_item gives a 4-byte float, so such a field reads back as 4
      // bytes.
      return ItemDescriptor{index, w <= 13 ? 4 : 8, kFloat, d, w};
    case 'L':
      return ItemDescriptor{index, 2, kBinary, -1, 5};
    case 'B':
    case 'G':
    case 'M':
      // The descriptor's own width is ignored for these letters; the item is 10 characters
      // whatever w says.
      return ItemDescriptor{index, 10, kCharacter, -1, 10};
    default:
      return std::nullopt;
  }
}

std::optional<FieldShape> shape_for_item(int32_t item_type, int32_t item_width,
                                         int32_t item_decimals, std::string_view letter_arg,
                                         int32_t field_width, int32_t field_decimals) {
  FieldShape s;
  const std::string_view given = qxb::trim_both(letter_arg);
  int32_t width = item_width;
  if (!given.empty()) {
    // Only the first character counts, in either case. The item type is not consulted on this
    // path, so the width stays the item's byte width unless field_width is given.
    s.letter = qxb::upper(given.front());
  } else {
    // Without a letter the item type decides, and the stored width of a
    // binary or floating item becomes the width of its printed form.
    switch (item_type) {
      case kDate:
        s.letter = 'D';
        break;
      case kCharacter:
        s.letter = 'C';
        break;
      case kInteger:
      case kNumber:
        s.letter = 'N';
        break;
      case kBinary:
        s.letter = 'N';
        // Room for the longest values with their sign: -32768 takes 6 characters, -2147483648
        // takes 11.
        if (item_width == 2) width = 6;
        if (item_width == 4) width = 11;
        break;
      case kFloat:
        s.letter = 'F';
        if (item_width == 4) width = 13;
        if (item_width == 8) width = 20;
        break;
      default:
        return std::nullopt;
    }
  }
  s.width = field_width != -1 ? field_width : width;
  s.decimals = field_decimals != -1 ? field_decimals : item_decimals;
  switch (s.letter) {
    case 'C':
      // Cutting here, before the final range check, means a wide character item is shortened
      // rather than refused.
      if (s.width > kMaxCharacterWidth) {
        s.width = kMaxCharacterWidth;
        s.cut = true;
      }
      s.decimals = 0;
      break;
    case 'D':
      s.width = 8;
      s.decimals = 0;
      break;
    case 'N':
    case 'F':
      // An item without decimals carries -1, which must not reach the descriptor byte.
      if (s.decimals < 0) s.decimals = 0;
      // Keeps two places beside the decimals, one of them for the point: width 5 with 4 decimals
      // becomes 6. With no decimals the width is still at least 2.
      if (s.decimals > s.width - 2) s.width = s.decimals + 2;
      break;
    case 'L':
      s.width = 1;
      s.decimals = 0;
      break;
    case 'M':
      s.width = 10;
      s.decimals = 0;
      break;
    default:
      return std::nullopt;
  }
  // Tested last because the steps above may change the width: 254 decimals widen an N field to
  // 256, which is refused.
  if (s.width < 1 || s.width > kMaxByteValue || s.decimals > kMaxByteValue) return std::nullopt;
  return s;
}

FieldName field_name_for(std::string_view alias, std::string_view item_name) {
  FieldName out;
  std::string_view src = qxb::trim_field(alias.data(), alias.size());
  if (src.empty()) src = qxb::trim_field(item_name.data(), item_name.size());
  if (src.size() > kMaxNameChars) {
    src = src.substr(0, kMaxNameChars);
    out.modified = true;
  }
  // Conversion to the file's code page within the 10 bytes (and a NUL).
  char buf[kMaxNameChars + 1] = {};
  // src is at most 10 bytes by now, so the zeroed buffer keeps its closing NUL.
  std::memcpy(buf, src.data(), src.size());
  cpgcnvtnsC(buf, kMaxNameChars);
  std::string name(buf, strnlen(buf, kMaxNameChars));

  const bool dbcs = double_byte_code_page();
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c >= 128) {
      // A trail byte can fall in the ASCII range; testing it alone could replace half a character
      // with "_".
      if (dbcs) ++i;  // the trail byte belongs to this character
      continue;
    }
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_') {
      name[i] = '_';
      out.modified = true;
    }
  }
  // Runs after the loop, so a leading digit, "_" or replaced character ends up as "A": "1ST"
  // becomes "AST". The letter replaces rather than precedes, so the length holds. An empty name
  // stays empty.
  if (!name.empty() && static_cast<unsigned char>(name[0]) < 128 &&
      !is_ascii_letter(static_cast<unsigned char>(name[0]))) {
    name[0] = 'A';
    out.modified = true;
  }
  out.name = std::move(name);
  return out;
}

// Differs from item_for_field, where L is a binary item and N or F may be binary or float.
int32_t text_item_type(char letter) {
  switch (letter) {
    case 'D':
      return kDate;
    case 'F':
    case 'N':
      return kNumber;
    default:
      return kCharacter;
  }
}

// Not an exact inverse of text_item_type: F maps to kNumber, which comes back as N. Floats also
// give N here, where shape_for_item chooses F.
char letter_for_item_type(int32_t item_type) {
  switch (item_type) {
    case kDate:
      return 'D';
    case kCharacter:
      return 'C';
    case kInteger:
    case kNumber:
    case kBinary:
    case kFloat:
      return 'N';
    default:
      return '\0';
  }
}

namespace {

// The spelling on disk of a path (one path for every spelling of a file).
std::string on_disk(const std::string &path) {
  char real[QXB_PATH_BUFFER - 1];
  const int32_t code = -5;
  aname_(path.data(), real, &code, path.size(), sizeof real);
  const std::string_view r = qxb::trim_field(real, sizeof real);
  // With no spelling returned, the path stands as it was given.
  return r.empty() ? path : std::string(r);
}

}  // namespace

std::string file_path(std::string_view name, std::string_view default_ext) {
  const std::string_view given = qxb::trim_field(name.data(), name.size());
  if (given.empty()) return {};
  const std::string in(given);
  char taken[QXB_PATH_BUFFER];
  if (anameC(in.c_str(), taken, -17) != 0) return {};
  std::string path = taken;
  char ext[QXB_PATH_BUFFER] = {};
  // A name with its own extension keeps it: with default ".dbf", "a.dat" is unchanged and "a"
  // becomes "a.dbf".
  if (!default_ext.empty() && (eextsnC(path.c_str(), ext) != 0 || ext[0] == '\0')) {
    const std::string e(default_ext);
    char with[QXB_PATH_BUFFER];
    if (eextndC(path.c_str(), e.c_str(), with) != 0) return {};
    path = with;
  }
  // Looked up only once the extension is in place, since it is part of the name to be matched.
  return on_disk(path);
}

std::string companion_path(std::string_view path) {
  const std::string in(path);
  char out[QXB_PATH_BUFFER];
  if (eextndC(in.c_str(), ".cpg", out) != 0) return {};
  return on_disk(out);
}

}  // namespace qxf::dbf
